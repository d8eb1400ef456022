// The report's number texts. Each form cuts the 18 significant digits to its number of
// places, rounding half up on the first dropped digit, and lays them out; no locale is
// involved, the decimal point is always ".".
#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/decimal_digits.h"

namespace vemtra {
namespace {

// Digits after the cut: count up to the places, 0 when nothing is left (then exponent 0, and
// no sign).
using Cut = DecimalDigits;

Cut CutDigits(const DecimalDigits& d, int places) {
    Cut cut{};
    cut.negative = d.negative;
    if (d.count == 0 || places < 0) return cut;
    int count = std::min(places, d.count);
    std::copy(d.digits, d.digits + count, cut.digits);
    cut.exponent = d.exponent;
    if (count < d.count && d.digits[count] >= '5') {
        int i = count - 1;
        while (i >= 0 && cut.digits[i] == '9') cut.digits[i--] = '0';
        if (i >= 0) {
            ++cut.digits[i];
        } else {  // carried through every place
            cut.digits[0] = '1';
            count = 1;
            ++cut.exponent;
        }
    }
    while (count > 0 && cut.digits[count - 1] == '0') --count;
    cut.count = count;
    if (count == 0) cut = Cut{};
    return cut;
}

// Infinities and NaNs cannot come out of a checked calculation; should one get here, the text
// must not pass for a number.
bool NonFinite(long double value, std::string& text) {
    if (std::isnan(value)) {
        text = "NAN";
        return true;
    }
    if (std::isinf(value)) {
        text = std::signbit(value) ? "-INF" : "INF";
        return true;
    }
    return false;
}

void AppendDecimal(std::string& text, int value, int minDigits) {
    const std::string number = std::to_string(value);
    if (static_cast<int>(number.size()) < minDigits) text.append(minDigits - number.size(), '0');
    text += number;
}

std::string General(const DecimalDigits& d, int precision) {
    const Cut c = CutDigits(d, precision);
    if (c.count == 0) return "0";
    std::string text;
    if (c.negative) text += '-';
    const int e = c.exponent;
    if (e > precision || e < -3) {
        text += c.digits[0];
        if (c.count > 1) {
            text += '.';
            text.append(c.digits + 1, c.count - 1);
        }
        text += 'E';
        if (e - 1 < 0) text += '-';
        AppendDecimal(text, std::abs(e - 1), 1);
    } else if (e > 0) {
        text.append(c.digits, std::min(e, c.count));
        if (c.count < e) text.append(e - c.count, '0');
        if (c.count > e) {
            text += '.';
            text.append(c.digits + e, c.count - e);
        }
    } else {
        text += "0.";
        text.append(-e, '0');
        text.append(c.digits, c.count);
    }
    return text;
}

}  // namespace

std::string GeneralText(long double value, int precision) {
    std::string text;
    if (NonFinite(value, text)) return text;
    return General(SignificantDigits(value), std::max(precision, 1));
}

std::string ExponentText(long double value, int precision, int exponentDigits) {
    std::string text;
    if (NonFinite(value, text)) return text;
    precision = std::max(precision, 1);
    const Cut c = CutDigits(SignificantDigits(value), precision);
    if (c.count == 0) {
        text = "0.";
        text.append(precision - 1, '0');
        text += "E+";
        AppendDecimal(text, 0, exponentDigits);
        return text;
    }
    if (c.negative) text += '-';
    text += c.digits[0];
    text += '.';
    text.append(c.digits + 1, c.count - 1);
    text.append(precision - c.count, '0');
    const int power = c.exponent - 1;
    text += power >= 0 ? "E+" : "E-";
    AppendDecimal(text, std::abs(power), exponentDigits);
    return text;
}

std::string FixedText(long double value, int precision, int decimals) {
    std::string text;
    if (NonFinite(value, text)) return text;
    precision = std::max(precision, 1);
    decimals = std::max(decimals, 0);
    const DecimalDigits d = SignificantDigits(value);
    // Too many integer digits for the precision: decided before the rounding.
    if (d.count > 0 && d.exponent > precision) return General(d, precision);

    const Cut c = CutDigits(d, std::min(d.exponent + decimals, precision));
    if (c.negative && c.count > 0) text += '-';
    const int e = c.exponent;
    if (e > 0) {
        text.append(c.digits, std::min(e, c.count));
        if (c.count < e) text.append(e - c.count, '0');
    } else {
        text += '0';
    }
    text += '.';
    const std::size_t point = text.size();
    if (e < 0) text.append(std::min(-e, decimals), '0');
    if (c.count > std::max(e, 0)) text.append(c.digits + std::max(e, 0), c.count - std::max(e, 0));
    const std::size_t written = text.size() - point;
    if (written < static_cast<std::size_t>(decimals))
        text.append(decimals - written, '0');
    else
        text.resize(point + decimals);
    return text;
}

}  // namespace vemtra
