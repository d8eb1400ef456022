// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quantities and units a document's comment lines name (quantity_units.h), read from the
// lines as a calculation run reads them, so a window shows the units of the text it fitted.
// A line holding a character 8 bits cannot hold names nothing, as it would in a file.
//   "; Reference unit : \u00b0C" / "1 2" / "; raw unit : mV" -> reference "\xC2\xB0C", raw "mV"
#include "core/calculation_run.h"
#include "core/quantity_units.h"

namespace vemtra {

QuantityUnits DocumentUnits(const RunHost& host);

}  // namespace vemtra
