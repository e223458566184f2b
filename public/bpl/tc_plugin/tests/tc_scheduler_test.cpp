/*
 * The temperature-control scheduler on the product's table: the nine
 * registrations, the subscriptions, device creation and binding in either
 * order, repeated and removed equipment, the slot limits and the first steps.
 * Module 1 is a queue the test reads.
 */
#include "tc_test_bench.h"

#include <algorithm>
#include <tuple>

#include "tc_scheduler.h"

namespace {

using zevtest::Bytes;
using zevtest::PutU16;
using zevtest::RunLog;

// Each test gets a fresh scheduler on the bench's signal manager. Messages and steps are direct
// calls from the test, so a result can be checked as soon as the call returns, with no waiting.
class TcScheduler : public tctest::TcBench {
protected:
    void SetUp() override
    {
        // The base goes first: it makes the signal manager the scheduler is given, and empties
        // module 1's queue into m_subscriptions, so later counts start from nothing.
        TcBench::SetUp();
        m_sched.reset(new CTempCtlScheduler);
        ASSERT_EQ(0u, m_sched->Init(m_pSignals, &g_stTcPluginInitPara));
    }
    void TearDown() override
    {
        // The scheduler is destroyed while the signal manager it was given still exists; the
        // bench's m_signals lives until the fixture itself goes.
        m_sched.reset();
        TcBench::TearDown();
    }
    // Calls OnMsg directly instead of posting. The message stays owned by this helper, which frees
    // it afterwards. A failed assertion here leaves only the helper, not the calling test.
    void Deliver(CTempCtlScheduler &sched, u16 u16Type, const Bytes &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        sched.OnMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    // One equipment change: u16Added is 1 for an addition and 0 for a removal.
    static Bytes Change(u16 u16Added, u16 u16Type, u16 u16Id)
    {
        Bytes b;
        PutU16(b, u16Added);
        PutU16(b, u16Type);
        PutU16(b, u16Id);
        PutU16(b, 0);   /* ordinal and name follow; not read */
        return b;
    }
    // Layout: total of ids, number of types, then for each type its code, its id count and its
    // ids, all 16 bits. {0x8001: 1} and {0x800C: 556} give 2, 2, 0x8001, 1, 1, 0x800C, 1, 556,
    // which is 16 bytes. No types at all give two zero words.
    static Bytes List(const std::vector<std::pair<u16, std::vector<u16>>> &types)
    {
        Bytes b;
        u16 u16Total = 0;
        for (const auto &t : types) {
            u16Total = static_cast<u16>(u16Total + t.second.size());
        }
        PutU16(b, u16Total);
        PutU16(b, static_cast<u16>(types.size()));
        for (const auto &t : types) {
            PutU16(b, t.first);
            PutU16(b, static_cast<u16>(t.second.size()));
            for (u16 id : t.second) {
                PutU16(b, id);
            }
        }
        return b;
    }
    void Add(u16 u16Type, u16 u16Id) { Deliver(*m_sched, IVRA_MSG_EQ_EQUIP_CHANGE, Change(1, u16Type, u16Id)); }
    // Counts the subscriptions since the queue was last read. Reading empties it, so set requests
    // waiting there are lost to a later Sets().
    size_t Subscriptions()
    {
        size_t n = 0;
        for (const zevtest::Reply &r : zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0)) {
            n += (r.type == IVRA_MSG_EQ_REG_TYPE_SIG) ? 1 : 0;
        }
        return n;
    }
    /* (local index, signal id) of one device's bindings in one equipment's entry, sorted. */
    static std::vector<std::pair<u16, u16>> BoundTo(CBplSignalManager &signals, u16 u16EquipId, const void *pDevice)
    {
        std::vector<std::pair<u16, u16>> out;
        BplEquipEntry *pstEntry = signals.FindEquipEntry(u16EquipId);
        for (u16 b = 0; pstEntry != nullptr && b < pstEntry->u16Used; ++b) {
            const BplSigBinding &stB = CBplSignalManager::Bindings(pstEntry)[b];
            if (stB.pDevice == pDevice) {
                out.push_back({stB.u16LocalIndex, stB.u16SigId});
            }
        }
        // Sorting removes the order of binding, so that devices bound in different orders can be
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Gives 0 both for equipment without an entry and for an entry without bindings; where the
    // difference matters, the tests ask FindEquipEntry.
    u16 Used(u16 u16EquipId)
    {
        BplEquipEntry *pstEntry = m_pSignals->FindEquipEntry(u16EquipId);
        return pstEntry == nullptr ? 0 : pstEntry->u16Used;
    }

    std::unique_ptr<CTempCtlScheduler> m_sched;
};

TEST_F(TcScheduler, OneSubscriptionPerTypeInTheTypeOrderWithRepeatsKept)
{
    const u16 kTypes[] = {0x8001, 0x8004, 0x800B, 0x8020, 0x8021, 0x800C, 0x8009};
    // Rows, not distinct signals: a signal listed under two local indices counts twice.
    const u16 kRows[] = {5, 2, 19, 8, 10, 89, 8};
    ASSERT_EQ(7u, m_subscriptions.size());
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, m_subscriptions[i].type);
        EXPECT_EQ(IVRA_MODULE_TEMP_CTL, m_subscriptions[i].src);
        EXPECT_EQ(kTypes[i], zevtest::U16At(m_subscriptions[i].payload, 0));
        EXPECT_EQ(kRows[i], zevtest::U16At(m_subscriptions[i].payload, 2));
        // Two bytes for each row after the type and the count: 5 rows make 14 bytes.
        EXPECT_EQ(2u * kRows[i] + 4u, m_subscriptions[i].payload.size()) << std::hex << kTypes[i];
    }
    // Low byte first: type 0x8001, 5 rows, then signals 0x1159, 0x1160, 0x1122, 0x2047 and 0x2251.
    const Bytes kSystem = {0x01, 0x80, 0x05, 0x00, 0x59, 0x11, 0x60, 0x11, 0x22, 0x11, 0x47, 0x20, 0x51, 0x22};
    EXPECT_EQ(kSystem, Bytes(m_subscriptions[0].payload.begin(), m_subscriptions[0].payload.end()));
    size_t uTwice = 0;
    for (size_t at = 4; at < m_subscriptions[6].payload.size(); at += 2) {
        uTwice += (zevtest::U16At(m_subscriptions[6].payload, at) == 0x2013) ? 1 : 0;
    }
    EXPECT_EQ(2u, uTwice) << "0x8009's 0x2013 under two local indices";
}

TEST_F(TcScheduler, NineRegistrationsNewestFirst)
{
    using Reg = std::tuple<u16, u16, u8>;
    // Read from the end for the order of registering. 0x800B stands here three times, under kinds
    // 0, 1 and 2: kind 1 is also the heater's (0x8020) and kind 2 that of 0x8021, which is how one
    // summary can feed several devices.
    const std::vector<Reg> kExpected = {{0x8009, 3, 1}, {0x800B, 2, 0}, {0x8021, 2, 1}, {0x8020, 1, 1}, {0x800B, 1, 0},
                                        {0x800C, 4, 1}, {0x8001, 0, 0}, {0x8004, 0, 0}, {0x800B, 0, 0}};
    std::vector<Reg> regs;
    for (const TcEquipRegistration *p = m_sched->Registrations(); p != nullptr; p = p->pNext) {
        regs.push_back(Reg{p->u16EquipType, p->u16Kind, p->u8DeviceType});
        // No equipment is known before the first list, so no registration may carry an id yet.
        EXPECT_EQ(TC_NO_ID, p->u16EquipId);
    }
    EXPECT_EQ(kExpected, regs);
}

TEST_F(TcScheduler, AnEmptyListAddsNothingAndSendsNoSubscriptions)
{
    Deliver(*m_sched, IVRA_MSG_EQ_REG_EQUIP_CHANGE, List({}));
    EXPECT_EQ(nullptr, m_sched->BasicPara());
    EXPECT_EQ(0u, Subscriptions());
    /* a list cut short is taken as far as it is whole */
    Bytes cut = List({{0x8001, {1}}, {0x800C, {556}}});
    // Takes one byte off the id 556: the header still promises two equipments, but only the first
    // is whole.
    cut.resize(cut.size() - 1);
    Deliver(*m_sched, IVRA_MSG_EQ_REG_EQUIP_CHANGE, cut);
    ASSERT_NE(nullptr, m_sched->BasicPara());
    EXPECT_EQ(5, Used(1)) << "the system's five rows";
    EXPECT_EQ(nullptr, m_sched->FanSlot(0).pDevice);
    EXPECT_EQ(7u, Subscriptions()) << "sent again after a message that bound something";
}

TEST_F(TcScheduler, SummaryBeforeOrAfterTheHeaterGivesTheSameBindings)
{
    /* summary first, on this scheduler */
    Deliver(*m_sched, IVRA_MSG_EQ_REG_EQUIP_CHANGE, List({{0x800B, {555}}, {0x8020, {557}}}));
    const void *pHeater = m_sched->HeaterSlot().pDevice;
    ASSERT_NE(nullptr, pHeater);
    // Kept as index and signal pairs, because the two schedulers' heaters are different objects
    // and their addresses cannot be compared.
    const auto summaryFirst = BoundTo(*m_pSignals, 555, pHeater);
    const auto heaterOwn = BoundTo(*m_pSignals, 557, pHeater);
    /* heater first, on a second signal manager and scheduler */
    CBplSignalManager other;
    const TcPluginInitPara &p = g_stTcPluginInitPara;
    ASSERT_EQ(0u, other.Init(p.u16TypeCount, p.pu16Types, p.u16RowCount, p.pstRows, IVRA_MODULE_TEMP_CTL,
                             m_pSignals->MemHandle()));
    {
        CTempCtlScheduler second;
        ASSERT_EQ(0u, second.Init(&other, &p));
        Deliver(second, IVRA_MSG_EQ_EQUIP_CHANGE, Change(1, 0x8020, 557));
        Deliver(second, IVRA_MSG_EQ_EQUIP_CHANGE, Change(1, 0x800B, 555));
        const void *pSecond = second.HeaterSlot().pDevice;
        ASSERT_NE(nullptr, pSecond);
        const std::vector<std::pair<u16, u16>> kSummary = {{0, 0x2101}};
        // Checked against a fixed value first, so that two empty results cannot pass as equal.
        EXPECT_EQ(kSummary, summaryFirst);
        EXPECT_EQ(summaryFirst, BoundTo(other, 555, pSecond));
        EXPECT_EQ(heaterOwn, BoundTo(other, 557, pSecond));
        EXPECT_EQ(8u, heaterOwn.size());
    }
}

TEST_F(TcScheduler, ARepeatedAdditionBindsNothingMoreAndKeepsTheUnitRunning)
{
    Deliver(*m_sched, IVRA_MSG_EQ_REG_EQUIP_CHANGE,
            List({{0x8001, {1}}, {0x8004, {4}}, {0x800B, {555}}, {0x800C, {556}}, {0x8020, {557}}, {0x8021, {558}}}));
    const u16 kIds[] = {1, 4, 555, 556, 557, 558};
    std::vector<u16> before;
    for (u16 id : kIds) {
        before.push_back(Used(id));
    }
    EXPECT_EQ(19, Used(555)) << "every summary row bound once";
    // Runs parallel to kIds: entry i is the type of the equipment kIds[i].
    const u16 kTypeOf[] = {0x8001, 0x8004, 0x800B, 0x800C, 0x8020, 0x8021};
    for (size_t i = 0; i < 6; ++i) {
        Add(kTypeOf[i], kIds[i]);
    }
    std::vector<u16> after;
    for (u16 id : kIds) {
        after.push_back(Used(id));
    }
    EXPECT_EQ(before, after);
    EXPECT_EQ(nullptr, m_sched->FanSlot(1).pDevice) << "no second manager for the same fan group";
    EXPECT_EQ(nullptr, m_sched->AcSlot(1).pDevice);
    // The binding counts could match even if the repeats had raised an assertion or a reboot, so
    // the log is searched as well.
    EXPECT_EQ(std::string::npos, RunLog().find("ASSERT!"));
    EXPECT_EQ(std::string::npos, RunLog().find("Reboot"));
}

TEST_F(TcScheduler, SlotLimitsAndTheRemovalOfModbusAirConditioners)
{
    std::vector<u16> acs;
    for (u16 i = 0; i < 12; ++i) {
        // Ids 0x300 to 0x30B, so slot i is expected to hold 0x300 + i and 0x30B is the one left
        // over.
        acs.push_back(static_cast<u16>(0x300 + i));
    }
    Deliver(*m_sched, IVRA_MSG_EQ_REG_EQUIP_CHANGE,
            List({{0x8009, acs}, {0x800C, {556, 560, 561}}, {0x8020, {557, 562}}, {0x8001, {1}}}));
    for (u16 i = 0; i < TC_AC_SLOTS; ++i) {
        ASSERT_NE(nullptr, m_sched->AcSlot(i).pDevice) << i;
        EXPECT_EQ(acs[i], m_sched->AcSlot(i).u16EquipId);
    }
    EXPECT_EQ(nullptr, m_pSignals->FindEquipEntry(0x30B)) << "the twelfth is ignored";
    EXPECT_EQ(560, m_sched->FanSlot(1).u16EquipId);
    EXPECT_EQ(nullptr, m_pSignals->FindEquipEntry(561)) << "a third fan group is ignored";
    EXPECT_EQ(557, m_sched->HeaterSlot().u16EquipId);
    EXPECT_EQ(nullptr, m_pSignals->FindEquipEntry(562)) << "a second heater is ignored";

    // 0x304 sits in slot 4. Its removal must clear both the slot and the signal manager's entry.
    Deliver(*m_sched, IVRA_MSG_EQ_EQUIP_CHANGE, Change(0, 0x8009, 0x304));
    EXPECT_EQ(nullptr, m_sched->AcSlot(4).pDevice);
    EXPECT_EQ(nullptr, m_pSignals->FindEquipEntry(0x304));
    // The id turned away when the slots were full is accepted now, with all 8 rows of its type.
    Add(0x8009, 0x30B);
    EXPECT_EQ(0x30B, m_sched->AcSlot(4).u16EquipId) << "the freed slot is reused";
    EXPECT_EQ(8, Used(0x30B));
    /* other types are not removed */
    const void *pFan = m_sched->FanSlot(0).pDevice;
    Deliver(*m_sched, IVRA_MSG_EQ_EQUIP_CHANGE, Change(0, 0x800C, 556));
    EXPECT_EQ(pFan, m_sched->FanSlot(0).pDevice);
    EXPECT_NE(std::string::npos, RunLog().find("0x800c 0x22c"));
}

TEST_F(TcScheduler, TheFirstThreeStepsDoNothingAndADisabledControlStopsAfterTheBasics)
{
    Deliver(*m_sched, IVRA_MSG_EQ_REG_EQUIP_CHANGE, List({{0x8001, {1}}, {0x8020, {557}}, {0x800B, {555}}}));
    (void)Subscriptions();
    CBplDeviceInterface *pHeater = m_sched->HeaterSlot().pDevice;
    Put(*pHeater, TC_HT_ENABLE, 1);
    Put(*pHeater, TC_HT_STATUS, 1);
    Put(*pHeater, TC_HT_ENABLE, 0);
    Put(*pHeater, TC_HT_ENABLE, 1);
    // This is the scheduler's own parameter object; the bench's m_basic is not connected to it.
    Put(*m_sched->BasicPara(), TC_BP_ENABLE, 1);
    Put(*m_sched->BasicPara(), TC_BP_DOOR, 1);
    for (int i = 0; i < 3; ++i) {
        m_sched->Run();
        // Sets() empties the queue after each step, so a request is charged to the step that sent
        // it.
        EXPECT_TRUE(Sets().empty()) << i;
    }
    m_sched->Run();
    const std::vector<tctest::SetReq> kOff = {{557, 0x2119, 0}};
    EXPECT_EQ(kOff, Sets()) << "the fourth step runs the heater: the door alarm stops it";
    Put(*m_sched->BasicPara(), TC_BP_ENABLE, 0);
    // The heater is given the same values as before the fourth step and the door alarm still
    // stands, so the disabled control is what keeps the request from being sent.
    Put(*pHeater, TC_HT_STATUS, 1);
    Put(*pHeater, TC_HT_ENABLE, 0);
    Put(*pHeater, TC_HT_ENABLE, 1);
    m_sched->Run();
    EXPECT_TRUE(Sets().empty());
    // An empty queue could also mean a step with nothing to send; the log line shows that the step
    // returned early.
    EXPECT_NE(std::string::npos, RunLog().find("Tc Sch Ret"));
}

}  // namespace
