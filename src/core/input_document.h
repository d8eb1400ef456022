#pragma once
// The input file's text rules: its line ends, the IN conversion, file names, and the bytes a
// save writes (reading and writing the files: document_file.h).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

// The editor holds at most this much text; a larger file is refused before it is read.
inline constexpr std::size_t kEditorCapacity = 8u * 1024u * 1024u;

// Reading one editor line yields at most this many characters.
inline constexpr std::size_t kEditorLineReadLimit = 4096;

// A document as lines of 8-bit characters. endsWithLineBreak tells whether the text ends with
// a line break (the empty line after it is not in lines).
struct DocumentText {
    std::vector<std::string> lines;
    bool endsWithLineBreak = false;
};

// Splits file bytes into lines: CR LF, CR and LF each end a line; a NUL ends the text.
DocumentText SplitDocumentText(std::string_view bytes);

// The extension: from the last "." to the end, provided no "/" follows it; else empty.
std::string_view FileExtension(std::string_view name);
bool IsInFileName(std::string_view name);
// The name with its extension replaced by ".TXT" (appended when it has none).
std::string ResultsFileName(std::string_view name);

// Turns the first four header lines into comments and line 5 into ";". Throws
// "Range check error" at the first of lines 1 to 4 that is empty or missing; the lines before
// it stay converted. replacedLines counts the lines replaced so far (edits of the text), also
// when the conversion stops with the error.
void ConvertInDocument(DocumentText& document, int& replacedLines);

// The bytes a save writes: lines joined by CR LF, a final CR LF when the text ends with a
// line break.
std::string DocumentFileBytes(const DocumentText& document);

}  // namespace vemtra
