/* Request builders, reply readers, log and operation log of the LCD. */
#include "lui_public.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

constexpr u16 kLoginUserMax = 20;
constexpr u16 kLoginPasswordField = 6;
constexpr u32 kLogTextMax = 199;
constexpr u32 kSigEntryHead = 4;   /* u16 signal id; u16 value length */

CLuiFrame *Frame() { return CLuiFrame::GetInstance(); }

/* Sends a message through the frame; frees it when the post fails. */
u16 SendOrFree(u16 u16Dst, MsgHead *pstMsg, u16 u16Owner)
{
    CLuiFrame *pFrame = Frame();
    if (pFrame == nullptr) {
        IVRA_MsgFree(pstMsg);
        return LUI_ERR_NO_MEMORY;
    }
    const u16 u16Ret = pFrame->SendMsg(u16Dst, pstMsg, u16Owner);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

MsgHead *Alloc(u16 u16Type, u32 u32Len)
{
    CLuiFrame *pFrame = Frame();
    return (pFrame != nullptr && u32Len <= 0xFFFFu) ? pFrame->AllocMsg(u16Type, static_cast<u16>(u32Len)) : nullptr;
}

u16 U16At(const u8 *pu8) { return static_cast<u16>(pu8[0] | (pu8[1] << 8)); }

}  // namespace

void LUI_Log(u16 u16Module, u8 u8Level, const char *pszFile, u32 u32Line, const char *pszFormat, ...)
{
    CLuiFrame *pFrame = Frame();
    const char *pszName = (pFrame != nullptr) ? pFrame->GetUserName() : nullptr;
    /* the frame keeps the name in a 20-byte field that a 20-character name fills */
    char szUser[LUI_USER_NAME_LEN + 1] = {};
    if (pszName != nullptr && pszName[0] != '\0') {
        memcpy(szUser, pszName, strnlen(pszName, LUI_USER_NAME_LEN));
    } else {
        memcpy(szUser, "admin", 5);
    }
    char szText[kLogTextMax + 2];   /* 200 characters and more are refused */
    va_list args;
    va_start(args, pszFormat);
    const int iLen = vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    if (iLen < 0 || static_cast<u32>(iLen) > kLogTextMax) {
        IVRA_LogPrint(u16Module, u8Level, pszFile, u32Line, "user=%s. vsnprintf_s err = %d", szUser, iLen);
        return;
    }
    IVRA_LogPrint(u16Module, u8Level, pszFile, u32Line, "user=%s. %s", szUser, szText);
}

u16 LUI_SendLoginRequest(const char *pszUser, const char *pszPassword, u16 u16Owner)
{
    if (pszUser == nullptr || pszPassword == nullptr || strnlen(pszUser, kLoginUserMax + 1u) > kLoginUserMax ||
        strnlen(pszPassword, kLoginPasswordField + 1u) > kLoginPasswordField) {
        return 1;
    }
    MsgHead *pstMsg = Alloc(IVRA_MSG_USR_LOGIN, kLoginUserMax + kLoginPasswordField);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    memcpy(pu8, pszUser, strlen(pszUser));
    memcpy(pu8 + kLoginUserMax, pszPassword, strlen(pszPassword));
    return SendOrFree(IVRA_MODULE_USER, pstMsg, u16Owner);
}

u16 LUI_SendLogoutRequest(const char *pszUser, u16 u16Owner)
{
    if (pszUser == nullptr || strnlen(pszUser, kLoginUserMax + 1u) > kLoginUserMax) {
        return 1;
    }
    MsgHead *pstMsg = Alloc(IVRA_MSG_USR_LOGOUT, kLoginUserMax);
    if (pstMsg == nullptr) {
        return 1;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pszUser, strlen(pszUser));
    return SendOrFree(IVRA_MODULE_USER, pstMsg, u16Owner);
}

u16 LUI_SendSigQuery(u16 u16EquipId, u16 u16Count, const u16 *pu16SigIds, u16 u16Owner)
{
    if (pu16SigIds == nullptr) {
        return LUI_ERR_NULL;
    }
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_QUERY_SIG, 4u + 2u * u16Count);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipId, &pu8);
    IVRA_PutU16LE(u16Count, &pu8);
    for (u16 i = 0; i < u16Count; ++i) {
        IVRA_PutU16LE(pu16SigIds[i], &pu8);
    }
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

u16 LUI_SendSetSigRequest(u16 u16EquipId, const void *pEntry, u16 u16Owner)
{
    if (pEntry == nullptr) {
        return 1;
    }
    const u16 u16ValueLen = U16At(static_cast<const u8 *>(pEntry) + 2);
    if (u16ValueLen > LUI_SET_VALUE_MAX) {
        return 1;
    }
    const u32 u32EntryLen = kSigEntryHead + u16ValueLen;
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_SET_SIG, 4u + u32EntryLen);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipId, &pu8);
    IVRA_PutU16LE(1, &pu8);
    memcpy(pu8, pEntry, u32EntryLen);
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

u16 LUI_SendSetSigValue(u16 u16EquipId, u16 u16SigId, const void *pValue, u16 u16Len, u16 u16Owner)
{
    if ((pValue == nullptr && u16Len != 0) || u16Len > LUI_SET_VALUE_MAX) {
        return 1;
    }
    u8 au8Entry[kSigEntryHead + LUI_SET_VALUE_MAX] = {};
    u8 *pu8 = au8Entry;
    IVRA_PutU16LE(u16SigId, &pu8);
    IVRA_PutU16LE(u16Len, &pu8);
    if (u16Len != 0) {
        memcpy(pu8, pValue, u16Len);
    }
    return LUI_SendSetSigRequest(u16EquipId, au8Entry, u16Owner);
}

u16 LUI_SendAlarmCountQuery(u16 u16MsgType, u8 u8Selector, u16 u16Owner)
{
    MsgHead *pstMsg = Alloc(u16MsgType, 1);
    if (pstMsg == nullptr) {
        return 1;
    }
    IVRA_MsgPayload(pstMsg)[0] = u8Selector;
    (void)SendOrFree(IVRA_MODULE_ALARM, pstMsg, u16Owner);
    return 0;
}

const u8 *LUI_FindReplyEntry(const u8 *pu8Payload, u16 u16Len, u16 u16Id)
{
    if (pu8Payload == nullptr || u16Len < 6) {
        return nullptr;
    }
    const u16 u16Count = U16At(pu8Payload + 4);
    u32 u32At = 6;
    for (u16 i = 0; i < u16Count; ++i) {
        if (u32At + 4 > u16Len) {
            return nullptr;
        }
        const u16 u16EntryLen = U16At(pu8Payload + u32At + 2);
        if (u32At + 4 + u16EntryLen > u16Len) {
            return nullptr;
        }
        if (U16At(pu8Payload + u32At) == u16Id) {
            return pu8Payload + u32At;
        }
        u32At += 4u + u16EntryLen;
    }
    return nullptr;
}

u16 LUI_ParseSigQueryReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, void *pOut, u16 u16OutSize)
{
    if (pOut == nullptr || pstReply == nullptr || pstReply->u16MsgType != IVRA_MSG_EQ_QUERY_SIG) {
        return LUI_ERR_REPLY_TYPE;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    /* an answer too short for its status and equipment id confirms neither */
    if (pstReply->u16PayloadLen < 4 || U16At(pu8) != 0 || U16At(pu8 + 2) != u16EquipId) {
        return LUI_ERR_REPLY_MISMATCH;
    }
    const u8 *pu8Entry = LUI_FindReplyEntry(pu8, pstReply->u16PayloadLen, u16SigId);
    if (pu8Entry == nullptr) {
        return LUI_ERR_REPLY_NO_SIG;
    }
    const u16 u16ValueLen = U16At(pu8Entry + 2);
    if (u16ValueLen > u16OutSize) {
        return 1;   /* the value does not fit the caller's buffer: nothing copied */
    }
    memcpy(pOut, pu8Entry + kSigEntryHead, u16ValueLen);
    return 0;
}

u16 LUI_ParseSetSigReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, u16 *pu16Result)
{
    if (pstReply == nullptr || pu16Result == nullptr || pstReply->u16MsgType != IVRA_MSG_EQ_SET_SIG ||
        pstReply->u16PayloadLen < 6) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    if (U16At(pu8) != 0 || U16At(pu8 + 2) != u16EquipId) {
        return 1;
    }
    const u16 u16Count = U16At(pu8 + 4);
    for (u32 i = 0; i < u16Count && 6u + 4u * i + 4u <= pstReply->u16PayloadLen; ++i) {
        if (U16At(pu8 + 6 + 4 * i) == u16SigId) {
            *pu16Result = U16At(pu8 + 8 + 4 * i);
            return 0;
        }
    }
    return 1;
}

u16 LUI_ParseAlarmCountReply(u16 u16MsgType, u8 u8Selector, const MsgHead *pstReply, u16 *pu16Count)
{
    if (pstReply == nullptr || pu16Count == nullptr) {
        return 1;
    }
    /* a menu never reads an answer it did not ask for */
    if (pstReply->u16MsgType != u16MsgType) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    if (u16MsgType == IVRA_MSG_ALM_GET_COUNTS) {
        /* {u8 selector echoed; u16 critical, major, minor, warning} */
        *pu16Count = 0;
        if (pstReply->u16PayloadLen < 9 || pu8[0] != u8Selector) {
            return 1;
        }
        u32 u32Sum = 0;
        for (u32 i = 0; i < 4; ++i) {
            u32Sum += U16At(pu8 + 1 + 2 * i);
        }
        *pu16Count = static_cast<u16>(u32Sum);
        return 0;
    }
    if (u16MsgType == LUI_MSG_ALM_HISTORY_COUNT) {
        *pu16Count = 0;
        if (pstReply->u16PayloadLen < 2) {
            return 1;
        }
        *pu16Count = U16At(pu8);
        return 0;
    }
    return 1;
}

u16 LUI_SendActiveAlarmQuery(u16 u16EquipId, u8 u8Order, u16 u16Owner)
{
    MsgHead *pstMsg = Alloc(IVRA_MSG_ALM_GET_ACTIVE, 3);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipId, &pu8);
    *pu8 = u8Order;
    return SendOrFree(IVRA_MODULE_ALARM, pstMsg, u16Owner);
}

u16 LUI_SendAllEquipListQuery(u16 u16Owner)
{
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_GET_EQUIP_LIST, 0);
    if (pstMsg == nullptr) {
        return 1;
    }
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

u16 LUI_SendEquipIdListQuery(u16 u16EquipTypeId, u16 u16Owner)
{
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_GET_TYPE_EQUIPS, 2);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipTypeId, &pu8);
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

u16 LUI_SendSigValuesQuery(const LuiSigRef *pstEntries, const u16 *pu16Indexes, u16 u16Count, u16 u16Owner)
{
    const u16 u16N = (pu16Indexes != nullptr) ? u16Count : 0;
    if (pstEntries == nullptr && u16N != 0) {
        return 1;
    }
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_GET_SIG_VALUES, 2u + 4u * u16N);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16N, &pu8);
    for (u16 i = 0; i < u16N; ++i) {
        const LuiSigRef &stRef = pstEntries[pu16Indexes[i]];
        IVRA_PutU16LE(stRef.u16EquipId, &pu8);
        IVRA_PutU16LE(stRef.u16SigId, &pu8);
    }
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

u16 LUI_SendEquipInfoQuery(u16 u16EquipTypeId, u16 u16Selector, u16 u16Owner)
{
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_GET_EQUIP_INFO, 4);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipTypeId, &pu8);
    IVRA_PutU16LE(u16Selector, &pu8);
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

u16 LUI_SendSigChangeSubscribe(u16 u16EquipTypeId, u16 u16Count, const u16 *pu16SigIds, u16 u16Owner)
{
    if (pu16SigIds == nullptr || u16Count == 0) {
        return 1;
    }
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_REG_TYPE_SIG, 4u + 2u * u16Count);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipTypeId, &pu8);
    IVRA_PutU16LE(u16Count, &pu8);
    for (u16 i = 0; i < u16Count; ++i) {
        IVRA_PutU16LE(pu16SigIds[i], &pu8);
    }
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

u16 LUI_SendAlarmCfgQuery(u16 u16EquipTypeId, u16 u16AlarmId, u16 u16Owner)
{
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_GET_ALARM_PARAM, 6);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipTypeId, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(u16AlarmId, &pu8);
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

u16 LUI_SendEquipSigPairQuery(const u16 *pu16EquipIds, const u16 *pu16AlarmIds, u16 u16Count, u16 u16Owner)
{
    if (pu16EquipIds == nullptr || pu16AlarmIds == nullptr || u16Count == 0) {
        return 1;
    }
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_GET_ALARM_RELATION, 2u + 4u * u16Count);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16Count, &pu8);
    for (u16 i = 0; i < u16Count; ++i) {
        IVRA_PutU16LE(pu16EquipIds[i], &pu8);
        IVRA_PutU16LE(pu16AlarmIds[i], &pu8);
    }
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

u16 LUI_SendFormulaEvalRequest(u16 u16Count, u16 u16EquipId, const char *const *ppszTexts, u16 u16Owner)
{
    if (ppszTexts == nullptr) {
        return LUI_ERR_NULL;
    }
    u32 u32Len = 4;
    for (u16 i = 0; i < u16Count; ++i) {
        if (ppszTexts[i] == nullptr) {
            return LUI_ERR_NULL;
        }
        u32Len += 2u + static_cast<u32>(strnlen(ppszTexts[i], 0xFFFFu));
    }
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_EVAL_EXPR, u32Len);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16Count, &pu8);
    IVRA_PutU16LE(u16EquipId, &pu8);
    for (u16 i = 0; i < u16Count; ++i) {
        const u16 u16TextLen = static_cast<u16>(strlen(ppszTexts[i]));
        IVRA_PutU16LE(u16TextLen, &pu8);
        memcpy(pu8, ppszTexts[i], u16TextLen);
        pu8 += u16TextLen;
    }
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

u16 LUI_SendReadFileRequest(const char *pszPath, u32 u32Offset, u16 u16Len, u16 u16Owner)
{
    /* the path's length with its terminator travels in one byte */
    if (pszPath == nullptr || strnlen(pszPath, 255) >= 255) {
        return 1;
    }
    const u8 u8PathLen = static_cast<u8>(strlen(pszPath) + 1u);
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_PLUGIN_READ_FILE, 7u + u8PathLen);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = u8PathLen;
    memcpy(pu8, pszPath, u8PathLen);
    pu8 += u8PathLen;
    IVRA_PutU32LE(u32Offset, &pu8);
    IVRA_PutU16LE(u16Len, &pu8);
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
}

namespace {

constexpr u32 kEquipInfoEntry = 24;

/* Walks the groups of a 269 reply within its payload; the entries are handed to the visitor, which
 * stops the walk by returning false. 0 for a whole walk, 1 for a reply that is not one of status 0
 * with groups or a group that runs past the payload. */
template <typename Visit>
u16 WalkEquipInfo(const MsgHead *pstReply, Visit visit)
{
    if (pstReply == nullptr || pstReply->u16MsgType != IVRA_MSG_EQ_GET_EQUIP_INFO || pstReply->u16PayloadLen < 6) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    const u32 u32Len = pstReply->u16PayloadLen;
    const u16 u16Groups = U16At(pu8 + 4);
    if (U16At(pu8) != 0 || u16Groups == 0) {
        return 1;
    }
    const u16 u16Selector = U16At(pu8 + 2);
    u32 u32At = 6;
    for (u16 g = 0; g < u16Groups; ++g) {
        if (u32At + 4 > u32Len) {
            return 1;
        }
        const u16 u16Type = U16At(pu8 + u32At);
        const u16 u16Count = U16At(pu8 + u32At + 2);
        u32At += 4;
        if (u32At + kEquipInfoEntry * u16Count > u32Len) {
            return 1;
        }
        if (!visit(u16Selector, u16Type, u16Count, pu8 + u32At)) {
            return 1;
        }
        u32At += kEquipInfoEntry * u16Count;
    }
    return 0;
}

u32 g_u32PublicHandle = 0;

}  // namespace

u16 LUI_ParseEquipInfoReply(const MsgHead *pstReply, LuiEquipEntry *pstOut, u16 u16Capacity)
{
    if (pstOut == nullptr) {
        return 1;
    }
    u32 u32Filled = 0;
    return WalkEquipInfo(pstReply, [&](u16 u16Selector, u16 u16Type, u16 u16Count, const u8 *pu8Entries) {
        if (u32Filled + u16Count > u16Capacity) {
            return false;
        }
        for (u16 i = 0; i < u16Count; ++i) {
            const u8 *pu8 = pu8Entries + kEquipInfoEntry * i;
            LuiEquipEntry &stEntry = pstOut[u32Filled++];
            stEntry.u16EquipId = U16At(pu8);
            stEntry.u16Number = U16At(pu8 + 2);
            memcpy(stEntry.szName, pu8 + 4, sizeof(stEntry.szName));
            stEntry.u16EquipTypeId = u16Type;
            stEntry.u16DisplayNumber = stEntry.u16Number;
            if (u16Count > 1 && u16Selector == 0 && stEntry.u16Number == 0) {
                stEntry.u16DisplayNumber = static_cast<u16>(i + 1);
            }
        }
        return true;
    });
}

u16 LUI_CountEquipInfoEntries(const MsgHead *pstReply)
{
    u32 u32Count = 0;
    (void)WalkEquipInfo(pstReply, [&](u16, u16, u16 u16Count, const u8 *) {
        u32Count += u16Count;
        return u32Count <= 0xFFFFu;
    });
    return static_cast<u16>((u32Count <= 0xFFFFu) ? u32Count : 0xFFFFu);
}

u16 LUI_ReadOnlyEquipGroup(const MsgHead *pstReply, u16 u16EquipTypeId, LuiEquipGroup *pstGroup)
{
    constexpr u32 kHead = 10;   /* status, selector, group count, the group's type and count */
    if (pstGroup == nullptr) {
        return 1;
    }
    *pstGroup = LuiEquipGroup{0, 0, nullptr};
    if (pstReply == nullptr || pstReply->u16MsgType != IVRA_MSG_EQ_GET_EQUIP_INFO || pstReply->u16PayloadLen < kHead) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    if (U16At(pu8) != 0 || U16At(pu8 + 4) != 1 || U16At(pu8 + 6) != u16EquipTypeId) {
        return 1;
    }
    const u16 u16Stated = U16At(pu8 + 8);
    const u32 u32Room = (pstReply->u16PayloadLen - kHead) / kEquipInfoEntry;
    pstGroup->u16Stated = u16Stated;
    pstGroup->u16Present = static_cast<u16>((u16Stated < u32Room) ? u16Stated : u32Room);
    pstGroup->pu8Entries = pu8 + kHead;
    return 0;
}

void LUI_GetEquipGroupEntry(const LuiEquipGroup *pstGroup, u16 u16Index, u16 *pu16EquipId, u16 *pu16Number)
{
    const bool bIn = pstGroup != nullptr && pstGroup->pu8Entries != nullptr && u16Index < pstGroup->u16Present;
    const u8 *pu8 = bIn ? pstGroup->pu8Entries + kEquipInfoEntry * u16Index : nullptr;
    if (pu16EquipId != nullptr) {
        *pu16EquipId = bIn ? U16At(pu8) : 0;
    }
    if (pu16Number != nullptr) {
        *pu16Number = bIn ? U16At(pu8 + 2) : 0;
    }
}

const u8 *LUI_GetFormulaResult(const u8 *pu8Payload, u16 u16Len, const char *const *ppszList, u16 u16ListCount,
                               const char *pszText)
{
    if (pu8Payload == nullptr || ppszList == nullptr || pszText == nullptr || u16Len < 4) {
        return nullptr;
    }
    const u16 u16Count = U16At(pu8Payload);
    const u16 u16Search = (u16Count < u16ListCount) ? u16Count : u16ListCount;
    for (u16 i = 0; i < u16Search; ++i) {
        if (ppszList[i] == nullptr || strcmp(ppszList[i], pszText) != 0) {
            continue;
        }
        const u32 u32At = 4u + 8u * i;
        if (u32At + 8u > u16Len) {
            return nullptr;
        }
        const u16 u16Status = U16At(pu8Payload + u32At);
        if (u16Status != 0) {
            LUI_LOG(IVRA_LOG_ERR, "! %x", u16Status);
            return nullptr;
        }
        return pu8Payload + u32At + 2;
    }
    return nullptr;
}

u32 LUI_MemHandle(void)
{
    if (g_u32PublicHandle == 0 && QTA_HandleInitialize("lui public", &g_u32PublicHandle) != QTA_OK) {
        g_u32PublicHandle = 0;
    }
    return g_u32PublicHandle;
}

u8 *LUI_CopyReplyData(const MsgHead *pstReply)
{
    if (pstReply == nullptr) {
        return nullptr;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    const u16 u16Len = pstReply->u16PayloadLen;
    const bool bOk = pstReply->u16MsgType == IVRA_MSG_EQ_EVAL_EXPR || (u16Len >= 2 && U16At(pu8) == 0);
    if (!bOk) {
        return nullptr;
    }
    auto *pu8Copy = static_cast<u8 *>(QTA_MemAlloc_F(LUI_MemHandle(), 0, (u16Len != 0) ? u16Len : 1u, __FILE__, __LINE__));
    if (pu8Copy == nullptr) {
        LUI_LOG(IVRA_LOG_ERR, "memerr");
        return nullptr;
    }
    if (u16Len != 0) {
        memcpy(pu8Copy, pu8, u16Len);
    }
    return pu8Copy;
}

void LUI_MemFree(void *pData)
{
    if (pData != nullptr) {
        (void)QTA_MemFree_F(LUI_MemHandle(), pData, __FILE__, __LINE__);
    }
}

const u8 *LUI_FindIdPairEntry(const u8 *pu8Payload, u16 u16Len, u16 u16Id1, u16 u16Id2)
{
    if (pu8Payload == nullptr || u16Len < 4) {
        return nullptr;
    }
    const u16 u16Count = U16At(pu8Payload + 2);
    u32 u32At = 4;
    for (u16 i = 0; i < u16Count; ++i) {
        if (u32At + 6 > u16Len) {
            return nullptr;
        }
        const u16 u16EntryLen = U16At(pu8Payload + u32At + 4);
        if (u32At + 6 + u16EntryLen > u16Len) {
            return nullptr;
        }
        if (U16At(pu8Payload + u32At) == u16Id1 && U16At(pu8Payload + u32At + 2) == u16Id2) {
            return pu8Payload + u32At;
        }
        u32At += 6u + u16EntryLen;
    }
    return nullptr;
}

u16 LUI_GetLocalTime(SysTime *pstTime)
{
    const u16 u16Ret = IVRA_GetLocalTime(pstTime);
    if (u16Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "GetLocalTime Fail %x", u16Ret);
    }
    return u16Ret;
}

namespace {

constexpr u16 kOperLogHead = 25;
const LuiOperLogForm kGenericOperLog = {LUI_OPER_LOG_LEN, 79, 0, "operate log too long! len = %d"};

}  // namespace

MsgHead *LUI_AllocOperLogAs(const LuiOperLogForm *pstForm)
{
    if (pstForm == nullptr || pstForm->u16PayloadLen < kOperLogHead) {
        return nullptr;
    }
    MsgHead *pstMsg = Alloc(IVRA_MSG_USR_OPER_LOG, pstForm->u16PayloadLen);
    if (pstMsg == nullptr) {
        return nullptr;
    }
    SysTime stTime = {};
    u32 u32High = 0;
    u32 u32Seconds = 0;
    if (LUI_GetLocalTime(&stTime) != 0 || QTA_SystimeSecSince1970(&stTime, &u32High, &u32Seconds) != 0) {
        if (pstForm->u8NeedsTime != 0) {
            IVRA_MsgFree(pstMsg);
            return nullptr;
        }
        u32Seconds = 0;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    memset(pu8, 0, pstForm->u16PayloadLen);
    memcpy(pu8, "admin", 5);
    u8 *pu8Time = pu8 + LUI_USER_NAME_LEN;
    IVRA_PutU32LE(u32Seconds, &pu8Time);
    pu8[24] = 1;
    return pstMsg;
}

u16 LUI_SendOperLogRecordAs(const LuiOperLogForm *pstForm, const LuiOperLogRecord *pstRecord, u16 u16Owner)
{
    if (pstRecord == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = LUI_AllocOperLogAs(pstForm);
    if (pstMsg == nullptr) {
        return 1;
    }
    u16 u16Len = pstRecord->u16DataLen;
    if (u16Len > LUI_OPER_DATA_MAX) {
        LUI_LOG(IVRA_LOG_ERR, pstForm->pszDataCut, u16Len);
        u16Len = LUI_OPER_DATA_MAX;
    }
    if (kOperLogHead + 7u + u16Len > pstForm->u16PayloadLen) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg) + kOperLogHead;
    *pu8++ = pstRecord->u8Kind;
    IVRA_PutU16LE(pstRecord->u16Value1, &pu8);
    IVRA_PutU16LE(pstRecord->u16Value2, &pu8);
    IVRA_PutU16LE(pstRecord->u16Value3, &pu8);
    if (u16Len != 0 && pstRecord->pu8Data != nullptr) {
        memcpy(pu8, pstRecord->pu8Data, u16Len);
    }
    return SendOrFree(IVRA_MODULE_USER, pstMsg, u16Owner);
}

u16 LUI_SendOperLogTextAs(const LuiOperLogForm *pstForm, const char *pszText, u16 u16Owner)
{
    if (pszText == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = LUI_AllocOperLogAs(pstForm);
    if (pstMsg == nullptr) {
        return 1;
    }
    const size_t uRoom = static_cast<size_t>(pstForm->u16PayloadLen - kOperLogHead);
    const size_t uMax = (pstForm->u16TextMax < uRoom) ? pstForm->u16TextMax : uRoom;
    memcpy(IVRA_MsgPayload(pstMsg) + kOperLogHead, pszText, strnlen(pszText, uMax));
    return SendOrFree(IVRA_MODULE_USER, pstMsg, u16Owner);
}

MsgHead *LUI_AllocOperLogMsg(void) { return LUI_AllocOperLogAs(&kGenericOperLog); }

u16 LUI_SendOperLogRecord(const LuiOperLogRecord *pstRecord, u16 u16Owner)
{
    return LUI_SendOperLogRecordAs(&kGenericOperLog, pstRecord, u16Owner);
}

u16 LUI_SendOperLogText(const char *pszText, u16 u16Owner)
{
    return LUI_SendOperLogTextAs(&kGenericOperLog, pszText, u16Owner);
}
