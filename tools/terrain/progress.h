// Progress of long work on stderr: one line rewritten in place, shown only
// when stderr is a terminal and the user did not ask for quiet.
#pragma once

#include <cstdio>
#include <string>

class Progress {
public:
    explicit Progress(bool enabled) : enabled_(enabled) {}
    ~Progress() { done(); }

    // Starts a stage; fraction 0.
    void begin(const std::string& what);
    // Fraction 0..1 of the current stage.
    void update(double fraction);
    // Ends the line of the current stage.
    void done();

    // For GDAL's progress callbacks (GDALProgressFunc); arg is a Progress*.
    static int gdalCallback(double fraction, const char* message, void* arg);

    bool enabled() const { return enabled_; }

private:
    bool enabled_;
    bool open_ = false;
    int shown_ = -1;
    std::string what_;
};

// Whether progress belongs on this stderr: a terminal.
bool stderrIsTerminal();
