// netbot: a copy of the game without a window that joins a match and plays it.
//
//   netbot ADDRESS [--name NAME] [--starter PLAYERS]
//
// Runs the real game on the headless platform with the real clock, as a player would:
// from the title into NET対戦（クライアント）, ADDRESS typed into the address entry
// ("host:port", or "host:port/CODE" for a room), and every ball of its own thrown
// with a mouse drag straight up the lane. With --starter it starts the match, as the
// player in slot 1 of a relay does, once PLAYERS players are in. After its match it
// ends. It writes one JSON line on standard output at each barrier it reaches (the
// copy's whole score sheet, taken as it sends "COM phase"), so that a test can check
// that every copy of a match keeps the same sheet after every throw, and plain lines
// "joined slot N" and "match over".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/State.h"
#include "common/TextCodec.h"
#include "flow/Startup.h"
#include "flow/Title.h"
#include "net/Client.h"
#include "net/Protocol.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string Json(const char* name, const int* values) {
  std::string out = std::string("\"") + name + "\":[";
  for (int f = 0; f < kFrameSlots; ++f) out += (f ? "," : "") + std::to_string(values[f]);
  return out + "]";
}

// The score sheet of every seat, in the shape the web page's probe gives it.
std::string SheetJson(const std::string& phase) {
  std::string out = "{\"phase\":\"" + phase + "\",\"frames\":[";
  for (int s = 0; s < 3; ++s) {
    int marks[kFrameSlots];
    for (int f = 0; f < kFrameSlots; ++f) marks[f] = Frames.FrameMark[s][f];
    out += std::string(s ? "," : "") + "{" + Json("first", Frames.FirstBallPins[s]) + "," +
           Json("second", Frames.SecondBallPins[s]) + "," + Json("mark", marks) + "," +
           Json("total", Frames.FrameRunningTotal[s]) + "}";
  }
  return out + "]}";
}

// The game's connection, watched: each barrier line it sends is reported with the sheet.
class WatchedConnection : public plat::TcpConnection {
 public:
  explicit WatchedConnection(std::unique_ptr<plat::TcpConnection> inner) : inner_(std::move(inner)) {
    inner_->onConnect = [this] { if (onConnect) onConnect(); };
    inner_->onData = [this](const std::string& b) { if (onData) onData(b); };
    inner_->onClose = [this] { if (onClose) onClose(); };
    inner_->onError = [this](const std::string& e) { if (onError) onError(e); };
  }
  void Connect(const std::string& host, int port) override { inner_->Connect(host, port); }
  bool IsConnected() const override { return inner_->IsConnected(); }
  bool Send(const std::string& bytes) override {
    if (bytes.rfind("COM ", 0) == 0) {
      std::string phase = Cp932ToUtf8(bytes.substr(4));
      while (!phase.empty() && (phase.back() == '\r' || phase.back() == '\n')) phase.pop_back();
      Say(SheetJson(phase));
    }
    return inner_->Send(bytes);
  }
  void Close() override { inner_->Close(); }
  std::string RemoteIp() const override { return inner_->RemoteIp(); }
  int RemotePort() const override { return inner_->RemotePort(); }
  std::string LocalIp() const override { return inner_->LocalIp(); }

 private:
  std::unique_ptr<plat::TcpConnection> inner_;
};

class BotPlatform : public plat::HeadlessPlatform {
 public:
  BotPlatform() : HeadlessPlatform(Clock::Real) {}
  std::unique_ptr<plat::TcpConnection> NewClient() override {
    return std::make_unique<WatchedConnection>(HeadlessPlatform::NewClient());
  }
};

int Usage() {
  std::fputs("usage: netbot ADDRESS [--name NAME] [--starter PLAYERS]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string address = argv[1];
  std::string name = "ボット";
  int starter = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--name" && i + 1 < argc) {
      name = argv[++i];
    } else if (arg == "--starter" && i + 1 < argc) {
      starter = std::atoi(argv[++i]);
    } else {
      return Usage();
    }
  }

  // "host:port" is typed as the host with the game's port set to port, as a player of
  // a relay on another port would set it; an address with a room ("/CODE") is typed
  // whole for the game to take apart.
  std::string typedAddress = address;
  const auto colon = address.rfind(':');
  if (address.find('/') == std::string::npos && colon != std::string::npos) {
    typedAddress = address.substr(0, colon);
    net::SetGamePort(std::atoi(address.c_str() + colon + 1));
  }

  BotPlatform platform;
  plat::SetPlatform(&platform);
  // A folder of its own for the records; the first start's questions are answered OK.
  char folder[] = "/tmp/netbot-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  platform.SetProgramFolder(folder);
  Main();
  User.PlayerName = name;
  User.SpeedSetting = 0;

  bool typed = false, joined = false, startSent = false, played = false;
  int ownBalls = 0;
  // The match is over when the copy is back on a lobby screen after playing. The lobby's
  // own wait is still running below: the copy ends from here.
  auto end = [&] {
    Say("match over after " + std::to_string(ownBalls) + " balls of my own");
    CloseClient();
    std::fflush(stdout);
    std::_Exit(0);
  };
  platform.onIdle = [&] {
    if (platform.PendingInputs() != 0) return;
    switch (Flow.ScreenState) {
      case Screen::Title:
        if (played || typed) end();   // over, or the connection failed
        if (!typed) {   // NET対戦（クライアント）
          platform.QueueCanvasMove(0, 0, 450, 115 + 39 * 4 + 10);
          platform.QueueCanvasDown(1, 0, 450, 115 + 39 * 4 + 10);
        }
        break;
      case Screen::ClientAddress:
        if (!typed) {
          platform.ChatSetText("");
          platform.QueueChatTyping(typedAddress + "\r");
          typed = true;
        }
        break;
      case Screen::ClientWaiting: {
        if (!joined && net::ClientConnected() && Seats.SeatActive[Flow.OwnSlot - 1] != SeatKind::Empty) {
          joined = true;
          Say("joined slot " + std::to_string(Flow.OwnSlot));
        }
        if (played) end();   // back on the continue screen
        int players = 0;
        for (int s = 0; s < 3; ++s) players += Seats.SeatActive[s] != SeatKind::Empty;
        if (starter > 0 && joined && !startSent && players >= starter) {
          // What the player in slot 1 of a relay does: START to the others, and go.
          SendLine("START\r\n");
          net::HandleClientLine("START");
          startSent = true;
        }
        break;
      }
      case Screen::Aiming:
        played = true;
        if (Flow.TurnSeat == Flow.OwnSlot - 1 && !Ball.ThrowReleased) {
          // Grab the ball with the middle button (no hook), drag it up, let go; the
          // first move without a button sends it straight up the lane.
          const int x = Ball.BallX, y = Ball.BallY;
          for (int step = 0; step <= 4; ++step) platform.QueueCanvasMove(4, 0, x, y - 5 * step);
          platform.QueueCanvasMove(0, 0, x, 350);
          ++ownBalls;
        }
        break;
      case Screen::Playing:
      case Screen::Results:
        played = true;
        break;
      default:
        break;
    }
  };
  while (!platform.QuitRequested()) {
    platform.DoEvents();
    platform.WaitForEvents(250);
  }
  end();
}
