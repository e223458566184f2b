/*
 * Test support of the SNMP agent's values, tables and traps: the agent in
 * this process, in the test's own network namespace, over the real
 * equipment manager (module 1, drained by this thread at each of the
 * agent's waits) with the SNMP test model; a scripted alarm manager
 * (module 2: the active list and its reports); and a test MIB with a
 * scalar of each source kind and a table of each row source, bound to the
 * model. net-snmp's own managers (snmpget, snmpset, snmpwalk, snmptable)
 * run in a thread while this thread steps the agent every 20 ms, as its
 * task does.
 */
#ifndef SNMP_VALUES_FIXTURE_H
#define SNMP_VALUES_FIXTURE_H

#include <initializer_list>
#include <string>
#include <vector>

#include "ivra_snmp_agent.h"
#include "module_one_fixture.h"
#include "snmp_bytes.h"
#include "snmp_test_mib.h"
#include "snmp_test_model.h"
#include "snmp_tools.h"

namespace snmptest {

class SnmpValuesTest : public eqmtest::ModuleOneTest {
public:
    /* The equipment manager and the scripted managers take their queues (the agent's waits do this too). */
    void Pump();
    /* Types of the requests the agent posted to module 1, in order. */
    std::vector<u16> m_posted;
    /* The test's product hooks (kind 12): a get gives 4200 + the record's equipment id; a set is kept. */
    static u32 s_u32HookSet;
    static u16 s_u16HookSetEquip;

protected:
    void SetUp() override;
    void TearDown() override;

    /* The equipment, then the agent's start (its MIB from the test data file). */
    CModelEquip *AddModel(u16 u16EquipId, u16 u16TypeId);
    void RemoveModel(CModelEquip *pEquip);
    void StartAgent();
    /* The settings the agent starts with (an older 4068-byte file, clear pass phrases): SetUp writes
     * SNMPv1/v2c and SNMPv3 served, no trap target. */
    static void WriteSettings(const SnmpSettings &stRec);
    static SnmpSettings ServedSettings();
    /* Runs a net-snmp tool (v2c, the read-write community) while this thread steps the agent. */
    ToolRun Tool(const std::string &tool, const std::vector<std::string> &args);
    ToolRun Get(const std::vector<std::string> &oids) { return Tool("snmpget", Args(oids)); }
    ToolRun Set(const std::vector<std::string> &triples) { return Tool("snmpset", Args(triples)); }
    ToolRun Walk(const std::string &oid) { return Tool("snmpwalk", Args({oid})); }
    static std::vector<std::string> Args(const std::vector<std::string> &rest);
    /* Steps the agent as its task does: messages, a poll step, the refresh when asked. */
    void Step(bool bRefresh = false);

    /* ---- the scripted alarm manager ---- */
    struct Alarm {
        u32 u32Serial;
        u16 u16EquipId;
        u16 u16AlarmId;
        u32 u32Start;
    };
    /* Raises or ends an alarm: its report (0x308) to the agent and the active list the next 0x302 gets. */
    void RaiseAlarm(const Alarm &stAlarm);
    void EndAlarm(const Alarm &stAlarm);
    void Report(const Alarm &stAlarm, bool bEnded);
    bool m_bAlarmsAnswer = true;
    std::vector<Alarm> m_active;

    CSnmpAgent *m_pAgent = nullptr;
    std::string m_tools;
    std::vector<CModelEquip *> m_models;
    bool m_bStarted = false;
};

}  // namespace snmptest

#endif
