// Decoding layer data with the libraries that define the formats: libb64 for base64, zlib for
// zlib and gzip streams, libzstd for zstd frames.
#include "layer_data.h"

#include <zlib.h>
#include <zstd.h>

#include <charconv>

// libb64's header is plain C without a C++ guard.
extern "C" {
#include <b64/cdecode.h>
}

namespace {

// Turns a layer's text into one 32-bit gid for each cell, and gives nothing, with the reason in
// `error`, when the text is damaged or the count is not the map's. CSV is parsed straight into
// numbers. Base64 is first decoded to bytes, then unpacked by `inflated` or `unzstd` if
// compressed, and last joined four bytes to a gid. Both unpackers write into a buffer sized from
// the expected cells, so a small stream cannot swell without bound.
std::optional<std::string> inflated(const std::string& packed, size_t expected,
                                    std::string& error) {
    std::string out(expected + 1, '\0');  // one byte more tells a stream that is too long
    z_stream stream{};
    // 15 + 32: the window of either a zlib or a gzip header, told apart by the header itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        error = "zlib cannot start";
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // All input and the whole output buffer are given at once, so a single call must reach the end
    // of the stream. A stream cut short, or one more than a byte too long, stops earlier and is
    // refused below; one exactly a byte too long ends normally and is left to the caller's size
    // check.
    int status = inflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        error = std::string("the compressed layer data is damaged (zlib: ") +
                (stream.msg ? stream.msg : "stream does not end") + ")";
        return std::nullopt;
    }
    out.resize(produced);
    return out;
}

std::optional<std::string> unzstd(const std::string& packed, size_t expected, std::string& error) {
    std::string out(expected + 1, '\0');
    size_t produced = ZSTD_decompress(out.data(), out.size(), packed.data(), packed.size());
    // The result is either a length or an error code in the same `size_t`, so it must be tested
    // before it is used as a size. Output that does not fit the buffer is an error too.
    if (ZSTD_isError(produced)) {
        error = std::string("the compressed layer data is damaged (zstd: ") +
                ZSTD_getErrorName(produced) + ")";
        return std::nullopt;
    }
    out.resize(produced);
    return out;
}

}  // namespace

std::optional<std::vector<uint32_t>> gidsFromCsv(std::string_view text, size_t count,
                                                 std::string& error) {
    std::vector<uint32_t> gids;
    gids.reserve(count);
    const char* at = text.data();
    const char* end = text.data() + text.size();
    auto skipBlank = [&] {
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) {
            ++at;
        }
    };
    skipBlank();
    while (at < end) {
        uint32_t gid = 0;
        // `from_chars` skips no blanks, so they must be gone before it runs. It refuses a minus
        // sign and anything above 4294967295, while a gid with flip flags, such as 2147483653,
        // still fits.
        auto [next, failure] = std::from_chars(at, end, gid);
        if (failure != std::errc()) {
            error = "the layer's CSV data holds something that is not a tile number";
            return std::nullopt;
        }
        gids.push_back(gid);
        at = next;
        skipBlank();
        // A comma may end the text or a row: "1,2,\n3,4" gives four gids. Two commas in a row fail
        // at the next number.
        if (at < end && *at == ',') {
            ++at;
        }
        skipBlank();
    }
    if (gids.size() != count) {
        error = "the layer holds " + std::to_string(gids.size()) + " cells, not the " +
                std::to_string(count) + " of the map's size";
        return std::nullopt;
    }
    return gids;
}

std::optional<std::vector<uint32_t>> gidsFromBase64(std::string_view text,
                                                    const std::string& compression, size_t count,
                                                    std::string& error) {
    // Four characters give three bytes, and the 4 extra cover a last incomplete group: 10
    // characters reserve 10 bytes for at most 7. The decoder passes over line breaks, so the true
    // length is the one it returns.
    std::string packed(text.size() / 4 * 3 + 4, '\0');
    base64_decodestate state;
    base64_init_decodestate(&state);
    int length = base64_decode_block(text.data(), int(text.size()), packed.data(), &state);
    packed.resize(size_t(length));
    size_t expected = count * 4;
    std::optional<std::string> bytes;
    if (compression.empty()) {
        bytes = std::move(packed);
    } else if (compression == "zlib" || compression == "gzip") {
        bytes = inflated(packed, expected, error);
    } else if (compression == "zstd") {
        bytes = unzstd(packed, expected, error);
    } else {
        error = "the layer data is compressed with \"" + compression +
                "\", which is not one Tiled writes: save it with CSV, Base64, or Base64 with "
                "zlib, gzip or Zstandard compression";
        return std::nullopt;
    }
    if (!bytes) {
        return std::nullopt;
    }
    // Checked for plain and compressed data alike, and it keeps the loop below inside the buffer:
    // 10000 cells need exactly 40000 bytes.
    if (bytes->size() != expected) {
        error = "the layer holds " + std::to_string(bytes->size() / 4) + " cells, not the " +
                std::to_string(count) + " of the map's size";
        return std::nullopt;
    }
    std::vector<uint32_t> gids(count);
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes->data());
    for (size_t i = 0; i < count; ++i) {
        // The lowest byte comes first whatever the machine's own order. Bytes 05 00 00 80 give
        // 0x80000005, gid 5 with its top flip flag still set.
        gids[i] = uint32_t(raw[4 * i]) | uint32_t(raw[4 * i + 1]) << 8 |
                  uint32_t(raw[4 * i + 2]) << 16 | uint32_t(raw[4 * i + 3]) << 24;
    }
    return gids;
}
