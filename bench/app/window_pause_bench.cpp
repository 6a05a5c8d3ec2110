// How long the window's event loop stands still during long work at the size of the
// largest job: the spreadsheet and Word dialogs exporting a 197,915-row table through
// their 输出到新文件 button (the window's progress dialog installed, offscreen), and
// 全显 on a drawing of 137,388 points with their ellipses and 197,915 lines.
// A 10 ms timer ticks throughout; "pause_ms" is the longest gap between two ticks
// (the loop served nothing in between), "pause_at_ms" when it began, "ms" the whole
// run, "ticks" the ticks seen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/app/offscreen_app.h"
#include "drawing/draw_view.h"
#include "drawing/ui/draw_widget.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "table/table_view.h"
#include "table/ui/button_st.h"
#include "table/ui/export_dialogs.h"
#include "table/ui/progress_port.h"

namespace {

constexpr int kRows = 197915, kCols = 12;
constexpr int kPoints = 137388;

// The longest gap between the ticks of a 10 ms timer.
class PauseMeter {
 public:
  PauseMeter() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    longest_ = 0;
    ticks_ = 0;
    start_ = last_ = Clock::now();
    timer_.start();
  }
  void Stop() {
    Tick();
    timer_.stop();
  }
  double LongestMs() const { return longest_; }
  double LongestAtMs() const { return longestAt_; }
  double TotalMs() const { return std::chrono::duration<double, std::milli>(last_ - start_).count(); }
  int Ticks() const { return ticks_; }

 private:
  using Clock = std::chrono::steady_clock;
  void Tick() {
    const auto now = Clock::now();
    const double gap = std::chrono::duration<double, std::milli>(now - last_).count();
    if (gap > longest_) {
      longest_ = gap;
      longestAt_ = std::chrono::duration<double, std::milli>(last_ - start_).count();
    }
    last_ = now;
    ++ticks_;
  }
  QTimer timer_;
  Clock::time_point start_, last_;
  double longest_ = 0, longestAt_ = 0;
  int ticks_ = 0;
};

void Fill(CTableView& v) {
  v.OnInitialUpdate();
  v.NewTable(kRows, kCols, "平差结果表", true);
  for (int c = 1; c <= kCols; ++c) v.SetColumnHeader(c, "列" + std::to_string(c), "(m)");
  v.SetColumnHeader(3, "坐标增量", "ΔX", 2);
  v.SetColumnHeader(4, "", "ΔY");
  for (int r = 1; r <= kRows; ++r) {
    v.SetCellText(r, 1, "P" + std::to_string(r));
    for (int c = 2; c <= kCols; ++c) v.SetCellDouble(r, c, r * 1.001 + c * 1000.0, 3, false);
  }
}

CTableView& Table() {
  static CTableView* v = [] {
    auto* view = new CTableView;
    Fill(*view);
    return view;
  }();
  return *v;
}

std::string Target(const char* suffix) {
  return (std::filesystem::temp_directory_path() / ("quintar-pause-" + std::to_string(::getpid()) + suffix)).string();
}

void Report(benchmark::State& state, const PauseMeter& m) {
  state.SetIterationTime(m.TotalMs() / 1000.0);
  state.counters["pause_ms"] = m.LongestMs();
  state.counters["pause_at_ms"] = m.LongestAtMs();
  state.counters["ms"] = m.TotalMs();
  state.counters["ticks"] = m.Ticks();
}

template <class Dlg>
void ExportThroughDialog(benchmark::State& state, int newFileId, const char* suffix) {
  QApplication& app = bench_app::OffscreenApp();
  (void)app;
  CTableView& v = Table();
  platform::FakeMessagePort messages;
  platform::ScopedMemoryServices services;
  table_ui::QtProgressPort port;
  platform::IProgressPort* old = platform::SetProgressPort(&port);
  const std::string path = Target(suffix);
  for (auto _ : state) {
    messages.Script({platform::Answer::Yes});  // the long Word table's question
    services.files.answers = {path};
    auto* dlg = new Dlg(v, nullptr);
    dlg->show();
    QApplication::processEvents();
    PauseMeter meter;
    meter.Start();
    static_cast<QPushButton*>(dlg->ControlOf(newFileId))->click();
    meter.Stop();
    Report(state, meter);
    if (!std::filesystem::exists(path)) state.SkipWithError("no file written");
    dlg->close();
    delete dlg;
    QApplication::processEvents();
  }
  platform::SetProgressPort(old);
  std::filesystem::remove(path);
}

void BM_ExcelDialogPause(benchmark::State& state) {
  ExportThroughDialog<CExportExcelDlg>(state, CExportExcelDlg::kNewFile, ".xlsx");
}
BENCHMARK(BM_ExcelDialogPause)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WordDialogPause(benchmark::State& state) {
  ExportThroughDialog<CExportWordSetDlg>(state, table::kWordNewFile, ".odt");
}
BENCHMARK(BM_WordDialogPause)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A grid network: every point with its error ellipse, joined to its east and north
// neighbours.
void Feed(drawing::IDrawFeed& feed) {
  constexpr int kColumns = 400;
  auto north = [](int i) { return 3456000.0 + (i / kColumns) * 50.0; };
  auto east = [](int i) { return 512000.0 + (i % kColumns) * 50.0; };
  feed.BeginDrawing(drawing::kModeNetwork);
  for (int i = 0; i < kPoints; ++i)
    feed.AddControlPoint("P" + std::to_string(i), i % 1000 == 0, north(i), east(i), 0, 8.0, 4.0, 0.3 * (i % 7));
  int lines = 0;
  for (int i = 0; i < kPoints && lines < kRows; ++i) {
    if ((i + 1) % kColumns != 0 && i + 1 < kPoints) {
      feed.AddLine("边长", north(i), east(i), north(i + 1), east(i + 1));
      ++lines;
    }
    if (i + kColumns < kPoints && lines < kRows) {
      feed.AddLine("边长", north(i), east(i), north(i + kColumns), east(i + kColumns));
      ++lines;
    }
  }
}

void BM_ZoomAllPause(benchmark::State& state) {
  bench_app::OffscreenApp();
  drawing::CDrawView view;
  Feed(view);
  drawing_ui::CDrawWidget widget(view);
  widget.resize(1600, 900);
  widget.show();
  QApplication::processEvents();
  for (auto _ : state) {
    // Zoomed in on a corner first, where a frame is quick.
    view.OnZoomAll();
    view.SetScale(view.m_dUnitsPerMetre > 0 ? 10000.0 / (view.m_dUnitsPerMetre * 50) : 100);
    widget.repaint();
    QApplication::processEvents();
    PauseMeter meter;
    meter.Start();
    widget.ToolButton(drawing::kToolZoomAll)->click();
    // Until the whole network has been painted and the loop is idle again.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (std::chrono::steady_clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 20);
    meter.Stop();
    state.SetIterationTime(meter.TotalMs() / 1000.0);
    state.counters["pause_ms"] = meter.LongestMs();
    state.counters["pause_at_ms"] = meter.LongestAtMs();
    state.counters["ticks"] = meter.Ticks();
  }
}
BENCHMARK(BM_ZoomAllPause)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
