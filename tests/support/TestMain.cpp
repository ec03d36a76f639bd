// main() of every test program: one headless platform for the whole process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/State.h"
#include "platform/PictureFiles.h"
#include "support/Headless.h"

namespace {

plat::HeadlessPlatform* gPlatform = nullptr;
std::filesystem::path gFolder;

// Each test starts on a fresh platform and an empty program folder.
class FreshPlatform : public ::testing::EmptyTestEventListener {
  // Resets the shared platform, deletes everything inside the test folder but keeps the folder,
  // ignores errors, and points Program.ProgramFolder at the folder again.
  void OnTestStart(const ::testing::TestInfo&) override {
    HP().Reset();
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(gFolder, ec)) std::filesystem::remove_all(entry, ec);
    HP().SetProgramFolder(gFolder.string());
    Program.ProgramFolder = HP().ProgramFolder();
  }
};

}  // namespace

plat::HeadlessPlatform& HP() { return *gPlatform; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string tmpl = (std::filesystem::temp_directory_path() / "tarvelo-test-XXXXXX").string();
  // mkdtemp replaces XXXXXX in place and creates the folder; if it fails, the program exits with 2
  // before any test runs.
  if (::mkdtemp(tmpl.data()) == nullptr) return 2;
  gFolder = tmpl;

  // Static, so the platform outlives every test and stays at the address HP() returns.
  static plat::HeadlessPlatform platform;
  gPlatform = &platform;
  plat::SetPlatform(&platform);
  platform.SetPictureReader(plat::LoadPictureFile);
  platform.SetProgramFolder(gFolder.string());
  Program.ProgramFolder = platform.ProgramFolder();
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPlatform);

  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  // The folder is removed after all tests, and the test result is returned unchanged.
  std::filesystem::remove_all(gFolder, ec);
  return rc;
}
