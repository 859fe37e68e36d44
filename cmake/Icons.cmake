# The icons are drawn from the galaxy as the freshly built program shows it
# headless, so that they are the program's own pixels. The build needs no
# image tool for it: a small libpng tool frames, clears and scales the shot.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

add_executable(kaleidra_icongen tools/icongen.cpp tools/png_picture.cpp)
target_link_libraries(kaleidra_icongen PRIVATE PNG::PNG)

set(KALEIDRA_ICON_DIR ${PROJECT_BINARY_DIR}/generated/icons)
file(MAKE_DIRECTORY ${KALEIDRA_ICON_DIR})
set(KALEIDRA_ICON_SIZES 48 128 256)
set(KALEIDRA_ICON_FILES ${KALEIDRA_ICON_DIR}/kaleidra.svg)
foreach(size IN LISTS KALEIDRA_ICON_SIZES)
  list(APPEND KALEIDRA_ICON_FILES ${KALEIDRA_ICON_DIR}/kaleidra-${size}.png)
endforeach()
# Esc ends the run wherever the shot falls: at once while the galaxy draws,
# with the Enter after it at the menu's prompt.
add_custom_command(
  OUTPUT ${KALEIDRA_ICON_FILES}
  COMMAND kaleidra --frontend headless --adapter vga --speed 1 --seed 1 --clock 10:00:00
          --keys "{idle}12{Enter}{wait 2}{shot galaxy.png}{Esc}{Enter}"
  COMMAND kaleidra_icongen galaxy.png kaleidra ${KALEIDRA_ICON_SIZES}
  WORKING_DIRECTORY ${KALEIDRA_ICON_DIR}
  DEPENDS kaleidra kaleidra_icongen
  COMMENT "Drawing the icons from the galaxy"
  VERBATIM)
add_custom_target(kaleidra_icons ALL DEPENDS ${KALEIDRA_ICON_FILES})
