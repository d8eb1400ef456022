// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the two numbers of a data line.
#include "core/text.h"

namespace vemtra {

// Where the parser reports an unreadable number: the modal message box and the run's
// InputError flag.
class InputErrorSink {
  public:
    virtual ~InputErrorSink() = default;
    virtual void ShowMessage(TextView message) = 0;
    virtual void SetInputError() = 0;
};

// Writes rawdata and reference (both always written). A token that cannot be read shows
// "ERROR : >token< cannot be interpreted !" and sets the input error; the parser stops at
// the first such token. A token position beyond 255 throws "Range check error".
void ParseDataLine(TextView line, long double& rawdata, long double& reference,
                   InputErrorSink& sink);

}  // namespace vemtra
