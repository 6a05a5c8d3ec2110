// Exports of a table as long as the largest job's grid (197,915 rows, 12 columns),
// each format in a child process of its own, so that the peak resident size is that
// of the table and one export alone:
//   "ms"         the export, wall clock;
//   "table_MB"   resident size with the table filled, before the export;
//   "peak_MB"    the child's peak (getrusage), the table included;
//   "export_MB"  what the export needed on top of the table (peak - table);
//   "after_MB"   resident size once the export ended (given back or kept).
// The workbook goes through the session as the dialog writes it (two exports: the
// second one adds its sheet to the first one's workbook, "add_ms"); the other
// formats through their writers.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/table_export/result_table.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "table/export/export_ports.h"
#include "table/export/odt_export.h"
#include "table/export/text_export.h"
#include "table/export/xlsx_export.h"
#include "table/table_view.h"

namespace {

constexpr int kRows = 197915, kCols = 12;

void Fill(CTableView& v, bool stagger) { export_bench::FillResultTable(v, kRows, kCols, stagger); }

double ResidentMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

double PeakMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

double Ms(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

std::string Target(const char* suffix) {
  return (std::filesystem::temp_directory_path() / ("quintar-large-" + std::to_string(::getpid()) + suffix)).string();
}

// Runs one export in a child; the figures come back through a pipe.
using Export = std::function<bool(CTableView&, const std::string& path, double* addMs)>;

void InChild(benchmark::State& state, bool stagger, const char* suffix, const Export& run) {
  for (auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    if (pid_t child = ::fork(); child == 0) {
      ::close(fds[0]);
      std::array<double, 7> out{};
      {
        CTableView v;
        Fill(v, stagger);
        const std::string path = Target(suffix);
        out[1] = ResidentMb();
        const auto t0 = std::chrono::steady_clock::now();
        double add = 0;
        const bool ok = run(v, path, &add);
        out[0] = Ms(t0);
        out[2] = PeakMb();
        out[3] = ResidentMb();
        out[4] = ok ? 1 : 0;
        out[5] = add;
        std::error_code ec;
        out[6] = static_cast<double>(std::filesystem::file_size(path, ec)) / (1 << 20);
        std::filesystem::remove(path, ec);
      }
      if (::write(fds[1], out.data(), sizeof(out)) != static_cast<ssize_t>(sizeof(out))) ::_exit(1);
      ::_exit(0);
    } else {
      ::close(fds[1]);
      std::array<double, 7> in{};
      const bool got = ::read(fds[0], in.data(), sizeof(in)) == static_cast<ssize_t>(sizeof(in));
      ::close(fds[0]);
      int status = 0;
      ::waitpid(child, &status, 0);
      if (!got || in[4] == 0) {
        state.SkipWithError("the export failed");
        return;
      }
      state.SetIterationTime(in[0] / 1000.0);
      state.counters["ms"] = in[0];
      state.counters["table_MB"] = in[1];
      state.counters["peak_MB"] = in[2];
      state.counters["export_MB"] = in[2] - in[1];
      state.counters["after_MB"] = in[3];
      if (in[5] > 0) state.counters["add_ms"] = in[5];
      state.counters["file_MB"] = in[6];
    }
  }
}

void BM_LargeText(benchmark::State& state) {
  const int format = static_cast<int>(state.range(0));
  InChild(state, false, format == 0 ? ".txt" : ".csv", [format](CTableView& v, const std::string& path, double*) {
    std::string error;
    return table::WriteTextExport(v, path, format, &error);
  });
}
BENCHMARK(BM_LargeText)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The dialog's two exports into one session: a new workbook, then a second sheet.
void BM_LargeXlsx(benchmark::State& state) {
  const bool half = state.range(0) != 0;
  InChild(state, half, ".xlsx", [half](CTableView& v, const std::string& path, double* addMs) {
    platform::FakeMessagePort messages;
    platform::ScopedMemoryServices services;
    services.files.answers = {path};
    const bool first = table::RunExcelExport(v, true, half).result == table::ExportRun::Exported;
    const auto t0 = std::chrono::steady_clock::now();
    const bool second = table::RunExcelExport(v, false, half).result == table::ExportRun::Exported;
    *addMs = Ms(t0);
    table::EndExcelSession(v, false);
    return first && second;
  });
}
BENCHMARK(BM_LargeXlsx)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LargeOdt(benchmark::State& state) {
  const bool split = state.range(0) != 0;
  InChild(state, false, ".odt", [split](CTableView& v, const std::string& path, double*) {
    platform::FakeMessagePort messages;
    messages.Script({platform::Answer::Yes});  // the long table's question
    platform::ScopedMemoryServices services;
    services.files.answers = {path};
    v.m_bWordSplitPages = split;
    const bool ok = table::RunWordExport(v, true, false).result == table::ExportRun::Exported;
    v.EndOfficeExport(false);
    return ok;
  });
}
BENCHMARK(BM_LargeOdt)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LargeDxf(benchmark::State& state) {
  InChild(state, false, ".dxf", [](CTableView& v, const std::string& path, double*) {
    std::string error;
    return v.ExportToDxf(path, &error);
  });
}
BENCHMARK(BM_LargeDxf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
