/*
 * Draws a percentage on stderr for one stage at a time: begin closes a stage still open and starts
 * the next, update redraws the line, and done finishes it.
 */
#include "progress.h"

#include <unistd.h>

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void Progress::begin(const std::string& what) {
    done();
    what_ = what;
    open_ = true;
    // No percentage equals -1, so the first update is drawn even at 0.
    shown_ = -1;
    update(0.0);
}

void Progress::update(double fraction) {
    if (!enabled_ || !open_) return;
    // Negated so that NaN also becomes 0 before the cast to int.
    if (!(fraction >= 0.0)) fraction = 0.0;
    if (fraction > 1.0) fraction = 1.0;
    const int percent = static_cast<int>(fraction * 100.0);
    // Redraws only when the whole percent changes, however often callers report.
    if (percent == shown_) return;
    shown_ = percent;
    std::fprintf(stderr, "\r%s: %3d%%", what_.c_str(), percent);
    std::fflush(stderr);
}

void Progress::done() {
    if (!open_) return;
    update(1.0);
    if (enabled_) std::fputc('\n', stderr);
    open_ = false;
}

int Progress::gdalCallback(double fraction, const char*, void* arg) {
    static_cast<Progress*>(arg)->update(fraction);
    // A nonzero return tells GDAL to carry on.
    return 1;
}
