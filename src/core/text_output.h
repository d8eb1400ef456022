// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printer's text output: whole lines written to it are placed on pages line by line,
// broken at the right edge of the printable area and continued on a new page at its bottom.
// It draws on a PageCanvas, so the placement is independent of the printing system.
#include <cstddef>
#include <string>

#include "core/text.h"

namespace vemtra {

// What the text output draws on. Positions and sizes are in the device's units: x runs from 0
// at the left edge of the printable area, y from 0 at its top edge; y is the top of the text.
class PageCanvas {
  public:
    virtual ~PageCanvas() = default;
    // Width of the whole text in the current font, measured at once (not per character).
    virtual int TextWidth(TextView text) = 0;
    virtual void DrawText(int x, int y, TextView text) = 0;
    // The font's character cell height: the height of any drawn run of text.
    virtual int CharacterHeight() = 0;
    virtual int AverageCharacterWidth() = 0;
    virtual int PrintableWidth() = 0;
    virtual int PrintableHeight() = 0;
    // BeginJob starts the job and its first page; NewPage ends the current page and starts
    // the next; EndJob ends the last page and hands the job over.
    virtual void BeginJob() = 0;
    virtual void NewPage() = 0;
    virtual void EndJob() = 0;
};

// I/O results of the text output's steps; 0 is success.
inline constexpr int kIoOk = 0;
inline constexpr int kIoFileNotOpen = 103;

// "I/O error <code>", or the named text of codes 2, 3, 4, 5, 100, 101 and 106.
std::string IoErrorMessage(int code);
// Throws PlatformError with IoErrorMessage(code) unless code is kIoOk.
void CheckIoResult(int code);

class PrinterTextOutput {
  public:
    // Written text reaches the placement in pieces of at most this many characters.
    static constexpr std::size_t kPieceSize = 128;

    explicit PrinterTextOutput(PageCanvas& canvas) : canvas_(canvas) {}

    // Begins the job and its first page at x = 0, y = 0 with line height 0. An output that
    // is still open is closed first, as reopening a text file does.
    int Open();
    // Writes the text followed by CR LF and hands over everything buffered.
    int WriteLine(TextView text);
    // Ends the last page and the job.
    int Close();

    bool IsOpen() const { return open_; }

  private:
    void Put(char16_t c);
    void Flush();
    void Place(TextView piece);
    void DrawRun(TextView run);
    void Tab();
    void NewLine();
    void NewPage();

    PageCanvas& canvas_;
    std::u16string buffer_;
    bool open_ = false;
    int x_ = 0;
    int y_ = 0;
    int lineHeight_ = 0;
};

}  // namespace vemtra
