// SPDX-License-Identifier: GPL-3.0-or-later
// The quantities and units of any editor text's comment lines (0xFE and 0xFF stand for
// characters above U+00FF). Properties: reading them never throws; every name and unit found is
// well-formed UTF-8 without control characters, at most twice the byte limit (each Latin-1
// character at most two bytes), and the UTF-8 form of the trimmed value of a comment line of
// the text; a text without comment lines names nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/document_units.h"
#include "core/input_document.h"
#include "fuzz_check.h"

namespace {

class LinesHost : public vemtra::RunHost {
  public:
    explicit LinesHost(std::vector<vemtra::Text> lines) : lines_(std::move(lines)) {}
    int EditorLineCount() const override { return static_cast<int>(lines_.size()); }
    vemtra::Text EditorLine(int index) const override {
        return lines_[static_cast<std::size_t>(index)];
    }
    int OrderIndex() const override { return 1; }
    void SelectOrder(int) override {}
    bool OffsetChecked() const override { return false; }
    void AppendResultLines(const std::vector<vemtra::Text>&) override {}
    void ClearResults() override {}
    void SetResultsWordWrap(bool) override {}
    void EnableResultsMenu() override {}
    void ShowMessage(vemtra::TextView) override {}

  private:
    std::vector<vemtra::Text> lines_;
};

// The text after the first ':' of every line starting with ';', as UTF-8.
std::vector<std::string> CommentValues(const std::vector<std::string>& lines) {
    std::vector<std::string> values;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] != ';') continue;
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) values.push_back(vemtra::Latin1ToUtf8(line.substr(colon)));
    }
    return values;
}

void CheckFound(const std::string& found, const std::vector<std::string>& values,
                const std::string& context) {
    if (found.empty()) return;
    FUZZ_CHECK(vemtra::UnitRefusal(found).empty() ||
                   vemtra::UnitRefusal(found).rfind("a unit of at most", 0) == 0,
               context + " not a unit: " + found);
    FUZZ_CHECK(found.size() <= 2 * vemtra::kQuantityTextLimit, context + " too long: " + found);
    bool traced = false;
    for (const std::string& value : values)
        traced = traced || value.find(found) != std::string::npos;
    FUZZ_CHECK(traced, context + " not from a comment line: " + found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<vemtra::Text> lines;
    std::vector<std::string> latin1;  // the lines that hold no wide character
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        lines.push_back(vemtra::fuzz::FuzzText(line));
        if (line.find('\xFE') == std::string_view::npos &&
            line.find('\xFF') == std::string_view::npos)
            latin1.emplace_back(line.substr(0, vemtra::kEditorLineReadLimit));
        start = end + 1;
    }
    const vemtra::QuantityUnits units = vemtra::DocumentUnits(LinesHost(std::move(lines)));
    const std::string context = "input " + vemtra::fuzz::Shown(bytes.substr(0, 200));
    const std::vector<std::string> values = CommentValues(latin1);
    for (const std::string* found :
         {&units.raw.name, &units.raw.unit, &units.reference.name, &units.reference.unit})
        CheckFound(*found, values, context);
    return 0;
}
