// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fixed_integer.h"

#include <x86intrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/platform_error.h"

namespace vemtra {
namespace {

using Word = std::uint64_t;

// The intrinsics take unsigned long long, the same 64 bits as Word (unsigned long).
inline unsigned long long* AsLongLong(Word* word) {
    static_assert(sizeof(unsigned long long) == sizeof(Word));
    return reinterpret_cast<unsigned long long*>(word);
}

// The loops below take the width either as a run-time int or, for the common small widths, as
// a compile-time constant (WithWidth), so the compiler unrolls them: a few words a value, and
// thousands of values, leave a library call per operation costlier than the arithmetic.
template <typename F>
void WithWidth(int size, F&& f) {
    switch (size) {
        case 1:
            return f(std::integral_constant<int, 1>{});
        case 2:
            return f(std::integral_constant<int, 2>{});
        case 3:
            return f(std::integral_constant<int, 3>{});
        case 4:
            return f(std::integral_constant<int, 4>{});
        case 5:
            return f(std::integral_constant<int, 5>{});
        case 6:
            return f(std::integral_constant<int, 6>{});
        case 7:
            return f(std::integral_constant<int, 7>{});
        case 8:
            return f(std::integral_constant<int, 8>{});
        default:
            return f(size);
    }
}

// f(0), ..., f(width - 1): written out for a compile-time width, a loop otherwise.
template <typename F>
inline void ForEachWord(int width, F&& f) {
    for (int i = 0; i < width; ++i) f(i);
}

template <int N, typename F>
inline void ForEachWord(std::integral_constant<int, N>, F&& f) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (f(I), ...);
    }
    (std::make_integer_sequence<int, N>{});
}

// Carries and borrows out of the top word are dropped: arithmetic modulo 2^(64 width). The
// carry chains are the processor's add-with-carry and subtract-with-borrow.
template <typename Width>
inline void NegateKernel(Word* words, Width width) {
    unsigned char borrow = 0;
    ForEachWord(
        width, [&](int i) { borrow = _subborrow_u64(borrow, 0, words[i], AsLongLong(words + i)); });
}

void NegateWords(Word* words, int size) {
    WithWidth(size, [&](auto width) { NegateKernel(words, width); });
}

// words shifted left by `shift` bits, the bits beyond the width dropped.
template <typename Width>
inline void ShiftLeft(Word* words, Width width, long shift) {
    const int size = width;
    if (shift <= 0) return;
    if (shift >= 64L * size) {
        ForEachWord(width, [&](int i) { words[i] = 0; });
        return;
    }
    const int whole = static_cast<int>(shift / 64), bits = static_cast<int>(shift % 64);
    // From the top word down, each from the words `whole` below it.
    auto source = [&](int i) { return i >= 0 ? words[i] : Word{0}; };
    if (bits == 0) {
        ForEachWord(width, [&](int k) {
            const int i = size - 1 - k;
            words[i] = source(i - whole);
        });
    } else {
        ForEachWord(width, [&](int k) {
            const int i = size - 1 - k;
            words[i] = (source(i - whole) << bits) | (source(i - whole - 1) >> (64 - bits));
        });
    }
}

// |words| into out.
template <typename Width>
inline void MagnitudeKernel(const Word* words, Word* out, Width width) {
    const int size = width;
    const bool negative = (words[size - 1] >> 63) != 0;
    ForEachWord(width, [&](int i) { out[i] = words[i]; });
    if (negative) NegateKernel(out, width);
}

enum class Then { Keep, Add, Subtract };

// words = words * factor, then + addend or addend - that, for a factor below 2^64. The
// word products do not depend on each other, so they are taken first and overlap in the
// multiplier; only the additions form a carry chain.
template <Then then, typename Width>
[[gnu::always_inline]] inline void MultiplyWords(Word* words, Word factor, const Word* addend,
                                                 Width width) {
    std::array<Word, kMaxFixedWords> low, high;
    ForEachWord(width, [&](int i) {
        const Uint128 product = static_cast<Uint128>(words[i]) * factor;
        low[static_cast<std::size_t>(i)] = static_cast<Word>(product);
        high[static_cast<std::size_t>(i)] = static_cast<Word>(product >> 64);
    });
    unsigned char carry = 0, carry2 = 0;
    ForEachWord(width, [&](int i) {
        const auto index = static_cast<std::size_t>(i);
        Word word = low[index];
        if (i > 0) carry = _addcarry_u64(carry, word, high[index - 1], AsLongLong(&word));
        if constexpr (then == Then::Keep)
            words[i] = word;
        else if constexpr (then == Then::Add)
            carry2 = _addcarry_u64(carry2, word, addend[i], AsLongLong(words + i));
        else
            carry2 = _subborrow_u64(carry2, addend[i], word, AsLongLong(words + i));
    });
}

template <bool subtract, typename Width>
inline void AddWords(Word* words, const Word* other, Width width) {
    unsigned char carry = 0;
    ForEachWord(width, [&](int i) {
        if constexpr (subtract)
            carry = _subborrow_u64(carry, words[i], other[i], AsLongLong(words + i));
        else
            carry = _addcarry_u64(carry, words[i], other[i], AsLongLong(words + i));
    });
}

}  // namespace

void RaiseNotFinite() {
    throw PlatformError(kInvalidFloatingPointOperation);
}

bool FactorOf(const mpz_class& value, BinaryFactor& factor) {
    const mpz_srcptr z = value.get_mpz_t();
    factor = BinaryFactor{};
    const auto limbs = static_cast<long>(mpz_size(z));
    if (limbs == 0) return true;
    factor.negative = mpz_sgn(z) < 0;
    if (limbs == 1) {  // one word whole
        factor.significand = mpz_getlimbn(z, 0);
        return true;
    }
    long index = 0;
    while (mpz_getlimbn(z, index) == 0) ++index;
    const long offset = __builtin_ctzll(mpz_getlimbn(z, index));
    const long lowest = 64 * index + offset;
    const long bits = 64 * limbs - __builtin_clzll(mpz_getlimbn(z, limbs - 1));
    if (bits - lowest > 64) return false;
    Word significand = mpz_getlimbn(z, index) >> offset;
    if (offset != 0 && index + 1 < limbs)
        significand |= mpz_getlimbn(z, index + 1) << (64 - offset);
    factor.significand = significand;
    factor.shift = static_cast<int>(lowest);
    return true;
}

void IntegerOf(const BinaryFactor& factor, mpz_class& out) {
    mpz_set_ui(out.get_mpz_t(), factor.significand);
    mpz_mul_2exp(out.get_mpz_t(), out.get_mpz_t(), static_cast<mp_bitcnt_t>(factor.shift));
    if (factor.negative) mpz_neg(out.get_mpz_t(), out.get_mpz_t());
}

int WordsFor(long bits) {
    const long words = bits / 64 + 1;  // one bit to spare for the sign
    return words > kMaxFixedWords ? 0 : static_cast<int>(words);
}

void FixedInteger::Assign(const mpz_class& value) {
    const mpz_srcptr z = value.get_mpz_t();
    const auto limbs = static_cast<int>(mpz_size(z));
    for (int i = 0; i < size_; ++i)
        words_[static_cast<std::size_t>(i)] = i < limbs ? mpz_getlimbn(z, i) : 0;
    if (sgn(value) < 0) Negate();
}

void FixedInteger::Assign(Int128 value) {
    const auto bits = static_cast<Uint128>(value);
    const Word fill = value < 0 ? ~Word{0} : 0;  // two's complement: the sign fills the rest
    for (int i = 0; i < size_; ++i)
        words_[static_cast<std::size_t>(i)] = i == 0   ? static_cast<Word>(bits)
                                              : i == 1 ? static_cast<Word>(bits >> 64)
                                                       : fill;
}

void FixedInteger::AssignFactor(const BinaryFactor& factor) {
    std::fill(words_.begin(), words_.begin() + size_, Word{0});
    words_[0] = factor.significand;
    Word* words = words_.data();
    WithWidth(size_, [&](auto width) {
        ShiftLeft(words, width, factor.shift);
        if (factor.negative) NegateKernel(words, width);
    });
}

void FixedInteger::Multiply(const BinaryFactor& factor) {
    Word* words = words_.data();
    WithWidth(size_, [&](auto width) {
        MultiplyWords<Then::Keep>(words, factor.significand, nullptr, width);
        if (factor.shift != 0) ShiftLeft(words, width, factor.shift);
        if (factor.negative) NegateKernel(words, width);
    });
}

void FixedInteger::MultiplyAdd(const BinaryFactor& factor, const FixedInteger& addend) {
    if (factor.shift != 0) {
        Multiply(factor);
        Add(addend);
        return;
    }
    // addend + this * significand, or addend - this * significand for a negative factor.
    Word* words = words_.data();
    const Word* other = addend.words_.data();
    WithWidth(size_, [&](auto width) {
        if (factor.negative)
            MultiplyWords<Then::Subtract>(words, factor.significand, other, width);
        else
            MultiplyWords<Then::Add>(words, factor.significand, other, width);
    });
}

void FixedInteger::Horner(const std::vector<FixedInteger>& coefficients, const BinaryFactor& x) {
    *this = coefficients.back();
    if (x.shift != 0) {  // the shifted factor's general route
        for (std::size_t k = coefficients.size() - 1; k-- > 0;) MultiplyAdd(x, coefficients[k]);
        return;
    }
    // One dispatch on the width for the whole polynomial, not one a term.
    Word* words = words_.data();
    WithWidth(size_, [&](auto width) {
        for (std::size_t k = coefficients.size() - 1; k-- > 0;) {
            const Word* addend = coefficients[k].words_.data();
            if (x.negative)
                MultiplyWords<Then::Subtract>(words, x.significand, addend, width);
            else
                MultiplyWords<Then::Add>(words, x.significand, addend, width);
        }
    });
}

void FixedInteger::Add(const FixedInteger& other) {
    Word* words = words_.data();
    WithWidth(size_, [&](auto width) { AddWords<false>(words, other.words_.data(), width); });
}

void FixedInteger::Subtract(const FixedInteger& other) {
    Word* words = words_.data();
    WithWidth(size_, [&](auto width) { AddWords<true>(words, other.words_.data(), width); });
}

void FixedInteger::Negate() {
    NegateWords(words_.data(), size_);
}

bool FixedInteger::IsZero() const {
    for (int i = 0; i < size_; ++i)
        if (words_[static_cast<std::size_t>(i)] != 0) return false;
    return true;
}

bool FixedInteger::ExceedsMagnitude(const FixedInteger& magnitude) const {
    // |this| > m means m - this < 0 for this >= 0 and m + this < 0 for this < 0; neither sum
    // leaves the width, and only its top word's sign is kept.
    const bool negative = IsNegative();
    Word top = 0;
    WithWidth(size_, [&](auto width) {
        const int last = width - 1;
        unsigned char carry = 0;
        ForEachWord(width, [&](int i) {
            Word word = 0;
            if (negative)
                carry = _addcarry_u64(carry, magnitude.words_[i], words_[i], AsLongLong(&word));
            else
                carry = _subborrow_u64(carry, magnitude.words_[i], words_[i], AsLongLong(&word));
            if (i == last) top = word;
        });
    });
    return (top >> 63) != 0;
}

void FixedInteger::Magnitude(std::uint64_t* out) const {
    WithWidth(size_, [&](auto width) { MagnitudeKernel(words_.data(), out, width); });
}

void FixedInteger::ToMpz(mpz_class& out) const {
    std::array<Word, kMaxFixedWords> magnitude;
    const bool negative = IsNegative();
    Magnitude(magnitude.data());
    mpz_import(out.get_mpz_t(), static_cast<std::size_t>(size_), -1, sizeof(Word), 0, 0,
               magnitude.data());
    if (negative) mpz_neg(out.get_mpz_t(), out.get_mpz_t());
}

long FixedInteger::LeadingBits(Uint128& leading) const {
    std::array<Word, kMaxFixedWords> magnitude;
    Magnitude(magnitude.data());
    long top = size_ - 1;
    while (top >= 0 && magnitude[static_cast<std::size_t>(top)] == 0) --top;
    leading = 0;
    if (top < 0) return 0;
    // The 192 bits from the top word down, then the first set bit moved to bit 127.
    auto word = [&](long i) { return i >= 0 ? magnitude[static_cast<std::size_t>(i)] : Word{0}; };
    const int spare = __builtin_clzll(word(top));  // zeros above the first set bit
    const Uint128 high = (static_cast<Uint128>(word(top)) << 64) | word(top - 1);
    leading = spare == 0 ? high : (high << spare) | (word(top - 2) >> (64 - spare));
    return 64 * top + 64 - spare;
}

}  // namespace vemtra
