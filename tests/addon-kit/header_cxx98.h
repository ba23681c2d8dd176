// The binder compiled as C++98 (header_cxx98.cpp).
#pragma once

// Binds the three sets into fresh tables: how many of them are bound (0 to
// 3), -1 when the results and the members disagree, -2 when the version
// macros are not the one version.
int cxx98BindCount();
