// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/number_format.h"

#include <charconv>

#include "core/chars_text.h"

namespace vemtra {
namespace {

// The exact-digit route gives std::to_chars's text without glibc's printf behind it.
std::string Format(long double value, std::chars_format format, int precision) {
    return ToCharsText(value, format, precision);
}

}  // namespace

std::string SignificantText(long double value, int digits) {
    return Format(value, std::chars_format::general, digits);
}

std::string ScientificText(long double value, int decimals) {
    return Format(value, std::chars_format::scientific, decimals);
}

std::string DecimalsText(long double value, int decimals) {
    return Format(value, std::chars_format::fixed, decimals);
}

void AppendSignificantText(std::string& text, long double value, int digits) {
    AppendToCharsText(text, value, std::chars_format::general, digits);
}

void AppendScientificText(std::string& text, long double value, int decimals) {
    AppendToCharsText(text, value, std::chars_format::scientific, decimals);
}

void AppendDecimalsText(std::string& text, long double value, int decimals) {
    AppendToCharsText(text, value, std::chars_format::fixed, decimals);
}

char* WriteSignificantText(char* first, char* last, long double value, int digits) {
    return WriteToCharsText(first, last, value, std::chars_format::general, digits);
}

char* WriteScientificText(char* first, char* last, long double value, int decimals) {
    return WriteToCharsText(first, last, value, std::chars_format::scientific, decimals);
}

char* WriteDecimalsText(char* first, char* last, long double value, int decimals) {
    return WriteToCharsText(first, last, value, std::chars_format::fixed, decimals);
}

std::string Exponent21(long double value) {
    return ScientificText(value, 20);
}

std::string RoundTripText(long double value) {
    // The shortest form is at most 21 digits, a sign, a point, "e", sign and 4 exponent digits;
    // plain notation of a tiny or huge value could be longer, so to_chars picks between them.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string RoundTripText(double value) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace vemtra
