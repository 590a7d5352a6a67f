# Cross build for ExEdit2 and the Windows command: 64-bit Windows, mingw-w64.
set(QUENLOR_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-toolchain.cmake)
