/*
 * In-band file transfer over the real TLS link: sitectl on a fresh board,
 * the NMS driving it through openssl s_server with the scripted NMS's codec
 * (the set-up of tests/bin_nms_unit.h), the configuration file as the
 * owner. Bytes per second of board time of a 1 MiB download (file type 18,
 * each 1000-byte block asked by the unit and answered by the NMS), of an
 * 8 MiB file sent compressed (its CRC and decompression at the end
 * included), and of the unit's configuration fetched (file type 19); beside
 * the in-process figures of bench_bin_file_transfer. The link's pace is the
 * TLS port task's: it reads its socket on its 300 ms tick, so every block
 * that answers a request waits for that tick.
 *
 * The unit runs at time scale 100; the figures are given per second of the
 * unit's board time (host seconds times the scale) and of host time.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bin_nms_unit.h"
#include "devsim_nms.h"

namespace {

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

constexpr u16 kApp = 0x0B0A;
constexpr u32 kBig = 8u << 20;
constexpr unsigned kScale = 100;
constexpr int kLimitMs = 300000;

/* Half compressible, as the in-process benchmark's files. */
bintest::NmsBytes File(size_t uSize)
{
    bintest::NmsBytes b(uSize);
    u32 x = 7;
    for (size_t i = 0; i < uSize; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<u8>((i % 3 == 0) ? (x >> 24) : 'a' + (i % 17));
    }
    return b;
}

struct Link {
    std::unique_ptr<bintest::NmsUnit> pNms;
    bool bOk = false;
    Link()
    {
        if (!bintest::NmsUnit::EnterNetwork()) {
            return;
        }
        pNms.reset(new bintest::NmsUnit(kScale));
        bOk = pNms->Up();
    }
};
Link &Env()
{
    static Link s_link;
    return s_link;
}
/* The link up, or the benchmark skipped. */
bool LinkUp(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no unit on the TLS link (sitectl, openssl s_server)");
    }
    return Env().bOk;
}

void Download(benchmark::State &state, size_t uSize, u8 u8Compress)
{
    if (!LinkUp(state)) {
        return;
    }
    bintest::NmsUnit &nms = *Env().pNms;
    const bintest::NmsBytes plain = File(uSize);
    bintest::NmsBytes file = plain;
    if (u8Compress == 1) {
        /* the NMS's gzip file, made on the board with the gzip program */
        nms.Unit().WriteFile("/sim/nms/big", std::string(plain.begin(), plain.end()));
        zevtest::Child gzip({"/bin/gzip", "-c", nms.Unit().HostPath("/sim/nms/big")});
        const std::string gz = gzip.All(60000);
        file.assign(gz.begin(), gz.end());
    }
    u16 u16Sid = static_cast<u16>(0x1800 + 0x100 * u8Compress);
    double dSeconds = 0;
    u64 u64Bytes = 0;
    for (auto _ : state) {
        ++u16Sid;
        if (nms.Ask(0x0302).data != bintest::NmsBytes{0}) {
            state.SkipWithError("the download was not prepared");
            return;
        }
        const auto t0 = Clock::now();
        const bintest::NmsTransfer t = nms.InBandDownload(kApp, 18, u16Sid, u8Compress, {}, file, true, kLimitMs);
        dSeconds += SecondsSince(t0);
        if (!t.ok || t.u8EndCode != 0) {
            state.SkipWithError("the download did not end with code 0");
            return;
        }
        u64Bytes += file.size();
    }
    state.counters["board_bytes_per_s"] = static_cast<double>(u64Bytes) / (dSeconds * kScale);
    state.counters["host_bytes_per_s"] = static_cast<double>(u64Bytes) / dSeconds;
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void BM_InBandDownload1MiBOverTls(benchmark::State &state) { Download(state, 1u << 20, 0); }
BENCHMARK(BM_InBandDownload1MiBOverTls)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_InBandDownload8MiBCompressedOverTls(benchmark::State &state) { Download(state, kBig, 1); }
BENCHMARK(BM_InBandDownload8MiBCompressedOverTls)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InBandConfigUploadOverTls(benchmark::State &state)
{
    if (!LinkUp(state)) {
        return;
    }
    u16 u16Sid = 0x1900;
    double dSeconds = 0;
    u64 u64Bytes = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bintest::NmsTransfer t = Env().pNms->InBandUpload(kApp, 19, ++u16Sid, 0, {}, true, kLimitMs);
        dSeconds += SecondsSince(t0);
        if (!t.ok || t.u8EndCode != 0) {
            state.SkipWithError("the upload did not end with code 0");
            return;
        }
        u64Bytes += t.bytes.size();
    }
    state.counters["board_bytes_per_s"] = static_cast<double>(u64Bytes) / (dSeconds * kScale);
    state.counters["host_bytes_per_s"] = static_cast<double>(u64Bytes) / dSeconds;
    state.counters["file_bytes"] = static_cast<double>(u64Bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_InBandConfigUploadOverTls)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
