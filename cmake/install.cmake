# What `cmake --install` puts where: the public headers, the shared library,
# the engine simulator, and what an application's build finds them by (the
# CMake package VarnoLyraClient and the pkg-config file varno-lyra-client).
# Tests, benchmarks, examples, the fuzzing target and the static helper
# libraries stay in the build tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Before 1.0 a minor release may change the interface, so the soname and the
# package's compatibility follow major.minor; from 1.0 on, the major alone.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(LYRA_ABI_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  set(LYRA_PACKAGE_COMPATIBILITY SameMinorVersion)
else()
  set(LYRA_ABI_VERSION ${PROJECT_VERSION_MAJOR})
  set(LYRA_PACKAGE_COMPATIBILITY SameMajorVersion)
endif()
set_target_properties(lyra_client PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${LYRA_ABI_VERSION})

set(LYRA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VarnoLyraClient)

install(TARGETS lyra_client EXPORT VarnoLyraClientTargets INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/lyra TYPE INCLUDE)
install(TARGETS lyra-engine-sim)

install(EXPORT VarnoLyraClientTargets NAMESPACE Varno:: DESTINATION ${LYRA_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VarnoLyraClientConfigVersion.cmake
                                 COMPATIBILITY ${LYRA_PACKAGE_COMPATIBILITY})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/VarnoLyraClientConfig.cmake
              ${PROJECT_BINARY_DIR}/VarnoLyraClientConfigVersion.cmake
        DESTINATION ${LYRA_PACKAGE_DIR})

# The pkg-config file finds the prefix from where it lies, so an installed
# tree still works once moved; an absolute library directory is taken as is.
set(LYRA_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(LYRA_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(LYRA_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
else()
  string(REGEX REPLACE "[^/]+" ".." LYRA_PC_TO_PREFIX ${LYRA_PC_DIR})
  set(LYRA_PC_PREFIX "\${pcfiledir}/${LYRA_PC_TO_PREFIX}")
  set(LYRA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(LYRA_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
else()
  set(LYRA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/varno-lyra-client.pc.in ${PROJECT_BINARY_DIR}/varno-lyra-client.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/varno-lyra-client.pc DESTINATION ${LYRA_PC_DIR})
