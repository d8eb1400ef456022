// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/compact_document.h"

#include <cstring>

#include "core/platform_error.h"

namespace vemtra {

CompactDocument CompactDocument::FromBytes(std::string bytes) {
    if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size()))
        bytes.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
    CompactDocument document;
    document.endsWithLineBreak_ = !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
    // Line ends become one LF each, in place: the text only shrinks.
    std::size_t out = 0;
    for (std::size_t in = 0; in < bytes.size(); ++in) {
        const char c = bytes[in];
        if (c == '\r') {
            if (in + 1 < bytes.size() && bytes[in + 1] == '\n') ++in;
            bytes[out++] = '\n';
        } else {
            bytes[out++] = c;
        }
    }
    bytes.resize(out);
    if (!bytes.empty() && !document.endsWithLineBreak_) bytes += '\n';
    document.text_ = std::move(bytes);
    document.Index();
    return document;
}

void CompactDocument::Index() {
    std::size_t lines = 0;
    for (const char c : text_) lines += c == '\n';
    starts_.clear();
    starts_.reserve(lines + 1);
    starts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (text_[i] == '\n') starts_.push_back(static_cast<std::uint32_t>(i + 1));
    starts_.shrink_to_fit();
}

void CompactDocument::ConvertIn(int& replaced) {
    // Only the first five lines change: they go through the document rules and back.
    DocumentText head;
    const std::size_t count = std::min<std::size_t>(size(), 5);
    for (std::size_t i = 0; i < count; ++i) head.lines.emplace_back(line(i));
    head.endsWithLineBreak = size() > count || endsWithLineBreak_;
    const std::string rest = text_.substr(count < size() ? starts_[count] : text_.size());
    auto rebuild = [&] {
        std::string text;
        for (const std::string& l : head.lines) text += l + '\n';
        text_ = text + rest;
        endsWithLineBreak_ = size() > count ? endsWithLineBreak_ : head.endsWithLineBreak;
        Index();
    };
    try {
        ConvertInDocument(head, replaced);
    } catch (...) {
        rebuild();
        throw;
    }
    rebuild();
}

CompactDocument LoadCompactInput(const std::string& path, InputKind kind, FileId* id) {
    CompactDocument document = CompactDocument::FromBytes(
        kind == InputKind::RegularFile ? ReadRegularInputFile(path, id) : ReadInputFile(path));
    if (IsInFileName(path)) {
        int replaced = 0;
        document.ConvertIn(replaced);
    }
    return document;
}

}  // namespace vemtra
