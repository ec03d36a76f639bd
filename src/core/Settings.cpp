#include "core/Settings.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/State.h"
#include "common/TextCodec.h"
#include "core/GameData.h"
#include "media/Sound.h"
#include "platform/Platform.h"

namespace {

constexpr const char* kFileName = "TAV.ini";
constexpr int kFileLines = 303;

// A stored text longer than this is cut when read: no entry field makes one, and a
// damaged file must not hand a megabyte-long name to the screens or the wire.
constexpr std::size_t kMaxTextBytes = 1024;
constexpr int kMaxTextChars = 255;

// One line of the file and where its value lives.
struct Field {
  enum class Kind { Integer, Number, Text } kind;
  int* integer = nullptr;
  double* number = nullptr;
  std::string* text = nullptr;
};

Field Int(int& v) { return {Field::Kind::Integer, &v, nullptr, nullptr}; }
Field Num(double& v) { return {Field::Kind::Number, nullptr, &v, nullptr}; }
Field Txt(std::string& v) { return {Field::Kind::Text, nullptr, nullptr, &v}; }

// The 303 lines in file order. Loading and saving both walk this one list, so the
// two can never disagree about a line's place.
std::vector<Field> FileLayout() {
  std::vector<Field> f;
  f.reserve(kFileLines);
  f.push_back(Int(User.SpeedSetting));
  f.push_back(Int(User.WaveOn));
  f.push_back(Int(User.VoiceOn));
  f.push_back(Int(User.MidiOn));
  for (int& v : User.ReservedInts) f.push_back(Int(v));
  f.push_back(Int(User.GradePoints));
  f.push_back(Int(User.GamesPlayed));
  f.push_back(Int(User.AverageGames));
  f.push_back(Int(User.AverageSum));
  f.push_back(Int(User.Purse));
  f.push_back(Int(User.BestScore));
  f.push_back(Txt(User.PlayerName));
  f.push_back(Int(User.PlayerCharacter));
  for (int& v : User.ReservedRecord) f.push_back(Int(v));
  for (int& v : User.Trophies) f.push_back(Int(v));
  for (int r = 0; r < kRosterSize; ++r) {
    f.push_back(Txt(Roster.RosterName[r]));
    f.push_back(Int(Roster.RosterState[r]));
    f.push_back(Txt(Roster.RosterMax[r]));
    f.push_back(Int(Roster.RosterStake[r]));
    f.push_back(Int(Roster.RosterReserved[r][0]));
    f.push_back(Int(Roster.RosterReserved[r][1]));
    f.push_back(Num(Roster.RosterHookLimit[r]));
  }
  for (int place = 0; place < kTopTen; ++place) {
    f.push_back(Txt(TopTen.HighScoreName[place]));
    f.push_back(Int(TopTen.HighScoreScore[place]));
    f.push_back(Txt(TopTen.HighScoreDate[place]));
  }
  for (int i = 0; i < kChatHistory; ++i) {
    f.push_back(Txt(Chat.ChatHistory[i]));
    f.push_back(Int(Chat.ChatUseCount[i]));
  }
  for (auto& host : Chat.RecentHosts) f.push_back(Txt(host));
  for (auto& text : Program.ReservedTexts) f.push_back(Txt(text));
  return f;
}

// Beside the program, unless the platform keeps the records elsewhere (a copy in a
// folder the user may not write keeps them in the user's data folder).
std::string SettingsPath() {
  const std::string folder = plat::P().SettingsFolder();
  return (folder.empty() ? Program.ProgramFolder : folder) + kFileName;
}

// Where the records are read from: where they are saved, or, until the first save
// there, the file beside a program in a folder the user may not write (a copy on a
// read-only disk, or one unpacked by another user), so that its records go on.
std::string SettingsReadPath() {
  const std::string path = SettingsPath();
  const std::string beside = Program.ProgramFolder + kFileName;
  if (path != beside && !plat::P().FileExists(path) && plat::P().FileExists(beside)) return beside;
  return path;
}

// ---- Writing ------------------------------------------------------------------------------

// Numbers as the file has always held them: a blank where a minus sign would go, and
// one blank after every number (" 9000 ", "-1 ").
void AppendNumberText(std::string& out, std::string_view digits) {
  if (digits.empty() || digits.front() != '-') out += ' ';
  out += digits;
  out += ' ';
}

void AppendInteger(std::string& out, int v) { AppendNumberText(out, std::to_string(v)); }

void AppendNumber(std::string& out, double v) {
  // The shortest text that reads back as exactly the same number ("6", "6.5").
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
  AppendNumberText(out, std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
}

// A text is its whole line. Line breaks would push every later value down a line, so
// they are dropped; a comma needs nothing, since a text is never split at one.
void AppendText(std::string& out, const std::string& text) {
  std::string oneLine;
  oneLine.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') oneLine += c;
  out += Utf8ToCp932(oneLine);
}

std::string BuildFile() {
  std::string out;
  out.reserve(8 * 1024);
  for (const Field& field : FileLayout()) {
    switch (field.kind) {
      case Field::Kind::Integer: AppendInteger(out, *field.integer); break;
      case Field::Kind::Number: AppendNumber(out, *field.number); break;
      case Field::Kind::Text: AppendText(out, *field.text); break;
    }
    out += "\r\n";
  }
  return out;
}

// ---- Reading ------------------------------------------------------------------------------

// Hands out the lines of the file one by one (CR LF, LF or a lone CR ends a line).
// The end of the file ends the last line too: a file that lost its final CR LF, or
// whose last line is empty and lost the line break before it, is still whole.
class LineReader {
 public:
  explicit LineReader(const std::string& bytes) : bytes_(bytes) {}

  bool Next(std::string_view& line) {
    if (ended_) return false;
    std::size_t end = pos_;
    while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
    line = std::string_view(bytes_).substr(pos_, end - pos_);
    pos_ = end;
    if (pos_ < bytes_.size()) {
      const bool cr = bytes_[pos_] == '\r';
      ++pos_;
      if (cr && pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
    } else {
      ended_ = true;
    }
    return true;
  }

 private:
  const std::string& bytes_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

enum class ValueError { None, WrongKind, Overflow };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The number part of a line: up to a comma, without the blanks around it.
std::string_view NumberToken(std::string_view line) {
  const std::size_t comma = line.find(',');
  if (comma != std::string_view::npos) line = line.substr(0, comma);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  return line;
}

// Parses a decimal number written in any usual way ("12", "-3", "6.5", "1e3").
ValueError ParseNumber(std::string_view token, double& value) {
  if (token.empty()) {
    value = 0;  // an empty value reads as zero
    return ValueError::None;
  }
  // Nothing that is a sensible record value needs more characters than this; a line
  // of thousands of digits is an overflow, not a reason to read on.
  if (token.size() > 64) return ValueError::Overflow;
  const auto r = std::from_chars(token.data(), token.data() + token.size(), value);
  if (r.ec == std::errc::result_out_of_range) return ValueError::Overflow;
  if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return ValueError::WrongKind;
  if (!std::isfinite(value)) return ValueError::WrongKind;  // "inf", "nan"
  return ValueError::None;
}

ValueError ReadInteger(std::string_view line, int& out) {
  const std::string_view token = NumberToken(line);
  if (token.size() > 64) return ValueError::Overflow;
  std::int64_t whole = 0;
  const auto r = std::from_chars(token.data(), token.data() + token.size(), whole);
  if (!token.empty() && r.ec == std::errc() && r.ptr == token.data() + token.size()) {
    if (whole < INT_MIN || whole > INT_MAX) return ValueError::Overflow;
    out = static_cast<int>(whole);
    return ValueError::None;
  }
  // A number with a fraction rounds to the nearest whole number, halves to even.
  double value = 0;
  const ValueError e = ParseNumber(token, value);
  if (e != ValueError::None) return e;
  const double rounded = std::nearbyint(value);
  if (rounded < INT_MIN || rounded > INT_MAX) return ValueError::Overflow;
  out = static_cast<int>(rounded);
  return ValueError::None;
}

ValueError ReadNumber(std::string_view line, double& out) {
  double value = 0;
  const ValueError e = ParseNumber(NumberToken(line), value);
  if (e == ValueError::None) out = value;
  return e;
}

void ReadText(std::string_view line, std::string& out) {
  if (line.size() > kMaxTextBytes) line = line.substr(0, kMaxTextBytes);
  out = Utf8Left(Cp932ToUtf8(std::string(line)), kMaxTextChars);
}

// ---- Dialogs ------------------------------------------------------------------------------

void ShowFileNotice() {
  PlayEffect(kSfxWarning);
  plat::P().MessageBox(
      "すべてのファイルは同一ディレクトリ内に納めてください｡\n(初回に必ず表示されます。)", "注意",
      plat::MsgIcon::Exclamation, plat::MsgButtons::Ok);
}

const char* Description(ValueError e) {
  return e == ValueError::Overflow ? "オーバーフローしました。" : "型が一致しません。";
}

// Where the damaged file was kept, as the player is told it.
std::string KeptText(const std::string& keptAt) {
  if (keptAt.empty()) return "元のファイルは残せなかったので、そのままにしておきます。";
  return "元のファイルは次の名前で残しました:\n" + keptAt;
}

bool AskToCreateFile() {
  PlayEffect(kSfxWarning);
  return plat::P().MessageBox(
             "設定ファイルがわかりません>新たに作成しますか?\n"
             "CDからの起動や保存出来ない時は「キャンセル」を選んで下さい。",
             "ファイル関連エラー", plat::MsgIcon::Exclamation, plat::MsgButtons::OkCancel) ==
         plat::MsgResult::Ok;
}

// A file that is there but breaks off before its last value: one question, which
// says where the file as it was has been kept.
bool AskToReplaceDamagedFile(const std::string& keptAt) {
  PlayEffect(12);
  return plat::P().MessageBox(
             "設定ファイルが途中で切れています>新たに作成しますか?\n" + KeptText(keptAt) +
                 "\nCDからの起動や保存出来ない時は「キャンセル」を選んで下さい。",
             "ファイル関連エラー", plat::MsgIcon::Exclamation, plat::MsgButtons::OkCancel) ==
         plat::MsgResult::Ok;
}

// A whole file with values that cannot be read: one box for the file, however many
// lines are bad (binary junk would otherwise raise a box for nearly every line).
void ShowDamagedValues(ValueError first, int count, const std::string& keptAt) {
  PlayEffect(12);
  plat::P().MessageBox(std::string(Description(first)) + "\n設定ファイルの読めない値が " +
                           std::to_string(count) + " 個あり、その値は初期値にしました。\n" + KeptText(keptAt),
                       "エラーです", plat::MsgIcon::Information, plat::MsgButtons::Ok);
}

// ---- A damaged file is never lost --------------------------------------------------------

// The bytes of a damaged file that could not be kept yet; until they are, no save
// replaces the file they came from.
std::string gUnkeptDamagedFile;

// Keeps the bytes of a damaged file beside the records as "TAV.ini.damaged" (then
// "TAV.ini.damaged.2" and so on, never over an older one; the same bytes kept before
// are not kept twice). Returns the path, or "" when nothing could be written.
std::string KeepDamagedFile(const std::string& bytes) {
  const std::string base = SettingsPath() + ".damaged";
  for (int n = 1; n <= 99; ++n) {
    const std::string path = n == 1 ? base : base + "." + std::to_string(n);
    if (plat::P().FileExists(path)) {
      std::string kept;
      if (plat::P().ReadFile(path, kept) && kept == bytes) return path;
      continue;
    }
    if (plat::P().WriteFileAtomic(path, bytes)) return path;
    break;
  }
  gUnkeptDamagedFile = bytes;
  return {};
}

// ---- Loading ------------------------------------------------------------------------------

struct FileRead {
  std::string bytes;       // the file as it was read ("" when missing or unreadable)
  bool complete = false;   // every value had its line
  int badValues = 0;       // values of the wrong kind or too large, left at their new-file value
  ValueError firstError = ValueError::None;
};

// Reads every value of the file in order. A value of the wrong kind is counted and
// skipped (it keeps what it had).
FileRead ReadFileValues() {
  FileRead r;
  if (!plat::P().ReadFile(SettingsReadPath(), r.bytes)) return r;
  LineReader lines(r.bytes);
  for (const Field& field : FileLayout()) {
    std::string_view line;
    if (!lines.Next(line)) return r;
    ValueError e = ValueError::None;
    switch (field.kind) {
      case Field::Kind::Integer: e = ReadInteger(line, *field.integer); break;
      case Field::Kind::Number: e = ReadNumber(line, *field.number); break;
      case Field::Kind::Text: ReadText(line, *field.text); break;
    }
    if (e != ValueError::None) {
      if (r.badValues++ == 0) r.firstError = e;
    }
  }
  r.complete = true;
  return r;
}

// Writes the file; false when it could not be written. A damaged file that could
// not be kept yet is kept first, or the save does not replace it.
bool WriteSettingsFile() {
  bool written = false;
  if (!gUnkeptDamagedFile.empty()) {
    const std::string bytes = std::move(gUnkeptDamagedFile);
    gUnkeptDamagedFile.clear();
    KeepDamagedFile(bytes);
  }
  if (gUnkeptDamagedFile.empty()) written = plat::P().WriteFileAtomic(SettingsPath(), BuildFile());
  if (written) return true;
  if (!Program.SettingsSaveFailureShown) {
    Program.SettingsSaveFailureShown = true;
    plat::P().MessageBox(
        "設定ファイルを保存できませんでした。\nゲームはこのまま続けられますが、記録は保存されません。",
        "ファイル関連エラー", plat::MsgIcon::Warning, plat::MsgButtons::Ok);
  }
  return false;
}

}  // namespace

void LoadSettings() {
  if (Program.SettingsFileDeclined) return;
  ApplyDefaults();
  gUnkeptDamagedFile.clear();
  plat::P().RemoveStaleTemporaries(SettingsPath());

  for (;;) {
    const FileRead read = ReadFileValues();
    if (read.complete) {
      if (read.badValues > 0) ShowDamagedValues(read.firstError, read.badValues, KeepDamagedFile(read.bytes));
      break;
    }
    bool create = false;
    if (read.bytes.empty()) {
      // No file (or an empty one): the first run.
      ShowFileNotice();
      create = AskToCreateFile();
    } else {
      create = AskToReplaceDamagedFile(KeepDamagedFile(read.bytes));
    }
    if (!create) {
      // Running without a file: a file that broke off half-way may have filled some
      // values already; the run goes on with the new-file values throughout.
      ApplyDefaults();
      Program.SettingsFileDeclined = true;
      return;
    }
    ApplyDefaults();
    // When the new file cannot be written there is nothing to read back: play on
    // with the new-file values instead of asking again and again.
    if (!WriteSettingsFile()) break;
  }
  Program.SettingsFileDeclined = false;

  // Every start of the program gives $1,000 (an overdrawn purse starts again from $1,000).
  if (User.Purse < 0) User.Purse = 1000;
  if (User.Purse > INT_MAX - 1000) User.Purse = INT_MAX - 1000;
  User.Purse += 1000;

  SoundChecks.Midi = User.MidiOn != 0;
  SoundChecks.Wave = User.WaveOn != 0;
  SoundChecks.Voice = User.VoiceOn != 0;
  if (User.SpeedSetting > 2) User.SpeedSetting = 2;
  if (User.SpeedSetting < 0) User.SpeedSetting = 0;

  // The user's character indexes every roster table: a damaged value falls back to
  // the first character rather than reaching past the roster.
  if (User.PlayerCharacter < 0 || User.PlayerCharacter >= kRosterSize) User.PlayerCharacter = 0;
}

void SaveSettings() {
  if (Program.SettingsFileDeclined) return;
  WriteSettingsFile();
}
