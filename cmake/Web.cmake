# The browser build, with Emscripten's toolchain and nothing fetched: no
# Emscripten ports, so the page draws on the browser's canvas and saves PNG
# files through the browser's encoder. The other front ends and the tests
# are native only.
set(KALEIDRA_WINDOW OFF CACHE STRING "" FORCE)
set(KALEIDRA_TERMINAL OFF CACHE STRING "" FORCE)
set(KALEIDRA_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(KALEIDRA_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# C++ exceptions end the program (endProgram, failures). The JavaScript form
# of them works with Asyncify; the WebAssembly form crashes this toolchain's
# Asyncify pass.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(KALEIDRA_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the published web page's files are written")
set(KALEIDRA_ICONGEN "" CACHE FILEPATH "A kaleidra_icongen built for the build machine")
set(KALEIDRA_SCREEN_FOR_ICONS "" CACHE FILEPATH "The native program's screenshot the icons are drawn from")
set(KALEIDRA_WEB_SOURCE_DIR ${PROJECT_SOURCE_DIR}/src/hosts/web/page)
# The linker's and the icon tool's output, before it is published.
set(KALEIDRA_WEB_BUILT_DIR ${CMAKE_BINARY_DIR}/page-built)
# Emscripten runs on Node.js, so the build machine has it.
find_program(KALEIDRA_WEB_NODE NAMES node nodejs REQUIRED)
if(NOT KALEIDRA_ICONGEN OR NOT KALEIDRA_SCREEN_FOR_ICONS)
  message(FATAL_ERROR "The web page's icons need -DKALEIDRA_ICONGEN and -DKALEIDRA_SCREEN_FOR_ICONS "
                      "from a native build (scripts/build.sh web passes them)")
endif()

# kaleidra_web_page(TARGET SOURCE): the page's program, kaleidra.js and
# kaleidra.wasm, published with its index.html, icons, manifest and service
# worker in KALEIDRA_WEB_PAGE_DIR by scripts/publish-web.js: content-hashed
# names, .br and .gz beside each file.
function(kaleidra_web_page target source)
  add_executable(${target} ${source})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME kaleidra SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${KALEIDRA_WEB_BUILT_DIR})
  set(page_script ${KALEIDRA_WEB_SOURCE_DIR}/kaleidra_page.js)
  # Asyncify instruments every function that may be on the stack when the
  # page waits, and it must assume that of every indirect call. The C++
  # library's strings, streams and locales and the C library's formatting
  # never call back into the program (it defines no stream buffers or
  # facets), so they are left plain: a tenth less to download.
  set(never_waiting
    "std::__2::basic_string*" "std::__2::basic_streambuf*" "std::__2::basic_ostream*"
    "std::__2::basic_istream*" "std::__2::basic_ios*" "std::__2::ios_base*"
    "std::__2::basic_stringbuf*" "std::__2::basic_ostringstream*" "std::__2::basic_istringstream*"
    "std::__2::basic_stringstream*" "std::__2::istreambuf_iterator*" "std::__2::ostreambuf_iterator*"
    "std::__2::__stdinbuf*" "std::__2::__stdoutbuf*" "virtual.thunk.to.std::__2::basic_*"
    "std::__2::locale*" "void.std::__2::locale*" "std::__2::ctype*" "std::__2::codecvt*" "std::__2::__codecvt*"
    "std::__2::numpunct*" "std::__2::num_get*" "std::__2::num_put*" "std::__2::__num_get*" "std::__2::__num_put*"
    "std::__2::time_get*" "std::__2::time_put*" "std::__2::__time_get*" "std::__2::__time_put*"
    "std::__2::money*" "std::__2::__money*"
    printf_core pop_arg fmt_fp pad out vsnprintf snprintf vasprintf sn_write
    vsscanf sscanf __floatscan scanexp strtox strtod __shgetc ungetc getc __uflow __toread
    fwrite __fwritex fflush fclose)
  list(JOIN never_waiting "," never_waiting)
  target_link_options(${target} PRIVATE
    "-sASYNCIFY_REMOVE=[${never_waiting}]"
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=16MB
    -sMODULARIZE=0 -sINVOKE_RUN=0 --no-entry
    "-sEXPORTED_FUNCTIONS=_kaleidra_web_main,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=ccall"
    --pre-js ${page_script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page_script})

  set(icon_dir ${KALEIDRA_WEB_BUILT_DIR}/icons)
  set(icons ${icon_dir}/kaleidra-32.png ${icon_dir}/kaleidra-192.png ${icon_dir}/kaleidra-512.png)
  file(MAKE_DIRECTORY ${icon_dir})
  add_custom_command(
    OUTPUT ${icons}
    COMMAND ${KALEIDRA_ICONGEN} ${KALEIDRA_SCREEN_FOR_ICONS} kaleidra 32 192 512
    WORKING_DIRECTORY ${icon_dir}
    DEPENDS ${KALEIDRA_ICONGEN} ${KALEIDRA_SCREEN_FOR_ICONS}
    COMMENT "Drawing the web page's icons"
    VERBATIM)

  file(GLOB page_sources CONFIGURE_DEPENDS ${KALEIDRA_WEB_SOURCE_DIR}/*)
  set(publisher ${PROJECT_SOURCE_DIR}/scripts/publish-web.js)
  set(stamp ${CMAKE_BINARY_DIR}/page-published.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${KALEIDRA_WEB_NODE} ${publisher} ${KALEIDRA_WEB_BUILT_DIR} ${KALEIDRA_WEB_SOURCE_DIR}
            ${KALEIDRA_WEB_PAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${target} ${icons} ${page_sources} ${publisher}
    COMMENT "Publishing the web page in ${KALEIDRA_WEB_PAGE_DIR}"
    VERBATIM)
  add_custom_target(${target}_published ALL DEPENDS ${stamp})
endfunction()
