#pragma once

#include <cmath>

// The engine's complex number. Its own type rather than std::complex: the engine's results
// are defined operation by operation (textbook products, Smith's division with NaN for a
// zero divisor), and the standard operators follow other rules for NaN, infinities and
// zero divisors.
struct Complex {
  double re = 0.0;
  double im = 0.0;

  constexpr Complex() = default;
  constexpr Complex(double r, double i = 0.0) : re(r), im(i) {}

  Complex& operator+=(const Complex& b) {
    re += b.re;
    im += b.im;
    return *this;
  }
  Complex& operator-=(const Complex& b) {
    re -= b.re;
    im -= b.im;
    return *this;
  }
  Complex& operator*=(const Complex& b);
  Complex& operator/=(const Complex& b);
};

inline Complex operator+(const Complex& a, const Complex& b) { return {a.re + b.re, a.im + b.im}; }
inline Complex operator-(const Complex& a, const Complex& b) { return {a.re - b.re, a.im - b.im}; }
inline Complex operator-(const Complex& a) { return {-a.re, -a.im}; }

// Textbook product: (a.re b.re - a.im b.im) + (a.re b.im + a.im b.re) i.
inline Complex operator*(const Complex& a, const Complex& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Complex operator*(const Complex& a, double s) { return {a.re * s, a.im * s}; }
inline Complex operator*(double s, const Complex& a) { return {s * a.re, s * a.im}; }

// Smith's division. A divisor that is zero or has a NaN part gives NaN in both parts.
Complex operator/(const Complex& a, const Complex& b);

inline Complex& Complex::operator*=(const Complex& b) { return *this = *this * b; }
inline Complex& Complex::operator/=(const Complex& b) { return *this = *this / b; }

// Magnitude without intermediate overflow or underflow.
inline double Abs(const Complex& z) { return std::hypot(z.re, z.im); }
// Principal logarithm: ln|z| + i atan2(im, re), the argument in (-pi, pi].
Complex Log(const Complex& z);
// e^re (cos im + i sin im).
Complex Exp(const Complex& z);
// Principal square root.
Complex Sqrt(const Complex& z);
