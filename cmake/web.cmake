# The page: the game library and the browser half linked to tilewalker.js and tilewalker.wasm,
# a world packed beside them (tilewalker.data), and the page's own files, all in build/.../site.
set(WEB_WORLD "${PROJECT_SOURCE_DIR}/data" CACHE PATH "The data folder packed into the page")
set(WEB_SITE "${CMAKE_BINARY_DIR}/site")

# The game's own files compile as they are; what this standard library lacks comes in first.
# WebAssembly's SIMD (in every major browser since 2023) brings drawFrame from about twice the
# native time to within a fifth of it (bench/web_page_bench.mjs).
set(WEB_GAPS "SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/web/libcxx_gaps.h")
target_compile_options(gamecore PUBLIC ${WEB_GAPS} -msimd128)
target_link_options(gamecore PUBLIC -msimd128)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_executable(tilewalker src/game/main.cpp ${WEB_SOURCES})
target_link_libraries(tilewalker PRIVATE gamecore)
set_target_properties(tilewalker PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE})
# ASYNCIFY lets the game's own loop and waits hand the browser its turn, in rest.cpp's
# restInBrowser; each instance is made afresh by the page (MODULARIZE), so that playing again
# starts from a clean program.
target_link_options(tilewalker PRIVATE
    -sASYNCIFY -sASYNCIFY_IMPORTS=restInBrowser -sASYNCIFY_STACK_SIZE=16384
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
    -sMODULARIZE=1 -sEXPORT_NAME=createTilewalker
    -sEXPORTED_FUNCTIONS=_main,_stopListening,_keyIsHeld -sEXPORTED_RUNTIME_METHODS=FS
    --preload-file "${WEB_WORLD}@/world/data")
file(GLOB WEB_WORLD_FILES CONFIGURE_DEPENDS "${WEB_WORLD}/*")
set_property(TARGET tilewalker APPEND PROPERTY LINK_DEPENDS ${WEB_WORLD_FILES})

file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS web/*)
set(WEB_PAGE_COPIES)
foreach(file ${WEB_PAGE_FILES})
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${WEB_SITE}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${WEB_SITE}/${name}
        DEPENDS ${file} VERBATIM)
    list(APPEND WEB_PAGE_COPIES ${WEB_SITE}/${name})
endforeach()
add_custom_target(web-page DEPENDS ${WEB_PAGE_COPIES})
add_dependencies(tilewalker web-page)

# The whole site, each file beside its gzip (and brotli, where Debian's tool is installed) twin
# for static hosts that send those; checked and brought up to date at every build.
find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(BROTLI_PROGRAM brotli)
add_custom_target(web-site ALL
    COMMAND ${CMAKE_COMMAND} -DSITE=${WEB_SITE} -DGZIP=${GZIP_PROGRAM} -DBROTLI=${BROTLI_PROGRAM}
        -P ${PROJECT_SOURCE_DIR}/cmake/compress_site.cmake
    VERBATIM)
add_dependencies(web-site tilewalker)

# drawFrame compiled to WebAssembly, timed under node beside the same source built natively;
# once as the page has it and once without SIMD.
add_library(gamecore-nosimd STATIC ${GAME_SOURCES})
target_include_directories(gamecore-nosimd PUBLIC src)
target_compile_options(gamecore-nosimd PUBLIC ${WEB_GAPS})
foreach(variant simd nosimd)
    add_executable(frame-bench-${variant} bench/wasm_frame_bench.cpp)
    if(variant STREQUAL simd)
        target_link_libraries(frame-bench-${variant} PRIVATE gamecore)
    else()
        target_link_libraries(frame-bench-${variant} PRIVATE gamecore-nosimd)
    endif()
    target_include_directories(frame-bench-${variant} PRIVATE tests)
    target_link_options(frame-bench-${variant} PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1
        -sALLOW_MEMORY_GROWTH=1)
    set_target_properties(frame-bench-${variant} PROPERTIES SUFFIX .js)
endforeach()
