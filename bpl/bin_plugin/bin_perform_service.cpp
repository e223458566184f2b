/*
 * Performance service of the binary plug-in: the report period the NMS sets
 * (0x206: 0, 5, 60 or 1440 minutes, at offset 41 of the settings file), the
 * notice that a reporting period has ended (0x207, sent once per period end
 * within 60 s of it, from the performance manager's period reports 0x405),
 * and the performance history of a range and a set of period codes as an
 * upload of file type 2, built page by page of at most 16 records into
 * "/tmp/bin_perform_history_<session>.ivra".
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "bin_data_services.h"
#include "bin_frame_internal.h"
#include "bin_services.h"
#include "board.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

constexpr u16 kPerf = IVRA_MODULE_PERFORMANCE;
constexpr u16 kSubscribeTicks = 50;
constexpr u16 kSubscribePosts = 5;
constexpr u16 kHistoryTicks = 2000;
constexpr u16 kPageRecords = 16;
constexpr u16 kParamLen = 16;
constexpr u16 kRecordLen = 16;
constexpr u32 kFromNewest = 0xFFFFFFFFu;
constexpr u32 kNearEnd = 60;
constexpr u16 kShort = BIN_RES_CRC;   /* a frame or answer shorter than its fields */

/* Results (only logged). */
constexpr u16 kResNoCore = 1;
constexpr u16 kResHead = 1;
constexpr u16 kResPeriodRead = 6000;
constexpr u16 kResPeriodStored = 6001;
constexpr u16 kResSubAlloc = 6002;
constexpr u16 kResSubPost = 6003;
constexpr u16 kResSubTimeout = 6004;
constexpr u16 kResSubRefused = 6005;
constexpr u16 kResReadyAlloc = 6010;
constexpr u16 kResReadySend = 6011;
constexpr u16 kResPeriod = 6013;
constexpr u16 kResEmptyMask = 6014;
constexpr u16 kResCreate = 6015;
constexpr u16 kResReqAlloc = 6017;
constexpr u16 kResReqPost = 6018;
constexpr u16 kResPlace = 6019;
constexpr u16 kResTimeout = 6020;
constexpr u16 kResValue = 6021;
constexpr u16 kResOpen = 6023;
constexpr u16 kResSeek = 6024;
constexpr u16 kResWrite = 6025;
constexpr u16 kResNoPlace = 6026;
constexpr u16 kResNoMemory = 6027;
constexpr u16 kResParams = 6028;   /* start parameters short, or times that are none */
constexpr u16 kResNoService = 25;
constexpr u16 kResNoUser = 26;
constexpr u16 kResUserReg = 27;

CBinPerformService *Svc() { return CBinPerformService::GetInstance(); }

/* The owner of file type 2. */
using CFileUserPerform = CBinUploadOwner<CBinPerformService>;

u16 SubscribeAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t uCtx)
{
    return Svc()->OnSubscribeAnswer(u8TimedOut, pstAnswer, uCtx);
}

u16 HistoryAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t uCtx)
{
    return Svc()->OnHistoryAnswer(u8TimedOut, pstAnswer, uCtx);
}

bool KnownPeriod(u16 u16Minutes) { return u16Minutes == 0 || u16Minutes == 5 || u16Minutes == 60 || u16Minutes == 1440; }

void HistoryPath(u16 u16SessionId, char *pszOut, size_t uSize) { snprintf(pszOut, uSize, BIN_PERF_HISTORY_FMT, u16SessionId); }

/* The same local date and time some calendar months later; false when that date does not exist. */
bool MonthsLater(u32 u32Time, u16 u16Months, u32 *pu32Out)
{
    SysTime st{};
    QTA_SystimeSec2Time(u32Time, &st);
    const u32 u32Month = st.u8Month - 1u + u16Months;
    st.u16Year = static_cast<u16>(st.u16Year + u32Month / 12u);
    st.u8Month = static_cast<u8>(u32Month % 12u + 1u);
    u32 u32High = 0;
    return QTA_SystimeSecSince1970(&st, &u32High, pu32Out) == 0;
}

/* The end of the period of a code that began at a time; false for a code the service does not know. */
bool PeriodEnd(u8 u8Code, u32 u32Start, u32 *pu32End)
{
    switch (u8Code) {
    case 1: *pu32End = u32Start + 300u; return true;
    case 6: *pu32End = u32Start + 3600u; return true;
    case 7: *pu32End = u32Start + 86400u; return true;
    case 11: *pu32End = u32Start + 604800u; return true;
    case 15: return MonthsLater(u32Start, 1, pu32End);
    case 30: return MonthsLater(u32Start, 12, pu32End);
    default: return false;
    }
}

/* How far back from the end a history request of a code reaches; 0 for the upload's own start. */
u32 CodeSpan(u8 u8Code)
{
    switch (u8Code) {
    case 7: return 86400u;
    case 11: return 604800u;
    case 15: return 2678400u;
    case 30: return 31622400u;
    default: return 0;
    }
}

/* A history request carries its place and its period code. */
uintptr_t HistoryCtx(u8 u8Place, u8 u8Code) { return static_cast<uintptr_t>(u8Place) | (static_cast<uintptr_t>(u8Code) << 8); }

}  // namespace

CBinPerformService *CBinPerformService::GetInstance()
{
    static CBinPerformService *s_pInstance = new (std::nothrow) CBinPerformService;
    return s_pInstance;
}

u16 BinPerformServiceInit(CBinFrame *pCore)
{
    CBinPerformService *pSvc = CBinPerformService::GetInstance();
    return (pSvc != nullptr) ? pSvc->Init(pCore) : kResNoService;
}

void CBinPerformService::Detach(const CBinFrame *pCore)
{
    if (pCore == nullptr || pCore != m_pFrame) {
        return;
    }
    for (u8 i = 0; i < kPlaces; ++i) {
        if (m_apUpload[i] != nullptr) {
            char szPath[48];
            HistoryPath(m_apUpload[i]->stHead.u16SessionId, szPath, sizeof(szPath));
            (void)BinDeleteFile(szPath);
            FreePlace(i);
        }
    }
    m_pFrame = nullptr;
}

u16 CBinPerformService::Init(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return kResNoCore;
    }
    Detach(m_pFrame);
    m_pFrame = pCore;
    m_hMem = pCore->GetMemHandle();
    m_u16ReportPeriod = 60;
    m_u32LastPeriodEnd = 0;
    const BinRequestDesc stSub = {kPerf, IVRA_MSG_PERF_SUBSCRIBE, nullptr, 0, 0, 0, kSubscribeTicks, SubscribeAnswer};
    u16 u16Ret = BinSendPending(pCore, stSub, kResSubAlloc, kResSubPost);
    if (u16Ret != 0) {
        return u16Ret;
    }
    CFileUserPerform *pUser = CFileUserPerform::GetInstance();
    if (pUser == nullptr) {
        return kResNoUser;
    }
    if (BinRegisterFileUser(BIN_FILE_TYPE_PERF, pUser) != 0) {
        return kResUserReg;
    }
    u8 au8Period[2] = {};
    if (pCore->ReadCfgInfo(BIN_CFG_AT_PERF_PERIOD, 2, au8Period) != 0) {
        return kResPeriodRead;
    }
    const u16 u16Period = static_cast<u16>(au8Period[0] | (au8Period[1] << 8));
    BIN_LOG(IVRA_LOG_INF, "# %d", u16Period);
    if (!KnownPeriod(u16Period)) {
        /* a damaged settings byte must not stop the plug-in (its task would hang without heartbeats and
         * the watchdog restart the unit at every start): the factory period is taken and stored */
        BIN_LOG(IVRA_LOG_ERR, "%d %d", kResPeriodStored, u16Period);
        const u8 au8Factory[2] = {static_cast<u8>(BIN_CFG_PERF_PERIOD_FACTORY), 0};
        (void)pCore->WriteCfgInfo(BIN_CFG_AT_PERF_PERIOD, 2, au8Factory);
        m_u16ReportPeriod = BIN_CFG_PERF_PERIOD_FACTORY;
        return 0;
    }
    m_u16ReportPeriod = u16Period;
    return 0;
}

u16 CBinPerformService::OnSubscribeAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx)
{
    if (u8TimedOut != 0) {
        /* 5 posts in all, 5 s apart; the core logs no time-out callback's result */
        const uintptr_t uPosts = uCtx + 1u;
        u16 u16Ret = kResSubTimeout;
        if (uPosts < kSubscribePosts && m_pFrame != nullptr) {
            const BinRequestDesc stSub = {kPerf, IVRA_MSG_PERF_SUBSCRIBE, nullptr, 0, 0, uPosts, kSubscribeTicks,
                                          SubscribeAnswer};
            u16Ret = BinSendPending(m_pFrame, stSub, kResSubAlloc, kResSubPost);
        }
        if (u16Ret != 0) {
            BIN_LOG(IVRA_LOG_ERR, "msg:%x,err:%d", IVRA_MSG_PERF_SUBSCRIBE, u16Ret);
        }
        return u16Ret;
    }
    CPayloadReader rd(pstAnswer);
    u16 u16Result = 1;
    return (rd.GetU16(&u16Result) && u16Result == 0) ? 0 : kResSubRefused;
}

/* ---- the report period (0x206) ---- */

u16 CBinPerformService::OnPeriodCmd(const MsgHead *pstMsg)
{
    u16 u16Word = 0;
    CPayloadReader rd(nullptr, 0);
    if (m_pFrame == nullptr || !BinNmsCmdData(pstMsg, &u16Word, &rd)) {
        return kShort;
    }
    u16 u16Period = 0;
    if (!rd.GetU16BE(&u16Period)) {
        (void)m_pFrame->SendNmsAnswerByte(BIN_CMD_PERF_PERIOD_SET, u16Word, 255, __FILE__, __LINE__);
        return kShort;
    }
    char szPeriod[8];
    snprintf(szPeriod, sizeof(szPeriod), "%d", u16Period);
    if (!KnownPeriod(u16Period)) {
        m_pFrame->LogFail("set perform freq", szPeriod);
        BIN_LOG(IVRA_LOG_ERR, "! %d", u16Period);
        (void)m_pFrame->SendNmsAnswerByte(BIN_CMD_PERF_PERIOD_SET, u16Word, 255, __FILE__, __LINE__);
        return kResPeriod;
    }
    u8 au8Period[2];
    u8 *p = au8Period;
    IVRA_PutU16LE(u16Period, &p);
    const u16 u16Write = m_pFrame->WriteCfgInfo(BIN_CFG_AT_PERF_PERIOD, 2, au8Period);
    u8 u8Code = 0;
    if (u16Write != 0) {
        m_pFrame->LogFail("set perform freq", szPeriod);
        BIN_LOG(IVRA_LOG_ERR, "! %x,%d", u16Write, m_u16ReportPeriod);
        u8Code = 255;
    } else {
        m_u16ReportPeriod = u16Period;
    }
    char szWhat[50];
    snprintf(szWhat, sizeof(szWhat), "Set report perform per %d minutes", u16Period);
    (void)m_pFrame->LogOperation(szWhat, nullptr, u8Code);
    (void)m_pFrame->SendNmsAnswerByte(BIN_CMD_PERF_PERIOD_SET, u16Word, u8Code, __FILE__, __LINE__);
    return u16Write;
}

/* ---- period ends (0x405 → 0x207) ---- */

u16 CBinPerformService::OnPerfReport(const MsgHead *pstMsg)
{
    if (m_pFrame == nullptr) {
        return kResNoCore;
    }
    CPayloadReader rd(pstMsg);
    const u32 u32Time = rd.U32();
    const u16 u16Count = rd.U16();
    const u8 *pu8First = rd.Take(11u * u16Count);
    if (pu8First == nullptr || u16Count == 0) {
        return kShort;
    }
    u32 u32End = 0;
    if (!PeriodEnd(pu8First[4], u32Time, &u32End)) {
        return 0;
    }
    u32 u32High = 0;
    u32 u32Now = 0;
    if (IVRA_GetLocalSeconds(&u32High, &u32Now) != 0) {
        return BIN_RES_TIME_FAIL;
    }
    const s64 s64Away = static_cast<s64>(u32End) - static_cast<s64>(u32Now);
    if (s64Away >= static_cast<s64>(kNearEnd) || s64Away <= -static_cast<s64>(kNearEnd)) {
        BIN_LOG(IVRA_LOG_INF, "$ %d", static_cast<int>(s64Away));
        return 0;
    }
    u32 u32Start = 0;
    switch (m_u16ReportPeriod) {
    case 5: u32Start = u32End - 300u; break;
    case 60:
        if (u32End % 3600u != 0) {
            return 0;
        }
        u32Start = u32End - 3600u;
        break;
    case 1440:
        if (u32End % 86400u != 0) {
            return 0;
        }
        u32Start = u32End - 86400u;
        break;
    default: return 0;   /* 0: reports off */
    }
    if (u32End == m_u32LastPeriodEnd) {
        return 0;
    }
    m_u32LastPeriodEnd = u32End;
    return SendPeriodReady(u32Start);
}

u16 CBinPerformService::SendPeriodReady(u32 u32Start)
{
    SysTime stLocal{};
    SysTime stGmt{};
    QTA_SystimeSec2Time(u32Start, &stLocal);
    if (QTA_TzLocalTime2Gmt(&stLocal, &stGmt) != 0) {
        stGmt = stLocal;
    }
    BIN_LOG(IVRA_LOG_INF, "UP@%d:%d:%d-%d:%d:%d", stGmt.u16Year, stGmt.u8Month, stGmt.u8Day, stGmt.u8Hour,
            stGmt.u8Minute, stGmt.u8Second);
    const u16 u16Word = m_pFrame->NextNmsSeq();
    u8 *p = nullptr;
    MsgHead *pstMsg = BinAllocNmsMsg(m_pFrame, BIN_CMD_PERF_READY, u16Word, 8, &p);
    if (pstMsg == nullptr) {
        return kResReadyAlloc;
    }
    *p++ = static_cast<u8>(stGmt.u16Year % 100u);
    *p++ = stGmt.u8Month;
    *p++ = stGmt.u8Day;
    *p++ = stGmt.u8Hour;
    *p++ = stGmt.u8Minute;
    *p++ = stGmt.u8Second;
    IVRA_PutU16BE(m_u16ReportPeriod, &p);
    const u16 u16Ret = BinSendNmsMsg(m_pFrame, pstMsg);
    BIN_LOG(IVRA_LOG_INF, "%d:%d:%d", m_u16ReportPeriod, u16Word, u16Ret);
    return (u16Ret == 0) ? 0 : kResReadySend;
}

/* ---- history (file type 2) ---- */

void CBinPerformService::FreePlace(u8 u8Place)
{
    if (m_apUpload[u8Place] != nullptr) {
        QTA_MemFree_F(m_hMem, m_apUpload[u8Place], __FILE__, __LINE__);
        m_apUpload[u8Place] = nullptr;
    }
}

void CBinPerformService::FailUpload(u8 u8Place)
{
    BinPerfUpload *pUp = m_apUpload[u8Place];
    if (pUp == nullptr) {
        return;
    }
    char szPath[48];
    HistoryPath(pUp->stHead.u16SessionId, szPath, sizeof(szPath));
    (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(&pUp->stHead, 1, szPath);
    (void)BinDeleteFile(szPath);
    FreePlace(u8Place);
}

u16 CBinPerformService::OnUploadStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    u8 u8Place = 0;
    while (u8Place < kPlaces && m_apUpload[u8Place] != nullptr) {
        ++u8Place;
    }
    if (m_pFrame == nullptr || u8Place == kPlaces) {
        (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
        return (m_pFrame == nullptr) ? kResNoCore : kResNoPlace;
    }
    void *pMem = QTA_MemAlloc_F(m_hMem, 0, sizeof(BinPerfUpload), __FILE__, __LINE__);
    if (pMem == nullptr) {
        (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
        return kResNoMemory;
    }
    BinPerfUpload *pUp = new (pMem) BinPerfUpload{*pstHead, 0, 0, 0, 0};
    m_apUpload[u8Place] = pUp;
    u16 u16Ret = 0;
    if (u16ParamLen < kParamLen || !BinNmsGmtToLocalSeconds(pu8Params, &pUp->u32Start) ||
        !BinNmsGmtToLocalSeconds(pu8Params + 6, &pUp->u32End)) {
        u16Ret = kResParams;
    } else {
        const u8 *p = pu8Params + 12;
        IVRA_GetU32BE(&p, &pUp->u32Mask);
        if (pUp->u32Mask == 0) {
            u16Ret = kResEmptyMask;
        }
    }
    char szPath[48];
    HistoryPath(pstHead->u16SessionId, szPath, sizeof(szPath));
    if (u16Ret == 0) {
        (void)BinDeleteFile(szPath);
        FILE *pFile = BRD_FOpen(szPath, "ab");
        if (pFile == nullptr) {
            u16Ret = kResCreate;
        } else {
            const u16 u16Head = m_pFrame->WriteEmptyTransferHead(pFile);
            const bool bClosed = fclose(pFile) == 0;
            u16Ret = (u16Head == 0 && bClosed) ? 0 : kResHead;
        }
    }
    if (u16Ret == 0) {
        u16Ret = NextCode(u8Place, 0xFF);
    }
    if (u16Ret != 0) {
        FailUpload(u8Place);
    }
    return u16Ret;
}

u16 CBinPerformService::RequestHistory(u8 u8Place, u8 u8Code, u32 u32Cursor)
{
    const BinPerfUpload *pUp = m_apUpload[u8Place];
    const u32 u32Span = CodeSpan(u8Code);
    /* the long periods reach back one period from the end (not before 1970) */
    const u32 u32From = (u32Span == 0) ? pUp->u32Start : ((pUp->u32End > u32Span) ? pUp->u32End - u32Span : 0);
    u8 au8Req[15];
    u8 *p = au8Req;
    *p++ = u8Code;
    IVRA_PutU32LE(u32From, &p);
    IVRA_PutU32LE(pUp->u32End, &p);
    IVRA_PutU32LE(u32Cursor, &p);
    IVRA_PutU16LE(kPageRecords, &p);
    const BinRequestDesc stReq = {kPerf, IVRA_MSG_PERF_GET_HISTORY, au8Req, sizeof(au8Req), pUp->stHead.u16Sequence,
                                  HistoryCtx(u8Place, u8Code), kHistoryTicks, HistoryAnswer};
    return BinSendPending(m_pFrame, stReq, kResReqAlloc, kResReqPost);
}

/* The next code of the mask above one (0xFF: from the lowest); the file handed over after the last. */
u16 CBinPerformService::NextCode(u8 u8Place, u8 u8After)
{
    BinPerfUpload *pUp = m_apUpload[u8Place];
    for (u32 u32Bit = (u8After == 0xFF) ? 0u : u8After + 1u; u32Bit < 32; ++u32Bit) {
        if ((pUp->u32Mask & (1u << u32Bit)) != 0) {
            return RequestHistory(u8Place, static_cast<u8>(u32Bit), kFromNewest);
        }
    }
    char szPath[48];
    HistoryPath(pUp->stHead.u16SessionId, szPath, sizeof(szPath));
    const u16 u16Ret = m_pFrame->SetTransferCount(szPath, pUp->u32Records);
    if (u16Ret != 0) {
        return u16Ret;
    }
    (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(&pUp->stHead, 0, szPath);
    FreePlace(u8Place);
    return 0;
}

u16 CBinPerformService::OnHistoryAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx)
{
    const u8 u8Place = static_cast<u8>(uCtx & 0xFFu);
    const u8 u8Code = static_cast<u8>((uCtx >> 8) & 0xFFu);
    if (u8Place >= kPlaces || m_apUpload[u8Place] == nullptr || m_pFrame == nullptr) {
        return kResPlace;
    }
    u16 u16Ret = (u8TimedOut != 0) ? kResTimeout : 0;
    u8 *pu8Out = nullptr;
    u16 u16Count = 0;
    u8 u8More = 0;
    u32 u32Next = 0;
    if (u16Ret == 0) {
        CPayloadReader rd(pstAnswer);
        u8More = rd.U8();
        const u8 u8AnsCode = rd.U8();
        u16Count = rd.U16();
        u32Next = rd.U32();
        /* every record whole and its value at most 4 bytes before one is written */
        CPayloadReader scan = rd;
        for (u16 i = 0; i < u16Count && u16Ret == 0; ++i) {
            const u16 u16Equip = scan.U16();
            const u16 u16PerfId = scan.U16();
            (void)scan.U32();
            const u16 u16Len = scan.U16();
            if (!scan.Skip(u16Len)) {
                u16Ret = kShort;
            } else if (u16Len > 4) {
                BIN_LOG(IVRA_LOG_ERR, "! %d:%x:%x", u16Len, u16Equip, u16PerfId);
                u16Ret = kResValue;
            }
        }
        if (!rd.Ok()) {
            u16Ret = kShort;
        }
        if (u16Ret == 0 && u16Count > 0) {
            pu8Out = static_cast<u8 *>(QTA_MemAlloc_F(m_hMem, 0, static_cast<u32>(kRecordLen) * u16Count, __FILE__, __LINE__));
            u16Ret = (pu8Out == nullptr) ? kResNoMemory : 0;
        }
        const u8 u8Dst = static_cast<u8>(m_pFrame->GetDstAndZone() & 0xFFu);
        for (u16 i = 0; i < u16Count && u16Ret == 0; ++i) {
            u8 *p = pu8Out + kRecordLen * i;
            IVRA_PutU16LE(rd.U16(), &p);
            IVRA_PutU16LE(rd.U16(), &p);
            *p++ = u8AnsCode;
            *p++ = u8Dst;
            IVRA_PutU16LE(0, &p);
            IVRA_PutU32LE(rd.U32(), &p);
            const u16 u16Len = rd.U16();
            memset(p, 0, 4);
            memcpy(p, rd.Take(u16Len), u16Len);
        }
    }
    if (u16Ret == 0 && u16Count > 0) {
        char szPath[48];
        HistoryPath(m_apUpload[u8Place]->stHead.u16SessionId, szPath, sizeof(szPath));
        switch (BinAppendToFile(szPath, pu8Out, static_cast<size_t>(kRecordLen) * u16Count)) {
        case kAppendOk: m_apUpload[u8Place]->u32Records += u16Count; break;
        case kAppendOpen: u16Ret = kResOpen; break;
        case kAppendSeek: u16Ret = kResSeek; break;
        default: u16Ret = kResWrite; break;
        }
    }
    if (pu8Out != nullptr) {
        QTA_MemFree_F(m_hMem, pu8Out, __FILE__, __LINE__);
    }
    if (u16Ret == 0) {
        /* more of the same code while pages bring records; then the next code */
        u16Ret = (u8More != 0 && u16Count > 0) ? RequestHistory(u8Place, u8Code, u32Next) : NextCode(u8Place, u8Code);
    }
    if (u16Ret != 0) {
        FailUpload(u8Place);
    }
    return u16Ret;
}

u16 CBinPerformService::OnUploadEnd(const FileTransfHead *pstHead, u8)
{
    char szPath[48];
    HistoryPath(pstHead->u16SessionId, szPath, sizeof(szPath));
    return BinDeleteFile(szPath);
}
