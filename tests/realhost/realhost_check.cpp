// The realhost stage's checker: reads the state logger's CSV of a run with
// Quarrix and of the same scenario without it (the reference), and checks
// what the host did to each vessel: that it rests where the reference rests,
// raised by the terrain under it, with its own touchdown vertices as high
// over the ground as there (so it sits as the ground lies, not level over
// it), is not moved along the ground, and stays landed or in ground
// contact. Prints a line per vessel, PASS or FAIL, and exits 0 when every
// line passed.
//
//   realhost-check NAME CASE.csv REFERENCE.csv [options]
//     --touchdown           the vessels start in the air or are knocked off:
//                           a touchdown is asked for, not contact throughout
//     --left-alone VESSEL   VESSEL is on another body than the focus: it must
//                           be where the reference has it, not raised
//     --changes S1,S2,...   steps before which the terrain changes: each
//                           stretch between them settles on its own
//     --tolerance M         the resting height's tolerance (default 0.05 m)
//     --drift M             the largest move along the ground (default 0.1 m)
//     --moving VESSEL       VESSEL moves along the ground (dropped with drift,
//                           or driven): instead of resting at the reference's
//                           place it is held to the motion bounds: after its
//                           first contact no own vertex lower, by more than
//                           --depth M (0.3 m), than the same vertex over the
//                           ground in the reference's rest; over the last
//                           --rest S seconds (10 s) of the run none higher
//                           than there by more than --float M (0.3 m), the
//                           altitude's spread within --spread M (0.3 m), and
//                           landed or in contact throughout
//     --driven S1,S2        a moving vessel is driven from step S1 to S2:
//                           every step of it after first contact is held to
//                           the --float bound as well
//     --alone ALONE.csv     the same orders in the host alone, on its sphere:
//                           the --depth bound counts from the lowest each
//                           vertex goes there (a vessel's own springs give
//                           way more than the bound when it lands or brakes;
//                           that is the host's, not ours)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    long step = 0;
    double simt = 0, alt = 0, lng = 0, lat = 0, rad = 0, terrain = NAN;
    double ownLow = NAN, ownHigh = NAN;  // the vessel's own vertices over the ground
    std::vector<double> own;             // each of them, in their order
    bool landed = false, contact = false;
    std::string body;
};

// Every vessel's rows: "pre" rows by step (the state each step starts from),
// and the status of every row, pre and post.
struct VesselLog {
    std::map<long, Row> pre;
    long rows = 0, landedOrContact = 0;
    long firstTouch = -1;  // first step with ground contact or landed
};

typedef std::map<std::string, VesselLog> Log;

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string f;
    while (std::getline(in, f, ',')) out.push_back(f);
    return out;
}

double number(const std::string& s) { return s.empty() ? NAN : std::strtod(s.c_str(), nullptr); }

bool readLog(const std::string& path, Log* log) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split(line);
        if (f.size() < 20) continue;
        Row r;
        r.step = std::atol(f[1].c_str());
        r.simt = number(f[2]);
        r.body = f[4];
        r.alt = number(f[5]);
        r.landed = (std::atol(f[6].c_str()) & 1) != 0;
        r.contact = f[7] == "1";
        r.lng = number(f[8]);
        r.lat = number(f[9]);
        r.rad = number(f[10]);
        r.terrain = number(f[14]);
        r.ownLow = number(f[15]);
        r.ownHigh = number(f[16]);
        std::stringstream own(f[17]);
        for (std::string c; std::getline(own, c, ';');) r.own.push_back(number(c));
        VesselLog& v = (*log)[f[3]];
        ++v.rows;
        if (r.landed || r.contact) {
            ++v.landedOrContact;
            if (v.firstTouch < 0) v.firstTouch = r.step;
        }
        if (f[0] == "pre") v.pre[r.step] = r;
    }
    return true;
}

// Distance along the ground between two positions, metres: the chord
// between their directions, which keeps its precision at millimetres where
// the cosine of the angle would not.
double groundDistance(const Row& a, const Row& b) {
    const double k = 3.14159265358979323846 / 180.0;
    const double d[3] = {std::cos(a.lat * k) * std::cos(a.lng * k) - std::cos(b.lat * k) * std::cos(b.lng * k),
                         std::cos(a.lat * k) * std::sin(a.lng * k) - std::cos(b.lat * k) * std::sin(b.lng * k),
                         std::sin(a.lat * k) - std::sin(b.lat * k)};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * b.rad;
}

struct Options {
    bool touchdown = false;
    std::set<std::string> leftAlone;
    std::vector<long> changes;
    double tolerance = 0.05;
    double drift = 0.1;
    std::set<std::string> moving;
    Log alone;
    bool hasAlone = false;
    long drivenFrom = -1, drivenTo = -1;
    double depth = 0.3, floating = 0.3, spread = 0.3, rest = 10;
};

// Steps counted as settled: the last quarter of each stretch between
// terrain changes.
std::set<long> settledSteps(const std::map<long, Row>& rows, const std::vector<long>& changes) {
    std::vector<long> bounds;
    if (rows.empty()) return {};
    bounds.push_back(rows.begin()->first);
    for (long c : changes) bounds.push_back(c);
    bounds.push_back(rows.rbegin()->first + 1);
    std::set<long> out;
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const long from = bounds[i + 1] - (bounds[i + 1] - bounds[i]) / 4;
        for (long s = from; s < bounds[i + 1]; ++s) out.insert(s);
    }
    return out;
}

// The worst of a bound: the value farthest past it and its step; not a
// number counts as past every bound.
struct Worst {
    double value = NAN;
    long step = -1;
    void low(double v, long at) {
        if (step < 0 || !(v >= value)) value = std::isnan(v) ? -INFINITY : v, step = at;
    }
    void high(double v, long at) {
        if (step < 0 || !(v <= value)) value = std::isnan(v) ? INFINITY : v, step = at;
    }
};

// The lowest each own vertex goes against the rest after the first contact,
// in the host alone; none below the rest where it is not logged.
std::vector<double> aloneDeepest(const VesselLog* alone, const Row& rest) {
    std::vector<double> out(rest.own.size(), 0.0);
    if (!alone || alone->firstTouch < 0) return out;
    for (const auto& [step, r] : alone->pre) {
        if (step < alone->firstTouch) continue;
        for (size_t i = 0; i < out.size() && i < r.own.size(); ++i)
            if (r.own[i] - rest.own[i] < out[i]) out[i] = r.own[i] - rest.own[i];
    }
    return out;
}

// A vessel that moves along the ground, held to the motion bounds: each of
// its own vertices over the ground against the same vertex in the
// reference's rest (the host alone, landed on its sphere), so that a
// vertex high on the hull counts as one at its place, not as one floating.
bool checkMoving(const VesselLog& run, const Row& rest, const VesselLog* alone, const Options& o) {
    const Row& last = run.pre.rbegin()->second;
    const std::vector<double> floor = aloneDeepest(alone, rest);
    double depth = NAN, allowed = -o.depth;  // at the worst margin
    Worst deepest, highestAtRest, highestDriven, altLow, altHigh;
    long restRows = 0, restContact = 0, landedFrom = -1, counts = 0;
    Row restStart;
    for (const auto& [step, r] : run.pre) {
        if (r.landed && landedFrom < 0) landedFrom = step;
        if (!r.landed) landedFrom = -1;
        if (run.firstTouch < 0 || step < run.firstTouch) continue;
        // The depth is counted past each vertex's floor: the worst margin.
        double hi = -INFINITY;
        if (r.own.size() != rest.own.size()) ++counts;
        for (size_t i = 0; i < r.own.size() && i < rest.own.size(); ++i) {
            const double e = r.own[i] - rest.own[i];
            const double margin = e - (floor[i] - o.depth);
            if (deepest.step < 0 || !(margin >= deepest.value)) {
                deepest.low(margin, step);
                depth = e, allowed = floor[i] - o.depth;
            }
            if (!(e <= hi)) hi = std::isnan(e) ? INFINITY : e;
        }
        if (step >= o.drivenFrom && step <= o.drivenTo) highestDriven.high(hi, step);
        if (r.simt >= last.simt - o.rest) {
            if (restRows++ == 0) restStart = r;
            if (r.landed || r.contact) ++restContact;
            highestAtRest.high(hi, step);
            altLow.low(r.alt, step);
            altHigh.high(r.alt, step);
        }
    }
    const double spread = altHigh.value - altLow.value;
    const bool touched = run.firstTouch >= 0;
    const bool depthOk = touched && deepest.value >= 0;
    const bool floatOk = restRows > 0 && highestAtRest.value <= o.floating;
    const bool drivenOk = o.drivenFrom < 0 || (highestDriven.step >= 0 && highestDriven.value <= o.floating);
    const bool spreadOk = restRows > 0 && spread <= o.spread;
    const bool contactOk = restRows > 0 && restContact == restRows;
    const bool ok = depthOk && floatOk && drivenOk && spreadOk && contactOk && counts == 0;
    std::printf("%s  ", ok ? "PASS" : "FAIL");
    if (!touched) {
        std::printf("no touchdown\n");
        return false;
    }
    std::printf("touchdown at step %ld, own vertices from then %+.3f m (>= %+.2f%s) [step %ld]", run.firstTouch,
                depth, allowed, o.hasAlone ? ", the host alone's lowest less the bound" : "", deepest.step);
    if (o.drivenFrom >= 0)
        std::printf(", driven (steps %ld-%ld) up to %+.3f m (<= %.2f) [step %ld]", o.drivenFrom, o.drivenTo,
                    highestDriven.value, o.floating, highestDriven.step);
    std::printf(", over the last %g s up to %+.3f m (<= %.2f), altitude spread %.3f m (<= %.2f), "
                "landed or in contact %ld/%ld rows",
                o.rest, highestAtRest.value, o.floating, spread, o.spread, restContact, restRows);
    std::printf(", moved %.1f m, %.3f m in the last %g s", groundDistance(last, run.pre.begin()->second),
                groundDistance(last, restStart), o.rest);
    if (landedFrom >= 0) std::printf(", landed from step %ld", landedFrom);
    else std::printf(", not landed at the end");
    if (counts) std::printf(", %ld rows with another count of vertices than the reference", counts);
    std::printf("\n");
    return ok;
}

bool checkVessel(const std::string& name, const std::string& vessel, const VesselLog& run, const VesselLog* ref,
                 const Options& o) {
    std::printf("realhost: %-24s %-4s ", name.c_str(), vessel.c_str());
    if (!ref || ref->pre.empty() || run.pre.empty()) {
        std::printf("FAIL  %s\n", !ref || ref->pre.empty() ? "not in the reference run" : "no rows logged");
        return false;
    }
    if (o.moving.count(vessel)) {
        auto same = o.alone.find(vessel);
        return checkMoving(run, ref->pre.rbegin()->second, same == o.alone.end() ? nullptr : &same->second, o);
    }
    const bool alone = o.leftAlone.count(vessel) > 0;
    const std::set<long> settled = settledSteps(run.pre, o.changes);
    double worstOff = 0, worstMove = 0, worstOwn = 0;
    long offAt = -1, moveAt = -1, missing = 0;
    Row offRun, offRef;
    for (const auto& [step, r] : run.pre) {
        auto it = ref->pre.find(step);
        if (it == ref->pre.end()) {
            ++missing;
            continue;
        }
        const Row& q = it->second;
        const double raise = alone || std::isnan(r.terrain) ? 0.0 : r.terrain;
        const double off = r.alt - q.alt - raise;
        // Not a number counts as the worst of all.
        if (settled.count(step) && (offAt < 0 || !(std::fabs(off) <= std::fabs(worstOff)))) {
            worstOff = std::isnan(off) ? INFINITY : off;
            offAt = step, offRun = r, offRef = q;
        }
        // Not asked of a vessel left alone: the provider's terrain is not its body's.
        if (!alone && settled.count(step)) {
            for (double d : {r.ownLow - q.ownLow, r.ownHigh - q.ownHigh})
                if (!(std::fabs(d) <= std::fabs(worstOwn))) worstOwn = std::isnan(d) ? INFINITY : d;
        }
        const double move = groundDistance(r, q);
        if (!(move <= worstMove)) worstMove = std::isnan(move) ? INFINITY : move, moveAt = step;
    }
    bool ok = missing == 0;
    const bool offOk = offAt >= 0 && std::fabs(worstOff) <= o.tolerance;
    const bool moveOk = worstMove < o.drift;
    const bool ownOk = std::fabs(worstOwn) <= o.tolerance;
    ok = ok && offOk && moveOk && ownOk;
    std::string contact;
    char buf[256];
    if (o.touchdown) {
        const bool touched = run.firstTouch >= 0;
        ok = ok && touched;
        if (touched) std::snprintf(buf, sizeof buf, "touchdown at step %ld", run.firstTouch);
        else std::snprintf(buf, sizeof buf, "no touchdown");
    } else {
        const bool all = run.landedOrContact == run.rows;
        ok = ok && all;
        std::snprintf(buf, sizeof buf, "landed or in contact %ld/%ld rows", run.landedOrContact, run.rows);
    }
    contact = buf;
    std::printf("%s  %s %+.3f m at rest (<= %.2f)", ok ? "PASS" : "FAIL", alone ? "height off the host's" : "height off reference+terrain",
                worstOff, o.tolerance);
    if (!offOk && offAt >= 0)
        std::printf(" [step %ld: %.3f m, reference %.3f, terrain %.3f]", offAt, offRun.alt, offRef.alt,
                    alone ? 0.0 : offRun.terrain);
    if (!alone) std::printf(", own vertices over the ground %+.3f m off", worstOwn);
    std::printf(", moved %.3f m (< %.2f)", worstMove, o.drift);
    if (!moveOk && moveAt >= 0) std::printf(" [worst at step %ld]", moveAt);
    std::printf(", %s", contact.c_str());
    if (missing) std::printf(", %ld steps not in the reference", missing);
    std::printf("\n");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s NAME CASE.csv REFERENCE.csv [--touchdown] [--left-alone VESSEL] "
                             "[--changes S1,S2] [--tolerance M] [--drift M] [--moving VESSEL] "
                             "[--driven S1,S2] [--depth M] [--float M] [--spread M] [--rest S] [--alone ALONE.csv]\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    Options o;
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--touchdown") o.touchdown = true;
        else if (a == "--left-alone" && more) o.leftAlone.insert(argv[++i]);
        else if (a == "--changes" && more) {
            for (const std::string& s : split(argv[++i])) o.changes.push_back(std::atol(s.c_str()));
        } else if (a == "--tolerance" && more) o.tolerance = std::atof(argv[++i]);
        else if (a == "--drift" && more) o.drift = std::atof(argv[++i]);
        else if (a == "--moving" && more) o.moving.insert(argv[++i]);
        else if (a == "--driven" && more) {
            const std::vector<std::string> s = split(argv[++i]);
            if (s.size() != 2) {
                std::fprintf(stderr, "%s: --driven takes FROM,TO\n", argv[0]);
                return 2;
            }
            o.drivenFrom = std::atol(s[0].c_str());
            o.drivenTo = std::atol(s[1].c_str());
        } else if (a == "--depth" && more) o.depth = std::atof(argv[++i]);
        else if (a == "--float" && more) o.floating = std::atof(argv[++i]);
        else if (a == "--spread" && more) o.spread = std::atof(argv[++i]);
        else if (a == "--rest" && more) o.rest = std::atof(argv[++i]);
        else if (a == "--alone" && more) {
            if (!readLog(argv[++i], &o.alone) || o.alone.empty()) {
                std::printf("realhost: %-24s FAIL  no log of the host alone (%s)\n", name.c_str(), argv[i]);
                return 1;
            }
            o.hasAlone = true;
        }
        else {
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], a.c_str());
            return 2;
        }
    }
    Log run, ref;
    if (!readLog(argv[2], &run) || run.empty()) {
        std::printf("realhost: %-24s FAIL  no log of the run (%s)\n", name.c_str(), argv[2]);
        return 1;
    }
    if (!readLog(argv[3], &ref) || ref.empty()) {
        std::printf("realhost: %-24s FAIL  no log of the reference run (%s)\n", name.c_str(), argv[3]);
        return 1;
    }
    bool all = true;
    for (const auto& [vessel, log] : run) {
        auto it = ref.find(vessel);
        all = checkVessel(name, vessel, log, it == ref.end() ? nullptr : &it->second, o) && all;
    }
    return all ? 0 : 1;
}
