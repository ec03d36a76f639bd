// relayd: the match server on a machine of its own.
//
//   relayd [--port N]     (port 7000 unless told otherwise; 0 lets the system choose)
//   relayd --version
//
// Runs the same server as the host's server window, without the window and without
// a lobby: a player may join whenever one of the three slots is free. Every change
// of the slot table is written to standard output as one line; SIGINT or SIGTERM
// ends the relay cleanly (every connection is closed).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/HostServer.h"
#include "net/Protocol.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

const char* const kColumnNames[net::kTableColumns] = {"NO", "NAME", "PORT", "MSG", "IP", "COMMAND", "DATA", "TMP"};

void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int Usage() {
  std::fputs("usage: relayd [--port N] | relayd --version\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = kServerPort;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || v < 0 || v > 65535) return Usage();
      port = static_cast<int>(v);
    } else if (arg == "--version") {
      std::printf("relayd (Tarvelo) %s\n", TARVELO_VERSION);
      return 0;
    } else {
      return Usage();
    }
  }

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  plat::HeadlessPlatform platform(plat::HeadlessPlatform::Clock::Real);
  plat::SetPlatform(&platform);

  net::HostServer* server = nullptr;
  net::HostServer::Rules rules;
  rules.rowChanged = [&server](int row) {
    std::string line = "slot " + std::to_string(row) + ":";
    if (!server->Occupied(row)) {
      line += " free";
    } else {
      for (int c = 0; c < net::kTableColumns; ++c) {
        if (c == net::L_COMMAND) continue;   // never written
        line += std::string(" ") + kColumnNames[c] + "=" + server->Cell(row, c);
      }
    }
    Say(line);
  };
  net::HostServer relay(std::move(rules), nullptr);
  server = &relay;

  if (!relay.Listen(port)) {
    std::fprintf(stderr, "relayd: %s\n", net::PortInUseText(port).c_str());
    return 1;
  }
  Say("listening on port " + std::to_string(relay.Port()));

  int shownCount = 0;
  while (!gStop) {
    platform.DoEvents();
    if (gStop) break;
    platform.WaitForEvents(250);
    int count = relay.OccupiedCount();
    if (count != shownCount) {
      shownCount = count;
      Say(relay.Caption());
    }
  }
  relay.Shut();
  Say("stopped");
  return 0;
}
