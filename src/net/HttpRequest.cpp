/*
 * Reads the HTTP request heads that reach the game port, decides what to do with each, and builds
 * the answers sent back. A caller feeds the bytes received so far to ParseRequest until it returns
 * Done, Bad or TooLarge. MayBeRequestLine can tell earlier whether the first bytes could be HTTP
 * at all. A finished Request goes to RouteOf. Depending on the route, the answer is built by
 * UpgradeResponse for the WebSocket handshake, by WebFilePath, ContentTypeOf and FileResponseHead
 * for a file, or by SimpleResponse for a bodiless refusal. All state lives in the Request the
 * caller holds; the helpers keep none.
 */
#include "net/HttpRequest.h"

#include "net/WebSocket.h"

namespace net::http {

namespace {

// No method is longer (the longest in use has seven letters).
constexpr std::size_t kMaxMethodLength = 16;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares two strings while ignoring case, but folds only ASCII A-Z. Bytes outside ASCII must
// match exactly.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Strips only spaces and tabs from both ends, which is the blank that may surround header values
// and list items.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Accepts the characters allowed in a header name. A name holding a space, a quote or a byte of
// 0x80 and above is refused.
bool TokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A request line: METHOD SP /target SP HTTP/1.x
bool ParseRequestLine(std::string_view line, Request& r) {
  std::size_t sp1 = line.find(' ');
  // A line with no space, a line starting with a space, or a method longer than kMaxMethodLength
  // is refused before anything else is read.
  if (sp1 == std::string_view::npos || sp1 == 0 || sp1 > kMaxMethodLength) return false;
  std::size_t sp2 = line.find(' ', sp1 + 1);
  // Refusing two spaces in a row guarantees the target is not empty, so the target[0] read below
  // stays in range.
  if (sp2 == std::string_view::npos || sp2 == sp1 + 1) return false;
  std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                   version = line.substr(sp2 + 1);
  for (char c : method)
    if (c < 'A' || c > 'Z') return false;
  // Only a path: the relay is no proxy.
  if (target[0] != '/') return false;
  for (char c : target)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
  r.method = method;
  r.target = target;
  r.version = version;
  return true;
}

// Returns the value of one hex digit in either case, or -1 for any other character. The decoder
// relies on -1 to refuse a malformed escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the shape of the key is checked, 22 base64 digits followed by "==". The bytes it encodes
// are never decoded.
bool ValidClientKey(const std::string& key) {
  // 16 random bytes in base64: 22 digits and "==".
  if (key.size() != 24 || key.compare(22, 2, "==") != 0) return false;
  for (std::size_t i = 0; i < 22; ++i) {
    char c = key[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
      return false;
  }
  return true;
}

}  // namespace

// Returns a pointer into headers. The pointer stays valid only while the Request is not changed or
// moved.
const std::string* Request::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (SameText(n, name)) return &v;
  return nullptr;
}

// Looks at every header of that name, so a token sent in a repeated header is still found. For
// example, "Connection: keep-alive, Upgrade" holds the token Upgrade, and empty list items never
// match a non-empty token.
bool Request::HeaderHasToken(std::string_view name, std::string_view token) const {
  for (const auto& [n, v] : headers) {
    if (!SameText(n, name)) continue;
    std::string_view rest = v;
    while (!rest.empty()) {
      std::size_t comma = rest.find(',');
      // When no comma is left, substr(0, npos) takes the rest of the value as the last item.
      std::string_view part = Trim(rest.substr(0, comma));
      if (SameText(part, token)) return true;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return false;
}

std::string Request::Path() const {
  std::size_t q = target.find_first_of("?#");
  return q == std::string::npos ? target : target.substr(0, q);
}

// Takes the whole buffer from its start each time, so the caller calls again with more bytes after
// NeedMore. request and headBytes are written only when the result is Done.
Parse ParseRequest(std::string_view bytes, Request& request, std::size_t& headBytes) {
  std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    // Without a blank line yet, a buffer already past the limit can never become a head that fits.
    if (bytes.size() > kMaxHeadBytes) return Parse::TooLarge;
    // A first line that cannot be a request line need not be waited for.
    std::size_t firstEnd = bytes.find("\r\n");
    // Checks the first line as soon as it is complete, so a stream that is not HTTP is answered
    // Bad without waiting for a blank line.
    if (firstEnd != std::string_view::npos) {
      Request probe;
      if (!ParseRequestLine(bytes.substr(0, firstEnd), probe)) return Parse::Bad;
    }
    return Parse::NeedMore;
  }
  // The limit counts the closing blank line: end + 4 is the full head length including the final
  // CR LF CR LF.
  if (end + 4 > kMaxHeadBytes) return Parse::TooLarge;
  Request r;
  std::string_view head = bytes.substr(0, end + 2);   // every line with its CR LF
  std::size_t lineEnd = head.find("\r\n");
  if (!ParseRequestLine(head.substr(0, lineEnd), r)) return Parse::Bad;
  std::size_t at = lineEnd + 2;
  // Every line in head ends with CR LF, so find never returns npos here, and the loop stops
  // exactly at the end of head.
  while (at < head.size()) {
    std::size_t e = head.find("\r\n", at);
    std::string_view line = head.substr(at, e - at);
    at = e + 2;
    std::size_t colon = line.find(':');
    // A line without a colon, or with an empty name, makes the whole head Bad. Folded continuation
    // lines are not accepted.
    if (colon == std::string_view::npos || colon == 0) return Parse::Bad;
    std::string_view name = line.substr(0, colon);
    for (char c : name)
      if (!TokenChar(c)) return Parse::Bad;
    std::string_view value = Trim(line.substr(colon + 1));
    for (char c : value)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return Parse::Bad;
    // Checked before adding, so at most kMaxHeaders headers are stored. A further header line
    // gives TooLarge rather than Bad.
    if (r.headers.size() == kMaxHeaders) return Parse::TooLarge;
    r.headers.emplace_back(std::string(name), std::string(value));
  }
  request = std::move(r);
  headBytes = end + 4;
  return Parse::Done;
}

// Works on a prefix that may still be growing. "GE" and "GET " give true because they could still
// become a request line. "GET x" and "get /" give false.
bool MayBeRequestLine(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] >= 'A' && bytes[i] <= 'Z') ++i;
  if (i == bytes.size()) return i <= kMaxMethodLength;   // a method still arriving (or nothing yet)
  if (i == 0 || i > kMaxMethodLength || bytes[i] != ' ') return false;
  // After the method and its space, the only thing needed is that the next byte, once it arrives,
  // is '/'.
  return i + 1 == bytes.size() || bytes[i + 1] == '/';
}

// The path "/play" is reserved for the game. It gives Play only for a GET offering websocket, and
// WrongUpgrade for anything else, whatever the method. Other paths accept only GET or HEAD.
Route RouteOf(const Request& request) {
  const std::string path = request.Path();
  if (path == "/play") {
    return request.method == "GET" && request.HeaderHasToken("Upgrade", "websocket") ? Route::Play
                                                                                       : Route::WrongUpgrade;
  }
  if (request.method != "GET" && request.method != "HEAD") return Route::BadMethod;
  // The full target is passed here, and WebFilePath strips the query itself.
  return WebFilePath(request.target).empty() ? Route::NotFound : Route::File;
}

std::string UpgradeResponse(const Request& request) {
  // Each check failing yields an empty string. The caller tells a refused handshake apart by that
  // emptiness.
  if (request.method != "GET" || request.version != "HTTP/1.1") return {};
  if (!request.HeaderHasToken("Upgrade", "websocket") || !request.HeaderHasToken("Connection", "Upgrade")) return {};
  const std::string* version = request.Header("Sec-WebSocket-Version");
  const std::string* key = request.Header("Sec-WebSocket-Key");
  // The version must be exactly the text "13"; a list such as "13, 8" is refused.
  if (!version || *version != "13" || !key || !ValidClientKey(*key)) return {};
  std::string out =
      "HTTP/1.1 101 Switching Protocols\r\n"
      "Upgrade: websocket\r\n"
      "Connection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      ws::AcceptKey(*key) + "\r\n";
  // The subprotocol is echoed only when the page listed it among its offers.
  if (request.HeaderHasToken("Sec-WebSocket-Protocol", "tarvelo")) out += "Sec-WebSocket-Protocol: tarvelo\r\n";
  out += "\r\n";
  return out;
}

// Decodes percent escapes first, then splits the decoded path on '/'. Each part must be a plain
// name, and the parts are joined again without the leading slash.
std::string WebFilePath(const std::string& target) {
  std::string path = target.substr(0, target.find_first_of("?#"));
  if (path.empty() || path[0] != '/') return {};
  // Percent-decoded first, so an encoded ".." or NUL is seen for what it is.
  std::string decoded;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      decoded += path[i];
      continue;
    }
    // A '%' needs two characters after it. For example, "/a%4" is refused, while "/a%41" decodes
    // to "/aA".
    if (i + 2 >= path.size()) return {};
    int hi = HexValue(path[i + 1]), lo = HexValue(path[i + 2]);
    if (hi < 0 || lo < 0) return {};
    // A decoded byte may be '/', so "%2F" splits the path just like a literal slash.
    decoded += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  std::string out;
  std::size_t at = 0;
  // The condition "<=" lets the final part after the last slash be read. Once no slash is left,
  // slash becomes the size and at passes the end.
  while (at <= decoded.size()) {
    std::size_t slash = decoded.find('/', at);
    if (slash == std::string::npos) slash = decoded.size();
    std::string part = decoded.substr(at, slash - at);
    at = slash + 1;
    // Empty parts from "//" or the leading slash are skipped rather than refused.
    if (part.empty()) continue;
    // "..", ".", hidden files; nothing that is not a plain name.
    if (part[0] == '.') return {};
    // The check runs on decoded bytes, so "%00" or "%5C" is refused just as a literal NUL or
    // backslash would be.
    for (char c : part)
      if (c == '\0' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return {};
    if (!out.empty()) out += '/';
    out += part;
  }
  // decoded always begins with '/', so it is never empty here. For example, "/" gives "index.html"
  // and "/docs/" gives "docs/index.html".
  if (decoded.back() == '/') out += out.empty() ? "index.html" : "/index.html";
  return out;
}

// Matches the ending without regard to case and stops at the first match. A name that is only the
// extension, such as ".js", matches nothing. Unknown endings fall back to
// application/octet-stream.
std::string ContentTypeOf(const std::string& path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".css", "text/css; charset=utf-8"},
      {".png", "image/png"},
      {".ogg", "audio/ogg"},
      {".json", "application/json"},
  };
  for (const auto& [ext, type] : kTypes) {
    std::string_view e(ext);
    if (path.size() > e.size() && SameText(std::string_view(path).substr(path.size() - e.size()), e)) return type;
  }
  return "application/octet-stream";
}

// extraHeaders is inserted exactly as given, so each header in it must bring its own CR LF.
std::string SimpleResponse(int status, std::string_view reason, std::string_view extraHeaders) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  out += extraHeaders;
  out += "Content-Length: 0\r\nConnection: close\r\n\r\n";
  return out;
}

// Builds only the head. The caller sends the length bytes of the file after it, and no more, since
// the connection closes afterwards.
std::string FileResponseHead(const std::string& contentType, std::size_t length) {
  return "HTTP/1.1 200 OK\r\n"
         "Content-Type: " +
         contentType +
         "\r\n"
         "Content-Length: " +
         std::to_string(length) +
         "\r\n"
         "X-Content-Type-Options: nosniff\r\n"
         // The browser build may share memory between its threads only on an isolated page.
         "Cross-Origin-Opener-Policy: same-origin\r\n"
         "Cross-Origin-Embedder-Policy: require-corp\r\n"
         "Cache-Control: no-cache\r\n"
         "Connection: close\r\n\r\n";
}

}  // namespace net::http
