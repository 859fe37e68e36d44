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

set(KALEIDRA_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the web page's files are written")
set(KALEIDRA_WEB_SOURCE_DIR ${PROJECT_SOURCE_DIR}/src/hosts/web/page)

# kaleidra_web_page(TARGET SOURCE): the page's program, kaleidra.js and
# kaleidra.wasm, beside its index.html in KALEIDRA_WEB_PAGE_DIR.
function(kaleidra_web_page target source)
  add_executable(${target} ${source})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME kaleidra SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${KALEIDRA_WEB_PAGE_DIR})
  set(page_script ${KALEIDRA_WEB_SOURCE_DIR}/kaleidra_page.js)
  target_link_options(${target} PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=16MB
    -sMODULARIZE=0 -sINVOKE_RUN=0 --no-entry
    "-sEXPORTED_FUNCTIONS=_kaleidra_web_main,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=ccall"
    --pre-js ${page_script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page_script})
  configure_file(${KALEIDRA_WEB_SOURCE_DIR}/index.html ${KALEIDRA_WEB_PAGE_DIR}/index.html COPYONLY)
endfunction()
