# Writes a file's bytes as a C++ array, so that a picture travels inside the program.
# Usage: cmake -DINPUT=file -DOUTPUT=header -DNAME=identifier -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
    "// Generated at build time from ${source}; not edited by hand.\n"
    "#pragma once\n\n"
    "inline constexpr unsigned char ${NAME}[] = {\n    ${bytes}\n};\n")
# Rewritten only on a change, so that its includers are not rebuilt for nothing.
configure_file("${OUTPUT}.new" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.new")
