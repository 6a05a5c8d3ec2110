/*
 * Holds the drawing model behind the view. Producers clear it, then feed layers and elements.
 * Lines, polylines, labelled and detail points name their layer by string, which is found or added
 * and marked used, and placed points widen the world extent, which asks the host to repaint.
 * Control points are kept once per name and exact place through a name-to-index multimap, which is
 * cleared with their array so indices stay valid.
 */
#include "drawing/draw_view.h"

#include <algorithm>
#include <cmath>

#include "drawing/aci_color.h"

namespace drawing {

CDrawView* g_pDrawView = nullptr;

CDrawView::CDrawView() {
  m_dEllipseScale = 1.0;
  m_dPrintScale = m_dPrintScaleSetting = 1000;
  ResetView();
}

// The print scale in force is taken from its setting at each new drawing, after the clear.
void CDrawView::BeginDrawing(int mode) {
  ClearDrawing();
  DrawingMode = mode;
  m_dPrintScale = m_dPrintScaleSetting;
  Redraw();
}

// Layers keep their settings, and only their used flags go, so a layer is marked again only if a
// new element refers to it. Scale and origin are untouched.
void CDrawView::ClearDrawing() {
  ShowTableButton(0);
  SetMessage("");
  m_rcHit = {};
  m_bHit = false;
  m_strQuery.clear();
  DrawingMode = kModePlot;
  m_bFixedTextHeight = 1;
  m_nToolMode = -1;
  m_dMinX = m_dMaxX = m_dMinY = m_dMaxY = 0;
  m_bHasExtent = 0;
  m_arrLine.clear();
  m_arrPolyLine.clear();
  m_arrKzd.clear();
  m_kzdByName.clear();
  m_arrDlZh.clear();
  m_arrSbd.clear();
  for (auto& l : m_arrLayer) l.used = 0;
}

// Forgetting the shown extent makes the first paint of the next drawing fit it.
void CDrawView::ResetView() {
  m_ptOrigin = {200, -200};
  SetScale(10000);
  m_nDisplayTextHeight = 40;
  m_dOutputTextHeight = 25;
  m_nKnownSymbol = kSymbolTriangle;
  m_nOtherSymbol = kSymbolCircle;
  m_arrLayer.clear();
  m_bShownExtent = false;
  ClearDrawing();
}

// A missing layer is made with defaults and not marked used, and onlyIfNew applies the values only
// to a layer just made. Negative visibility or style, or colour <= 0, keeps what is there.
void CDrawView::SetLayer(const std::string& name, int visible, int colour, int style, bool onlyIfNew) {
  const bool existed = FindLayer(name) >= 0;
  const int i = FindOrAddLayer(name, 0);
  if (onlyIfNew && existed) return;
  CLayer& l = m_arrLayer[static_cast<std::size_t>(i)];
  if (visible >= 0) l.visible = visible;
  if (colour > 0) l.colour = ClampLayerColour(colour);
  if (style >= 0) l.style = style;
}

// A repeat only ever raises known to 1. It takes the ellipse only when none is stored (E below 0)
// and the new E is not below 0, and its place is already in the extent.
void CDrawView::AddControlPoint(const std::string& name, int known, double x, double y, double value, double E,
                                double F, double orientation) {
  if (const int i = FindControlPoint(name, x, y); i >= 0) {
    CKzd& k = m_arrKzd[static_cast<std::size_t>(i)];
    if (known == 1) k.known = 1;
    if (k.E < 0 && E >= 0) {
      k.E = E;
      k.F = F;
      k.orientation = orientation;
    }
    return;
  }
  // The size before the push is the new element's index.
  m_kzdByName.emplace(name, static_cast<int>(m_arrKzd.size()));
  m_arrKzd.emplace_back(x, y, known, name, value, E, F, orientation);
  ExtendExtent(x, y);
}

int CDrawView::FindControlPoint(const std::string& name, double x, double y) const {
  const auto [first, last] = m_kzdByName.equal_range(name);
  for (auto it = first; it != last; ++it) {
    if (static_cast<std::size_t>(it->second) >= m_arrKzd.size()) continue;
    const CKzd& k = m_arrKzd[static_cast<std::size_t>(it->second)];
    if (k.x == x && k.y == y) return it->second;
  }
  return -1;
}

void CDrawView::AddLine(const std::string& layer, double x1, double y1, double x2, double y2) {
  m_arrLine.emplace_back(FindOrAddLayer(layer, 1), x1, y1, x2, y2);
  ExtendExtent(x1, y1);
  ExtendExtent(x2, y2);
}

int CDrawView::BeginPolyline(const std::string& layer) {
  m_arrPolyLine.emplace_back(FindOrAddLayer(layer, 1), std::vector<CPtEx>{});
  return static_cast<int>(m_arrPolyLine.size()) - 1;
}

void CDrawView::AddPolylineVertex(double x, double y, int polyline) {
  // A vertex with no polyline to go to (none begun since the clear, or an index
  // past the count) is dropped rather than written past the array.
  const int n = static_cast<int>(m_arrPolyLine.size());
  // A negative index means the polyline begun last.
  const int i = polyline < 0 ? n - 1 : polyline;
  if (i < 0 || i >= n) return;
  m_arrPolyLine[static_cast<std::size_t>(i)].vertices.push_back({x, y});
  ExtendExtent(x, y);
}

void CDrawView::AddLabelledPoint(const std::string& layer, double x, double y, const std::string& label1,
                                 const std::string& label2, int kind, double direction, int queryable,
                                 double value) {
  m_arrDlZh.emplace_back(FindOrAddLayer(layer, 1), x, y, label1, label2, kind, direction, queryable, value);
  ExtendExtent(x, y);
}

void CDrawView::AddDetailPoint(const std::string& layer, const std::string& name, const std::string& secondText,
                               double x, double y, double radius) {
  m_arrSbd.emplace_back(FindOrAddLayer(layer, 1), x, y, name, radius, secondText);
  ExtendExtent(x, y);
}

void CDrawView::SetMessage(const std::string& text) {
  m_strMessage = text;
  Redraw();
}

void CDrawView::Redraw() {
  if (m_pHost) m_pHost->Invalidate();
}

void CDrawView::SetScale(double N) {
  if (!std::isfinite(N)) return;
  StoreScale(N);
  Redraw();
}

// Example: N = 2000 gives k = 5 units, 0.5 mm, per metre. Unlike SetScale, this does not repaint.
void CDrawView::StoreScale(double N) {
  m_dScale = std::clamp(N, kMinScale, kMaxScale);
  m_dUnitsPerMetre = 10000.0 / m_dScale;
}

void CDrawView::ShowTableButton(int show) {
  m_bTableButtonShown = show != 0;
  if (m_pHost) m_pHost->ShowTableButton(m_bTableButtonShown);
}

int CDrawView::FindLayer(const std::string& name) const {
  for (std::size_t i = 0; i < m_arrLayer.size(); ++i)
    if (m_arrLayer[i].name == name) return static_cast<int>(i);
  return -1;
}

int CDrawView::FindOrAddLayer(const std::string& name, int markUsed) {
  int i = FindLayer(name);
  if (i < 0) {
    CLayer l;
    l.name = name;
    m_arrLayer.push_back(std::move(l));
    i = static_cast<int>(m_arrLayer.size()) - 1;
  }
  if (markUsed == 1) m_arrLayer[static_cast<std::size_t>(i)].used = 1;
  return i;
}

// The first point sets all four bounds.
void CDrawView::ExtendExtent(double x, double y) {
  if (!m_bHasExtent) {
    m_dMinX = m_dMaxX = x;
    m_dMinY = m_dMaxY = y;
    m_bHasExtent = 1;
  } else {
    m_dMinX = std::min(m_dMinX, x);
    m_dMaxX = std::max(m_dMaxX, x);
    m_dMinY = std::min(m_dMinY, y);
    m_dMaxY = std::max(m_dMaxY, y);
  }
  Redraw();
}

// The extent's least y (east) and greatest x (north) sit at the origin. With Y up, the drawing
// runs right and down into lower y.
DPoint CDrawView::WorldToLogical(double x, double y, double k) const {
  return {(y - m_dMinY) * k + m_ptOrigin.x, (x - m_dMaxX) * k + m_ptOrigin.y};
}

}  // namespace drawing
