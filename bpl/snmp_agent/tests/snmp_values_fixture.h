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
#include "snmp_test_model.h"
#include "snmp_tools.h"

namespace snmptest {

/* The test MIB under 1.3.6.1.4.1.E.6.9: scalars at .1.n, tables at .2.t, notifications at .3.n. */
enum Scalar : unsigned {
    kScU32 = 1,         /* kind 4, Unsigned32 rw: kSetU32 [0, 100] */
    kScFloat,           /* kind 4, Integer32 rw: kSetFloat, one decimal */
    kScEnum,            /* kind 4, INTEGER rw: kSetEnum, positions 1..3 */
    kScIp,              /* kind 4, OCTET STRING rw: kSetIp */
    kScText,            /* kind 4, OCTET STRING rw: kSetText */
    kScS32Integer,      /* kind 4, INTEGER rw: kSetS32 [-50, 50] */
    kScS32Integer32,    /* kind 4, Integer32 rw: kSetS32 */
    kScEquip,           /* kind 3, Unsigned32 */
    kScExpr,            /* kind 2, Integer32: "SI0", the model's float in tenths */
    kScFieldText,       /* kind 5, OCTET STRING rw: "Site A" */
    kScFieldNumber,     /* kind 5, Integer32 rw: "12" */
    kScTrap,            /* kind 6, Integer32 rw */
    kScAlarmStatus,     /* kind 10 of the model's type */
    kScAlarmRows,       /* kind 10 of type 0 */
    kScVersion,         /* kind 8 */
    kScHidden,          /* kind 11, Integer32 rw */
    kScProduct,         /* kind 12, Integer32 rw */
    kScDeprecated,      /* kind 4 rw, deprecated */
    kScReadCreate,      /* kind 4, read-create */
    kScAccept,          /* kind 1, Integer32 rw: kSetS16 */
    kScTwoInstances,    /* kind 4, Unsigned32 rw of the other type (two equipment) */
    kScU8,              /* kind 4, Unsigned32 ro: kU8 */
    kScCount,           /* kind 4, Unsigned32 rw: kCount [0, 10] */
};
enum Table : unsigned {
    kTbEquip = 1,   /* row source 3, the other type: index, kSetU32 (rw), field text, expression of its float, product, RowStatus */
    kTbCount,       /* row source 4 of kCount: index, kind 9 {kU32, kS32, kU8}, numbered text, RowStatus */
    kTbFixed,       /* row source 7, four rows: index, shared equipment id, per-row signals, field text, RowStatus */
    kTbBattery,     /* row source 8: index, fields 1..10 */
    kTbAlarms,      /* row source 10 of type 0: index, name, level (rw), text, start, note (rw) */
    kTbActive,      /* the active alarms: index, name, start */
};

constexpr unsigned kModelEquip = 7;
constexpr unsigned kOtherEquipA = 21;
constexpr unsigned kOtherEquipB = 22;

std::string ScalarOid(unsigned uScalar);
std::string CellOid(unsigned uTable, unsigned uColumn, unsigned uRow);
std::string TableOid(unsigned uTable);
std::string TrapOid(unsigned uTrap);
/* The test MIB as a data file. */
std::string TestMibBytes();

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
