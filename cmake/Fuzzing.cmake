# TARVELO_FUZZ: libFuzzer targets (fuzz/). Needs clang; everything compiled in such a
# build carries coverage instrumentation and AddressSanitizer + UBSan, the fuzz
# programs themselves link libFuzzer's main. scripts/fuzz.sh configures build-fuzz.
option(TARVELO_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(TARVELO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARVELO_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  set(TARVELO_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage-ignore.txt)
  add_compile_options(${TARVELO_FUZZ_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()
