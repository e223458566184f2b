/*
 * Message types exchanged between the modules of sitectl, by area. The high
 * byte names the area; a type's meaning is fixed per receiving module (0x0E01,
 * 0x0E02 and 0x0E08 mean one thing to the command executor and another to
 * the logic plug-in). An answer carries its request's type and sequence; the
 * one exception is the health query 0x0A04, answered with 0x0A05.
 */
#ifndef IVRA_MSG_TYPES_H
#define IVRA_MSG_TYPES_H


/* area 0x01: 1, equipment manager */
#define IVRA_MSG_EQ_GET_TYPE_LIST          0x0101u
#define IVRA_MSG_EQ_GET_EQUIP_LIST         0x0102u
#define IVRA_MSG_EQ_GET_TYPE_EQUIPS        0x0103u
#define IVRA_MSG_EQ_DEVICE_NOTIFY          0x0104u
#define IVRA_MSG_EQ_RESTORE_DEFAULT        0x0105u
#define IVRA_MSG_EQ_GET_RELATIONS          0x0106u
#define IVRA_MSG_EQ_REG_EQUIP_CHANGE       0x0107u
/* Module 1 posts this unasked, so it arrives in the receiver's one queue among requests and
   answers. The handler has to recognise it by type, since it answers no request whose sequence
   could be matched. */
#define IVRA_MSG_EQ_EQUIP_CHANGE           0x0108u  /* report */
#define IVRA_MSG_EQ_GET_SIG_VALUES         0x0109u
#define IVRA_MSG_EQ_EVAL_EXPR              0x010Au
/* A registration is not always followed by its report. 0x0107 and 0x0163 have theirs one number
   higher, but 0x010B + 1 is 0x010C, which is another registration, so a report's type cannot be
   computed from the request's. */
#define IVRA_MSG_EQ_REG_TYPE_SIG           0x010Bu
#define IVRA_MSG_EQ_REG_EQUIP_STATE        0x010Cu
#define IVRA_MSG_EQ_GET_EQUIP_INFO         0x010Du
#define IVRA_MSG_EQ_REG_SHIELD             0x010Eu
#define IVRA_MSG_EQ_REG_EQUIP_INFO         0x0111u
#define IVRA_MSG_EQ_CFG_EXPORT             0x0131u
#define IVRA_MSG_EQ_CFG_IMPORT             0x0132u
#define IVRA_MSG_EQ_SET_ALARM_PARAM        0x0141u
#define IVRA_MSG_EQ_SET_ALARM_ENABLE       0x0142u
#define IVRA_MSG_EQ_GET_ALARM_PARAM        0x0143u
#define IVRA_MSG_EQ_GET_ALARM_ENABLE       0x0144u
/* The distance from setter to getter changes here. For parameter and enable it is 2 (0x0141 to
   0x0143, 0x0142 to 0x0144), for attribute and relation it is 1 (0x0145 to 0x0146, 0x0147 to
   0x0148). Name both types in code instead of adding an offset. */
#define IVRA_MSG_EQ_SET_ALARM_ATTR         0x0145u
#define IVRA_MSG_EQ_GET_ALARM_ATTR         0x0146u
#define IVRA_MSG_EQ_SET_ALARM_RELATION     0x0147u
#define IVRA_MSG_EQ_GET_ALARM_RELATION     0x0148u
#define IVRA_MSG_EQ_PLUGIN_CREATE_FILE     0x0151u
#define IVRA_MSG_EQ_PLUGIN_DELETE_FILE     0x0152u
#define IVRA_MSG_EQ_PLUGIN_WRITE_FILE      0x0153u
#define IVRA_MSG_EQ_PLUGIN_READ_FILE       0x0154u
#define IVRA_MSG_EQ_PLUGIN_MOVE_FILE       0x0155u
#define IVRA_MSG_EQ_IO_GET_RESOURCES       0x0161u
#define IVRA_MSG_EQ_IO_GET_STATE           0x0162u
#define IVRA_MSG_EQ_IO_REG_STATUS          0x0163u
#define IVRA_MSG_EQ_IO_STATUS              0x0164u  /* report */
#define IVRA_MSG_EQ_IO_SET_STATE           0x0165u
#define IVRA_MSG_EQ_IO_APPLY               0x0166u

/* area 0x02: 1, equipment manager */
#define IVRA_MSG_EQ_QUERY_SIG              0x0201u
/* This goes to module 1 although its high byte is 2, and module 2 is the alarm manager, whose area
   is 0x03. The area byte is therefore no module id, and the sender must give IVRA_MsgPost the
   destination itself. */
#define IVRA_MSG_EQ_SET_SIG                0x0202u
#define IVRA_MSG_EQ_EQUIP_INFO_CHANGE      0x0207u  /* report */
#define IVRA_MSG_EQ_REG_EQUIP_SIG          0x0209u
#define IVRA_MSG_EQ_SIG_REPORT             0x020Au  /* report */

/* area 0x03: 2, alarm manager */
#define IVRA_MSG_ALM_GET_COUNTS            0x0301u
#define IVRA_MSG_ALM_GET_ACTIVE            0x0302u
#define IVRA_MSG_ALM_QUERY                 0x0303u
#define IVRA_MSG_ALM_ACKNOWLEDGE           0x0305u
#define IVRA_MSG_ALM_FORCE_FINISH          0x0306u
#define IVRA_MSG_ALM_REG_REPORT            0x0307u
/* Once a post returns 0 the block belongs to that receiver, which frees it. Reporting to several
   modules thus takes one IVRA_MsgAlloc per receiver; posting one block twice would have two tasks
   free the same memory, and the second post would also overwrite u16DstModule. */
#define IVRA_MSG_ALM_REPORT                0x0308u  /* report */
#define IVRA_MSG_ALM_INJECT                0x030Au
#define IVRA_MSG_ALM_CLEAR                 0x030Bu
#define IVRA_MSG_ALM_COUNT_CLEARABLE       0x030Cu
#define IVRA_MSG_ALM_DELETE_HISTORY        0x030Du
#define IVRA_MSG_ALM_SET_MASK              0x030Eu
#define IVRA_MSG_ALM_EVENT                 0x030Fu  /* report */
#define IVRA_MSG_ALM_GET_COUNTS_EX         0x0311u
#define IVRA_MSG_ALM_ADD_HISTORY           0x0312u
#define IVRA_MSG_ALM_QUERY2                0x0313u

/* area 0x04: 3, performance manager; 0x040C goes to module 2 */
#define IVRA_MSG_PERF_GET                  0x0401u
#define IVRA_MSG_PERF_QUERY_RANGE          0x0402u
#define IVRA_MSG_PERF_GET_RECENT           0x0403u
#define IVRA_MSG_PERF_SUBSCRIBE            0x0404u
#define IVRA_MSG_PERF_REPORT               0x0405u  /* report */
#define IVRA_MSG_PERF_RESET_VALUES         0x0406u
#define IVRA_MSG_PERF_DELETE_FILES         0x0407u
#define IVRA_MSG_PERF_REPORT_LIST          0x0408u  /* report */
#define IVRA_MSG_PERF_REPORT_LIST2         0x0409u  /* report */
#define IVRA_MSG_PERF_GET_RECORDS          0x040Au
/* The length field is a u16, so one answer holds at most 65535 payload bytes, a block of 65547
   with the header. A longer history does not fit into a single message. */
#define IVRA_MSG_PERF_GET_HISTORY          0x040Bu
/* The only type of area 0x04 that is not for module 3. IVRA_MsgPost does not compare type and
   destination, so a post to module 3 by habit would still be queued, and module 2 would not see
   it. */
#define IVRA_MSG_ALM_RESET_FULL            0x040Cu

/* area 0x05: 4, user manager */
#define IVRA_MSG_USR_GET_LIST              0x0501u
#define IVRA_MSG_USR_LOGIN                 0x0502u
#define IVRA_MSG_USR_ADD                   0x0503u
#define IVRA_MSG_USR_DELETE                0x0504u
#define IVRA_MSG_USR_MODIFY                0x0505u
#define IVRA_MSG_USR_LOGOUT                0x0506u
#define IVRA_MSG_USR_OPER_LOG              0x0507u
#define IVRA_MSG_USR_REBOOT_LOG            0x0509u
#define IVRA_MSG_USR_GET_LOG               0x050Au
#define IVRA_MSG_USR_CLEAR_LOG             0x050Bu
#define IVRA_MSG_USR_LOGIN_HASHED          0x050Cu
#define IVRA_MSG_USR_MODIFY_HASHED         0x050Du
#define IVRA_MSG_USR_SET_PSW_LEVEL         0x050Eu
#define IVRA_MSG_USR_SET_PSW_LEVEL_HASHED  0x050Fu
#define IVRA_MSG_USR_KICKED_OUT            0x0510u  /* report */
/* The hashed variants keep no fixed distance from the plain ones: login 0x0502 to 0x050C, modify
   0x0505 to 0x050D, add 0x0503 to 0x0511. */
#define IVRA_MSG_USR_ADD_HASHED            0x0511u
#define IVRA_MSG_USR_RESET_NMS_USER        0x0514u
#define IVRA_MSG_USR_RESET_FACTORY         0x0515u
#define IVRA_MSG_USR_SET_SESSION_HOLD      0x0516u
#define IVRA_MSG_USR_LOGIN_EX              0x0517u
#define IVRA_MSG_USR_SET_PSW_LEVEL_EX      0x0518u
#define IVRA_MSG_USR_GET_PSW_FORM          0x0519u

/* area 0x06: 8, port manager, or a port task (modules 10-19, 45, 47) */
#define IVRA_MSG_PORT_REG                  0x0601u
#define IVRA_MSG_PORT_UNREG                0x0602u
#define IVRA_MSG_PORT_SEND                 0x0603u
#define IVRA_MSG_PORT_CAN_SEND             0x0604u
/* Several port modules can send this same type, so the type alone does not tell the receiver which
   port task it came from. */
#define IVRA_MSG_PORT_RECV                 0x0605u  /* from a port task to the registered module */
#define IVRA_MSG_PORT_606                  0x0606u
#define IVRA_MSG_PORT_CAN_RAW              0x0607u
#define IVRA_MSG_PORT_MB_QUERY             0x0608u
#define IVRA_MSG_PORT_MB_WRITE             0x0609u
#define IVRA_MSG_PORT_60A                  0x060Au
#define IVRA_MSG_PORT_60B                  0x060Bu
/* The numbers have gaps: 0x060B is followed by 0x0610, and 0x0611 by 0x0614. A range check does
   not prove a type valid, since 0x0612 would pass it without being defined. */
#define IVRA_MSG_PORT_BT_610               0x0610u
#define IVRA_MSG_PORT_BT_611               0x0611u
#define IVRA_MSG_PORT_ENABLE               0x0614u
#define IVRA_MSG_PORT_GET_INFO             0x0617u
#define IVRA_MSG_PORT_SET_COM_MODE         0x0618u
#define IVRA_MSG_PORT_SET_PROTOCOL         0x0619u
#define IVRA_MSG_PORT_SET_LINK             0x061Au
#define IVRA_MSG_PORT_RESTORE_DEFAULT      0x061Du
#define IVRA_MSG_PORT_UART_CTL             0x061Eu
#define IVRA_MSG_PORT_BOOT                 0x061Fu
#define IVRA_MSG_PORT_TLS_CFG              0x0620u

/* area 0x07, 0x08: 5, maintenance manager */
#define IVRA_MSG_UPD_701                   0x0701u
#define IVRA_MSG_UPD_USB_START             0x0702u
#define IVRA_MSG_UPD_USB_TASK              0x0703u
#define IVRA_MSG_UPD_USB_STATE             0x070Bu
#define IVRA_MSG_UPD_WEB_PREPARE           0x070Cu
#define IVRA_MSG_UPD_WEB_START             0x070Du
#define IVRA_MSG_UPD_WEB_PROGRESS          0x070Eu
#define IVRA_MSG_UPD_WEB_FINISH            0x0710u
#define IVRA_MSG_UPD_WEB_DELETE            0x0711u
#define IVRA_MSG_UPD_BIN_PATH              0x0714u
#define IVRA_MSG_UPD_BIN_DOWNLOAD          0x0715u
/* USB, web and this path each have a start type of their own (0x0702, 0x070D, 0x0716), but all
   three are drained from the queue of module 5 by its one owning task. */
#define IVRA_MSG_UPD_BIN_START             0x0716u
#define IVRA_MSG_UPD_BIN_STATE             0x0717u
#define IVRA_MSG_UPD_BIN_STOP              0x0719u
#define IVRA_MSG_UPD_MANU_REVS_QUERY       0x071Au
#define IVRA_MSG_UPD_REVERT                0x071Bu
#define IVRA_MSG_UPD_GET_STATE             0x071Cu
#define IVRA_MSG_UPD_MAINTAIN_REQ          0x0722u
#define IVRA_MSG_UPD_724                   0x0724u
/* A handler in module 5 that branches on the high byte needs both 0x07 and 0x08. Area 0x08 is not
   module 8, the port manager, which uses area 0x06. */
#define IVRA_MSG_UPD_EQUIP_801             0x0801u
#define IVRA_MSG_UPD_EQUIP_802             0x0802u
#define IVRA_MSG_UPD_EQUIP_804             0x0804u

/* area 0x09: 20, LCD user interface */
#define IVRA_MSG_DEBUG_KEY_MODE            0x0901u
/* The prefix does not name the receiver here: the type goes to IVRA_MODULE_LUI, module 20. */
#define IVRA_MSG_DEBUG_KEY                 0x0902u

/* area 0x0A: 6, fault manager */
#define IVRA_MSG_FAULT_ONECLICK_EXPORT     0x0A01u
#define IVRA_MSG_FAULT_ONEPATH             0x0A02u
#define IVRA_MSG_FAULT_HEALTH_QUERY        0x0A04u
/* Code that pairs an answer with its request by equal type needs a case of its own for this one:
   0x0A04 goes out and 0x0A05 comes back. */
#define IVRA_MSG_FAULT_HEALTH_ANSWER       0x0A05u  /* answer */
#define IVRA_MSG_FAULT_GET_STAT            0x0A06u
#define IVRA_MSG_FAULT_EXPORT              0x0A07u
#define IVRA_MSG_FAULT_QUERY               0x0A08u

/* area 0x0B: 7, time manager */
#define IVRA_MSG_TIME_SET_VALUE            0x0B01u
#define IVRA_MSG_TIME_B02                  0x0B02u
#define IVRA_MSG_TIME_CHANGED              0x0B03u  /* report */
/* Addressed to the time manager, module 7, like the rest of the area, and not to IVRA_MODULE_NTP,
   module 26. */
#define IVRA_MSG_TIME_SET_NTP              0x0B04u
#define IVRA_MSG_TIME_GET_NTP              0x0B05u
#define IVRA_MSG_TIME_SET                  0x0B06u
#define IVRA_MSG_TIME_B07                  0x0B07u
#define IVRA_MSG_TIME_B08                  0x0B08u
#define IVRA_MSG_TIME_B09                  0x0B09u
#define IVRA_MSG_TIME_GET_CFG              0x0B0Au
#define IVRA_MSG_TIME_SET_RECORD           0x0B0Bu

/* area 0x0C: 27, SNMP agent */
#define IVRA_MSG_SNMP_GET_CFG              0x0C01u
#define IVRA_MSG_SNMP_SET_CFG              0x0C02u
#define IVRA_MSG_SNMP_GET_TRAPS            0x0C03u
#define IVRA_MSG_SNMP_SET_TRAPS            0x0C04u

/* area 0x0E: 41, command executor, or 32, logic plug-in */
/* to module 41 */
#define IVRA_MSG_CMD_EXEC                  0x0E01u
/* Same value as IVRA_MSG_PLC_ADD, so the destination decides the meaning: module 41 takes 0x0E02
   as a query, module 32 as an addition. One switch with both names as cases would not compile,
   because the case values are equal. */
#define IVRA_MSG_CMD_QUERY                 0x0E02u
/* to module 32 */
#define IVRA_MSG_PLC_LIST                  0x0E01u
#define IVRA_MSG_PLC_ADD                   0x0E02u
#define IVRA_MSG_PLC_MODIFY                0x0E03u
#define IVRA_MSG_PLC_DELETE                0x0E04u
#define IVRA_MSG_PLC_E05                   0x0E05u
#define IVRA_MSG_PLC_FUNC_ENABLE           0x0E06u
#define IVRA_MSG_PLC_IMPORT                0x0E07u
/* Shares 0x0E08 with IVRA_MSG_FILE_AGENT_REQ, so a log or trace that shows only the type cannot
   tell the two apart; it needs the destination as well. */
#define IVRA_MSG_PLC_EXPORT                0x0E08u
#define IVRA_MSG_PLC_GET_ONE               0x0E09u
/* from module 28 to the module that owns a file kind */
#define IVRA_MSG_FILE_AGENT_REQ            0x0E08u
/* from module 28 to a requester */
#define IVRA_MSG_CERT_ANSWER               0x0E0Au

/* area 0xF0, 0xFF: 21, web bridge, sent by module 0 */
#define IVRA_MSG_WEB_NOTIFY_VALUE          0xF001u
/* The web server gets this on queue type 0x10101, apart from the answer to its own request. For a
   renamed input the header bytes are 02 F0 (type), A1 0F (sequence 4001) and 52 00 (length 82).
   The payload is a 2-byte field, the 40-byte default name and the 40-byte user name: 2 + 40 + 40 =
   82. */
#define IVRA_MSG_WEB_NOTIFY_RECORD         0xF002u
/* Types from 0x8000 up need an unsigned 16-bit variable. Held in a signed one, 0xFF01 becomes -255
   and no longer equals this constant. */
#define IVRA_MSG_WEB_PLC_ALARM_NAMES       0xFF01u

#endif
