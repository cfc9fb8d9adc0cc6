# Compiles through ccache whenever it is installed (unless another launcher is given; a plain
# -DCMAKE_CXX_COMPILER_LAUNCHER=ccache gets the same settings), with its cache where the user
# keeps caches ($XDG_CACHE_HOME/ccache or ~/.cache/ccache, ccache's own default; CCACHE_DIR still
# wins). Paths under the source tree are hashed relative to it and the working directory is left
# out, so that a clone in another folder, CI's for one, finds what a build in another clone
# compiled. The precompiled headers need the pch_defines and time_macros sloppiness (no source
# uses __DATE__ or __TIME__) and, for clang's, no check of the headers' times; the inode cache
# hashes each header once, not once per file that includes it (a precompiled header is 130 MB:
# a cache hit on a file that uses it took 0.7 s of CPU without, 0.06 s with).
option(SORAMADO_CCACHE "Compile through ccache when it is installed" ON)
set(launcher_name "")
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(GET CMAKE_CXX_COMPILER_LAUNCHER 0 launcher_name)
  get_filename_component(launcher_name "${launcher_name}" NAME)
endif()
if(SORAMADO_CCACHE AND (NOT CMAKE_CXX_COMPILER_LAUNCHER OR launcher_name STREQUAL "ccache"))
  find_program(SORAMADO_CCACHE_PROGRAM ccache)
  if(SORAMADO_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        CCACHE_INODECACHE=true
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${SORAMADO_CCACHE_PROGRAM})
  endif()
endif()
