# Installing: what each build's release file holds, under the folders of
# GNUInstallDirs. .ci/release packs the static build's as a .tar.gz for any
# Linux system and the Windows build's as a .zip; "cpack" in the dynamic
# build's folder makes the Debian package.

set(TEVRIN_MAINTAINER "The Tevrin developers <${TEVRIN_EMAIL}>"
  CACHE STRING "Maintainer of the packages, as Name <address>")
if(NOT TEVRIN_MAINTAINER MATCHES "^[^<>]+ <[^<> ]+@[^<> ]+>$")
  message(FATAL_ERROR "TEVRIN_MAINTAINER must read Name <address>")
endif()

if(WIN32)
  # The programs, and README.txt and LICENSE.txt with the CR LF line ends
  # of Windows, in one folder; the page, where it is given (.ci/release
  # builds it first), in the folder TEVRIN_PAGE_FOLDER beside them.
  install(TARGETS tevrin tevrin-flags RUNTIME DESTINATION .)
  set(TEVRIN_PAGE_SITE "" CACHE PATH
    "The page's site (the web preset's build/web), installed beside the Windows programs")
  if(TEVRIN_PAGE_SITE)
    install(DIRECTORY "${TEVRIN_PAGE_SITE}/" DESTINATION ${TEVRIN_PAGE_FOLDER})
  endif()
  foreach(document packaging/README-windows.txt:README.txt LICENSE:LICENSE.txt)
    string(REPLACE ":" ";" names "${document}")
    list(GET names 0 source)
    list(GET names 1 target)
    file(READ "${PROJECT_SOURCE_DIR}/${source}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${PROJECT_BINARY_DIR}/${target}" "${text}")
    install(FILES "${PROJECT_BINARY_DIR}/${target}" DESTINATION .)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  endforeach()
  return()
endif()

install(TARGETS tevrin tevrin-flags RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages, and the Debian changelog, compressed as Debian wants them:
# the most, and without the name and time that would make each build differ.
configure_file(packaging/changelog.in changelog @ONLY)
set(compressed)
foreach(file tevrin.1 tevrin-flags.1 changelog)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND gzip -9n -k -f ${file}
    DEPENDS ${PROJECT_BINARY_DIR}/${file}
    COMMENT "Compressing ${file}")
  list(APPEND compressed ${file}.gz)
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/tevrin.1.gz ${PROJECT_BINARY_DIR}/tevrin-flags.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(entry ${TEVRIN_COMPLETIONS})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 shell)
  list(GET fields 2 folder)
  list(GET fields 3 file)
  install(FILES ${PROJECT_BINARY_DIR}/completions/${shell}/${file} DESTINATION ${folder})
endforeach()

if(TEVRIN_STATIC OR APPLE)
  # For any Linux system, and for macOS: the programs (static on Linux), the
  # man pages, the completions, the README and the licence.
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  # For Debian: the licence is in the copyright file, as Debian's policy
  # wants it, with the changelog beside it; the dependencies are read from
  # the programs themselves.
  install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_PACKAGE_NAME tevrin)
  set(CPACK_PACKAGE_VERSION ${TEVRIN_VERSION})
  set(CPACK_PACKAGE_VENDOR "The Tevrin developers")
  set(CPACK_PACKAGE_CONTACT "${TEVRIN_MAINTAINER}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report or change the effect flags of Quake models")
  set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
  set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TEVRIN_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The synopsis comes from the summary; this is the rest.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The header of a Quake model holds a flags field whose bits select the
effects the game draws with the model: trails of smoke, blood or spikes,
and rotation. tevrin prints a model's flag byte, or writes a copy of a
model with a new one, with the interface of a DOS tool. tevrin-flags
reports the whole field, named for Quake or Hexen II, in model files,
folders and PAK and zip archives, as text or JSON, changes it in place,
and tells what each engine will do with it; with completions for bash,
zsh and fish.")
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME tevrin)
  include(CPack)
endif()
