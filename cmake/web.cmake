# The page: a static site in TEVRIN_SITE_DIR, which works opened from a
# folder (file://) and from any static server. Its module is tevrin-flags'
# parts with the page's own C++ (src/web/), compiled to WebAssembly and
# embedded, with the game palette, in tevrin.js, so that the page fetches
# nothing: a page opened from a folder may not. What it installs is the site, which
# .ci/release packs as tevrin-VERSION-web.zip.
set(TEVRIN_SITE_DIR "${PROJECT_BINARY_DIR}/site" CACHE PATH
  "Where the build puts the page and its files")

# The palette, as the module's own bytes.
set(palette "${PROJECT_SOURCE_DIR}/web/palette.lmp")
file(READ "${palette}" palette_hex HEX)
string(LENGTH "${palette_hex}" palette_digits)
if(NOT palette_digits EQUAL 1536)
  message(FATAL_ERROR "web/palette.lmp must be 768 bytes")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," TEVRIN_PALETTE_BYTES "${palette_hex}")
configure_file(cmake/palette.h.in generated/generated/palette.h @ONLY)
target_include_directories(tevrin_base PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The bridge's imports (bridge.cpp) are linked into the module itself: a
# library's object that nothing calls into would be left out, and the
# JavaScript of each with it.
add_executable(tevrin-web src/web/report.cpp src/web/facts.cpp src/web/change.cpp
  src/web/view.cpp src/web/slots.cpp src/web/reply.cpp src/web/bridge.cpp)
target_link_libraries(tevrin-web PRIVATE tevrin_flags_change)
set_target_properties(tevrin-web PROPERTIES OUTPUT_NAME tevrin-module SUFFIX .js)
target_link_options(tevrin-web PRIVATE
  # The report waits for the browser's reads as tevrin-flags waits for the
  # system's.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE -sEXPORT_NAME=createTevrin
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -sMAXIMUM_MEMORY=2GB
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  -sDISABLE_EXCEPTION_CATCHING=0)
target_compile_options(tevrin_base PUBLIC -sDISABLE_EXCEPTION_CATCHING=0)
# WebAssembly's SIMD, which every browser with WebGL2 and the File System
# Access API's peers has: the loops that count a skin's pixels and check a
# frame's vertices then take many bytes at once, as they do natively.
target_compile_options(tevrin_base PUBLIC -msimd128)

# tevrin.js: the glue and the module's code in one script
# (cmake/embed_wasm.py), so that the page fetches nothing, opened from a
# folder too.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT "${TEVRIN_SITE_DIR}/tevrin.js"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TEVRIN_SITE_DIR}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/embed_wasm.py"
    "$<TARGET_FILE:tevrin-web>" "$<TARGET_FILE_DIR:tevrin-web>/tevrin-module.wasm"
    "${TEVRIN_SITE_DIR}/tevrin.js"
  DEPENDS tevrin-web "${PROJECT_SOURCE_DIR}/cmake/embed_wasm.py"
  VERBATIM)
add_custom_target(tevrin-site ALL DEPENDS "${TEVRIN_SITE_DIR}/tevrin.js")

# The page's own files, with the version. Its scripts, in the order the page
# loads them: the bridge to the module, the view, the page's state, and
# its parts by job.
set(TEVRIN_SCRIPTS bridge.js view.js page.js table.js viewer.js slots.js save.js open.js)
# Their tags, in that order, for the page.
set(TEVRIN_SCRIPT_TAGS "")
foreach(script ${TEVRIN_SCRIPTS})
  string(APPEND TEVRIN_SCRIPT_TAGS "<script src=\"${script}\" defer></script>\n")
endforeach()
string(STRIP "${TEVRIN_SCRIPT_TAGS}" TEVRIN_SCRIPT_TAGS)
configure_file(web/index.html "${TEVRIN_SITE_DIR}/index.html" @ONLY)
foreach(file ${TEVRIN_SCRIPTS} style.css)
  configure_file(web/${file} "${TEVRIN_SITE_DIR}/${file}" COPYONLY)
endforeach()
configure_file(web/palette-COPYING "${TEVRIN_SITE_DIR}/COPYING" COPYONLY)

set(site_files index.html style.css tevrin.js COPYING ${TEVRIN_SCRIPTS})
list(TRANSFORM site_files PREPEND "${TEVRIN_SITE_DIR}/")
install(FILES ${site_files} DESTINATION .)
