# Reproducible outputs: the same sources give the same bytes, whoever builds them, wherever and
# whenever. Included by the top CMakeLists.txt for every target (Linux and Windows).
#
# VARNELO_SOURCE_DATE_EPOCH is the one time every output may carry (the PE header's stamp,
# the times of the files in the packages): SOURCE_DATE_EPOCH from the environment when it is
# set (the Makefile sets it to the last commit's time), else the last commit's time read here,
# else empty (a tree outside git with no SOURCE_DATE_EPOCH: outputs then carry the build's
# times, and a message says so).
#
# The source and build folders are mapped out of everything the compiler writes (debug
# information, __FILE__, the assembler's records), so two checkouts in different places build
# the same programs.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(VARNELO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(VARNELO_SOURCE_DATE_EPOCH "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE VARNELO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
  endif()
endif()
if(NOT VARNELO_SOURCE_DATE_EPOCH MATCHES "^(|[0-9]+)$")
  message(FATAL_ERROR
    "SOURCE_DATE_EPOCH must be a number of seconds since 1970-01-01 UTC, got "
    "'${VARNELO_SOURCE_DATE_EPOCH}'. Unset it (the last commit's time is used) or set a number.")
endif()
if(VARNELO_SOURCE_DATE_EPOCH STREQUAL "")
  message(STATUS "Neither SOURCE_DATE_EPOCH nor a git history: the packages carry the build's "
                 "times and are not reproducible")
endif()

# GCC tries the maps last given first: the build folder, when it lies outside the sources,
# before the sources. Inside them (build/<preset>, the usual case) the source map covers it.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
file(RELATIVE_PATH build_from_source "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
if(build_from_source MATCHES "^\\.\\./")
  add_compile_options("-ffile-prefix-map=${PROJECT_BINARY_DIR}=./build")
endif()
