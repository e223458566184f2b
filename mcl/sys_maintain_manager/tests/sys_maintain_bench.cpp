/*
 * The maintenance manager's tick with 80 maintained objects (each with one
 * software item and its soft timer armed, as during an update) and the
 * download and upload protocol objects of their four ports: the CPU time of
 * one tick beside the 200 ms period. And the check and unpack of a signed
 * 12 MiB package as the web source's prepare runs it on "EQMTASK": MB/s and
 * the share of the task's 100 ms cycle it holds the task.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "bench_board.h"
#include "board_banks.h"
#include "package_files.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_sys_maintain_mgr.h"
#include "test_model.h"

namespace {

class CBenchProtocol : public CSouthProtocolBase {
public:
    u16 ProcRecvData(const MsgHead *) override { return 0; }
};

CProtocolBase *NewProtocol(u16, u16, u32, u32) { return new (std::nothrow) CBenchProtocol; }

/* A device with one 48-byte software item on one of four CAN ports. */
class CBenchEquip : public eqmtest::CTestEquip {
public:
    explicit CBenchEquip(u16 u16Id) : CTestEquip(u16Id, eqmtest::TestHandle()) {}
    u16 GetInfoItemNum(u16 *pu16Count) override
    {
        *pu16Count = 1;
        return 0;
    }
    u16 GetInfoItemLen(u16, u16 *pu16Length) override
    {
        *pu16Length = MAINTAIN_KIND0_LEN;
        return 0;
    }
    u16 GetInfoItem(u16, void *pItem) override
    {
        u8 *p = static_cast<u8 *>(pItem);
        memset(p, 0, MAINTAIN_ITEM_HEAD + MAINTAIN_KIND0_LEN);
        p[0] = static_cast<u8>(GetEquipId());
        p[1] = static_cast<u8>(GetEquipId() >> 8);
        p[2] = 0xB0;
        p[MAINTAIN_ITEM_HEAD] = static_cast<u8>(IVRA_MODULE_PORT_CAN + GetEquipId() % 4);
        p[MAINTAIN_ITEM_HEAD + 2] = MAINTAIN_LINK_CAN;
        p[MAINTAIN_ITEM_HEAD + 4] = static_cast<u8>(GetEquipId());
        return 0;
    }
};

void BM_Tick80Objects(benchmark::State &state)
{
    static zevbench::BenchBoard s_board;
    if (!s_board.Ok()) {
        state.SkipWithError("no board root");
        return;
    }
    (void)IVRA_PrintInit(0x300000);
    (void)IVRA_MsgManagerInit();
    CIvraEquipManager *pManager = GetEquipManager();
    CSysMaintainManager *pMaintain = SysMaintain_GetManager();
    if (pManager == nullptr || pMaintain == nullptr) {
        state.SkipWithError("no manager");
        return;
    }
    ProtocolReg_Set(0, MAINTAIN_LINK_CAN, 1, 0, 0xD3, 0xD7, NewProtocol);
    ProtocolReg_Set(3, MAINTAIN_LINK_CAN, 1, 1, 0xD2, 0xD2, NewProtocol);
    std::vector<std::unique_ptr<CBenchEquip>> equips;
    for (u16 i = 0; i < SYS_MAINTAIN_MAX_EQUIPS; ++i) {
        equips.push_back(std::make_unique<CBenchEquip>(static_cast<u16>(0x1002 + i)));
        (void)pManager->GetFacAndObjManage().AddEquip(equips.back().get());
        (void)SysMaintain_AddEquip(equips.back()->GetEquipId());
    }
    pMaintain->Equips().ForEach([](CMaintainEquipBase *p) { p->SetTimer(1, MAINTAIN_GUARD_TICKS, nullptr); });
    if (pMaintain->Equips().Count() != SYS_MAINTAIN_MAX_EQUIPS || pMaintain->Protocols().Count() != 8) {
        state.SkipWithError("the objects were not made");
    }
    for (auto _ : state) {
        pMaintain->Tick();
    }
    /* CPU time of one tick divided by the 200 ms period */
    state.counters["share_of_200ms_period"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 0.2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    pMaintain->ResetForTest();
    ProtocolReg_ResetForTest();
    for (auto &p : equips) {
        (void)pManager->GetFacAndObjManage().DeleteEquip(p.get());
    }
}
BENCHMARK(BM_Tick80Objects)->MeasureProcessCPUTime();

/* Runs a tool to its end; true when it exited with 0. */
bool RunTool(const std::vector<const char *> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const char *psz : args) {
            argv.push_back(const_cast<char *>(psz));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int iStatus = 0;
    return pid > 0 && waitpid(pid, &iStatus, 0) == pid && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

void BM_CheckAndUnpack12MiB(benchmark::State &state)
{
    static zevbench::BenchBoard s_board;
    constexpr size_t kAppLen = 12u << 20;
    if (!s_board.Ok() || BRD_MkdirAll("/tmp/src", 0700) != 0 || BRD_MkdirAll(BRD_BANK0_DIR, 0755) != 0) {
        state.SkipWithError("no board root");
        return;
    }
    (void)IVRA_PrintInit(0x300000);
    const std::string root = s_board.Root();
    const std::string config = "<BigPacket>\nType=224\nBigVersion=B\nPatch=1\nSubCount=1\n<SubPacket>\nSubPacket=1\n"
                               "EquipTypeID=32769\nFileType=180\nFileName=app.bin\nFileLen=" +
                               std::to_string(kAppLen) + "\nFileCrc=1\nSubVersion=V2\n";
    /* content that gzip cannot shrink, from a fixed generator */
    std::vector<u8> app(kAppLen);
    u32 u32X = 0x12345678u;
    for (u8 &b : app) {
        u32X ^= u32X << 13;
        u32X ^= u32X >> 17;
        u32X ^= u32X << 5;
        b = static_cast<u8>(u32X);
    }
    const std::string src = root + "/tmp/src";
    const std::string archive = root + "/tmp/pkg.tar.gz";
    if (BRD_WriteFileWhole("/tmp/src/app.bin", app.data(), app.size(), 0600, false) < 0 ||
        BRD_WriteFileWhole("/tmp/src/config.txt", config.data(), config.size(), 0600, false) < 0 ||
        BRD_WriteFileWhole("/tmp/src/update.sh", "echo OK\n", 8, 0700, false) < 0 ||
        !RunTool({"/bin/sh", ZEV_SIGN_PACKAGE, src.c_str(), ZEV_UPDATE_SIGNING_KEY}) ||
        !RunTool({"/usr/bin/tar", "-czf", archive.c_str(), "-C", src.c_str(), "."}) ||
        !RunTool({"/bin/cp", ZEV_UPDATE_PUBLIC_KEY, (root + BRD_BANK0_ROOT "update_key.pem").c_str()})) {
        state.SkipWithError("no package");
        return;
    }
    setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
    for (auto _ : state) {
        if (UnpackUpdatePackage("/tmp/pkg.tar.gz") != 0) {
            state.SkipWithError("the package was refused");
            break;
        }
    }
    unsetenv("IVRA_ROOT_DIR");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kAppLen));
    /* wall time of one check and unpack divided by the task's 100 ms cycle */
    state.counters["share_of_100ms_cycle"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 0.1, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckAndUnpack12MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
