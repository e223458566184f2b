/*
 * Command 0xA0: one of the last ten battery tests, read from the battery
 * management's log files through the equipment manager's file service and
 * coded into the answer. Record 10 is the unit's first test, kept in a file
 * of its own, once more than ten tests are logged and that test is no longer
 * among the ten newest. The read state lives in the pending command (its
 * context's present-field byte), the record count and the first test's copy
 * beside it, so a second transfer never disturbs one in progress.
 */
#include "ms_equip_msg.h"

#include <cstring>

#include "ivra_public.h"
#include "ms_plugin.h"
#include "ms_plugin_msg_process.h"
#include "qta.h"

namespace {

constexpr u8 kStateRecord = 0x00;     /* the head, then one record of the total log */
constexpr u8 kStateFirst = 0xAA;      /* the first-test file */
constexpr u8 kStateAll = 0x55;        /* every record of the total log */
constexpr u16 kHeadLen = 44;
constexpr u16 kRecordLen = MS_EQ_BATT_RECORD_LEN;
constexpr u32 kMaxRecords = 36;
constexpr u8 kLastRecordNo = 10;
constexpr u16 kReadRequestLen = 1 + MS_BATT_FILE_PATH_LEN + 4 + 2;

/* record fields */
constexpr u16 kOrderAt = 0;
constexpr u16 kTypeAt = 1;
constexpr u16 kResultAt = 2;
constexpr u16 kByte3At = 3;
constexpr u16 kStopAt = 4;
constexpr u16 kStartAt = 8;
constexpr u16 kEndAt = 12;
constexpr u16 kValueAt[5] = {16, 24, 28, 32, 36};

u32 Le32(const u8 *pu8)
{
    return static_cast<u32>(pu8[0]) | (static_cast<u32>(pu8[1]) << 8) | (static_cast<u32>(pu8[2]) << 16) |
           (static_cast<u32>(pu8[3]) << 24);
}

u16 Le16(const u8 *pu8) { return static_cast<u16>(pu8[0] | (pu8[1] << 8)); }

/* The parts of a read answer {result, path length, path, offset, length, data}; false when it is cut short. */
struct ReadAnswer {
    u16 u16Result;
    u32 u32Offset;
    const u8 *pu8Data;
    u16 u16DataLen;
};

bool ParseReadAnswer(const MsgHead *pstMsg, ReadAnswer *pstOut)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    if (u32Len < 2) {
        return false;
    }
    pstOut->u16Result = Le16(pu8);
    pstOut->u32Offset = 0;
    pstOut->pu8Data = nullptr;
    pstOut->u16DataLen = 0;
    if (u32Len < 3) {
        return pstOut->u16Result != 0;
    }
    const u32 u32Where = 3u + pu8[2];
    if (u32Where + 6 > u32Len) {
        return pstOut->u16Result != 0;
    }
    pstOut->u32Offset = Le32(pu8 + u32Where);
    const u16 u16Asked = Le16(pu8 + u32Where + 4);
    const u32 u32Data = u32Where + 6;
    const u32 u32Have = u32Len - u32Data;
    pstOut->pu8Data = pu8 + u32Data;
    pstOut->u16DataLen = static_cast<u16>(u16Asked < u32Have ? u16Asked : u32Have);
    return true;
}

}  // namespace

void CEquipMsgProcess::ReadLogFile(MsPendingCmd *pstCmd, const char *pszPath, u32 u32Offset, u16 u16Length)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin == nullptr) {
        return;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_PLUGIN_READ_FILE, pstCmd->u16Seq,
                                    kReadRequestLen);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = MS_BATT_FILE_PATH_LEN;
    memcpy(pu8, pszPath, strnlen(pszPath, MS_BATT_FILE_PATH_LEN - 1));
    pu8 += MS_BATT_FILE_PATH_LEN;
    IVRA_PutU32LE(u32Offset, &pu8);
    IVRA_PutU16LE(u16Length, &pu8);
    (void)pPlugin->SendMsg(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
}

void CEquipMsgProcess::ProcBattTestLogQuery(MsPendingCmd *pstCmd, const MsgHead *pstReq)
{
    if (pstCmd == nullptr) {
        return;
    }
    CopyRequestData(pstCmd, pstReq);
    pstCmd->stContext.u8Present = kStateRecord;
    pstCmd->u8EqBattHasCopy = 0;
    const u8 u8Asked = pstCmd->au8Work[0];
    if (pstCmd->u8EqDataLen < 1 || u8Asked < 1 || u8Asked > kLastRecordNo) {
        SendFailAnswer(&pstCmd);
        return;
    }
    ReadLogFile(pstCmd, MS_BATT_TOTAL_PATH, 0, kHeadLen);
}

/* The record answer; with no record the no-record answer {0, the asked number, FF, zeros}. */
void CEquipMsgProcess::SendBattTestAnswer(MsPendingCmd **ppstCmd, const u8 *pu8Record, u8 u8RecordNo)
{
    MsPendingCmd *pstCmd = *ppstCmd;
    AnswerFrame stAns{};
    if (!NewAnswer(pstCmd, &stAns)) {
        return;
    }
    MsgHead *pstAns = stAns.pstMsg;
    u8 *pu8 = stAns.pu8Data;
    /* 31 bytes of data, the answer length 33 with the value word */
    if (pstAns->u16PayloadLen < MS_FRAME_HEAD_LEN + 31) {
        IVRA_MsgFree(pstAns);
        return;
    }
    *pu8++ = 0;
    if (pu8Record == nullptr) {
        *pu8++ = u8RecordNo;
        *pu8 = 0xFF;
        PostAnswer(pstAns, ppstCmd);
        return;
    }
    *pu8++ = (u8RecordNo == kLastRecordNo) ? kLastRecordNo : pu8Record[kOrderAt];
    const u8 u8Type = pu8Record[kTypeAt];
    *pu8++ = (u8Type == 0) ? 0xFF : ((u8Type == 4 || u8Type == 5) ? 4 : u8Type);
    SysTime stStart{};
    QTA_SystimeSec2Time(Le32(pu8Record + kStartAt), &stStart);
    *pu8++ = (stStart.u16Year > 2000) ? static_cast<u8>(stStart.u16Year - 2000) : 0;
    *pu8++ = stStart.u8Month;
    *pu8++ = stStart.u8Day;
    *pu8++ = stStart.u8Hour;
    *pu8++ = stStart.u8Minute;
    *pu8++ = static_cast<u8>(pu8Record[kResultAt] + 10);
    *pu8++ = pu8Record[kByte3At];
    for (u16 u16At : kValueAt) {
        for (int b = 3; b >= 0; b--) {
            *pu8++ = pu8Record[u16At + b];
        }
    }
    const u8 u8Stop = pu8Record[kStopAt];
    *pu8 = (u8Stop == 6) ? 1 : ((u8Stop == 7) ? 5 : u8Stop);
    PostAnswer(pstAns, ppstCmd);
}

void CEquipMsgProcess::OnTotalHead(MsPendingCmd **ppstCmd, const u8 *pu8Data, u16 u16Len)
{
    MsPendingCmd *pstCmd = *ppstCmd;
    const u8 u8Asked = pstCmd->au8Work[0];
    if (u16Len < 8) {
        SendBattTestAnswer(ppstCmd, nullptr, u8Asked);
        return;
    }
    const u32 u32Count = Le32(pu8Data + 4);
    pstCmd->u8EqBattCount = static_cast<u8>(u32Count & 0xFF);
    const u32 u32Orders = (u32Count < kMaxRecords) ? u32Count : kMaxRecords;
    u32 u32Found = kMaxRecords;
    for (u32 i = 0; i < u32Orders && 8u + i < u16Len; i++) {
        if (pu8Data[8 + i] == u8Asked) {
            u32Found = i;
            break;
        }
    }
    if (u8Asked == kLastRecordNo && u32Count > kLastRecordNo) {
        pstCmd->stContext.u8Present = kStateFirst;
        ReadLogFile(pstCmd, MS_BATT_FIRST_PATH, 0, kRecordLen);
        return;
    }
    /* no order byte names the asked test: there is no such record, not the first record instead */
    if (u32Count < u8Asked || u32Found == kMaxRecords) {
        SendBattTestAnswer(ppstCmd, nullptr, u8Asked);
        return;
    }
    ReadLogFile(pstCmd, MS_BATT_TOTAL_PATH, kHeadLen + kRecordLen * u32Found, kRecordLen);
}

void CEquipMsgProcess::OnAllRecords(MsPendingCmd **ppstCmd, u16 u16Result, const u8 *pu8Data, u16 u16Len)
{
    MsPendingCmd *pstCmd = *ppstCmd;
    if (u16Result != 0) {
        pstCmd->u8EqBattHasCopy = 0;
        SendFailAnswer(ppstCmd);
        return;
    }
    u32 u32Records = (pstCmd->u8EqBattCount < kMaxRecords) ? pstCmd->u8EqBattCount : kMaxRecords;
    if (u32Records > u16Len / kRecordLen) {
        u32Records = u16Len / kRecordLen;
    }
    const u8 *pu8Tenth = nullptr;
    bool bFirstAmongNewest = false;
    const u32 u32FirstEnd = Le32(pstCmd->au8EqBattRecord + kEndAt);
    for (u32 i = 0; i < u32Records; i++) {
        const u8 *pu8Record = pu8Data + kRecordLen * i;
        const u8 u8Order = pu8Record[kOrderAt];
        if (u8Order == kLastRecordNo && pu8Tenth == nullptr) {
            pu8Tenth = pu8Record;
        }
        if (u8Order >= 1 && u8Order <= kLastRecordNo && Le32(pu8Record + kEndAt) == u32FirstEnd) {
            bFirstAmongNewest = true;
        }
    }
    const bool bUseCopy = pstCmd->u8EqBattHasCopy == 1 && !bFirstAmongNewest;
    pstCmd->u8EqBattHasCopy = 0;
    if (bUseCopy) {
        SendBattTestAnswer(ppstCmd, pstCmd->au8EqBattRecord, kLastRecordNo);
    } else if (pu8Tenth != nullptr) {
        SendBattTestAnswer(ppstCmd, pu8Tenth, kLastRecordNo);
    }
    /* no record with order 10: no answer, the command ages out */
}

void CEquipMsgProcess::OnReadFileAnswer(MsPendingCmd *pstCmd, const MsgHead *pstReply)
{
    if (pstCmd == nullptr || pstReply == nullptr || pstReply->u16Sequence != pstCmd->u16Seq) {
        return;
    }
    ReadAnswer stRead{};
    const bool bWhole = ParseReadAnswer(pstReply, &stRead);
    switch (pstCmd->stContext.u8Present) {
    case kStateFirst:
        if (bWhole && stRead.u16Result == 0 && stRead.u16DataLen >= kRecordLen) {
            memcpy(pstCmd->au8EqBattRecord, stRead.pu8Data, kRecordLen);
            pstCmd->u8EqBattHasCopy = 1;
        }
        pstCmd->stContext.u8Present = kStateAll;
        ReadLogFile(pstCmd, MS_BATT_TOTAL_PATH, kHeadLen,
                    static_cast<u16>(kRecordLen * (pstCmd->u8EqBattCount < kMaxRecords ? pstCmd->u8EqBattCount
                                                                                         : kMaxRecords)));
        return;
    case kStateAll:
        OnAllRecords(&pstCmd, bWhole ? stRead.u16Result : 1, stRead.pu8Data, stRead.u16DataLen);
        return;
    default:
        break;
    }
    if (!bWhole || stRead.u16Result != 0) {
        SendBattTestAnswer(&pstCmd, nullptr, pstCmd->au8Work[0]);
        return;
    }
    if (stRead.u32Offset == 0) {
        OnTotalHead(&pstCmd, stRead.pu8Data, stRead.u16DataLen);
        return;
    }
    if (stRead.u16DataLen < kRecordLen) {
        SendBattTestAnswer(&pstCmd, nullptr, pstCmd->au8Work[0]);
        return;
    }
    SendBattTestAnswer(&pstCmd, stRead.pu8Data, pstCmd->au8Work[0]);
}
