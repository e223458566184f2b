/*
 * Test support: lines of a log text and the board time at their start, for
 * the tests that measure spans on the unit's own clock (its run log stamps
 * each line "YYYY-MM-DD hh:mm:ss"), and a text's whole lines.
 */
#ifndef ZEV_TESTING_LOG_LINES_H
#define ZEV_TESTING_LOG_LINES_H

#include <cstdio>
#include <string>

namespace zevtest {

/* "YYYY-MM-DD hh:mm:ss" at the start of a text, as seconds of the day (-1 when there is none). */
inline long DaySeconds(const std::string &text)
{
    unsigned uYear = 0, uMonth = 0, uDay = 0, uHour = 0, uMinute = 0, uSecond = 0;
    if (sscanf(text.c_str(), "%u-%u-%u %u:%u:%u", &uYear, &uMonth, &uDay, &uHour, &uMinute, &uSecond) != 6) {
        return -1;
    }
    return static_cast<long>(uDay) * 86400 + uHour * 3600 + uMinute * 60 + uSecond;
}

/* The line of a text that holds a word ("" when none does); from byte uFrom on. */
inline std::string LineWith(const std::string &text, const std::string &word, size_t uFrom = 0)
{
    const size_t at = text.find(word, uFrom);
    if (at == std::string::npos) {
        return "";
    }
    const size_t begin = text.rfind('\n', at);
    const size_t from = (begin == std::string::npos) ? 0 : begin + 1;
    return text.substr(from, text.find('\n', at) - from);
}

/* A text up to its last line end: a last line still being written (a log or trace read while its
 * writer is at it) is left out. */
inline std::string WholeLines(const std::string &text) { return text.substr(0, text.rfind('\n') + 1); }

}  // namespace zevtest

#endif
