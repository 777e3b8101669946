// Reading a file the way the game reads its data files: only a regular file (never a pipe, a
// device or a folder, even through a link), and never more than the caller can use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The whole file when it is a regular file of at most `limit` bytes; otherwise nothing, and in
// `why` the reason ("it is not a file", "it is 2147483648 bytes, more than ...", a read error).
// Opening never waits on a pipe, and a file that grows past `limit` while it is read is refused.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, uint64_t limit,
                                           std::string& why);

// The same from a file already open and found regular, of `size` bytes then; it stays open.
std::optional<std::string> readOpenedFile(int fd, uint64_t size, uint64_t limit, std::string& why);

// A byte count as people read it: "3 KiB", "2 GiB", "512 bytes".
std::string sizeText(uint64_t bytes);
