// The per-call constants of frustum classification, shared by the
// per-object calls and every batch kernel so that all of them compare the
// same values. Plain data and one declaration: safe to include from a unit
// in avx/. Frustum.cpp (volumes/) defines Prepare beside the per-object
// classification whose margin it shares.
#pragma once

namespace QTR {
class vFrustum;

namespace frustum {

/// The six planes split for the classification steps, with the margin terms.
struct PreparedPlanes {
  // Entries 0 to 5 are the six planes; every kernel broadcasts them one plane
  // at a time. Entries 6 and 7 repeat plane 5 and nothing reads them.
  float nx[8], ny[8], nz[8], d[8];  ///< the planes as stored
  float ax[8], ay[8], az[8];        ///< |nx|, |ny|, |nz|
  float marginD[8];                 ///< 2^-20 * |d| + (2^-100 + 2^-120 * P), inf from 2^100
  float marginScale;  ///< 2^-20 * P (P: power of two >= every |normal component| and 2^-100), inf if not finite
};

/// Fills `prepared` from `frustum`. Baseline code, called by every kernel
/// once per call.
void Prepare(const vFrustum& frustum, PreparedPlanes& prepared);

}  // namespace frustum
}  // namespace QTR
