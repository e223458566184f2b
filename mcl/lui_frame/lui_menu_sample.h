/*
 * The sampled-value menu: the values of a fixed list of signals of one
 * equipment, one signal per screen (title, the signal's name in the middle
 * line, its value and unit in the bottom line, a scroll bar when several are
 * visible). It asks the equipment manager for the values (513) and, for the
 * signals with a display condition, for the conditions' results (266); an
 * equipment given as 0xFFFF is looked up first (269) by type and ordinal.
 * The values are asked again at every menu time-out (every 2 s). Up and Down
 * walk the visible signals, both wrapping; Escape returns to the parent.
 * The dynamic equipment menus set the equipment id and the number shown
 * after the title of the menus they make.
 */
#ifndef LUI_MENU_SAMPLE_H
#define LUI_MENU_SAMPLE_H

#include "lui_menu_base.h"
#include "msg_manager.h"

/* Equipment looked up by type and ordinal. */
#define LUI_EQUIP_BY_ORDINAL 0xFFFFu
/* A text value shows at most this many characters. */
#define LUI_SAMPLE_TEXT_MAX 46u
/* Bounds of the signal-strength bars. */
#define LUI_SIGNAL_BARS_MAX 31u
#define LUI_SIGNAL_BARS_MIN 1u
/* Data type of a signal strength (u32, five bars). */
#define LUI_TYPE_SIGNAL_BARS 16u

class CBarMenuSample : public CIvraBaseMenuSample {
public:
    explicit CBarMenuSample(const LuiSigList *pstList);
    ~CBarMenuSample() override;
    /* The factory of a row: the parameter is the row's LuiSigList. */
    static CIvraMenuBase *Create(const void *pParam);

    u16 GetEquipId() const { return m_u16EquipId; }
    void SetEquipId(u16 u16EquipId) { m_u16EquipId = u16EquipId; }
    u16 GetNumber() const { return m_u16Number; }
    void SetNumber(u16 u16Number) { m_u16Number = u16Number; }

    void SendQuery() override;
    void OnLeave() override;
    void OnKeyUp(const LuiKeyEvent *pstKey) override;
    void OnKeyDown(const LuiKeyEvent *pstKey) override;
    void OnReplyTimeout() override;
    void OnReply(void *pMsg) override;
    void OnRefresh() override;

    /* What the screen holds now, for the tests. */
    u16 GetIndex() const { return m_u16Index; }
    u16 GetVisibleCount() const { return m_u16Visible; }
    const u16 *GetVisibleList() const { return m_pu16Visible; }
    u16 GetFormulaCount() const { return m_u16Formulas; }
    /* The date-time or address item that shows the value now; null when none. */
    CIvraMenuBase *GetDisplayItem() const { return m_pItem; }

private:
    u16 ListCount() const;
    void OnEquipInfoReply(const MsgHead *pstMsg);
    void OnValueReply(const MsgHead *pstMsg);
    void RebuildVisibleList(const MsgHead *pstMsg);
    void SendValueQuery();
    void DrawTitle();
    void Draw();
    void DrawValue(u16 u16SigId, u16 u16Y, u16 u16Avail, u16 u16Line, u8 u8ScrollBar);
    void DeleteItem();

    u16 m_u16Index = 0;
    u16 m_u16EquipId = 0;
    u16 m_u16Number = 0;
    const LuiSigList *m_pstList;
    u16 m_u16EquipTypeId = 0;
    u16 m_u16Ordinal = 0;
    /* held while the menu is current: freed on leave */
    u16 *m_pu16SigIds = nullptr;
    const char **m_ppszFormulas = nullptr;
    u16 m_u16Formulas = 0;
    u8 *m_pu8Answer = nullptr;   /* the last good 513 answer's payload */
    u16 m_u16AnswerLen = 0;
    u16 *m_pu16Visible = nullptr;
    u16 m_u16Visible = 0;
    CIvraMenuBase *m_pItem = nullptr;
};

#endif
