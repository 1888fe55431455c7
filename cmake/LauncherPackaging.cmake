# The operators' kit: what `cmake --install` lays out and CPack wraps into a Debian
# package. The Launcher goes where no menu or PATH sees it: it starts only once packed
# with a game's skin (launcher-tool pack), so it gets no desktop entry of its own.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(LAUNCHER_PACKAGE_NAME launcher)
set(LAUNCHER_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${LAUNCHER_PACKAGE_NAME})

if(TARGET Launcher)
  install(TARGETS Launcher RUNTIME DESTINATION lib/launcher COMPONENT kit)
endif()
if(TARGET launcher-tool)
  install(TARGETS launcher-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kit)
endif()

# Debian wants its documents gzip-compressed at the highest level, without names or
# times, so the same sources give the same package.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
set(man_page ${packaging_out}/launcher-tool.1.gz)
set(change_log ${packaging_out}/changelog.gz)
string(TIMESTAMP LAUNCHER_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(MAKE_DIRECTORY ${packaging_out})
file(WRITE ${packaging_out}/changelog.in
  "${LAUNCHER_PACKAGE_NAME} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- Launcher developers <launcher@example.org>  ${LAUNCHER_CHANGELOG_DATE}\n")
add_custom_command(OUTPUT ${man_page}
  COMMAND ${GZIP_EXECUTABLE} -9nc ${CMAKE_SOURCE_DIR}/packaging/launcher-tool.1 > ${man_page}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/launcher-tool.1
  VERBATIM)
add_custom_command(OUTPUT ${change_log}
  COMMAND ${GZIP_EXECUTABLE} -9nc ${packaging_out}/changelog.in > ${change_log}
  DEPENDS ${packaging_out}/changelog.in
  VERBATIM)
add_custom_target(packaging-docs ALL DEPENDS ${man_page} ${change_log})

install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT kit)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/launcher-tool.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
  RENAME launcher-tool COMPONENT kit)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.launcher.tool.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT kit)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${change_log}
  DESTINATION ${LAUNCHER_DOC_DIR} COMPONENT kit)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CONTRIBUTING.md
  DESTINATION ${LAUNCHER_DOC_DIR} COMPONENT kit)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${LAUNCHER_DOC_DIR}/docs
  COMPONENT kit FILES_MATCHING PATTERN "*.md")

# Only the kit is packaged; tests, benchmarks and demo tools install nothing.
set(CPACK_COMPONENTS_ALL kit)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};kit;/")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${LAUNCHER_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Launcher developers <launcher@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game launcher kit for operators")
# The synopsis comes from the summary; this is the long description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The bare Launcher and launcher-tool: pack a game's skin into its launcher,\n"
  "sign it, prepare the game's content and wrap the launcher into a Debian\n"
  "package for players. The SWF engine is built into the Launcher.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://launcher.example.org/")
# Dependencies computed from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, out of dpkg-shlibdeps' sight.
# (dpkg-deb, which `launcher-tool deb` runs, is part of every Debian system.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
