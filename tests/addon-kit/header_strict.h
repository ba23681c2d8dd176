// The binder compiled as C++ under the strictest warnings an add-on may use
// (header_strict.cpp), with the header's own vector type.
#pragma once

// Binds into a fresh table; the number of members set (0 or 7), or -1 when
// the result and the members disagree.
int strictBindCount();
// The same for the second set (0 or 3).
int strictBindCount2();
// And the third (0 or 5).
int strictBindCount3();
