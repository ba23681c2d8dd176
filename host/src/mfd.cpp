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

// qxTextOut compares handles with this address, so text sent through another context is refused.
HDC hostDC() { return reinterpret_cast<HDC>(&g_drawingSurface); }

const int kMsgOpened = 1;

// Unregistering a mode clears its active flag and leaves the entry in the list, so the id alone
// does not prove that the mode can be used.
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

// Runs from the end because erase moves the later entries down; counting upwards would skip the
// entry after each one removed.
void forgettexts(const MFD* display) {
    auto& texts = world().texts;
    for (size_t i = texts.size(); i-- > 0;) {
        if (texts[i].first == display) texts.erase(texts.begin() + static_cast<long>(i));
    }
}

}  // namespace

// Drops what is keyed by this address, so a later display allocated at the same place does not
// inherit an old title or old texts. One title at most has to go, since Title replaces an existing
// entry.
MFD::~MFD() {
    auto& titles = world().titles;
    for (size_t i = 0; i < titles.size(); ++i) {
        if (titles[i].first == this) {
            titles.erase(titles.begin() + static_cast<long>(i));
            break;
        }
    }
    forgettexts(this);
    if (world().drawing == this) world().drawing = nullptr;
}

int qxTextOut(HDC hDC, int x, int y, const char* text, int length) {
    QX_COUNT("qxTextOut");
    World& w = world();
    // Only the context handed to the display being updated takes text.
    if (hDC != hostDC() || w.drawing == nullptr || text == nullptr || length < 0) return 0;
    MfdText t{};
    t.x = x;
    t.y = y;
    // One byte is kept back for the terminator, which the zeroed record already holds. The copy
    // also ends at an earlier terminator in the text.
    const size_t n = std::min(static_cast<size_t>(length), sizeof t.text - 1);
    size_t k = 0;
    while (k < n && text[k] != '\0') {
        t.text[k] = text[k];
        ++k;
    }
    w.texts.emplace_back(w.drawing, t);
    return 1;
}

// Keeps one entry per display, replaced on a repeated call, while titleCount counts each call even
// if the text is unchanged. A null title is stored as empty text.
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

// A missing or inactive mode answers 0, which openMfd takes as a null display.
intptr_t sendMfdMessage(int modeId, UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam) {
    const ModeRec* m = activeMode(modeId);
    if (m == nullptr) return 0;
    return static_cast<intptr_t>(m->info.msgproc(msg, mfd, wparam, lparam));
}

MFD* openMfd(int modeId, unsigned width, unsigned height, VESSEL* vessel, unsigned mfdIndex) {
    // The width goes in the low 16 bits and the height in the next 16: 256 by 200 gives
    // 0x00C80100. Larger values lose their upper bits.
    const WPARAM wparam = static_cast<WPARAM>((width & 0xFFFFu) | ((height & 0xFFFFu) << 16));
    const LPARAM lparam = reinterpret_cast<LPARAM>(vessel);
    // The message procedure's result is the new display's address. Once listed in openDisplays,
    // the display is closeMfd's to delete.
    MFD* display = reinterpret_cast<MFD*>(sendMfdMessage(modeId, kMsgOpened, mfdIndex, wparam, lparam));
    if (display != nullptr) world().openDisplays.push_back(display);
    return display;
}

void updateMfd(MFD* display) {
    if (display == nullptr) return;
    World& w = world();
    // Texts of the previous drawing go first, so afterwards the list holds what this Update wrote
    // for the display.
    forgettexts(display);
    // Kept for nesting: if an Update draws a second display, later text goes to the first one
    // again.
    const MFD* outer = w.drawing;
    w.drawing = display;
    display->Update(hostDC());
    w.drawing = outer;
}

bool closeMfd(MFD* display) {
    auto& open = world().openDisplays;
    for (size_t i = 0; i < open.size(); ++i) {
        if (open[i] == display) {
            // Unlisted before the delete, so the list holds no dangling pointer while the
            // destructor runs. A display that is not listed is left alone.
            open.erase(open.begin() + static_cast<long>(i));
            delete display;
            return true;
        }
    }
    return false;
}

int openMfdCount() { return static_cast<int>(world().openDisplays.size()); }

// The result points into the stored title, so a new title or the display's destruction can
// invalidate it.
const char* mfdTitle(const MFD* display) {
    for (const auto& entry : world().titles) {
        if (entry.first == display) return entry.second.c_str();
    }
    return "";
}

const char* lastMfdTitle() { return world().lastTitle.c_str(); }

int mfdTitleCount() { return world().titleCount; }

int mfdTextCount(const MFD* display) {
    int n = 0;
    for (const auto& entry : world().texts) n += entry.first == display ? 1 : 0;
    return n;
}

bool mfdTextAt(const MFD* display, int index, MfdText* out) {
    if (out == nullptr || index < 0) return false;
    for (const auto& entry : world().texts) {
        if (entry.first != display) continue;
        // The index counts down only on this display's texts. With texts for A, B, A, index 1 for
        // A skips B and yields the third entry.
        if (index-- == 0) {
            *out = entry.second;
            return true;
        }
    }
    return false;
}

}  // namespace qxhost
