/*
 * Merges leg observations into the field-results summary, one record per unordered pair of point
 * names. Fresh starts a record, and Merge folds a further observation into the record's running
 * means, flipping the height difference when the observation runs against the record's From -> To.
 * AccumulateLeg finds the record by a linear scan. AccumulateLegs finds it through a PairKey
 * index, with the same first-match rule. All means are taken on the exact ratios, and the doubles
 * are refreshed from them.
 */
#include "records/wyzhl.h"

#include <unordered_map>

namespace records {

namespace {

// The running mean of n figures with one more: (x + mean * n) / (n + 1).
Ratio MeanWith(const Ratio& x, const Ratio& mean, int n) { return (x + mean * Ratio(n)) / Ratio(n + 1); }

// A figure of the leg: its exact value and the double the interface reads.
void SetFigure(Ratio& exact, double& shown, const Ratio& v) {
  exact = v;
  shown = v.ToDouble();
}
void SetDistance(CWyZhl& r, const Ratio& v) { SetFigure(r.m_exactDistance, r.m_dDistance, v); }
void SetHeightDiff(CWyZhl& r, const Ratio& v) { SetFigure(r.m_exactHeightDiff, r.m_dHeightDiff, v); }
void SetSectionLength(CWyZhl& r, const Ratio& v) { SetFigure(r.m_exactSectionLength, r.m_dSectionLength, v); }

void Merge(CWyZhl& r, bool forward, bool dist, bool height, const Ratio& distance, const Ratio& heightDiff,
           const Ratio& length, int stations) {
  if (dist) {
    SetDistance(r, MeanWith(distance, r.m_exactDistance, r.m_nDistCount));
    ++r.m_nDistCount;
  }
  if (height) {
    // The mean is kept in the record's own direction, so a reversed observation enters with its
    // sign flipped.
    const Ratio h = forward ? heightDiff : -heightDiff;
    // n is read before the count is raised; the height, length and station means all weight the
    // old value by it.
    const int n = r.m_nHeightCount;
    SetHeightDiff(r, MeanWith(h, r.m_exactHeightDiff, n));
    // A length of zero or less leaves the stored length alone. A positive length replaces a stored
    // length that is not positive (the -1 default) and is averaged into a positive one.
    const Ratio zero;
    if (zero < length)
      SetSectionLength(r, zero < r.m_exactSectionLength ? MeanWith(length, r.m_exactSectionLength, n) : length);
    // Integer mean, truncated: 3 stations after one observation, then 4, gives (4 + 1*3) / 2 = 3.
    r.m_nStations = (stations + n * r.m_nStations) / (n + 1);
    ++r.m_nHeightCount;
  }
}

// A figure the kind does not carry keeps its -1 default and a count of 0.
CWyZhl Fresh(const std::string& from, const std::string& to, bool dist, bool height, const Ratio& distance,
             const Ratio& heightDiff, const Ratio& length, int stations) {
  CWyZhl r;
  r.m_strFrom = from;
  r.m_strTo = to;
  if (dist) {
    SetDistance(r, distance);
    r.m_nDistCount = 1;
  }
  if (height) {
    SetHeightDiff(r, heightDiff);
    SetSectionLength(r, length);
    r.m_nStations = stations;
    r.m_nHeightCount = 1;
  }
  return r;
}

// kLegBoth (3) passes both tests.
bool HasDistance(int kind) { return kind == kLegDistance || kind == kLegBoth; }
bool HasHeight(int kind) { return kind == kLegHeight || kind == kLegBoth; }

// Key of the pair of names, the same in both directions.
std::string PairKey(const std::string& a, const std::string& b) {
  // Ordering the two names gives (a, b) and (b, a) one key. The '\0' keeps "ab"+"c" apart from
  // "a"+"bc".
  const bool swap = b < a;
  const std::string& lo = swap ? b : a;
  const std::string& hi = swap ? a : b;
  std::string key;
  key.reserve(lo.size() + hi.size() + 1);
  key += lo;
  key += '\0';
  key += hi;
  return key;
}

}  // namespace

void AccumulateLeg(std::vector<CWyZhl>& results, const std::string& from, const std::string& to, int kind,
                   double distance, double heightDiff, double length, int stations) {
  // Each double becomes the exact value of its binary form before any mean is taken.
  const Ratio d = ExactBinary(distance), h = ExactBinary(heightDiff), len = ExactBinary(length);
  for (CWyZhl& r : results) {
    const bool forward = r.m_strFrom == from && r.m_strTo == to;
    if (!forward && !(r.m_strFrom == to && r.m_strTo == from)) continue;
    Merge(r, forward, HasDistance(kind), HasHeight(kind), d, h, len, stations);
    return;
  }
  results.push_back(Fresh(from, to, HasDistance(kind), HasHeight(kind), d, h, len, stations));
}

void AccumulateLegs(std::vector<CWyZhl>& results, const LegLog& legs) {
  // The same merge as AccumulateLeg, through an index: a thousand-page book has tens
  // of thousands of legs. A pair has one record at most, so the index finds the first.
  std::unordered_map<std::string, std::size_t> index;
  index.reserve(results.size() + legs.size());
  // emplace keeps the first index when the results already hold a pair twice, as AccumulateLeg's
  // first match does.
  for (std::size_t i = 0; i < results.size(); ++i) index.emplace(PairKey(results[i].m_strFrom, results[i].m_strTo), i);
  for (const LegObservation& o : legs) {
    // results.size() is the right index only because the new record is pushed at once below.
    auto [it, added] = index.emplace(PairKey(o.from, o.to), results.size());
    if (added) {
      results.push_back(
          Fresh(o.from, o.to, HasDistance(o.kind), HasHeight(o.kind), o.distance, o.heightDiff, o.length, o.stations));
      continue;
    }
    CWyZhl& r = results[it->second];
    Merge(r, r.m_strFrom == o.from && r.m_strTo == o.to, HasDistance(o.kind), HasHeight(o.kind), o.distance,
          o.heightDiff, o.length, o.stations);
  }
}

}  // namespace records
