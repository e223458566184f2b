/*
 * Benchmark of the real-time monitor and the configuration service: 1000
 * defined subscriptions (50 equipment, 20 signals each) whose values all
 * change every second, as the plug-in's time per 100 ms tick (100 change
 * reports and the tick) and the report frames per batch period; and a
 * configuration upload over 80 equipment, from the session's start to the
 * finished file. And the alarm service: an alarm history of 12,500 records
 * uploaded in pages of 200, as the time the plug-in task is held per page
 * (its 100 ms pause between pages included) against its 100 ms tick; and
 * 1000 alarm reports, each of which stores the alarm sequence number in the
 * settings file (the flash wear of that number).
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench_board.h"
#include "bin_data_services.h"
#include "bin_services.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// Runs the binary plug-in's core inside one process and plays its neighbours by hand: the NMS on
// the TCP port, the user module, the equipment manager and the alarm manager. Env sets up the
// board and the module queues once, and Unit brings a core to the connected state. Each benchmark
// then feeds messages in with Deliver or Command and collects what the plug-in sent with Take. The
// order matters, because an answer has to carry the sequence number of the request it belongs to,
// so the request is taken from the queue first.
constexpr u16 kEquip = IVRA_MODULE_EQUIP_MANAGER;
constexpr u16 kPort = IVRA_MODULE_PORT_TCP_BIN;
constexpr u16 kAlarm = IVRA_MODULE_ALARM;
constexpr u16 kType = 0x8003;
// Three settings of the equipment type. Their ids 0x2001 to 0x2003 are the ones the configuration
// upload benchmark puts into its answers, so the two lists have to change together.
const CfgSettingItem kSets[] = {
    {0x2001, CFG_BITS(0x04, CFG_TYPE_U16), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x2002, CFG_BITS(0x04, CFG_TYPE_U32), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x2003, CFG_BITS(0x04, CFG_TYPE_S32), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const CfgTypeRecord kRecord = {kType, 1, nullptr, nullptr, 0, nullptr, 3, kSets};
// The dead-band of 0x1003 is a float given as its bit pattern, while the other two are plain
// integers. kTable counts these three rows, so a row added here needs its count of 3 raised too.
const BinRtDeadband kBands[] = {{kType, 0x1001, 1, 5}, {kType, 0x1002, 2, 7}, {kType, 0x1003, BinRtFloatBits(0.5f), 8}};
const BinRtDefRow kTable[] = {{0, 3, nullptr, kBands}};

// Owns the queues of the simulated modules but never reads them. What the plug-in sends therefore
// stays queued until the benchmark fetches it with Take.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

struct Bench {
    zevbench::BenchBoard board;
    bool bOk = false;
    Bench()
    {
        u32 u32Task = 0;
        // The steps are chained with &&, so the first failure leaves bOk false and the later steps
        // are not run. The benchmarks test bOk and skip themselves with an error instead of
        // measuring a half-built board.
        bOk = board.Ok() && IVRA_PrintInit(0x100000) == 0 && IVRA_MsgManagerInit() == 0 &&
              QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) == 0 &&
              IvraGetCfgInstance()->RegisterItem(&kRecord) == 0;
        IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
        // The modules the plug-in talks to must have a queue before a core starts, since Start
        // already looks for requests sent to the equipment manager and the user module.
        for (u16 u16Module : {kEquip, static_cast<u16>(IVRA_MODULE_USER), static_cast<u16>(IVRA_MODULE_TIME), kPort,
                              static_cast<u16>(IVRA_MODULE_PORT_BIN_ADP_MSP), kAlarm}) {
            bOk = bOk && IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 2048) == 0;
        }
    }
};
Bench &Env()
{
    // Built at the first call and shared by the benchmarks of the process, so the modules and the
    // configuration type are registered once.
    static Bench s_bench;
    return s_bench;
}

// Hands a message to the core by a direct call, so the plug-in's handling runs in the caller's
// thread and can be timed around this call. The message stays owned here and is freed after the
// dispatch. If none can be allocated, nothing is delivered and the caller is not told.
void Deliver(CBinFrame *pCore, u16 u16From, u16 u16Type, u16 u16Seq, const std::vector<u8> &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16From, u16Type, u16Seq, static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return;
    }
    if (!payload.empty()) {
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    }
    (void)pCore->DispatchMessage(pstMsg);
    IVRA_MsgFree(pstMsg);
}
void Command(CBinFrame *pCore, u16 u16Cmd, u16 u16Word, const std::vector<u8> &data)
{
    // The command code and the word go high byte first, followed by the data. The length in the
    // frame head and the CRC cover this body and not the five head bytes: a command without data
    // has a body of 4 bytes and a frame of 5 + 4 + 2 = 11.
    std::vector<u8> body = {static_cast<u8>(u16Cmd >> 8), static_cast<u8>(u16Cmd), static_cast<u8>(u16Word >> 8),
                            static_cast<u8>(u16Word)};
    body.insert(body.end(), data.begin(), data.end());
    std::vector<u8> f = {1, 1, static_cast<u8>(body.size() >> 8), static_cast<u8>(body.size()), 0};
    f.insert(f.end(), body.begin(), body.end());
    const u16 u16Crc = BinCrc16(body.data(), body.size());
    f.push_back(static_cast<u8>(u16Crc >> 8));
    f.push_back(static_cast<u8>(u16Crc));
    Deliver(pCore, kPort, IVRA_MSG_PORT_RECV, 0, f);
}
/* The messages waiting at a module: those of a type counted, their sequences kept, all freed. */
std::vector<u16> Take(u16 u16Module, u16 u16Type)
{
    std::vector<u16> seqs;
    MsgHead *pstMsg = nullptr;
    // A wait time of 0 ends the loop as soon as the queue is empty. Messages of other types are
    // freed as well, so one call empties the queue; callers pass 0xFFFF where they want just that
    // and ignore the result.
    while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        if (pstMsg->u16MsgType == u16Type) {
            seqs.push_back(pstMsg->u16Sequence);
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    return seqs;
}
void PutLe16(std::vector<u8> &b, u16 v)
{
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}

/* A core with the services started, logged in and connected, and n equipment of the type listed. */
struct Unit {
    CBinFrame core;
    CBinPortAgentTcp tcp;
    bool Start(u16 u16Equips, u16 u16SubMax)
    {
        // Value-initialised, so the fields not set below are zero. The definition count of 1
        // matches the single row of kTable.
        BinPluginStartCfg c{};
        c.u16SysEquipId = 1;
        c.u16TcpPortModule = kPort;
        c.u16MspAdpModule = IVRA_MODULE_PORT_BIN_ADP_MSP;
        c.u16FollowedSig = 0xFFFF;
        c.u16MaxSessions = 2;
        c.u16RtSubMax = u16SubMax;
        c.u16RtDefCount = 1;
        c.pRtDefTable = kTable;
        tcp.SetEnables(1, 0);
        (void)BinDeleteFile(BIN_RT_DEF_FILE);
        // The core is prepared and has its port agent before the services are attached to it. The
        // chain stops at the first step that does not return 0, and Start then reports false.
        if (core.Prepare(&c) != 0 || core.RegisterPortAgent(&tcp) != 0 || core.CheckCfgInfo() != 0 ||
            tcp.Start(&core) != 0 || BinFileTransfSessionInit(&core) != 0 || BinConfigServiceInit(&core) != 0 ||
            BinRealtimeMonitorInit(&core) != 0) {
            return false;
        }
        // The equipment list request is taken out now, but its answer is delivered after login and
        // connect. Its sequence number has to be kept until then, because later calls of Take on
        // this queue would free the request.
        const std::vector<u16> list = Take(kEquip, IVRA_MSG_EQ_REG_EQUIP_CHANGE);
        Deliver(&core, IVRA_MODULE_USER, IVRA_MSG_USR_GET_PSW_FORM, 0, {0, 0, 1});
        // Both variable fields carry a two-byte length in front, high byte first: 9 before the
        // nine characters and 32 before the 32 filler bytes inserted below. Changing either field
        // means changing its length too.
        std::vector<u8> login = {0, 1, 0, 9, 'v', 'x', 'r', 'd', 'k', 'o', 'h', 'r', 's', 0, 32};
        login.insert(login.end(), 32, 0x5A);
        Command(&core, BIN_CMD_LOGIN, 1, login);
        const std::vector<u16> seqs = Take(IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX);
        // The login is completed by the user module's answer, which repeats the sequence number of
        // the request just taken. Without a request the sequence is 0, and the final check of the
        // link state tells whether the start worked.
        Deliver(&core, IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX, seqs.empty() ? 0 : seqs.back(), {0, 0, 0});
        Command(&core, BIN_CMD_CONNECT, 20001, {});
        std::vector<u8> answer;
        // One type with its equipment: the total, the number of types, the type, its count and
        // then the ids. For 50 equipment the ids run from 0x0300 to 0x0331.
        PutLe16(answer, u16Equips);
        PutLe16(answer, 1);
        PutLe16(answer, kType);
        PutLe16(answer, u16Equips);
        for (u16 i = 0; i < u16Equips; ++i) {
            PutLe16(answer, static_cast<u16>(0x0300 + i));
        }
        Deliver(&core, kEquip, IVRA_MSG_EQ_REG_EQUIP_CHANGE, list.empty() ? 0 : list.back(), answer);
        (void)Take(kEquip, 0xFFFF);
        (void)Take(kPort, 0xFFFF);
        return core.LinkState() == BIN_LINK_CONNECTED;
    }
};

void BM_MonitorTickWith1000SignalsChangingEachSecond(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no board");
        return;
    }
    Unit unit;
    if (!unit.Start(50, 1000)) {
        state.SkipWithError("no unit");
        return;
    }
    /* 50 equipment x 20 signals, the first three of each with a dead-band, report mode 0 */
    for (u16 e = 0; e < 50; ++e) {
        // Equipment id high byte first, then 20 signals of four bytes each. For e = 49 this is
        // equipment 0x0331 with signals 0x1001 to 0x1014.
        std::vector<u8> data = {1, 0x03, static_cast<u8>(e), 20};
        for (u16 s = 0; s < 20; ++s) {
            data.insert(data.end(), {0x10, static_cast<u8>(1 + s), 0, 0});
        }
        Command(&unit.core, BIN_CMD_RT_SUBSCRIBE, static_cast<u16>(0x100 + e), data);
        // Each subscription makes the plug-in register the signals at the equipment manager, and
        // that request is answered with result 0 before the next subscription is sent.
        const std::vector<u16> seqs = Take(kEquip, IVRA_MSG_EQ_REG_EQUIP_SIG);
        Deliver(&unit.core, kEquip, IVRA_MSG_EQ_REG_EQUIP_SIG, seqs.empty() ? 0 : seqs.back(), {0, 0});
    }
    (void)Take(kPort, 0xFFFF);
    u32 u32Value = 0;
    u32 u32Ticks = 0;
    u64 u64Frames = 0;
    u16 u16Next = 0;   /* the next of the 1000 signals to change: 100 a tick */
    for (auto _ : state) {
        // At 100 changes a tick the index is back at the same signal after 10 ticks, which is one
        // second. Index 437 gives equipment 0x0300 + 21 = 0x0315 and signal 0x1001 + 17 = 0x1012.
        for (int i = 0; i < 100; ++i, u16Next = static_cast<u16>((u16Next + 1) % 1000)) {
            std::vector<u8> report;
            PutLe16(report, static_cast<u16>(0x0300 + u16Next / 20));
            PutLe16(report, 1);
            PutLe16(report, static_cast<u16>(0x1001 + u16Next % 20));
            PutLe16(report, 4);
            // The counter rises by 7 per report, so a signal's value is 7000 higher each time its
            // turn comes round again.
            u32Value += 7;
            for (int b = 0; b < 4; ++b) {
                report.push_back(static_cast<u8>(u32Value >> (8 * b)));
            }
            Deliver(&unit.core, kEquip, IVRA_MSG_EQ_SIG_REPORT, 0, report);
        }
        unit.core.OnTimer();
        ++u32Ticks;
        // The port queue has no reader, so it is emptied every 50 ticks with the clock stopped,
        // which keeps the draining and the keep-alive out of the measured time. The count takes in
        // the send messages found there, whatever command they carry.
        if (u32Ticks % 50 == 0) {
            state.PauseTiming();
            u64Frames += Take(kPort, IVRA_MSG_PORT_SEND).size();
            Command(&unit.core, BIN_CMD_KEEP_ALIVE, 1, {});
            state.ResumeTiming();
        }
    }
    u64Frames += Take(kPort, IVRA_MSG_PORT_SEND).size();
    // Scales the frames to 22 ticks: 100 frames in 220 ticks give 10 per period. The divisor falls
    // back to 1 so that a run without ticks does not divide by zero.
    state.counters["frames_per_batch_period"] = static_cast<double>(u64Frames) * 22.0 / (u32Ticks != 0 ? u32Ticks : 1);
    /* the time of one iteration is the plug-in's time per 100 ms tick */
}
BENCHMARK(BM_MonitorTickWith1000SignalsChangingEachSecond);

void BM_ConfigUploadOver80Equipment(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no board");
        return;
    }
    Unit unit;
    if (!unit.Start(80, 1000)) {
        state.SkipWithError("no unit");
        return;
    }
    CBinConfigService *pSvc = CBinConfigService::GetInstance();
    u16 u16Sid = 0;
    for (auto _ : state) {
        // A new session number for each iteration keeps one upload apart from the next.
        const FileTransfHead stHead = {BIN_CMD_FT_START_IN, 1, 0x0102, ++u16Sid, BIN_FILE_TYPE_CFG_UP, 0};
        u8 u8Direction = 0;
        (void)pSvc->OnFileStart(&stHead, &u8Direction);
        // The service asks for one equipment at a time and sends the next query after the answer
        // to the last, so a missing query ends the run. The return is needed because SkipWithError
        // does not leave the loop by itself.
        for (int i = 0; i < 80; ++i) {
            const std::vector<u16> seqs = Take(kEquip, IVRA_MSG_EQ_QUERY_SIG);
            if (seqs.empty()) {
                state.SkipWithError("no query");
                return;
            }
            std::vector<u8> answer;
            PutLe16(answer, 0);
            // The answers follow the order in which the service asks, last equipment first: 0x034F
            // for i = 0 down to 0x0300 for i = 79.
            PutLe16(answer, static_cast<u16>(0x0300 + 79 - i));
            PutLe16(answer, 3);
            for (u16 s = 0; s < 3; ++s) {
                PutLe16(answer, static_cast<u16>(0x2001 + s));
                PutLe16(answer, 4);
                answer.insert(answer.end(), {1, 2, 3, 4});
            }
            Deliver(&unit.core, kEquip, IVRA_MSG_EQ_QUERY_SIG, seqs.back(), answer);
        }
        // After the 80th answer the file must be finished within that same call. An upload still
        // pending here means the time would not cover a whole upload.
        if (pSvc->UploadPending()) {
            state.SkipWithError("upload not finished");
            return;
        }
        (void)pSvc->OnFileEnd(&stHead, 0);
    }
    state.counters["uploads_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConfigUploadOver80Equipment);

void PutLe32(std::vector<u8> &b, u32 v)
{
    PutLe16(b, static_cast<u16>(v));
    PutLe16(b, static_cast<u16>(v >> 16));
}

/* A unit with one equipment and the alarm service started; false (the benchmark skipped) when none. */
bool StartWithAlarms(benchmark::State &state, Unit *pUnit)
{
    // Evaluated from left to right, so the alarm service gets a core that is already started and
    // connected.
    if (!Env().bOk || !pUnit->Start(1, 1000) || BinAlarmServiceInit(&pUnit->core) != 0) {
        state.SkipWithError("no unit");
        return false;
    }
    return true;
}

void BM_AlarmHistoryOf12500RecordsInPagesOf200(benchmark::State &state)
{
    constexpr u32 kRecords = 12500;
    constexpr u32 kPage = 200;
    Unit unit;
    if (!StartWithAlarms(state, &unit)) {
        return;
    }
    /* the alarm manager's pages {more, count, next cursor, count x 24 bytes} */
    std::vector<std::vector<u8>> pages;
    // 12,500 records make 63 pages: 62 of 200 and a last one of 100, whose more flag is 0. A full
    // page is 7 + 200 x 24 = 4807 bytes.
    for (u32 u32At = 0; u32At < kRecords; u32At += kPage) {
        const u32 u32Count = (kRecords - u32At < kPage) ? kRecords - u32At : kPage;
        std::vector<u8> page = {static_cast<u8>((u32At + u32Count < kRecords) ? 1 : 0)};
        PutLe16(page, static_cast<u16>(u32Count));
        // The cursor is the serial number of the next page's first record: the first page holds 1
        // to 200 and names 201.
        PutLe32(page, 1 + u32At + u32Count);
        for (u32 i = 0; i < u32Count; ++i) {
            PutLe32(page, u32At + i + 1);
            PutLe16(page, 0x301);
            PutLe16(page, 0x4001);
            PutLe32(page, 1000 + i);
            PutLe32(page, 2000 + i);
            PutLe32(page, 7);
            PutLe16(page, 0x4000);
            PutLe16(page, 0);
        }
        pages.push_back(page);
    }
    // The same 14 bytes ParseTimeRange compares with to mean the whole history, so no time
    // conversion takes part in the measurement.
    static const u8 kWhole[14] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    CBinAlarmService *pSvc = CBinAlarmService::GetInstance();
    double dHoldSum = 0;
    double dHoldMax = 0;
    u32 u32Held = 0;
    u16 u16Sid = 0;
    for (auto _ : state) {
        const FileTransfHead stHead = {BIN_CMD_FT_START_IN, 1, 0x0102, ++u16Sid, BIN_FILE_TYPE_ALARM, 0};
        (void)pSvc->OnUploadStart(&stHead, sizeof(kWhole), kWhole);
        for (const std::vector<u8> &page : pages) {
            const std::vector<u16> seqs = Take(kAlarm, IVRA_MSG_ALM_QUERY2);
            // Exactly one request may be waiting: the first comes from OnUploadStart, each later
            // one from the handling of the page before. None or several would mean the paging went
            // wrong.
            if (seqs.size() != 1) {
                state.SkipWithError("no page asked");
                return;
            }
            // Measures the whole handling of a page, which is the append to the file, the pause
            // and the next request. The last page has no pause but rewrites the file head, so the
            // average lies a little below that of the other pages.
            const auto t0 = std::chrono::steady_clock::now();
            Deliver(&unit.core, kAlarm, IVRA_MSG_ALM_QUERY2, seqs.back(), page);
            const double dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            dHoldSum += dMs;
            dHoldMax = (dMs > dHoldMax) ? dMs : dHoldMax;
            ++u32Held;
        }
        // Slot 0 is the first free one, as one upload runs at a time. It has to be looked at
        // before OnUploadEnd, which frees it.
        if (pSvc->Slot(0) == nullptr || pSvc->Slot(0)->u32Records != kRecords) {
            state.SkipWithError("history not complete");
            return;
        }
        (void)pSvc->OnUploadEnd(&stHead, 0);
    }
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["held_per_page_ms"] = dHoldSum / (u32Held != 0 ? u32Held : 1);
    state.counters["held_max_ms"] = dHoldMax;
    state.counters["tick_ms"] = 100;
}
// One iteration already contains 62 pauses of 100 ms, about 6.2 s. Real time is used because the
// task sleeps in these pauses, and CPU time would not show them.
BENCHMARK(BM_AlarmHistoryOf12500RecordsInPagesOf200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SettingsWritesPer1000AlarmReports(benchmark::State &state)
{
    Unit unit;
    if (!StartWithAlarms(state, &unit)) {
        return;
    }
    CBinAlarmService *pSvc = CBinAlarmService::GetInstance();
    std::vector<u8> report;
    // A 24-byte report of a raised alarm: bit 0x1000 is clear in the flags 0x4000, so the service
    // takes 1000 as the start time and not 0xFFFFFFFF.
    PutLe32(report, 5);
    PutLe16(report, 0x301);
    PutLe16(report, 0x4001);
    PutLe32(report, 1000);
    PutLe32(report, 0xFFFFFFFF);
    PutLe32(report, 3);
    PutLe16(report, 0x4000);
    PutLe16(report, 0);
    u64 u64Stored = 0;
    for (auto _ : state) {
        u8 au8Before[4] = {};
        (void)unit.core.ReadCfgInfo(BIN_CFG_AT_ALARM_SEQ, 4, au8Before);
        for (int i = 0; i < 1000; ++i) {
            Deliver(&unit.core, kAlarm, IVRA_MSG_ALM_REPORT, 0, report);
            // Empties the port queue after every 100 reports, ten times per iteration, so that the
            // forwarded frames do not pile up there.
            if (i % 100 == 99) {
                (void)Take(kPort, 0xFFFF);
            }
        }
        u8 au8After[4] = {};
        (void)unit.core.ReadCfgInfo(BIN_CFG_AT_ALARM_SEQ, 4, au8After);
        u32 u32Before = 0;
        u32 u32After = 0;
        // The service stores the number low byte first and memcpy takes it in host order, so this
        // holds on a little-endian host. The writes are not counted one by one but derived from
        // how far the stored number moved, one step per report.
        memcpy(&u32Before, au8Before, 4);
        memcpy(&u32After, au8After, 4);
        u64Stored += u32After - u32Before;
    }
    /* each report writes its 4 bytes and flushes the settings file: the numbers the file went through */
    state.counters["settings_writes_per_1000_reports"] = static_cast<double>(u64Stored) / static_cast<double>(state.iterations());
    state.counters["settings_bytes_per_1000_reports"] = 4.0 * static_cast<double>(u64Stored) / static_cast<double>(state.iterations());
    state.counters["seq"] = static_cast<double>(pSvc->AlarmSeq());
}
BENCHMARK(BM_SettingsWritesPer1000AlarmReports)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs the four benchmarks registered above, and therefore stands outside the
// unnamed namespace.
BENCHMARK_MAIN();
