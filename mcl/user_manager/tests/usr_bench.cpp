/*
 * Benchmarks of the user manager: logins per second with the salting and
 * the record-file reads included, on the network-management path (checks
 * only) and on the LCD (session, throw-out and user log), beside the cost
 * of one salting alone measured in the same run.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench_board.h"
#include "board_banks.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "ivra_usr_mgr.h"
#include "msg_manager.h"

namespace {

/* The run's board with the factory accounts and a user manager on it. */
class UserBoard {
    zevbench::BenchBoard m_board;   /* first member: made before the manager, removed after it */

public:
    UserBoard()
    {
        if (!m_board.Ok()) {
            abort();
        }
        (void)IVRA_PrintInit(0x100000);
        (void)IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        (void)IVRA_MsgManagerInit();
        setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
        /* factory accounts: "admin" on the LCD and the web, "vxrdkohrs" for the network management */
        std::unique_ptr<RecordImage> records(new RecordImage{});
        std::unique_ptr<SaltImage> salts(new SaltImage{});
        records->stHead = UserRecordHead{2, 3, 3, 1};
        const char *apszNames[3] = {"admin", "admin", "vxrdkohrs"};
        for (u8 i = 0; i < 3; ++i) {
            UserRecord &r = records->astRecords[i];
            strncpy(r.szName, apszNames[i], USR_NAME_LEN);
            memcpy(salts->astRecords[i].szName, r.szName, USR_NAME_LEN);
            (void)UsrRandomSalt(salts->astRecords[i].au8Salt);
            u8 au8Value[USR_HASH_LEN];
            (void)UsrSha256Text("640275", 6, au8Value);
            (void)UsrSaltWith(salts->astRecords[i].au8Salt, au8Value, 3);
            memcpy(r.acHash, au8Value, USR_HASH_LEN);
            r.u8Level = 3;
            r.u8Kind = static_cast<u8>(i + 1);
            r.u8Scheme = 3;
        }
        salts->u32Count = 3;
        std::unique_ptr<u8[]> buf(new u8[USR_RECORD_FILE_MAX + USR_SALT_FILE_MAX]);
        Write(BRD_BANK0_ROOT USR_DEFAULT_RECORD_FILE, buf.get(), UsrRecordFileBytes(*records, buf.get()));
        Write(BRD_BANK0_ROOT USR_DEFAULT_SALT_FILE, buf.get(), UsrSaltFileBytes(*salts, buf.get()));
        m_pMgr.reset(new CUsrManager);
        if (m_pMgr->Init(16, 3, 3000, nullptr) != 0) {
            abort();
        }
        m_pMgr->StopTimer();
    }
    static void Write(const char *pszPath, const u8 *pu8Data, u32 u32Len)
    {
        FILE *pFile = BRD_FOpen(pszPath, "wb");
        if (pFile != nullptr) {
            fwrite(pu8Data, 1, u32Len, pFile);
            fclose(pFile);
        }
    }
    u16 Send(u16 u16Src, u16 u16Type, const u8 *pu8Payload, u16 u16Len)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 1, u16Len);
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
        const u16 u16Ret = m_pMgr->HandleMessage(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    std::unique_ptr<CUsrManager> m_pMgr;
};

UserBoard &Board()
{
    static UserBoard s_board;
    return s_board;
}

void BM_OneSalting(benchmark::State &state)
{
    u8 au8Salt[USR_SALT_LEN];
    memset(au8Salt, 0x5A, sizeof(au8Salt));
    u8 au8Value[USR_HASH_LEN];
    (void)UsrSha256Text("640275", 6, au8Value);
    for (auto _ : state) {
        benchmark::DoNotOptimize(UsrSaltWith(au8Salt, au8Value, 3));
    }
    state.counters["per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneSalting);

void BM_NetworkManagementLogin(benchmark::State &state)
{
    UserBoard &board = Board();
    u8 au8Login[26] = {};
    memcpy(au8Login, "vxrdkohrs", 9);
    memcpy(au8Login + 20, "640275", 6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.Send(28, IVRA_MSG_USR_LOGIN, au8Login, sizeof(au8Login)));
    }
    state.counters["logins_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NetworkManagementLogin);

void BM_LcdLoginAndLogout(benchmark::State &state)
{
    UserBoard &board = Board();
    u8 au8Login[26] = {};
    memcpy(au8Login, "admin", 5);
    memcpy(au8Login + 20, "640275", 6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.Send(20, IVRA_MSG_USR_LOGIN, au8Login, sizeof(au8Login)));
        benchmark::DoNotOptimize(board.Send(20, IVRA_MSG_USR_LOGOUT, au8Login, 20));
    }
    state.counters["logins_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LcdLoginAndLogout);

}  // namespace

BENCHMARK_MAIN();
