/*
 * Helpers of the alarm, performance, battery-test and label services: the
 * data part of an NMS command, the NMS's GMT times as the unit's local
 * seconds, requests that wait for their answers, and appends to the files
 * the services build for upload.
 */
#include <cstdio>
#include <cstring>

#include "bin_data_services.h"
#include "bin_frame_internal.h"
#include "board.h"
#include "ivra_payload_reader.h"
#include "qta.h"

bool BinNmsCmdData(const MsgHead *pstMsg, u16 *pu16Word, CPayloadReader *pData)
{
    /* kind, version, body length (big-endian), flag, command, word, data */
    CPayloadReader rd(pstMsg);
    u16 u16Body = 0;
    if (!rd.Skip(2) || !rd.GetU16BE(&u16Body) || !rd.Skip(3) || !rd.GetU16BE(pu16Word) || u16Body < 4 ||
        !rd.Has(u16Body - 4u)) {
        return false;
    }
    *pData = CPayloadReader(rd.Cursor(), u16Body - 4u);
    return true;
}

bool BinNmsGmtToLocalSeconds(const u8 *pu8Time, u32 *pu32Seconds)
{
    SysTime stGmt{};
    stGmt.u16Year = static_cast<u16>(2000u + pu8Time[0]);
    stGmt.u8Month = pu8Time[1];
    stGmt.u8Day = pu8Time[2];
    stGmt.u8Hour = pu8Time[3];
    stGmt.u8Minute = pu8Time[4];
    stGmt.u8Second = pu8Time[5];
    SysTime stLocal{};
    u32 u32High = 0;
    return QTA_TzGmt2LocalTime(&stGmt, &stLocal) == 0 && QTA_SystimeSecSince1970(&stLocal, &u32High, pu32Seconds) == 0;
}

u16 BinSendPending(CBinFrame *pCore, const BinRequestDesc &stReq, u16 u16ResAlloc, u16 u16ResPost)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, stReq.u16MsgType, pCore->NextMsgSeq(), stReq.u16DataLen);
    if (pstMsg == nullptr) {
        return u16ResAlloc;
    }
    if (stReq.u16DataLen != 0 && stReq.pData != nullptr) {
        memcpy(IVRA_MsgPayload(pstMsg), stReq.pData, stReq.u16DataLen);
    }
    IVRA_TraceSendMsg(pstMsg, stReq.u16DataLen, __FILE__, __LINE__);
    if (pCore->AddPendingRequest(stReq.u16DstModule, pstMsg, stReq.pfnCallback, stReq.u16Word, stReq.uCtx,
                                 stReq.u16Ticks) != 0) {
        IVRA_MsgFree(pstMsg);
        return u16ResPost;
    }
    return 0;
}

u16 BinRegisterFileUser(u8 u8FileType, IFileTransfUser *pUser)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    if (pMgr == nullptr) {
        return 1;
    }
    return (pMgr->FindUser(u8FileType) == pUser) ? 0 : pMgr->RegisterUser(u8FileType, pUser);
}

u16 BinSendNmsMsg(CBinFrame *pCore, MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    if (pCore->SendNmsMsg(pstMsg) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

BinAppendStep BinAppendToFile(const char *pszPath, const u8 *pu8First, size_t uFirst, const u8 *pu8Second, size_t uSecond)
{
    FILE *pFile = BRD_FOpen(pszPath, "r+b");
    if (pFile == nullptr) {
        return kAppendOpen;
    }
    BinAppendStep eStep = kAppendOk;
    if (fseek(pFile, 0, SEEK_END) != 0) {
        eStep = kAppendSeek;
    } else if (uFirst != 0 && fwrite(pu8First, 1, uFirst, pFile) != uFirst) {
        eStep = kAppendFirst;
    } else if (uSecond != 0 && fwrite(pu8Second, 1, uSecond, pFile) != uSecond) {
        eStep = kAppendSecond;
    } else if (fflush(pFile) != 0) {
        eStep = kAppendFlush;
    }
    if (fclose(pFile) != 0 && eStep == kAppendOk) {
        eStep = kAppendFlush;
    }
    return eStep;
}

void BinDataServicesDetach(const CBinFrame *pCore)
{
    if (CBinAlarmService *pAlarm = CBinAlarmService::GetInstance()) {
        pAlarm->Detach(pCore);
    }
    if (CBinPerformService *pPerf = CBinPerformService::GetInstance()) {
        pPerf->Detach(pCore);
    }
    if (CBinBattTestService *pBatt = CBinBattTestService::GetInstance()) {
        pBatt->Detach(pCore);
    }
    if (CBinElecLabel *pLabel = CBinElecLabel::GetInstance()) {
        pLabel->Detach(pCore);
    }
}
