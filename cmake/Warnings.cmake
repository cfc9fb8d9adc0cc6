# Project-wide compiler flags: strict warnings everywhere, errors in CI, optional sanitizers.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(SORAMADO_WERROR)
  add_compile_options(-Werror)
endif()
if(SORAMADO_SANITIZE OR SORAMADO_BUILD_FUZZERS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# With the fuzz targets, one build serves them and the test suites: all code carries libFuzzer's
# coverage, so that every file is compiled alike and shares the precompiled headers; the tests
# get the sanitizer runtime's empty coverage hooks.
if(SORAMADO_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SORAMADO_BUILD_FUZZERS needs clang (CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
