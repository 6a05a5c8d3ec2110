// Whether a result table holds rows is answered without building it (the command
// line lists a job's tables from that answer): it must be what building the table
// shows, for every table of the sample jobs and for jobs that leave a table empty
// (no plane or no height observations, an approximate adjustment without tests).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/fake_ports.h"
#include "tests/traverse/example_job.h"
#include "traverse/codes.h"
#include "traverse/view/dx_view.h"

namespace t = traverse;

namespace {

std::string Example(const std::string& name) {
  const std::string here = __FILE__;
  return here.substr(0, here.rfind("/tests/")) + "/examples/" + name;
}

TEST(ResultTableRows, AnswerWithoutBuildingIsWhatTheTableShows) {
  platform::FakeMessagePort msg;
  using Edit = std::function<void(CDxView&)>;
  const Edit none = [](CDxView&) {};
  const struct {
    const char* job;
    Edit edit;
  } cases[] = {
      {"closed-traverse.qvt", none},
      {"connecting-traverse.qvt", none},
      {"no-orientation-traverse.qvt", none},
      {"open-traverse.qvt", none},
      {"network.qvt", none},
      {"coordinate-traverse.qvt", none},
      {"levelling.qvt", none},
      {"closed-traverse.qvt", [](CDxView& v) { v.m_bRigorous = 0; }},
      {"network.qvt", [](CDxView& v) { v.m_bRigorous = 0; }},
      // Heights only, then plane only.
      {"connecting-traverse.qvt",
       [](CDxView& v) {
         for (auto& u : v.m_arrUnit) u.angleText = u.distanceText = "";
       }},
      {"connecting-traverse.qvt",
       [](CDxView& v) {
         for (auto& u : v.m_arrUnit) u.dhText = "";
       }},
  };
  const char* const codes[] = {t::kTablePlane,     t::kTableHeight, t::kTableControl,     t::kTableResults,
                               t::kTablePrecision, t::kTableObsTest, t::kTableErrorSearch};
  int empty = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    CDxView view;
    ASSERT_TRUE(traversetest::LoadTraverseJob(view, Example(c.job)));
    c.edit(view);
    for (const char* code : codes) EXPECT_FALSE(view.ResultTableHasRows(code)) << code << " before computing";
    ASSERT_TRUE(view.Compute()) << (msg.Texts().empty() ? "" : msg.Texts().back());
    for (const char* code : codes) {
      SCOPED_TRACE(code);
      const bool answer = view.ResultTableHasRows(code);
      view.ShowTable(code);
      EXPECT_EQ(answer, view.GetRowCount() >= 1 && view.GetColCount() >= 1);
      empty += !answer;
    }
  }
  // The cases do leave tables empty, so both answers are put to the test.
  EXPECT_GE(empty, 5);
}

}  // namespace
