# A layer's SIMD kernels: each file under the keyword of the instruction set it
# is written for, compiled with that set's flag alone, so that the rest of the
# layer stays at the baseline (SSE2, NEON) and wider code runs only after the
# CPU check. Only the files of this build's architecture (QUENLOR_ARCH) are
# built, and the layer gets its architecture's definition (QUENLOR_X86 or
# QUENLOR_NEON), under which its XxxFor(level) asks for them.
#
#   quenlor_layer_kernels(TARGET [SSE2 file...] [AVX2 file...] [NEON file...])

# What a file of each instruction set needs beyond the build's own flags.
set(QUENLOR_KERNEL_SETS_x86 SSE2 AVX2)
set(QUENLOR_KERNEL_SETS_arm64 NEON)
set(QUENLOR_KERNEL_FLAGS_SSE2 "")  # the x86 baseline (the 32-bit build's -msse2 is global)
set(QUENLOR_KERNEL_FLAGS_AVX2 "-mavx2")
set(QUENLOR_KERNEL_FLAGS_NEON "")  # the ARM64 baseline
set(QUENLOR_KERNEL_DEFINITION_x86 QUENLOR_X86)
set(QUENLOR_KERNEL_DEFINITION_arm64 QUENLOR_NEON)

function(quenlor_layer_kernels target)
  set(all_sets ${QUENLOR_KERNEL_SETS_x86} ${QUENLOR_KERNEL_SETS_arm64})
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "${all_sets}")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quenlor_layer_kernels: no instruction set before ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT DEFINED QUENLOR_KERNEL_DEFINITION_${QUENLOR_ARCH})
    return()  # another architecture: the plain forms alone
  endif()
  foreach(set IN LISTS QUENLOR_KERNEL_SETS_${QUENLOR_ARCH})
    foreach(file IN LISTS arg_${set})
      target_sources(${target} PRIVATE ${file})
      if(NOT QUENLOR_KERNEL_FLAGS_${set} STREQUAL "")
        set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS "${QUENLOR_KERNEL_FLAGS_${set}}")
      endif()
    endforeach()
  endforeach()
  target_compile_definitions(${target} PRIVATE ${QUENLOR_KERNEL_DEFINITION_${QUENLOR_ARCH}})
endfunction()
