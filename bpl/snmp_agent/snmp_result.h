/* Result codes of the SNMP agent's own operations (its net-snmp handlers
 * answer SNMP error statuses instead). */
#ifndef SNMP_RESULT_H
#define SNMP_RESULT_H

#define IVRA_ERR_SNMP_NO_FILE          0x6C01u   /* the settings file cannot be opened */
#define IVRA_ERR_SNMP_BAD_FILE         0x6C02u   /* the settings file is malformed */
#define IVRA_ERR_SNMP_CREATE           0x6C03u   /* a file cannot be created */
#define IVRA_ERR_SNMP_DATA_FILE        0x6C04u   /* the data file cannot be read or its end mark is bad */
#define IVRA_ERR_SNMP_NO_HEADER        0x6C05u
#define IVRA_ERR_SNMP_NO_TABLE         0x6C06u   /* no table "snmp_cfg" */
#define IVRA_ERR_SNMP_LINK             0x6C07u   /* an empty child list or a failed link */
#define IVRA_ERR_SNMP_CLOSE            0x6C08u
#define IVRA_ERR_SNMP_NO_RECORDS       0x6C09u
#define IVRA_ERR_SNMP_NULL             0x6C0Au   /* a null argument, or the walk lost its node */
#define IVRA_ERR_SNMP_NO_OBJECT        0x6C0Bu   /* a notification object found nowhere */
#define IVRA_ERR_SNMP_NESTED_TABLE     0x6C0Cu
#define IVRA_ERR_SNMP_NESTED_NOTIFY    0x6C0Du
#define IVRA_ERR_SNMP_LIMIT            0x6C0Eu   /* a capacity of the descriptor tables exceeded */
#define IVRA_ERR_SNMP_NO_MEMORY        0x6C0Fu
#define IVRA_ERR_SNMP_WRITE            0x6C10u   /* a short write of the settings file */
#define IVRA_ERR_SNMP_NO_NOTIFY        0x6C12u   /* no notification for an alarm */
#define IVRA_ERR_SNMP_NO_COUNT         0x6C13u   /* no record count of "snmp_cfg" */
#define IVRA_ERR_SNMP_RANGE            0x6C15u   /* a number above 0xFFFF */
#define IVRA_ERR_SNMP_BINDING          0x6C16u   /* a binding list of fewer than three items */
#define IVRA_ERR_SNMP_NO_LOG_DIR       0x6C17u   /* IVRA_LOG_DIR not set */
#define IVRA_ERR_SNMP_NO_ROOT_DIR      0x6C18u   /* IVRA_ROOT_DIR not set */

#endif
