// Where the records go: beside a portable program, or in the user's data folder for
// an installed copy whose folder the user may not write.
#include <gtest/gtest.h>

#include <cstdlib>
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

// A writable program folder is a portable copy, unless the installation marked it:
// then even its owner (root running the installed game) keeps his records in his
// data folder.
TEST(SettingsFolderTest, TheInstalledMarkSendsTheRecordsToTheDataFolderEvenWhenWritable) {
  const std::string program = HP().ProgramFolder();
  const std::string data = program + "home-data";
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string savedValue = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);

  EXPECT_EQ(plat::ChooseSettingsFolder(program), "");
  std::ofstream(program + plat::kInstalledMark) << "installed\n";
  EXPECT_EQ(plat::ChooseSettingsFolder(program), data + "/tarvelo/");
  EXPECT_TRUE(std::filesystem::is_directory(data + "/tarvelo"));

  if (saved) {
    ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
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
