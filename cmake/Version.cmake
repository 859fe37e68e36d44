# One version for the program, its manual page and its package: the
# project's. A build from a git checkout also names its commit; the header
# that carries both is written anew at every build (and only touched when it
# changes), so that --version never shows a stale commit.
set(KALEIDRA_VERSION_DIR ${PROJECT_BINARY_DIR}/generated/version)
set(KALEIDRA_VERSION_HEADER ${KALEIDRA_VERSION_DIR}/kaleidra_version.h)
set(KALEIDRA_WRITE_VERSION
    ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DOUTPUT=${KALEIDRA_VERSION_HEADER} -P ${CMAKE_CURRENT_LIST_DIR}/WriteVersionHeader.cmake)
execute_process(COMMAND ${KALEIDRA_WRITE_VERSION})
add_custom_target(kaleidra_version_header
  COMMAND ${KALEIDRA_WRITE_VERSION}
  BYPRODUCTS ${KALEIDRA_VERSION_HEADER}
  COMMENT "Reading the version and the git commit"
  VERBATIM)
add_dependencies(kaleidra_app kaleidra_version_header)
target_include_directories(kaleidra_app PRIVATE ${KALEIDRA_VERSION_DIR})

# Dates of the release for the changelog and the AppStream metadata: those
# of SOURCE_DATE_EPOCH when set, else of the checkout's last commit, else
# today's, so that a package built twice from one commit comes out the same.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KALEIDRA_SOURCE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE KALEIDRA_SOURCE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE KALEIDRA_GIT_STATUS)
    if(NOT KALEIDRA_GIT_STATUS EQUAL 0)
      unset(KALEIDRA_SOURCE_EPOCH)
    endif()
  endif()
endif()
if(KALEIDRA_SOURCE_EPOCH)
  set(KALEIDRA_SAVED_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${KALEIDRA_SOURCE_EPOCH})
endif()
string(TIMESTAMP KALEIDRA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP KALEIDRA_RELEASE_MONTH "%B %Y" UTC)
string(TIMESTAMP KALEIDRA_RELEASE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(KALEIDRA_SOURCE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${KALEIDRA_SAVED_EPOCH}")
endif()
