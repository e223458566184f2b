/*
 * Fuzz target: the answers of south devices to the six south protocols, in
 * each of their states. Three test models stand for a CAN device (protocol
 * 33, address 5), a master/slave device (address 5) and a Modbus device
 * (address 1), each with a file to download and a label to read. An input is
 * a run of operations {u8 op; ...}:
 *   op % 6 = 0  ticks: u8 n, 1 + n % 32 ticks of 200 ms
 *   op % 6 = 1  a download starts: u8 device, u8 file (length and file type)
 *   op % 6 = 2  a read starts: u8 device, u8 file type
 *   op % 6 = 3  an answer of the device: u8 device, u8 command pick, u8 n, n bytes
 *               (CAN {key, address, protocol, command, m_Ms, m_Cnt, length, 8 data},
 *               master/slave {key, status, address, u16 length, u16 command, data},
 *               Modbus {u16, u16, status, length, address, 0x41, sub-function, N, data};
 *               the command picked from those the protocols use, the rest of the bytes raw)
 *   op % 6 = 4  the device's update or read stops
 *   op % 6 = 5  the raw bytes of an answer, as they come
 * through module 5's queue and its reader. The protocols' states must stay
 * among their own; the requests to the ports are drained.
 */
#include <stddef.h>
#include <string.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "board.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "msg_manager.h"
#include "qta.h"
#include "south_can_update.h"
#include "south_mb_update.h"
#include "south_ms_update.h"
#include "test_model.h"

namespace {

struct Device {
    u16 u16Id;
    u16 u16Port;
    u16 u16Link;
    u8 u8Address;
    u16 u16Protocol;
};
const Device kDevices[3] = {{0x1101, IVRA_MODULE_PORT_CAN, MAINTAIN_LINK_CAN, 5, 33},
                            {0x1102, IVRA_MODULE_PORT_MSP2, MAINTAIN_LINK_MS, 5, 0},
                            {0x1103, IVRA_MODULE_PORT_MODBUS5, MAINTAIN_LINK_MODBUS, 1, 0}};
const u8 kCanCommands[] = {211, 212, 213, 214, 215, 210};
const u16 kMsCommands[] = {0xE1F0, 0xE1F1, 0xE1F2, 0xE1F3, 0xC9F0, 0xC9F1, 0xC9F2, 0xC9F3, 0xE1FB};
const u8 kMbSubs[] = {7, 1, 2, 3, 4, 13, 8, 5, 6, 12};
const u32 kFileLens[] = {0, 8, 20, 100, 256, 300, 700};

class CFuzzModel : public eqmtest::CTestEquip {
public:
    CFuzzModel(const Device &d) : CTestEquip(d.u16Id, eqmtest::TestHandle()), m_d(d) {}
    u16 GetInfoItemNum(u16 *pu16Count) override
    {
        *pu16Count = 2;
        return 0;
    }
    u16 GetInfoItemLen(u16 u16Item, u16 *pu16Length) override
    {
        *pu16Length = MAINTAIN_KIND0_LEN;
        return (u16Item == 1 || u16Item == 2) ? 0 : 1;
    }
    u16 GetInfoItem(u16 u16Item, void *pItem) override
    {
        u8 *p = static_cast<u8 *>(pItem);
        memset(p, 0, MAINTAIN_ITEM_HEAD + MAINTAIN_KIND0_LEN);
        p[0] = static_cast<u8>(m_d.u16Id);
        p[1] = static_cast<u8>(m_d.u16Id >> 8);
        p[2] = (u16Item == 1) ? 0xB0 : IVRA_FILE_TYPE_ELABEL;
        u8 *b = p + MAINTAIN_ITEM_HEAD;
        b[0] = static_cast<u8>(m_d.u16Port);
        b[2] = static_cast<u8>(m_d.u16Link);
        b[4] = m_d.u8Address;
        b[6] = static_cast<u8>(m_d.u16Protocol);
        b[40] = static_cast<u8>(eqmtest::kSetU32);
        b[41] = static_cast<u8>(eqmtest::kSetU32 >> 8);
        return 0;
    }
    u16 GetUpdateProtocol(u16 *pu16Rank) override
    {
        *pu16Rank = 1;
        return 0;
    }

private:
    Device m_d;
};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

CSysMaintainManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return nullptr;
    }
    CIvraEquipManager *pEquips = GetEquipManager();
    u32 u32Task = 0;
    if (pEquips == nullptr || pEquips->Init() != 0 || QTA_TaskCreate("PORTS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return nullptr;
    }
    for (const Device &d : kDevices) {
        if (IVRA_MsgModuleReg(d.u16Port, u32Task, 0x1, 512) != 0) {
            return nullptr;
        }
        CFuzzModel *pModel = new (std::nothrow) CFuzzModel(d);
        if (pModel == nullptr || pEquips->AddEquip(pModel) != 0) {
            return nullptr;
        }
    }
    (void)BRD_MkdirAll("/tmp/update", 0755);
    std::vector<u8> content(700);
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<u8>(i * 7);
    }
    for (u32 u32Len : kFileLens) {
        char acPath[64];
        snprintf(acPath, sizeof(acPath), "/tmp/update/f%u.bin", static_cast<unsigned>(u32Len));
        FILE *pFile = BRD_FOpen(acPath, "w");
        if (pFile == nullptr) {
            return nullptr;
        }
        (void)fwrite(content.data(), 1, u32Len, pFile);
        (void)fclose(pFile);
    }
    for (u16 (*pfnRegister)() : {SouthCanUpdate_Register, SouthMbUpdate_Register, SouthMsUpdate_Register,
                                 SouthCanUpload_Register, SouthMbUpload_Register, SouthMsUpload_Register}) {
        (void)pfnRegister();
    }
    return SysMaintain_GetManager();
}

void DrainPorts()
{
    for (const Device &d : kDevices) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(d.u16Port, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            IVRA_MsgFree(pstMsg);
        }
    }
}

/* The protocols' states stay among their own. */
void CheckStates(CSysMaintainManager *pManager)
{
    auto *pCan = dynamic_cast<CSouthCANUpdate *>(pManager->FindProtocol(MAINTAIN_LINK_CAN, kDevices[0].u16Port, 1, 0));
    auto *pMs = dynamic_cast<CUpdateMsSouth *>(pManager->FindProtocol(MAINTAIN_LINK_MS, kDevices[1].u16Port, 1, 0));
    auto *pMb = dynamic_cast<CSouthMbUpdate *>(pManager->FindProtocol(MAINTAIN_LINK_MODBUS, kDevices[2].u16Port, 1, 0));
    const u32 u32Can = (pCan != nullptr) ? pCan->GetFsmState() : 0;
    if ((u32Can != 0 && u32Can != 1 && u32Can != 3 && u32Can != 4) || (pMs != nullptr && pMs->GetState() > 4) ||
        (pMb != nullptr && pMb->GetFsmState() > MB_FSM_IDLE)) {
        abort();
    }
}

void Post(const Device &d, u16 u16Type, const std::vector<u8> &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(d.u16Port, u16Type, 0, static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return;
    }
    if (!payload.empty()) {
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    }
    if (IVRA_MsgPost(IVRA_MODULE_SYS_MAINTAIN, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

/* A structured answer: the head of the device's link with a command the protocols use, then raw bytes. */
std::vector<u8> Answer(const Device &d, u8 u8Pick, const u8 *pu8, size_t n, u16 *pu16Type)
{
    std::vector<u8> p;
    if (d.u16Link == MAINTAIN_LINK_CAN) {
        *pu16Type = IVRA_MSG_PORT_CAN_SEND;
        const u8 u8Cmd = kCanCommands[u8Pick % sizeof(kCanCommands)];
        p = {static_cast<u8>((u8Cmd == 210) ? 0 : 10), 0, d.u8Address, static_cast<u8>(d.u16Protocol), u8Cmd, 0,
             static_cast<u8>((u8Pick >> 4) & 1), 8};
    } else if (d.u16Link == MAINTAIN_LINK_MS) {
        *pu16Type = IVRA_MSG_PORT_SEND;
        const u16 u16Cmd = kMsCommands[u8Pick % (sizeof(kMsCommands) / sizeof(kMsCommands[0]))];
        const u16 u16L = static_cast<u16>(n + 2);
        p = {0, 0, static_cast<u8>((u8Pick >> 7) & 1), d.u8Address, static_cast<u8>(u16L >> 8), static_cast<u8>(u16L),
             static_cast<u8>(u16Cmd >> 8), static_cast<u8>(u16Cmd)};
    } else {
        *pu16Type = IVRA_MSG_PORT_MB_WRITE;
        const u8 u8Sub = kMbSubs[u8Pick % sizeof(kMbSubs)];
        const u8 u8N = static_cast<u8>((n > 250) ? 250 : n);
        p = {1, 0, 0, 0, static_cast<u8>((u8Pick >> 7) & 1), static_cast<u8>(u8N + 4), d.u8Address, 0x41, u8Sub, u8N};
    }
    p.insert(p.end(), pu8, pu8 + n);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CSysMaintainManager *s_pManager = SetUp();
    if (s_pManager == nullptr) {
        abort();
    }
    s_pManager->ResetForTest();
    (void)SysMaintain_SetMaxFileLen(SYS_MAINTAIN_MAX_FILE_LEN);
    for (const Device &d : kDevices) {
        (void)SysMaintain_AddEquip(d.u16Id);
    }
    size_t at = 0;
    auto next = [&]() -> u8 { return (at < size) ? data[at++] : 0; };
    while (at < size) {
        const u8 u8Op = next();
        const Device &d = kDevices[next() % 3];
        CMaintainEquipBase *pObject = s_pManager->FindMaintainEquip(d.u16Id);
        switch (u8Op % 6) {
        case 0: {
            const u32 u32Ticks = 1u + next() % 32u;
            for (u32 i = 0; i < u32Ticks; ++i) {
                s_pManager->Tick();
            }
            break;
        }
        case 1: {
            const u8 u8File = next();
            SubFileDescriptor *pstFile = new (std::nothrow) SubFileDescriptor;
            if (pObject == nullptr || pstFile == nullptr) {
                delete pstFile;
                break;
            }
            const u32 u32Len = kFileLens[u8File % (sizeof(kFileLens) / sizeof(kFileLens[0]))];
            snprintf(pstFile->acDirectory, sizeof(pstFile->acDirectory), "/tmp/update");
            snprintf(pstFile->acFileName, sizeof(pstFile->acFileName), "f%u.bin", static_cast<unsigned>(u32Len));
            pstFile->u32FileLen = u32Len;
            pstFile->u8FileType = ((u8File & 0x80) != 0) ? IVRA_FILE_TYPE_ELABEL : 0xB0;
            pstFile->u32TransferState = SUB_FILE_ASSIGNED;
            if (pObject->FileList().Append(pstFile) != 0) {
                delete pstFile;
                break;
            }
            if (pObject->GetState() != MAINTAIN_STATE_RUNNING) {
                (void)pObject->SetState(MAINTAIN_STATE_RUNNING);
                pObject->Start();
            }
            break;
        }
        case 2:
            (void)s_pManager->StartUpload(d.u16Id, ((next() & 1) != 0) ? 0xB8 : 0);
            break;
        case 3:
        case 5: {
            const u8 u8Pick = next();
            const size_t n = next() % 48u;
            const size_t uTake = (n < size - at) ? n : size - at;
            u16 u16Type = 0;
            std::vector<u8> payload;
            if (u8Op % 6 == 3) {
                payload = Answer(d, u8Pick, data + at, uTake, &u16Type);
            } else {
                static const u16 kTypes[] = {IVRA_MSG_PORT_SEND, IVRA_MSG_PORT_CAN_SEND, IVRA_MSG_PORT_RECV,
                                             IVRA_MSG_PORT_MB_WRITE};
                u16Type = kTypes[u8Pick % 4];
                payload.assign(data + at, data + at + uTake);
            }
            at += uTake;
            Post(d, u16Type, payload);
            s_pManager->DrainQueue();
            break;
        }
        default:
            if (pObject != nullptr) {
                pObject->Stop();
                pObject->StopUpload();
            }
            break;
        }
        DrainPorts();
        CheckStates(s_pManager);
    }
    s_pManager->ResetForTest();
    DrainPorts();
    return 0;
}
