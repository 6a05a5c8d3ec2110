#pragma once
// A new document over the three sections of a job, put together as the program does.
#include <utility>

#include "app/doc.h"
#include "records/records_docsection.h"
#include "tools/aux_section.h"
#include "traverse/file/traverse_section.h"

namespace doc_test {

inline void NewDocument(app::CVornDoc& doc, records::CRecordsDocSection& records,
                        traverse::CTraverseDocSection& traverse, tools::CToolsDocSection& tools) {
  app::DocParts p;
  p.records = &records;
  p.traverse = &traverse;
  p.tools = &tools;
  doc.SetParts(std::move(p));
  doc.OnNewDocument();
}

}  // namespace doc_test
