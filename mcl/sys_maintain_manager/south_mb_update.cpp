/* The Modbus software download (see south_mb_update.h). */
#include "south_mb_update.h"

#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "maintain_equip.h"
#include "package_description.h"
#include "south_protocol.h"

#define LOG_MU(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr u16 kPortKey = 1;
constexpr u16 kPortTimeout = 200;     /* the port's own wait for the answer */
constexpr u16 kStepTimeout = 100;
constexpr u16 kStartDelay = 5;
constexpr u8 kSends = 3;              /* start, data, verify, activate, version query */
constexpr u8 kPollSends = 10;         /* an activation poll goes again while at most this many went */
constexpr u8 kUnchangedPolls = 9;     /* ... and at most this many answers repeated the percentage */
constexpr u32 kBlockBuffer = MB_UPDATE_BLOCK + 1u;
constexpr u8 kTextField = 20;
constexpr u8 kAllFiles = 0xFF;

void PutText(u8 *pu8, const char *pszText)
{
    memset(pu8, 0, kTextField);
    memcpy(pu8, pszText, strnlen(pszText, kTextField));
}

void PutBe16(u8 *pu8, u16 u16Value)
{
    pu8[0] = static_cast<u8>(u16Value >> 8);
    pu8[1] = static_cast<u8>(u16Value);
}

void PutBe32(u8 *pu8, u32 u32Value)
{
    PutBe16(pu8, static_cast<u16>(u32Value >> 16));
    PutBe16(pu8 + 2, static_cast<u16>(u32Value));
}

}  // namespace

CSouthMbUpdate::CSouthMbUpdate() { ResetCounters(); }

CSouthMbUpdate::~CSouthMbUpdate()
{
    m_u32FsmState = MB_FSM_IDLE;
    ResetCounters();
    CloseFile();
}

void CSouthMbUpdate::ResetCounters()
{
    m_u8RetryCnt = 0;
    m_u8QueryActiveRetryCnt = 0;
    m_u32BlockIndex = 0;
    m_u32BlockLen = 0;
    m_u32Offset = 0;
    m_u32LastPercent = 0;
    m_u16Sequence = 0;
    m_u8FrameLen = MB_UPDATE_BLOCK;
}

void CSouthMbUpdate::CloseFile()
{
    if (m_pFile != nullptr) {
        (void)fclose(m_pFile);
        m_pFile = nullptr;
    }
    SysMaintain_MemFree(m_pu8Block);
    m_pu8Block = nullptr;
}

void CSouthMbUpdate::SetProgress(u32 u32Done)
{
    if (m_pstFile != nullptr) {
        m_pstFile->u32DoneLen = u32Done;
    }
}

void CSouthMbUpdate::FinishFile(u16 u16Result)
{
    CloseFile();
    if (m_pEquip != nullptr) {
        m_pEquip->FileFinished(u16Result);
    }
}

/* The states are set before the report: the maintained object may hand over its next file inside it. */
void CSouthMbUpdate::FinishAll()
{
    m_u8FinishedFileNum = 0;
    m_pPackageOwner = nullptr;
    m_u8Declined = 0;
    SetTimer(0, 0, nullptr);
    m_u32FsmState = MB_FSM_IDLE;
    FinishFile(MAINTAIN_STATE_DONE);
}

void CSouthMbUpdate::FailFile()
{
    SetTimer(0, 0, nullptr);
    m_pPackageOwner = nullptr;
    m_u8Declined = 0;
    ResetCounters();
    m_u32FsmState = MB_FSM_IDLE;
    FinishFile(MAINTAIN_STATE_FAILED);
}

void CSouthMbUpdate::RetriesExhausted()
{
    LOG_MU(IVRA_LOG_ERR, "South Mb equip update fail!");
    if (m_pstFile != nullptr) {
        m_pstFile->u32TransferState = SUB_FILE_FAILED;
    }
    FailFile();
}

u16 CSouthMbUpdate::Send(u8 u8Sub, const u8 *pu8Data, u8 u8N, MaintainTimerCallback pfnTimeout)
{
    ++m_u8RetryCnt;
    SetTimer(1, kStepTimeout, pfnTimeout);
    const u16 u16Ret = South_SendMb(GetPort(), m_u16Sequence, kPortKey, kPortTimeout, m_pEquip->GetAddress(), u8Sub,
                                    pu8Data, u8N);
    if (u16Ret == 0) {
        ++m_u16Sequence;
    } else {
        LOG_MU(IVRA_LOG_ERR, (u16Ret == SOUTH_ERR_POST) ? "MsgPost Err" : "IVRA_MsgAlloc Err");
    }
    return u16Ret;
}

void CSouthMbUpdate::UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile)
{
    LOG_MU(IVRA_LOG_INF, "UpdateStart");
    ResetCounters();
    if (pEquip == nullptr || pstFile == nullptr) {
        LOG_MU(IVRA_LOG_ERR, "!");
        return;
    }
    CloseFile();
    m_pstFile = pstFile;
    m_pEquip = pEquip;
    CFileDescriptorList::Node *pstHead = pEquip->FileList().Head();
    m_pstFirstFile = (pstHead != nullptr) ? pstHead->pElement : nullptr;
    if (m_pPackageOwner == nullptr) {
        m_u8FinishedFileNum = 0;
        m_pPackageOwner = pEquip;
    }
    char acPath[PACKAGE_PATH_LEN + 1] = {};
    m_pFile = South_OpenSubFile(pstFile, acPath);
    if (m_pFile == nullptr) {
        LOG_MU(IVRA_LOG_ERR, "%s", acPath);
        FailFile();
        return;
    }
    m_pu8Block = static_cast<u8 *>(SysMaintain_MemAlloc(kBlockBuffer));
    if (m_pu8Block == nullptr) {
        LOG_MU(IVRA_LOG_ERR, "MemAlloc Err");
        FailFile();
        return;
    }
    LOG_MU(IVRA_LOG_INF, "SetTimer");
    SetTimer(1, kStartDelay, StartPortTimeOut);
}

void CSouthMbUpdate::StartPortTimeOut(CMaintainObjectBase *pObject)
{
    CSouthMbUpdate *pSelf = static_cast<CSouthMbUpdate *>(pObject);
    LOG_MU(IVRA_LOG_INF, "StartPortTimeOut, m_FsmState = %d", static_cast<int>(pSelf->m_u32FsmState));
    u16 u16Ret = 1;
    if (pSelf->m_pstFile == pSelf->m_pstFirstFile) {
        u16Ret = pSelf->SendPackageRequest();
        if (u16Ret == 0) {
            pSelf->m_u32FsmState = MB_FSM_REQUEST;
        }
    } else if (pSelf->m_pPackageOwner == pSelf->m_pEquip && pSelf->m_u8Declined != 0) {
        /* the device declined the whole package: this file is done without a word */
        LOG_MU(IVRA_LOG_ERR, "No Update");
        pSelf->SetTimer(0, 0, nullptr);
        ++pSelf->m_u8FinishedFileNum;
        if (pSelf->AllFinished()) {
            pSelf->m_pPackageOwner = nullptr;
            pSelf->m_u8Declined = 0;
        }
        pSelf->FinishFile(MAINTAIN_STATE_DONE);
        return;
    } else if (pSelf->m_pPackageOwner == pSelf->m_pEquip && pSelf->m_u32FsmState == MB_FSM_NEXT_FILE) {
        pSelf->ResetCounters();
        u16Ret = pSelf->SendFileRequest();
        if (u16Ret == 0) {
            pSelf->m_u32FsmState = MB_FSM_SUB_REQUEST;
        }
    } else {
        LOG_MU(IVRA_LOG_ERR, "Err");
    }
    if (u16Ret != 0) {
        LOG_MU(IVRA_LOG_ERR, "SendUpdateRequest Err");
        pSelf->FailFile();
    }
}

u16 CSouthMbUpdate::SendPackageRequest()
{
    u32 u32Files = 0;
    for (CFileDescriptorList::Node *p = m_pEquip->FileList().Head(); p != nullptr && p->pElement != nullptr;
         p = p->pNext) {
        ++u32Files;
    }
    m_u8FilesNum = static_cast<u8>(u32Files);
    LOG_MU(IVRA_LOG_INF, "FilesNum = %d", m_u8FilesNum);
    if (m_u8FilesNum == 0) {
        return 1;
    }
    /* a package request opens this equipment's package, whatever an earlier one left behind */
    m_pPackageOwner = m_pEquip;
    m_u8FinishedFileNum = 0;
    m_u8Declined = 0;
    u8 au8Data[50] = {0x40, 42, 0xE0};
    CSysMaintainManager *pManager = m_pEquip->GetOwner();
    PutText(au8Data + 3, (pManager != nullptr) ? pManager->Package().GetBigVersion() : "");
    PutText(au8Data + 23, (pManager != nullptr) ? pManager->Package().GetPatch() : "");
    au8Data[43] = m_u8FilesNum;
    const u8 au8Tail[6] = {0x42, 1, 1, 0x00, 1, static_cast<u8>(m_pEquip->GetEquipId())};
    memcpy(au8Data + 44, au8Tail, sizeof(au8Tail));
    return Send(MB_SUB_UPDATE_REQUEST, au8Data, sizeof(au8Data), SendRequestTimeOut);
}

u16 CSouthMbUpdate::SendFileRequest()
{
    u16 u16Type = 0;
    if (m_pEquip->GetFileEquipType(m_pstFile->u8FileType, &u16Type) != 0) {
        u16Type = 0;
    }
    u8 au8Data[32] = {0x41, 27};
    PutBe16(au8Data + 2, u16Type);
    PutBe32(au8Data + 4, m_pstFile->u32FileLen);
    PutText(au8Data + 8, m_pstFile->acVersion);
    au8Data[28] = m_pstFile->u8FileType;
    au8Data[29] = 0x00;
    au8Data[30] = 1;
    au8Data[31] = static_cast<u8>(m_pEquip->GetEquipId());
    return Send(MB_SUB_UPDATE_REQUEST, au8Data, sizeof(au8Data), SendRequestTimeOut);
}

void CSouthMbUpdate::SendRequestTimeOut(CMaintainObjectBase *pObject)
{
    LOG_MU(IVRA_LOG_ERR, "SendRequestTimeOut");
    static_cast<CSouthMbUpdate *>(pObject)->RetriesExhausted();
}

bool CSouthMbUpdate::ProcReqestRespond(const SouthMbAnswer &stAnswer, u8 *pu8Need)
{
    LOG_MU(IVRA_LOG_ERR, "ProcReqestRespond:EquipId=0x%x,Addr=%d", m_pEquip->GetEquipId(), m_pEquip->GetAddress());
    if (stAnswer.u8Sub != MB_SUB_UPDATE_REQUEST) {
        LOG_MU(IVRA_LOG_ERR, "SubFuncCode Err");
        return false;
    }
    if (stAnswer.u8N < 1) {
        return false;
    }
    SetTimer(0, 0, nullptr);
    *pu8Need = stAnswer.pu8Data[0];
    if (stAnswer.u8N == 4) {
        m_u8ActiveType = stAnswer.pu8Data[3];
        LOG_MU(IVRA_LOG_ERR, "ActiveType = %d", m_u8ActiveType);
    }
    return true;
}

u16 CSouthMbUpdate::ProcReqest(const SouthMbAnswer &stAnswer)
{
    m_u8ActiveType = 0;
    u8 u8Need = 0;
    if (!ProcReqestRespond(stAnswer, &u8Need)) {
        LOG_MU(IVRA_LOG_ERR, "ProcReqest Err");
        return 1;
    }
    if (u8Need != 1) {
        LOG_MU(IVRA_LOG_ERR, "u8NeedForUpdate = %d", u8Need);
        /* the whole package is declined: its later files end without being sent */
        m_u8Declined = 1;
        m_u8FinishedFileNum = 1;
        if (AllFinished()) {
            m_pPackageOwner = nullptr;
            m_u8Declined = 0;
        }
        m_u32FsmState = MB_FSM_IDLE;
        FinishFile(MAINTAIN_STATE_DONE);
        return 0;
    }
    if (SendFileRequest() != 0) {
        FailFile();
        return 1;
    }
    m_u32FsmState = MB_FSM_SUB_REQUEST;
    return 0;
}

u16 CSouthMbUpdate::ProcSubReqest(const SouthMbAnswer &stAnswer)
{
    u8 u8Need = 0;
    if (!ProcReqestRespond(stAnswer, &u8Need)) {
        LOG_MU(IVRA_LOG_ERR, "ProcSubReqest Err");
        return 1;
    }
    if (u8Need != 1) {
        LOG_MU(IVRA_LOG_ERR, "No Update");
        ++m_u8FinishedFileNum;
        m_u32FsmState = MB_FSM_NEXT_FILE;
        FinishFile(MAINTAIN_STATE_DONE);
        return 0;
    }
    m_u8RetryCnt = 0;
    if (SendStart() != 0) {
        FailFile();
        return 1;
    }
    m_u32FsmState = MB_FSM_START;
    return 0;
}

u16 CSouthMbUpdate::SendStart()
{
    LOG_MU(IVRA_LOG_INF, "SendStart");
    u8 au8Data[6] = {m_pstFile->u8FileType};
    PutBe32(au8Data + 1, m_pstFile->u32FileLen);
    au8Data[5] = MB_UPDATE_BLOCK;
    return Send(MB_SUB_START, au8Data, sizeof(au8Data), StartTimeOut);
}

void CSouthMbUpdate::StartTimeOut(CMaintainObjectBase *pObject)
{
    CSouthMbUpdate *pSelf = static_cast<CSouthMbUpdate *>(pObject);
    LOG_MU(IVRA_LOG_ERR, "Receive Start TimeOut");
    if (pSelf->m_u8RetryCnt < kSends) {
        (void)pSelf->SendStart();
    } else {
        pSelf->RetriesExhausted();
    }
}

u16 CSouthMbUpdate::ProcStart(const SouthMbAnswer &stAnswer)
{
    LOG_MU(IVRA_LOG_ERR, "ProcStart:EquipId=0x%x,Addr=%d", m_pEquip->GetEquipId(), m_pEquip->GetAddress());
    if (stAnswer.u8Sub != MB_SUB_START) {
        LOG_MU(IVRA_LOG_ERR, "SubFuncCode Err");
        return 1;
    }
    if (stAnswer.u8N < 6) {
        return 1;
    }
    SetTimer(0, 0, nullptr);
    const u8 u8Offered = stAnswer.pu8Data[5];
    /* a larger block keeps the unit's, and a block of 0 would send nothing of the file */
    if (u8Offered != 0 && u8Offered <= MB_UPDATE_BLOCK) {
        m_u8FrameLen = u8Offered;
        LOG_MU(IVRA_LOG_ERR, "u8FrameLen = %d", m_u8FrameLen);
    }
    m_u8RetryCnt = 0;
    if (SendData() != 0) {
        FailFile();
        return 1;
    }
    return 0;
}

i32 CSouthMbUpdate::ReadBlock()
{
    const u32 u32FileLen = m_pstFile->u32FileLen;
    const u32 u32Rest = (m_u32Offset < u32FileLen) ? u32FileLen - m_u32Offset : 0;
    m_u32BlockLen = (u32Rest < m_u8FrameLen) ? u32Rest : m_u8FrameLen;
    if (m_u32BlockLen == 0) {
        return 0;
    }
    if (m_pFile == nullptr || m_pu8Block == nullptr || fseek(m_pFile, static_cast<long>(m_u32Offset), SEEK_SET) != 0 ||
        fread(m_pu8Block, 1, m_u32BlockLen, m_pFile) < m_u32BlockLen) {
        return -1;
    }
    return static_cast<i32>(m_u32BlockLen);
}

/* 0 sent (or the file failed on a read error, handled here); else the send's error. */
u16 CSouthMbUpdate::SendData()
{
    const i32 i32Len = ReadBlock();
    if (i32Len == 0) {
        const u16 u16Ret = SendVerifyData();
        m_u32FsmState = MB_FSM_VERIFY_DATA;
        return u16Ret;
    }
    if (i32Len < 0) {
        LOG_MU(IVRA_LOG_ERR, "Read file err");
        FailFile();
        return 0;
    }
    u8 au8Data[MB_UPDATE_BLOCK + 4] = {m_pstFile->u8FileType};
    PutBe16(au8Data + 1, static_cast<u16>(m_u32BlockIndex));
    au8Data[3] = static_cast<u8>(m_u32BlockLen);
    memcpy(au8Data + 4, m_pu8Block, m_u32BlockLen);
    const u16 u16Ret = Send(MB_SUB_DATA, au8Data, static_cast<u8>(m_u32BlockLen + 4u), DataTimeOut);
    m_u32FsmState = MB_FSM_DATA;
    if (u16Ret == 0) {
        ++m_u32BlockIndex;
    }
    return u16Ret;
}

void CSouthMbUpdate::DataTimeOut(CMaintainObjectBase *pObject)
{
    CSouthMbUpdate *pSelf = static_cast<CSouthMbUpdate *>(pObject);
    LOG_MU(IVRA_LOG_ERR, "Receive Data TimeOut");
    if (pSelf->m_u8RetryCnt < kSends) {
        /* the offset has not moved: the same block goes again under its index */
        if (pSelf->m_u32BlockIndex > 0) {
            --pSelf->m_u32BlockIndex;
        }
        (void)pSelf->SendData();
    } else {
        pSelf->RetriesExhausted();
    }
}

u16 CSouthMbUpdate::ProcData(const SouthMbAnswer &stAnswer)
{
    if (stAnswer.u8Sub != MB_SUB_DATA) {
        LOG_MU(IVRA_LOG_ERR, "SubFuncCode Err");
        return 1;
    }
    const u32 u32Taken = (stAnswer.u8N >= 4) ? stAnswer.pu8Data[3] : 0xFFFFFFFFu;
    if (u32Taken != m_u32BlockLen) {
        LOG_MU(IVRA_LOG_ERR, "TxFrameLen = %d, RecvFrameLen %d", static_cast<int>(m_u32BlockLen),
               static_cast<int>(u32Taken));
        return 0;
    }
    SetTimer(0, 0, nullptr);
    m_u8RetryCnt = 0;
    m_u32Offset += m_u32BlockLen;
    SetProgress(m_u32Offset / 2);
    if (SendData() != 0) {
        FailFile();
        return 1;
    }
    return 0;
}

u16 CSouthMbUpdate::SendVerifyData()
{
    LOG_MU(IVRA_LOG_INF, "SendVerifyData");
    u8 au8Data[3] = {m_pstFile->u8FileType};
    PutBe16(au8Data + 1, m_pstFile->u16FileCrc);
    return Send(MB_SUB_VERIFY_DATA, au8Data, sizeof(au8Data), VerifyDataTimeOut);
}

void CSouthMbUpdate::VerifyDataTimeOut(CMaintainObjectBase *pObject)
{
    CSouthMbUpdate *pSelf = static_cast<CSouthMbUpdate *>(pObject);
    LOG_MU(IVRA_LOG_ERR, "Receive VerifyData TimeOut");
    if (pSelf->m_u8RetryCnt < kSends) {
        (void)pSelf->SendVerifyData();
    } else {
        pSelf->RetriesExhausted();
    }
}

u16 CSouthMbUpdate::ProcVerifyData(const SouthMbAnswer &stAnswer)
{
    LOG_MU(IVRA_LOG_ERR, "ProcVerifyData:EquipId=0x%x,Addr=%d", m_pEquip->GetEquipId(), m_pEquip->GetAddress());
    if (stAnswer.u8Sub != MB_SUB_VERIFY_DATA) {
        LOG_MU(IVRA_LOG_ERR, "SubFuncCode Err");
        return 1;
    }
    SetTimer(0, 0, nullptr);
    LOG_MU(IVRA_LOG_ERR, "m_u8ActiveType = %d", m_u8ActiveType);
    ++m_u8FinishedFileNum;
    m_u8RetryCnt = 0;
    if (m_u8ActiveType == 1) {
        LOG_MU(IVRA_LOG_ERR, "m_u8FinishedFileNum = %d", m_u8FinishedFileNum);
        if (!AllFinished()) {
            m_u32FsmState = MB_FSM_NEXT_FILE;
            FinishFile(MAINTAIN_STATE_DONE);
            return 0;
        }
    }
    if (SendActive() != 0) {
        FailFile();
        return 1;
    }
    m_u32FsmState = MB_FSM_ACTIVE;
    return 0;
}

u16 CSouthMbUpdate::SendActive()
{
    LOG_MU(IVRA_LOG_ERR, "SendActive:EquipId=0x%x,Addr=%d", m_pEquip->GetEquipId(), m_pEquip->GetAddress());
    const u8 u8Which = (m_u8ActiveType == 1) ? kAllFiles : m_pstFile->u8FileType;
    return Send(MB_SUB_ACTIVE, &u8Which, 1, ActiveTimeOut);
}

void CSouthMbUpdate::ActiveTimeOut(CMaintainObjectBase *pObject)
{
    CSouthMbUpdate *pSelf = static_cast<CSouthMbUpdate *>(pObject);
    LOG_MU(IVRA_LOG_ERR, "Receive Active TimeOut");
    if (pSelf->m_u8RetryCnt < kSends) {
        (void)pSelf->SendActive();
    } else {
        pSelf->RetriesExhausted();
    }
}

u16 CSouthMbUpdate::ProcActive(const SouthMbAnswer &stAnswer)
{
    LOG_MU(IVRA_LOG_ERR, "ProcActive:EquipId=0x%x,Addr=%d", m_pEquip->GetEquipId(), m_pEquip->GetAddress());
    if (stAnswer.u8Sub != MB_SUB_ACTIVE) {
        LOG_MU(IVRA_LOG_ERR, "SubFuncCode Err");
        return 1;
    }
    if (stAnswer.u8N < 2) {
        return 1;
    }
    SetTimer(0, 0, nullptr);
    const u8 u8Code = stAnswer.pu8Data[1];
    LOG_MU(IVRA_LOG_ERR, "u8RepondCode = %d", u8Code);
    m_u8RetryCnt = 0;
    u16 u16Ret = 0;
    if (u8Code == 1) {
        u16Ret = SendVerifyActive();
        m_u32FsmState = MB_FSM_VERIFY_ACTIVE;
    } else {
        SetProgress(m_pstFile->u32FileLen);
        if (m_u8ActiveType != 0) {
            FinishAll();
            return 0;
        }
        u16Ret = SendQueryVersion();
        m_u32FsmState = MB_FSM_QUERY_VERSION;
    }
    if (u16Ret != 0) {
        FailFile();
        return 1;
    }
    return 0;
}

u16 CSouthMbUpdate::SendVerifyActive()
{
    LOG_MU(IVRA_LOG_INF, "SendVerifyActive");
    const u8 u8Which = (m_u8ActiveType == 1) ? kAllFiles : m_pstFile->u8FileType;
    return Send(MB_SUB_VERIFY_ACTIVE, &u8Which, 1, VerifyActiveTimeOut);
}

void CSouthMbUpdate::VerifyActiveTimeOut(CMaintainObjectBase *pObject)
{
    CSouthMbUpdate *pSelf = static_cast<CSouthMbUpdate *>(pObject);
    LOG_MU(IVRA_LOG_ERR, "TimeOut QueryActiveRetryCnt = %d", pSelf->m_u8QueryActiveRetryCnt);
    if (pSelf->m_u8QueryActiveRetryCnt <= kUnchangedPolls && pSelf->m_u8RetryCnt <= kPollSends) {
        (void)pSelf->SendVerifyActive();
    } else {
        pSelf->RetriesExhausted();
    }
}

u16 CSouthMbUpdate::ProcVerifyActive(const SouthMbAnswer &stAnswer)
{
    LOG_MU(IVRA_LOG_ERR, "ProcVerifyActive:EquipId=0x%x,Addr=%d", m_pEquip->GetEquipId(), m_pEquip->GetAddress());
    if (stAnswer.u8Sub != MB_SUB_VERIFY_ACTIVE) {
        LOG_MU(IVRA_LOG_ERR, "SubFuncCode Err");
        return 1;
    }
    if (stAnswer.u8N < 3) {
        return 1;
    }
    const u8 u8Busy = stAnswer.pu8Data[1];
    const u8 u8Percent = stAnswer.pu8Data[2];
    SetProgress(static_cast<u32>(u8Percent) * m_pstFile->u32FileLen / 200u + m_u32Offset / 2u);
    if (u8Busy != 0) {
        /* polled again at the time-out, as long as the percentage moves */
        m_u8QueryActiveRetryCnt = (u8Percent == m_u32LastPercent) ? static_cast<u8>(m_u8QueryActiveRetryCnt + 1) : 0;
        m_u32LastPercent = u8Percent;
        m_u8RetryCnt = 0;
        return 0;
    }
    SetProgress(m_pstFile->u32FileLen);
    SetTimer(0, 0, nullptr);
    m_u8QueryActiveRetryCnt = 0;
    if (m_u8ActiveType != 0) {
        LOG_MU(IVRA_LOG_ERR, "Active All Success");
        FinishAll();
        return 0;
    }
    LOG_MU(IVRA_LOG_ERR, "ACTIVE ONE BY ONE");
    m_u8RetryCnt = 0;
    const u16 u16Ret = SendQueryVersion();
    m_u32FsmState = MB_FSM_QUERY_VERSION;
    if (u16Ret != 0) {
        FailFile();
        return 1;
    }
    return 0;
}

u16 CSouthMbUpdate::SendQueryVersion()
{
    LOG_MU(IVRA_LOG_INF, "SendQueryVersion");
    const u8 au8Data[4] = {m_pstFile->u8FileType, 0, 1, static_cast<u8>(m_pEquip->GetEquipId())};
    return Send(MB_SUB_QUERY_VERSION, au8Data, sizeof(au8Data), QueryVersionTimeOut);
}

void CSouthMbUpdate::NextAfterVersion()
{
    SetTimer(0, 0, nullptr);
    if (AllFinished()) {
        FinishAll();
        return;
    }
    m_u32FsmState = MB_FSM_NEXT_FILE;
    FinishFile(MAINTAIN_STATE_DONE);
}

void CSouthMbUpdate::QueryVersionTimeOut(CMaintainObjectBase *pObject)
{
    CSouthMbUpdate *pSelf = static_cast<CSouthMbUpdate *>(pObject);
    LOG_MU(IVRA_LOG_ERR, "QueryVersion TimeOut, m_u8RetryCnt = %d", pSelf->m_u8RetryCnt);
    if (pSelf->m_u8RetryCnt < kSends) {
        (void)pSelf->SendQueryVersion();
    } else {
        /* the versions are not compared with anything: an unanswered query leaves the file done */
        pSelf->NextAfterVersion();
    }
}

u16 CSouthMbUpdate::ProcQueryVersion(const SouthMbAnswer &stAnswer)
{
    LOG_MU(IVRA_LOG_ERR, "ProcQueryVersion:EquipId=0x%x,Addr=%d", m_pEquip->GetEquipId(), m_pEquip->GetAddress());
    if (stAnswer.u8Sub != MB_SUB_QUERY_VERSION) {
        LOG_MU(IVRA_LOG_ERR, "SubFuncCode Err");
        return 1;
    }
    m_u8RetryCnt = 0;
    NextAfterVersion();
    return 0;
}

u16 CSouthMbUpdate::ProcNextFile()
{
    ResetCounters();
    if (!AllFinished()) {
        return 0;
    }
    if (m_u8ActiveType == 1) {
        if (SendActive() != 0) {
            FailFile();
            return 1;
        }
        m_u32FsmState = MB_FSM_ACTIVE;
        return 0;
    }
    FinishAll();
    return 0;
}

u16 CSouthMbUpdate::ProcRecvData(const MsgHead *pstMsg)
{
    u8 u8Status = 0;
    SouthMbAnswer stAnswer = {};
    const bool bRead = South_ReadMbAnswer(pstMsg, &u8Status, &stAnswer);
    if (u8Status != 0) {
        LOG_MU(IVRA_LOG_ERR, "ProcRecvData Err");
        return 1;
    }
    if (!bRead) {
        return 1;
    }
    LOG_MU(IVRA_LOG_INF, "m_FsmState = %d", static_cast<int>(m_u32FsmState));
    switch (m_u32FsmState) {
    case MB_FSM_REQUEST:
        return ProcReqest(stAnswer);
    case MB_FSM_SUB_REQUEST:
        return ProcSubReqest(stAnswer);
    case MB_FSM_START:
        return ProcStart(stAnswer);
    case MB_FSM_DATA:
        return ProcData(stAnswer);
    case MB_FSM_VERIFY_DATA:
        return ProcVerifyData(stAnswer);
    case MB_FSM_ACTIVE:
        return ProcActive(stAnswer);
    case MB_FSM_VERIFY_ACTIVE:
        return ProcVerifyActive(stAnswer);
    case MB_FSM_QUERY_VERSION:
        return ProcQueryVersion(stAnswer);
    case MB_FSM_NEXT_FILE:
        return ProcNextFile();
    default:
        ResetCounters();
        return SOUTH_ERR_STATE;
    }
}

void CSouthMbUpdate::Stop(CMaintainEquipBase *pEquip)
{
    (void)pEquip;
    LOG_MU(IVRA_LOG_ERR, "SouthMbUpdateStop");
    SetTimer(0, 0, nullptr);
    m_u32FsmState = MB_FSM_IDLE;
    ResetCounters();
    CloseFile();
    m_pstFile = nullptr;
}

CProtocolBase *SouthMbUpdate_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload)
{
    (void)u16LinkType;
    (void)u16Port;
    (void)u32South;
    (void)u32Upload;
    return new (std::nothrow) CSouthMbUpdate;
}

u16 SouthMbUpdate_Register(void)
{
    ProtocolReg_Set(1, MAINTAIN_LINK_MODBUS, 1, 0, 0x4001, 0x410D, SouthMbUpdate_Create);
    return 0;
}
