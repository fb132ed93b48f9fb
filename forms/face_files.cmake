# varnelo_face_files(<woff2 files> <out_files>)
#
# The banner's face as TrueType: GDI's AddFontMemResourceEx takes TrueType and OpenType, not
# WOFF2, so each subset the banner needs is unpacked once, at configure time, with the woff2
# package's woff2_decompress. Both targets embed the same unpacked files.
function(varnelo_face_files woff2_files out_files)
  find_program(VARNELO_WOFF2_DECOMPRESS woff2_decompress)
  if(NOT VARNELO_WOFF2_DECOMPRESS)
    message(FATAL_ERROR "woff2_decompress is missing (Debian package woff2): run scripts/setup.sh.")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/face")
  file(MAKE_DIRECTORY "${dir}")
  set(files)
  foreach(woff2 IN LISTS woff2_files)
    get_filename_component(stem "${woff2}" NAME_WE)
    set(ttf "${dir}/${stem}.ttf")
    if(NOT EXISTS "${ttf}" OR "${woff2}" IS_NEWER_THAN "${ttf}")
      configure_file("${woff2}" "${dir}/${stem}.woff2" COPYONLY)
      execute_process(COMMAND ${VARNELO_WOFF2_DECOMPRESS} "${dir}/${stem}.woff2"
                      RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
      if(NOT result EQUAL 0 OR NOT EXISTS "${ttf}")
        message(FATAL_ERROR "Cannot unpack the banner's face ${woff2}: ${errors}")
      endif()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${woff2}")
    list(APPEND files "${ttf}")
  endforeach()
  set(${out_files} "${files}" PARENT_SCOPE)
endfunction()
