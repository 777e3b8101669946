// The cells of a tile layer as Tiled encodes them: CSV, or base64 of little-endian 32-bit gids,
// bare or compressed with zlib, gzip or zstd.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Gids in CSV ("1,2,0,\n3,..."), exactly `count` of them.
std::optional<std::vector<uint32_t>> gidsFromCsv(std::string_view text, size_t count,
                                                 std::string& error);
// Gids from base64 text, uncompressed when `compression` is empty.
std::optional<std::vector<uint32_t>> gidsFromBase64(std::string_view text,
                                                    const std::string& compression, size_t count,
                                                    std::string& error);
