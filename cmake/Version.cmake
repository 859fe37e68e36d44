# One version for the program, its manual page and its package: the
# project's. A build from a git checkout also names its commit; the header
# that carries both is written anew at every build (and only touched when it
# changes), so that --version never shows a stale commit.
find_package(Git QUIET)
set(KALEIDRA_VERSION_DIR ${PROJECT_BINARY_DIR}/generated/version)
set(KALEIDRA_VERSION_HEADER ${KALEIDRA_VERSION_DIR}/kaleidra_version.h)
set(KALEIDRA_WRITE_VERSION
    ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DGIT=${GIT_EXECUTABLE}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${KALEIDRA_VERSION_HEADER}
    -P ${CMAKE_CURRENT_LIST_DIR}/WriteVersionHeader.cmake)
execute_process(COMMAND ${KALEIDRA_WRITE_VERSION})
add_custom_target(kaleidra_version_header
  COMMAND ${KALEIDRA_WRITE_VERSION}
  BYPRODUCTS ${KALEIDRA_VERSION_HEADER}
  COMMENT "Reading the version and the git commit"
  VERBATIM)
add_dependencies(kaleidra_app kaleidra_version_header)
target_include_directories(kaleidra_app PRIVATE ${KALEIDRA_VERSION_DIR})

# The release's date for the manual page, the changelog and the AppStream
# metadata: SOURCE_DATE_EPOCH's when it is set, else the last commit's, else
# today's, so that it follows the source rather than the moment of the build.
set(KALEIDRA_SAVED_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE KALEIDRA_COMMIT_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE KALEIDRA_GIT_STATUS ERROR_QUIET)
  if(KALEIDRA_GIT_STATUS EQUAL 0 AND KALEIDRA_COMMIT_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} ${KALEIDRA_COMMIT_EPOCH})
  endif()
endif()
string(TIMESTAMP KALEIDRA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP KALEIDRA_RELEASE_MONTH "%B %Y" UTC)
string(TIMESTAMP KALEIDRA_RELEASE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${KALEIDRA_SAVED_EPOCH}")
