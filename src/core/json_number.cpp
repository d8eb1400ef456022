// SPDX-License-Identifier: GPL-3.0-or-later
// Grisu2 as nlohmann-json 3.11.2 has it (include/nlohmann/detail/conversions/to_chars.hpp, MIT
// licence, Copyright (c) 2009 Florian Loitsch and 2013-2022 Niels Lohmann): the same cached
// powers, boundaries, rounded products, digit generation, termination test, rounding step and
// layout, so every decision and every byte is the same. What differs is only how the work is
// done: the significand is normalised with one bit count instead of a shift per bit, the product
// is one 128-bit multiplication, the digits of the integral part are written two at a time with
// constant divisors and the termination test is replayed on their remainders (instead of a
// division by a varying power of ten per digit), and the layout copies blocks of a fixed size.
#include "core/json_number.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/digit_pairs.h"

namespace vemtra {
namespace {

__extension__ typedef unsigned __int128 Uint128;

// c = f * 2^e ~= 10^k
struct CachedPower {
    std::uint64_t f;
    int e;
    int k;
};

constexpr std::array<CachedPower, 79> kCachedPowers = {{
    {0xAB70FE17C79AC6CA, -1060, -300}, {0xFF77B1FCBEBCDC4F, -1034, -292},
    {0xBE5691EF416BD60C, -1007, -284}, {0x8DD01FAD907FFC3C, -980, -276},
    {0xD3515C2831559A83, -954, -268},  {0x9D71AC8FADA6C9B5, -927, -260},
    {0xEA9C227723EE8BCB, -901, -252},  {0xAECC49914078536D, -874, -244},
    {0x823C12795DB6CE57, -847, -236},  {0xC21094364DFB5637, -821, -228},
    {0x9096EA6F3848984F, -794, -220},  {0xD77485CB25823AC7, -768, -212},
    {0xA086CFCD97BF97F4, -741, -204},  {0xEF340A98172AACE5, -715, -196},
    {0xB23867FB2A35B28E, -688, -188},  {0x84C8D4DFD2C63F3B, -661, -180},
    {0xC5DD44271AD3CDBA, -635, -172},  {0x936B9FCEBB25C996, -608, -164},
    {0xDBAC6C247D62A584, -582, -156},  {0xA3AB66580D5FDAF6, -555, -148},
    {0xF3E2F893DEC3F126, -529, -140},  {0xB5B5ADA8AAFF80B8, -502, -132},
    {0x87625F056C7C4A8B, -475, -124},  {0xC9BCFF6034C13053, -449, -116},
    {0x964E858C91BA2655, -422, -108},  {0xDFF9772470297EBD, -396, -100},
    {0xA6DFBD9FB8E5B88F, -369, -92},   {0xF8A95FCF88747D94, -343, -84},
    {0xB94470938FA89BCF, -316, -76},   {0x8A08F0F8BF0F156B, -289, -68},
    {0xCDB02555653131B6, -263, -60},   {0x993FE2C6D07B7FAC, -236, -52},
    {0xE45C10C42A2B3B06, -210, -44},   {0xAA242499697392D3, -183, -36},
    {0xFD87B5F28300CA0E, -157, -28},   {0xBCE5086492111AEB, -130, -20},
    {0x8CBCCC096F5088CC, -103, -12},   {0xD1B71758E219652C, -77, -4},
    {0x9C40000000000000, -50, 4},      {0xE8D4A51000000000, -24, 12},
    {0xAD78EBC5AC620000, 3, 20},       {0x813F3978F8940984, 30, 28},
    {0xC097CE7BC90715B3, 56, 36},      {0x8F7E32CE7BEA5C70, 83, 44},
    {0xD5D238A4ABE98068, 109, 52},     {0x9F4F2726179A2245, 136, 60},
    {0xED63A231D4C4FB27, 162, 68},     {0xB0DE65388CC8ADA8, 189, 76},
    {0x83C7088E1AAB65DB, 216, 84},     {0xC45D1DF942711D9A, 242, 92},
    {0x924D692CA61BE758, 269, 100},    {0xDA01EE641A708DEA, 295, 108},
    {0xA26DA3999AEF774A, 322, 116},    {0xF209787BB47D6B85, 348, 124},
    {0xB454E4A179DD1877, 375, 132},    {0x865B86925B9BC5C2, 402, 140},
    {0xC83553C5C8965D3D, 428, 148},    {0x952AB45CFA97A0B3, 455, 156},
    {0xDE469FBD99A05FE3, 481, 164},    {0xA59BC234DB398C25, 508, 172},
    {0xF6C69A72A3989F5C, 534, 180},    {0xB7DCBF5354E9BECE, 561, 188},
    {0x88FCF317F22241E2, 588, 196},    {0xCC20CE9BD35C78A5, 614, 204},
    {0x98165AF37B2153DF, 641, 212},    {0xE2A0B5DC971F303A, 667, 220},
    {0xA8D9D1535CE3B396, 694, 228},    {0xFB9B7CD9A4A7443C, 720, 236},
    {0xBB764C4CA7A44410, 747, 244},    {0x8BAB8EEFB6409C1A, 774, 252},
    {0xD01FEF10A657842C, 800, 260},    {0x9B10A4E5E9913129, 827, 268},
    {0xE7109BFBA19C0C9D, 853, 276},    {0xAC2820D9623BF429, 880, 284},
    {0x80444B5E7AA7CF85, 907, 292},    {0xBF21E44003ACDD2D, 933, 300},
    {0x8E679C2F5E44FF8F, 960, 308},    {0xD433179D9C8CB841, 986, 316},
    {0x9E19DB92B4E31BA9, 1013, 324},
}};

constexpr int kAlpha = -60;

// The cached power that brings a product with binary exponent e into [-60, -32] (-34 in fact).
CachedPower CachedPowerFor(int e) {
    const int f = kAlpha - e - 1;
    const int k = (f * 78913) / (1 << 18) + static_cast<int>(f > 0);
    const int index = (300 + k + 7) / 8;
    return kCachedPowers[static_cast<std::size_t>(index)];
}

// The upper 64 bits of x * y, rounded with ties up.
std::uint64_t RoundedProduct(std::uint64_t x, std::uint64_t y) {
    const Uint128 product = static_cast<Uint128>(x) * y + (Uint128{1} << 63);
    return static_cast<std::uint64_t>(product >> 64);
}

constexpr std::array<std::uint32_t, 10> kPow10 = {1,      10,      100,      1000,      10000,
                                                  100000, 1000000, 10000000, 100000000, 1000000000};

// How many decimal digits n > 0 has.
int DigitCount(std::uint32_t n) {
    const int bits = 32 - std::countl_zero(n);
    const int guess = (bits * 1233) >> 12;
    return guess + static_cast<int>(n >= kPow10[static_cast<std::size_t>(guess)]);
}

// The count digits of n written at out.
void WriteDigits(char* out, std::uint32_t n, int count) {
    char* p = out + count;
    while (n >= 100) {
        const std::uint32_t q = n / 100;
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (n - q * 100), 2);
        n = q;
    }
    if (n >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * n, 2);
    } else {
        *--p = static_cast<char>('0' + n);
    }
}

// Lowers the last digit while that brings the decimal closer to w (all in units of 2^e).
void Round(char* digits, int length, std::uint64_t dist, std::uint64_t delta, std::uint64_t rest,
           std::uint64_t ten_k) {
    while (rest < dist && delta - rest >= ten_k &&
           (rest + ten_k < dist || dist - rest > rest + ten_k - dist)) {
        --digits[length - 1];
        rest += ten_k;
    }
}

// value = digits * 10^exponent
struct Decimal {
    char digits[32];
    int length;
    int exponent;
};

// The digits of M+ = f * 2^e up to where the decimal lies in [M-, M+], with delta = M+ - M- and
// dist = M+ - w.
void GenerateDigits(Decimal& out, std::uint64_t mMinus, std::uint64_t w, std::uint64_t mPlus,
                    int e) {
    std::uint64_t delta = mPlus - mMinus;
    std::uint64_t dist = mPlus - w;
    const int shift = -e;
    const std::uint64_t one = std::uint64_t{1} << shift;
    const auto p1 = static_cast<std::uint32_t>(mPlus >> shift);
    std::uint64_t p2 = mPlus & (one - 1);

    // The integral part p1, all of its digits at once. After its digit i, the rest of M+ is
    // (p1 mod 10^n) * 2^-e + p2 with n = count - 1 - i, and the digits stop at the first i with
    // rest <= delta. With p2 > delta that never happens; otherwise it does by the last digit,
    // where rest is p2, and rest <= delta is the remainder's r <= (delta - p2) >> -e.
    const int count = DigitCount(p1);
    WriteDigits(out.digits, p1, count);
    if (p2 <= delta) {
        const std::uint64_t limit = (delta - p2) >> shift;
        std::uint32_t r = p1;
        for (int i = 0;; ++i) {
            const int n = count - 1 - i;
            r -= static_cast<std::uint32_t>(out.digits[i] - '0') *
                 kPow10[static_cast<std::size_t>(n)];
            if (r <= limit) {
                out.length = i + 1;
                out.exponent += n;
                const std::uint64_t rest = (std::uint64_t{r} << shift) + p2;
                Round(out.digits, out.length, dist, delta, rest,
                      std::uint64_t{kPow10[static_cast<std::size_t>(n)]} << shift);
                return;
            }
        }
    }

    // The fractional part p2 * 2^e, a digit at a time, until the rest is within delta.
    int length = count;
    int m = 0;
    for (;;) {
        p2 *= 10;
        out.digits[length++] = static_cast<char>('0' + (p2 >> shift));
        p2 &= one - 1;
        ++m;
        delta *= 10;
        dist *= 10;
        if (p2 <= delta) break;
    }
    out.length = length;
    out.exponent -= m;
    Round(out.digits, length, dist, delta, p2, one);
}

// The Grisu2 decimal of a finite value > 0.
void Grisu2(Decimal& out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t biased = bits >> 52;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t f = biased == 0 ? fraction : fraction + (std::uint64_t{1} << 52);
    const int e = biased == 0 ? -1074 : static_cast<int>(biased) - 1075;

    // v = f * 2^e with its boundaries m+ = (2f + 1) * 2^(e-1) and m- = (2f - 1) * 2^(e-1), or
    // (4f - 1) * 2^(e-2) when the lower neighbour is nearer; all three normalised to the
    // exponent of v's normalised form (m+ has one bit more than v).
    const int lead = std::countl_zero(f);
    const int exponent = e - lead;
    const std::uint64_t v = f << lead;
    const std::uint64_t plus = (2 * f + 1) << (lead - 1);
    const std::uint64_t minus =
        fraction == 0 && biased > 1 ? (4 * f - 1) << (lead - 2) : (2 * f - 1) << (lead - 1);

    const CachedPower c = CachedPowerFor(exponent);
    // The products are off by less than one unit: M- and M+ step inside by one.
    const std::uint64_t w = RoundedProduct(v, c.f);
    const std::uint64_t mMinus = RoundedProduct(minus, c.f) + 1;
    const std::uint64_t mPlus = RoundedProduct(plus, c.f) - 1;
    out.exponent = -c.k;
    GenerateDigits(out, mMinus, w, mPlus, exponent + c.e + 64);
}

// "e+05", "e-123": the sign always, two digits at least.
char* AppendExponent(char* p, int e) {
    *p++ = 'e';
    *p++ = e < 0 ? '-' : '+';
    auto k = static_cast<std::uint32_t>(e < 0 ? -e : e);
    if (k >= 100) {
        *p++ = static_cast<char>('0' + k / 100);
        k %= 100;
    }
    std::memcpy(p, kDigitPairs + 2 * k, 2);
    return p + 2;
}

// digits * 10^exponent in plain notation when 1e-4 <= value < 1e15, otherwise with an exponent.
char* Layout(char* p, const Decimal& d) {
    constexpr int kMinExp = -4, kMaxExp = 15;
    const int k = d.length;
    const int n = k + d.exponent;  // where the point goes, counted from the first digit
    if (k <= n && n <= kMaxExp) {  // digits[000].0, k <= 15
        std::memcpy(p, d.digits, 16);
        std::memcpy(p + k, "0000000000000000", 16);
        p[n] = '.';
        p[n + 1] = '0';
        return p + n + 2;
    }
    if (0 < n && n <= kMaxExp) {  // dig.its, n < k <= 17
        std::memcpy(p, d.digits, 16);
        p[n] = '.';
        std::memcpy(p + n + 1, d.digits + n, 16);
        return p + k + 1;
    }
    if (kMinExp < n && n <= 0) {  // 0.[000]digits
        std::memcpy(p, "0.000", 5);
        std::memcpy(p + 2 - n, d.digits, 24);
        return p + 2 - n + k;
    }
    p[0] = d.digits[0];  // d.igitse+123 or de+123
    if (k == 1) {
        ++p;
    } else {
        p[1] = '.';
        std::memcpy(p + 2, d.digits + 1, 16);
        p += k + 1;
    }
    return AppendExponent(p, n - 1);
}

}  // namespace

char* JsonNumberChars(char* first, double value) {
    if (std::signbit(value)) {
        value = -value;
        *first++ = '-';
    }
    if (value == 0) {
        std::memcpy(first, "0.0", 3);
        return first + 3;
    }
    // A whole number below 10^15 (raw readings often are): within its rounding interval, half
    // an ulp of at most 1/16 wide, no other decimal of as few digits lies, so Grisu2's digits are
    // its own, written plainly with ".0".
    if (value < 1e15 && value == std::floor(value)) {
        const auto end = std::to_chars(first, first + 16, static_cast<std::uint64_t>(value)).ptr;
        std::memcpy(end, ".0", 2);
        return end + 2;
    }
    Decimal d{};
    Grisu2(d, value);
    return Layout(first, d);
}

void AppendJsonNumber(std::string& out, double value) {
    char text[kJsonNumberRoom];
    const char* end = JsonNumberChars(text, value);
    out.append(text, static_cast<std::size_t>(end - text));
}

}  // namespace vemtra
