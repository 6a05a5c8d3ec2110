// Rigorous adjustment with precision of city-sized traverse grids
// (tests/traverse/traverse_grid.h: 5″ and 5 mm + 5 ppm noise, four known corners),
// from 1,000 to 100,000 points. Counters: σ0, the number of messages (0 expected)
// and the process's peak resident memory so far — run the sizes in ascending order,
// one process a size for a clean figure (--benchmark_filter=.../50000).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

#include "platform/fake_ports.h"
#include "survey/lsq_solver.h"
#include "tests/traverse/traverse_grid.h"
#include "traverse/engine/traverse_job.h"

namespace {

void BM_GridNetwork(benchmark::State& state) {
  tgrid::Options o;
  o.points = static_cast<int>(state.range(0));
  const tgrid::Grid g = tgrid::Make(o);
  platform::FakeMessagePort port;
  traverse::CTraverseJob job;
  int ok = 0;
  for (auto _ : state) {
    state.PauseTiming();
    job.ResetJob();
    job.m_nTraverseType = 3;
    job.m_dAngleRms = o.angleSec;
    job.m_dDistA = o.sideMm;
    job.m_dDistB = o.sidePpm;
    job.SetInputRows(g.rows);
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
// coordinates and its Gauss-Newton passes, a form and a factor each.
double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_GridPhases(benchmark::State& state) {
  tgrid::Options o;
  o.points = static_cast<int>(state.range(0));
  const tgrid::Grid g = tgrid::Make(o);
  platform::FakeMessagePort port;
  traverse::CTraverseJob job;
  double compute = 0, form = 0, analyse = 0, factor = 0, inverse = 0, precision = 0, tests = 0;
  int ok = 0;
  for (auto _ : state) {
    state.PauseTiming();
    job.ResetJob();
    job.m_nTraverseType = 3;
    job.m_dAngleRms = o.angleSec;
    job.m_dDistA = o.sideMm;
    job.m_dDistB = o.sidePpm;
    job.SetInputRows(g.rows);
    port.Clear();
    state.ResumeTiming();
    auto t = std::chrono::steady_clock::now();
    ok = job.Compute();
    compute += Ms(t);
    if (!ok) {
      state.SkipWithError("the grid did not compute");
      break;
    }
    // The parts, on a fresh solver holding the last system of the computation.
    const int unknowns = job.m_wchPlane->Unknowns();
    job.m_wchPlane = survey::MakeLsqSolver(unknowns, survey::LsqNetwork::Plane);
    survey::CLsqSolver& lsq = *job.m_wchPlane;
    t = std::chrono::steady_clock::now();
    job.FormPlaneEquations(1);
    form += Ms(t);
    t = std::chrono::steady_clock::now();
    lsq.Solve();
    const double first = Ms(t);
    t = std::chrono::steady_clock::now();
    lsq.Solve();
    factor += Ms(t);
    analyse += first - factor;
    t = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(lsq.Q(0, 0));
    inverse += Ms(t);
    t = std::chrono::steady_clock::now();
    job.EvaluatePrecision();
    precision += Ms(t);
    t = std::chrono::steady_clock::now();
    job.TestPlaneObservations();
    tests += Ms(t);
  }
  const double n = static_cast<double>(state.iterations());
  for (auto [name, v] : {std::pair{"compute_ms", compute}, {"form_ms", form}, {"analyse_ms", analyse},
                         {"factor_ms", factor}, {"inverse_ms", inverse}, {"precision_ms", precision},
                         {"tests_ms", tests}})
    state.counters[name] = v / n;
  state.counters["unknowns"] = 2.0 * g.Unknowns();
  state.counters["ok"] = ok;
  state.counters["messages"] = static_cast<double>(port.Messages().size());
}
BENCHMARK(BM_GridPhases)->Arg(20000)->Arg(138000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
