#pragma once

#include <new>

#include "hostapi/class_desc.h"

// The descriptor of one controller class: constants, and creation of new instances.
template <class Controller>
class TransformClassDesc : public ClassDesc {
 public:
  int IsPublic() override { return 1; }
  Animatable* Create(int loading) override { return new (std::nothrow) Controller(loading); }
  int BeginCreate(void*) override { return 0; }
  int EndCreate(void*) override { return 0; }
  const char* ClassName() override { return Controller::kClassName; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return Controller::kClassID; }
  const char* Category() override { return category_; }
  int OkToCreate(void*) override { return 1; }
  int HasClassParams() override { return 0; }
  void EditClassParams(void*) override {}
  void EndEditClassParams(void*) override {}
  int ToolCount() override { return 0; }
  void* ToolAt(int) override { return nullptr; }
  int Reserved(int) override { return 0; }

 private:
  char category_[8] = {};  // both classes are listed under the empty category
};
