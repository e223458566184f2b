/*
 * Fuzz target: the binary-protocol source's messages 0x714-0x719 and the
 * descriptions they read. An input is a run of steps {u8 kind; u8 length;
 * bytes}: kind 0 writes the bytes as "/tmp/config.txt" (unsigned), kind 6
 * lays a package signed with the run's own key into "/tmp" and, when bytes
 * follow, puts them in place of one of its files (byte 0 chooses which);
 * the others send the bytes as 0x714, 0x715, 0x716, 0x717 or 0x719.
 * Whatever they hold: 0x714 is answered once with result 0 and the entries
 * that fill the answer, or {1, 0}; 0x715 echoes a whole text {0, n, text}
 * and answers nothing else; 0x716 answers 4 bytes and, shorter than its 9,
 * leaves the reboot flag; 0x717 answers 5 bytes echoing its first three
 * with a state up to 3 and a percent up to 100; 0x719 never answers.
 */
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "board.h"
#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "monitor_maintain.h"
#include "msg_manager.h"
#include "qta.h"
#include "signed_package.h"

namespace {

constexpr u16 kPeer = IVRA_MODULE_BIN;
const u16 kTypes[] = {IVRA_MSG_UPD_BIN_PATH, IVRA_MSG_UPD_BIN_DOWNLOAD, IVRA_MSG_UPD_BIN_START, IVRA_MSG_UPD_BIN_STATE,
                      IVRA_MSG_UPD_BIN_STOP};
const char kKeys[] = "<BigPacket>\nType=224\nBigName=pkg.tar.gz\nBigVersion=V1\nPatch=0\nSubCount=2\n<SubPacket>\n"
                     "SubPacket=1\nEquipTypeID=8\nFileType=176\nFileName=rect.bin\nFileLen=4\nFileCrc=1\nSubVersion=R2\n"
                     "SubPacket=2\nEquipTypeID=9\nFileType=177\nFileName=app.bin\nFileLen=5\nFileCrc=1\n"
                     "SubVersion=V100R001\n";
const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"update.sh", "#!/bin/sh\necho OK\n"}, {"rect.bin", "rect"}, {"app.bin", "12345"}};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

std::string g_config;

CSysMaintainManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        BRD_MkdirAll("/tmp", 0755) != 0 || !zevfuzz::MakeUpdateKey()) {
        return nullptr;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    g_config = zevfuzz::SignedConfig(kKeys, kFiles);
    u32 u32Task = 0;
    if (g_config.empty() || QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(kPeer, u32Task, 0x1, 256) != 0) {
        return nullptr;
    }
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pManager == nullptr || SysMaintain_AddEquip(MAINTAIN_UNIT_ID) != 0 || BinUpdate_Register() != 0) {
        return nullptr;
    }
    return pManager;
}

void Put(const std::string &name, const std::string &content)
{
    (void)zevfuzz::PutBoardFile(("/tmp/" + name).c_str(), reinterpret_cast<const u8 *>(content.data()), content.size());
}

void LayPackage(const u8 *pu8, size_t uLen)
{
    Put("config.txt", g_config);
    for (const auto &file : kFiles) {
        Put(file.first, file.second);
    }
    if (uLen > 0) {
        const size_t uWhich = pu8[0] % (kFiles.size() + 1);
        const std::string bytes(reinterpret_cast<const char *>(pu8 + 1), uLen - 1);
        Put(uWhich == kFiles.size() ? "config.txt" : kFiles[uWhich].first, bytes);
    }
}

void Check(u16 u16Type, const u8 *pu8Request, size_t uRequest, const u8 *p, size_t uLen)
{
    bool bOk = true;
    switch (u16Type) {
    case IVRA_MSG_UPD_BIN_PATH: {
        size_t uAt = 3;
        for (size_t i = 0; uLen >= 3 && i < p[2]; ++i) {
            uAt = (uAt + 4 <= uLen) ? uAt + 4 + p[uAt + 3] : uLen + 1;
        }
        const bool bRefused = uLen == 3 && p[0] == 1 && p[1] == 0 && p[2] == 0;
        bOk = bRefused || (uLen >= 3 && p[0] == 0 && p[1] == 0 && p[2] > 0 && uAt == uLen);
        break;
    }
    case IVRA_MSG_UPD_BIN_DOWNLOAD:
        bOk = uRequest >= 3 && uLen == 3u + pu8Request[2] && p[0] == 0 && p[1] == 0 && p[2] == pu8Request[2] &&
              memcmp(p + 3, pu8Request + 3, p[2]) == 0;
        break;
    case IVRA_MSG_UPD_BIN_START:
        bOk = uLen == 4 && (p[0] | p[1]) <= 1;
        break;
    case IVRA_MSG_UPD_BIN_STATE:
        bOk = uLen == 5 && uRequest >= 3 && memcmp(p, pu8Request, 3) == 0 && p[3] <= 3 && p[4] <= 100;
        break;
    default:
        bOk = false;
        break;
    }
    if (!bOk) {
        __builtin_trap();
    }
}

u8 RebootFlag(CSysMaintainManager *pManager)
{
    CMonitorMaintain *pUnit = dynamic_cast<CMonitorMaintain *>(pManager->FindMaintainEquip(MAINTAIN_UNIT_ID));
    return (pUnit != nullptr) ? pUnit->GetRebootAfterUpdate() : 0xFF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static CSysMaintainManager *s_pManager = SetUp();
    if (s_pManager == nullptr) {
        return 0;
    }
    static u16 s_u16Seq = 0;
    zevfuzz::FuzzRecords records(pData, uSize);
    zevfuzz::FuzzRecord stRec;
    while (records.Next(&stRec, 1)) {
        const u8 u8Kind = stRec.pu8Head[0] % 7;
        const u8 *pu8 = stRec.pu8Data;
        const size_t uLen = stRec.uLen;
        if (u8Kind == 0) {
            (void)zevfuzz::PutBoardFile("/tmp/config.txt", pu8, uLen);
            continue;
        }
        if (u8Kind == 6) {
            LayPackage(pu8, uLen);
            continue;
        }
        const u16 u16Type = kTypes[u8Kind - 1];
        const u8 u8FlagBefore = RebootFlag(s_pManager);
        MsgHead *pstMsg = IVRA_MsgAlloc(kPeer, u16Type, ++s_u16Seq, static_cast<u16>(uLen));
        if (pstMsg == nullptr) {
            return 0;
        }
        if (uLen > 0) {
            memcpy(IVRA_MsgPayload(pstMsg), pu8, uLen);
        }
        (void)s_pManager->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        unsigned uAnswers = 0;
        MsgHead *pstAnswer = nullptr;
        while (IVRA_MsgRecv(kPeer, &pstAnswer, 0) == 0 && pstAnswer != nullptr) {
            ++uAnswers;
            if (pstAnswer->u16MsgType != u16Type || pstAnswer->u16SrcModule != IVRA_MODULE_BIN) {
                __builtin_trap();
            }
            Check(u16Type, pu8, uLen, IVRA_MsgPayload(pstAnswer), pstAnswer->u16PayloadLen);
            IVRA_MsgFree(pstAnswer);
            pstAnswer = nullptr;
        }
        const bool bText = uLen >= 3 && 3u + pu8[2] <= uLen;
        const bool bAnswered = u16Type == IVRA_MSG_UPD_BIN_PATH || u16Type == IVRA_MSG_UPD_BIN_START ||
                               (u16Type == IVRA_MSG_UPD_BIN_STATE && uLen >= 3) ||
                               (u16Type == IVRA_MSG_UPD_BIN_DOWNLOAD && bText);
        if (uAnswers != (bAnswered ? 1u : 0u) ||
            (u16Type == IVRA_MSG_UPD_BIN_START && uLen < 9 && RebootFlag(s_pManager) != u8FlagBefore)) {
            __builtin_trap();
        }
    }
    return 0;
}
