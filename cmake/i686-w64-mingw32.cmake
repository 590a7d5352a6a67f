# Cross build for the host: 32-bit Windows, mingw-w64.
set(QUENLOR_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-toolchain.cmake)
