// What the "3D Surface" display draws with: text and lines, each in a colour
// of its own. On the host's GDI context where the core is built for the host
// (its own binary interface, or the real SDK); through the stand-in's
// recording calls otherwise, whose contexts are not GDI's.
#pragma once

#include "orbiter/orbiter_sdk.h"

// GDI's colour value, 0x00BBGGRR.
constexpr unsigned mfdColour(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

class MfdCanvas {
public:
    explicit MfdCanvas(HDC dc);
    // Puts the context's own pen back and frees the canvas's pens.
    ~MfdCanvas();
    MfdCanvas(const MfdCanvas&) = delete;
    MfdCanvas& operator=(const MfdCanvas&) = delete;

    void text(int x, int y, const char* text, int length, unsigned colour);
    void line(int x0, int y0, int x1, int y1, unsigned colour);

private:
    void pen(unsigned colour);

    HDC dc_;
    bool textSet_ = false, penSet_ = false;
    unsigned textColour_ = 0, penColour_ = 0;
#if defined(QUARRIX_REAL_SDK) || defined(QX_HOST_ABI)
    static constexpr int kMaxPens = 12;
    HPEN pens_[kMaxPens] = {};
    unsigned penColours_[kMaxPens] = {};
    int penCount_ = 0;
    HGDIOBJ original_ = nullptr;
#endif
};
