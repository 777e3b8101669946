# The browser build's compiler: emscripten (Debian's package, or one named by $EMSCRIPTEN).
# Use: cmake -S . -B build/web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-toolchain.cmake
find_file(EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
    PATHS "$ENV{EMSCRIPTEN}/cmake/Modules/Platform" /usr/share/emscripten/cmake/Modules/Platform
    NO_DEFAULT_PATH REQUIRED)
include(${EMSCRIPTEN_TOOLCHAIN})

# emcc's JavaScript optimiser needs the acorn that Debian keeps in its own node modules folder.
if(EXISTS /usr/share/nodejs)
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
