# The ending the checks of built files share: what they found, reported.
#
# qx_check_report(<problems> <heading> <message when there are none>)
# Fails naming every problem under the heading; with EXPECT_PROBLEM set (the
# test of a check itself) it fails instead unless one of them holds that text.
function(qx_check_report problems heading fine)
    if(DEFINED EXPECT_PROBLEM)
        string(FIND "${problems}" "${EXPECT_PROBLEM}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the check did not report \"${EXPECT_PROBLEM}\"; it reported: ${problems}")
        endif()
        message(STATUS "the check reported, as it should: ${problems}")
        return()
    endif()
    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "${heading}:\n  ${text}")
    endif()
    message(STATUS "${fine}")
endfunction()
