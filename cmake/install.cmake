# What `cmake --install` puts where, and the Debian package CPack makes of the same install:
# the program, the shipped world, the menu entry, the icons and the manual page.
include(GNUInstallDirs)

# A game's programs go in games/ (/usr/games, /usr/local/games), as Debian's policy has it; the
# tools for the game's world makers go with it.
set(GAMES_INSTALL_DIR games CACHE STRING "Where the game's program goes, under the prefix")
set(WORLD_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/tilewalker)
set(PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(PACKAGING_BUILD_DIR ${PROJECT_BINARY_DIR}/packaging)

# A game started with no world names the installed one, found from where the program lies.
cmake_path(ABSOLUTE_PATH GAMES_INSTALL_DIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
    OUTPUT_VARIABLE games_dir)
cmake_path(ABSOLUTE_PATH WORLD_INSTALL_DIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
    OUTPUT_VARIABLE world_dir)
file(RELATIVE_PATH world_from_program ${games_dir} ${world_dir})
target_compile_definitions(gamecore PRIVATE TILEWALKER_WORLD_FROM_PROGRAM="${world_from_program}")

install(TARGETS tilewalker RUNTIME DESTINATION ${GAMES_INSTALL_DIR})
set(MANUAL_PAGES tilewalker)
foreach(tool tilewalker-check tilewalker-tiled)
    if(TARGET ${tool})
        install(TARGETS ${tool} RUNTIME DESTINATION ${GAMES_INSTALL_DIR})
        list(APPEND MANUAL_PAGES ${tool})
    endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data DESTINATION ${WORLD_INSTALL_DIR})

install(DIRECTORY ${PACKAGING_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/example-world DESTINATION ${WORLD_INSTALL_DIR})

# The menu's command names the installed world, so the game starts in it from any folder; the
# game's manual page says where that world is, and every page carries the package's version.
# They are written at install time, for the prefix the install really goes to, into a folder of
# that install's own (two installs to other places may run at once), and the pages and the
# changelog are compressed as Debian wants them (gzip -n: no name, no time).
find_program(GZIP gzip REQUIRED)
install(CODE "
    set(PROJECT_VERSION ${PROJECT_VERSION})
    set(BINDIR \"\${CMAKE_INSTALL_PREFIX}/${GAMES_INSTALL_DIR}\")
    set(WORLDDIR \"\${CMAKE_INSTALL_PREFIX}/${WORLD_INSTALL_DIR}\")
    string(SHA1 install_key \"\$ENV{DESTDIR}|\${CMAKE_INSTALL_PREFIX}\")
    set(written \"${PACKAGING_BUILD_DIR}/\${install_key}\")
    set(packaging \"${PACKAGING_DIR}\")
    set(pages ${MANUAL_PAGES})
    set(gzip \"${GZIP}\")
    set(applications \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    set(man6 \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6\")
    set(docs \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
")
install(CODE [[
    # A path as one argument of the menu's Exec line: in double quotes when it holds a character
    # the line reserves (a space, for one), with the four that stay special inside them escaped;
    # a percent sign doubled; then every backslash doubled again, as the file's values escape it.
    function(exec_argument path out)
        set(arg "${path}")
        if(arg MATCHES "[ \t\n\"'\\\\<>~|&;$*?#()`]")
            string(REPLACE "\\" "\\\\" arg "${arg}")
            string(REPLACE "\"" "\\\"" arg "${arg}")
            string(REPLACE "`" "\\`" arg "${arg}")
            string(REPLACE "$" "\\$" arg "${arg}")
            set(arg "\"${arg}\"")
        endif()
        string(REPLACE "%" "%%" arg "${arg}")
        string(REPLACE "\\" "\\\\" arg "${arg}")
        set(${out} "${arg}" PARENT_SCOPE)
    endfunction()
    exec_argument("${BINDIR}/tilewalker" EXEC_PROGRAM)
    exec_argument("${WORLDDIR}" EXEC_WORLD)
    configure_file("${packaging}/tilewalker.desktop.in" "${written}/tilewalker.desktop" @ONLY)
    set(written_pages)
    foreach(page ${pages})
        configure_file("${packaging}/${page}.6.in" "${written}/${page}.6" @ONLY)
        list(APPEND written_pages "${written}/${page}.6")
    endforeach()
    set(compressed)
    foreach(source ${written_pages} "${packaging}/changelog")
        get_filename_component(name "${source}" NAME)
        execute_process(COMMAND "${gzip}" -9 -n -c INPUT_FILE "${source}"
            OUTPUT_FILE "${written}/${name}.gz" COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND compressed "${written}/${name}.gz")
    endforeach()
    list(POP_BACK compressed changelog)
    file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${written}/tilewalker.desktop")
    file(INSTALL DESTINATION "${man6}" TYPE FILE FILES ${compressed})
    file(INSTALL DESTINATION "${docs}" TYPE FILE FILES "${changelog}" "${packaging}/copyright")
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilewalker)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The tilewalker authors")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT
    "tilewalker maintainers <maintainers@users.noreply.c-seed-b0bf965d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "walk a world of tiles, past lava and wandering enemies")
set(CPACK_PACKAGE_DESCRIPTION "A small single-player tile game for the desktop. You walk a
world of 1000 x 1000 cells in a 640 x 480 window, stepping and jumping with
the arrow keys and Space. Lava and the wandering enemies kill; a click on Okay
puts you back at the start. There is no score and nothing is saved: it is
about the walk.")
# The package installs under /usr whatever prefix this build has for `cmake --install`.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
