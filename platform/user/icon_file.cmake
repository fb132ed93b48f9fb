#The ICO reader as a library of its own, free of window code, so the tests and
#the fuzzer can link it alone.Include this file from platform / user's
#CMakeLists.txt(include(icon_file.cmake)) and link varnelo_icon_file into
#varnelo_user; the guard lets tests and fuzz targets include it too when they
#are configured without the user library.
if (NOT TARGET varnelo_icon_file)
add_library(varnelo_icon_file STATIC ${CMAKE_CURRENT_LIST_DIR} / icon_file.cc)
#Included as "user/icon_file.h".
    target_include_directories(varnelo_icon_file PUBLIC ${CMAKE_CURRENT_LIST_DIR} /..)
        target_link_libraries(varnelo_icon_file PRIVATE PkgConfig::LIBPNG) endif()
