// The largest job a file may hold, end to end as the program runs it: a traverse
// network of about 200,000 rows (tests/traverse/traverse_grid.h, four known corners,
// 5″ and 5 mm + 5 ppm) opened through the document, computed (rigorous adjustment
// with precision) and saved through the document. Targets in a Release build: open
// under 0.5 s, compute under 6 s, save under 1 s, peak under 1.5 GB.
//
// The job is written by a child process first, so the parent's peak resident size
// ("peak_MB", getrusage) is that of open, compute and save alone. One iteration:
// the figures are "open_ms", "compute_ms", "save_ms" (wall clock) and the same with
// "_cpu" (this thread's processor time, the fairer figure on a shared machine);
// "tests_ms_cpu" is the share of compute that tests the observations (redundancy
// numbers, standardised residuals, global test), timed once more on its own.
//
// The progress indication is measured by running the same work two ways (the
// argument): 0 with no port (the core still steps and polls), 1 with the window's
// progress dialog (offscreen, painted at every report). "port_ms" is the time spent
// inside the port, "reports" its calls, "steps" and "polls" what the loops did;
// BM_ProgressStep gives the cost of one step, so steps x that cost is what the
// loops pay.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "app/doc.h"
#include "bench/app/job_bench.h"
#include "bench/app/offscreen_app.h"
#include "bench/app/traverse_doc.h"
#include "platform/fake_ports.h"
#include "platform/progress.h"
#include "platform/services.h"
#include "platform/textfile.h"
#include "table/ui/progress_port.h"
#include "tests/traverse/traverse_grid.h"
#include "traverse/file/traverse_section.h"
#include "traverse/view/dx_view.h"

namespace {

using namespace job_bench;

void WriteJob(const std::string& path) { WriteGridNetworkJob(path, GridOptions()); }

struct Facts final : app::ITraverseFacts {
  explicit Facts(const CDxView& v) : view(v) {}
  int TraverseType() const override { return view.m_nTraverseType; }
  int InputRowCount() const override { return static_cast<int>(view.m_arrUnit.size()); }
  const CDxView& view;
};

// Times what the port in force costs and counts its reports.
class TimedPort final : public platform::IProgressPort {
 public:
  explicit TimedPort(platform::IProgressPort* inner, int intervalMs) : inner_(inner), interval_(intervalMs) {}
  void Begin(const std::string& text, bool cancellable) override {
    Timed([&] { if (inner_) inner_->Begin(text, cancellable); });
  }
  bool Report(int permille) override {
    ++reports;
    bool going = true;
    Timed([&] { if (inner_) going = inner_->Report(permille); });
    return going;
  }
  void End() override {
    if (const auto* s = platform::detail::CurrentProgress()) {
      steps += s->steps;
      polls += s->polls;
    }
    Timed([&] { if (inner_) inner_->End(); });
  }
  int IntervalMs() const override { return interval_; }
  double ms = 0;
  long long reports = 0, steps = 0, polls = 0;

 private:
  template <class F>
  void Timed(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    ms += Ms(t0, std::chrono::steady_clock::now());
  }
  platform::IProgressPort* inner_;
  int interval_;
};

QApplication& App() { return bench_app::OffscreenApp(); }

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_OpenComputeSaveNetworkJob(benchmark::State& state) {
  const std::string path = JobPath("network_bench", ".qvt"), saved = JobPath("network_bench", "_saved.qvt");
  if (!WriteJobInChild(state, path, WriteJob)) return;

  platform::FakeMessagePort msg;
  platform::ScopedMemoryServices services;
  const int how = static_cast<int>(state.range(0));
  std::unique_ptr<table_ui::QtProgressPort> dialog;
  if (how == 1) {
    App();
    dialog = std::make_unique<table_ui::QtProgressPort>();
  }
  TimedPort port(dialog.get(), how == 1 ? dialog->IntervalMs() : 1000);
  platform::SetProgressPort(&port);
  double open = 0, compute = 0, save = 0, openCpu = 0, computeCpu = 0, saveCpu = 0;
  int rows = 0, ok = 0;
  double sigma0 = 0, tests = 0, observations = 0;
  for (auto _ : state) {
    TraverseDoc job;
    Facts facts(job.view);
    job.Attach(&facts);
    CDxView& view = job.view;
    app::CVornDoc& doc = job.doc;

    const double c0 = CpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    const bool opened = doc.OnOpenDocument(path);
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = CpuMs();
    ok = opened ? view.Compute() : 0;
    const auto t2 = std::chrono::steady_clock::now();
    const double c2 = CpuMs();
    const bool written = doc.OnSaveDocument(saved);
    const auto t3 = std::chrono::steady_clock::now();
    const double c3 = CpuMs();
    openCpu += c1 - c0;
    computeCpu += c2 - c1;
    saveCpu += c3 - c2;
    if (!opened || !written) {
      state.SkipWithError(msg.Texts().empty() ? "open or save failed" : msg.Texts()[0].c_str());
      break;
    }
    rows = static_cast<int>(view.m_arrUnit.size());
    sigma0 = view.m_dSigma0Plane;
    // The observation tests alone, once more on the computed job (they are part of
    // compute_ms too).
    const double c4 = CpuMs();
    view.TestPlaneObservations();
    view.TestHeightObservations();
    tests += CpuMs() - c4;
    observations = static_cast<double>(view.m_arrPlaneTest.size() + view.m_arrHeightTest.size());
    open += Ms(t0, t1);
    compute += Ms(t1, t2);
    save += Ms(t2, t3);
    state.SetIterationTime(Ms(t0, t3) / 1000.0);
  }
  CountMeans(state, {{"open_ms", open},
                     {"compute_ms", compute},
                     {"save_ms", save},
                     {"open_ms_cpu", openCpu},
                     {"compute_ms_cpu", computeCpu},
                     {"save_ms_cpu", saveCpu},
                     {"tests_ms_cpu", tests},
                     {"port_ms", port.ms},
                     {"reports", static_cast<double>(port.reports)},
                     {"steps", static_cast<double>(port.steps)},
                     {"polls", static_cast<double>(port.polls)}});
  state.counters["rows"] = rows;
  state.counters["ok"] = ok;
  state.counters["sigma0"] = sigma0;
  state.counters["observations"] = observations;
  state.counters["messages"] = static_cast<double>(msg.Texts().size());
  state.counters["peak_MB"] = PeakMb();
  platform::SetProgressPort(nullptr);
  ::unlink(path.c_str());
  ::unlink(saved.c_str());
}
BENCHMARK(BM_OpenComputeSaveNetworkJob)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One step of a loop inside long work, as the loops pay it (the clock read every
// kStride steps included; no port call within the interval).
void BM_ProgressStep(benchmark::State& state) {
  platform::CProgress work("bench", true);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(platform::ProgressStep(++i, 1u << 30));
}
BENCHMARK(BM_ProgressStep);

}  // namespace
