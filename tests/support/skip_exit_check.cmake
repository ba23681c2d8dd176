# Runs the skip probe whole, as CTest runs a GoogleTest program of the
# Windows build, once per mix of results, and checks the exit code of each:
# skipped tests must end as skipped, never as passed, and a failure as a
# failure whatever was skipped beside it.
#   cmake -DPROBE=<program> [-DEMULATOR=<runner>] -DSKIPPED=<code> [-DTHREADS=ON] -P skip_exit_check.cmake
set(cases
    "Probe.Passes" 0
    "Probe.Skips" ${SKIPPED}
    "Probe.Passes:Probe.Skips" ${SKIPPED}
    "Probe.Skips:Probe.Fails" 1
    "NoSuchTest" ${SKIPPED})
set(bad "")
list(LENGTH cases n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET cases ${i} filter)
    list(GET cases ${j} want)
    execute_process(COMMAND ${EMULATOR} ${PROBE} --gtest_filter=${filter}
        RESULT_VARIABLE got OUTPUT_QUIET ERROR_QUIET)
    if(NOT got STREQUAL want)
        string(APPEND bad "\n  ${filter}: exit code ${got}, not ${want}")
    endif()
endforeach()
# A run that ends just after starting a thread ends with its own exit code,
# once that thread has started (Windows builds: the probe says so). Whether
# a main that did not wait would end first is up to the scheduler: a few
# runs.
if(THREADS)
    foreach(run RANGE 1 5)
        execute_process(COMMAND ${EMULATOR} ${PROBE} --gtest_filter=Probe.StartsAThread
            RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_QUIET)
        if(NOT got STREQUAL "0")
            string(APPEND bad "\n  Probe.StartsAThread, run ${run}: exit code ${got}, not 0")
        endif()
        if(NOT out MATCHES "probe: a thread started")
            string(APPEND bad "\n  Probe.StartsAThread, run ${run}: ended before its thread had started")
        endif()
    endforeach()
endif()
if(bad)
    message(FATAL_ERROR "skip probe:${bad}")
endif()
message(STATUS "skip probe: every mix ends with its own exit code")
