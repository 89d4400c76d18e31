// A small JSON reader for lsar's "-j" listings.
//
// Parses the whole text into a tree of values; strings are UTF-8 with every escape
// (\uXXXX and surrogate pairs included) decoded. Only what a listing needs is offered.
//
//   auto doc = ParseJson(text);
//   if (doc && doc->Find("lsarContents")) ...
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dosarc {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // The member `key` of an object, or null.
  const JsonValue* Find(const std::string& key) const;
  // The member `key` as a number / string when it is one.
  std::optional<double> NumberAt(const std::string& key) const;
  std::optional<std::string> TextAt(const std::string& key) const;
};

// The value of `text`, or none when it is not well-formed JSON.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace dosarc
