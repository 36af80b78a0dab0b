// Saves of a generated table through CopyRecords, timed beside `cat src > new && sync new`
// of the same table on the same disk, and beside the floor of a save: a copy that builds
// each target record by memset and memcpy in a big buffer, with the same commit. Three
// saves: the structure unchanged, a restructure that renames, widens, drops and adds a
// field (the numbers as they were), and the same with the numeric fields widened to more
// places, so that every number is laid out again. The saves run on the terminal host over
// a pseudo-terminal, whose other side a thread reads and throws away, so the progress
// line and the key check cost what they cost in a real terminal. Each save is also made by
// the program itself from a structure file (fldcopy --structure), as a script or cron job
// makes it: a process of its own, without a terminal.
//
// restructure_bench [DIR] [RECORDS...]            (default: a temporary folder, 1000000 4000000)
// restructure_bench --one-save CASE SOURCE TARGET (one save alone, for strace -c or perf)
// restructure_bench --write-source RECORDS SOURCE (the generated table alone)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/field_load.h"
#include "driver/field_table.h"
#include "driver/record_copier.h"
#include "driver/row_sources.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "term/terminal_host.h"
#include "term/tty_guard.h"

namespace {

struct Field {
  const char* name;
  char type;
  uint8_t width;
  uint8_t places;
};

// 67 bytes a record.
const std::vector<Field> kSourceFields = {{"ID", 'N', 8, 0},    {"NAME", 'C', 20, 0},
                                          {"CITY", 'C', 15, 0}, {"AMOUNT", 'N', 10, 2},
                                          {"CODE", 'C', 5, 0},  {"WHEN", 'D', 8, 0}};

struct Case {
  const char* name;
  std::vector<Field> fields;
};

const Case kCases[] = {
    {"unchanged", kSourceFields},
    // NAME renamed, CITY widened, CODE dropped, NOTE added: 82 bytes a record.
    {"restructure",
     {{"ID", 'N', 8, 0},
      {"FULLNAME", 'C', 20, 0},
      {"CITY", 'C', 25, 0},
      {"AMOUNT", 'N', 10, 2},
      {"WHEN", 'D', 8, 0},
      {"NOTE", 'C', 10, 0}}},
    // As the restructure, and both numbers wider with more places: 86 bytes a record.
    {"numbers re-laid",
     {{"ID", 'N', 10, 1},
      {"FULLNAME", 'C', 20, 0},
      {"CITY", 'C', 25, 0},
      {"AMOUNT", 'N', 12, 3},
      {"WHEN", 'D', 8, 0},
      {"NOTE", 'C', 10, 0}}},
};

size_t RecordLength(const std::vector<Field>& fields) {
  size_t length = 1;
  for (const Field& f : fields) length += f.width;
  return length;
}

std::string Header(const std::vector<Field>& fields, uint32_t records) {
  const size_t headerLength = 32 + 32 * fields.size() + 1;
  const size_t recordLength = RecordLength(fields);
  std::string header(headerLength, '\0');
  header[0] = 3;
  header[1] = 126;
  header[2] = 12;
  header[3] = 22;
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>(records >> (8 * i));
  header[8] = static_cast<char>(headerLength);
  header[9] = static_cast<char>(headerLength >> 8);
  header[10] = static_cast<char>(recordLength);
  header[11] = static_cast<char>(recordLength >> 8);
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    header.replace(32 + 32 * i, std::strlen(f.name), f.name);
    header[32 + 32 * i + 11] = f.type;
    header[32 + 32 * i + 16] = static_cast<char>(f.width);
    header[32 + 32 * i + 17] = static_cast<char>(f.places);
  }
  header[headerLength - 1] = 0x0D;
  return header;
}

void WriteSource(const std::string& path, uint32_t records) {
  const size_t recordLength = RecordLength(kSourceFields);
  static const char* const kCities[] = {"Leeds", "York", "Hull", "Bradford", "Sheffield"};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << Header(kSourceFields, records);
  std::string chunk;
  char record[128];
  for (uint32_t n = 1; n <= records; ++n) {
    std::snprintf(record, sizeof record, "%c%8u%-20s%-15s%10.2f%-5s%08u", n % 97 == 0 ? '*' : ' ',
                  n, "Customer name", kCities[n % 5], (n % 100000) / 7.0, "AB", 20260101 + n % 28);
    chunk.append(record, recordLength);
    if (chunk.size() >= (1 << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk << '\x1A';
}

double CpuSeconds(bool system) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const timeval& t = system ? usage.ru_stime : usage.ru_utime;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

struct Timing {
  double wall = 0;
  double user = 0;
  double system = 0;
};

template <typename Work>
Timing Time(Work work) {
  Timing t;
  const double user = CpuSeconds(false);
  const double system = CpuSeconds(true);
  const auto start = std::chrono::steady_clock::now();
  work();
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.user = CpuSeconds(false) - user;
  t.system = CpuSeconds(true) - system;
  return t;
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A pseudo-terminal for the terminal host, its frames read and dropped by a thread. A save
// that fails would wait for a key that never comes: the thread ends the run after a while.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0 || !guard_.Start(slave_)) {
      std::perror("pseudo-terminal");
      std::exit(1);
    }
    host_ = std::make_unique<term::TerminalHost>(slave_, guard_);
    reader_ = std::thread([this] { Drain(); });
  }
  ~PseudoTerminal() {
    guard_.Release();
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }
  term::TerminalHost& host() { return *host_; }
  void Deadline(double seconds) {
    deadline_ = std::chrono::steady_clock::now().time_since_epoch().count() +
                static_cast<int64_t>(seconds * 1e9);
  }

 private:
  void Drain() {
    char buffer[65536];
    while (!stop_) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 100) > 0 && read(master_, buffer, sizeof buffer) < 0) break;
      if (std::chrono::steady_clock::now().time_since_epoch().count() > deadline_) {
        std::fprintf(stderr, "a save did not end: it failed and waits for a key\n");
        _exit(1);
      }
    }
  }
  int master_ = -1;
  int slave_ = -1;
  term::TtyGuard guard_;
  std::unique_ptr<term::TerminalHost> host_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> deadline_{INT64_MAX};
};

// One save as the editor's F2 makes it, the deletion flags carried.
void Save(pc::Host& host, const Case& c, const std::string& source, const std::string& target) {
  pc::Machine machine(host);
  driver::RunData run(machine);
  driver::SetRowName(run.FieldTable[1], "Deleted Fl");
  driver::SetRowType(run.FieldTable[1], 'C');
  driver::SetRowWidth(run.FieldTable[1], 1);
  int16_t row = 2;
  for (const Field& f : c.fields) {
    driver::FieldRow& r = run.FieldTable[static_cast<size_t>(row++)];
    driver::SetRowName(r, f.name);
    driver::SetRowType(r, static_cast<uint8_t>(f.type));
    driver::SetRowWidth(r, f.width);
    driver::SetRowPlaces(r, f.places);
  }
  run.FieldCount = static_cast<int16_t>(row - 1);
  int16_t status = 0;
  dbase::Dialect dialect = dbase::Dialect::DBase3;
  driver::LoadSourceFields(run, source, status, dialect);
  driver::ResolveRowSources(run);
  driver::CopyRecords(run, source, target, driver::kTrue);
  if (run.MessageLine != std::string(70, ' ')) {
    std::fprintf(stderr, "the save failed: %s\n", run.MessageLine.c_str());
    std::exit(1);
  }
}

// The floor of a save: the records read in megabytes, each target record made by memset
// and one memcpy a carried field, written in megabytes, then committed and renamed as
// the save commits and renames its table.
void FloorCopy(const Case& c, uint32_t records, const std::string& source,
               const std::string& target) {
  struct Carry {
    size_t from, to, width;
  };
  std::vector<Carry> carries;
  size_t to = 1;
  for (const Field& f : c.fields) {
    size_t from = 1;
    for (const Field& s : kSourceFields) {
      if (std::strcmp(s.name, f.name) == 0) {
        carries.push_back({from, to, std::min<size_t>(s.width, f.width)});
      }
      from += s.width;
    }
    to += f.width;
  }
  const size_t inLength = RecordLength(kSourceFields);
  const size_t outLength = RecordLength(c.fields);
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string temporary = target + ".tmp";
  const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string header = Header(c.fields, records);
  const std::string sourceHeader = Header(kSourceFields, records);
  constexpr size_t kChunkRecords = (1 << 20) / 64;
  std::vector<char> inBuffer(kChunkRecords * inLength), outBuffer(kChunkRecords * outLength);
  bool ok = in >= 0 && out >= 0 &&
            pread(in, inBuffer.data(), sourceHeader.size(), 0) ==
                static_cast<ssize_t>(sourceHeader.size()) &&
            write(out, header.data(), header.size()) == static_cast<ssize_t>(header.size());
  off_t at = static_cast<off_t>(sourceHeader.size());
  for (uint32_t done = 0; ok && done < records;) {
    const size_t chunk = std::min<size_t>(kChunkRecords, records - done);
    ok = pread(in, inBuffer.data(), chunk * inLength, at) == static_cast<ssize_t>(chunk * inLength);
    at += static_cast<off_t>(chunk * inLength);
    for (size_t r = 0; ok && r < chunk; ++r) {
      const char* from = inBuffer.data() + r * inLength;
      char* into = outBuffer.data() + r * outLength;
      std::memset(into, ' ', outLength);
      into[0] = from[0];
      for (const Carry& carry : carries)
        std::memcpy(into + carry.to, from + carry.from, carry.width);
    }
    ok = ok &&
         write(out, outBuffer.data(), chunk * outLength) == static_cast<ssize_t>(chunk * outLength);
    done += static_cast<uint32_t>(chunk);
  }
  ok = ok && write(out, "\x1A", 1) == 1 && fsync(out) == 0;
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  const std::string directory = std::filesystem::path(target).parent_path().string();
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  if (!ok) {
    std::fprintf(stderr, "the floor copy failed\n");
    std::exit(1);
  }
}

const std::string kProgram = FLDCOPY_BINARY;

// A case's fields as a structure file; no line names a source field, so each takes the
// field of its name as the editor's rows do.
void WriteStructure(const Case& c, const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  for (const Field& f : c.fields) {
    out << f.name << ' ' << f.type << ' ' << int{f.width} << ' ' << int{f.places} << '\n';
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The system calls of a command, as strace -c counts them: the total, and the calls that
// move or place file data.
std::string CountCalls(const std::string& command, const std::string& directory) {
  const std::string counts = directory + "/calls.txt";
  if (std::system(("strace -f -c -o " + Quoted(counts) + " " + command + " > /dev/null").c_str()) !=
      0) {
    return "(strace failed)";
  }
  std::ifstream in(counts);
  std::string line, total, detail;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() < 5 || w[0].find('.') == std::string::npos) continue;
    const std::string& name = w.back();
    const std::string& calls = w[3];
    if (name == "total") {
      total = calls;
    } else if (name == "read" || name == "write" || name == "pread64" || name == "pwrite64" ||
               name == "lseek" || name == "fsync" || name == "sync_file_range") {
      detail += " " + name + " " + calls;
    }
  }
  std::filesystem::remove(counts);
  return total + " in all;" + detail;
}

int OneSave(const std::string& caseName, const std::string& source, const std::string& target) {
  for (const Case& c : kCases) {
    if (caseName != c.name) continue;
    PseudoTerminal terminal;
    Save(terminal.host(), c, source, target);
    return 0;
  }
  return 1;
}

void BenchSize(const std::string& self, const std::string& directory, uint32_t records) {
  const std::string source = directory + "/OLD.DBF";
  const std::string target = directory + "/NEW.DBF";
  const std::string copy = directory + "/COPY.DBF";
  WriteSource(source, records);
  const auto size = std::filesystem::file_size(source);
  Run("cat " + Quoted(source) + " > /dev/null");  // the source in the page cache for all

  constexpr int kRounds = 5;
  const size_t cases = std::size(kCases);
  std::vector<double> cat;
  std::vector<std::vector<double>> save(cases), user(cases), system(cases), floor(cases),
      scripted(cases);
  std::vector<std::string> structures;
  for (size_t i = 0; i < cases; ++i) {
    structures.push_back(directory + "/case" + std::to_string(i) + ".txt");
    WriteStructure(kCases[i], structures.back());
  }
  const std::string catSync =
      "cat " + Quoted(source) + " > " + Quoted(copy) + " && sync " + Quoted(copy);
  PseudoTerminal terminal;
  for (int round = 0; round < kRounds; ++round) {
    // Each run writes a new file, and starts with nothing of the last one left to write.
    std::filesystem::remove(copy);
    Run("sync");
    cat.push_back(Time([&] { Run(catSync); }).wall);
    for (size_t i = 0; i < cases; ++i) {
      std::filesystem::remove(target);
      Run("sync");
      terminal.Deadline(120);
      const Timing t = Time([&] { Save(terminal.host(), kCases[i], source, target); });
      save[i].push_back(t.wall);
      user[i].push_back(t.user);
      system[i].push_back(t.system);
      std::filesystem::remove(target);
      Run("sync");
      floor[i].push_back(Time([&] { FloorCopy(kCases[i], records, source, target); }).wall);
      std::filesystem::remove(target);
      Run("sync");
      const std::string apply = Quoted(kProgram) + " --structure " + Quoted(structures[i]) + " " +
                                Quoted(source) + " " + Quoted(target) + " < /dev/null 2> /dev/null";
      scripted[i].push_back(Time([&] { Run(apply); }).wall);
    }
  }
  terminal.Deadline(1e9);
  const double catMedian = Median(cat);
  const double perRecord = 1e9 / records;
  std::printf(
      "\n%u records, %.1f MB: cat src > new && sync new median %.3f s (%d rounds, "
      "interleaved)\n",
      records, static_cast<double>(size) / 1e6, catMedian, kRounds);
  std::printf("  %-16s %8s %9s %8s %10s %9s %16s %9s %7s\n", "save", "median", "/cat+sync", "floor",
              "/floor", "user", "system", "scripted", "/save");
  for (size_t i = 0; i < cases; ++i) {
    const double s = Median(save[i]);
    const double f = Median(floor[i]);
    const double p = Median(scripted[i]);
    std::printf("  %-16s %7.3fs %8.2fx %7.3fs %9.2fx %6.1f ns %9.1f ns/record %7.3fs %6.2fx\n",
                kCases[i].name, s, s / catMedian, f, s / f, Median(user[i]) * perRecord,
                Median(system[i]) * perRecord, p, p / s);
  }
  // The largest resident set of a process this size ran: the scripted saves' (cat and
  // sync are smaller), which stays flat as the table grows.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  std::printf("  peak memory of a scripted save so far: %.1f MB\n",
              static_cast<double>(children.ru_maxrss) / 1024.0);
  if (std::system("command -v strace > /dev/null") == 0) {
    std::printf("  system calls, cat src > new && sync new: %s\n",
                CountCalls("sh -c " + Quoted(catSync), directory).c_str());
    for (const Case& c : kCases) {
      std::filesystem::remove(target);
      std::printf("  system calls, save %s: %s\n", c.name,
                  CountCalls(Quoted(self) + " --one-save '" + c.name + "' " + Quoted(source) + " " +
                                 Quoted(target),
                             directory)
                      .c_str());
    }
  }
  std::filesystem::remove(source);
  std::filesystem::remove(target);
  std::filesystem::remove(copy);
  for (const std::string& structure : structures) std::filesystem::remove(structure);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--one-save") return OneSave(argv[2], argv[3], argv[4]);
  if (argc == 4 && std::string(argv[1]) == "--write-source") {
    WriteSource(argv[3], static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    return 0;
  }
  const std::string directory =
      argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "fldcopy-bench").string();
  std::vector<uint32_t> sizes;
  for (int i = 2; i < argc; ++i)
    sizes.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  if (sizes.empty()) sizes = {1000000, 4000000};
  const bool made = !std::filesystem::exists(directory);
  std::filesystem::create_directories(directory);
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  for (const uint32_t records : sizes) BenchSize(self, directory, records);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\npeak memory %ld KB\n", usage.ru_maxrss);
  if (made) std::filesystem::remove_all(directory);
  return 0;
}
