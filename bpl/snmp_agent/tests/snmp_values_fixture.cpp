/*
 * Test support of the SNMP agent's values, tables and traps (see snmp_values_fixture.h).
 */
#include "snmp_values_fixture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "board_banks.h"
#include "board.h"
#include "equip_alarm.h"
#include "equip_file_process.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "net_namespace.h"
#include "qta.h"
#include "snmp_mib_init.h"
#include "snmp_netsnmp.h"
#include "snmp_trap.h"

namespace snmptest {
namespace {

// Args passes the second text as the community with -c, so the two strings must stay equal or the
// tools' requests go unanswered.
const SnmpProductTexts kTexts = {"vgokt", "bzeqom", "Zk7#pQ2m", "Org", "Contact"};
// The transport and its hooks are plain functions without a context argument, so they reach the
// running fixture through this pointer. While it is null, they neither record nor pump.
SnmpValuesTest *g_pCurrent = nullptr;

/* ---- the transport: module 1 and the scripted managers take their queues before each wait ---- */

u16 PostRecorded(u16 u16Dst, MsgHead *pstMsg)
{
    // The type is read before the post, because a message that was posted successfully no longer
    // belongs to the sender.
    if (g_pCurrent != nullptr && u16Dst == IVRA_MODULE_EQUIP_MANAGER) {
        g_pCurrent->m_posted.push_back(pstMsg->u16MsgType);
    }
    return IVRA_MsgPost(u16Dst, pstMsg, 1);
}

u16 WaitPumped(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty)
{
    // The agent and the equipment manager share this thread, so a request is handled here, before
    // the wait, or its reply could not be in the queue yet.
    if (g_pCurrent != nullptr) {
        g_pCurrent->Pump();
    }
    return CSnmpAgent::GetInstance()->WaitReply(ppstOut, u16Type, u16Sequence, u32MaxEmpty);
}

const SnmpMsgTransport kPumped = {PostRecorded, WaitPumped};

u16 TestHookGet(const SnmpHookRecord *pstRecord, u8 *pu8Value)
{
    // The sum shows which record was asked: equipment 0 reads 4200, equipment 22 reads 4222.
    const u32 u32Value = 4200u + pstRecord->equipId;
    memcpy(pu8Value, &u32Value, sizeof(u32Value));
    return 0;
}

u16 TestHookSet(SnmpHookRecord *pstRecord, const u8 *pu8Value)
{
    // The value is kept before the verdict, so a refused 13 can still be seen in s_u32HookSet
    // afterwards.
    memcpy(&SnmpValuesTest::s_u32HookSet, pu8Value, sizeof(u32));
    SnmpValuesTest::s_u16HookSetEquip = pstRecord->equipId;
    pstRecord->sigId = kSetS16;   /* a hook may rebind its scalar */
    return (SnmpValuesTest::s_u32HookSet == 13) ? 1 : 0;
}

const SnmpProductOps kTestOps[2] = {{nullptr, TestHookGet, TestHookSet}, {nullptr, nullptr, nullptr}};

void Send(u16 u16Src, u16 u16Dst, u16 u16Type, u16 u16Seq, const std::string &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return;
    }
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    // Ownership passes to the queue on a successful post; after a failed one the message is still
    // ours and has to be freed.
    if (IVRA_MsgPost(u16Dst, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

}  // namespace

u32 SnmpValuesTest::s_u32HookSet = 0;
u16 SnmpValuesTest::s_u16HookSetEquip = 0;

void SnmpValuesTest::SetUp()
{
    // The check comes first, so that a skipped test has changed neither the network nor the
    // environment.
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
    zevtest::WriteBoardFile(BRD_BANK0_ROOT "snmp_cfg.bin", TestMibBytes());
    setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
    setenv("IVRA_LOG_DIR", "/mnt/", 1);
    SnmpSetProductTexts(&kTexts);
    WriteSettings(ServedSettings());
    // The pointer is set before the transport that uses it is installed; TearDown undoes the two
    // in the reverse order.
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
    // GoogleTest runs TearDown after a skipped or failed SetUp too, so the library is shut down
    // only if StartAgent got through.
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
    // The length is given explicitly because the record is binary: a string built from the bare
    // pointer would end at the first zero byte.
    zevtest::WriteBoardFile(SNMP_SETTINGS_PATH, std::string(reinterpret_cast<char *>(au8Record), sizeof(au8Record)));
}

CModelEquip *SnmpValuesTest::AddModel(u16 u16EquipId, u16 u16TypeId)
{
    auto pEquip = std::make_unique<CModelEquip>(u16EquipId, eqmtest::TestHandle(), u16TypeId);
    CModelEquip *p = pEquip.get();
    EXPECT_EQ(0, p->m_u16InitResult);
    EXPECT_EQ(0, m_pManager->AddEquip(p));
    // m_equips owns the object; the manager, m_models and the caller hold the raw pointer, which
    // stays valid when the unique_ptr is moved.
    m_equips.push_back(std::move(pEquip));
    m_models.push_back(p);
    return p;
}

void SnmpValuesTest::RemoveModel(CModelEquip *pEquip)
{
    // The manager gives up the equipment before the object is destroyed. The caller's pointer is
    // invalid after this call.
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
    // Set only after a successful start, since TearDown takes it as the sign that there is
    // something to shut down.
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
            // The reply goes back to the requester with the request's type and sequence, the two
            // values WaitReply is given to find it.
            Send(IVRA_MODULE_ALARM, r.src, r.type, r.seq, Le16(0));
        } else if (r.type == IVRA_MSG_ALM_GET_ACTIVE && m_bAlarmsAnswer) {
            // A 16-bit count, then 20 bytes for each alarm: one active alarm makes an answer of 22
            // bytes, none makes just the count.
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
    // The managers' answers and reports are queued first, so that the agent finds them in this
    // same step.
    Pump();
    m_pAgent->HandleEvents(IVRA_SNMP_EVT_MSG | IVRA_SNMP_EVT_POLL | (bRefresh ? IVRA_SNMP_EVT_REFRESH : 0u));
}

std::vector<std::string> SnmpValuesTest::Args(const std::vector<std::string> &rest)
{
    // The version must stay the first element, as a test replaces it to speak SNMPv1. With -r 0 a
    // set is not sent twice, and -On prints the numeric OIDs that the tests search for.
    std::vector<std::string> args = {"-v2c", "-c", "bzeqom", "-r", "0", "-t", "8", "-On", "udp:127.0.0.1:161"};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

ToolRun SnmpValuesTest::Tool(const std::string &tool, const std::vector<std::string> &args)
{
    ToolRun stRun;
    std::atomic<bool> bDone{false};
    // The runner writes stRun before it sets bDone, and the join comes before stRun is read; the
    // join also keeps the captured references valid for the thread's whole life.
    std::thread runner([&] {
        stRun = RunTool(m_tools, tool, args, 30000);
        bDone = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // The agent runs in no other thread, so the tool gets its answer only while this loop steps.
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
    // The list changes before the report goes out, because the report makes the agent load the
    // list again.
    m_active.push_back(stAlarm);
    Report(stAlarm, false);
}

void SnmpValuesTest::EndAlarm(const Alarm &stAlarm)
{
    for (auto it = m_active.begin(); it != m_active.end(); ++it) {
        // The serial alone identifies the alarm, so a caller may pass a fresh copy. For an unknown
        // serial the list stays as it is and the report is still sent.
        if (it->u32Serial == stAlarm.u32Serial) {
            m_active.erase(it);
            break;
        }
    }
    Report(stAlarm, true);
}

}  // namespace snmptest
