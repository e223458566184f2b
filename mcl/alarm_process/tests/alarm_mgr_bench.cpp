/*
 * Alarm manager benchmarks, each figure beside the 100 ms tick of the alarm
 * filter that the work shares "EQMTASK" with (tick_share = median / 100 ms):
 * - a start report with delay 0 through filter, restrain relations and active
 *   list (its file slot) to 0x308 at ten subscribers;
 * - a 0x303 page of 10 in mode 0, and a mode-3 position query, over four full
 *   level files of 12500 records each.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "alarm_manager.h"
#include "alarm_records.h"
#include "bench_board.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using Clock = std::chrono::steady_clock;
// The subscriber modules are 30 to 39. The asking module 24 lies outside that range, so the drain
// task below does not touch its queue.
constexpr u16 kFirstSubscriber = 30;
constexpr u16 kSubscribers = 10;
constexpr u16 kAsker = 24;
constexpr u32 kCapacity = 12500;
constexpr double kTickUs = 100000.0;

// Stands in for ten subscribers with one task. A single event read may cover several messages, so
// each queue is received from until the call returns non-zero, and each message taken is freed
// here.
void DrainTask(u32, u32, u32, u32)
{
    for (;;) {
        u32 u32Events = 0;
        QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events);
        for (u16 i = 0; i < kSubscribers; ++i) {
            MsgHead *pstMsg = nullptr;
            while (IVRA_MsgRecv(static_cast<u16>(kFirstSubscriber + i), &pstMsg, 0) == 0) {
                IVRA_MsgFree(pstMsg);
            }
        }
    }
}

// Gives module 24 a task to be registered with. The task only sleeps, because Query() receives the
// answers on the benchmark thread.
void AskerTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

// Returns null when the allocation fails. With length 0 nothing is copied, so the payload pointer
// may be null, as the registration requests pass it. The caller frees the message after ProcMsg().
MsgHead *Request(u16 u16Src, u16 u16Type, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 1, u16Len);
    if (pstMsg != nullptr && u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    return pstMsg;
}

class Unit {
public:
    Unit()
    {
        // The && chain stops at the first failure, and m_bOk then keeps the later steps from
        // running. The message manager has to be up before the modules are registered further
        // down.
        m_bOk = m_board.Ok() && IVRA_PrintInit(0x300000) == 0 && IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE) == 0 &&
                IVRA_MsgManagerInit() == 0;
        u32 u32Task = 0;
        m_bOk = m_bOk && QTA_TaskCreate("BENCH_SUBS", &u32Task, DrainTask, 20, 0, 0, nullptr) == 0;
        for (u16 i = 0; m_bOk && i < kSubscribers; ++i) {
            m_bOk = IVRA_MsgModuleReg(static_cast<u16>(kFirstSubscriber + i), u32Task, 0x1, 4096) == 0;
        }
        // u32Task is used again for the second task. The ten registrations above have already been
        // given the first id, so overwriting it does no harm.
        m_bOk = m_bOk && QTA_TaskCreate("BENCH_ASK", &u32Task, AskerTask, 20, 0, 0, nullptr) == 0 &&
                IVRA_MsgModuleReg(kAsker, u32Task, 0x1, 64) == 0;
    }
    // The body runs before m_board is destroyed, so the active list singleton is reset while the
    // board still exists.
    ~Unit() { CAlarmActiveList::GetInstance()->Reset(); }
    bool Ok() const { return m_bOk; }
    /* Four full level files: end times fall from the newest record backwards, across the wrap. */
    bool PlantFullStore()
    {
        for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
            std::vector<u8> image(ALARM_HISTORY_HEADER_LEN + ALARM_HISTORY_RECORD_LEN * kCapacity);
            u8 *p = image.data();
            // Each level starts its ring elsewhere: 4321, 8642, 463 and 4784 for levels 0 to 3.
            const u32 u32Next = 4321 * (u32Level + 1) % kCapacity;
            IVRA_PutU32LE(1, &p);
            IVRA_PutU32LE(kCapacity, &p);
            IVRA_PutU32LE(u32Next, &p);
            for (u32 u32Age = 0; u32Age < kCapacity; ++u32Age) {
                // Age 0 is the slot just before u32Next. Adding kCapacity first keeps the unsigned
                // subtraction from wrapping. For level 0, age 0 gives slot 4320, age 4320 gives
                // slot 0 and age 4321 gives slot 12499.
                const u32 u32Slot = (u32Next + kCapacity - 1 - u32Age) % kCapacity;
                HistoryAlarmRecord r = {};
                // Serials are unique over the four files: level 0 has 1 to 12500, level 1 starts
                // at 12501 and level 3 ends at 50000.
                r.u32Serial = 1 + u32Level * kCapacity + u32Age;
                r.u16EquipId = static_cast<u16>(0x1000 + (u32Age % 7));
                r.u16AlarmId = 0x10;
                // Neighbours in one level are 60 apart and the levels are shifted by 17. The
                // largest shift, 51, is below 60, so the levels interleave and no two records
                // share an end time.
                r.u32End = 2000000000u - u32Age * 60 - u32Level * 17;
                r.u32Start = r.u32End - 30;
                r.u8Flags = static_cast<u8>(ALARM_HIST_ENDED | u32Level);
                AlarmPackHistory(r, image.data() + ALARM_HISTORY_HEADER_LEN + ALARM_HISTORY_RECORD_LEN * u32Slot);
            }
            FILE *pFile = BRD_FOpen(AlarmHistoryFile(u32Level), "wb");
            if (pFile == nullptr) {
                return false;
            }
            // The result is kept so that the file is closed on a short write too.
            const bool bWritten = fwrite(image.data(), 1, image.size(), pFile) == image.size();
            fclose(pFile);
            if (!bWritten) {
                return false;
            }
        }
        return true;
    }

private:
    zevbench::BenchBoard m_board;
    bool m_bOk = false;
};

Unit &TheUnit()
{
    // Built on the first call and kept until exit, so the tasks and modules are created once
    // although the library may run each benchmark function several times.
    static Unit s_unit;
    return s_unit;
}

// Sorts the caller's samples in place. The median is the upper of the two middle values when the
// count is even, and 200 samples give index 198 for p99. A median of 250 us yields a tick_share of
// 0.0025.
void Report(benchmark::State &state, std::vector<double> &us)
{
    if (us.empty()) {
        return;
    }
    std::sort(us.begin(), us.end());
    const double dMedian = us[us.size() / 2];
    state.counters["median_us"] = dMedian;
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["tick_share"] = dMedian / kTickUs;
}

double ElapsedUs(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

void BM_StartReportToTenSubscribers(benchmark::State &state)
{
    if (!TheUnit().Ok()) {
        state.SkipWithError("no board");
        return;
    }
    CAlarmManager mgr;
    if (mgr.Init(kCapacity, kCapacity, kCapacity, kCapacity, 1) != 0) {
        state.SkipWithError("no alarm manager");
        return;
    }
    for (u16 i = 0; i < kSubscribers; ++i) {
        MsgHead *pstMsg = Request(static_cast<u16>(kFirstSubscriber + i), IVRA_MSG_ALM_REG_REPORT, nullptr, 0);
        (void)mgr.ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    /* a few relations of other alarms, as the models register them */
    for (u16 i = 0; i < 32; ++i) {
        // The relations pair alarms 0 to 31 with 100 to 131 of equipment 0x2000. The measured
        // alarms belong to 0x1002, so they are in none of these pairs.
        const EquipAlarmId stA = {0x2000, static_cast<u16>(i), 0};
        const EquipAlarmId stB = {0x2000, static_cast<u16>(i + 100), 0};
        (void)mgr.AddRestrain(&stA, &stB);
    }
    std::vector<double> us;
    u16 u16Alarm = 0;
    for (auto _ : state) {
        // A new alarm id per pass makes each report a first start, not a repeat of an active
        // alarm.
        ++u16Alarm;
        AlarmReport stReport = {0x1002, u16Alarm, 1000, 1, 1, 0, 0};
        const Clock::time_point t0 = Clock::now();
        const u16 u16Ret = mgr.ReportToFilter(&stReport, 0);
        us.push_back(ElapsedUs(t0));
        state.PauseTiming();
        // Ends the same alarm outside the measured span, so alarms do not pile up in the active
        // list from pass to pass.
        stReport.u8Flags |= ALARM_REPORT_END;
        (void)mgr.ReportToFilter(&stReport, 0);
        state.ResumeTiming();
        if (u16Ret != 0) {
            state.SkipWithError("report refused");
            break;
        }
    }
    Report(state, us);
    CAlarmActiveList::GetInstance()->Reset();
}

void Query(benchmark::State &state, u8 u8Mode, u32 u32Cursor)
{
    // The files are planted before Init(), so the manager starts on a full store. This happens on
    // each call of the benchmark function, outside the timed loop.
    if (!TheUnit().Ok() || !TheUnit().PlantFullStore()) {
        state.SkipWithError("no board");
        return;
    }
    CAlarmManager mgr;
    if (mgr.Init(kCapacity, kCapacity, kCapacity, kCapacity, 1) != 0) {
        state.SkipWithError("no alarm manager");
        return;
    }
    // The request is 4 + 4 + 2 + 1 bytes: a zero, the cursor, the page size 10 and the mode. The
    // put helpers advance p, which leaves it on the last byte for the mode.
    u8 au8[11];
    u8 *p = au8;
    IVRA_PutU32LE(0, &p);
    IVRA_PutU32LE(u32Cursor, &p);
    IVRA_PutU16LE(10, &p);
    *p = u8Mode;
    std::vector<double> us;
    for (auto _ : state) {
        MsgHead *pstMsg = Request(kAsker, IVRA_MSG_ALM_QUERY, au8, sizeof(au8));
        const Clock::time_point t0 = Clock::now();
        (void)mgr.ProcMsg(pstMsg);
        us.push_back(ElapsedUs(t0));
        IVRA_MsgFree(pstMsg);
        MsgHead *pstAnswer = nullptr;
        // A full page is 7 + 24 * 10 = 247 bytes. Anything shorter stops the run, so no figure is
        // reported as good for a partly filled page.
        if (IVRA_MsgRecv(kAsker, &pstAnswer, 0) != 0 || pstAnswer->u16PayloadLen != 7u + 24u * 10u) {
            state.SkipWithError("no full page");
            IVRA_MsgFree(pstAnswer);
            break;
        }
        IVRA_MsgFree(pstAnswer);
    }
    Report(state, us);
    CAlarmActiveList::GetInstance()->Reset();
}

void BM_Query0x303Mode0PageOf10(benchmark::State &state) { Query(state, 0, 0xFFFFFFFFu); }
void BM_Query0x303Mode3Position(benchmark::State &state) { Query(state, 3, 30000); }

// The unit chosen here affects the library's own time columns; the counters set in Report() stay
// in microseconds.
BENCHMARK(BM_StartReportToTenSubscribers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Query0x303Mode0PageOf10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Query0x303Mode3Position)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
