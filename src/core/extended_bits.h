// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fields of an x87 extended value, read from its bytes: a 64-bit significand with its
// leading bit, then the sign and the 15-bit biased exponent (all ones for infinities and NaNs).
// Tables of thousands of values are taken apart this way, without frexp or isfinite each.
//   ExtendedBitsOf(-3.0L)  ->  significand 0xC000000000000000, exponent 16384, negative
#include <cstdint>
#include <cstring>

namespace vemtra {

struct ExtendedBits {
    std::uint64_t significand = 0;
    int biased = 0;  // 0 for zero and denormals, kExtendedNotFinite for infinities and NaNs
    bool negative = false;
};

inline constexpr int kExtendedNotFinite = 0x7FFF;

inline ExtendedBits ExtendedBitsOf(long double value) {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + sizeof significand,
                sizeof signExponent);
    return {significand, signExponent & 0x7FFF, (signExponent & 0x8000) != 0};
}

// The value of those fields, written in place: the significand with its leading bit, then the
// biased exponent with the sign. Not through a register: a load of the two stores would stall.
inline void SetExtendedBits(long double& value, std::uint64_t significand, long biased,
                            bool negative) {
    const auto exponent = static_cast<std::uint16_t>(biased | (negative ? 0x8000 : 0));
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::memcpy(bytes, &significand, sizeof significand);
    std::memcpy(bytes + sizeof significand, &exponent, sizeof exponent);
}

}  // namespace vemtra
