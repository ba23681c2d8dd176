# 64-bit Windows with Debian's MinGW-w64 cross compiler (the host-abi-x64
# preset: the collision module and the providers for the host's 64-bit
# build); tests run under Wine's 64-bit loader (wine64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QX_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
