# The names the 64-bit core's objects ask of orbiter.exe: every decorated
# C++ name they refer to and none of them defines (the host's functions and
# VESSEL's members; not those the system's libraries give, SYSTEM_DEFS),
# written as the .def of orbiter.exe's import library.
# The import check then holds each to a 32-bit host export of the same
# signature, so a name the host lacks still fails.
#
#   cmake -DNM=llvm-nm -DOBJECTS=a.obj;b.obj [-DSYSTEM_DEFS=a.def;b.def] -DOUT=orbiter-x64.def
#         -P host_imports_x64.cmake
foreach(v NM OBJECTS OUT)
    if(NOT DEFINED ${v})
        message(FATAL_ERROR "host_imports_x64: ${v} not given")
    endif()
endforeach()

function(symbols option outvar)
    execute_process(COMMAND ${NM} ${option} --just-symbol-name ${OBJECTS}
        OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "host_imports_x64: ${NM} failed: ${err}")
    endif()
    string(REPLACE "\n" ";" lines "${text}")
    set(names)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^__imp_" "" name "${line}")
        if(name MATCHES "^\\?")
            list(APPEND names "${name}")
        endif()
    endforeach()
    set(${outvar} ${names} PARENT_SCOPE)
endfunction()

symbols(--undefined-only asked)
symbols(--defined-only defined)
foreach(def IN LISTS SYSTEM_DEFS)
    file(STRINGS ${def} lines)
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]+([^ \t;]+)")
            list(APPEND defined "${CMAKE_MATCH_1}")
        endif()
    endforeach()
endforeach()
if(defined)
    list(REMOVE_ITEM asked ${defined})
endif()
list(REMOVE_DUPLICATES asked)
list(SORT asked)
set(def "LIBRARY orbiter.exe\nEXPORTS\n")
foreach(name IN LISTS asked)
    string(APPEND def "    ${name}\n")
endforeach()
file(WRITE ${OUT} "${def}")
