#pragma once
// Private helpers shared by the rigorous, precision, height, reduction and
// error-search steps of CTraverseJob.
#include <string>

#include "survey/format.h"
#include "traverse/engine/traverse_job.h"

namespace traverse::detail {

// Message texts ("%d" row numbers, "%s" UTF-8 names).
using survey::Format;

// One observation's test from its residual v, cofactor q_ll = 1/p, a·Q_xx·aᵀ and the
// prior unit-weight RMS (≤ 0: none, so no w and no bias).
CTraverseJob::CObsTest TestObservation(int kind, int row, double observed, double v, double qll, double aqa,
                                       double sigmaPrior);
// The global test of n observations on u unknowns with the estimated σ0 (< 0: none).
CTraverseJob::CGlobalTest GlobalTest(int n, int u, double sigma0, double sigmaPrior);

}  // namespace traverse::detail
