// The "3D Surface" display mode: a title and two buttons without actions,
// and below the title the terrain contact of the vessel the display was
// opened for, as the collision module's exports give it.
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

// The lines the display draws below its title, for the display's own vessel
// (null: none). Lengths to 0.1 m, speeds to 0.1 m/s, angles to 0.1 deg.
//
// Figures that cannot all be right are marked with a "?" after the number
// (only "?" where there is no number), and a line starting "? " below says
// which rule they broke:
// 1. A terrain height (under a touchdown point, or the probe's under the
//    centre) that is not finite or lies more than kHeightFraction of the
//    body's radius from its mean radius: no body has such terrain, so the
//    provider was not made for this body. Marks that height, the clearance
//    and, for the centre's height, the slope.
// 2. The ground under the centre lies more than kCentreMargin plus the
//    footprint's longest side times the slope's gradient outside the range
//    of the points' heights. Marks the points' heights and the clearance.
// 3. The points' heights differ by less than the footprint's smallest width
//    times the slope's gradient, less kGridTolerance for the 0.1 m rounding:
//    on ground of that slope they cannot be so level ("Terrain 0.0 0.0 0.0 m"
//    beside "Slope 1.6 deg"). Marks the points' heights, the clearance and
//    the slope.
// 4. A touchdown point without terrain data under it: its height shows as
//    "n/a", and the clearance, measured there from the mean radius, is
//    marked.
// The footprint is the touchdown points seen from above (the plane across
// the local vertical); rules 2 and 3 apply only where rule 1 holds, every
// point has terrain data and the probe has a height under the centre.
//
// Each line fits in columns characters: a shorter form where the longer
// does not fit ("V/S" for "Vertical speed"), cut to the width where neither
// does. With view, also what the picture below the lines shows.
constexpr int kSurfaceMaxLines = 12;
constexpr int kSurfaceWideColumns = 63;
enum class SurfaceLineKind { Name, Figure, Notice, Doubt };
struct SurfaceLines {
    int count;
    char text[kSurfaceMaxLines][64];
    SurfaceLineKind kind[kSurfaceMaxLines];
};
struct SurfaceView;
void composeSurfaceLines(SurfaceLines& lines, VESSEL* vessel, int columns = kSurfaceWideColumns,
                         SurfaceView* view = nullptr);

constexpr double kHeightFraction = 0.1;
constexpr double kCentreMargin = 2.0;   // metres
constexpr double kGridTolerance = 0.1;  // metres
