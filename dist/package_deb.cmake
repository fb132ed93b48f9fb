# The Debian package, built by CPack's DEB generator from the install rules:
#   cpack --config <build>/CPackConfig.cmake -G DEB   (make package-linux does this)
# gives varnelo_<version>_amd64.deb. deb_staging.cmake brings the staged tree to Debian's
# conventions (compressed manual page, a changelog) before the package is made, and
# deb_dependencies.cmake computes its dependencies with dpkg-shlibdeps: the executable's
# libraries are Depends, those of the modules it loads only on some displays Recommends.
#
# Left out on purpose: maintainer scripts. The desktop-file-utils and hicolor-icon-theme
# triggers refresh the menu and icon caches when the files land, so none are needed.
set(CPACK_PACKAGE_NAME varnelo)
set(CPACK_PACKAGE_VENDOR "The Varnelo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Varnelo developers <developers@varnelo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plate-number enquiry form that gives a contact number")
set(CPACK_PACKAGE_DESCRIPTION
  "Varnelo is a small desktop tool with one window: a banner with its name\n"
  "and a contact number in a running-hand calligraphy face, a plate-number\n"
  "row and a sample vehicle-registration record whose values are masked.\n"
  "Its Query button performs no lookup: it opens a box with the maker's QQ\n"
  "number.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "varnelo_${PROJECT_VERSION}_amd64")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)  # deb_dependencies.cmake runs dpkg-shlibdeps itself
# What the program opens only where it is installed: libdbus (dlopen'd by the X11 host when an
# input method runs, which dpkg-shlibdeps cannot see) and the default GUI face (where it is
# missing, fontconfig's best match draws the texts).
set(CPACK_VARNELO_LOADED_IF_PRESENT libdbus-1-3 fonts-wqy-zenhei)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VARNELO_WEBSITE})
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The package's folders are 0755 whatever the packager's umask (install() gives the files their
# modes); CPack takes every time in the package from SOURCE_DATE_EPOCH (deb_staging.cmake).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(VARNELO_DEB_DATE "Fri, 18 Dec 2026 12:00:00 +0000")
configure_file(changelog.in changelog @ONLY)
set(VARNELO_DEB_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog)
configure_file(deb_staging.cmake.in deb_staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/deb_staging.cmake
  ${CMAKE_CURRENT_SOURCE_DIR}/deb_dependencies.cmake)

include(CPack)
