// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A certificate's text laid out in lines of a fixed-width font and placed on pages, so that
// what goes on which page is decided here, free of any printing system; the PDF adapter
// (app/certificate_pdf.h) only draws the lines. Every page carries the certificate number and
// "page i of n" (PageHeader); the last line is the marked end.
//   Sections: item and customer, method and conditions, traceability, results (points,
//   coefficients, correlation, order, statistics, residual chart), uncertainty, conformity
//   (with a tolerance), data integrity (the SHA-256 values), remarks, signature.
#include <string>
#include <vector>

#include "core/certificate/certificate.h"

namespace vemtra {

enum class CertificateLineKind {
    Title,    // the document's title, drawn larger; kTitleHeight line heights
    Heading,  // a section's heading, bold; kept with what follows
    Text,     // words, wrapped to the columns
    Table,    // a table's row in fixed columns (header rows repeat on a new page)
    Chart,    // the residual chart; kChartHeight line heights, never split
    Blank,
    End,  // the marked end
};

inline constexpr int kTitleHeight = 2;
inline constexpr int kChartHeight = 24;

struct CertificateLine {
    CertificateLineKind kind = CertificateLineKind::Text;
    std::string text;  // UTF-8
    int table = -1;    // the table a Table row belongs to
    bool header = false;

    int height() const {
        return kind == CertificateLineKind::Title   ? kTitleHeight
               : kind == CertificateLineKind::Chart ? kChartHeight
                                                    : 1;
    }
};

// The certificate as lines, words wrapped at columns (at least 40). jsonSha256: the SHA-256 of
// the JSON twin's bytes, printed under data integrity.
std::vector<CertificateLine> CertificateLines(const Certificate& certificate, int columns,
                                              const std::string& jsonSha256);

// The lines placed on pages of linesPerPage line heights (at least 30): a heading never ends a
// page, a chart is never split, a table continued on a new page repeats its header rows.
std::vector<std::vector<CertificateLine>> PlaceOnPages(const std::vector<CertificateLine>& lines,
                                                       int linesPerPage);

// "Calibration certificate VEM-2026-00017 - page 2 of 3" (page counted from 1).
std::string PageHeader(const Certificate& certificate, int page, int pages);

// Words wrapped at columns (counted in characters of UTF-8 text); a longer word is cut.
std::vector<std::string> WrapWords(const std::string& text, int columns);

}  // namespace vemtra
