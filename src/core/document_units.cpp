// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document_units.h"

#include "core/input_document.h"
#include "core/text.h"

namespace vemtra {

QuantityUnits DocumentUnits(const RunHost& host) {
    QuantityUnits units;
    const int count = host.EditorLineCount();
    for (int i = 0; i < count; ++i) {
        Text line = host.EditorLine(i);
        if (line.empty() || line[0] != u';') continue;
        if (line.size() > kEditorLineReadLimit) line.resize(kEditorLineReadLimit);
        std::string bytes;
        if (AppendLatin1(bytes, line)) continue;
        NoteQuantityLine(bytes, units);
    }
    return units;
}

}  // namespace vemtra
