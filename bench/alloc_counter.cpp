/*
 * Each allocating function here adds one to a shared counter, then calls the C library's allocator
 * by its __libc_ names, so it cannot re-enter the replacements and one request counts once. Blocks
 * from every form of new therefore end in the same __libc_free, and releases leave the count
 * alone. A caller reads the total before and after the work and subtracts.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

// Constant-initialised, so allocations made while other static objects are constructed already
// count.
std::atomic<uint64_t> allocations{0};

inline void counted() { allocations.fetch_add(1, std::memory_order_relaxed); }

// A zero size becomes 1, so a null result can only mean failure. The count rises before the
// attempt, so a failed request is included.
void* allocate(std::size_t size) {
    counted();
    void* p = __libc_malloc(size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocatealigned(std::size_t size, std::align_val_t alignment) {
    counted();
    void* p = __libc_memalign(static_cast<std::size_t>(alignment), size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

uint64_t heapallocations() { return allocations.load(std::memory_order_relaxed); }

extern "C" {
void* malloc(std::size_t size) __THROW {
    counted();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) __THROW {
    counted();
    return __libc_calloc(count, size);
}
// Adds one per call, even when the block is resized in place.
void* realloc(void* p, std::size_t size) __THROW {
    counted();
    return __libc_realloc(p, size);
}
void free(void* p) __THROW { __libc_free(p); }
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    counted();
    return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    counted();
    return __libc_malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) { return allocatealigned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocatealigned(size, a); }

void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
// The alignment is not needed here: __libc_free also takes blocks from __libc_memalign.
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
