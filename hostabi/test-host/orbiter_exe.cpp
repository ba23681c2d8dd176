// The test host orbiter.exe, built in the host's binary interface: it
// exports the host's functions and classes under their decorated names and
// serves them from the host stand-in's world, which the tests' driver DLL
// hands it; it loads plug-ins as the host does (LoadLibraryA, whose DllMain
// calls InitLib, which calls InitModule), steps them and opens their display
// modes as the host does.
//
//   orbiter.exe <driver.dll> [test options]
//
// The driver's qxHostAbiAttach gets this host's table and gives back the
// world's; qxHostAbiRun runs the tests, whose result is the exit code.
#include <string.h>
#include <windows.h>

#include "hostabi_link.h"

namespace {

const HostAbiWorld* g_world = nullptr;

// ---- plug-ins -------------------------------------------------------------------------

typedef void(QX_CDECL* ModuleInitFn)(HINSTANCE);
typedef void(QX_CDECL* ModulePostStepFn)(double, double, double);
typedef int(QX_CDECL* ModuleVersionFn)();

struct Plugin {
    HINSTANCE module;
    ModulePostStepFn postStep;
    int version;
    int hasInit;
    ModulePostStepFn preStep;
};

const int kMaxPlugins = 16;
Plugin g_plugins[kMaxPlugins];

Plugin* findPlugin(HINSTANCE module) {
    for (Plugin& p : g_plugins) {
        if (p.module == module && module != nullptr) return &p;
    }
    return nullptr;
}

template <typename Fn>
Fn proc(HINSTANCE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// ---- the recorders put into a plug-in's import table ------------------------------------

struct DisplayRec;
DisplayRec* g_drawing = nullptr;

int WINAPI recordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Seen by the tests through the world's call record; never shown, so
    // nothing waits for a user.
    return g_world->messageBox(owner, text, caption, type);
}

BOOL WINAPI recordTextOut(HDC dc, int x, int y, LPCSTR text, int length);

bool sameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char cb = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

// The PE records the walk reads, at their fixed offsets.
struct ImportDescriptor {
    DWORD originalFirstThunk, timeDateStamp, forwarderChain, name, firstThunk;
};

DWORD readDword(const unsigned char* p) {
    DWORD v;
    memcpy(&v, p, sizeof v);
    return v;
}

// Points the module's imports of MessageBoxA and TextOutA at the recorders:
// the tests see every box the module shows and every text it draws.
void installRecorders(HINSTANCE module) {
    const unsigned char* base = reinterpret_cast<const unsigned char*>(module);
    const DWORD pe = readDword(base + 0x3C);
    // Optional header at pe + 24; its data directory 1 (imports) at 96 + 8,
    // or 112 + 8 in a 64-bit module's, whose name entries are 8 bytes.
    const bool wide = (readDword(base + pe + 24) & 0xFFFFu) == 0x20Bu;
    const DWORD importsRva = readDword(base + pe + 24 + (wide ? 120 : 104));
    if (importsRva == 0) return;
    for (const ImportDescriptor* d = reinterpret_cast<const ImportDescriptor*>(base + importsRva); d->name != 0; ++d) {
        const char* dll = reinterpret_cast<const char*>(base + d->name);
        const bool user = sameName(dll, "user32.dll"), gdi = sameName(dll, "gdi32.dll");
        if (!user && !gdi) continue;
        const unsigned char* names = base + (d->originalFirstThunk ? d->originalFirstThunk : d->firstThunk);
        const int entry = wide ? 8 : 4;
        void** slots = reinterpret_cast<void**>(const_cast<unsigned char*>(base) + d->firstThunk);
        for (int i = 0; readDword(names + i * entry) != 0 || (wide && readDword(names + i * entry + 4) != 0); ++i) {
            // By ordinal: the entry's top bit.
            if (readDword(names + i * entry + entry - 4) & 0x80000000u) continue;
            const char* fn = reinterpret_cast<const char*>(base + readDword(names + i * entry) + 2);
            void* to = nullptr;
            if (user && strcmp(fn, "MessageBoxA") == 0) to = reinterpret_cast<void*>(&recordMessageBox);
            if (gdi && strcmp(fn, "TextOutA") == 0) to = reinterpret_cast<void*>(&recordTextOut);
            if (to == nullptr) continue;
            DWORD old = 0;
            VirtualProtect(&slots[i], sizeof(void*), PAGE_READWRITE, &old);
            slots[i] = to;
            VirtualProtect(&slots[i], sizeof(void*), old, &old);
        }
    }
}

// ---- vessels ----------------------------------------------------------------------------

struct Wrapper {
    VESSEL* world;
    VESSEL* mine;
};
const int kMaxWrappers = 512;
Wrapper g_wrappers[kMaxWrappers];
int g_wrapperCount = 0;

// The host's interface of a vessel whose world interface is given: one per
// world interface, made on first use and kept.
VESSEL* wrap(VESSEL* world) {
    if (world == nullptr) return nullptr;
    for (int i = 0; i < g_wrapperCount; ++i) {
        if (g_wrappers[i].world == world) return g_wrappers[i].mine;
    }
    if (g_wrapperCount == kMaxWrappers) return nullptr;
    VESSEL* mine = new VESSEL(g_world->vesselGetHandle(world));
    g_wrappers[g_wrapperCount++] = Wrapper{world, mine};
    return mine;
}

// ---- display modes and displays ---------------------------------------------------------

struct ModeRec {
    int id;
    MFDMODESPEC modespec;
};
const int kMaxModes = 16;
ModeRec g_modes[kMaxModes];
int g_modeCount = 0;

struct DisplayRec {
    bool open;
    HostAbiDisplay info;
};
const int kMaxDisplays = 16;
DisplayRec g_displays[kMaxDisplays];

// The character cell the host fills into every display it makes.
const int kCharWidth = 10, kCharHeight = 18;

void copyText(char* to, int size, const char* from, int length) {
    int n = 0;
    if (from != nullptr) {
        while (n < size - 1 && (length < 0 || n < length) && from[n] != '\0') {
            to[n] = from[n];
            ++n;
        }
    }
    to[n] = '\0';
}

BOOL WINAPI recordTextOut(HDC dc, int x, int y, LPCSTR text, int length) {
    if (g_drawing != nullptr) {
        HostAbiDisplay& d = g_drawing->info;
        if (d.texts < 16) {
            copyText(d.text[d.texts], 64, text, length);
            d.textX[d.texts] = x;
            d.textY[d.texts] = y;
        }
        ++d.texts;
    }
    return TextOutA(dc, x, y, text, length);
}

// The display's virtual functions by their slot in the host's order, as the
// host's own code calls them: 0 destructor (scalar deleting), 1 Update,
// 2 ConsumeKeyBuffered, 3 ConsumeKeyImmediate, 4 ConsumeButton,
// 5 ButtonLabel, 6 ButtonMenu, 7 WriteStatus, 8 ReadStatus, 9 StoreStatus,
// 10 RecallStatus. Not through our header: a header whose order differed
// from the host's would fail here.
enum Slot { kDestructor, kUpdate, kKeyBuffered, kKeyImmediate, kButton, kLabel, kMenu, kWrite, kRead, kStore, kRecall };

template <typename Fn>
Fn slotOf(MFD* object, Slot slot) {
    void* const* table = *reinterpret_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot]);
}

typedef void*(__thiscall* DeletingFn)(MFD*, unsigned);
typedef void(__thiscall* UpdateFn)(MFD*, HDC);
typedef bool(__thiscall* KeyBufferedFn)(MFD*, DWORD);
typedef bool(__thiscall* KeyImmediateFn)(MFD*, char*);
typedef bool(__thiscall* ButtonFn)(MFD*, int, int);
typedef char*(__thiscall* LabelFn)(MFD*, int);
typedef int(__thiscall* MenuFn)(MFD*, const MFDBUTTONMENU**);
typedef void(__thiscall* StatusFileFn)(MFD*, FILEHANDLE);
typedef void(__thiscall* StatusFn)(MFD*);

DisplayRec* display(int id) {
    if (id < 0 || id >= kMaxDisplays || !g_displays[id].open) return nullptr;
    return &g_displays[id];
}

// ---- a display's run-time type -------------------------------------------------------------

}  // namespace

// The host's newer display class (by its name, outside any namespace, as
// the host has it): the host asks every display object it is given whether
// it is one, with a dynamic_cast.
class MFD2 : public MFD {
public:
    MFD2(DWORD w, DWORD h, VESSEL* vessel) : MFD(w, h, vessel) {}
    void Update(HDC) override {}
};

namespace {

// The records the system's runtime reads for that cast: the word before an
// object's virtual table points at its complete object locator, which
// points at the type descriptor of its class.
struct TypeDescriptor {
    const void* typeInfoTable;
    void* spare;
    char name[1];  // decorated, terminated: ".?AVSurfaceMFD@@"
};
#if defined(_WIN64)
// 64-bit modules: signature 1, the records named by their offsets from the
// module's base, which the locator's own offset gives.
struct ObjectLocator {
    DWORD signature;
    DWORD offset;
    DWORD constructorOffset;
    DWORD typeOffset;
    DWORD hierarchyOffset;
    DWORD selfOffset;
};
constexpr DWORD kLocatorSignature = 1;
const char* moduleBase(const ObjectLocator* l) { return reinterpret_cast<const char*>(l) - l->selfOffset; }
const TypeDescriptor* locatedType(const ObjectLocator* l) {
    return reinterpret_cast<const TypeDescriptor*>(moduleBase(l) + l->typeOffset);
}
const void* locatedHierarchy(const ObjectLocator* l) { return moduleBase(l) + l->hierarchyOffset; }
#else
struct ObjectLocator {
    DWORD signature;  // 0 in 32-bit modules
    DWORD offset;
    DWORD constructorOffset;
    const TypeDescriptor* type;
    const void* hierarchy;
};
constexpr DWORD kLocatorSignature = 0;
const TypeDescriptor* locatedType(const ObjectLocator* l) { return l->type; }
const void* locatedHierarchy(const ObjectLocator* l) { return l->hierarchy; }
#endif

// Whether size bytes from p are committed, readable memory.
bool readable(const void* p, SIZE_T size) {
    const unsigned char* at = static_cast<const unsigned char*>(p);
    const unsigned char* const end = at + size;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(at, &info, sizeof info) != sizeof info || info.State != MEM_COMMIT) return false;
        if ((info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0 || info.Protect == 0) return false;
        at = static_cast<const unsigned char*>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

// The type descriptor of an object's class as the runtime finds it, or
// null where the runtime would read no such record (and the host's cast
// would fault or throw).
const TypeDescriptor* typeOf(const MFD* object) {
    if (!readable(object, sizeof(void*))) return nullptr;
    const void* const* table = *reinterpret_cast<const void* const* const*>(object);
    if (!readable(table - 1, sizeof(void*))) return nullptr;
    const ObjectLocator* locator = static_cast<const ObjectLocator*>(table[-1]);
    if (!readable(locator, sizeof *locator) || locator->signature != kLocatorSignature || locator->offset != 0) {
        return nullptr;
    }
    const TypeDescriptor* type = locatedType(locator);
    if (!readable(type, 2 * sizeof(void*) + 4) || !readable(locatedHierarchy(locator), 16)) return nullptr;
    if (strncmp(type->name, ".?A", 3) != 0) return nullptr;
    for (int i = 0; i < 256; ++i) {
        if (!readable(type->name + i, 1)) return nullptr;
        if (type->name[i] == '\0') return type;
    }
    return nullptr;
}

// The answer the host gets for a display object: 1 of its newer class, 0
// not, -1 no record to ask; the decorated class name into name.
int classOf(MFD* object, char* name, int size) {
    if (name != nullptr && size > 0) name[0] = '\0';
    const TypeDescriptor* type = typeOf(object);
    if (type == nullptr) return -1;
    if (name != nullptr && size > 0) copyText(name, size, type->name, -1);
    return dynamic_cast<MFD2*>(object) != nullptr ? 1 : 0;
}

// ---- the host's table for the driver -----------------------------------------------------

Plugin* freePlugin() {
    for (Plugin& p : g_plugins) {
        if (p.module == nullptr) return &p;
    }
    return nullptr;
}

HINSTANCE QX_CDECL hostLoadPlugin(const char* path) {
    HINSTANCE module = LoadLibraryA(path);
    // A module whose DllMain did not announce itself is still held, so that
    // it can be released; it gets no calls.
    if (module != nullptr && findPlugin(module) == nullptr) {
        Plugin* p = freePlugin();
        if (p == nullptr) {
            FreeLibrary(module);
            return nullptr;
        }
        *p = Plugin{module, nullptr, 0, 0, nullptr};
    }
    return module;
}

void QX_CDECL hostPreStep(HINSTANCE module, double simt, double simdt, double mjd) {
    Plugin* p = findPlugin(module);
    if (p != nullptr && p->preStep != nullptr) p->preStep(simt, simdt, mjd);
}

void QX_CDECL hostPostStep(HINSTANCE module, double simt, double simdt, double mjd) {
    Plugin* p = findPlugin(module);
    if (p != nullptr && p->postStep != nullptr) p->postStep(simt, simdt, mjd);
}

bool QX_CDECL hostUnloadPlugin(HINSTANCE module) {
    Plugin* p = findPlugin(module);
    if (p == nullptr) return false;
    FreeLibrary(module);
    p->module = nullptr;
    p->postStep = nullptr;
    return true;
}

int QX_CDECL hostPluginVersion(HINSTANCE module, int* hasInit) {
    Plugin* p = findPlugin(module);
    if (hasInit != nullptr) *hasInit = p != nullptr ? p->hasInit : 0;
    return p != nullptr ? p->version : 0;
}

VESSEL* QX_CDECL hostVesselInterface(OBJHANDLE h) {
    return wrap(g_world->oapiGetVesselInterface(h));
}

int QX_CDECL hostOpenDisplay(int mode, unsigned width, unsigned height, VESSEL* vessel) {
    const ModeRec* m = nullptr;
    for (int i = 0; i < g_modeCount; ++i) {
        if (g_modes[i].id == mode) m = &g_modes[i];
    }
    int id = 0;
    while (id < kMaxDisplays && g_displays[id].open) ++id;
    if (m == nullptr || m->modespec.msgproc == nullptr || id == kMaxDisplays) return -1;
    const WPARAM wparam = (width & 0xFFFFu) | ((height & 0xFFFFu) << 16);
    MFD* object = reinterpret_cast<MFD*>(m->modespec.msgproc(1, static_cast<UINT>(id), wparam, reinterpret_cast<LPARAM>(vessel)));
    if (object == nullptr) return -1;
    DisplayRec& d = g_displays[id];
    memset(&d, 0, sizeof d);
    d.open = true;
    d.info.object = object;
    d.info.heapBytes = HeapSize(GetProcessHeap(), 0, object);
    // What the host writes into every display it makes, by the offsets of
    // its own header: the font's cell and its record of the display.
    unsigned char* base = reinterpret_cast<unsigned char*>(object);
    const int cw = kCharWidth, ch = kCharHeight;
    DisplayRec* rec = &d;
    memcpy(base + kMfdCw, &cw, 4);
    memcpy(base + kMfdCh, &ch, 4);
    memcpy(base + kMfdHost, &rec, sizeof rec);
    return id;
}

bool QX_CDECL hostDisplayInfo(int id, HostAbiDisplay* out) {
    DisplayRec* d = id >= 0 && id < kMaxDisplays ? &g_displays[id] : nullptr;
    if (d == nullptr || out == nullptr || d->info.object == nullptr) return false;
    *out = d->info;
    return true;
}

void QX_CDECL hostUpdateDisplay(int id) {
    DisplayRec* d = display(id);
    if (d == nullptr) return;
    d->info.texts = 0;
    HDC dc = CreateCompatibleDC(nullptr);
    g_drawing = d;
    slotOf<UpdateFn>(d->info.object, kUpdate)(d->info.object, dc);
    g_drawing = nullptr;
    if (dc != nullptr) DeleteDC(dc);
}

const char* QX_CDECL hostButtonLabel(int id, int bt) {
    DisplayRec* d = display(id);
    return d != nullptr ? slotOf<LabelFn>(d->info.object, kLabel)(d->info.object, bt) : nullptr;
}

bool QX_CDECL hostConsumeButton(int id, int bt, int event) {
    DisplayRec* d = display(id);
    return d != nullptr && slotOf<ButtonFn>(d->info.object, kButton)(d->info.object, bt, event);
}

int QX_CDECL hostButtonMenu(int id, const char** line1, const char** line2, char* selchar, int max) {
    DisplayRec* d = display(id);
    if (d == nullptr) return 0;
    const MFDBUTTONMENU* menu = nullptr;
    const int n = slotOf<MenuFn>(d->info.object, kMenu)(d->info.object, &menu);
    // The host steps through the array by its own packed record size: two
    // pointers and a character.
    const int p = static_cast<int>(sizeof(void*));
    const unsigned char* at = reinterpret_cast<const unsigned char*>(menu);
    for (int i = 0; i < n && i < max && at != nullptr; ++i, at += 2 * p + 1) {
        memcpy(&line1[i], at, p);
        memcpy(&line2[i], at + p, p);
        selchar[i] = static_cast<char>(at[2 * p]);
    }
    return n;
}

int QX_CDECL hostDefaultVirtuals(int id) {
    DisplayRec* d = display(id);
    if (d == nullptr) return -1;
    MFD* o = d->info.object;
    char keys[256];
    memset(keys, 0, sizeof keys);
    int any = 0;
    any |= slotOf<KeyBufferedFn>(o, kKeyBuffered)(o, 0x1E) ? 1 : 0;
    any |= slotOf<KeyImmediateFn>(o, kKeyImmediate)(o, keys) ? 2 : 0;
    slotOf<StatusFileFn>(o, kWrite)(o, nullptr);
    slotOf<StatusFileFn>(o, kRead)(o, nullptr);
    slotOf<StatusFn>(o, kStore)(o);
    slotOf<StatusFn>(o, kRecall)(o);
    return any;
}

bool QX_CDECL hostCloseDisplay(int id) {
    DisplayRec* d = display(id);
    if (d == nullptr) return false;
    // Slot 0 with 1: destroy and free, with the module's own allocator.
    slotOf<DeletingFn>(d->info.object, kDestructor)(d->info.object, 1);
    d->open = false;
    return true;
}

int QX_CDECL hostDisplayClass(int id, char* name, int size) {
    DisplayRec* d = display(id);
    return d != nullptr ? classOf(d->info.object, name, size) : -1;
}

int QX_CDECL hostOwnNewerDisplayClass(char* name, int size) {
    MFD2 own(256, 256, nullptr);
    return classOf(&own, name, size);
}

bool QX_CDECL hostDisplayBase(int id, unsigned char out[kMfdBaseBytes]) {
    DisplayRec* d = display(id);
    if (d == nullptr) return false;
    memcpy(out, static_cast<const void*>(d->info.object), kMfdBaseBytes);
    return true;
}

const HostAbiHost g_host = {
    hostLoadPlugin, hostPostStep, hostUnloadPlugin, hostPluginVersion, hostVesselInterface,
    hostOpenDisplay, hostDisplayInfo, hostUpdateDisplay, hostButtonLabel, hostConsumeButton,
    hostButtonMenu, hostDefaultVirtuals, hostCloseDisplay, hostDisplayBase, hostDisplayClass,
    hostOwnNewerDisplayClass, hostPreStep,
};

// The first word after the program's own name on the command line.
void driverPath(char* out, int size) {
    const char* c = GetCommandLineA();
    if (*c == '"') {
        ++c;
        while (*c != '\0' && *c != '"') ++c;
        if (*c == '"') ++c;
    } else {
        while (*c != '\0' && *c != ' ' && *c != '\t') ++c;
    }
    while (*c == ' ' || *c == '\t') ++c;
    int n = 0;
    const bool quoted = *c == '"';
    if (quoted) ++c;
    while (*c != '\0' && n < size - 1 && (quoted ? *c != '"' : (*c != ' ' && *c != '\t'))) out[n++] = *c++;
    out[n] = '\0';
}

}  // namespace

// ---- the host's exports -------------------------------------------------------------------

#define QX_FORWARD_FUNCTION(ret, name, params, args) \
    ret name params { return g_world->name args; }
QX_HOSTABI_FUNCTIONS(QX_FORWARD_FUNCTION)
#undef QX_FORWARD_FUNCTION

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
    return wrap(g_world->oapiGetVesselInterface(hVessel));
}

VESSEL* oapiGetFocusInterface() {
    return wrap(g_world->oapiGetFocusInterface());
}

int oapiRegisterMFDMode(MFDMODESPEC& modespec) {
    const int id = g_world->oapiRegisterMFDMode(modespec);
    if (g_modeCount < kMaxModes) g_modes[g_modeCount++] = ModeRec{id, modespec};
    return id;
}

bool oapiUnregisterMFDMode(int mode) {
    for (int i = 0; i < g_modeCount; ++i) {
        if (g_modes[i].id == mode) g_modes[i].modespec.msgproc = nullptr;
    }
    return g_world->oapiUnregisterMFDMode(mode);
}

// The module announcement: recorders in, the world told, the version asked
// for, then the module's InitModule.
void InitLib(HINSTANCE module) {
    installRecorders(module);
    g_world->InitLib(module);
    Plugin* p = freePlugin();
    ModuleInitFn init = proc<ModuleInitFn>(module, "InitModule");
    if (init == nullptr) init = proc<ModuleInitFn>(module, "opcDLLInit");
    const ModuleVersionFn version = proc<ModuleVersionFn>(module, "GetModuleVersion");
    if (p != nullptr) {
        p->module = module;
        p->postStep = proc<ModulePostStepFn>(module, "opcPostStep");
        p->preStep = proc<ModulePostStepFn>(module, "opcPreStep");
        p->hasInit = init != nullptr ? 1 : 0;
        p->version = version != nullptr ? version() : 0;
    }
    if (init != nullptr) init(module);
}

#if defined(__clang__)
#pragma clang diagnostic ignored "-Wignored-qualifiers"
#endif

VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel)
    : hVessel_(g_world->oapiGetVesselInterface(hVessel)), fmodel_(static_cast<short>(fmodel)), version_(0) {}

const OBJHANDLE VESSEL::GetHandle() const {
    return g_world->vesselGetHandle(static_cast<VESSEL*>(hVessel_));
}

const OBJHANDLE VESSEL::GetSurfaceRef() const {
    return g_world->vesselGetSurfaceRef(static_cast<VESSEL*>(hVessel_));
}

#define QX_FORWARD_METHOD(ret, name, params, args, selfparams, selfargs) \
    ret VESSEL::name params const {                                      \
        VESSEL* const self = static_cast<VESSEL*>(hVessel_);                \
        return g_world->vessel##name selfargs;                           \
    }
QX_HOSTABI_VESSEL_METHODS(QX_FORWARD_METHOD)
#undef QX_FORWARD_METHOD

MFD::MFD(DWORD w, DWORD h, VESSEL* vessel) : W(w), H(h), cw(0), ch(0), pV(vessel), host_(nullptr) {}

MFD::~MFD() {
    DisplayRec* d = static_cast<DisplayRec*>(host_);
    if (d != nullptr) ++d->info.destroyed;
}

void MFD::Title(HDC, const char* title) const {
    DisplayRec* d = static_cast<DisplayRec*>(host_);
    if (d == nullptr) return;
    ++d->info.titles;
    copyText(d->info.title, sizeof d->info.title, title, -1);
}

extern "C" void mainCRTStartup() {
    char path[512];
    driverPath(path, sizeof path);
    HINSTANCE driver = path[0] != '\0' ? LoadLibraryA(path) : nullptr;
    const HostAbiAttachFn attach = driver != nullptr ? proc<HostAbiAttachFn>(driver, "qxHostAbiAttach") : nullptr;
    const HostAbiRunFn run = driver != nullptr ? proc<HostAbiRunFn>(driver, "qxHostAbiRun") : nullptr;
    if (attach == nullptr || run == nullptr) ExitProcess(2);
    g_world = attach(&g_host);
    if (g_world == nullptr) ExitProcess(2);
    ExitProcess(static_cast<UINT>(run()));
}
