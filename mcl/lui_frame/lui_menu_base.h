/*
 * The menu node and the three menu bases of the LCD. Every screen is a
 * CIvraMenuBase in one tree built from a menu-tree table; the frame drives it
 * through OnEvent (event, parameter, address of the frame field that holds
 * the menu). The bases are state machines on the node's state byte:
 * CIvraBaseMenuSample shows values fetched from another module and re-asks
 * every 2 s, CIvraBaseMenuNormal is a scrolling list with a cursor and a
 * password gate, CIvraBaseMenuSetSig the conversation of a screen that
 * changes something (access check, reading, choosing, editing, waiting).
 */
#ifndef LUI_MENU_BASE_H
#define LUI_MENU_BASE_H

#include "lui_types.h"

class CIvraMenuBase {
public:
    CIvraMenuBase() = default;
    virtual ~CIvraMenuBase();
    CIvraMenuBase(const CIvraMenuBase &) = delete;
    CIvraMenuBase &operator=(const CIvraMenuBase &) = delete;
    virtual u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) = 0;
    /* A menu that links other nodes in place of its tree children, or owns children it made,
     * frees what it made and links the tree's children back; the frame calls it before it frees
     * the tree. */
    virtual void RestoreChildren() {}

    void SetParent(CIvraMenuBase *p) { m_pParent = p; }
    void SetNext(CIvraMenuBase *p) { m_pNext = p; }
    void SetFirstChild(CIvraMenuBase *p) { m_pFirstChild = p; }
    void SetFocusChild(CIvraMenuBase *p) { m_pFocusChild = p; }
    void SetNodeIndex(s16 s16Index) { m_s16NodeIndex = s16Index; }
    void SetNodeKind(u8 u8Kind) { m_u8NodeKind = u8Kind; }
    void SetAccessLevel(u8 u8Level) { m_u8AccessLevel = u8Level; }
    void SetState(u8 u8State) { m_u8State = u8State; }
    CIvraMenuBase *GetParent() const { return m_pParent; }
    CIvraMenuBase *GetNext() const { return m_pNext; }
    CIvraMenuBase *GetFirstChild() const { return m_pFirstChild; }
    CIvraMenuBase *GetFocusChild() const { return m_pFocusChild; }
    s16 GetNodeIndex() const { return m_s16NodeIndex; }
    u8 GetNodeKind() const { return m_u8NodeKind; }
    u8 GetAccessLevel() const { return m_u8AccessLevel; }
    u8 GetState() const { return m_u8State; }
    /* The previous sibling; null for a first child or a node without parent. */
    CIvraMenuBase *GetPrev() const;
    /* The title of the node index in the current language; null without. */
    const char *GetTitle() const;

protected:
    s16 m_s16NodeIndex = -1;
    u8 m_u8AccessLevel = 0;
    u8 m_u8State = 0;
    u8 m_u8NodeKind = 0;
    CIvraMenuBase *m_pParent = nullptr;
    CIvraMenuBase *m_pNext = nullptr;
    CIvraMenuBase *m_pFirstChild = nullptr;
    CIvraMenuBase *m_pFocusChild = nullptr;
};

/* ---- values fetched from another module: 0 idle, 1 waiting, 2 showing ---- */
class CIvraBaseMenuSample : public CIvraMenuBase {
public:
    ~CIvraBaseMenuSample() override = default;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
    virtual void SendQuery() = 0;
    virtual void OnLeave() = 0;
    virtual void OnKeyUp(const LuiKeyEvent *pstKey) = 0;
    virtual void OnKeyDown(const LuiKeyEvent *pstKey) = 0;
    virtual void OnReplyTimeout() = 0;
    virtual void OnReply(void *pMsg) = 0;
    virtual void OnRefresh() = 0;
    virtual void OnEscape();
    virtual void OnEnterKey(const LuiKeyEvent *pstKey);
    virtual void OnTick();
    virtual void OnKey(const LuiKeyEvent *pstKey);
    virtual void OnEventState0(u8 u8Event, void *pParam);
    virtual void OnEventState1(u8 u8Event, void *pParam);
    virtual void OnEventState2(u8 u8Event, void *pParam);
};

#define LUI_SAMPLE_REFRESH_TICKS 10

/* ---- a list with a cursor: 0 idle, 1 password, 2 browsing, 3 waiting, 4 sub-menu ---- */
class CIvraBaseMenuNormal : public CIvraMenuBase {
public:
    CIvraBaseMenuNormal(u8 u8TitleDepth, u8 u8Align, u16 u16Indent)
        : m_u8TitleDepth(u8TitleDepth), m_u8ItemAlign(u8Align), m_u16Indent(u16Indent) {}
    ~CIvraBaseMenuNormal() override = default;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
    virtual u16 NeedsPassword();
    virtual CIvraMenuBase *CreatePasswordMenu() = 0;
    virtual void Show() = 0;
    virtual void OnLeave() = 0;
    virtual void OnEnterKey(const LuiKeyEvent *pstKey) = 0;
    virtual void OnReply(void *pMsg);
    virtual void OnReplyTimeout();
    virtual void OnReturn();
    virtual void OnKeyUp(const LuiKeyEvent *pstKey);
    virtual void OnKeyDown(const LuiKeyEvent *pstKey);
    virtual void OnKey(const LuiKeyEvent *pstKey);
    /* Number of children; the byte length of the longest child title. */
    virtual u16 GetItemCountAndWidth(u16 *pu16Width);
    virtual const char *GetItemTitle(CIvraMenuBase *pChild);
    virtual void DrawChildRows(u16 u16First, u16 u16Last, u16 u16FontKey, LuiRect *pstText, LuiRect *pstCell);
    virtual void OnItemCount(u16 u16Count);
    virtual void Redraw();
    virtual const char *GetItemText(u16 u16Index);
    virtual void DrawTextRows(u16 u16First, u16 u16Last, LuiRect *pstText, LuiRect *pstCell);
    virtual void RedrawTextItems(u16 u16Count);
    virtual void OnMenuTimeout();
    virtual void OnEventState0(u8 u8Event, void *pParam);
    virtual void OnEventState1(u8 u8Event, void *pParam);
    virtual void OnEventState3(u8 u8Event, void *pParam);
    virtual void OnEventState2(u8 u8Event, void *pParam);
    virtual void OnEventState4(u8 u8Event, void *pParam);

    void MoveCursorUp(u16 u16Count, u8 u8Wrap);
    void MoveCursorDown(u16 u16Count, u8 u8Wrap);
    u16 LastVisibleRow(u16 u16Count) const;
    u8 GetWindowTop() const { return m_u8WindowTop; }
    u8 GetCursor() const { return m_u8Cursor; }
    void SetWindow(u8 u8Top, u8 u8Cursor)
    {
        m_u8WindowTop = u8Top;
        m_u8Cursor = u8Cursor;
    }

protected:
    /* The screen's lines for the current line gap; 1 at least. */
    static u16 ScreenLines();
    void LeaveToParent();

    u8 m_u8WindowTop = 0;
    u8 m_u8Cursor = 0;
    u8 m_u8TitleDepth;
    u8 m_u8ItemAlign;
    u16 m_u16Indent;
};

/* ---- a screen that changes something ---- */
class CIvraBaseMenuSetSig : public CIvraMenuBase {
public:
    ~CIvraBaseMenuSetSig() override = default;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
    virtual CIvraMenuBase *CreatePasswordMenu() = 0;
    virtual u16 NeedsPassword();
    virtual void Show(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnLeave(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnQueryTimeout(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnQueryReply(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnKeyUpState4(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnKeyDownState4(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnKeyUpState3(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnKeyDownState3(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEscape(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnSetTimeout(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnSetReply(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEventState0(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEnter(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEventState1(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnPasswordDone(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEventState2(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnKeyState2(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEventState3(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnKeyState3(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnTickState3(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnMenuTimeoutState3(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEventState4(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnKeyState4(void *pParam, CIvraMenuBase **ppSlot);
    virtual void OnEventState5(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot);
};

#endif
