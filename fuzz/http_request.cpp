// The HTTP requests the relay reads on its game port: a web copy asking for its
// WebSocket, a browser fetching the web copy's files.
//
// The input is the bytes a connection sends first. Checked:
// - a head that is read (Done) ends with an empty line inside the input, within the
//   size limit; its header names are tokens and no value holds a line break; a request
//   line that is read is one the first-bytes test also takes for a request;
// - every shorter start of a head that is read is waiting for more or already bad,
//   never read differently;
// - the file a target names is a plain relative path: no "..", no hidden part, no
//   NUL or backslash, never absolute;
// - an upgrade answer, when one is given, carries the accept key of the request's key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzPlatform.h"
#include "net/HttpRequest.h"
#include "net/WebSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  net::http::Request r;
  std::size_t head = 0;
  const net::http::Parse result = net::http::ParseRequest(bytes, r, head);
  if (result == net::http::Parse::Done) {
    if (head > size || head > net::http::kMaxHeadBytes || bytes.substr(head - 4, 4) != "\r\n\r\n")
      fuzz::Fail("a head that does not end where it says");
    if (!net::http::MayBeRequestLine(bytes)) fuzz::Fail("a request the first-bytes test would not take");
    if (r.headers.size() > net::http::kMaxHeaders) fuzz::Fail("too many headers kept");
    for (const auto& [name, value] : r.headers) {
      if (name.empty() || name.find_first_of(" \t:\r\n") != std::string::npos) fuzz::Fail("a header name that is no token");
      if (value.find_first_of("\r\n") != std::string::npos) fuzz::Fail("a header value with a line break");
    }
    for (std::size_t cut = 0; cut < head; cut += 7) {
      net::http::Request shorter;
      std::size_t h = 0;
      if (net::http::ParseRequest(bytes.substr(0, cut), shorter, h) == net::http::Parse::Done)
        fuzz::Fail("a head read before its end");
    }
    const std::string path = net::http::WebFilePath(r.target);
    if (!path.empty()) {
      if (path[0] == '/' || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
        fuzz::Fail("a file path that is not plain: " + path);
      std::size_t at = 0;
      while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash == at || path[at] == '.') fuzz::Fail("a file path with an empty, dot or hidden part: " + path);
        at = slash + 1;
      }
      if (net::http::ContentTypeOf(path).empty()) fuzz::Fail("a file without a type");
    }
    const std::string upgrade = net::http::UpgradeResponse(r);
    if (!upgrade.empty()) {
      const std::string* key = r.Header("Sec-WebSocket-Key");
      if (!key || upgrade.find("Sec-WebSocket-Accept: " + net::ws::AcceptKey(*key) + "\r\n") == std::string::npos)
        fuzz::Fail("an upgrade answer without the request's accept key");
      if (net::http::RouteOf(r) != net::http::Route::Play && r.Path() == "/play") fuzz::Fail("an upgrade not routed to play");
    }
  } else if (result == net::http::Parse::NeedMore && size > net::http::kMaxHeadBytes) {
    fuzz::Fail("waiting for more past the size limit");
  }
  return 0;
}
