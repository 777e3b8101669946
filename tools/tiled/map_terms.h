// The names a world's Tiled map uses for its layers, tilesets and properties, shared by the
// writer and the reader, and how a kind's name travels as Tiled text.
#pragma once

#include <optional>
#include <string>

namespace terms {

inline const char* const cellsLayer = "cells";
inline const char* const groundLayer = "ground";  // shown only; import ignores it
inline const char* const figuresLayer = "figures";
inline const char* const codesTileset = "codes";
inline const char* const figuresTileset = "figures";

inline const char* const picturesProperty = "pictures";  // a file property: the picture folder
inline const char* const codeProperty = "code";          // a tile's map code, as a byte value
inline const char* const blocksProperty = "blocks";
inline const char* const killsProperty = "kills";
inline const char* const roleProperty = "role";  // "start" or "enemy", on figure tiles
inline const char* const kindProperty = "kind";
inline const char* const startRole = "start";
inline const char* const enemyRole = "enemy";

inline std::string kindName(int kind) {
    return std::string("kind ").append(std::to_string(kind)).append(" name");
}
inline std::string kindNumber(int kind, int number) {
    return std::string("kind ")
        .append(std::to_string(kind))
        .append(" number ")
        .append(std::to_string(number));
}

// A kind's name is a byte string. In Tiled it reads as Latin-1, except that a backslash is
// written "\\" and a control byte (0 to 31, 127 to 159) "\xHH", as XML cannot hold them.
std::string nameAsText(const std::string& bytes);
// The bytes back, or nothing when the text holds a character above U+00FF or a bad escape.
std::optional<std::string> nameFromText(const std::string& text);

}  // namespace terms
