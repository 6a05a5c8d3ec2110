#pragma once
// CTraverseJob: one traverse adjustment job and its computation, without a grid.
//
// The job is the computation scheme (the SchemeValues base), the input rows
// (m_arrUnit, as texts), the four point lists, the two least-squares systems and
// the results of the last computation. The presenter CDxView (traverse/view/)
// derives from it and shows it; the tools, the drawing and the field books call
// it directly: fill the scheme members, SetInputRows (grid texts, columns from 1
// in the layout of the traverse type), Compute(), read the members.
//
// Method, step by step (bodies in the engine/ source of the same name):
// - checks (dx_check.cpp): parses the texts (angles d.mmss or "d m s"), links
//   the rows to the known and unknown point lists by name and refuses what the
//   traverse type cannot adjust, one message per stop through
//   platform::Messages() naming the row and point.
// - approximate adjustment (dx_compute.cpp): closed, connecting, no-orientation
//   and open traverses by the classical angle closure fβ distributed equally
//   and the coordinate closure distributed in proportion to the sides;
//   levelling lines by their closure per length or station.
// - rigorous adjustment (dx_rigorous.cpp, dx_precision.cpp): indirect
//   observations of angles and sides, Gauss-Newton on the unknown coordinates,
//   optional Helmert variance components; σ0, mx, my, m and the error ellipses
//   from the cofactor matrix; a result whose worst normalised residual is gross
//   is kept but comes with a message naming its row. A network's approximate
//   coordinates are carried along chains, each chain's closure distributed by
//   the compass rule. Heights (dx_height.cpp) likewise by weighted height
//   differences. Every observation of either is then tested (dx_obs_test.cpp):
//   redundancy number, standardised residual and minimal detectable bias
//   (Baarda's data snooping, α0 = 0.1 %, β = 80 %), and σ̂0² against χ²(f)/f.
//   Both talk to survey::CLsqSolver only; MakeLsqSolver gives a small network
//   the dense system and a large one the sparse factor.
// - reductions (dx_reduce.cpp): sides to the reduction height and the Gauss
//   plane, directions by the arc-to-chord correction, then adjusted again.
// - coordinate traverse (coord_traverse.cpp): observed coordinates, closure
//   distributed by increment, by side or by a similarity transform.
// - error search (dx_errsearch.cpp): the gross angle or side error of a
//   closed or connecting traverse located from the closure.
//
// What the tests prove (tests/traverse/): noise-free synthetic jobs made from
// chosen coordinates come back to the truth within 1e-6 m, approximate and
// rigorous alike; the rigorous plane adjustment agrees with an independent dense
// Eigen solve (coordinates 1e-5 m; σ0, mx, my and ellipse axes to 1e-6
// relative), is invariant under a rotation of the network, and Helmert weighting
// converges to equal variance factors; the dense and the sparse solver give the
// same coordinates, σ0, point errors, ellipses and Helmert factors on the sample
// jobs and synthetic networks to 1e-9 relative (solver_kinds_test.cpp);
// the redundancy numbers, cofactors of the residuals and standardised residuals
// agree with a dense Eigen computation to 1e-6 relative (2e-3 with Helmert, which
// stops at factors within 1e-4 of 1) on connecting, closed, no-orientation,
// network and levelling jobs, and a planted 20 mm side or 20″ angle error has
// the largest |w| (data_snooping_test.cpp);
// hand-worked levelling lines and closure shares to the printed digit; reductions of geodesic observations against
// GeographicLib; each blunder found at its station or leg; each check's message
// text for its row; and a job computed through this class alone, linked without
// the grid (engine/engine_test.cpp).
//
// Units: coordinates and heights in metres; angles and azimuths in radians in
// [0, 2π); closures, corrections and precision figures in millimetres and
// seconds as the member comments say.
#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "survey/angle.h"
#include "survey/gauss_projection.h"
#include "survey/lsq_solver.h"
#include "traverse/engine/scheme_form.h"

namespace traverse {

class CTraverseJob : public SchemeValues {
 public:
  // One input row (a row of the data-input table) with its parsed and computed values.
  struct CUnit {
    int knownPlane = 0;    // the row's point is a known plane point
    int knownHeight = 0;   // the row's point has a known height
    int planeIndex = -1;   // into the known or unknown plane list (by knownPlane)
    int heightIndex = -1;  // into the known or unknown height list (by knownHeight)
    std::string name;
    std::string xText, yText, hText;
    std::string angleText;     // angle at this point (d m s or d.mmss)
    std::string distanceText;  // side to the next row
    std::string dhText;        // height difference to the next row
    std::string weightText;    // length or station count weighting dh
    std::string remark;
    double x = 0, y = 0, h = 0;
    double angle = 0;         // working angle, radians
    double distance = 0;      // working side to the next row, m
    double dh = 0;            // working height difference, m
    double weightLength = 0;  // length or station count of dh
    double observedAngle = 0;     // as read, radians
    double observedDistance = 0;  // as read, m
    double angleCorrection = 0;     // seconds
    double distanceCorrection = 0;  // mm
    double dhCorrection = 0;        // mm
    double azimuth = 0;  // of the leg to the next row, radians
    double dx = 0;       // increment of the leg, m
    double vx = 0;       // its correction, mm (m in the coordinate traverse)
    double dy = 0;
    double vy = 0;
    double azimuthRms = 0;     // seconds
    double sideRms = 0;        // mm
    double adjacentError = 0;  // mm
    std::string obsXText, obsYText, obsHText;  // coordinate traverse
    std::string backsightText, foresightText, intermediateText;  // levelling
  };

  // Plane point.
  struct CPd {
    std::string name;
    int hasValue = 0;  // unknown point: approximate coordinates are set
    double x = 0, y = 0;
    double mx = 0, my = 0, m = 0;          // mm
    double ellipseA = 0, ellipseB = 0;     // mm
    double ellipseF = 0;                   // azimuth of the major semi-axis, radians
  };

  // Height point.
  struct CHd {
    std::string name;
    int hasValue = 0;
    double h = 0;
    double mh = 0;  // mm
    double spare = 0;
  };

  // One closed (or the final open) stretch of a single-run levelling line.
  struct CDmShzhD {
    int startRow = 0;
    int endRow = 0;
    int stations = 0;
    double correctionPerStation = 0;  // m
    double closure = 0;               // m
  };

  // One observation of the last rigorous adjustment under test (Baarda's data
  // snooping): how well the others check it and whether its residual is too large.
  // Cofactors are in the unit of the weights (q_ll = 1/p); σ_prior turns them into
  // variances: 1 for the plane (weights 1/σβ², 1/σD², each Helmert group with its
  // own re-scaled σ), half the closure coefficient for the heights.
  struct CObsTest {
    enum Kind { kAngle = 0, kSide = 1, kHeightDiff = 2 };
    enum Mark { kNone = 0, kGross = 1, kUnchecked = 2 };
    int kind = kAngle;
    int row = 0;           // the station of an angle, the start of a side or height difference
    double observed = 0;   // working value: radians, m, m
    double v = 0;          // residual: seconds or mm
    double qll = 0;        // cofactor of the observation
    double qvv = 0;        // cofactor of its residual, q_ll − a·Q_xx·aᵀ
    double r = 0;          // redundancy number q_vv / q_ll
    double w = 0;          // standardised residual v / (σ_prior·√q_vv); valid only when hasW
    double mdb = 0;        // minimal detectable bias σ_l·δ0 / √r: seconds or mm; valid when hasW
    bool hasW = false;     // r ≥ 0.001 and a prior σ
    int mark = kNone;
  };
  // The global test of an adjustment: σ̂0² / σ_prior² against the χ²(f)/f bounds.
  struct CGlobalTest {
    int f = 0;                 // n − u
    double sigma0Prior = -1;   // plane: 1; heights: mm per unit of the weights
    double sigma0 = -1;        // estimated, same unit
    double ratio = 0;          // σ̂0² / σ_prior²
    double lower = 0, upper = 0;  // χ²(f)/f at 2.5 % and 97.5 %
    int passed = -1;           // 1 passed, 0 failed, −1 not tested (f ≤ 0 or no prior)
    // The groups were weighted by Helmert's variance components: σ̂0 = 1 by
    // construction, so the ratio says nothing and passed stays −1.
    bool helmert = false;
  };

  // A closure of the last computation beside its limit from the scheme. Values and
  // limits as the tables print them: seconds and mm to 2 decimals (compared as
  // printed, so a table never shows "30.00" over "30.00"), the relative closure by
  // its denominator (over when smaller than the limit's).
  struct CClosureCheck {
    enum Kind { kAngular = 0, kRelative = 1, kHeight = 2 };
    int kind = kAngular;
    double value = 0;  // fβ (s, signed), the 1/T or 1/K denominator, Wh (mm, signed)
    double limit = 0;  // s, denominator, mm
    int relation = 0;  // |value| against the limit: −1 within, 0 equal, 1 over
    bool Over() const { return relation > 0; }
  };

  enum PointKind { kNoPoint = 0, kKnownPoint = 1, kUnknownPoint = 2 };

  // Relative closure denominator when the closure is exactly zero (or so small
  // that ΣD/W leaves the int range): "no closure", shown as 1/∞ and better than
  // every limit. RelClosureText turns a denominator into its table text.
  static constexpr int kRelClosureNone = INT_MAX;
  static int RelativeClosure(double sumDMetres, double closureMm);
  static std::string RelClosureText(int denominator);

  // Seconds per radian.
  static constexpr double kRho = survey::kSecPerRad;

  CTraverseJob();
  virtual ~CTraverseJob();
  CTraverseJob(const CTraverseJob&) = delete;
  CTraverseJob& operator=(const CTraverseJob&) = delete;

  // ---- solvers and projection ----------------------------------------------
  // The plane and the height system of the last rigorous adjustment, dense or
  // sparse by the network's size (survey::MakeLsqSolver); empty before one has
  // run. They outlive the adjustment: its cofactors, [pvv] and Helmert factors
  // can be read after the computation.
  std::unique_ptr<survey::CLsqSolver> m_wchPlane;
  std::unique_ptr<survey::CLsqSolver> m_wchHeight;
  // By size in the program; the tests and benchmarks force one kind to compare.
  survey::LsqSolverKind m_solverKind = survey::LsqSolverKind::BySize;
  survey::CGaussProjection m_gauss;

  // ---- rows and point lists ------------------------------------------------
  std::vector<CPd> m_arrKnownPd;
  std::vector<CPd> m_arrUnknownPd;
  std::vector<CHd> m_arrKnownHd;
  std::vector<CHd> m_arrUnknownHd;
  std::vector<CUnit> m_arrSeekErr;   // error-search figures per row
  std::vector<CDmShzhD> m_arrDmShzhD;
  std::vector<CUnit> m_arrUnit;      // the input rows, in grid order

  // ---- results ---------------------------------------------------------------
  int m_bComputed = 0;
  int m_bPlane = 0;
  int m_bHeight = 0;
  int m_bIntermediate = 0;
  double m_dSigma0Plane = -1;
  // A-posteriori RMS of an angle, seconds (-1 while m_dSigma0Plane is): σ0 × the prior, or with Helmert weighting the prior
  // × √ of the angle group's accumulated variance factor.
  double m_dAngleRmsPosterior = -1;
  double m_dSigma0Height = -1;
  int m_nAngleCount = 0;
  int m_nSideCount = 0;
  int m_nDhCount = 0;
  double m_dFx = 0, m_dFy = 0, m_dFs = 0;  // mm, after the angle correction
  double m_dWx = 0, m_dWy = 0, m_dWs = 0;  // mm, with the observed angles
  double m_dWh = 0;                        // mm
  double m_dFBeta = 0;                     // seconds
  int m_nRelClosureT = 0;
  int m_nRelClosureK = 0;
  double m_dSumD = 0;       // m
  double m_dSumWeight = 0;  // stations, m or km
  double m_dMinX = 0, m_dMaxX = 0, m_dMinY = 0, m_dMaxY = 0;
  // Warning of the last rigorous plane pass: its worst residual is gross ("" none).
  // Compute shows it once the result it belongs to is final.
  std::string m_strPlaneGross;
  // The observations of the last rigorous plane and height adjustments under test
  // (plane in row order, an angle before the side of its row), and their global tests.
  std::vector<CObsTest> m_arrPlaneTest;
  std::vector<CObsTest> m_arrHeightTest;
  CGlobalTest m_planeTest, m_heightTest;
  // The line naming the observation with the largest |w| beyond the limit ("" none);
  // Compute writes it into the message pane.
  // Several observations whose |w| ties with the largest to the printed digits
  // are all named: the test cannot tell which of them holds the blunder.
  std::string ObservationTestNote() const;
  // The closures of the last computation that have a limit in the scheme: the
  // angular closure (type 0), the relative closure and the height closure (types 0
  // and 1), in that order. Types 2 to 5 have none (the scheme sets no limit for them).
  std::vector<CClosureCheck> ClosureChecks() const;
  // Angular limit (s): the azimuth coefficient × √(angles of the figure).
  double AngularClosureLimit() const;
  // Height limit (mm) from the closure coefficient and the summed weights.
  double HeightClosureLimit() const;
  // Whether the relative closure is 1/T (observed angles) rather than 1/K.
  bool RelativeClosureBeforeAngleCorrection() const { return m_nTraverseType == 1 || m_bClosureBeforeAngleCorrection; }
  // What a finished computation leaves for the user to look at, no answer needed:
  // each closure over its limit, then the observation-test note. Compute hands
  // them to the message port after clearing the previous computation's.
  std::vector<std::string> ComputationNotes() const;
  // The prior unit-weight RMS of the height network (mm per unit of its weights): the
  // closure coefficient is twice the RMS per km (or per station); 0 when it is not set.
  double HeightPriorSigma() const;
  // What turns a height RMS per unit of the weights into one per km (or per station).
  double HeightSigmaPerKm() const;

  // Called at the end of a successful Compute (the navigation pane re-selects
  // its item, which shows the fresh result table). Argument: m_bPlane.
  std::function<void(bool plane)> m_onComputed;

  // ---- scheme and input ----------------------------------------------------
  // New-job state: scheme defaults, empty rows and lists, no results, projection
  // configured from the defaults.
  void ResetJob();
  // Sets m_gauss from the scheme's ellipsoid, 500 km flag and reduction height.
  void ConfigureProjection();
  // Clears every result of a computation (closures, sigmas, error search,
  // levelling sections, extents, counters).
  void ResetResults();
  // The input rows from grid texts: one vector of cell texts per grid row,
  // columns from 1 in the layout of the current traverse type. Clears the
  // computed flag; fewer than 3 rows are padded to 3.
  void SetInputRows(const std::vector<std::vector<std::string>>& cells);

  // Decimals of the texts a computation writes back into the rows (the
  // coordinate traverse's derived sides, angles and height differences); the
  // presenter answers with its table settings.
  virtual int AngleTextDecimals() const { return 0; }
  virtual int DistanceTextDecimals() const { return 3; }
  virtual int DhTextDecimals() const { return 3; }

  // ---- checks (rows and point lists) -------------------------------------
  // Which parts the rows observe, by the traverse type: plane (angles or sides;
  // observed coordinates) and height (height differences; observed heights;
  // backsights), on any row before the last. Neither is "无计算内容！": a job of
  // names and known points waiting for the field books.
  struct ObservedParts {
    bool plane = false, height = false;
    bool any() const { return plane || height; }
  };
  ObservedParts Observed() const;
  int ParseAndCheckInput();
  // The numbers of a row (0-based) are numbers: 0 after one message naming the field.
  int CheckRowNumbers(int row);
  // Rows of one name where they cannot be one point (neighbours joined by an
  // observation; repeats along an open or coordinate traverse).
  int CheckSamePoints();
  int CheckObservationCounts();
  int CheckClosedConnectingTraverse();
  int CheckNoOrientationTraverse();
  int CheckOpenTraverse();
  // Link a row to a list entry. Results: -1 refused (message shown), 0 not
  // linked, 1 found known, 2 new known, 3 found unknown, 4 new unknown.
  int AddPlanePoint(int row, int addUnknown);
  int AddHeightPoint(int row, int addUnknown);
  PointKind GetPointXY(int row, double* x, double* y) const;
  PointKind GetPointH(int row, double* h) const;
  // The last row carries the (non-empty) name of the third row.
  bool IsClosedTraverse() const;

  // ---- computation driver and approximate adjustment ---------------------
  int Compute();
  void ComputeOpenTraverse();
  int AdjustClosedConnectingTraverse();
  int AdjustNoOrientationTraverse();
  int BackCompute();
  void ComputeExtents();
  int AdjustCoordTraverse();

  // ---- rigorous adjustment, heights, reductions, error search -------------
  // FormPlaneEquations and EvaluatePrecision work on m_wchPlane, FormHeightEquations
  // on m_wchHeight; AdjustPlaneRigorous and AdjustHeights make them afresh.
  int FormPlaneEquations(int firstPass);
  int AdjustPlaneRigorous();
  int EvaluatePrecision();
  // Redundancy numbers, standardised residuals and the global test of the last
  // solution of m_wchPlane or m_wchHeight (dx_obs_test.cpp).
  void TestPlaneObservations();
  void TestHeightObservations();
  int ComputeApproxCoords();
  int ComputeApproxHeights();
  int FormHeightEquations();
  int AdjustHeights();
  int ComputeLevelling();
  int ReduceObservations();
  int SearchPlaneError(int closed);

 protected:
  // Runs the adjustment of the current traverse type once (driver step 3).
  int RunAdjustment();
  // Distributes the coordinate-traverse closure; 0 after a message.
  int DistributeCoordClosure(double wx, double wy);
  // Message helpers: "%d"/"%s" texts with 1-based row numbers.
  static void Say(const std::string& text);
  std::string RowName(int row) const;

 private:
  // Name → position in each point list, so linking a row takes constant time on
  // a network of many thousand points. AddPlanePoint and AddHeightPoint keep them
  // in step as they grow the lists, and they are cleared with the lists; one whose
  // list was changed elsewhere is rebuilt on its next use.
  std::unordered_map<std::string, int> m_knownPdAt, m_unknownPdAt, m_knownHdAt, m_unknownHdAt;
};

// The texts of an input row in file order (SectionRow): name, angle, distance, height
// difference, weight, X, Y, H, remark, observed X, Y, H, backsight, intermediate sight,
// foresight. They are what the grid and the job file hold; the rest of a row is derived.
inline constexpr std::array<std::string CTraverseJob::CUnit::*, 15> kRowTexts = {
    &CTraverseJob::CUnit::name,          &CTraverseJob::CUnit::angleText,
    &CTraverseJob::CUnit::distanceText,  &CTraverseJob::CUnit::dhText,
    &CTraverseJob::CUnit::weightText,    &CTraverseJob::CUnit::xText,
    &CTraverseJob::CUnit::yText,         &CTraverseJob::CUnit::hText,
    &CTraverseJob::CUnit::remark,        &CTraverseJob::CUnit::obsXText,
    &CTraverseJob::CUnit::obsYText,      &CTraverseJob::CUnit::obsHText,
    &CTraverseJob::CUnit::backsightText, &CTraverseJob::CUnit::intermediateText,
    &CTraverseJob::CUnit::foresightText,
};

}  // namespace traverse
