// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads one token of a data line as an extended value.
#include "core/text.h"

namespace vemtra {

// Syntax: optional sign, digits, optional "." and digits, optional "E"/"e" with optional sign
// and at least one digit; nothing else. Returns false for anything outside that syntax.
// A magnitude beyond the extended range throws PlatformError("Floating point overflow");
// one below it reads as a denormal or zero.
bool ReadNumber(TextView token, long double& value);

}  // namespace vemtra
