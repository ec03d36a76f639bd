// The headless platform with in-memory sockets, for the fuzz targets.
//
// Real loopback sockets would make every fuzz input cost system calls and leave
// the order of arrivals to the kernel. Here a connection is an object the target
// drives by hand: it hands bytes to the game's onData, raises onClose or onError,
// and collects what the game sends, so one input always replays the same way.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"

namespace fuzz {

class FakeConnection : public plat::TcpConnection {
 public:
  explicit FakeConnection(int port);
  ~FakeConnection() override;

  void Connect(const std::string& host, int port) override;
  bool IsConnected() const override { return connected_; }
  bool Send(const std::string& bytes) override;
  void Close() override { connected_ = false; }
  std::string RemoteIp() const override { return "127.0.0.1"; }
  int RemotePort() const override { return port_; }
  std::string LocalIp() const override { return "127.0.0.1"; }

  // What the game sent on this connection, in order.
  const std::string& Sent() const { return sent_; }
  int SendsWhileClosed() const { return sendsWhileClosed_; }

  // Whether the object still exists (the game owns it and may have destroyed it).
  static bool Alive(const FakeConnection* c);

 private:
  int port_;
  bool connected_ = false;
  std::string sent_;
  int sendsWhileClosed_ = 0;
};

class FakeListener : public plat::TcpListener {
 public:
  bool Listen(int port) override;
  int LocalPort() const override { return port_; }
  void Close() override { listening_ = false; }
  std::unique_ptr<plat::TcpConnection> Accept() override;
  void Refuse() override { ++refused_; }

  // A player knocks: the game's handler runs; returns the accepted connection or null.
  FakeConnection* Knock();
  int Refused() const { return refused_; }

 private:
  int port_ = 0;
  bool listening_ = false;
  bool knocking_ = false;
  FakeConnection* accepted_ = nullptr;
  int refused_ = 0;
  int nextPort_ = 40001;
};

class FuzzPlatform : public plat::HeadlessPlatform {
 public:
  std::unique_ptr<plat::TcpConnection> NewClient() override;
  std::unique_ptr<plat::TcpListener> NewListener() override;

  // Files live in memory: a real atomic replace flushes to the disk, which would
  // make the settings target a hundred times slower without testing more of the
  // loader. The disk code has tests of its own.
  bool FileExists(const std::string& path) override { return files_.count(path) != 0; }
  bool ReadFile(const std::string& path, std::string& bytes) override;
  bool WriteFileAtomic(const std::string& path, const std::string& bytes) override;
  void RemoveStaleTemporaries(const std::string&) override {}   // none are ever made here
  void PutFile(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  void ClearFiles() { files_.clear(); }
  std::size_t FileCount() const { return files_.size(); }
  std::string File(const std::string& path) const;

  // The newest listener or client the game asked for (null when destroyed or none).
  FakeListener* LastListener() const { return lastListener_; }
  FakeConnection* LastClient() const { return FakeConnection::Alive(lastClient_) ? lastClient_ : nullptr; }

 private:
  std::map<std::string, std::string> files_;
  FakeListener* lastListener_ = nullptr;
  FakeConnection* lastClient_ = nullptr;
};

// One platform per fuzz process, set as plat::P(), program folder in a fresh temporary
// folder. Reset() before each input.
FuzzPlatform& Platform();
const std::string& TempFolder();

// The input cut at every 0xFF byte (a byte that no Shift-JIS text holds), so a seed
// can be real wire text with a few markers between its parts.
std::vector<std::string> Chunks(const std::uint8_t* data, std::size_t size);

// Stops the process with a message: a broken invariant is a finding like a crash.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz
