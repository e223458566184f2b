/*
 * Test support of the SNMP agent: the test MIB, a data file with a scalar
 * of each source kind, a table of each row source and notifications, bound
 * to the SNMP test model (snmp_test_model.h). Free of GoogleTest: the fuzz
 * targets load it too.
 */
#ifndef SNMP_TEST_MIB_H
#define SNMP_TEST_MIB_H

#include <string>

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

}  // namespace snmptest

#endif
