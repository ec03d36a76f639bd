# TARVELO_SANITIZE: the game library, the headless platform, the tools and the test
# programs built with AddressSanitizer and UndefinedBehaviorSanitizer. Any report
# stops the program (-fno-sanitize-recover), so a finding fails its test.
# scripts/sanitize.sh configures build-asan with it and builds only those targets:
# the Qt program and the asset generators are left out.
option(TARVELO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TARVELO_SANITIZE)
  set(TARVELO_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${TARVELO_SANITIZE_FLAGS})
  add_link_options(${TARVELO_SANITIZE_FLAGS})
endif()
