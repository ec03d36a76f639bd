// Framing and tokenising of received bytes, as both ends of a connection do it.
//
// The input is a stream of bytes; every 0xFF in it marks where one arrival ends
// and the next begins (the marker itself is not part of the stream). Checked:
// - cutting the stream in pieces gives the same lines and the same incomplete tail
//   as cutting it in one go, and the same verdict on an over-long line;
// - the lines, each closed by CR LF, followed by the tail give back the stream;
// - no line holds a CR LF, none is longer than the limit;
// - SplitAt at CR LF agrees with the framing, and joined again gives the text back;
// - tokens are never empty and hold no space or tab, and they are the line's words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzPlatform.h"
#include "net/Protocol.h"

namespace {

std::string Joined(const std::vector<std::string>& pieces, const std::string& glue) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += glue;
    out += pieces[i];
  }
  return out;
}

// The words of a line read by hand: runs of characters that are not space or tab.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arrivals = fuzz::Chunks(data, size);
  const std::string stream = Joined(arrivals, "");

  std::string tail;
  std::vector<std::string> lines;
  net::FrameResult inPieces = net::FrameResult::Ok;
  for (const std::string& arrival : arrivals) {
    inPieces = net::CutLines(tail, arrival, lines);
    if (inPieces == net::FrameResult::Overflow) break;
  }

  std::string wholeTail;
  std::vector<std::string> wholeLines;
  const net::FrameResult atOnce = net::CutLines(wholeTail, stream, wholeLines);

  if ((inPieces == net::FrameResult::Ok) != (atOnce == net::FrameResult::Ok))
    fuzz::Fail("an over-long line depends on how the bytes arrived");

  if (atOnce == net::FrameResult::Overflow) {
    if (!wholeTail.empty() || !tail.empty()) fuzz::Fail("the buffer was kept after an over-long line");
    return 0;
  }
  if (lines != wholeLines || tail != wholeTail) fuzz::Fail("lines depend on how the bytes arrived");

  std::string rebuilt;
  for (const std::string& line : lines) {
    if (line.find("\r\n") != std::string::npos) fuzz::Fail("a line holds CR LF");
    if (line.size() > kMaxLineBytes) fuzz::Fail("a line beyond the limit was passed on");
    rebuilt += line + "\r\n";
  }
  if (rebuilt + tail != stream) fuzz::Fail("framing lost or added bytes");
  if (tail.find("\r\n") != std::string::npos) fuzz::Fail("a complete line stayed in the buffer");

  const std::vector<std::string> pieces = SplitAt(stream, "\r\n");
  if (pieces.size() != lines.size() + 1 || pieces.back() != tail) fuzz::Fail("SplitAt disagrees with the framing");
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (pieces[i] != lines[i]) fuzz::Fail("SplitAt disagrees with the framing");
  if (Joined(pieces, "\r\n") != stream) fuzz::Fail("SplitAt lost bytes");

  for (const std::string& raw : lines) {
    const std::string text = net::DecodeLine(raw);
    const std::vector<std::string> tokens = SplitTokens(text);
    if (tokens != Words(text)) fuzz::Fail("tokens are not the words of the line");
    for (const std::string& t : tokens) {
      if (t.empty() || t.find_first_of(" \t") != std::string::npos) fuzz::Fail("a token holds a separator");
      (void)net::ValueOf(t);
    }
  }
  return 0;
}
