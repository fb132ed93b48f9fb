# varnelo_library_packages(<out> <library files...>) sets <out> to "soname=package" pairs,
# separated by commas, for the shared libraries given (the files a link names, such as
# pkg-config's LINK_LIBRARIES): each library's SONAME, and the Debian package that has it,
# asked of this machine's dpkg. Where dpkg is missing or does not know the file, the package is
# left empty, and a message can name only the library.
function(varnelo_library_packages out)
  find_program(VARNELO_DPKG_QUERY dpkg-query)
  set(pairs "")
  foreach(library IN LISTS ARGN)
    if(NOT library MATCHES "\\.so(\\.|$)" OR NOT EXISTS "${library}")
      continue()
    endif()
    file(REAL_PATH "${library}" real)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${real}" OUTPUT_VARIABLE headers
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT headers MATCHES "SONAME +([^\n ]+)")
      continue()
    endif()
    set(soname "${CMAKE_MATCH_1}")
    set(package "")
    # dpkg lists a library under /lib or /usr/lib, as its package installed it.
    string(REGEX REPLACE "^/usr/" "/" unmerged "${real}")
    foreach(candidate IN ITEMS "${real}" "${unmerged}")
      if(VARNELO_DPKG_QUERY AND NOT package)
        execute_process(COMMAND ${VARNELO_DPKG_QUERY} -S "${candidate}" OUTPUT_VARIABLE owner
                        RESULT_VARIABLE failed ERROR_QUIET)
        if(NOT failed AND owner MATCHES "^([^:,\n ]+)")
          set(package "${CMAKE_MATCH_1}")
        endif()
      endif()
    endforeach()
    list(APPEND pairs "${soname}=${package}")
  endforeach()
  list(REMOVE_DUPLICATES pairs)
  string(REPLACE ";" "," pairs "${pairs}")
  set(${out} "${pairs}" PARENT_SCOPE)
endfunction()
