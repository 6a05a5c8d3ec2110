// A network computation tells the window how far it is, and a stop leaves the job
// uncomputed without a message, as a failed check would; the next 计算 runs whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_ports.h"
#include "tests/traverse/traverse_grid.h"
#include "traverse/engine/traverse_job.h"

namespace {

using traverse::CTraverseJob;

class ComputeProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tgrid::Options o;
    o.points = 600;
    const tgrid::Grid g = tgrid::Make(o);
    job.m_nTraverseType = 3;
    job.m_dAngleRms = o.angleSec;
    job.m_dDistA = o.sideMm;
    job.m_dDistB = o.sidePpm;
    job.m_bHelmert = 1;  // the longest path: iterations, Helmert steps, precision
    rows = g.rows;
    job.SetInputRows(rows);
    job.m_onComputed = [this](bool) { ++delivered; };
  }
  platform::FakeMessagePort messages;
  platform::FakeProgressPort progress;
  CTraverseJob job;
  std::vector<std::vector<std::string>> rows;
  int delivered = 0;
};

}  // namespace

TEST_F(ComputeProgressTest, ReportsRiseAndAStopLeavesTheJobUncomputed) {
  ASSERT_EQ(job.Compute(), 1) << (messages.Messages().empty() ? "" : messages.Messages()[0]);
  EXPECT_EQ(progress.begun, std::vector<std::string>{"正在计算..."});
  EXPECT_EQ(progress.cancellable, std::vector<bool>{true});
  EXPECT_EQ(progress.ended, 1);
  const std::vector<int> whole = progress.reports;
  ASSERT_GE(whole.size(), 10u);
  for (std::size_t i = 1; i < whole.size(); ++i) EXPECT_GE(whole[i], whole[i - 1]) << i;
  EXPECT_LE(whole.back(), 1000);
  EXPECT_GT(whole.back(), 500) << "the bar reaches the end part";
  const double x = job.m_arrUnknownPd.at(0).x, sigma0 = job.m_dSigma0Plane;
  ASSERT_EQ(delivered, 1);

  // Stops early (the checks), in the adjustment and at the last report, found by its
  // figure: the number of reports varies a little from run to run.
  const int n = static_cast<int>(whole.size());
  for (int stop : {1, n / 2, n}) {
    SCOPED_TRACE("stopped at report " + std::to_string(stop) + " of " + std::to_string(n));
    ASSERT_EQ(job.m_bComputed, 1) << "computed before the stopped run";
    progress.Clear();
    if (stop < n) {
      progress.stopAtReport = stop;
    } else {
      progress.stopAtPermille = whole.back();
    }
    EXPECT_EQ(job.Compute(), 0);
    EXPECT_EQ(job.m_bComputed, 0);
    EXPECT_EQ(progress.ended, 1);
    if (stop < n) {
      EXPECT_LT(progress.reports.size(), whole.size()) << "the work ended early";
    }
    EXPECT_TRUE(messages.Messages().empty()) << messages.Messages()[0];
    EXPECT_EQ(delivered, 1) << "no results were handed on";

    // The next computation is the whole one again.
    progress.Clear();
    ASSERT_EQ(job.Compute(), 1);
    EXPECT_EQ(job.m_arrUnknownPd.at(0).x, x);
    EXPECT_EQ(job.m_dSigma0Plane, sigma0);
    delivered = 1;
  }
}
