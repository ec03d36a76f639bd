// iconv between UTF-8 and CP932 for the browser build.
//
// The game keeps its text in UTF-8 and meets CP932 only in TAV.ini and on the wire,
// converting through the C library's iconv. The browser's C library knows plain
// Shift_JIS but not CP932 (no NEC or IBM extensions, a different tilde and dash), so
// this file stands in for its iconv with tables made on the build machine from the
// desktop's own iconv (gen/cp932_tables.py): a record file or a chat line comes out
// as the same bytes in the page as on the desktop. Only the two directions the game
// opens exist; any other pair is refused as an unknown conversion.
#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

#include "cp932_table.inc"

enum class Way { ToCp932, FromCp932 };

struct Converter {
  Way way;
};

Converter gToCp932{Way::ToCp932};
Converter gFromCp932{Way::FromCp932};

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

bool IsCp932(const char* name) { return SameName(name, "CP932") || SameName(name, "WINDOWS-31J"); }
bool IsUtf8(const char* name) { return SameName(name, "UTF-8") || SameName(name, "UTF8"); }

// Bytes of one CP932 character for a code point; 0 when CP932 has none.
std::uint32_t EncodeOne(std::uint32_t cp) {
  if (cp < 0x80) return cp == 0 ? 0x100 : cp;  // 0x100 stands for the NUL byte
  std::size_t lo = 0, hi = sizeof kEncode / sizeof kEncode[0];
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    std::uint32_t key = kEncode[mid] >> 16;
    if (key == cp) return kEncode[mid] & 0xFFFF;
    if (key < cp) lo = mid + 1; else hi = mid;
  }
  return 0;
}

int PairRow(unsigned char lead) {
  for (std::size_t i = 0; i < sizeof kPairLeads; ++i)
    if (kPairLeads[i] == lead) return static_cast<int>(i);
  return -1;
}

// Decodes one UTF-8 sequence; returns its length, 0 when cut short, -1 when malformed.
int Utf8Decode(const unsigned char* s, std::size_t left, std::uint32_t& cp) {
  const unsigned char b0 = s[0];
  int len;
  std::uint32_t minimum;
  if (b0 < 0x80) { cp = b0; return 1; }
  if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; cp = b0 & 0x1F; minimum = 0x80; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; cp = b0 & 0x0F; minimum = 0x800; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; cp = b0 & 0x07; minimum = 0x10000; }
  else return -1;
  for (int i = 1; i < len; ++i) {
    if (static_cast<std::size_t>(i) >= left) return 0;
    if ((s[i] & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return len;
}

int Utf8Encode(std::uint32_t cp, unsigned char* out) {
  if (cp < 0x80) { out[0] = static_cast<unsigned char>(cp); return 1; }
  if (cp < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
  out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 3;
}

std::size_t Fail(int error) {
  errno = error;
  return static_cast<std::size_t>(-1);
}

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
  if (to && from && IsCp932(to) && IsUtf8(from)) return reinterpret_cast<iconv_t>(&gToCp932);
  if (to && from && IsUtf8(to) && IsCp932(from)) return reinterpret_cast<iconv_t>(&gFromCp932);
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

int iconv_close(iconv_t) { return 0; }

std::size_t iconv(iconv_t cd, char** inbuf, std::size_t* inleft, char** outbuf, std::size_t* outleft) {
  if (cd == reinterpret_cast<iconv_t>(-1) || cd == nullptr) return Fail(EBADF);
  // No shift states: a reset or a flush has nothing to do.
  if (inbuf == nullptr || *inbuf == nullptr) return 0;
  const Way way = reinterpret_cast<Converter*>(cd)->way;
  auto* in = reinterpret_cast<unsigned char*>(*inbuf);
  auto* out = reinterpret_cast<unsigned char*>(outbuf ? *outbuf : nullptr);
  std::size_t done = 0;
  while (*inleft > 0) {
    unsigned char bytes[4];
    int used, made;
    if (way == Way::ToCp932) {
      std::uint32_t cp;
      used = Utf8Decode(in, *inleft, cp);
      if (used == 0) return Fail(EINVAL);
      if (used < 0) return Fail(EILSEQ);
      std::uint32_t code = EncodeOne(cp);
      if (code == 0) return Fail(EILSEQ);
      if (code == 0x100) code = 0;
      if (code > 0xFF) {
        bytes[0] = static_cast<unsigned char>(code >> 8);
        bytes[1] = static_cast<unsigned char>(code & 0xFF);
        made = 2;
      } else {
        bytes[0] = static_cast<unsigned char>(code);
        made = 1;
      }
    } else {
      const unsigned char b0 = in[0];
      std::uint32_t cp;
      if (b0 < 0x80) {
        cp = b0;
        used = 1;
      } else if (kSingle[b0 - 0x80] == kNoneMark) {
        return Fail(EILSEQ);
      } else if (kSingle[b0 - 0x80] != kLeadMark) {
        cp = kSingle[b0 - 0x80];
        used = 1;
      } else {
        if (*inleft < 2) return Fail(EINVAL);
        const int row = PairRow(b0);
        cp = row < 0 ? 0 : kPairs[row * 256 + in[1]];
        if (cp == 0) return Fail(EILSEQ);
        used = 2;
      }
      made = Utf8Encode(cp, bytes);
    }
    if (out == nullptr || *outleft < static_cast<std::size_t>(made)) return Fail(E2BIG);
    std::memcpy(out, bytes, static_cast<std::size_t>(made));
    out += made;
    *outleft -= static_cast<std::size_t>(made);
    in += used;
    *inleft -= static_cast<std::size_t>(used);
    *inbuf = reinterpret_cast<char*>(in);
    *outbuf = reinterpret_cast<char*>(out);
    ++done;
  }
  (void)done;
  return 0;
}

}  // extern "C"
