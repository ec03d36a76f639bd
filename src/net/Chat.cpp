#include "net/Chat.h"

#include "common/State.h"
#include "common/TextCodec.h"
#include "media/Sound.h"
#include "net/Client.h"
#include "net/Protocol.h"
#include "platform/Platform.h"
#include "screens/Panels.h"
#include "screens/RecordPanel.h"

namespace {

constexpr int kKeyEnter = 13;
// Keys that shorten the text or move through it: they still work in a text that is too
// long, so the player can bring it back within the limit.
bool ShortensOrMoves(int keyCode) {
  switch (keyCode) {
    case 8:    // Backspace
    case 46:   // Delete
    case 35:   // End
    case 36:   // Home
    case 37:   // Left
    case 39:   // Right
      return true;
    default:
      return false;
  }
}
constexpr int kLineLimit = 15;
constexpr int kNameLimit = 8;
// A server's address with its port and a room code ("relay.example:7000/K7QZ") is
// longer than a chat line: the address entry takes what a host name needs.
constexpr int kAddressLimit = 64;

bool ChatState(Screen state) {
  return state == Screen::Aiming || state == Screen::Select || state == Screen::Playing ||
         state == Screen::HostLobby || state == Screen::ClientWaiting;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
    s.replace(pos, from.size(), to);
  }
}

}  // namespace

namespace net {

std::string ChatLineOf(const std::string& typed) {
  // The box takes pasted text as it is: a line break in it would end the line on the
  // wire early and send the rest as a line of its own, so control characters go
  // (a tab stays, to become "＿" below).
  std::u32string kept;
  for (char32_t c : Utf8Decode(ToFullWidth(typed))) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) continue;
    kept += c;
  }
  std::string line = Utf8Left(Utf8Encode(kept), kLineLimit);
  ReplaceAll(line, "\u3000", "＿");
  ReplaceAll(line, "\t", "＿");
  return line;
}

void RememberChatLine(const std::string& line) {
  bool found = false;
  int freeEntry = 0;
  for (int i = 0; i < kChatHistory; ++i) {
    if (Chat.ChatHistory[i] == line) {
      found = true;
      if (++Chat.ChatUseCount[i] > 1000) Chat.ChatUseCount[i] = 0;
    }
    if (Chat.ChatHistory[i].empty()) freeEntry = i;
  }
  if (found) return;
  plat::P().ChatAddItem(line);
  Chat.ChatHistory[freeEntry] = line;
  Chat.ChatUseCount[freeEntry] = 1;
}

void RememberHost(const std::string& address) {
  for (int i = kRecentHosts - 1; i > 0; --i) Chat.RecentHosts[i] = Chat.RecentHosts[i - 1];
  Chat.RecentHosts[0] = address;
}

}  // namespace net

void ChatKeyDown(int& keyCode, int shift) {
  (void)shift;
  plat::Platform& p = plat::P();
  const std::string typed = p.ChatText();
  const bool address = Net.ChatTag == kChatTagClient;
  if (Utf8Length(typed) > (address ? kAddressLimit : kLineLimit)) {
    if (!ShortensOrMoves(keyCode)) keyCode = 0;
    return;
  }
  if (keyCode != kKeyEnter) return;
  PlayEffect(kSfxBlip);
  std::string line = net::ChatLineOf(typed);

  if (address) {
    // The client lobby takes the address as typed and keeps it in the box.
    Net.HostEntered = 1;
    net::RememberHost(typed);
    Net.ChatTag.clear();
    return;
  }

  if (Flow.ScreenState == Screen::Title) {
    if (Utf8Length(line) > kNameLimit) {
      ShowStatus("名前は、８文字以内", 12);
      line = Utf8Left(line, kNameLimit);
    }
    if (User.PlayerCharacter >= 0 && User.PlayerCharacter < kRosterSize) Roster.RosterName[User.PlayerCharacter] = line;
    User.PlayerName = line;
    DrawRecordPanel();
    p.ChatSetEnabled(false);
    p.ChatSetVisible(false);
  } else if (ChatState(Flow.ScreenState) && Flow.NetRole != Role::Local) {
    if (line.empty()) line = "_";
    SendLine(net::SayLine(Net.NetUserName, line, User.PlayerCharacter) + kCrLf);
    net::RememberChatLine(line);
  }
  p.ChatAddItem(line);
  p.ChatSetText("");
}
