// A function of the host program looked up at run time by the name its
// binary interface gives it, for the calls only later hosts have: the core
// imports none of them, so it still loads on the older hosts that lack
// them. The stand-in answers the names of the host build it stands for.
#pragma once

// The address of the named function, or null where the host has none.
void* hostProgramProc(const char* name);
