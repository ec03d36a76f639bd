// Text helpers: UTF-8 inside the game, Shift-JIS (CP932) only at the settings file and
// on the wire, and the game's own conversion to full-width forms.
#pragma once

#include <string>

// Number of code points (a cut "at most 8 characters" counts these).
int Utf8Length(const std::string& s);
// The first n code points.
std::string Utf8Left(const std::string& s, int n);
// Code points of s, decoding invalid bytes as U+FFFD.
std::u32string Utf8Decode(const std::string& s);
std::string Utf8Encode(const std::u32string& s);

// Every half-width letter, digit, sign and half-width katakana becomes its full-width
// form; the space becomes the ideographic space U+3000.
std::string ToFullWidth(const std::string& s);

// CP932 conversion. Bytes that do not decode become U+FFFD, never an error; characters
// CP932 cannot hold become '?'.
std::string Utf8ToCp932(const std::string& s);
std::string Cp932ToUtf8(const std::string& bytes);
