// A job of 100,000 section banners (records, traverse, tools in turn), each followed
// by one line: opened as the program opens it, with the three real section readers,
// then the message the open shows laid out as its window lays it out. With each
// banner's line a closing line ("closed") the job is whole; with a "1" every section
// is cut and the open says so. Target in a Release build: the window up within a
// second, as for the whole job.
//
// Counters: "open_ms" (the document with its readers), "message_ms" (the message
// box's layout), "message_chars" (how long that message is), "file_MB".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <chrono>
#include <fstream>
#include <string>

#include "app/doc.h"
#include "bench/app/job_bench.h"
#include "bench/app/offscreen_app.h"
#include "platform/fake_ports.h"
#include "platform/gbk.h"
#include "platform/services.h"
#include "records/gcjl_view.h"
#include "records/records_docsection.h"
#include "tools/aux_section.h"
#include "traverse/file/traverse_section.h"
#include "traverse/view/dx_view.h"

namespace {

using namespace job_bench;

constexpr int kBanners = 100000;

QApplication& App() { return bench_app::OffscreenApp(); }

void WriteJob(const std::string& path, bool closed) {
  const char* const banners[] = {app::kRecordsBanner, app::kTraverseBanner, app::kToolsBanner};
  std::string text = "Quintar计算文件\r\n520\r\n";
  for (int i = 0; i < kBanners; ++i) text += std::string(banners[i % 3]) + "\r\n" + (closed ? app::kSectionEnd : "1") + "\r\n";
  std::ofstream(path, std::ios::binary) << *platform::Utf8ToGbk(text);
}

void BM_OpenHundredThousandBanners(benchmark::State& state) {
  App();
  const bool closed = state.range(0) != 0;
  state.SetLabel(closed ? "closed" : "cut");
  const std::string path = JobPath("banners_bench", ".qvt");
  if (!WriteJobInChild(state, path, [closed](const std::string& p) { WriteJob(p, closed); })) return;

  platform::ScopedMemoryServices services;
  double open = 0, layout = 0;
  std::size_t chars = 0;
  for (auto _ : state) {
    platform::FakeMessagePort msg;
    CGcJlView records;
    CDxView traverse;
    CAuxView tools;
    records::CRecordsDocSection recordsSection(records);
    traverse::CTraverseDocSection traverseSection(traverse);
    tools::CToolsDocSection toolsSection(tools);
    app::CVornDoc doc;
    app::DocParts parts;
    parts.records = &recordsSection;
    parts.traverse = &traverseSection;
    parts.tools = &toolsSection;
    doc.SetParts(parts);

    const auto t0 = std::chrono::steady_clock::now();
    doc.OnOpenDocument(path);
    const auto t1 = std::chrono::steady_clock::now();
    chars = 0;
    for (const std::string& m : msg.Messages()) {
      chars += QString::fromStdString(m).size();
      QMessageBox box(QMessageBox::Warning, "Quintar", QString::fromStdString(m), QMessageBox::Ok);
      box.layout()->activate();
      box.adjustSize();
      benchmark::DoNotOptimize(box.sizeHint());
    }
    const auto t2 = std::chrono::steady_clock::now();
    open += Ms(t0, t1);
    layout += Ms(t1, t2);
    state.SetIterationTime(Ms(t0, t2) / 1000.0);
  }
  CountMeans(state, {{"open_ms", open}, {"message_ms", layout}});
  state.counters["message_chars"] = static_cast<double>(chars);
  ::unlink(path.c_str());
}
BENCHMARK(BM_OpenHundredThousandBanners)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
