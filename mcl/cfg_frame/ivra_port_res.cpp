/*
 * Serial-port resource configuration: look-ups over the product's table.
 */
#include "ivra_port_res.h"

#include <new>

// Answers questions about serial ports and protocols by scanning a table that is pointed to, not
// copied, so the table must stay valid as long as it is set. Port queries go through FindPort and
// protocol queries through FindProtocol; both turn a missing table into null, which their callers
// pass on as 0 or null. Address ranges, baud texts and the protocol flag are fixed in code and
// need no table. Baud counts and lists fall back to the table's defaults for a known protocol
// without its own.
CPortResCfg *CPortResCfg::GetInstance()
{
    static CPortResCfg *s_pInstance = new (std::nothrow) CPortResCfg;
    return s_pInstance;
}

CIvraPortResCfg *IvraGetPortResCfgInstance(void) { return CPortResCfg::GetInstance(); }

void CPortResCfg::SetPortResTable(const PortResTable *pstTable) { m_pstTable = pstTable; }

u8 CPortResCfg::GetPortCount() const { return (m_pstTable != nullptr) ? m_pstTable->u8PortCount : 0; }

const PortResPort *CPortResCfg::FindPort(u16 u16PortId) const
{
    // A table may come without a port list; the loop below would then read through null as soon as
    // the count is not 0.
    if (m_pstTable == nullptr || m_pstTable->pstPorts == nullptr) {
        return nullptr;
    }
    for (u8 i = 0; i < m_pstTable->u8PortCount; ++i) {
        if (m_pstTable->pstPorts[i].u16PortId == u16PortId) {
            // The result points into the table itself, so it is valid only as long as that table
            // is.
            return &m_pstTable->pstPorts[i];
        }
    }
    return nullptr;
}

const PortResProtocol *CPortResCfg::FindProtocol(u8 u8Protocol) const
{
    if (m_pstTable == nullptr || m_pstTable->pstProtocols == nullptr) {
        return nullptr;
    }
    for (u8 i = 0; i < m_pstTable->u8ProtocolCount; ++i) {
        if (m_pstTable->pstProtocols[i].u8Protocol == u8Protocol) {
            return &m_pstTable->pstProtocols[i];
        }
    }
    return nullptr;
}

const char *CPortResCfg::GetPortName(u16 u16PortId, u8 u8Language) const
{
    const PortResPort *pstPort = FindPort(u16PortId);
    // The name list has nine entries, so 8 is the last index read and 9 already gives null.
    return (pstPort != nullptr && pstPort->ppszNames != nullptr && u8Language < 9) ? pstPort->ppszNames[u8Language]
                                                                                   : nullptr;
}

u8 CPortResCfg::GetPortFlag(u16 u16PortId) const
{
    const PortResPort *pstPort = FindPort(u16PortId);
    return (pstPort != nullptr) ? pstPort->u8Flag : 0;
}

u8 CPortResCfg::GetProtocolFlag(u8 u8Protocol) const { return (u8Protocol == 13 || u8Protocol == 15) ? 0 : 1; }

u8 CPortResCfg::GetDefaultBaudCount() const { return (m_pstTable != nullptr) ? m_pstTable->u8DefaultBaudCount : 0; }

const u8 *CPortResCfg::GetDefaultBaudList() const
{
    return (m_pstTable != nullptr) ? m_pstTable->pu8DefaultBauds : nullptr;
}

const char *CPortResCfg::GetBaudText(u8 u8Baud) const
{
    static const char *const kTexts[] = {"9600", "19200", "1200", "2400", "4800", "14400", "115200"};
    // Codes start at 1: code 7 reads kTexts[6], "115200", while 0 and 8 give the blank. The result
    // is never null.
    return (u8Baud >= 1 && u8Baud <= sizeof(kTexts) / sizeof(kTexts[0])) ? kTexts[u8Baud - 1] : " ";
}

u8 CPortResCfg::GetPortProtocolCount(u16 u16PortId) const
{
    const PortResPort *pstPort = FindPort(u16PortId);
    if (pstPort == nullptr) {
        return 0;
    }
    // The cap keeps a caller that walks GetPortProtocols with this count inside au8Protocols: a
    // row that claims 15 gives 12.
    return (pstPort->u8ProtocolCount <= PORT_RES_MAX_PROTOCOLS) ? pstPort->u8ProtocolCount : PORT_RES_MAX_PROTOCOLS;
}

const u8 *CPortResCfg::GetPortProtocols(u16 u16PortId) const
{
    const PortResPort *pstPort = FindPort(u16PortId);
    // The array is part of the row, so a known port gives a non-null pointer even when its count
    // is 0.
    return (pstPort != nullptr) ? pstPort->au8Protocols : nullptr;
}

const char *CPortResCfg::GetProtocolName(u8 u8Protocol, u8 u8Language) const
{
    const PortResProtocol *pstProto = FindProtocol(u8Protocol);
    return (pstProto != nullptr && pstProto->ppszNames != nullptr && u8Language < 9) ? pstProto->ppszNames[u8Language]
                                                                                      : nullptr;
}

u16 CPortResCfg::GetAddressRange(u8 u8Protocol, u16 *pu16Max, u16 *pu16Min) const
{
    // These values stay for an unknown code; a known one overrides only what differs, so Modbus
    // and MS keep the minimum 0.
    u16 u16Max = 0xFFFF;
    u16 u16Min = 0;
    u16 u16Ret = 0;
    switch (u8Protocol) {
    case PORT_RES_PROTO_MODBUS:
        u16Max = 247;
        break;
    case PORT_RES_PROTO_MS:
        u16Max = 31;
        break;
    case PORT_RES_PROTO_YDN:
        u16Max = 254;
        u16Min = 1;
        break;
    default:
        u16Ret = 1;
        break;
    }
    // Either output may be null if the caller needs just one bound. Both are written for unknown
    // codes too.
    if (pu16Max != nullptr) {
        *pu16Max = u16Max;
    }
    if (pu16Min != nullptr) {
        *pu16Min = u16Min;
    }
    return u16Ret;
}

u8 CPortResCfg::GetBaudCount(u8 u8Protocol) const
{
    const PortResProtocol *pstProto = FindProtocol(u8Protocol);
    if (pstProto == nullptr) {
        return 0;
    }
    // A protocol was found, so m_pstTable cannot be null here. The condition must stay the same as
    // in GetBaudList, or the count of one list would be paired with the other list.
    return (pstProto->pu8Bauds != nullptr && pstProto->u8BaudCount != 0) ? pstProto->u8BaudCount
                                                                          : m_pstTable->u8DefaultBaudCount;
}

const u8 *CPortResCfg::GetBaudList(u8 u8Protocol) const
{
    const PortResProtocol *pstProto = FindProtocol(u8Protocol);
    if (pstProto == nullptr) {
        return nullptr;
    }
    return (pstProto->pu8Bauds != nullptr && pstProto->u8BaudCount != 0) ? pstProto->pu8Bauds
                                                                          : m_pstTable->pu8DefaultBauds;
}

u8 CPortResCfg::GetParityCount(u8 u8Protocol) const
{
    const PortResProtocol *pstProto = FindProtocol(u8Protocol);
    return (pstProto != nullptr) ? pstProto->u8ParityCount : 0;
}

const u8 *CPortResCfg::GetParityList(u8 u8Protocol) const
{
    const PortResProtocol *pstProto = FindProtocol(u8Protocol);
    // Parity has no default list, unlike the baud rates, so a known protocol may still give null.
    return (pstProto != nullptr) ? pstProto->pu8Parities : nullptr;
}
