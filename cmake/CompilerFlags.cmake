# Every rounding shows in the pixels: no fused multiply-add, no excess precision.
add_compile_options(-ffp-contract=off -Wall -Wextra)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # x87 extended precision gives different pixels; SSE2 is the 32-bit baseline.
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(WIN32)
  # Nothing but what Windows ships may be needed at run time.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

if(QUENLOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUENLOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
