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
    const char *pszUser = (pFrame != nullptr && pFrame->GetUserName()[0] != '\0') ? pFrame->GetUserName() : "admin";
    char szText[kLogTextMax + 1];
    va_list args;
    va_start(args, pszFormat);
    const int iLen = vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    if (iLen < 0 || static_cast<u32>(iLen) > kLogTextMax) {
        IVRA_LogPrint(u16Module, u8Level, pszFile, u32Line, "user=%.20s. vsnprintf_s err = %d", pszUser, -1);
        return;
    }
    IVRA_LogPrint(u16Module, u8Level, pszFile, u32Line, "user=%.20s. %s", pszUser, szText);
}

u16 LUI_SendLoginRequest(const char *pszUser, const char *pszPassword, u16 u16Owner)
{
    if (pszUser == nullptr || pszPassword == nullptr || strlen(pszUser) > kLoginUserMax ||
        strlen(pszPassword) > kLoginPasswordField) {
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

u16 LUI_SendSigQuery(u16 u16EquipId, u16 u16Count, const u16 *pu16SigIds, u16 u16Owner)
{
    if (pu16SigIds == nullptr && u16Count != 0) {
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

u16 LUI_SendSetSigValue(u16 u16EquipId, u16 u16SigId, const void *pValue, u16 u16Len, u16 u16Owner)
{
    if (pValue == nullptr && u16Len != 0) {
        return LUI_ERR_NULL;
    }
    MsgHead *pstMsg = Alloc(IVRA_MSG_EQ_SET_SIG, 8u + u16Len);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipId, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(u16SigId, &pu8);
    IVRA_PutU16LE(u16Len, &pu8);
    if (u16Len != 0) {
        memcpy(pu8, pValue, u16Len);
    }
    return SendOrFree(IVRA_MODULE_EQUIP_MANAGER, pstMsg, u16Owner);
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

u16 LUI_ParseSigQueryReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, void *pOut)
{
    if (pOut == nullptr || pstReply == nullptr || pstReply->u16MsgType != IVRA_MSG_EQ_QUERY_SIG) {
        return LUI_ERR_REPLY_TYPE;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    if (pstReply->u16PayloadLen < 4 || U16At(pu8) != 0 || U16At(pu8 + 2) != u16EquipId) {
        return LUI_ERR_REPLY_MISMATCH;
    }
    const u8 *pu8Entry = LUI_FindReplyEntry(pu8, pstReply->u16PayloadLen, u16SigId);
    /* mend: the entry's own length never runs past the caller's output */
    if (pu8Entry == nullptr || U16At(pu8Entry + 2) > LUI_SIG_VALUE_MAX) {
        return LUI_ERR_REPLY_NO_SIG;
    }
    memcpy(pOut, pu8Entry + 4, U16At(pu8Entry + 2));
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
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    if (u16MsgType == IVRA_MSG_ALM_GET_COUNTS) {
        *pu16Count = 0;
        if (pstReply->u16PayloadLen >= 9 && pu8[0] == u8Selector) {
            u32 u32Sum = 0;
            for (u32 i = 0; i < 4; ++i) {
                u32Sum += U16At(pu8 + 1 + 2 * i);
            }
            *pu16Count = static_cast<u16>(u32Sum);
        }
        return 0;
    }
    if (u16MsgType == LUI_MSG_ALM_HISTORY_COUNT) {
        *pu16Count = (pstReply->u16PayloadLen >= 2) ? U16At(pu8) : 0;
        return 0;
    }
    return 1;
}

u16 LUI_GetLocalTime(SysTime *pstTime)
{
    const u16 u16Ret = IVRA_GetLocalTime(pstTime);
    if (u16Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "GetLocalTime Fail %x", u16Ret);
    }
    return u16Ret;
}

MsgHead *LUI_AllocOperLogMsg(void)
{
    MsgHead *pstMsg = Alloc(IVRA_MSG_USR_OPER_LOG, LUI_OPER_LOG_LEN);
    if (pstMsg == nullptr) {
        return nullptr;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    memcpy(pu8, "admin", 5);
    SysTime stTime = {};
    (void)LUI_GetLocalTime(&stTime);
    u32 u32High = 0;
    u32 u32Seconds = 0;
    if (QTA_SystimeSecSince1970(&stTime, &u32High, &u32Seconds) != 0) {
        u32Seconds = 0;
    }
    u8 *pu8Time = pu8 + LUI_USER_NAME_LEN;
    IVRA_PutU32LE(u32Seconds, &pu8Time);
    pu8[24] = 1;
    return pstMsg;
}

u16 LUI_SendOperLogRecord(const LuiOperLogRecord *pstRecord, u16 u16Owner)
{
    if (pstRecord == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = LUI_AllocOperLogMsg();
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg) + 25;
    *pu8++ = pstRecord->u8Kind;
    IVRA_PutU16LE(pstRecord->u16Value1, &pu8);
    IVRA_PutU16LE(pstRecord->u16Value2, &pu8);
    IVRA_PutU16LE(pstRecord->u16Value3, &pu8);
    u16 u16Len = pstRecord->u16DataLen;
    if (u16Len > LUI_OPER_DATA_MAX) {
        LUI_LOG(IVRA_LOG_ERR, "operate log too long! len = %d", u16Len);
        u16Len = LUI_OPER_DATA_MAX;
    }
    if (u16Len != 0 && pstRecord->pu8Data != nullptr) {
        memcpy(pu8, pstRecord->pu8Data, u16Len);
    }
    return SendOrFree(IVRA_MODULE_USER, pstMsg, u16Owner);
}

u16 LUI_SendOperLogText(const char *pszText, u16 u16Owner)
{
    if (pszText == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = LUI_AllocOperLogMsg();
    if (pstMsg == nullptr) {
        return 1;
    }
    char szText[80] = {};
    (void)snprintf(szText, sizeof(szText), "%s", pszText);
    memcpy(IVRA_MsgPayload(pstMsg) + 25, szText, sizeof(szText));
    return SendOrFree(IVRA_MODULE_USER, pstMsg, u16Owner);
}
