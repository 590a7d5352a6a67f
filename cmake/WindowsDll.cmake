# A plug-in DLL the editor loads: quenlor_add_windows_dll(TARGET SUFFIX .auf
# SOURCES ... LIBRARIES ...). Named Quenlor<SUFFIX> as the host looks for it,
# its exports those of Quenlor.def in the calling folder (whose LIBRARY line
# names the module), the project's version compiled in, and the plug-ins' own
# runtime (quenlor_dll_runtime) in place of winpthreads, so that it imports
# only what Windows ships (the static C and C++ runtimes are every Windows
# link's, cmake/CompilerFlags.cmake). TARGET_headers is an interface target of
# the calling folder's headers, the host's records as declared there, for the
# program that plays the host.
function(quenlor_add_windows_dll target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUFFIX" "SOURCES;LIBRARIES")
  add_library(${target} SHARED ${arg_SOURCES} Quenlor.def)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME Quenlor PREFIX "" SUFFIX ${arg_SUFFIX})
  target_compile_definitions(${target} PRIVATE QUENLOR_VERSION="${PROJECT_VERSION}")
  target_link_libraries(${target} PRIVATE quenlor_dll_runtime ${arg_LIBRARIES})

  add_library(${target}_headers INTERFACE)
  target_include_directories(${target}_headers INTERFACE ${PROJECT_SOURCE_DIR})
endfunction()
