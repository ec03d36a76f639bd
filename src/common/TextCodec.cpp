#include "common/TextCodec.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point starting at s[pos]; returns how many bytes it used (at
// least 1). A byte that does not start a well-formed sequence (stray continuation
// byte, overlong form, surrogate, beyond U+10FFFF, cut short) counts as one
// replacement character, so decoding always moves on and never fails.
std::size_t DecodeOne(const std::string& s, std::size_t pos, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  char32_t value;
  char32_t minimum;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, value = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, value = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, value = b0 & 0x07, minimum = 0x10000;
  } else {
    cp = kReplacement;
    return 1;
  }
  if (pos + len > s.size()) {
    cp = kReplacement;
    return 1;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      cp = kReplacement;
      return 1;
    }
    value = (value << 6) | (b & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    cp = kReplacement;
    return 1;
  }
  cp = value;
  return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Full-width forms of the half-width katakana block U+FF61..U+FF9F, in order.
constexpr char32_t kWideKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,  // ｡｢｣､･ｦｧｨ
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,  // ｩｪｫｬｭｮｯｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,  // ｱｲｳｴｵｶｷｸ
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,  // ｹｺｻｼｽｾｿﾀ
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,  // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,  // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,  // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,          // ﾙﾚﾛﾜﾝﾞﾟ
};
static_assert(sizeof(kWideKana) / sizeof(kWideKana[0]) == 0xFF9F - 0xFF61 + 1);

// The voiced form of a full-width katakana (ｶﾞ -> ガ), or 0 when it has none.
char32_t Voiced(char32_t kana) {
  if (kana == 0x30A6) return 0x30F4;  // ウ -> ヴ
  if (kana >= 0x30AB && kana <= 0x30C2 && (kana - 0x30AB) % 2 == 0) return kana + 1;  // カ..チ
  if (kana == 0x30C4 || kana == 0x30C6 || kana == 0x30C8) return kana + 1;           // ツ テ ト
  if (kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0) return kana + 1;  // ハ..ホ
  return 0;
}

// The semi-voiced form (ﾊﾟ -> パ), or 0.
char32_t SemiVoiced(char32_t kana) {
  if (kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0) return kana + 2;
  return 0;
}

// CP932 through iconv, one character at a time, remembered: the game only ever meets a
// few hundred distinct characters, and converting them singly keeps a broken byte or an
// unmappable letter from costing more than that one character (iconv is slow to
// recover from an error in the middle of a long buffer).
class Cp932Tables {
 public:
  Cp932Tables()
      : toCp932_(iconv_open("CP932", "UTF-8")), fromCp932_(iconv_open("UTF-8", "CP932")) {
    encode_.fill(kUnknown);
    single_.fill(kUnknown);
    pair_.fill(kUnknown);
  }
  ~Cp932Tables() {
    if (Usable(toCp932_)) iconv_close(toCp932_);
    if (Usable(fromCp932_)) iconv_close(fromCp932_);
  }
  Cp932Tables(const Cp932Tables&) = delete;
  Cp932Tables& operator=(const Cp932Tables&) = delete;

  // Appends the CP932 bytes of one character, or '?' when CP932 has none.
  void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      return;
    }
    if (cp > 0xFFFF) {  // CP932 holds nothing beyond the basic plane
      out += '?';
      return;
    }
    std::uint32_t& code = encode_[cp];
    if (code == kUnknown) {
      std::string utf8;
      AppendUtf8(utf8, cp);
      std::string bytes;
      code = (Convert(toCp932_, utf8, bytes) == 0 && (bytes.size() == 1 || bytes.size() == 2))
                 ? (bytes.size() == 1 ? static_cast<unsigned char>(bytes[0])
                                      : (static_cast<unsigned char>(bytes[0]) << 8) |
                                            static_cast<unsigned char>(bytes[1]))
                 : kNone;
    }
    if (code == kNone) {
      out += '?';
    } else if (code > 0xFF) {
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    } else {
      out += static_cast<char>(code);
    }
  }

  // Decodes the character at bytes[pos]; returns the bytes used (at least 1).
  std::size_t Decode(const std::string& bytes, std::size_t pos, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(bytes[pos]);
    if (b0 < 0x80) {
      cp = b0;
      return 1;
    }
    std::uint32_t& single = single_[b0];
    if (single == kUnknown) {
      std::string out;
      const int r = Convert(fromCp932_, std::string(1, static_cast<char>(b0)), out);
      single = r == EINVAL ? kLead : r == 0 ? FirstCodePoint(out) : kNone;
    }
    if (single != kLead) {
      cp = single == kNone ? kReplacement : single;
      return 1;
    }
    if (pos + 1 >= bytes.size()) {
      cp = kReplacement;
      return 1;
    }
    const auto b1 = static_cast<unsigned char>(bytes[pos + 1]);
    std::uint32_t& both = pair_[(b0 << 8) | b1];
    if (both == kUnknown) {
      std::string out;
      const int r = Convert(fromCp932_, bytes.substr(pos, 2), out);
      both = r == 0 ? FirstCodePoint(out) : kNone;
    }
    if (both == kNone) {
      // Only the lead byte is lost: its partner is read again on its own (often plain
      // ASCII such as a comma).
      cp = kReplacement;
      return 1;
    }
    cp = both;
    return 2;
  }

 private:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
  static constexpr std::uint32_t kNone = 0xFFFFFFFE;
  static constexpr std::uint32_t kLead = 0xFFFFFFFD;

  static bool Usable(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

  static std::uint32_t FirstCodePoint(const std::string& utf8) {
    if (utf8.empty()) return kNone;
    char32_t cp;
    DecodeOne(utf8, 0, cp);
    return cp;
  }

  // Converts one whole character; 0 on success, else the errno iconv gave.
  static int Convert(iconv_t cd, const std::string& in, std::string& out) {
    if (!Usable(cd)) return EILSEQ;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buffer;
    std::size_t dstLeft = sizeof(buffer);
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const int err = errno;
    if (r == static_cast<std::size_t>(-1)) return err;
    if (srcLeft != 0) return EILSEQ;
    // Flush any shift state (CP932 has none, but iconv asks for it).
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.assign(buffer, static_cast<std::size_t>(dst - buffer));
    return 0;
  }

  iconv_t toCp932_;
  iconv_t fromCp932_;
  std::array<std::uint32_t, 0x10000> encode_;
  std::array<std::uint32_t, 0x100> single_;
  std::array<std::uint32_t, 0x10000> pair_;
};

Cp932Tables& Cp932() {
  static Cp932Tables tables;
  return tables;
}

}  // namespace

int Utf8Length(const std::string& s) {
  int n = 0;
  char32_t cp;
  for (std::size_t pos = 0; pos < s.size(); pos += DecodeOne(s, pos, cp)) ++n;
  return n;
}

std::string Utf8Left(const std::string& s, int n) {
  if (n <= 0) return {};
  std::size_t pos = 0;
  char32_t cp;
  while (pos < s.size() && n > 0) {
    pos += DecodeOne(s, pos, cp);
    --n;
  }
  return s.substr(0, pos);
}

std::u32string Utf8Decode(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  char32_t cp;
  for (std::size_t pos = 0; pos < s.size();) {
    pos += DecodeOne(s, pos, cp);
    out += cp;
  }
  return out;
}

std::string Utf8Encode(const std::u32string& s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (char32_t cp : s) AppendUtf8(out, cp);
  return out;
}

std::string ToFullWidth(const std::string& s) {
  const std::u32string in = Utf8Decode(s);
  std::u32string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (c == 0x20) {
      out += char32_t{0x3000};
    } else if (c >= 0x21 && c <= 0x7E) {
      out += static_cast<char32_t>(c - 0x21 + 0xFF01);
    } else if (c >= 0xFF61 && c <= 0xFF9F) {
      const char32_t wide = kWideKana[c - 0xFF61];
      // A half-width voiced mark that follows its kana joins it into one letter.
      const char32_t next = i + 1 < in.size() ? in[i + 1] : 0;
      const char32_t joined = next == 0xFF9E ? Voiced(wide) : next == 0xFF9F ? SemiVoiced(wide) : 0;
      if (joined != 0) {
        out += joined;
        ++i;
      } else {
        out += wide;
      }
    } else {
      out += c;
    }
  }
  return Utf8Encode(out);
}

std::string Utf8ToCp932(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  Cp932Tables& tables = Cp932();
  char32_t cp;
  for (std::size_t pos = 0; pos < s.size();) {
    pos += DecodeOne(s, pos, cp);
    tables.Encode(cp, out);  // a broken byte decodes to U+FFFD, which becomes '?'
  }
  return out;
}

std::string Cp932ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  Cp932Tables& tables = Cp932();
  char32_t cp;
  for (std::size_t pos = 0; pos < bytes.size();) {
    pos += tables.Decode(bytes, pos, cp);
    AppendUtf8(out, cp);
  }
  return out;
}
