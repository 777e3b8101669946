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
set(MANUAL_PAGES ${PACKAGING_BUILD_DIR}/tilewalker.6)
foreach(tool tilewalker-check tilewalker-tiled)
    if(TARGET ${tool})
        install(TARGETS ${tool} RUNTIME DESTINATION ${GAMES_INSTALL_DIR})
        list(APPEND MANUAL_PAGES ${PACKAGING_DIR}/${tool}.6)
    endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data DESTINATION ${WORLD_INSTALL_DIR})

install(DIRECTORY ${PACKAGING_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The menu's command names the installed world, so the game starts in it from any folder; the
# manual page says where that world is. Both are written at install time, for the prefix the
# install really goes to, and the page and the changelog are compressed as Debian wants them
# (gzip -n: no name, no time).
find_program(GZIP gzip REQUIRED)
install(CODE "
    set(PROJECT_VERSION ${PROJECT_VERSION})
    set(BINDIR \"\${CMAKE_INSTALL_PREFIX}/${GAMES_INSTALL_DIR}\")
    set(WORLDDIR \"\${CMAKE_INSTALL_PREFIX}/${WORLD_INSTALL_DIR}\")
    configure_file(${PACKAGING_DIR}/tilewalker.desktop.in
        ${PACKAGING_BUILD_DIR}/tilewalker.desktop @ONLY)
    configure_file(${PACKAGING_DIR}/tilewalker.6.in ${PACKAGING_BUILD_DIR}/tilewalker.6 @ONLY)
    foreach(source ${MANUAL_PAGES} ${PACKAGING_DIR}/changelog)
        get_filename_component(name \${source} NAME)
        execute_process(COMMAND ${GZIP} -9 -n -c INPUT_FILE \${source}
            OUTPUT_FILE ${PACKAGING_BUILD_DIR}/\${name}.gz COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
")
install(FILES ${PACKAGING_BUILD_DIR}/tilewalker.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(page ${MANUAL_PAGES})
    get_filename_component(name ${page} NAME)
    install(FILES ${PACKAGING_BUILD_DIR}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
install(FILES ${PACKAGING_BUILD_DIR}/changelog.gz ${PACKAGING_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilewalker)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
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
