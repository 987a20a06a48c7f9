/*
 * Computes a reference power of an affine matrix in long double, independently of any eigenvalue
 * reduction. The matrix is extended to 4x4, square roots are taken until it is near the identity,
 * and the logarithm of that root is scaled by the exponent and exponentiated. The comparison
 * functions then measure a float result against it. The helpers rely on a default Homogeneous
 * being all zeros.
 */
#include "power_reference.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

Homogeneous Identity() {
  Homogeneous h;
  for (int i = 0; i < 4; ++i) h.a[i][i] = 1.0L;
  return h;
}

// x + scaleY * y. A zero x makes this a plain scaling, and a scaleY of -1 a difference.
Homogeneous Add(const Homogeneous& x, const Homogeneous& y, long double scaleY) {
  Homogeneous s;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) s.a[i][j] = x.a[i][j] + scaleY * y.a[i][j];
  return s;
}

// The largest absolute column sum.
long double Norm1(const Homogeneous& x) {
  long double best = 0.0L;
  for (int j = 0; j < 4; ++j) {
    long double column = 0.0L;
    for (int i = 0; i < 4; ++i) column += std::fabs(x.a[i][j]);
    best = std::max(best, column);
  }
  return best;
}

// Gauss-Jordan with partial pivoting; the reference only meets invertible matrices.
Homogeneous Inverse(Homogeneous x) {
  Homogeneous inv = Identity();
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    // Without the row exchange, a quarter turn about z, whose first diagonal entry is 0, would
    // divide by zero.
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(x.a[r][c]) > std::fabs(x.a[pivot][c])) pivot = r;
    std::swap(x.a[c], x.a[pivot]);
    std::swap(inv.a[c], inv.a[pivot]);
    // Copied first, because the loop overwrites the pivot itself with 1.
    const long double d = x.a[c][c];
    for (int j = 0; j < 4; ++j) {
      x.a[c][j] /= d;
      inv.a[c][j] /= d;
    }
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const long double f = x.a[r][c];
      for (int j = 0; j < 4; ++j) {
        x.a[r][j] -= f * x.a[c][j];
        inv.a[r][j] -= f * inv.a[c][j];
      }
    }
  }
  return inv;
}

// Principal square root by the Denman-Beavers iteration.
Homogeneous Sqrt(const Homogeneous& x) {
  // y tends to the root and z to its inverse; both updates must use the old pair. For the number
  // 4, y goes 4, 2.5, 2.05 towards 2 while z goes 1, 0.625, 0.5125 towards 0.5.
  Homogeneous y = x;
  Homogeneous z = Identity();
  for (int k = 0; k < 200; ++k) {
    const Homogeneous yNext = Add(y, Inverse(z), 1.0L);
    const Homogeneous zNext = Add(z, Inverse(y), 1.0L);
    Homogeneous yHalf, zHalf;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        yHalf.a[i][j] = 0.5L * yNext.a[i][j];
        zHalf.a[i][j] = 0.5L * zNext.a[i][j];
      }
    const long double change = Norm1(Add(yHalf, y, -1.0L));
    y = yHalf;
    z = zHalf;
    if (change <= 1e-19L * Norm1(y)) break;
  }
  return y;
}

// log(I + X) for a small X, by its series.
Homogeneous LogNearIdentity(const Homogeneous& x) {
  // X - X^2/2 + X^3/3 and so on, which needs a norm of X below 1; the caller aims for 0.25 at
  // most.
  const Homogeneous X = Add(x, Identity(), -1.0L);
  Homogeneous sum;
  Homogeneous power = X;
  for (int k = 1; k <= 80; ++k) {
    sum = Add(sum, power, (k % 2 == 1 ? 1.0L : -1.0L) / k);
    power = power * X;
  }
  return sum;
}

// exp(Y) by scaling, Taylor series and squaring.
Homogeneous Exp(const Homogeneous& y) {
  int squarings = 0;
  long double scale = 1.0L;
  // A norm of 3 is halved three times to 0.375, and the sum is then squared three times to undo
  // the factor 8.
  while (Norm1(y) * scale > 0.5L) {
    scale *= 0.5L;
    ++squarings;
  }
  Homogeneous scaled = Add(Homogeneous{}, y, scale);
  Homogeneous sum = Identity();
  Homogeneous term = Identity();
  for (int k = 1; k <= 30; ++k) {
    term = Add(Homogeneous{}, term * scaled, 1.0L / k);
    sum = Add(sum, term, 1.0L);
  }
  for (int k = 0; k < squarings; ++k) sum = sum * sum;
  return sum;
}

}  // namespace

// Row 3 holds the translation and the last column is (0, 0, 0, 1), so products compose as for row
// vectors.
Homogeneous ToHomogeneous(const Matrix3& m) {
  Homogeneous h;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) h.a[r][c] = m.m[r][c];
  h.a[3][3] = 1.0L;
  return h;
}

Homogeneous operator*(const Homogeneous& x, const Homogeneous& y) {
  Homogeneous p;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) p.a[i][j] += x.a[i][k] * y.a[k][j];
  return p;
}

Homogeneous ReferencePow(const Homogeneous& h, double u) {
  Homogeneous root = h;
  long double halvings = 1.0L;
  for (int k = 0; k < 60 && Norm1(Add(root, Identity(), -1.0L)) > 0.25L; ++k) {
    root = Sqrt(root);
    halvings *= 2.0L;
  }
  // The root to the power halvings is h, so log h is halvings times the root's logarithm. After
  // three roots, u = 0.5 gives the factor 4.
  return Exp(Add(Homogeneous{}, LogNearIdentity(root), static_cast<long double>(u) * halvings));
}

Matrix3 MatrixFromElements(std::initializer_list<float> elements) {
  Matrix3 m;
  int k = 0;
  for (const float e : elements) {
    m.m[k / 3][k % 3] = e;
    ++k;
  }
  return m;
}

// Errors are absolute for entries up to 1 in size and relative above: 2e-6 off an exact 4 counts
// as 5e-7.
double MaxRelativeError(const Matrix3& m, const Homogeneous& h) {
  double worst = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      const long double exact = h.a[r][c];
      const long double error = std::fabs(m.m[r][c] - exact) / std::max(1.0L, std::fabs(exact));
      // std::max would drop a NaN in second place, so it is turned into infinity.
      worst = std::max(
          worst, std::isnan(static_cast<double>(error)) ? INFINITY : static_cast<double>(error));
    }
  return worst;
}

double MaxRelativeError(const Matrix3& m, const Matrix3& expected) {
  return MaxRelativeError(m, ToHomogeneous(expected));
}
