/*
 * YDN receiver benchmark: receipt and decoding of the longest frame (LENID
 * 4095), character by character as the port task takes them, beside the
 * time the same frame takes on the line at 9600 bit/s (10 bits a character).
 */
#include <benchmark/benchmark.h>

#include <string>

#include "port_ydn_codec.h"
#include "qta.h"

namespace {

std::string LongestFrame()
{
    std::string body = "200140423FFF";
    for (u32 i = 0; i < YDN_LENID_MAX; i++) {
        body += "0123456789ABCDEF"[i % 16];
    }
    u16 u16Chk = YdnChksum(body.data(), static_cast<u32>(body.size()));
    char acChk[5];
    snprintf(acChk, sizeof(acChk), "%04X", u16Chk);
    return "~" + body + acChk + "\r";
}

void BM_YdnReceiveLongestFrame(benchmark::State &state)
{
    static u32 s_u32Handle = [] {
        u32 u32H = 0;
        QTA_HandleInitialize("ydn bench", &u32H);
        return u32H;
    }();
    const std::string frame = LongestFrame();
    YdnRx stRx;
    YdnRxInit(&stRx, s_u32Handle);
    static u8 s_au8Info[YDN_LENID_MAX / 2 + 1];
    u32 u32Frames = 0;
    for (auto _ : state) {
        for (char c : frame) {
            if (YdnRxFeed(&stRx, static_cast<u8>(c)) == YDN_EV_FRAME) {
                u32Frames++;
            }
        }
        u16 u16N = 0;
        benchmark::DoNotOptimize(YdnRxInfo(&stRx, s_au8Info, sizeof(s_au8Info), &u16N));
    }
    YdnRxReset(&stRx);
    if (u32Frames != state.iterations()) {
        state.SkipWithError("a frame was not taken");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
    /* the baseline: the frame's own time on the line at 9600 bit/s */
    state.counters["line_ms_at_9600"] = frame.size() * 10 * 1000.0 / 9600;
    state.counters["frame_chars"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_YdnReceiveLongestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
