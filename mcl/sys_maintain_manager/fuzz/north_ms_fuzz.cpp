/*
 * Fuzz target: the north master/slave package reception over arbitrary
 * 0x605 payloads from port 10, and the archive it installs. An input is a
 * run of steps {u8 kind; u8 length; bytes}: kind 0 delivers the bytes as
 * they are; kind 1 wraps them as a frame of the master {key 2; status 0;
 * address 3; L; command word 0xE1F0 + (byte 0 & 3), 0xC9.. when bit 7 is
 * set; value word FFFF; the rest}; kind 2 a start {u8 count, u8 size, u8
 * window} of small numbers; kind 3 runs the manager's tick (byte 0 x 2
 * times). Whatever they hold: each frame has at most one answer, a 0x603
 * of module 5 to port 10 {1; 3; 0; 5 or 7 (7 for data); the frame's command
 * word and value word; result 0 or 1[; last frame]}, and the received file
 * never holds more than the last start answered with 0 allowed (its frame
 * count x frame size).
 */
#include <stddef.h>
#include <string.h>

#include <string>

#include <sys/stat.h>

#include "board.h"
#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "msg_manager.h"
#include "north_ms_update.h"
#include "qta.h"

namespace {

constexpr u16 kPort = IVRA_MODULE_PORT_MSP1;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

CSysMaintainManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        BRD_MkdirAll("/tmp/update", 0700) != 0) {
        return nullptr;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(kPort, u32Task, 0x1, 256) != 0) {
        return nullptr;
    }
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pManager == nullptr || SysMaintain_AddEquip(MAINTAIN_UNIT_ID) != 0 || NorthMsUpdate_Init(kPort) != 0) {
        return nullptr;
    }
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(kPort, &pstMsg, 0) == 0 && pstMsg != nullptr) {   /* the registrations */
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    return pManager;
}

std::string Be16(unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }

std::string Frame(u16 u16Command, const std::string &data)
{
    return std::string{2, 0, 0, 3} + Be16(4u + data.size()) + Be16(u16Command) + "\xFF\xFF" + data;
}

u32 g_u32Bound = 0;   /* what the file may hold after the last start taken */

/* One payload delivered; its answers checked. */
void Deliver(CSysMaintainManager *pManager, const std::string &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kPort, IVRA_MSG_PORT_RECV, 0, static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return;
    }
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    (void)pManager->ProcMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    const u8 *pu8In = reinterpret_cast<const u8 *>(payload.data());
    unsigned uAnswers = 0;
    MsgHead *pstAnswer = nullptr;
    while (IVRA_MsgRecv(kPort, &pstAnswer, 0) == 0 && pstAnswer != nullptr) {
        ++uAnswers;
        const u8 *p = IVRA_MsgPayload(pstAnswer);
        const size_t uLen = pstAnswer->u16PayloadLen;
        const bool bData = payload.size() >= 8 && (pu8In[7] & 0xFF) == 0xF1;
        const bool bOk = pstAnswer->u16MsgType == IVRA_MSG_PORT_SEND &&
                         pstAnswer->u16SrcModule == IVRA_MODULE_SYS_MAINTAIN && payload.size() >= 10 &&
                         uLen == (bData ? 11u : 9u) && p[0] == 1 && p[1] == 3 && p[2] == 0 &&
                         p[3] == (bData ? 7 : 5) && memcmp(p + 4, pu8In + 6, 4) == 0 && p[8] <= 1;
        if (!bOk || uAnswers > 1) {
            __builtin_trap();
        }
        if (pu8In[7] == 0xF0 && p[8] == 0 && payload.size() >= 16) {
            g_u32Bound = static_cast<u32>((pu8In[12] << 8) | pu8In[13]) * static_cast<u32>((pu8In[14] << 8) | pu8In[15]);
        }
        IVRA_MsgFree(pstAnswer);
        pstAnswer = nullptr;
    }
    struct stat st;
    if (BRD_Stat(NORTH_MS_PACKAGE, &st) == 0 && static_cast<u64>(st.st_size) > g_u32Bound &&
        static_cast<u64>(st.st_size) > 0) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static CSysMaintainManager *s_pManager = SetUp();
    if (s_pManager == nullptr) {
        return 0;
    }
    zevfuzz::FuzzRecords records(pData, uSize);
    zevfuzz::FuzzRecord stRec;
    while (records.Next(&stRec, 1)) {
        const u8 u8Kind = stRec.pu8Head[0] % 4;
        const u8 *pu8 = stRec.pu8Data;
        const size_t uLen = stRec.uLen;
        const std::string bytes(reinterpret_cast<const char *>(pu8), uLen);
        switch (u8Kind) {
        case 0:
            Deliver(s_pManager, bytes);
            break;
        case 1: {
            const u8 u8Head = uLen > 0 ? pu8[0] : 0;
            const u16 u16Command = static_cast<u16>(((u8Head & 0x80) ? 0xC9F0 : 0xE1F0) | (u8Head & 3));
            Deliver(s_pManager, Frame(u16Command, uLen > 0 ? bytes.substr(1) : std::string()));
            break;
        }
        case 2: {
            const u8 u8Count = uLen > 0 ? pu8[0] : 1;
            const u8 u8Size = uLen > 1 ? pu8[1] : 16;
            const u8 u8Window = uLen > 2 ? pu8[2] % 8 : 0;
            Deliver(s_pManager, Frame(0xE1F0, std::string{'\xFF', 0x21} + Be16(u8Count) + Be16(u8Size) +
                                                  static_cast<char>(u8Window) + '\xFF'));
            break;
        }
        default:
            for (unsigned i = 0; i < 2u * (uLen > 0 ? pu8[0] : 1); ++i) {
                s_pManager->Tick();
            }
            break;
        }
    }
    return 0;
}
