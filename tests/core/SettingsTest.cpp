#include "core/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/Arith.h"
#include "common/State.h"
#include "common/TextCodec.h"
#include "core/GameData.h"
#include "media/Sound.h"
#include "support/Headless.h"

namespace {

using plat::MsgResult;

std::string IniPath() { return Program.ProgramFolder + "TAV.ini"; }

bool ReadIni(std::string& bytes) {
  std::ifstream in(IniPath(), std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return true;
}

std::string Ini() {
  std::string bytes;
  EXPECT_TRUE(ReadIni(bytes));
  return bytes;
}

void WriteIni(const std::string& bytes) {
  std::ofstream out(IniPath(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::vector<std::string> BoxTitles() {
  std::vector<std::string> titles;
  for (const auto& box : HP().Boxes()) titles.push_back(box.title);
  return titles;
}

const std::string kNotice = "注意";
const std::string kValueError = "エラーです";
const std::string kFileError = "ファイル関連エラー";

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SoundChecks = SoundMenuChecks{};
    SetRandomSource([] { return 0.5; });  // every reserved number draws 1501
  }
  void TearDown() override { SetRandomSource(nullptr); }

  // A freshly written new file, as the first run leaves it.
  std::vector<std::string> NewFileLines() {
    ApplyDefaults();
    SaveSettings();
    return SplitCrLf(Ini());
  }

  // Writes a new file with some lines replaced (1-based), then starts the program's
  // state from scratch and loads it.
  void LoadWith(const std::map<int, std::string>& edits) {
    std::vector<std::string> lines = NewFileLines();
    for (const auto& [line, text] : edits) lines.at(line - 1) = text;
    WriteIni(JoinCrLf(lines));
    ResetAllState();
    HP().Reset();
    LoadSettings();
  }
};

TEST_F(SettingsTest, FirstRunAsksAndWritesTheNewFile) {
  LoadSettings();  // no file yet; the scripted answer is OK

  ASSERT_EQ(BoxTitles(), (std::vector<std::string>{kNotice, kFileError}));
  EXPECT_EQ(HP().Boxes()[0].text,
            "すべてのファイルは同一ディレクトリ内に納めてください｡\n(初回に必ず表示されます。)");
  EXPECT_EQ(HP().Boxes()[1].buttons, plat::MsgButtons::OkCancel);
  EXPECT_EQ(User.Purse, 10000);

  struct RosterLines {
    const char* name;
    int state;
    const char* max;
    int stake;
    int hook;
  };
  const RosterLines roster[kRosterSize] = {
      {"レイン", 1, "100", 500, 6},      {"ワカ", 1, "110", 1000, 4},       {"ヒューイ", 2, "120", 2000, 5},
      {"セリカ", 0, "130", 10000, 6},    {"ゲリエ", 0, "140", 20000, 9},    {"ボルク", 0, "150", 30000, 10},
      {"フナキ", 0, "160", 40000, 11},   {"アイリン", 0, "170", 50000, 12}, {"シリル", 0, "180", 60000, 13},
      {"ラドルフ", 0, "190", 70000, 14}, {"ガンツ", 0, "200", 80000, 15},   {"ヒックス", 0, "220", 90000, 20},
      {"リャオ", 0, "250", 100000, 30},  {"ファン", 0, "260", 300000, 40},  {"ライラ", 0, "280", 500000, 50},
  };
  auto num = [](int v) { return (v < 0 ? "" : " ") + std::to_string(v) + " "; };
  std::vector<std::string> expected = {" 1 ", " 1 ", "-1 ", "-1 "};
  for (int i = 0; i < 10; ++i) expected.push_back(" 1501 ");
  for (const char* l : {" 1 ", " 0 ", " 0 ", " 0 ", " 9000 ", " 0 "}) expected.push_back(l);
  expected.push_back("\x83\x8C\x83\x43\x83\x93");  // レイン in Shift-JIS
  for (int i = 0; i < 13; ++i) expected.push_back(" 0 ");
  for (const auto& r : roster) {
    expected.push_back(Utf8ToCp932(r.name));
    expected.push_back(num(r.state));
    expected.push_back(r.max);
    expected.push_back(num(r.stake));
    expected.push_back(" 300 ");
    expected.push_back(" 100 ");
    expected.push_back(num(r.hook));
  }
  for (int place = 0; place < 10; ++place) {
    expected.push_back("PENRO");
    expected.push_back(num(180 - 8 * place));
    expected.push_back("");
  }
  for (int i = 0; i < 50; ++i) {
    expected.push_back("");
    expected.push_back(" 0 ");
  }
  for (int i = 0; i < 34; ++i) expected.push_back("");
  ASSERT_EQ(expected.size(), 303u);
  EXPECT_EQ(Ini(), JoinCrLf(expected));
}

TEST_F(SettingsTest, DeclinedFileKeepsNewValuesAndNeverSaves) {
  HP().QueueMessageBoxAnswer(MsgResult::Ok);      // the notice
  HP().QueueMessageBoxAnswer(MsgResult::Cancel);  // the question
  LoadSettings();

  EXPECT_TRUE(Program.SettingsFileDeclined);
  EXPECT_EQ(User.Purse, 9000);  // no start bonus
  EXPECT_TRUE(SoundChecks.Midi && SoundChecks.Wave && SoundChecks.Voice);
  EXPECT_EQ(User.SpeedSetting, 1);
  SaveSettings();
  EXPECT_FALSE(std::filesystem::exists(IniPath()));
}

TEST_F(SettingsTest, SavedRecordsReadBackUnchanged) {
  ApplyDefaults();
  User.SpeedSetting = 0;
  User.WaveOn = 0;
  User.VoiceOn = 1;
  User.Purse = 123456;
  User.BestScore = 289;
  User.AverageSum = -42;
  User.PlayerName = "ＢＯＢ,ｊｒ";
  User.PlayerCharacter = 3;
  User.Trophies[2] = 1;
  Roster.RosterName[3] = User.PlayerName;
  Roster.RosterState[9] = 2;
  Roster.RosterMax[9] = "247";
  Roster.RosterHookLimit[0] = 6.5;
  Roster.RosterHookLimit[1] = 0.1;
  Roster.RosterHookLimit[2] = -1.0 / 3.0;
  Roster.RosterHookLimit[3] = 1e-7;
  TopTen.HighScoreName[0] = "ＢＯＢ";
  TopTen.HighScoreScore[0] = 289;
  TopTen.HighScoreDate[0] = "2024/05/06";
  Chat.ChatHistory[0] = "よろしく,です";
  Chat.ChatUseCount[0] = 12;
  Chat.RecentHosts[1] = "192.168.0.7";
  Program.ReservedTexts[0] = "two\r\nlines";
  SaveSettings();
  const std::string first = Ini();
  ASSERT_EQ(SplitCrLf(first).size(), 303u);

  ResetAllState();
  LoadSettings();
  EXPECT_TRUE(HP().Boxes().empty());
  EXPECT_EQ(User.Purse, 124456);
  EXPECT_EQ(User.PlayerName, "ＢＯＢ,ｊｒ");
  EXPECT_EQ(Roster.RosterHookLimit[0], 6.5);
  EXPECT_EQ(Roster.RosterHookLimit[1], 0.1);
  EXPECT_EQ(Roster.RosterHookLimit[2], -1.0 / 3.0);
  EXPECT_EQ(Roster.RosterHookLimit[3], 1e-7);
  EXPECT_EQ(Chat.ChatHistory[0], "よろしく,です");
  EXPECT_EQ(Program.ReservedTexts[0], "twolines");  // a text keeps to its own line
  EXPECT_FALSE(SoundChecks.Wave);

  // Saved again, only the purse has moved (by the start bonus).
  User.Purse -= 1000;
  SaveSettings();
  EXPECT_EQ(Ini(), first);
}

struct LineCase {
  std::map<int, std::string> edits;
  std::function<bool()> check;
  const char* what;
};

TEST_F(SettingsTest, ValuesAreReadTolerantlyAndKeptInRange) {
  const LineCase cases[] = {
      {{{19, "-500 "}}, [] { return User.Purse == 2000; }, "overdrawn purse starts at 1000"},
      {{{19, "  1234  ,99"}}, [] { return User.Purse == 2234; }, "blanks and a comma around a number"},
      {{{19, "\t77"}}, [] { return User.Purse == 1077; }, "tab before a number"},
      {{{19, "2.5"}}, [] { return User.Purse == 1002; }, "a fraction rounds half to even"},
      {{{19, ""}}, [] { return User.Purse == 1000; }, "an empty number is zero"},
      {{{19, " 2147483000 "}}, [] { return User.Purse == 2147483647; }, "the bonus cannot overflow"},
      {{{1, " 5 "}}, [] { return User.SpeedSetting == 2; }, "speed above slow"},
      {{{1, "-3 "}}, [] { return User.SpeedSetting == 0; }, "speed below fast"},
      {{{2, " 0 "}, {3, " 1 "}, {4, " 1 "}},
       [] { return !SoundChecks.Wave && SoundChecks.Voice && SoundChecks.Midi && User.WaveOn == 0; },
       "switches 0 1 1"},
      {{{22, " 99 "}}, [] { return User.PlayerCharacter == 0; }, "character outside the roster"},
      {{{41, " 6.5 "}}, [] { return Roster.RosterHookLimit[0] == 6.5; }, "hook limit with a fraction"},
      {{{21, "\xFF\xFD" "AB\x83"}}, [] { return User.PlayerName == "\uFFFD\uFFFDAB\uFFFD"; }, "broken Shift-JIS"},
      {{{21, "\x82\x60,\x82\x61"}}, [] { return User.PlayerName == "Ａ,Ｂ"; }, "a comma inside a text"},
  };
  for (const auto& c : cases) {
    LoadWith(c.edits);
    EXPECT_TRUE(c.check()) << c.what;
    EXPECT_TRUE(HP().Boxes().empty()) << c.what;
    EXPECT_FALSE(Program.SettingsFileDeclined) << c.what;
  }
}

TEST_F(SettingsTest, AValueOfTheWrongKindIsReportedAndSkipped) {
  struct Case {
    const char* text;
    const char* description;
  };
  const Case cases[] = {{"abc", "型が一致しません。"}, {"99999999999", "オーバーフローしました。"}};
  for (const auto& c : cases) {
    std::filesystem::remove(IniPath() + ".damaged");
    LoadWith({{19, c.text}, {20, " 250 "}});
    ASSERT_EQ(BoxTitles(), (std::vector<std::string>{kValueError})) << c.text;
    EXPECT_EQ(HP().Boxes()[0].text.rfind(c.description, 0), 0u) << HP().Boxes()[0].text;
    EXPECT_EQ(User.Purse, 10000);     // kept its new-file value, then the bonus
    EXPECT_EQ(User.BestScore, 250);   // reading went on
  }
}

// Only the end of the file is missing, or the very end of its last line: the file is
// whole and loads without a word.
TEST_F(SettingsTest, AFileThatLostItsLastLineBreakIsWhole) {
  std::vector<std::string> lines = NewFileLines();
  lines[18] = " 4321 ";          // the purse
  lines[20] = Utf8ToCp932("ＸＹＺ");   // the name
  const std::string whole = JoinCrLf(lines);
  std::vector<std::string> lastText = lines;
  lastText[302] = "\x82\xA0\x82\xA2";   // あい in Shift-JIS on the last line
  const std::string withLastText = JoinCrLf(lastText);
  struct Case {
    std::string file;
    const char* what;
    const char* lastLine;
  } cases[] = {
      {whole.substr(0, whole.size() - 2), "without its last CR LF", ""},
      {whole.substr(0, whole.size() - 1), "cut inside its last CR LF", ""},
      {withLastText.substr(0, withLastText.size() - 2), "a last text without CR LF", "あい"},
      {withLastText.substr(0, withLastText.size() - 3), "cut inside the last character", "あ\uFFFD"},
  };
  for (const auto& c : cases) {
    WriteIni(c.file);
    ResetAllState();
    HP().Reset();
    LoadSettings();
    EXPECT_TRUE(HP().Boxes().empty()) << c.what << ": " << HP().Boxes().front().title;
    EXPECT_EQ(User.Purse, 5321) << c.what;
    EXPECT_EQ(User.PlayerName, "ＸＹＺ") << c.what;
    EXPECT_EQ(Program.ReservedTexts[27], c.lastLine) << c.what;
    EXPECT_FALSE(std::filesystem::exists(IniPath() + ".damaged")) << c.what;
  }
}

TEST_F(SettingsTest, AShortFileIsKeptBesideThenReplacedOrLeftAlone) {
  std::vector<std::string> lines = NewFileLines();
  lines.resize(100);
  lines[20] = "ＸＹＺ";  // the name, read before the file runs out
  const std::string shortFile = JoinCrLf(lines);
  auto keptCopy = [](const std::string& name) {
    std::ifstream in(Program.ProgramFolder + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };

  // OK: the damaged file is kept as it was, then a whole new file; one question.
  WriteIni(shortFile);
  ResetAllState();
  HP().Reset();
  LoadSettings();
  ASSERT_EQ(BoxTitles(), (std::vector<std::string>{kFileError}));
  EXPECT_EQ(HP().Boxes()[0].buttons, plat::MsgButtons::OkCancel);
  EXPECT_NE(HP().Boxes()[0].text.find(IniPath() + ".damaged"), std::string::npos) << HP().Boxes()[0].text;
  EXPECT_EQ(keptCopy("TAV.ini.damaged"), shortFile);
  EXPECT_EQ(SplitCrLf(Ini()).size(), 303u);
  EXPECT_EQ(User.PlayerName, "レイン");
  EXPECT_EQ(User.Purse, 10000);

  // Cancel: the file stays as it was, and the run uses new-file values throughout. The
  // same damaged bytes are not kept twice.
  WriteIni(shortFile);
  ResetAllState();
  HP().Reset();
  HP().QueueMessageBoxAnswer(MsgResult::Cancel);
  LoadSettings();
  EXPECT_TRUE(Program.SettingsFileDeclined);
  EXPECT_EQ(User.PlayerName, "レイン");
  EXPECT_EQ(User.Purse, 9000);
  User.Purse = 5;
  SaveSettings();
  EXPECT_EQ(Ini(), shortFile);
  EXPECT_FALSE(std::filesystem::exists(IniPath() + ".damaged.2"));

  // Another damaged file never goes over the copy of the first.
  WriteIni(shortFile.substr(0, 500));
  ResetAllState();
  HP().Reset();
  LoadSettings();
  EXPECT_EQ(keptCopy("TAV.ini.damaged"), shortFile);
  EXPECT_EQ(keptCopy("TAV.ini.damaged.2"), shortFile.substr(0, 500));
}

TEST_F(SettingsTest, AFileOfJunkIsOneBoxAndIsKept) {
  // 400 lines of bytes that are no numbers: every one of the 168 number lines is bad,
  // and there is one box.
  std::string junk;
  for (int i = 0; i < 400; ++i) junk += std::string("\x01\xFFjunk\x80") + std::to_string(i % 7) + "x\r\n";
  WriteIni(junk);
  LoadSettings();
  ASSERT_EQ(BoxTitles(), (std::vector<std::string>{kValueError}));
  EXPECT_NE(HP().Boxes()[0].text.find("読めない値が 168 個"), std::string::npos) << HP().Boxes()[0].text;
  EXPECT_NE(HP().Boxes()[0].text.find(IniPath() + ".damaged"), std::string::npos);
  EXPECT_EQ(User.Purse, 10000);
  std::ifstream in(IniPath() + ".damaged", std::ios::binary);
  std::ostringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), junk);
  // The next save replaces the junk; its copy stays.
  SaveSettings();
  EXPECT_EQ(SplitCrLf(Ini()).size(), 303u);
  EXPECT_TRUE(std::filesystem::exists(IniPath() + ".damaged"));
}

TEST_F(SettingsTest, HugeFilesNeitherCrashNorHang) {
  // One giant name line in an otherwise good file: cut, and the rest reads on.
  LoadWith({{21, std::string(16 << 20, 'A')}, {19, " 7 "}});
  EXPECT_TRUE(HP().Boxes().empty());
  EXPECT_EQ(User.PlayerName, std::string(255, 'A'));
  EXPECT_EQ(User.Purse, 1007);

  // 16 MB of digits without a line end: one value too large, then the file is short.
  WriteIni(std::string(16 << 20, '7'));
  ResetAllState();
  HP().Reset();
  HP().QueueMessageBoxAnswer(MsgResult::Cancel);
  LoadSettings();
  EXPECT_EQ(BoxTitles(), (std::vector<std::string>{kFileError}));
  EXPECT_TRUE(Program.SettingsFileDeclined);
}

TEST_F(SettingsTest, AFailedSaveIsReportedOnceAndTheGamePlaysOn) {
  // A folder that cannot hold the file (a plain file stands where the folder should be).
  WriteIni("x");
  Program.ProgramFolder = IniPath() + "/";

  // First run: notice, question, and one report that the new file could not be
  // written; no endless asking, and the game starts on new-file values.
  LoadSettings();
  EXPECT_EQ(BoxTitles(), (std::vector<std::string>{kNotice, kFileError, kFileError}));
  EXPECT_EQ(HP().Boxes()[2].buttons, plat::MsgButtons::Ok);
  EXPECT_FALSE(Program.SettingsFileDeclined);
  EXPECT_EQ(User.Purse, 10000);

  User.Purse = 777;
  SaveSettings();
  SaveSettings();
  EXPECT_EQ(HP().Boxes().size(), 3u);
  EXPECT_EQ(User.Purse, 777);
}

}  // namespace
