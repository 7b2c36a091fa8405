# clang builds this tree at about a third of g++'s cost: its precompiled headers are read lazily, where
# g++ loads the whole header image into every compile. g++ is used when clang is missing or CXX names it.
if(NOT CMAKE_CXX_COMPILER AND NOT DEFINED ENV{CXX})
  find_program(QB_CLANGXX NAMES clang++ clang++-14)
  if(QB_CLANGXX)
    set(CMAKE_CXX_COMPILER ${QB_CLANGXX})
  endif()
endif()
