# cmake --install puts xfhost, the module, the host library and its headers under the prefix,
# with a package file so that another program can find_package the host and the module.
# The engine, the scene layer, the glTF export and the picture are static parts of the programs
# and install no headers. hostapi/ is the SDK, what a plug-in module sees of its host; host/
# holds the host library's own headers (module loader, scene files, drawing recorder), which a
# host program that loads the module needs too.
include(CMakePackageConfigHelpers)

set(XF_PACKAGE AffineTransformControllers)
set(XF_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/${XF_PACKAGE})

install(TARGETS hostapi xfhostcore EXPORT ${XF_PACKAGE}Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/hostapi/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/hostapi
  FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/host
  FILES_MATCHING PATTERN "*.h")
install(TARGETS transform_controllers LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS xfhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT ${XF_PACKAGE}Targets NAMESPACE xf:: DESTINATION ${XF_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PackageConfig.cmake.in
  ${CMAKE_BINARY_DIR}/${XF_PACKAGE}Config.cmake
  INSTALL_DESTINATION ${XF_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/${XF_PACKAGE}ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/${XF_PACKAGE}Config.cmake
  ${CMAKE_BINARY_DIR}/${XF_PACKAGE}ConfigVersion.cmake DESTINATION ${XF_PACKAGE_DIR})

# The Blender add-on, where Debian's Blender looks for add-ons when the prefix is /usr (under any
# other prefix, Blender's Preferences > File Paths > Scripts set to <prefix>/share/blender/scripts
# lead it there). It imports the xfcontrollers extension that python/ installs among Python's
# packages.
if(XF_PYTHON)
  set(XF_BLENDER_ADDON_DIR ${CMAKE_INSTALL_DATADIR}/blender/scripts/addons CACHE STRING
    "Where cmake --install puts the Blender add-on, relative to the prefix")
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/blender/affine_controllers
    DESTINATION ${XF_BLENDER_ADDON_DIR} PATTERN __pycache__ EXCLUDE PATTERN native EXCLUDE)
endif()
