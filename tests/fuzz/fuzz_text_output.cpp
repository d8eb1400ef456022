// SPDX-License-Identifier: GPL-3.0-or-later
// The printer's text output over any lines on a page of any size, in a font of any widths.
// Properties: no character is lost (what is drawn, in order, is what was written, less the tab,
// line feed, form feed and carriage return); every run is drawn inside the printable area
// (a single character on a page narrower than it excepted) and never over the previous one;
// pages and lines only move forward; drawing happens only inside a job; writing to a closed
// output reports I/O error 103 and draws nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/text_output.h"
#include "fuzz_check.h"

namespace {

using vemtra::Text;
using vemtra::TextView;

// A font whose character widths depend on the character (some of them zero).
class FakeCanvas : public vemtra::PageCanvas {
  public:
    FakeCanvas(const std::vector<int>& widths, int height, int average, int pageWidth,
               int pageHeight)
        : widths_(widths),
          height_(height),
          average_(average),
          pageWidth_(pageWidth),
          pageHeight_(pageHeight) {}

    int Width(TextView text) const {
        int width = 0;
        for (const char16_t c : text) width += widths_[c % widths_.size()];
        return width;
    }
    int TextWidth(TextView text) override { return Width(text); }
    void DrawText(int x, int y, TextView text) override {
        FUZZ_CHECK(inJob, "drawn outside a job");
        FUZZ_CHECK(!text.empty(), "empty run drawn");
        const int width = Width(text);
        const std::string where = "at " + std::to_string(x) + "," + std::to_string(y) + " width " +
                                  std::to_string(width) + " on a page of " +
                                  std::to_string(pageWidth_) + "x" + std::to_string(pageHeight_);
        FUZZ_CHECK(x >= 0 && y >= 0 && y <= pageHeight_, "outside the page " + where);
        FUZZ_CHECK(x + width <= pageWidth_ || (x == 0 && text.size() == 1),
                   "past the right edge " + where);
        FUZZ_CHECK(y > lastY_ || (y == lastY_ && x >= lastRight_), "over earlier text " + where);
        lastY_ = y;
        lastRight_ = x + width;
        drawn.append(text);
    }
    int CharacterHeight() override { return height_; }
    int AverageCharacterWidth() override { return average_; }
    int PrintableWidth() override { return pageWidth_; }
    int PrintableHeight() override { return pageHeight_; }
    void BeginJob() override {
        FUZZ_CHECK(!inJob, "job begun twice");
        inJob = true;
        NextPage();
    }
    void NewPage() override {
        FUZZ_CHECK(inJob, "new page outside a job");
        NextPage();
    }
    void EndJob() override {
        FUZZ_CHECK(inJob, "job ended twice");
        inJob = false;
    }

    bool inJob = false;
    Text drawn;
    long pages = 0;

  private:
    void NextPage() {
        ++pages;
        lastY_ = -1;
        lastRight_ = 0;
    }
    std::vector<int> widths_;
    int height_, average_, pageWidth_, pageHeight_;
    int lastY_ = -1;
    int lastRight_ = 0;
};

bool Control(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    std::vector<int> widths(provider.ConsumeIntegralInRange<std::size_t>(1, 16));
    for (int& width : widths) width = provider.ConsumeIntegralInRange(0, 60);
    const int height = provider.ConsumeIntegralInRange(1, 120);  // a font has a cell height
    const int average = provider.ConsumeIntegralInRange(0, 60);
    const int pageWidth = provider.ConsumeIntegralInRange(0, 2400);
    const int pageHeight = provider.ConsumeIntegralInRange(0, 3400);
    FakeCanvas canvas(widths, height, average, pageWidth, pageHeight);
    vemtra::PrinterTextOutput output(canvas);

    // Lines are cut at NUL bytes; a few op codes stand for Open and Close.
    Text expected;
    std::string line;
    auto writeLine = [&](const std::string& bytes) {
        const Text text = vemtra::fuzz::FuzzText(bytes);
        const bool open = output.IsOpen();
        const int result = output.WriteLine(text);
        FUZZ_CHECK(result == (open ? vemtra::kIoOk : vemtra::kIoFileNotOpen),
                   "write result " + std::to_string(result));
        if (!open) return;
        for (const char16_t c : text)
            if (!Control(c)) expected.push_back(c);
    };
    FUZZ_CHECK(output.Open() == vemtra::kIoOk, "open");
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    for (const char c : rest) {
        if (c != '\0') {
            line += c;
            continue;
        }
        // "\x01" alone closes, "\x02" alone opens; anything else is a line.
        if (line == "\x01") {
            const bool open = output.IsOpen();
            FUZZ_CHECK(output.Close() == (open ? vemtra::kIoOk : vemtra::kIoFileNotOpen), "close");
        } else if (line == "\x02") {
            FUZZ_CHECK(output.Open() == vemtra::kIoOk, "reopen");
        } else {
            writeLine(line);
        }
        line.clear();
    }
    if (!line.empty()) writeLine(line);
    if (output.IsOpen()) FUZZ_CHECK(output.Close() == vemtra::kIoOk, "close at the end");
    FUZZ_CHECK(!canvas.inJob, "job left open");
    FUZZ_CHECK(canvas.drawn == expected, "characters lost or changed: drawn " +
                                             vemtra::fuzz::Shown(canvas.drawn) + " written " +
                                             vemtra::fuzz::Shown(expected));
    return 0;
}
