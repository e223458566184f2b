/*
 * Port manager as the start-up sees it: the port tables the product hands
 * over and the start of every port family.
 */
#ifndef IVRA_PORT_H
#define IVRA_PORT_H

#include "qta_types.h"

/* link kinds */
#define IVRA_PORT_LINK_SERIAL   0u
#define IVRA_PORT_LINK_CAN      1u
#define IVRA_PORT_LINK_NET      2u
#define IVRA_PORT_LINK_ADAPTER  3u

/* protocol types */
#define IVRA_PORT_PROTO_MODBUS      1u
#define IVRA_PORT_PROTO_MSP         2u
#define IVRA_PORT_PROTO_CAN_ENERGY  3u
#define IVRA_PORT_PROTO_YDN         5u
#define IVRA_PORT_PROTO_BIN_ADP_MSP 11u
#define IVRA_PORT_PROTO_TCP_BIN     12u
#define IVRA_PORT_PROTO_BIN_ADP_YDN 18u

typedef struct {
    u8 u8LinkKind;
    u8 u8ProtocolType;
    u16 u16DeviceId;
    u16 u16PortModule;
    u16 u16Reserved;
    const void *pLinkPara;
    const void *pProtocolPara;
} PortTableItem;

typedef struct {
    u8 u8ProtocolType;
    u8 u8Selected;
    u8 u8PortModule;
    u8 u8CounterStart;
} PortProtocolOption;

typedef struct {
    u16 u16PortDeviceId;
    u16 u16Mode;
    u16 u16Flag;
    u16 u16OptionCount;
    const PortProtocolOption *pstOptions;
} PortMgrPortCfg;

#define IVRA_PORT_MGR_MAX_PORTS 5u

u16 IVRA_PortParaInit(void);
/* Each starts the port tasks of its protocol's rows and moves the priority cursor. */
u16 IVRA_PortCanInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortModbusInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortYdnInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortMspInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortBinAdpInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortYdnAdpInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortTcpBinInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortMgrInit(const PortMgrPortCfg *pstPorts, u16 u16Count, u8 *pu8Priority);

#endif
