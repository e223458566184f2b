/*
 * Lets a test act as the equipment manager on the other end of the plug-in's message queue. The
 * simulated values live in m_equips; the helpers change them and post list, change and signal
 * messages, all built from 16-bit words. Pump carries messages both ways until both queues are
 * empty, and along the way ServeModuleOne records subscriptions and set requests for the tests to
 * inspect. Equipment has to be added before SendList announces it, and time advances by Cycle,
 * which delivers due confirmations ahead of the plug-in's periodic work.
 */
#include "dormant_site.h"

#include <cstring>

#include "ivra_dormant_rows.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "psu_dormant_manager.h"
#include "qta.h"

namespace dormtest {

namespace {

// SetUp and Restart pass the length of this table as a literal 4, so a new entry means changing
// both calls.
const u16 kTypes[] = {0x8001, 0x8003, 0x8002, 0x8051};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

// Low byte first: 0x8051 goes out as 51 80. Get16 reads the same order.
void Put16(std::string *pOut, u16 v)
{
    pOut->push_back(static_cast<char>(v & 0xFF));
    pOut->push_back(static_cast<char>(v >> 8));
}

// The casts to u8 keep a byte of 0x80 or more from being sign-extended where char is signed. The
// caller makes sure that i + 1 is inside the string.
u16 Get16(const std::string &s, size_t i)
{
    return static_cast<u16>(static_cast<u8>(s[i]) | (static_cast<u8>(s[i + 1]) << 8));
}

// A failed ASSERT leaves just this helper; the calling function goes on, with the test marked as
// failed.
void PostTo29(u16 u16Type, const std::string &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    ASSERT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_PSU_DORMANT, pstMsg, 0));
}

}  // namespace

// Signals are held as raw 32-bit values, so a float travels as its bit pattern: 53.5f becomes
// 0x42560000. Copying the bytes avoids the undefined behaviour of a pointer cast.
u32 Bits(float f)
{
    u32 u;
    memcpy(&u, &f, 4);
    return u;
}

float Float(u32 u)
{
    float f;
    memcpy(&f, &u, 4);
    return f;
}

void DormantSite::SetUp()
{
    BoardTest::SetUp();
    ASSERT_TRUE(zevtest::OpenRunLog(1, 0x400000));
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    // Static, so one idle task serves every test of the process; both modules are registered with
    // its id while the test itself empties their queues.
    static u32 s_u32Idle = 0;
    if (s_u32Idle == 0) {
        ASSERT_EQ(0u, QTA_TaskCreate("DORMIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
    }
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 2000));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PSU_DORMANT, s_u32Idle, 0x2, 2000));
    PsuDormant_ResetShared();
    ASSERT_EQ(0, PsuDormant_InitObjects(4, kTypes, IVRA_DORMANT_ROW_COUNT, g_astDormantRows));
    Pump();
}

void DormantSite::Restart()
{
    // The Pump after the teardown runs before the containers are cleared, so set requests still
    // queued from the old plug-in are recorded and then wiped with the rest. The cycle counter,
    // m_iConfirmCycles and m_u32EquipChangeRegs carry over.
    PsuDormant_Destroy();
    PsuDormant_ResetShared();
    Pump();
    m_equips.clear();
    m_subscribed.clear();
    m_subscriptionPayloads.clear();
    m_sets.clear();
    m_bConfirm = true;
    ASSERT_EQ(0, PsuDormant_InitObjects(4, kTypes, IVRA_DORMANT_ROW_COUNT, g_astDormantRows));
    Pump();
}

void DormantSite::TearDown()
{
    PsuDormant_Destroy();
    PsuDormant_ResetShared();
    // Leftover messages are freed without being handled, since serving them would post new ones to
    // a plug-in already destroyed.
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
    while (IVRA_MsgRecv(IVRA_MODULE_PSU_DORMANT, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
    BoardTest::TearDown();
}

void DormantSite::AddSystem(u16 u16Id)
{
    SimEquip &e = m_equips[u16Id];
    e.u16Type = 0x8001;
    for (u16 s : {0x2101, 0x1111, 0x1122, 0x1123, 0x1124, 0x1120, 0x1125, 0x1451, 0x2021, 0x1330}) {
        // Zero has the same bits as an integer and as 0.0f, so one loop fits signals of both
        // kinds.
        e.sigs[s] = 0;
    }
    e.sigs[0x1451] = Bits(53.5f);
}

void DormantSite::AddGroup(u16 u16Id)
{
    SimEquip &e = m_equips[u16Id];
    e.u16Type = 0x8003;
    // Assigning the whole map drops whatever an earlier Set stored for this id. Float signals go
    // through Bits, integer ones are plain numbers.
    e.sigs = {{0x2003, Bits(121.0f)}, {0x200B, 80}, {0x200C, Bits(2.0f)},  {0x200F, 7},   {0x2010, 1},
              {0x200D, 2},            {0x2012, 0},  {0x2013, Bits(0.1f)},  {0x1026, 0},   {0x2011, 0},
              {0x2016, 0},            {0x2001, Bits(53.5f)}, {0x2031, 0},  {0x2032, 20},  {0x2033, 0}};
}

void DormantSite::AddDiff(u16 u16Id)
{
    SimEquip &e = m_equips[u16Id];
    e.u16Type = 0x8051;
    e.sigs = {{0x200C, 1}, {0x200D, 1}, {0x100D, Bits(0.0f)}, {0x200E, Bits(300.0f)}, {0x100E, 0},
              {0x100F, 0}, {0x1010, 0}, {0x1011, 0},          {0x200F, 60}};
}

void DormantSite::AddPsu(u16 u16Id, float fCapacity, u32 u32RunTime, u32 u32Efficiency, u32 u32Phase)
{
    SimEquip &e = m_equips[u16Id];
    e.u16Type = 0x8002;
    // The command 0x2003 and the confirmed state 0x1009 both start at 0, so a new rectifier is
    // running with nothing to confirm.
    e.sigs = {{0x1018, Bits(fCapacity)}, {0x1051, u32RunTime}, {0x1010, u32Phase}, {0x1009, 0}, {0x2003, 0},
              {0x1028, u32Efficiency},   {0x1030, 0},          {0x1031, 0},        {0x2007, 0}, {0x1017, 1}};
}

void DormantSite::StandardSite(const std::vector<float> &capacities, const std::vector<u32> &runTimes)
{
    AddSystem();
    AddGroup();
    AddDiff();
    for (size_t i = 0; i < capacities.size(); ++i) {
        // A short runTimes is filled up with 0: three capacities with run times {300, 200} give
        // 101 300, 102 200 and 103 0.
        AddPsu(static_cast<u16>(101 + i), capacities[i], i < runTimes.size() ? runTimes[i] : 0);
    }
    SendList({0x8001, 0x8003, 0x8051, 0x8002});
}

void DormantSite::AcceptanceSettings(float fLoad)
{
    Set(1, 0x2101, 0);
    SetF(1, 0x1111, fLoad);
    Set(3, 0x200D, 2);
    Set(3, 0x2011, 0);
    Set(3, 0x2033, 0);
    SetF(3, 0x2003, 121.0f);
    SetF(3, 0x2013, 0.1f);
    Set(3, 0x200B, 80);
    Set(3, 0x2010, 1);
    // Each Set is delivered at once, so hibernation is enabled last, when the other settings have
    // already reached the plug-in.
    Set(3, 0x2012, 1);
}

void DormantSite::SendList(const std::vector<u16> &types)
{
    // The body is built first because the total precedes it. With two rectifiers, StandardSite
    // sends 5, 4, then 0x8001 1 1, 0x8003 1 3, 0x8051 1 81, 0x8002 2 101 102. A type without
    // instances is still listed, with count 0.
    std::string body;
    u16 u16Total = 0;
    for (u16 t : types) {
        std::vector<u16> ids;
        for (const auto &kv : m_equips) {
            if (kv.second.u16Type == t) {
                ids.push_back(kv.first);
            }
        }
        Put16(&body, t);
        Put16(&body, static_cast<u16>(ids.size()));
        for (u16 id : ids) {
            Put16(&body, id);
        }
        u16Total = static_cast<u16>(u16Total + ids.size());
    }
    std::string payload;
    Put16(&payload, u16Total);
    Put16(&payload, static_cast<u16>(types.size()));
    payload += body;
    PostTo29(IVRA_MSG_EQ_REG_EQUIP_CHANGE, payload);
    Pump();
}

void DormantSite::SendChange(u16 u16Op, u16 u16Type, u16 u16Id)
{
    // Only the message is sent; m_equips stays as it is, so the test has to keep it in step.
    std::string payload;
    Put16(&payload, u16Op);
    Put16(&payload, u16Type);
    Put16(&payload, u16Id);
    Put16(&payload, 1);
    payload += std::string(20, '\0');
    PostTo29(IVRA_MSG_EQ_EQUIP_CHANGE, payload);
    Pump();
}

void DormantSite::Set(u16 u16Id, u16 u16Sig, u32 u32Value)
{
    SimEquip &e = m_equips[u16Id];
    e.sigs[u16Sig] = u32Value;
    // The value is stored either way, but reported only if the type's subscription names the
    // signal, even when it has not changed.
    const auto it = m_subscribed.find(e.u16Type);
    if (it != m_subscribed.end()) {
        for (u16 s : it->second) {
            if (s == u16Sig) {
                Report(u16Id, {u16Sig});
                break;
            }
        }
    }
    Pump();
}

void DormantSite::Report(u16 u16Id, const std::vector<u16> &sigs)
{
    std::string items;
    u16 u16N = 0;
    SimEquip &e = m_equips[u16Id];
    for (u16 s : sigs) {
        const auto it = e.sigs.find(s);
        if (it == e.sigs.end()) {
            continue;
        }
        // Four words per item: signal, length 4, low half, high half. 53.5f ends in 0x0000,
        // 0x4256. Signals the equipment lacks are skipped, and if none remain nothing is posted.
        Put16(&items, s);
        Put16(&items, 4);
        Put16(&items, static_cast<u16>(it->second & 0xFFFF));
        Put16(&items, static_cast<u16>(it->second >> 16));
        ++u16N;
    }
    if (u16N == 0) {
        return;
    }
    std::string payload;
    Put16(&payload, u16Id);
    Put16(&payload, u16N);
    payload += items;
    PostTo29(IVRA_MSG_EQ_SIG_REPORT, payload);
}

void DormantSite::ReportAll(u16 u16Type)
{
    for (const auto &kv : m_equips) {
        if (kv.second.u16Type == u16Type) {
            Report(kv.first, m_subscribed[u16Type]);
        }
    }
}

bool DormantSite::ServeModuleOne()
{
    bool bAny = false;
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        bAny = true;
        // Payload and type are copied out because the message is freed before it is handled.
        const std::string p(reinterpret_cast<const char *>(IVRA_MsgPayload(pstMsg)), pstMsg->u16PayloadLen);
        const u16 u16Type = pstMsg->u16MsgType;
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
        if (u16Type == IVRA_MSG_EQ_REG_EQUIP_CHANGE) {
            ++m_u32EquipChangeRegs;
        } else if (u16Type == IVRA_MSG_EQ_REG_TYPE_SIG && p.size() >= 4) {
            m_subscriptionPayloads.push_back(p);
            const u16 u16EqType = Get16(p, 0);
            const u16 u16N = Get16(p, 2);
            std::vector<u16> sigs;
            // The bound also stops at the end of a short payload: a count of 3 in 8 bytes yields
            // two signals.
            for (u16 i = 0; i < u16N && 4u + 2u * i + 1 < p.size(); ++i) {
                sigs.push_back(Get16(p, 4 + 2 * i));
            }
            m_subscribed[u16EqType] = sigs;
            std::string answer;
            Put16(&answer, 0);
            // The answer is queued ahead of the values, so the plug-in sees its subscription
            // accepted before the first report.
            PostTo29(IVRA_MSG_EQ_REG_TYPE_SIG, answer);
            ReportAll(u16EqType);
        } else if (u16Type == IVRA_MSG_EQ_SET_SIG && p.size() >= 12) {
            const u16 u16Id = Get16(p, 0);
            const u16 u16Sig = Get16(p, 4);
            const u32 u32Value = Get16(p, 8) | (static_cast<u32>(Get16(p, 10)) << 16);
            // Recorded before the lookup, so requests to unknown equipment show up in m_sets too.
            m_sets.push_back({u16Id, u16Sig, u32Value, m_u32Cycle});
            auto it = m_equips.find(u16Id);
            if (it == m_equips.end()) {
                continue;
            }
            const bool bChanged = it->second.sigs[u16Sig] != u32Value;
            it->second.sigs[u16Sig] = u32Value;
            // Unlike Set, this reports a changed value whether or not the signal is subscribed; a
            // repeated value is recorded but not reported.
            if (bChanged) {
                Report(u16Id, {u16Sig});
            }
            if (it->second.u16Type == 0x8002 && u16Sig == 0x2003 && m_bConfirm &&
                it->second.sigs[0x1009] != u32Value) {
                it->second.iConfirmIn = m_iConfirmCycles;
                it->second.u32ConfirmValue = u32Value;
            }
        }
    }
    return bAny;
}

void DormantSite::Pump()
{
    // Handling one queue can fill the other, so a round must find both empty to finish. The limit
    // turns an endless exchange into a test failure.
    for (int i = 0; i < 1000; ++i) {
        const bool bServed = ServeModuleOne();
        bool bTaken = false;
        /* the plug-in's queue, drained as its task does */
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_PSU_DORMANT, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            bTaken = true;
            (void)PsuDormant_OnMsg(pstMsg);
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
        if (!bServed && !bTaken) {
            return;
        }
    }
    ADD_FAILURE() << "messages never stop";
}

void DormantSite::Cycle()
{
    ++m_u32Cycle;
    for (auto &kv : m_equips) {
        SimEquip &e = kv.second;
        // With m_iConfirmCycles at 2, a command issued by the periodic call of cycle 5 counts down
        // in cycle 6 and is confirmed at the start of cycle 7, before that cycle's periodic call.
        if (e.iConfirmIn > 0 && --e.iConfirmIn == 0) {
            // Cleared before Set, which pumps messages: a new command arriving there starts its
            // own countdown, and clearing afterwards would lose it.
            e.iConfirmIn = -1;
            Set(kv.first, 0x1009, e.u32ConfirmValue);
        }
    }
    Pump();
    PsuDormant_Periodic();
    Pump();
}

std::vector<SetRecord> DormantSite::SetsOf(u16 u16Sig) const
{
    std::vector<SetRecord> out;
    for (const SetRecord &r : m_sets) {
        if (r.u16SigId == u16Sig) {
            out.push_back(r);
        }
    }
    return out;
}

u32 DormantSite::SleepingCount()
{
    u32 n = 0;
    for (const auto &kv : m_equips) {
        // Counts commands, so a rectifier is included before it confirms through 0x1009.
        if (kv.second.u16Type == 0x8002 && kv.second.sigs.at(0x2003) == 1) {
            ++n;
        }
    }
    return n;
}

}  // namespace dormtest
