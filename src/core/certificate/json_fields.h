// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the fields of the certificate's JSON files (lab profile, certificate data) with
// refusals in plain words that name the field by its path:
//   {"laboratory": {"name": 5}} -> "\"laboratory.name\" must be a text, not a number"
// A missing optional field is none; an empty text counts as missing.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vemtra {

class JsonFields {
  public:
    // what: "lab profile" or "certificate data", the start of every refusal.
    explicit JsonFields(std::string what) : what_(std::move(what)) {}

    // Parses text; a syntax error or a top level that is no object is a refusal.
    std::optional<nlohmann::json> Parse(std::string_view text);

    // The member at path ("a.b") of document, or nullptr when absent or null.
    const nlohmann::json* Find(const nlohmann::json& document, const std::string& path);
    // Texts: a JSON string; an empty one is none. Required ones are refused when none.
    std::optional<std::string> Text(const nlohmann::json& document, const std::string& path,
                                    bool required);
    // A text or an array of texts (address lines); each line must be a non-empty text.
    std::vector<std::string> Lines(const nlohmann::json& document, const std::string& path,
                                   bool required);
    // A finite JSON number, refused when at or below minimum when given.
    std::optional<long double> Number(const nlohmann::json& document, const std::string& path,
                                      bool required, std::optional<long double> above = {});
    // An object the path must be when present.
    bool IsObjectOrAbsent(const nlohmann::json& document, const std::string& path);

    void Refuse(const std::string& message) { refusals_.push_back(what_ + ": " + message); }
    const std::vector<std::string>& refusals() const { return refusals_; }

  private:
    std::string what_;
    std::vector<std::string> refusals_;
};

// "a number", "a text", "an object", ...: a JSON value's kind in words.
std::string JsonKindWords(const nlohmann::json& value);

}  // namespace vemtra
