// The command line on the largest job a file may hold (the grid network of
// network_job_bench.cpp, 197,915 rows), against the engine alone on the same
// file. Each case runs in a process of its own, so "peak_MB" is that process's peak
// resident size (wait4, as /usr/bin/time -v shows it), "wall_ms" its whole run and
// "cpu_ms" the processor time it took (user and system; the fairer figure on a
// shared machine):
//
//   engine       the job opened through the document and computed, nothing else
//   list         quintar --compute job --list-tables
//   one_table    quintar --compute job --table 平差成果表 --format csv --output file
//   small_table  quintar --compute job --table 精度评定 --format txt --output file
//
// The command line should cost what it was asked for: the computation plus the
// writing of the table named, and no table nobody asked for. "status" is the
// program's exit status (0 expected). QUINTAR_BENCH_PROGRAM names another build of
// the program to run instead of this build's, to compare two builds side by side.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/app/job_bench.h"
#include "bench/app/traverse_doc.h"

namespace {

using namespace job_bench;

std::string Program() {
  const char* other = std::getenv("QUINTAR_BENCH_PROGRAM");
  return other && *other ? other : QUINTAR_PROGRAM;
}

using Run = ChildRun;

// Runs work() in a child process (its output to /dev/null) and measures it.
template <class Work>
Run InChild(Work work) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::_exit(work());
  }
  return WaitForChild(child, t0);
}

int Quintar(const std::vector<std::string>& args) {
  const std::string program = Program();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  return 127;
}

int EngineAlone(const std::string& path) {
  platform::FakeMessagePort msg;
  platform::ScopedMemoryServices services;
  TraverseDoc job;
  if (!job.doc.OnOpenDocument(path)) return 1;
  return job.view.Compute() ? 0 : 1;
}

enum Case { kEngine, kList, kOneTable, kSmallTable };

// The job and a home of its own (the user's settings and custom tables play no
// part), made once for all cases and removed at the end.
struct Fixture {
  Fixture() {
    ::mkdir(home.c_str(), 0700);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove_all(home, ec);
  }
  bool Ready(benchmark::State& state) {
    if (!written) written = WriteJobInChild(state, path, [](const std::string& p) { WriteGridNetworkJob(p, GridOptions()); });
    return written;
  }
  const std::string path = JobPath("cli_bench", ".qvt"), home = JobPath("cli_bench", "_home");
  bool written = false;
};

void BM_CommandLineOnNetworkJob(benchmark::State& state) {
  static Fixture fixture;
  if (!fixture.Ready(state)) return;
  const std::string& path = fixture.path;
  const std::string out = JobPath("cli_bench", "_out");

  const auto which = static_cast<Case>(state.range(0));
  double wall = 0, cpu = 0, peak = 0;
  int status = 0;
  for (auto _ : state) {
    Run r;
    switch (which) {
      case kEngine: r = InChild([&] { return EngineAlone(path); }); break;
      case kList: r = InChild([&] { return Quintar({"--compute", path, "--list-tables"}); }); break;
      case kOneTable:
        r = InChild([&] {
          return Quintar({"--compute", path, "--table", "平差成果表", "--format", "csv", "--output", out + ".csv"});
        });
        break;
      case kSmallTable:
        r = InChild([&] {
          return Quintar({"--compute", path, "--table", "精度评定", "--format", "txt", "--output", out + ".txt"});
        });
        break;
    }
    wall += r.wallMs;
    cpu += r.cpuMs;
    peak = std::max(peak, r.peakMb);
    status = std::max(status, r.status);
    state.SetIterationTime(r.wallMs / 1000.0);
  }
  CountMeans(state, {{"wall_ms", wall}, {"cpu_ms", cpu}});
  state.counters["peak_MB"] = peak;
  state.counters["status"] = status;
  static const char* const kNames[] = {"engine", "list", "one_table", "small_table"};
  state.SetLabel(kNames[which]);
  ::unlink((out + ".csv").c_str());
  ::unlink((out + ".txt").c_str());
}
BENCHMARK(BM_CommandLineOnNetworkJob)
    ->Arg(kEngine)
    ->Arg(kList)
    ->Arg(kOneTable)
    ->Arg(kSmallTable)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
