// A vessel's whole set of touchdown vertices, where the host has the calls
// for it. The host's three-point call replaces every vertex a vessel's own
// code set (its hull points too) by three, with springs it guesses from the
// empty mass; the vertex calls keep each vertex's springs and friction.
// They are looked up at run time from the host program by the name its
// binary interface gives them: the older hosts lack them and the core
// loads there all the same, with the three-point call.
#pragma once

#include "orbiter/orbiter_sdk.h"
#include "quarrix/callconv.h"

typedef TOUCHDOWNVTX TouchdownVertex;

// The host's member functions, called as plain functions taking the vessel
// first (the member calling convention puts it where the host reads this).
struct HostVertexCalls {
    DWORD(QX_THISCALL* count)(const VESSEL* vessel);
    bool(QX_THISCALL* get)(const VESSEL* vessel, TouchdownVertex* vertex, DWORD index);
    void(QX_THISCALL* set)(const VESSEL* vessel, const TouchdownVertex* vertices, DWORD count);
};

// Looks the calls up in the host program; all three or none.
void bindHostVertexCalls();
// Another set of calls (tests), or none with null.
void useHostVertexCalls(const HostVertexCalls* calls);
bool hostHasVertexCalls();

// The vessel's touchdown points moved to p1, p2, p3 with every other vertex
// moved with them (as the plane through the three moves at its place), each
// keeping its springs and friction. False, with nothing done, where the host
// has no vertex calls or the vessel fewer than three vertices or more than
// the core holds: the caller then uses the three-point call.
bool setTouchdownVertices(VESSEL* vessel, const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3);
