// Rigorous adjustment with precision of city-sized traverse grids
// (tests/traverse/traverse_grid.h: 5″ and 5 mm + 5 ppm noise, four known corners),
// from 1,000 to 100,000 points. Counters: σ0, the number of messages (0 expected)
// and the process's peak resident memory so far — run the sizes in ascending order,
// one process a size for a clean figure (--benchmark_filter=.../50000).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <string>

#include "platform/fake_ports.h"
#include "survey/lsq_solver.h"
#include "tests/traverse/traverse_grid.h"
#include "traverse/engine/traverse_job.h"

namespace {

// The grid as a fresh network job with its a priori figures.
void LoadGrid(traverse::CTraverseJob& job, const tgrid::Options& o, const tgrid::Grid& g) {
  job.ResetJob();
  job.m_nTraverseType = 3;
  job.m_dAngleRms = o.angleSec;
  job.m_dDistA = o.sideMm;
  job.m_dDistB = o.sidePpm;
  job.SetInputRows(g.rows);
}

void BM_GridNetwork(benchmark::State& state) {
  tgrid::Options o;
  o.points = static_cast<int>(state.range(0));
  const tgrid::Grid g = tgrid::Make(o);
  platform::FakeMessagePort port;
  traverse::CTraverseJob job;
  int ok = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LoadGrid(job, o, g);
    port.Clear();
    state.ResumeTiming();
    ok = job.Compute();
    benchmark::DoNotOptimize(ok);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["unknownPoints"] = g.Unknowns();
  state.counters["ok"] = ok;
  state.counters["messages"] = static_cast<double>(port.Messages().size());
  state.counters["sigma0"] = job.m_dSigma0Plane;
  state.counters["peak_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_GridNetwork)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50021)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// Where the time of one computation goes, on the grid of the job benchmark
// (bench/app/network_job_bench.cpp, 138,000 points): the whole Compute first
// ("compute_ms"), then its parts once more on the computed job, wall clock each:
// forming the error equations ("form_ms"), ordering and symbolic analysis of a
// fresh system ("analyse_ms", a first Solve less a second), factor and solve
// ("factor_ms"), the selected inverse ("inverse_ms", the first cofactor), the
// precision of points and legs ("precision_ms") and the observation tests
// ("tests_ms"). The rest of Compute is parsing and checking, the approximate
// coordinates and its Gauss-Newton passes, a form and a factor each. The same
// with "_cpu" is the processor time of all threads (getrusage), the steadier
// figure on a busy machine.
double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double ProcessCpuMs() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(ru.ru_utime) + ms(ru.ru_stime);
}

// Wall clock and processor time of one part, added to its two sums.
struct PartTimer {
  PartTimer(double& wall, double& cpu) : wall_(wall), cpu_(cpu) {}
  ~PartTimer() {
    wall_ += Ms(t0_);
    cpu_ += ProcessCpuMs() - c0_;
  }
  double& wall_;
  double& cpu_;
  std::chrono::steady_clock::time_point t0_ = std::chrono::steady_clock::now();
  double c0_ = ProcessCpuMs();
};

void BM_GridPhases(benchmark::State& state) {
  tgrid::Options o;
  o.points = static_cast<int>(state.range(0));
  const tgrid::Grid g = tgrid::Make(o);
  platform::FakeMessagePort port;
  traverse::CTraverseJob job;
  enum { kCompute, kForm, kAnalyse, kFactor, kInverse, kPrecision, kTests, kParts };
  double wall[kParts] = {}, cpu[kParts] = {};
  int ok = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LoadGrid(job, o, g);
    port.Clear();
    state.ResumeTiming();
    {
      PartTimer t(wall[kCompute], cpu[kCompute]);
      ok = job.Compute();
    }
    if (!ok) {
      state.SkipWithError("the grid did not compute");
      break;
    }
    // The parts, on a fresh solver holding the last system of the computation.
    const int unknowns = job.m_wchPlane->Unknowns();
    job.m_wchPlane = survey::MakeLsqSolver(unknowns, survey::LsqNetwork::Plane);
    survey::CLsqSolver& lsq = *job.m_wchPlane;
    {
      PartTimer t(wall[kForm], cpu[kForm]);
      job.FormPlaneEquations(1);
    }
    {
      PartTimer t(wall[kAnalyse], cpu[kAnalyse]);  // less the factor below
      lsq.Solve();
    }
    {
      PartTimer t(wall[kFactor], cpu[kFactor]);
      lsq.Solve();
    }
    wall[kAnalyse] -= wall[kFactor];
    cpu[kAnalyse] -= cpu[kFactor];
    {
      PartTimer t(wall[kInverse], cpu[kInverse]);
      benchmark::DoNotOptimize(lsq.Q(0, 0));
    }
    {
      PartTimer t(wall[kPrecision], cpu[kPrecision]);
      job.EvaluatePrecision();
    }
    {
      PartTimer t(wall[kTests], cpu[kTests]);
      job.TestPlaneObservations();
    }
  }
  const double n = static_cast<double>(state.iterations());
  const char* const names[kParts] = {"compute", "form", "analyse", "factor", "inverse", "precision", "tests"};
  for (int k = 0; k < kParts; ++k) {
    state.counters[std::string(names[k]) + "_ms"] = wall[k] / n;
    state.counters[std::string(names[k]) + "_ms_cpu"] = cpu[k] / n;
  }
  state.counters["unknowns"] = 2.0 * g.Unknowns();
  state.counters["ok"] = ok;
  state.counters["messages"] = static_cast<double>(port.Messages().size());
}
BENCHMARK(BM_GridPhases)->Arg(20000)->Arg(138000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
