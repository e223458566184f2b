/*
 * The page a list menu creates for one chosen entry: the performance-data
 * screen of a recorded signal. Escape returns to that list, which links the
 * page as its child (parent set) before entering it.
 */
#ifndef LUI_MENU_PAGES_H
#define LUI_MENU_PAGES_H

#include "lui_menu_base.h"

/* A recorded signal of the performance list, handed whole to its browser. */
typedef struct {
    u16 u16EquipId;
    u16 u16EquipTypeId;
    u16 u16SigId;
    u16 u16Fourth;   /* handed on unchanged */
} LuiPerfSignal;

/* The latest performance record of one signal (1025 to the performance manager): its time, the
 * signal's short name and the value with its unit; "No Data." for a refused query, "Failed to
 * obtain." without an answer. Base states: 0 idle, 1 waiting, 2 showing. */
class CBarMenuPerfmg : public CIvraBaseMenuSample {
public:
    explicit CBarMenuPerfmg(const LuiPerfSignal &stEntry);
    ~CBarMenuPerfmg() override;
    /* The entry it was made for (all zero once its copy is released). */
    const LuiPerfSignal &GetEntry() const;

    void SendQuery() override;
    void OnLeave() override;
    void OnKeyUp(const LuiKeyEvent *) override {}
    void OnKeyDown(const LuiKeyEvent *) override {}
    void OnReplyTimeout() override;
    void OnReply(void *pMsg) override;
    void OnRefresh() override {}

    u32 GetRecordTime() const { return m_u32Time; }

private:
    void Draw();
    void ShowMessage(u32 u32Text);
    void ReleaseParam();

    LuiPerfSignal *m_pstParam = nullptr;
    u16 m_u16EquipTypeId = 0;
    u16 m_u16EquipId = 0;
    u16 m_u16SigId = 0;
    u8 m_u8Kind = 0;
    u32 m_u32Time = 0;
    u8 m_au8Value[4] = {};
};

#endif
