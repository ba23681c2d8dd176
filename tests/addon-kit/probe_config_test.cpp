// The sample plug-in's configuration file: which lines name a vessel to
// switch off, and which are ignored without harm.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "probe_config.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

// A scratch folder of this process's own under the temporary folder, so
// that two runs of the tests at once never share a file; removed at the end.
std::filesystem::path scratchFolder() {
#if defined(_WIN32)
    const long pid = static_cast<long>(_getpid());
#else
    const long pid = static_cast<long>(getpid());
#endif
    // The static is initialised once, so the folder is created on the first call and later calls
    // return the same path.
    static const std::filesystem::path dir = [pid] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("qx_probe_cfg_" + std::to_string(pid));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// As a global environment its TearDown runs once, after the last test of the process, when no case
// needs the files any more.
class ScratchFolderCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports failure without throwing, so a file that cannot be
        // deleted does not disturb the test run.
        std::filesystem::remove_all(scratchFolder(), ec);
    }
};
::testing::Environment* const kScratchCleanup = ::testing::AddGlobalTestEnvironment(new ScratchFolderCleanup);

// Reads only the first disableCount entries, so whatever lies in the array beyond them does not
// matter.
std::vector<std::string> namesOf(const ProbeConfig& config) {
    std::vector<std::string> names;
    for (int i = 0; i < config.disableCount; ++i) names.emplace_back(config.disable[i]);
    return names;
}

// A file of its own per test: natively the cases run in parallel processes.
std::filesystem::path writeConfig(const std::string& content) {
    // There is a current test only while one is running, so writeConfig must be called from within
    // a test body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("qx_probe_cfg_") + info->test_suite_name() + "_" + info->name() + ".cfg";
    for (char& c : name) {
        // Names of parameterised tests contain slashes, which would be taken as folders in the
        // path.
        if (c == '/') c = '_';
    }
    std::filesystem::path path = scratchFolder() / name;
    // Binary mode keeps Windows from writing each line feed as two bytes, which would alter the
    // line break cases.
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
        // Writes by size rather than up to a terminator, so the zero byte in one of the cases
        // reaches the file.
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    return path;
}

struct ConfigCase {
    const char* why;
    std::string content;
    std::vector<std::string> names;
};

// Exactly as long as a name may be; the case that adds one more character must be ignored.
const std::string kLongestName(kProbeNameLength, 'n');

// Pairs file contents with the names expected in file order. The length cases are computed:
// "disable =" is 9 characters and "end" is 3, so padding with kProbeConfigLineLength - 9 - 3
// spaces gives a line of exactly the limit, and one more space puts it over.
std::vector<ConfigCase> configCases() {
    // The zero byte case needs an explicit length, or the string would stop at that byte. Its 25
    // characters are 11 for "disable = A", 3 for the zero byte, B and line feed, and 11 for
    // "disable = C", so the last line has no line break.
    return {
        {"one vessel", "disable = GL-01\n", {"GL-01"}},
        {"no line break at the end", "disable=GL-01", {"GL-01"}},
        {"Windows line breaks", "disable = GL-01\r\ndisable = GL-02\r\n", {"GL-01", "GL-02"}},
        {"key in any case, tabs around, spaces inside the name", "\tDisable\t=\tDelta Glider 2 \t\n",
         {"Delta Glider 2"}},
        {"comments and blank lines", "; disable = A\n# disable = B\n\n   \n\r\n", {}},
        {"no equals sign", "disable GL-01\n", {}},
        {"unknown keys", "enable = GL-01\ndisabled = GL-02\n = GL-03\n", {}},
        {"empty name", "disable =   \n", {}},
        {"the first equals sign splits", "disable = a=b\n", {"a=b"}},
        {"a zero byte spoils its line only", std::string("disable = A\0B\ndisable = C\n", 25), {"C"}},
        {"longest name", "disable = " + kLongestName + "\n", {kLongestName}},
        {"name one too long", "disable = " + kLongestName + "x\ndisable = after\n", {"after"}},
        {"longest line", "disable =" + std::string(kProbeConfigLineLength - 9 - 3, ' ') + "end\n", {"end"}},
        {"line one too long, ignored whole",
         "disable =" + std::string(kProbeConfigLineLength - 9 - 3 + 1, ' ') + "end\ndisable = next\n", {"next"}},
        {"very long line: its remainder is not read as a line",
         "x" + std::string(5000, ' ') + "disable = hidden\ndisable = seen\n", {"seen"}},
        {"at most eight names",
         "disable = v1\ndisable = v2\ndisable = v3\ndisable = v4\ndisable = v5\n"
         "disable = v6\ndisable = v7\ndisable = v8\ndisable = v9\ndisable = v10\n",
         {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8"}},
        {"bytes above 127 pass through in names", "disable = \xC3\xA9toile\n", {"\xC3\xA9toile"}},
        {"empty file", "", {}},
    };
}

TEST(ProbeConfig, ReadsDisableLinesAndIgnoresTheRest) {
    for (const ConfigCase& c : configCases()) {
        SCOPED_TRACE(c.why);
        std::filesystem::path path = writeConfig(c.content);
        ProbeConfig config;
        // True means the file was read, not that it named a vessel: the empty file and the files
        // of ignored lines return it as well.
        EXPECT_TRUE(readProbeConfig(path.string().c_str(), &config));
        EXPECT_EQ(namesOf(config), c.names);
        // All cases of this test share one file name, so each removes its file before the next
        // writes its own.
        std::filesystem::remove(path);
    }
}

TEST(ProbeConfig, MissingFileLeavesNothingToDisable) {
    ProbeConfig config;
    config.disableCount = 3;  // stale content must not survive
    std::filesystem::path path = scratchFolder() / "does_not_exist.cfg";
    // Makes sure that the file really is missing, whatever the folder held before.
    std::filesystem::remove(path);
    EXPECT_FALSE(readProbeConfig(path.string().c_str(), &config));
    EXPECT_EQ(config.disableCount, 0);
    // A null path counts as a missing file and leaves the list empty.
    EXPECT_FALSE(readProbeConfig(nullptr, &config));
    EXPECT_EQ(config.disableCount, 0);
}

TEST(ProbeConfig, LineWithoutTerminatorIsReadByItsLength) {
    ProbeConfig config;
    clearProbeConfig(&config);
    const char text[] = "disable = GL-01trailing";
    // "disable = GL-01" is 15 characters, so the text after it lies outside the given length and
    // must not become part of the name.
    EXPECT_TRUE(applyProbeConfigLine(text, 15, &config));
    EXPECT_EQ(namesOf(config), std::vector<std::string>{"GL-01"});
    EXPECT_FALSE(applyProbeConfigLine(nullptr, 5, &config));
    EXPECT_FALSE(applyProbeConfigLine(text, 15, nullptr));
}

}  // namespace
