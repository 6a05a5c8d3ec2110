// 控制点成果表 lists each point once: a later row of a point listed before (the same
// name, the same plane and height parts, the same coordinates and height) goes, and
// the earlier row takes its remark when it has none; then the first row goes when it
// holds no coordinate or height, the last when it holds neither those nor a remark.
// Every table here is compared, texts and column widths, with that rule applied
// plainly, one row at a time, to the rows of every point of the same job, which a
// custom table of the same columns lists.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/fake_ports.h"
#include "tests/traverse/example_job.h"
#include "traverse/codes.h"
#include "traverse/view/dx_view.h"

namespace {

using Unit = CDxView::CUnit;
constexpr int kRemark = 5;  // DM, X, Y, H, BZH

// What the grid shows.
struct Shown {
  std::string title;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> widths;
};

Shown Read(CDxView& v) {
  v.RecalcLayout();
  Shown s;
  s.title = v.GetTitle();
  for (int r = 1; r <= v.GetRowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 1; c <= v.GetColCount(); ++c) row.push_back(v.CellText(r, c));
    s.rows.push_back(row);
  }
  for (int c = 0; c <= v.GetColCount(); ++c) s.widths.push_back(v.GetColumn(c).width);
  return s;
}

// The rule, one row at a time, on `v` listing the rows of `units` in order.
void ListEachPointOnce(CDxView& v, const std::vector<Unit>& units) {
  auto same = [](const Unit& a, const Unit& b) {
    const bool ap = a.planeIndex >= 0, bp = b.planeIndex >= 0, ah = a.heightIndex >= 0, bh = b.heightIndex >= 0;
    return a.name == b.name && ap == bp && ah == bh && (!ap || (a.x == b.x && a.y == b.y)) && (!ah || a.h == b.h);
  };
  const int n = static_cast<int>(units.size());
  std::vector<int> gone;
  for (int r = 2; r <= n; ++r) {
    if (units[r - 1].name.empty()) continue;
    for (int e = 1; e < r; ++e) {
      if (!same(units[e - 1], units[r - 1])) continue;
      if (v.CellText(e, kRemark).empty()) v.SetCellText(e, kRemark, v.GetCellText(r, kRemark));
      gone.push_back(r);
      break;
    }
  }
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) v.DeleteRow(*it);
  auto holds = [&](int r, int last) {
    for (int c = 2; c <= last; ++c)
      if (!v.CellText(r, c).empty()) return true;
    return false;
  };
  if (!holds(1, kRemark - 1)) v.DeleteRow(1);
  if (v.GetRowCount() > 0 && !holds(v.GetRowCount(), kRemark)) v.DeleteRow(v.GetRowCount());
}

struct Tables {
  Shown shown, rule;
};

// The control-point table of the job `make` sets up, and the rule's table of the same job.
Tables ShownAndRule(const std::function<void(CDxView&)>& make) {
  Tables t;
  CDxView job;
  make(job);
  job.ShowTable(traverse::kTableControl);
  t.shown = Read(job);

  CDxView all;
  make(all);
  all.ShowTable(traverse::kTableControl);  // leaves the input table, which would rewrite the rows
  const std::vector<Unit> units = all.m_arrUnit;
  // A known point of its own at either end keeps every row of the custom table.
  Unit edge;
  edge.planeIndex = edge.heightIndex = 0;
  edge.x = edge.y = edge.h = 1;
  edge.name = "始边";
  all.m_arrUnit.insert(all.m_arrUnit.begin(), edge);
  edge.name = "终边";
  all.m_arrUnit.push_back(edge);
  all.m_cusTables[0] = {"控制点成果表", {"X", "Y", "H", "BZH"}};
  all.ShowTable(traverse::CustomTableCode(0));
  EXPECT_EQ(all.GetRowCount(), static_cast<int>(units.size()) + 2);
  all.DeleteRow(all.GetRowCount());
  all.DeleteRow(1);
  ListEachPointOnce(all, units);
  t.rule = Read(all);
  return t;
}

void ExpectSame(const Tables& t) {
  EXPECT_EQ(t.shown.title, t.rule.title);
  EXPECT_EQ(t.shown.rows, t.rule.rows);
  EXPECT_EQ(t.shown.widths, t.rule.widths);
}

std::vector<std::string> Names(const Shown& s) {
  std::vector<std::string> names;
  for (const auto& row : s.rows) names.push_back(row[0]);
  return names;
}

constexpr double kNone = -1e300;

// A computed row: a plane point when x is given, a height point when h is.
Unit Pt(const std::string& name, double x = kNone, double y = kNone, double h = kNone, const std::string& remark = "") {
  Unit u;
  u.name = name;
  u.remark = remark;
  if (x != kNone) {
    u.planeIndex = 0;
    u.x = x;
    u.y = y;
  }
  if (h != kNone) {
    u.heightIndex = 0;
    u.h = h;
  }
  return u;
}

std::function<void(CDxView&)> Computed(const std::vector<Unit>& units) {
  return [units](CDxView& v) {
    v.m_nTraverseType = 3;
    v.m_arrUnit = units;
    v.m_bComputed = 1;
  };
}

TEST(ControlPointTable, EachPointOnceAsTheRuleLists) {
  platform::FakeMessagePort messages;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Unit> rows;
    std::vector<std::string> names;  // the table's rows
  };
  const Case cases[] = {
      {"a closed traverse comes back to its start and orientation point",
       {Pt("GP01", 3381522.416, 512384.902),
        Pt("GP02", 3381307.205, 512660.318, 41.562),
        Pt("D1", 3381418.733, 512889.41, 42.118),
        Pt("D2", 3381302.561, 513127.054, 40.907),
        Pt("GP02", 3381307.205, 512660.318, 41.562),
        Pt("D1", 3381418.733, 512889.41, 42.118)},
       {"GP01", "GP02", "D1", "D2"}},
      {"a point passed three times keeps the first remark typed on it",
       {Pt("P1", 10, 20, 5),
        Pt("P2", 11, 21, 6),
        Pt("P3", 12, 22, 7),
        Pt("P2", 11, 21, 6, "二次"),
        Pt("P4", 13, 23, 8),
        Pt("P2", 11, 21, 6, "三次")},
       {"P1", "P2", "P3", "P4"}},
      {"one name at other coordinates or without a height, one place under other names",
       {Pt("A", 1, 2, 3),
        Pt("A", 1, 2.001, 3),
        Pt("A", 1, 2),
        Pt("A", 1, 2, 3.001),
        Pt("B", 1, 2, 3),
        Pt("A", 1, 2, 3, "又"),
        Pt("A", kNone, kNone, 3)},
       {"A", "A", "A", "A", "B", "A"}},
      {"zero is one coordinate whatever its sign; one that is not a number is no point's",
       {Pt("C", 0.0, -0.0, 1), Pt("C", -0.0, 0.0, 1), Pt("N", nan, 5, 1), Pt("N", nan, 5, 1), Pt("E", 7, 8, nan), Pt("E", 7, 8, nan)},
       {"C", "N", "N", "E", "E"}},
      {"rows without a name are not merged",
       {Pt("K", 1, 1, 1), Pt("", 2, 2, 2), Pt("", 2, 2, 2), Pt("K", 1, 1, 1)},
       {"K", "", ""}},
      {"the end rows holding only a name go after the merge",
       {Pt("Q"), Pt("R", 1, 1, 1), Pt("S", 2, 2, 2), Pt("Q", kNone, kNone, kNone, "定向"), Pt("M"), Pt("R", 1, 1, 1)},
       {"R", "S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Tables t = ShownAndRule(Computed(c.rows));
    ExpectSame(t);
    EXPECT_EQ(Names(t.shown), c.names);
  }
}

TEST(ControlPointTable, ManyRepeatsInAnyOrderAsTheRuleLists) {
  // Few names, places, heights and remarks, so that rows repeat in every way.
  platform::FakeMessagePort messages;
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const double places[] = {0.0, -0.0, 1.25, 3381307.205, std::numeric_limits<double>::quiet_NaN()};
  const char* const remarks[] = {"", "", "", "甲", "乙点"};
  std::vector<Unit> units;
  for (int i = 0; i < 800; ++i) {
    const std::string name = pick(30) == 0 ? "" : "R" + std::to_string(pick(6));
    const bool plane = pick(4) != 0, height = pick(3) != 0;
    const double x = places[pick(5)], y = places[pick(3)], h = places[pick(4)];
    units.push_back(Pt(name, plane ? x : kNone, y, height ? h : kNone, remarks[pick(5)]));
  }
  const Tables t = ShownAndRule(Computed(units));
  ExpectSame(t);
  EXPECT_LT(t.shown.rows.size(), units.size() / 2);  // most rows are repeats
}

TEST(ControlPointTable, ExamplesAsTheRuleLists) {
  platform::FakeMessagePort messages;
  const std::string here = __FILE__;
  const std::string examples = here.substr(0, here.rfind("/tests/")) + "/examples/";
  for (const char* file : {"closed-traverse.qvt", "connecting-traverse.qvt", "open-traverse.qvt",
                           "no-orientation-traverse.qvt", "network.qvt", "coordinate-traverse.qvt", "levelling.qvt"}) {
    SCOPED_TRACE(file);
    const Tables t = ShownAndRule([&](CDxView& v) {
      ASSERT_TRUE(traversetest::LoadTraverseJob(v, examples + file));
      ASSERT_EQ(v.Compute(), 1);
    });
    ExpectSame(t);
    EXPECT_FALSE(t.shown.rows.empty());
  }
}

}  // namespace
