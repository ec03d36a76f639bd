// The relay daemon's event loop: many rooms in one process, one thread, epoll.
//
// Every room is one match exactly as the host's server window runs it (net::Room). A
// player names his room with a first line "ROOM" code; a copy that names none (every
// copy from before rooms) is seated in the first public room with a free seat whose
// match has not started, a new one if there is none. Rooms are made on the first join
// and forgotten when the last player leaves.
//
// The same port also takes web copies of the game (a WebSocket on "GET /play" carrying
// the same line stream) and, when a web folder is given, serves that folder's files, so
// a server owner runs one program for the page and the matches. A second port, when
// asked for, answers every request with the relay's figures in the Prometheus text
// format.
//
// What one connection may cost is bounded: its lines (kMaxLineBytes), its rate of lines
// (reading stops until the rate allows more, so a flood slows down its own sender and
// nobody else), what waits to be sent to it (a connection that does not drain is
// closed), its silence (closed after the idle limit), and the number of rooms and
// connections of the whole relay (refused with "REFUSE BUSY").
//
// Per round of the loop every readable socket is read once into one shared buffer and
// every connection that has something to send is written once: a barrier's three OK
// lines to one player leave in one send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Log.h"
#include "net/Protocol.h"

namespace relay {

struct Options {
  int port = 7000;
  int statusPort = -1;                  // -1: no status port; 0: the system picks one
  std::string statusAddress = "127.0.0.1";
  std::string webRoot;                  // empty: no files are served
  int maxRooms = 2000;
  int maxConnections = 8000;
  double lineRate = 40;                 // lines a second per connection, on average
  int lineBurst = 200;                  // lines a connection may send at once
  int idleSeconds = 900;                // 0: never close a silent player
  int barrierSeconds = kBarrierBoundMs / 1000;
  std::size_t maxQueuedBytes = 512 * 1024;
  bool quiet = false;                   // log only the start and the end
};

class Server;

class Relay {
 public:
  Relay(Options options, Log& log);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Opens the ports; false (with the reason logged on standard error) when one is taken.
  bool Open();
  int Port() const;
  int StatusPort() const;
  // Serves until SIGTERM or SIGINT (which the caller has blocked); every connection is
  // then closed.
  void Run();

 private:
  std::unique_ptr<Server> server_;
};

}  // namespace relay
