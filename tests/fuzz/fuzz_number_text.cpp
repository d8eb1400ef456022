// SPDX-License-Identifier: GPL-3.0-or-later
// The three number texts and PadField on any 80-bit value (any bit pattern, or a value read
// from a decimal text). Properties: the 18 digits are the decimal nearest to the value (the C
// library's exact conversion is the yardstick; an exact tie may go up), and the fast route
// gives the same digits as the slow exact one; each form holds exactly the digits cut to its
// places with half up, laid out as its rules say (scientific or plain, fill, signs, exponent
// digits); zero and values too small to be normal have no digits and no sign; PadField
// gives a field of exactly its width, per its two steps; ToCharsText writes exactly the text
// of std::to_chars in every form and precision.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/chars_text.h"
#include "core/decimal_digits.h"
#include "core/number_text.h"
#include "core/pad_field.h"
#include "fuzz_check.h"

namespace {

// A decimal as 0.DIGITS × 10^exponent, DIGITS without leading or trailing zeros; empty for 0.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool negative = false;
    bool operator==(const Decimal& o) const {
        return digits == o.digits && exponent == o.exponent &&
               (digits.empty() || negative == o.negative);
    }
};

std::string Describe(const Decimal& d) {
    return (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent);
}

Decimal Normalized(bool negative, std::string digits, int exponent) {
    Decimal d;
    d.negative = negative;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return d;
    exponent -= static_cast<int>(first);
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    d.digits = digits;
    d.exponent = exponent;
    return d;
}

// Adds one unit in the last place of digits; a carry through all of them leaves "1" and
// raises the exponent.
void AddOneUlp(std::string& digits, int& exponent) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
        ++digits[i];
    } else {
        digits = "1";
        ++exponent;
    }
}

// The 18 digits by the C library ("d.ddddddddddddddddde±x"), rounded to nearest with ties to
// even. tieUp receives the other choice when the value lies exactly halfway: rounded up.
Decimal Reference18(long double value, Decimal& tieUp) {
    const long double magnitude = std::fabs(value);
    char text[80];
    std::snprintf(text, sizeof text, "%.17Le", magnitude);
    const Decimal nearest = Normalized(value < 0, text[0] + std::string(text + 2, 17),
                                       std::atoi(std::strchr(text, 'e') + 1) + 1);
    char exact[120];
    std::snprintf(exact, sizeof exact, "%.60Le", magnitude);
    const std::string more(exact + 2, 60);
    tieUp = {};
    if (more[17] != '5' || more.find_first_not_of('0', 18) != std::string::npos) return nearest;
    std::string digits = exact[0] + more.substr(0, 17);
    int exponent = std::atoi(std::strchr(exact, 'e') + 1) + 1;
    AddOneUlp(digits, exponent);
    tieUp = Normalized(value < 0, digits, exponent);
    return nearest;
}

// Cut to places with half up on the first dropped digit (digits as 18 places, zeros kept).
Decimal Cut(const vemtra::DecimalDigits& d, int places) {
    if (d.count == 0 || places < 0) return {};
    std::string digits(d.digits, d.digits + d.count);
    int exponent = d.exponent;
    if (places < d.count) {
        const bool up = digits[places] >= '5';
        digits.resize(places);
        if (up) {
            AddOneUlp(digits, exponent);
        }
    }
    return Normalized(d.negative, digits, exponent);
}

// Reads a form's text back as a decimal; false when it is not made of sign, digits, one
// point and an exponent part.
bool Parse(const std::string& text, Decimal& out, bool& scientific) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    i += negative;
    std::string digits;
    int pointAt = -1;
    for (; i < text.size() && text[i] != 'E'; ++i) {
        if (text[i] == '.' && pointAt < 0) {
            pointAt = static_cast<int>(digits.size());
        } else if (text[i] >= '0' && text[i] <= '9') {
            digits += text[i];
        } else {
            return false;
        }
    }
    if (digits.empty()) return false;
    int exponent = 0;
    scientific = i < text.size();
    if (scientific) {
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) minus = text[i++] == '-';
        if (i == text.size()) return false;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > 100000) return false;
        }
        if (minus) exponent = -exponent;
    }
    const int integerDigits = pointAt < 0 ? static_cast<int>(digits.size()) : pointAt;
    out = Normalized(negative, digits, integerDigits + exponent);
    return true;
}

void CheckForms(long double value, const vemtra::DecimalDigits& d, int precision, int decimals,
                int exponentDigits, const std::string& context) {
    bool scientific = false;
    Decimal read;

    // General form.
    const Decimal general = Cut(d, precision);
    const std::string g = vemtra::GeneralText(value, precision);
    const std::string gc = context + " general " + std::to_string(precision) + ": " + g +
                           " expected " + Describe(general);
    FUZZ_CHECK(Parse(g, read, scientific) && read == general, gc);
    if (general.digits.empty()) {
        FUZZ_CHECK(g == "0", gc);
    } else {
        FUZZ_CHECK((g[0] == '-') == general.negative, gc + " (sign)");
        const int e = general.exponent;
        FUZZ_CHECK(scientific == (e > precision || e < -3), gc + " (layout)");
        const std::string mantissa = g.substr(0, g.find('E'));
        FUZZ_CHECK(mantissa.find('.') == std::string::npos || mantissa.back() != '0',
                   gc + " (trailing zero)");
        const std::size_t lead = general.negative;
        FUZZ_CHECK(scientific || e > 0 ? g[lead] != '0' : g.compare(lead, 2, "0.") == 0,
                   gc + " (leading digit)");
        if (scientific) FUZZ_CHECK(g.find("E+") == std::string::npos, gc + " (exponent sign)");
    }

    // Exponent form: exactly precision digits, the exponent with at least exponentDigits.
    const std::string x = vemtra::ExponentText(value, precision, exponentDigits);
    const std::string xc = context + " exponent " + std::to_string(precision) + "," +
                           std::to_string(exponentDigits) + ": " + x;
    FUZZ_CHECK(Parse(x, read, scientific) && read == general && scientific, xc);
    const std::size_t lead = (!general.digits.empty() && general.negative) ? 1 : 0;
    const std::size_t e = x.find('E');
    FUZZ_CHECK(x.size() > lead + 1 && x[lead + 1] == '.' && e == lead + 1 + precision, xc);
    FUZZ_CHECK(general.digits.empty() ? x[lead] == '0' : x[lead] != '0', xc + " (first digit)");
    const int power = general.digits.empty() ? 0 : general.exponent - 1;
    FUZZ_CHECK(x[e + 1] == (power >= 0 ? '+' : '-'), xc + " (exponent sign)");
    const std::size_t powerDigits = std::to_string(std::abs(power)).size();
    FUZZ_CHECK(x.size() - e - 2 == std::max<std::size_t>(powerDigits, std::max(exponentDigits, 1)),
               xc + " (exponent digits)");

    // Fixed form.
    const std::string f = vemtra::FixedText(value, precision, decimals);
    const std::string fc =
        context + " fixed " + std::to_string(precision) + "," + std::to_string(decimals) + ": " + f;
    if (d.count > 0 && d.exponent > precision) {
        FUZZ_CHECK(f == g, fc + " (too wide: the general form)");
        return;
    }
    const Decimal fixed = Cut(d, std::min(d.exponent + decimals, precision));
    FUZZ_CHECK(Parse(f, read, scientific) && read == fixed && !scientific,
               fc + " expected " + Describe(fixed));
    const std::size_t sign = (!fixed.digits.empty() && fixed.negative) ? 1 : 0;
    const std::size_t point = f.find('.');
    FUZZ_CHECK(point != std::string::npos && f.size() - point - 1 == std::size_t(decimals),
               fc + " (decimals)");
    FUZZ_CHECK(f[0] != '-' || sign == 1, fc + " (sign)");
    FUZZ_CHECK(point == sign + 1 || f[sign] != '0', fc + " (leading zero)");
}

// The fast text against the library's, in each form.
void CheckToChars(long double value, int precision, const std::string& context) {
    static char library[5200];  // the plain form of the largest value has 4933 integer digits
    for (const std::chars_format format :
         {std::chars_format::general, std::chars_format::scientific, std::chars_format::fixed}) {
        const auto [end, error] =
            std::to_chars(library, library + sizeof library, value, format, precision);
        FUZZ_CHECK(error == std::errc(), context + " library text too long");
        const std::string text = vemtra::ToCharsText(value, format, precision);
        FUZZ_CHECK(text == std::string(library, end),
                   context + " to_chars form " + std::to_string(static_cast<int>(format)) + "," +
                       std::to_string(precision) + ": " + text + " library " +
                       std::string(library, end));
    }
}

std::string PadReference(std::string text, unsigned width, unsigned decimals) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.resize(point + 1 + decimals, '0');
    if (text.size() < width) return std::string(width - text.size(), ' ') + text;
    return text.substr(0, width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const int precision = provider.ConsumeIntegralInRange(1, 20);
    const int decimals = provider.ConsumeIntegralInRange(0, 20);
    const int exponentDigits = provider.ConsumeIntegralInRange(0, 5);
    const auto width = provider.ConsumeIntegral<std::uint8_t>();
    const auto padDecimals = provider.ConsumeIntegral<std::uint8_t>();
    const std::string field = provider.ConsumeRandomLengthString(300);
    const std::string pad = vemtra::PadField(field, width, padDecimals);
    FUZZ_CHECK(pad == PadReference(field, width, padDecimals),
               "PadField(" + vemtra::fuzz::Shown(field) + ", " + std::to_string(width) + ", " +
                   std::to_string(padDecimals) + ") = " + vemtra::fuzz::Shown(pad));

    // "T" and a decimal text, or the 10 bytes of the value.
    long double value = 0.0L;
    if (provider.ConsumeBool()) {
        value = vemtra::fuzz::ReferenceRead(provider.ConsumeRandomLengthString(60));
    } else {
        const std::string bits = provider.ConsumeBytesAsString(10);
        std::memcpy(&value, bits.data(), bits.size());
    }
    const std::string context = "value " + vemtra::fuzz::Bits(value);

    // Precisions 0 to 20 from the two above, and one up to 40: past the 19 places the fast
    // route holds.
    CheckToChars(value, decimals, context);
    CheckToChars(value, precision - 1, context);
    CheckToChars(value, provider.ConsumeIntegralInRange(0, 40), context);

    const bool finite = std::isfinite(value);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    const bool integerBit = (bytes[7] & 0x80) != 0;
    const bool biasedZero = bytes[8] == 0 && (bytes[9] & 0x7F) == 0;
    // Unnormals and pseudo-denormals: encodings the x87 refuses or no arithmetic produces.
    const bool canonical = biasedZero ? !integerBit : integerBit;
    if (!finite || !canonical) {
        for (const std::string& text :
             {vemtra::GeneralText(value, precision), vemtra::ExponentText(value, precision, 2),
              vemtra::FixedText(value, precision, decimals)})
            FUZZ_CHECK(text.find_first_not_of("-+.0123456789EINFA") == std::string::npos,
                       context + " text " + text);
        return 0;
    }

    const vemtra::DecimalDigits d = vemtra::SignificantDigits(value);
    const vemtra::DecimalDigits slow = vemtra::SignificantDigitsByToChars(value);
    FUZZ_CHECK(d.count == slow.count && d.exponent == slow.exponent &&
                   std::memcmp(d.digits, slow.digits, d.count) == 0,
               context + " fast and exact digits differ");
    if (!std::isnormal(value)) {
        FUZZ_CHECK(d.count == 0 && d.exponent == 0, context + " zero or denormal has digits");
    } else {
        Decimal tieUp;
        const Decimal reference = Reference18(value, tieUp);
        const Decimal digits = Normalized(d.negative, std::string(d.digits, d.count), d.exponent);
        FUZZ_CHECK(d.count == 18 && d.digits[0] != '0', context + " not 18 digits");
        const bool same = digits == reference || (!tieUp.digits.empty() && digits == tieUp);
        FUZZ_CHECK(same,
                   context + " digits " + Describe(digits) + " nearest " + Describe(reference));
    }
    CheckForms(value, d, precision, decimals, exponentDigits, context);
    return 0;
}
