// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RFC 4180 records: fields separated by ",", records ended by CR LF, a field quoted (with its
// quotes doubled) when it holds a comma, a quote, CR or LF: say "a,b" -> "\"say \"\"a,b\"\"\"".
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

std::string CsvField(std::string_view text);

// The fields joined, quoted where needed, and CR LF.
std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace vemtra
