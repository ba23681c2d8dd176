// Loading and starting the collision module; used by InitModule only.
#pragma once

// Loads the library at path, fills the bridge table and hands it to the
// module's initint. Reports a missing library in a message box.
void LoadCollisionModule(const char* path);
