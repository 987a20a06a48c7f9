#include <dlfcn.h>

#include <fstream>

#include "host/platform_counters.h"
#include "module/built_module.h"

namespace {

// Whether the process has the module mapped already (its one-time flag then is set).
bool AlreadyMapped(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

TEST(ModuleLoading, EntryPointInitialisesTheControlsOnceOverSeveralCalls) {
  ASSERT_FALSE(built::BuildDir().empty()) << "XF_BUILD_DIR is not set";
  const std::string path = built::ModulePath();
  // The module calls the same host library as this test, so the counters are shared.
  const int expectedInits = AlreadyMapped(path) ? 0 : 1;
  const int customBefore = CustomControlInitCount();
  const int commonBefore = CommonControlInitCount();

  std::string error;
  const auto first = ModuleLibrary::Open(path, error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(CustomControlInitCount() - customBefore, expectedInits);
  EXPECT_EQ(CommonControlInitCount() - commonBefore, expectedInits);

  const auto second = ModuleLibrary::Open(path, error);  // the same image, entered again
  ASSERT_NE(second, nullptr) << error;
  for (unsigned long reason : {0ul, 1ul, 2ul, 3ul, 99ul})
    EXPECT_EQ(first->CallEntry(reason), 1) << "reason " << reason;
  EXPECT_EQ(CustomControlInitCount() - customBefore, expectedInits);
  EXPECT_EQ(CommonControlInitCount() - commonBefore, expectedInits);
}

TEST(ModuleLoading, MissingFileGivesAnErrorNamingIt) {
  const std::string path = ::testing::TempDir() + "no_such_module.so";
  std::string error;
  EXPECT_EQ(ModuleLibrary::Open(path, error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(ModuleLoading, FileThatIsNoLibraryGivesAnErrorNamingIt) {
  const std::string path = ::testing::TempDir() + "plain_text_module.so";
  std::ofstream(path) << "this is not a shared library\n";
  std::string error;
  EXPECT_EQ(ModuleLibrary::Open(path, error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(ModuleLoading, LibraryWithoutTheExportsNamesTheMissingSymbol) {
  ASSERT_FALSE(built::BuildDir().empty()) << "XF_BUILD_DIR is not set";
  const std::string path = built::HostLibraryPath();
  std::string error;
  EXPECT_EQ(ModuleLibrary::Open(path, error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  // The host library has none of the module's symbols; the error names the first one sought.
  bool namesAnExport = false;
  for (const char* symbol :
       {"DllMain", "LibDescription", "LibNumberClasses", "LibClassDesc", "LibVersion"})
    namesAnExport |= error.find(symbol) != std::string::npos;
  EXPECT_TRUE(namesAnExport) << error;
}

}  // namespace
