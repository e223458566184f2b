/*
 * The agent's side of net-snmp: the board paths it uses, its log, the UDP
 * transport through the network seam, the text configuration and the
 * SNMPv3 users made from the settings record, the start and the poll step.
 *
 * net-snmp reads only board paths: its configuration from
 * /usr/local/share/snmp, its store from /var/net-snmp (SNMPCONFPATH and
 * SNMP_PERSISTENT_DIR mapped beneath the board root), no MIB files; never
 * /etc/snmp or a home folder. It logs to the unit's log.
 *
 * What goes into its configuration is the settings' own: communities and
 * user names are single plain words (a text that is not is left out with a
 * log line), read-write access reaches only the unit's own subtree
 * 1.3.6.1.4.1.E.6 (reads reach everything), and no pass phrase is written
 * to a file: SNMPv3 users are made in memory (never stored) and SNMPv3 trap
 * sessions are handed to net-snmp's reader in memory before each read.
 */
#ifndef SNMP_NETSNMP_H
#define SNMP_NETSNMP_H

#include "qta_types.h"
#include "snmp_settings.h"

#define SNMP_NETSNMP_CONF_DIR    "/usr/local/share/snmp"
#define SNMP_NETSNMP_CONF_PATH   "/usr/local/share/snmp/snmpd.conf"
#define SNMP_NETSNMP_LIB_CONF_PATH "/usr/local/share/snmp/snmp.conf"
#define SNMP_NETSNMP_STORE_DIR   "/var/net-snmp"
#define SNMP_NETSNMP_MIB_DIR     "/usr/local/share/snmp/mibs"
#define SNMP_CONF_TEXT_MAX       8192u
#define SNMP_TRAPSESS_MAX        512u

/* The text configuration of a record: the access lines by version, the
 * trap lines, "authtrapenable 2" and the agent address; the SNMPv3 trap
 * sessions into apszSessions (u32 lines of SNMP_TRAPSESS_MAX, count out),
 * not into the text. The engine id in hexadecimal for those sessions.
 * Returns the text's length. */
u32 SnmpFormatNetSnmpConfig(const SnmpSettings *pstRec, const char *pszEngineHex, char *pszText, u32 u32Size,
                            char (*apszSessions)[SNMP_TRAPSESS_MAX], u32 *pu32Sessions);
/* 1 when the user is written and made: MD5/SHA with DES/AES and a plain name. */
u16 SnmpUserPasses(const SnmpV3User *pstUser);

/* Before anything of net-snmp: board paths, the log, the transport. */
u16 SnmpNetSnmpPrepare();
/* net-snmp's agent start; 0 when it serves. */
u16 SnmpAgentInitServer();
/* The save hook of the settings: the text file, the users, the trap sessions. */
u16 SnmpApplyToNetSnmp(const SnmpSettings *pstRec);
/* One step of net-snmp's loop, never blocking; reloads first when asked. */
void SnmpAgentPollStep(u32 *pu32ConfigChanged);
/* 1 while net-snmp serves a request (its handlers run inside the poll step). */
u32 SnmpServingRequest();
/* The end of the agent in a process that goes on (a test): net-snmp shut down, OpenSSL's providers unloaded. */
void SnmpNetSnmpShutdown();

#endif
