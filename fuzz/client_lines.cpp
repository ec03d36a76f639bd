// A player's handling of what the server sends.
//
// The input's first chunk (up to the first 0xFF) sets the scene: byte 1 picks the
// screen (title, game, host lobby, client lobby, client continue, aiming), byte 2
// the player's character. Every later chunk is one arrival of raw bytes from the
// server; a chunk of just 0xFE is the server closing the connection. Seeds are real
// sessions (fuzz/corpus/client_lines/). Checked after every arrival: the seats hold
// only known kinds and roster characters, the own slot and the lobby result stay in
// range, the buffer stays bounded, and the player sends only whole lines of the
// keywords a player sends; at the end, the player was told at most once that the
// connection ended.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzPlatform.h"
#include "common/State.h"
#include "core/GameData.h"
#include "net/Client.h"
#include "net/Protocol.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"

namespace {

constexpr Screen kScreens[] = {Screen::Title,         Screen::Playing,       Screen::HostLobby,
                               Screen::ClientAddress, Screen::ClientWaiting, Screen::Aiming};

void CheckSent(const std::string& sent) {
  if (sent.empty()) return;
  if (sent.size() < 2 || sent.compare(sent.size() - 2, 2, "\r\n") != 0) fuzz::Fail("the player sent half a line");
  for (const std::string& raw : SplitAt(sent.substr(0, sent.size() - 2), "\r\n")) {
    const std::vector<std::string> t = SplitTokens(net::DecodeLine(raw));
    if (t.empty()) continue;   // the empty line after each of the player's lines
    if (t[0] != "USER" && t[0] != "SAY" && t[0] != "COM" && t[0] != "BALL" && t[0] != "START" && t[0] != "ROOM")
      fuzz::Fail("the player sent a line it never sends: " + raw);
  }
}

void CheckState() {
  for (int s = 0; s < kSeatSlots; ++s) {
    const int kind = static_cast<int>(Seats.SeatActive[s]);
    if (kind < 0 || kind > 3) fuzz::Fail("a seat of an unknown kind");
    if (Seats.SeatCharacter[s] < 0 || Seats.SeatCharacter[s] >= kRosterSize) fuzz::Fail("a seat with no character");
  }
  if (Flow.OwnSlot < 0 || Flow.OwnSlot > 3) fuzz::Fail("the own slot is out of range");
  if (Net.LobbyResult < 0 || Net.LobbyResult > 2) fuzz::Fail("an unknown lobby result");
  if (Net.ClientLineBuffer.size() > kMaxLineBytes + 1) fuzz::Fail("the receive buffer grows without bound");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzPlatform& platform = fuzz::Platform();
  platform.Reset();
  ResetAllState();
  InitGameData();
  static const bool sheetsReady = (SizeSheetsBlank(), true);   // loaded once: text drawing only uses their work cells
  (void)sheetsReady;
  ResetCanvas();

  const std::vector<std::string> chunks = fuzz::Chunks(data, size);
  const std::string& scene = chunks[0];
  Flow.ScreenState = scene.size() > 0 ? kScreens[static_cast<unsigned char>(scene[0]) % 6] : Screen::ClientAddress;
  User.PlayerCharacter = scene.size() > 1 ? static_cast<unsigned char>(scene[1]) % kRosterSize : 0;
  Flow.NetRole = Flow.ScreenState == Screen::HostLobby ? Role::Host : Role::Client;
  Net.NetUserName = User.PlayerName;
  Net.NetCharacter = User.PlayerCharacter;
  for (int s = 0; s < kSeatSlots; ++s) Seats.SeatCharacter[s] = 0;

  net::ConnectClient("127.0.0.1", net::GamePort());
  fuzz::FakeConnection* server = platform.LastClient();
  if (server == nullptr) fuzz::Fail("no client connection was made");
  server->onConnect();

  for (std::size_t i = 1; i < chunks.size(); ++i) {
    server = platform.LastClient();
    if (server == nullptr || !server->IsConnected()) break;
    if (chunks[i] == "\xFE") {
      server->Close();
      server->onClose();
      break;
    }
    server->onData(chunks[i]);
    if (fuzz::FakeConnection* still = platform.LastClient()) CheckSent(still->Sent());
    CheckState();
  }
  CloseClient();
  CheckState();
  // However the connection ended (a close, a refusal, an endless line, a flood), the
  // player is told once.
  if (platform.Boxes().size() > 1) fuzz::Fail("the player was told more than once that the connection ended");
  return 0;
}
