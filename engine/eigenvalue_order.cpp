/*
 * Sorts four eigenvalues in place, each pass moving the one that ranks last to the end of the
 * unsorted range.
 */
#include "engine/eigenvalue_order.h"

#include <utility>

#include "engine/block_power.h"

namespace {

constexpr double kOrderTolerance = 1e-4;

// -1 when x exceeds y beyond the tolerance, +1 when y exceeds x, else 0.
int CompareDescending(double x, double y, double tolerance) {
  // A NaN fails both tests and gives 0, so the next key decides.
  if (x > y + tolerance) return -1;
  if (y > x + tolerance) return +1;
  return 0;
}

}  // namespace

int CompareEigenvalues(const Complex& a, const Complex& b, double imagZero) {
  const bool aNegative = IsNegativeReal(a, imagZero);
  if (aNegative != IsNegativeReal(b, imagZero)) return aNegative ? +1 : -1;
  if (int order = CompareDescending(Abs(a), Abs(b), kOrderTolerance)) return order;
  if (int order = CompareDescending(a.re, b.re, kOrderTolerance)) return order;
  if (int order = CompareDescending(a.im, b.im, kOrderTolerance)) return order;
  // Settles near ties exactly: real parts 2.00005 and 2 pass the tolerance tests as equal.
  if (a.re > b.re) return -1;
  if (a.re < b.re) return +1;
  if (a.im > b.im) return -1;
  if (a.im < b.im) return +1;
  return 0;
}

void SortEigenvalues(Complex eigenvalues[4], double imagZero) {
  for (int hi = 3; hi >= 1; --hi) {
    int m = 0;
    // Only an entry ranked strictly later replaces m, so ties keep the lower index.
    for (int k = 1; k <= hi; ++k)
      if (CompareEigenvalues(eigenvalues[k], eigenvalues[m], imagZero) > 0) m = k;
    if (m != hi) std::swap(eigenvalues[m], eigenvalues[hi]);
  }
}
