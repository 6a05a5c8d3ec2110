// 控制点成果表 beside 平差成果表 on large jobs, as the window builds them (a click on
// the tree item: CDxView::ShowTable) and as the command line writes them
// (`quintar --compute job --table CODE --format csv`). Two jobs of each size:
//
//   open     an open traverse (支导线): every point once, so the table merges nothing
//            and only finding that out costs;
//   network  the grid network of the job benchmarks (tests/traverse/traverse_grid.h):
//            every line starts and ends on points other lines reach and every
//            junction fragment repeats three, so about a third of the rows are
//            points listed before.
//
// Arguments: rows (20,000, 80,000, 200,000; the network comes as near as its grid
// allows), job (0 open, 1 network), table (0 控制点成果表, 1 平差成果表). Each run is a
// process of its own, so "peak_MB" is that run's peak resident size:
//   BM_ShowTable       the job opened through the document and computed, then the
//                      table shown: "show_ms" is the showing alone (wall clock),
//                      "open_compute_ms" what came before it, "show_peak_MB" how
//                      far the showing raised the peak resident size;
//   BM_CommandLine     the program itself: "wall_ms" the whole run, "cpu_ms" its
//                      processor time.
// "table_rows" is the row count of the table shown (the rows the file gets).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/app/job_bench.h"
#include "bench/app/traverse_doc.h"
#include "platform/number.h"
#include "traverse/codes.h"

#ifndef QUINTAR_PROGRAM
#error "QUINTAR_PROGRAM names the program's binary"
#endif

namespace {

using namespace job_bench;

enum Job { kOpen, kNetwork };
const char* const kTables[] = {traverse::kTableControl, traverse::kTableResults};

// An open traverse of `rows` rows heading north-east with a zigzag: the orientation
// point and the start known, then an angle, a side and a height difference a row.
void WriteOpenTraverseJob(const std::string& path, int rows) {
  platform::FakeMessagePort msg;
  platform::ScopedMemoryServices services;
  std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(rows), std::vector<std::string>(9));
  for (int i = 0; i < rows; ++i) {
    std::vector<std::string>& row = cells[static_cast<std::size_t>(i)];
    row[0] = "P" + std::to_string(i);
    if (i >= 1 && i <= rows - 2) row[1] = i % 2 ? "167 22 14.3" : "192 37 45.7";
    if (i >= 1 && i <= rows - 2) {
      row[2] = platform::FormatFixed(150.0 + i % 97 * 0.113, 3);
      row[3] = i % 2 ? "1.234" : "-1.230";
    }
    if (i <= 1) {
      row[5] = platform::FormatFixed(3381000.0 + 100.0 * i, 3);
      row[6] = platform::FormatFixed(500000.0 + 100.0 * i, 3);
      row[7] = "45.678";
    }
  }
  TraverseDoc job;
  job.view.m_nTraverseType = 2;
  job.view.SetInputRows(cells);
  job.doc.OnSaveDocument(path);
}

// The grid network of about `rows` rows, never more than a job may hold: 138,000
// points (the job benchmarks' grid) make 197,915.
tgrid::Options NetworkOptions(int rows) {
  tgrid::Options o = GridOptions();
  o.points = static_cast<int>(std::lround(rows * (o.points / 200000.0)));
  return o;
}

// One job file per size and kind, written once by a child and removed at exit.
const std::string& JobFile(benchmark::State& state, int rows, Job kind) {
  struct Files {
    ~Files() {
      for (const auto& [key, path] : paths) ::unlink(path.c_str());
    }
    std::map<std::pair<int, int>, std::string> paths;
  };
  static Files files;
  static const std::string none;
  const auto key = std::make_pair(rows, static_cast<int>(kind));
  if (auto it = files.paths.find(key); it != files.paths.end()) return it->second;
  const std::string path = JobPath("control_table_" + std::to_string(rows) + "_" + std::to_string(kind), ".qvt");
  const bool written = WriteJobInChild(state, path, [&](const std::string& p) {
    if (kind == kOpen) WriteOpenTraverseJob(p, rows);
    else WriteGridNetworkJob(p, NetworkOptions(rows));
  });
  if (!written) return none;
  return files.paths[key] = path;
}

struct Run : ChildRun {
  std::vector<double> reported;  // what the child wrote into its pipe
};

// Runs work(fd) in a child process, its output to /dev/null, and measures it; the
// child may write doubles into fd for the parent.
template <class Work>
Run InChild(Work work) {
  int fds[2];
  Run r;
  if (::pipe(fds) != 0) return r;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::_exit(work(fds[1]));
  }
  ::close(fds[1]);
  double value = 0;
  while (::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) r.reported.push_back(value);
  ::close(fds[0]);
  static_cast<ChildRun&>(r) = WaitForChild(child, t0);
  return r;
}

void Label(benchmark::State& state) {
  state.SetLabel(std::string(state.range(1) == kOpen ? "open " : "network ") +
                 (state.range(2) == 0 ? "控制点成果表" : "平差成果表"));
}

void BM_ShowTable(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string& path = JobFile(state, rows, static_cast<Job>(state.range(1)));
  if (path.empty()) return;
  const std::string code = kTables[state.range(2)];
  double show = 0, before = 0, peak = 0, shown = 0, growth = 0;
  for (auto _ : state) {
    const Run r = InChild([&](int fd) {
      platform::FakeMessagePort msg;
      platform::ScopedMemoryServices services;
      const auto t0 = std::chrono::steady_clock::now();
      TraverseDoc job;
      if (!job.doc.OnOpenDocument(path) || !job.view.Compute()) return 1;
      const double peakBefore = PeakMb();
      const auto t1 = std::chrono::steady_clock::now();
      job.view.ShowTable(code);
      const auto t2 = std::chrono::steady_clock::now();
      const double out[] = {Ms(t1, t2), Ms(t0, t1), static_cast<double>(job.view.GetRowCount()),
                            PeakMb() - peakBefore};
      return ::write(fd, out, sizeof out) == static_cast<ssize_t>(sizeof out) ? 0 : 1;
    });
    if (r.status != 0 || r.reported.size() != 4) {
      state.SkipWithError("the job did not open, compute and show");
      break;
    }
    show += r.reported[0];
    before += r.reported[1];
    shown = r.reported[2];
    growth = std::max(growth, r.reported[3]);
    peak = std::max(peak, r.peakMb);
    state.SetIterationTime(r.reported[0] / 1000.0);
  }
  CountMeans(state, {{"show_ms", show}, {"open_compute_ms", before}});
  state.counters["peak_MB"] = peak;
  state.counters["show_peak_MB"] = growth;
  state.counters["table_rows"] = shown;
  Label(state);
}

// A home of the command line's own: the user's settings and custom tables play no part.
const std::string& Home() {
  struct Folder {
    Folder() { ::mkdir(path.c_str(), 0700); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
    const std::string path = JobPath("control_table", "_home");
  };
  static Folder home;
  return home.path;
}

void BM_CommandLine(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string& path = JobFile(state, rows, static_cast<Job>(state.range(1)));
  if (path.empty()) return;
  const std::string out = JobPath("control_table", ".csv");
  const std::string& home = Home();
  double wall = 0, cpu = 0, peak = 0;
  for (auto _ : state) {
    const Run r = InChild([&](int) {
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
      const std::vector<std::string> args = {QUINTAR_PROGRAM, "--compute", path, "--table", kTables[state.range(2)],
                                             "--format", "csv", "--output", out};
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      return 127;
    });
    if (r.status != 0) {
      state.SkipWithError("the command line failed");
      break;
    }
    wall += r.wallMs;
    cpu += r.cpuMs;
    peak = std::max(peak, r.peakMb);
    state.SetIterationTime(r.wallMs / 1000.0);
  }
  CountMeans(state, {{"wall_ms", wall}, {"cpu_ms", cpu}});
  state.counters["peak_MB"] = peak;
  Label(state);
  ::unlink(out.c_str());
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int rows : {20000, 80000, 200000})
    for (int job : {kOpen, kNetwork})
      for (int table : {0, 1}) b->Args({rows, job, table});
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_ShowTable)->Apply(Sizes);
BENCHMARK(BM_CommandLine)->Apply(Sizes);

}  // namespace
