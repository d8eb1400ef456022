// SPDX-License-Identifier: GPL-3.0-or-later
// std::to_chars's text from the 18 exact digits. Those are the value rounded once to nearest;
// cut to fewer places they round the same way as the exact value unless the dropped digits are
// exactly 5000...: then the exact value may lie on either side of the half, and the library
// decides.
#include "core/chars_text.h"

#include <cmath>
#include <cstdlib>

#include "core/decimal_digits.h"

namespace vemtra {
namespace {

constexpr int kDigits = 18;

// The value rounded to a decimal place: digits without leading zeros (or "0") and the decimal
// exponent of the first, |v| ~ 0.digits x 10^exponent.
struct Rounded {
    std::string digits;
    int exponent = 0;
};

// Keeps `keep` significant digits of d (keep may be 0 or below: the value then rounds to 0 or
// to one unit of the place just above the first digit). False when the exact value could lie
// on either side of the half.
bool Cut(const DecimalDigits& d, int keep, Rounded& out) {
    out.exponent = d.exponent;
    if (keep >= kDigits) {
        if (keep > kDigits) return false;
        out.digits.assign(d.digits, kDigits);
        return true;
    }
    if (keep < 0) {
        out.digits.assign(1, '0');
        return true;
    }
    // The dropped digits against 5000...
    const int first = d.digits[keep];
    bool restZero = true;
    for (int i = keep + 1; i < kDigits; ++i) restZero = restZero && d.digits[i] == '0';
    if (first == '5' && restZero) return false;
    const bool up = first > '5' || (first == '5' && !restZero);
    if (keep == 0) {
        out.digits.assign(1, up ? '1' : '0');
        if (up) ++out.exponent;
        return true;
    }
    out.digits.assign(d.digits, keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && out.digits[i] == '9') out.digits[i--] = '0';
        if (i >= 0) {
            ++out.digits[i];
        } else {  // 99...9 became 100...0: one place more, same count of digits
            out.digits.insert(out.digits.begin(), '1');
            out.digits.pop_back();
            ++out.exponent;
        }
    }
    return true;
}

void AppendExponent(std::string& text, int exponent) {
    text += 'e';
    text += exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
}

// d.ddd (all of digits) and the exponent.
void AppendScientific(std::string& text, const std::string& digits, int exponent) {
    text += digits[0];
    if (digits.size() > 1) {
        text += '.';
        text.append(digits, 1);
    }
    AppendExponent(text, exponent);
}

// digits x 10^(exponent - size) with `decimals` places after the point.
void AppendFixed(std::string& text, const std::string& digits, int exponent, int decimals) {
    const int size = static_cast<int>(digits.size());
    if (exponent > 0) {
        text.append(digits, 0, static_cast<std::size_t>(std::min(exponent, size)));
        if (exponent > size) text.append(static_cast<std::size_t>(exponent - size), '0');
    } else {
        text += '0';
    }
    if (decimals == 0) return;
    text += '.';
    const std::size_t point = text.size();
    if (exponent < 0) text.append(static_cast<std::size_t>(std::min(-exponent, decimals)), '0');
    if (size > std::max(exponent, 0))
        text.append(digits, static_cast<std::size_t>(std::max(exponent, 0)));
    const std::size_t written = text.size() - point;
    if (written < static_cast<std::size_t>(decimals))
        text.append(static_cast<std::size_t>(decimals) - written, '0');
    else
        text.resize(point + static_cast<std::size_t>(decimals));
}

// Without the '#' flag, %g drops trailing zeros of the fraction and a point left alone.
void DropTrailingZeros(std::string& text, std::size_t from) {
    const std::size_t point = text.find('.', from);
    if (point == std::string::npos) return;
    std::size_t end = text.find('e', point);
    if (end == std::string::npos) end = text.size();
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0') --last;
    if (last == point + 1) last = point;
    text.erase(last, end - last);
}

bool FastText(long double value, std::chars_format format, int precision, std::string& text) {
    if (precision < 0 || !std::isfinite(value)) return false;
    const bool negative = std::signbit(value);
    const DecimalDigits d = SignificantDigits(value);
    if (d.count == 0 && value != 0) return false;  // denormals
    if (negative) text += '-';
    const std::size_t start = text.size();

    if (format == std::chars_format::general) {
        const int places = precision == 0 ? 1 : precision;
        if (value == 0) {
            text += '0';
            return true;
        }
        Rounded r;
        if (!Cut(d, places, r)) return false;
        const int x = r.exponent - 1;
        if (x < places && x >= -4)
            AppendFixed(text, r.digits, r.exponent, places - 1 - x);
        else
            AppendScientific(text, r.digits, x);
        DropTrailingZeros(text, start);
        return true;
    }
    if (format == std::chars_format::scientific) {
        if (value == 0) {
            AppendScientific(text, std::string(static_cast<std::size_t>(precision) + 1, '0'), 0);
            return true;
        }
        Rounded r;
        if (!Cut(d, precision + 1, r)) return false;
        AppendScientific(text, r.digits, r.exponent - 1);
        return true;
    }
    if (format == std::chars_format::fixed) {
        if (value == 0) {
            AppendFixed(text, "0", 1, precision);
            return true;
        }
        Rounded r;
        if (!Cut(d, d.exponent + precision, r)) return false;
        if (r.digits == "0") r.exponent = 1;
        AppendFixed(text, r.digits, r.exponent, precision);
        return true;
    }
    return false;
}

}  // namespace

void AppendToCharsText(std::string& text, long double value, std::chars_format format,
                       int precision) {
    const std::size_t start = text.size();
    if (FastText(value, format, precision, text)) return;
    text.resize(start);
    char buffer[128];
    if (const auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
        ec == std::errc()) {
        text.append(buffer, end);
        return;
    }
    // Only the plain form of a huge value is longer: up to 4933 integer digits.
    std::string wide(4940 + static_cast<std::size_t>(precision), '\0');
    const auto end =
        std::to_chars(wide.data(), wide.data() + wide.size(), value, format, precision).ptr;
    text.append(wide.data(), end);
}

std::string ToCharsText(long double value, std::chars_format format, int precision) {
    std::string text;
    AppendToCharsText(text, value, format, precision);
    return text;
}

}  // namespace vemtra
