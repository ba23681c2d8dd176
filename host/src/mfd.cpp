// The MFD base class and the host's side of MFD modes: opening a display in
// a mode through its message procedure, drawing and destroying it.
#include <algorithm>
#include <cstring>

#include "host_state.h"

using namespace qxhost;
using namespace qxhost::detail;

namespace {

// The drawing context the stand-in hands to Update: any non-null value.
char g_drawingSurface;

// The address serves only as a token that drawingOn compares; nothing is read or written through
// it.
HDC hostDC() { return reinterpret_cast<HDC>(&g_drawingSurface); }

const int kMsgOpened = 1;

// A mode that is listed but inactive is skipped, so sendMfdMessage answers 0 for it just as for an
// unknown id.
const ModeRec* activeMode(int id) {
    for (const ModeRec& m : world().modes) {
        if (m.info.id == id && m.info.active) return &m;
    }
    return nullptr;
}

}  // namespace

// The character cell of the stand-in's display font; its own record of a
// display is the display's entry in the world.
MFD::MFD(DWORD w, DWORD h, VESSEL* vessel) : W(w), H(h), cw(8), ch(16), pV(vessel), host_(nullptr) {}

namespace {

template <typename Record>
void forget(std::vector<std::pair<const MFD*, Record>>& records, const MFD* display) {
    // Runs from the back because erase shifts the later entries down: going forward, the second of
    // two neighbouring matches would slip past the index.
    for (size_t i = records.size(); i-- > 0;) {
        if (records[i].first == display) records.erase(records.begin() + static_cast<long>(i));
    }
}

void forgetdrawing(const MFD* display) {
    forget(world().texts, display);
    forget(world().lines, display);
}

// Only the context handed to the display being updated draws.
bool drawingOn(HDC hDC) { return hDC == hostDC() && world().drawing != nullptr; }

template <typename Record>
int countOf(const std::vector<std::pair<const MFD*, Record>>& records, const MFD* display) {
    int n = 0;
    for (const auto& entry : records) n += entry.first == display ? 1 : 0;
    return n;
}

template <typename Record>
bool recordAt(const std::vector<std::pair<const MFD*, Record>>& records, const MFD* display, int index, Record* out) {
    if (out == nullptr || index < 0) return false;
    for (const auto& entry : records) {
        if (entry.first != display) continue;
        // The index counts this display's entries only. With records of A, B, A and index 1 for A,
        // the first A lowers it to 0, B is passed over and the second A is copied out.
        if (index-- == 0) {
            *out = entry.second;
            return true;
        }
    }
    return false;
}

}  // namespace

// World records are keyed by the display's address, so they must go with it; a later display
// allocated at the same address would otherwise inherit its title and drawing. The entry in
// openDisplays is not touched here: closeMfd removes that one before it deletes.
MFD::~MFD() {
    auto& titles = world().titles;
    for (size_t i = 0; i < titles.size(); ++i) {
        if (titles[i].first == this) {
            titles.erase(titles.begin() + static_cast<long>(i));
            // One match is enough, since Title keeps a single entry per display.
            break;
        }
    }
    forgetdrawing(this);
    if (world().drawing == this) world().drawing = nullptr;
}

int qxTextOut(HDC hDC, int x, int y, const char* text, int length) {
    QX_COUNT("qxTextOut");
    World& w = world();
    if (!drawingOn(hDC) || text == nullptr || length < 0) return 0;
    MfdText t{};
    t.x = x;
    t.y = y;
    t.colour = w.context.textColour;
    // One byte stays free for the terminator, which the zeroed MfdText already holds. Longer text
    // is cut without notice and the call still returns 1; a NUL before the given length ends the
    // copy early.
    const size_t n = std::min(static_cast<size_t>(length), sizeof t.text - 1);
    size_t k = 0;
    while (k < n && text[k] != '\0') {
        t.text[k] = text[k];
        ++k;
    }
    w.texts.emplace_back(w.drawing, t);
    return 1;
}

unsigned qxSetTextColor(HDC hDC, unsigned colour) {
    QX_COUNT("qxSetTextColor");
    if (!drawingOn(hDC)) return 0;
    const unsigned before = world().context.textColour;
    // Keeps the low 24 bits, so 0xFF123456 is stored as 0x00123456. The caller gets the earlier
    // colour to restore later; a 0 can mean black or a refused context.
    world().context.textColour = colour & 0x00FFFFFFu;
    return before;
}

int qxSelectPen(HDC hDC, unsigned colour, int width) {
    QX_COUNT("qxSelectPen");
    if (!drawingOn(hDC)) return 0;
    DrawingContext& c = world().context;
    c.penColour = colour & 0x00FFFFFFu;
    // GDI draws a pen of width 0 or less one pixel wide.
    c.penWidth = width > 1 ? width : 1;
    return 1;
}

int qxMoveTo(HDC hDC, int x, int y) {
    QX_COUNT("qxMoveTo");
    if (!drawingOn(hDC)) return 0;
    world().context.x = x;
    world().context.y = y;
    return 1;
}

int qxLineTo(HDC hDC, int x, int y) {
    QX_COUNT("qxLineTo");
    if (!drawingOn(hDC)) return 0;
    World& w = world();
    DrawingContext& c = w.context;
    // The line takes the pen as it is now, and its end becomes the next start: a move to (0, 0),
    // then lines to (10, 0) and (10, 5), record (0, 0)-(10, 0) and (10, 0)-(10, 5).
    w.lines.emplace_back(w.drawing, MfdLine{c.x, c.y, x, y, c.penColour, c.penWidth});
    c.x = x;
    c.y = y;
    return 1;
}

// Unlike the drawing calls it ignores the context, so a title is also recorded outside an update.
// The last title and the count are shared by all displays, while the list holds the current title
// of each.
void MFD::Title(HDC, const char* title) const {
    QX_COUNT("MFD::Title");
    World& w = world();
    const std::string text = title ? title : "";
    w.lastTitle = text;
    ++w.titleCount;
    for (auto& entry : w.titles) {
        if (entry.first == this) {
            entry.second = text;
            return;
        }
    }
    w.titles.emplace_back(this, text);
}

namespace qxhost {

int mfdModeCount() { return static_cast<int>(world().modes.size()); }

// Indexes run over inactive modes too, unlike findMfdMode, which answers with active ones only.
bool mfdModeAt(int index, MfdModeInfo* out) {
    World& w = world();
    if (out == nullptr || index < 0 || index >= static_cast<int>(w.modes.size())) return false;
    *out = w.modes[static_cast<size_t>(index)].info;
    return true;
}

int findMfdMode(const char* name) {
    if (name == nullptr) return -1;
    for (const ModeRec& m : world().modes) {
        if (m.info.active && std::strcmp(m.info.name, name) == 0) return m.info.id;
    }
    return -1;
}

intptr_t sendMfdMessage(int modeId, UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam) {
    const ModeRec* m = activeMode(modeId);
    if (m == nullptr) return 0;
    return static_cast<intptr_t>(m->info.msgproc(msg, mfd, wparam, lparam));
}

MFD* openMfd(int modeId, unsigned width, unsigned height, VESSEL* vessel, unsigned mfdIndex) {
    // Width goes in the low 16 bits and height in the next 16: 256 by 200 packs to 200 * 65536 +
    // 256 = 13107456. Bits of either size above the sixteenth are dropped.
    const WPARAM wparam = static_cast<WPARAM>((width & 0xFFFFu) | ((height & 0xFFFFu) << 16));
    const LPARAM lparam = reinterpret_cast<LPARAM>(vessel);
    // The mode's procedure answers this message with the new display's pointer, or 0 for none.
    // From here on the display is owned by the list, and closeMfd deletes it.
    MFD* display = reinterpret_cast<MFD*>(sendMfdMessage(modeId, kMsgOpened, mfdIndex, wparam, lparam));
    if (display != nullptr) world().openDisplays.push_back(display);
    return display;
}

void updateMfd(MFD* display) {
    if (display == nullptr) return;
    World& w = world();
    // Texts and lines of the previous update go first, so the counts and indexes describe the
    // latest picture only.
    forgetdrawing(display);
    // Saved and put back so that a display updated from within another's Update leaves the outer
    // one's colour, pen and pen place unchanged. Each update itself starts from the default
    // context.
    const MFD* outer = w.drawing;
    const DrawingContext outerContext = w.context;
    w.drawing = display;
    w.context = DrawingContext{};
    display->Update(hostDC());
    w.drawing = outer;
    w.context = outerContext;
}

bool closeMfd(MFD* display) {
    auto& open = world().openDisplays;
    for (size_t i = 0; i < open.size(); ++i) {
        if (open[i] == display) {
            // Leaves the list before the delete, so the destructor runs with the display no longer
            // counted as open. A pointer not in the list, such as one already closed, is never
            // deleted and gives false.
            open.erase(open.begin() + static_cast<long>(i));
            delete display;
            return true;
        }
    }
    return false;
}

int openMfdCount() { return static_cast<int>(world().openDisplays.size()); }

const char* mfdTitle(const MFD* display) {
    for (const auto& entry : world().titles) {
        // The pointer leads into the stored string: copy it before the next Title call or the end
        // of any display, as either may change or move the entry.
        if (entry.first == display) return entry.second.c_str();
    }
    return "";
}

// Outlives the display that set it, because the destructor drops only the per-display entry.
const char* lastMfdTitle() { return world().lastTitle.c_str(); }

int mfdTitleCount() { return world().titleCount; }

int mfdTextCount(const MFD* display) { return countOf(world().texts, display); }

bool mfdTextAt(const MFD* display, int index, MfdText* out) { return recordAt(world().texts, display, index, out); }

int mfdLineCount(const MFD* display) { return countOf(world().lines, display); }

bool mfdLineAt(const MFD* display, int index, MfdLine* out) { return recordAt(world().lines, display, index, out); }

}  // namespace qxhost
