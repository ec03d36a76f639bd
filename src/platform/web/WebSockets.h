// The game's client connection in a web page: a WebSocket to the relay.
//
// A page cannot open a TCP connection, so it reaches the relay at
// ws://host:port/play (wss:// when the page itself came over https), offering the
// subprotocol "tarvelo". Every message is binary and carries raw bytes of the same
// CR LF framed Shift-JIS line stream a desktop copy sends and receives over TCP;
// messages may cut lines anywhere, and the game frames lines itself as it always does.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace plat {

class WebPlatform;

class WebConnection : public TcpConnection {
 public:
  explicit WebConnection(WebPlatform& platform);
  ~WebConnection() override;
  WebConnection(const WebConnection&) = delete;
  WebConnection& operator=(const WebConnection&) = delete;

  // host may carry its own port as "host:port"; it then wins over port.
  void Connect(const std::string& host, int port) override;
  bool IsConnected() const override;
  bool Send(const std::string& bytes) override;
  void Close() override;
  std::string RemoteIp() const override { return host_; }
  int RemotePort() const override { return port_; }
  std::string LocalIp() const override { return "127.0.0.1"; }

  // Called by the platform for this connection's queued events.
  void RaiseConnect();
  void RaiseData(const std::string& bytes);
  void RaiseClose();
  void RaiseError();

 private:
  void Release();

  WebPlatform& platform_;
  int id_ = 0;       // the page's socket number; 0 when none
  std::string host_;
  int port_ = 0;
};

// Splits "host", "host:port" or "[v6]:port" into host and port (port left as given
// when the text names none, or names one that is not a port number).
void SplitHostPort(const std::string& text, std::string& host, int& port);

}  // namespace plat
