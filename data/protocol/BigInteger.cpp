/*
 * Signed big integers, built for modular powers. Values are held as a sign and
 * most-significant-first words; calculations convert to the reversed limb form and back. Factories
 * funnel through one conversion that strips high zero words, and the constructor prepares the
 * constant for Montgomery reduction when the number is odd. The power function then picks
 * Montgomery products for odd moduli and plain long division for even ones.
 */
#include "data/protocol/BigInteger.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace {

// The arithmetic works on least-significant-first words without high zero words ("limbs");
// the stored magnitude is most-significant-first.
using Limbs = std::vector<uint32_t>;

// Zero is the empty vector. Comparison, bit length and division all count on a top word that is
// not zero.
void trim(Limbs& a) {
    while (!a.empty() && a.back() == 0) {
        a.pop_back();
    }
}

int compareLimbs(const Limbs& a, const Limbs& b) {
    // More words means a larger number only because both sides are trimmed.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

// a -= b, with a >= b.
void subtractInPlace(Limbs& a, const Limbs& b) {
    int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int64_t difference = static_cast<int64_t>(a[i]) - borrow - (i < b.size() ? static_cast<int64_t>(b[i]) : 0);
        // A negative difference wraps to the right word on the cast and borrows 1 from the next.
        // {0, 1} minus {1} gives 0xFFFFFFFF, then 1 - 1 = 0, which trim removes.
        borrow = difference < 0 ? 1 : 0;
        a[i] = static_cast<uint32_t>(difference);
    }
    trim(a);
}

Limbs multiply(const Limbs& a, const Limbs& b) {
    if (a.empty() || b.empty()) {
        return Limbs();
    }
    Limbs product(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            // Cannot overflow: the largest product plus two largest words is exactly 2^64 - 1.
            uint64_t t = static_cast<uint64_t>(a[i]) * b[j] + product[i + j] + carry;
            product[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        // No earlier row has reached this word, so it is assigned, not added to.
        product[i + b.size()] = static_cast<uint32_t>(carry);
    }
    trim(product);
    return product;
}

// The remainder of u divided by v (v not zero): schoolbook long division on normalised words.
Limbs remainder(const Limbs& u, const Limbs& v) {
    // Besides being quick, this ensures u has at least as many words as v, which the unsigned m -
    // n below needs.
    if (compareLimbs(u, v) < 0) {
        return u;
    }
    const std::size_t n = v.size();
    const std::size_t m = u.size();
    // One-word divisors need their own path, since the estimate below reads the divisor's
    // second-highest word. The rest stays below v[0], so shifting it by 32 fits in 64 bits.
    if (n == 1) {
        uint64_t rest = 0;
        for (std::size_t i = m; i-- > 0;) {
            rest = ((rest << 32) | u[i]) % v[0];
        }
        Limbs result{static_cast<uint32_t>(rest)};
        trim(result);
        return result;
    }
    // Shifting until the divisor's top bit is set keeps the quotient estimates close. Both numbers
    // shift alike, so the quotient is unchanged and the remainder is only scaled, which the end
    // undoes. Shift 0 is handled apart throughout, because shifting a 32-bit word by 32 is
    // undefined.
    const int shift = std::countl_zero(v[n - 1]);
    Limbs vn(n);
    // One extra word takes the bits shifted out of the top of u.
    Limbs un(m + 1);
    for (std::size_t i = n - 1; i > 0; --i) {
        vn[i] = shift == 0 ? v[i] : (v[i] << shift) | (v[i - 1] >> (32 - shift));
    }
    vn[0] = v[0] << shift;
    un[m] = shift == 0 ? 0 : u[m - 1] >> (32 - shift);
    for (std::size_t i = m - 1; i > 0; --i) {
        un[i] = shift == 0 ? u[i] : (u[i] << shift) | (u[i - 1] >> (32 - shift));
    }
    un[0] = u[0] << shift;

    const uint64_t base = 1ull << 32;
    // Each round finds one quotient word, highest first, and subtracts its multiple of the
    // divisor. The quotient itself is not kept.
    for (std::size_t j = m - n + 1; j-- > 0;) {
        uint64_t numerator = (static_cast<uint64_t>(un[j + n]) << 32) | un[j + n - 1];
        uint64_t qhat = numerator / vn[n - 1];
        uint64_t rhat = numerator % vn[n - 1];
        // The top words alone can estimate too high; the divisor's second word corrects most of
        // that. The test against base comes first so that the product fits in 64 bits. Once rhat
        // reaches base the estimate can no longer be too large, and shifting rhat would overflow.
        while (qhat >= base || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
            --qhat;
            rhat += vn[n - 1];
            if (rhat >= base) {
                break;
            }
        }
        int64_t borrow = 0;
        for (std::size_t i = 0; i < n; ++i) {
            uint64_t p = qhat * vn[i];
            int64_t t = static_cast<int64_t>(un[i + j]) - borrow - static_cast<int64_t>(p & 0xFFFFFFFFull);
            un[i + j] = static_cast<uint32_t>(t);
            // The next word owes the product's high half plus whatever t fell below zero: the
            // shift keeps the sign, so subtracting a negative value raises the borrow.
            borrow = static_cast<int64_t>(p >> 32) - (t >> 32);
        }
        int64_t t = static_cast<int64_t>(un[j + n]) - borrow;
        un[j + n] = static_cast<uint32_t>(t);
        if (t < 0) {
            // qhat was one too large: add the divisor back.
            uint64_t carry = 0;
            for (std::size_t i = 0; i < n; ++i) {
                uint64_t s = static_cast<uint64_t>(un[i + j]) + vn[i] + carry;
                un[i + j] = static_cast<uint32_t>(s);
                carry = s >> 32;
            }
            // A carry out of this top word is dropped; it cancels the borrow that made t negative.
            un[j + n] = static_cast<uint32_t>(un[j + n] + carry);
        }
    }
    Limbs result(n);
    for (std::size_t i = 0; i < n; ++i) {
        result[i] = shift == 0 ? un[i] : (un[i] >> shift) | (un[i + 1] << (32 - shift));
    }
    trim(result);
    return result;
}

bool bitAt(const Limbs& a, int index) {
    // Bit 35 is bit 3 of word 1. The index must be below 32 times the word count.
    return ((a[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1u) != 0;
}

int bitLengthOf(const Limbs& a) {
    if (a.empty()) {
        return 0;
    }
    // {0, 1}, which is 2^32, gives 32 + 1 = 33 bits.
    return static_cast<int>(32 * (a.size() - 1)) + (32 - std::countl_zero(a.back()));
}

// Montgomery product a * b / R mod m, R = 2^(32 n); a, b and the result have n words, below m.
void montgomeryProduct(const uint32_t* a, const uint32_t* b, const Limbs& m, uint32_t inverse, uint32_t* out,
                       std::vector<uint32_t>& t) {
    const std::size_t n = m.size();
    // The scratch vector must hold n + 2 words: n for the value and two for carries. It is reused
    // between calls, so it is cleared here.
    std::fill(t.begin(), t.end(), 0u);
    for (std::size_t i = 0; i < n; ++i) {
        uint64_t carry = 0;
        for (std::size_t j = 0; j < n; ++j) {
            uint64_t s = static_cast<uint64_t>(a[j]) * b[i] + t[j] + carry;
            t[j] = static_cast<uint32_t>(s);
            carry = s >> 32;
        }
        uint64_t s = static_cast<uint64_t>(t[n]) + carry;
        t[n] = static_cast<uint32_t>(s);
        t[n + 1] = static_cast<uint32_t>(s >> 32);

        // The inverse is -1/m[0] modulo 2^32, so adding factor * m makes the low word zero without
        // changing the value modulo m. With m[0] = 3 the inverse is 0x55555555; for t[0] = 1 the
        // sum is 0xFFFFFFFF + 1, whose low word is 0.
        uint32_t factor = t[0] * inverse;
        s = static_cast<uint64_t>(factor) * m[0] + t[0];
        carry = s >> 32;
        for (std::size_t j = 1; j < n; ++j) {
            s = static_cast<uint64_t>(factor) * m[j] + t[j] + carry;
            // Storing one place lower drops the zero word, dividing by 2^32. After n rounds the
            // division by R is complete.
            t[j - 1] = static_cast<uint32_t>(s);
            carry = s >> 32;
        }
        s = static_cast<uint64_t>(t[n]) + carry;
        t[n - 1] = static_cast<uint32_t>(s);
        t[n] = t[n + 1] + static_cast<uint32_t>(s >> 32);
    }
    // t < 2m: one subtraction at most.
    bool subtract = t[n] != 0;
    // A set t[n] already means more than m. Otherwise the words are compared from the top, and
    // full equality also subtracts, so the result is 0 and not m.
    if (!subtract) {
        subtract = true;
        for (std::size_t i = n; i-- > 0;) {
            if (t[i] != m[i]) {
                subtract = t[i] > m[i];
                break;
            }
        }
    }
    if (subtract) {
        int64_t borrow = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // A borrow left after the last word is covered by t[n], so it needs no further step.
            int64_t d = static_cast<int64_t>(t[i]) - m[i] - borrow;
            borrow = d < 0 ? 1 : 0;
            out[i] = static_cast<uint32_t>(d);
        }
    } else {
        std::copy(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n), out);
    }
}

Limbs powMontgomery(const Limbs& base, const Limbs& exponent, const Limbs& m, uint32_t inverse) {
    const std::size_t n = m.size();
    // The base in Montgomery form: base * R mod m.
    Limbs shifted(n, 0);
    // Limbs start with the lowest word, so n zero words in front multiply the base by R.
    shifted.insert(shifted.end(), base.begin(), base.end());
    trim(shifted);
    Limbs montBase = remainder(shifted, m);
    // Trimming may have shortened it, while the product reads n words.
    montBase.resize(n, 0);

    std::vector<uint32_t> scratch(n + 2);
    Limbs accumulator = montBase;
    Limbs next(n);
    // Square and multiply from the top bit down. That bit is already covered by starting from the
    // base, hence the -2. For exponent 5, binary 101: square to base^2, square to base^4, multiply
    // to base^5. An exponent of 0 would wrongly give the base, so the caller must deal with it
    // first.
    for (int bit = bitLengthOf(exponent) - 2; bit >= 0; --bit) {
        montgomeryProduct(accumulator.data(), accumulator.data(), m, inverse, next.data(), scratch);
        // Output goes to a second buffer and the two are swapped, so no round allocates.
        accumulator.swap(next);
        if (bitAt(exponent, bit)) {
            montgomeryProduct(accumulator.data(), montBase.data(), m, inverse, next.data(), scratch);
            accumulator.swap(next);
        }
    }
    Limbs unit(n, 0);
    unit[0] = 1;
    // A product with plain 1 divides by R once more, leaving Montgomery form.
    montgomeryProduct(accumulator.data(), unit.data(), m, inverse, next.data(), scratch);
    trim(next);
    return next;
}

Limbs powByDivision(const Limbs& base, const Limbs& exponent, const Limbs& m) {
    // The same bit walk as above, in ordinary form. The base must already be below m, because for
    // exponent 1 it is returned unreduced.
    Limbs accumulator = base;
    for (int bit = bitLengthOf(exponent) - 2; bit >= 0; --bit) {
        accumulator = remainder(multiply(accumulator, accumulator), m);
        if (bitAt(exponent, bit)) {
            accumulator = remainder(multiply(accumulator, base), m);
        }
    }
    return accumulator;
}

}  // namespace

BigInteger::BigInteger() noexcept = default;

BigInteger::BigInteger(int sign, WordArray magnitude) : m_sign(sign), m_magnitude(std::move(magnitude)) {
    // Zero has one form only, sign 0 with no words, whatever sign was passed; comparison depends
    // on it. Any other magnitude must begin with a non-zero word, or the bit length comes out
    // wrong.
    if (m_magnitude.count() == 0) {
        m_sign = 0;
        return;
    }
    m_bitLength = 32 * (m_magnitude.count() - 1) + (32 - std::countl_zero(m_magnitude.at(0)));
    uint32_t low = m_magnitude.at(m_magnitude.count() - 1);
    // Only odd numbers have an inverse modulo 2^32. An odd number squared is 1 modulo 8, so low
    // itself is a start with 3 correct bits: for 3, the first round gives -21, and 3 * -21 = -63
    // is 1 modulo 64.
    if ((low & 1u) != 0) {
        // Newton's iteration doubles the correct low bits each round: 3, 6, 12, 24, 48.
        uint32_t x = low;
        for (int i = 0; i < 4; ++i) {
            x *= 2u - low * x;
        }
        // Stored negated, as the reduction needs it, and widened from unsigned, so it is never
        // negative. The power function relies on that sign to recognise an odd modulus.
        m_montgomery = static_cast<int64_t>(static_cast<uint32_t>(0u - x));
    }
}

BigInteger BigInteger::fromLittleWords(int sign, const std::vector<uint32_t>& words) {
    std::size_t count = words.size();
    while (count > 0 && words[count - 1] == 0) {
        --count;
    }
    WordArray magnitude(static_cast<int>(count));
    if (count > 0) {
        uint32_t* out = magnitude.mutableWords();
        for (std::size_t i = 0; i < count; ++i) {
            // Reverses the order, since word 0 of the magnitude is the highest.
            out[i] = words[count - 1 - i];
        }
    }
    return BigInteger(count == 0 ? 0 : sign, std::move(magnitude));
}

std::vector<uint32_t> BigInteger::littleWords() const {
    std::vector<uint32_t> words(static_cast<std::size_t>(m_magnitude.count()));
    for (int i = 0; i < m_magnitude.count(); ++i) {
        words[static_cast<std::size_t>(i)] = m_magnitude.at(m_magnitude.count() - 1 - i);
    }
    return words;
}

const BigInteger& BigInteger::one() {
    // Never deleted, so references stay valid even while static objects are destroyed at exit.
    static const BigInteger* value = new BigInteger(valueOf(1));
    return *value;
}

const BigInteger& BigInteger::zero() {
    static const BigInteger* value = new BigInteger();
    return *value;
}

BigInteger BigInteger::parse(const char* text, int radix) {
    if (radix != 10) {
        throw std::invalid_argument("BigInteger: only radix 10 is read");
    }
    int sign = 1;
    if (*text == '-' || *text == '+') {
        sign = *text == '-' ? -1 : 1;
        ++text;
    }
    while (*text == '0') {
        ++text;
    }
    Limbs value;
    // Each digit multiplies the number by 10 and adds itself, growing by a word on carry: at the
    // last digit of 4294967296 the word becomes 0 and a 1 is appended. Reading stops at the first
    // other character, and no digits at all give zero.
    for (; *text >= '0' && *text <= '9'; ++text) {
        uint64_t carry = static_cast<uint64_t>(*text - '0');
        for (uint32_t& word : value) {
            uint64_t t = static_cast<uint64_t>(word) * 10 + carry;
            word = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) {
            value.push_back(static_cast<uint32_t>(carry));
        }
    }
    return fromLittleWords(sign, value);
}

BigInteger BigInteger::fromBytes(int sign, const uint8_t* bytes, int count) {
    if (sign < -1 || sign > 1) {
        throw std::invalid_argument("BigInteger: sign must be -1, 0 or 1");
    }
    // Rounded up to whole words: 5 bytes need 2.
    Limbs value((static_cast<std::size_t>(count > 0 ? count : 0) + 3) / 4, 0);
    for (int i = 0; i < count; ++i) {
        int fromEnd = count - 1 - i;
        // The input is highest byte first. Of 5 bytes, the first lands at the bottom of word 1 and
        // the last at the bottom of word 0.
        value[static_cast<std::size_t>(fromEnd / 4)] |= static_cast<uint32_t>(bytes[i]) << (8 * (fromEnd % 4));
    }
    // Must precede the sign check, so that sign 0 is accepted with bytes that are all zero.
    trim(value);
    if (sign == 0 && !value.empty()) {
        throw std::invalid_argument("BigInteger: sign 0 with a magnitude that is not zero");
    }
    return fromLittleWords(sign, value);
}

BigInteger BigInteger::valueOf(int64_t value) {
    if (value == 0) {
        return zero();
    }
    // Negated as unsigned, because the lowest int64 has no positive counterpart; it gives 2^63.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(magnitude >> (56 - 8 * i));
    }
    return fromBytes(value < 0 ? -1 : 1, bytes, 8);
}

std::vector<uint8_t> BigInteger::toBytes() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(m_magnitude.count()) * 4);
    for (int i = 0; i < m_magnitude.count(); ++i) {
        uint32_t word = m_magnitude.at(i);
        for (int shift = 24; shift >= 0; shift -= 8) {
            uint8_t byte = static_cast<uint8_t>(word >> shift);
            // Leading zero bytes are left out, later ones kept: 256 gives 1, 0, and zero gives an
            // empty vector. The sign is not part of the result.
            if (bytes.empty() && byte == 0) {
                continue;
            }
            bytes.push_back(byte);
        }
    }
    return bytes;
}

int BigInteger::compare(const BigInteger& other) const noexcept {
    if (m_sign != other.m_sign) {
        return m_sign < other.m_sign ? -1 : 1;
    }
    int magnitude = 0;
    if (m_magnitude.count() != other.m_magnitude.count()) {
        magnitude = m_magnitude.count() < other.m_magnitude.count() ? -1 : 1;
    } else {
        for (int i = 0; i < m_magnitude.count() && magnitude == 0; ++i) {
            if (m_magnitude.at(i) != other.m_magnitude.at(i)) {
                magnitude = m_magnitude.at(i) < other.m_magnitude.at(i) ? -1 : 1;
            }
        }
    }
    // Among negatives the larger magnitude is the smaller number: -5 against -3 gives -1.
    return m_sign < 0 ? -magnitude : magnitude;
}

BigInteger BigInteger::modPow(const BigInteger& exponent, const BigInteger& modulus) const {
    if (modulus.m_sign <= 0) {
        throw std::invalid_argument("BigInteger: the modulus must be positive");
    }
    if (exponent.m_sign < 0) {
        throw std::invalid_argument("BigInteger: the exponent must not be negative");
    }
    Limbs m = modulus.littleWords();
    // Everything is 0 modulo 1. Tested before the exponent, as a power of 0 would otherwise give
    // 1.
    if (m.size() == 1 && m[0] == 1) {
        return zero();
    }
    if (exponent.m_sign == 0) {
        return one();
    }
    Limbs base = remainder(littleWords(), m);
    // The remainder was taken from the magnitude, so a negative base is mirrored into 0 to m - 1:
    // for -7 modulo 5, 7 leaves 2 and 5 - 2 = 3.
    if (m_sign < 0 && !base.empty()) {
        Limbs positive = m;
        subtractInPlace(positive, base);
        base = positive;
    }
    if (base.empty()) {
        return zero();
    }
    Limbs e = exponent.littleWords();
    // Montgomery reduction needs an odd modulus; an even one has no prepared constant and goes
    // through division.
    Limbs result = modulus.m_montgomery >= 0
                       ? powMontgomery(base, e, m, static_cast<uint32_t>(modulus.m_montgomery))
                       : powByDivision(base, e, m);
    return fromLittleWords(1, result);
}
