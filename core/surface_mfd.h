// The "3D Surface" display mode: a title and two buttons without actions,
// and below the title the focus vessel's terrain contact as the collision
// module's exports give it.
#pragma once

#include <cstdint>

#include "orbiter/orbiter_sdk.h"

class SurfaceMFD : public MFD {
public:
    SurfaceMFD(DWORD w, DWORD h, VESSEL* vessel);
    ~SurfaceMFD() override;

    void Update(HDC hDC) override;
    bool ConsumeButton(int bt, int event) override;
    char* ButtonLabel(int bt) override;
    int ButtonMenu(const MFDBUTTONMENU** menu) const override;
};

// Message 1 asks for a display object: width in the low, height in the high
// 16 bits of wparam, the vessel in lparam; the result is the object's
// address (the host takes it over). Every other message gives 0.
MFDMSGRESULT SurfaceMFDMsgProc(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam);

// Registers the mode with the host and gives back its identifier.
int registerSurfaceMFDMode();

const DWORD kSurfaceMFDKey = 0x26;  // the host's key code of L

// The lines the display draws below its title.
constexpr int kSurfaceMaxLines = 8;
struct SurfaceLines {
    int count;
    char text[kSurfaceMaxLines][64];
};
void composeSurfaceLines(SurfaceLines& lines);
