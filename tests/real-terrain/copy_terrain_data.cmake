# cmake -DFROM=dir -DTO=dir -P copy_terrain_data.cmake
# Copies the real-terrain packs and tables when the native build has made
# them; says so, and leaves the tests to skip, when it has not.
if(EXISTS "${FROM}")
    file(GLOB files "${FROM}/*.qxtp" "${FROM}/*.csv")
    file(MAKE_DIRECTORY "${TO}")
    foreach(f ${files})
        file(COPY "${f}" DESTINATION "${TO}")
    endforeach()
else()
    message(STATUS "no real-terrain data in ${FROM} (build the native target first): those tests skip")
endif()
