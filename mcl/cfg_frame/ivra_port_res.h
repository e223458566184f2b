/*
 * Serial-port resource configuration: which user-configurable serial ports
 * the unit has, the protocols each offers, and the baud rates, parity
 * settings and communication addresses of each protocol, with the names of
 * ports and protocols in the nine display languages. A read-only view of one
 * product table that the start-up hands it; the LCD's port menus read it.
 */
#ifndef IVRA_PORT_RES_H
#define IVRA_PORT_RES_H

#include "qta.h"

/* Protocol codes. */
#define PORT_RES_PROTO_MODBUS 1u
#define PORT_RES_PROTO_MS     2u
#define PORT_RES_PROTO_YDN    5u

typedef struct {
    const char *const *ppszNames;   /* 9 languages */
    u8 u8Protocol;
    const u8 *pu8Bauds;             /* own baud-code list, or null: the default list */
    const u8 *pu8Parities;          /* parity-code list, or null */
    u8 u8BaudCount;
    u8 u8ParityCount;
} PortResProtocol;

#define PORT_RES_MAX_PROTOCOLS 12u
typedef struct {
    const char *const *ppszNames;   /* 9 languages */
    u16 u16PortId;                  /* port device id, 0xCC00 + n */
    u8 u8Flag;
    u8 u8ProtocolCount;             /* the first this many codes are offered, in order */
    u8 au8Protocols[PORT_RES_MAX_PROTOCOLS];
} PortResPort;

typedef struct {
    const PortResProtocol *pstProtocols;
    const PortResPort *pstPorts;
    const u8 *pu8DefaultBauds;
    u8 u8ProtocolCount;
    u8 u8PortCount;
    u8 u8DefaultBaudCount;
} PortResTable;

/* The port-resource view the LCD's port menus read. Every look-up but
 * GetBaudText, GetProtocolFlag and GetAddressRange gives 0 or null without a
 * table; ports and protocols are matched in table order, the first wins. */
class CIvraPortResCfg {
public:
    /* Keeps the product's table (null forgets it). */
    virtual void SetPortResTable(const PortResTable *pstTable) = 0;
    virtual u8 GetPortCount() const = 0;
    virtual const PortResPort *FindPort(u16 u16PortId) const = 0;
    /* The port's name in a language (0..8); null for a port not in the table. */
    virtual const char *GetPortName(u16 u16PortId, u8 u8Language) const = 0;
    /* The row's flag; 0 for a port not in the table. */
    virtual u8 GetPortFlag(u16 u16PortId) const = 0;
    /* 0 for protocol codes 13 and 15, 1 for every other code. */
    virtual u8 GetProtocolFlag(u8 u8Protocol) const = 0;
    virtual u8 GetDefaultBaudCount() const = 0;
    virtual const u8 *GetDefaultBaudList() const = 0;
    /* "9600" (1), "19200" (2), "1200" (3), "2400" (4), "4800" (5), "14400" (6),
     * "115200" (7); a single blank for any other code. */
    virtual const char *GetBaudText(u8 u8Baud) const = 0;
    /* The protocols a port offers and their number; 0 and null for a port not in the table. */
    virtual u8 GetPortProtocolCount(u16 u16PortId) const = 0;
    virtual const u8 *GetPortProtocols(u16 u16PortId) const = 0;
    /* The protocol's name in a language; null for a protocol not in the table. */
    virtual const char *GetProtocolName(u8 u8Protocol, u8 u8Language) const = 0;
    /* 0 with the protocol's address range (Modbus 0..247, master/slave 0..31,
     * YDN 1..254); 1 with maximum 0xFFFF and minimum 0 for another code. */
    virtual u16 GetAddressRange(u8 u8Protocol, u16 *pu16Max, u16 *pu16Min) const = 0;
    /* The protocol's own baud-code list when both its list and its count are
     * set, else the default list; 0 and null for a protocol not in the table. */
    virtual u8 GetBaudCount(u8 u8Protocol) const = 0;
    virtual const u8 *GetBaudList(u8 u8Protocol) const = 0;
    /* The protocol's parity-code list; 0 and null for a protocol not in the table. */
    virtual u8 GetParityCount(u8 u8Protocol) const = 0;
    virtual const u8 *GetParityList(u8 u8Protocol) const = 0;

protected:
    ~CIvraPortResCfg() = default;   /* never deleted through the interface */
};

/* The single instance; it lives until the process ends. */
class CPortResCfg : public CIvraPortResCfg {
public:
    static CPortResCfg *GetInstance();
    void SetPortResTable(const PortResTable *pstTable) override;
    u8 GetPortCount() const override;
    const PortResPort *FindPort(u16 u16PortId) const override;
    const char *GetPortName(u16 u16PortId, u8 u8Language) const override;
    u8 GetPortFlag(u16 u16PortId) const override;
    u8 GetProtocolFlag(u8 u8Protocol) const override;
    u8 GetDefaultBaudCount() const override;
    const u8 *GetDefaultBaudList() const override;
    const char *GetBaudText(u8 u8Baud) const override;
    u8 GetPortProtocolCount(u16 u16PortId) const override;
    const u8 *GetPortProtocols(u16 u16PortId) const override;
    const char *GetProtocolName(u8 u8Protocol, u8 u8Language) const override;
    u16 GetAddressRange(u8 u8Protocol, u16 *pu16Max, u16 *pu16Min) const override;
    u8 GetBaudCount(u8 u8Protocol) const override;
    const u8 *GetBaudList(u8 u8Protocol) const override;
    u8 GetParityCount(u8 u8Protocol) const override;
    const u8 *GetParityList(u8 u8Protocol) const override;

private:
    const PortResProtocol *FindProtocol(u8 u8Protocol) const;
    const PortResTable *m_pstTable = nullptr;
};

CIvraPortResCfg *IvraGetPortResCfgInstance(void);

#endif
