/*
 * History export benchmark: one kind-0 export (all six rows, English) of
 * record files at the product's capacities: four history-alarm rings of
 * 12500 records, the ten performance rings (1 240 to 120 000 records), the
 * operation log of 3000, a full active-alarm file, 36 battery tests and 36
 * detail logs of 600 samples; one rectifier names every record. Printed as
 * the seconds of host time one export takes and its rows per second, beside
 * the executor's pace of one command per second: an export longer than a
 * second holds the commands stored after it for that long.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench_board.h"
#include "board.h"
#include "csv_transfer.h"
#include "ivra_cfg.h"
#include "ivra_cmd_execute.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_web_product.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// Equipment type shared by the configuration group, the registered equipment and the operation-log
// records. They must agree, or the name look-ups of the export find nothing.
constexpr u16 kRect = 0x8002;
const char *const kNames[CFG_LANGUAGES] = {"Rectifier", "Rectifier", "Rectifier", "Rectifier", "Rectifier",
                                           "Rectifier", "Rectifier", "Rectifier", "Rectifier"};
const char *const kUnits[CFG_LANGUAGES] = {"V", "V", "V", "V", "V", "V", "V", "V", "V"};
// Signal 0x1001 is the one every performance record carries, and alarm 0x0101 below is the one in
// the alarm and operation-log records.
const CfgSampleItem kItems[] = {{0x1001, CFG_BITS(0, CFG_TYPE_FLOAT), 1, kNames, kNames, kUnits, nullptr, nullptr}};
const CfgAlarmItem kAlarms[] = {{0x0101, 1, 0, kNames, kNames, kNames, nullptr}};
// The group ties the names, the one sample item and the one alarm item to type kRect. Each 1 in
// front of an array is that array's length.
const CfgTypeRecord kGroup = {kRect, CFG_LANGUAGES, kNames, nullptr, 1, kItems, 0, nullptr, 0, nullptr, 1, kAlarms};
const EquipSigDesc kSigs[] = {{0x1001, SIG_KIND_SAMPLE, 8, 4, nullptr}};

// Smallest equipment that can be registered: its overrides do nothing and report 0. It is there so
// that the export finds equipment 3 as present when it looks up a name.
class CBenchRect : public CIvraEquipmentBase {
public:
    CBenchRect(const EquipInfo *pstInfo, u32 u32Handle) : CIvraEquipmentBase(pstInfo, u32Handle)
    {
        // A constructor cannot return the result, so it is kept in m_u16Init and the benchmark
        // checks it before it registers the object.
        m_u16Init = InitEquipData(kSigs, 1, 1, nullptr);
    }
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
    u16 m_u16Init = 0;
};

// Low byte first, the order in which U16At reads it back: 0x8002 becomes 02 80. The caller must
// keep at + 1 inside the buffer.
void Put16(std::vector<u8> &b, size_t at, u16 v)
{
    b[at] = static_cast<u8>(v);
    b[at + 1] = static_cast<u8>(v >> 8);
}
void Put32(std::vector<u8> &b, size_t at, u32 v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<u8>(v >> (8 * i));
    }
}
void Write(const std::string &path, const std::vector<u8> &b)
{
    FILE *p = BRD_FOpen(path.c_str(), "wb");
    if (p != nullptr) {
        fwrite(b.data(), 1, b.size(), p);
        fclose(p);
    }
}

/* Writes the record files; the number of records they hold. */
u32 WriteFullRings()
{
    u32 u32Records = 0;
    const float fVolt = 53.5f;
    u32 u32Volt = 0;
    // Copies the bits of the float unchanged, so 53.5 is stored as 0x42560000.
    memcpy(&u32Volt, &fVolt, 4);
    for (const char *pszLevel : {"critical", "major", "minor", "warning"}) {
        std::vector<u8> b(12 + 24 * 12500, 0);
        // The count is at byte 4 and the next write slot at byte 8. With 4321 there, the export
        // starts at slot 4320, goes down to 0 and wraps to 12499, so the wrap is part of the
        // measured work.
        Put32(b, 4, 12500);
        Put32(b, 8, 4321);
        for (u32 i = 0; i < 12500; ++i) {
            const size_t at = 12 + 24 * i;
            Put32(b, at, i);
            Put16(b, at + 4, 3);
            Put16(b, at + 6, 0x0101);
            Put32(b, at + 8, 1700000000 + i);
            // Each alarm ends 60 seconds after it starts. Bytes 16 to 23 stay 0, which the export
            // reads as severity 0, not confirmed and no stored number.
            Put32(b, at + 12, 1700000060 + i);
        }
        Write(std::string("/mnt/log/alarmg_") + pszLevel + ".ivra", b);
        u32Records += 12500;
    }
    // File name, period code stored in each record, and number of records. The ten capacities add
    // up to 319920.
    const struct {
        const char *pszName;
        u8 u8Period;
        u32 u32Cap;
    } kPerf[] = {
        {"1_minute", 0, 10000}, {"minute", 1, 120000}, {"15_minute", 3, 10000}, {"30_minute", 4, 10000},
        {"hour", 6, 99000},     {"day", 7, 24800},     {"week", 11, 12400},    {"month", 15, 2480},
        {"uncertain", 29, 30000}, {"year", 30, 1240},
    };
    for (const auto &p : kPerf) {
        std::vector<u8> b(8 + 16 * static_cast<size_t>(p.u32Cap), 0);
        // The count takes three bytes from byte 1 because 120000 does not fit 16 bits; it is
        // stored as C0 D4 01.
        b[1] = static_cast<u8>(p.u32Cap);
        b[2] = static_cast<u8>(p.u32Cap >> 8);
        b[3] = static_cast<u8>(p.u32Cap >> 16);
        // Low byte of the three-byte index at byte 4: the export starts at slot 7 and wraps once
        // to slot 0.
        b[4] = 7;
        for (u32 i = 0; i < p.u32Cap; ++i) {
            const size_t at = 8 + 16 * static_cast<size_t>(i);
            Put16(b, at, 3);
            Put16(b, at + 2, 0x1001);
            b[at + 4] = p.u8Period;
            Put32(b, at + 8, 1700000000 + i);
            Put32(b, at + 12, u32Volt);
        }
        Write(std::string("/mnt/log/perfmg_") + p.pszName + ".ivra", b);
        u32Records += p.u32Cap;
    }
    std::vector<u8> user(8 + 108 * 3000, 0);
    // The index at byte 6 stays 0, so the export wraps at once and begins with slot 2999.
    Put16(user, 4, 3000);
    for (u32 i = 0; i < 3000; ++i) {
        const size_t at = 8 + 108 * static_cast<size_t>(i);
        Put32(user, at, 1700000000 + i);
        memcpy(&user[at + 4], "admin", 5);
        // The parameter starts at byte 24. Kind 2 is followed by type, equipment and alarm id, and
        // the value byte at 31 is 1, so each row takes the full path through the name and text
        // look-ups.
        user[at + 24] = 2;
        Put16(user, at + 25, kRect);
        Put16(user, at + 27, 3);
        Put16(user, at + 29, 0x0101);
        user[at + 31] = 1;
        // Byte 104, straight after the 80 parameter bytes, holds the channel number.
        user[at + 104] = 2;
    }
    Write("/mnt/log/usrmg_user_c02_log.ivra", user);
    u32Records += 3000;
    // This file stores no count: the export derives it from the size, and (4008 - 8) / 20 gives
    // 200.
    std::vector<u8> active(8 + 20 * 200, 0);
    for (u32 i = 0; i < 200; ++i) {
        Put32(active, 8 + 20 * i, i);
        Put16(active, 8 + 20 * i + 4, 3);
        Put16(active, 8 + 20 * i + 6, 0x0101);
    }
    Write("/mnt/log/alarmg_active.ivra", active);
    u32Records += 200;
    BRD_MkdirAll("/mnt/log/batt_test", 0755);
    std::vector<u8> total(44 + 136 * 36, 0);
    Put32(total, 4, 36);
    for (u32 i = 0; i < 36; ++i) {
        // The export looks for order numbers from 1 upwards, so the records are numbered 1 to 36.
        // Type 1, result 0 and stop reason 2 all lie in the ranges that have texts; a record
        // outside them would be skipped.
        total[44 + 136 * i] = static_cast<u8>(i + 1);
        total[44 + 136 * i + 1] = 1;
        total[44 + 136 * i + 4] = 2;
    }
    Write("/mnt/log/batt_test/batt_test_total.log", total);
    u32Records += 36;
    for (u32 n = 1; n <= 36; ++n) {
        // 48 bytes of head and 600 samples of 44 bytes make 26448.
        std::vector<u8> d(26448, 0);
        Put32(d, 0, 600);
        // Marks all eight strings as present, so that each sample row carries the largest number
        // of columns.
        for (u32 s = 0; s < 8; ++s) {
            Put32(d, 16 + 4 * s, 1);
        }
        for (u32 i = 0; i < 600; ++i) {
            Put32(d, 48 + 44 * i, i + 1);
            Put32(d, 48 + 44 * i + 4, u32Volt);
        }
        Write("/mnt/log/batt_test/batt_test_bt" + std::to_string(n) + ".log", d);
        u32Records += 600;
    }
    // 50000 history alarms, 319920 performance records, 3000 operations, 200 active alarms, 36
    // tests and 21600 samples: 394756.
    return u32Records;
}

void BM_HistoryExportOfFullRings(benchmark::State &state)
{
    zevbench::BenchBoard board;
    u32 u32Handle = 0;
    // The checks run from left to right and stop at the first failure, so a later step runs only
    // after the earlier ones succeeded.
    if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        QTA_HandleInitialize("csv bench", &u32Handle) != 0) {
        state.SkipWithError("no board");
        return;
    }
    IvraGetCfgInstance()->RegisterItem(&kGroup);
    CIvraEquipManager *pManager = GetEquipManager();
    const EquipInfo stInfo = {3, kRect, 1, {}};
    // The manager is given the address of this local object, so DeleteEquip has to run before the
    // function returns.
    CBenchRect rect(&stInfo, u32Handle);
    if (pManager == nullptr || pManager->Init() != 0 || rect.m_u16Init != 0 || pManager->AddEquip(&rect) != 0) {
        state.SkipWithError("no equipment manager");
        return;
    }
    const CmdExecuteCfg stCfg = {16, 4096, &WebTextTableDesc};
    CmdExecute_Init(&stCfg);
    // The files are written once and outside the loop, so preparing them does not count as export
    // time.
    const u32 u32Records = WriteFullRings();
    double dSeconds = 0;
    for (auto _ : state) {
        const auto tpStart = std::chrono::steady_clock::now();
        if (CsvExport_Run(0, 0) != 0) {
            state.SkipWithError("export failed");
            // On this path dSeconds keeps its earlier value, 0 on the first pass, which is why the
            // rate below guards its division.
            break;
        }
        const auto tpEnd = std::chrono::steady_clock::now();
        dSeconds = std::chrono::duration<double>(tpEnd - tpStart).count();
        state.SetIterationTime(dSeconds);
    }
    state.counters["export_s"] = dSeconds;
    state.counters["records"] = u32Records;
    state.counters["records_per_s"] = (dSeconds > 0) ? u32Records / dSeconds : 0;
    state.counters["executor_pace_s"] = 1.0;
    pManager->DeleteEquip(&rect);
    CmdExecute_ResetForTest();
    pManager->ResetForTest();
}
// One pass is enough for a run this long. Manual time makes the result the span measured around
// CsvExport_Run alone.
BENCHMARK(BM_HistoryExportOfFullRings)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
