# Reads the import and export tables of a DLL built in the host's binary
# interface and checks them against the host:
#   - every name imported from orbiter.exe is one of the host's exports
#     (EXPORTS, the .tsv of decorated names); an unknown one is reported with
#     its decoded signature (llvm-undname), as the host's loader would refuse
#     the module for it;
#   - the DLLs imported from are orbiter.exe and the system's own (ALLOWED);
#   - with PLAIN_EXPORTS, the module exports exactly those plain names;
#   - with HOST_EXPORTS, every name it exports is one of the host's (the
#     test host orbiter.exe exports nothing the host lacks), and it exports
#     some;
#   - with SIGNATURES (the 64-bit core, whose host has no list here), each
#     name from orbiter.exe is held instead to a host export of the same
#     decoded signature, pointer width and calling convention aside (the
#     64-bit build has one convention, and marks its pointers __ptr64);
#   - with LATER_ONLY, it imports none of those names (calls only the later
#     hosts have, which it must look up at run time: the older hosts'
#     loader would refuse a module importing them);
#   - with MIN_ORBITER, it imports at least that many names from orbiter.exe,
#     so that a table the check cannot read (or a module that no longer asks
#     the host for anything) does not pass as one without unknown names;
#   - with REQUIRED, it imports each dll:name given (the system calls it
#     must make through the host's own libraries, its drawing with GDI).
# With EXPECT_PROBLEM the check must fail, naming that text (an unknown
# name's decoded signature, say): the test of the check itself.
#
#   cmake -DDLL=... -DEXPORTS=... -DREADOBJ=... -DUNDNAME=... -DALLOWED=a;b
#         [-DPLAIN_EXPORTS=a;b] [-DHOST_EXPORTS=ON] [-DMIN_ORBITER=n] [-DREQUIRED=dll:name;...] [-DLATER_ONLY=a;b]
#         [-DSIGNATURES=ON]
#         [-DEXPECT_PROBLEM=text] -P check_imports.cmake
foreach(v DLL EXPORTS READOBJ UNDNAME ALLOWED)
    if(NOT DEFINED ${v})
        message(FATAL_ERROR "check_imports: ${v} not given")
    endif()
endforeach()

execute_process(COMMAND ${READOBJ} --coff-imports ${DLL} OUTPUT_VARIABLE imports RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read the import table of ${DLL}")
endif()
file(STRINGS ${EXPORTS} export_lines)
set(host_names)
set(host_signatures)
# A signature as both builds' decoded names compare.
function(plain_signature text outvar)
    string(REPLACE " __ptr64" "" text "${text}")
    string(REGEX REPLACE "__(thiscall|stdcall|cdecl)" "__cdecl" text "${text}")
    set(${outvar} "${text}" PARENT_SCOPE)
endfunction()
foreach(line IN LISTS export_lines)
    string(REGEX REPLACE "\t.*" "" name "${line}")
    list(APPEND host_names "${name}")
    if(SIGNATURES)
        string(REGEX REPLACE "^[^\t]*\t" "" decoded "${line}")
        plain_signature("${decoded}" decoded)
        list(APPEND host_signatures "${decoded}")
    endif()
endforeach()

# Whether the host exports a name (found: -1 when not), and the name
# decoded where that was needed to know, or to say why not.
function(host_export name foundvar decodedvar)
    set(decoded "")
    if(SIGNATURES)
        execute_process(COMMAND ${UNDNAME} "${name}" OUTPUT_VARIABLE decoded OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE ".*\n" "" decoded "${decoded}")
        plain_signature("${decoded}" plain)
        list(FIND host_signatures "${plain}" found)
    else()
        list(FIND host_names "${name}" found)
        if(found EQUAL -1)
            execute_process(COMMAND ${UNDNAME} "${name}" OUTPUT_VARIABLE decoded OUTPUT_STRIP_TRAILING_WHITESPACE)
            string(REGEX REPLACE ".*\n" "" decoded "${decoded}")
        endif()
    endif()
    set(${foundvar} ${found} PARENT_SCOPE)
    set(${decodedvar} "${decoded}" PARENT_SCOPE)
endfunction()

set(problems)
set(dll "")
set(orbiter_count 0)
set(imported)
string(REPLACE "\n" ";" lines "${imports}")
foreach(line IN LISTS lines)
    if(line MATCHES "^  Name: (.+)$")
        set(dll "${CMAKE_MATCH_1}")
        string(TOLOWER "${dll}" lower)
        list(FIND ALLOWED "${lower}" allowed)
        if(allowed EQUAL -1)
            list(APPEND problems "imports from ${dll}, which the host does not have for it")
        endif()
    elseif(line MATCHES "^  Symbol: (.+) \\([0-9]+\\)$")
        set(symbol "${CMAKE_MATCH_1}")
        string(TOLOWER "${dll}" lower)
        list(APPEND imported "${lower}:${symbol}")
        if(lower STREQUAL "orbiter.exe")
            math(EXPR orbiter_count "${orbiter_count} + 1")
            if(DEFINED LATER_ONLY)
                list(FIND LATER_ONLY "${symbol}" later)
                if(NOT later EQUAL -1)
                    list(APPEND problems "imports ${symbol}, which only the later hosts have")
                endif()
            endif()
            host_export("${symbol}" found decoded)
            if(found EQUAL -1)
                list(APPEND problems "orbiter.exe does not export ${symbol}: ${decoded}")
            endif()
        endif()
    endif()
endforeach()

if(DEFINED MIN_ORBITER AND orbiter_count LESS MIN_ORBITER)
    list(APPEND problems "imports ${orbiter_count} names from orbiter.exe, fewer than ${MIN_ORBITER}")
endif()

foreach(want IN LISTS REQUIRED)
    string(TOLOWER "${want}" want_lower)
    string(REGEX REPLACE ":.*" "" want_dll "${want_lower}")
    string(REGEX REPLACE "^[^:]*:" "" want_name "${want}")
    list(FIND imported "${want_dll}:${want_name}" found)
    if(found EQUAL -1)
        list(APPEND problems "does not import ${want_name} from ${want_dll}")
    endif()
endforeach()

if(DEFINED PLAIN_EXPORTS)
    execute_process(COMMAND ${READOBJ} --coff-exports ${DLL} OUTPUT_VARIABLE exports)
    string(REGEX MATCHALL "Name: [^\n]+" named "${exports}")
    set(got)
    foreach(n IN LISTS named)
        string(REGEX REPLACE "^Name: " "" n "${n}")
        list(APPEND got "${n}")
    endforeach()
    list(SORT got)
    set(want ${PLAIN_EXPORTS})
    list(SORT want)
    if(NOT got STREQUAL want)
        list(APPEND problems "exports ${got}, not ${want}")
    endif()
endif()

if(HOST_EXPORTS)
    execute_process(COMMAND ${READOBJ} --coff-exports ${DLL} OUTPUT_VARIABLE exports)
    string(REGEX MATCHALL "Name: [^\n]+" named "${exports}")
    if(NOT named)
        list(APPEND problems "exports nothing")
    endif()
    foreach(n IN LISTS named)
        string(REGEX REPLACE "^Name: " "" n "${n}")
        host_export("${n}" found decoded)
        if(found EQUAL -1)
            list(APPEND problems "exports ${n}, which the host does not: ${decoded}")
        endif()
    endforeach()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/check_report.cmake)
qx_check_report("${problems}" "${DLL}" "${DLL}: ${orbiter_count} names from orbiter.exe, every one a host export")
