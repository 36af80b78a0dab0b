#!/usr/bin/python3
"""Hostile tables saved through the program's load, copy and commit.

    save_hammer.py HAMMER DATA DIRECTORY SEED COUNT

Makes COUNT tables from SEED (every dialect of restructure_check.py and the tables in DATA,
with their memo files), mutates their headers, descriptors, records and memo blocks (bit
flips, truncation, huge counts and lengths, block numbers and next free blocks past the
end, padding, wide C fields), and saves each with HAMMER (save_hammer) unchanged or
restructured, over an old New table half of the time. Then checks: no crash or sanitizer
report, the Original untouched; a failure has a message or an error number the manual
lists and leaves the old New table as it was and no other file; a saved table is of a
sane size and saves again unchanged. Prints each fault and ends with status 1 if any."""
import glob
import hashlib
import os
import random
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys

import restructure_check as rc

# The error numbers the manual lists.

LISTED = {5,6,8,32,38,39,83,100,102,103,104,105,106,107,109,110,111,112,113,114,115,116,117,119}

def h(path):
    if os.path.exists(path) and os.path.getsize(path) > 1 << 26:
        return "HUGE %d" % os.path.getsize(path)
    return hashlib.sha1(open(path, "rb").read()).hexdigest() if os.path.exists(path) else None

def memo_of(d, base):
    out = []
    for ext in ("DBT", "FPT", "dbt", "fpt"):
        p = "%s/%s.%s" % (d, base, ext)
        if os.path.exists(p):
            out.append(p)
    return out

def mutate_dbf(r, data):
    data = bytearray(data)
    if len(data) < 32:
        return data
    hl = struct.unpack_from("<H", data, 8)[0]
    rl = struct.unpack_from("<H", data, 10)[0]
    k = r.randrange(14)
    if k == 0:  # bit flips anywhere
        for _ in range(r.randint(1, 8)):
            i = r.randrange(len(data)); data[i] ^= 1 << r.randrange(8)
    elif k == 1:  # truncation
        del data[r.randrange(len(data)):]
    elif k == 2:  # huge record count
        struct.pack_into("<I", data, 4, r.choice([0xFFFFFFFF, 0x7FFFFFFF, 0x10000, (struct.unpack_from("<I", data, 4)[0] + r.randint(1, 5)) & 0xFFFFFFFF]))
    elif k == 3:  # header length
        struct.pack_into("<H", data, 8, r.choice([0, 1, 31, 32, 33, 0xFFFF, hl + 1, hl - 1, hl + 32, hl - 32]) & 0xFFFF)
    elif k == 4:  # record length
        struct.pack_into("<H", data, 10, r.choice([0, 1, 0xFFFF, rl + 1, rl - 1, rl + 100, rl * 2]) & 0xFFFF)
    elif k == 5:  # descriptor bytes: width, places, type, offset
        step = 48 if data[0] == 4 else 32
        base = 68 if data[0] == 4 else 32
        n = max(1, (hl - base) // step)
        f = base + step * r.randrange(n)
        wi, pi, ti = (f + 33, f + 34, f + 32) if step == 48 else (f + 16, f + 17, f + 11)
        c = r.randrange(5)
        if c == 0 and wi < len(data): data[wi] = r.choice([0, 1, 255, 254, r.randrange(256)])
        elif c == 1 and pi < len(data): data[pi] = r.choice([0, 1, 255, r.randrange(256)])
        elif c == 2 and ti < len(data): data[ti] = r.choice(b"CNFDLMIYBTOVGP0@+X\0\xff ")
        elif c == 3 and step == 32 and f + 16 < len(data): data[f + 12:f + 16] = struct.pack("<I", r.choice([0, 0xFFFFFFFF, rl, rl - 1, 1]))
        elif f < len(data): data[f:f + 11] = bytes(r.randrange(256) for _ in range(11))[:len(data) - f]
    elif k == 6:  # the terminator moved or removed
        i = data.find(b"\r", 32)
        if i > 0: data[i] = r.choice([0x20, 0x00, 0x1A])
    elif k == 7:  # memo block numbers in records
        for _ in range(r.randint(1, 6)):
            i = r.randrange(hl, len(data)) if len(data) > hl else r.randrange(len(data))
            val = r.choice([b"4294967295", b"   9999999", b"        -1", b"         0", b"\xff\xff\xff\xff", b"\x00\x00\x00\x7f", b"        99"])
            data[i:i + len(val)] = val
    elif k == 8:  # random bytes in records
        for _ in range(r.randint(1, 20)):
            i = r.randrange(len(data)); data[i] = r.randrange(256)
    elif k == 9:  # records padded: longer record length, more header
        struct.pack_into("<H", data, 10, (rl + r.randint(1, 40)) & 0xFFFF)
    elif k == 10:  # version byte
        data[0] = r.choice([0x02, 0x03, 0x04, 0x30, 0x31, 0x32, 0x43, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB, 0x00, 0xFF, r.randrange(256)])
    elif k == 11:  # appended garbage
        data += bytes(r.randrange(256) for _ in range(r.randint(1, 600)))
    elif k == 12:  # wide C field: high byte in the places byte
        step = 48 if data[0] == 4 else 32
        base = 68 if data[0] == 4 else 32
        n = max(1, (hl - base) // step)
        f = base + step * r.randrange(n)
        if step == 32 and f + 18 < len(data):
            data[f + 11] = ord("C"); data[f + 17] = r.choice([1, 2, 255, 0x80])
    else:  # a whole descriptor area duplicated field count: header length made huge within file
        struct.pack_into("<H", data, 8, min(len(data), 0xFFFF) & 0xFFFF)
    return data

def mutate_memo(r, data):
    data = bytearray(data)
    if not data:
        return data
    k = r.randrange(10)
    if k == 0:
        del data[r.randrange(len(data)):]
    elif k in (1, 8, 9) and len(data) >= 4:  # next free block
        struct.pack_into("<I", data, 0, r.choice([0, 1, 0xFFFFFFFF, 0x7FFFFFFF]))
    elif k == 2 and len(data) >= 8:  # FPT block size / DBT block size
        if r.random() < 0.5: struct.pack_into(">H", data, 6, r.choice([0, 1, 0xFFFF, 32, 512]))
        elif len(data) >= 22: struct.pack_into("<H", data, 20, r.choice([0, 1, 0xFFFF, 32, 512]))
    elif k == 3:  # memo lengths of 0xFFFFFFFF in blocks
        for _ in range(r.randint(1, 4)):
            bs = r.choice([64, 512])
            b = r.randrange(max(1, len(data) // bs))
            o = b * bs
            if o + 8 <= len(data):
                if r.random() < 0.5: struct.pack_into(">I", data, o + 4, r.choice([0xFFFFFFFF, 0x7FFFFFFF, 0, 1, 100000]))
                else: struct.pack_into("<I", data, o + 4, r.choice([0xFFFFFFFF, 0x7FFFFFFF, 0, 1, 100000]))
    elif k == 4:
        for _ in range(r.randint(1, 16)):
            i = r.randrange(len(data)); data[i] ^= 1 << r.randrange(8)
    elif k == 5:  # no terminator
        data = bytearray(x if x != 0x1A else 0x41 for x in data)
    elif k == 6:
        data = data[:r.randrange(min(len(data), 600) + 1)]
    else:  # block signature
        for o in range(512, len(data), 512):
            if r.random() < 0.5: data[o:o + 4] = bytes(r.randrange(256) for _ in range(4))
    return data

def bases(r, d, data):
    """A valid table OLD.DBF in d, with its memo file."""
    if r.randrange(10) == 0:
        src = r.choice(sorted(glob.glob(data + "/*.DBF")))
        shutil.copy(src, d + "/OLD.DBF")
        for m in glob.glob(src[:-4] + ".FPT"):
            shutil.copy(m, d + "/OLD.FPT")
        return
    dialect = r.choice(list(rc.TYPES))
    rc.make_source(r, d + "/OLD.DBF", dialect)

def limit():
    # A save that would write far past the end fails as on a full disk, not filling it.
    resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 28, 1 << 28))
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

def main():
    hammer, data_dir, root = sys.argv[1], sys.argv[2], sys.argv[3]
    seed0, count = int(sys.argv[4]), int(sys.argv[5])
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    jobs = []
    with open(root + "/jobs.txt", "w") as jf:
        for k in range(count):
            r = random.Random(seed0 * 1000003 + k)
            d = "%s/%d" % (root, k)
            os.makedirs(d)
            try:
                bases(r, d, data_dir)
            except Exception:
                continue
            if r.random() < 0.5:  # an old New table that a failed save must leave
                shutil.copy(d + "/OLD.DBF", d + "/NEW.DBF")
                for m in memo_of(d, "OLD"):
                    shutil.copy(m, d + "/NEW" + m[-4:])
            data = open(d + "/OLD.DBF", "rb").read()
            for _ in range(r.choice([0, 1, 1, 1, 2, 3])):
                data = mutate_dbf(r, data)
            open(d + "/OLD.DBF", "wb").write(data)
            for m in memo_of(d, "OLD"):
                md = open(m, "rb").read()
                if r.random() < 0.6:
                    for _ in range(r.randint(1, 2)):
                        md = mutate_memo(r, md)
                open(m, "wb").write(md)
            before = {p: h(p) for p in glob.glob(d + "/*")}
            mode = r.randrange(6)
            jf.write("JOB %s OLD.DBF NEW.DBF %d %d\n" % (d, mode, r.randrange(1 << 30)))
            jobs.append((d, mode, before))
    env = dict(os.environ, ASAN_OPTIONS="hard_rss_limit_mb=2048:allocator_may_return_null=0:detect_leaks=1", UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
    try:
        out = subprocess.run([hammer, root + "/jobs.txt"], capture_output=True, timeout=900, env=env, preexec_fn=limit)
    except subprocess.TimeoutExpired as e:
        print("HANG", (e.stdout or b"").decode("latin-1").splitlines()[-1:])
        sys.exit(1)
    text = out.stdout.decode("latin-1")
    err = out.stderr.decode("latin-1")
    faults = 0
    if out.returncode != 0 or "Sanitizer" in err or "runtime error" in err:
        starts = [l for l in text.splitlines() if l.startswith("START")]
        print("CRASH rc", out.returncode, "at", starts[-1:] if starts else None)
        print(err[-4000:])
        faults += 1
    results, reopen = {}, {}
    for line in text.splitlines():
        if line.startswith("RESULT ") or line.startswith("REOPEN "):
            head, note = line.split("\t", 1)
            w, d, save, load = head.split(" ")
            (results if w == "RESULT" else reopen)[d] = (int(save), int(load), note)
    stats = {"saved": 0, "refused": 0, "loadfail": 0}
    msgs = {}
    for d, mode, before in jobs:
        if d not in results:
            break
        save, load, note = results[d]
        after = {p: h(p) for p in before}
        for p in ("OLD.DBF", "OLD.DBT", "OLD.FPT"):
            if before.get(d + "/" + p) != after.get(d + "/" + p):
                print("FAULT original changed", d, p); faults += 1
        if load != 0 or save != 0:
            stats["loadfail" if load else "refused"] += 1
            if not load: msgs[note[:60]] = msgs.get(note[:60], 0) + 1
            for p in before:
                if "/NEW." in p and before[p] != h(p):
                    print("FAULT old new table changed", d, p, note); faults += 1
            for p in glob.glob(d + "/*"):
                if p not in before and "REOPEN" not in p:
                    print("FAULT file left", d, p, note); faults += 1
            m = re.search(r"Error #: (\d+)", note)
            num = load if load else (int(m.group(1)) if m else None)
            if load == 0 and not note.strip():
                print("FAULT no message", d, save, load); faults += 1
            elif num is not None and num not in LISTED:
                print("FAULT unlisted error", d, num, note); faults += 1
            elif num == 39:  # the disk is not full: the save wrote far past what it holds
                print("FAULT out of room", d, mode, note); faults += 1
            if load: msgs["load %d" % load] = msgs.get("load %d" % load, 0) + 1
            continue
        stats["saved"] += 1
        for p in glob.glob(d + "/NEW.*"):
            if os.path.getsize(p) > (1 << 26):
                print("FAULT huge target", p, os.path.getsize(p)); faults += 1
        if d not in reopen or reopen[d][0] != 0 or reopen[d][1] != 0:
            print("FAULT target does not reopen", d, mode, reopen.get(d), note); faults += 1
    print(stats, "faults", faults)
    for m, c in sorted(msgs.items(), key=lambda x: -x[1])[:10]:
        print("  %5d %s" % (c, m))
    if not faults:
        shutil.rmtree(root, ignore_errors=True)
    sys.exit(1 if faults else 0)

if __name__ == "__main__":
    main()
