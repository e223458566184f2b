/*
 * The south downloads in one process, the port tasks played by the stand-in
 * and the devices by the simulator's:
 * - a 64 KiB CAN download (256 windows of 32 frames): bytes per CPU second
 *   of the protocol beside what the bus carries at 125 kbit/s (an extended
 *   frame of 8 data bytes is 131 bits before stuffing);
 * - a 16 KiB Modbus download (blocks of 224 bytes, function 0x41): the file
 *   bytes per second its frames leave of a 9600 bit/s line (10 bits a
 *   character, 3.5 characters between frames) beside the line's own 960
 *   characters a second, and its CPU time.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_board.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "south_stand_in.h"
#include "test_model.h"

namespace {

struct Link {
    u16 u16Id;
    u16 u16Port;
    u16 u16Link;
    u8 u8Address;
    u16 u16Protocol;
};
const Link kCan = {0x1101, IVRA_MODULE_PORT_CAN, MAINTAIN_LINK_CAN, 5, 33};
const Link kMb = {0x1103, IVRA_MODULE_PORT_MODBUS5, MAINTAIN_LINK_MODBUS, 1, 0};

class CBenchModel : public eqmtest::CTestEquip {
public:
    explicit CBenchModel(const Link &link) : CTestEquip(link.u16Id, eqmtest::TestHandle()), m_link(link) {}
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
        p[0] = static_cast<u8>(m_link.u16Id);
        p[1] = static_cast<u8>(m_link.u16Id >> 8);
        p[2] = 0xB0;
        u8 *b = p + MAINTAIN_ITEM_HEAD;
        b[0] = static_cast<u8>(m_link.u16Port);
        b[2] = static_cast<u8>(m_link.u16Link);
        b[4] = m_link.u8Address;
        b[6] = static_cast<u8>(m_link.u16Protocol);
        return 0;
    }
    u16 GetUpdateProtocol(u16 *pu16Rank) override
    {
        *pu16Rank = 1;
        return 0;
    }

private:
    Link m_link;
};

struct Rig {
    zevbench::BenchBoard board;
    southtest::CPortStandIn port;
    std::vector<std::unique_ptr<CBenchModel>> models;
    CSysMaintainManager *pMaintain = nullptr;
    bool bOk = false;

    Rig()
    {
        (void)IVRA_PrintInit(0x300000);
        CIvraEquipManager *pEquips = GetEquipManager();
        if (!board.Ok() || IVRA_MsgManagerInit() != 0 || pEquips == nullptr || pEquips->Init() != 0 ||
            BRD_MkdirAll("/tmp/update", 0755) != 0) {
            return;
        }
        pMaintain = SysMaintain_GetManager();
        for (u16 (*pfnRegister)() : {SouthCanUpdate_Register, SouthMbUpdate_Register}) {
            (void)pfnRegister();
        }
        std::string error;
        if (!port.AddCan(kCan.u16Port, "can-update@can0:5,proto=33", &error)) {
            return;
        }
        port.AddMb(kMb.u16Port, kMb.u8Address, "");
        for (const Link &link : {kCan, kMb}) {
            models.push_back(std::make_unique<CBenchModel>(link));
            if (pEquips->AddEquip(models.back().get()) != 0 || SysMaintain_AddEquip(link.u16Id) != 0) {
                return;
            }
        }
        bOk = true;
    }
    bool WriteFile(const char *pszPath, size_t uLen)
    {
        std::vector<u8> content(uLen);
        for (size_t i = 0; i < uLen; ++i) {
            content[i] = static_cast<u8>(i * 31u + (i >> 8));
        }
        return BRD_WriteFileWhole(pszPath, content.data(), content.size(), 0600, false) >= 0;
    }
    /* One download of the file to the object through its protocol, to its end; its state. */
    u8 Download(u16 u16Id, const char *pszName, u32 u32Len)
    {
        CMaintainEquipBase *pObject = pMaintain->FindMaintainEquip(u16Id);
        SubFileDescriptor *pstFile = new (std::nothrow) SubFileDescriptor;
        if (pObject == nullptr || pstFile == nullptr) {
            delete pstFile;
            return MAINTAIN_STATE_FAILED;
        }
        (void)pObject->Reset();
        snprintf(pstFile->acDirectory, sizeof(pstFile->acDirectory), "/tmp/update");
        snprintf(pstFile->acFileName, sizeof(pstFile->acFileName), "%s", pszName);
        pstFile->u32FileLen = u32Len;
        pstFile->u8FileType = 0xB0;
        pstFile->u32TransferState = SUB_FILE_ASSIGNED;
        (void)pObject->FileList().Append(pstFile);
        (void)pObject->SetState(MAINTAIN_STATE_RUNNING);
        pObject->Start();
        for (u32 i = 0; i < 100000 && pObject->GetState() == MAINTAIN_STATE_RUNNING; ++i) {
            pMaintain->Tick();
            for (;;) {
                (void)port.Pump();
                if (port.TakePosted() == 0) {
                    break;
                }
                pMaintain->DrainQueue();
            }
        }
        return pObject->GetState();
    }
};

Rig &TheRig()
{
    static Rig s_rig;
    return s_rig;
}

void BM_CanDownload64KiB(benchmark::State &state)
{
    Rig &rig = TheRig();
    constexpr u32 kLen = 65536;
    if (!rig.bOk || !rig.WriteFile("/tmp/update/can64k.bin", kLen)) {
        state.SkipWithError("no rig");
        return;
    }
    for (auto _ : state) {
        rig.port.ClearTrace();
        if (rig.Download(kCan.u16Id, "can64k.bin", kLen) != MAINTAIN_STATE_DONE) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLen);
    /* every frame of one download, both ways, as the bus carries them */
    const double dFrames = static_cast<double>(rig.port.Trace().size());
    state.counters["frames"] = dFrames;
    state.counters["bus_limit_bytes_per_second"] = kLen / (dFrames * 131.0 / 125000.0);
}
BENCHMARK(BM_CanDownload64KiB)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ModbusDownload16KiBAt9600(benchmark::State &state)
{
    Rig &rig = TheRig();
    constexpr u32 kLen = 16384;
    if (!rig.bOk || !rig.WriteFile("/tmp/update/mb16k.bin", kLen)) {
        state.SkipWithError("no rig");
        return;
    }
    for (auto _ : state) {
        rig.port.ClearTrace();
        if (rig.Download(kMb.u16Id, "mb16k.bin", kLen) != MAINTAIN_STATE_DONE) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLen);
    /* the characters of one download on the line: "U|D aa ff ss <data>" is 4 bytes of head with N,
     * the data and 2 of CRC, and 3.5 characters of silence between frames */
    double dChars = 0;
    for (const std::string &line : rig.port.Trace()) {
        const size_t uData = (line.size() > 12) ? (line.size() - 12) / 2 : 0;
        dChars += 4.0 + static_cast<double>(uData) + 2.0 + 3.5;
    }
    const double dLineSeconds = dChars * 10.0 / 9600.0;
    state.counters["file_bytes_per_line_second"] = kLen / dLineSeconds;
    state.counters["line_limit_chars_per_second"] = 960.0;
    state.counters["share_of_line_limit"] = (kLen / dLineSeconds) / 960.0;
}
BENCHMARK(BM_ModbusDownload16KiBAt9600)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
