// The one world, its record storage, the call record and the call counters.
#include <cstring>
#include <map>

#include "host_state.h"
#include "record_arena.h"

namespace qxhost {
namespace detail {

namespace {

// Every record ever made; never freed, so stale handles stay safe to look up.
// The stores themselves are never destroyed either: a module unloaded from a
// static destructor at exit may still call the host.
RecordArena<BodyRec>& bodyStore() {
    // Made on first use, so it works even when called from the constructor of another static
    // object.
    static RecordArena<BodyRec>* store = new RecordArena<BodyRec>();
    return *store;
}
RecordArena<VesselRec>& vesselStore() {
    static RecordArena<VesselRec>* store = new RecordArena<VesselRec>();
    return *store;
}
std::deque<std::unique_ptr<AnnotationRec>>& noteStore() {
    // The deque holds pointers, so an annotation's address stays the same as more are added.
    static std::deque<std::unique_ptr<AnnotationRec>>* store = new std::deque<std::unique_ptr<AnnotationRec>>();
    return *store;
}

// values holds the numbers, byName finds the slot for a name and names keeps the order. Entries
// are added together in counterSlot and never removed, since callers may hold on to a slot's
// address.
struct Counters {
    std::deque<long long> values;  // stable addresses
    std::map<std::string, long long*> byName;
    std::vector<std::string> names;  // first-call order
};
Counters& counters() {
    static Counters* c = new Counters();
    return *c;
}

}  // namespace

World& world() {
    static World* w = [] {
        World* fresh = new World();
        // Works on fresh and not on world(), which must not be entered again while this static is
        // being initialized.
        initWorld(*fresh);
        return fresh;
    }();
    return *w;
}

void initWorld(World& w) {
    w.cam = CameraState{};
    w.cam.distance = 50.0;
    w.cam.direction = vec(0, 0, 1);
    w.cam.aperture = 0.5;
    w.cam.mode = 1;
    w.cam.cockpitMode = 0;
    // This may run inside the first world() call. The null body matters there: body() returns on
    // null before it would ask for world().
    w.creationDefaults = makeVesselDesc("", nullptr);
}

BodyRec* newBody() {
    BodyRec* b = bodyStore().make();
    b->alive = true;
    // Ties the record to the present world. After a reset the numbers differ and the handle no
    // longer resolves.
    b->generation = world().generation;
    return b;
}

VesselRec* newVessel() {
    VesselRec* v = vesselStore().make();
    v->alive = true;
    v->generation = world().generation;
    return v;
}

AnnotationRec* newAnnotation() {
    noteStore().push_back(std::make_unique<AnnotationRec>());
    return noteStore().back().get();
}

BodyRec* body(OBJHANDLE h) {
    // Must stay ahead of the world() call below, because initWorld gets here while the world is
    // still being made.
    if (h == nullptr) return nullptr;
    BodyRec* b = bodyStore().find(h);
    // A handle counts only if its record exists, is not removed and is of this generation. One
    // made in generation 3 is unknown once reset has moved the world to 4.
    return (b != nullptr && b->alive && b->generation == world().generation) ? b : nullptr;
}

VesselRec* vessel(OBJHANDLE h) {
    if (h == nullptr) return nullptr;
    VesselRec* v = vesselStore().find(h);
    return (v != nullptr && v->alive && v->generation == world().generation) ? v : nullptr;
}

CallRec& recordCall(CallKind kind) {
    World& w = world();
    if (static_cast<int>(w.calls.size()) >= w.callLimit) {
        // When the record is full, callers still get something to write to, so they need no check.
        // This one entry is wiped and reused for each dropped call, and is not seen by
        // recordedCall.
        static CallRec* overflow = new CallRec();
        ++w.dropped;
        *overflow = CallRec{};
        overflow->kind = kind;
        return *overflow;
    }
    w.calls.emplace_back();
    w.calls.back().kind = kind;
    return w.calls.back();
}

long long* counterSlot(const char* name) {
    Counters& c = counters();
    auto it = c.byName.find(name);
    if (it != c.byName.end()) return it->second;
    // Appending to a deque does not move its elements, so slots given out earlier stay valid.
    c.values.push_back(0);
    long long* slot = &c.values.back();
    c.byName.emplace(name, slot);
    c.names.emplace_back(name);
    return slot;
}

void clearCounters() {
    // Only the numbers are cleared. Names and slots remain, so hostCallNameCount does not fall.
    for (long long& v : counters().values) v = 0;
}

void copyText(char* dst, int capacity, const char* src) {
    if (dst == nullptr || capacity <= 0) return;
    if (src == nullptr) src = "";
    // One byte is kept for the terminator, so longer text is cut: "vessel" into a capacity of 5
    // becomes "vess".
    const size_t n = std::min(std::strlen(src), static_cast<size_t>(capacity - 1));
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace detail

using namespace detail;

void reset() {
    World& w = world();
    // Read before the world is replaced. If the count started over, handles from an earlier world
    // could match again.
    const unsigned generation = w.generation + 1;
    w = World();
    w.generation = generation;
    // Follows the assignment, which would otherwise wipe the camera and creation defaults.
    initWorld(w);
    clearCounters();
}

int recordedCallCount() { return static_cast<int>(world().calls.size()); }

bool recordedCall(int index, HostCall* out) {
    World& w = world();
    if (out == nullptr || index < 0 || index >= static_cast<int>(w.calls.size())) return false;
    const CallRec& c = w.calls[static_cast<size_t>(index)];
    std::memset(out, 0, sizeof(*out));
    out->kind = c.kind;
    out->vessel = c.vessel;
    for (int k = 0; k < 3; ++k) out->points[k] = c.points[k];
    out->value = c.value;
    out->number = c.number;
    out->key = c.key;
    out->status = c.status;
    // The record's text has no fixed length, so it may be shortened to fit out.
    copyText(out->text, kTextLength, c.text.c_str());
    copyText(out->caption, kNameLength, c.caption.c_str());
    return true;
}

void clearRecordedCalls() {
    world().calls.clear();
    world().dropped = 0;
}

// A negative limit counts as 0, which drops each new call. Lowering the limit does not remove
// calls already recorded.
void setCallRecordLimit(int limit) { world().callLimit = limit < 0 ? 0 : limit; }

long long droppedCallCount() { return world().dropped; }

long long hostCallCount(const char* apiName) {
    if (apiName == nullptr) return 0;
    auto it = counters().byName.find(apiName);
    return it == counters().byName.end() ? 0 : *it->second;
}

long long hostCallTotal() {
    long long total = 0;
    for (long long v : counters().values) total += v;
    return total;
}

int hostCallNameCount() { return static_cast<int>(counters().names.size()); }

const char* hostCallNameAt(int index) {
    if (index < 0 || index >= hostCallNameCount()) return nullptr;
    // Points into the names list, so use it before a new name is counted, as that may move the
    // strings.
    return counters().names[static_cast<size_t>(index)].c_str();
}

void clearHostCallCounts() { clearCounters(); }

const char* debugLine() { return world().debug; }

void clearDebugLine() {
    std::memset(world().debug, 0, sizeof(world().debug));
    world().lastDebugSeen.clear();
}

}  // namespace qxhost
