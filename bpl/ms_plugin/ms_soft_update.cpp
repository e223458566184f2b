/* The tester's commands, the start of an update and the maintenance service's answers (see ms_soft_update.h). */
#include "ms_soft_update.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_archive.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ms_plugin.h"
#include "ms_plugin_cmd_list.h"
#include "ms_plugin_msg_process.h"
#include "ms_update_task.h"
#include "qta.h"

#define SU_LOG(...) IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u16 kRequestMin = 12;   /* the frame head and at least '#' and the sub-command */
constexpr size_t kAnswerMax = 3 + 8 + MS_UPD_ATTR_LEN + MS_UPD_NAME_LEN + MS_UPD_VERSION_LEN;

bool IsFileChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

/* Four decimal numbers 0..255, no leading zero (so the address checked is the one the client reads). */
bool IsDottedIpv4(const char *pszText)
{
    const char *p = pszText;
    for (int iPart = 0; iPart < 4; ++iPart) {
        if (iPart > 0) {
            if (*p != '.') {
                return false;
            }
            ++p;
        }
        int iDigits = 0;
        u32 u32Value = 0;
        while (*p >= '0' && *p <= '9' && iDigits < 4) {
            u32Value = u32Value * 10 + static_cast<u32>(*p - '0');
            ++p;
            ++iDigits;
        }
        if (iDigits == 0 || iDigits > 3 || u32Value > 255 || (iDigits > 1 && p[-iDigits] == '0')) {
            return false;
        }
    }
    return *p == '\0';
}

/* A text of the request: u8 length, then the bytes, within the data. */
bool TakeText(CPayloadReader &rd, char *pszOut, size_t uCap)
{
    u8 u8Len = 0;
    if (!rd.GetU8(&u8Len) || u8Len >= uCap) {
        return false;
    }
    const u8 *pu8 = rd.Take(u8Len);
    if (pu8 == nullptr) {
        return false;
    }
    memcpy(pszOut, pu8, u8Len);
    pszOut[u8Len] = '\0';
    return memchr(pszOut, '\0', u8Len) == nullptr;
}

void PutBe16(u8 **ppu8, u16 u16Value)
{
    *(*ppu8)++ = static_cast<u8>(u16Value >> 8);
    *(*ppu8)++ = static_cast<u8>(u16Value);
}

void PutText(u8 **ppu8, const char *pszText, size_t uCap)
{
    const size_t uLen = strnlen(pszText, uCap - 1);
    *(*ppu8)++ = static_cast<u8>(uLen);
    memcpy(*ppu8, pszText, uLen);
    *ppu8 += uLen;
}

/* Sends a message of module 24 (sequence of the soft update) without or with a payload. */
void SendToModule(u16 u16Dst, u16 u16Type, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, u16Type, MS_SEQ_SOFT_UPDATE, u16Len);
    if (pstMsg == nullptr) {
        return;
    }
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin == nullptr) {
        IVRA_MsgFree(pstMsg);
        return;
    }
    (void)pPlugin->SendMsg(pstMsg, u16Dst);
}

u16 Result16(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    u16 u16Result = 1;
    return rd.GetU16(&u16Result) ? u16Result : 1;   /* a short answer is no success */
}

}  // namespace

u16 MsSoftUpdate_ParseStart(const u8 *pu8Data, size_t uLen, MsUpdateStart *pstOut)
{
    CPayloadReader rd(pu8Data, static_cast<u32>(uLen));
    u8 u8Key = 0;
    u8 u8Sub = 0;
    if (!rd.GetU8(&u8Key) || !rd.GetU8(&u8Sub) || u8Key != MS_UPD_KEY || u8Sub != MS_UPD_SUB_START ||
        !rd.GetU16BE(&pstOut->u16EquipTypeId) || !rd.GetU16BE(&pstOut->u16EquipId) ||
        !TakeText(rd, pstOut->szFile, sizeof(pstOut->szFile)) ||
        !TakeText(rd, pstOut->szServer, sizeof(pstOut->szServer))) {
        return 1;
    }
    const char *pszFile = pstOut->szFile;
    if (pszFile[0] == '\0' || pszFile[0] == '-' || pszFile[0] == '.') {
        return 1;
    }
    for (const char *p = pszFile; *p != '\0'; ++p) {
        if (!IsFileChar(*p)) {
            return 1;
        }
    }
    return IsDottedIpv4(pstOut->szServer) ? 0 : 1;
}

u16 MsSoftUpdate_FirstFile(const u8 *pu8Payload, size_t uLen, u16 *pu16FileLen)
{
    CPayloadReader rd(pu8Payload, static_cast<u32>(uLen));
    u8 u8Count = 0;
    u16 u16Type = 0;
    u8 u8FileType = 0;
    u8 u8VerLen = 0;
    if (!rd.GetU8(&u8Count) || u8Count == 0 || !rd.GetU16(&u16Type) || !rd.GetU8(&u8FileType) ||
        !rd.GetU8(&u8VerLen) || !rd.Skip(u8VerLen)) {
        return 1;
    }
    *pu16FileLen = static_cast<u16>(4u + u8VerLen);
    return 0;
}

void MsSoftUpdate_WorkDir(u16 u16EquipTypeId, u16 u16EquipId, char acOut[32])
{
    snprintf(acOut, 32, MS_UPD_WORK_FORMAT, u16EquipTypeId, u16EquipId);
}

void MsSoftUpdate_Release(const u32 *pu32Lock)
{
    if (pu32Lock != nullptr) {
        (void)QTA_SemaV(*pu32Lock);
    }
}

CMsSoftUpdate *CMsSoftUpdate::GetInstance()
{
    static CMsSoftUpdate *s_pInstance = new (std::nothrow) CMsSoftUpdate;
    return s_pInstance;
}

u16 CMsSoftUpdate::Init(u32 u32LockCount, const MsSoftUpdateCfg *pstCfg)
{
    m_pstCfg = pstCfg;
    m_u32LockCount = (u32LockCount > MS_UPD_MAX_LOCKS) ? MS_UPD_MAX_LOCKS : u32LockCount;
    for (u32 i = 0; i < m_u32LockCount; ++i) {
        char acName[16];
        snprintf(acName, sizeof(acName), MS_UPD_LOCK_FORMAT, static_cast<int>(i));
        m_abLockMade[i] = QTA_SemaCreate(acName, 1, 0, &m_au32Locks[i]) >= 0;
        if (!m_abLockMade[i]) {
            SU_LOG("lock %s!", acName);
        }
    }
    AddUnitLines();
    m_pstCursor = m_pstFirstEntry;
    return 0;
}

void CMsSoftUpdate::ResetForTest()
{
    while (m_pstFirstEntry != nullptr) {
        MsSoftVerEntry *pstNext = m_pstFirstEntry->pNext;
        delete m_pstFirstEntry;
        m_pstFirstEntry = pstNext;
    }
    while (m_pstFirstQuery != nullptr) {
        MsVerQueryNode *pstNext = m_pstFirstQuery->pNext;
        delete m_pstFirstQuery;
        m_pstFirstQuery = pstNext;
    }
    for (u32 i = 0; i < m_u32LockCount; ++i) {
        if (m_abLockMade[i]) {
            (void)QTA_SemaDelete(m_au32Locks[i]);
        }
    }
    *this = CMsSoftUpdate();
}

const MsSoftUpdateCfgRow *CMsSoftUpdate::RowOf(u16 u16EquipTypeId) const
{
    for (u32 i = 0; m_pstCfg != nullptr && m_pstCfg->pstRows != nullptr && i < m_pstCfg->u32RowCount; ++i) {
        if (m_pstCfg->pstRows[i].u16EquipTypeId == u16EquipTypeId) {
            return &m_pstCfg->pstRows[i];
        }
    }
    return nullptr;
}

const u32 *CMsSoftUpdate::LockOf(const MsSoftUpdateCfgRow &stRow) const
{
    if (stRow.s8LockIndex < 0 || static_cast<u32>(stRow.s8LockIndex) >= m_u32LockCount ||
        !m_abLockMade[stRow.s8LockIndex]) {
        return nullptr;
    }
    return &m_au32Locks[stRow.s8LockIndex];
}

/* ---- the tester's commands ---- */

u16 CMsSoftUpdate::ProcCmd(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16PayloadLen < kRequestMin) {
        return 1;
    }
    const u8 *pu8Data = IVRA_MsgPayload(pstMsg) + MS_RX_DATA;
    if (pu8Data[0] != MS_UPD_KEY) {
        return 1;
    }
    switch (pu8Data[1]) {
    case MS_UPD_SUB_FIRST:
        (void)SendReport(pstMsg, MS_UPD_SUB_FIRST, m_pstFirstEntry, m_pstFirstEntry != nullptr ? 0 : 1);
        return 0;
    case MS_UPD_SUB_NEXT:
        if (SendReport(pstMsg, MS_UPD_SUB_NEXT, m_pstCursor, 0) && m_pstCursor != nullptr) {
            m_pstCursor = m_pstCursor->pNext;
        }
        return 0;
    case MS_UPD_SUB_RESTART:
        m_pstCursor = m_pstFirstEntry;
        (void)SendReport(pstMsg, MS_UPD_SUB_RESTART, nullptr, 0);
        return 0;
    case MS_UPD_SUB_START: {
        u8 u8Result = 1;
        (void)StartUpdate(pstMsg, &u8Result);
        (void)SendReport(pstMsg, MS_UPD_SUB_START, nullptr, u8Result);
        return 0;
    }
    default:
        return 1;
    }
}

/* {result, '#', sub} and, for the report commands, the entry's record or the end marker. */
bool CMsSoftUpdate::SendReport(const MsgHead *pstReq, u8 u8Sub, const MsSoftVerEntry *pstEntry, u8 u8Result)
{
    u8 au8Data[kAnswerMax];
    u8 *pu8 = au8Data;
    *pu8++ = u8Result;
    *pu8++ = MS_UPD_KEY;
    *pu8++ = u8Sub;
    if (pstEntry != nullptr && (u8Sub == MS_UPD_SUB_FIRST || u8Sub == MS_UPD_SUB_NEXT)) {
        const u32 u32State = pstEntry->u32State.load();
        *pu8++ = static_cast<u8>(u32State);
        PutBe16(&pu8, pstEntry->u16EquipTypeId);
        PutBe16(&pu8, pstEntry->u16EquipId);
        PutText(&pu8, pstEntry->szAttr, sizeof(pstEntry->szAttr));
        PutText(&pu8, pstEntry->szName, sizeof(pstEntry->szName));
        PutText(&pu8, pstEntry->szVersion, sizeof(pstEntry->szVersion));
        SU_LOG("State %x", static_cast<unsigned>(u32State & 0xFF));
        SU_LOG("SoftAttr %s", pstEntry->szAttr);
        SU_LOG("SoftName %s", pstEntry->szName);
        SU_LOG("Ver %s", pstEntry->szVersion);
        SU_LOG("EquipId %x", pstEntry->u16EquipId);
        SU_LOG("EquipTypeId %x", pstEntry->u16EquipTypeId);
    } else if (u8Sub == MS_UPD_SUB_NEXT) {
        *pu8++ = 0;   /* the end of the list */
    }
    const u16 u16DataLen = static_cast<u16>(pu8 - au8Data);
    MsgHead *pstAns = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SEND, 0, MS_FRAME_HEAD_LEN + u16DataLen);
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pstAns == nullptr) {
        return false;
    }
    if (pPlugin == nullptr) {
        IVRA_MsgFree(pstAns);
        return false;
    }
    const u8 *pu8Req = IVRA_MsgPayload(pstReq);
    u8 *pu8Out = IVRA_MsgPayload(pstAns);
    CMsMessageProcessor::PutFrameHead(&pu8Out, pu8Req[MS_RX_CODE - 1], pu8Req[MS_RX_CODE],
                                      static_cast<u16>(u16DataLen + 4),
                                      static_cast<u16>((pu8Req[MS_RX_VALUE] << 8) | pu8Req[MS_RX_VALUE + 1]));
    memcpy(pu8Out, au8Data, u16DataLen);
    return pPlugin->SendMsg(pstAns, pstReq->u16SrcModule) == 0;
}

u16 CMsSoftUpdate::StartUpdate(const MsgHead *pstMsg, u8 *pu8Result)
{
    *pu8Result = 1;
    MsUpdateStart stStart;
    if (MsSoftUpdate_ParseStart(IVRA_MsgPayload(pstMsg) + MS_RX_DATA, pstMsg->u16PayloadLen - MS_RX_DATA, &stStart) !=
        0) {
        SU_LOG("Update request refused");
        return 1;
    }
    SU_LOG("UpdateFile %s", stStart.szFile);
    SU_LOG("ServerIP %s", stStart.szServer);
    MsSoftVerEntry *pstEntry = FindEntryRw(stStart.u16EquipTypeId, stStart.u16EquipId);
    if (pstEntry == nullptr) {
        return 1;
    }
    const u32 u32State = pstEntry->u32State.load();
    /* an entry a task still works on (or that was removed) takes no second one */
    if ((u32State != MS_UPD_IDLE && u32State != MS_UPD_FAILED) || pstEntry->u8Busy.load() != 0 ||
        pstEntry->u8Removal.load() != 0) {
        return 1;
    }
    pstEntry->u8Busy = 1;
    if (MsUpdateTask_Start(this, pstEntry, stStart.szFile, stStart.szServer) != 0) {
        pstEntry->u8Busy = 0;
        return 1;
    }
    *pu8Result = 0;
    return 0;
}

/* ---- the maintenance service (a south device's update) ---- */

/* The south device whose update the maintenance service runs. */
MsSoftVerEntry *CMsSoftUpdate::RunningEntry() const
{
    for (MsSoftVerEntry *p = m_pstFirstEntry; p != nullptr; p = p->pNext) {
        if (p->u16EquipTypeId != MS_UPD_UNIT_TYPE && RowOf(p->u16EquipTypeId) != nullptr &&
            p->u32State.load() == MS_UPD_RUNNING) {
            return p;
        }
    }
    return nullptr;
}

void CMsSoftUpdate::EndRunning(MsSoftVerEntry *pstEntry, u32 u32State)
{
    pstEntry->u32State = u32State;
    MsSoftUpdate_Release(pstEntry->pu32Lock);
    char acDir[32];
    MsSoftUpdate_WorkDir(pstEntry->u16EquipTypeId, pstEntry->u16EquipId, acDir);
    (void)IVRA_RemoveTree(acDir);
    SU_LOG("Soft Update EquipId 0x%X State 0x%X", pstEntry->u16EquipId, static_cast<unsigned>(u32State));
}

void CMsSoftUpdate::FailRunning(MsSoftVerEntry *pstEntry) { EndRunning(pstEntry, MS_UPD_FAILED); }

/* An answer with no update followed (its device was removed) goes no further. */
void CMsSoftUpdate::OnPrepareAnswer(const MsgHead *pstMsg)
{
    MsSoftVerEntry *pstEntry = RunningEntry();
    if (pstEntry == nullptr) {
        return;
    }
    if (Result16(pstMsg) != 0) {
        FailRunning(pstEntry);
        return;
    }
    SendToModule(IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_WEB_FINISH, nullptr, 0);
}

void CMsSoftUpdate::OnPackageInfo(const MsgHead *pstMsg)
{
    MsSoftVerEntry *pstEntry = RunningEntry();
    if (pstEntry == nullptr) {
        return;
    }
    u16 u16FileLen = 0;
    if (MsSoftUpdate_FirstFile(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &u16FileLen) != 0) {
        FailRunning(pstEntry);
        return;
    }
    /* the first file's description, as it came */
    SendToModule(IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_WEB_START, IVRA_MsgPayload(pstMsg) + 1, u16FileLen);
}

void CMsSoftUpdate::OnStartAnswer(const MsgHead *pstMsg)
{
    MsSoftVerEntry *pstEntry = RunningEntry();
    if (pstEntry == nullptr) {
        return;
    }
    if (Result16(pstMsg) != 0) {
        FailRunning(pstEntry);
    }
    m_u32PollProgress = 1;
}

void CMsSoftUpdate::PollProgress()
{
    if (m_u32PollProgress != 0) {
        SendToModule(IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_WEB_PROGRESS, nullptr, 0);
    }
}

void CMsSoftUpdate::OnProgress(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    u8 u8State = 0;
    if (m_u32PollProgress == 0 || !rd.GetU8(&u8State) || u8State == 1) {
        return;
    }
    m_u32PollProgress = 0;
    MsSoftVerEntry *pstEntry = RunningEntry();
    if (pstEntry != nullptr) {
        EndRunning(pstEntry, u8State == 0 ? MS_UPD_FINISHED : MS_UPD_FAILED);
    }
}
