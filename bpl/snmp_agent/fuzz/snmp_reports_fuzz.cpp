/*
 * Fuzz target: the reports the SNMP agent takes unasked, through its
 * dispatch as its task takes them: signal reports (0x20A, unsolicited and
 * not), alarm reports (0x308), equipment changes (0x108) and the start's
 * equipment list (0x107), over the test MIB's tables (registered with
 * net-snmp's agent library, no port opened) and notifications. An input is
 * a run of {u8 kind; u8 length; payload}; after it the pending traps are
 * sent (to no target) and the active-alarm tables rebuilt (no answer).
 * Afterwards no table holds more rows than a count may give, the pending
 * list is empty and the sent list holds at most 100.
 */
#include <stdlib.h>
#include <string.h>

#include <string>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>

#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_snmp_agent.h"
#include "msg_manager.h"
#include "snmp_handlers.h"
#include "tests/snmp_script.h"
#include "tests/snmp_test_mib.h"
#include "tests/snmp_test_model.h"
#include "snmp_trap.h"

namespace {

const u16 kTypes[] = {IVRA_MSG_EQ_SIG_REPORT, IVRA_MSG_EQ_SIG_REPORT, IVRA_MSG_ALM_REPORT, IVRA_MSG_EQ_EQUIP_CHANGE,
                      IVRA_MSG_EQ_REG_EQUIP_CHANGE};

snmptest::ScriptedPeer *g_pPeer = nullptr;

bool Ready()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x100000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    snmptest::RegisterModelItems();
    /* the other modules answer nothing: every exchange fails at once */
    g_pPeer = new snmptest::ScriptedPeer([](const snmptest::Request &) { return snmptest::NoReply(); });
    CSnmpAgentMibInit::ClearTables();
    CSnmpAgentMibInit *pMib = new CSnmpAgentMibInit;
    const std::string mib = snmptest::TestMibBytes();
    FILE *pText = fopen("/dev/null", "w");
    const bool bMib = pText != nullptr &&
                      pMib->CreateMibFromBytes(reinterpret_cast<const u8 *>(mib.data()), static_cast<u32>(mib.size()), pText) == 0;
    if (pText != nullptr) {
        fclose(pText);
    }
    if (!bMib || CSnmpAgent::GetInstance() == nullptr) {
        return false;
    }
    CSnmpAgent::GetInstance()->SetSignalDiffer(1);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 0);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    init_agent("zevfuzz");
    RegisterScalars();
    RegisterTables();
    g_uiSnmpAgentRunning = 1;
    return true;
}

void Lists()
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    pMsg->Reset();
    pMsg->AddTypeEquip(snmptest::kModelType, snmptest::kModelEquip);
    pMsg->AddTypeEquip(snmptest::kOtherType, snmptest::kOtherEquipA);
    pMsg->AddTypeEquip(snmptest::kOtherType, snmptest::kOtherEquipB);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static const bool s_bReady = Ready();
    if (!s_bReady) {
        return 0;
    }
    Lists();
    g_pPeer->requests.clear();
    CSnmpAgent *pAgent = CSnmpAgent::GetInstance();
    zevfuzz::FuzzRecords records(pData, uSize);
    zevfuzz::FuzzRecord stRec;
    while (records.Next(&stRec, 1)) {
        const u8 u8Kind = stRec.pu8Head[0] % (sizeof(kTypes) / sizeof(kTypes[0]));
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, kTypes[u8Kind], (u8Kind == 1) ? 9 : 0,
                                        static_cast<u16>(stRec.uLen));
        if (pstMsg == nullptr) {
            break;
        }
        memcpy(IVRA_MsgPayload(pstMsg), stRec.pu8Data, stRec.uLen);
        pAgent->DispatchMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    pAgent->FlushPendingTraps();
    RebuildAlarmRows();
    if (pAgent->PendingTrapCount() != 0 || CSnmpAgentTrap::GetInstance()->GetSentTrapCount() > SNMP_SENT_TRAPS_MAX) {
        abort();
    }
    for (u16 t = 0; t < g_snmpTableCount; ++t) {
        if (SnmpTableRowIndexes(t, nullptr, 0) > SNMP_ROWS_MAX + 64u) {
            abort();
        }
    }
    CSnmpAgentTrap::GetInstance()->ClearSentTraps();
    return 0;
}
