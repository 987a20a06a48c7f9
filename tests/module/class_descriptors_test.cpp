/*
 * Checks both class descriptors of the loaded module against one table of expected identities,
 * then the controllers they create. The fixture opens the library before each test, and each test
 * walks the table, fetching descriptors by index. Controllers made by Create belong to the test,
 * which ends each one with DeleteThis.
 */
#include <cstdio>
#include <string>

#include "hostapi/control.h"
#include "module/built_module.h"

namespace {

struct ClassIdentity {
  int index;
  const char* name;
  Class_ID id;
};

// The index is the position passed to ClassDescAt, so the order of the rows is part of what is
// tested.
const ClassIdentity kClasses[] = {
    {0, "Linear Transform", Class_ID(0x0a562ca3, 0x6fca2bdf)},
    {1, "Smooth Transform", Class_ID(0x6d375c8d, 0x09150cd0)},
};

std::string Show(const Class_ID& id) {
  // The text takes 24 characters plus the terminator, so 32 bytes hold it without truncation.
  char text[32];
  std::snprintf(text, sizeof text, "(0x%08x, 0x%08x)", id.PartA(), id.PartB());
  return text;
}

using ClassDescriptors = BuiltModule;

TEST_F(ClassDescriptors, AnswerWithTheirClassIdentity) {
  for (const ClassIdentity& c : kClasses) {
    SCOPED_TRACE(c.name);
    ClassDesc* desc = library->ClassDescAt(c.index);
    ASSERT_NE(desc, nullptr);
    EXPECT_STREQ(desc->ClassName(), c.name);
    EXPECT_EQ(desc->ClassID(), c.id) << Show(desc->ClassID());
    EXPECT_EQ(desc->SuperClassID(), 0x9008u);
    // The category must be an empty string, not a null pointer.
    ASSERT_NE(desc->Category(), nullptr);
    EXPECT_STREQ(desc->Category(), "");
    EXPECT_EQ(desc->IsPublic(), 1);
  }
}

TEST_F(ClassDescriptors, AnswerTheHostOperationsWithConstants) {
  // Its address stands in for the host's pointers; a write through any of them would show up as a
  // nonzero value at the end.
  int session = 0;
  for (const ClassIdentity& c : kClasses) {
    SCOPED_TRACE(c.name);
    ClassDesc* desc = library->ClassDescAt(c.index);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->BeginCreate(&session), 0);
    EXPECT_EQ(desc->EndCreate(&session), 0);
    EXPECT_EQ(desc->OkToCreate(&session), 1);
    EXPECT_EQ(desc->HasClassParams(), 0);
    desc->EditClassParams(&session);
    desc->EndEditClassParams(&session);
    EXPECT_EQ(desc->ToolCount(), 0);
    EXPECT_EQ(desc->ToolAt(0), nullptr);
    EXPECT_EQ(desc->Reserved(0), 0);
    EXPECT_EQ(session, 0) << "the host's data is not touched";
    EXPECT_STREQ(desc->ClassName(), c.name) << "the descriptor holds no state to change";
  }
}

TEST_F(ClassDescriptors, CreateControllersThatReportTheirClass) {
  for (const ClassIdentity& c : kClasses) {
    // Both values of the loading flag must give a controller with the same identity.
    for (int loading : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (loading ? ", for loading" : ", fresh"));
      Animatable* created = library->ClassDescAt(c.index)->Create(loading);
      ASSERT_NE(created, nullptr);
      auto* control = dynamic_cast<Control*>(created);
      ASSERT_NE(control, nullptr) << "a transform controller is a host Control";
      CStr name;
      control->ClassDisplayName(name);
      EXPECT_EQ(name, c.name) << name.data();
      EXPECT_EQ(control->ClassID(), c.id) << Show(control->ClassID());
      EXPECT_EQ(control->SuperClassID(), 0x9008u);
      control->DeleteThis();
    }
  }
}

TEST_F(ClassDescriptors, EachCreateMakesANewControllerThatDeleteThisDestroys) {
  for (const ClassIdentity& c : kClasses) {
    SCOPED_TRACE(c.name);
    ClassDesc* desc = library->ClassDescAt(c.index);
    Animatable* first = desc->Create(0);
    Animatable* second = desc->Create(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both controllers are alive here, so different addresses prove separate objects.
    EXPECT_NE(first, second);

    // Only a run of the whole destructor chain takes the controller off the probe's list.
    ReferenceTarget probe;
    auto* control = dynamic_cast<Control*>(first);
    ASSERT_NE(control, nullptr);
    control->DependOn(&probe);
    // Without a confirmed count of 1, the 0 after DeleteThis would prove nothing.
    ASSERT_EQ(probe.DependentCount(), 1);
    first->DeleteThis();
    EXPECT_EQ(probe.DependentCount(), 0);
    second->DeleteThis();
  }
}

}  // namespace
