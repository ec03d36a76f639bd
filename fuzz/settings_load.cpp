// Loading TAV.ini, whatever it holds.
//
// The input is the file (kept in memory by the fuzz platform). It is loaded as at start-up, every message box answered
// OK by the headless platform (so a broken file is replaced by a new one). Checked:
// - the values the game indexes with or shows stay in their ranges (speed 0..2, the
//   player's character a roster index, texts at most 255 characters of valid UTF-8);
// - only the settings file's own boxes are shown, and at most one for a damaged file
//   (the notice and the question only for an empty one);
// - a damaged file that is replaced was kept first, byte for byte, as TAV.ini.damaged;
// - what is saved then loads again without a single box, and saving it once more
//   gives the same file but for the purse line, which every start raises by $1,000:
//   saving and loading lose nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzPlatform.h"
#include "common/State.h"
#include "common/TextCodec.h"
#include "core/GameData.h"
#include "core/Settings.h"

namespace {

constexpr int kPurseLine = 19;   // 1-based

std::string WithoutLine(const std::string& file, int lineNo) {
  std::string out;
  int n = 1;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find("\r\n", start);
    end = end == std::string::npos ? file.size() : end + 2;
    if (n != lineNo) out.append(file, start, end - start);
    start = end;
    ++n;
  }
  return out;
}

int CountLines(const std::string& file) {
  int n = 0;
  for (std::size_t pos = file.find("\r\n"); pos != std::string::npos; pos = file.find("\r\n", pos + 2)) ++n;
  return n;
}

void CheckText(const std::string& s) {
  if (Utf8Encode(Utf8Decode(s)) != s) fuzz::Fail("a text that is not valid UTF-8");
  if (Utf8Length(s) > 255) fuzz::Fail("a text longer than 255 characters");
}

void CheckState() {
  if (User.SpeedSetting < 0 || User.SpeedSetting > 2) fuzz::Fail("speed out of range");
  if (User.PlayerCharacter < 0 || User.PlayerCharacter >= kRosterSize) fuzz::Fail("character out of range");
  CheckText(User.PlayerName);
  for (int r = 0; r < kRosterSize; ++r) CheckText(Roster.RosterName[r]);
  for (int p = 0; p < kTopTen; ++p) CheckText(TopTen.HighScoreName[p]);
  for (int i = 0; i < kChatHistory; ++i) CheckText(Chat.ChatHistory[i]);
}

void LoadAsAtStart() {
  ResetAllState();
  Program.ProgramFolder = fuzz::TempFolder();
  InitGameData();
  LoadSettings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzPlatform& platform = fuzz::Platform();
  platform.Reset();
  platform.ClearFiles();
  const std::string path = fuzz::TempFolder() + "TAV.ini";
  const std::string input(reinterpret_cast<const char*>(data), size);
  platform.PutFile(path, input);

  LoadAsAtStart();
  for (const auto& box : platform.Boxes()) {
    if (box.title != "注意" && box.title != "エラーです" && box.title != "ファイル関連エラー")
      fuzz::Fail("an unexpected box: " + box.title);
  }
  if (!input.empty()) {
    if (platform.Boxes().size() > 1) fuzz::Fail("more than one box for a damaged file");
    if (!platform.Boxes().empty() && platform.File(path + ".damaged") != input)
      fuzz::Fail("the damaged file was not kept as it was");
  }
  CheckState();
  if (Program.SettingsFileDeclined) fuzz::Fail("OK to a new file still runs without one");

  SaveSettings();
  const std::string first = platform.File(path);
  if (CountLines(first) != 303) fuzz::Fail("the saved file does not have 303 lines");

  platform.Reset();
  LoadAsAtStart();
  if (!platform.Boxes().empty()) fuzz::Fail("the game's own file did not load cleanly: " + platform.Boxes()[0].text);
  CheckState();
  SaveSettings();
  const std::string second = platform.File(path);
  if (WithoutLine(first, kPurseLine) != WithoutLine(second, kPurseLine))
    fuzz::Fail("saving and loading changed the file");
  return 0;
}
