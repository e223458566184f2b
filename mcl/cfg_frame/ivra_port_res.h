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

/* Every look-up but GetBaudText, GetProtocolFlag and GetAddressRange gives 0
 * or null without a table; ports and protocols are matched in table order. */
class CPortResCfg {
public:
    static CPortResCfg *GetInstance();
    /* Keeps the product's table (null forgets it). */
    void SetPortResTable(const PortResTable *pstTable) { m_pstTable = pstTable; }
    const PortResTable *GetPortResTable() const { return m_pstTable; }
    u8 GetPortCount() const;
    const PortResPort *FindPort(u16 u16PortId) const;
    /* The port's name in a language (0..8); null for a port not in the table. */
    const char *GetPortName(u16 u16PortId, u8 u8Language) const;
    u8 GetPortFlag(u16 u16PortId) const;
    /* 0 for protocol codes 13 and 15, 1 for every other code. */
    u8 GetProtocolFlag(u8 u8Protocol) const;
    u8 GetDefaultBaudCount() const;
    const u8 *GetDefaultBaudList() const;
    /* "9600" (1), "19200" (2), "1200" (3), "2400" (4), "4800" (5), "14400" (6),
     * "115200" (7); a single blank for any other code. */
    static const char *GetBaudText(u8 u8Baud);
    /* The protocols a port offers and their number; null and 0 for a port not in the table. */
    u8 GetPortProtocolCount(u16 u16PortId) const;
    const u8 *GetPortProtocols(u16 u16PortId) const;
    /* The protocol's name in a language; null for a protocol not in the table. */
    const char *GetProtocolName(u8 u8Protocol, u8 u8Language) const;
    /* 0 with the protocol's address range (Modbus 0..247, master/slave 0..31,
     * YDN 1..254); 1 with maximum 0xFFFF and minimum 0 for another code. */
    static u16 GetAddressRange(u8 u8Protocol, u16 *pu16Max, u16 *pu16Min);
    /* The protocol's own baud-code list when it has one, else the default
     * list; 0 and null for a protocol not in the table. */
    u8 GetBaudCount(u8 u8Protocol) const;
    const u8 *GetBaudList(u8 u8Protocol) const;
    /* The protocol's parity-code list; 0 and null for a protocol not in the table. */
    u8 GetParityCount(u8 u8Protocol) const;
    const u8 *GetParityList(u8 u8Protocol) const;

private:
    const PortResProtocol *FindProtocol(u8 u8Protocol) const;
    const PortResTable *m_pstTable = nullptr;
};

CPortResCfg *IvraGetPortResCfgInstance(void);

#endif
