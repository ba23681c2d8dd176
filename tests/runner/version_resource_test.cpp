// The version resource of each DLL of the Windows build, read back as the
// host's file properties read it: file and product version as the build's
// one version, and a description of what the file is.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "quarrix/version.h"

namespace {

// Reads the version resource out of each DLL through the Windows version API and compares it with
// the version macros and the texts of its row. The test loads the whole resource into one buffer,
// checks the binary fixed part, then fetches the strings with stringValue. The paths are relative,
// so the result depends on the working directory.
struct DllCase {
    const char* why;
    const char* path;         // in the staged tree
    const char* description;  // FileDescription
    const char* fileName;     // OriginalFilename
};

void PrintTo(const DllCase& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

const DllCase kDlls[] = {
    {"the collision module", "modules\\collision.dll", "Quarrix collision module: terrain logic and terrain API",
     "collision.dll"},
    {"the host plug-in", "modules\\plugin\\Quarrix-core.dll", "Quarrix host plug-in: terrain contact", "Quarrix-core.dll"},
    // The one the package ships, built in the host's binary interface.
    {"the host plug-in in the hosts interface", "..\\hostabi\\Quarrix-core.dll", "Quarrix host plug-in: terrain contact",
     "Quarrix-core.dll"},
    {"the sample terrain provider", "providers\\sample\\relivex.dll", "Quarrix sample terrain-height provider",
     "relivex.dll"},
    {"the sample add-on", "modules\\plugin\\QuarrixTerrainProbe.dll",
     "Quarrix sample add-on: terrain under the focus vessel", "QuarrixTerrainProbe.dll"},
};

// Looks only in the string table for US English (0409) and Unicode (04B0). Strings filed under
// another language come back empty and fail the caller's comparison. The text is copied, because
// the API's pointer leads into info.
std::string stringValue(const std::vector<char>& info, const char* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), key.c_str(), &value, &length) || value == nullptr || length == 0) return "";
    return std::string(static_cast<const char*>(value));
}

class VersionResource : public ::testing::TestWithParam<DllCase> {};

TEST_P(VersionResource, CarriesTheBuildsVersionAndADescription) {
    const DllCase& c = GetParam();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(c.path, &handle);
    // Fatal, since a size of 0 leaves nothing to load for the checks below.
    ASSERT_GT(size, 0u) << c.path << " has no version resource (error " << GetLastError() << ")";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(c.path, 0, size, info.data())) << c.path;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The path "\\" asks for the root block, the fixed binary part. The pointer received leads
    // into info, which must stay alive and unresized while fixed is used.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first. Version 2.5.3 gives high 0x00020005 and low 0x00030000,
    // which reads as 2.5.3.0.
    const DWORD high = MAKELONG(QUARRIX_VERSION_MINOR, QUARRIX_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, QUARRIX_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    // The strings are stored apart from the binary numbers above, so either could be out of date
    // while the other is right.
    EXPECT_EQ(stringValue(info, "FileVersion"), QUARRIX_VERSION);
    EXPECT_EQ(stringValue(info, "ProductVersion"), QUARRIX_VERSION);
    EXPECT_EQ(stringValue(info, "ProductName"), "Quarrix");
    EXPECT_EQ(stringValue(info, "FileDescription"), c.description);
    EXPECT_EQ(stringValue(info, "OriginalFilename"), c.fileName);
}

INSTANTIATE_TEST_SUITE_P(Dlls, VersionResource, ::testing::ValuesIn(kDlls), casenames::ByWhy());

}  // namespace
