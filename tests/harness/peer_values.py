"""What the other programs that read dBase tables make of a table, and of the table a save
made from it.

    peer_values.py PEER FILE        each record's fields as name and value, as JSON
    peer_values.py SOURCE TARGET    one line per reader: "PEER: same values",
                                    "PEER: reads neither", or what differs

PEER: dbfread, dbf (python3-dbf), dbfdump, ogrinfo. Values are the reader's own, as text
with blanks at the end dropped; deleted records are left out. A target's field takes the
values of the source's field of its name (the second of two of one name, the second's);
a source field the target has not is not looked at."""
import json
import re
import subprocess
import sys


def text(value):
    if isinstance(value, bytes):
        return value.hex()
    return str(value).rstrip()


def with_dbfread(path):
    import dbfread
    table = dbfread.DBF(path, encoding="cp437", ignore_missing_memofile=True)
    return [[[name, text(value)] for name, value in record.items()] for record in table]


def with_dbf(path):
    import dbf
    table = dbf.Table(path, codepage="cp437", ignore_memos=True)
    table.open(dbf.READ_ONLY)
    try:
        names = table.field_names
        return [[[name, text(record[i])] for i, name in enumerate(names)]
                for record in table if not dbf.is_deleted(record)]
    finally:
        table.close()


def with_dbfdump(path):
    out = subprocess.run(["dbfdump", "-m", path], capture_output=True, check=True)
    records = []
    for line in out.stdout.decode("cp437").splitlines():
        if line.startswith("Record: "):
            records.append([])
        elif records and ": " in line:
            name, value = line.split(": ", 1)
            records[-1].append([name, value.rstrip()])
    if not records:
        raise ValueError("no records")
    return records


def with_ogrinfo(path):
    out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", path], capture_output=True, check=True)
    records = []
    for line in out.stdout.decode("utf-8", "replace").splitlines():
        if line.startswith("OGRFeature("):
            records.append([])
            continue
        field = re.match(r"^  (.*) \([A-Za-z0-9]+(\([0-9.]+\))?\) = (.*)$", line)
        if records and field:
            records[-1].append([field.group(1), field.group(3).rstrip()])
    if not records:
        raise ValueError("no records")
    return records


READERS = {"dbfread": with_dbfread, "dbf": with_dbf, "dbfdump": with_dbfdump,
           "ogrinfo": with_ogrinfo}

def read(peer, path):
    try:
        return True, READERS[peer](path)
    except Exception as error:  # the reader refused the table
        return False, repr(error)


def by_name(record):
    seen, keyed = {}, {}
    for name, value in record:
        seen[name] = seen.get(name, 0) + 1
        keyed[(name, seen[name])] = value
    return keyed


def compare(peer, source_path, target_path):
    source_ok, source = read(peer, source_path)
    target_ok, target = read(peer, target_path)
    if not source_ok:
        return "reads neither" if not target_ok else "reads only the target"
    if not target_ok:
        return "reads the source, not the target: " + target
    if len(source) != len(target):
        return "%d records, then %d" % (len(source), len(target))
    for number, (before, after) in enumerate(zip(source, target), 1):
        before, after = by_name(before), by_name(after)
        for key, value in after.items():
            if key in before and before[key] != value:
                return "record %d, %s: %r, then %r" % (number, key[0], before[key], value)
        if not any(key in before for key in after):
            return "record %d: no field of the source's" % number
    return "same values"


if sys.argv[1] in READERS:
    ok, records = read(sys.argv[1], sys.argv[2])
    print(json.dumps({"ok": ok, "records": records} if ok else {"ok": ok, "why": records}))
else:
    for peer in READERS:
        print("%s: %s" % (peer, compare(peer, sys.argv[1], sys.argv[2])))
