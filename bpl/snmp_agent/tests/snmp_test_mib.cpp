/*
 * Test support: the SNMP agent's test MIB (see snmp_test_mib.h).
 */
#include "snmp_test_mib.h"

#include <cstdio>
#include <vector>

#include "snmp_data_file.h"
#include "snmp_mib_init.h"

namespace snmptest {
namespace {

const std::string kPrefix = ".1.3.6.1.4.1." + std::to_string(ZEV_SNMP_ENTERPRISE) + ".6.9";
std::string Arc(unsigned u) { return "." + std::to_string(u); }

/* The test MIB, one node a row. */
class MibRows {
public:
    unsigned Node(const std::string &name, unsigned uSub, unsigned uKind, unsigned uSyntax, unsigned uAccess,
                  unsigned uSource, const std::string &binding, const std::string &last = "/", unsigned uStatus = 0)
    {
        const unsigned uId = static_cast<unsigned>(m_file.rows.size() + 1);
        m_file.rows.push_back({uId, name, uSub, uKind, uSyntax, uAccess, uStatus, name + " of the test", uSource,
                               binding, "/", last});
        return uId;
    }
    unsigned Object(const std::string &name, unsigned uSub, unsigned uSyntax, unsigned uAccess, unsigned uSource,
                    const std::string &binding, const std::string &text = "/", unsigned uStatus = 0)
    {
        return Node(name, uSub, 3, uSyntax, uAccess, uSource, binding, text, uStatus);
    }
    void Children(unsigned uId, const std::vector<unsigned> &kids)
    {
        std::string list;
        for (unsigned k : kids) {
            list += (list.empty() ? "" : ",") + std::to_string(k);
        }
        m_file.rows[uId - 1].last = list;
    }
    std::string Bytes() const { return m_file.Bytes(); }

private:
    snmpdata::DataFile m_file;
};

std::string BuildTestMib()
{
    MibRows m;
    const unsigned uRoot = m.Node("zevTest", 9, 0, 0, 0, 0, "/");
    const unsigned uScalars = m.Node("testScalars", 1, 1, 0, 0, 0, "/");
    const unsigned uTables = m.Node("testTables", 2, 1, 0, 0, 0, "/");
    const unsigned uTraps = m.Node("testTraps", 3, 1, 0, 0, 0, "/");
    m.Children(uRoot, {uScalars, uTables, uTraps});
    /* scalars, in the order of the Scalar numbers */
    std::vector<unsigned> scalars = {
        m.Object("scU32", kScU32, 2, 1, 4, "0x8071,0x0,0x2005"),
        m.Object("scFloat", kScFloat, 1, 1, 4, "0x8071,0x0,0x2008"),
        m.Object("scEnum", kScEnum, 0, 1, 4, "0x8071,0x0,0x2006"),
        m.Object("scIp", kScIp, 3, 1, 4, "0x8071,0x0,0x200D"),
        m.Object("scText", kScText, 3, 1, 4, "0x8071,0x0,0x200E"),
        m.Object("scS32Integer", kScS32Integer, 0, 1, 4, "0x8071,0x0,0x2007"),
        m.Object("scS32Integer32", kScS32Integer32, 1, 1, 4, "0x8071,0x0,0x2007"),
        m.Object("scEquip", kScEquip, 2, 0, 3, "0x8071,0x0,0x0"),
        m.Object("scExpr", kScExpr, 1, 0, 2, "0x8071,0x0,0x1008", "SI0"),
        m.Object("scFieldText", kScFieldText, 3, 1, 5, "0x8071,0x0,0x0501", "Site A"),
        m.Object("scFieldNumber", kScFieldNumber, 1, 1, 5, "0x8071,0x0,0x0502", "12"),
        m.Object("scTrap", kScTrap, 1, 1, 6, "0x8071,0x0,0x0"),
        m.Object("scAlarmStatus", kScAlarmStatus, 0, 0, 10, "0x8071,0x0,0x0"),
        m.Object("scAlarmRows", kScAlarmRows, 2, 0, 10, "0x0,0x0,0x0"),
        m.Object("scVersion", kScVersion, 3, 0, 8, "0x8001,0x1,0x0"),
        m.Object("scHidden", kScHidden, 1, 1, 11, "0x8071,0x0,0x0"),
        m.Object("scProduct", kScProduct, 1, 1, 12, "0x8071,0x0,0x2005", "[0x8071,0,0x2005,0x2005]"),
        m.Object("scDeprecated", kScDeprecated, 2, 1, 4, "0x8071,0x0,0x2005", "/", 1),
        m.Object("scReadCreate", kScReadCreate, 2, 2, 4, "0x8071,0x0,0x2005"),
        m.Object("scAccept", kScAccept, 1, 1, 1, "0x8071,0x0,0x2004"),
        m.Object("scTwoInstances", kScTwoInstances, 2, 1, 4, "0x8072,0x0,0x2005"),
        m.Object("scU8", kScU8, 2, 0, 4, "0x8071,0x0,0x1001"),
        m.Object("scCount", kScCount, 2, 1, 4, "0x8071,0x0,0x2011"),
    };
    m.Children(uScalars, scalars);
    /* tables */
    const unsigned uEquip = m.Node("tbEquipTable", kTbEquip, 2, 0, 0, 3, "0x8072,0x0,0x0");
    m.Children(uEquip, {m.Object("eqIndex", 1, 1, 0, 1, "0x8072,0x0,0x0"),
                        m.Object("eqU32", 2, 2, 1, 4, "0x8072,0x0,0x2005"),
                        m.Object("eqName", 3, 3, 1, 5, "0x8072,0x0,0x0503", "unnamed"),
                        m.Object("eqExpr", 4, 1, 0, 2, "0x8072,0x0,0x1008", "SI0"),
                        m.Object("eqProduct", 5, 1, 1, 12, "0x8072,0x0,0x0", "[0x8072,0,0x0,0x0]"),
                        m.Object("eqRowStatus", 6, 4, 2, 1, "0x8072,0x0,0x0")});
    const unsigned uCount = m.Node("tbCountTable", kTbCount, 2, 0, 0, 4, "0x8071,0x0,0x2011");
    m.Children(uCount, {m.Object("cnIndex", 1, 1, 0, 1, "0x8071,0x0,0x0"),
                        m.Object("cnValue", 2, 1, 0, 9, "0x8071,0x0,0x1005,0x1007,0x1001"),
                        m.Object("cnNumber", 3, 1, 0, 5, "0x1,0x0,0x0", "100"),
                        m.Object("cnRowStatus", 4, 4, 2, 1, "0x8071,0x0,0x0")});
    const unsigned uFixed = m.Node("tbFixedTable", kTbFixed, 2, 0, 0, 7, "0x4,0x0,0x0");
    const unsigned uFxIndex = m.Object("fxIndex", 1, 1, 0, 1, "0x4,0x0,0x0");
    const unsigned uFxPerRow =
        m.Object("fxPerRow", 3, 1, 0, 30, "0x8071,0x2,0x1005,0x1007,0x8072,0x8072,0x1001,0x1003");
    const unsigned uFxShared = m.Object("fxShared", 2, 2, 0, 3, "0x8072,0x0,0x0");
    m.Children(uFixed, {uFxIndex, uFxShared, uFxPerRow,
                        m.Object("fxNote", 4, 3, 1, 5, "0x8071,0x0,0x0504", "-"),
                        m.Object("fxRowStatus", 5, 4, 2, 1, "0x4,0x0,0x0")});
    const unsigned uBattery = m.Node("tbBatteryTable", kTbBattery, 2, 0, 0, 8, "0x2,0x0,0x0");
    std::vector<unsigned> battery = {m.Object("btIndex", 1, 1, 0, 1, "0x2,0x0,0x0")};
    for (unsigned f = 1; f <= 10; ++f) {
        char szBinding[32];
        snprintf(szBinding, sizeof(szBinding), "0x0,0x%x,0x0", f);
        battery.push_back(m.Object("btField" + std::to_string(f), 1 + f, f == 2 ? 3 : 2, 0, 8, szBinding));
    }
    m.Children(uBattery, battery);
    const unsigned uAlarms = m.Node("tbAlarmTable", kTbAlarms, 2, 0, 0, 10, "0x0,0x0,0x0");
    const unsigned uAlName = m.Object("alName", 2, 3, 0, 10, "0x0,0x0,0x1");
    const unsigned uAlLevel = m.Object("alLevel", 3, 0, 1, 10, "0x0,0x0,0x2");
    m.Children(uAlarms, {m.Object("alIndex", 1, 1, 0, 1, "0x0,0x0,0x0"), uAlName, uAlLevel,
                         m.Object("alText", 4, 3, 0, 10, "0x0,0x0,0x3"), m.Object("alStart", 5, 3, 0, 10, "0x0,0x0,0x4"),
                         m.Object("alNote", 6, 3, 1, 5, "0x0,0x0,0x0505", "-")});
    const unsigned uActive = m.Node("tbActiveTable", kTbActive, 2, 0, 0, 10, "0x1,0x0,0x1");
    m.Children(uActive, {m.Object("acIndex", 1, 1, 0, 1, "0x1,0x0,0x1"), m.Object("acName", 2, 3, 0, 10, "0x0,0x0,0x1"),
                         m.Object("acStart", 3, 3, 0, 10, "0x0,0x0,0x4")});
    m.Children(uTables, {uEquip, uCount, uFixed, uBattery, uAlarms, uActive});
    /* notifications: raise and end of alarms A and B; A again later (the first in table order answers) */
    const std::vector<unsigned> objects = {scalars[kScTrap - 1], scalars[kScFieldText - 1], uAlName, uAlLevel, uFxIndex,
                                           uFxPerRow, uFxShared};
    const unsigned uRaised = m.Node("modelAlarm", 1, 4, 0, 0, 0, "0x8071,0x0,0x0A01,0x0A02");
    m.Children(uRaised, objects);
    const unsigned uEnded = m.Node("modelAlarmEnd", 2, 4, 0, 0, 0, "0x8071,0x1,0x0A01,0x0A02");
    m.Children(uEnded, objects);
    const unsigned uAgain = m.Node("modelAlarmAgain", 3, 4, 0, 0, 0, "0x8071,0x0,0x0A01");
    m.Children(uAgain, {scalars[kScTrap - 1]});
    m.Children(uTraps, {uRaised, uEnded, uAgain});
    return m.Bytes();
}

}  // namespace

std::string ScalarOid(unsigned uScalar) { return kPrefix + ".1" + Arc(uScalar) + ".0"; }
std::string TableOid(unsigned uTable) { return kPrefix + ".2" + Arc(uTable); }
std::string CellOid(unsigned uTable, unsigned uColumn, unsigned uRow)
{
    return TableOid(uTable) + ".1" + Arc(uColumn) + Arc(uRow);
}
std::string TrapOid(unsigned uTrap) { return kPrefix + ".3" + Arc(uTrap); }
std::string TestMibBytes() { return BuildTestMib(); }

}  // namespace snmptest
