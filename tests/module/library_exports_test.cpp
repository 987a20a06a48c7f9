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
  for (int index : {2, 3, -1, INT_MAX, INT_MIN})
    EXPECT_EQ(library->ClassDescAt(index), nullptr) << "index " << index;
}

}  // namespace
