# The Debian package, built by CPack (`make package`): talvex_<version>_<arch>.deb,
# with the files of install.cmake under /usr. Its dependencies are worked out by
# dpkg-shlibdeps from the shared libraries the programs actually link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The synopsis line; the long description follows it in the control file.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "material lists, catalog editor and installer of a piping CAD product")
# CPack puts one blank before every line; the list lines have one more, so they are
# shown as they stand.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"The support programs of the TALVEX piping drafting product, for text
terminals:
 - matlist turns the parts list of a drawing into the bill of materials
   and the mark file;
 - catpad is the full-screen editor of the product's catalog files, and
   checks whole catalog libraries for broken records;
 - talvex-install installs the product from its six distribution disks.
Example parts lists, catalogs and distribution disks are in
/usr/share/doc/talvex/examples.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "TALVEX maintainers <maintainers@talvex.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
