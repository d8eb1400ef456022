// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/json_fields.h"

#include <cmath>

#include "core/number_format.h"

namespace vemtra {

// Reads typed fields out of a JSON document and gathers a refusal in words for each problem
// instead of stopping at the first. Parse comes first and yields the object that the readers take;
// they look up their dotted path through Find and then check the kind of value found. An empty
// result can mean an absent optional field or a refused one, so a caller must look at the
// collected refusals before using what was read.
std::string JsonKindWords(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::string:
            return "a text";
        case nlohmann::json::value_t::boolean:
            return "true or false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "a number";
        default:
            return "something else";
    }
}

std::optional<nlohmann::json> JsonFields::Parse(std::string_view text) {
    // The false turns exceptions off: a syntax error comes back as a discarded value, which must
    // be tested before anything else is asked of the document.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        Refuse("not a JSON document (a syntax error)");
        return std::nullopt;
    }
    if (!document.is_object()) {
        Refuse("the document must be a JSON object, not " + JsonKindWords(document));
        return std::nullopt;
    }
    return document;
}

// Walks one object per path part: for "a.b" it finds "a", moves start to 2, then finds "b" and
// returns it. The pointer refers into the document, so it is valid only while that lives
// unchanged. A member whose own name holds a dot cannot be reached.
const nlohmann::json* JsonFields::Find(const nlohmann::json& document, const std::string& path) {
    const nlohmann::json* node = &document;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        const std::string key = path.substr(start, dot == std::string::npos ? dot : dot - start);
        // A parent of the wrong kind looks the same as an absent field here; IsObjectOrAbsent is
        // what reports it.
        if (!node->is_object()) return nullptr;
        const auto it = node->find(key);
        if (it == node->end() || it->is_null()) return nullptr;
        node = &*it;
        if (dot == std::string::npos) return node;
        start = dot + 1;
    }
}

bool JsonFields::IsObjectOrAbsent(const nlohmann::json& document, const std::string& path) {
    const nlohmann::json* node = Find(document, path);
    if (!node || node->is_object()) return true;
    Refuse("\"" + path + "\" must be an object, not " + JsonKindWords(*node));
    return false;
}

// A value of the wrong kind is refused even when the field is optional; required matters only for
// an absent, null or empty one.
std::optional<std::string> JsonFields::Text(const nlohmann::json& document, const std::string& path,
                                            bool required) {
    const nlohmann::json* node = Find(document, path);
    if (node && !node->is_string()) {
        Refuse("\"" + path + "\" must be a text, not " + JsonKindWords(*node));
        return std::nullopt;
    }
    if (node && !node->get_ref<const std::string&>().empty())
        return node->get_ref<const std::string&>();
    if (required) Refuse("\"" + path + "\" is missing");
    return std::nullopt;
}

std::vector<std::string> JsonFields::Lines(const nlohmann::json& document, const std::string& path,
                                           bool required) {
    const nlohmann::json* node = Find(document, path);
    if (node && node->is_array()) {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < node->size(); ++i) {
            const nlohmann::json& line = (*node)[i];
            if (!line.is_string() || line.get_ref<const std::string&>().empty()) {
                Refuse("\"" + path + "\" line " + std::to_string(i + 1) +
                       " must be a non-empty text, not " +
                       (line.is_string() ? std::string("an empty one") : JsonKindWords(line)));
                // One bad line drops the whole list, so no shortened address can be returned.
                // Lines are counted from 1 in the message.
                return {};
            }
            lines.push_back(line.get<std::string>());
        }
        // An empty list counts as missing, as an empty text does.
        if (lines.empty() && required) Refuse("\"" + path + "\" is missing");
        return lines;
    }
    if (node && !node->is_string()) {
        Refuse("\"" + path + "\" must be a text or a list of texts, not " + JsonKindWords(*node));
        return {};
    }
    // Only a text or an absent field gets here, and Text adds the refusal for a missing one, so it
    // is reported once.
    if (std::optional<std::string> text = Text(document, path, required)) return {*text};
    return {};
}

std::optional<long double> JsonFields::Number(const nlohmann::json& document,
                                              const std::string& path, bool required,
                                              std::optional<long double> above) {
    const nlohmann::json* node = Find(document, path);
    if (!node) {
        if (required) Refuse("\"" + path + "\" is missing");
        return std::nullopt;
    }
    if (!node->is_number()) {
        Refuse("\"" + path + "\" must be a number, not " + JsonKindWords(*node));
        return std::nullopt;
    }
    // The value passes through double, so it carries double precision although the result type is
    // wider.
    const long double value = node->get<double>();
    if (!std::isfinite(value)) {
        Refuse("\"" + path + "\" must be a finite number");
        return std::nullopt;
    }
    // The bound itself is refused: with above = 0, a value of 0 fails and 0.001 is accepted.
    if (above && !(value > *above)) {
        Refuse("\"" + path + "\" must be above " + SignificantText(*above, 6) + ", not " +
               SignificantText(value, 10));
        return std::nullopt;
    }
    return value;
}

}  // namespace vemtra
