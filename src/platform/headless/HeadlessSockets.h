// Real TCP for the headless platform: non-blocking POSIX sockets driven by poll().
//
// Tests play whole network matches over loopback, host and clients in one process
// or several, so these are real sockets. Their events (connect, data, close, error,
// connection request) are read by Poll() and kept in one queue in arrival order;
// Deliver() raises them, one callback at a time, from inside the platform's
// DoEvents/WaitForEvents. A callback may run the event loop again (the game does
// after every send) or destroy the socket it was called for; the queue is shared
// so that nested delivery never reorders one socket's events.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace plat::headless {

class HubSocket;

class SocketHub {
 public:
  enum class Kind { Connect, Data, Close, Error, Request };
  struct Event {
    int id = 0;
    Kind kind = Kind::Data;
    std::string bytes;  // data, or the description of an error
    int fd = -1;        // an accepted request not yet taken
    int held = 0;       // passes a close has been held back (SetLateClose)
  };

  SocketHub() = default;
  SocketHub(const SocketHub&) = delete;
  SocketHub& operator=(const SocketHub&) = delete;
  ~SocketHub();

  int Register(HubSocket* socket);
  void Unregister(int id);
  bool IsRegistered(int id) const { return sockets_.count(id) != 0; }
  // True while some socket has a descriptor to watch.
  bool HasOpenSockets() const;
  void Queue(Event event) { queue_.push_back(std::move(event)); }
  bool HasQueued() const { return !queue_.empty(); }

  // Waits up to timeoutMs (0: only looks) for any socket to become ready and reads
  // what arrived into the queue. Returns true when something was queued.
  bool Poll(int timeoutMs);
  // Raises the events that were queued when the call began, in order. Returns how many.
  int Deliver();

  // Largest number of bytes one data event carries (tests make it small to see a
  // line arrive in pieces).
  void SetReadChunk(std::size_t bytes) { readChunk_ = bytes == 0 ? 1 : bytes; }
  std::size_t ReadChunk() const { return readChunk_; }
  // A peer's close is raised two Delivers later than it was read (the connection already
  // reports itself closed meanwhile), as the desktop's sockets raise it.
  void SetLateClose(bool on) { lateClose_ = on; }

 private:
  std::map<int, HubSocket*> sockets_;
  std::deque<Event> queue_;
  int nextId_ = 1;
  std::size_t readChunk_ = 65536;
  bool lateClose_ = false;
};

class HubSocket {
 public:
  virtual ~HubSocket() = default;
  virtual int Fd() const = 0;
  virtual short Interest() const = 0;
  virtual void OnReady(short revents) = 0;                // queues events, raises none
  virtual void Dispatch(SocketHub::Event& event) = 0;     // raises one event
};

class PosixConnection : public TcpConnection, public HubSocket {
 public:
  explicit PosixConnection(std::shared_ptr<SocketHub> hub);
  // An accepted connection, connected from the start.
  PosixConnection(std::shared_ptr<SocketHub> hub, int acceptedFd);
  ~PosixConnection() override;

  void Connect(const std::string& host, int port) override;
  bool IsConnected() const override { return state_ == State::Connected; }
  bool Send(const std::string& bytes) override;
  void Close() override;
  std::size_t QueuedBytes() const override { return out_.size(); }
  std::string RemoteIp() const override { return remoteIp_; }
  int RemotePort() const override { return remotePort_; }
  std::string LocalIp() const override { return localIp_; }

  int Fd() const override { return fd_; }
  short Interest() const override;
  void OnReady(short revents) override;
  void Dispatch(SocketHub::Event& event) override;

 private:
  enum class State { Idle, Connecting, Connected, PeerClosed, Failed };
  void Fail(const std::string& description);
  void Flush();
  void ReadAddresses();
  void ReleaseFd();

  std::shared_ptr<SocketHub> hub_;
  int id_ = 0;
  int fd_ = -1;
  State state_ = State::Idle;
  std::string out_;
  std::string remoteIp_, localIp_;
  int remotePort_ = 0;
};

class PosixListener : public TcpListener, public HubSocket {
 public:
  explicit PosixListener(std::shared_ptr<SocketHub> hub);
  ~PosixListener() override;

  bool Listen(int port) override;
  int LocalPort() const override { return port_; }
  void Close() override;
  std::unique_ptr<TcpConnection> Accept() override;
  void Refuse() override;

  int Fd() const override { return fd_; }
  short Interest() const override;
  void OnReady(short revents) override;
  void Dispatch(SocketHub::Event& event) override;

 private:
  std::shared_ptr<SocketHub> hub_;
  int id_ = 0;
  int fd_ = -1;
  int port_ = 0;
  int* request_ = nullptr;  // the descriptor of the request being handled
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plat::headless
