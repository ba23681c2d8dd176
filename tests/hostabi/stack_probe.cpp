// A program of the freestanding host-ABI build with frames of more than a
// page, which the compiler allocates through the runtime's stack probe: its
// exit code is 0 only when every frame got its own stack, the callers'
// values and return addresses came through untouched, and the probe touched
// each page of a frame from the top down (exit code 2 where it did not).
#include <windows.h>

namespace {

constexpr unsigned kPage = 4096;
// Frames a little over one page and of several pages.
constexpr int kOnePage = 4100;
constexpr int kPages = 5 * kPage + 12;

// The stack pointer of the latest frame filled, its lowest address.
volatile unsigned g_frameBottom = 0;

template <int N>
__attribute__((noinline)) int filled(int seed) {
    volatile unsigned char buffer[N];
    unsigned sp;
    __asm__ volatile("movl %%esp, %0" : "=r"(sp));
    g_frameBottom = sp;
    // From the frame's bottom up, as a frame's own code may first write it.
    for (int i = 0; i < N; ++i) buffer[i] = static_cast<unsigned char>(seed + i);
    int sum = 0;
    for (int i = 0; i < N; ++i) sum += buffer[i];
    return sum;
}

template <int N>
int expected(int seed) {
    int sum = 0;
    for (int i = 0; i < N; ++i) sum += static_cast<unsigned char>(seed + i);
    return sum;
}

// A caller whose own values lie on the stack across the call.
__attribute__((noinline)) bool framesok() {
    volatile int before = 0x5a5a5a5a;
    const bool one = filled<kOnePage>(3) == expected<kOnePage>(3);
    const bool many = filled<kPages>(7) == expected<kPages>(7);
    return one && many && before == 0x5a5a5a5a;
}

unsigned pageof(unsigned address) { return address & ~(kPage - 1); }

bool guarded(unsigned page) {
    MEMORY_BASIC_INFORMATION m;
    return VirtualQuery(reinterpret_cast<void*>(page), &m, sizeof m) == sizeof m && (m.Protect & PAGE_GUARD) != 0;
}

// The system grows a stack through its guard page: a touch of it commits
// the page and puts the guard on the page below. So the probe must touch
// every page of a frame in turn from the top: a page it skipped and the
// frame's own code touched first from below would leave the guard inside
// the frame, and a real stack's next page uncommitted. Wine's stacks are
// committed whole, so a skipped page does no harm there; a guard page set
// just below this caller shows the order instead: after the frame it must
// lie directly under the frame's bottom, and nowhere within the frame.
__attribute__((noinline)) bool touchedinorder() {
    volatile unsigned char here = 0;
    const unsigned guard = pageof(reinterpret_cast<unsigned>(&here)) - 2 * kPage;
    DWORD old;
    if (!VirtualProtect(reinterpret_cast<void*>(guard), 1, PAGE_READWRITE | PAGE_GUARD, &old)) return false;
    if (filled<kPages>(11) != expected<kPages>(11)) return false;
    const unsigned bottom = pageof(g_frameBottom);
    if (bottom + 2 * kPage > guard) return false;  // the frame reaches pages below the guard
    bool inorder = guarded(bottom - kPage);
    for (unsigned page = bottom; page <= guard; page += kPage) inorder = inorder && !guarded(page);
    // Whichever page holds the guard now, it goes, so the rest of the
    // program's stack is plain.
    for (unsigned page = bottom - kPage; page <= guard; page += kPage)
        VirtualProtect(reinterpret_cast<void*>(page), 1, PAGE_READWRITE, &old);
    return inorder && here == 0;
}

}  // namespace

extern "C" void mainCRTStartup() {
    if (!framesok()) ExitProcess(1);
    ExitProcess(touchedinorder() ? 0 : 2);
}
