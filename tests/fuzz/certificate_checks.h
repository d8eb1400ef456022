// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every certificate field the fuzz targets reach back must hold.
#include <cmath>
#include <optional>
#include <string>

#include "core/certificate/certificate_data.h"

namespace vemtra::fuzz {

// None, or a date that is its own ISO 8601 form.
inline bool ValidDate(const std::optional<std::string>& date) {
    return !date || IsoDate(*date) == date;
}

// None, or finite and above zero.
inline bool Positive(const std::optional<long double>& value) {
    return !value || (std::isfinite(*value) && *value > 0);
}

}  // namespace vemtra::fuzz
