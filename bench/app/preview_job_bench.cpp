// Print preview of the 平面计算表 of the largest network job (the grid of
// network_job_bench.cpp, about 200,000 rows, some 4,500 printed pages), offscreen:
// the time from the command to the first page painted ("first_page_ms") and what the
// process holds more then ("more_MB", resident size after less before). With argument
// 1 the same is done as a preview that paints every page first (all pages recorded
// before the first is shown), the way to compare.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <chrono>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/doc.h"
#include "bench/app/job_bench.h"
#include "bench/app/offscreen_app.h"
#include "bench/app/traverse_doc.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "table/ui/print_preview.h"
#include "table/ui/table_print.h"
#include "tests/traverse/traverse_grid.h"
#include "traverse/codes.h"
#include "traverse/file/traverse_section.h"
#include "traverse/view/dx_view.h"

namespace {

using namespace job_bench;

void WriteJob(const std::string& path) {
  tgrid::Options o;
  o.points = 138000;
  WriteGridNetworkJob(path, o);
}

QApplication& App() { return bench_app::OffscreenApp(); }

// Resident size now, MB.
double ResidentMb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void BM_PreviewOfTheLargestPlaneTable(benchmark::State& state) {
  const std::string path = JobPath("preview_bench", ".qvt");
  if (!WriteJobInChild(state, path, WriteJob)) return;
  App();
  platform::FakeMessagePort msg;
  platform::ScopedMemoryServices services;
  TraverseDoc job;
  CDxView& view = job.view;
  app::CVornDoc& doc = job.doc;
  if (!doc.OnOpenDocument(path) || !view.Compute()) {
    state.SkipWithError("the job did not open or compute");
    return;
  }
  view.ShowTable(traverse::kTablePlane);
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setOutputFormat(QPrinter::PdfFormat);
  double ms = 0, more = 0;
  int pages = 0;
  for (auto _ : state) {
    const double before = ResidentMb();
    const auto t0 = std::chrono::steady_clock::now();
    if (state.range(0) == 0) {
      table_ui::CTablePreviewPages pagesOf(view, printer);
      table_ui::CPrintPreviewDlg dlg(pagesOf, printer);
      dlg.show();
      dlg.Preview()->viewport()->grab();
      ms = Ms(t0, std::chrono::steady_clock::now());
      more = ResidentMb() - before;
      pages = pagesOf.PageCount();
    } else {
      QPrintPreviewWidget w(&printer);
      QObject::connect(&w, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) { table_ui::PrintTable(view, *p); });
      w.resize(1000, 800);
      w.show();
      w.updatePreview();
      w.grab();
      ms = Ms(t0, std::chrono::steady_clock::now());
      more = ResidentMb() - before;
      pages = w.pageCount();
    }
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["first_page_ms"] = ms;
  state.counters["more_MB"] = more;
  state.counters["pages"] = pages;
  state.counters["rows"] = view.GetRowCount();
  ::unlink(path.c_str());
}
BENCHMARK(BM_PreviewOfTheLargestPlaneTable)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
