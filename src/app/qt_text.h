#pragma once
// The window's strings and the core's text hold the same UTF-16 units, so the conversions
// copy (or only view) them unchanged: QString("Ä1") <-> Text(u"Ä1").
#include <QString>
#include <QStringView>

#include "core/text.h"

namespace vemtra {

// A view of the string's units, valid while the string lives unchanged.
inline TextView TextViewOf(const QString& text) {
    return TextView(reinterpret_cast<const char16_t*>(text.utf16()),
                    static_cast<std::size_t>(text.size()));
}

inline QStringView QStringViewOf(TextView text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString QStringOf(TextView text) {
    return QStringViewOf(text).toString();
}

}  // namespace vemtra
