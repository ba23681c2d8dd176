# Checks a list of the host's decorated export names (EXPORTS, the .tsv)
# for names that <windows.h> renames. The host's SDK headers include it, and
# the host is built without UNICODE, so a function or class whose name is one
# of its A/W macros (GetClassName, GetObject, DrawText, ...) is exported
# under the macro's A name: a list that holds the plain name holds one the
# host lacks, and a module built from it refuses to load there.
#
# Which names those are is asked of the MinGW compiler's own headers (CXX):
# every function, method and class name of the list is run through their
# preprocessor, with and without UNICODE; a name that comes out as nameA
# and as nameW is one of their A/W macros. Each is reported with the name the
# host has for it.
#
# With EXPECT_RENAMED the check must report exactly those names: the test of
# the check itself.
#
#   cmake -DEXPORTS=... -DCXX=... -DWORK=<folder> [-DEXPECT_RENAMED=a;b] -P check_aw_names.cmake
foreach(v EXPORTS CXX WORK)
    if(NOT DEFINED ${v})
        message(FATAL_ERROR "check_aw_names: ${v} not given")
    endif()
endforeach()

# The names of each decorated name: the function's (after the code of a
# special member such as a constructor, ??0) and its scopes', up to "@@".
file(STRINGS ${EXPORTS} export_lines)
set(names)
foreach(line IN LISTS export_lines)
    string(REGEX REPLACE "\t.*" "" decorated "${line}")
    string(REGEX REPLACE "^\\?(\\?_?.)?" "" rest "${decorated}")
    while(rest MATCHES "^([A-Za-z_][A-Za-z0-9_]*)@(.*)$")
        list(APPEND names "${CMAKE_MATCH_1}")
        set(rest "${CMAKE_MATCH_2}")
        if(rest MATCHES "^@")
            break()
        endif()
    endwhile()
endforeach()
list(REMOVE_DUPLICATES names)
list(LENGTH names count)
if(count EQUAL 0)
    message(FATAL_ERROR "no names read from ${EXPORTS}")
endif()

# The probe: the host's headers' <windows.h> (and <commctrl.h>, which they
# include too), then each name quoted and bare. MessageBox first, as a
# known one: a compiler that does not rename it has not read the headers.
file(MAKE_DIRECTORY ${WORK})
set(probe "#include <windows.h>\n#include <commctrl.h>\nqx_names_follow\n\"qx_known\" MessageBox\n")
foreach(n IN LISTS names)
    string(APPEND probe "\"${n}\" ${n}\n")
endforeach()
file(WRITE ${WORK}/aw_probe.cpp "${probe}")

# expand(<out var> [definitions...]): "name expansion" pairs as the
# preprocessor gives them.
function(expand outvar)
    execute_process(COMMAND ${CXX} -E -P -x c++ ${ARGN} ${WORK}/aw_probe.cpp
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${CXX} cannot preprocess <windows.h>:\n${err}")
    endif()
    string(FIND "${out}" "qx_names_follow" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${CXX}: the probe's names are missing from its output")
    endif()
    string(SUBSTRING "${out}" ${at} -1 out)
    string(REGEX MATCHALL "\"[A-Za-z_][A-Za-z0-9_]*\" [A-Za-z_][A-Za-z0-9_]*" pairs "${out}")
    set(${outvar} "${pairs}" PARENT_SCOPE)
endfunction()
expand(plain)
expand(wide -DUNICODE -D_UNICODE)

# renamed_to(<out var> <suffix> <pairs>): the names that come out with the suffix.
function(renamed_to outvar suffix pairs)
    set(found)
    foreach(pair IN LISTS pairs)
        string(REGEX REPLACE "^\"([A-Za-z0-9_]+)\" .*" "\\1" name "${pair}")
        string(REGEX REPLACE "^[^ ]* " "" expansion "${pair}")
        if(expansion STREQUAL "${name}${suffix}")
            list(APPEND found "${name}")
        endif()
    endforeach()
    set(${outvar} "${found}" PARENT_SCOPE)
endfunction()
renamed_to(renamed_a A "${plain}")
renamed_to(renamed_w W "${wide}")
set(renamed)
foreach(n IN LISTS renamed_a)
    list(FIND renamed_w "${n}" found)
    if(NOT found EQUAL -1)
        list(APPEND renamed "${n}")
    endif()
endforeach()
list(FIND plain "\"qx_known\" MessageBoxA" known_a)
list(FIND wide "\"qx_known\" MessageBoxW" known_w)
if(known_a EQUAL -1 OR known_w EQUAL -1)
    message(FATAL_ERROR "${CXX}: <windows.h> does not rename MessageBox; its A/W names cannot be read there")
endif()

set(problems)
foreach(n IN LISTS renamed)
    list(APPEND problems "${n}: <windows.h> renames it ${n}A, the name the host exports")
endforeach()

if(DEFINED EXPECT_RENAMED)
    set(want ${EXPECT_RENAMED})
    list(SORT want)
    set(got ${renamed})
    list(SORT got)
    if(NOT got STREQUAL want)
        message(FATAL_ERROR "the check reported ${got}, not ${want}")
    endif()
    message(STATUS "the check reported, as it should: ${problems}")
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/check_report.cmake)
qx_check_report("${problems}" "${EXPORTS}" "${EXPORTS}: none of its ${count} names is one <windows.h> renames")
