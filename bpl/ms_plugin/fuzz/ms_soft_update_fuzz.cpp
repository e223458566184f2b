/*
 * Fuzz target: the tester's software update as the message processor hands
 * it its messages. An input is a run of steps {u8 route; u8 sequence; u8
 * length; bytes}; the route's low 4 bits pick: 0 the tester's 0xF9 request
 * (a start request, sub-command 3, goes to its parser only, so that no
 * update task is made), 1 the equipment list 0x107, 2 an equipment change
 * 0x108, 3 a signal report 0x20A, 4 a version answer 0x201, 5..8 the
 * maintenance service's answers 0x70C, 0x710, 0x70D and 0x70E, 9 the start
 * request's parser, 10 the package list's parser; bit 7 runs a tick after
 * the step. After every step: no two lines of one equipment, the report
 * cursor on a line or at the end, every text terminated, every message sent
 * well formed; an accepted start request names a plain file and a dotted
 * address. Between inputs every south device is removed again.
 */
#include <arpa/inet.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ms_fuzz_support.h"
#include "ms_soft_update.h"
#include "ms_test_frames.h"

namespace {

const u16 kPeers[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_SYS_MAINTAIN, mstest::kPort};
const MsSoftUpdateCfgRow kRows[] = {{0x8023, 0x1116, 3, 0}, {0x8002, 0x1001, 0, -1}};
const MsSoftUpdateProduct kProduct = {"V100R001C00SPC000", "ZEV31T", nullptr, nullptr, 0, nullptr, 0};
const MsSoftUpdateCfg kCfg = {2, kRows, &kProduct};
const u16 kAnswerTypes[] = {IVRA_MSG_UPD_WEB_PREPARE, IVRA_MSG_UPD_WEB_FINISH, IVRA_MSG_UPD_WEB_START,
                            IVRA_MSG_UPD_WEB_PROGRESS};

void Check(u16 u16Module, const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    bool bOk = pstMsg->u16SrcModule == IVRA_MODULE_MS_PLUGIN;
    if (u16Module == IVRA_MODULE_EQUIP_MANAGER) {
        bOk = bOk && u16Len == 6 && pstMsg->u16Sequence == 5 &&
              (pstMsg->u16MsgType == IVRA_MSG_EQ_QUERY_SIG || pstMsg->u16MsgType == IVRA_MSG_EQ_REG_TYPE_SIG);
    } else if (u16Module == mstest::kPort) {
        /* {01, FF, BE length = data + 4, ...}: at least result, '#', sub-command */
        bOk = bOk && pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && u16Len >= 8 + 3 && pu8[0] == 1 && pu8[1] == 0xFF &&
              ((pu8[2] << 8) | pu8[3]) == u16Len - 4 && pu8[9] == '#';
    } else {
        bOk = bOk && pstMsg->u16Sequence == 5;
    }
    if (!bOk) {
        __builtin_trap();
    }
}

/* The list's shape: one line per equipment, the cursor on a line or at the end, every text ended. */
void CheckList(const CMsSoftUpdate *pSoft)
{
    std::set<std::pair<u16, u16>> seen;
    bool bCursorFound = pSoft->Cursor() == nullptr;
    for (const MsSoftVerEntry *p = pSoft->FirstEntry(); p != nullptr; p = p->pNext) {
        if (!seen.insert({p->u16EquipTypeId, p->u16EquipId}).second || strnlen(p->szVersion, sizeof(p->szVersion)) ==
                                                                            sizeof(p->szVersion)) {
            __builtin_trap();
        }
        bCursorFound = bCursorFound || p == pSoft->Cursor();
    }
    if (!bCursorFound) {
        __builtin_trap();
    }
}

void CheckStart(const u8 *pu8, size_t uLen)
{
    MsUpdateStart stStart;
    if (MsSoftUpdate_ParseStart(pu8, uLen, &stStart) != 0) {
        return;
    }
    const size_t uFile = strlen(stStart.szFile);
    struct in_addr stAddr;
    if (uFile == 0 || uFile > MS_UPD_FILE_MAX || strspn(stStart.szFile, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") != uFile ||
        stStart.szFile[0] == '-' || stStart.szFile[0] == '.' || inet_pton(AF_INET, stStart.szServer, &stAddr) != 1 ||
        strlen(stStart.szServer) > MS_UPD_SERVER_MAX) {
        __builtin_trap();
    }
}

void Deliver(CMsSoftUpdate *pSoft, u8 u8Route, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    const u8 u8Kind = u8Route & 0x0F;
    if (u8Kind == 0) {
        const std::string frame = mstest::Frame(0xF9, 0x1234, std::string(reinterpret_cast<const char *>(pu8), uLen));
        if (uLen >= 2 && pu8[0] == '#' && pu8[1] == MS_UPD_SUB_START) {
            CheckStart(pu8, uLen);
            return;
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(mstest::kPort, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(frame.size()));
        if (pstMsg != nullptr) {
            memcpy(IVRA_MsgPayload(pstMsg), frame.data(), frame.size());
            (void)pSoft->ProcCmd(pstMsg);
            IVRA_MsgFree(pstMsg);
        }
        return;
    }
    if (u8Kind == 9) {
        CheckStart(pu8, uLen);
        return;
    }
    if (u8Kind == 10) {
        u16 u16FileLen = 0;
        if (MsSoftUpdate_FirstFile(pu8, uLen, &u16FileLen) == 0 && (u16FileLen < 4 || 1u + u16FileLen > uLen)) {
            __builtin_trap();
        }
        return;
    }
    static const u16 s_au16Types[] = {0, IVRA_MSG_EQ_REG_EQUIP_CHANGE, IVRA_MSG_EQ_EQUIP_CHANGE, IVRA_MSG_EQ_SIG_REPORT,
                                      IVRA_MSG_EQ_QUERY_SIG};
    const bool bService = u8Kind >= 5 && u8Kind <= 8;
    if (!bService && u8Kind > 4) {
        return;
    }
    const u16 u16Type = bService ? kAnswerTypes[u8Kind - 5] : s_au16Types[u8Kind];
    MsgHead *pstMsg = IVRA_MsgAlloc(bService ? IVRA_MODULE_SYS_MAINTAIN : IVRA_MODULE_EQUIP_MANAGER, u16Type, u16Seq,
                                    static_cast<u16>(uLen));
    if (pstMsg == nullptr) {
        return;
    }
    if (uLen != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8, uLen);
    }
    switch (u16Type) {
    case IVRA_MSG_EQ_REG_EQUIP_CHANGE: pSoft->OnEquipList(pstMsg); break;
    case IVRA_MSG_EQ_EQUIP_CHANGE: pSoft->OnEquipChange(pstMsg); break;
    case IVRA_MSG_EQ_SIG_REPORT: pSoft->OnSigReport(pstMsg); break;
    case IVRA_MSG_EQ_QUERY_SIG: pSoft->OnVersionAnswer(pstMsg); break;
    case IVRA_MSG_UPD_WEB_PREPARE: pSoft->OnPrepareAnswer(pstMsg); break;
    case IVRA_MSG_UPD_WEB_FINISH: pSoft->OnPackageInfo(pstMsg); break;
    case IVRA_MSG_UPD_WEB_START: pSoft->OnStartAnswer(pstMsg); break;
    default: pSoft->OnProgress(pstMsg); break;
    }
    IVRA_MsgFree(pstMsg);
}

/* Every south device removed again, the cursor back on the first line. */
void RemoveSouthDevices(CMsSoftUpdate *pSoft)
{
    for (;;) {
        u16 u16Type = 0;
        u16 u16Id = 0;
        const MsVerQueryNode *pstNode = pSoft->FirstQuery();
        const MsSoftVerEntry *pstEntry = pSoft->FirstEntry();
        while (pstEntry != nullptr && pstEntry->u16EquipTypeId == MS_UPD_UNIT_TYPE) {
            pstEntry = pstEntry->pNext;
        }
        if (pstNode != nullptr) {
            u16Type = pstNode->u16EquipTypeId;
            u16Id = pstNode->u16EquipId;
        } else if (pstEntry != nullptr) {
            u16Type = pstEntry->u16EquipTypeId;
            u16Id = pstEntry->u16EquipId;
        } else {
            break;
        }
        const std::string removal = mstest::Le16(0) + mstest::Le16(u16Type) + mstest::Le16(u16Id);
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, 6);
        if (pstMsg == nullptr) {
            __builtin_trap();
        }
        memcpy(IVRA_MsgPayload(pstMsg), removal.data(), removal.size());
        pSoft->OnEquipChange(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    const std::string restart = mstest::Frame(0xF9, 0, "#" + mstest::Bytes({MS_UPD_SUB_RESTART}));
    MsgHead *pstMsg = IVRA_MsgAlloc(mstest::kPort, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(restart.size()));
    if (pstMsg != nullptr) {
        memcpy(IVRA_MsgPayload(pstMsg), restart.data(), restart.size());
        (void)pSoft->ProcCmd(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CMsSoftUpdate *s_pSoft = [] {
        if (!msfuzz::StartPeers(kPeers, IVRA_MODULE_MS_PLUGIN)) {
            return static_cast<CMsSoftUpdate *>(nullptr);
        }
        CMsSoftUpdate *pSoft = CMsSoftUpdate::GetInstance();
        return (pSoft != nullptr && pSoft->Init(1, &kCfg) == 0) ? pSoft : nullptr;
    }();
    if (s_pSoft == nullptr || uSize > 0x4000) {
        return 0;
    }
    size_t uAt = 0;
    msfuzz::Step stStep{};
    while (msfuzz::NextStep(pData, uSize, &uAt, &stStep)) {
        Deliver(s_pSoft, stStep.u8Route, stStep.u16Seq, stStep.pu8Data, stStep.uLen);
        if ((stStep.u8Route & 0x80) != 0) {
            s_pSoft->PollVersions();
            s_pSoft->SweepRemoved();
            s_pSoft->PollProgress();
        }
        CheckList(s_pSoft);
        msfuzz::Drain(kPeers, Check);
    }
    RemoveSouthDevices(s_pSoft);
    CheckList(s_pSoft);
    msfuzz::Drain(kPeers, Check);
    if (s_pSoft->FirstQuery() != nullptr || s_pSoft->PollFlag() != 0) {
        __builtin_trap();
    }
    return 0;
}
