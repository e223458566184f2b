/* The software manager of the binary plug-in (see bin_software_manager.h). */
#include "bin_software_manager.h"

#include <cstring>
#include <new>

#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"

#include "bin_frame_internal.h"
#include "bin_log_service.h"

namespace {

constexpr u16 kRequestCycle = 600;     /* ticks between two requests of a file */
constexpr u8 kRequestTries = 15;
constexpr u16 kReportCycle = 50;       /* ticks between two progress reports */
constexpr u16 kHalfStepA = 45;
constexpr u16 kHalfStepB = 25;
constexpr u16 kResultCycle = 50;       /* a result report every 51 ticks */
constexpr u16 kResultRepeats = 60;
constexpr u16 kActivateWait = 360;     /* two steps per 5 s: 15 minutes */
constexpr u16 kSessionWatch = 9000;    /* 15 minutes of a silent session */
constexpr u16 kActivateDataLen = 36;   /* EID, 32 bytes, equipment id */
constexpr u16 kDownloadDataLen = 3;    /* EID, a byte */
constexpr u16 kListEntryHead = 4;      /* equipment type, file type, name length */
constexpr u16 kAnyEquip = 0xFFFF;

/* The owner of file type 4: everything goes to the manager. */
class CBinSoftwareFileTransf : public IFileTransfUser {
public:
    static CBinSoftwareFileTransf *GetInstance()
    {
        static CBinSoftwareFileTransf *s_pInstance = new (std::nothrow) CBinSoftwareFileTransf;
        return s_pInstance;
    }
    u16 OnStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params, u8 *pu8Direction,
                u32 *) override
    {
        *pu8Direction = 1;
        return CBinSoftwareManager::GetInstance()->OnSessionStart(pstHead, u16ParamLen, pu8Params);
    }
    u16 OnProgress(const FileTransfHead *pstHead, u8 u8Percent) override
    {
        return CBinSoftwareManager::GetInstance()->OnSessionProgress(pstHead, u8Percent);
    }
    u16 OnEnd(const FileTransfHead *pstHead, u8 u8Code) override
    {
        return CBinSoftwareManager::GetInstance()->OnSessionEnd(pstHead, u8Code);
    }
    u16 OnControl(u16 u16App, u16 u16Command) override
    {
        return CBinSoftwareManager::GetInstance()->OnSessionControl(u16App, u16Command);
    }
};

u16 ListAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t)
{
    return CBinSoftwareManager::GetInstance()->OnListAnswer(u8TimedOut, pstAnswer);
}
u16 StartAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t)
{
    return CBinSoftwareManager::GetInstance()->OnStartAnswer(u8TimedOut, pstAnswer);
}
u16 StateAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t)
{
    return CBinSoftwareManager::GetInstance()->OnStateAnswer(u8TimedOut, pstAnswer);
}
/* Module 5 does nothing with a downloaded package or a stop that the manager waits for. */
u16 IgnoredAnswer(CBinFrame *, u8, MsgHead *, u16, uintptr_t) { return 0; }

bool Contains(const u8 *pu8Text, u32 u32Len, const char *pszPart)
{
    const size_t uPart = strlen(pszPart);
    for (size_t uAt = 0; uAt + uPart <= u32Len; ++uAt) {
        if (memcmp(pu8Text + uAt, pszPart, uPart) == 0) {
            return true;
        }
    }
    return false;
}

bool IsRequestState(u8 u8State)
{
    return u8State == BIN_SW_REQ_CONFIG || u8State == BIN_SW_REQ_SCRIPT || u8State == BIN_SW_REQ_BSP_SCRIPT ||
           u8State == BIN_SW_REQ_FILE;
}

bool IsTransferState(u8 u8State)
{
    return u8State == BIN_SW_GET_CONFIG || u8State == BIN_SW_GET_SCRIPT || u8State == BIN_SW_GET_BSP_SCRIPT ||
           u8State == BIN_SW_GET_FILE;
}

/* Every entry of module 5's list lies in the answer and names a plain file; the list's length or 0. */
u32 CheckedListLen(const u8 *pu8List, u32 u32Len)
{
    CPayloadReader rd(pu8List, u32Len);
    u8 u8Count = 0;
    if (!rd.GetU8(&u8Count)) {
        return 0;
    }
    for (u8 i = 0; i < u8Count; ++i) {
        u8 u8NameLen = 0;
        const u8 *pu8Name = (rd.Skip(3) && rd.GetU8(&u8NameLen)) ? rd.Take(u8NameLen) : nullptr;
        if (pu8Name == nullptr || !BinIsPlainName(pu8Name, u8NameLen, BIN_SW_NAME_MAX)) {
            return 0;
        }
    }
    return u32Len - rd.Left();
}

}  // namespace

CBinSoftwareManager *CBinSoftwareManager::GetInstance()
{
    static CBinSoftwareManager *s_pInstance = new (std::nothrow) CBinSoftwareManager;
    return s_pInstance;
}

u16 BinSoftwareManager_Register(CBinFrame *pCore)
{
    return (pCore != nullptr) ? pCore->RegisterRemovableModule(CBinSoftwareManager::GetInstance()) : 1;
}

u16 IvraBinRegSoftwareManager(void) { return BinSoftwareManager_Register(CBinFrame::GetInstance()); }

u16 CBinSoftwareManager::Init(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return BIN_SW_RES_NO_CORE;
    }
    /* a new core starts afresh: what an earlier one left is dropped */
    FreeList();
    *this = CBinSoftwareManager();
    m_pCore = pCore;
    m_u32Handle = pCore->GetMemHandle();
    CBinSoftwareFileTransf *pUser = CBinSoftwareFileTransf::GetInstance();
    if (pUser == nullptr) {
        return BIN_SW_RES_NO_USER;
    }
    return (CFileTransfSessionMgr::GetInstance()->RegisterUser(BIN_FILE_TYPE_SW, pUser) == 0) ? 0 : BIN_SW_RES_USER_REG;
}

u16 CBinSoftwareManager::OnNmsCommand(CBinFrame *, MsgHead *pstMsg, u16 u16Cmd, u16)
{
    u16 u16Ret = 0;
    switch (u16Cmd) {
    case BIN_CMD_SW_DOWNLOAD:
        u16Ret = OnDownloadCmd(pstMsg);
        break;
    case BIN_CMD_SW_ACTIVATE:
        u16Ret = OnActivateCmd(pstMsg);
        break;
    case BIN_CMD_SW_RESULT:
        u16Ret = OnResultAck(pstMsg);
        break;
    default:
        return 0;
    }
    if (u16Ret != 0) {
        BIN_LOG(IVRA_LOG_ERR, "cmd:%x,err:%d", u16Cmd, u16Ret);
    }
    return 1;
}

/* ---- NMS commands ---- */

u16 CBinSoftwareManager::OnDownloadCmd(MsgHead *pstMsg)
{
    BIN_LOG(IVRA_LOG_INF, "UpD");
    u16 u16Word = 0;
    const u8 *pu8Data = nullptr;
    u32 u32Len = 0;
    if (m_pCore == nullptr || !CBinFrame::GetNmsData(pstMsg, &u16Word, &pu8Data, &u32Len) ||
        u32Len < kDownloadDataLen) {
        return BIN_SW_RES_SHORT;
    }
    const u16 u16Eid = static_cast<u16>((pu8Data[0] << 8) | pu8Data[1]);
    if (m_u8State == BIN_SW_IDLE) {
        m_u16Eid = u16Eid;
        m_u16SessionApp = u16Eid;
    }
    (void)CBinLogService::GetInstance()->UpdateHold(0);
    u8 au8Answer[3] = {pu8Data[0], pu8Data[1], 1};
    if (u16Eid != m_u16Eid) {
        /* a run for another application goes on */
        au8Answer[2] = 255;
        (void)m_pCore->SendNmsFrame(BIN_CMD_SW_DOWNLOAD, u16Word, au8Answer, sizeof(au8Answer), __FILE__, __LINE__);
        m_u8ErrCode = BIN_SW_ERR_OTHER_EID;
        BIN_LOG(IVRA_LOG_ERR, "ECd%d", m_u8ErrCode);
        return 0;
    }
    (void)m_pCore->SendNmsFrame(BIN_CMD_SW_DOWNLOAD, u16Word, au8Answer, sizeof(au8Answer), __FILE__, __LINE__);
    LogOperation("Software download", "start", 0);
    if (m_u8State != BIN_SW_IDLE) {
        return 0;
    }
    m_u16OpKind = 1;
    SetCurrentFile(BIN_SW_CONFIG_NAME, sizeof(BIN_SW_CONFIG_NAME) - 1);
    m_u8State = BIN_SW_REQ_CONFIG;
    m_u16FileIndex = 0;
    m_u16SessionId = 0;
    m_u16SessionOpen = 0;
    m_u8RequestRetries = kRequestTries;
    m_u16ReportTicks = 0;
    return 0;
}

u16 CBinSoftwareManager::OnActivateCmd(MsgHead *pstMsg)
{
    BIN_LOG(IVRA_LOG_INF, "Act%d", m_u8State);
    if (m_u16OpKind != 2) {
        return 0;
    }
    u16 u16Word = 0;
    const u8 *pu8Data = nullptr;
    u32 u32Len = 0;
    if (m_pCore == nullptr || !CBinFrame::GetNmsData(pstMsg, &u16Word, &pu8Data, &u32Len) ||
        u32Len < kActivateDataLen) {
        return BIN_SW_RES_SHORT;
    }
    LogOperation("Software active", "start", 0);
    const u16 u16Eid = static_cast<u16>((pu8Data[0] << 8) | pu8Data[1]);
    const u16 u16EquipId = static_cast<u16>((pu8Data[34] << 8) | pu8Data[35]);
    BIN_LOG(IVRA_LOG_INF, "DID%d", u16EquipId);
    const u8 au8Answer[5] = {pu8Data[0], pu8Data[1], pu8Data[34], pu8Data[35],
                             static_cast<u8>((u16Eid == m_u16Eid) ? 0 : 255)};
    (void)m_pCore->SendNmsFrame(BIN_CMD_SW_ACTIVATE, u16Word, au8Answer, sizeof(au8Answer), __FILE__, __LINE__);
    if (u16Eid == m_u16Eid && m_u8State == BIN_SW_WAIT_ACTIVATE) {
        m_u8State = BIN_SW_ACTIVATE_REQ;
        RequestTaskStart(u16EquipId);
    }
    return 0;
}

u16 CBinSoftwareManager::OnResultAck(MsgHead *)
{
    BIN_LOG(IVRA_LOG_INF, "ROK");
    switch (m_u8State) {
    case BIN_SW_DOWNLOADED:
        m_u8State = BIN_SW_WAIT_ACTIVATE;
        m_u16OpKind = 2;
        m_u8FilePercent = 0;
        m_u16ActivateWait = kActivateWait;
        break;
    case BIN_SW_ACTIVATE_END:
    case BIN_SW_FAILED:
        BackToIdle(true);
        break;
    default:
        break;
    }
    return 0;
}

/* ---- sessions of file type 4 ---- */

u16 CBinSoftwareManager::OnSessionStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    /* the parameters after their first byte name the file */
    const u8 *pu8Name = (u16ParamLen > 0) ? pu8Params + 1 : pu8Params;
    const u32 u32NameLen = (u16ParamLen > 0) ? u16ParamLen - 1u : 0u;
    BIN_LOG(IVRA_LOG_INF, "sId%d", pstHead->u16SessionId);
    if (!Contains(pu8Name, u32NameLen, m_szFileName) || m_u16SessionOpen != 0) {
        BIN_LOG(IVRA_LOG_ERR, "N_F");
        (void)pMgr->SetSessionFile(pstHead, 1, m_szPath);
        return 0;
    }
    m_u16SessionOpen = 1;
    m_u16SessionId = pstHead->u16SessionId;
    m_u16SessionApp = pstHead->u16App;
    if (pstHead->u16App != m_u16Eid) {
        BIN_LOG(IVRA_LOG_ERR, "EId%d", pstHead->u16App);
        (void)pMgr->SetSessionFile(pstHead, 1, m_szPath);
        return 0;
    }
    if (!IsRequestState(m_u8State)) {
        (void)pMgr->SetSessionFile(pstHead, 1, m_szPath);
        return 0;
    }
    m_u16SessionWatch = kSessionWatch;
    m_u8State = static_cast<u8>(m_u8State + 1);   /* the request state's transfer state */
    (void)pMgr->SetSessionFile(pstHead, 0, m_szPath);
    return 0;
}

u16 CBinSoftwareManager::OnSessionProgress(const FileTransfHead *pstHead, u8 u8Percent)
{
    if (pstHead->u16SessionId == m_u16SessionId) {
        m_u8FilePercent = u8Percent;
        m_u16SessionWatch = kSessionWatch;
    }
    return 0;
}

u16 CBinSoftwareManager::OnSessionEnd(const FileTransfHead *pstHead, u8 u8Code)
{
    BIN_LOG(IVRA_LOG_INF, "%s,%d", m_szFileName, u8Code);
    if (pstHead->u16SessionId != m_u16SessionId) {
        return 0;
    }
    if (u8Code != 0) {
        m_u16SessionOpen = 0;
        Fail(BIN_SW_ERR_SESSION, 1, 255);
        return 0;
    }
    switch (m_u8State) {
    case BIN_SW_GET_CONFIG:
        SetCurrentFile(BIN_SW_SCRIPT_NAME, sizeof(BIN_SW_SCRIPT_NAME) - 1);
        m_u8State = BIN_SW_REQ_SCRIPT;
        break;
    case BIN_SW_GET_SCRIPT:
        SetCurrentFile(BIN_SW_BSP_NAME, sizeof(BIN_SW_BSP_NAME) - 1);
        m_u8State = BIN_SW_REQ_BSP_SCRIPT;
        break;
    case BIN_SW_GET_BSP_SCRIPT:
        ++m_u16FileIndex;
        m_u8FilePercent = 0;
        RequestList();
        break;
    case BIN_SW_GET_FILE:
        ++m_u16FileIndex;
        m_u8FilePercent = 0;
        if (NextListedFile()) {
            m_u8State = BIN_SW_REQ_FILE;
        } else {
            /* the package is complete: {u16 2, u8 4, "/tmp"} */
            const u8 au8Where[7] = {2, 0, 4, '/', 't', 'm', 'p'};
            SendModule5(IVRA_MSG_UPD_BIN_DOWNLOAD, au8Where, sizeof(au8Where));
            ReportResult(1, 0);
        }
        break;
    default:
        return 0;
    }
    m_u16SessionWatch = kSessionWatch;
    m_u16RequestTicks = kRequestCycle;
    m_u8RequestRetries = kRequestTries;
    m_u16SessionOpen = 0;
    return 0;
}

u16 CBinSoftwareManager::OnSessionControl(u16 u16App, u16 u16Command)
{
    if (u16App != m_u16SessionApp) {
        BIN_LOG(IVRA_LOG_INF, "EID=%d", u16App);
        return 0;
    }
    BIN_LOG(IVRA_LOG_INF, "Do=%d", u16Command);
    switch (u16Command) {
    case BIN_CMD_FT_ABORT:
        m_u8State = BIN_SW_IDLE;
        DeleteFiles();
        FreeList();
        (void)CBinLogService::GetInstance()->UpdateHold(1);
        LogOperation("Software download", "abort", 0);
        break;
    case BIN_CMD_FT_RESUME:
        m_u8RequestRetries = kRequestTries;
        LogOperation("Software download", "restore", 0);
        break;
    case BIN_CMD_FT_SUSPEND:
        m_u8RequestRetries = kRequestTries;
        LogOperation("Software download", "suspend", 0);
        break;
    default:
        break;
    }
    return 0;
}

/* ---- module 5 ---- */

void CBinSoftwareManager::SendModule5(u16 u16Type, const u8 *pu8Data, u16 u16Len)
{
    BinAnswerCallback pfnCallback = IgnoredAnswer;
    if (u16Type == IVRA_MSG_UPD_BIN_PATH) {
        pfnCallback = ListAnswer;
    } else if (u16Type == IVRA_MSG_UPD_BIN_START) {
        pfnCallback = StartAnswer;
    } else if (u16Type == IVRA_MSG_UPD_BIN_STATE) {
        pfnCallback = StateAnswer;
    }
    const BinRequestDesc stReq = {IVRA_MODULE_SYS_MAINTAIN, u16Type, pu8Data, u16Len, 0, 0, BIN_SW_MODULE5_TICKS,
                                  pfnCallback};
    if (m_pCore->SendRequest(&stReq, __FILE__, __LINE__) != 0) {
        /* a request that cannot be posted ends as if module 5 had not answered in time */
        (void)pfnCallback(m_pCore, 1, nullptr, 0, 0);
    }
}

void CBinSoftwareManager::RequestList()
{
    u8 au8Path[1 + sizeof(BIN_SW_DIR BIN_SW_CONFIG_NAME)];
    au8Path[0] = sizeof(BIN_SW_DIR BIN_SW_CONFIG_NAME) - 1;
    memcpy(au8Path + 1, BIN_SW_DIR BIN_SW_CONFIG_NAME, sizeof(BIN_SW_DIR BIN_SW_CONFIG_NAME));
    SendModule5(IVRA_MSG_UPD_BIN_PATH, au8Path, sizeof(au8Path));
}

void CBinSoftwareManager::RequestTaskStart(u16 u16EquipId)
{
    u8 au8Req[9];
    u8 *p = au8Req;
    IVRA_PutU16LE(m_u16TaskId, &p);
    *p++ = (u16EquipId == kAnyEquip) ? 0 : 1;
    *p++ = 0;
    IVRA_PutU16LE(kAnyEquip, &p);
    IVRA_PutU16LE(u16EquipId, &p);
    *p = 255;
    SendModule5(IVRA_MSG_UPD_BIN_START, au8Req, sizeof(au8Req));
}

void CBinSoftwareManager::RequestTaskState()
{
    const u8 au8Req[3] = {static_cast<u8>(m_u16TaskId), static_cast<u8>(m_u16TaskId >> 8), 2};
    SendModule5(IVRA_MSG_UPD_BIN_STATE, au8Req, sizeof(au8Req));
}

u16 CBinSoftwareManager::OnListAnswer(u8 u8TimedOut, const MsgHead *pstAnswer)
{
    if (m_u8State != BIN_SW_GET_BSP_SCRIPT) {
        return 0;
    }
    if (u8TimedOut != 0 || pstAnswer == nullptr) {
        Fail(BIN_SW_ERR_NO_LIST, 1, 255);
        return 0;
    }
    CPayloadReader rd(pstAnswer);
    u16 u16Result = 1;
    const bool bResult = rd.GetU16(&u16Result);
    const u8 *pu8List = rd.Cursor();
    const u32 u32ListLen = (bResult && u16Result == 0) ? CheckedListLen(pu8List, rd.Left()) : 0;
    FreeList();
    if (u32ListLen != 0) {
        m_pFileList = static_cast<u8 *>(QTA_MemAlloc_F(m_u32Handle, 0, u32ListLen, __FILE__, __LINE__));
    }
    if (m_pFileList == nullptr) {
        BIN_LOG(IVRA_LOG_ERR, "Fai%p", static_cast<void *>(m_pFileList));
        Fail(BIN_SW_ERR_LIST, 1, 255);
        return 0;
    }
    memcpy(m_pFileList, pu8List, u32ListLen);
    m_u16FileCount = m_pFileList[0];
    m_s16FilesLeft = static_cast<s16>(m_u16FileCount);
    m_u16FileIndex = 1;
    if (m_u16FileCount == 0) {
        Fail(BIN_SW_ERR_EMPTY_LIST, 1, 255);
        return 0;
    }
    m_pListCursor = m_pFileList + 1;
    SetCurrentFile(reinterpret_cast<const char *>(m_pListCursor + kListEntryHead), m_pListCursor[3]);
    m_pListCursor += kListEntryHead + m_pListCursor[3];
    m_u8State = BIN_SW_REQ_FILE;
    return 0;
}

bool CBinSoftwareManager::NextListedFile()
{
    --m_s16FilesLeft;
    if (m_s16FilesLeft > 0) {
        SetCurrentFile(reinterpret_cast<const char *>(m_pListCursor + kListEntryHead), m_pListCursor[3]);
        m_pListCursor += kListEntryHead + m_pListCursor[3];
        return true;
    }
    m_u8State = BIN_SW_DOWNLOADED;
    m_u16ResultRepeats = kResultRepeats;
    return false;
}

u16 CBinSoftwareManager::OnStartAnswer(u8 u8TimedOut, const MsgHead *pstAnswer)
{
    /* only while the task is asked for: an abort in between is not undone */
    if (m_u8State != BIN_SW_ACTIVATE_REQ) {
        return 0;
    }
    u16 u16Result = 1;
    if (u8TimedOut == 0 && pstAnswer != nullptr) {
        CPayloadReader rd(pstAnswer);
        u16 u16Task = 0;
        if (rd.GetU16(&u16Result) && rd.GetU16(&u16Task)) {
            m_u16TaskId = u16Task;
        } else {
            u16Result = 1;
        }
    }
    if (u16Result != 0) {
        Fail(BIN_SW_ERR_NO_TASK, 2, 1);
        return 0;
    }
    m_u8State = BIN_SW_ACTIVATING;
    return 0;
}

u16 CBinSoftwareManager::OnStateAnswer(u8 u8TimedOut, const MsgHead *pstAnswer)
{
    if (u8TimedOut != 0 || pstAnswer == nullptr || m_u8State != BIN_SW_ACTIVATING) {
        return 0;
    }
    CPayloadReader rd(pstAnswer);
    const u8 *pu8 = rd.Take(5);
    if (pu8 == nullptr) {
        return BIN_SW_RES_SHORT;
    }
    const u8 u8TaskState = pu8[3];
    m_u8FilePercent = pu8[4];
    if (u8TaskState == 1) {
        return 0;
    }
    BIN_LOG(IVRA_LOG_INF, "ARs%d", u8TaskState);
    m_u8ErrCode = BIN_SW_ERR_TASK_END;
    m_u8State = BIN_SW_ACTIVATE_END;
    const u16 u16Result = (u8TaskState == 2) ? 1 : (u8TaskState == 3) ? 0 : u8TaskState;
    Finish(2, u16Result);
    return 0;
}

/* ---- the 100 ms tick ---- */

u16 CBinSoftwareManager::OnTimer(CBinFrame *pCore)
{
    if (pCore == nullptr || pCore != m_pCore) {
        return 0;
    }
    const u8 u8State = m_u8State;
    if (IsRequestState(u8State)) {
        RequestCycle();
        ReportCycle();
    } else if (IsTransferState(u8State)) {
        ReportCycle();
        SessionWatch();
    } else if (u8State == BIN_SW_WAIT_ACTIVATE || u8State == BIN_SW_ACTIVATE_REQ || u8State == BIN_SW_ACTIVATING) {
        ReportCycle();
    } else if (u8State == BIN_SW_DOWNLOADED || u8State == BIN_SW_ACTIVATE_END || u8State == BIN_SW_FAILED) {
        ResultCycle();
    }
    return 0;
}

void CBinSoftwareManager::RequestCycle()
{
    --m_u16RequestTicks;
    if (m_u16RequestTicks == kRequestCycle - 1) {
        if (m_u8RequestRetries == 0) {
            m_u8RequestRetries = kRequestTries;
            Fail(BIN_SW_ERR_SILENT, 1, 255);
        } else {
            --m_u8RequestRetries;
            SendFileRequest();
        }
    }
    if (m_u16RequestTicks == 0) {
        m_u16RequestTicks = kRequestCycle;
    }
}

void CBinSoftwareManager::ReportCycle()
{
    if (m_u16ReportTicks == kHalfStepA || m_u16ReportTicks == kHalfStepB) {
        if (m_u8State == BIN_SW_WAIT_ACTIVATE && m_u16ActivateWait > 0) {
            --m_u16ActivateWait;
        } else if (m_u8State == BIN_SW_ACTIVATING) {
            RequestTaskState();
        }
    } else if (m_u16ReportTicks == 0) {
        if (m_u8State == BIN_SW_WAIT_ACTIVATE && m_u16ActivateWait == 0) {
            BIN_LOG(IVRA_LOG_ERR, "ATO");
            m_u8State = BIN_SW_FAILED;
            Finish(2, 1);
        }
        if ((m_u8State >= BIN_SW_REQ_CONFIG && m_u8State <= BIN_SW_GET_FILE) ||
            (m_u8State >= BIN_SW_WAIT_ACTIVATE && m_u8State <= BIN_SW_ACTIVATING)) {
            SendProgress();
        }
        m_u16ReportTicks = kReportCycle;
    }
    --m_u16ReportTicks;
}

void CBinSoftwareManager::SessionWatch()
{
    if (m_u16SessionOpen != 1) {
        return;
    }
    if (m_u16SessionWatch == 0) {
        BIN_LOG(IVRA_LOG_ERR, ">10");
        m_u16SessionOpen = 0;
        m_u16SessionWatch = kSessionWatch;
        Fail(BIN_SW_ERR_SILENT, 1, 255);
        return;
    }
    --m_u16SessionWatch;
}

void CBinSoftwareManager::ResultCycle()
{
    if (m_u16ResultTicks != 0) {
        --m_u16ResultTicks;
    } else {
        SendResult();
        m_u16ResultTicks = kResultCycle;
        --m_u16ResultRepeats;
    }
    if (m_u16ResultRepeats != 0) {
        return;
    }
    /* unacknowledged: the run is dropped */
    if (m_u8State == BIN_SW_DOWNLOADED) {
        (void)CBinLogService::GetInstance()->UpdateHold(1);
        DeleteFiles();
        FreeList();
        m_u8State = BIN_SW_IDLE;
        m_u16ResultRepeats = kResultRepeats;
    } else {
        BackToIdle(true);
    }
}

void CBinSoftwareManager::BackToIdle(bool bStop)
{
    m_u8State = BIN_SW_IDLE;
    m_u16Eid = 0;
    m_u16ResultRepeats = kResultRepeats;
    BIN_LOG(IVRA_LOG_INF, "Set");
    (void)CBinLogService::GetInstance()->UpdateHold(1);
    if (bStop) {
        const u8 au8Stop[3] = {static_cast<u8>(m_u16TaskId), static_cast<u8>(m_u16TaskId >> 8), 1};
        SendModule5(IVRA_MSG_UPD_BIN_STOP, au8Stop, sizeof(au8Stop));
    }
}

/* ---- reports, results and the end of a run ---- */

u8 CBinSoftwareManager::GetProgress()
{
    switch (m_u8State) {
    case BIN_SW_REQ_CONFIG:
    case BIN_SW_GET_CONFIG:
    case BIN_SW_REQ_SCRIPT:
    case BIN_SW_GET_SCRIPT:
    case BIN_SW_REQ_BSP_SCRIPT:
    case BIN_SW_GET_BSP_SCRIPT:
        return 1;
    case BIN_SW_REQ_FILE:
    case BIN_SW_GET_FILE:
        return static_cast<u8>((100u * m_u16FileIndex + m_u8FilePercent) / (m_u16FileCount + 1u));
    case BIN_SW_DOWNLOADED:
        return 100;
    case BIN_SW_WAIT_ACTIVATE:
    case BIN_SW_ACTIVATE_REQ:
        m_u8FilePercent = 0;
        return 0;
    case BIN_SW_ACTIVATING:
        return m_u8FilePercent;
    default:
        return 100;
    }
}

void CBinSoftwareManager::SendProgress()
{
    const u8 au8Data[4] = {static_cast<u8>(m_u16Eid >> 8), static_cast<u8>(m_u16Eid), static_cast<u8>(m_u16OpKind),
                           GetProgress()};
    (void)m_pCore->SendNmsFrame(BIN_CMD_SW_PROGRESS, m_pCore->NextNmsSeq(), au8Data, sizeof(au8Data), __FILE__,
                                __LINE__);
}

void CBinSoftwareManager::SendResult()
{
    const u8 au8Data[4] = {static_cast<u8>(m_u16Eid >> 8), static_cast<u8>(m_u16Eid), static_cast<u8>(m_u16OpKind),
                           static_cast<u8>(m_u16Result)};
    (void)m_pCore->SendNmsFrame(BIN_CMD_SW_RESULT, m_pCore->NextNmsSeq(), au8Data, sizeof(au8Data), __FILE__,
                                __LINE__);
}

void CBinSoftwareManager::SendFileRequest()
{
    u8 au8Data[2 + 1 + BIN_SW_NAME_MAX];
    au8Data[0] = static_cast<u8>(m_u16Eid >> 8);
    au8Data[1] = static_cast<u8>(m_u16Eid);
    au8Data[2] = m_u8NameLen;
    memcpy(au8Data + 3, m_szFileName, m_u8NameLen);
    (void)m_pCore->SendNmsFrame(BIN_CMD_SW_FILE_REQ, m_pCore->NextNmsSeq(), au8Data, static_cast<u16>(3 + m_u8NameLen),
                                __FILE__, __LINE__);
}

void CBinSoftwareManager::ReportResult(u16 u16Op, u16 u16Result)
{
    m_u16FileIndex = static_cast<u16>(m_u16FileCount + 1);
    m_u8FilePercent = 0;
    m_u16OpKind = u16Op;
    m_u16Result = u16Result;
    if (u16Result == 0) {
        SendProgress();
    }
    SendResult();
    BIN_LOG(IVRA_LOG_INF, "P_Es");
}

void CBinSoftwareManager::Fail(u8 u8ErrCode, u16 u16Op, u16 u16Result)
{
    m_u8ErrCode = u8ErrCode;
    m_u8State = BIN_SW_FAILED;
    Finish(u16Op, u16Result);
}

void CBinSoftwareManager::Finish(u16 u16Op, u16 u16Result)
{
    BIN_LOG(IVRA_LOG_ERR, "ECd=%d", m_u8ErrCode);
    LogOperation("Software upgrade", nullptr, u16Result);
    m_u16SessionId = 0;
    ReportResult(u16Op, u16Result);
    DeleteFiles();
    FreeList();
}

void CBinSoftwareManager::DeleteFiles()
{
    (void)BinDeleteFile(BIN_SW_DIR BIN_SW_CONFIG_NAME);
    const u8 *p = (m_pFileList != nullptr) ? m_pFileList + 1 : nullptr;
    for (u16 i = 0; p != nullptr && i < m_u16FileCount; ++i) {
        char szPath[sizeof(m_szPath)];
        snprintf(szPath, sizeof(szPath), "%s%.*s", BIN_SW_DIR, static_cast<int>(p[3]), p + kListEntryHead);
        BIN_LOG(IVRA_LOG_INF, "Del%s", szPath);
        (void)BinDeleteFile(szPath);
        p += kListEntryHead + p[3];
    }
}

void CBinSoftwareManager::FreeList()
{
    BIN_LOG(IVRA_LOG_INF, "Fre%p", static_cast<void *>(m_pFileList));
    if (m_pFileList != nullptr) {
        QTA_MemFree_F(m_u32Handle, m_pFileList, __FILE__, __LINE__);
    }
    m_pFileList = nullptr;
    m_pListCursor = nullptr;
}

void CBinSoftwareManager::SetCurrentFile(const char *pcName, u8 u8Len)
{
    const u8 u8Take = (u8Len <= BIN_SW_NAME_MAX) ? u8Len : BIN_SW_NAME_MAX;
    memset(m_szFileName, 0, sizeof(m_szFileName));
    memcpy(m_szFileName, pcName, u8Take);
    m_u8NameLen = u8Take;
    snprintf(m_szPath, sizeof(m_szPath), "%s%s", BIN_SW_DIR, m_szFileName);
    BIN_LOG(IVRA_LOG_INF, "Nam%s", m_szFileName);
}

void CBinSoftwareManager::LogOperation(const char *pszWhat, const char *pszName, u16 u16Failed)
{
    (void)m_pCore->LogOperation(pszWhat, pszName, u16Failed);
}
