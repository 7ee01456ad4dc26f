# Cross-compiling both programs for macOS with zig's clang, which carries
# the headers and the stubs of macOS's own libraries: TEVRIN_MACOS_ARCH is
# arm64 (Apple silicon, the default) or x86_64 (Intel). zlib is macOS's own,
# /usr/lib/libz.1.dylib, linked through a stub that lists what the programs
# take of it (libz.tbd, in the text-based form of Apple's SDK), with the
# declarations of this machine's zlib (Debian's zlib1g-dev).
set(CMAKE_SYSTEM_NAME Darwin)
set(TEVRIN_MACOS_ARCH arm64 CACHE STRING "arm64 or x86_64")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TEVRIN_MACOS_ARCH)
if(TEVRIN_MACOS_ARCH STREQUAL "arm64")
  set(zig_target aarch64-macos)
elseif(TEVRIN_MACOS_ARCH STREQUAL "x86_64")
  set(zig_target x86_64-macos)
else()
  message(FATAL_ERROR "TEVRIN_MACOS_ARCH must be arm64 or x86_64")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${TEVRIN_MACOS_ARCH})

find_program(TEVRIN_ZIG zig REQUIRED)
set(CMAKE_CXX_COMPILER "${TEVRIN_ZIG}" c++ -target ${zig_target})
# CMake learns the size of a pointer from a link that zig refuses (-Wl,-v).
set(CMAKE_CXX_SIZEOF_DATA_PTR 8)
# zig's own archiver: Debian's ar writes no index a Mach-O linker reads.
set(CMAKE_AR "${TEVRIN_ZIG}" CACHE FILEPATH "zig, whose ar subcommand archives")
set(CMAKE_RANLIB "${TEVRIN_ZIG}" CACHE FILEPATH "zig, whose ranlib subcommand indexes")
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> ar qc <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> ar q <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_FINISH "<CMAKE_RANLIB> ranlib <TARGET>")

set(ZLIB_LIBRARY "${CMAKE_CURRENT_LIST_DIR}/libz.tbd" CACHE FILEPATH "macOS's zlib, by its stub")
# The two headers alone: the folder that holds them holds Linux's too.
set(zlib_headers "${CMAKE_BINARY_DIR}/zlib-headers")
file(COPY /usr/include/zlib.h /usr/include/zconf.h DESTINATION "${zlib_headers}")
set(ZLIB_INCLUDE_DIR "${zlib_headers}" CACHE PATH "zlib's declarations")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
