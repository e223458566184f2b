/*
 * The time manager in one process: its start with every kind of settings
 * file, its messages as a peer module sees them through the running
 * "EQMTASK", and its minute tick. Each case runs in a process of its own
 * (the manager is a singleton that starts once).
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"
#include "board_time.h"
#include "bytes.h"
#include "drv_adapter.h"
#include "drv_rtc.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "ivra_time_mgr.h"
#include "ivra_time_zones.h"
#include "mcl_manager.h"
#include "msg_manager.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;
using zevtest::SecondsOf;
using zevtest::TimeOf;

/* Real time: no minute tick comes of its own during a case. */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "1", 1) == 0);

using zevtest::Bytes;
using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

// The module whose queue stands for the outside world: requests carry it as source unless a case
// names another, and SetUp registers it so answers have somewhere to go.
constexpr u16 kPeer = IVRA_MODULE_WEB;
// Spelled out here as a number of its own, so a changed IVRA_TIME_DEFAULT_SECONDS shows up as a
// difference in the file comparisons.
constexpr u32 kDefaultSaved = 0x547BBD90u;

u32 Utc(u16 y, u8 mo, u8 d, u8 h, u8 mi, u8 s = 0) { return SecondsOf(SysTime{y, mo, d, h, mi, s, 0, 0}); }

u32 SystemSeconds()
{
    SysTime t{};
    EXPECT_EQ(0u, QTA_SystimeGet(&t));
    return SecondsOf(t);
}

// Goes straight to the platform and past the manager, so it sends no 0x0B03 notice and writes
// neither the RTC nor the settings file. Cases use it to move the clock without adding to the
// notices they count.
void SetSystemSeconds(u32 u32Seconds)
{
    SysTime t = TimeOf(u32Seconds);
    ASSERT_EQ(0u, QTA_SystimeSet(&t));
}

/* Local minus UTC, in seconds, at the current system time. */
s64 LocalOffsetNow()
{
    // One reading of UTC feeds both sides of the subtraction, so a second that passes in between
    // cannot shift the result.
    SysTime stUtc{};
    SysTime stLocal{};
    EXPECT_EQ(0u, QTA_SystimeGet(&stUtc));
    EXPECT_EQ(0u, QTA_TzGmt2LocalTime(&stUtc, &stLocal));
    // Both values are widened before subtracting, because zones west of Greenwich give a negative
    // result: zone 1 must yield -43200, which an unsigned 32-bit difference would turn into a huge
    // positive number.
    return static_cast<s64>(SecondsOf(stLocal)) - static_cast<s64>(SecondsOf(stUtc));
}

u32 RtcSeconds()
{
    SysTime t{};
    EXPECT_EQ(0, DRV_RtcRead(RTC0_ID, &t));
    return SecondsOf(t);
}

void SetRtc(u32 u32Seconds)
{
    SysTime t = TimeOf(u32Seconds);
    ASSERT_EQ(0, DRV_RtcWrite(RTC0_ID, &t));
}

using zevtest::PutU16;
using zevtest::PutU32;
using zevtest::U16At;
using zevtest::U32At;

/* A version-3 settings file as the unit writes it. */
Bytes CfgFile(u32 u32Version, u32 u32Period, u32 u32S1, u32 u32S2, u32 u32Interval, u16 u16Port, u8 u8Ntp, u8 u8Dst,
              u16 u16Zone, u32 u32Saved)
{
    // Resulting offsets: version 0, RTC period 4, servers 8 and 12, interval 16, port 20, NTP
    // enable 22, daylight saving 23, zone id 24. The cases below index the file by these numbers.
    Bytes b;
    PutU32(b, u32Version);
    PutU32(b, u32Period);
    PutU32(b, u32S1);
    PutU32(b, u32S2);
    PutU32(b, u32Interval);
    PutU16(b, u16Port);
    b.push_back(u8Ntp);
    b.push_back(u8Dst);
    PutU16(b, u16Zone);
    // Fills bytes 26 to 49. The cases compare whole files, so these bytes have to match what the
    // manager writes exactly.
    const u8 au8Fixed[24] = {0x01, 0x00, 0x03, 0x01, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x44,
                             0x09, 0x01, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x00};
    b.insert(b.end(), au8Fixed, au8Fixed + 24);
    // Bytes 50 and 51 close the 52-byte version 2 layout; what follows exists from version 3 on.
    b.push_back(0);
    b.push_back(1);
    PutU16(b, 1);
    // Item number and length of the saved time (TIME_ITEM_SAVED_TIME, four bytes). The value
    // itself lands at offset 58 and brings the file to 62 bytes, IVRA_TIME_CFG_LEN.
    PutU16(b, 14);
    PutU16(b, 4);
    PutU32(b, u32Saved);
    return b;
}

Bytes DefaultFile(u16 u16Zone) { return CfgFile(3, 720, 0x7F000001, 0x7F000001, 1, 123, 0, 0, u16Zone, kDefaultSaved); }

std::string AsString(const Bytes &b) { return std::string(b.begin(), b.end()); }

std::string CfgFileNow() { return ReadBoardFile(IVRA_TIME_CFG_PATH); }

// Body of the task the peer modules are registered to. It takes no messages itself; the test
// thread empties the peers' queues through Take, so nothing competes for them.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

// A copy of a received message that outlives it: Take frees the message once these fields are
// filled.
struct Reply {
    u16 u16Type = 0;
    u16 u16Seq = 0;
    u16 u16Src = 0;
    Bytes payload;
};

/* A fresh board with the product's zones, "EQMTASK" dispatching, and peer
 * modules that take the manager's answers and notices. */
class TimeMgrTest : public zevtest::BoardTest {
protected:
    // The message manager is up before any module registers, and the zone table, the RTC and the
    // shared task are in place before a case calls Start. Start itself is left to the cases,
    // because many of them first prepare a settings file or the RTC.
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        IvraGetCfgInstance()->SetTimeZoneTable(g_astTimeZoneTable, IVRA_TIME_ZONE_ROWS);
        ASSERT_EQ(0, DRV_RTCInit(RTC0_ID));
        ASSERT_EQ(0u, CMclManager::GetInstance()->CreateTask());
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &m_u32PeerTask, IdleTask, 20, 0, 0, nullptr));
        AddPeer(kPeer);
        m_pTime = CTimeManager::GetInstance();
        ASSERT_NE(nullptr, m_pTime);
    }
    // The manager is reset first, which stops its minute timer while the drivers and the board it
    // works on are still there; those are taken down after it.
    void TearDown() override
    {
        m_pTime->ResetForTest();
        DRV_RtcResetForTest();
        DRV_CfgResetForTest();
        BoardTest::TearDown();
    }

    // Each peer gets a queue of 64 messages. A case must add a module before sending in its name,
    // as the answer goes back to the source module.
    void AddPeer(u16 u16Module) { ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32PeerTask, 0x1, 64)); }

    // Settings are loaded before dispatch begins, so the first request a case sends already meets
    // the state Start left. Zone 72 counts only when the settings file gives no zone.
    void StartAndDispatch(u16 u16Zone = 72)
    {
        ASSERT_EQ(0, m_pTime->Start(u16Zone));
        ASSERT_EQ(0, IVRA_MclStartDispatch());
    }

    void Send(u16 u16Type, const Bytes &payload, u16 u16Src = kPeer)
    {
        // The sequence is incremented before use, so m_u16Seq holds the number of the latest
        // request and Ask can compare the answer with it. This works as long as one request at a
        // time awaits an answer.
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, ++m_u16Seq, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        ASSERT_EQ(0, IVRA_MsgPost(IVRA_MODULE_TIME, pstMsg, 1));
    }

    /* The next message to a peer module, or false after the limit. */
    static bool Take(u16 u16Module, Reply *pReply, u32 u32TimeoutMs = 5000)
    {
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(u16Module, &pstMsg, u32TimeoutMs) != 0) {
            return false;
        }
        pReply->u16Type = pstMsg->u16MsgType;
        pReply->u16Seq = pstMsg->u16Sequence;
        pReply->u16Src = pstMsg->u16SrcModule;
        // The payload has to be copied out before IVRA_MsgFree, after which the pointer is no
        // longer valid.
        const u8 *p = IVRA_MsgPayload(pstMsg);
        pReply->payload.assign(p, p + pstMsg->u16PayloadLen);
        IVRA_MsgFree(pstMsg);
        return true;
    }

    /* Sends a request and waits for its answer; notices that come first are kept. */
    Bytes Ask(u16 u16Type, const Bytes &payload = {}, u16 u16Src = kPeer)
    {
        // Sender and receiving queue are the same module, so a case can ask in the name of any
        // peer it added. If Send fails, its fatal assertion leaves just Send; the loop below then
        // waits out its limit and reports the missing answer.
        Send(u16Type, payload, u16Src);
        Reply reply;
        while (Take(u16Src, &reply)) {
            // A change may put its notice in the queue ahead of the answer. Setting notices aside
            // keeps the answer check simple and lets Notices return them later; they are not
            // sorted by module.
            if (reply.u16Type == IVRA_MSG_TIME_CHANGED) {
                m_notices.push_back(reply);
                continue;
            }
            EXPECT_EQ(u16Type, reply.u16Type);
            EXPECT_EQ(m_u16Seq, reply.u16Seq) << "an answer carries the request's sequence";
            EXPECT_EQ(IVRA_MODULE_TIME, reply.u16Src);
            return reply.payload;
        }
        ADD_FAILURE() << "no answer to " << std::hex << u16Type;
        return {};
    }

    u16 AskResult(u16 u16Type, const Bytes &payload = {}, u16 u16Src = kPeer)
    {
        Bytes answer = Ask(u16Type, payload, u16Src);
        EXPECT_EQ(2u, answer.size());
        // 0xFFFF stands for an answer of the wrong size. No case expects it, so a malformed answer
        // also fails the caller's comparison.
        return (answer.size() == 2) ? U16At(answer, 0) : 0xFFFF;
    }

    /* The notices the peer got so far, after a round trip that flushes the queue. */
    std::deque<Reply> Notices()
    {
        // Reading the daylight-saving state changes nothing and causes no notice, which makes it
        // usable as a marker: once its answer is here, notices of earlier requests have been
        // collected on the way.
        Ask(IVRA_MSG_TIME_B08);
        std::deque<Reply> out;
        // The swap empties the store, so the next call returns just what arrived since this one.
        out.swap(m_notices);
        return out;
    }


    CTimeManager *m_pTime = nullptr;
    u32 m_u32PeerTask = 0;
    u16 m_u16Seq = 0;
    std::deque<Reply> m_notices;
};

/* Items of a 0x0B03 notice as (id, value). */
std::vector<std::pair<u16, u32>> ItemsOf(const Reply &notice)
{
    std::vector<std::pair<u16, u32>> items;
    const Bytes &b = notice.payload;
    if (b.size() < 2) {
        ADD_FAILURE() << "notice without count";
        return items;
    }
    // Walks the layout of CTimeNotice::Pack: two bytes of count, then per item two bytes of id,
    // two of length and the value. With a first item of length 2, the second one starts at 2 + 4 +
    // 2 = 8.
    size_t at = 2;
    for (u16 i = 0; i < U16At(b, 0); ++i) {
        u16 u16Id = U16At(b, at);
        u16 u16Len = U16At(b, at + 2);
        at += 4;
        // Values are one, two or four bytes wide; a length other than 1 or 2 is read as four
        // bytes. The position still advances by the stated length, so an odd length shows in the
        // size check at the end.
        u32 u32Value = (u16Len == 1) ? b[at] : (u16Len == 2) ? U16At(b, at) : U32At(b, at);
        items.emplace_back(u16Id, u32Value);
        at += u16Len;
    }
    EXPECT_EQ(b.size(), at) << "the items fill the payload";
    return items;
}

using Items = std::vector<std::pair<u16, u32>>;

/* ---- start and the settings file ---- */

TEST_F(TimeMgrTest, FirstStartMakesTheDefaultFileAndTakesTheRtc)
{
    // Far from the default of 2014, so the system time can be told apart from the saved time and
    // must have come from the RTC.
    const u32 u32Rtc = Utc(2030, 6, 1, 12, 0);
    SetRtc(u32Rtc);
    StartAndDispatch(72);
    // The saved time in the file is still the default although the RTC was read: Start does not
    // write the time it took, that is left to a later save.
    EXPECT_EQ(AsString(DefaultFile(72)), CfgFileNow());
    EXPECT_NEAR(static_cast<double>(u32Rtc), SystemSeconds(), 3.0) << "the system time comes from the RTC";
    EXPECT_EQ(8 * 3600, LocalOffsetNow()) << "Beijing";
    float fHours = 0;
    EXPECT_EQ(0, m_pTime->GetZoneOffset(&fHours));
    EXPECT_FLOAT_EQ(8.0f, fHours);
    u32 u32Local = 0;
    EXPECT_EQ(0, m_pTime->GetLocalSeconds(&u32Local));
    EXPECT_NEAR(static_cast<double>(u32Rtc + 8 * 3600), u32Local, 3.0);
    // The answer is the zone id, low byte first, and the offset code. Across the cases the code
    // counts quarter hours from -12 hours: 0 is -12, 48 is 0, 80 is 48 + 8 * 4 for +8, and 84 is
    // +9.
    EXPECT_EQ((Bytes{72, 0, 80}), Ask(IVRA_MSG_TIME_GET_CFG));
}

// An empty content means that no file is written before the start.
struct FileCase {
    const char *pszName;
    Bytes content;
    Bytes expected;           /* the file after the start */
    u16 u16Zone;              /* zone in force afterwards */
    const char *pszLog;       /* a line the start logs, or null */
};

// The first n bytes, as a file or request cut short. n must not exceed the size of b; 0 gives an
// empty result.
Bytes Head(const Bytes &b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); }

// Takes its argument by value, so kOwnFile itself stays as it is. Needs at least four bytes, and
// writes the version low byte first as the file holds it.
Bytes WithVersion(Bytes b, u32 v)
{
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<u8>(v >> (8 * i));
    }
    return b;
}

// Each setting differs from its default (30 against 720, port 1234 against 123, zone 99 against
// 72, and so on), so a default left in place cannot pass for a value read from the file.
const Bytes kOwnFile = CfgFile(3, 30, 0x0A000001, 0x0A000002, 5, 1234, 1, 1, 99, 1900000000u);

std::vector<FileCase> FileCases()
{
    // The rule behind the rows: a file long enough for its version is kept, older versions being
    // extended to 62 bytes; a newer version stays untouched, its number included. A file with
    // version 0, too few bytes for its version, or too few to hold a version at all is deleted and
    // replaced by the default file with the zone given to Start.
    return {
        {"Missing", {}, DefaultFile(72), 72, nullptr},
        {"Version1", WithVersion(Head(kOwnFile, 26), 1),
         /* extended: its first 26 bytes kept, the tail of a new file (the saved time still the default) */
         CfgFile(3, 30, 0x0A000001, 0x0A000002, 5, 1234, 1, 1, 99, kDefaultSaved), 99, nullptr},
        {"Version2", WithVersion(Head(kOwnFile, 52), 2), CfgFile(3, 30, 0x0A000001, 0x0A000002, 5, 1234, 1, 1, 99, kDefaultSaved),
         99, nullptr},
        {"Version3", kOwnFile, kOwnFile, 99, nullptr},
        {"Version4", WithVersion(kOwnFile, 4), WithVersion(kOwnFile, 4), 99, nullptr},
        {"Version3TooShort", Head(kOwnFile, 40), DefaultFile(72), 72, "delete time cfg file : 0x1"},
        {"Version1TooShort", WithVersion(Head(kOwnFile, 20), 1), DefaultFile(72), 72, "delete time cfg file : 0x1"},
        {"Version0", WithVersion(kOwnFile, 0), DefaultFile(72), 72, "delete time cfg file : 0x1"},
        {"VersionUnreadable", Bytes{3, 0}, DefaultFile(72), 72, "delete time cfg file :2"},
        {"UnknownZone", CfgFile(3, 720, 0, 0, 1, 123, 0, 0, 200, 1900000000u), CfgFile(3, 720, 0, 0, 1, 123, 0, 0, 200, 1900000000u),
         1, " init area not exit:200"},
    };
}

class SettingsFileTest : public TimeMgrTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileTest, StartBringsTheFileToTheCurrentVersion)
{
    const FileCase &c = GetParam();
    if (!c.content.empty()) {
        WriteBoardFile(IVRA_TIME_CFG_PATH, AsString(c.content));
    }
    // The 72 passed here differs from the zones in the prepared files, so the zone in force tells
    // whether it came from the file or from the caller.
    StartAndDispatch(72);
    EXPECT_EQ(AsString(c.expected), CfgFileNow());
    EXPECT_EQ(c.u16Zone, m_pTime->GetZoneId());
    if (c.pszLog != nullptr) {
        EXPECT_NE(std::string::npos, RunLog().find(c.pszLog)) << RunLog();
    }
    // Zone 99 occurs in the rows built from kOwnFile whose file survives (versions 1 to 4), so it
    // selects the cases where the remaining settings must have been loaded too.
    if (c.u16Zone == 99) {
        /* the settings were read from the file */
        TimeNtpCfg stNtp = m_pTime->GetNtpCfg();
        EXPECT_EQ(0x0A000001u, stNtp.u32Server1);
        EXPECT_EQ(0x0A000002u, stNtp.u32Server2);
        EXPECT_EQ(5u, stNtp.u32IntervalMin);
        EXPECT_EQ(1234, stNtp.u16Port);
        EXPECT_EQ(1, stNtp.u8Enable);
        EXPECT_EQ(30u, m_pTime->GetRtcPeriod());
        EXPECT_EQ(1, m_pTime->GetDstEnable()) << "London has daylight saving";
    }
    // An id missing from the table falls back to zone 1, not to the 72 given to Start, while the
    // file keeps 200. Offset code 0 is -12 hours, as the platform's offset confirms.
    if (c.u16Zone == 1) {
        EXPECT_EQ((Bytes{1, 0, 0}), Ask(IVRA_MSG_TIME_GET_CFG)) << "zone 1, offset code 0, until a zone is set";
        EXPECT_EQ(-12 * 3600, LocalOffsetNow());
    }
}

// Shared by both parameterized suites. The test framework accepts letters, digits and underscores
// here and wants each name unique within its suite, so pszName must keep to that.
template <typename T>
std::string CaseName(const ::testing::TestParamInfo<T> &stInfo)
{
    return stInfo.param.pszName;
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsFileTest, ::testing::ValuesIn(FileCases()), CaseName<FileCase>);

// With bFile set, u32Expected is written into a settings file as its saved time; without it there
// is no file, and the expected value is the default a new file carries.
struct RtcLossCase {
    const char *pszName;
    bool bFile;
    u32 u32Expected;
};

class RtcLossTest : public TimeMgrTest, public ::testing::WithParamInterface<RtcLossCase> {};

TEST_P(RtcLossTest, UnreadableRtcGivesTheSavedTime)
{
    const RtcLossCase &c = GetParam();
    if (c.bFile) {
        WriteBoardFile(IVRA_TIME_CFG_PATH, AsString(CfgFile(3, 720, 0, 0, 1, 123, 0, 0, 72, c.u32Expected)));
    }
    // Text the driver cannot read as a time, so the RTC read fails with -1, which the log shows as
    // 0xffffffff. It has to be in place before Start, which is when the RTC is read.
    WriteBoardFile("/dev/rtc0", "lost\n");
    StartAndDispatch(72);
    EXPECT_NEAR(static_cast<double>(c.u32Expected), SystemSeconds(), 3.0);
    EXPECT_NE(std::string::npos, RunLog().find("read rtc err:0xffffffff")) << RunLog();
}

INSTANTIATE_TEST_SUITE_P(Rtc, RtcLossTest,
                         ::testing::Values(RtcLossCase{"SavedTimeOfTheFile", true, 1880000000u},
                                           RtcLossCase{"NoFile", false, kDefaultSaved}),
                         CaseName<RtcLossCase>);

/* ---- messages ---- */

TEST_F(TimeMgrTest, TenModulesCanRegisterForNoticesOnceEach)
{
    StartAndDispatch();
    // Ten modules, as many as IVRA_TIME_NOTIFY_MAX allows. The peer from SetUp is among them and
    // already has its queue, so the loop does not add it again.
    const u16 au16Modules[] = {21, 22, 24, 27, 28, 29, 30, 31, 32, 41};
    for (u16 u16Module : au16Modules) {
        if (u16Module != kPeer) {
            AddPeer(u16Module);
        }
        EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_B02, {}, u16Module)) << u16Module;
    }
    EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_B02, {}, kPeer)) << "already registered";
    AddPeer(54);
    EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_B02, {}, 54)) << "the list is full";

    // Daylight saving goes from 0 to 1, a real change; setting the value already in force would
    // send nothing.
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_B07, {1}));
    u16 u16FirstSeq = 0;
    for (u16 u16Module : au16Modules) {
        // The peer that asked may already have had its notice taken off the queue by Ask, so its
        // notices come from the store. The other modules still have theirs waiting in their own
        // queues.
        std::deque<Reply> notices = (u16Module == kPeer) ? Notices() : std::deque<Reply>{};
        Reply r;
        if (u16Module != kPeer) {
            ASSERT_TRUE(Take(u16Module, &r, 2000)) << u16Module;
            EXPECT_FALSE(Take(u16Module, &r, 100)) << "one notice per change";
            notices.push_back(r);
        }
        ASSERT_EQ(1u, notices.size()) << u16Module;
        EXPECT_EQ(IVRA_MSG_TIME_CHANGED, notices[0].u16Type);
        EXPECT_EQ((Items{{1, 1}}), ItemsOf(notices[0]));
        if (u16Module == au16Modules[0]) {
            u16FirstSeq = notices[0].u16Seq;
        } else {
            // The variable is a running counter despite its name: with s for the first module, the
            // tenth must get s + 9. Notices therefore go out in order of registration.
            EXPECT_EQ(++u16FirstSeq, notices[0].u16Seq) << "each notice has the next sequence";
        }
    }
    Reply r;
    EXPECT_FALSE(Take(54, &r, 100)) << "the eleventh module is not told";
}

TEST_F(TimeMgrTest, NtpSettingsAreCheckedSavedAndNotified)
{
    StartAndDispatch();
    ASSERT_EQ(0, AskResult(IVRA_MSG_TIME_B02));
    // Builds the 15-byte request: enable 1, servers 4 + 4, port 2, interval 4. The answer to
    // 0x0B05 has the same layout, so the same helper also builds the expected answers.
    auto ntp = [](u8 u8Enable, u32 u32S1, u32 u32S2, u16 u16Port, u32 u32Interval) {
        Bytes b{u8Enable};
        PutU32(b, u32S1);
        PutU32(b, u32S2);
        PutU16(b, u16Port);
        PutU32(b, u32Interval);
        return b;
    };
    const std::string before = CfgFileNow();
    // Enable, server and port are valid and differ from the settings in force, so the checks that
    // follow show that one bad field keeps the whole request from being applied, even in part.
    EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_SET_NTP, ntp(1, 0x0A000001, 0, 124, 0))) << "interval 0";
    EXPECT_EQ(before, CfgFileNow());
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(ntp(0, 0x7F000001, 0x7F000001, 123, 1), Ask(IVRA_MSG_TIME_GET_NTP)) << "nothing changed";

    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_SET_NTP, ntp(0, 0x7F000001, 0x7F000001, 124, 1)));
    std::deque<Reply> notices = Notices();
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ((Items{{7, 124}}), ItemsOf(notices[0])) << "only the port changed";
    EXPECT_EQ(124, U16At(CfgFileNow(), 20));

    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_SET_NTP, ntp(1, 0xC0A80001, 0xC0A80002, 4123, 60)));
    notices = Notices();
    ASSERT_EQ(1u, notices.size());
    // Items are compared in order, and the interval (8) comes before the port (7). Changing the
    // order in which the manager adds them breaks this line.
    EXPECT_EQ((Items{{4, 1}, {5, 0xC0A80001}, {6, 0xC0A80002}, {8, 60}, {7, 4123}}), ItemsOf(notices[0]));
    EXPECT_EQ(ntp(1, 0xC0A80001, 0xC0A80002, 4123, 60), Ask(IVRA_MSG_TIME_GET_NTP));
    std::string file = CfgFileNow();
    EXPECT_EQ(0xC0A80001u, U32At(file, 8));
    EXPECT_EQ(0xC0A80002u, U32At(file, 12));
    EXPECT_EQ(60u, U32At(file, 16));
    EXPECT_EQ(4123, U16At(file, 20));
    EXPECT_EQ(1, file[22]);
}

TEST_F(TimeMgrTest, SetTimeTakesLocalOrUtcSecondsAndSetsEveryClock)
{
    SetRtc(Utc(2030, 6, 1, 12, 0));
    StartAndDispatch(72);
    ASSERT_EQ(0, AskResult(IVRA_MSG_TIME_B02));
    // The first byte selects the time base: 0 for local seconds, 1 for UTC seconds.
    auto setTime = [](u8 u8Base, u32 u32Seconds) {
        Bytes b{u8Base};
        PutU32(b, u32Seconds);
        return b;
    };
    const std::string before = CfgFileNow();
    const u32 u32Now = SystemSeconds();
    struct Refused {
        u8 u8Base;
        u32 u32Seconds;
    };
    /* years out of range in local time: 2069 local (UTC 2069-01-01 00:00 is 08:00 local) and 1999 local */
    const Refused astRefused[] = {{1, Utc(2069, 1, 1, 0, 0)}, {0, Utc(2069, 1, 1, 0, 0)}, {1, Utc(1999, 12, 31, 15, 0)}};
    // The year is checked in local time whichever base is used: the last entry is 1999-12-31 15:00
    // UTC, which is 23:00 local and still 1999. The result is 2 here, unlike the 1 that other
    // refusals give.
    for (const Refused &c : astRefused) {
        EXPECT_EQ(2, AskResult(IVRA_MSG_TIME_SET, setTime(c.u8Base, c.u32Seconds))) << c.u32Seconds;
    }
    EXPECT_NEAR(static_cast<double>(u32Now), SystemSeconds(), 3.0) << "nothing set";
    EXPECT_EQ(before, CfgFileNow());
    EXPECT_TRUE(Notices().empty());

    /* local seconds: the notice carries them as given, the clocks take UTC */
    const u32 u32Local = Utc(2031, 7, 8, 9, 10, 11);
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_SET, setTime(0, u32Local)));
    std::deque<Reply> notices = Notices();
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ((Items{{3, u32Local}}), ItemsOf(notices[0]));
    // 09:10:11 local in zone 72 is 01:10:11 UTC. System time, RTC and settings file all hold UTC;
    // the notice is the one place with local seconds.
    const u32 u32Utc = u32Local - 8 * 3600;
    EXPECT_NEAR(static_cast<double>(u32Utc), SystemSeconds(), 2.0);
    EXPECT_NEAR(static_cast<double>(u32Utc), RtcSeconds(), 2.0) << "the RTC is written";
    EXPECT_NEAR(static_cast<double>(u32Utc), U32At(CfgFileNow(), 58), 2.0) << "the time is saved";

    /* UTC seconds: the notice carries the local time */
    const u32 u32Utc2 = Utc(2032, 1, 2, 3, 4, 5);
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_SET, setTime(1, u32Utc2)));
    notices = Notices();
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ((Items{{3, u32Utc2 + 8 * 3600}}), ItemsOf(notices[0]));
    EXPECT_NEAR(static_cast<double>(u32Utc2), SystemSeconds(), 2.0);
    EXPECT_NEAR(static_cast<double>(u32Utc2), RtcSeconds(), 2.0);
}

TEST_F(TimeMgrTest, DaylightSavingOfAZoneWithoutRuleIsOnlyNoted)
{
    StartAndDispatch(72);
    ASSERT_EQ(0, AskResult(IVRA_MSG_TIME_B02));
    // A July date, because a rule applied by mistake would show up as an extra hour then and not
    // in winter.
    SetSystemSeconds(Utc(2030, 7, 1, 12, 0));
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_B07, {1}));
    std::deque<Reply> notices = Notices();
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ((Items{{1, 1}}), ItemsOf(notices[0]));
    EXPECT_EQ(Bytes{1}, Ask(IVRA_MSG_TIME_B08));
    EXPECT_EQ(1, CfgFileNow()[23]);
    EXPECT_EQ(8 * 3600, LocalOffsetNow()) << "Beijing keeps its offset in summer";
    // Setting the same value again still succeeds with 0; just the notice is left out.
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_B07, {1}));
    EXPECT_TRUE(Notices().empty()) << "no change, no notice";
    EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_B07, {2})) << "only 0 and 1";
    EXPECT_EQ(Bytes{1}, Ask(IVRA_MSG_TIME_B08));
}

TEST_F(TimeMgrTest, ZoneWithRuleSwitchesDaylightSavingAndBack)
{
    StartAndDispatch(72);
    ASSERT_EQ(0, AskResult(IVRA_MSG_TIME_B02));
    Bytes zone99;
    PutU16(zone99, 99);
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_B09, zone99));
    std::deque<Reply> notices = Notices();
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ((Items{{2, 99}, {9, 48}}), ItemsOf(notices[0])) << "items 2 and 9 in one notice";
    EXPECT_EQ(99, U16At(CfgFileNow(), 24));
    // The summer date is set before daylight saving is switched on, so the same instant gives 0
    // and then 3600 and the difference comes from the switch alone.
    SetSystemSeconds(Utc(2030, 7, 1, 12, 0));
    EXPECT_EQ(0, LocalOffsetNow()) << "daylight saving is still off";

    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_B07, {1}));
    EXPECT_EQ(3600, LocalOffsetNow()) << "London summer time";
    EXPECT_STREQ("London", m_pTime->GetDst().Rule().szName);
    EXPECT_EQ(3, m_pTime->GetDst().Rule().stStart.u8Month);
    SetSystemSeconds(Utc(2030, 1, 15, 12, 0));
    EXPECT_EQ(0, LocalOffsetNow()) << "winter";
    // Back to summer, so that the +8 hours checked after the change to zone 72 also prove that
    // London's extra hour is gone. These clock changes bypass the manager, hence the single notice
    // below.
    SetSystemSeconds(Utc(2030, 7, 1, 12, 0));
    notices = Notices();
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ((Items{{1, 1}}), ItemsOf(notices[0]));

    /* to a zone without rule: the rule goes, the setting is saved off without a notice of its own */
    Bytes zone72;
    PutU16(zone72, 72);
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_B09, zone72));
    notices = Notices();
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ((Items{{2, 72}, {9, 80}}), ItemsOf(notices[0]));
    EXPECT_EQ(8 * 3600, LocalOffsetNow());
    // The manager switched daylight saving off by itself when the new zone had no rule. A module
    // that follows notices alone does not learn this, since the notice carried just items 2 and 9.
    EXPECT_EQ(Bytes{0}, Ask(IVRA_MSG_TIME_B08));
    EXPECT_EQ(0, CfgFileNow()[23]);
    EXPECT_EQ(72, U16At(CfgFileNow(), 24));

    /* Kathmandu is a quarter hour off the hour */
    Bytes zone66;
    PutU16(zone66, 66);
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_B09, zone66));
    EXPECT_EQ(5 * 3600 + 45 * 60, LocalOffsetNow());
    float fHours = 0;
    m_pTime->GetZoneOffset(&fHours);
    EXPECT_FLOAT_EQ(5.75f, fHours);
}

TEST_F(TimeMgrTest, UnknownZoneIsRefusedBeforeAnythingIsSavedOrApplied)
{
    StartAndDispatch(72);
    ASSERT_EQ(0, AskResult(IVRA_MSG_TIME_B02));
    const std::string before = CfgFileNow();
    // Ids below, between and above those of the table; 2 shows that ids have gaps and cannot be
    // used as a row index.
    for (u16 u16Zone : {0, 2, 200, 0xFFFF}) {
        Bytes zone;
        PutU16(zone, u16Zone);
        EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_B09, zone)) << u16Zone;
    }
    EXPECT_EQ(U16At(before, 24), U16At(CfgFileNow(), 24)) << "the zone id is not saved";
    EXPECT_EQ(8 * 3600, LocalOffsetNow()) << "the platform keeps the zone";
    EXPECT_EQ((Bytes{72, 0, 80}), Ask(IVRA_MSG_TIME_GET_CFG));
    EXPECT_TRUE(Notices().empty());
}

TEST_F(TimeMgrTest, TimeRecordSetsTimeDaylightSavingAndTheFirstZoneOfItsCode)
{
    StartAndDispatch(72);
    ASSERT_EQ(0, AskResult(IVRA_MSG_TIME_B02));
    // Year counted from 2000, month, day, hour, minute, second, offset code and daylight saving.
    // These eight bytes are the part with meaning here; the rest pads the record to 26 bytes.
    auto record = [](u8 u8Year, u8 u8Month, u8 u8Day, u8 u8Hour, u8 u8Code, u8 u8Dst) {
        Bytes b{u8Year, u8Month, u8Day, u8Hour, 30, 15, u8Code, u8Dst};
        b.resize(26, 0);
        return b;
    };
    /* code 84 (+9): Osaka is the first row of that code, before Tokyo and Seoul */
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_SET_RECORD, record(31, 1, 10, 4, 84, 0)));
    // The record's time is taken as UTC: 04:30:15 goes into the system clock without a shift.
    EXPECT_NEAR(static_cast<double>(Utc(2031, 1, 10, 4, 30, 15)), SystemSeconds(), 2.0);
    EXPECT_EQ((Bytes{77, 0, 84}), Ask(IVRA_MSG_TIME_GET_CFG));
    std::deque<Reply> notices = Notices();
    ASSERT_EQ(2u, notices.size()) << "time and zone; daylight saving did not change";
    // The time is set first, while zone 72 is still in force, so its notice says 12:30:15 (+8)
    // although the record moves the unit to +9.
    EXPECT_EQ((Items{{3, Utc(2031, 1, 10, 4, 30, 15) + 8 * 3600}}), ItemsOf(notices[0])) << "local time before the zone";
    EXPECT_EQ((Items{{2, 77}, {9, 84}}), ItemsOf(notices[1]));

    /* code 48 with daylight saving: Dublin, in summer time */
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_SET_RECORD, record(31, 7, 10, 4, 48, 1)));
    EXPECT_EQ((Bytes{32, 0, 48}), Ask(IVRA_MSG_TIME_GET_CFG));
    // The switch goes on before the zone changes, and a zone that has a rule keeps it on, so
    // Dublin starts at 0 + 1 hour.
    EXPECT_EQ(3600, LocalOffsetNow());
    notices = Notices();
    ASSERT_EQ(3u, notices.size()) << "three operations, three notices";
    EXPECT_EQ((Items{{1, 1}}), ItemsOf(notices[1]));
    EXPECT_EQ((Items{{2, 32}, {9, 48}}), ItemsOf(notices[2]));

    /* a code no row has */
    EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_SET_RECORD, record(31, 7, 10, 4, 255, 1)));
    EXPECT_EQ((Bytes{32, 0, 48}), Ask(IVRA_MSG_TIME_GET_CFG));
    /* a date the clock cannot take */
    EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_SET_RECORD, record(31, 2, 30, 4, 80, 0)));
    EXPECT_EQ((Bytes{32, 0, 48}), Ask(IVRA_MSG_TIME_GET_CFG));
}

TEST_F(TimeMgrTest, RtcPeriodIsSavedAndOddRequestsAreRefused)
{
    StartAndDispatch();
    Bytes period;
    PutU32(period, 30);
    EXPECT_EQ(0, AskResult(IVRA_MSG_TIME_SET_VALUE, period));
    EXPECT_EQ(30u, U32At(CfgFileNow(), 4));
    EXPECT_EQ(30u, m_pTime->GetRtcPeriod());

    EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_SET_NTP, Bytes{1, 2, 3})) << "a short request is not read past its end";
    EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_SET, Bytes{1}));
    EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_B09, Bytes{72}));

    // One past the last known type, 0x0B0B. Sent without waiting, as no answer is due; if one
    // came, the next Ask would see a wrong type and sequence and fail.
    Send(0x0B0C, {});
    EXPECT_EQ(Bytes{0}, Ask(IVRA_MSG_TIME_B08)) << "the unknown type got no answer before this one";
    EXPECT_NE(std::string::npos, RunLog().find("]:11012\n")) << "0x2B04 is logged";
}

TEST_F(TimeMgrTest, RequestsCutAtEveryFieldAreRefusedAndChangeNothing)
{
    SetRtc(Utc(2030, 6, 1, 12, 0));
    StartAndDispatch(72);
    ASSERT_EQ(0, AskResult(IVRA_MSG_TIME_B02));
    // The whole file can be compared later, saved time included, because in real time the ten
    // minute ticks needed for a save do not come round during the case.
    const std::string fileBefore = CfgFileNow();
    const Bytes ntpBefore = Ask(IVRA_MSG_TIME_GET_NTP);
    const u32 u32RtcBefore = RtcSeconds();
    const u32 u32SystemBefore = SystemSeconds();
    /* whole requests that would each change a setting, the clock or the file */
    Bytes period;
    PutU32(period, 30);
    Bytes ntp{1};
    PutU32(ntp, 0xC0A80001);
    PutU32(ntp, 0xC0A80002);
    PutU16(ntp, 4123);
    PutU32(ntp, 60);
    Bytes setTime{1};
    PutU32(setTime, Utc(2031, 7, 8, 9, 10, 11));
    Bytes zone;
    PutU16(zone, 99);
    // The eight meaningful bytes without padding, so that the cuts fall inside the fields and not
    // in the unused tail.
    const Bytes record{31, 7, 10, 4, 30, 15, 48, 1};
    struct Request {
        const char *pszName;
        u16 u16Type;
        Bytes whole;
    };
    const Request astRequests[] = {
        {"RTC period", IVRA_MSG_TIME_SET_VALUE, period},
        {"NTP settings", IVRA_MSG_TIME_SET_NTP, ntp},
        {"time", IVRA_MSG_TIME_SET, setTime},
        {"daylight saving", IVRA_MSG_TIME_B07, Bytes{1}},
        {"zone", IVRA_MSG_TIME_B09, zone},
        {"time record", IVRA_MSG_TIME_SET_RECORD, record},
    };
    for (const Request &r : astRequests) {
        // Each length from 0 up to one byte short of the whole is tried, which also cuts inside
        // multi-byte fields: 4 + 15 + 5 + 1 + 2 + 8 = 35 requests in all.
        for (size_t n = 0; n < r.whole.size(); ++n) {
            SCOPED_TRACE(std::string(r.pszName) + " cut at " + std::to_string(n));
            // After each refusal every kind of state is read back, so a handler that stores a
            // first field before noticing the missing rest is caught at the exact length named in
            // the trace.
            EXPECT_EQ(1, AskResult(r.u16Type, Head(r.whole, n)));
            EXPECT_EQ(fileBefore, CfgFileNow());
            EXPECT_EQ(ntpBefore, Ask(IVRA_MSG_TIME_GET_NTP));
            EXPECT_EQ(Bytes{0}, Ask(IVRA_MSG_TIME_B08));
            EXPECT_EQ((Bytes{72, 0, 80}), Ask(IVRA_MSG_TIME_GET_CFG));
            EXPECT_EQ(720u, m_pTime->GetRtcPeriod());
            EXPECT_NEAR(static_cast<double>(u32RtcBefore), RtcSeconds(), 3.0);
            EXPECT_NEAR(static_cast<double>(u32SystemBefore), SystemSeconds(), 3.0);
            EXPECT_EQ(8 * 3600, LocalOffsetNow());
            EXPECT_TRUE(Notices().empty());
        }
    }
    /* the requests without payload take none and answer whole */
    EXPECT_EQ(1, AskResult(IVRA_MSG_TIME_B02)) << "already registered";
    EXPECT_EQ(15u, Ask(IVRA_MSG_TIME_GET_NTP).size());
    EXPECT_EQ(fileBefore, CfgFileNow());
}

/* ---- minute tick ---- */

TEST_F(TimeMgrTest, TimeIsSavedEveryTenMinuteTicks)
{
    SetRtc(Utc(2030, 6, 1, 12, 0));
    StartAndDispatch();
    const u32 u32FileSaved = U32At(CfgFileNow(), 58);
    // The ticks are called directly from the test thread, so ten of them take no time on the
    // board's clocks. Nine must leave the saved time alone and the tenth writes it.
    for (int i = 0; i < 9; ++i) {
        m_pTime->MinuteTick();
    }
    EXPECT_EQ(u32FileSaved, U32At(CfgFileNow(), 58));
    m_pTime->MinuteTick();
    /* the software clock follows the RTC; the save writes it one minute on */
    EXPECT_NEAR(static_cast<double>(RtcSeconds() + 60), U32At(CfgFileNow(), 58), 3.0);
}

TEST_F(TimeMgrTest, ClockIsTakenFromTheRtcOncePerPeriodUnlessItJumped)
{
    SetRtc(Utc(2030, 6, 1, 12, 0));
    StartAndDispatch();
    Bytes period;
    // A period of one minute, so that a single tick with slightly more than 60 seconds passed is
    // enough to make the RTC reading due.
    PutU32(period, 1);
    ASSERT_EQ(0, AskResult(IVRA_MSG_TIME_SET_VALUE, period));
    m_pTime->MinuteTick();   /* the first tick sees a jump from nothing */

    /* the system time drifts from the RTC by an hour, moving on by 61 s: due */
    SetRtc(Utc(2030, 6, 1, 11, 0));
    u32 u32Drifted = SystemSeconds() + 61;
    SetSystemSeconds(u32Drifted);
    m_pTime->MinuteTick();
    EXPECT_NEAR(static_cast<double>(RtcSeconds()), SystemSeconds(), 2.0) << "taken from the RTC";

    /* moved by ten minutes: a jump restarts the period and keeps the new time */
    m_pTime->MinuteTick();
    u32 u32Moved = SystemSeconds() + 600;
    SetSystemSeconds(u32Moved);
    m_pTime->MinuteTick();
    // The RTC is still ten minutes behind at this point; had the tick synchronized, the clock
    // would be 600 seconds lower.
    EXPECT_NEAR(static_cast<double>(u32Moved), SystemSeconds(), 2.0);
}

TEST_F(TimeMgrTest, MinuteTimerRunsTheTickInTheSharedTask)
{
    SetRtc(Utc(2030, 6, 1, 12, 0));
    StartAndDispatch();
    const u32 u32Rtc = Utc(2031, 1, 1, 0, 0);
    // Changed after Start has read the RTC, so the software clock can reach 2031 only through a
    // tick that reads it again.
    SetRtc(u32Rtc);
    /* the tick reads the RTC into the software clock; its timer is a minute of board time */
    QTA_EventWrite(CMclManager::GetInstance()->GetTaskId(), IVRA_MCL_EVT_TIME_TIMER);
    auto near = [&] { return m_pTime->GetSoftClock() >= u32Rtc && m_pTime->GetSoftClock() <= u32Rtc + 3; };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The tick runs in another task, so its effect is polled for. The loop ends as soon as the
    // value appears, and after ten seconds at the latest if the event bit does not lead to a tick.
    while (!near() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(near()) << m_pTime->GetSoftClock();
}

}  // namespace
