/*
 * How long one refresh of the shipped MIB (the agent's 60 s event: alarm
 * levels, scalars, single columns, value caches) holds the agent's task,
 * beside the refresh period. The other modules answer every request at
 * once, through module 27's queue, and the agent waits for each answer with
 * its own reply wait (20 ms before each read), as in the unit.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "board_banks.h"
#include "../tests/snmp_bytes.h"
#include "bench_board.h"
#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_snmp_agent.h"
#include "msg_manager.h"
#include "net_namespace.h"
#include "qta.h"
#include "snmp_netsnmp.h"

namespace {

// Times the agent's refresh with its message transport replaced by two functions of the bench.
// PostAnswered builds the answer while the request is being posted and puts it into the agent's
// own queue; AgentWait then lets the agent fetch it with its usual wait. No peer task has to run
// for that, and the agent's work happens on the benchmark's thread. Rig must have the queue, the
// data file and the transport in place before the agent starts.
const SnmpProductTexts kTexts = {"ro", "rw", "Key12345", "Org", "Contact"};
// Counts requests, including one whose answer could not be allocated or queued.
unsigned g_uExchanges = 0;

// Registering a module takes a task id, so this task exists to own the queue and just sleeps.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

/* What the equipment and alarm managers answer: the system (1) and a battery group (4), values of 4 bytes. */
std::string AnswerOf(const MsgHead *pstMsg)
{
    using snmptest::Le16;
    using snmptest::Le32;
    using snmptest::U16s;
    // The reader moves on with each U16(), so the order of the reads below is the layout of the
    // request.
    CPayloadReader in(pstMsg);
    switch (pstMsg->u16MsgType) {
        case IVRA_MSG_EQ_GET_TYPE_LIST: return U16s({2, 0x8001, 0, 0x8004, 0});
        case IVRA_MSG_EQ_GET_TYPE_EQUIPS: {
            const u16 u16Type = in.U16();
            return (u16Type == 0x8001) ? U16s({u16Type, 1, 1}) : (u16Type == 0x8004) ? U16s({u16Type, 1, 4})
                                                                                       : U16s({u16Type, 0});
        }
        case IVRA_MSG_EQ_QUERY_SIG: {
            const u16 u16Equip = in.U16();
            const u16 u16Count = in.U16();
            std::string out = U16s({0, u16Equip, u16Count});
            for (u16 i = 0; i < u16Count; ++i) {
                const u16 u16Sig = in.U16();
                // The length 25 is the 21 characters of the text plus four zero bytes; text,
                // padding and length must change together.
                out += (u16Sig == 0x1174) ? U16s({u16Sig, 25}) + std::string("ZEV V100R001C00SPC000") + std::string(4, '\0')
                                          : U16s({u16Sig, 4}) + Le32(5321);
            }
            return out;
        }
        case IVRA_MSG_EQ_EVAL_EXPR: {
            // Here the count comes before the equipment, the reverse of the signal query above.
            const u16 u16Count = in.U16();
            const u16 u16Equip = in.U16();
            std::string out = U16s({u16Count, u16Equip});
            for (u16 i = 0; i < u16Count; ++i) {
                out += U16s({0, 5}) + Le32(5321);
            }
            return out;
        }
        case IVRA_MSG_EQ_GET_ALARM_PARAM: {
            const u16 u16Type = in.U16();
            const u16 u16Count = in.U16();
            std::string out = U16s({u16Type, u16Count});
            for (u16 i = 0; i < u16Count; ++i) {
                // One read per turn, so each entry echoes the next id of the request.
                out += U16s({in.U16(), 1, 0, 0, 0});
            }
            return out;
        }
        case IVRA_MSG_ALM_GET_ACTIVE: return Le16(0);
        default: return Le16(1);
    }
}

/* Every request is answered at once into the agent's queue. */
u16 PostAnswered(u16 u16Dst, MsgHead *pstMsg)
{
    ++g_uExchanges;
    const std::string answer = AnswerOf(pstMsg);
    // Type and sequence are copied from the request because the agent's wait is given both to find
    // its answer. This has to happen before the request is freed below.
    MsgHead *pstAnswer = IVRA_MsgAlloc(u16Dst, pstMsg->u16MsgType, pstMsg->u16Sequence, static_cast<u16>(answer.size()));
    // Posting hands the request over to this function, so it is freed here on each path.
    IVRA_MsgFree(pstMsg);
    if (pstAnswer == nullptr) {
        // Still reported as sent: the agent then finds no answer and its wait runs out.
        return 0;
    }
    memcpy(IVRA_MsgPayload(pstAnswer), answer.data(), answer.size());
    if (IVRA_MsgPost(IVRA_MODULE_SNMP, pstAnswer, 1) != 0) {
        // A failed post leaves the message with its sender.
        IVRA_MsgFree(pstAnswer);
    }
    return 0;
}

u16 AgentWait(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty)
{
    return CSnmpAgent::GetInstance()->WaitReply(ppstOut, u16Type, u16Sequence, u32MaxEmpty);
}

const SnmpMsgTransport kAnswered = {PostAnswered, AgentWait};

struct Rig {
    zevbench::BenchBoard board;
    CSnmpAgent *pAgent = nullptr;
    bool bOk = false;

    Rig()
    {
        std::string why;
        // The network is entered before the agent starts, so that its socket opens inside the
        // run's own namespace.
        if (!board.Ok() || !zevtest::EnterOwnNetwork(&why) || IVRA_PrintInit(0x100000) != 0 ||
            IVRA_MsgManagerInit() != 0) {
            return;
        }
        (void)IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
        std::ifstream in(ZEV_SNMP_CFG_BIN, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string bytes = ss.str();
        u32 u32Agent = 0;
        if (bytes.empty() || BRD_MkdirAll(BRD_BANK0_DIR, 0755) != 0 || BRD_MkdirAll("/mnt/log", 0755) != 0 ||
            BRD_WriteFileWhole(BRD_BANK0_ROOT "snmp_cfg.bin", bytes.data(), bytes.size(), 0644, false) != 0 ||
            QTA_TaskCreate("SNMPQUEUE", &u32Agent, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_SNMP, u32Agent, IVRA_SNMP_EVT_MSG, IVRA_SNMP_QUEUE_DEPTH) != 0) {
            return;
        }
        setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
        setenv("IVRA_LOG_DIR", "/mnt/", 1);
        SnmpSetProductTexts(&kTexts);
        SnmpSetTransport(&kAnswered);
        pAgent = CSnmpAgent::GetInstance();
        // Set last: an early return above leaves it false, which skips the benchmark and the
        // net-snmp shutdown.
        bOk = pAgent != nullptr && pAgent->StartServing() == 0;
    }
    ~Rig()
    {
        if (bOk) {
            SnmpNetSnmpShutdown();
        }
        SnmpSetTransport(nullptr);
    }
};

void BM_RefreshOfTheShippedMib(benchmark::State &state)
{
    static Rig s_rig;
    if (!s_rig.bOk) {
        state.SkipWithError("no board, network namespace or agent start");
        return;
    }
    unsigned uExchanges = 0;
    for (auto _ : state) {
        g_uExchanges = 0;
        s_rig.pAgent->Refresh();
        // Overwritten each time, so the counter shows the exchanges of the last refresh, not a
        // sum.
        uExchanges = g_uExchanges;
    }
    state.counters["exchanges"] = uExchanges;
    state.counters["refresh_period_ms"] = IVRA_SNMP_REFRESH_MS;
}

}  // namespace

// The count is fixed because each exchange includes a wait: 100 exchanges at 20 ms already make a
// refresh of 2 s.
BENCHMARK(BM_RefreshOfTheShippedMib)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
