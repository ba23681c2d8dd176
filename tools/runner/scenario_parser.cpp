/*
 * Turns the text of a scenario into a checked Scenario. parseScenario cuts the text into lines and
 * words, and readLine finds the keyword's row in kKeywords and calls its reader, which stores
 * values in the Scenario held by the shared Reader. What depends on lines that may come later,
 * such as names, gravity, step counts and provider settings, is only recorded at first and settled
 * by finish after the last line. The first fault ends the parse with "source:line: what", and the
 * caller's Scenario is written on success alone. The DEM settings text is built here too, from the
 * same pieces the check uses.
 */
#include "scenario_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "dem_settings.h"
#include "sample_terrain_height.h"
#include "sample_terrain_params.h"
#include "strict_number.h"
#include "settings_words.h"

namespace fs = std::filesystem;

namespace {

// The letter ranges are spelled out so that the result does not depend on the locale. Slashes and
// spaces are refused, which matters because the scenario's name goes into output file names.
bool validName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// "runs/crater.v2.qxs" gives "crater.v2": the folder and the last extension go. "(built-in)" holds
// parentheses, fails validName and becomes "scenario".
std::string defaultNameFor(const std::string& source) {
    std::string base = source;
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    // A dot in first place is part of the name, so ".qxs" is kept whole and not cut to nothing.
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    return validName(base) ? base : "scenario";
}

// A parse in progress: where we are and what block is open.
struct Reader {
    std::string source;
    // Number of the line being read, counted from 1; it stays at the last line while finish runs,
    // which is why finish reports through failAt.
    int line = 0;
    std::string error;
    Scenario sc;
    // Indexes into sc.bodies and sc.vessels, -1 for none. Opening one block closes the other, so
    // at most one of the two is 0 or more, and a word such as 'position' has one meaning at a
    // time.
    int openBody = -1;
    int openVessel = -1;
    // Per vessel: how its state was given, to catch contradictions.
    std::vector<int> landedLine, altitudeLine;
    // 0 means no such line was read, as line numbers start at 1.
    int focusLine = 0, cameraLine = 0;
    // Kept as names until finish, because 'focus' and 'camera' may stand above the vessel they
    // name.
    std::string focusName, cameraName;
    // Per body: which of gravity, mass, gm was given.
    std::vector<int> gravityKind;
    SampleParamsReader provider;
    SampleParamsReader hostTerrain;  // the host's own terrain formula, as read so far
    // Runs in step with sc.providerLines: entry i is the scenario line that gave setting i.
    std::vector<int> providerLineAt;  // where each provider line was
    int terrainLine = 0;

    // Returns false so that a reader can store the fault and leave in one statement, 'return
    // r.fail(...)'.
    bool fail(const std::string& what) {
        error = source + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    bool failAt(int at, const std::string& what) {
        error = source + ":" + std::to_string(at) + ": " + what;
        return false;
    }
};

// A source such as "(built-in)" is no path, so it has no folder that relative pack paths could
// start from.
bool isBuiltIn(const std::string& source) { return !source.empty() && source[0] == '('; }

// The index of the body or vessel of that name, -1 for none. Names are
// unique: declaring one twice is refused (checkNewName).
template <class Entry>
int findByName(const std::vector<Entry>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int findBodyIndex(const Scenario& sc, const std::string& name) { return findByName(sc.bodies, name); }
int findVesselIndex(const Scenario& sc, const std::string& name) { return findByName(sc.vessels, name); }

// A list that already holds limit entries takes no more: "more than <limit> <what>".
bool withinLimit(Reader& r, size_t count, size_t limit, const std::string& what) {
    return count < limit || r.fail("more than " + std::to_string(limit) + " " + what);
}

// The name after the keyword w[0], given wordsFit (the line's word count is
// right): a valid name, or the fault says what a name is. kind names what is
// named ("body "), after says what else may follow it.
bool checkName(Reader& r, const std::vector<std::string>& w, bool wordsFit, const std::string& kind,
               const std::string& after = "") {
    // wordsFit is tested first: on a line of the keyword alone there is no w[1] to look at.
    if (wordsFit && validName(w[1])) return true;
    return r.fail("expected a " + kind + "name of up to 64 letters, digits, '_', '-' or '.'" + after + " after '" +
                  w[0] + "'");
}

// A body or vessel declared: its name not yet taken, and room for one more.
template <class Entry>
bool checkNewName(Reader& r, const std::vector<Entry>& list, const std::string& name, const std::string& kind,
                  size_t limit, const std::string& plural) {
    const int taken = findByName(list, name);
    if (taken >= 0) {
        return r.fail("a " + kind + " named '" + name + "' was declared on line " +
                      std::to_string(list[static_cast<size_t>(taken)].line));
    }
    return withinLimit(r, list.size(), limit, plural);
}

// out must have room for n values. The fault text from readNumbers gets the source and line number
// through fail.
bool numbers(Reader& r, const std::vector<std::string>& w, size_t n, double* out) {
    std::string what;
    return readNumbers(w, n, out, &what) || r.fail(what);
}

// The value goes into *out before its range is tested, and many callers pass a scenario field
// directly. That works because a failed line ends the parse and the half-read Scenario is dropped.
bool oneNumberIn(Reader& r, const std::vector<std::string>& w, double lo, double hi, const char* unit, double* out) {
    if (!numbers(r, w, 1, out)) return false;
    // Written as a negated "inside" test so that a NaN, for which each comparison is false, is
    // refused as well.
    if (!(*out >= lo && *out <= hi)) {
        std::ostringstream s;
        s << "'" << w[0] << "' must lie in [" << lo << ", " << hi << "]" << unit;
        return r.fail(s.str());
    }
    return true;
}

bool wholeNumber(Reader& r, const std::vector<std::string>& w, int64_t lo, int64_t hi, int64_t* out) {
    if (w.size() != 2 || !parseStrictInt(w[1], lo, hi, out)) {
        // The leading :: switches off argument-dependent lookup, which for a std::string could
        // also find std::quoted.
        return r.fail("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                      " after " + ::quoted(w[0]));
    }
    return true;
}

typedef std::vector<std::string> Words;

// ---- lines that apply to the whole scenario --------------------------------

bool readName(Reader& r, const Words& w) {
    if (!checkName(r, w, w.size() == 2, "")) return false;
    r.sc.name = w[1];
    return true;
}

// A number of steps after the keyword. (A line that fails leaves its value
// behind, but a scenario with a failed line is not used.)
bool stepCountInto(Reader& r, const Words& w, int* to) {
    int64_t count = 0;
    if (!wholeNumber(r, w, 1, kMaxSteps, &count)) return false;
    *to = static_cast<int>(count);
    return true;
}

bool readSteps(Reader& r, const Words& w) { return stepCountInto(r, w, &r.sc.steps); }
// Up to 1000 s: the host's time acceleration.
bool readStep(Reader& r, const Words& w) { return oneNumberIn(r, w, 1e-4, 1000.0, " seconds", &r.sc.dt); }
// The smallest value accepted is 1, so the 0 that means "chosen from steps" is had by leaving the
// line out.
bool readRecord(Reader& r, const Words& w) { return stepCountInto(r, w, &r.sc.record); }

bool readTerrain(Reader& r, const Words& w) {
    if (w.size() != 2 || (w[1] != "sample" && w[1] != "none" && w[1] != "dem")) {
        return r.fail("expected 'terrain sample', 'terrain dem' or 'terrain none'");
    }
    // 'terrain none' leaves the kind at Sample, so provider lines are then still checked as sample
    // settings and 'dem' lines are refused. A later 'terrain' line replaces both values of an
    // earlier one.
    r.sc.terrain = w[1] != "none";
    r.sc.terrainKind = w[1] == "dem" ? TerrainKind::Dem : TerrainKind::Sample;
    r.terrainLine = r.line;
    return true;
}

// The host's own terrain: off, a terrain pack (relative to the scenario's
// folder), or one line of the sample terrain's settings, over flat ground
// at the mean radius.
bool readHostTerrain(Reader& r, const Words& w) {
    Scenario& sc = r.sc;
    if (w.size() < 3) return r.fail("expected 'host terrain SETTING...', 'host terrain pack PACK' or 'host terrain off'");
    sc.hostTerrainLine = r.line;
    if (w.size() == 3 && w[2] == "off") {
        sc.hostTerrainLines.clear();
        sc.hostTerrainPack.clear();
        return true;
    }
    if (w[2] == "pack") {
        if (w.size() != 4) return r.fail("expected 'host terrain pack PACK'");
        std::error_code ec;
        fs::path pack(w[3]);
        // For the built-in scenario the path stays relative here, and fs::absolute then resolves
        // it against the working directory.
        if (pack.is_relative() && !isBuiltIn(sc.source)) pack = fs::path(sc.source).parent_path() / pack;
        sc.hostTerrainPack = fs::absolute(pack, ec).lexically_normal().string();
        if (ec) sc.hostTerrainPack = pack.string();
        // A pack and formula lines exclude each other, and the later line wins: a pack drops the
        // lines read so far, and a formula line below clears the pack.
        sc.hostTerrainLines.clear();
        return true;
    }
    if (!withinLimit(r, sc.hostTerrainLines.size(), kSampleMaxFeatures, "'host terrain' lines")) return false;
    // The list is empty at the first formula line and again after 'off' or 'pack'. The reader then
    // restarts from flat ground, so that settings dropped by those lines do not linger in it.
    if (sc.hostTerrainLines.empty()) {
        r.hostTerrain = SampleParamsReader{};
        std::string what;
        for (const char* start : kHostTerrainStart) readSampleSetting(&r.hostTerrain, start, &what);
    }
    std::string setting;
    for (size_t i = 2; i < w.size(); ++i) setting += (i > 2 ? " " : "") + w[i];
    std::string what;
    // Checked at once, unlike 'provider' lines, because host terrain lines are read as sample
    // settings whatever provider the run uses. hostTerrain keeps what earlier lines set, so this
    // one is judged together with them.
    if (!readSampleSetting(&r.hostTerrain, setting, &what)) return r.fail("host terrain: " + what);
    sc.hostTerrainLines.push_back(setting);
    sc.hostTerrainPack.clear();
    return true;
}

bool readHost(Reader& r, const Words& w) {
    if (w.size() >= 2 && w[1] == "terrain") return readHostTerrain(r, w);
    // Sets a switch of its own and leaves the ground model alone, so it combines with 'host
    // springs' or another model line in either order.
    if (w.size() == 2 && w[1] == "three-points") {
        r.sc.vertexCalls = false;
        return true;
    }
    if (w.size() != 2 || (w[1] != "springs" && w[1] != "square" && w[1] != "dynamic")) {
        return r.fail("expected 'host springs', 'host square', 'host dynamic', 'host three-points' or 'host terrain ...'");
    }
    r.sc.ground = w[1] == "springs" ? GroundModel::Springs : w[1] == "dynamic" ? GroundModel::Dynamic : GroundModel::Square;
    return true;
}

bool readProvider(Reader& r, const Words& w) {
    Scenario& sc = r.sc;
    if (w.size() < 2) return r.fail("expected a provider setting after 'provider'");
    std::string setting;
    // The words are joined again with single spaces, which is the form both the check and the
    // settings file get.
    for (size_t i = 1; i < w.size(); ++i) setting += (i > 1 ? " " : "") + w[i];
    // Checked at the end, against the settings of the provider chosen.
    sc.providerLines.push_back(setting);
    r.providerLineAt.push_back(r.line);
    // These flags make providerSettingsText leave out its generated line, so the scenario's value
    // stands alone in the file.
    if (w[1] == "radius") sc.providerRadiusGiven = true;
    if (w[1] == "axes") sc.providerAxesGiven = true;
    return true;
}

bool readDem(Reader& r, const Words& w) {
    Scenario& sc = r.sc;
    if (w.size() != 3 && w.size() != 4) return r.fail("expected 'dem BODY PACK [RADIUS]'");
    if (!withinLimit(r, sc.demPacks.size(), kDemMaxBodies, "packs")) return false;
    // A body's lines may repeat: its packs, finest first, as the provider's
    // 'body' lines take them.
    DemPackEntry d;
    // Not looked up yet, since the 'dem' line may stand above its 'body' line; checkProviderLines
    // does it once all bodies are known.
    d.body = w[1];
    d.line = r.line;
    // Relative to the scenario file's folder, so a scenario runs from anywhere.
    std::error_code ec;
    fs::path pack(w[2]);
    if (pack.is_relative() && !isBuiltIn(sc.source)) pack = fs::path(sc.source).parent_path() / pack;
    d.pack = fs::absolute(pack, ec).lexically_normal().string();
    if (ec) d.pack = pack.string();
    // Without a fourth word the radius stays 0, which demBodyLine replaces with the body's own. A
    // written radius must be at least 1, so it cannot be mistaken for that mark.
    if (w.size() == 4 && (!parseStrictDouble(w[3], &d.radius) || !(d.radius >= 1.0 && d.radius <= 1e9))) {
        return r.fail("the pack's radius must be a number in [1, 1000000000] metres");
    }
    sc.demPacks.push_back(d);
    return true;
}

bool readFocus(Reader& r, const Words& w) {
    if (w.size() != 2) return r.fail("expected a vessel name after 'focus'");
    // A repeated 'focus' line replaces the earlier one; whether the vessel exists is settled in
    // finish.
    r.focusName = w[1];
    r.focusLine = r.line;
    return true;
}

bool readCamera(Reader& r, const Words& w) {
    double v = 0.0;
    if (w.size() != 3) return r.fail("expected a vessel name and a distance after 'camera'");
    // Zero is excluded at the lower end, while the upper end itself is allowed.
    if (!parseStrictDouble(w[2], &v) || !(v > 0.0 && v <= 1e7)) {
        return r.fail("the camera distance must be a number in (0, 10000000] metres");
    }
    r.cameraName = w[1];
    r.cameraLine = r.line;
    r.sc.cameraDistance = v;
    return true;
}

bool readBody(Reader& r, const Words& w) {
    Scenario& sc = r.sc;
    if (!checkName(r, w, w.size() == 2, "body ")) return false;
    if (!checkNewName(r, sc.bodies, w[1], "body", kMaxBodies, "bodies")) return false;
    BodySpec b;
    b.name = w[1];
    b.line = r.line;
    sc.bodies.push_back(b);
    // gravityKind must grow with sc.bodies, as both are indexed by the body's number. 0 means no
    // gravity given yet.
    r.gravityKind.push_back(0);
    r.openBody = static_cast<int>(sc.bodies.size()) - 1;
    // Closes the vessel block, so that a 'position' from here on is the body's X Y Z and not a
    // latitude and longitude.
    r.openVessel = -1;
    return true;
}

bool readVessel(Reader& r, const Words& w) {
    Scenario& sc = r.sc;
    if (!checkName(r, w, w.size() == 2 || w.size() == 3, "vessel ", " (and optionally its body)")) return false;
    if (!checkNewName(r, sc.vessels, w[1], "vessel", kMaxVessels, "vessels")) return false;
    VesselSpec vs;
    vs.name = w[1];
    vs.line = r.line;
    if (w.size() == 3) {
        // The body has to be declared above the vessel, unlike the names after 'focus' and
        // 'camera', which may point forward.
        vs.body = findBodyIndex(sc, w[2]);
        if (vs.body < 0) return r.fail("no body named " + ::quoted(w[2]) + " has been declared");
    } else {
        if (sc.bodies.empty()) return r.fail("vessel '" + w[1] + "' comes before any 'body' line");
        // Defaults to the body declared last, whether or not its block is still open: after 'body
        // A', 'vessel V', 'vessel W' both vessels stand on A.
        vs.body = static_cast<int>(sc.bodies.size()) - 1;
    }
    sc.vessels.push_back(vs);
    // These two lists stay in step with sc.vessels; finish reads them by vessel index.
    r.landedLine.push_back(0);
    r.altitudeLine.push_back(0);
    r.openVessel = static_cast<int>(sc.vessels.size()) - 1;
    r.openBody = -1;
    return true;
}

// ---- lines after 'body' ----------------------------------------------------

BodySpec& openBody(Reader& r) { return r.sc.bodies[static_cast<size_t>(r.openBody)]; }

bool readRadius(Reader& r, const Words& w) { return oneNumberIn(r, w, 1.0, 1e9, " metres", &openBody(r).radius); }

// One of gravity (kind 1), mass (2) and gm (3), stored as given for now and
// turned into gm once the radius is known.
bool readGravityAs(Reader& r, const Words& w, int kind, double lo, double hi, const char* unit) {
    double v = 0.0;
    if (!oneNumberIn(r, w, lo, hi, unit, &v)) return false;
    BodySpec& b = openBody(r);
    int& given = r.gravityKind[static_cast<size_t>(r.openBody)];
    if (given != 0) return r.fail("body '" + b.name + "' already has its gravity; give one of 'gravity', 'mass', 'gm'");
    // Until finish runs, b.gm holds the number as written, which may be an acceleration or a mass;
    // given says which.
    given = kind;
    b.gm = v;
    return true;
}

// Where the body's centre lies in the host's global frame. The host's frame
// is heliocentric: a planet lies some 1.5e11 m out, and a larger offset than
// any in the solar system's planets is no place the host would give.
bool readBodyPosition(Reader& r, const Words& w) {
    double n[3];
    if (!numbers(r, w, 3, n)) return false;
    for (double c : n) {
        // The negated test also refuses a NaN coordinate.
        if (!(std::fabs(c) <= 1e13)) return r.fail("'position' coordinates must lie in [-1e13, 1e13] metres");
    }
    BodySpec& b = openBody(r);
    b.gpos = {n[0], n[1], n[2]};
    b.positionGiven = true;
    return true;
}

// A sidereal period, negative for a body turning retrograde.
bool readRotation(Reader& r, const Words& w) {
    double t = 0.0;
    if (!numbers(r, w, 1, &t)) return false;
    // Zero is refused because a period of 0 stands for a body that does not turn; that is had by
    // leaving the line out.
    if (!(std::fabs(t) >= 1.0 && std::fabs(t) <= 1e12)) {
        return r.fail("'rotation' must be a period of 1 to 1e12 seconds (negative: retrograde)");
    }
    openBody(r).rotationPeriod = t;
    return true;
}

bool readObliquity(Reader& r, const Words& w) {
    return oneNumberIn(r, w, -180.0, 180.0, " degrees", &openBody(r).obliquity);
}

bool readGravity(Reader& r, const Words& w) { return readGravityAs(r, w, 1, 1e-6, 1000.0, " m/s^2"); }
bool readMass(Reader& r, const Words& w) { return readGravityAs(r, w, 2, 1.0, 1e35, " kg"); }
bool readGm(Reader& r, const Words& w) { return readGravityAs(r, w, 3, 1e-6, 1e25, " m^3/s^2"); }

// ---- lines after 'vessel' --------------------------------------------------

size_t openVesselAt(const Reader& r) { return static_cast<size_t>(r.openVessel); }
// Has the same precondition as openBody, for the vessel block.
VesselSpec& openVessel(Reader& r) { return r.sc.vessels[openVesselAt(r)]; }

bool readPosition(Reader& r, const Words& w) {
    double n[2];
    if (!numbers(r, w, 2, n)) return false;
    // The longitude range takes both customs, -180 to 180 and 0 to 360.
    if (!(n[0] >= -90.0 && n[0] <= 90.0) || !(n[1] >= -360.0 && n[1] <= 360.0)) {
        return r.fail("'position' needs latitude in [-90, 90] and longitude in [-360, 360] degrees");
    }
    openVessel(r).lat = n[0];
    openVessel(r).lng = n[1];
    return true;
}

bool readHeading(Reader& r, const Words& w) {
    return oneNumberIn(r, w, -360.0, 360.0, " degrees", &openVessel(r).heading);
}

bool readLanded(Reader& r, const Words& w) {
    if (w.size() != 1) return r.fail("'landed' takes nothing after it");
    // Landed is the default, so the line changes no state. Its number is kept for finish to catch
    // a vessel that has an 'altitude' as well.
    r.landedLine[openVesselAt(r)] = r.line;
    return true;
}

bool readAltitude(Reader& r, const Words& w) {
    // Below the mean radius too: inside a crater.
    if (!oneNumberIn(r, w, -1e5, 1e7, " metres", &openVessel(r).altitude)) return false;
    // This entry, not the altitude's value, is what puts the vessel in free flight, so 'altitude
    // 0' counts as flying at the mean radius.
    r.altitudeLine[openVesselAt(r)] = r.line;
    return true;
}

bool readVelocity(Reader& r, const Words& w) {
    double n[3];
    if (!numbers(r, w, 3, n)) return false;
    for (double c : n) {
        if (!(std::fabs(c) <= 1e4)) return r.fail("'velocity' components must lie in [-10000, 10000] m/s");
    }
    VesselSpec& v = openVessel(r);
    v.velEast = n[0];
    v.velNorth = n[1];
    v.velUp = n[2];
    // Lets 'velocity 0 0 0' be told from no velocity line at all.
    v.velocityGiven = true;
    return true;
}

bool readDrive(Reader& r, const Words& w) {
    double v = 0.0;
    if (!numbers(r, w, 1, &v)) return false;
    // Zero is refused here because a drive of 0 means that no pilot holds a speed.
    if (!(v > 0.0 && v <= 300.0)) return r.fail("'drive' must be a ground speed in (0, 300] m/s");
    openVessel(r).drive = v;
    return true;
}

bool readSize(Reader& r, const Words& w) { return oneNumberIn(r, w, 0.01, 1e5, " metres", &openVessel(r).size); }

bool readCogelev(Reader& r, const Words& w) {
    if (!oneNumberIn(r, w, 0.0, 1e4, " metres", &openVessel(r).cogelev)) return false;
    // Without this flag finish replaces cogelev by the distance to the plane of the touchdown
    // points.
    openVessel(r).cogelevGiven = true;
    return true;
}

bool readTouchdown(Reader& r, const Words& w) {
    double n[3];
    if (!numbers(r, w, 3, n)) return false;
    for (double c : n) {
        if (!(std::fabs(c) <= 1e4)) return r.fail("'touchdown' coordinates must lie in [-10000, 10000] metres");
    }
    VesselSpec& v = openVessel(r);
    // Must come before the write below, which would otherwise go past the end of the array of
    // three.
    if (v.touchdownCount == 3) return r.fail("vessel '" + v.name + "' already has 3 touchdown points");
    // The first given point overwrites the first default, and so on. One or two given points would
    // leave a mix with the defaults, which finish refuses by its count.
    v.touchdown[v.touchdownCount++] = {n[0], n[1], n[2]};
    return true;
}

bool readContact(Reader& r, const Words& w) {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return r.fail("expected 'contact on' or 'contact off'");
    openVessel(r).contact = w[1] == "on";
    return true;
}

bool readLift(Reader& r, const Words& w) {
    if (w.size() != 3) return r.fail("expected a step and a height after 'lift'");
    int64_t step = 0;
    // Tested against the largest run possible for now. The scenario's own step count may still
    // follow, so finish compares with that.
    if (!parseStrictInt(w[1], 0, kMaxSteps - 1, &step)) {
        return r.fail(::quoted(w[1]) + " is not a step number from 0 to " + std::to_string(kMaxSteps - 1));
    }
    double height = 0.0;
    if (!parseStrictDouble(w[2], &height) || !(height > 0.0 && height <= 1e6)) {
        return r.fail("the lift height must be a number in (0, 1000000] metres");
    }
    VesselSpec& v = openVessel(r);
    if (!withinLimit(r, v.lifts.size(), kMaxLiftsPerVessel, "lifts for one vessel")) return false;
    v.lifts.push_back({static_cast<int>(step), height, r.line});
    return true;
}

// ---- the keywords ----------------------------------------------------------

// Where a keyword may stand: anywhere, or in the block a 'body' or a 'vessel'
// line opened.
enum class Block { Any, Body, Vessel };

// One row of the keyword table. read is called with the complete line, keyword included as w[0],
// and with the block named here open.
struct Keyword {
    const char* word;
    Block block;
    const char* takes;  // what follows it, as docs/running.md writes it
    bool (*read)(Reader& r, const Words& w);
};

// The single list of keywords: readLine dispatches from it and scenarioKeywords reports it, so a
// new keyword needs its reader and a row here. A word may have two rows if their blocks differ,
// since just one block is open at a time.
const Keyword kKeywords[] = {
    {"name", Block::Any, "NAME", readName},
    {"steps", Block::Any, "N", readSteps},
    {"step", Block::Any, "DT", readStep},
    {"record", Block::Any, "N", readRecord},
    {"terrain", Block::Any, "sample | dem | none", readTerrain},
    {"provider", Block::Any, "SETTING...", readProvider},
    {"dem", Block::Any, "BODY PACK [RADIUS]", readDem},
    {"host", Block::Any, "springs | square | dynamic | three-points | terrain SETTING... | terrain pack PACK | terrain off", readHost},
    {"focus", Block::Any, "VESSEL", readFocus},
    {"camera", Block::Any, "VESSEL DISTANCE", readCamera},
    {"body", Block::Any, "NAME", readBody},
    {"vessel", Block::Any, "NAME [BODY]", readVessel},
    {"radius", Block::Body, "R", readRadius},
    {"gravity", Block::Body, "G", readGravity},
    {"mass", Block::Body, "M", readMass},
    {"gm", Block::Body, "GM", readGm},
    {"position", Block::Body, "X Y Z", readBodyPosition},
    {"rotation", Block::Body, "SECONDS", readRotation},
    {"obliquity", Block::Body, "DEGREES", readObliquity},
    {"position", Block::Vessel, "LAT LNG", readPosition},
    {"heading", Block::Vessel, "H", readHeading},
    {"landed", Block::Vessel, "", readLanded},
    {"altitude", Block::Vessel, "A", readAltitude},
    {"velocity", Block::Vessel, "EAST NORTH UP", readVelocity},
    {"drive", Block::Vessel, "SPEED", readDrive},
    {"size", Block::Vessel, "S", readSize},
    {"cogelev", Block::Vessel, "C", readCogelev},
    {"touchdown", Block::Vessel, "X Y Z", readTouchdown},
    {"contact", Block::Vessel, "on | off", readContact},
    {"lift", Block::Vessel, "STEP HEIGHT", readLift},
};

// A word may have a row for each block (a body's and a vessel's position):
// the row of the block that is open reads the line.
bool readLine(Reader& r, const Words& w) {
    const std::string& k = w[0];
    // Remember which blocks would have made the word valid, so that the fault can name them.
    // 'position' before any block sets both flags; 'radius' inside a vessel block sets just body.
    bool body = false, vessel = false;
    for (const Keyword& kw : kKeywords) {
        if (k != kw.word) continue;
        if (kw.block == Block::Body && r.openBody < 0) {
            body = true;
            // Goes on searching, because a later row may fit: in a vessel block 'position' passes
            // over the body's row and is read by the vessel's.
            continue;
        }
        if (kw.block == Block::Vessel && r.openVessel < 0) {
            vessel = true;
            continue;
        }
        return kw.read(r, w);
    }
    if (body && vessel) return r.fail(::quoted(k) + " must follow a 'body' or a 'vessel' line");
    if (body) return r.fail(::quoted(k) + " must follow a 'body' line");
    if (vessel) return r.fail(::quoted(k) + " must follow a 'vessel' line");
    return r.fail("unknown keyword " + ::quoted(k));
}

// Distance from the vessel's origin to the plane of its touchdown points;
// false when the points lie on one line.
bool touchdownPlaneDistance(const VECTOR3* p, double* out) {
    // Two edges from the first point; their cross product n is normal to the plane. The default
    // points give a = (-3, 0, -8), b = (3, 0, -8) and n = (0, -48, 0), so the distance is |-48 *
    // -2| / 48 = 2, the default cogelev.
    const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, az = p[1].z - p[0].z;
    const double bx = p[2].x - p[0].x, by = p[2].y - p[0].y, bz = p[2].z - p[0].z;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double span = std::sqrt(ax * ax + ay * ay + az * az) * std::sqrt(bx * bx + by * by + bz * bz);
    // len / span is the sine of the angle between the edges, so the limit of 1e-9 holds for a
    // small vessel as for a large one. Points that coincide give 0 on both sides and are refused
    // too.
    if (!(len > 1e-9 * span) || !(len > 0.0)) return false;
    *out = std::fabs((nx * p[0].x + ny * p[0].y + nz * p[0].z) / len);
    return true;
}

// Checks that need the whole file: references, counts, contradictions.
// The DEM provider's settings file as the run writes it (see
// demSettingsText), one entry per line with the scenario line it comes from.
std::vector<std::pair<std::string, int>> demSettingsLines(const Scenario& sc, const std::vector<int>& providerLineAt) {
    // The order has to match demSettingsText, packs before provider lines, so that the check sees
    // what the provider will read. That text's leading comment line is left out here, so line n of
    // the joined entries is lines[n - 1].
    std::vector<std::pair<std::string, int>> lines;
    for (const DemPackEntry& d : sc.demPacks) lines.push_back({demBodyLine(sc, d), d.line});
    for (size_t i = 0; i < sc.providerLines.size(); ++i) lines.push_back({sc.providerLines[i], providerLineAt[i]});
    return lines;
}

// Provider lines are read as the chosen provider reads its settings file.
bool checkProviderLines(Reader& r) {
    Scenario& sc = r.sc;
    if (sc.terrainKind == TerrainKind::Sample) {
        // Reported at the first 'dem' line. It applies to 'terrain none' and to a scenario with no
        // 'terrain' line as well.
        if (!sc.demPacks.empty()) return r.failAt(sc.demPacks[0].line, "'dem' needs 'terrain dem'");
        for (size_t i = 0; i < sc.providerLines.size(); ++i) {
            std::string what;
            // The settings build up in r.provider in file order, and the height test below needs
            // all of them.
            if (!readSampleSetting(&r.provider, sc.providerLines[i], &what)) {
                return r.failAt(r.providerLineAt[i], "provider: " + what);
            }
        }
        const SampleTerrainParams& p = r.provider.params;
        const double highest = sampleHighestHeight(p);
        // A note and not a fault: the run goes ahead. With maxalt 500 and a highest feature of
        // 1200 the note says that terrain is offered up to 1200 m.
        if (p.maxalt < highest) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "provider: maxalt %.1f m lies below the terrain's highest feature (up to %.1f m): "
                          "the provider offers terrain up to %.1f m",
                          p.maxalt, highest, highest);
            sc.notes.push_back(text);
        }
        return true;
    }
    for (const DemPackEntry& d : sc.demPacks) {
        // Done before the lines are built, because demBodyLine takes a missing radius from the
        // body of this name.
        if (findBodyIndex(sc, d.body) < 0) return r.failAt(d.line, "no body named " + ::quoted(d.body));
    }
    const std::vector<std::pair<std::string, int>> lines = demSettingsLines(sc, r.providerLineAt);
    std::string text;
    for (const auto& l : lines) text += l.first + "\n";
    DemSettings settings;
    std::string why;
    if (!parseDemSettings(text, "", &settings, &why)) {
        // The fault names the line of the text above ("<source>:N: what",
        // the source left empty): the scenario's line it came from instead.
        int at = r.terrainLine;
        // With an empty source a fault reads like ":2: what". The digits must come before the
        // first ": " to count as a line number; otherwise the fault stays on the 'terrain' line.
        const size_t digits = why.find_first_of("0123456789");
        const size_t colon = why.find(": ", digits == std::string::npos ? 0 : digits);
        if (digits != std::string::npos && digits < colon) {
            const int n = std::atoi(why.c_str() + digits);
            if (n >= 1 && static_cast<size_t>(n) <= lines.size()) at = lines[static_cast<size_t>(n) - 1].second;
        }
        std::string what = colon == std::string::npos ? why : why.substr(colon + 2);
        // The provider's own line numbers are those of the file the run
        // writes; name the scenario's lines instead.
        const std::string first = "(first on line ";
        const size_t f = what.find(first);
        int m = 0;
        if (f != std::string::npos && std::sscanf(what.c_str() + f + first.size(), "%d", &m) == 1 && m >= 1 &&
            static_cast<size_t>(m) <= lines.size()) {
            what = what.substr(0, f) + first + std::to_string(lines[static_cast<size_t>(m) - 1].second) + ")";
        }
        return r.failAt(at, "provider: " + what);
    }
    // TerrainKind::Dem comes from a 'terrain dem' line alone, so terrainLine is set here.
    if (settings.bodies.empty()) {
        return r.failAt(r.terrainLine, "'terrain dem' needs a 'dem BODY PACK' line (or 'provider body ...')");
    }
    return true;
}

// Runs once, after the last line, and its order matters: bodies first, since vessels and pack
// lines use their radius, then vessels, provider settings and names. It also replaces stored raw
// values by final ones, so a second call on the same Reader would convert gravity twice.
bool finish(Reader& r) {
    Scenario& sc = r.sc;
    for (size_t i = 0; i < sc.bodies.size(); ++i) {
        BodySpec& b = sc.bodies[i];
        // readRadius takes nothing below 1, so a radius of 0 means the line is missing.
        if (b.radius <= 0.0) return r.failAt(b.line, "body '" + b.name + "' needs a 'radius'");
        const int kind = r.gravityKind[i];
        if (kind == 0) return r.failAt(b.line, "body '" + b.name + "' needs one of 'gravity', 'mass' or 'gm'");
        // Surface gravity times the radius squared: 1.62 m/s^2 at 1737400 m gives about 4.89e12
        // m^3/s^2.
        if (kind == 1) b.gm = b.gm * b.radius * b.radius;
        // Mass times the gravitational constant; 1e22 kg gives 6.67259e11. A value given as 'gm'
        // stays as it is.
        if (kind == 2) b.gm = b.gm * 6.67259e-11;
    }
    if (sc.vessels.empty()) return r.failAt(r.line, "the scenario has no vessel");
    for (size_t i = 0; i < sc.vessels.size(); ++i) {
        VesselSpec& v = sc.vessels[i];
        if (r.landedLine[i] && r.altitudeLine[i]) {
            // The later of the two lines is named, as that is where the contradiction arose.
            return r.failAt(std::max(r.landedLine[i], r.altitudeLine[i]),
                            "vessel '" + v.name + "' is given both 'landed' and 'altitude'");
        }
        v.landed = r.altitudeLine[i] == 0;
        const BodySpec& on = sc.bodies[static_cast<size_t>(v.body)];
        // readAltitude allows -100000 m on any body, which on a small one would reach the centre
        // or beyond. With a radius of 50000 m the altitude must lie above -25000.
        if (!v.landed && !(v.altitude > -0.5 * on.radius)) {
            return r.failAt(r.altitudeLine[i], "vessel '" + v.name + "' starts deeper than half the radius of body '" +
                                                   on.name + "'");
        }
        // 0 keeps the three default points and 3 replaces them all.
        if (v.touchdownCount != 0 && v.touchdownCount != 3) {
            return r.failAt(v.line, "vessel '" + v.name + "' has " + std::to_string(v.touchdownCount) +
                                        (v.touchdownCount == 1 ? " touchdown point" : " touchdown points") +
                                        "; it needs 3");
        }
        double plane = 0.0;
        // Also done when cogelev is given, because points on one line span no plane to rest on.
        if (!touchdownPlaneDistance(v.touchdown, &plane)) {
            return r.failAt(v.line, "the touchdown points of vessel '" + v.name + "' lie on one line");
        }
        if (!v.cogelevGiven) v.cogelev = plane;
        // Puts the lifts in step order. The stable sort keeps lifts of the same step in the order
        // the file gives them.
        std::stable_sort(v.lifts.begin(), v.lifts.end(),
                         [](const LiftEvent& a, const LiftEvent& b) { return a.step < b.step; });
        for (const LiftEvent& e : v.lifts) {
            // Steps count from 0, so a run of 600 steps has 599 as its last.
            if (e.step >= sc.steps) {
                return r.failAt(e.line, "lift at step " + std::to_string(e.step) + " comes after the last step (" +
                                            std::to_string(sc.steps - 1) + ")");
            }
        }
    }
    if (!checkProviderLines(r)) return false;
    // Without a 'focus' line the index stays 0, the first vessel, which exists because an empty
    // list was refused above.
    if (!r.focusName.empty()) {
        sc.focus = findVesselIndex(sc, r.focusName);
        if (sc.focus < 0) return r.failAt(r.focusLine, "no vessel named " + ::quoted(r.focusName));
    }
    // Without a 'camera' line the target stays -1, which stands for the focus vessel.
    if (!r.cameraName.empty()) {
        sc.cameraTarget = findVesselIndex(sc, r.cameraName);
        if (sc.cameraTarget < 0) return r.failAt(r.cameraLine, "no vessel named " + ::quoted(r.cameraName));
    }
    return true;
}

}  // namespace

// No waves and no features, which leaves flat ground. readHostTerrain feeds these to its reader
// ahead of the scenario's own lines but does not store them in hostTerrainLines.
const char* const kHostTerrainStart[2] = {"waves 0", "features none"};

// Built from the table that readLine uses, so the two cannot drift apart. 'position' appears
// twice, once for each block; an empty block means the word may stand anywhere.
std::vector<ScenarioKeyword> scenarioKeywords() {
    std::vector<ScenarioKeyword> list;
    for (const Keyword& kw : kKeywords) {
        const char* block = kw.block == Block::Body ? "body" : kw.block == Block::Vessel ? "vessel" : "";
        list.push_back({kw.word, block, kw.takes});
    }
    return list;
}

// Gives "body NAME RADIUS PACK" with a radius of 0 replaced by the body's own. An unknown body
// would leave the 0 in place, so checkProviderLines looks the name up first.
std::string demBodyLine(const Scenario& sc, const DemPackEntry& d) {
    double radius = d.radius;
    if (radius == 0.0) {
        for (const BodySpec& b : sc.bodies) {
            if (b.name == d.body) radius = b.radius;
        }
    }
    char r[64];
    // 17 digits, so that the radius read back is exactly the one the run uses.
    std::snprintf(r, sizeof r, "%.17g", radius);
    return "body " + d.body + " " + r + " " + d.pack;
}

// Takes its pack lines from demBodyLine, as the check does, so a scenario that passed the check is
// written with the same settings.
std::string demSettingsText(const Scenario& sc) {
    std::string s = "# Written by quarrix-run for scenario '" + sc.name + "' (" + sc.source + ").\n";
    for (const DemPackEntry& d : sc.demPacks) s += demBodyLine(sc, d) + "\n";
    for (const std::string& l : sc.providerLines) s += l + "\n";
    return s;
}

// source is used in messages, for the default name and as the base of relative pack paths. On
// failure *out stays untouched and *error holds the first fault.
bool parseScenario(const std::string& text, const std::string& source, Scenario* out, std::string* error) {
    Reader r;
    r.source = source;
    r.sc.source = source;
    r.sc.name = defaultNameFor(source);
    // Tested here as well as when loading a file, since the text may also come from elsewhere,
    // such as the built-in scenario.
    if (text.size() > kMaxScenarioBytes) {
        *error = source + ": file larger than " + std::to_string(kMaxScenarioBytes) + " bytes";
        return false;
    }
    // A zero byte points to a binary file or to UTF-16, where plain letters carry zero bytes.
    if (text.find('\0') != std::string::npos) {
        *error = source + ": not a text file";
        return false;
    }
    // A byte order mark left in place would stick to the first word and make its keyword unknown.
    std::istringstream in(withoutByteOrderMark(text));
    std::string line;
    while (std::getline(in, line)) {
        ++r.line;
        // Measured before the comment is cut off, so a long comment counts too.
        if (line.size() > kMaxLineLength) {
            r.fail("line longer than " + std::to_string(kMaxLineLength) + " characters");
            *error = r.error;
            return false;
        }
        const std::vector<std::string> w = splitWords(withoutComment(line));
        // Blank lines and lines holding just a comment are skipped after being counted, so the
        // numbers in messages match the file.
        if (w.empty()) continue;
        if (!readLine(r, w)) {
            *error = r.error;
            return false;
        }
    }
    if (r.line == 0) r.line = 1;
    if (!finish(r)) {
        *error = r.error;
        return false;
    }
    *out = r.sc;
    return true;
}

// Tells a missing, an unreadable and an oversized file apart in its message, then hands the text
// on with the path as its source, so relative packs are looked for beside the scenario file.
bool loadScenarioFile(const std::string& path, Scenario* out, std::string* error) {
    std::string text;
    switch (readSettingsFile(path, kMaxScenarioBytes, &text)) {
        case SettingsFileRead::Missing:
            *error = path + ": cannot open the file";
            return false;
        case SettingsFileRead::Unreadable:
            *error = path + ": cannot read the file";
            return false;
        case SettingsFileRead::TooLarge:
            *error = path + ": file larger than " + std::to_string(kMaxScenarioBytes) + " bytes";
            return false;
        case SettingsFileRead::Read:
            break;
    }
    return parseScenario(text, path, out, error);
}
