#pragma once
// A job's traverse section read as the document reads it (GBK lines, the section
// after the job's three opening lines, file version 520) into a view, afresh.
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "traverse/file/traverse_section.h"
#include "traverse/view/dx_view.h"

namespace traversetest {

// False when the file cannot be read.
inline bool LoadTraverseJob(CDxView& view, const std::string& path) {
  auto bytes = platform::ReadFileBytes(path);
  if (!bytes) return false;
  std::vector<std::string> lines = platform::SplitGbkLines(*bytes);
  traverse::TraverseSectionData d;
  std::size_t pos = 3;
  traverse::ReadTraverseSectionLines(lines, pos, 520, d);
  view.ResetScheme();
  view.ApplySectionData(d);
  return true;
}

}  // namespace traversetest
