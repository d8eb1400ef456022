// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_line_parser.h"

#include <algorithm>

#include "core/number_reader.h"
#include "core/platform_error.h"

namespace vemtra {

namespace {

// Token positions are 8-bit: a token ending beyond this column cannot be cut out.
constexpr std::size_t kLastPosition = 255;

// Drops the leading blanks of rest, cuts the token up to the next blank (or the end) and
// drops the token and that blank. Only the blank separates; tabs belong to tokens.
TextView CutToken(TextView& rest) {
    rest.remove_prefix(std::min(rest.find_first_not_of(u' '), rest.size()));
    const std::size_t blank = rest.find(u' ');
    const std::size_t position = (blank == TextView::npos ? rest.size() : blank) + 1;
    if (position > kLastPosition) RaiseRangeCheck();
    const TextView token = rest.substr(0, position - 1);
    rest.remove_prefix(std::min(position, rest.size()));
    return token;
}

// Reads token into target; an unreadable token is shown and recorded in the sink.
bool ReadToken(TextView token, long double& target, InputErrorSink& sink) {
    long double value = 0.0L;
    if (ReadNumber(token, value)) {
        target = value;
        return true;
    }
    Text message = u"ERROR : >";
    message.append(token);
    message.append(u"< cannot be interpreted !");
    sink.ShowMessage(message);
    sink.SetInputError();
    return false;
}

}  // namespace

// The number reader always takes "." as the decimal point, so there is no separator to set.
void ParseDataLine(TextView line, long double& rawdata, long double& reference,
                   InputErrorSink& sink) {
    rawdata = 0.0L;
    reference = 0.0L;
    TextView rest = line;
    if (!ReadToken(CutToken(rest), rawdata, sink)) return;
    ReadToken(CutToken(rest), reference, sink);
}

}  // namespace vemtra
