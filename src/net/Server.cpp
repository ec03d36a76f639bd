/*
 * Owns the host's single server window together with its HostServer. Opening builds the pair,
 * gives the server the lobby rule and the host's own barrier resubmission, starts listening and
 * shows the window. Closing shuts the server, closes the window and parks the pair in gClosed.
 * Handlers count themselves through WindowCall, and a parked pair is freed only when no handler is
 * running and its server is not busy, so a handler that closes its own window never has that
 * window freed beneath it.
 */
#include "net/Server.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/State.h"
#include "media/Display.h"
#include "net/Client.h"
#include "net/HostServer.h"
#include "platform/Platform.h"

namespace {

struct ServerWindowSet {
  std::unique_ptr<plat::ServerWindow> window;
  std::unique_ptr<net::HostServer> server;
};

// The one open pair, or null while no window is open, which every accessor below checks.
std::unique_ptr<ServerWindowSet> gOpen;
// Closed windows wait here until none of their handlers is still running.
std::vector<std::unique_ptr<ServerWindowSet>> gClosed;
int gWindowCalls = 0;

class WindowCall {
 public:
  WindowCall() { ++gWindowCalls; }
  ~WindowCall() { --gWindowCalls; }
  WindowCall(const WindowCall&) = delete;
  WindowCall& operator=(const WindowCall&) = delete;
};

void ForgetClosed() {
  // Inside a handler nothing is freed; parked pairs wait for the next open or close made outside
  // one.
  if (gWindowCalls > 0) return;
  std::erase_if(gClosed, [](const std::unique_ptr<ServerWindowSet>& s) { return !s->server->Busy(); });
}

}  // namespace

void OpenServerWindow() {
  ForgetClosed();
  if (gOpen) {
    gOpen->window->Show();
    return;
  }
  auto set = std::make_unique<ServerWindowSet>();
  set->window = plat::P().NewServerWindow();
  plat::ServerWindow& w = *set->window;

  net::HostServer::Rules rules;
  // Players join only while the host is on his lobby or continue screen, never into
  // a game that is running.
  rules.acceptNow = [] { return Flow.ScreenState == Screen::HostLobby; };
  // The host's own game is slot 1's player: it resubmits its last barrier phase.
  rules.resubmit = [](const std::string& comLine) { net::SendLineNow(comLine + kCrLf); };
  rules.slotFreed = [](int slot) {
    // Slot n maps to Greeted[n - 1]; slots beyond the seats are ignored.
    if (slot >= 1 && slot <= kSeatSlots) Net.Greeted[slot - 1] = 0;
  };
  set->server = std::make_unique<net::HostServer>(std::move(rules), &w);

  w.onCopyClicked = [] {
    WindowCall call;
    if (!gOpen) return;
    gOpen->window->SetIpText(plat::P().LocalIp());
    plat::P().SetClipboardText(gOpen->window->IpText());
  };
  w.onExitMenu = [] {
    WindowCall call;
    CloseServerWindow();
    EndProgram();
  };
  w.onUserClosed = [] {
    WindowCall call;
    CloseServerWindow();
  };

  const int port = net::GamePort();
  const bool listening = set->server->Listen(port);
  // Port() reads 0 when listening failed, so the requested port is shown instead.
  const int shownPort = set->server->Port() != 0 ? set->server->Port() : port;
  w.SetIpText(plat::P().LocalIp());
  w.SetNameText(plat::P().LocalHostName());
  w.SetHint(net::MatchHint(w.IpText()));
  // Read before set is moved into gOpen, since set is empty after the move.
  const std::string caption = set->server->Caption();
  gOpen = std::move(set);
  if (!listening) {
    plat::P().MessageBox(net::PortInUseText(shownPort), caption, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
    // The box waits for the user, and a close handler run meanwhile can already have reset gOpen.
    if (!gOpen) return;
  }
  gOpen->window->SetStatus(net::ListeningText(listening, shownPort));
  gOpen->window->Show();
}

void CloseServerWindow() {
  if (!gOpen) return;
  std::unique_ptr<ServerWindowSet> set = std::move(gOpen);
  set->server->Shut();
  set->window->Close();
  gClosed.push_back(std::move(set));
  ForgetClosed();
}

namespace net {

HostServer* OpenServer() { return gOpen ? gOpen->server.get() : nullptr; }

int ServerListenPort() { return gOpen ? gOpen->server->Port() : 0; }

std::string ServerLocalIp() { return gOpen ? gOpen->window->IpText() : plat::P().LocalIp(); }

}  // namespace net
