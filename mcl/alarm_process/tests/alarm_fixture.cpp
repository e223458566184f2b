/*
 * Sets up a board whose message clients belong to a task that does nothing, so replies stay queued
 * until a test drains them. Start puts a new manager on whatever files the board holds, and the
 * report and send helpers call that manager directly. The restrain graph, the filter and the
 * active list are singletons that outlive a manager, so teardown clears them after deleting it.
 * The byte builders join into file slots and wire records, low byte first.
 */
#include "alarm_fixture.h"

#include <cstring>
#include <memory>

#include "ivra_log.h"
#include "mcl_manager.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace almtest {

namespace {

/* Owns the client modules: what is posted to them stays queued for the test. */
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(1000);
    }
}

u32 ClientTask()
{
    // Shared by the tests of one process: the task is created on the first call, and tried again
    // later while the id is still 0.
    static u32 s_u32Task = 0;
    if (s_u32Task == 0) {
        (void)QTA_TaskCreate("ALMPEERS", &s_u32Task, IdleTask, 20, 0, 0, nullptr);
    }
    return s_u32Task;
}

}  // namespace

const char *const kLevelFiles[4] = {
    "/mnt/log/alarmg_critical.ivra",
    "/mnt/log/alarmg_major.ivra",
    "/mnt/log/alarmg_minor.ivra",
    "/mnt/log/alarmg_warning.ivra",
};

std::string U8(unsigned v) { return std::string(1, static_cast<char>(v & 0xFF)); }
// 0x1002 gives the bytes 02 10; U8 drops the bits above.
std::string U16(unsigned v) { return U8(v) + U8(v >> 8); }
std::string U32(u32 v) { return U16(v & 0xFFFFu) + U16(v >> 16); }

std::string ActiveSlot(u32 u32Serial, u16 u16Equip, u16 u16Alarm, u32 u32Time, u32 u32Value, u8 u8State, u8 u8Dst,
                       u16 u16Sub)
{
    // 4 + 2 + 2 + 4 + 4 + 1 + 1 + 2 = 20 bytes.
    return U32(u32Serial) + U16(u16Equip) + U16(u16Alarm) + U32(u32Time) + U32(u32Value) + U8(u8State) + U8(u8Dst) +
           U16(u16Sub);
}

std::string HistorySlot(u32 u32Serial, u16 u16Equip, u16 u16Alarm, u32 u32Start, u32 u32End, u32 u32Value,
                        u8 u8Flags, u8 u8Dst, u16 u16Sub)
{
    return U32(u32Serial) + U16(u16Equip) + U16(u16Alarm) + U32(u32Start) + U32(u32End) + U32(u32Value) +
           U8(u8Flags) + U8(u8Dst) + U16(u16Sub);
}

std::string WireRecord(u32 u32Serial, u16 u16Equip, u16 u16Alarm, u32 u32Start, u32 u32End, u32 u32Value,
                       u16 u16Flags, u16 u16Sub)
{
    // 24 bytes like a history slot, but one 16-bit flag word stands where the slot has u8Flags and
    // u8Dst.
    return U32(u32Serial) + U16(u16Equip) + U16(u16Alarm) + U32(u32Start) + U32(u32End) + U32(u32Value) +
           U16(u16Flags) + U16(u16Sub);
}

std::vector<std::string> AlarmFiles()
{
    std::vector<std::string> files;
    const char *const apszAll[] = {kActiveFile, kLevelFiles[0], kLevelFiles[1], kLevelFiles[2], kLevelFiles[3],
                                   kFullFile};
    for (const char *pszPath : apszAll) {
        // The marker keeps a missing file apart from an empty one when two snapshots are compared.
        files.push_back(zevtest::BoardFileExists(pszPath) ? zevtest::ReadBoardFile(pszPath) : std::string("<missing>"));
    }
    return files;
}

void AlarmFixture::SetUp()
{
    BoardTest::SetUp();
    ASSERT_TRUE(zevtest::OpenRunLog(1));
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    const u32 u32Task = ClientTask();
    ASSERT_NE(0u, u32Task);
    for (u16 u16Module : kClients) {
        ASSERT_EQ(0, IVRA_MsgModuleReg(u16Module, u32Task, kClientEvent, 512)) << u16Module;
    }
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_ALARM, u32Task, IVRA_MCL_EVT_ALARM_MSG, 32));
}

void AlarmFixture::TearDown()
{
    for (u16 u16Module : kClients) {
        (void)RecvAll(u16Module);
    }
    delete m_pMgr;
    m_pMgr = nullptr;
    CAlarmRestrain::GetInstance()->Clear();
    CAlarmFilter::GetInstance()->Clear();
    CAlarmActiveList::GetInstance()->Reset();
    BoardTest::TearDown();
}

u16 AlarmFixture::Start(u32 u32Cap, u32 u32Ratio, u32 u32CheckDelay)
{
    // The files stay, which makes a second call a restart. Relations are dropped, so a test must
    // add them after its last Start.
    delete m_pMgr;
    CAlarmRestrain::GetInstance()->Clear();
    m_pMgr = new CAlarmManager;
    (void)m_pMgr->SetActiveCheckDelay(u32CheckDelay);
    // A ratio of 0 leaves the threshold unset.
    if (u32Ratio != 0) {
        (void)m_pMgr->SetHistoryFullThreshold(u32Ratio);
    }
    const u16 u16Ret = m_pMgr->Init(u32Cap, u32Cap, u32Cap, u32Cap, 1);
    m_pActive = m_pMgr->GetActiveList();
    return u16Ret;
}

u16 AlarmFixture::Report(u16 u16Equip, u16 u16Alarm, u8 u8Flags, u32 u32Value, u16 u16Sub, u32 u32Time)
{
    const AlarmReport stReport = {u16Equip, u16Alarm, u32Time, u32Value, u8Flags, 0, u16Sub};
    return m_pMgr->ReportAlarm(&stReport);
}

u16 AlarmFixture::ReportDelayed(u32 u32DelayMs, u16 u16Equip, u16 u16Alarm, u8 u8Flags, u32 u32Value, u16 u16Sub)
{
    // The report time is fixed at 1000, so tests can tell it from a time taken at release.
    const AlarmReport stReport = {u16Equip, u16Alarm, 1000, u32Value, u8Flags, 0, u16Sub};
    return m_pMgr->ReportToFilter(&stReport, u32DelayMs);
}

u16 AlarmFixture::Send(u16 u16Src, u16 u16Type, const std::string &payload, u16 u16Sequence)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Sequence, static_cast<u16>(payload.size()));
    EXPECT_NE(nullptr, pstMsg);
    if (pstMsg == nullptr) {
        return 0xFFFF;
    }
    if (!payload.empty()) {
        std::memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    }
    const u16 u16Ret = m_pMgr->ProcMsg(pstMsg);
    // ProcMsg does not take over the message; it is freed here whatever the result.
    IVRA_MsgFree(pstMsg);
    return u16Ret;
}

Reply AlarmFixture::Only(u16 u16Module)
{
    std::vector<Reply> replies = RecvAll(u16Module);
    return (replies.size() == 1) ? replies[0] : Reply{};
}

bool AlarmFixture::Active(u16 u16Equip, u16 u16Alarm, u16 u16Sub)
{
    // Not 1, so an alarm whose state was not filled in counts as not active.
    u16 u16State = 0xEE;
    const EquipAlarmId stId = {u16Equip, u16Alarm, u16Sub};
    EXPECT_EQ(0, m_pMgr->GetAlarmState(&stId, &u16State));
    return u16State == 1;
}

void AlarmFixture::Ticks(u32 u32Count)
{
    for (u32 i = 0; i < u32Count; ++i) {
        // A failed assertion leaves Ticks, but the calling test goes on.
        ASSERT_EQ(0, m_pMgr->OnFilterTick());
    }
}

std::vector<u32> AlarmFixture::Counts(u8 u8Kind)
{
    u32 au32[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Kind 0 gives the active alarms and kind 1 the history, indexed by level from critical to
    // warning.
    EXPECT_EQ(0, m_pMgr->GetAlarmCounts(u8Kind, au32, 4));
    return std::vector<u32>(au32, au32 + 4);
}

}  // namespace almtest
