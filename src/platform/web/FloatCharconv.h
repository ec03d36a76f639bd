// Floating-point std::to_chars and std::from_chars for the browser build.
//
// The C++ library of the browser's compiler has the integer forms only; the game
// writes and reads the fractional numbers of TAV.ini (a character's hook limit, "6.5")
// with the floating-point forms. This header, put in front of every file of the
// browser build, gives them with the same results: the shortest text that reads back
// as the same double, fixed or scientific whichever is shorter; and reading that
// accepts exactly what the library's own from_chars accepts (no blanks, no "+", no
// hexadecimal), so a record file reads the same in the page as on the desktop.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value) {
  char text[64];
  int n = 0;
  if (std::isnan(value)) {
    n = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    n = std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
  } else if (value == 0) {
    n = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-0" : "0");
  } else {
    // The fewest significant digits that read back exactly.
    char sci[40];
    for (int precision = 0; precision <= 17; ++precision) {
      std::snprintf(sci, sizeof sci, "%.*e", precision, value);
      if (std::strtod(sci, nullptr) == value) break;
    }
    // sci is [-]d[.ddd]e(+|-)dd: take the digits and the exponent apart.
    const bool negative = sci[0] == '-';
    std::string digits;
    const char* p = sci + (negative ? 1 : 0);
    for (; *p && *p != 'e'; ++p)
      if (*p != '.') digits += *p;
    const int exponent = std::atoi(p + 1);
    // Scientific as the library writes it: the exponent with at least two digits.
    std::string scientific = digits.substr(0, 1);
    if (digits.size() > 1) scientific += "." + digits.substr(1);
    char e[8];
    std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    scientific += e;
    std::string fixed;
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
      fixed = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
      fixed = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
      fixed = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    }
    const std::string& best = fixed.size() <= scientific.size() ? fixed : scientific;
    n = std::snprintf(text, sizeof text, "%s%s", negative ? "-" : "", best.c_str());
  }
  if (n < 0 || last - first < n) return {last, errc::value_too_large};
  std::memcpy(first, text, static_cast<size_t>(n));
  return {first + n, errc()};
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  auto word = [&](const char* at, const char* w) {
    const char* q = at;
    for (; *w; ++w, ++q)
      if (q >= last || lower(*q) != *w) return static_cast<const char*>(nullptr);
    return q;
  };
  const char* end = nullptr;
  if (const char* q = word(p, "infinity")) end = q;
  else if (const char* q2 = word(p, "inf")) end = q2;
  else if (const char* q3 = word(p, "nan")) {
    end = q3;
    if (end < last && *end == '(') {  // nan(chars)
      const char* r = end + 1;
      while (r < last && (std::isalnum(static_cast<unsigned char>(*r)) || *r == '_')) ++r;
      if (r < last && *r == ')') end = r + 1;
    }
  } else {
    const char* q = p;
    int mantissaDigits = 0;
    while (q < last && *q >= '0' && *q <= '9') ++q, ++mantissaDigits;
    if (q < last && *q == '.') {
      ++q;
      while (q < last && *q >= '0' && *q <= '9') ++q, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return {first, errc::invalid_argument};
    if (q < last && (*q == 'e' || *q == 'E')) {
      const char* r = q + 1;
      if (r < last && (*r == '+' || *r == '-')) ++r;
      if (r < last && *r >= '0' && *r <= '9') {
        while (r < last && *r >= '0' && *r <= '9') ++r;
        q = r;
      }
    }
    end = q;
  }
  const std::string text(first, end);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE) return {end, errc::result_out_of_range};
  value = v;
  return {end, errc()};
}

}  // namespace std
