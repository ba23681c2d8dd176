// A module that asks orbiter.exe for a name the host does not export (the
// size of an object as an int): the import check must refuse it and name it.
__declspec(dllimport) int oapiGetSize(void* object);

extern "C" __declspec(dllexport) int probeSize(void* object) {
    return oapiGetSize(object);
}
