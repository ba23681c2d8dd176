// Slot 0: the text lands in the host's debug line as it is, cut to the
// host's buffer.
#include <string>

#include "core_world.h"
#include "debug_string.h"

namespace {

struct DebugCase {
    const char* why;
    std::string text;
    std::string line;
};

// gtest finds this by argument lookup and prints the reason in place of the whole parameter.
void PrintTo(const DebugCase& c, std::ostream* os) {
    *os << c.why;
}

class DebugString : public CoreWorld, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(DebugString, LeavesTheTextInTheDebugLine) {
    const DebugCase& c = GetParam();
    // Written first so that a shorter text which failed to end the line would leave a visible
    // tail.
    setDebugString("something older and longer than the text");
    setDebugString(c.text.c_str());
    EXPECT_EQ(c.line, std::string(qxhost::debugLine()));
}

// One byte of the buffer goes to the terminator, so a text of kDebugStringSize characters already
// loses its last one.
const int kLine = kDebugStringSize - 1;

INSTANTIATE_TEST_SUITE_P(
    Texts, DebugString,
    ::testing::Values(DebugCase{"percent signs are plain characters", "alt 100% %s %d %n %%", "alt 100% %s %d %n %%"},
                      DebugCase{"empty text empties the line", "", ""},
                      DebugCase{"a text that just fits", std::string(kLine, 'a'), std::string(kLine, 'a')},
                      DebugCase{"one character too long", std::string(kLine + 1, 'b'), std::string(kLine, 'b')},
                      DebugCase{"far longer than the line", std::string(5000, '%'), std::string(kLine, '%')}));

using DebugStringNull = CoreWorld;

TEST_F(DebugStringNull, NullTextEmptiesTheLine) {
    // Without this, a null call that did nothing could pass on a line that was empty already.
    setDebugString("before");
    setDebugString(nullptr);
    EXPECT_STREQ("", qxhost::debugLine());
}

}  // namespace
