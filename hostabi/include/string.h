// The C string calls of the host-ABI build, from msvcrt.dll (see README.md).
#pragma once

#include <stddef.h>

extern "C" {
// The C linkage and __cdecl match the plain names and calling convention that msvcrt.dll exports;
// dllimport lets calls go straight through the import table.
__declspec(dllimport) void* __cdecl memset(void* dst, int value, size_t n);
__declspec(dllimport) void* __cdecl memcpy(void* dst, const void* src, size_t n);
__declspec(dllimport) void* __cdecl memmove(void* dst, const void* src, size_t n);
__declspec(dllimport) int __cdecl memcmp(const void* a, const void* b, size_t n);
__declspec(dllimport) void* __cdecl memchr(const void* s, int c, size_t n);
__declspec(dllimport) size_t __cdecl strlen(const char* s);
// Writes no closing zero when src has n or more characters; the caller must add it.
__declspec(dllimport) char* __cdecl strncpy(char* dst, const char* src, size_t n);
__declspec(dllimport) int __cdecl strcmp(const char* a, const char* b);
__declspec(dllimport) int __cdecl strncmp(const char* a, const char* b, size_t n);
}
