/*
 * A 1 MiB package received from the north master/slave master, in one
 * process: module 5's reception fed the master's frames as port 10 delivers
 * them (frames of 128 bytes, window 4, then the end), its answers taken.
 * Beside the unit's CPU time stands the line's own time for the same
 * transfer at 9600 bit/s and 11 bits a character (the ninth bit): each
 * frame of the master its address, the slave's echo, its length, command,
 * data and sum, and the slave's ACK; each answer a poll, the answer frame
 * and the master's ACK. The unit keeps up when its share of the line's time
 * is far below 1.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_board.h"
#include "board.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "msg_manager.h"
#include "north_ms_update.h"
#include "qta.h"

namespace {

constexpr u16 kPort = IVRA_MODULE_PORT_MSP1;
constexpr size_t kPackage = 1024 * 1024;
constexpr u16 kFrame = 128;
constexpr u8 kWindow = 4;
constexpr double kLineBitsPerSecond = 9600.0;
constexpr double kBitsPerChar = 11.0;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

std::string Be16(unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }

struct Rig {
    zevbench::BenchBoard board;
    CSysMaintainManager *pMaintain = nullptr;
    std::string content;
    bool bOk = false;

    Rig()
    {
        (void)IVRA_PrintInit(0x300000);
        (void)IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);   /* no trace of every frame on the console */
        u32 u32Task = 0;
        if (!board.Ok() || IVRA_MsgManagerInit() != 0 || BRD_MkdirAll("/tmp/update", 0700) != 0 ||
            QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(kPort, u32Task, 0x1, 64) != 0) {
            return;
        }
        pMaintain = SysMaintain_GetManager();
        if (pMaintain == nullptr || NorthMsUpdate_Init(kPort) != 0) {
            return;
        }
        Drain();
        content.resize(kPackage);
        for (size_t i = 0; i < kPackage; ++i) {
            content[i] = static_cast<char>(i * 31u + (i >> 9));
        }
        bOk = true;
    }
    /* The answers waiting at port 10. */
    unsigned Drain()
    {
        unsigned uCount = 0;
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(kPort, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            ++uCount;
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
        return uCount;
    }
    /* One frame of the master: {key 2; status 0; address 3; L; command; value; data}. */
    void Put(u16 u16Command, const std::string &data)
    {
        const std::string payload = std::string{2, 0, 0, 3} + Be16(4u + data.size()) + Be16(u16Command) + "\xFF\xFF" + data;
        MsgHead *pstMsg = IVRA_MsgAlloc(kPort, IVRA_MSG_PORT_RECV, 0, static_cast<u16>(payload.size()));
        if (pstMsg == nullptr) {
            return;
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        (void)pMaintain->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    /* A whole transfer; the answers it had, or 0 when the file is not the content. */
    unsigned Transfer(double *pdLineChars)
    {
        const u16 u16Frames = static_cast<u16>((content.size() + kFrame - 1) / kFrame);
        double dChars = 0;
        auto masterFrame = [&](size_t uData) { dChars += 1 + 1 + (2 + 4 + uData + 1) + 1; };
        auto answerFrame = [&](size_t uL) { dChars += 1 + (1 + 2 + uL + 1) + 1; };
        Put(NORTH_MS_FILE_CMD | 0xF0, std::string{'\xFF', 0x21} + Be16(u16Frames) + Be16(kFrame) +
                                          static_cast<char>(kWindow) + '\xFF');
        masterFrame(8);
        unsigned uAnswers = Drain();
        answerFrame(5);
        for (u16 n = 0; n < u16Frames; ++n) {
            const std::string data = Be16(n) + "\xFF\xFF" + content.substr(size_t(n) * kFrame, kFrame);
            Put(NORTH_MS_FILE_CMD | 0xF1, data);
            masterFrame(data.size());
            const unsigned uNow = Drain();
            uAnswers += uNow;
            if (uNow != 0) {
                answerFrame(7);
            }
        }
        Put(NORTH_MS_FILE_CMD | 0xF2, "\xFF\xFF");
        masterFrame(2);
        uAnswers += Drain();
        answerFrame(5);
        *pdLineChars = dChars;
        return FileIsContent() ? uAnswers : 0;
    }
    bool FileIsContent()
    {
        FILE *pFile = BRD_FOpen(NORTH_MS_PACKAGE, "rb");
        if (pFile == nullptr) {
            return false;
        }
        std::string got(content.size() + 1, '\0');
        const size_t uGot = fread(&got[0], 1, got.size(), pFile);
        fclose(pFile);
        return uGot == content.size() && memcmp(got.data(), content.data(), uGot) == 0;
    }
};

void BM_NorthMsReceive1MiB(benchmark::State &state)
{
    static Rig s_rig;
    if (!s_rig.bOk) {
        state.SkipWithError("no rig");
        return;
    }
    double dChars = 0;
    unsigned uAnswers = 0;
    for (auto _ : state) {
        uAnswers = s_rig.Transfer(&dChars);
        if (uAnswers == 0) {
            state.SkipWithError("the file is not what was sent");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPackage));
    const double dLineSeconds = dChars * kBitsPerChar / kLineBitsPerSecond;
    state.counters["answers"] = uAnswers;
    state.counters["line_seconds"] = dLineSeconds;
    state.counters["line_limit_file_bytes_per_second"] = kPackage / dLineSeconds;
    /* the unit's CPU time of a transfer over the line's time of it */
    state.counters["unit_share_of_line_time"] =
        benchmark::Counter(dLineSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NorthMsReceive1MiB)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
