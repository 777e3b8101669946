// Reading the data files' numbers and lines, and their end test, over a text-mode file.
// One reader per file; it holds the character that a number read may leave waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// A token keeps at most this many characters; the rest of it is read and dropped.
constexpr size_t tokenCapacity = 67;

// The number a token stands for, as a 32-bit value (fractions rounded half to even and
// clamped to the 32-bit range; &H, &O, &B; decimal integers wrapping to 32 bits). Only its
// first tokenCapacity characters count, as the number reader keeps no more.
int32_t numberFromToken(std::string_view token);

// A field of 8 bits keeps the lowest 8 bits of a number, read as signed.
int8_t lowestByte(int32_t value);

class DataReader {
public:
    explicit DataReader(const std::string& name) { file_.open(name); }

    // True when the file did not open, or when nothing is waiting and no text is left.
    bool atEnd() { return !file_.isOpen() || (waiting_ < 0 && file_.peek() < 0); }

    int32_t readNumber();

    // Reads one whole line, whatever its length, and keeps its first `capacity` bytes in `out`
    // (not terminated); returns how many were kept. LF, CR LF and a lone CR all end a line.
    // A character left waiting by a number read is not part of it: it stays for the next number.
    size_t readLine(char* out, size_t capacity);
    // The next line, whole and without its line end, when it and its line end already stand in
    // the text read ahead: taken as readLine would take it, and seen in place, good until the
    // next read of this reader goes to the file. Otherwise nothing is taken and nothing read.
    std::optional<std::string_view> takeLineReadAhead();
    // The next lines, at most `most`, when every one of them that stands whole in the text read
    // ahead is `width` bytes long and ends in LF: all taken as readLine would take them and seen
    // in place, line k at `text` + k * (width + 1), good until the next read of this reader goes
    // to the file. Returns how many (0 when not one stands whole); nothing, and nothing is
    // taken, when any of them is of another length or end.
    std::optional<size_t> takeEqualLinesReadAhead(size_t width, size_t most, const char*& text);

    // The text the last number read converted (quotes taken out, at most tokenCapacity bytes).
    std::string_view lastToken() const { return {token_, tokenLength_}; }

    // Forgets the character a number read left waiting.
    void dropWaiting() { waiting_ = -1; }
    // Text after a number on its line would wait for a number read that may never come, and the
    // end test would never see the end: drops it and the rest of its line. True when there was.
    bool dropRestOfLine() {
        if (!hasWaiting()) {
            return false;
        }
        dropWaiting();
        readLine(nullptr, 0);
        return true;
    }
    bool hasWaiting() const { return waiting_ >= 0; }

private:
    int nextForNumber();
    void takeLineEnd(int c);
    void endTokenAfterBlank();
    void takeOrdinaryRun(bool quoted);
    size_t lineEndIn(std::string_view text);

    platform::TextFile file_;
    int waiting_ = -1;
    char token_[tokenCapacity] = {};
    size_t tokenLength_ = 0;
    char lastLineEnd_ = '\n';  // which line end to look for first
};
