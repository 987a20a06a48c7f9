#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/module_loader.h"

// Where the build put the module and the host library; ctest passes the build directory.
namespace built {

inline std::string BuildDir() {
  const char* dir = std::getenv("XF_BUILD_DIR");
  return dir ? dir : "";
}

inline std::string ModulePath() {
  return BuildDir() + "/lib/transform_controllers.so";
}

inline std::string HostLibraryPath() {
  return BuildDir() + "/lib/libxfhostcore.so";
}

}  // namespace built

// Each test gets the module opened through the host's loader.
class BuiltModule : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(built::BuildDir().empty()) << "XF_BUILD_DIR is not set";
    std::string error;
    library = ModuleLibrary::Open(built::ModulePath(), error);
    ASSERT_NE(library, nullptr) << error;
  }

  std::unique_ptr<ModuleLibrary> library;
};
