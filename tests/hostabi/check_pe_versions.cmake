# Reads the PE header of each file (FILES) and checks the Windows versions
# it asks for: the operating system and subsystem version must both be
# VERSION (major.minor). The older hosts run on Windows XP (5.1), whose
# loader refuses a module that asks for a later one.
#
# With EXPECT_PROBLEM the check must fail, naming that text: the test of the
# check itself.
#
#   cmake -DFILES=a;b -DREADOBJ=... -DVERSION=5.1 [-DEXPECT_PROBLEM=text] -P check_pe_versions.cmake
foreach(v FILES READOBJ VERSION)
    if(NOT DEFINED ${v})
        message(FATAL_ERROR "check_pe_versions: ${v} not given")
    endif()
endforeach()

set(problems)
foreach(file IN LISTS FILES)
    execute_process(COMMAND ${READOBJ} --file-headers ${file} OUTPUT_VARIABLE header RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        list(APPEND problems "${file}: cannot read its header")
        continue()
    endif()
    foreach(field OperatingSystem Subsystem)
        string(REPLACE "OperatingSystem" "operating system" what "${field}")
        string(TOLOWER "${what}" what)
        if(header MATCHES "Major${field}Version: ([0-9]+)\n *Minor${field}Version: ([0-9]+)")
            set(got "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
            if(NOT got VERSION_EQUAL VERSION)
                list(APPEND problems "${file}: ${what} version ${got}, not ${VERSION}")
            endif()
        else()
            list(APPEND problems "${file}: no ${what} version in its header")
        endif()
    endforeach()
endforeach()
list(LENGTH FILES count)
if(count EQUAL 0)
    list(APPEND problems "no files given")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/check_report.cmake)
qx_check_report("${problems}" "Windows versions" "operating system and subsystem version ${VERSION}: ${FILES}")
