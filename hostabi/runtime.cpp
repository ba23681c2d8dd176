// What a C runtime gives a module, for the freestanding host-ABI build: the
// floating-point marker, the pure-call trap, operator new and delete on the
// process heap, and the stack probe of large frames. The DLL entry is in
// dll_entry.cpp.
#include <new>
#include <windows.h>

extern "C" {

// The linker's sign that floating point is used; nothing reads its value.
int _fltused = 0;

// A pure virtual function called during construction or destruction: a
// fault in the module, stopped where it happens.
int __cdecl _purecall() {
    __builtin_trap();
}

}  // extern "C"

namespace std {
const nothrow_t nothrow{};
}  // namespace std

namespace {

void* allocate(size_t size) {
    return HeapAlloc(GetProcessHeap(), 0, size != 0 ? size : 1);
}

void release(void* block) {
    if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace

// No exceptions in this build: a failed allocation gives null, which every
// caller here tests (they all use the nothrow form).
void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }

#if defined(_WIN64)
// __chkstk, 64-bit: called with the frame size in rax before a frame of more
// than a page. It touches each page below the caller's stack pointer in
// turn, so the guard page grows the stack; the caller lowers rsp itself
// after the call. Every register is as it was.
extern "C" __attribute__((naked)) void __chkstk() {
    __asm__ volatile(
        "pushq %rcx\n\t"
        "pushq %rax\n\t"
        "leaq 24(%rsp), %rcx\n\t"  // the caller's stack pointer
        "1:\n\t"
        "cmpq $0x1000, %rax\n\t"
        "jb 2f\n\t"
        "subq $0x1000, %rcx\n\t"
        "testq %rax, (%rcx)\n\t"
        "subq $0x1000, %rax\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "subq %rax, %rcx\n\t"
        "testq %rax, (%rcx)\n\t"
        "popq %rax\n\t"
        "popq %rcx\n\t"
        "ret");
}
#else
// __chkstk: called with the frame size in eax before a frame of more than a
// page. It touches each page below the caller's stack pointer in turn, so the
// guard page grows the stack, and then allocates the frame itself: the
// caller's code does not lower esp after the call, and finds it lowered by
// eax on return (a probe that only touched the pages would leave the frame
// over the caller's own). eax and ecx are as they were.
extern "C" __attribute__((naked)) void _chkstk() {
    __asm__ volatile(
        "pushl %ecx\n\t"
        "pushl %eax\n\t"
        "leal 12(%esp), %ecx\n\t"  // the caller's stack pointer
        "1:\n\t"
        "cmpl $0x1000, %eax\n\t"
        "jb 2f\n\t"
        "subl $0x1000, %ecx\n\t"
        "testl %eax, (%ecx)\n\t"
        "subl $0x1000, %eax\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "subl %eax, %ecx\n\t"
        "testl %eax, (%ecx)\n\t"
        // ecx is the frame's bottom: the stack moves there, with the return
        // address on top; the saved registers lie above it, inside the frame.
        "movl %esp, %eax\n\t"
        "movl %ecx, %esp\n\t"
        "pushl 8(%eax)\n\t"
        "movl 4(%eax), %ecx\n\t"
        "movl (%eax), %eax\n\t"
        "ret");
}
#endif
