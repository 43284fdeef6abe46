# Run by CTest after the test lists that gtest_discover_tests wrote: gives
# every instance of the kernel-set fixture (a test named
# KernelSet/Suite.Test/<set>, see support/KernelSetTest.h) the labels
# `kernels` and `kernels.<set in lower case>`, so that `ctest -L kernels.avx`
# runs every kernel test on the AVX set. The sets come from the test names,
# that is from kKernelSets: a new set needs nothing here.
# OSTREL_DISCOVERED_TEST_LISTS names the lists (set by the including file).
foreach(test_list IN LISTS OSTREL_DISCOVERED_TEST_LISTS)
  if(NOT EXISTS "${test_list}")
    continue()
  endif()
  file(STRINGS "${test_list}" added REGEX "^add_test\\(\\[=+\\[KernelSet/")
  foreach(line IN LISTS added)
    if(line MATCHES "^add_test\\(\\[=+\\[(KernelSet/[^]]*/([A-Za-z0-9_]+))\\]")
      string(TOLOWER "${CMAKE_MATCH_2}" set_name)
      set_tests_properties("${CMAKE_MATCH_1}" PROPERTIES LABELS "kernels;kernels.${set_name}")
    endif()
  endforeach()
endforeach()
