// The "3D Surface" display as a pilot sees it: its text and lines, as the
// stand-in keeps them, for a landed, a descending, a contact-off and a
// no-data case at 256 and 512 pixels square. Every text line fits inside
// the display at its font, the picture lies below the lines, every line
// drawn lies inside the display, and nothing is in the host's grey. With
// QX_SURFACE_PICTURES set to a folder, each is also written there as SVG
// (surface_pictures_png.sh renders them to PNG to be looked at).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core_world.h"
#include "quarrix/math_constants.h"
#include "surface_mfd.h"
#include "surface_picture.h"
#include "surface_terrain.h"

namespace {

const double kRadius = 1737400.0;

// Ground along the vessel's heading: a gentle rise with a hollow, around the
// mean radius where the stand-in rests the vessel.
double groundAhead(double s) { return 0.08 * s + 2.5 * std::sin(s / 9.0) - 0.6; }

struct Scene {
    double lat, lng, heading;
    bool data;
};
Scene g_scene;

// Metres along the heading from the vessel's place (small distances).
double aheadOf(double lat, double lng) {
    const double north = (lat - g_scene.lat) * kRadius;
    const double east = (lng - g_scene.lng) * kRadius * std::cos(g_scene.lat);
    return north * std::cos(g_scene.heading) + east * std::sin(g_scene.heading);
}

int QXT_CALL sceneProbe(const char*, double lat, double lng, qxtTerrainProbe* out) {
    if (out == nullptr || out->size < sizeof *out) return QXT_BAD_SIZE;
    const unsigned size = out->size;
    std::memset(out, 0, sizeof *out);
    out->size = size;
    out->up = 1.0;
    if (!g_scene.data) return QXT_NO_TERRAIN_DATA;
    const double s = aheadOf(lat, lng);
    out->hasdata = 1;
    out->hasslope = 1;
    out->height = out->gridheight = groundAhead(s);
    const double gradient = 0.08 + 2.5 / 9.0 * std::cos(s / 9.0);
    out->slope = std::atan(std::fabs(gradient));
    // Downhill is behind where the ground rises ahead.
    const double downhill = gradient > 0.0 ? g_scene.heading + kPi : g_scene.heading;
    out->north = std::sin(out->slope) * std::cos(downhill);
    out->east = std::sin(out->slope) * std::sin(downhill);
    out->up = std::cos(out->slope);
    return QXT_OK;
}

qxtContactState g_contact;
int g_contactResult;

int QXT_CALL sceneContact(qxtHandle, qxtContactState* out) {
    if (out == nullptr || out->size < sizeof *out) return QXT_BAD_SIZE;
    const unsigned size = out->size;
    *out = g_contact;
    out->size = size;
    return g_contactResult;
}

enum class Case { Landed, Descending, ContactOff, NoData };

struct PictureCase {
    const char* name;
    Case what;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

struct Size {
    unsigned side;
    int cw, ch;  // the font cell: about 11 pixels high on a display 256 across
};

const Size kSizes[] = {{256, 8, 11}, {512, 16, 22}};

struct FontCell : MFD {
    static void give(MFD* display, int w, int h) {
        display->*(&FontCell::cw) = w;
        display->*(&FontCell::ch) = h;
    }
};

std::string escaped(const char* text) {
    std::string out;
    for (const char* c = text; *c != '\0'; ++c) {
        switch (*c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += *c;
        }
    }
    return out;
}

std::string colourText(unsigned c) {
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
    return s;
}

// The display as the host shows it: black, the title in the host's grey,
// text in cells of the font, the lines one pixel wide.
void writeSvg(const std::string& path, const MFD* display, const Size& size) {
    std::ofstream svg(path);
    const unsigned side = size.side;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << side << "\" height=\"" << side << "\">\n";
    svg << "<rect width=\"" << side << "\" height=\"" << side << "\" fill=\"black\"/>\n";
    auto text = [&](int x, int y, const char* t, unsigned colour) {
        const size_t n = std::strlen(t);
        svg << "<text x=\"" << x << "\" y=\"" << y + size.ch * 0.8 << "\" font-family=\"DejaVu Sans Mono, monospace\""
            << " font-size=\"" << size.ch << "\" textLength=\"" << n * size.cw
            << "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" << colourText(colour) << "\">" << escaped(t)
            << "</text>\n";
    };
    text(size.cw / 2, 0, qxhost::mfdTitle(display), qxhost::kMfdHostTextColour);
    qxhost::MfdText t{};
    for (int i = 0; qxhost::mfdTextAt(display, i, &t); ++i) text(t.x, t.y, t.text, t.colour);
    qxhost::MfdLine l{};
    for (int i = 0; qxhost::mfdLineAt(display, i, &l); ++i) {
        svg << "<line x1=\"" << l.x0 + 0.5 << "\" y1=\"" << l.y0 + 0.5 << "\" x2=\"" << l.x1 + 0.5 << "\" y2=\""
            << l.y1 + 0.5 << "\" stroke=\"" << colourText(l.colour) << "\" stroke-width=\"" << l.width
            << "\" stroke-linecap=\"square\"/>\n";
    }
    svg << "</svg>\n";
}

class SurfacePicture : public CoreWorld, public ::testing::WithParamInterface<PictureCase> {
protected:
    void SetUp() override {
        CoreWorld::SetUp();
        mode = registerSurfaceMFDMode();
        setSurfaceTerrain(SurfaceTerrain{&sceneProbe, &sceneContact});
    }
    void TearDown() override {
        clearSurfaceTerrain();
        CoreWorld::TearDown();
    }

    // The vessel as the case has it; its heading and place for the scene.
    void place(Case what) {
        qxhost::VesselDesc d;
        ASSERT_TRUE(qxhost::getVessel(vessel, &d));
        if (what == Case::Descending) {
            // 30 m up over the body's +z axis, falling at 2.1 m/s, drifting
            // 1.2 m/s east and 0.5 m/s north.
            d.status = 0;
            d.rpos = {0.0, 0.0, kRadius + 30.0};
            d.rvel = {-1.2, 0.5, -2.1};
            d.arot = {-kPi / 2, 0.0, 0.0};
        } else {
            d.status = 1;
            d.surfLat = 0.2;
            d.surfLng = -0.4;
            d.surfHdg = 1.0;
        }
        ASSERT_TRUE(qxhost::setVessel(vessel, d));
        double lng = 0.0, lat = 0.0, rad = 0.0, heading = 0.0;
        oapiGetEquPos(vessel, &lng, &lat, &rad);
        oapiGetHeading(vessel, &heading);
        g_scene = Scene{lat, lng, heading, what != Case::NoData};
    }

    // The contact state a solver would give over the scene: each point on
    // or above the ground under it, as the side view finds the points.
    void contact(Case what) {
        g_contact = qxtContactState{};
        g_contactResult = what == Case::ContactOff ? QXT_CONTACT_OFF : QXT_OK;
        g_contact.current = 1;
        g_contact.collide = what != Case::ContactOff;
        SurfaceLines lines;
        SurfaceView view;
        composeSurfaceLines(lines, iface, kSurfaceWideColumns, &view);
        double lowest = 1e9;
        for (int k = 0; k < 3; ++k) {
            qxtContactPoint& p = g_contact.points[k];
            const bool data = what != Case::NoData;
            p.hasdata = data ? 1 : 0;
            p.terrain = data ? groundAhead(view.legs[k].along) : 0.0;
            p.clearance = what == Case::Descending ? view.centre - 2.0 - p.terrain : 0.0;
            p.contact = p.clearance < 0.1;
            g_contact.contacts += p.contact;
            lowest = std::min(lowest, p.clearance);
        }
        g_contact.clearance = lowest;
    }

    int mode = -1;
};

TEST_P(SurfacePicture, ReadsInsideTheDisplayAtBothSizes) {
    const PictureCase& c = GetParam();
    place(c.what);
    contact(c.what);
    const char* folder = std::getenv("QX_SURFACE_PICTURES");
    for (const Size& size : kSizes) {
        SCOPED_TRACE(std::to_string(size.side) + " pixels");
        MFD* display = qxhost::openMfd(mode, size.side, size.side, iface);
        ASSERT_NE(nullptr, display);
        FontCell::give(display, size.cw, size.ch);
        qxhost::updateMfd(display);
        EXPECT_STREQ("3D Surface: N/I", qxhost::mfdTitle(display));
        const int side = static_cast<int>(size.side);
        qxhost::MfdText t{};
        int below = 0;
        const int texts = qxhost::mfdTextCount(display);
        ASSERT_GE(texts, 5);
        for (int i = 0; qxhost::mfdTextAt(display, i, &t); ++i) {
            const int width = static_cast<int>(std::strlen(t.text)) * size.cw;
            EXPECT_GE(t.x, 0) << t.text;
            EXPECT_LE(t.x + width, side) << t.text;
            EXPECT_GE(t.y, 0) << t.text;
            EXPECT_LE(t.y + size.ch, side) << t.text;
            EXPECT_NE(qxhost::kMfdHostTextColour, t.colour) << t.text;
            below = std::max(below, t.y + size.ch);
        }
        const int lines = qxhost::mfdLineCount(display);
        // The frames, the ground and (but for no data) the vessel and its legs.
        EXPECT_GE(lines, c.what == Case::NoData ? 20 : 40);
        qxhost::MfdLine l{};
        int vessel = 0, path = 0, legGround = 0;
        bool ground = false;
        for (int i = 0; qxhost::mfdLineAt(display, i, &l); ++i) {
            for (const int v : {l.x0, l.y0, l.x1, l.y1}) {
                EXPECT_GE(v, 0) << "line " << i;
                EXPECT_LT(v, side) << "line " << i;
            }
            EXPECT_GT(std::min(l.y0, l.y1), below) << "line " << i << " over the text";
            // In the side view, left of the descent's panel.
            if (l.colour == picturecolours::kVessel && std::max(l.x0, l.x1) < side * 2 / 3) ++vessel;
            ground = ground || l.colour == picturecolours::kTerrain;
            path += l.colour == picturecolours::kPath ? 1 : 0;
            legGround += l.colour == picturecolours::kGround ? 1 : 0;
        }
        // Where the present descent meets the ground, only while descending.
        EXPECT_EQ(c.what == Case::Descending, path > 0) << path << " lines of the descent's path";
        // The ground under each leg, wherever there is terrain data.
        EXPECT_EQ(c.what == Case::NoData ? 0 : 3, legGround);
        EXPECT_GE(vessel, 10) << "the vessel, its three legs and their feet";
        EXPECT_EQ(c.what != Case::NoData, ground) << "the terrain's profile";
        if (folder != nullptr) writeSvg(std::string(folder) + "/" + c.name + "-" + std::to_string(size.side) + ".svg", display, size);
        qxhost::closeMfd(display);
    }
}

const PictureCase kPictures[] = {
    {"landed", Case::Landed},
    {"descending", Case::Descending},
    {"contact-off", Case::ContactOff},
    {"no-data", Case::NoData},
};

INSTANTIATE_TEST_SUITE_P(Cases, SurfacePicture, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
