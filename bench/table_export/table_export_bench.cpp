// Exports of a 10,000-row, 12-column result table: the text table (format 0), the
// CSV, the workbook in the plain and the half-row mode (two staggered columns), the
// DXF drawing of its printed pages, and the document as one table and split per page.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/table_export/result_table.h"
#include "table/export/dxf_export.h"
#include "table/export/odt_export.h"
#include "table/export/text_export.h"
#include "table/export/xlsx_export.h"
#include "table/table_view.h"

namespace {

constexpr int kRows = 10000, kCols = 12;

// Uses the same filler as the large-export benchmark; with stagger set, columns 2 and 5 become
// half-row columns.
void Fill(CTableView& v, bool stagger) { export_bench::FillResultTable(v, kRows, kCols, stagger); }

// The process id in the name keeps two benchmark processes run at once from writing to the same
// temporary file.
std::string Target(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("quintar-bench-") + std::to_string(::getpid()) + name))
      .string();
}

void BM_TextExport(benchmark::State& state) {
  CTableView v;
  Fill(v, false);
  const int format = static_cast<int>(state.range(0));
  const std::string path = Target(".txt");
  for (auto _ : state) {
    // Removing the file inside the loop makes each write start with no file there, and the removal
    // is timed along with the export.
    std::filesystem::remove(path);
    std::string error;
    if (!table::WriteTextExport(v, path, format, &error)) state.SkipWithError(error.c_str());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_TextExport)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_XlsxExport(benchmark::State& state) {
  const bool half = state.range(0) != 0;
  CTableView v;
  Fill(v, half);
  const std::string path = Target(".xlsx");
  for (auto _ : state) {
    // The sheet is rebuilt on each pass, so the time covers reading the view into a sheet as well
    // as writing the workbook.
    std::vector<table::XlsxSheet> sheets{table::BuildXlsxSheet(v, half)};
    sheets[0].name = "平差结果表";
    std::string error;
    if (!table::WriteXlsx(path, sheets, &error)) state.SkipWithError(error.c_str());
  }
  std::filesystem::remove(path);
}
// Workbook runs are fixed at three passes instead of letting the library choose the count.
BENCHMARK(BM_XlsxExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DxfExport(benchmark::State& state) {
  CTableView v;
  Fill(v, false);
  const std::string path = Target(".dxf");
  for (auto _ : state) {
    std::string error;
    if (!v.ExportToDxf(path, &error)) state.SkipWithError(error.c_str());
  }
  // The size reported is that of the file the last pass wrote, read before it is removed.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_DxfExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OdtExport(benchmark::State& state) {
  const bool split = state.range(0) != 0;
  CTableView v;
  Fill(v, false);
  const std::string path = Target(".odt");
  for (auto _ : state) {
    std::string error;
    // The tables are built from the view inside the timed loop, so their building is timed too;
    // split picks one table or one per printed page.
    if (!table::WriteOdt(path, table::BuildOdtTables(v, split, false), &error)) state.SkipWithError(error.c_str());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_OdtExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
