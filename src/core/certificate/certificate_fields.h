// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's certificate dialog's fields: one per item of the calibration's data, named as
// the data file names it, with its label and its page. The dialog starts from the data file's
// fields under the comment lines' ones; a field the user has edited wins over both. Texts are
// UTF-8; numbers are read in the data lines' form whatever the locale ("0.5", "-1.5e3", never
// "0,5"), dates as ISO 8601.
//   edits {"customer.name": "ACME"}                    -> customerName "ACME"
//   edits {"customer.name": ""}                        -> no customer name (the user cleared it)
//   edits {"conditions.temperature.value": "2,5"}      -> refused, naming the field
//   edits {"dates.receipt": "14.12.2026"}              -> refused: not ISO 8601
//   edits {"previous_polynomial": "0.1 1.002\n-3e-6"}  -> {0.1, 1.002, -3e-6}
#include <map>
#include <string>
#include <vector>

#include "core/certificate/certificate_data.h"

namespace vemtra {

enum class FieldKind {
    Text,
    Lines,    // one item per line (an address, remarks)
    Date,     // ISO 8601
    Number,   // not negative
    Signed,   // a number of any sign (a temperature)
    Numbers,  // 1 to 6 numbers separated by blanks or line breaks
};

struct CertificateField {
    const char* key;    // the data file's name: "customer.name"
    const char* label;  // "Name:"; in the row before it when it starts with a blank ("  U")
    const char* page;   // the dialog's page it stands on
    FieldKind kind;
    const char* tip;  // what goes in, when the label alone does not say
};

// Every field, page by page, in the order the dialog shows them.
const std::vector<CertificateField>& CertificateFields();

// The field's text as the dialog shows it: numbers shortest, lines one per line.
std::string FieldText(const CertificateData& data, const std::string& key);

struct DialogData {
    CertificateData data;
    std::vector<std::string> refusals;  // each names the field ("customer.name") and why
};

// base with each edited field (key -> text) put in; an empty text clears the field.
DialogData ApplyEdits(const CertificateData& base, const std::map<std::string, std::string>& edits);

}  // namespace vemtra
