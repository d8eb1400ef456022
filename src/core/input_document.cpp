#include "core/input_document.h"

#include <cstring>

#include "core/platform_error.h"

namespace vemtra {

DocumentText SplitDocumentText(std::string_view bytes) {
    if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size()))
        bytes = bytes.substr(0, static_cast<const char*>(nul) - bytes.data());

    DocumentText document;
    const char* const end = bytes.data() + bytes.size();
    std::size_t lineEnds = 0;
    for (const char* p = bytes.data(); p != end; ++p) lineEnds += (*p == '\n') | (*p == '\r');
    document.lines.reserve(lineEnds + 1);

    const char* start = bytes.data();
    const char* p = start;
    while (p != end) {
        const char c = *p;
        if (c != '\r' && c != '\n') {
            ++p;
            continue;
        }
        document.lines.emplace_back(start, p);
        ++p;
        if (c == '\r' && p != end && *p == '\n') ++p;
        start = p;
    }
    if (start != end) {
        document.lines.emplace_back(start, end);
    } else {
        document.endsWithLineBreak = !bytes.empty();
    }
    return document;
}

std::string_view FileExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    if (name.find('/', dot) != std::string_view::npos) return {};
    return name.substr(dot);
}

bool IsInFileName(std::string_view name) {
    const std::string_view extension = FileExtension(name);
    if (extension.size() != 3) return false;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return extension[0] == '.' && upper(extension[1]) == 'I' && upper(extension[2]) == 'N';
}

std::string ResultsFileName(std::string_view name) {
    std::string result(name.substr(0, name.size() - FileExtension(name).size()));
    result += ".TXT";
    return result;
}

void ConvertInDocument(DocumentText& document, int& replacedLines) {
    replacedLines = 0;
    std::vector<std::string>& lines = document.lines;
    for (std::size_t index = 0; index < 4; ++index) {
        // A missing line reads as empty, and an empty one has no first character to replace.
        if (index >= lines.size() || lines[index].empty()) RaiseRangeCheck();
        std::string& line = lines[index];
        if (line.size() > kEditorLineReadLimit) line.resize(kEditorLineReadLimit);
        line[0] = ';';
        ++replacedLines;
    }
    if (lines.size() > 4) {
        lines[4].assign(1, ';');
        ++replacedLines;
    } else if (document.endsWithLineBreak) {
        // The empty line after the final break is line 5; filling it leaves no break at the end.
        lines.emplace_back(";");
        document.endsWithLineBreak = false;
        ++replacedLines;
    }
}

std::string DocumentFileBytes(const DocumentText& document) {
    std::size_t size = 0;
    for (const std::string& line : document.lines) size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        bytes += document.lines[i];
        if (i + 1 < document.lines.size() || document.endsWithLineBreak) bytes += "\r\n";
    }
    return bytes;
}

}  // namespace vemtra
