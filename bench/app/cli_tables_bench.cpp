// The command line writing every result table of the largest job (the grid network
// of network_job_bench, about 200,000 rows) into one workbook, against writing the
// same tables one by one. Each run is the program itself (`quintar --compute ...`) in a
// process of its own:
//   "list_ms"         --list-tables: opening and computing the job, nothing written;
//   "all_ms"          --table all --format xlsx, one workbook;
//   "singles_ms"      the sum of --table NAME --format xlsx over the same tables;
//   "all_export_ms" and "singles_export_ms" the same less the opening and computing of
//                     each run (list_ms);
//   "all_peak_MB", "singles_peak_MB" the largest peak resident size of those runs.
// The argument is the number of points of the grid (138,000: about 200,000 rows).
//
// BM_PrecisionTableXlsxAgainstCsv: the grid's 精度评定 written alone as a workbook and
// as CSV: "job_peak_MB" is the peak of --list-tables (the computed job), "xlsx_MB" and
// "csv_MB" what each export needed above it (peak less job_peak_MB), "xlsx_ms" and
// "csv_ms" the runs' wall clock.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/app/job_bench.h"
#include "bench/app/traverse_doc.h"

#ifndef QUINTAR_PROGRAM
#error "QUINTAR_PROGRAM names the program's binary"
#endif

namespace {

using namespace job_bench;

struct Run {
  double ms = 0, peakMb = 0;
  int status = -1;
  std::string out;
};

// The program with `args`, its standard output captured.
Run Program(const std::vector<std::string>& args) {
  Run r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> argv;
    std::string program = QUINTAR_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) r.out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  rusage ru{};
  ::wait4(child, &status, 0, &ru);
  r.ms = Ms(t0, std::chrono::steady_clock::now());
  r.peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The grid network job of the benchmark's argument (its number of points) and a folder
// for what the runs write; false when the job could not be written.
bool GridJob(benchmark::State& state, const std::string& what, std::string* job, std::string* folder) {
  *job = JobPath(what, ".qvt");
  *folder = JobPath(what, "_out");
  tgrid::Options o;
  o.points = static_cast<int>(state.range(0));
  if (!WriteJobInChild(state, *job, [&o](const std::string& p) { WriteGridNetworkJob(p, o); })) return false;
  std::filesystem::create_directories(*folder);
  return true;
}

void BM_AllTablesIntoOneWorkbook(benchmark::State& state) {
  std::string job, folder;
  if (!GridJob(state, "cli_tables", &job, &folder)) return;
  for (auto _ : state) {
    const Run list = Program({"--compute", job, "--list-tables"});
    if (list.status != 0) {
      state.SkipWithError("--list-tables failed");
      break;
    }
    // The tables "all" writes: the listing's names ("name<TAB>code" a line).
    std::vector<std::string> tables;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
      const std::string name = line.substr(0, line.find('\t'));
      if (!name.empty()) tables.push_back(name);
    }
    const Run all = Program({"--compute", job, "--table", "all", "--format", "xlsx", "--output", folder + "/all.xlsx"});
    if (all.status != 0) {
      state.SkipWithError("--table all failed");
      break;
    }
    double singles = 0, singlesPeak = 0;
    int written = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      const Run one = Program({"--compute", job, "--table", tables[i], "--format", "xlsx", "--output",
                               folder + "/" + std::to_string(i) + ".xlsx"});
      if (one.status != 0) continue;  // a listed table "all" does not write
      ++written;
      singles += one.ms;
      singlesPeak = std::max(singlesPeak, one.peakMb);
    }
    state.SetIterationTime(all.ms / 1000.0);
    state.counters["tables"] = written;
    state.counters["list_ms"] = list.ms;
    state.counters["all_ms"] = all.ms;
    state.counters["singles_ms"] = singles;
    state.counters["all_export_ms"] = all.ms - list.ms;
    state.counters["singles_export_ms"] = singles - written * list.ms;
    state.counters["all_peak_MB"] = all.peakMb;
    state.counters["singles_peak_MB"] = singlesPeak;
    std::error_code ec;
    state.counters["all_file_MB"] =
        static_cast<double>(std::filesystem::file_size(folder + "/all.xlsx", ec)) / (1 << 20);
  }
  std::filesystem::remove_all(folder);
  ::unlink(job.c_str());
}
BENCHMARK(BM_AllTablesIntoOneWorkbook)->Arg(20000)->Arg(138000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);


void BM_PrecisionTableXlsxAgainstCsv(benchmark::State& state) {
  std::string job, folder;
  if (!GridJob(state, "cli_precision", &job, &folder)) return;
  for (auto _ : state) {
    const Run list = Program({"--compute", job, "--list-tables"});
    const Run xlsx = Program({"--compute", job, "--table", "精度评定", "--format", "xlsx", "--output", folder + "/p.xlsx"});
    const Run csv = Program({"--compute", job, "--table", "精度评定", "--format", "csv", "--output", folder + "/p.csv"});
    if (list.status != 0 || xlsx.status != 0 || csv.status != 0) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(xlsx.ms / 1000.0);
    state.counters["job_peak_MB"] = list.peakMb;
    state.counters["xlsx_MB"] = xlsx.peakMb - list.peakMb;
    state.counters["csv_MB"] = csv.peakMb - list.peakMb;
    state.counters["xlsx_ms"] = xlsx.ms;
    state.counters["csv_ms"] = csv.ms;
  }
  std::filesystem::remove_all(folder);
  ::unlink(job.c_str());
}
BENCHMARK(BM_PrecisionTableXlsxAgainstCsv)->Arg(10000)->Arg(137000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
