#include "surface_mfd.h"

#include <cstdint>
#include <new>

namespace {

const int kMsgOpened = 1;

char g_modeName[] = "3D Surface";
char g_labelHalt[] = "HLT";
char g_labelSave[] = "SAV";

const MFDBUTTONMENU g_menu[2] = {
    {"Quick Orbiter shutdown", nullptr, 'Q'},
    {"Save mode switch", nullptr, 'S'},
};

}  // namespace

SurfaceMFD::SurfaceMFD(DWORD w, DWORD h, VESSEL* vessel) : MFD(w, h, vessel) {}

SurfaceMFD::~SurfaceMFD() {}

void SurfaceMFD::Update(HDC hDC) {
    Title(hDC, "3D Surface: N/I");
}

bool SurfaceMFD::ConsumeButton(int, int event) {
    return (event & PANEL_MOUSE_LBDOWN) != 0;
}

char* SurfaceMFD::ButtonLabel(int bt) {
    switch (bt) {
        case 0: return g_labelHalt;
        case 1: return g_labelSave;
        default: return nullptr;
    }
}

int SurfaceMFD::ButtonMenu(const MFDBUTTONMENU** menu) const {
    if (menu != nullptr) *menu = g_menu;
    return 2;
}

intptr_t SurfaceMFDMsgProc(UINT msg, UINT, WPARAM wparam, LPARAM lparam) {
    if (msg != kMsgOpened) return 0;
    // The size travels in the low 32 bits of wparam, also where it is wider.
    const uint32_t packed = static_cast<uint32_t>(wparam);
    const DWORD width = packed & 0xFFFFu;
    const DWORD height = packed >> 16;
    SurfaceMFD* display = new (std::nothrow) SurfaceMFD(width, height, reinterpret_cast<VESSEL*>(lparam));
    return reinterpret_cast<intptr_t>(display);
}

int registerSurfaceMFDMode() {
    MFDMODESPEC mode;
    mode.name = g_modeName;
    mode.key = kSurfaceMFDKey;
    mode.msgproc = SurfaceMFDMsgProc;
    return oapiRegisterMFDMode(mode);
}
