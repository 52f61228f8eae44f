# What `cmake --install` (and `make install`) puts under the prefix:
#   bin/matlist, bin/catpad, bin/talvex-install
#   share/man/man1/matlist.1.gz, catpad.1.gz, talvex-install.1.gz
#   share/doc/talvex/examples/ (parts.txt, the catalog, the six disks)
#   share/doc/talvex/copyright, changelog.gz
# The installer is built as bin/install in the build tree, but never lands on a PATH
# under that name, where it would hide the system's install(1).
include(GNUInstallDirs)

install(TARGETS matlist catpad install_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(TALVEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/talvex)
install(FILES ${CMAKE_SOURCE_DIR}/examples/parts.txt ${CMAKE_SOURCE_DIR}/examples/GATE150.CAT
        DESTINATION ${TALVEX_DOC_DIR}/examples)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/disks DESTINATION ${TALVEX_DOC_DIR}/examples
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE)

# The changelog, its newest entry carrying the project version, compressed as Debian
# keeps it (no name or time stamp in the gzip header, so two builds give the same bytes).
set(TALVEX_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
set(TALVEX_CHANGELOG_GZ ${TALVEX_CHANGELOG}.gz)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${TALVEX_CHANGELOG} @ONLY)
add_custom_command(OUTPUT ${TALVEX_CHANGELOG_GZ}
                   COMMAND gzip -9nc ${TALVEX_CHANGELOG} > ${TALVEX_CHANGELOG_GZ}
                   DEPENDS ${TALVEX_CHANGELOG}
                   VERBATIM)
add_custom_target(changelog_gz ALL DEPENDS ${TALVEX_CHANGELOG_GZ})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${TALVEX_CHANGELOG_GZ}
        DESTINATION ${TALVEX_DOC_DIR})

if(NOT TALVEX_FUZZ)
  add_test(NAME install_tree COMMAND ${CMAKE_SOURCE_DIR}/packaging/check-install ${CMAKE_BINARY_DIR})
endif()
