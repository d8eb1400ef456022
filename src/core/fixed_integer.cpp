// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fixed_integer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/platform_error.h"

namespace vemtra {
namespace {

using Word = std::uint64_t;

long BitsOf(const mpz_class& value) {
    return value == 0 ? 0 : static_cast<long>(mpz_sizeinbase(value.get_mpz_t(), 2));
}

// words[0..size) shifted left by `shift` bits, the bits beyond the width dropped.
void ShiftLeft(Word* words, int size, long shift) {
    if (shift <= 0) return;
    if (shift >= 64L * size) {
        std::fill(words, words + size, Word{0});
        return;
    }
    const int whole = static_cast<int>(shift / 64), bits = static_cast<int>(shift % 64);
    for (int i = size - 1; i >= 0; --i) {
        const int from = i - whole;
        Word value = from >= 0 ? words[from] << bits : 0;
        if (bits != 0 && from >= 1) value |= words[from - 1] >> (64 - bits);
        words[i] = value;
    }
}

void NegateWords(Word* words, int size) {
    Word carry = 1;
    for (int i = 0; i < size; ++i) {
        const Word value = ~words[i] + carry;
        carry = carry != 0 && value == 0 ? 1 : 0;
        words[i] = value;
    }
}

}  // namespace

BinaryFactor FactorOf(long double value, long common) {
    if (!std::isfinite(value)) throw PlatformError(kInvalidFloatingPointOperation);
    // The x87 format: a 64-bit significand with its leading bit, then sign and 15-bit exponent.
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + sizeof significand,
                sizeof signExponent);
    BinaryFactor factor;
    if (significand == 0) return factor;
    const long biased = signExponent & 0x7FFF;
    const long last = (biased == 0 ? 1 : biased) - 16383 - 63;  // weight of the last bit
    const int zeros = __builtin_ctzll(significand);
    factor.significand = significand >> zeros;
    factor.shift = last + zeros - common;
    factor.negative = (signExponent & 0x8000) != 0;
    return factor;
}

long BoundedBits(const std::vector<mpz_class>& coefficients, long xBits) {
    long widest = 0;
    for (std::size_t k = 0; k < coefficients.size(); ++k)
        if (coefficients[k] != 0)
            widest = std::max(widest, BitsOf(coefficients[k]) + static_cast<long>(k) * xBits);
    // A sum of `count` terms below 2^widest stays below count * 2^widest.
    long count = 1;
    while ((1L << count) < static_cast<long>(coefficients.size())) ++count;
    return widest + count;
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

void FixedInteger::AssignFactor(const BinaryFactor& factor) {
    std::fill(words_.begin(), words_.begin() + size_, Word{0});
    words_[0] = factor.significand;
    ShiftLeft(words_.data(), size_, factor.shift);
    if (factor.negative) Negate();
}

void FixedInteger::Multiply(const BinaryFactor& factor) {
    Word carry = 0;
    for (int i = 0; i < size_; ++i) {
        Word& word = words_[static_cast<std::size_t>(i)];
        const Uint128 product = static_cast<Uint128>(word) * factor.significand + carry;
        word = static_cast<Word>(product);
        carry = static_cast<Word>(product >> 64);
    }
    ShiftLeft(words_.data(), size_, factor.shift);
    if (factor.negative) Negate();
}

void FixedInteger::MultiplyAdd(const BinaryFactor& factor, const FixedInteger& addend) {
    Multiply(factor);
    Word carry = 0;
    for (int i = 0; i < size_; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const Uint128 sum = static_cast<Uint128>(words_[index]) + addend.words_[index] + carry;
        words_[index] = static_cast<Word>(sum);
        carry = static_cast<Word>(sum >> 64);
    }
}

void FixedInteger::Subtract(const FixedInteger& other) {
    Word borrow = 0;
    for (int i = 0; i < size_; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const Word a = words_[index], b = other.words_[index];
        const Word difference = a - b - borrow;
        borrow = (a < b || (a == b && borrow != 0)) ? 1 : 0;
        words_[index] = difference;
    }
}

void FixedInteger::Negate() {
    NegateWords(words_.data(), size_);
}

bool FixedInteger::IsZero() const {
    for (int i = 0; i < size_; ++i)
        if (words_[static_cast<std::size_t>(i)] != 0) return false;
    return true;
}

void FixedInteger::Magnitude(std::uint64_t* out) const {
    std::copy(words_.begin(), words_.begin() + size_, out);
    if (IsNegative()) NegateWords(out, size_);
}

void FixedInteger::ToMpz(mpz_class& out) const {
    std::array<Word, kMaxFixedWords> magnitude;
    const bool negative = IsNegative();
    Magnitude(magnitude.data());
    mpz_import(out.get_mpz_t(), static_cast<std::size_t>(size_), -1, sizeof(Word), 0, 0,
               magnitude.data());
    if (negative) mpz_neg(out.get_mpz_t(), out.get_mpz_t());
}

long FixedInteger::BitLength() const {
    std::array<Word, kMaxFixedWords> magnitude;
    Magnitude(magnitude.data());
    for (int i = size_ - 1; i >= 0; --i)
        if (const Word word = magnitude[static_cast<std::size_t>(i)]; word != 0)
            return 64L * i + 64 - __builtin_clzll(word);
    return 0;
}

Uint128 FixedInteger::LeadingBits(long bitLength) const {
    std::array<Word, kMaxFixedWords> magnitude;
    Magnitude(magnitude.data());
    // The 192 bits from the top word down, then the first set bit moved to bit 127.
    const long top = (bitLength - 1) / 64;
    auto word = [&](long i) { return i >= 0 ? magnitude[static_cast<std::size_t>(i)] : Word{0}; };
    const Uint128 high = (static_cast<Uint128>(word(top)) << 64) | word(top - 1);
    const int spare = 128 - static_cast<int>(bitLength - 64 * top) - 64;  // zeros above in high
    if (spare == 0) return high;
    return (high << spare) | (word(top - 2) >> (64 - spare));
}

}  // namespace vemtra
