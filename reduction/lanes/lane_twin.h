#pragma once

// Two vectors of the instruction set's width taken as one of twice as many lanes: every
// operation is made on both halves, two independent chains for the core to overlap. The lane
// reduction's long chains of divisions and square roots (each QR step waits on the last) keep
// one vector's worth of lanes from filling the core; a second, independent group does.

#include <type_traits>
#include <utility>

namespace lanes {
inline namespace XF_LANES_ISA {

template <class V>
struct Twin {
  using Element = std::remove_cvref_t<decltype(std::declval<V&>()[0])>;
  static constexpr int kHalf = int(sizeof(V) / sizeof(Element));

  V lo;
  V hi;

  Element& operator[](int i) { return reinterpret_cast<Element*>(this)[i]; }
  Element operator[](int i) const { return reinterpret_cast<const Element*>(this)[i]; }
};

template <class T>
struct IsTwin : std::false_type {};
template <class V>
struct IsTwin<Twin<V>> : std::true_type {};

#define XF_TWIN_BINARY(op)                                                       \
  template <class V>                                                             \
  auto operator op(const Twin<V>& a, const Twin<V>& b) {                         \
    return Twin<decltype(a.lo op b.lo)>{a.lo op b.lo, a.hi op b.hi};             \
  }                                                                              \
  template <class V, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>> \
  auto operator op(const Twin<V>& a, S s) {                                      \
    return Twin<decltype(a.lo op s)>{a.lo op s, a.hi op s};                      \
  }                                                                              \
  template <class V, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>> \
  auto operator op(S s, const Twin<V>& a) {                                      \
    return Twin<decltype(s op a.lo)>{s op a.lo, s op a.hi};                      \
  }

XF_TWIN_BINARY(+)
XF_TWIN_BINARY(-)
XF_TWIN_BINARY(*)
XF_TWIN_BINARY(/)
XF_TWIN_BINARY(&)
XF_TWIN_BINARY(|)
XF_TWIN_BINARY(^)
XF_TWIN_BINARY(<)
XF_TWIN_BINARY(<=)
XF_TWIN_BINARY(>)
XF_TWIN_BINARY(>=)
XF_TWIN_BINARY(==)
XF_TWIN_BINARY(!=)
#undef XF_TWIN_BINARY

template <class V>
Twin<V> operator-(const Twin<V>& a) {
  return {-a.lo, -a.hi};
}
template <class V>
Twin<V> operator~(const Twin<V>& a) {
  return {~a.lo, ~a.hi};
}

#define XF_TWIN_COMPOUND(op)                        \
  template <class V, class B>                       \
  Twin<V>& operator op##=(Twin<V>& a, const B& b) { \
    return a = a op b;                              \
  }

XF_TWIN_COMPOUND(+)
XF_TWIN_COMPOUND(-)
XF_TWIN_COMPOUND(&)
XF_TWIN_COMPOUND(|)
#undef XF_TWIN_COMPOUND

}  // namespace XF_LANES_ISA
}  // namespace lanes
