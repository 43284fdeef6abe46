# Installs the two libraries, their headers and a CMake package that gives
# OstrelMath::OstrelMath (carrying OstrelMath::OstrelKernel).
include(CMakePackageConfigHelpers)

install(TARGETS OstrelKernel OstrelMath
  EXPORT OstrelMathTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/OstrelMath DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY kernel/include/OstrelKernel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(OSTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OstrelMath)
install(EXPORT OstrelMathTargets NAMESPACE OstrelMath:: DESTINATION ${OSTREL_CMAKE_DIR})
configure_package_config_file(cmake/OstrelMathConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/OstrelMathConfig.cmake
  INSTALL_DESTINATION ${OSTREL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OstrelMathConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OstrelMathConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/OstrelMathConfigVersion.cmake
  DESTINATION ${OSTREL_CMAKE_DIR})

configure_file(cmake/OstrelMath.pc.in ${CMAKE_CURRENT_BINARY_DIR}/OstrelMath.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OstrelMath.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
