/*
 * The LCD user-interface frame: the singleton that owns the task "LUI_TASK",
 * message module 20, the menu tree built from a menu-tree table, the current
 * and the background menu, the pending requests, the key scan with debounce
 * and repeat, the backlight, the time-outs and the logged-in user level.
 * Menus reach it through IvraGetLuiInstance; it drives every menu through
 * CIvraMenuBase::OnEvent. Everything runs in "LUI_TASK"; other tasks reach
 * the LCD only by messages to module 20.
 */
#ifndef LUI_FRAME_H
#define LUI_FRAME_H

#include <atomic>

#include "lui_types.h"
#include "msg_manager.h"

/* The LCD operation-log record (record form of SendOperLogRecord). */
typedef struct {
    u16 u16Value1;      /* equipment type id for a parameter set */
    u16 u16Value2;      /* equipment id */
    u16 u16Value3;      /* signal id */
    u16 u16DataLen;
    const u8 *pu8Data;
    u8 u8Kind;          /* 0 a parameter set */
} LuiOperLogRecord;

/* The frame as menus see it; slot order is the interface's. */
class CIvraLuiBase {
public:
    virtual u16 Init(const LuiMenuTreeRow *pstTree, u16 u16Rows) = 0;
    virtual u16 SetTitleTable(const LuiTextRow *pstTable, u16 u16Rows, u8 u8Languages) = 0;
    virtual void SetTimeout(u8 u8Kind, i32 i32Ticks) = 0;
    virtual void EnterMenu(CIvraMenuBase **ppMenu, u8 u8Event, void *pParam) = 0;
    virtual MsgHead *AllocMsg(u16 u16MsgType, u16 u16PayloadLen) = 0;
    virtual u16 SendMsg(u16 u16DstModule, MsgHead *pstMsg, u16 u16Owner) = 0;
    virtual u16 SendLoginRequest(const char *pszUser, const char *pszPassword, u16 u16Owner) = 0;
    virtual u16 SendSigQuery(u16 u16EquipId, u16 u16Count, const u16 *pu16SigIds, u16 u16Owner) = 0;
    virtual u16 SendSetSigValue(u16 u16EquipId, u16 u16SigId, const void *pValue, u16 u16Len, u16 u16Owner) = 0;
    virtual u16 SendUserLogRecord(const char *pszUser, u32 u32Time, u16 u16Value, const char *pszText) = 0;
    virtual u16 SendAlarmCountQuery(u16 u16MsgType, u8 u8Selector, u16 u16Owner) = 0;
    virtual u16 ParseSigQueryReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, void *pOut, u16 u16OutSize) = 0;
    virtual u16 ParseSetSigReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, u16 *pu16Result) = 0;
    virtual const u8 *FindReplyEntry(const MsgHead *pstReply, u16 u16Id) = 0;
    virtual u16 ParseAlarmCountReply(const MsgHead *pstReply, u16 u16MsgType, u8 u8Selector, u16 *pu16Count) = 0;
    virtual u16 GetChildCount(const CIvraMenuBase *pMenu) = 0;
    virtual void DrawPageScrollBar(u16 u16FontKey, u16 u16Position, u16 u16Total) = 0;
    virtual void DrawTitlePath(u16 u16FontKey, const CIvraMenuBase *pMenu, u16 u16Depth) = 0;
    virtual void DrawTitle(u16 u16FontKey, const char *pszText, u8 u8Align) = 0;
    virtual u16 SendOperLogRecord(const LuiOperLogRecord *pstRecord, u16 u16Owner) = 0;
    virtual u16 SendOperLogText(const char *pszText, u16 u16Owner) = 0;
    virtual u16 NeedsHigherLevel(u8 u8Level) = 0;
    virtual void SetUserLevel(u8 u8Level) = 0;
    virtual u8 GetUserLevel() = 0;
    virtual void ResetTimeoutCounter(u8 u8Kind) = 0;
    virtual u16 GetKeyRepeatCount(u32 u32HoldMs) = 0;
    virtual u8 GetLanguage() = 0;
    virtual u16 SetLanguage(u8 u8Index) = 0;
    virtual u8 GetStoredLanguage() = 0;
    virtual u16 SaveLanguage(u8 u8Index) = 0;
    virtual u8 GetStoredContrast() = 0;
    virtual u16 SaveContrast(u8 u8Value) = 0;

protected:
    ~CIvraLuiBase() = default;
};

/* One request that waits for its answer. */
struct LuiPendingRequest {
    u16 u16Sequence;
    u16 u16Timeout;     /* ticks */
    u16 u16Age;         /* ticks */
    CIvraMenuBase *pMenu;
    LuiPendingRequest *pNext;
};

/* Task event bits of "LUI_TASK". */
#define LUI_BIT_MSG       0x01u
#define LUI_BIT_TICK      0x02u
#define LUI_BIT_SCAN      0x04u
#define LUI_BIT_DEFERRED  0x08u
#define LUI_BIT_FAST      0x10u

#define LUI_TASK_NAME      "LUI_TASK"
#define LUI_TASK_PRIORITY  14u
#define LUI_TASK_STACK     1280u
#define LUI_QUEUE_DEPTH    40u
#define LUI_WATCHDOG_LIMIT 120u
#define LUI_USER_NAME_LEN  20u

class CLuiFrame : public CIvraLuiBase {
public:
    /* The singleton; null when its memory handle cannot be had. */
    static CLuiFrame *GetInstance();

    u16 Init(const LuiMenuTreeRow *pstTree, u16 u16Rows) override;
    u16 SetTitleTable(const LuiTextRow *pstTable, u16 u16Rows, u8 u8Languages) override;
    /* Before Init: the task's first screen waits (5 board seconds at most) for the title table
     * that the start-up gives just after Init. On the board the start-up runs on before the
     * task, at a higher priority; here both run at once, and a first screen drawn before the
     * table would keep an empty title row until it is drawn again. */
    void HoldFirstScreenForTitles() { m_bHoldForTitles = true; }
    void SetTimeout(u8 u8Kind, i32 i32Ticks) override;
    void EnterMenu(CIvraMenuBase **ppMenu, u8 u8Event, void *pParam) override;
    MsgHead *AllocMsg(u16 u16MsgType, u16 u16PayloadLen) override;
    u16 SendMsg(u16 u16DstModule, MsgHead *pstMsg, u16 u16Owner) override;
    u16 SendLoginRequest(const char *pszUser, const char *pszPassword, u16 u16Owner) override;
    u16 SendSigQuery(u16 u16EquipId, u16 u16Count, const u16 *pu16SigIds, u16 u16Owner) override;
    u16 SendSetSigValue(u16 u16EquipId, u16 u16SigId, const void *pValue, u16 u16Len, u16 u16Owner) override;
    u16 SendUserLogRecord(const char *pszUser, u32 u32Time, u16 u16Value, const char *pszText) override;
    u16 SendAlarmCountQuery(u16 u16MsgType, u8 u8Selector, u16 u16Owner) override;
    u16 ParseSigQueryReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, void *pOut, u16 u16OutSize) override;
    u16 ParseSetSigReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, u16 *pu16Result) override;
    const u8 *FindReplyEntry(const MsgHead *pstReply, u16 u16Id) override;
    u16 ParseAlarmCountReply(const MsgHead *pstReply, u16 u16MsgType, u8 u8Selector, u16 *pu16Count) override;
    u16 GetChildCount(const CIvraMenuBase *pMenu) override;
    void DrawPageScrollBar(u16 u16FontKey, u16 u16Position, u16 u16Total) override;
    void DrawTitlePath(u16 u16FontKey, const CIvraMenuBase *pMenu, u16 u16Depth) override;
    void DrawTitle(u16 u16FontKey, const char *pszText, u8 u8Align) override;
    u16 SendOperLogRecord(const LuiOperLogRecord *pstRecord, u16 u16Owner) override;
    u16 SendOperLogText(const char *pszText, u16 u16Owner) override;
    u16 NeedsHigherLevel(u8 u8Level) override;
    void SetUserLevel(u8 u8Level) override;
    u8 GetUserLevel() override;
    void ResetTimeoutCounter(u8 u8Kind) override;
    u16 GetKeyRepeatCount(u32 u32HoldMs) override;
    u8 GetLanguage() override;
    u16 SetLanguage(u8 u8Index) override;
    u8 GetStoredLanguage() override;
    u16 SaveLanguage(u8 u8Index) override;
    u8 GetStoredContrast() override;
    u16 SaveContrast(u8 u8Value) override;
    virtual void DrawScrollBar(u16 u16Position, u16 u16Total, u8 u8BelowTitle);

    const char *GetUserName() const { return m_szUserName; }
    /* The factory parameter of a row; null for a row out of range or without table. */
    const void *GetRowParam(u16 u16Index) const;
    /* Byte length of a list {4-byte head; u16 n; n x (u16 id; u16 length; data)}. */
    static u16 GetReplyListLength(const u8 *pu8Payload);
    /* The title of a node index in the current language; null without table or row. */
    const char *GetMenuTitle(u16 u16Index) const;

    u16 BuildMenuTree();
    u16 BuildMenuNode(u16 u16Row, CIvraMenuBase *pParent);

    /* The task's work, for the task and for tests that drive the frame themselves. */
    u16 TaskInit();
    void HandleEvents(u32 u32Bits);
    void TaskLoop();

    u32 TaskId() const { return m_u32TaskId; }
    u16 GetBuildIndex() const { return m_u16BuildIndex; }
    CIvraMenuBase *GetCurrentMenu() const { return m_pCurrent; }
    CIvraMenuBase *GetBackgroundMenu() const { return m_pBackground; }
    CIvraMenuBase *GetRootMenu() const { return m_pRoot; }
    /* The menu whose reply is being dispatched; null while none. */
    CIvraMenuBase *GetReplyTarget() const { return m_pReplyTarget; }
    u8 IsBacklightOn() const { return m_u8BacklightOn; }
    u8 IsKeyLocked() const { return m_u8KeyLock; }
    u8 IsDebugKeyMode() const { return m_u8DebugKeyMode; }
    i32 GetTimeout(u8 u8Kind) const;
    u32 GetTimeoutCounter(u8 u8Kind) const;
    u16 PendingCount() const;
    const LuiPendingRequest *PendingHead() const { return m_stPending.pNext; }
    /* Tests: the frame as constructed: task and timers stopped, menus and pending entries freed. */
    void ResetForTest();
    /* Tests and fuzz targets that drive the frame themselves: the table without a task, and
     * the task (an idle one of theirs) that owns module 20 and gets the event bits. */
    void SetTreeForTest(const LuiMenuTreeRow *pstTree, u16 u16Rows)
    {
        m_pstTree = pstTree;
        m_u16TreeRows = u16Rows;
    }
    void SetTaskIdForTest(u32 u32TaskId) { m_u32TaskId = u32TaskId; }

private:
    CLuiFrame();
    void HandleMessage(MsgHead *pstMsg);
    void DispatchReply(MsgHead *pstMsg);
    void DropPending(const CIvraMenuBase *pMenu);
    void OnTick();
    void ScanKeys();
    void ProcessKey(u8 u8Value);
    void DeliverKey(LuiKeyEvent *pstKey);
    void ReturnToRunningScreen();
    void Backlight(u32 u32On);
    void FreeMenus(CIvraMenuBase *pMenu);
    static void TimerCallback(uintptr_t uBits);

    u16 m_u16BuildIndex = 0;
    u16 m_u16HeartbeatTicks = 0;
    char m_szUserName[LUI_USER_NAME_LEN] = {};
    CIvraMenuBase *m_pCurrent = nullptr;
    CIvraMenuBase *m_pBackground = nullptr;
    CIvraMenuBase *m_pReplyTarget = nullptr;
    CIvraMenuBase *m_pRoot = nullptr;
    const LuiMenuTreeRow *m_pstTree = nullptr;
    u16 m_u16TreeRows = 0;
    /* set by the start-up while the task may already draw */
    std::atomic<const LuiTextRow *> m_pstTitles{nullptr};
    std::atomic<u16> m_u16TitleRows{0};
    bool m_bHoldForTitles = false;
    u32 m_au32Timers[3] = {};
    i32 m_ai32Timeout[7] = {};      /* by kind 1..6 */
    u16 m_u16Sequence = 0;
    LuiPendingRequest m_stPending = {};
    u8 m_u8KeyLock = 0;
    u8 m_u8DeferredEvent = 0;
    LuiKeyEvent m_stDeferredKey = {};
    u8 m_u8UserLevel = 0;
    u32 m_u32TaskId = 0;
    u8 m_u8DebugKeyMode = 0;
    u8 m_u8BacklightOn = 0;
    LuiKeyEvent m_stInjectedKey = {};
    /* key scan */
    i32 m_i32LastRead = 0;
    u8 m_u8ReadRepeat = 0;
    u8 m_u8LastProcessed = 0;
    u32 m_u32ScanCount = 0;
    u32 m_u32HoldStep = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
};

CIvraLuiBase *IvraGetLuiInstance(void);
/* The frame itself, for the start-up and the tests. */
CLuiFrame *IvraGetLuiFrame(void);

#endif
