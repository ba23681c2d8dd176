// The folder this library was loaded from, so that its settings file is found
// beside it whatever the process's working directory.
#pragma once

#include <string>

// The folder with a trailing separator, or "" when it cannot be told.
std::string thisModuleFolder();
