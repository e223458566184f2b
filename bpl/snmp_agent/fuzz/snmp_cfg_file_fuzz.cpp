/*
 * Fuzz target: the SNMP data file. An input is the whole file as the unit
 * would find it in its software bank; it is read with its bounds checks, and
 * when accepted walked into the descriptor tables with the MIB text written
 * to a scratch file. Whatever the bytes, the walk ends and the tables stay
 * within their limits.
 */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "snmp_mib_init.h"
#include "snmp_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static const SnmpProductTexts kTexts = {"ro", "rw", "Key12345", "Org", "Contact"};
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0;
    static FILE *s_pText = nullptr;
    if (!s_bReady || uSize > 0x100000) {
        return 0;
    }
    if (s_pText == nullptr) {
        SnmpSetProductTexts(&kTexts);
        s_pText = tmpfile();
        if (s_pText == nullptr) {
            return 0;
        }
    }
    rewind(s_pText);
    CSnmpAgentMibInit::ClearTables();
    CSnmpAgentMibInit stInit;
    (void)stInit.CreateMibFromBytes(pData, static_cast<u32>(uSize), s_pText);
    if (g_snmpScalarCount > SNMP_MAX_SCALARS || g_snmpTableCount > SNMP_MAX_TABLES ||
        g_snmpTrapCount > SNMP_MAX_TRAPS_DESC) {
        abort();
    }
    for (u16 s = 0; s < g_snmpScalarCount; ++s) {
        if (g_snmpScalarDescs[s].oidLen > SNMP_OID_MAX) {
            abort();
        }
    }
    for (u16 t = 0; t < g_snmpTableCount; ++t) {
        if (g_snmpTableDescs[t].oidLen > SNMP_OID_MAX || g_snmpTableDescs[t].columnCount > SNMP_MAX_COLUMNS) {
            abort();
        }
    }
    for (u16 t = 0; t < g_snmpTrapCount; ++t) {
        if (g_snmpTrapDescs[t].oidLen > SNMP_OID_MAX || g_snmpTrapDescs[t].objectCount > SNMP_MAX_TRAP_OBJECTS) {
            abort();
        }
    }
    return 0;
}
