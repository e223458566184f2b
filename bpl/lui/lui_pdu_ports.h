/*
 * The serial-port menus of the four-line set under "Comm. Parameters": the
 * port list of the port manager (Enter opens a port's mode editor, Manual or
 * Automatic and, in manual mode, the protocol from the port's list) and the
 * link parameters (baud rate, address) of one protocol on one port, read
 * from and written to the port task that runs it. They behave as the
 * generic menus and draw in the four-line row layout; the mode editor opens
 * without a password of its own (its list is guarded). Changes go to the
 * short operation log. Runs only in "LUI_TASK".
 */
#ifndef LUI_PDU_PORTS_H
#define LUI_PDU_PORTS_H

#include "lui_menu_port.h"
#include "lui_menu_protocol.h"

typedef LuiProtocolMenuParam PortocolSetParam;

class CPduBarMenuProtSet : public CBarMenuProtSet {
public:
    CPduBarMenuProtSet(u16 u16PortId, u16 u16Mode, u16 u16Protocol) : CBarMenuProtSet(u16PortId, u16Mode, u16Protocol, 0) {}
    CIvraMenuBase *CreatePasswordMenu() override;

protected:
    void DrawTitleText(const char *pszText) override;
    void DrawLabel(const char *pszText, u8 u8ScrollBar) override;
    void DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar) override;
    void SendOperLogText(const char *pszText) const override;
};

class CPduBarMenuPort : public CBarMenuPort {
public:
    explicit CPduBarMenuPort(u8 u8AccessLevel) : CBarMenuPort(u8AccessLevel) {}
    /* The access level is the parameter's first byte, 1 without parameter. */
    static CIvraMenuBase *NewMenu(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;

protected:
    CBarMenuProtSet *NewPortMenu(u16 u16PortId, u16 u16Mode, u16 u16Protocol) override;
    void DrawMenuTitle() override;
    void DrawNoData(const char *pszText) override;
};

class CPduBarMenuPortocolSet : public CBarMenuPortocolSet {
public:
    explicit CPduBarMenuPortocolSet(const PortocolSetParam *pstParam);
    /* The parameter is a PortocolSetParam (null: a menu without items). */
    static CIvraMenuBase *NewMenu(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;

protected:
    void DrawMenuTitle() override;
    void DrawLabel(const char *pszText, u8 u8ScrollBar) override;
    u16 ValueY() const override;
};

#endif
