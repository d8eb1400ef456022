// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inputs that end with a report, for the machine-readable forms: orders 1 to 5, with and
// without the offset, integer and decimal raw readings, 3 to 125 points.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "calc_process.h"

namespace vemtra::cli::testing {

struct ReportCase {
    const char* file;  // in the conformance cases folder
    int order;
    bool offset;
};

inline const ReportCase kReportCases[] = {
    {"c005.CID", 5, false}, {"c010.CID", 5, true},  {"c025.CID", 5, false}, {"c040.CID", 3, true},
    {"c070.CID", 3, false}, {"c080.CID", 1, false}, {"c130.CID", 1, false}, {"c135.CID", 1, true},
};

inline std::string CasePath(const ReportCase& c) {
    return (std::filesystem::path(VEMTRA_FIXTURES) / "conformance" / "cases" / c.file).string();
}

inline std::vector<std::string> CaseArgs(const ReportCase& c) {
    std::vector<std::string> args = {"--order", std::to_string(c.order)};
    if (c.offset) args.push_back("--me-offset");
    return args;
}

// The report's table rows split at blanks: number with ":", raw, reference, calculated,
// difference.
inline std::vector<std::vector<std::string>> ReportRows(const std::string& report) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(report);
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("-----")) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.empty()) break;
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string field; fields >> field;) row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace vemtra::cli::testing
