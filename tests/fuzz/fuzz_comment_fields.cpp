// SPDX-License-Identifier: GPL-3.0-or-later
// The input's comment lines read for a certificate, on any bytes split into lines. Properties:
// reading never throws; every date read is a valid ISO 8601 date; every note names a line of
// the input; a text read is not empty and is valid UTF-8 (the editor's Latin-1 converted);
// CommentDate of each line either reads an ISO date or says why not.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/certificate/certificate_data.h"
#include "fuzz_check.h"

namespace {

bool ValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    const std::string context = "input " + vemtra::fuzz::Shown(bytes.substr(0, 200));
    const vemtra::CertificateData d = vemtra::ReadCommentFields(lines);
    for (const auto& date : {d.calibrationDate, d.receiptDate})
        FUZZ_CHECK(!date || vemtra::IsoDate(*date) == date, context + " date");
    for (const std::string& note : d.notes) {
        FUZZ_CHECK(note.starts_with("line "), context + " note " + note);
        const long line = std::strtol(note.c_str() + 5, nullptr, 10);
        FUZZ_CHECK(line >= 1 && static_cast<std::size_t>(line) <= lines.size(),
                   context + " note's line " + note);
    }
    for (const auto& text : {d.itemDescription, d.itemSensor, d.customerName, d.manufacturer,
                             d.type, d.serialNumber, d.rawUnit, d.referenceUnit})
        FUZZ_CHECK(!text || (!text->empty() && ValidUtf8(*text)), context + " text");
    for (const std::string_view line : lines) {
        const vemtra::CommentDateResult date = vemtra::CommentDate(line);
        FUZZ_CHECK(date.iso ? vemtra::IsoDate(*date.iso) == date.iso && date.why.empty()
                            : !date.why.empty(),
                   context + " comment date");
    }
    return 0;
}
