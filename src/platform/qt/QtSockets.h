// TCP through Qt Network. Every socket signal is taken through the event queue, so
// the game hears of a connect, data, a close or an error only while it lets events
// run, never in the middle of one of its own calls.
#pragma once

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "platform/Platform.h"

namespace plat {

class QtConnection : public TcpConnection {
 public:
  QtConnection() = default;
  explicit QtConnection(QTcpSocket* accepted);  // takes it over, connected
  ~QtConnection() override;

  void Connect(const std::string& host, int port) override;
  bool IsConnected() const override;
  bool Send(const std::string& bytes) override;
  void Close() override;
  std::size_t QueuedBytes() const override;
  std::string RemoteIp() const override;
  int RemotePort() const override;
  std::string LocalIp() const override;

 private:
  void Attach(QTcpSocket* socket);
  void Release();

  QTcpSocket* socket_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class QtListener : public TcpListener {
 public:
  QtListener();
  ~QtListener() override;

  bool Listen(int port) override;
  int LocalPort() const override;
  void Close() override;
  std::unique_ptr<TcpConnection> Accept() override;
  void Refuse() override;

 private:
  void TakePending();

  QTcpServer* server_;
  QTcpSocket** request_ = nullptr;  // the request being handled
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

std::string IPv4Text(const QHostAddress& address);

}  // namespace plat
