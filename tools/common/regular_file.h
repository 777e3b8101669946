// Reading a file the way the game reads its data files: only a regular file (never a pipe, a
// device or a folder, even through a link), and never more than the caller can use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/bmp.h"

// Opens a regular file for reading and gives its size, or -1 with the reason in `why` (the
// system's, or "it is not a file"). Non-blocking: opening a FIFO would otherwise wait for a
// writer for ever.
int openRegularFile(const std::filesystem::path& path, uint64_t& size, std::string& why);

// Up to `count` bytes from `offset` of an open file, fewer at its end; a read that fails stops
// there, its errno in `error` when given.
size_t readAt(int fd, uint64_t offset, unsigned char* into, size_t count, int* error = nullptr);

// An open file read for the game's picture decoder a window at a time, never whole; the first
// read that failed is kept, to be said.
class FileWindow final : public platform::BmpSource {
public:
    explicit FileWindow(int fd) : fd_(fd) {}
    size_t read(uint64_t offset, unsigned char* into, size_t count) override {
        return readAt(fd_, offset, into, count, error_ ? nullptr : &error_);
    }
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// The whole file when it is a regular file of at most `limit` bytes; otherwise nothing, and in
// `why` the reason ("it is not a file", "it is 2147483648 bytes, more than ...", a read error).
// Opening never waits on a pipe, and a file that grows past `limit` while it is read is refused.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, uint64_t limit,
                                           std::string& why);

// The same from a file already open and found regular, of `size` bytes then; it stays open.
std::optional<std::string> readOpenedFile(int fd, uint64_t size, uint64_t limit, std::string& why);

// A byte count as people read it: "3 KiB", "2 GiB", "512 bytes".
std::string sizeText(uint64_t bytes);
