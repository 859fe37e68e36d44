cmake_minimum_required(VERSION 3.25)
# Builds each probe target of the layer check: a FORBIDDEN probe includes a
# header of a layer its own may not use and must fail to build for that
# reason; an ALLOWED probe includes one it may use and must build.
# No source includes by a relative path that starts with "..".
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DFORBIDDEN=a;b -DALLOWED=c;d -P check_layers.cmake
set(failures "")
foreach(probe IN LISTS FORBIDDEN ALLOWED)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(probe IN_LIST FORBIDDEN)
    if(status EQUAL 0)
      string(APPEND failures "${probe}: built, but its include is forbidden\n")
    elseif(NOT output MATCHES "No such file or directory")
      string(APPEND failures "${probe}: failed for another reason:\n${output}\n")
    endif()
  elseif(NOT status EQUAL 0)
    string(APPEND failures "${probe}: an allowed include did not build:\n${output}\n")
  endif()
endforeach()
# A relative include would reach another layer's header past the folders
# that keep the layers apart.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
foreach(source IN LISTS sources)
  file(STRINGS ${source} relative REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\.")
  if(relative)
    string(APPEND failures "${source}: includes by a relative path: ${relative}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH FORBIDDEN forbidden)
list(LENGTH ALLOWED allowed)
message(STATUS "layers hold: ${forbidden} forbidden includes fail, ${allowed} allowed ones build")
