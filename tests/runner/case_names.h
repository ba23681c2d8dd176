// Readable names for table-driven test cases: the case's own words, with
// everything but letters and digits dropped.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace casenames {

inline std::string fromWords(const char* words, size_t index) {
    std::string name;
    bool upper = true;
    for (const char* p = words; p && *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c)) {
            name += static_cast<char>(upper ? std::toupper(c) : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return (name.empty() ? std::string("Case") : name.substr(0, 60)) + "_" + std::to_string(index);
}

// For cases with a `why` field.
struct ByWhy {
    template <typename T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return fromWords(info.param.why, info.index);
    }
};

}  // namespace casenames
