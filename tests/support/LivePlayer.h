// A player of the relay daemon over a plain socket, on the real clock: the relay runs
// in its own process in real time, so waits here are bounded in real milliseconds and
// need no event loop (a forked child can use it too).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Lines out in Shift-JIS, each followed by an empty line as the game's SendLine does;
// lines in decoded, empty lines left out.
struct LivePlayer {
  int fd = -1;
  std::string pending;
  std::string raw;   // every byte received
  std::vector<std::string> lines;
  bool gone = false;

  LivePlayer() = default;
  LivePlayer(const LivePlayer&) = delete;
  LivePlayer& operator=(const LivePlayer&) = delete;
  LivePlayer(LivePlayer&& o) noexcept;
  ~LivePlayer() { Close(); }

  bool Connect(int port);
  // Connects and sends "ROOM" code first (none for an empty code).
  bool Enter(int port, const std::string& code);
  void Send(const std::string& line);
  void SendRaw(const std::string& bytes);
  // Reads what arrives within ms; false once the relay has closed the connection.
  bool Poll(int ms = 0);
  bool WaitFor(const std::function<bool()>& done, int ms = 5000);
  bool WaitLine(const std::string& line, int ms = 5000);
  // The first line from index `from` on that starts with prefix (empty when none came).
  std::string WaitPrefix(const std::string& prefix, std::size_t from = 0, int ms = 5000);
  bool WaitGone(int ms = 5000);
  bool Has(const std::string& line) const;
  void Close();
};

// Polls every player once for up to ms in all.
void PollAll(std::vector<LivePlayer*> players, int ms);

