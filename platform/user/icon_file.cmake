# The ICO reader as a library of its own, free of window code, so the tests and
# the fuzzer can link it alone. The guard lets several folders include this
# file: include(${PROJECT_SOURCE_DIR}/platform/user/icon_file.cmake).
if(NOT TARGET varnelo_icon_file)
  add_library(varnelo_icon_file STATIC ${CMAKE_CURRENT_LIST_DIR}/icon_file.cc)
  # Included as "user/icon_file.h".
  target_include_directories(varnelo_icon_file PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(varnelo_icon_file PRIVATE PkgConfig::LIBPNG)
endif()
