/*
 * The serial-port menus of the three-line menu set. CBarMenuPort lists the
 * user-configurable serial ports the port manager (module 8) reports (0x617);
 * Enter on a port opens a CBarMenuProtSet for it, where the operator switches
 * the port between automatic protocol choice and manual mode (0x618) and, in
 * manual mode, picks its protocol from the port's list (0x619). Each change
 * the port manager accepts goes to the operation log; a refused or lost one
 * puts the shown value back and is logged. Runs only in "LUI_TASK".
 */
#ifndef LUI_MENU_PORT_H
#define LUI_MENU_PORT_H

#include "lui_menu_base.h"
#include "msg_manager.h"

/* Ticks the port manager may take to answer a change. */
#define LUI_PORT_SET_REPLY_TICKS 25
/* A port entry of the port list: u16 port id, u16 mode, u8 link idle, u16 protocol type. */
#define LUI_PORT_ENTRY_LEN 7u

class CBarMenuProtSet : public CIvraBaseMenuSetSig {
public:
    CBarMenuProtSet(u16 u16PortId, u16 u16Mode, u16 u16Protocol, u8 u8AccessLevel);
    ~CBarMenuProtSet() override = default;

    CIvraMenuBase *CreatePasswordMenu() override;
    void Show(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnLeave(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyUpState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyDownState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyUpState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyDownState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetTimeout(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetReply(void *pParam, CIvraMenuBase **ppSlot) override;

    u16 GetPortId() const { return m_u16PortId; }
    u16 GetMode() const { return m_u16Mode; }
    u16 GetProtocol() const { return m_u16Protocol; }
    u8 GetItem() const { return m_u8Item; }
    u8 GetItemCount() const { return m_u8ItemCount; }

protected:
    /* What a menu set of another layout draws and logs in its own way. */
    virtual void DrawTitleText(const char *pszText);
    virtual void DrawLabel(const char *pszText, u8 u8ScrollBar);
    virtual void DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar);
    virtual void SendOperLogText(const char *pszText) const;

private:
    void CountItems() { m_u8ItemCount = (m_u16Mode == 1) ? 2 : 1; }
    void Draw();
    void Step(bool bUp);
    void PutBackSaved();
    void LogChange() const;

    u8 m_u8Item = 0;
    u16 m_u16Mode;
    u16 m_u16PortId;
    u16 m_u16Protocol;
    u8 m_u8ItemCount = 0;
    u16 m_u16Saved = 0;
};

class CBarMenuPort : public CIvraBaseMenuNormal {
public:
    explicit CBarMenuPort(u8 u8AccessLevel);
    ~CBarMenuPort() override;
    /* The factory of a row: the parameter's first byte is the access level (null: 1). */
    static CIvraMenuBase *Create(const void *pParam);

    CIvraMenuBase *CreatePasswordMenu() override;
    void Show() override;
    void OnLeave() override;
    void OnEnterKey(const LuiKeyEvent *pstKey) override;
    void OnReply(void *pMsg) override;
    void OnReplyTimeout() override;
    void OnReturn() override;
    void OnKeyUp(const LuiKeyEvent *pstKey) override;
    void OnKeyDown(const LuiKeyEvent *pstKey) override;
    const char *GetItemText(u16 u16Index) override;

    u16 GetPortCount() const { return m_u16Ports; }
    /* The port's sub-menu made by the last Enter; null before. */
    CBarMenuProtSet *GetPortMenu() const { return m_pPortMenu; }

protected:
    /* The editor of a port, made for the entry under the cursor. */
    virtual CBarMenuProtSet *NewPortMenu(u16 u16PortId, u16 u16Mode, u16 u16Protocol);
    virtual void DrawMenuTitle();
    virtual void DrawNoData(const char *pszText);

private:
    void SendQuery();
    void ShowNoData();
    void FreeEntries();

    u8 *m_pu8Entries = nullptr;
    u16 m_u16Ports = 0;
    CBarMenuProtSet *m_pPortMenu = nullptr;
};

#endif
