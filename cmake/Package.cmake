# The Debian package, built by scripts/package.sh with CPack from what
# Install.cmake installs (tests and benchmarks install nothing). Its Depends
# come from the binary's shared libraries through dpkg-shlibdeps.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kaleidra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KALEIDRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classic PC graphics demonstration on an emulated display adapter")
set(CPACK_PACKAGE_DESCRIPTION
    "KALEIDRA shows a text-mode menu of numbered effects and draws the one\n"
    "chosen on an emulated PC display adapter, at the pace of a period PC:\n"
    "polygon spirals, random squares, lines and circles, a galaxy, an\n"
    "explosion, a swirl, colour sweeps for CGA, EGA and VGA, a checkerboard\n"
    "and menu recolourings.\n"
    "\n"
    "It runs in a desktop window or in a terminal, and headless from a key\n"
    "script, writing screenshots, text dumps and animated GIF recordings.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KALEIDRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KALEIDRA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
find_program(KALEIDRA_DPKG dpkg)
if(KALEIDRA_DPKG)
  execute_process(COMMAND ${KALEIDRA_DPKG} --print-architecture
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
include(CPack)

# The package check builds the package in a folder of its own and runs
# Debian's checkers on it; the install check then installs that package in a
# fresh Debian root and removes it again. Once, in the plain build, is enough.
if(KALEIDRA_BUILD_TESTS AND NOT KALEIDRA_SANITIZE)
  set(KALEIDRA_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)
  add_test(NAME package_check
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/check_package.sh
                   --build-dir ${KALEIDRA_PACKAGE_DIR})
  set_tests_properties(package_check PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 600 PROCESSORS 4 FIXTURES_SETUP debian_package)
  add_test(NAME package_install_check
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-package-install.sh --deb
                   ${KALEIDRA_PACKAGE_DIR}/kaleidra_${PROJECT_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
  set_tests_properties(package_install_check PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 900 FIXTURES_REQUIRED debian_package)
endif()
