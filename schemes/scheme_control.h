#pragma once

#include <new>

#include "controller/matrix_key_control.h"
#include "schemes/segment_table.h"

// What both interpolation schemes share: their class identity, their creation and the
// per-key table they keep beside the keys. Scheme is the derived class, which names itself
// with kClassName and kClassID.
template <class Scheme>
class SchemeControl : public MatrixKeyControl {
 public:
  explicit SchemeControl(int loading) : MatrixKeyControl(loading) {}
  ~SchemeControl() override { segments.Free(); }

  void ClassDisplayName(CStr& name) override { name = Scheme::kClassName; }
  Class_ID ClassID() override { return Scheme::kClassID; }

  MatrixKeyControl* NewOfSameClass(int loading) override {
    return new (std::nothrow) Scheme(loading);
  }
  int CopySegments(MatrixKeyControl* target, MatrixKeyControl* source) override {
    auto* to = dynamic_cast<Scheme*>(target);
    auto* from = dynamic_cast<Scheme*>(source);
    if (!to || !from) return -1;
    SchemeControl& base = *to;  // the override is protected in Scheme; dispatch through here
    return base.CopySchemeTables(*from);
  }
  int InsertSegment(int index) override { return InsertSegmentEntry(segments, index); }
  int DeleteSegment(int index) override { return DeleteSegmentEntry(segments, index); }

  // One entry per key, index-aligned with the key table; what it holds is the scheme's.
  SegmentTable segments;

 protected:
  // Copies the per-key tables of a controller of the same class; the count copied, or -1.
  virtual int CopySchemeTables(const Scheme& from) { return segments.CopyFrom(from.segments); }
};
