// Running the staged quarrix-run as a program from a test, as a user runs
// it, and reading back what it printed and wrote. Each test works in a
// folder of its own under runner-tests/ in the staged tree.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include "file_text.h"

namespace runnertest {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// A fresh, empty folder for one test.
inline fs::path testFolder(const std::string& name) {
    const fs::path dir = fs::path("runner-tests") / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline fs::path writeScenario(const fs::path& dir, const std::string& name, const std::string& text) {
    const fs::path p = dir / (name + ".qxs");
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

inline std::string nativePath(std::string s) {
#if defined(_WIN32)
    for (char& c : s) {
        if (c == '/') c = '\\';
    }
#endif
    return s;
}

// Runs quarrix-run with the arguments (paths relative to the staged tree),
// its output captured in files of the test's folder.
inline Outcome runRunner(const fs::path& dir, const std::string& args) {
    const std::string outFile = nativePath((dir / "stdout.txt").string());
    const std::string errFile = nativePath((dir / "stderr.txt").string());
#if defined(_WIN32)
    const std::string program = "tools\\quarrix-run.exe";
#else
    const std::string program = "tools/quarrix-run";
#endif
    const std::string command = program + " " + nativePath(args) + " > " + outFile + " 2> " + errFile;
    Outcome o;
    const int status = std::system(command.c_str());
#if defined(_WIN32)
    o.exitCode = status;
#else
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    o.out = readText(outFile);
    o.err = readText(errFile);
    return o;
}

typedef std::map<std::string, std::string> CsvRow;

// Rows of a CSV file by column name.
inline std::vector<CsvRow> readCsv(const fs::path& p) {
    std::vector<CsvRow> rows;
    std::istringstream in(readText(p));
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream ls(line);
        while (std::getline(ls, cell, ',')) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.push_back("");
        if (header.empty()) {
            header = cells;
            continue;
        }
        CsvRow row;
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

inline const CsvRow* vesselRow(const std::vector<CsvRow>& rows, const std::string& name) {
    for (const CsvRow& r : rows) {
        if (r.at("vessel") == name) return &r;
    }
    return nullptr;
}

inline double num(const CsvRow& r, const std::string& column) { return std::strtod(r.at(column).c_str(), nullptr); }

}  // namespace runnertest
