// TAV.ini when things go wrong around it: a program killed in the middle of a save,
// a folder the program may read but not write, and a records file that is a link.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FaultFixture.h"
#include "common/State.h"
#include "core/GameData.h"
#include "core/Settings.h"
#include "platform/SettingsFolder.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two records that differ in size as much as the file allows, so that a file cut
// anywhere or glued from both could never pass for either.
void RecordA() {
  User.Purse = 1111;
  User.PlayerName = "ＡＡ";
  for (int i = 0; i < kChatHistory; ++i) Chat.ChatHistory[i].clear();
}
void RecordB() {
  User.Purse = 2222;
  User.PlayerName = "ＢＢＢＢＢＢＢＢ";
  for (int i = 0; i < kChatHistory; ++i) Chat.ChatHistory[i] = "ＢＢＢＢＢＢＢＢＢＢＢＢＢＢ" + std::to_string(i % 10);
}

class SettingsFaultTest : public FaultTest {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    Program.ProgramFolder = HP().ProgramFolder();
    ApplyDefaults();
  }
  std::string Ini() const { return Program.ProgramFolder + "TAV.ini"; }
};

// A save is a new file renamed over the old one: whenever the program dies, TAV.ini
// is the whole old record or the whole new one, and it loads without a question.
TEST_F(SettingsFaultTest, KilledWhileSavingLeavesTheOldOrTheNewFile) {
  RecordB();
  SaveSettings();
  const std::string fileB = ReadAll(Ini());
  RecordA();
  SaveSettings();
  const std::string fileA = ReadAll(Ini());
  ASSERT_NE(fileA.size(), fileB.size());

  std::mt19937 chance(20240501);
  std::uniform_int_distribution<int> momentUs(0, 30000);
  constexpr int kKills = 25;
  int sawA = 0, sawB = 0;
  for (int k = 0; k < kKills; ++k) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {   // saves until it is killed
        RecordB();
        SaveSettings();
        RecordA();
        SaveSettings();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(momentUs(chance)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string now = ReadAll(Ini());
    ASSERT_TRUE(now == fileA || now == fileB) << "after kill " << k << " TAV.ini holds " << now.size()
                                              << " bytes, neither record";
    (now == fileA ? sawA : sawB)++;
  }
  EXPECT_EQ(sawA + sawB, kKills);

  ResetAllState();
  Program.ProgramFolder = HP().ProgramFolder();
  InitGameData();
  LoadSettings();
  EXPECT_TRUE(HP().Boxes().empty()) << HP().Boxes().front().text;
  EXPECT_TRUE(User.Purse == 1111 + 1000 || User.Purse == 2222 + 1000) << User.Purse;
}

std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".TAV.ini.", 0) == 0) names.push_back(name);
  }
  return names;
}

void MakeOld(const std::string& path) {
  const timeval past[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ::utimes(path.c_str(), past);
}

// Saves killed half-way leave their hidden temporary files; the next start removes
// them, but not one that another copy of the game may be writing this very moment.
TEST_F(SettingsFaultTest, TemporariesOfKilledSavesAreRemovedAtStart) {
  RecordB();
  SaveSettings();
  for (int k = 0; k < 20 && Temporaries(Program.ProgramFolder).empty(); ++k) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) SaveSettings();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + k));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  // Whether or not a kill hit a save, one such file for sure, and one of a save now.
  std::ofstream(Program.ProgramFolder + ".TAV.ini.Ab3xYz") << " 1 \r\n 1 \r\n";
  for (const std::string& name : Temporaries(Program.ProgramFolder)) MakeOld(Program.ProgramFolder + name);
  std::ofstream(Program.ProgramFolder + ".TAV.ini.n0wN0w") << " 1 \r\n";
  std::ofstream(Program.ProgramFolder + "TAV.ini.damaged") << "kept";

  ResetAllState();
  InitGameData();
  LoadSettings();
  EXPECT_TRUE(HP().Boxes().empty());
  EXPECT_EQ(Temporaries(Program.ProgramFolder), std::vector<std::string>{".TAV.ini.n0wN0w"});
  EXPECT_TRUE(std::filesystem::exists(Program.ProgramFolder + "TAV.ini.damaged"));
  EXPECT_EQ(User.Purse, 3222);
}

// A records file kept elsewhere and linked in stays linked: every save replaces the
// link's target (through a chain of links, and a link whose target is still missing).
TEST_F(SettingsFaultTest, ALinkedRecordsFileIsWrittenThroughToItsTarget) {
  const std::string elsewhere = Program.ProgramFolder + "elsewhere/";
  std::filesystem::create_directories(elsewhere + "deeper");
  const std::string ini = Ini();
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;   // (link, what it points to)
    std::string target;
  } cases[] = {
      {"relative link", {{ini, "elsewhere/records.ini"}}, elsewhere + "records.ini"},
      {"absolute link", {{ini, elsewhere + "abs.ini"}}, elsewhere + "abs.ini"},
      {"chain of links",
       {{ini, "elsewhere/hop.ini"}, {elsewhere + "hop.ini", "deeper/end.ini"}},
       elsewhere + "deeper/end.ini"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(ini);
    for (const auto& [link, to] : c.links) {
      std::filesystem::remove(link);
      std::filesystem::create_symlink(to, link);
    }
    ResetAllState();
    InitGameData();
    HP().Reset();
    LoadSettings();   // the target is missing: the first-run questions, then the new file
    RecordB();
    SaveSettings();

    EXPECT_TRUE(std::filesystem::is_symlink(ini)) << c.what;
    EXPECT_EQ(ReadAll(c.target), ReadAll(ini)) << c.what;
    EXPECT_NE(ReadAll(c.target).find(" 2222 "), std::string::npos) << c.what;
    EXPECT_TRUE(Temporaries(Program.ProgramFolder).empty()) << c.what;
    EXPECT_TRUE(Temporaries(elsewhere).empty()) << c.what;

    ResetAllState();
    InitGameData();
    HP().Reset();
    LoadSettings();
    EXPECT_TRUE(HP().Boxes().empty()) << c.what;
    EXPECT_EQ(User.Purse, 3222) << c.what;
  }
}

// The checks below run in a child process that may not write the folder (as root,
// the child gives up its rights first); it reports what went wrong through a pipe.
std::string RunWithoutWriteRights(const std::string& folder, const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::string report;
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      report = "SKIP";
    } else if (::access(folder.c_str(), W_OK) == 0) {
      report = "SKIP";   // a system that lets this user write anyway
    } else {
      report = body();
    }
    ssize_t ignored = ::write(fds[1], report.data(), report.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the child died";
  return report;
}

class ReadOnlyFolderTest : public SettingsFaultTest {
 protected:
  void SetUp() override {
    SettingsFaultTest::SetUp();
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvelo-ro-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    folder_ = tmpl + "/";
  }
  void TearDown() override {
    ::chmod(folder_.c_str(), 0700);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    SettingsFaultTest::TearDown();
  }
  // Readable and searchable by everybody, writable by nobody but root.
  void Protect() { ::chmod(folder_.c_str(), ::geteuid() == 0 ? 0755 : 0555); }
  std::string folder_;
};

TEST_F(ReadOnlyFolderTest, RecordsLoadAndAFailedSaveIsToldOnceAndLosesNothing) {
  Program.ProgramFolder = folder_;
  RecordA();
  SaveSettings();
  const std::string before = ReadAll(folder_ + "TAV.ini");
  Protect();

  const std::string report = RunWithoutWriteRights(folder_, [this, &before]() -> std::string {
    HP().Reset();
    ResetAllState();
    Program.ProgramFolder = folder_;
    InitGameData();
    LoadSettings();
    if (!HP().Boxes().empty()) return "loading asked: " + HP().Boxes().front().text;
    if (User.Purse != 2111) return "purse " + std::to_string(User.Purse);
    User.Purse = 5;
    SaveSettings();
    SaveSettings();
    if (HP().Boxes().size() != 1) return std::to_string(HP().Boxes().size()) + " boxes for two failed saves";
    if (User.Purse != 5 || Program.SettingsFileDeclined) return "the failed save changed the game";
    if (ReadAll(folder_ + "TAV.ini") != before) return "the old file changed";
    return "";
  });
  if (report == "SKIP") GTEST_SKIP() << "this user cannot be kept from writing the folder";
  EXPECT_EQ(report, "");
}

// The headless platform choosing where the records go as the desktop one does.
class PortablePlatform : public plat::HeadlessPlatform {
 public:
  std::string SettingsFolder() override { return plat::ChooseSettingsFolder(ProgramFolder()); }
};

// A copy on a read-only disk, or unpacked by another user, with its records beside it:
// the game goes on from them, and saves to the user's data folder from then on.
TEST_F(ReadOnlyFolderTest, APortableCopyStartsFromTheRecordsBesideIt) {
  Program.ProgramFolder = folder_;
  RecordB();
  SaveSettings();
  const std::string beside = ReadAll(folder_ + "TAV.ini");
  const std::string data = folder_ + "data";
  ::mkdir(data.c_str(), 0777);
  ::chmod(data.c_str(), 0777);
  Protect();

  const std::string report = RunWithoutWriteRights(folder_, [this, &beside, &data]() -> std::string {
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    PortablePlatform portable;
    portable.SetProgramFolder(folder_);
    plat::SetPlatform(&portable);
    auto load = [&] {
      portable.Reset();
      ResetAllState();
      Program.ProgramFolder = folder_;
      InitGameData();
      LoadSettings();
    };
    load();
    if (!portable.Boxes().empty()) return "loading asked: " + portable.Boxes().front().text;
    if (User.Purse != 3222 || User.PlayerName != "ＢＢＢＢＢＢＢＢ") return "not the records beside: " + User.PlayerName;
    User.Purse = 777;
    SaveSettings();
    if (!portable.Boxes().empty()) return "saving failed";
    if (ReadAll(folder_ + "TAV.ini") != beside) return "the file beside changed";
    load();
    if (User.Purse != 1777) return "the saved records were not read back: " + std::to_string(User.Purse);
    return "";
  });
  if (report == "SKIP") GTEST_SKIP() << "this user cannot be kept from writing the folder";
  EXPECT_EQ(report, "");
  EXPECT_NE(ReadAll(data + "/tarvelo/TAV.ini").find(" 777 "), std::string::npos);
}

TEST_F(ReadOnlyFolderTest, FirstRunWithoutAFileAsksOnceAndPlaysOnWithNewValues) {
  Protect();
  const std::string report = RunWithoutWriteRights(folder_, [this]() -> std::string {
    HP().Reset();
    ResetAllState();
    Program.ProgramFolder = folder_;
    InitGameData();
    LoadSettings();   // every box answered OK: create the file, which cannot be done
    std::string titles;
    for (const auto& box : HP().Boxes()) titles += box.title + ";";
    if (titles != "注意;ファイル関連エラー;ファイル関連エラー;") return "boxes: " + titles;
    if (User.Purse != 10000) return "purse " + std::to_string(User.Purse);
    SaveSettings();
    if (HP().Boxes().size() != 3) return "the failure was told again";
    if (std::filesystem::exists(folder_ + "TAV.ini")) return "a file appeared";
    return "";
  });
  if (report == "SKIP") GTEST_SKIP() << "this user cannot be kept from writing the folder";
  EXPECT_EQ(report, "");
}

}  // namespace
