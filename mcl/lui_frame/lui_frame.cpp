/* The LCD frame: task, tree, keys, time-outs, requests and the frame's drawing of titles. */
#include "lui_frame.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "drv_ids.h"
#include "drv_key.h"
#include "drv_lcd.h"
#include "heart_beat.h"
#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_private_info.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_menu_base.h"
#include "lui_public.h"
#include "qta.h"

namespace {

/* The tick counters of the time-out kinds 1, 2, 3, 4 and 6 (index = kind). */
u32 g_au32TickCounter[7] = {};

u32 g_u32FrameHandle = 0;

constexpr i32 kDefaultBacklight = 150;
constexpr i32 kDefaultReturn = 300;
constexpr i32 kDefaultPeriod = 300;
constexpr u32 kHeartbeatTicks = 6;
constexpr u32 kTitleHoldStepMs = 10;
constexpr u32 kTitleHoldSteps = 500;   /* 5 s */
constexpr u32 kAllBits = LUI_BIT_MSG | LUI_BIT_TICK | LUI_BIT_SCAN | LUI_BIT_DEFERRED | LUI_BIT_FAST;

bool HasCounter(u8 u8Kind) { return u8Kind >= 1 && u8Kind <= 6 && u8Kind != LUI_TO_REPLY; }

void TaskEntry(u32, u32, u32, u32)
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    if (pFrame != nullptr) {
        pFrame->TaskLoop();
    }
}

}  // namespace

CLuiFrame::CLuiFrame()
{
    memcpy(m_szUserName, "admin", 5);
    m_ai32Timeout[LUI_TO_BACKLIGHT] = kDefaultBacklight;
    m_ai32Timeout[LUI_TO_RETURN] = kDefaultReturn;
    m_ai32Timeout[LUI_TO_PERIOD] = kDefaultPeriod;
}

CLuiFrame *CLuiFrame::GetInstance()
{
    static CLuiFrame *s_pInstance = nullptr;
    if (s_pInstance == nullptr) {
        if (g_u32FrameHandle == 0 && QTA_HandleInitialize("lui frame", &g_u32FrameHandle) != QTA_OK) {
            g_u32FrameHandle = 0;
            return nullptr;
        }
        s_pInstance = new (std::nothrow) CLuiFrame;
    }
    return s_pInstance;
}

CIvraLuiBase *IvraGetLuiInstance(void) { return CLuiFrame::GetInstance(); }
CLuiFrame *IvraGetLuiFrame(void) { return CLuiFrame::GetInstance(); }

void CLuiFrame::FreeMenus(CIvraMenuBase *pMenu)
{
    while (pMenu != nullptr) {
        CIvraMenuBase *pNext = pMenu->GetNext();
        pMenu->RestoreChildren();
        FreeMenus(pMenu->GetFirstChild());
        delete pMenu;
        pMenu = pNext;
    }
}

void CLuiFrame::ResetForTest()
{
    if (m_bRunning.load()) {
        m_bStop.store(true);
        (void)QTA_EventWrite(m_u32TaskId, LUI_BIT_MSG);
        while (QTA_TaskIdValidate(m_u32TaskId) != 0) {
            (void)QTA_TaskDelay(1);
        }
    }
    for (u32 &u32Timer : m_au32Timers) {
        if (u32Timer != 0) {
            (void)QTA_ReltmrStop(&u32Timer);
        }
        u32Timer = 0;
    }
    DropPending(nullptr);
    while (m_stPending.pNext != nullptr) {
        LuiPendingRequest *p = m_stPending.pNext;
        m_stPending.pNext = p->pNext;
        QTA_MemFree_F(g_u32FrameHandle, p, __FILE__, __LINE__);
    }
    FreeMenus(m_pRoot);
    delete m_pBackground;
    this->CLuiFrame::~CLuiFrame();
    new (this) CLuiFrame;
    memset(g_au32TickCounter, 0, sizeof(g_au32TickCounter));
}

/* ---- start ---- */

u16 CLuiFrame::Init(const LuiMenuTreeRow *pstTree, u16 u16Rows)
{
    m_pstTree = pstTree;
    m_u16TreeRows = u16Rows;
    const u32 au32Args[4] = {0, 0, 0, 0};
    m_bStop.store(false);
    m_bRunning.store(true);
    if (QTA_TaskCreate(LUI_TASK_NAME, &m_u32TaskId, TaskEntry, LUI_TASK_PRIORITY, LUI_TASK_STACK, 0, au32Args) != 0) {
        m_bRunning.store(false);
        LUI_LOG(IVRA_LOG_INF, "err task %x", LUI_ERR_TASK);
        return LUI_ERR_TASK;
    }
    return 0;
}

u16 CLuiFrame::SetTitleTable(const LuiTextRow *pstTable, u16 u16Rows, u8 u8Languages)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (u16Rows > m_u16TreeRows || pDisplay == nullptr || u8Languages != pDisplay->GetLanguageCount()) {
        return 1;
    }
    m_u16TitleRows.store(0);
    m_pstTitles.store(pstTable);
    m_u16TitleRows.store(u16Rows);
    return 0;
}

void CLuiFrame::TimerCallback(uintptr_t uBits)
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    if (pFrame != nullptr) {
        (void)QTA_EventWrite(pFrame->TaskId(), static_cast<u32>(uBits));
    }
}

u16 CLuiFrame::TaskInit()
{
    m_u8BacklightOn = 1;
    u16 u16Ret = BuildMenuTree();
    if (u16Ret != 0) {
        return u16Ret;
    }
    m_pCurrent = m_pRoot;
    if (QTA_ReltmrCbkStart(&m_au32Timers[0], g_u32FrameHandle, LUI_TICK_MS, LUI_TICK_MS, LUI_BIT_TICK,
                           QTA_TIMER_PERIODIC, TimerCallback) != 0) {
        return LUI_ERR_TICK_TIMER;
    }
    if (QTA_ReltmrCbkStart(&m_au32Timers[1], g_u32FrameHandle, 20, 20, LUI_BIT_SCAN, QTA_TIMER_PERIODIC,
                           TimerCallback) != 0 ||
        QTA_ReltmrCbkStart(&m_au32Timers[2], g_u32FrameHandle, 20, 20, LUI_BIT_FAST, QTA_TIMER_PERIODIC,
                           TimerCallback) != 0) {
        return LUI_ERR_SCAN_TIMER;
    }
    u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_LUI, m_u32TaskId, LUI_BIT_MSG, LUI_QUEUE_DEPTH);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (m_pBackground == nullptr) {
        return LUI_ERR_NO_BACKGROUND;
    }
    for (u32 i = 0; m_bHoldForTitles && m_u16TitleRows.load() == 0 && i < kTitleHoldSteps; ++i) {
        (void)QTA_TaskDelay(kTitleHoldStepMs);
    }
    m_pBackground->OnEvent(LUI_EVT_ENTER, nullptr, &m_pBackground);
    if (m_pCurrent != nullptr) {
        m_pCurrent->OnEvent(LUI_EVT_ENTER, nullptr, &m_pCurrent);
    }
    return 0;
}

void CLuiFrame::TaskLoop()
{
    const u16 u16Ret = TaskInit();
    if (u16Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "taskinit failed %x", u16Ret);
    }
    (void)IVRA_HeartBeatReg(LUI_WATCHDOG_LIMIT);
    while (!m_bStop.load()) {
        u32 u32Bits = 0;
        if (QTA_EventRead(kAllBits, QTA_EVENT_ANY, 0, &u32Bits) != QTA_OK) {
            continue;
        }
        if (m_bStop.load()) {
            break;
        }
        IVRA_DeadLoopCheckBegin();
        HandleEvents(u32Bits);
        IVRA_DeadLoopCheckEnd();
    }
    m_bRunning.store(false);
}

void CLuiFrame::HandleEvents(u32 u32Bits)
{
    if ((u32Bits & LUI_BIT_DEFERRED) != 0) {
        m_u8KeyLock = 1;
        if (m_pCurrent != nullptr) {
            m_pCurrent->OnEvent(m_u8DeferredEvent, &m_stDeferredKey, &m_pCurrent);
        }
    }
    if ((u32Bits & LUI_BIT_MSG) != 0) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_LUI, &pstMsg, 1) == 0 && pstMsg != nullptr) {
            IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
            HandleMessage(pstMsg);
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
    if ((u32Bits & LUI_BIT_TICK) != 0) {
        OnTick();
        if (++m_u16HeartbeatTicks >= kHeartbeatTicks) {
            m_u16HeartbeatTicks = 0;
            (void)IVRA_HeartBeatFeed();
        }
    }
    if ((u32Bits & LUI_BIT_SCAN) != 0) {
        ScanKeys();
    }
    if ((u32Bits & LUI_BIT_FAST) != 0 && m_pBackground != nullptr) {
        m_pBackground->OnEvent(LUI_EVT_BACK_FAST, nullptr, &m_pBackground);
    }
}

/* ---- menu tree ---- */

u16 CLuiFrame::BuildMenuTree()
{
    if (m_pstTree == nullptr || m_u16TreeRows == 0) {
        return LUI_ERR_ROW;
    }
    const u16 u16Last = static_cast<u16>(m_u16TreeRows - 1);
    if (m_pstTree[u16Last].s16Parent == -1) {
        m_u16BuildIndex = u16Last;
        const LuiMenuTreeRow &stRow = m_pstTree[u16Last];
        LuiMenuFactory pfn = (stRow.pfnBuilder != nullptr) ? stRow.pfnBuilder : stRow.pfnFactory;
        m_pBackground = (pfn != nullptr) ? pfn(stRow.pParam) : nullptr;
        if (m_pBackground == nullptr) {
            return LUI_ERR_NO_MENU;
        }
    }
    if (m_u16TreeRows >= 2 && m_pstTree[0].s16Parent == -1) {
        return BuildMenuNode(0, nullptr);
    }
    return 0;
}

u16 CLuiFrame::BuildMenuNode(u16 u16Row, CIvraMenuBase *pParent)
{
    m_u16BuildIndex = u16Row;
    if (m_pstTree == nullptr || u16Row >= m_u16TreeRows) {
        return LUI_ERR_ROW;
    }
    const LuiMenuTreeRow &stRow = m_pstTree[u16Row];
    LuiMenuFactory pfn = (stRow.pfnBuilder != nullptr) ? stRow.pfnBuilder : stRow.pfnFactory;
    CIvraMenuBase *pMenu = (pfn != nullptr) ? pfn(stRow.pParam) : nullptr;
    if (pMenu == nullptr) {
        return LUI_ERR_NO_MENU;
    }
    pMenu->SetParent(pParent);
    pMenu->SetNodeIndex(static_cast<s16>(u16Row));
    if (pParent == nullptr) {
        m_pRoot = pMenu;
    } else if (pParent->GetFirstChild() == nullptr) {
        pParent->SetFirstChild(pMenu);
    } else {
        CIvraMenuBase *p = pParent->GetFirstChild();
        while (p->GetNext() != nullptr) {
            p = p->GetNext();
        }
        p->SetNext(pMenu);
    }
    /* the background row (parent -1) is never a child; a row is never its own child */
    for (u16 i = 0; i < m_u16TreeRows; ++i) {
        if (i != u16Row && m_pstTree[i].s16Parent == static_cast<s16>(u16Row)) {
            const u16 u16Ret = BuildMenuNode(i, pMenu);
            if (u16Ret != 0) {
                return u16Ret;
            }
        }
    }
    return 0;
}

const void *CLuiFrame::GetRowParam(u16 u16Index) const
{
    return (m_pstTree != nullptr && u16Index < m_u16TreeRows) ? m_pstTree[u16Index].pParam : nullptr;
}

u16 CLuiFrame::GetReplyListLength(const u8 *pu8Payload)
{
    if (pu8Payload == nullptr) {
        return 0;
    }
    const u16 u16Count = static_cast<u16>(pu8Payload[4] | (pu8Payload[5] << 8));
    u32 u32Len = 6;
    for (u16 i = 0; i < u16Count; ++i) {
        const u16 u16Entry = static_cast<u16>(pu8Payload[u32Len + 2] | (pu8Payload[u32Len + 3] << 8));
        u32Len += 4u + u16Entry;
    }
    return static_cast<u16>(u32Len);
}

const char *CLuiFrame::GetMenuTitle(u16 u16Index) const
{
    const u16 u16Rows = m_u16TitleRows.load();
    const LuiTextRow *pstTitles = m_pstTitles.load();
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pstTitles == nullptr || pDisplay == nullptr) {
        return nullptr;
    }
    u8 u8Language = 0;
    pDisplay->GetCurrentLanguage(&u8Language);
    for (u16 i = 0; i < u16Rows; ++i) {
        if (pstTitles[i].u32Id == u16Index) {
            return (u8Language < LUI_LANGUAGES && pstTitles[i].ppszTexts != nullptr) ? pstTitles[i].ppszTexts[u8Language]
                                                                                     : nullptr;
        }
    }
    return nullptr;
}

u16 CLuiFrame::GetChildCount(const CIvraMenuBase *pMenu)
{
    u16 u16Count = 0;
    for (const CIvraMenuBase *p = (pMenu != nullptr) ? pMenu->GetFirstChild() : nullptr; p != nullptr; p = p->GetNext()) {
        ++u16Count;
    }
    return u16Count;
}

/* ---- time-outs ---- */

void CLuiFrame::SetTimeout(u8 u8Kind, i32 i32Ticks)
{
    if (u8Kind < 1 || u8Kind > 6) {
        return;
    }
    m_ai32Timeout[u8Kind] = i32Ticks;
    if (HasCounter(u8Kind)) {
        g_au32TickCounter[u8Kind] = 0;
    }
}

void CLuiFrame::ResetTimeoutCounter(u8 u8Kind)
{
    if (HasCounter(u8Kind)) {
        g_au32TickCounter[u8Kind] = 0;
    }
}

i32 CLuiFrame::GetTimeout(u8 u8Kind) const { return (u8Kind >= 1 && u8Kind <= 6) ? m_ai32Timeout[u8Kind] : 0; }
u32 CLuiFrame::GetTimeoutCounter(u8 u8Kind) const { return HasCounter(u8Kind) ? g_au32TickCounter[u8Kind] : 0; }

/* A time-out of a kind that expired this tick: its counter is then cleared (held at 0 while off). */
static bool Expired(const i32 *pi32Timeout, u8 u8Kind)
{
    if (pi32Timeout[u8Kind] <= 0) {
        g_au32TickCounter[u8Kind] = 0;
        return false;
    }
    if (g_au32TickCounter[u8Kind] < static_cast<u32>(pi32Timeout[u8Kind])) {
        return false;
    }
    g_au32TickCounter[u8Kind] = 0;
    return true;
}

void CLuiFrame::OnTick()
{
    if (m_pBackground != nullptr) {
        m_pBackground->OnEvent(LUI_EVT_TICK, nullptr, &m_pBackground);
    }
    if (m_pCurrent != nullptr) {
        m_pCurrent->OnEvent(LUI_EVT_TICK, nullptr, &m_pCurrent);
    }
    /* age the pending requests; the expired ones leave the list, then are told oldest first */
    LuiPendingRequest *pstExpired = nullptr;
    LuiPendingRequest **ppLink = &m_stPending.pNext;
    while (*ppLink != nullptr) {
        LuiPendingRequest *p = *ppLink;
        ++p->u16Age;
        if (p->u16Age > p->u16Timeout) {
            *ppLink = p->pNext;
            p->pNext = pstExpired;   /* the list runs newest first: this reverses it */
            pstExpired = p;
        } else {
            ppLink = &p->pNext;
        }
    }
    while (pstExpired != nullptr) {
        LuiPendingRequest *p = pstExpired;
        pstExpired = p->pNext;
        if (p->pMenu != nullptr && p->pMenu == m_pCurrent) {
            m_pCurrent->OnEvent(LUI_EVT_REPLY_TIMEOUT, nullptr, &p->pMenu);
        }
        QTA_MemFree_F(g_u32FrameHandle, p, __FILE__, __LINE__);
    }
    for (u8 u8Kind : {LUI_TO_RETURN, LUI_TO_BACKLIGHT, LUI_TO_MENU, LUI_TO_BACKGROUND, LUI_TO_PERIOD}) {
        ++g_au32TickCounter[u8Kind];
    }
    if (Expired(m_ai32Timeout, LUI_TO_BACKLIGHT)) {
        Backlight(0);
    }
    if (Expired(m_ai32Timeout, LUI_TO_RETURN)) {
        /* the password's level lasts until the running screen comes back by itself */
        m_u8UserLevel = 0;
        ReturnToRunningScreen();
    }
    if (Expired(m_ai32Timeout, LUI_TO_MENU) && m_pCurrent != nullptr) {
        DropPending(m_pCurrent);
        m_pCurrent->OnEvent(LUI_EVT_MENU_TIMEOUT, nullptr, &m_pCurrent);
    }
    if (Expired(m_ai32Timeout, LUI_TO_BACKGROUND) && m_pBackground != nullptr) {
        DropPending(m_pBackground);
        m_pBackground->OnEvent(LUI_EVT_MENU_TIMEOUT, nullptr, &m_pBackground);
    }
    if (Expired(m_ai32Timeout, LUI_TO_PERIOD) && m_pBackground != nullptr) {
        m_pBackground->OnEvent(LUI_EVT_BACK_PERIOD, nullptr, &m_pBackground);
    }
}

void CLuiFrame::Backlight(u32 u32On)
{
    u32 u32Arg = u32On;
    const i32 i32Ret = DRV_LcdCtl(LCD0_ID, DRV_LCD_BACKLIGHT, &u32Arg);
    if (i32Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "ctrl backlight failed %d", static_cast<int>(i32Ret));
    }
    m_u8BacklightOn = static_cast<u8>(u32On);
}

void CLuiFrame::ReturnToRunningScreen()
{
    if (m_pCurrent == m_pRoot) {
        return;
    }
    CIvraMenuBase *pRunning = (m_pRoot != nullptr) ? m_pRoot->GetFirstChild() : nullptr;
    EnterMenu(&pRunning, LUI_EVT_LEAVE, nullptr);
}

void CLuiFrame::EnterMenu(CIvraMenuBase **ppMenu, u8 u8Event, void *pParam)
{
    if (ppMenu == nullptr || *ppMenu == nullptr) {
        return;
    }
    CIvraMenuBase *pTarget = *ppMenu;
    SetTimeout(LUI_TO_MENU, 0);
    DropPending(m_pCurrent);
    if (u8Event == LUI_EVT_LEAVE) {
        for (CIvraMenuBase *p = m_pCurrent; p != nullptr;) {
            CIvraMenuBase *pParent = p->GetParent();
            p->OnEvent(LUI_EVT_LEAVE, nullptr, &m_pCurrent);
            p = pParent;
        }
        m_pCurrent = pTarget;
        m_pCurrent->OnEvent(LUI_EVT_ENTER, nullptr, &m_pCurrent);
        return;
    }
    m_pCurrent = pTarget;
    m_u8DeferredEvent = u8Event;
    if (u8Event == LUI_EVT_KEY && pParam != nullptr) {
        m_stDeferredKey = *static_cast<const LuiKeyEvent *>(pParam);
    }
    (void)QTA_EventWrite(m_u32TaskId, LUI_BIT_DEFERRED);
}

/* ---- requests ---- */

MsgHead *CLuiFrame::AllocMsg(u16 u16MsgType, u16 u16PayloadLen)
{
    return IVRA_MsgAlloc(IVRA_MODULE_LUI, u16MsgType, m_u16Sequence++, u16PayloadLen);
}

u16 CLuiFrame::SendMsg(u16 u16DstModule, MsgHead *pstMsg, u16 u16Owner)
{
    if (pstMsg == nullptr) {
        return LUI_ERR_NULL;
    }
    auto *p = static_cast<LuiPendingRequest *>(
        QTA_MemAlloc_F(g_u32FrameHandle, 0, sizeof(LuiPendingRequest), __FILE__, __LINE__));
    if (p == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    memset(p, 0, sizeof(*p));
    const i32 i32Timeout = m_ai32Timeout[LUI_TO_REPLY];
    m_ai32Timeout[LUI_TO_REPLY] = 0;
    p->u16Timeout = static_cast<u16>((i32Timeout > 0) ? i32Timeout : LUI_DEFAULT_REPLY_TICKS);
    p->u16Sequence = pstMsg->u16Sequence;
    pstMsg->u16DstModule = u16DstModule;
    IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    const u16 u16Ret = IVRA_MsgPost(u16DstModule, pstMsg, 1);
    if (u16Ret != 0) {
        QTA_MemFree_F(g_u32FrameHandle, p, __FILE__, __LINE__);
        return u16Ret;
    }
    if (u16Owner == LUI_OWNER_CURRENT) {
        p->pMenu = m_pCurrent;
        g_au32TickCounter[LUI_TO_MENU] = 0;
    } else if (u16Owner == LUI_OWNER_BACKGROUND) {
        p->pMenu = m_pBackground;
        g_au32TickCounter[LUI_TO_BACKGROUND] = 0;
    }
    p->pNext = m_stPending.pNext;
    m_stPending.pNext = p;
    return 0;
}

/* Drops the pending requests of a menu (all of them for null in the tests' reset only). */
void CLuiFrame::DropPending(const CIvraMenuBase *pMenu)
{
    LuiPendingRequest **ppLink = &m_stPending.pNext;
    while (*ppLink != nullptr) {
        LuiPendingRequest *p = *ppLink;
        if (p->pMenu == pMenu && pMenu != nullptr) {
            *ppLink = p->pNext;
            QTA_MemFree_F(g_u32FrameHandle, p, __FILE__, __LINE__);
        } else {
            ppLink = &p->pNext;
        }
    }
}

u16 CLuiFrame::PendingCount() const
{
    u16 u16Count = 0;
    for (const LuiPendingRequest *p = m_stPending.pNext; p != nullptr; p = p->pNext) {
        ++u16Count;
    }
    return u16Count;
}

void CLuiFrame::DispatchReply(MsgHead *pstMsg)
{
    m_pReplyTarget = nullptr;
    LuiPendingRequest **ppLink = &m_stPending.pNext;
    while (*ppLink != nullptr && (*ppLink)->u16Sequence != pstMsg->u16Sequence) {
        ppLink = &(*ppLink)->pNext;
    }
    LuiPendingRequest *p = *ppLink;
    if (p == nullptr) {
        return;
    }
    *ppLink = p->pNext;
    if (p->pMenu != nullptr && p->pMenu == m_pCurrent) {
        m_pReplyTarget = m_pCurrent;
    } else if (p->pMenu != nullptr && p->pMenu == m_pBackground) {
        m_pReplyTarget = m_pBackground;
    }
    QTA_MemFree_F(g_u32FrameHandle, p, __FILE__, __LINE__);
    if (m_pReplyTarget != nullptr) {
        m_pReplyTarget->OnEvent(LUI_EVT_REPLY, pstMsg, &m_pCurrent);
    }
    m_pReplyTarget = nullptr;
}

void CLuiFrame::HandleMessage(MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_ALM_REPORT:
    case IVRA_MSG_EQ_IO_STATUS:
    case IVRA_MSG_EQ_SIG_REPORT:
        if (m_pBackground != nullptr) {
            m_pBackground->OnEvent(LUI_EVT_REPLY, pstMsg, &m_pCurrent);
        }
        return;
    case IVRA_MSG_DEBUG_KEY_MODE:
    case IVRA_MSG_DEBUG_KEY:
        /* keys from outside come only from the factory-test server */
        if (pstMsg->u16SrcModule != IVRA_MODULE_ATE) {
            LUI_LOG(IVRA_LOG_ERR, "debug key msg %#x from module %d dropped", pstMsg->u16MsgType,
                    pstMsg->u16SrcModule);
            return;
        }
        if (pstMsg->u16MsgType == IVRA_MSG_DEBUG_KEY_MODE) {
            if (u16Len >= 1) {
                m_u8DebugKeyMode = (pu8[0] != 0) ? 1 : 0;
                LUI_LOG(IVRA_LOG_ERR, "debug keymode flag %d", m_u8DebugKeyMode);
            }
        } else if (u16Len >= 5) {
            m_stInjectedKey.u8Key = pu8[0];
            m_stInjectedKey.u32HoldMs = static_cast<u32>(pu8[1]) | (static_cast<u32>(pu8[2]) << 8) |
                                        (static_cast<u32>(pu8[3]) << 16) | (static_cast<u32>(pu8[4]) << 24);
        }
        return;
    case IVRA_MSG_USR_KICKED_OUT: {
        /* {u8 n; n bytes of user name; u16 module of the access that took over; u16 flag} */
        if (u16Len < 1 || u16Len < 1u + pu8[0] + 2u) {
            return;
        }
        const u8 *pu8Module = pu8 + 1 + pu8[0];
        const u16 u16Module = static_cast<u16>(pu8Module[0] | (pu8Module[1] << 8));
        if (u16Module != IVRA_MODULE_LUI && m_u8UserLevel != 0) {
            m_u8UserLevel = 0;
            g_au32TickCounter[LUI_TO_RETURN] = 0;
            ReturnToRunningScreen();
        }
        return;
    }
    default:
        DispatchReply(pstMsg);
        return;
    }
}

/* ---- keys ---- */

void CLuiFrame::ScanKeys()
{
    if (m_u8DebugKeyMode != 0) {
        if (m_stInjectedKey.u8Key != 0 || m_stInjectedKey.u32HoldMs != 0) {
            if (m_stInjectedKey.u32HoldMs < 2) {
                m_u8KeyLock = 0;
            }
            LuiKeyEvent stKey = m_stInjectedKey;
            m_stInjectedKey = LuiKeyEvent{};
            DeliverKey(&stKey);
        }
        return;
    }
    const i32 i32Value = DRV_KeyRead();
    if (i32Value < 0) {
        return;   /* a failed read tells nothing about the keys */
    }
    if (i32Value == m_i32LastRead) {
        ++m_u8ReadRepeat;
    } else {
        m_u8ReadRepeat = 0;
        m_i32LastRead = i32Value;
    }
    if (m_u8ReadRepeat < 3) {
        return;
    }
    m_u8ReadRepeat = 0;
    m_i32LastRead = 0;
    ProcessKey(static_cast<u8>(i32Value));
}

void CLuiFrame::ProcessKey(u8 u8Value)
{
    if (u8Value != m_u8LastProcessed) {
        m_u8KeyLock = 0;
        m_u8LastProcessed = u8Value;
        m_u32HoldStep = 0;
        LuiKeyEvent stKey = {u8Value, 1};
        if (u8Value == 0) {
            m_u32ScanCount = 0;
            if (m_pBackground != nullptr) {
                m_pBackground->OnEvent(LUI_EVT_KEY, &stKey, &m_pBackground);
            }
            if (m_pCurrent != nullptr) {
                m_pCurrent->OnEvent(LUI_EVT_KEY, &stKey, &m_pCurrent);
            }
            return;
        }
        m_u32ScanCount = 1;
        DeliverKey(&stKey);
        return;
    }
    if (u8Value == 0) {
        return;
    }
    const u32 u32Hold = m_u32ScanCount * 20u + 80u;
    m_u32ScanCount += 4;
    if (u32Hold / 200u > m_u32HoldStep) {
        m_u32HoldStep = u32Hold / 200u;
        LuiKeyEvent stKey = {u8Value, u32Hold};
        DeliverKey(&stKey);
    }
}

void CLuiFrame::DeliverKey(LuiKeyEvent *pstKey)
{
    if (m_u8BacklightOn == 0) {
        Backlight(1);
    } else if (m_u8KeyLock == 0 && m_pCurrent != nullptr) {
        m_pCurrent->OnEvent(LUI_EVT_KEY, pstKey, &m_pCurrent);
    }
    if (m_pBackground != nullptr) {
        m_pBackground->OnEvent(LUI_EVT_KEY, pstKey, &m_pBackground);
    }
    g_au32TickCounter[LUI_TO_BACKLIGHT] = 0;
    g_au32TickCounter[LUI_TO_RETURN] = 0;
}

u16 CLuiFrame::GetKeyRepeatCount(u32 u32HoldMs)
{
    if (u32HoldMs <= 1000) {
        return 1;
    }
    if (u32HoldMs <= 2000) {
        return 5;
    }
    return (u32HoldMs <= 4000) ? 11 : 19;
}

/* ---- users, languages, contrast ---- */

u16 CLuiFrame::NeedsHigherLevel(u8 u8Level) { return (u8Level > m_u8UserLevel) ? 1 : 0; }
void CLuiFrame::SetUserLevel(u8 u8Level) { m_u8UserLevel = u8Level; }
u8 CLuiFrame::GetUserLevel() { return m_u8UserLevel; }

u8 CLuiFrame::GetLanguage()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    u8 u8Language = 0;
    if (pDisplay != nullptr) {
        pDisplay->GetCurrentLanguage(&u8Language);
    }
    return u8Language;
}

u16 CLuiFrame::SetLanguage(u8 u8Index)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    return (pDisplay != nullptr) ? pDisplay->SetLanguage(u8Index) : 1;
}

u8 CLuiFrame::GetStoredLanguage() { return IVRA_GetLcdLanguage(); }
u16 CLuiFrame::SaveLanguage(u8 u8Index) { return IVRA_SetLcdLanguage(u8Index); }
u8 CLuiFrame::GetStoredContrast() { return IVRA_GetLcdContrast(); }
u16 CLuiFrame::SaveContrast(u8 u8Value) { return IVRA_SetLcdContrast(u8Value); }

/* ---- forwarding ---- */

u16 CLuiFrame::SendLoginRequest(const char *pszUser, const char *pszPassword, u16 u16Owner)
{
    return LUI_SendLoginRequest(pszUser, pszPassword, u16Owner);
}

u16 CLuiFrame::SendSigQuery(u16 u16EquipId, u16 u16Count, const u16 *pu16SigIds, u16 u16Owner)
{
    return LUI_SendSigQuery(u16EquipId, u16Count, pu16SigIds, u16Owner);
}

u16 CLuiFrame::SendSetSigValue(u16 u16EquipId, u16 u16SigId, const void *pValue, u16 u16Len, u16 u16Owner)
{
    return LUI_SendSetSigValue(u16EquipId, u16SigId, pValue, u16Len, u16Owner);
}

u16 CLuiFrame::SendUserLogRecord(const char *pszUser, u32 u32Time, u16 u16Value, const char *pszText)
{
    MsgHead *pstMsg = AllocMsg(IVRA_MSG_USR_OPER_LOG, 45);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pszUser != nullptr) {
        memcpy(pu8, pszUser, strnlen(pszUser, LUI_USER_NAME_LEN));
    }
    u8 *pu8At = pu8 + LUI_USER_NAME_LEN;
    IVRA_PutU32LE(u32Time, &pu8At);
    *pu8At++ = 1;
    IVRA_PutU16LE(u16Value, &pu8At);
    if (pszText != nullptr) {
        memcpy(pu8At, pszText, strnlen(pszText, 18));
    }
    const u16 u16Ret = SendMsg(IVRA_MODULE_USER, pstMsg, LUI_OWNER_CURRENT);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 CLuiFrame::SendAlarmCountQuery(u16 u16MsgType, u8 u8Selector, u16 u16Owner)
{
    return LUI_SendAlarmCountQuery(u16MsgType, u8Selector, u16Owner);
}

u16 CLuiFrame::ParseSigQueryReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, void *pOut, u16 u16OutSize)
{
    return LUI_ParseSigQueryReply(pstReply, u16EquipId, u16SigId, pOut, u16OutSize);
}

u16 CLuiFrame::ParseSetSigReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, u16 *pu16Result)
{
    return LUI_ParseSetSigReply(pstReply, u16EquipId, u16SigId, pu16Result);
}

const u8 *CLuiFrame::FindReplyEntry(const MsgHead *pstReply, u16 u16Id)
{
    return (pstReply != nullptr) ? LUI_FindReplyEntry(IVRA_MsgPayload(pstReply), pstReply->u16PayloadLen, u16Id)
                                 : nullptr;
}

u16 CLuiFrame::ParseAlarmCountReply(const MsgHead *pstReply, u16 u16MsgType, u8 u8Selector, u16 *pu16Count)
{
    return LUI_ParseAlarmCountReply(u16MsgType, u8Selector, pstReply, pu16Count);
}

u16 CLuiFrame::SendOperLogRecord(const LuiOperLogRecord *pstRecord, u16 u16Owner)
{
    return LUI_SendOperLogRecord(pstRecord, u16Owner);
}

u16 CLuiFrame::SendOperLogText(const char *pszText, u16 u16Owner) { return LUI_SendOperLogText(pszText, u16Owner); }

void CLuiFrame::DrawPageScrollBar(u16 u16FontKey, u16 u16Position, u16 u16Total)
{
    LUI_DrawPageScrollBar(u16FontKey, u16Position, u16Total);
}

void CLuiFrame::DrawScrollBar(u16 u16Position, u16 u16Total, u8 u8BelowTitle)
{
    LUI_DrawScrollBarEx(u16Position, u16Total, 1, u8BelowTitle);
}

/* ---- titles ---- */

namespace {

/* The title rectangle and style of the current language for a font key (0: the cell key). */
bool TitleLayout(u16 u16FontKey, u8 u8Align, LuiRect *pstRect, LuiTextStyle *pstStyle, u16 *pu16RuleY)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr) {
        return false;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const u16 u16Key = (u16FontKey != 0) ? u16FontKey : stM.u16CellKey;
    const u16 u16H = static_cast<u16>((u16Key >> 8) + pDisplay->GetLineGap() - 2);
    *pstRect = LuiRect{0, 0, stM.u16Width, u16H};
    *pstStyle = LuiTextStyle{LUI_STYLE_FLAGS(u8Align & 0x1F), 0, 0xFF, stM.u16FontKey};
    *pu16RuleY = u16H;
    return stM.u16Width != 0;
}

void DrawRule(u16 u16Y)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    u16 u16W = 0;
    pDisplay->GetScreenSize(&u16W, nullptr);
    const LuiCornerRect stLine = {0, u16Y, static_cast<u16>(u16W - 1), u16Y};
    const LuiLineStyle stStyle = {0, LUI_LINE_SOLID, 1};
    (void)pDisplay->DrawLine(&stLine, &stStyle);
}

}  // namespace

void CLuiFrame::DrawTitle(u16 u16FontKey, const char *pszText, u8 u8Align)
{
    LuiRect stRect = {};
    LuiTextStyle stStyle = {};
    u16 u16RuleY = 0;
    if (!TitleLayout(u16FontKey, u8Align, &stRect, &stStyle, &u16RuleY)) {
        return;
    }
    (void)CLuiDisplay::GetInstance()->DrawTextInRect(&stRect, &stStyle, pszText);
    DrawRule(u16RuleY);
}

void CLuiFrame::DrawTitlePath(u16 u16FontKey, const CIvraMenuBase *pMenu, u16 u16Depth)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr || pMenu == nullptr) {
        return;
    }
    constexpr size_t kPathSize = 128;
    char szPath[kPathSize] = {};
    /* the ancestors from depth - 1 levels up down to the menu itself */
    for (i32 i32Up = static_cast<i32>(u16Depth) - 1; i32Up >= 0; --i32Up) {
        const CIvraMenuBase *p = pMenu;
        for (i32 i = 0; i < i32Up && p != nullptr; ++i) {
            p = p->GetParent();
        }
        const char *pszTitle = (p != nullptr) ? p->GetTitle() : nullptr;
        if (pszTitle == nullptr) {
            continue;
        }
        QTA_StrNCat(szPath, pszTitle, kPathSize);
        QTA_StrNCat(szPath, "->", kPathSize);
    }
    size_t uLen = strlen(szPath);
    if (uLen >= 2 && strcmp(szPath + uLen - 2, "->") == 0) {
        szPath[uLen - 2] = '\0';
        uLen -= 2;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const char *pszShown = szPath;
    if (pDisplay->GetTextCells(szPath) > stM.u16Cells) {
        char *pszArrow = nullptr;
        for (size_t i = uLen; i-- > 4;) {
            if (szPath[i] == '-' && szPath[i + 1] == '>') {
                pszArrow = szPath + i;
                break;
            }
        }
        if (pszArrow == nullptr) {
            pszShown = "";
        } else {
            memcpy(pszArrow - 3, "...", 3);
            pszShown = pszArrow - 3;
            if (pDisplay->GetTextCells(pszShown) > stM.u16Cells) {
                pszShown = pszArrow + 2;
            }
        }
    }
    LuiRect stRect = {};
    LuiTextStyle stStyle = {};
    u16 u16RuleY = 0;
    if (!TitleLayout(u16FontKey, LUI_ALIGN_LEFT, &stRect, &stStyle, &u16RuleY)) {
        return;
    }
    (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszShown);
    DrawRule(u16RuleY);
}
