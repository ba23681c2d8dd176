# Makes the install package with CPack and checks what is in it: the files a
# host needs in the host's folders, the sample provider only under
# Quarrix/samples, nothing of the host stand-in or the tests, and the modules
# exactly as built: the collision module, and the core module of the host's
# own binary interface (CORE), not the one that links the host stand-in.
#
# cmake -DBUILD_DIR=... -DCPACK=... -DCOLLISION=<built collision.dll> -DCORE=<built host-ABI Quarrix-core.dll>
#       -DSAMPLE=<built relivex.dll> -DDEM=<built DEM relivex.dll>
#       -DPROBE=<built host-ABI QuarrixTerrainProbe.dll> -DWORK=<scratch folder>
#       -P package_contents.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CPACK} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed (${rc}):\n${out}\n${err}")
endif()
file(GLOB zips ${WORK}/*.zip)
list(LENGTH zips count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one ZIP in ${WORK}, found: ${zips}")
endif()
list(GET zips 0 zip)
get_filename_component(zipName ${zip} NAME)
if(NOT zipName MATCHES "^Quarrix-[0-9.]+-win32\\.zip$")
    message(FATAL_ERROR "unexpected package name ${zipName}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot list ${zip}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "^$")
list(FILTER entries EXCLUDE REGEX "/$")   # folders
message(STATUS "${zipName}:\n  ${listing}")

set(required
    Modules/collision.dll
    Doc/Quarrix/README.md
    Doc/Quarrix/CHANGELOG.md
    Doc/Quarrix/install.md
    Quarrix/samples/relivex/relivex.dll
    Quarrix/samples/relivex/relivex.cfg
    Quarrix/samples/relivex/README.md
    Quarrix/samples/dem/relivex.dll
    Quarrix/samples/dem/relivex.cfg
    Quarrix/samples/dem/README.md
    Doc/Quarrix/terrain-pack.md
    Orbitersdk/include/quarrix/terrain_api.h
    Doc/Quarrix/addon-kit/reference.md
    Modules/Plugin/Quarrix-core.dll
    Orbitersdk/samples/QuarrixTerrainProbe/QuarrixTerrainProbe.dll
    Orbitersdk/samples/QuarrixTerrainProbe/QuarrixTerrainProbe.cfg
    Orbitersdk/samples/QuarrixTerrainProbe/probe_plugin.cpp
    Orbitersdk/samples/QuarrixTerrainProbe/README.md)
foreach(f ${required})
    if(NOT f IN_LIST entries)
        message(FATAL_ERROR "${zipName} lacks ${f}")
    endif()
endforeach()

foreach(e ${entries})
    string(TOLOWER "${e}" lower)
    # The host matches file names without regard to case.
    if(lower MATCHES "^modules/plugin/quarrixterrainprobe")
        message(FATAL_ERROR "${e}: the sample add-on is an example, not installed as a plug-in")
    endif()
    if(lower STREQUAL "modules/relivex.dll" OR lower STREQUAL "modules/relivex.cfg")
        message(FATAL_ERROR "${e} would replace a user's own terrain provider")
    endif()
    if(lower MATCHES "orbiter_host|test|\\.exe$|\\.a$|\\.lib$")
        message(FATAL_ERROR "${e} does not belong in the package")
    endif()
    if(NOT e MATCHES "^(Modules|Doc/Quarrix|Orbitersdk/include/quarrix|Orbitersdk/samples/QuarrixTerrainProbe|Quarrix/samples)/")
        message(FATAL_ERROR "${e} lies outside the host's folders the package fills")
    endif()
endforeach()

# The modules in the package are the ones built.
file(MAKE_DIRECTORY ${WORK}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${zip}")
endif()
set(built_pairs "Modules/collision.dll|${COLLISION}" "Modules/Plugin/Quarrix-core.dll|${CORE}" "Quarrix/samples/relivex/relivex.dll|${SAMPLE}"
    "Quarrix/samples/dem/relivex.dll|${DEM}" "Orbitersdk/samples/QuarrixTerrainProbe/QuarrixTerrainProbe.dll|${PROBE}")
foreach(pair ${built_pairs})
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 inZip)
    list(GET pair 1 built)
    file(SHA256 ${WORK}/unpacked/${inZip} a)
    file(SHA256 ${built} b)
    if(NOT a STREQUAL b)
        message(FATAL_ERROR "${inZip} in the package differs from ${built}")
    endif()
endforeach()
message(STATUS "package contents as expected")
