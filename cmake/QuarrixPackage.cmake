# The install package: a ZIP of the 32-bit Windows build laid out as the
# host's own folders, to be unpacked into the host's main folder.
#
#   Modules/collision.dll                  the collision module, as built
#   Modules/Plugin/Quarrix-core.dll        the core in the host's own binary
#                                          interface (hostabi/, clang and
#                                          lld-link), or the one built against
#                                          a real SDK (QUARRIX_REAL_SDK_DIR);
#                                          never the MinGW core, which links
#                                          our host stand-in
#   Doc/Quarrix/                           README, changes, installing, add-on kit reference
#   Orbitersdk/include/quarrix/            the add-on kit's public header
#   Orbitersdk/samples/QuarrixTerrainProbe/
#                                          the kit's sample add-on, built in the
#                                          host's own binary interface, its
#                                          settings, its main source and the
#                                          kit's README: an example to copy to
#                                          Modules/Plugin, not installed there
#   Quarrix/samples/relivex/               the sample terrain provider and its
#                                          settings: never in Modules/, where
#                                          it would replace a user's own
#                                          modules\relivex.dll
#   Quarrix/samples/dem/                   the DEM terrain provider and its
#                                          settings, likewise never in Modules/
#
# Make it with `cpack` in the build folder (or `cmake --build . --target package`).
# The 64-bit build (host-abi-x64) makes none: its core is not shipped.
if(NOT WIN32 OR CMAKE_SIZEOF_VOID_P EQUAL 8)
    return()
endif()

install(FILES $<TARGET_FILE:collision> DESTINATION Modules COMPONENT quarrix)
if(QUARRIX_REAL_SDK_DIR)
    install(FILES $<TARGET_FILE:Quarrix-core> DESTINATION Modules/Plugin COMPONENT quarrix)
else()
    install(FILES ${QX_HOSTABI_CORE} DESTINATION Modules/Plugin COMPONENT quarrix)
endif()

install(FILES README.md CHANGELOG.md docs/install.md DESTINATION Doc/Quarrix COMPONENT quarrix)
install(FILES addon-kit/docs/reference.md DESTINATION Doc/Quarrix/addon-kit COMPONENT quarrix)
install(DIRECTORY addon-kit/include/quarrix DESTINATION Orbitersdk/include COMPONENT quarrix
    FILES_MATCHING PATTERN "*.h")

install(FILES ${QX_HOSTABI_SAMPLE}
              addon-kit/sample/QuarrixTerrainProbe.cfg
              addon-kit/sample/probe_plugin.cpp
              addon-kit/README.md
        DESTINATION Orbitersdk/samples/QuarrixTerrainProbe COMPONENT quarrix)

install(FILES $<TARGET_FILE:relivex_sample>
              providers/sample/relivex.cfg
              providers/sample/README.md
        DESTINATION Quarrix/samples/relivex COMPONENT quarrix)
install(FILES $<TARGET_FILE:relivex_dem>
              providers/dem/relivex.cfg
              providers/dem/README.md
        DESTINATION Quarrix/samples/dem COMPONENT quarrix)
install(FILES docs/terrain-pack.md DESTINATION Doc/Quarrix COMPONENT quarrix)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Quarrix)
set(CPACK_PACKAGE_VENDOR "Quarrix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Terrain contact for the Orbiter space-flight simulator")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "Quarrix-${PROJECT_VERSION}-win32")
# Unpacked straight into the host's folder: no folder of its own at the top.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
