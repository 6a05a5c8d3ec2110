/*
 * Writes a CDrawView's polylines, lines, detail points, control points and labelled points as DXF
 * entities through a CDxfFile. Writer::Build fixes the order of work. CollectLayers fills layers_
 * first, because Header and Tables write that list and every entity writer asks it, through Wide
 * and Width, whether a layer draws with width. Sizes on paper become metres through unit_, which
 * is set once from the print scale. Each drawing helper swaps survey (x, y) into DXF (east, north)
 * before calling the file. BuildDxf keeps the whole text in memory, while WriteDxf hands the same
 * Build to WriteDxfFile.
 */
#include "drawing/dxf_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/draw_view.h"
#include "platform/dxf_file.h"
#include "platform/gbk.h"
#include "platform/number.h"

namespace drawing {
namespace {

// Vertices per error ellipse, one every 5 degrees of the parameter.
constexpr int kEllipseVertices = 72;

// Maps a layer style to a line type name defined in Tables. Styles 1 to 4 are dash patterns; every
// other value, including the wide styles from 11 up, draws continuous.
const char* LineType(int style) {
  switch (style) {
    case 1: return "DASHED";
    case 2: return "DOT";
    case 3: return "DASHDOT";
    case 4: return "DIVIDE";
    default: return "CONTINUOUS";
  }
}

// A layer as it is written to the DXF. The defaults (on, colour 7, style 0) remain for a name that
// the view's layer table does not know.
struct LayerLook {
  std::string name;
  int visible = 1, colour = 7, style = 0;
};

class Writer {
 public:
  Writer(const CDrawView& v, platform::CDxfFile& d) : v_(v), d_(d) {
    // A print scale that is not a positive finite number falls back to 1000. So unit_ is 0.1 at
    // 1:1000 and 0.5 at 1:5000.
    const double scale = std::isfinite(v.m_dPrintScale) && v.m_dPrintScale > 0 ? v.m_dPrintScale : 1000;
    unit_ = 0.1 * scale / 1000;
  }

  void Build() {
    CollectLayers();
    Header();
    Tables();
    d_.BeginEntities();
    Polylines();
    Lines();
    DetailPoints();
    ControlPoints();
    LabelledPoints();
    d_.End();
  }

 private:
  double TextHeight() const {
    // The output text height is in units of 0.1 mm on paper and is 25 when unset or invalid, which
    // gives 2.5 m at 1:1000.
    const double out = std::isfinite(v_.m_dOutputTextHeight) && v_.m_dOutputTextHeight > 0 ? v_.m_dOutputTextHeight : 25;
    return out * unit_;
  }
  double EllipseScale() const {
    // The divisor for error ellipse axes; it is 1 when the setting is zero, negative or not
    // finite.
    return std::isfinite(v_.m_dEllipseScale) && v_.m_dEllipseScale > 0 ? v_.m_dEllipseScale : 1.0;
  }

  const LayerLook* Look(const std::string& name) const {
    // A linear search over the collected layers; it returns null for any name that CollectLayers
    // did not add.
    for (const LayerLook& l : layers_)
      if (l.name == name) return &l;
    return nullptr;
  }
  void Use(const std::string& name) {
    // Adds each name once, copying visibility, colour and style from the view's table when
    // FindLayer knows the name.
    if (Look(name)) return;
    LayerLook l;
    l.name = name;
    const int i = v_.FindLayer(name);
    if (i >= 0) {
      const auto& src = v_.m_arrLayer[static_cast<std::size_t>(i)];
      l.visible = src.visible;
      l.colour = src.colour;
      l.style = src.style;
    }
    layers_.push_back(l);
  }
  std::string NameOf(int layer) const {
    // An index outside the view's layer table maps to DXF layer "0".
    if (layer < 0 || layer >= static_cast<int>(v_.m_arrLayer.size())) return "0";
    return v_.m_arrLayer[static_cast<std::size_t>(layer)].name;
  }
  bool Wide(const std::string& layer) const {
    const LayerLook* l = Look(layer);
    return l && l->style >= 11;
  }
  double Width(const std::string& layer) const {
    const LayerLook* l = Look(layer);
    // Styles from 11 up give a width of (style − 10) units, so style 13 at 1:1000 is 0.3 m. Lower
    // styles and unknown layers give 0.
    return l && l->style >= 11 ? (l->style - 10) * unit_ : 0;
  }

  // Only the layers that carry something, in the order of the layer table.
  void CollectLayers() {
    std::vector<std::string> names;
    auto add = [&](const std::string& n) {
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    };
    // The skip rules here match those of the entity writers (polylines under two vertices, DlZh
    // entries of a kind other than 0), so no layer is declared for entities that are never
    // written.
    for (const auto& p : v_.m_arrPolyLine)
      if (p.vertices.size() >= 2) add(NameOf(p.layer));
    for (const auto& l : v_.m_arrLine) add(NameOf(l.layer));
    for (const auto& s : v_.m_arrSbd) {
      add(NameOf(s.layer));
      if (!s.name.empty()) add(kLayerDetailName);
      if (!s.secondText.empty()) add(kLayerDetailHeight);
    }
    for (const auto& k : v_.m_arrKzd) {
      add(k.known ? kLayerKnown : kLayerUnknown);
      if (k.E > 1e-10 && std::isfinite(k.E)) add(kLayerEllipse);
      else add(k.known ? kLayerKnownSymbol : kLayerUnknownSymbol);
    }
    for (const auto& d : v_.m_arrDlZh)
      if (d.kind == 0) add(NameOf(d.layer));
    // A stable sort by table index. Names that are not in the table get 1 << 30 and so go last, in
    // the order in which they were first met.
    std::stable_sort(names.begin(), names.end(), [this](const std::string& a, const std::string& b) {
      const int ia = v_.FindLayer(a), ib = v_.FindLayer(b);
      return (ia < 0 ? 1 << 30 : ia) < (ib < 0 ? 1 << 30 : ib);
    });
    for (const auto& n : names) Use(n);
  }

  void Header() { d_.Header(v_.m_dMinY, v_.m_dMinX, v_.m_dMaxY, v_.m_dMaxX, TextHeight()); }

  void Tables() {
    // Dash lengths in millimetres on paper, written in metres at the print scale.
    std::vector<platform::CDxfFile::LineType> lineTypes = {
        {"CONTINUOUS", "Solid line", {}},
        {"DASHED", "__ __ __", {5.0, -1.5}},
        {"DOT", ". . . .", {0.0, -1.0}},
        {"DASHDOT", "__ . __ .", {5.0, -1.0, 0.0, -1.0}},
        {"DIVIDE", "__ . . __", {5.0, -1.0, 0.0, -1.0, 0.0, -1.0}},
    };
    // The factor unit_ * 10 turns millimetres on paper into metres. It is 1 at 1:1000, so a DASHED
    // dash is 5 m and its gap 1.5 m; at 1:5000 it is 5.
    for (auto& t : lineTypes)
      for (double& dash : t.pattern) dash *= unit_ * 10;
    std::vector<platform::CDxfFile::Layer> layers;
    for (const LayerLook& l : layers_)
      layers.push_back({l.name, ClampLayerColour(l.colour), l.visible != 0, LineType(l.style)});
    d_.Tables(lineTypes, layers, TextHeight());
  }

  // Survey points go on DXF axes: DXF X east (survey y), DXF Y north (survey x).
  void Line(const std::string& layer, double x1, double y1, double x2, double y2) {
    // d_.Line takes no width, so a line on a wide layer becomes an open two-vertex polyline that
    // carries Width(layer).
    if (Wide(layer)) {
      const double px[2] = {x1, x2}, py[2] = {y1, y2};
      Poly(layer, px, py, 2, false);
      return;
    }
    d_.Line(layer, y1, x1, y2, x2);
  }

  void Poly(const std::string& layer, const double* xs, const double* ys, std::size_t n, bool closed) {
    // The arrays are swapped as in Line: ys (east) is DXF X and xs (north) is DXF Y.
    d_.Polyline(layer, ys, xs, n, closed, Width(layer));
  }

  void Circle(const std::string& layer, double x, double y, double r) { d_.Circle(layer, y, x, r); }

  void PointEntity(const std::string& layer, double x, double y) { d_.Point(layer, y, x); }

  // Text by its left baseline (align 0) or centred in both directions (align 4)
  // on the given survey point.
  void Text(const std::string& layer, double x, double y, const std::string& text, int align) {
    // Every text gets the width factor 0.7.
    d_.Text(layer, y, x, TextHeight(), text, 0.7, align);
  }

  void Polylines() {
    std::vector<double> xs, ys;
    for (const auto& p : v_.m_arrPolyLine) {
      // Same rule as CollectLayers: polylines with fewer than two vertices are dropped. The xs and
      // ys buffers are reused from one polyline to the next.
      if (p.vertices.size() < 2) continue;
      xs.clear();
      ys.clear();
      for (const auto& pt : p.vertices) {
        xs.push_back(pt.x);
        ys.push_back(pt.y);
      }
      Poly(NameOf(p.layer), xs.data(), ys.data(), xs.size(), false);
    }
  }

  void Lines() {
    for (const auto& l : v_.m_arrLine) Line(NameOf(l.layer), l.x1, l.y1, l.x2, l.y2);
  }

  void DetailPoints() {
    const double h = TextHeight();
    for (const auto& s : v_.m_arrSbd) {
      const std::string layer = NameOf(s.layer);
      // A radius that is NaN or not positive counts as 0.
      const double mm = std::isfinite(s.radius) && s.radius > 0 ? s.radius : 0;  // on paper
      const double r = mm * 10 * unit_;
      // A circle is drawn only for a radius over 0.1 mm on paper. For example, 0.05 mm is skipped,
      // while 1.5 mm becomes 1.5 m at 1:1000. The point entity is always written.
      if (mm * 10 > 1) Circle(layer, s.x, s.y, r);
      PointEntity(layer, s.x, s.y);
      // As on paper: 20 units east, the text centred on the circle's top plus half a line.
      const double east = s.y + 20 * unit_, north = s.x + r + h / 2 - h;
      Text(kLayerDetailName, north, east, s.name, 0);
      Text(kLayerDetailHeight, north, east, s.secondText, 0);
    }
  }

  void ControlPoints() {
    const double h = TextHeight();
    const double S = EllipseScale();
    for (const auto& k : v_.m_arrKzd) {
      // The same test as in CollectLayers, so the ellipse layer is declared for exactly the points
      // that draw an ellipse.
      const bool ellipse = k.E > 1e-10 && std::isfinite(k.E);
      if (ellipse) {
        // Semi-axes E / S and F / S millimetres on paper; E along the azimuth
        // `orientation` (clockwise from north).
        const double a = k.E / S * 10 * unit_, b = (std::isfinite(k.F) && k.F > 0 ? k.F : 0) / S * 10 * unit_;
        const double t = std::isfinite(k.orientation) ? k.orientation : 0;
        const double ct = std::cos(t), st = std::sin(t);
        double xs[kEllipseVertices], ys[kEllipseVertices];
        for (int i = 0; i < kEllipseVertices; ++i) {
          const double p = 2 * std::numbers::pi * i / kEllipseVertices;
          const double u = a * std::cos(p), w = b * std::sin(p);  // u along E, w along F (right of E)
          // xs holds north and ys east. With t = 0, u runs north and w east; with t = π/2, u runs
          // east and w south.
          xs[i] = k.x + u * ct - w * st;
          ys[i] = k.y + u * st + w * ct;
        }
        Poly(kLayerEllipse, xs, ys, kEllipseVertices, true);
        // The major axis runs through the centre along the azimuth with length 2a; the next line
        // is the minor axis, perpendicular to it, with length 2b.
        Line(kLayerEllipse, k.x - a * ct, k.y - a * st, k.x + a * ct, k.y + a * st);
        Line(kLayerEllipse, k.x + b * st, k.y - b * ct, k.x - b * st, k.y + b * ct);
      } else {
        // Without an ellipse, the point gets the symbol chosen for known or for other points.
        Symbol(k.known ? kLayerKnownSymbol : kLayerUnknownSymbol, k.known ? v_.m_nKnownSymbol : v_.m_nOtherSymbol,
               k.x, k.y);
      }
      const std::string layer = k.known ? kLayerKnown : kLayerUnknown;
      const double east = k.y + 20 * unit_;  // 20 units right of the point
      if (v_.DrawingMode == kModePlot) {
        // With the default h of 25 units, (25 + 1) / 2 is 13 in integer division. A name of
        // GbkWidth 8 or less then gets w = 104 units, which is 10.4 m at 1:1000. The 0.001 keeps h
        // / unit_ from landing just under a whole number.
        const double w = ((static_cast<int>(h / unit_ + 0.001) + 1) / 2) * unit_ *
                         std::max(8, platform::GbkWidth(k.name));
        const double gap = 20 * unit_;
        // In plot mode a rule spans the label width at the point's northing. The name is centred
        // above it and the value, with 3 decimals, below it; each sits half a line plus half the
        // gap off the rule.
        Line(layer, k.x, east, k.x, east + w);
        Text(layer, k.x + (h + gap) / 2, east + w / 2, k.name, 4);
        if (std::isfinite(k.value)) Text(layer, k.x - (h + gap) / 2, east + w / 2, platform::FormatFixed(k.value, 3), 4);
      } else {
        // Other modes write only the name, by its left baseline, half a line below the point's
        // northing.
        Text(layer, k.x - h / 2, east, k.name, 0);
      }
    }
  }

  // Symbols as on paper: offsets of 15 and 10 units, circles of 8 units.
  void Symbol(const std::string& layer, int symbol, double x, double y) {
    const double t = 15 * unit_, q = 10 * unit_;
    auto tri = [&](double s) {
      // (east, north) offsets of the triangle's corners; s = +1 apex up, -1 down.
      const double xs[3] = {x - t * s, x - t * s, x + t * s};
      const double ys[3] = {y - t, y + t, y};
      Poly(layer, xs, ys, 3, true);
    };
    // Symbol numbers that match none of the cases fall to the default circle.
    switch (symbol) {
      case kSymbolTriangle: tri(1); break;
      case kSymbolInvTriangle: tri(-1); break;
      case kSymbolSquare: {
        // The square's half side is q, so it is 20 units wide.
        const double xs[4] = {x - q, x + q, x + q, x - q};
        const double ys[4] = {y + q, y + q, y - q, y - q};
        Poly(layer, xs, ys, 4, true);
        break;
      }
      default: Circle(layer, x, y, 8 * unit_); break;
    }
  }

  void LabelledPoints() {
    const double h = TextHeight();
    for (const auto& d : v_.m_arrDlZh) {
      // Same kind filter as in CollectLayers.
      if (d.kind != 0) continue;
      const std::string layer = NameOf(d.layer);
      Circle(layer, d.x, d.y, 8 * unit_);
      // The label starts half a line east of the point, with its baseline half a line below it.
      Text(layer, d.x + h / 2 - h, d.y + h / 2, d.label1, 0);
    }
  }

  const CDrawView& v_;
  double unit_ = 0.1;  // metres per 0.1 mm on paper: 0.1 m at 1:1000
  std::vector<LayerLook> layers_;
  platform::CDxfFile& d_;
};

}  // namespace

std::string BuildDxf(const CDrawView& view) {
  platform::CDxfFile d;
  // The Writer lives only for this call; the text is then taken out of the file object.
  Writer(view, d).Build();
  return d.Take();
}

// Piece by piece into the file: 20,000 ellipses make some 150 MB of text.
bool WriteDxf(const CDrawView& view, const std::string& path, std::string* error) {
  // Build runs inside the callback given to WriteDxfFile, with the same entity order as BuildDxf.
  return platform::WriteDxfFile([&view](platform::CDxfFile& d) { Writer(view, d).Build(); }, 6, path, error);
}

}  // namespace drawing
