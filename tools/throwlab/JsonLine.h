// A small reader and writer for the one-object-per-line JSON the throw lab speaks.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> fields;

  const JsonValue* Find(const std::string& key) const;
};

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses one complete JSON value (trailing white space allowed); throws JsonError.
JsonValue ParseJson(const std::string& text);

// JSON text of a string, with quotes and escapes.
std::string JsonQuote(const std::string& text);
// A number that reads back as the same double, always with a fraction or exponent.
std::string JsonReal(double value);
