// Running the staged quarrix-run as a program from a test, as a user runs
// it, and reading back what it printed and wrote. Each test works in a
// folder of its own under runner-tests/ in the staged tree.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include "file_text.h"

namespace runnertest {

namespace fs = std::filesystem;

// A run that could not be started keeps exitCode at -1, which differs from the 0, 1 and 2 the
// tests expect.
struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// A fresh, empty folder for one test.
inline fs::path testFolder(const std::string& name) {
    // The path is relative, so the tests must start with the staged tree as the current directory.
    // remove_all accepts a missing folder, and a second call with the same name deletes what the
    // first one's run left.
    const fs::path dir = fs::path("runner-tests") / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode keeps each '\n' a single byte on Windows too. The stream is a temporary, closed at
// the end of its statement, so the file is complete before a runner opens it.
inline fs::path writeScenario(const fs::path& dir, const std::string& name, const std::string& text) {
    const fs::path p = dir / (name + ".qxs");
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

// Turns every '/' in the string, not just those in paths, so an argument that needs a real slash
// cannot pass through here on Windows.
inline std::string nativePath(std::string s) {
#if defined(_WIN32)
    for (char& c : s) {
        if (c == '/') c = '\\';
    }
#endif
    return s;
}

#if defined(_WIN32)
inline std::string win32Message(DWORD code) {
    char buf[512] = {0};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                                   sizeof buf, nullptr);
    // FormatMessageA returns 0 for a code it has no text for; s is then empty and the result reads
    // "error (N)". System texts end in a line break, which is trimmed so the code can follow on
    // the same line.
    std::string s(buf, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return (s.empty() ? "error" : s) + " (" + std::to_string(code) + ")";
}

// Started directly, with no command interpreter in between (a Wine prefix
// may lack cmd.exe), its output going straight into the two files.
inline bool startAndWait(const std::string& program, const std::string& args, const std::string& outFile,
                         const std::string& errFile, int* exitCode, std::string* why) {
    // The child can use these handles only if they are inheritable and CreateProcessA is also told
    // to inherit, hence TRUE in both places.
    SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE out = CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    bool started = false;
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        *why = "cannot make its output files " + outFile + ", " + errFile + ": " + win32Message(GetLastError());
    } else {
        STARTUPINFOA si;
        std::memset(&si, 0, sizeof si);
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in;
        si.hStdOutput = out;
        si.hStdError = err;
        PROCESS_INFORMATION pi;
        std::memset(&pi, 0, sizeof pi);
        std::string line = program + " " + args;
        // CreateProcessA takes a writable, null-ended command line. The program's name is repeated
        // as its first word because the child counts that as argv[0].
        std::vector<char> cmd(line.begin(), line.end());
        cmd.push_back('\0');
        if (!CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
            *why = win32Message(GetLastError());
        } else {
            started = true;
            // The exit code is final only once the process has ended; asked earlier,
            // GetExitCodeProcess would give STILL_ACTIVE.
            WaitForSingleObject(pi.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess(pi.hProcess, &code);
            *exitCode = static_cast<int>(code);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    // Reached on success and failure alike, so the output files are closed before runRunner reads
    // them.
    for (HANDLE h : {in, out, err}) {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    return started;
}
#else
inline bool startAndWait(const std::string& program, const std::string& args, const std::string& outFile,
                         const std::string& errFile, int* exitCode, std::string* why) {
    // The shell splits and expands this line, so paths and arguments must hold no spaces or
    // special characters.
    const std::string command = program + " " + args + " < /dev/null > " + outFile + " 2> " + errFile;
    errno = 0;
    const int status = std::system(command.c_str());
    if (status == -1) {
        *why = std::string("cannot start the shell: ") + std::strerror(errno);
        return false;
    }
    // 127 is the shell's own code for a command it cannot find, so it counts as not started.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        *why = "the shell could not run it (exit code 127): " + readText(errFile);
        return false;
    }
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // True means only that the program ran; a nonzero exit code is left for the test to judge.
    return true;
}
#endif

// Runs quarrix-run with the arguments (paths relative to the staged tree),
// its output captured in files of the test's folder. A runner that cannot
// be started fails the test with the program's name and the reason.
inline Outcome runRunner(const fs::path& dir, const std::string& args) {
    const std::string outFile = nativePath((dir / "stdout.txt").string());
    const std::string errFile = nativePath((dir / "stderr.txt").string());
#if defined(_WIN32)
    const std::string program = "tools\\quarrix-run.exe";
#else
    const std::string program = "tools/quarrix-run";
#endif
    Outcome o;
    std::string why;
    if (!startAndWait(program, nativePath(args), outFile, errFile, &o.exitCode, &why)) {
        // ADD_FAILURE does not leave the function, so the caller still gets an Outcome, with the
        // reason in err.
        ADD_FAILURE() << "cannot start " << program << " (from " << fs::current_path().string() << "): " << why;
        o.err = "cannot start " + program + ": " + why;
        return o;
    }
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
        // getline yields no cell after a final comma: "V,yes," gives two cells, and this adds the
        // empty third. An empty cell in the middle is kept anyway.
        if (!line.empty() && line.back() == ',') cells.push_back("");
        if (header.empty()) {
            header = cells;
            continue;
        }
        CsvRow row;
        // A short row lacks its last columns, so at() throws for them; surplus cells are dropped.
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// The pointer points into rows and is valid only while that vector lives unchanged. The first
// match wins.
inline const CsvRow* vesselRow(const std::vector<CsvRow>& rows, const std::string& name) {
    for (const CsvRow& r : rows) {
        if (r.at("vessel") == name) return &r;
    }
    return nullptr;
}

// An empty or wordy cell reads as 0, while a missing column throws.
inline double num(const CsvRow& r, const std::string& column) { return std::strtod(r.at(column).c_str(), nullptr); }

}  // namespace runnertest
