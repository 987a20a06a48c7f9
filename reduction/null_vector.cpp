#include "reduction/null_vector.h"

#include <cmath>

#include "complex/magnitude_tests.h"
#include "reduction/testing.h"

// The Golub-Reinsch singular value decomposition with the Hermitian products of a unitary
// decomposition: a complex-orthogonal one cannot reduce the isotropic columns (x.x = 0) of a
// rotation block. On a block whose entries all have imaginary part 0 every operation is the
// real method's own, bit for bit.

namespace {

// Constants of the method.
constexpr int kMaxPasses = 30;   // QR passes per diagonal entry
constexpr double kTiny = 1e-12;  // the second rotation's guard and the pivot's floor
const Complex kZero(0.0, 0.0);
const Complex kOne(1.0, 0.0);
const Complex kTwo(2.0, 0.0);

// The split test |x| + A = A, the sum rounded to double and compared exactly; a NaN operand
// counts as equal (|x| and A are never infinities of opposite signs, so a NaN sum means one).
bool Negligible(double magnitude, double A) {
  return EqualOrNaN(magnitude + A, A);
}

// The split test for a fixed A without the square root where it can: A + |z| rounds back to
// A exactly when |z| is below half a unit in the last place above A (a tie aside), so the
// squared magnitude decides clear of that bound and Abs decides near it.
class NegligibleAgainst {
 public:
  explicit NegligibleAgainst(double A) : A_(A), halfUlp_((std::nextafter(A, INFINITY) - A) * 0.5) {}
  bool operator()(const Complex& z) const {
    const int order = SquaredOrderTo(z, halfUlp_);
    if (order != 0) return order < 0;
    return Negligible(Abs(z), A_);
  }

 private:
  double A_;
  double halfUlp_;
};

// im(z) != 0, where a NaN imaginary part counts as 0.
bool HasImaginaryPart(const Complex& z) {
  return !EqualOrNaN(z.im, 0.0);
}

// conj'(z) flips the imaginary part only when it is nonzero; otherwise z is unchanged,
// so that +0, -0 and NaN imaginary parts keep their bits.
Complex ConjPrime(const Complex& z) {
  return HasImaginaryPart(z) ? Complex(z.re, -z.im) : z;
}

// g != 0: either part nonzero, a NaN part counting as 0.
bool NonZero(const Complex& z) {
  return !EqualOrNaN(z.re, 0.0) || !EqualOrNaN(z.im, 0.0);
}

// Division of a Complex by the real column or row scale, on both parts separately.
Complex DivideByReal(const Complex& z, double scale) {
  return {z.re / scale, z.im / scale};
}

// Steps 3.2 and 6.2 of Phase 1: the reflection's g and h for the pivot f and the sum of
// squares s. A real pivot takes the real method's formulas; a pivot with an imaginary part
// gives g the phase of f, so that the reflection I + w w^H / h is unitary.
void ReflectionPivot(const Complex& f, const Complex& s, Complex& g, Complex& h) {
  if (!HasImaginaryPart(f)) {
    g = -AlignSign(Sqrt(s), f);
    h = f * g - s;
    return;
  }
  const double sigma = std::sqrt(s.re);
  const double magnitude = Abs(f);
  const double t = sigma / magnitude;
  g = Complex(-(t * f.re), -(t * f.im));
  h = Complex(-(s.re + sigma * magnitude), 0.0);
}

// The unit-modulus factor conj(z)/|z| that makes z real, and |z| + 0i left in z.
Complex TakePhase(Complex& z) {
  const double a = Abs(z);
  const Complex phase(z.re / a, -(z.im / a));
  z = Complex(a, 0.0);
  return phase;
}

}  // namespace

Complex AlignSign(const Complex& a, const Complex& b) {
  // A NaN product fails the test and selects -a.
  if (a.re * b.re + a.im * b.im >= 0.0) return a;
  return -a;
}

Complex ComplexHypot(const Complex& a, const Complex& b) {
  const double re = (a.re * a.re - a.im * a.im) + (b.re * b.re - b.im * b.im);
  const double im = (2.0 * a.re) * a.im + (2.0 * b.re) * b.im;
  // A finite, non-negative sum with a zero imaginary part - always so for real operands
  // whose squares stay finite - is the one Sqrt answers with the real root and im itself,
  // signed zero included; taken here without the call. Everything else, NaN and infinite
  // sums among it, goes through Sqrt, which decides its NaN parts itself.
  if (im == 0.0 && re >= 0.0 && std::isfinite(re)) return {std::sqrt(re), im};
  return Sqrt(Complex(re, im));
}

void ComplexSvd(ComplexMatrix4& B, int m, Complex d[4], ComplexMatrix4& V) {
  Complex e[4];
  Complex g = kZero, s = kZero, f = kZero, h = kZero;
  double scale = 0.0;
  double A = 0.0;

  // Phase 1: Householder bidiagonalisation, with Hermitian products.
  for (int i = 0; i < m; ++i) {
    const int l = i + 1;
    e[i] = Complex(scale, 0.0) * g;
    g = kZero;
    s = kZero;
    scale = 0.0;
    for (int k = i; k < m; ++k) scale += Abs(B(k, i));
    if (!EqualOrNaN(scale, 0.0)) {
      for (int k = i; k < m; ++k) {
        B(k, i) = DivideByReal(B(k, i), scale);
        s = s + ConjPrime(B(k, i)) * B(k, i);
      }
      f = B(i, i);
      ReflectionPivot(f, s, g, h);
      B(i, i) = f - g;
      for (int j = l; j < m; ++j) {
        s = kZero;
        for (int k = i; k < m; ++k) s = s + ConjPrime(B(k, i)) * B(k, j);
        f = s / h;
        for (int k = i; k < m; ++k) B(k, j) = B(k, j) + f * B(k, i);
      }
    }
    d[i] = Complex(scale, 0.0) * g;
    g = kZero;
    s = kZero;
    scale = 0.0;
    if (i < m - 1) {
      for (int k = l; k < m; ++k) scale += Abs(B(i, k));
      if (!EqualOrNaN(scale, 0.0)) {
        for (int k = l; k < m; ++k) {
          B(i, k) = DivideByReal(B(i, k), scale);
          s = s + ConjPrime(B(i, k)) * B(i, k);
        }
        f = B(i, l);
        ReflectionPivot(f, s, g, h);
        B(i, l) = f - g;
        for (int k = l; k < m; ++k) e[k] = B(i, k) / h;
        for (int j = l; j < m; ++j) {
          s = kZero;
          for (int k = l; k < m; ++k) s = s + B(j, k) * ConjPrime(B(i, k));
          for (int k = l; k < m; ++k) B(j, k) = B(j, k) + s * e[k];
        }
        for (int k = l; k < m; ++k) B(i, k) = scale * B(i, k);
      }
    }
    const double bound = Abs(d[i]) + Abs(e[i]);
    if (IsAbove(bound, A)) A = bound;
  }

  // Phase 2: accumulation of the right-hand transformations (conjugated in the first step).
  V.SetIdentity(1);
  int l = m;
  for (int i = m - 1; i >= 0; --i) {
    if (i < m - 1) {
      if (NonZero(g)) {
        for (int j = l; j < m; ++j) V(j, i) = (ConjPrime(B(i, j)) / ConjPrime(B(i, l))) / g;
        for (int j = l; j < m; ++j) {
          s = kZero;
          for (int k = l; k < m; ++k) s = s + B(i, k) * V(k, j);
          for (int k = l; k < m; ++k) V(k, j) = V(k, j) + s * V(k, i);
        }
      }
      for (int j = l; j < m; ++j) {
        V(j, i) = kZero;
        V(i, j) = kZero;
      }
    }
    V(i, i) = kOne;
    g = e[i];
    l = i;
  }

  // Make the bidiagonal real by unit-modulus factors on the columns of V (for e) and
  // on the left-hand side (for d), so that Phase 3 runs real rotations.
  for (int i = 0; i < m; ++i) {
    if (i >= 1 && HasImaginaryPart(e[i])) {
      const Complex q = TakePhase(e[i]);
      d[i] = d[i] * q;
      for (int r = 0; r < m; ++r) V(r, i) = V(r, i) * q;
    }
    if (HasImaginaryPart(d[i])) {
      const Complex p = TakePhase(d[i]);
      if (i < m - 1) e[i + 1] = p * e[i + 1];
    }
  }

  // Phase 3: diagonalisation by implicit-shift QR steps.
  const NegligibleAgainst negligible(A);
  for (int k = m - 1; k >= 0; --k) {
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      // Step 1: split test. At l = 0 the first test always holds, since e(0) stays 0.
      bool flag = true;
      int lo = k;
      for (; lo >= 0; --lo) {
        if (lo == 0 || negligible(e[lo])) {
          flag = false;
          break;
        }
        if (negligible(d[lo - 1])) break;
      }
      // Step 2: d(lo - 1) is negligible; cancel e(lo).
      if (flag) {
        Complex c = kZero;
        s = kOne;
        for (int i = lo; i <= k; ++i) {
          f = s * e[i];
          e[i] = c * e[i];
          if (negligible(f)) break;
          g = d[i];
          h = ComplexHypot(f, g);
          d[i] = h;
          h = kOne / h;
          c = g * h;
          s = (-f) * h;
        }
      }
      // Step 3: convergence.
      Complex z = d[k];
      if (lo == k) break;
      // Step 4: shift from the trailing 2x2 minor.
      Complex x = d[lo];
      Complex y = d[k - 1];
      g = e[k - 1];
      h = e[k];
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / ((kTwo * h) * y);
      g = ComplexHypot(f, kOne);
      f = ((x - z) * (x + z) + h * (y / (f + AlignSign(g, f)) - h)) / x;
      // Step 5: QR sweep.
      Complex c = kOne;
      s = kOne;
      for (int j = lo; j <= k - 1; ++j) {
        const int i = j + 1;
        g = e[i];
        y = d[i];
        h = s * g;
        g = c * g;
        z = ComplexHypot(f, h);
        e[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y = y * c;
        for (int r = 0; r < m; ++r) {
          const Complex p = V(r, j);
          const Complex q = V(r, i);
          V(r, j) = p * c + q * s;
          V(r, i) = q * c - p * s;
        }
        z = ComplexHypot(f, h);
        d[j] = z;
        if (MagnitudeAbove(z, kTiny)) {
          z = kOne / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
      }
      e[lo] = kZero;
      e[k] = f;
      d[k] = x;
    }
  }
}

void NullVector(ComplexMatrix4& B, int m, int& pivot, Complex v[4]) {
  Complex d[4];
  ComplexMatrix4 V{ComplexMatrix4::Zeros{}};  // ComplexSvd starts V from the identity
  ComplexSvd(B, m, d, V);

  // Phase 4, step 1: the smallest |d|; a strictly smaller or a NaN magnitude replaces it,
  // so that of equal minima the lowest index wins.
  int idx = 0;
  for (int i = 1; i < m; ++i)
    if (MagnitudeLess(d[i], d[idx])) idx = i;

  // Steps 2 and 3: the column, and its first component of strictly largest magnitude.
  for (int i = 0; i < m; ++i) v[i] = V(i, idx);
  int pos = 0;
  Complex ref = kZero;
  for (int i = 0; i < m; ++i) {
    if (MagnitudeGreater(v[i], ref)) {  // a NaN magnitude is never chosen
      ref = v[i];
      pos = i;
    }
  }

  // Step 4: normalise so that v(pos) = 1, or fall back to the unit vector.
  if (MagnitudeBelow(ref, kTiny)) {
    for (int i = 0; i < m; ++i) v[i] = i == pos ? kOne : kZero;
  } else {
    for (int i = 0; i < m; ++i) v[i] = v[i] / ref;
  }
  pivot = pos;
}
