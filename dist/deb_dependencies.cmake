# Run by CPack on the staged install tree, before the Debian package is made: its dependencies,
# by dpkg-shlibdeps, split by when the program loads them.
#   Depends     the libraries of the executables, which every start loads;
#   Recommends  the libraries of the modules in libexec/varnelo (the screen readers' module,
#               loaded only when the session asks for them), and
#               CPACK_VARNELO_LOADED_IF_PRESENT: what the program opens only when it is there
#               (libdbus for an input method, the default GUI face). A package in Depends is
#               never repeated in Recommends.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${root}/*")
list(SORT staged)
set(always "")
set(modules "")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  if(file MATCHES "/libexec/varnelo/")
    list(APPEND modules "${file}")
  else()
    list(APPEND always "${file}")
  endif()
endforeach()
if(NOT always)
  message(FATAL_ERROR "deb_dependencies: no executable in ${root}: the install rules put none")
endif()

# dpkg-shlibdeps reads debian/control from its working folder: an empty one, outside the tree.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
set(arguments -O -dDepends ${always})
if(modules)
  list(APPEND arguments -dRecommends ${modules})
endif()
execute_process(COMMAND dpkg-shlibdeps ${arguments} WORKING_DIRECTORY "${work}"
                OUTPUT_VARIABLE fields ERROR_VARIABLE errors RESULT_VARIABLE failed)
file(REMOVE_RECURSE "${work}")
if(failed)
  message(FATAL_ERROR "dpkg-shlibdeps could not compute the package's dependencies: ${errors}"
                      "Install dpkg-dev (scripts/setup.sh --package).")
endif()
string(REGEX MATCH "shlibs:Depends=([^\n]*)" _ "${fields}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
string(REGEX MATCH "shlibs:Recommends=([^\n]*)" _ "${fields}")
set(recommends "${CMAKE_MATCH_1}")
foreach(package IN LISTS CPACK_VARNELO_LOADED_IF_PRESENT)
  if(NOT CPACK_DEBIAN_PACKAGE_DEPENDS MATCHES "(^|, )${package}( |,|$)" AND
     NOT recommends MATCHES "(^|, )${package}( |,|$)")
    if(recommends)
      string(APPEND recommends ", ")
    endif()
    string(APPEND recommends "${package}")
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${recommends}")
