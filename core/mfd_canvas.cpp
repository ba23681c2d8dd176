#include "mfd_canvas.h"

#if defined(QUARRIX_REAL_SDK) || defined(QX_HOST_ABI)

MfdCanvas::MfdCanvas(HDC dc) : dc_(dc) {
    // Text over the display's picture, not in boxes of the background colour.
    if (dc_ != nullptr) SetBkMode(dc_, TRANSPARENT);
}

MfdCanvas::~MfdCanvas() {
    if (dc_ != nullptr && original_ != nullptr) SelectObject(dc_, original_);
    for (int i = 0; i < penCount_; ++i) DeleteObject(pens_[i]);
}

void MfdCanvas::text(int x, int y, const char* text, int length, unsigned colour) {
    if (dc_ == nullptr) return;
    if (!textSet_ || colour != textColour_) SetTextColor(dc_, colour);
    textSet_ = true;
    textColour_ = colour;
    TextOutA(dc_, x, y, text, length);
}

void MfdCanvas::pen(unsigned colour) {
    if (penSet_ && colour == penColour_) return;
    int i = 0;
    while (i < penCount_ && penColours_[i] != colour) ++i;
    if (i == penCount_) {
        if (penCount_ == kMaxPens) return;  // more colours than the display has: the last pen stays
        HPEN made = CreatePen(PS_SOLID, 1, colour);
        if (made == nullptr) return;
        pens_[penCount_] = made;
        penColours_[penCount_] = colour;
        ++penCount_;
    }
    HGDIOBJ before = SelectObject(dc_, pens_[i]);
    if (original_ == nullptr) original_ = before;
    penSet_ = true;
    penColour_ = colour;
}

void MfdCanvas::line(int x0, int y0, int x1, int y1, unsigned colour) {
    if (dc_ == nullptr) return;
    pen(colour);
    MoveToEx(dc_, x0, y0, nullptr);
    LineTo(dc_, x1, y1);
}

#else

MfdCanvas::MfdCanvas(HDC dc) : dc_(dc) {}

MfdCanvas::~MfdCanvas() {}

void MfdCanvas::text(int x, int y, const char* text, int length, unsigned colour) {
    if (!textSet_ || colour != textColour_) qxSetTextColor(dc_, colour);
    textSet_ = true;
    textColour_ = colour;
    qxTextOut(dc_, x, y, text, length);
}

void MfdCanvas::pen(unsigned colour) {
    if (penSet_ && colour == penColour_) return;
    qxSelectPen(dc_, colour, 1);
    penSet_ = true;
    penColour_ = colour;
}

void MfdCanvas::line(int x0, int y0, int x1, int y1, unsigned colour) {
    pen(colour);
    qxMoveTo(dc_, x0, y0);
    qxLineTo(dc_, x1, y1);
}

#endif
