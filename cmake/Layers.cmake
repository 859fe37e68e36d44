# Each layer of src/ is a library that sees only the headers it may use. A
# layer's headers are exposed through a folder of its own in the build tree
# that holds a link to the layer's sources, so `#include "shell/shell.h"`
# resolves only in targets that link the shell layer; an include of a layer
# that is not a dependency fails to build.

set(KALEIDRA_LAYER_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/layer-include)

# kaleidra_expose(TARGET PATHS path...): makes src/<path> visible as
# "<path>" to TARGET and to whatever links it, and nothing else: links left
# by an earlier configure are removed first.
function(kaleidra_expose target)
  cmake_parse_arguments(ARG "" "" "PATHS" ${ARGN})
  set(root ${KALEIDRA_LAYER_INCLUDE_ROOT}/${target})
  file(REMOVE_RECURSE ${root})
  foreach(path IN LISTS ARG_PATHS)
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# kaleidra_layer(NAME SOURCES... [EXPOSE path...] [DEPENDS target...]):
# a static library of the sources (an interface library when there are
# none) that links exactly the layers it may use.
function(kaleidra_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;EXPOSE;DEPENDS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
  kaleidra_expose(${name} PATHS ${ARG_EXPOSE})
endfunction()
