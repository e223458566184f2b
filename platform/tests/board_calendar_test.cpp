/*
 * Where the board's free-running calendar starts: from the pair the last run
 * kept in /dev/rtc_base plus the host time since, else at the host's calendar.
 */
#include <cstdlib>
#include <string>

#include <time.h>

#include "board.h"
#include "board_fixture.h"
#include "plat_internal.h"

namespace {

constexpr s64 kSecond = 1000000000ll;
constexpr s64 kLatest = 0xFFFFFFFFll * kSecond;

s64 HostNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<s64>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

class BoardCalendarTest : public zevtest::BoardTest {};

TEST_F(BoardCalendarTest, StartGoesOnFromTheKeptCalendarPlusTheTimeOff)
{
    const s64 s64Now = HostNow();
    const s64 s64Kept = 1956528000ll * kSecond;   /* 2032-01-01, where the last run's board stood */
    struct Case {
        const char *pszWhat;
        std::string content;   /* "" with bFile false: no file at all */
        bool bFile;
        s64 s64Expected;       /* -1: the host's calendar */
    };
    const Case astCases[] = {
        {"off for five seconds", std::to_string(s64Kept) + " " + std::to_string(s64Now - 5 * kSecond) + "\n", true,
         s64Kept + 5 * kSecond},
        {"the host clock went back", std::to_string(s64Kept) + " " + std::to_string(s64Now + 3600 * kSecond) + "\n", true,
         s64Kept},
        {"at the end of the calendar", std::to_string(kLatest - kSecond) + " 1\n", true, kLatest},
        {"no file", "", false, -1},
        {"empty", "", true, -1},
        {"one number", std::to_string(s64Kept) + "\n", true, -1},
        {"no line end", std::to_string(s64Kept) + " " + std::to_string(s64Now), true, -1},
        {"negative", "-5 " + std::to_string(s64Now) + "\n", true, -1},
        {"zero", "0 " + std::to_string(s64Now) + "\n", true, -1},
        {"beyond the calendar", std::to_string(kLatest + 1) + " " + std::to_string(s64Now) + "\n", true, -1},
        {"beyond 64 bits", "99999999999999999999999 " + std::to_string(s64Now) + "\n", true, -1},
        {"more after the pair", std::to_string(s64Kept) + " " + std::to_string(s64Now) + "\nx", true, -1},
        {"a word", "kept\n", true, -1},
    };
    for (const Case &c : astCases) {
        BRD_Unlink("/dev/rtc_base");
        if (c.bFile) {
            zevtest::WriteBoardFile("/dev/rtc_base", c.content);
        }
        const s64 s64Before = HostNow();
        const s64 s64Start = plat::BoardCalendarStartNs();
        const s64 s64Expected = (c.s64Expected < 0) ? s64Before : c.s64Expected;
        EXPECT_NEAR(static_cast<double>(s64Expected), static_cast<double>(s64Start), 0.5 * kSecond) << c.pszWhat;
    }
}

}  // namespace
