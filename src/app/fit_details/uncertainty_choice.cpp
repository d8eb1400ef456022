// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/uncertainty_choice.h"

#include <QFile>
#include <QFileInfo>

#include "core/certificate/sha256.h"
#include "core/typed_reading.h"
#include "core/uncertainty_file.h"

namespace vemtra {
namespace {

// A field's value: none when empty; a refusal leaves reason set.
std::optional<long double> Field(const QString& text, const char* name, QString& reason) {
    if (!reason.isEmpty()) return std::nullopt;
    const TypedReading read = ReadTypedReading(text.toLatin1().toStdString());
    if (read.kind == TypedReading::Empty) return std::nullopt;
    if (read.kind != TypedReading::Value) {
        reason = QStringLiteral("%1: %2").arg(name, QString::fromStdString(read.refusal));
        return std::nullopt;
    }
    if (read.value < 0) {
        reason = QStringLiteral("%1 must not be negative").arg(name);
        return std::nullopt;
    }
    return read.value;
}

// The file's values; sha256 the SHA-256 of its bytes.
std::optional<std::vector<PointUncertainty>> ReadFile(const QString& path, QString& reason,
                                                      std::string& sha256) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (path.isEmpty()) {
        reason = "choose the file of u(y) values";
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("cannot read %1: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kUncertaintyFileLimit + 1);
    if (file.error() != QFileDevice::NoError) {
        reason = QStringLiteral("cannot read %1: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    if (bytes.size() > kUncertaintyFileLimit) {
        reason =
            QStringLiteral("%1 is larger than %2 MiB").arg(name).arg(kUncertaintyFileLimit >> 20);
        return std::nullopt;
    }
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    sha256 = Sha256Hex(view);
    UncertaintyFile parsed = ParseUncertaintyFile(view);
    if (!parsed.error.empty()) {
        reason = QStringLiteral("%1, %2").arg(name, QString::fromStdString(parsed.error));
        return std::nullopt;
    }
    return std::move(parsed.values);
}

}  // namespace

UncertaintyChoice ReadUncertaintyChoice(const UncertaintyFields& fields) {
    UncertaintyChoice choice;
    QString& reason = choice.refusal;
    UncertaintySpec given;
    if (fields.reference == UncertaintyFields::Constant) {
        given.ref = Field(fields.ref, "U", reason);
        given.refRelative = Field(fields.relative, "R", reason);
        if (reason.isEmpty() && !given.ref && !given.refRelative)
            reason = "give U, R or both for u(y) of the reference values";
    } else if (fields.reference == UncertaintyFields::File) {
        given.perPoint = ReadFile(fields.file, reason, choice.fileSha256);
        choice.fileName = fields.file;
    }
    given.common = Field(fields.common, "U_common", reason).value_or(0);
    given.raw = Field(fields.raw, "u(x)", reason);
    choice.reading = Field(fields.reading, "u of the reading", reason).value_or(0);
    if (reason.isEmpty() && given.raw && !given.GivesReference())
        reason = "u(x) of the raw readings needs u(y) of the reference values as well";
    if (!reason.isEmpty()) return {std::nullopt, 0, 0, CoverageRule::K2, reason, {}, {}};
    if (fields.studentT) choice.rule = CoverageRule::StudentT95;
    choice.common = given.common;
    if (given.GivesReference()) choice.given = std::move(given);
    return choice;
}

}  // namespace vemtra
