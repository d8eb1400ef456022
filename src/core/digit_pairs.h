// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "00" to "99", two characters each: number texts write two digits per division by 100.
//   std::memcpy(out, kDigitPairs + 2 * 42, 2);  // "42"

namespace vemtra {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace vemtra
