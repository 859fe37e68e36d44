# cmake -DVERSION=X.Y.Z -DGIT=PATH -DSOURCE_DIR=DIR -DOUTPUT=FILE -P WriteVersionHeader.cmake
# Writes the header of KALEIDRA_VERSION_TEXT: "X.Y.Z" or, in a git checkout,
# "X.Y.Z (git 0123456789ab)", with ", modified" when tracked files have changed.
set(text "${VERSION}")
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND commit)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND changes)
      set(text "${text} (git ${commit}, modified)")
    else()
      set(text "${text} (git ${commit})")
    endif()
  endif()
endif()
set(content "#pragma once\n#define KALEIDRA_VERSION_TEXT \"${text}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
