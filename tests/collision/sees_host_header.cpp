// The host API's declarations, as the collision module must never see them:
// compiled as the module's own units are, this must not find the header
// (collision_sees_no_host_header).
#include "orbiter/orbiter_sdk.h"
