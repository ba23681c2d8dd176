/*
 * Turns the command line into RunnerOptions and supplies the usage text. Words are read from left
 * to right into a local copy, which reaches *out only when the whole line was accepted, so a usage
 * error leaves the caller's options as they were. --help and --version just set flags; the words
 * after them are still checked.
 */
#include "runner_options.h"

bool parseRunnerOptions(const std::vector<std::string>& args, RunnerOptions* out, std::string* error) {
    RunnerOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--no-terrain") {
            o.noTerrain = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--out" || a == "--stage") {
            // The next word is taken as it stands, even with a leading '-': "--out --quiet" names
            // a folder "--quiet". The ++i below steps over it so that it is not read again as an
            // option.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                *error = "'" + a + "' needs a folder after it";
                return false;
            }
            (a == "--out" ? o.outDir : o.stageDir) = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            *error = "unknown option '" + a + "'";
            return false;
        } else if (o.scenarioPath.empty()) {
            // An empty word also lands here while no path is set and changes nothing.
            o.scenarioPath = a;
        } else {
            *error = "only one scenario file can be run at a time ('" + o.scenarioPath + "' and '" + a + "')";
            return false;
        }
    }
    *out = o;
    return true;
}

const char* runnerUsage() {
    return "usage: quarrix-run [SCENARIO.qxs] [--no-terrain] [--out DIR] [--stage DIR] [--quiet]\n"
           "       quarrix-run --version | --help\n"
           "\n"
           "Runs a scenario in the host stand-in with Quarrix loaded as a plug-in, prints a\n"
           "table per vessel and writes DIR/NAME.csv, DIR/NAME-track.csv and DIR/NAME.svg.\n"
           "Without SCENARIO.qxs the built-in default scenario runs.\n"
           "\n"
           "  --no-terrain  no terrain provider: vessels rest on the smooth sphere\n"
           "                (output names get '-no-terrain')\n"
           "  --out DIR     output folder (default: out); the run's host folder is\n"
           "                made in it as NAME-host/\n"
           "  --stage DIR   the build's staged tree with the modules (default: the\n"
           "                folder above the runner's own, the build's stage/)\n"
           "  --quiet       no progress line\n"
           "  --version     print the version and stop\n";
}
