/*
 * Connects the game's client side through the page's sockets. Each EM_JS bridge calls the page
 * object TV. A WebConnection holds the page's socket number and registers itself with the
 * WebPlatform under that number, so the platform can route queued socket events to its Raise
 * methods; Release unregisters it and closes the socket. Connect must come before Send, and Send
 * refuses while the page reports the socket as not yet connected.
 */
#include "platform/web/WebSockets.h"

#include <emscripten.h>

#include <cctype>

#include "platform/web/WebPlatform.h"

EM_JS(int, tv_socket_open, (const char* host, int port), { return TV.socketOpen(UTF8ToString(host), port); });
EM_JS(int, tv_socket_connected, (int id), { return TV.socketConnected(id) ? 1 : 0; });
EM_JS(int, tv_socket_send, (int id, const char* bytes, int length), {
  return TV.socketSend(id, bytes, length) ? 1 : 0;
});
EM_JS(void, tv_socket_close, (int id), { TV.socketClose(id); });

namespace plat {

// Example: "relay:8080" gives host "relay" and port 8080, while "relay:0" gives host "relay" but
// leaves port as it was. Text with two or more colons outside brackets is kept whole as the host.
void SplitHostPort(const std::string& text, std::string& host, int& port) {
  host = text;
  std::string::size_type colon;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos) return;
    host = text.substr(1, close - 1);
    colon = close + 1 < text.size() && text[close + 1] == ':' ? close + 1 : std::string::npos;
  } else {
    colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return;
    host = text.substr(0, colon);
  }
  if (colon == std::string::npos) return;
  const std::string digits = text.substr(colon + 1);
  if (digits.empty() || digits.size() > 5) return;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return;
  const int n = std::stoi(digits);
  if (n > 0 && n <= 65535) port = n;
}

WebConnection::WebConnection(WebPlatform& platform) : platform_(platform) {}

WebConnection::~WebConnection() { Release(); }

void WebConnection::Release() {
  if (id_ == 0) return;
  // Unregistering before the close keeps events the page still queues under this number from
  // reaching this object.
  platform_.RemoveConnection(id_);
  tv_socket_close(id_);
  id_ = 0;
}

void WebConnection::Connect(const std::string& host, int port) {
  Release();
  port_ = port;
  SplitHostPort(host, host_, port_);
  id_ = tv_socket_open(host_.c_str(), port_);
  if (id_ > 0) platform_.AddConnection(id_, this);
}

bool WebConnection::IsConnected() const { return id_ > 0 && tv_socket_connected(id_) != 0; }

bool WebConnection::Send(const std::string& bytes) {
  if (!IsConnected()) return false;
  return tv_socket_send(id_, bytes.data(), static_cast<int>(bytes.size())) != 0;
}

// Our own close raises nothing: the connection forgets its socket first.
void WebConnection::Close() { Release(); }

void WebConnection::RaiseConnect() {
  // The handler is copied before the call, so it keeps running even if it replaces or clears
  // onConnect.
  if (auto f = onConnect) f();
}

void WebConnection::RaiseData(const std::string& bytes) {
  if (auto f = onData) f(bytes);
}

void WebConnection::RaiseClose() {
  if (auto f = onClose) f();
}

void WebConnection::RaiseError() {
  if (auto f = onError) f("接続できませんでした");
}

}  // namespace plat
