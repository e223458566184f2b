/*
 * Message-module ids of sitectl. The same numbers name the log's modules.
 * Registration and queue depth belong to each owner.
 */
#ifndef IVRA_MODULES_H
#define IVRA_MODULES_H

#define IVRA_MSG_MODULE_MAX 64u   /* modules are 0..63 */

#define IVRA_MODULE_SYSTEM              0u   /* start-up, product configuration, shared helpers */
#define IVRA_MODULE_EQUIP_MANAGER       1u   /* also the source id of every device model */
#define IVRA_MODULE_ALARM               2u
#define IVRA_MODULE_PERFORMANCE         3u
#define IVRA_MODULE_USER                4u
#define IVRA_MODULE_SYS_MAINTAIN        5u
#define IVRA_MODULE_FAULT               6u
#define IVRA_MODULE_TIME                7u
#define IVRA_MODULE_PORT_MANAGER        8u
#define IVRA_MODULE_PORT_MSP1           10u
#define IVRA_MODULE_PORT_TCP_BIN        11u
#define IVRA_MODULE_PORT_CAN            12u
#define IVRA_MODULE_PORT_MSP2           14u
#define IVRA_MODULE_PORT_YDN1           15u
#define IVRA_MODULE_PORT_BIN_ADP_MSP    16u
#define IVRA_MODULE_PORT_MSP5           18u
#define IVRA_MODULE_PORT_MODBUS5        19u
#define IVRA_MODULE_LUI                 20u
#define IVRA_MODULE_WEB                 21u
#define IVRA_MODULE_ENERGY_MANAGE       22u
#define IVRA_MODULE_PRODUCT_PUBLIC      23u  /* sender only */
#define IVRA_MODULE_MS_PLUGIN           24u
#define IVRA_MODULE_ATE                 25u
#define IVRA_MODULE_NTP                 26u
#define IVRA_MODULE_SNMP                27u
#define IVRA_MODULE_BIN                 28u
#define IVRA_MODULE_PSU_DORMANT         29u
#define IVRA_MODULE_TEMP_CTL            30u
#define IVRA_MODULE_YDN                 31u
#define IVRA_MODULE_PLC                 32u
#define IVRA_MODULE_CMD_EXECUTE         41u
#define IVRA_MODULE_PORT_MODBUS1        45u
#define IVRA_MODULE_PORT_BIN_ADP_YDN    47u
#define IVRA_MODULE_NMODBUS             54u
#define IVRA_MODULE_ANONYMOUS           63u  /* source of notices whose answers nobody wants; never registered */

#endif
