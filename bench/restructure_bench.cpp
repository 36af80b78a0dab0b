// A save of a generated table of a million records through CopyRecords, timed beside cp
// of the same source on the same disk. The restructure renames one field, widens one,
// drops one and adds one; the copy runs on a machine whose host does nothing, as a
// terminal that shows the progress at its own pace costs the copy nothing.
//
// With "unchanged" as the third argument the target has the source's fields as they are,
// which is what a save without an edit copies.
//
// restructure_bench [records] [directory] [unchanged]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <fstream>
#include <string>
#include <vector>

#include "driver/field_table.h"
#include "driver/record_copier.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

class QuietHost : public pc::Host {
 public:
  void CheckKeys(pc::Machine&) override {}
  void AwaitKey(pc::Machine&) override { std::abort(); }  // a save that asks has failed
  uint32_t Ticks(pc::Machine&) override { return 0; }
  void WaitTicks(pc::Machine&, uint32_t) override {}
  void Speaker(pc::Machine&, uint16_t) override {}
  bool ConsoleIsScreen() override { return true; }
  void ConsoleOut(pc::Machine&, const char*, size_t) override {}
  void Today(uint16_t& year, uint8_t& month, uint8_t& day) override {
    year = 2026;
    month = 12;
    day = 22;
  }
};

struct Field {
  const char* name;
  char type;
  uint8_t width;
  uint8_t places;
};

// 67 bytes a record.
const Field kSourceFields[] = {{"ID", 'N', 8, 0},     {"NAME", 'C', 20, 0}, {"CITY", 'C', 15, 0},
                               {"AMOUNT", 'N', 10, 2}, {"CODE", 'C', 5, 0}, {"WHEN", 'D', 8, 0}};
// NAME renamed, CITY widened, CODE dropped, NOTE added.
const Field kTargetFields[] = {{"ID", 'N', 8, 0},     {"FULLNAME", 'C', 20, 0}, {"CITY", 'C', 25, 0},
                               {"AMOUNT", 'N', 10, 2}, {"WHEN", 'D', 8, 0},      {"NOTE", 'C', 10, 0}};

void WriteSource(const std::string& path, uint32_t records) {
  const size_t fields = std::size(kSourceFields);
  const size_t headerLength = 32 + 32 * fields + 1;
  size_t recordLength = 1;
  for (const Field& f : kSourceFields) recordLength += f.width;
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
  for (size_t i = 0; i < fields; ++i) {
    const Field& f = kSourceFields[i];
    header.replace(32 + 32 * i, std::string(f.name).size(), f.name);
    header[32 + 32 * i + 11] = f.type;
    header[32 + 32 * i + 16] = static_cast<char>(f.width);
    header[32 + 32 * i + 17] = static_cast<char>(f.places);
  }
  header[headerLength - 1] = 0x0D;
  static const char* const kCities[] = {"Leeds", "York", "Hull", "Bradford", "Sheffield"};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << header;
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

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall time; the processor time the save took (user and system) comes back in cpu.
double TimeCopyRecords(const std::string& source, const std::string& target, bool unchanged,
                       double& cpu) {
  QuietHost host;
  pc::Machine machine(host);
  driver::RunData run(machine);
  driver::SetRowName(run.FieldTable[1], "Deleted Fl");
  driver::SetRowType(run.FieldTable[1], 'C');
  driver::SetRowWidth(run.FieldTable[1], 1);
  int16_t row = 2;
  const std::span<const Field> fields = unchanged ? std::span<const Field>(kSourceFields)
                                                  : std::span<const Field>(kTargetFields);
  for (const Field& f : fields) {
    driver::FieldRow& r = run.FieldTable[static_cast<size_t>(row++)];
    driver::SetRowName(r, f.name);
    driver::SetRowType(r, static_cast<uint8_t>(f.type));
    driver::SetRowWidth(r, f.width);
    driver::SetRowPlaces(r, f.places);
  }
  run.FieldCount = static_cast<int16_t>(row - 1);
  const double cpuStart = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  driver::CopyRecords(run, source, target, driver::kTrue);
  const double seconds = Seconds(start);
  cpu = CpuSeconds() - cpuStart;
  if (run.MessageLine != std::string(70, ' ')) {
    std::fprintf(stderr, "the save failed: %s\n", run.MessageLine.c_str());
    std::exit(1);
  }
  return seconds;
}

double TimeCommand(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return Seconds(start);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t records = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
  const std::string directory =
      argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "fldcopy-bench").string();
  const bool unchanged = argc > 3 && std::string(argv[3]) == "unchanged";
  std::filesystem::create_directories(directory);
  const std::string source = directory + "/OLD.DBF";
  const std::string target = directory + "/NEW.DBF";
  WriteSource(source, records);
  const auto size = std::filesystem::file_size(source);

  constexpr int kRuns = 5;
  std::vector<double> copier, copierCpu, cp, cpSync;
  TimeCommand("cat '" + source + "' > /dev/null");  // the source in the page cache for all
  const std::string copy = directory + "/COPY.DBF";
  for (int i = 0; i < kRuns; ++i) {
    // Each run writes a new file, as cp does, rather than replacing the last run's.
    std::filesystem::remove(target);
    std::filesystem::remove(copy);
    TimeCommand("sync");
    double cpu = 0;
    copier.push_back(TimeCopyRecords(source, target, unchanged, cpu));
    copierCpu.push_back(cpu);
    std::filesystem::remove(copy);
    TimeCommand("sync");
    cp.push_back(TimeCommand("cp '" + source + "' '" + copy + "'"));
    std::filesystem::remove(copy);
    TimeCommand("sync");
    // The save commits its data before the rename; this is cp held to the same.
    cpSync.push_back(TimeCommand("cp '" + source + "' '" + copy + "' && sync '" + copy + "'"));
    std::printf("run %d: CopyRecords %.3f s (processor %.3f s), cp %.3f s, cp and sync %.3f s\n",
                i + 1, copier.back(), cpu, cp.back(), cpSync.back());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("source: %u records, %.1f MB; target %.1f MB\n", records, static_cast<double>(size) / 1e6,
              static_cast<double>(std::filesystem::file_size(target)) / 1e6);
  std::printf("CopyRecords (%s, commit, rename): median %.3f s (best %.3f)\n",
              unchanged ? "unchanged" : "restructure", Median(copier),
              *std::min_element(copier.begin(), copier.end()));
  std::printf("  of it processor time (user and system):   median %.3f s\n", Median(copierCpu));
  std::printf("cp of the source:                          median %.3f s (best %.3f)\n", Median(cp),
              *std::min_element(cp.begin(), cp.end()));
  std::printf("cp and sync of the copy:                   median %.3f s (best %.3f)\n",
              Median(cpSync), *std::min_element(cpSync.begin(), cpSync.end()));
  std::printf("ratio to cp: %.2f; to cp and sync: %.2f; peak memory %ld KB\n",
              Median(copier) / Median(cp), Median(copier) / Median(cpSync), usage.ru_maxrss);
  std::filesystem::remove_all(directory);
  return 0;
}
