/*
 * The running screen and the root node of the three-line menu set. The
 * running screen is the home page: the date or the time on the top line, a
 * blinking "ALM" while alarms are active, and one of the row's site values
 * (name, value and unit) at a time; Up and Down step through the values that
 * pass their display condition, Enter opens the main menu and Escape the
 * version screen. Every 2 s it runs a cycle: the alarm count (0x301), one
 * display condition per message (0x10A), then the values (0x109). The root
 * node passes its entry on to its third child, the language wizard.
 */
#ifndef LUI_MENU_RUNNING_H
#define LUI_MENU_RUNNING_H

#include "lui_menu_base.h"
#include "msg_manager.h"

#define LUI_RUNNING_TEXT_MAX   47u
#define LUI_ALARM_SYMBOL_WIDTH 32u
#define LUI_ALARM_SYMBOL_ROWS  14u

class CMenuRunning : public CIvraBaseMenuSample {
public:
    explicit CMenuRunning(const LuiSigList *pstItems) : m_pstItems(pstItems) {}
    ~CMenuRunning() override;
    /* The factory of a row: the parameter is the row's LuiSigList. */
    static CIvraMenuBase *Create(const void *pParam);

    void SendQuery() override;
    void OnLeave() override;
    void OnKeyUp(const LuiKeyEvent *pstKey) override;
    void OnKeyDown(const LuiKeyEvent *pstKey) override;
    void OnReplyTimeout() override;
    void OnReply(void *pMsg) override;
    void OnRefresh() override;
    void OnEscape() override;
    void OnEnterKey(const LuiKeyEvent *pstKey) override;
    void OnTick() override;
    void OnEventState1(u8 u8Event, void *pParam) override;

    /* What the screen holds now, for the tests. */
    u16 GetPosition() const { return m_u16Position; }
    u16 GetAlarmCount() const { return m_u16AlarmCount; }
    u16 GetVisibleCount() const { return m_u16Visible; }
    const u16 *GetVisibleList() const { return m_pu16Visible; }
    u16 GetFormulaCount() const { return m_u16Formulas; }
    u8 ShowsTime() const { return m_u8ShowTime; }
    u8 SymbolShown() const { return (m_u16AlarmCount != 0 && m_u8SymbolOff == 0) ? 1 : 0; }

private:
    enum Phase : u8 { kIdle, kAlarmCount, kFormulas, kValues };

    u16 ItemCount() const;
    void SendAlarmCount();
    void SendFormulas();
    void SendValueQuery();
    void OnAlarmCountReply(const MsgHead *pstMsg);
    void OnFormulaReply(const MsgHead *pstMsg);
    void OnValueReply(const MsgHead *pstMsg);
    void RebuildVisibleList();
    void DrawSeparator();
    void DrawTopLine();
    void ClearSymbol();
    void ClearValueLines();
    void DrawCurrentValue();

    const LuiSigList *m_pstItems;
    u16 m_u16Position = 0;
    u16 m_u16AlarmCount = 0;
    Phase m_ePhase = kIdle;
    /* display conditions of this cycle: their texts, equipment ids and results, in item order */
    const char **m_ppszFormulas = nullptr;
    u16 *m_pu16FormulaEquip = nullptr;
    u32 *m_pu32FormulaResults = nullptr;
    u16 m_u16Formulas = 0;
    u16 m_u16FormulaAnswers = 0;
    u16 m_u16FormulaResults = 0;
    /* indexes into the items of the values shown, in item order */
    u16 *m_pu16Visible = nullptr;
    u16 m_u16Visible = 0;
    /* the last good value answer's payload */
    u8 *m_pu8Answer = nullptr;
    u16 m_u16AnswerLen = 0;
    u8 m_u8TickDivider = 0;
    u8 m_u8ShowTime = 1;
    u8 m_u8SymbolOff = 1;
};

/* An inert node; as the root it enters its third child. */
class CMenuBlank : public CIvraMenuBase {
public:
    static CIvraMenuBase *Create(const void *pParam);
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
};

/* The alarm symbol: a flash sign and "ALM", 32 x 14 pixels, rows of 4 bytes, a set bit unlit. */
extern const u8 g_au8LuiAlarmSymbol[LUI_ALARM_SYMBOL_ROWS * LUI_ALARM_SYMBOL_WIDTH / 8];

#endif
