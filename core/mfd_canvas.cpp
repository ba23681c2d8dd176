#include "mfd_canvas.h"

#if defined(QUARRIX_REAL_SDK) || defined(QX_HOST_ABI)
#define QX_MFD_GDI 1
#endif

namespace {

#if defined(QX_MFD_GDI)
void textColour(HDC dc, unsigned colour) { SetTextColor(dc, colour); }
void textOut(HDC dc, int x, int y, const char* text, int length) { TextOutA(dc, x, y, text, length); }
void moveTo(HDC dc, int x, int y) { MoveToEx(dc, x, y, nullptr); }
void lineTo(HDC dc, int x, int y) { LineTo(dc, x, y); }
#else
void textColour(HDC dc, unsigned colour) { qxSetTextColor(dc, colour); }
void textOut(HDC dc, int x, int y, const char* text, int length) { qxTextOut(dc, x, y, text, length); }
void moveTo(HDC dc, int x, int y) { qxMoveTo(dc, x, y); }
void lineTo(HDC dc, int x, int y) { qxLineTo(dc, x, y); }
#endif

}  // namespace

MfdCanvas::MfdCanvas(HDC dc) : dc_(dc) {
#if defined(QX_MFD_GDI)
    // Text over the display's picture, not in boxes of the background colour.
    if (dc_ != nullptr) SetBkMode(dc_, TRANSPARENT);
#endif
}

MfdCanvas::~MfdCanvas() {
#if defined(QX_MFD_GDI)
    // GDI does not delete a pen still selected into a context, so the original goes back before
    // the loop.
    if (dc_ != nullptr && original_ != nullptr) SelectObject(dc_, original_);
    for (int i = 0; i < penCount_; ++i) DeleteObject(pens_[i]);
#endif
}

void MfdCanvas::text(int x, int y, const char* text, int length, unsigned colour) {
    if (dc_ == nullptr) return;
    // textColour_ starts at 0, which is also black, so the flag makes a first text in black set
    // its colour too.
    if (!textSet_ || colour != textColour_) textColour(dc_, colour);
    textSet_ = true;
    textColour_ = colour;
    textOut(dc_, x, y, text, length);
}

void MfdCanvas::line(int x0, int y0, int x1, int y1, unsigned colour) {
    if (dc_ == nullptr) return;
    pen(colour);
    moveTo(dc_, x0, y0);
    lineTo(dc_, x1, y1);
}

void MfdCanvas::pen(unsigned colour) {
    if (penSet_ && colour == penColour_) return;
#if defined(QX_MFD_GDI)
    // One pen per colour, made when first drawn with and kept to the end.
    int i = 0;
    while (i < penCount_ && penColours_[i] != colour) ++i;
    if (i == penCount_) {
        if (penCount_ == kMaxPens) return;  // more colours than the display has: the last pen stays
        HPEN made = CreatePen(PS_SOLID, 1, colour);
        // Leaves penColour_ as it was, so the next line in this colour tries again.
        if (made == nullptr) return;
        pens_[penCount_] = made;
        penColours_[penCount_] = colour;
        ++penCount_;
    }
    // Only the first selection hands back the context's own pen; later ones return a pen of this
    // canvas.
    HGDIOBJ before = SelectObject(dc_, pens_[i]);
    if (original_ == nullptr) original_ = before;
#else
    qxSelectPen(dc_, colour, 1);
#endif
    penSet_ = true;
    penColour_ = colour;
}
