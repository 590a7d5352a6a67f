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

# A test program whose cases of the suites named Exhaustive... go through every
# value of a domain: they run as the test NAME_exhaustive, labelled
# "exhaustive" (left out under the sanitizers and qemu: they prove numbers,
# which the plain and Wine runs do), the rest as the test NAME. LABELS go to
# both.
function(quenlor_add_gtest name program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LABELS")
  add_test(NAME ${name} COMMAND ${program} --gtest_filter=-Exhaustive*:*/Exhaustive*)
  add_test(NAME ${name}_exhaustive COMMAND ${program} --gtest_filter=Exhaustive*:*/Exhaustive*)
  set(exhaustive_labels exhaustive ${arg_LABELS})
  set_tests_properties(${name}_exhaustive PROPERTIES LABELS "${exhaustive_labels}")
  if(arg_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}")
  endif()
endfunction()
