/*
 * Test support of the SNMP agent's values, tables and traps (see snmp_values_fixture.h).
 */
#include "snmp_values_fixture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "board.h"
#include "equip_alarm.h"
#include "equip_file_process.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "net_namespace.h"
#include "qta.h"
#include "snmp_data_file.h"
#include "snmp_mib_init.h"
#include "snmp_netsnmp.h"
#include "snmp_trap.h"

namespace snmptest {
namespace {

const std::string kPrefix = ".1.3.6.1.4.1." + std::to_string(ZEV_SNMP_ENTERPRISE) + ".6.9";
const SnmpProductTexts kTexts = {"vgokt", "bzeqom", "Zk7#pQ2m", "Org", "Contact"};
SnmpValuesTest *g_pCurrent = nullptr;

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

/* ---- the transport: module 1 and the scripted managers take their queues before each wait ---- */

u16 PostRecorded(u16 u16Dst, MsgHead *pstMsg)
{
    if (g_pCurrent != nullptr && u16Dst == IVRA_MODULE_EQUIP_MANAGER) {
        g_pCurrent->m_posted.push_back(pstMsg->u16MsgType);
    }
    return IVRA_MsgPost(u16Dst, pstMsg, 1);
}

u16 WaitPumped(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty)
{
    if (g_pCurrent != nullptr) {
        g_pCurrent->Pump();
    }
    return CSnmpAgent::GetInstance()->WaitReply(ppstOut, u16Type, u16Sequence, u32MaxEmpty);
}

const SnmpMsgTransport kPumped = {PostRecorded, WaitPumped};

u16 TestHookGet(const SnmpHookRecord *pstRecord, u8 *pu8Value)
{
    const u32 u32Value = 4200u + pstRecord->equipId;
    memcpy(pu8Value, &u32Value, sizeof(u32Value));
    return 0;
}

u16 TestHookSet(SnmpHookRecord *pstRecord, const u8 *pu8Value)
{
    memcpy(&SnmpValuesTest::s_u32HookSet, pu8Value, sizeof(u32));
    SnmpValuesTest::s_u16HookSetEquip = pstRecord->equipId;
    pstRecord->sigId = kSetS16;   /* a hook may rebind its scalar */
    return (SnmpValuesTest::s_u32HookSet == 13) ? 1 : 0;
}

const SnmpProductOps kTestOps[2] = {{nullptr, TestHookGet, TestHookSet}, {nullptr, nullptr, nullptr}};

std::string Arc(unsigned u) { return "." + std::to_string(u); }

void Send(u16 u16Src, u16 u16Dst, u16 u16Type, u16 u16Seq, const std::string &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return;
    }
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    if (IVRA_MsgPost(u16Dst, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

}  // namespace

u32 SnmpValuesTest::s_u32HookSet = 0;
u16 SnmpValuesTest::s_u16HookSetEquip = 0;

std::string ScalarOid(unsigned uScalar) { return kPrefix + ".1" + Arc(uScalar) + ".0"; }
std::string TableOid(unsigned uTable) { return kPrefix + ".2" + Arc(uTable); }
std::string CellOid(unsigned uTable, unsigned uColumn, unsigned uRow)
{
    return TableOid(uTable) + ".1" + Arc(uColumn) + Arc(uRow);
}
std::string TrapOid(unsigned uTrap) { return kPrefix + ".3" + Arc(uTrap); }
std::string TestMibBytes() { return BuildTestMib(); }

void SnmpValuesTest::SetUp()
{
    if (!ToolsInstalled()) {
        GTEST_SKIP() << "snmpget/snmpset (Debian package snmp) are not installed: ./zev setup installs them";
    }
    std::string why;
    ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
    eqmtest::ModuleOneTest::SetUp();
    ASSERT_EQ(0, EquipFileProcessInit());
    /* the alarm definitions answer alarm parameters (the types' defaults) */
    ASSERT_NE(nullptr, CTypeEquipAlarm::GetInstance());
    RegisterModelItems();
    /* the types the equipment manager lists */
    (void)AddFactory({kModelType, kOtherType});
    /* modules 2 (alarms), 3 and 4 are the manager task's: this thread reads their queues */
    zevtest::WriteBoardFile("/mnt/app_bin0/snmp_cfg.bin", TestMibBytes());
    setenv("IVRA_ROOT_DIR", "/mnt/app_bin0", 1);
    setenv("IVRA_LOG_DIR", "/mnt/", 1);
    SnmpSetProductTexts(&kTexts);
    WriteSettings(ServedSettings());
    g_pCurrent = this;
    SnmpSetTransport(&kPumped);
    m_pAgent = CSnmpAgent::GetInstance();
    ASSERT_NE(nullptr, m_pAgent);
    m_pAgent->SetSignalDiffer(1);
    g_pSnmpProductOps = kTestOps;
    m_tools = m_strRoot + "/tools";
    s_u32HookSet = 0;
    s_u16HookSetEquip = 0;
}

void SnmpValuesTest::TearDown()
{
    if (m_bStarted) {
        SnmpNetSnmpShutdown();
    }
    SnmpSetTransport(nullptr);
    g_pCurrent = nullptr;
    g_pSnmpProductOps = nullptr;
    unsetenv("IVRA_ROOT_DIR");
    unsetenv("IVRA_LOG_DIR");
    unsetenv("ZEV_NET_TEST_HOSTS");
    for (u16 u16Module : {IVRA_MODULE_ALARM, IVRA_MODULE_PERFORMANCE, IVRA_MODULE_USER}) {
        (void)zevtest::DrainMessages(u16Module, 0);
    }
    eqmtest::ModuleOneTest::TearDown();
    CTypeEquipAlarm::DropInstance();
}

SnmpSettings SnmpValuesTest::ServedSettings()
{
    SnmpSettings stRec{};
    CSnmpAgentUsrMgmt::ResetSettings(&stRec);
    stRec.u32Version = SNMP_VERSION_ALL;
    stRec.u8TrapCount = 0;
    return stRec;
}

void SnmpValuesTest::WriteSettings(const SnmpSettings &stRec)
{
    u8 au8Record[SNMP_RECORD_LEN];
    SnmpPackRecord(&stRec, au8Record);
    zevtest::WriteBoardFile(SNMP_SETTINGS_PATH, std::string(reinterpret_cast<char *>(au8Record), sizeof(au8Record)));
}

CModelEquip *SnmpValuesTest::AddModel(u16 u16EquipId, u16 u16TypeId)
{
    auto pEquip = std::make_unique<CModelEquip>(u16EquipId, eqmtest::TestHandle(), u16TypeId);
    CModelEquip *p = pEquip.get();
    EXPECT_EQ(0, p->m_u16InitResult);
    EXPECT_EQ(0, m_pManager->AddEquip(p));
    m_equips.push_back(std::move(pEquip));
    m_models.push_back(p);
    return p;
}

void SnmpValuesTest::RemoveModel(CModelEquip *pEquip)
{
    EXPECT_EQ(0, m_pManager->DeleteEquip(pEquip));
    for (auto it = m_equips.begin(); it != m_equips.end(); ++it) {
        if (it->get() == pEquip) {
            m_equips.erase(it);
            break;
        }
    }
}

void SnmpValuesTest::StartAgent()
{
    CSnmpAgentMibInit::ClearTables();
    ASSERT_EQ(0, m_pAgent->StartServing()) << zevtest::RunLog();
    m_bStarted = true;
    /* the start's subscriptions are answered and their reports taken */
    for (int i = 0; i < 3; ++i) {
        Step();
    }
}

void SnmpValuesTest::Pump()
{
    (void)m_pManager->ProcMsgQueue();
    for (const zevtest::Reply &r : zevtest::DrainMessages(IVRA_MODULE_ALARM, 0)) {
        if (r.type == IVRA_MSG_ALM_REG_REPORT) {
            Send(IVRA_MODULE_ALARM, r.src, r.type, r.seq, Le16(0));
        } else if (r.type == IVRA_MSG_ALM_GET_ACTIVE && m_bAlarmsAnswer) {
            std::string answer = Le16(static_cast<unsigned>(m_active.size()));
            for (const Alarm &a : m_active) {
                answer += Le32(a.u32Serial) + U16s({a.u16EquipId, a.u16AlarmId}) + Le32(a.u32Start) + Le32(0) +
                          U16s({0, 0});
            }
            Send(IVRA_MODULE_ALARM, r.src, r.type, r.seq, answer);
        }
    }
}

void SnmpValuesTest::Step(bool bRefresh)
{
    Pump();
    m_pAgent->HandleEvents(IVRA_SNMP_EVT_MSG | IVRA_SNMP_EVT_POLL | (bRefresh ? IVRA_SNMP_EVT_REFRESH : 0u));
}

std::vector<std::string> SnmpValuesTest::Args(const std::vector<std::string> &rest)
{
    std::vector<std::string> args = {"-v2c", "-c", "bzeqom", "-r", "0", "-t", "8", "-On", "udp:127.0.0.1:161"};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

ToolRun SnmpValuesTest::Tool(const std::string &tool, const std::vector<std::string> &args)
{
    ToolRun stRun;
    std::atomic<bool> bDone{false};
    std::thread runner([&] {
        stRun = RunTool(m_tools, tool, args, 30000);
        bDone = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (!bDone && std::chrono::steady_clock::now() < deadline) {
        (void)QTA_TaskDelay(IVRA_SNMP_POLL_MS);
        Step();
    }
    runner.join();
    return stRun;
}

void SnmpValuesTest::Report(const Alarm &stAlarm, bool bEnded)
{
    /* {serial; equipment; alarm; start; end; value; flags (bit 12 ended); sub} */
    Send(IVRA_MODULE_ALARM, IVRA_MODULE_SNMP, IVRA_MSG_ALM_REPORT, 0,
         Le32(stAlarm.u32Serial) + U16s({stAlarm.u16EquipId, stAlarm.u16AlarmId}) + Le32(stAlarm.u32Start) +
             Le32(bEnded ? stAlarm.u32Start + 60 : 0xFFFFFFFFul) + Le32(0) + U16s({bEnded ? 0x1000u : 0u, 0}));
}

void SnmpValuesTest::RaiseAlarm(const Alarm &stAlarm)
{
    m_active.push_back(stAlarm);
    Report(stAlarm, false);
}

void SnmpValuesTest::EndAlarm(const Alarm &stAlarm)
{
    for (auto it = m_active.begin(); it != m_active.end(); ++it) {
        if (it->u32Serial == stAlarm.u32Serial) {
            m_active.erase(it);
            break;
        }
    }
    Report(stAlarm, true);
}

}  // namespace snmptest
