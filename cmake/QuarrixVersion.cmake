# The version of the build, from project(): a generated header for the tools
# (quarrix_version) and a version resource for each DLL on Windows.
set(QX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/templates/version.h.in ${QX_GENERATED_DIR}/quarrix/version.h @ONLY)

# #include "quarrix/version.h": QUARRIX_VERSION "0.1.0" and its parts.
add_library(quarrix_version INTERFACE)
target_include_directories(quarrix_version INTERFACE ${QX_GENERATED_DIR})

if(WIN32 AND NOT MSVC)
    enable_language(RC)
endif()

# qx_version_resource(<target> <description>)
# On Windows, gives the DLL a version resource: file and product version,
# description, product name, original file name.
function(qx_version_resource target description)
    if(NOT WIN32)
        return()
    endif()
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    set(QX_RC_DESCRIPTION "${description}")
    set(QX_RC_FILE_NAME "${name}.dll")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
