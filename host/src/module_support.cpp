// What the host's SDK library and the host offer every module: the date
// stamp behind GetModuleVersion, the module announcement, and message boxes.
#include <cctype>
#include <cstring>

#include "host_state.h"
#include "quarrix/platform.h"

using namespace qxhost;
using namespace qxhost::detail;

// "Mmm dd yyyy" (the compiler's date format; the day may be padded with a
// space) to yymmdd as the host gives it, the century dropped: "Apr 25 2006"
// -> 60425 (060425). 0 for anything else.
int Date2Int(char* date) {
    QX_COUNT("Date2Int");
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date == nullptr || std::strlen(date) != 11 || date[3] != ' ' || date[6] != ' ') return 0;
    int month = -1;
    for (int m = 0; m < 12; ++m) {
        if (std::strncmp(date, kMonths[m], 3) == 0) month = m;
    }
    if (month < 0) return 0;
    const char d0 = date[4] == ' ' ? '0' : date[4];
    if (!std::isdigit(static_cast<unsigned char>(d0)) || !std::isdigit(static_cast<unsigned char>(date[5]))) return 0;
    const int day = (d0 - '0') * 10 + (date[5] - '0');
    int year = 0;
    for (int i = 7; i < 11; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(date[i]))) return 0;
        year = year * 10 + (date[i] - '0');
    }
    if (day < 1 || day > kDays[month]) return 0;
    return year % 100 * 10000 + (month + 1) * 100 + day;
}

void InitLib(HINSTANCE) {
    QX_COUNT("InitLib");
    recordCall(CallKind::InitLib).number = 1;
}

int qxhostMessageBox(HWND, const char* text, const char* caption, unsigned type) {
    QX_COUNT("MessageBoxA");
    CallRec& c = recordCall(CallKind::MessageBox);
    c.text = text ? text : "";
    c.caption = caption ? caption : "";
    c.number = static_cast<int>(type);
    // Only the call record holds it: a test that expects a box reads it
    // there, and a passing run prints nothing that looks like an error.
    return IDOK;
}
