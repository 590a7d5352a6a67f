# GoogleTest is built from Debian's source package so that the native, sanitized
# and cross builds all compile it with their own flags.
set(QUENLOR_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ${WIN32} CACHE BOOL "" FORCE)
add_subdirectory(${QUENLOR_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Warnings are for the project's own code, not for GoogleTest's.
foreach(target gtest gtest_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()
