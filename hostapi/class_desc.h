#pragma once

#include "hostapi/animatable.h"
#include "hostapi/class_id.h"

// What a module tells the host about one of its classes. The operations come in the host's
// order; the ones without a role in this host answer with constants.
class HOST_API ClassDesc {
 public:
  virtual ~ClassDesc();
  virtual int IsPublic() = 0;
  // A new instance, or null when memory runs out; `loading` is nonzero when the host
  // creates it to load it from a scene file.
  virtual Animatable* Create(int loading) = 0;
  virtual int BeginCreate(void* session) = 0;
  virtual int EndCreate(void* session) = 0;
  virtual const char* ClassName() = 0;
  virtual SClass_ID SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual const char* Category() = 0;
  virtual int OkToCreate(void* session) = 0;
  virtual int HasClassParams() = 0;
  virtual void EditClassParams(void* window) = 0;
  virtual void EndEditClassParams(void* window) = 0;
  virtual int ToolCount() = 0;
  virtual void* ToolAt(int index) = 0;
  virtual int Reserved(int what) = 0;
};
