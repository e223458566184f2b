/* The log service of the binary plug-in (see bin_log_service.h). */
#include "bin_log_service.h"

#include <cstring>
#include <new>

#include <sys/stat.h>

#include "board.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"

#include "bin_frame_internal.h"
#include "bin_services.h"

namespace {

constexpr u8 kKindPackage = 1;
constexpr u16 kPathMax = 100;
constexpr u16 kOfferLen = 28;     /* file type, 14 zero bytes, count, entry */
constexpr u16 kNoLogLen = 16;     /* file type, 14 zero bytes, count 0 */
constexpr u8 kNameLen = 4;
constexpr char kPackageSuffix[] = ".tar.gz";

/* The names of a log offer and of a fetch, and the kind each stands for. */
struct LogName {
    char acName[kNameLen];
    u8 u8Kind;
};
const LogName kLogNames[] = {
    {{'i', 'v', 'r', 'a'}, kKindPackage},
    {{'e', 'x', 'c', 'p'}, 166},
    {{'r', 'u', 'n', 'l'}, 168},
    {{'u', 's', 'e', 'r'}, 169},
    {{'h', 'e', 'a', 'l'}, 170},
    {{'_', 'a', 'c', '_'}, 171},
    {{'a', 'l', 'r', 'm'}, 172},
};

/* The owner of file type 51. */
class CFileUserLog : public IFileTransfUser {
public:
    static CFileUserLog *GetInstance()
    {
        static CFileUserLog *s_pInstance = new (std::nothrow) CFileUserLog;
        return s_pInstance;
    }
    u16 OnStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params, u8 *pu8Direction,
                u32 *) override
    {
        *pu8Direction = 0;
        CBinLogService *pSvc = CBinLogService::GetInstance();
        const u16 u16Ret = pSvc->PrepareUpload(pstHead, u16ParamLen, pu8Params);
        if (u16Ret != 0) {
            BIN_LOG(IVRA_LOG_ERR, "err@%x", u16Ret);
            (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(pstHead, 1, nullptr);
        }
        return 0;
    }
    u16 OnEnd(const FileTransfHead *pstHead, u8 u8Code) override
    {
        return CBinLogService::GetInstance()->OnUploadEnd(pstHead, u8Code);
    }
};

u16 ExportAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    return CBinLogService::GetInstance()->OnExportAnswer(u8TimedOut, pstAnswer, u16Word, uCtx);
}

/* The fault manager's package: a plain name in the package folder, of the archive's suffix,
 * whose path is shorter than kPathMax. */
constexpr u16 kNameMax = kPathMax - 1 - (sizeof(BIN_LOG_PACKAGE_DIR) - 1);
bool IsPackageName(const u8 *pu8Name, u16 u16Len)
{
    const u16 u16Suffix = sizeof(kPackageSuffix) - 1;
    return BinIsPlainName(pu8Name, u16Len, kNameMax) && u16Len > u16Suffix &&
           memcmp(pu8Name + u16Len - u16Suffix, kPackageSuffix, u16Suffix) == 0;
}

/* The package file of that name in the package folder, deleted when it exists. */
void DeleteNamed(const char *pcName, u16 u16Len)
{
    char szPath[kPathMax + 1];
    if (u16Len <= kNameMax &&
        snprintf(szPath, sizeof(szPath), "%s%.*s", BIN_LOG_PACKAGE_DIR, static_cast<int>(u16Len), pcName) > 0) {
        (void)BinDeleteFile(szPath);
    }
}

}  // namespace

CBinLogService *CBinLogService::GetInstance()
{
    static CBinLogService *s_pInstance = new (std::nothrow) CBinLogService;
    return s_pInstance;
}

u16 BinLogServiceInit(CBinFrame *pCore)
{
    CBinLogService *pSvc = CBinLogService::GetInstance();
    return (pSvc != nullptr) ? pSvc->Init(pCore) : BIN_LOG_RES_NO_SERVICE;
}

void BinLogServiceTick(CBinFrame *pCore)
{
    CBinLogService *pSvc = CBinLogService::GetInstance();
    if (pSvc != nullptr) {
        pSvc->OnTimer(pCore);
    }
}

void BinLogServiceDetach(const CBinFrame *pCore)
{
    CBinLogService *pSvc = CBinLogService::GetInstance();
    if (pSvc != nullptr) {
        pSvc->Detach(pCore);
    }
}

u16 CBinFrame::OnLogCmd(MsgHead *pstMsg)
{
    CBinLogService *pSvc = CBinLogService::GetInstance();
    return (pSvc != nullptr) ? pSvc->OnLogCmd(pstMsg) : BIN_LOG_RES_NO_SERVICE;
}

void CBinLogService::Detach(const CBinFrame *pCore)
{
    if (pCore == nullptr || pCore != m_pFrame) {
        return;
    }
    if (m_pszPackage != nullptr) {
        QTA_MemFree_F(m_hMem, m_pszPackage, __FILE__, __LINE__);
        m_pszPackage = nullptr;
    }
    m_pFrame = nullptr;
    m_u8State = BIN_LOG_IDLE;
    m_u32DailyLatch = 0;
}

u16 CBinLogService::Init(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return BIN_LOG_RES_NO_CORE;
    }
    Detach(m_pFrame);
    m_pFrame = pCore;
    m_hMem = pCore->GetMemHandle();
    m_u16LogOption = pCore->GetStartCfg()->u16LogOption;
    CFileUserLog *pUser = CFileUserLog::GetInstance();
    if (pUser == nullptr) {
        return BIN_LOG_RES_NO_USER;
    }
    return (CFileTransfSessionMgr::GetInstance()->RegisterUser(BIN_FILE_TYPE_LOG, pUser) == 0) ? 0
                                                                                                : BIN_LOG_RES_USER_REG;
}

void CBinLogService::SetState(u8 u8State)
{
    m_u8State = u8State;
    BIN_LOG(IVRA_LOG_INF, "S %d", u8State);
}

u16 CBinLogService::OnLogCmd(MsgHead *pstMsg)
{
    u16 u16Word = 0;
    const u8 *pu8Data = nullptr;
    u32 u32Len = 0;
    if (m_pFrame == nullptr || !CBinFrame::GetNmsData(pstMsg, &u16Word, &pu8Data, &u32Len)) {
        return BIN_FT_RES_SHORT;
    }
    return StartExport(BIN_CMD_LOG_REQUEST, u16Word);
}

u16 CBinLogService::StartExport(u16 u16Cmd, u16 u16Word)
{
    switch (m_u8State) {
    case BIN_LOG_IDLE:
    case BIN_LOG_READY:
        (void)DeletePackage();
        return RequestExport(u16Cmd, u16Word);
    case BIN_LOG_HELD:
        (void)SendLogFailed(u16Cmd, u16Word);
        return BIN_LOG_RES_HELD;
    default:
        /* an export or a fetch is running: no answer at all */
        return 0;
    }
}

u16 CBinLogService::RequestExport(u16 u16Cmd, u16 u16Word)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_FAULT_ONECLICK_EXPORT, m_pFrame->NextMsgSeq(), 0);
    if (pstMsg == nullptr) {
        (void)SendLogFailed(u16Cmd, u16Word);
        return BIN_LOG_RES_ALLOC;
    }
    IVRA_TraceSendMsg(pstMsg, 0, __FILE__, __LINE__);
    if (m_pFrame->AddPendingRequest(IVRA_MODULE_FAULT, pstMsg, ExportAnswer, u16Word, u16Cmd, BIN_LOG_EXPORT_TICKS) != 0) {
        IVRA_MsgFree(pstMsg);
        (void)SendLogFailed(u16Cmd, u16Word);
        return BIN_LOG_RES_POST;
    }
    m_u16Word = u16Word;
    SetState(BIN_LOG_EXPORTING);
    return 0;
}

u16 CBinLogService::OnExportAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    const u16 u16Cmd = static_cast<u16>(uCtx);
    u16 u16Result = 0;
    u16 u16Export = 1;
    const u8 *pu8Name = nullptr;
    u16 u16NameLen = 0;
    if (u8TimedOut == 0 && pstAnswer != nullptr) {
        CPayloadReader rd(pstAnswer);
        (void)rd.GetU16(&u16Export);
        u16NameLen = static_cast<u16>(rd.Left());
        pu8Name = rd.Take(u16NameLen);
    }
    if (m_u8State != BIN_LOG_EXPORTING) {
        /* a hold came between: the late package is not offered, nor left behind */
        if (u16Export == 0 && IsPackageName(pu8Name, u16NameLen)) {
            DeleteNamed(reinterpret_cast<const char *>(pu8Name), u16NameLen);
        }
        BIN_LOG(IVRA_LOG_INF, "late export %d", m_u8State);
        return 0;
    }
    if (u8TimedOut != 0 || pstAnswer == nullptr) {
        u16Result = 1;
    } else if (u16Export != 0 || !IsPackageName(pu8Name, u16NameLen)) {
        u16Result = BIN_LOG_RES_EXPORT;
    } else {
        u16Result = KeepPackageName(pu8Name, u16NameLen);
    }
    if (u16Result == 0) {
        u16Result = SendLogReady(u16Cmd, u16Word);
        if (u16Result != 0) {
            (void)DeletePackage();
        }
    }
    if (u16Result == 0) {
        SetState(BIN_LOG_READY);
        return 0;
    }
    (void)SendLogFailed(u16Cmd, u16Word);
    SetState(BIN_LOG_IDLE);
    return u16Result;
}

u16 CBinLogService::KeepPackageName(const u8 *pu8Name, u16 u16Len)
{
    (void)DeletePackage();
    m_pszPackage = static_cast<char *>(QTA_MemAlloc_F(m_hMem, 0, u16Len + 1u, __FILE__, __LINE__));
    if (m_pszPackage == nullptr) {
        return BIN_LOG_RES_NAME_ALLOC;
    }
    memcpy(m_pszPackage, pu8Name, u16Len);
    m_pszPackage[u16Len] = '\0';
    return 0;
}

u16 CBinLogService::SendLogReady(u16 u16Cmd, u16 u16Word)
{
    u8 *p = nullptr;
    MsgHead *pstMsg = BinAllocNmsMsg(m_pFrame, u16Cmd, u16Word, kOfferLen, &p);
    if (pstMsg == nullptr) {
        return BIN_LOG_RES_FRAME_ALLOC;
    }
    /* the zeroed payload holds the 14 zero bytes */
    p[0] = BIN_FILE_TYPE_LOG;
    p[15] = 1;
    memset(p + 16, 0xFF, 7);
    p[23] = kNameLen;
    memcpy(p + 24, kLogNames[0].acName, kNameLen);
    if (m_pFrame->SendNmsMsg(pstMsg) != 0) {
        IVRA_MsgFree(pstMsg);
        return BIN_LOG_RES_FRAME_SEND;
    }
    return 0;
}

u16 CBinLogService::SendLogFailed(u16 u16Cmd, u16 u16Word)
{
    /* the daily export's failure is the unit's own affair */
    if (u16Cmd != BIN_CMD_LOG_REQUEST) {
        return 0;
    }
    u8 *p = nullptr;
    MsgHead *pstMsg = BinAllocNmsMsg(m_pFrame, BIN_CMD_LOG_REQUEST, u16Word, kNoLogLen, &p);
    if (pstMsg == nullptr) {
        return BIN_LOG_RES_FRAME_ALLOC;
    }
    p[0] = BIN_FILE_TYPE_LOG;
    if (m_pFrame->SendNmsMsg(pstMsg) != 0) {
        IVRA_MsgFree(pstMsg);
        return BIN_LOG_RES_FRAME_SEND;
    }
    return 0;
}

u16 CBinLogService::DeletePackage()
{
    if (m_pszPackage == nullptr) {
        return 0;
    }
    DeleteNamed(m_pszPackage, static_cast<u16>(strlen(m_pszPackage)));
    QTA_MemFree_F(m_hMem, m_pszPackage, __FILE__, __LINE__);
    m_pszPackage = nullptr;
    return 0;
}

u16 CBinLogService::PrepareUpload(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params)
{
    if (m_u8State != BIN_LOG_READY) {
        BIN_LOG(IVRA_LOG_ERR, "sER@%x", pstHead->u16SessionId);
        return 1;
    }
    /* file type (BE), name length, the 4 name bytes */
    CPayloadReader rd(pu8Params, u16ParamLen);
    u16 u16Type = 0;
    if (!rd.GetU16BE(&u16Type) || u16Type != BIN_FILE_TYPE_LOG) {
        BIN_LOG(IVRA_LOG_ERR, "ErT:0x%x,sid:0x%x", u16Type, pstHead->u16SessionId);
        return BIN_LOG_RES_FILE_TYPE;
    }
    u8 u8NameLen = 0;
    if (!rd.GetU8(&u8NameLen) || u8NameLen > kNameLen) {
        return BIN_LOG_RES_NAME_LEN;
    }
    const u8 *pu8Name = rd.Take(kNameLen);
    u8 u8Kind = 0;
    for (const LogName &name : kLogNames) {
        if (pu8Name != nullptr && memcmp(pu8Name, name.acName, kNameLen) == 0) {
            u8Kind = name.u8Kind;
        }
    }
    if (u8Kind == 0) {
        return BIN_LOG_RES_NAME;
    }
    char szPath[kPathMax + 1] = {};
    u16 u16Ret = 0;
    if (u8Kind != kKindPackage) {
        u16Ret = BIN_LOG_RES_KIND;
    } else if (m_pszPackage == nullptr) {
        u16Ret = 1;
    } else if (snprintf(szPath, sizeof(szPath), "%s%s", BIN_LOG_PACKAGE_DIR, m_pszPackage) >= static_cast<int>(kPathMax)) {
        u16Ret = 1;
    }
    if (u16Ret != 0) {
        BIN_LOG(IVRA_LOG_ERR, "Err@%d:0x%x", static_cast<int>(strlen(szPath)), u8Kind);
        return u16Ret;
    }
    struct stat st {};
    if (BRD_Stat(szPath, &st) != 0 || !S_ISREG(st.st_mode)) {
        return BIN_LOG_RES_NO_FILE;
    }
    (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(pstHead, 0, szPath);
    m_u16App = pstHead->u16App;
    m_u16SessionId = pstHead->u16SessionId;
    SetState(BIN_LOG_UPLOADING);
    return 0;
}

u16 CBinLogService::OnUploadEnd(const FileTransfHead *pstHead, u8 u8Code)
{
    if (m_u8State == BIN_LOG_UPLOADING && pstHead->u16SessionId == m_u16SessionId && pstHead->u16App == m_u16App) {
        /* the package stays offered: it can be fetched again */
        SetState(BIN_LOG_READY);
    }
    if (m_pFrame != nullptr) {
        (void)m_pFrame->LogOperation("Upload run log file", nullptr, (u8Code != 0) ? 1 : 0);
    }
    return 0;
}

void CBinLogService::OnTimer(CBinFrame *pCore)
{
    if (pCore == nullptr || pCore != m_pFrame) {
        return;
    }
    SysTime stAt{};
    QTA_SystimeSec2Time(pCore->GetStartCfg()->u32FollowedValue, &stAt);
    SysTime stNow{};
    if (pCore->GetLocalTimeChecked(&stNow) != 0) {
        return;
    }
    if (stNow.u8Hour == stAt.u8Hour && stNow.u8Minute == stAt.u8Minute) {
        if (m_u32DailyLatch == 0) {
            m_u32DailyLatch = 1;
            const u16 u16Ret = StartExport(BIN_CMD_LOG_DAILY, pCore->NextNmsSeq());
            if (u16Ret != 0) {
                BIN_LOG(IVRA_LOG_ERR, "Err@0x%x", u16Ret);
            } else {
                BIN_LOG(IVRA_LOG_INF, "i %d/%d", stNow.u8Month, stNow.u8Day);
            }
        }
    } else if (m_u32DailyLatch == 1) {
        BIN_LOG(IVRA_LOG_INF, "o %d/%d", stNow.u8Month, stNow.u8Day);
        m_u32DailyLatch = 0;
    }
}

u16 CBinLogService::UpdateHold(u8 u8Release)
{
    if (m_u16LogOption == 0 || m_pFrame == nullptr) {
        return 0;
    }
    if (u8Release == 1) {
        SetState(BIN_LOG_IDLE);
        return 0;
    }
    if (m_u8State == BIN_LOG_EXPORTING) {
        (void)SendLogFailed(BIN_CMD_LOG_REQUEST, m_u16Word);
    } else {
        CFileTransfSessionMgr::GetInstance()->AbortByType(BIN_FILE_TYPE_LOG);
        (void)DeletePackage();
    }
    SetState(BIN_LOG_HELD);
    return 0;
}
