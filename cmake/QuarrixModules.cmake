# Helpers that lay out the staged tree as the host expects it:
#   stage/                      host working directory: programs, host stand-in
#   stage/modules/              collision.dll (and relivex.dll when a provider is staged)
#   stage/modules/plugin/       Quarrix-core.dll and other plug-ins
#   stage/providers/<name>/     terrain-height providers to copy into a test tree

set(QX_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${QX_STAGE_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${QX_STAGE_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# Modules link with every symbol resolved, on every target. A Windows DLL
# does by its nature; an ELF shared library would leave what it does not
# link to the loader, so that a module calling the host directly (the
# collision module past its table) would link here and fail only on the host.
# -z defs stops that, where the build's flags let a whole library link with
# it: a sanitizer runtime that clang leaves to the program does not.
set(QX_MODULE_LINK_OPTIONS "")
if(NOT WIN32 AND NOT APPLE)
    set(qx_link_check_flags
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
        "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
        "-DCMAKE_SHARED_LINKER_FLAGS=${CMAKE_SHARED_LINKER_FLAGS}"
        -DQX_OPTION=-Wl,-z,defs)
    try_compile(qx_whole_links ${CMAKE_BINARY_DIR}/link-check ${CMAKE_CURRENT_LIST_DIR}/link-check qx_link_check whole
        CMAKE_FLAGS ${qx_link_check_flags} OUTPUT_VARIABLE qx_link_check_out)
    if(qx_whole_links)
        try_compile(qx_reaching_links ${CMAKE_BINARY_DIR}/link-check ${CMAKE_CURRENT_LIST_DIR}/link-check qx_link_check
            reaching CMAKE_FLAGS ${qx_link_check_flags} OUTPUT_VARIABLE qx_link_check_out)
        if(qx_reaching_links)
            message(FATAL_ERROR "-Wl,-z,defs lets a library with an undefined symbol link: modules here could "
                "call the host past their table unseen.\n${qx_link_check_out}")
        endif()
        set(QX_MODULE_LINK_OPTIONS -Wl,-z,defs)
    else()
        message(STATUS "Modules link without -z defs: with these flags a whole library does not link with it")
    endif()
endif()

# qx_module(<target> <stage subdir> <file name without .dll>)
# A loadable module: named <name>.dll on every target, no "lib" prefix and no
# SONAME (two providers of the same file name in different folders must load
# as two libraries), placed in the staged tree, every symbol resolved when it
# links (QX_MODULE_LINK_OPTIONS).
function(qx_module target subdir name)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${name}
        SUFFIX ".dll"
        NO_SONAME ON
        LIBRARY_OUTPUT_DIRECTORY ${QX_STAGE_DIR}/${subdir}
        RUNTIME_OUTPUT_DIRECTORY ${QX_STAGE_DIR}/${subdir}
        # Modules of one name (providers, stand-ins) each get their own
        # Windows import library instead of all writing lib/<name>.dll.a.
        ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/${target})
    target_link_options(${target} PRIVATE ${QX_MODULE_LINK_OPTIONS})
endfunction()

# qx_def_exports(<target> <file.def>)
# On Windows, export the undecorated names listed in a .def file (on 64-bit
# Windows, which decorates nothing, a copy without the argument bytes).
function(qx_def_exports target deffile)
    if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
        # 64-bit Windows has one calling convention and decorates nothing:
        # "initint = initint@4" is plain "initint" there.
        file(READ ${deffile} text)
        string(REGEX REPLACE "([A-Za-z_][A-Za-z0-9_]*) = [A-Za-z_][A-Za-z0-9_]*@[0-9]+" "\\1" text "${text}")
        string(REGEX REPLACE "@[0-9]+([ \t\r\n])" "\\1" text "${text}")
        get_filename_component(name ${deffile} NAME)
        set(x64def ${CMAKE_CURRENT_BINARY_DIR}/x64-def/${target}/${name})
        file(WRITE ${x64def}.new "${text}")
        configure_file(${x64def}.new ${x64def} COPYONLY)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${deffile})
        target_sources(${target} PRIVATE ${x64def})
    elseif(WIN32)
        target_sources(${target} PRIVATE ${deffile})
    endif()
endfunction()

# qx_add_subdirectories(<dir>...)
# Adds each folder of the build; one without its CMakeLists.txt stops the
# configure step, so no part of the build or of the tests is left out unseen.
function(qx_add_subdirectories)
    foreach(dir IN LISTS ARGN)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt is missing")
        endif()
        add_subdirectory(${dir})
    endforeach()
endfunction()

# qx_require_files(<file>...)
# Stops the configure step when a listed source file is not there: a test
# renamed or removed must be taken off its list, not silently skipped.
function(qx_require_files)
    foreach(file IN LISTS ARGN)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${file} is missing: take it off its list in "
                "${CMAKE_CURRENT_LIST_FILE} or put it back")
        endif()
    endforeach()
endfunction()

# qx_wine_test(<test>...)
# Tests of the Windows build run under Wine in the build's own prefix, made
# and started by the wine_prefix set-up test before them.
function(qx_wine_test)
    if(CMAKE_CROSSCOMPILING)
        set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine_prefix)
    endif()
endfunction()

# The exit code of a whole GoogleTest program run whose tests were skipped
# (tests/support/gtest_skip_main.h).
set(QX_SKIPPED_EXIT 77)

# qx_gtest_whole(<target>) / qx_skip_exit(<test>...)
# A GoogleTest program that CTest runs whole links the main that ends a run
# with skipped tests with QX_SKIPPED_EXIT; its CTest tests count that exit
# as skipped, on every target alike.
function(qx_gtest_whole target)
    target_link_libraries(${target} PRIVATE GTest::gtest quarrix_gtest_skip_main)
endfunction()
function(qx_skip_exit)
    set_tests_properties(${ARGN} PROPERTIES SKIP_RETURN_CODE ${QX_SKIPPED_EXIT})
endfunction()

# qx_add_gtest(<target>)
# Registers a GoogleTest program with CTest, run from the staged tree. Natively
# each test case is its own CTest test (GoogleTest's own skip mark makes it
# skipped); under Wine one run per program keeps start-up costs down, and a
# run with skipped tests is skipped.
include(GoogleTest)
function(qx_add_gtest target)
    if(CMAKE_CROSSCOMPILING)
        qx_gtest_whole(${target})
        add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${QX_STAGE_DIR})
        qx_skip_exit(${target})
        qx_wine_test(${target})
    else()
        target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
        gtest_discover_tests(${target} WORKING_DIRECTORY ${QX_STAGE_DIR}
            DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
