// TAV.ini when things go wrong around it: a program killed in the middle of a save,
// and a folder the program may read but not write.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "FaultFixture.h"
#include "common/State.h"
#include "core/GameData.h"
#include "core/Settings.h"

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
