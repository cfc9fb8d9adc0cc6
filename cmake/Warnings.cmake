# Project-wide compiler flags: strict warnings everywhere, errors in CI, optional sanitizers.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(SORAMADO_WERROR)
  add_compile_options(-Werror)
endif()
if(SORAMADO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
