# The Debian package, built by CPack's DEB generator from the install rules:
#   cpack --config <build>/CPackConfig.cmake -G DEB   (make package-linux does this)
# gives varnelo_<version>_amd64.deb. Its dependencies are computed from the executable with
# dpkg-shlibdeps. deb_staging.cmake brings the staged tree to Debian's conventions (compressed
# manual page, a changelog) before the package is made.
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
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VARNELO_WEBSITE})
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(VARNELO_DEB_DATE "Fri, 18 Dec 2026 12:00:00 +0000")
configure_file(changelog.in changelog @ONLY)
set(VARNELO_DEB_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog)
configure_file(deb_staging.cmake.in deb_staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/deb_staging.cmake)

include(CPack)
