// Where the records go: beside a portable program, or in the user's data folder for
// an installed copy whose folder the user may not write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/State.h"
#include "core/GameData.h"
#include "core/Settings.h"
#include "platform/SettingsFolder.h"
#include "support/Headless.h"

namespace {

TEST(SettingsFolderTest, PortableStaysBesideAnInstalledCopyGoesToTheDataFolder) {
  struct Case {
    bool writable;
    const char* xdg;
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {true, "/x/data", "/home/u", ""},
      {false, "/x/data", "/home/u", "/x/data/tarvelo/"},
      {false, "/x/data/", "/home/u", "/x/data/tarvelo/"},
      {false, nullptr, "/home/u", "/home/u/.local/share/tarvelo/"},
      {false, "", "/home/u", "/home/u/.local/share/tarvelo/"},
      {false, "relative/data", "/home/u", "/home/u/.local/share/tarvelo/"},   // only an absolute path counts
      {false, nullptr, nullptr, ""},                                            // nowhere else: beside the program
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::SettingsFolderFor(c.writable, c.xdg, c.home), c.folder)
        << c.writable << " " << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

// The headless platform as an installed copy would be: its records kept elsewhere.
class InstalledPlatform : public plat::HeadlessPlatform {
 public:
  std::string SettingsFolder() override { return folder; }
  std::string folder;
};

TEST(SettingsFolderTest, RecordsAreReadAndWrittenWhereThePlatformKeepsThem) {
  InstalledPlatform installed;
  const std::string data = HP().ProgramFolder() + "data/";
  std::filesystem::create_directories(data);
  installed.folder = data;
  installed.SetProgramFolder(HP().ProgramFolder());
  plat::SetPlatform(&installed);

  ResetAllState();
  Program.ProgramFolder = HP().ProgramFolder();
  InitGameData();
  LoadSettings();   // first run: the two boxes, answered OK
  User.Purse = 4321;
  SaveSettings();
  plat::SetPlatform(&HP());

  EXPECT_FALSE(std::filesystem::exists(Program.ProgramFolder + "TAV.ini"));
  std::ifstream in(data + "TAV.ini", std::ios::binary);
  std::string line;
  for (int i = 0; i < 19 && std::getline(in, line); ++i) {
  }
  EXPECT_EQ(line, " 4321 \r");
}

}  // namespace
