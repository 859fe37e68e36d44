# What `cmake --install` puts where, after GNUInstallDirs: the program, its
# manual page (games section), the desktop menu entry, the icons, the
# AppStream metadata, the screensaver hack with its settings file, and the
# copyright and changelog files that Debian asks of every package.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

include(GNUInstallDirs)

set(KALEIDRA_APP_ID "org.kaleidra.kaleidra" CACHE STRING "Reverse-DNS id of the AppStream component")
set(KALEIDRA_HOMEPAGE "https://kaleidra.org/" CACHE STRING "Home page named by the package and the metadata")
set(KALEIDRA_SCREENSHOT_URL "https://kaleidra.org/gallery" CACHE STRING
    "Where the gallery's pictures are published, for the AppStream screenshots")
set(KALEIDRA_MAINTAINER "KALEIDRA developers <maintainers@kaleidra.org>" CACHE STRING
    "Maintainer named by the Debian package and its changelog")

set(KALEIDRA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(KALEIDRA_GENERATED_DATA ${PROJECT_BINARY_DIR}/generated/data)
configure_file(${KALEIDRA_PACKAGING_DIR}/kaleidra.6.in ${KALEIDRA_GENERATED_DATA}/kaleidra.6 @ONLY)
configure_file(${KALEIDRA_PACKAGING_DIR}/metainfo.xml.in
               ${KALEIDRA_GENERATED_DATA}/${KALEIDRA_APP_ID}.metainfo.xml @ONLY)
configure_file(${KALEIDRA_PACKAGING_DIR}/changelog.in ${KALEIDRA_GENERATED_DATA}/changelog @ONLY)

# Manual pages and changelogs are installed compressed, without a name or a
# time in the gzip header, as Debian does.
find_program(KALEIDRA_GZIP gzip REQUIRED)
set(KALEIDRA_COMPRESSED_DATA)
foreach(name kaleidra.6 changelog)
  add_custom_command(
    OUTPUT ${KALEIDRA_GENERATED_DATA}/${name}.gz
    COMMAND ${KALEIDRA_GZIP} -9nkf ${name}
    WORKING_DIRECTORY ${KALEIDRA_GENERATED_DATA}
    DEPENDS ${KALEIDRA_GENERATED_DATA}/${name}
    VERBATIM)
  list(APPEND KALEIDRA_COMPRESSED_DATA ${KALEIDRA_GENERATED_DATA}/${name}.gz)
endforeach()
add_custom_target(kaleidra_install_data ALL DEPENDS ${KALEIDRA_COMPRESSED_DATA})

install(TARGETS kaleidra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KALEIDRA_GENERATED_DATA}/kaleidra.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KALEIDRA_PACKAGING_DIR}/kaleidra.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KALEIDRA_GENERATED_DATA}/${KALEIDRA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS KALEIDRA_ICON_SIZES)
  install(FILES ${KALEIDRA_ICON_DIR}/kaleidra-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kaleidra.png)
endforeach()
install(FILES ${KALEIDRA_ICON_DIR}/kaleidra.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KALEIDRA_PACKAGING_DIR}/copyright ${KALEIDRA_GENERATED_DATA}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The screensaver: the framework runs its hacks from its program folder and
# its configuration tool reads each hack's settings file. The hack is the
# program itself, linked there; which hacks run stays the users' choice.
set(KALEIDRA_SCREENSAVER_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver CACHE STRING
    "Where the screensaver framework looks for its hacks")
set(KALEIDRA_SCREENSAVER_CONFIG_DIR ${CMAKE_INSTALL_DATADIR}/xscreensaver/config CACHE STRING
    "Where the screensaver framework's configuration tool reads the hacks' settings")
file(RELATIVE_PATH KALEIDRA_HACK_TARGET ${CMAKE_INSTALL_PREFIX}/${KALEIDRA_SCREENSAVER_HACK_DIR}
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kaleidra)
file(CREATE_LINK ${KALEIDRA_HACK_TARGET} ${KALEIDRA_GENERATED_DATA}/kaleidra SYMBOLIC)
install(FILES ${KALEIDRA_GENERATED_DATA}/kaleidra DESTINATION ${KALEIDRA_SCREENSAVER_HACK_DIR})
install(FILES ${KALEIDRA_PACKAGING_DIR}/kaleidra-screensaver.xml
        DESTINATION ${KALEIDRA_SCREENSAVER_CONFIG_DIR} RENAME kaleidra.xml)
