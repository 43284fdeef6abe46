# Installs the two libraries, their headers and a CMake package that gives
# OstrelMath::OstrelMath (carrying OstrelMath::OstrelKernel and the include
# directory, and no compile option), plus a pkg-config file. Shared libraries
# carry the major version in their SONAME (libOstrelMath.so.1) and the full
# version in their file name; Debug builds add the postfix d
# (libOstrelMathd.so.1, OstrelMathd.pc) so that they install next to a
# release build.
include(CMakePackageConfigHelpers)

# An installed libOstrelMath finds the kernel library next to it, wherever the
# prefix was moved to.
set_target_properties(OstrelMath PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS OstrelKernel OstrelMath
  EXPORT OstrelMathTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/OstrelMath DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The stand-in's headers without its test seam, which only the in-tree tests
# use (from the source tree).
install(DIRECTORY kernel/include/OstrelKernel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  PATTERN TestSeam.h EXCLUDE)

set(OSTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OstrelMath)
install(EXPORT OstrelMathTargets NAMESPACE OstrelMath:: DESTINATION ${OSTREL_CMAKE_DIR})
configure_package_config_file(cmake/OstrelMathConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/OstrelMathConfig.cmake
  INSTALL_DESTINATION ${OSTREL_CMAKE_DIR})
# 1.x accepts any request for 1.y; a request for another major version fails.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OstrelMathConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OstrelMathConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/OstrelMathConfigVersion.cmake
  DESTINATION ${OSTREL_CMAKE_DIR})

# pkg-config: the prefix is found from the file's own place, so the package
# works under any --prefix given at install time.
set(OSTREL_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(OSTREL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(OSTREL_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(OSTREL_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH OSTREL_PC_UP "/prefix/${OSTREL_PC_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" OSTREL_PC_UP "${OSTREL_PC_UP}")
  set(OSTREL_PC_PREFIX "\${pcfiledir}/${OSTREL_PC_UP}")
  set(OSTREL_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(OSTREL_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# The library names carry the Debug postfix, and so does the file's own name.
set(OSTREL_PC_NAME OstrelMath)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(OSTREL_PC_NAME OstrelMathd)
endif()
# On Windows a static build's users say so to the export macros.
set(OSTREL_PC_DEFINITIONS "")
if(WIN32 AND OSTREL_LIBRARY_TYPE STREQUAL "STATIC")
  set(OSTREL_PC_DEFINITIONS " -DOSTREL_MATH_STATIC -DOSTREL_KERNEL_STATIC")
endif()
configure_file(cmake/OstrelMath.pc.in ${CMAKE_CURRENT_BINARY_DIR}/OstrelMath.pc.gen @ONLY)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${OSTREL_PC_NAME}.pc
  INPUT ${CMAKE_CURRENT_BINARY_DIR}/OstrelMath.pc.gen)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${OSTREL_PC_NAME}.pc DESTINATION ${OSTREL_PC_DIR})
