/*
 * The SNMP agent's notifications at net-snmp's snmptrapd: alarm reports of
 * the (scripted) alarm manager become v1, v2c and v3 traps with their
 * objects in order, numbered in the sent-trap list, resent and cleared
 * through the trap scalar; the default target is reached only when the
 * test names it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "board_fixture.h"
#include "child_process.h"
#include "net_namespace.h"
#include "snmp_trap.h"
#include "snmp_values_fixture.h"

namespace traptest {

using namespace snmptest;

constexpr int kTrapLimitMs = 10000;

std::string EngineHex()
{
    u_char au8Engine[64];
    const size_t uLen = snmpv3_get_engineID(au8Engine, sizeof(au8Engine));
    std::string hex;
    char szByte[3];
    for (size_t i = 0; i < uLen; ++i) {
        snprintf(szByte, sizeof(szByte), "%02x", au8Engine[i]);
        hex += szByte;
    }
    return hex;
}

/* The varbinds of one trap, in order ("OID = TYPE: value"). */
std::vector<std::string> Varbinds(const std::string &trap)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= trap.size()) {
        const size_t end = trap.find('|', at);
        out.push_back(trap.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return out;
}

class SnmpTrapTest : public SnmpValuesTest {
protected:
    void WithTargets(const std::vector<SnmpTrapTarget> &targets)
    {
        SnmpSettings stRec = ServedSettings();
        stRec.u8UserCount = 1;
        snprintf(stRec.astUsers[0].szName, sizeof(stRec.astUsers[0].szName), "%s", "carol");
        stRec.astUsers[0].u32AuthProto = SNMP_AUTH_SHA;
        memcpy(stRec.astUsers[0].au8AuthPass, "Carol_pw_1", 10);
        stRec.astUsers[0].u32PrivProto = SNMP_PRIV_AES;
        memcpy(stRec.astUsers[0].au8PrivPass, "Carol_pw_2", 10);
        stRec.u8TrapCount = static_cast<u8>(targets.size());
        for (size_t t = 0; t < targets.size(); ++t) {
            stRec.astTraps[t] = targets[t];
        }
        WriteSettings(stRec);
    }
    static SnmpTrapTarget Target(u16 u16Port, u32 u32Kind)
    {
        SnmpTrapTarget stTarget{};
        snprintf(stTarget.szIp, sizeof(stTarget.szIp), "%s", "127.0.0.1");
        stTarget.u16Port = u16Port;
        stTarget.u32Kind = u32Kind;
        stTarget.u8UserIndex = (u32Kind == SNMP_TRAP_V3) ? 0 : SNMP_NO_USER;
        return stTarget;
    }
    void StartModelAndAgent()
    {
        m_pModel = AddModel(kModelEquip, kModelType);
        const u32 u32U32 = 4711;
        ASSERT_EQ(0, m_pModel->Put(kU32, &u32U32));
        (void)AddModel(kOtherEquipA, kOtherType);
        StartAgent();
    }
    bool StartReceiver(TrapReceiver *pReceiver, const std::string &name, const std::string &listen,
                       const std::vector<std::string> &extra = {})
    {
        std::vector<std::string> conf = {"disableAuthorization yes"};
        conf.insert(conf.end(), extra.begin(), extra.end());
        std::string why;
        const bool bOk = pReceiver->Start(m_strRoot + "/" + name, listen, conf, &why);
        EXPECT_TRUE(bOk) << why;
        return bOk;
    }
    /* Steps the agent until the receiver holds n traps. */
    bool StepUntil(const TrapReceiver &receiver, size_t n)
    {
        for (int i = 0; i < kTrapLimitMs / 40; ++i) {
            Step();
            if (receiver.Traps().size() >= n) {
                return true;
            }
        }
        return receiver.Traps().size() >= n;
    }
    CModelEquip *m_pModel = nullptr;
};

TEST_F(SnmpTrapTest, RaisedAndEndedAlarmsReachEveryVersionWithTheirObjectsInOrder)
{
    if (TrapReceiver::Binary().empty()) {
        GTEST_SKIP() << "snmptrapd is not unpacked (./zev test unpacks it into build/tools/netsnmp)";
    }
    if (!zevtest::InOwnProcess()) {
        return;
    }
    WithTargets({Target(1162, SNMP_TRAP_V1), Target(1163, SNMP_TRAP_V2C), Target(1164, SNMP_TRAP_V3)});
    StartModelAndAgent();
    TrapReceiver v1;
    TrapReceiver v2c;
    TrapReceiver v3;
    ASSERT_TRUE(StartReceiver(&v1, "v1", "udp:127.0.0.1:1162"));
    ASSERT_TRUE(StartReceiver(&v2c, "v2c", "udp:127.0.0.1:1163"));
    ASSERT_TRUE(StartReceiver(&v3, "v3", "udp:127.0.0.1:1164",
                              {"createUser -e 0x" + EngineHex() + " carol SHA Carol_pw_1 AES Carol_pw_2",
                               "authUser log carol"}));
    const Alarm stA = {31, kModelEquip, kAlarmA, 1704067200u};
    RaiseAlarm(stA);
    ASSERT_TRUE(StepUntil(v2c, 1));
    ASSERT_TRUE(StepUntil(v3, 1)) << zevtest::RunLog();
    ASSERT_TRUE(StepUntil(v1, 1));
    const std::vector<std::string> want = {
        ".1.3.6.1.6.3.1.1.4.1.0 = OID: " + TrapOid(1),
        ScalarOid(kScTrap) + " = INTEGER: 1",
        ScalarOid(kScFieldText) + " = STRING: \"Site A\"",
        CellOid(kTbAlarms, 2, kAlarmA) + " = STRING: \"Model Fault\"",
        /* the level as the equipment manager gives it: this one keeps no parameters of the type */
        CellOid(kTbAlarms, 3, kAlarmA) + " = INTEGER: 255",
        /* the column two places on is a signal list: the row is the alarm's equipment */
        CellOid(kTbFixed, 1, kModelEquip) + " = INTEGER: 7",
        /* a signal list: row 1 for the list's own type, its first signal of the alarm's equipment */
        CellOid(kTbFixed, 3, 1) + " = INTEGER: 4711",
        /* a fixed table: the row is the alarm's place in the notification's list + 1 */
        CellOid(kTbFixed, 2, 1) + " = Gauge32: 21",
    };
    for (const TrapReceiver *pReceiver : {&v2c, &v3}) {
        std::vector<std::string> got = Varbinds(pReceiver->Traps().at(0));
        ASSERT_FALSE(got.empty());
        got.erase(got.begin());   /* sysUpTime */
        EXPECT_EQ(want, got);
    }
    const std::string v1Trap = v1.Traps().at(0);
    EXPECT_NE(std::string::npos, v1Trap.find(ScalarOid(kScFieldText) + " = STRING: \"Site A\"")) << v1Trap;
    EXPECT_NE(std::string::npos, v1Trap.find(CellOid(kTbFixed, 3, 1) + " = INTEGER: 4711")) << v1Trap;
    /* the same raise again is not sent again; alarm B is the notification's second: row 2 of the fixed table */
    Report(stA, false);
    const Alarm stB = {32, kModelEquip, kAlarmB, 1704067300u};
    RaiseAlarm(stB);
    ASSERT_TRUE(StepUntil(v2c, 2));
    std::vector<std::string> got = Varbinds(v2c.Traps().at(1));
    EXPECT_EQ(ScalarOid(kScTrap) + " = INTEGER: 2", got.at(2));
    EXPECT_EQ(CellOid(kTbFixed, 2, 2) + " = Gauge32: 21", got.at(8));
    /* the end: the end notification with the next number */
    EndAlarm(stA);
    ASSERT_TRUE(StepUntil(v2c, 3));
    got = Varbinds(v2c.Traps().at(2));
    EXPECT_EQ(".1.3.6.1.6.3.1.1.4.1.0 = OID: " + TrapOid(2), got.at(1));
    EXPECT_EQ(ScalarOid(kScTrap) + " = INTEGER: 3", got.at(2));
    /* no notification covers alarm C, nor the other type's alarm */
    RaiseAlarm({33, kModelEquip, kAlarmC, 1704067400u});
    RaiseAlarm({34, kOtherEquipA, kOtherAlarm, 1704067400u});
    for (int i = 0; i < 10; ++i) {
        Step();
    }
    EXPECT_EQ(3u, v2c.Traps().size());
    EXPECT_EQ(3, CSnmpAgentTrap::GetInstance()->GetSentTrapCount());
}

TEST_F(SnmpTrapTest, TheHundredAndFirstTrapDropsTheFirstAndResendAndClearFollowTheList)
{
    if (TrapReceiver::Binary().empty()) {
        GTEST_SKIP() << "snmptrapd is not unpacked (./zev test unpacks it into build/tools/netsnmp)";
    }
    if (!zevtest::InOwnProcess()) {
        return;
    }
    WithTargets({Target(1163, SNMP_TRAP_V2C)});
    StartModelAndAgent();
    TrapReceiver v2c;
    ASSERT_TRUE(StartReceiver(&v2c, "v2c", "udp:127.0.0.1:1163"));
    for (u32 u32Serial = 1; u32Serial <= 101; ++u32Serial) {
        Report({u32Serial, kModelEquip, kAlarmA, 1704067200u + u32Serial}, false);
        if (u32Serial % 20 == 0) {
            Step();
        }
    }
    ASSERT_TRUE(StepUntil(v2c, 101)) << v2c.Traps().size();
    const CSnmpAgentTrap *pTrap = CSnmpAgentTrap::GetInstance();
    EXPECT_EQ(100, pTrap->GetSentTrapCount());
    EXPECT_EQ(2u, pTrap->GetSentTrap(0)->trapSeq) << "the first was dropped";
    ToolRun r = Get({ScalarOid(kScTrap)});
    EXPECT_TRUE(r.out.find("INTEGER: 100") != std::string::npos) << r.out;
    r = Set({ScalarOid(kScTrap), "i", "1"});
    EXPECT_TRUE(r.out.find("wrongValue") != std::string::npos) << r.out;
    /* a resend from 100 sends 100 and 101 again, with their numbers */
    r = Set({ScalarOid(kScTrap), "i", "100"});
    EXPECT_TRUE(r.Ok()) << r.out;
    ASSERT_TRUE(StepUntil(v2c, 103));
    EXPECT_EQ(ScalarOid(kScTrap) + " = INTEGER: 100", Varbinds(v2c.Traps().at(101)).at(2));
    EXPECT_EQ(ScalarOid(kScTrap) + " = INTEGER: 101", Varbinds(v2c.Traps().at(102)).at(2));
    EXPECT_EQ(100, pTrap->GetSentTrapCount()) << "resent traps are not kept again";
    /* clearing: an empty list, numbering from 1 again */
    r = Set({ScalarOid(kScTrap), "i", "0"});
    EXPECT_TRUE(r.Ok()) << r.out;
    EXPECT_EQ(0, pTrap->GetSentTrapCount());
    Report({500, kModelEquip, kAlarmA, 1704070000u}, false);
    ASSERT_TRUE(StepUntil(v2c, 104));
    EXPECT_EQ(ScalarOid(kScTrap) + " = INTEGER: 1", Varbinds(v2c.Traps().at(103)).at(2));
}

TEST_F(SnmpTrapTest, TheFactoryTargetIsReachedOnlyWhenTheTestNamesIt)
{
    if (TrapReceiver::Binary().empty()) {
        GTEST_SKIP() << "snmptrapd is not unpacked (./zev test unpacks it into build/tools/netsnmp)";
    }
    if (!zevtest::InOwnProcess()) {
        return;
    }
    std::string why;
    ASSERT_TRUE(zevtest::EnterOwnNetwork(&why, "192.168.0.10")) << why;
    SnmpSettings stRec = ServedSettings();
    CSnmpAgentUsrMgmt::ResetSettings(&stRec);   /* the factory target 192.168.0.10:162, v2c */
    stRec.u32Version = SNMP_VERSION_ALL;
    WriteSettings(stRec);
    StartModelAndAgent();
    TrapReceiver factory;
    ASSERT_TRUE(StartReceiver(&factory, "factory", "udp:192.168.0.10:162"));
    RaiseAlarm({41, kModelEquip, kAlarmA, 1704067200u});
    for (int i = 0; i < 10; ++i) {
        Step();
    }
    EXPECT_TRUE(factory.Traps().empty()) << "not a host of the board";
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/net.log").find("192.168.0.10:162 refused"))
        << zevtest::ReadBoardFile("/sim/net.log");
    setenv("ZEV_NET_TEST_HOSTS", "192.168.0.10", 1);
    RaiseAlarm({42, kModelEquip, kAlarmB, 1704067300u});
    ASSERT_TRUE(StepUntil(factory, 1));
    EXPECT_NE(std::string::npos, factory.Traps().at(0).find("INTEGER: 2")) << "the second trap: " << factory.Traps().at(0);
}

}  // namespace traptest
