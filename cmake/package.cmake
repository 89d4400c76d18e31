# The Debian package: `cpack -G DEB` in a build directory (or `cmake --build BUILD --target
# package`) makes tev_VERSION_ARCH.deb from what `cmake --install` lays out, under /usr.
#
# Its dependencies are the run-time packages: the shared libraries the two programs link
# (found by dpkg-shlibdeps when dpkg-dev is installed, else the list below) and unar, which
# the archivers run for ARC and ZOO archives and for the old ZIP and LZH methods.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tev)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "TEV maintainers <tev@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The summary is the package's one-line synopsis; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"TEV shows several directories (or archives) as one merged list: every name
once, with each of its versions and the directories that hold it, so copies
of a tree, backups and mirrors show their differences at a glance. It walks
the trees in step, browses files, and copies, deletes and renames.")
find_program(TEV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TEV_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "unar")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libgcc-s1, libncursesw6, libtinfo6, libarchive13 | libarchive13t64, libxxhash0, unar")
endif()
include(CPack)
