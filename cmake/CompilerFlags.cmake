# Every rounding shows in the pixels: no fused multiply-add, no excess precision.
add_compile_options(-ffp-contract=off -Wall -Wextra)
# errno is never read: square roots stay one instruction.
add_compile_options(-fno-math-errno)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # x87 extended precision gives different pixels; SSE2 is the 32-bit baseline.
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# The same commit gives the same bytes from any folder: no source or build
# path in the binaries (assertion texts, debug information).
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

if(WIN32)
  # Nothing but what Windows ships may be needed at run time.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # No link time in the PE header, so two builds of one commit are identical.
  add_link_options(-Wl,--no-insert-timestamp)
endif()

if(QUENLOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUENLOR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(QUENLOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
