/*
 * Test support of the performance manager: a fresh board with the log and
 * the message manager, the local clock held at a chosen second, and byte
 * builders of the ring files, the backup and the requests written afresh
 * from the file and message layouts.
 */
#ifndef PERF_TEST_SUPPORT_H
#define PERF_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "board_time.h"
#include "ivra_log.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "mcl_manager.h"
#include "bytes.h"
#include "messages.h"
#include "msg_manager.h"
#include "run_log.h"

namespace perftest {

constexpr u16 kClient = 21;    /* the web bridge's module stands for a requester */
constexpr u16 kNms = 28;
constexpr u32 kClientEvent = 0x40000000u;

/* the ring files and the backup, by their board names */
constexpr char kMinute[] = "/mnt/log/perfmg_1_minute.ivra";
constexpr char kFive[] = "/mnt/log/perfmg_minute.ivra";
constexpr char kHour[] = "/mnt/log/perfmg_hour.ivra";
constexpr char kDay[] = "/mnt/log/perfmg_day.ivra";
constexpr char kWeek[] = "/mnt/log/perfmg_week.ivra";
constexpr char kMonth[] = "/mnt/log/perfmg_month.ivra";
constexpr char kYear[] = "/mnt/log/perfmg_year.ivra";
constexpr char kUncertain[] = "/mnt/log/perfmg_uncertain.ivra";
constexpr char kBackup[] = "/mnt/log/perfmg_backup.ivra";

using namespace zevtest::lefields;

/* A ring file: head {2; u24 count; u24 next; 0} and the records. */
struct Rec {
    u16 equip;
    u16 perf;
    u8 period;
    u32 start;
    u32 value;
};
inline std::string RecordBytes(const Rec &r)
{
    return U16(r.equip) + U16(r.perf) + U8(r.period) + U8(0) + U16(0) + U32(r.start) + U32(r.value);
}
inline std::string RingBytes(u32 count, u32 next, const std::vector<Rec> &records)
{
    std::string s = U8(2) + Le(count, 3) + Le(next, 3) + U8(0);
    for (const Rec &r : records) {
        s += RecordBytes(r);
    }
    return s;
}

/* Local seconds of a calendar time. */
inline u32 At(u16 year, u8 month, u8 day, u8 hour, u8 minute, u8 second)
{
    SysTime t{year, month, day, hour, minute, second, 0, 0};
    return zevtest::SecondsOf(t);
}

class PerfTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        /* "EQMTASK" only collects events here (no start flag): the test drains module 3 itself */
        static const u16 s_u16Task = CMclManager::GetInstance()->CreateTask();
        ASSERT_EQ(0, s_u16Task);
        (void)CMclManager::GetInstance()->RegModules();   /* queues anew after the message manager's start */
        const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
        (void)IVRA_MsgModuleReg(kClient, u32Task, kClientEvent, 64);
        (void)IVRA_MsgModuleReg(kNms, u32Task, kClientEvent, 64);
        IVRA_SetLocalTimeMode(0);
    }
    void TearDown() override
    {
        m_pMgr.reset();
        Drain(kClient);
        Drain(kNms);
        Drain(IVRA_MODULE_PERFORMANCE);
        IVRA_SetLocalTimeMode(1);
        BoardTest::TearDown();
    }
    void SetNow(u32 u32Seconds) { IVRA_SetFixedTimeSeconds(u32Seconds); }
    static const u32 *Caps()
    {
        static const u32 s_au32Caps[IVRA_PERF_PARAM_COUNT] = {
            10000, 120000, 0, 10000, 10000, 0, 99000, 24800, 0, 0, 0, 12400, 0, 0, 0, 2480,
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30000, 1240, 10};
        return s_au32Caps;
    }
    /* A manager started at the current fixed time with the given capacities. */
    void Start(const u32 *pu32Caps = Caps())
    {
        m_pMgr.reset(new CPerformanceMgr);
        ASSERT_EQ(0, m_pMgr->Init(pu32Caps, 1));
        m_pMgr->StopTimer();   /* the test drives the ticks */
    }
    void Restart(const u32 *pu32Caps = Caps())
    {
        m_pMgr.reset();
        Start(pu32Caps);
    }
    void Report(u16 equip, u16 perf, u32 mask, u8 kind, u32 value, u8 type = IVRA_PERF_TYPE_U32)
    {
        PerfReport r{equip, perf, mask};
        ASSERT_EQ(0, m_pMgr->ReportValue(&r, kind, &value, type));
    }
    /* Ticks at the given second. */
    u16 TickAt(u32 u32Seconds)
    {
        SetNow(u32Seconds);
        return m_pMgr->OnTick();
    }
    using Reply = zevtest::Reply;
    static std::vector<Reply> Drain(u16 module) { return zevtest::DrainMessages(module); }
    /* Sends one request to module 3 from src, lets the manager drain it and gives the answers. */
    std::vector<Reply> Ask(u16 type, const std::string &payload, u16 src = kClient, u16 seq = 7)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(src, type, seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        EXPECT_EQ(0, IVRA_MsgPost(IVRA_MODULE_PERFORMANCE, pstMsg, 1));
        EXPECT_EQ(0, m_pMgr->OnMessages());
        return Drain(src);
    }
    std::string Board(const std::string &path) { return zevtest::BoardFileExists(path) ? zevtest::ReadBoardFile(path) : "<none>"; }

    std::unique_ptr<CPerformanceMgr> m_pMgr;
};

}  // namespace perftest

#endif
