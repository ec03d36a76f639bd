// The HTTP requests the relay answers on its game port: a web copy of the game asking
// for a WebSocket ("GET /play"), and a browser fetching the web copy's own files from
// the folder the server owner names. Only the request head is read; no body is taken.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net::http {

// A request head larger than this is not a browser's: the connection is closed.
inline constexpr std::size_t kMaxHeadBytes = 8192;
inline constexpr std::size_t kMaxHeaders = 64;

struct Request {
  std::string method, target, version;
  std::vector<std::pair<std::string, std::string>> headers;   // names as sent, values trimmed

  // The value of the first header of this name (names compare without case), or null.
  const std::string* Header(std::string_view name) const;
  // True when the comma-separated header holds token (compared without case).
  bool HeaderHasToken(std::string_view name, std::string_view token) const;
  // The target without its query.
  std::string Path() const;
};

enum class Parse { NeedMore, Done, Bad, TooLarge };
// Reads a request head (request line, header lines, an empty line, each closed by CR LF)
// from the start of bytes. Done: request is filled and headBytes says how long the head
// was (what follows it is not the request's).
Parse ParseRequest(std::string_view bytes, Request& request, std::size_t& headBytes);

// True when the first line of bytes (complete or not yet) may still be a request line:
// a method of capital letters, a space and a target starting with '/'. A line of the
// game never looks like that.
bool MayBeRequestLine(std::string_view bytes);

// What the relay does with a complete request.
enum class Route { Play, WrongUpgrade, File, BadMethod, NotFound };
Route RouteOf(const Request& request);

// The answer to a WebSocket request (status 101), or empty when the request lacks what
// the handshake needs. The subprotocol "tarvelo" is echoed when the page offers it.
std::string UpgradeResponse(const Request& request);

// The file a target names inside the web folder, as a relative path ("index.html" for
// "/" and for any target ending in '/'), or empty when the target is not a plain path
// inside the folder (a ".." part, a NUL or a backslash, even percent-encoded).
std::string WebFilePath(const std::string& target);
// The Content-Type of a file by its name.
std::string ContentTypeOf(const std::string& path);

// A whole answer without a body (Connection: close).
std::string SimpleResponse(int status, std::string_view reason, std::string_view extraHeaders = {});
// The head of a file's answer.
std::string FileResponseHead(const std::string& contentType, std::size_t length);

}  // namespace net::http
