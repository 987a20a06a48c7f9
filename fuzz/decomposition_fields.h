#pragma once

// PowerDecomposition compared field by field, by the bytes of each field and never of the
// struct, whose padding holds whatever was there before: for the checks that the batch
// decomposition gives the one-matrix path's bits.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/power_decomposition.h"

// A new member must get its place in DecompositionFields below; the size is the guard.
static_assert(sizeof(PowerDecomposition) == 1088,
              "PowerDecomposition changed: list its new fields in DecompositionFields");

namespace decomposition_fields {

struct Field {
  std::string name;
  std::size_t offset;
  std::size_t size;
  enum Kind { kDouble, kInt, kBool, kWord } kind;
};

class FieldList {
 public:
  explicit FieldList(const PowerDecomposition& d) : base_(reinterpret_cast<const char*>(&d)) {}

  void Add(std::string name, const double& x) {
    Put(std::move(name), &x, sizeof x, Field::kDouble);
  }
  void Add(std::string name, const int& x) { Put(std::move(name), &x, sizeof x, Field::kInt); }
  void Add(std::string name, const bool& x) { Put(std::move(name), &x, sizeof x, Field::kBool); }
  void Add(std::string name, const uint32_t& x) {
    Put(std::move(name), &x, sizeof x, Field::kWord);
  }
  void Add(std::string name, const PowerMode& x) {
    Put(std::move(name), &x, sizeof x, Field::kInt);
  }
  void Add(const std::string& name, const Complex& z) {
    Add(name + ".re", z.re);
    Add(name + ".im", z.im);
  }
  void Add(const std::string& name, const ComplexMatrix4& m) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        Add(name + "(" + std::to_string(r) + "," + std::to_string(c) + ")", m(r, c));
  }
  template <class T, std::size_t N>
  void Add(const std::string& name, const T (&array)[N]) {
    for (std::size_t k = 0; k < N; ++k) Add(name + "[" + std::to_string(k) + "]", array[k]);
  }

  std::vector<Field> Take() { return std::move(fields_); }

 private:
  void Put(std::string name, const void* at, std::size_t size, Field::Kind kind) {
    const auto offset = static_cast<std::size_t>(static_cast<const char*>(at) - base_);
    fields_.push_back({std::move(name), offset, size, kind});
  }

  const char* base_;
  std::vector<Field> fields_;
};

// Every field of a decomposition, in declaration order, each by its full name.
inline std::vector<Field> ListFields() {
  const PowerDecomposition d;
  FieldList f(d);
  f.Add("T", d.T);
  f.Add("P", d.P);
  f.Add("Pinv", d.Pinv);
  f.Add("mode", d.mode);
  f.Add("imagZero", d.imagZero);
  f.Add("linkScale.at", d.linkScale.at);
  f.Add("pair.coupled", d.pair.coupled);
  f.Add("pair.coupling", d.pair.coupling);
  f.Add("pair.coupleLambda", d.pair.coupleLambda);
  f.Add("pair.negIndex", d.pair.negIndex);
  f.Add("plane.valid", d.plane.valid);
  f.Add("plane.i", d.plane.i);
  f.Add("plane.j", d.plane.j);
  f.Add("plane.gamma", d.plane.gamma);
  f.Add("plane.rho", d.plane.rho);
  f.Add("plane.sigma", d.plane.sigma);
  f.Add("nearPlane.valid", d.nearPlane.valid);
  f.Add("nearPlane.seenAsNoise", d.nearPlane.seenAsNoise);
  f.Add("nearPlane.i", d.nearPlane.i);
  f.Add("nearPlane.z", d.nearPlane.z);
  f.Add("nearPlane.kappa", d.nearPlane.kappa);
  f.Add("nearPlane.kappaR", d.nearPlane.kappaR);
  f.Add("nearPlane.e1", d.nearPlane.e1);
  f.Add("nearPlane.e2", d.nearPlane.e2);
  f.Add("nearPlane.f1", d.nearPlane.f1);
  f.Add("nearPlane.f2", d.nearPlane.f2);
  f.Add("translationScale", d.translationScale);
  f.Add("flags", d.flags);
  return f.Take();
}

inline const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = ListFields();
  return fields;
}

inline const char* At(const PowerDecomposition& d, const Field& f) {
  return reinterpret_cast<const char*>(&d) + f.offset;
}

// The field's value and its bits, e.g. "-0 (0x8000000000000000)".
inline std::string Show(const PowerDecomposition& d, const Field& f) {
  char text[64];
  const char* at = At(d, f);
  switch (f.kind) {
    case Field::kDouble: {
      double x;
      uint64_t bits;
      std::memcpy(&x, at, sizeof x);
      std::memcpy(&bits, at, sizeof bits);
      std::snprintf(text, sizeof text, "%.17g (0x%016llx)", x,
                    static_cast<unsigned long long>(bits));
      break;
    }
    case Field::kBool:
      std::snprintf(text, sizeof text, "byte 0x%02x", static_cast<unsigned>(uint8_t(*at)));
      break;
    default: {
      uint32_t word;
      std::memcpy(&word, at, sizeof word);
      std::snprintf(text, sizeof text, "%d (0x%08x)", static_cast<int>(word), word);
    }
  }
  return text;
}

// The first field whose bytes differ, or nullptr when every field is the same bits.
inline const Field* FirstDifference(const PowerDecomposition& a, const PowerDecomposition& b) {
  for (const Field& f : Fields())
    if (std::memcmp(At(a, f), At(b, f), f.size) != 0) return &f;
  return nullptr;
}

// d with every double a signalling NaN, which arithmetic never returns: as the stale content
// of a reused buffer, it shows a field that a decomposition leaves unwritten.
inline PowerDecomposition WithDoublesPoisoned(PowerDecomposition d) {
  const uint64_t poison = 0x7ff0deadbeef0001ull;
  for (const Field& f : Fields())
    if (f.kind == Field::kDouble) std::memcpy(reinterpret_cast<char*>(&d) + f.offset, &poison, 8);
  return d;
}

// "" when a and b are the same bits field by field; else the first differing field with
// both values, a's under aName and b's under bName.
inline std::string Difference(const PowerDecomposition& a, const char* aName,
                              const PowerDecomposition& b, const char* bName) {
  const Field* f = FirstDifference(a, b);
  if (f == nullptr) return "";
  return "field " + f->name + ": " + aName + " " + Show(a, *f) + ", " + bName + " " + Show(b, *f);
}

}  // namespace decomposition_fields
