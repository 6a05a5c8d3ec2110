#pragma once
// The result table the export benchmarks write: point names, then numbers in every
// column, "坐标增量" spanning ΔX and ΔY, and with `stagger` two half-row columns.
#include <string>

#include "table/table_view.h"

namespace export_bench {

inline void FillResultTable(CTableView& v, int rows, int cols, bool stagger) {
  v.OnInitialUpdate();
  v.NewTable(rows, cols, "平差结果表", true);
  for (int c = 1; c <= cols; ++c) v.SetColumnHeader(c, "列" + std::to_string(c), "(m)");
  v.SetColumnHeader(3, "坐标增量", "ΔX", 2);
  v.SetColumnHeader(4, "", "ΔY");
  if (stagger) {
    v.SetColumnStagger(2, true);
    v.SetColumnStagger(5, true);
  }
  for (int r = 1; r <= rows; ++r) {
    v.SetCellText(r, 1, "P" + std::to_string(r));
    for (int c = 2; c <= cols; ++c) v.SetCellDouble(r, c, r * 1.001 + c * 1000.0, 3, false);
  }
}

}  // namespace export_bench
