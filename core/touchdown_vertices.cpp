#include "touchdown_vertices.h"

#include <cmath>

#include "host_program.h"

namespace {

HostVertexCalls g_calls = {nullptr, nullptr, nullptr};

// The host's longitudinal friction coefficient for a vessel that sets none.
const double kHostLongitudinalFriction = 0.1;

// Enough for any hull a vessel module sets; one set at a time, on the
// host's one simulation thread.
const DWORD kMaxVertices = 512;
TouchdownVertex g_vertices[kMaxVertices];

VECTOR3 minus(const VECTOR3& a, const VECTOR3& b) {
    VECTOR3 r;
    r.x = a.x - b.x;
    r.y = a.y - b.y;
    r.z = a.z - b.z;
    return r;
}

double dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool finite(const VECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void bindHostVertexCalls() {
    g_calls = HostVertexCalls{nullptr, nullptr, nullptr};
#if defined(QX_HOST_ABI) && defined(_WIN64)
    // The Microsoft names of the host's 64-bit builds.
    const char* const kCount = "?GetTouchdownPointCount@VESSEL@@QEBAKXZ";
    const char* const kGet = "?GetTouchdownPoint@VESSEL@@QEBA_NAEAUTOUCHDOWNVTX@@K@Z";
    const char* const kSet = "?SetTouchdownPoints@VESSEL@@QEBAXPEBUTOUCHDOWNVTX@@K@Z";
#elif defined(QX_HOST_ABI)
    // The Microsoft names of the host builds users install.
    const char* const kCount = "?GetTouchdownPointCount@VESSEL@@QBEKXZ";
    const char* const kGet = "?GetTouchdownPoint@VESSEL@@QBE_NAAUTOUCHDOWNVTX@@K@Z";
    const char* const kSet = "?SetTouchdownPoints@VESSEL@@QBEXPBUTOUCHDOWNVTX@@K@Z";
#else
    // The GNU names of a host built with the GNU toolchain (and of the
    // stand-in, which answers them).
    const char* const kCount = "_ZNK6VESSEL22GetTouchdownPointCountEv";
    const char* const kGet = "_ZNK6VESSEL17GetTouchdownPointER12TOUCHDOWNVTXm";
    const char* const kSet = "_ZNK6VESSEL18SetTouchdownPointsEPK12TOUCHDOWNVTXm";
#endif
    HostVertexCalls c;
    c.count = reinterpret_cast<DWORD(QX_THISCALL*)(const VESSEL*)>(
        hostProgramProc(kCount));
    c.get = reinterpret_cast<bool(QX_THISCALL*)(const VESSEL*, TouchdownVertex*, DWORD)>(
        hostProgramProc(kGet));
    c.set = reinterpret_cast<void(QX_THISCALL*)(const VESSEL*, const TouchdownVertex*, DWORD)>(
        hostProgramProc(kSet));
    if (c.count && c.get && c.set) g_calls = c;
}

void useHostVertexCalls(const HostVertexCalls* calls) {
    g_calls = calls ? *calls : HostVertexCalls{nullptr, nullptr, nullptr};
}

bool hostHasVertexCalls() { return g_calls.count != nullptr; }

bool setTouchdownVertices(VESSEL* vessel, const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3) {
    if (!hostHasVertexCalls() || vessel == nullptr) return false;
    const DWORD n = g_calls.count(vessel);
    if (n < 3 || n > kMaxVertices) return false;
    for (DWORD i = 0; i < n; ++i) {
        TouchdownVertex& v = g_vertices[i];
        if (!g_calls.get(vessel, &v, i) || !finite(v.pos)) return false;
        // The host's GetTouchdownPoint hands a record of its own, one field
        // longer: mu holds a value of its spring model (unset beyond the
        // third vertex), mu_lng the lateral coefficient, and the
        // longitudinal one is not handed out (measured in the host). Handed
        // back as read, that value made the friction of a ShuttlePB's hull
        // points 1e257 or negative, and the vessel was flung off the ground.
        v.mu = v.mu_lng;
        v.mu_lng = kHostLongitudinalFriction;
        if (!std::isfinite(v.mu) || v.mu < 0.0 || !std::isfinite(v.stiffness) || !std::isfinite(v.damping)) {
            return false;
        }
    }
    // The first three are the points the host has now; each other vertex
    // moves as the plane through them moves at the vertex's place in it
    // (its coordinates along the plane's two edges, beyond them too).
    const VECTOR3 moved[3] = {p1, p2, p3};
    VECTOR3 d[3];
    for (int k = 0; k < 3; ++k) d[k] = minus(moved[k], g_vertices[k].pos);
    const VECTOR3 o = g_vertices[0].pos;
    const VECTOR3 a = minus(g_vertices[1].pos, o), b = minus(g_vertices[2].pos, o);
    const double aa = dot(a, a), ab = dot(a, b), bb = dot(b, b);
    const double det = aa * bb - ab * ab;
    const bool plane = det > 1e-12 * (aa * bb) && det > 0.0;
    for (DWORD i = 3; i < n; ++i) {
        double s = 1.0 / 3.0, t = 1.0 / 3.0;
        if (plane) {
            const VECTOR3 q = minus(g_vertices[i].pos, o);
            const double qa = dot(q, a), qb = dot(q, b);
            s = (qa * bb - qb * ab) / det;
            t = (qb * aa - qa * ab) / det;
        }
        const double r = 1.0 - s - t;
        VECTOR3& v = g_vertices[i].pos;
        v.x += r * d[0].x + s * d[1].x + t * d[2].x;
        v.y += r * d[0].y + s * d[1].y + t * d[2].y;
        v.z += r * d[0].z + s * d[1].z + t * d[2].z;
    }
    for (int k = 0; k < 3; ++k) g_vertices[k].pos = moved[k];
    g_calls.set(vessel, g_vertices, n);
    return true;
}
