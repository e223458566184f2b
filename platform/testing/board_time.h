/*
 * Board calendar times and seconds since 1970, for tests that set and read
 * the board's clocks.
 */
#ifndef ZEV_TESTING_BOARD_TIME_H
#define ZEV_TESTING_BOARD_TIME_H

#include <gtest/gtest.h>

#include "qta.h"

namespace zevtest {

inline u32 SecondsOf(const SysTime &t)
{
    u32 u32High = 0;
    u32 u32Seconds = 0;
    EXPECT_EQ(0u, QTA_SystimeSecSince1970(&t, &u32High, &u32Seconds));
    return u32Seconds;
}

inline SysTime TimeOf(u32 u32Seconds)
{
    SysTime t{};
    QTA_SystimeSec2Time(u32Seconds, &t);
    return t;
}

}  // namespace zevtest

#endif
