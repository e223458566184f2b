/*
 * The alarm value log byte for byte on a fresh board: the first record into
 * a missing file, the ring's 100th and 101st records, the reports that write
 * nothing, the latest values by signal (one value for several rows, another
 * equipment's value), a head whose next slot is out of range and a file
 * deleted during the run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "board_time.h"
#include "bytes.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "pdu_lui_alarm_log.h"
#include "qta.h"
#include "run_log.h"

namespace {

using namespace zevtest::lefields;

constexpr u32 kNow = 1766000000u;

std::string F32(float f)
{
    u32 u32 = 0;
    memcpy(&u32, &f, sizeof(u32));
    return U32(u32);
}

std::string Head(u32 next, u32 count, u32 last, u32 reserved = 0) { return U32(next) + U32(count) + U32(last) + U32(reserved); }

class AlarmLogTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        m_pLog = CPduAlarmLog::GetInstance();
        ASSERT_NE(nullptr, m_pLog);
        m_pLog->ResetForTest();
        const SysTime stNow = zevtest::TimeOf(kNow);
        ASSERT_EQ(0u, QTA_SystimeSet(&stNow));
    }
    void TearDown() override
    {
        m_pLog->ResetForTest();
        BoardTest::TearDown();
    }
    static MsgHead *Msg(u16 u16Type, const std::string &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg != nullptr) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        return pstMsg;
    }
    /* A 24-byte alarm report: equipment at 4, alarm at 6, flags at 20. */
    void Alarm(u16 u16Equip, u16 u16Alarm, bool bEnded = false)
    {
        MsgHead *pstMsg = Msg(IVRA_MSG_ALM_REPORT, U16(0x8001) + U16(0) + U16(u16Equip) + U16(u16Alarm) +
                                                       std::string(12, '\0') + U16(bEnded ? 0x1000 : 0) + U16(0));
        ASSERT_NE(nullptr, pstMsg);
        m_pLog->OnAlarmReport(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    /* {u16 equipment; u16 n; n x (u16 signal; u16 length; value)} */
    void Values(u16 u16Equip, const std::vector<std::pair<u16, std::string>> &entries)
    {
        std::string s = U16(u16Equip) + U16(static_cast<u32>(entries.size()));
        for (const auto &e : entries) {
            s += U16(e.first) + U16(static_cast<u32>(e.second.size())) + e.second;
        }
        MsgHead *pstMsg = Msg(IVRA_MSG_EQ_SIG_REPORT, s);
        ASSERT_NE(nullptr, pstMsg);
        m_pLog->OnValueReport(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    static std::string File() { return zevtest::ReadBoardFile(LUI_ALARM_LOG_PATH); }
    /* The record at a slot with its time checked to lie within a few seconds of kNow; the time
     * bytes are given back as kNow's. */
    static std::string Record(const std::string &file, u32 u32Slot)
    {
        const size_t uAt = LUI_ALARM_LOG_HEAD_LEN + LUI_ALARM_LOG_RECORD_LEN * u32Slot;
        if (file.size() < uAt + LUI_ALARM_LOG_RECORD_LEN) {
            return "";
        }
        std::string r = file.substr(uAt, LUI_ALARM_LOG_RECORD_LEN);
        u32 u32Time = 0;
        memcpy(&u32Time, r.data() + 2, 4);
        EXPECT_GE(u32Time, kNow);
        EXPECT_LE(u32Time, kNow + 10);
        return r.substr(0, 2) + U32(kNow) + r.substr(6);
    }
    CPduAlarmLog *m_pLog = nullptr;
};

TEST_F(AlarmLogTest, FirstRecordMakesTheFileWithAZeroHead)
{
    ASSERT_FALSE(zevtest::BoardFileExists(LUI_ALARM_LOG_PATH));
    Values(1, {{0x1103, F32(53.5f)}});
    Alarm(1, 0x0610);
    const std::string file = File();
    ASSERT_EQ(26u, file.size());
    EXPECT_EQ(Head(1, 1, 16), file.substr(0, 16));
    EXPECT_EQ(U16(0x11) + U32(kNow) + F32(53.5f), Record(file, 0));
}

TEST_F(AlarmLogTest, ReportsThatWriteNothing)
{
    struct Case {
        const char *pszName;
        u16 u16Equip, u16Alarm;
        bool bEnded;
    };
    const Case cases[] = {
        {"a mapped alarm that ended", 1, 0x0610, true},
        {"an alarm not in the table", 1, 0x0611, false},
        {"a mapped alarm id of another equipment", 2, 0x0610, false},
        {"a battery group alarm id reported by the system", 1, 0x2775, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Alarm(c.u16Equip, c.u16Alarm, c.bEnded);
        EXPECT_FALSE(zevtest::BoardFileExists(LUI_ALARM_LOG_PATH));
    }
    /* a short report is not read */
    MsgHead *pstMsg = Msg(IVRA_MSG_ALM_REPORT, U16(0x8001) + U16(0) + U16(1) + U16(0x0610));
    ASSERT_NE(nullptr, pstMsg);
    m_pLog->OnAlarmReport(pstMsg);
    IVRA_MsgFree(pstMsg);
    EXPECT_FALSE(zevtest::BoardFileExists(LUI_ALARM_LOG_PATH));
}

TEST_F(AlarmLogTest, TheRingOf100)
{
    const u8 au8Value[4] = {1, 2, 3, 4};
    for (u32 i = 0; i < 99; ++i) {
        ASSERT_EQ(0, m_pLog->AppendRecord(static_cast<u16>(i), kNow, au8Value));
    }
    EXPECT_EQ(Head(99, 99, 16 + 10 * 98), File().substr(0, 16));
    ASSERT_EQ(0, m_pLog->AppendRecord(0x77, kNow, au8Value));
    std::string file = File();
    ASSERT_EQ(1016u, file.size());
    EXPECT_EQ(Head(0, 100, 1006), file.substr(0, 16)) << "the 100th record at offset 1006";
    EXPECT_EQ(U16(0x77) + U32(kNow) + "\x01\x02\x03\x04", file.substr(1006));
    ASSERT_EQ(0, m_pLog->AppendRecord(0x78, kNow + 1, au8Value));
    file = File();
    ASSERT_EQ(1016u, file.size());
    EXPECT_EQ(Head(1, 100, 16), file.substr(0, 16)) << "the 101st overwrites offset 16";
    EXPECT_EQ(U16(0x78) + U32(kNow + 1) + "\x01\x02\x03\x04", file.substr(16, 10));
    EXPECT_EQ(U16(1) + U32(kNow), file.substr(26, 6)) << "the second slot kept";
    ASSERT_EQ(0, m_pLog->AppendRecord(0x79, kNow + 2, au8Value));
    EXPECT_EQ(Head(2, 100, 26), File().substr(0, 16));
    EXPECT_EQ(U16(0x79), File().substr(26, 2));
}

TEST_F(AlarmLogTest, LatestValuesBySignal)
{
    /* not reported yet: 0 */
    Alarm(1, 0x27A8);
    /* 0x1101 of the system feeds rows 1, 2, 3, 12 and 16 (the battery group's 0x2775); an entry of a
     * pair not subscribed (1, 0x1102) is stepped over by its length */
    Values(1, {{0x1102, std::string(6, '\x55')}, {0x1101, F32(48.25f)}, {0x1161, F32(7.0f)}});
    for (const auto &a : std::vector<std::pair<u16, u16>>{{1, 0x27A8}, {1, 0x2774}, {1, 0x2278}, {1, 0x27F1}, {4, 0x2775}}) {
        Alarm(a.first, a.second);
    }
    Alarm(1, 0xF000);
    /* the battery group's 0x1029 reported by the system changes nothing for row 18 */
    Values(1, {{0x1029, F32(9.0f)}});
    Values(4, {{0x1029, F32(-12.5f)}});
    Alarm(4, 0x02C1);
    Alarm(1, 0x27F2);
    const std::string file = File();
    ASSERT_EQ(16u + 10u * 9u, file.size());
    const std::vector<std::string> expected = {
        U16(0x01) + U32(kNow) + F32(0.0f),   U16(0x01) + U32(kNow) + F32(48.25f), U16(0x02) + U32(kNow) + F32(48.25f),
        U16(0x03) + U32(kNow) + F32(48.25f), U16(0x30) + U32(kNow) + F32(48.25f), U16(0x50) + U32(kNow) + F32(48.25f),
        U16(0x33) + U32(kNow) + F32(7.0f),   U16(0x52) + U32(kNow) + F32(-12.5f), U16(0x31) + U32(kNow) + F32(-12.5f),
    };
    for (u32 i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i], Record(file, i)) << "slot " << i;
    }
    EXPECT_EQ(Head(9, 9, 16 + 10 * 8), file.substr(0, 16));
}

TEST_F(AlarmLogTest, AValueEntryRunningPastTheReportIsNotTaken)
{
    /* n says 2, the second entry's length runs past the payload */
    MsgHead *pstMsg = Msg(IVRA_MSG_EQ_SIG_REPORT, U16(1) + U16(2) + U16(0x1103) + U16(4) + F32(1.5f) + U16(0x1101) +
                                                      U16(4) + std::string(2, '\x7F'));
    ASSERT_NE(nullptr, pstMsg);
    m_pLog->OnValueReport(pstMsg);
    IVRA_MsgFree(pstMsg);
    Alarm(1, 0x0610);
    Alarm(1, 0x27A8);
    const std::string file = File();
    EXPECT_EQ(U16(0x11) + U32(kNow) + F32(1.5f), Record(file, 0));
    EXPECT_EQ(U16(0x01) + U32(kNow) + F32(0.0f), Record(file, 1));
}

TEST_F(AlarmLogTest, HeadsReadFromTheFile)
{
    const u8 au8Value[4] = {0, 0, 0x80, 0x3F};
    struct Case {
        const char *pszName;
        std::string before;
        u16 u16Result;
        std::string head;       /* after */
        size_t uRecordAt;       /* where the record went; 0 none */
    };
    const Case cases[] = {
        {"a next slot above 99 is taken as 0", Head(250, 100, 36, 7) + std::string(1000, '\0'), 0, Head(1, 100, 16, 7), 16},
        {"the reserved word is carried over", Head(2, 2, 26, 0xABCD) + std::string(20, '\0'), 0, Head(3, 3, 36, 0xABCD), 36},
        {"a head shorter than 16 bytes: nothing written", Head(2, 2, 26).substr(0, 15), 1, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        zevtest::WriteBoardFile(LUI_ALARM_LOG_PATH, c.before);
        EXPECT_EQ(c.u16Result, m_pLog->AppendRecord(0x20, kNow, au8Value));
        const std::string file = File();
        if (c.uRecordAt == 0) {
            EXPECT_EQ(c.before, file);
            continue;
        }
        EXPECT_EQ(c.head, file.substr(0, 16));
        EXPECT_EQ(U16(0x20) + U32(kNow) + F32(1.0f), file.substr(c.uRecordAt, 10));
    }
}

TEST_F(AlarmLogTest, AFileDeletedDuringTheRunStartsWithAZeroHead)
{
    Alarm(1, 0x0610);
    Alarm(1, 0x0613);
    Alarm(1, 0x0614);
    EXPECT_EQ(Head(3, 3, 36), File().substr(0, 16));
    ASSERT_EQ(0, remove(zevtest::HostPath(LUI_ALARM_LOG_PATH).c_str()));
    Alarm(1, 0x0615);
    const std::string file = File();
    ASSERT_EQ(26u, file.size());
    EXPECT_EQ(Head(1, 1, 16), file.substr(0, 16)) << "the head matches the one record";
    EXPECT_EQ(U16(0x14) + U32(kNow) + F32(0.0f), Record(file, 0));
}

}  // namespace

namespace {

/* A refused subscription is logged with its status; an accepted one (or a short answer) is not. */
TEST_F(AlarmLogTest, ARefusedSubscriptionIsLoggedWithItsStatus)
{
    const struct {
        std::string payload;
        bool bLogged;
    } cases[] = {
        {U16(0), false},
        {U16(0x2117), true},
        {std::string(1, '\x17'), false},
    };
    for (const auto &c : cases) {
        const size_t uBefore = zevtest::CountInLog("EqRegErr");
        MsgHead *pstMsg = Msg(IVRA_MSG_EQ_REG_TYPE_SIG, c.payload);
        ASSERT_NE(nullptr, pstMsg);
        m_pLog->OnSubscribeAnswer(pstMsg);
        IVRA_MsgFree(pstMsg);
        EXPECT_EQ(uBefore + (c.bLogged ? 1u : 0u), zevtest::CountInLog("EqRegErr")) << c.payload.size();
    }
    /* under the LCD module, with the log's own source name */
    const std::string log = zevtest::RunLog();
    const size_t uAt = log.find("EqRegErr 0x2117");
    ASSERT_NE(std::string::npos, uAt);
    const size_t uLine = log.rfind('\n', uAt);
    const std::string line = log.substr((uLine == std::string::npos) ? 0 : uLine + 1, uAt - uLine);
    EXPECT_NE(std::string::npos, line.find(" M20 pdu_lui_alarm_log ")) << line;
}

}  // namespace
