#pragma once
// A document holding only a traverse part, as the job benchmarks open and save it,
// and the grid network they share (tests/traverse/traverse_grid.h) written as a job.
#include <string>

#include "app/doc.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "tests/traverse/traverse_grid.h"
#include "traverse/file/traverse_section.h"
#include "traverse/view/dx_view.h"

namespace job_bench {

struct TraverseDoc {
  TraverseDoc() { Attach(nullptr); }
  // The facts the frame would give the document (they often read the view).
  void Attach(app::ITraverseFacts* facts) {
    app::DocParts parts;
    parts.traverse = &section;
    parts.traverseFacts = facts;
    doc.SetParts(parts);
  }
  TraverseDoc(const TraverseDoc&) = delete;
  TraverseDoc& operator=(const TraverseDoc&) = delete;

  CDxView view;
  traverse::CTraverseDocSection section{view};
  app::CVornDoc doc;
};

// The grid of the job benchmarks.
inline tgrid::Options GridOptions() {
  tgrid::Options o;
  o.points = 138000;  // about 200,000 rows with the junction fragments
  return o;
}

// The grid as a rigorous network job with its a priori figures, saved through the document.
inline void WriteGridNetworkJob(const std::string& path, const tgrid::Options& o) {
  platform::FakeMessagePort msg;
  platform::ScopedMemoryServices services;
  const tgrid::Grid g = tgrid::Make(o);
  TraverseDoc job;
  job.view.m_nTraverseType = 3;
  job.view.m_bRigorous = 1;
  job.view.m_dAngleRms = o.angleSec;
  job.view.m_dDistA = o.sideMm;
  job.view.m_dDistB = o.sidePpm;
  job.view.SetInputRows(g.rows);
  job.doc.OnSaveDocument(path);
}

}  // namespace job_bench
