# ccache when present (its cache lies outside the checkout), and lld when the compiler can use it.
find_program(QB_CCACHE ccache)
if(QB_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # the precompiled header and moc output need these to be cached; paths are taken relative to the tree
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${QB_CCACHE})
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" QB_HAVE_LLD)
if(QB_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# clang stamps a precompiled header with its build time unless told not to, which defeats ccache
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
