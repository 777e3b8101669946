// The number reader, the line reader and the token conversions of the data files.
#include "world/data_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentMark(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// A dot or an exponent letter makes a fraction, unless an ampersand came first (&HDE is hex).
bool looksLikeFraction(std::string_view token) {
    for (char c : token) {
        if (c == '&') {
            return false;
        }
        if (c == '.' || isExponentMark(c)) {
            return true;
        }
    }
    return false;
}

int32_t clampToInt32(double value) {
    if (value >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(value);
}

// [sign] digits [. digits] [e|d [sign] digits], read as far as the token keeps that form.
int32_t fromFraction(std::string_view token) {
    char text[tokenCapacity + 1];
    size_t length = 0;
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && isSign(token[i])) {
        negative = token[i++] == '-';
    }
    size_t digits = 0;
    auto copyDigits = [&](size_t& from, size_t& count) {
        for (; from < token.size() && isDigit(token[from]); ++from, ++count) {
            text[length++] = token[from];
        }
    };
    copyDigits(i, digits);
    if (i < token.size() && token[i] == '.') {
        text[length++] = token[i++];
        copyDigits(i, digits);
    }
    if (digits == 0) {
        return 0;
    }
    bool exponentNegative = false;
    if (i < token.size() && isExponentMark(token[i])) {
        size_t mantissaLength = length;
        text[length++] = 'e';
        ++i;
        if (i < token.size() && isSign(token[i])) {
            exponentNegative = token[i] == '-';
            text[length++] = token[i++];
        }
        size_t exponentDigits = 0;
        copyDigits(i, exponentDigits);
        if (exponentDigits == 0) {
            length = mantissaLength;  // "12e" is 12: the mark without digits is not part of it
            exponentNegative = false;
        }
    }
    double value = 0;
    if (std::from_chars(text, text + length, value).ec == std::errc::result_out_of_range) {
        // At most 67 digits: out of range with a negative exponent can only be too small.
        value = exponentNegative ? 0.0 : std::numeric_limits<double>::infinity();
    }
    value = std::nearbyint(value);  // the default rounding mode: halves to the even neighbour
    return clampToInt32(negative ? -value : value);
}

int digitValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

int radixOf(char mark) {
    switch (mark) {
        case 'H':
        case 'h':
            return 16;
        case 'O':
        case 'o':
            return 8;
        case 'B':
        case 'b':
            return 2;
        default:
            return 0;
    }
}

// Unsigned arithmetic wraps, which keeps exactly the lowest 32 bits of the value.
int32_t fromRadix(std::string_view digits, int radix) {
    uint32_t value = 0;
    for (char c : digits) {
        int digit = digitValue(c);
        if (digit < 0 || digit >= radix) {
            break;
        }
        value = value * uint32_t(radix) + uint32_t(digit);
    }
    return int32_t(value);
}

int32_t fromDecimal(std::string_view token) {
    constexpr uint64_t largest = 4294967295u;
    size_t i = 0;
    while (i < token.size() && isBlank(token[i])) {
        ++i;
    }
    bool negative = false;
    if (i < token.size() && isSign(token[i])) {
        negative = token[i++] == '-';
    }
    uint64_t magnitude = 0;
    for (; i < token.size() && isDigit(token[i]); ++i) {
        magnitude = magnitude * 10 + uint64_t(token[i] - '0');
        if (magnitude > largest) {
            return -1;
        }
    }
    uint32_t pattern = uint32_t(magnitude);
    return int32_t(negative ? 0u - pattern : pattern);
}

}  // namespace

int32_t numberFromToken(std::string_view token) {
    token = token.substr(0, tokenCapacity);  // as the reader keeps it
    if (token.empty()) {
        return 0;
    }
    if (looksLikeFraction(token)) {
        return fromFraction(token);
    }
    if (token.size() >= 2 && token[0] == '&' && radixOf(token[1]) != 0) {
        return fromRadix(token.substr(2), radixOf(token[1]));
    }
    return fromDecimal(token);
}

int8_t lowestByte(int32_t value) { return int8_t(uint8_t(uint32_t(value) & 0xFF)); }

namespace {

// Bytes that end or split a token: all below 64, so a set fits in one mask.
struct ByteSet {
    std::string_view bytes;
    uint64_t mask = 0;

    constexpr explicit ByteSet(std::string_view set) : bytes(set) {
        for (char c : set) {
            mask |= uint64_t(1) << c;
        }
    }
    bool has(unsigned char c) const { return c < 64 && (mask >> c & 1) != 0; }
};

constexpr ByteSet tokenEnds("\n\r, \t");
constexpr ByteSet quotedTokenEnds("\n\r\"");

// Where the first byte of `set` stands in `text`, or its size. The usual short token ends within
// a few bytes, which are looked at one by one; a longer one is left to memchr, one pass per byte
// of the set, each only over what the passes before it left, so it costs about a read of it.
size_t firstOf(std::string_view text, const ByteSet& set) {
    constexpr size_t nearBytes = 32;
    size_t near = std::min(text.size(), nearBytes);
    for (size_t i = 0; i < near; ++i) {
        if (set.has(static_cast<unsigned char>(text[i]))) {
            return i;
        }
    }
    size_t end = text.size();
    for (char c : set.bytes) {
        if (const void* found = std::memchr(text.data() + near, c, end - near)) {
            end = size_t(static_cast<const char*>(found) - text.data());
        }
    }
    return end;
}

// How many bytes of `text` end a line: LF, and CR as well when `returns`. SIMD compares give -1
// in each byte that does, which subtracted from byte counters counts it; before a counter can
// pass 255 a sum of absolute differences adds them up. Two sets of counters keep two vectors in
// flight.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

template <bool returns>
__attribute__((target("avx2"), always_inline)) inline __m256i lineEndsAt(const char* at) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i found = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
    if constexpr (returns) {
        found = _mm256_or_si256(found, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
    }
    return found;
}

template <bool returns>
__attribute__((target("avx2"))) size_t lineEndsWide(std::string_view text) {
    const __m256i zero = _mm256_setzero_si256();
    size_t total = 0;
    size_t i = 0;
    while (i + 64 <= text.size()) {
        size_t stop = i + std::min((text.size() - i) / 64, size_t(255)) * 64;
        __m256i first = zero, second = zero;
        for (; i < stop; i += 64) {
            first = _mm256_sub_epi8(first, lineEndsAt<returns>(text.data() + i));
            second = _mm256_sub_epi8(second, lineEndsAt<returns>(text.data() + i + 32));
        }
        __m256i sums =
            _mm256_add_epi64(_mm256_sad_epu8(first, zero), _mm256_sad_epu8(second, zero));
        __m128i half =
            _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        total += size_t(_mm_cvtsi128_si64(half)) + size_t(_mm_extract_epi64(half, 1));
    }
    for (; i < text.size(); ++i) {
        total += text[i] == '\n' || (returns && text[i] == '\r');
    }
    return total;
}

#endif

#if defined(__SSE2__)

template <bool returns>
size_t lineEndsSixteen(std::string_view text) {
    const __m128i zero = _mm_setzero_si128();
    auto ends = [](const char* at) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i found = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
        if constexpr (returns) {
            found = _mm_or_si128(found, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
        }
        return found;
    };
    size_t total = 0;
    size_t i = 0;
    while (i + 32 <= text.size()) {
        size_t stop = i + std::min((text.size() - i) / 32, size_t(255)) * 32;
        __m128i first = zero, second = zero;
        for (; i < stop; i += 32) {
            first = _mm_sub_epi8(first, ends(text.data() + i));
            second = _mm_sub_epi8(second, ends(text.data() + i + 16));
        }
        __m128i sums = _mm_add_epi64(_mm_sad_epu8(first, zero), _mm_sad_epu8(second, zero));
        total +=
            size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    for (; i < text.size(); ++i) {
        total += text[i] == '\n' || (returns && text[i] == '\r');
    }
    return total;
}

#endif

template <bool returns>
size_t lineEndsOneByOne(std::string_view text) {
    size_t total = 0;
    for (char c : text) {
        total += c == '\n' || (returns && c == '\r');
    }
    return total;
}

template <bool returns>
size_t lineEnds(std::string_view text) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (platform::widestMoves() >= 32) {
        return lineEndsWide<returns>(text);
    }
#endif
#if defined(__SSE2__)
    if (platform::widestMoves() >= 16) {
        return lineEndsSixteen<returns>(text);
    }
#endif
    return lineEndsOneByOne<returns>(text);
}

}  // namespace

int DataReader::nextForNumber() {
    if (waiting_ >= 0) {
        int c = waiting_;
        waiting_ = -1;
        return c;
    }
    return file_.get();
}

// After a CR (already taken), a LF that follows belongs to the same line end. Anything else is
// left in the file, so that a file with CR-only line ends reads like any other.
void DataReader::takeLineEnd(int c) {
    if (c == '\r' && file_.peek() == '\n') {
        file_.get();
    }
}

// A blank ended the token: the blanks after it go, then one comma or line end; any other
// character is taken and kept waiting for the next number read.
void DataReader::endTokenAfterBlank() {
    while (isBlank(file_.peek())) {
        file_.get();
    }
    int c = file_.peek();
    if (c == ',' || c == '\n' || c == '\r') {
        takeLineEnd(file_.get());
    } else if (c >= 0) {
        waiting_ = file_.get();
    }
}

// Takes the ordinary characters that follow in the token, a buffer at a time, keeping what still
// fits: inside quotes only a quote or a line end is not ordinary.
void DataReader::takeOrdinaryRun(bool quoted) {
    for (std::string_view text = file_.buffered(); !text.empty(); text = file_.buffered()) {
        size_t run = firstOf(text, quoted ? quotedTokenEnds : tokenEnds);
        size_t keep = std::min(run, tokenCapacity - tokenLength_);
        std::copy_n(text.data(), keep, token_ + tokenLength_);
        tokenLength_ += keep;
        file_.skip(run);
        if (run < text.size()) {
            return;
        }
    }
}

int32_t DataReader::readNumber() {
    tokenLength_ = 0;
    int c = nextForNumber();
    while (isBlank(c)) {
        c = nextForNumber();
    }
    bool first = true;
    bool quoted = false;
    for (; c >= 0 && c != '\n'; c = nextForNumber()) {
        if (c == '\r') {
            takeLineEnd(c);
            break;
        }
        if (!quoted && c == ',') {
            break;
        }
        if (!quoted && isBlank(c)) {
            endTokenAfterBlank();
            break;
        }
        bool opensOrCloses = c == '"' && (first || quoted);
        first = false;
        if (opensOrCloses) {
            quoted = !quoted;
        } else if (tokenLength_ < tokenCapacity) {
            token_[tokenLength_++] = char(c);
        }
        takeOrdinaryRun(quoted);
    }
    return numberFromToken({token_, tokenLength_});
}

// The first LF or CR in `text`, or its size. The kind of line end that came last is looked for
// first, over the whole text; the other only before it (and a CR not at all when the buffer
// holds none), so either style of file costs one pass.
size_t DataReader::lineEndIn(std::string_view text) {
    char other = lastLineEnd_ == '\n' ? '\r' : '\n';
    size_t end = std::min(text.find(lastLineEnd_), text.size());
    if (other == '\r' && !file_.bufferedMayHoldReturn()) {
        return end;
    }
    size_t otherEnd = text.substr(0, end).find(other);
    if (otherEnd != std::string_view::npos) {
        end = otherEnd;
    }
    if (end < text.size()) {
        lastLineEnd_ = text[end];
    }
    return end;
}

size_t DataReader::readLine(char* out, size_t capacity) {
    size_t kept = 0;
    for (std::string_view text = file_.buffered(); !text.empty(); text = file_.buffered()) {
        size_t end = lineEndIn(text);
        size_t keep = std::min(end, capacity - kept);
        if (keep > 0) {
            std::copy_n(text.data(), keep, out + kept);
            kept += keep;
        }
        if (end == text.size()) {
            file_.skip(end);
            continue;
        }
        file_.skip(end + 1);
        takeLineEnd(text[end]);
        break;
    }
    return kept;
}

std::optional<std::string_view> DataReader::takeLineReadAhead() {
    std::string_view text = file_.readAhead();
    size_t end = lineEndIn(text);
    // A CR last in the text needs the next byte, which may be the LF of the same line end.
    if (end == text.size() || (text[end] == '\r' && end + 1 == text.size())) {
        return std::nullopt;
    }
    bool crLf = text[end] == '\r' && text[end + 1] == '\n';
    file_.skip(end + 1 + (crLf ? 1 : 0));
    return text.substr(0, end);
}

std::optional<size_t> DataReader::takeEqualLinesReadAhead(size_t width, size_t most,
                                                          const char*& text) {
    std::string_view ahead = file_.readAhead();
    size_t stride = width + 1;
    size_t count = std::min(most, ahead.size() / stride);
    for (size_t k = 0; k < count; ++k) {
        if (ahead[k * stride + width] != '\n') {
            return std::nullopt;
        }
    }
    // Those are `count` line ends: one more anywhere in the lines would end one of them early.
    std::string_view lines = ahead.substr(0, count * stride);
    size_t found = file_.bufferedMayHoldReturn() ? lineEnds<true>(lines) : lineEnds<false>(lines);
    if (found != count) {
        return std::nullopt;
    }
    file_.skip(lines.size());
    if (count > 0) {
        lastLineEnd_ = '\n';
    }
    text = lines.data();
    return count;
}
