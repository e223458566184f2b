/*
 * File-transfer benchmark: an in-band upload and download, frame by frame
 * through the core as a port hands the NMS's frames over, in bytes per
 * second; an out-band download from vsftpd on loopback in the bench's own
 * network namespace, beside lftp fetching the same file from the same
 * server in the same run; and the longest plug-in tick while the out-band
 * data flows, while an 8 MiB compressed upload is compressed and while the
 * end of an 8 MiB compressed download takes its CRC and decompresses, each
 * set against the 100 ms tick.
 */
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_board.h"
#include "bin_bench_bank.h"
#include "bin_file_transfer.h"
#include "board.h"
#include "child_process.h"
#include "ivra_bin_plugin.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "net_namespace.h"
#include "qta.h"
#include "source_tree.h"

namespace {

// Reported as a counter beside the measured times, so that a reader can compare them; no benchmark
// fails for going over it.
constexpr double kTickMs = 100;
// Serves both directions: frames for the core are allocated for this module, and what the core
// posts back is read from this module's queue.
constexpr u16 kPort = IVRA_MODULE_PORT_TCP_BIN;
constexpr u8 kFileType = 90;   /* a type no service of the plug-in owns */
constexpr u16 kFtpPort = 31431;
// 8 MiB, 8388608 bytes. Cfg also passes it as the in-band size limit, so the big test file is
// exactly as large as that limit and raising one raises the other.
constexpr u32 kBig = 8u << 20;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Exists to supply a task id under which the modules can be registered. It takes no messages: the
// benchmarks empty the queues themselves with a wait of 0, so nothing competes with them for an
// answer.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

/* The owner of file type 90 (one no service owns): a fixed direction, path and compression. */
class Owner : public IFileTransfUser {
public:
    // The direction goes back through the out parameter and the path through the session manager,
    // so both members must be set before the start command of a session is sent.
    u16 OnStart(const FileTransfHead *pstHead, u16, const u8 *, u8 *pu8Direction, u32 *) override
    {
        *pu8Direction = u8Direction;
        (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(pstHead, 0, pszPath);
        return 0;
    }
    u16 OnEnd(const FileTransfHead *, u8 u8Code) override
    {
        u8Ended = u8Code;
        return 0;
    }
    // 0 makes the unit the sender of the file (upload), 1 the receiver (download).
    u8 u8Direction = 0;
    // Borrowed, not copied here: whatever it points to must outlive the session. The benchmarks
    // assign string literals.
    const char *pszPath = "/home/bench_file";
    u8 u8Ended = 0xFF;
};

// The environment that the benchmarks of this process share: the board, the log, the bank and the
// idle task. Cores are not part of it; each benchmark builds its own Unit on top.
struct Bench {
    zevbench::BenchBoard board;
    u32 u32Task = 0;
    bool bOk = false;
    bool bNet = false;
    Bench()
    {
        // The chain stops at the first failure, so the later steps never run on a board that did
        // not come up.
        bOk = board.Ok() && IVRA_PrintInit(0x100000) == 0 && zevbench::InstallFactoryBank() &&
              QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) == 0;
        IVRA_LogControl(IVRA_MODULE_BIN, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
        std::string why;
        // Kept apart from bOk: without a network of its own the process can still run the in-band
        // benchmarks, and just the out-band one is skipped.
        bNet = zevtest::EnterOwnNetwork(&why);
    }
};
Bench &Env()
{
    // Built on the first call and then kept, so set-up happens once whichever benchmark runs
    // first.
    static Bench s_bench;
    return s_bench;
}

BinPluginStartCfg Cfg()
{
    BinPluginStartCfg c{};
    c.u16SysEquipId = 1;
    c.u16TcpPortModule = kPort;
    c.u16MspAdpModule = IVRA_MODULE_PORT_BIN_ADP_MSP;
    c.u16FollowedSig = 0xFFFF;
    c.u16MaxSessions = 5;
    c.u32MaxInBandSize = kBig;
    return c;
}

// Hands one message to the core synchronously. The message stays owned here: it is allocated,
// dispatched and freed in this call. Its length is cast to 16 bits, so a payload must stay below
// 65536 bytes; a 1000-byte file block makes a payload of 1017.
void Deliver(CBinFrame *pCore, u16 u16Type, u16 u16Seq, const std::vector<u8> &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kPort, u16Type, u16Seq, static_cast<u16>(payload.size()));
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    (void)pCore->DispatchMessage(pstMsg);
    IVRA_MsgFree(pstMsg);
}

// Wraps a command as the port would deliver it: five leading bytes, then the body of command, word
// and data, then the CRC. The length in bytes 2 and 3 counts the body alone, high byte first. A
// 1000-byte block has 1006 bytes of data and so a body of 1010, written as 0x03 0xF2.
void Command(CBinFrame *pCore, u16 u16Cmd, u16 u16Word, const std::vector<u8> &data)
{
    std::vector<u8> body = {static_cast<u8>(u16Cmd >> 8), static_cast<u8>(u16Cmd), static_cast<u8>(u16Word >> 8),
                            static_cast<u8>(u16Word)};
    body.insert(body.end(), data.begin(), data.end());
    std::vector<u8> f = {1, 1, static_cast<u8>(body.size() >> 8), static_cast<u8>(body.size()), 0};
    f.insert(f.end(), body.begin(), body.end());
    // The CRC covers the body but not the five bytes before it, and goes out high byte first.
    const u16 u16Crc = BinCrc16(body.data(), body.size());
    f.push_back(static_cast<u8>(u16Crc >> 8));
    f.push_back(static_cast<u8>(u16Crc));
    Deliver(pCore, IVRA_MSG_PORT_RECV, 0, f);
}

/* The unit's frames at the port: {command, word, data}. */
struct Sent {
    u16 u16Cmd;
    // On a data request this is the word that the answering data block has to carry back.
    u16 u16Word;
    std::vector<u8> data;
};
// Empties the port's queue without waiting and returns the frames in the order they were posted.
// Messages of other types, or too short for a frame, are freed and dropped. Calling it and
// ignoring the result is how the benchmarks clear old frames before the next step.
std::vector<Sent> TakeSent()
{
    std::vector<Sent> out;
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(kPort, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        const u8 *p = IVRA_MsgPayload(pstMsg);
        // In this direction the body starts at byte 4, not 5 as in Command. Ten bytes is the
        // shortest frame accepted: 4 leading, 4 of command and word, 2 of CRC, which leaves the
        // data empty.
        if (pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && pstMsg->u16PayloadLen >= 10) {
            out.push_back({static_cast<u16>((p[4] << 8) | p[5]), static_cast<u16>((p[6] << 8) | p[7]),
                           std::vector<u8>(p + 8, p + pstMsg->u16PayloadLen - 2)});
        }
        IVRA_MsgFree(pstMsg);
        // Cleared so that the loop condition judges the next receive and never a message already
        // freed.
        pstMsg = nullptr;
    }
    return out;
}

/* A started core, logged in and connected on the TLS port. */
struct Unit {
    CBinFrame core;
    CBinPortAgentTcp tcp;
    Owner owner;
    bool bOk = false;
    Unit()
    {
        /* a fresh message manager for each core: its task module is registered anew */
        bool bMsg = IVRA_MsgManagerInit() == 0;
        for (u16 u16Module : {static_cast<u16>(IVRA_MODULE_EQUIP_MANAGER), static_cast<u16>(IVRA_MODULE_USER),
                              static_cast<u16>(IVRA_MODULE_TIME), kPort, static_cast<u16>(IVRA_MODULE_PORT_BIN_ADP_MSP),
                              static_cast<u16>(IVRA_MODULE_ALARM), static_cast<u16>(IVRA_MODULE_PERFORMANCE)}) {
            bMsg = bMsg && IVRA_MsgModuleReg(u16Module, Env().u32Task, 0x1, 256) == 0;
        }
        const BinPluginStartCfg cfg = Cfg();
        tcp.SetEnables(1, 0);
        // The order matters: prepare, register the port agent, then start. If either of the first
        // two fails, the start is not attempted and the value 1 marks the failure.
        const u16 u16Start = (core.Prepare(&cfg) == 0 && core.RegisterPortAgent(&tcp) == 0)
                                 ? core.BinStart(Env().u32Task, false)
                                 : 1;
        bOk = bMsg && u16Start == 0 && CFileTransfSessionMgr::GetInstance()->RegisterUser(kFileType, &owner) == 0;

        Deliver(&core, IVRA_MSG_USR_GET_PSW_FORM, 0, {0, 0, 1});
        // After the leading 0, 1 come the name's length 9 and its nine letters, then the length
        // 32, matched by the 32 filler bytes appended below.
        std::vector<u8> login = {0, 1, 0, 9, 'v', 'x', 'r', 'd', 'k', 'o', 'h', 'r', 's', 0, 32};
        login.insert(login.end(), 32, 0x5A);
        Command(&core, BIN_CMD_LOGIN, 1, login);
        MsgHead *pstMsg = nullptr;
        u16 u16Seq = 0;
        // The benchmark plays the user module here. It takes the core's login query from that
        // module's queue for its sequence number; if several messages wait, the last one counts.
        while (IVRA_MsgRecv(IVRA_MODULE_USER, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            u16Seq = pstMsg->u16Sequence;
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
        // The answer has to repeat the query's sequence number, because the core matches answers
        // to waiting requests by it. Its three zero bytes let the login through, which the connect
        // command below depends on.
        MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX, u16Seq, 3);
        memset(IVRA_MsgPayload(pstAnswer), 0, 3);
        (void)core.DispatchMessage(pstAnswer);
        IVRA_MsgFree(pstAnswer);
        Command(&core, BIN_CMD_CONNECT, 2, {});
        (void)TakeSent();
        // Checks the whole exchange at once: if the login or the connect had not been accepted,
        // the link would not be in this state and the benchmarks would skip.
        bOk = bOk && core.LinkState() == BIN_LINK_CONNECTED;
    }
    // The session manager is a singleton that outlives this unit. The sessions are deleted in the
    // destructor's body, while owner, tcp and core still exist, since members are destroyed after
    // it.
    ~Unit() { CFileTransfSessionMgr::GetInstance()->DeleteAll(); }
};

// The data of an in-band start. The session id goes high byte first: 0x0401 becomes 0x04, 0x01.
std::vector<u8> StartIn(u16 u16Sid, u8 u8Compress)
{
    return {0x01, 0x02, kFileType, u8Compress, static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0, 0};
}

// Writes the same bytes on each run, as the generator starts from a fixed seed, so that runs can
// be compared. The path is one of the board, resolved by BRD_FOpen.
void WriteFile(const char *pszPath, size_t uSize)
{
    std::string s(uSize, '\0');
    u32 x = 7;
    for (size_t i = 0; i < uSize; ++i) {
        x = x * 1103515245u + 12345u;
        // Every third byte is the generator's top byte, the others follow a 17-letter cycle: index
        // 1 gives 'b', index 20 gives 'd' (20 % 17 = 3).
        s[i] = static_cast<char>((i % 3 == 0) ? (x >> 24) : 'a' + (i % 17));   /* half compressible */
    }
    FILE *pFile = BRD_FOpen(pszPath, "wb");
    fwrite(s.data(), 1, s.size(), pFile);
    fclose(pFile);
}

/* An in-band upload of 1 MiB: the NMS's requests of 1000 bytes, each answered with a block. */
void BM_InBandUpload(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no board");
        return;
    }
    Unit unit;
    if (!unit.bOk) {
        state.SkipWithError("no unit");
        return;
    }
    // Must be the owner's default path, as this benchmark does not set pszPath. Writing it before
    // the loop keeps it out of the measured time.
    WriteFile("/home/bench_file", 1u << 20);
    unit.owner.u8Direction = 0;
    u16 u16Sid = 0;
    u64 u64Bytes = 0;
    for (auto _ : state) {
        ++u16Sid;
        Command(&unit.core, BIN_CMD_FT_START_IN, 1, StartIn(u16Sid, 0));
        (void)TakeSent();
        u32 u32Offset = 0;
        // Reads until the unit has no more to give: a missing answer, one too short or one of
        // length 0 ends the loop. At 1000 bytes a request, 1 MiB takes 1049 blocks, the last of
        // 576 bytes.
        for (;;) {
            // The request holds the session id, the length 0x03E8 (1000) and a four-byte offset,
            // high byte first: offset 2000 is sent as 00 00 07 D0.
            Command(&unit.core, BIN_CMD_FT_DATA_REQ, 2,
                    {static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0x03, 0xE8, static_cast<u8>(u32Offset >> 24),
                     static_cast<u8>(u32Offset >> 16), static_cast<u8>(u32Offset >> 8), static_cast<u8>(u32Offset), 0});
            const std::vector<Sent> sent = TakeSent();
            if (sent.empty() || sent[0].data.size() < 6) {
                break;
            }
            // The length sits in bytes 3 and 4 of the data. The check for 6 bytes above covers a
            // block without content: five bytes before it and one after.
            const u32 n = static_cast<u32>((sent[0].data[3] << 8) | sent[0].data[4]);
            if (n == 0) {
                break;
            }
            // Advances by what the unit says it sent, not by the 1000 asked for, so a short block
            // leaves no gap.
            u32Offset += n;
        }
        // Counts bytes really delivered, so a transfer that stops early does not count as a full
        // one.
        u64Bytes += u32Offset;
        // The closing request asks for zero bytes and ends in 1 where the earlier ones end in 0;
        // it precedes the end command.
        Command(&unit.core, BIN_CMD_FT_DATA_REQ, 3,
                {static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0, 0, 0, 0, 0, 0, 1});
        Command(&unit.core, BIN_CMD_FT_END, 4, {0x01, 0x02, kFileType, static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0});
        // A tick after the end command, followed by a drain, keeps leftover frames from being read
        // as answers to the next session's start.
        unit.core.OnTimer();
        (void)TakeSent();
    }
    // kIsRate divides the total by the time of the benchmark loop, so the set-up above it is not
    // counted.
    state.counters["bytes_per_s"] = benchmark::Counter(static_cast<double>(u64Bytes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InBandUpload)->Unit(benchmark::kMillisecond);

/* An in-band download of 1 MiB: each of the unit's requests answered with 1000 bytes. */
void BM_InBandDownload(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no board");
        return;
    }
    Unit unit;
    if (!unit.bOk) {
        state.SkipWithError("no unit");
        return;
    }
    unit.owner.u8Direction = 1;
    std::vector<u8> block(1000, 'q');
    u16 u16Sid = 0x100;
    u64 u64Bytes = 0;
    for (auto _ : state) {
        ++u16Sid;
        Command(&unit.core, BIN_CMD_FT_START_IN, 1, StartIn(u16Sid, 0));
        // Blocks are not cut to size, so 1049 of them carry 1049000 bytes, slightly more than the
        // 1048576 of 1 MiB.
        for (u32 i = 0; i < 1049; ++i) {
            u16 u16Word = 0;
            // The start command or the previous block has made the unit post its next request. The
            // block must answer with that request's word, so it is read anew on each pass.
            for (const Sent &s : TakeSent()) {
                if (s.u16Cmd == BIN_CMD_FT_DATA_REQ) {
                    u16Word = s.u16Word;
                }
            }
            const bool bLast = i == 1048;
            std::vector<u8> data = {static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0, 0x03, 0xE8};
            data.insert(data.end(), block.begin(), block.end());
            // The closing byte marks the last block; without it the unit would go on expecting
            // data.
            data.push_back(bLast ? 1 : 0);
            Command(&unit.core, BIN_CMD_FT_DATA_BLOCK, u16Word, data);
            u64Bytes += 1000;
        }
        Command(&unit.core, BIN_CMD_FT_END, 4, {0x01, 0x02, kFileType, static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0});
        unit.core.OnTimer();
        (void)TakeSent();
    }
    state.counters["bytes_per_s"] = benchmark::Counter(static_cast<double>(u64Bytes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InBandDownload)->Unit(benchmark::kMillisecond);

/* An 8 MiB compressed session through the session machine: the upload's
 * compression after its start, and the download's CRC and decompression
 * after its last block, each spread over the plug-in's ticks; the longest
 * tick (or command) of each against the 100 ms tick. */
void BM_CompressedSession8MiB(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no board");
        return;
    }
    Unit unit;
    if (!unit.bOk) {
        state.SkipWithError("no unit");
        return;
    }
    WriteFile("/home/bench_big", kBig);
    (void)FileTransf_GzipFile("/home/bench_big", "/home/bench_big.gz");
    // The compressed file is read into memory once and then plays the NMS's copy, which the
    // download sends in each iteration.
    FILE *pGz = BRD_FOpen("/home/bench_big.gz", "rb");
    std::vector<u8> gz;
    if (pGz != nullptr) {
        u8 au8[65536];
        size_t n = 0;
        while ((n = fread(au8, 1, sizeof(au8), pGz)) > 0) {
            gz.insert(gz.end(), au8, au8 + n);
        }
        fclose(pGz);
    }
    // These hold the longest single call over all iterations, not an average: one slow tick is
    // what would hold up the plug-in.
    double dPrepare = 0;
    double dEnd = 0;
    double dBlock = 0;
    u16 u16Sid = 0x400;
    for (auto _ : state) {
        /* the upload: from its start until the ready report */
        ++u16Sid;
        unit.owner.u8Direction = 0;
        unit.owner.pszPath = "/home/bench_big";
        auto t0 = Clock::now();
        Command(&unit.core, BIN_CMD_FT_START_IN, 1, StartIn(u16Sid, 1));
        // The start command is timed along with the ticks, so work done directly in it shows up in
        // the same maximum.
        dPrepare = std::max(dPrepare, MsSince(t0));
        bool bReady = false;
        // The bound ends the wait if no ready report ever comes.
        for (int i = 0; i < 100000 && !bReady; ++i) {
            t0 = Clock::now();
            unit.core.OnTimer();
            dPrepare = std::max(dPrepare, MsSince(t0));
            for (const Sent &s : TakeSent()) {
                bReady = bReady || s.u16Cmd == BIN_CMD_FT_READY;
            }
        }
        Command(&unit.core, BIN_CMD_FT_ABORT, 2, {0x01, 0x02, 51});
        unit.core.OnTimer();
        (void)TakeSent();
        /* the download: its blocks, then the ticks until the end report */
        ++u16Sid;
        unit.owner.u8Direction = 1;
        unit.owner.pszPath = "/home/bench_down";
        Command(&unit.core, BIN_CMD_FT_START_IN, 1, StartIn(u16Sid, 1));
        size_t uAt = 0;
        bool bEnd = false;
        // Each pass either answers a pending request with a block or, if there is none, runs one
        // tick. The end report is looked for in both cases.
        for (int i = 0; i < 100000 && !bEnd; ++i) {
            u16 u16Word = 0;
            for (const Sent &s : TakeSent()) {
                u16Word = (s.u16Cmd == BIN_CMD_FT_DATA_REQ) ? s.u16Word : u16Word;
                bEnd = bEnd || s.u16Cmd == BIN_CMD_FT_END;
            }
            // Word 0 stands for "no request seen" here, so the loop relies on the unit's requests
            // carrying other words.
            if (u16Word != 0) {
                // The last block is cut to what is left: 2500 bytes would go out as 1000, 1000 and
                // 500, and the last-block byte is 1 just for the third.
                const size_t n = std::min<size_t>(1000, gz.size() - uAt);
                std::vector<u8> data = {static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0, static_cast<u8>(n >> 8),
                                        static_cast<u8>(n)};
                data.insert(data.end(), gz.begin() + static_cast<long>(uAt), gz.begin() + static_cast<long>(uAt + n));
                uAt += n;
                data.push_back(uAt == gz.size() ? 1 : 0);
                t0 = Clock::now();
                Command(&unit.core, BIN_CMD_FT_DATA_BLOCK, u16Word, data);
                /* the last block's command takes the CRC's first share */
                if (uAt == gz.size()) {
                    dEnd = std::max(dEnd, MsSince(t0));
                } else {
                    dBlock = std::max(dBlock, MsSince(t0));
                }
            } else if (!bEnd) {
                // Any tick of the download counts towards this maximum, including one that runs
                // before the last block.
                t0 = Clock::now();
                unit.core.OnTimer();
                dEnd = std::max(dEnd, MsSince(t0));
            }
        }
        Command(&unit.core, BIN_CMD_FT_END, 4, {0x01, 0x02, 51, static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0});
        unit.core.OnTimer();
        (void)TakeSent();
    }
    state.counters["upload_compress_longest_tick_ms"] = dPrepare;
    state.counters["download_block_longest_ms"] = dBlock;
    state.counters["download_end_longest_tick_ms"] = dEnd;
    state.counters["tick_budget_ms"] = kTickMs;
    (void)BRD_Unlink("/home/bench_big.gz");
    (void)BRD_Unlink("/home/bench_down");
}
// The fixed count keeps the library from repeating this long run until its minimum time is
// reached.
BENCHMARK(BM_CompressedSession8MiB)->Unit(benchmark::kMillisecond)->Iterations(2);

/* vsftpd on loopback, anonymous, serving the board folder /srv/ftp. */
struct Vsftpd {
    std::unique_ptr<zevtest::Child> pChild;
    bool bOk = false;
    Vsftpd()
    {
        // ZEV_FTP_TOOLS overrides the folder of the unpacked tools; otherwise build/tools of the
        // source tree is used.
        const char *pszTools = getenv("ZEV_FTP_TOOLS");
        const std::string tools = (pszTools != nullptr) ? pszTools : zevtest::SourceFile("build/tools");
        const std::string vsftpd = tools + "/vsftpd/usr/sbin/vsftpd";
        // Leaves bOk false, which skips the benchmark, and so the server is never started outside
        // the bench's own network.
        if (!Env().bNet || access(vsftpd.c_str(), X_OK) != 0) {
            return;
        }
        (void)BRD_MkdirAll("/srv/ftp/pub", 0777);
        (void)BRD_MkdirAll("/srv/empty", 0755);
        char szRoot[BRD_PATH_MAX];
        char szEmpty[BRD_PATH_MAX];
        char szConf[BRD_PATH_MAX];
        (void)BRD_MapPath("/srv/ftp", szRoot, sizeof(szRoot));
        (void)BRD_MapPath("/srv/empty", szEmpty, sizeof(szEmpty));
        (void)BRD_MapPath("/srv/vsftpd.conf", szConf, sizeof(szConf));
        // vsftpd refuses an anonymous root that is writable. The pub folder is made before write
        // permission is taken away, and the test file goes there.
        chmod(szRoot, 0555);
        // background=NO keeps the server in the process that pChild holds instead of a detached
        // one. The folders are given as host paths, since vsftpd knows nothing of the board's
        // mapping.
        const std::string conf = "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" + std::to_string(kFtpPort) +
                                 "\nbackground=NO\nanonymous_enable=YES\nlocal_enable=NO\nanon_root=" + szRoot +
                                 "\nftp_username=daemon\nnopriv_user=nobody\nsecure_chroot_dir=" + szEmpty +
                                 "\npasv_enable=YES\nport_enable=NO\nseccomp_sandbox=NO\nisolate=NO\n"
                                 "isolate_network=NO\n";
        FILE *pFile = BRD_FOpen("/srv/vsftpd.conf", "wb");
        fwrite(conf.data(), 1, conf.size(), pFile);
        fclose(pFile);
        WriteFile("/srv/ftp/pub/big.bin", kBig);
        pChild.reset(new zevtest::Child({vsftpd, szConf}));
        // Gives the server time to open its port before the first download.
        usleep(300000);
        bOk = true;
    }
};

/* An 8 MiB out-band download from vsftpd; lftp fetches the same file from the same server. */
void BM_OutBandDownloadBesideLftp(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no board");
        return;
    }
    // Static, so one server serves repeated calls of this function. It is built after the board
    // check, as its constructor writes files on the board.
    static Vsftpd s_server;
    if (!s_server.bOk) {
        state.SkipWithError("no vsftpd (./zev setup unpacks it) or no network namespace");
        return;
    }
    Unit unit;
    if (!unit.bOk || FileTransf_RegisterOutBand() != 0) {
        state.SkipWithError("no unit");
        return;
    }
    unit.owner.u8Direction = 1;
    unit.owner.pszPath = "/home/bench_down";
    u16 u16Sid = 0x200;
    double dUnitMs = 0;
    double dLongestTick = 0;
    double dLftpMs = 0;
    u64 u64Runs = 0;
    for (auto _ : state) {
        ++u16Sid;
        std::vector<u8> start = {0x01, 0x02, kFileType, 0, static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid),
                                 0, 0, 127, 0, 0, 1, static_cast<u8>(kFtpPort >> 8), static_cast<u8>(kFtpPort)};
        const std::string user = "anonymous", pass = "unit@", path = "pub/big.bin";
        for (const std::string *s : {&user, &pass, &path}) {
            // Each string is preceded by a one-byte length, here 9, 5 and 11, so none may exceed
            // 255 bytes.
            start.push_back(static_cast<u8>(s->size()));
            start.insert(start.end(), s->begin(), s->end());
        }
        start.push_back(0);
        start.push_back(0);
        unit.owner.u8Ended = 0xFF;
        const auto t0 = Clock::now();
        Command(&unit.core, BIN_CMD_FT_START_OUT, 1, start);
        bool bEnd = false;
        // Gives up after 120 s, so a stalled transfer cannot hang the benchmark.
        while (!bEnd && MsSince(t0) < 120000) {
            const auto tTick = Clock::now();
            // Ticks run back to back with a 200 microsecond pause, not every 100 ms, so the unit's
            // rate shows the work and not the tick period. Each tick is timed without the pause.
            unit.core.OnTimer();
            dLongestTick = std::max(dLongestTick, MsSince(tTick));
            for (const Sent &s : TakeSent()) {
                bEnd = bEnd || s.u16Cmd == BIN_CMD_FT_END;
            }
            usleep(200);
        }
        // The unit's time runs from the start command to its end report, pauses included; the
        // closing exchange below is left out.
        dUnitMs += MsSince(t0);
        Command(&unit.core, BIN_CMD_FT_END, 4, {0x01, 0x02, kFileType, static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0});
        unit.core.OnTimer();
        (void)TakeSent();
        /* lftp, the same file from the same server */
        char szOut[BRD_PATH_MAX];
        (void)BRD_MapPath("/home/lftp_big.bin", szOut, sizeof(szOut));
        const auto t1 = Clock::now();
        // The time for lftp includes starting the program, its login and its exit. Its clobber
        // setting lets the second iteration overwrite the first one's file.
        const pid_t pid = zevtest::SpawnChild(
            "/usr/bin/lftp", {"lftp", "-u", "anonymous,unit@", "-p", std::to_string(kFtpPort), "-e",
                              std::string("set net:max-retries 1; set xfer:clobber on; get pub/big.bin -o ") + szOut + "; bye", "127.0.0.1"});
        (void)zevtest::WaitChild(pid, 120000);
        dLftpMs += MsSince(t1);
        ++u64Runs;
    }
    if (u64Runs != 0) {
        // Worked out from the separate clocks, because the loop's own time covers both transfers.
        // Two runs taking 400 ms together give 8388608 * 1000 * 2 / 400 = 41943040 bytes per
        // second.
        state.counters["unit_bytes_per_s"] = static_cast<double>(kBig) * 1000.0 * static_cast<double>(u64Runs) / dUnitMs;
        state.counters["lftp_bytes_per_s"] = static_cast<double>(kBig) * 1000.0 * static_cast<double>(u64Runs) / dLftpMs;
    }
    state.counters["longest_tick_ms"] = dLongestTick;
    state.counters["tick_budget_ms"] = kTickMs;
}
BENCHMARK(BM_OutBandDownloadBesideLftp)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
