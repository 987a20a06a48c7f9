/*
 * Checks what a module reports through the host's ModuleLibrary: description, version, class
 * descriptors and the optional batch preparation. The LibraryExports cases use the library that
 * the fixture opens for each test. The last case opens a second, older module itself and expects
 * it to load with the optional part absent.
 */
#include <climits>

#include "module/built_module.h"

namespace {

using LibraryExports = BuiltModule;

TEST_F(LibraryExports, DescribeTheLibrary) {
  EXPECT_STREQ(library->Description(), "Generic Affine Matrix oriented Transform Controllers");
  EXPECT_EQ(library->NumberClasses(), 2);
  EXPECT_EQ(library->Version(), 0x09C40500ul);
}

TEST_F(LibraryExports, HandOutTwoDistinctDescriptorsAndNothingBeyond) {
  ClassDesc* linear = library->ClassDescAt(0);
  ClassDesc* smooth = library->ClassDescAt(1);
  ASSERT_NE(linear, nullptr);
  ASSERT_NE(smooth, nullptr);
  EXPECT_NE(linear, smooth);
  EXPECT_EQ(library->ClassDescAt(0), linear) << "the descriptors are singletons";
  EXPECT_EQ(library->ClassDescAt(1), smooth);
  // Classes 0 and 1 exist, so 2 is the first index past the end; the negative and extreme values
  // catch a bound tested on one side only.
  for (int index : {2, 3, -1, INT_MAX, INT_MIN})
    EXPECT_EQ(library->ClassDescAt(index), nullptr) << "index " << index;
}

// The optional preparation of many evaluations: a call without controllers does nothing, and
// a controller of no class of the module is left alone.
TEST_F(LibraryExports, PrepareEvaluationsTogether) {
  ASSERT_TRUE(library->PreparesEvaluations());
  EXPECT_EQ(library->PrepareEvaluations(nullptr, nullptr, 0), 0u);
  Control other;
  // The same control appears twice, so the expected count of 0 also covers a duplicate.
  Control* controllers[] = {&other, &other};
  const TimeValue times[] = {0, 4800};
  EXPECT_EQ(library->PrepareEvaluations(controllers, times, 2), 0u);
}

TEST(OlderModule, LoadsWithoutTheOptionalExportsAndPreparesNothing) {
  ASSERT_FALSE(built::BuildDir().empty()) << "XF_BUILD_DIR is not set";
  std::string error;
  const auto older = ModuleLibrary::Open(built::BuildDir() + "/lib/xf_older_module.so", error);
  ASSERT_NE(older, nullptr) << error;
  EXPECT_FALSE(older->PreparesEvaluations());
  Control other;
  Control* controllers[] = {&other};
  const TimeValue times[] = {0};
  // Calling without asking PreparesEvaluations first must still return 0.
  EXPECT_EQ(older->PrepareEvaluations(controllers, times, 1), 0u);
}

}  // namespace
