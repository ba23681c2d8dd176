// A program of the freestanding host-ABI build with frames of more than a
// page, which the compiler allocates through the runtime's stack probe: its
// exit code is 0 only when every frame got its own stack and the callers'
// values and return addresses came through untouched.
#include <windows.h>

namespace {

// Frames a little over one page and of several pages.
constexpr int kOnePage = 4100;
constexpr int kPages = 5 * 4096 + 12;

template <int N>
__attribute__((noinline)) int filled(int seed) {
    volatile unsigned char buffer[N];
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

}  // namespace

extern "C" void mainCRTStartup() {
    ExitProcess(framesok() ? 0 : 1);
}
