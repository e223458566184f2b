/*
 * The north Modbus slave's equipment and alarm lists, fed through the
 * slave's handler table as the equipment and alarm managers would.
 */
#include <gtest/gtest.h>

#include "nmodbus_fixture.h"

namespace {

using namespace nmbtest;
using zevtest::Reply;


// Builds the raw payloads the two managers would send, pushes them through Send, and checks the
// returned code, the resulting list and the requests that At takes from a manager's queue. Module
// 1 stands for the equipment manager, module 2 for the alarm manager. Lookups and changes are
// refused until GiveList has delivered a first list. At empties the queue it reads, so a test
// discards the request caused by the first list before it looks for later ones.
class NModbusListsTest : public NModbusTest {
protected:
    /* 0x10D answer with one group: (equipment id, slot) pairs. */
    u16 GiveSlots(u16 u16Type, const std::vector<std::pair<u16, u16>> &slots, u16 u16Status = 0, u16 u16Source = 0)
    {
        // Five words head the answer: status, source, group count, type and number of entries.
        // Each entry takes 24 bytes (id, slot, 20 filler bytes), so two pairs make 10 + 48 = 58
        // bytes.
        std::string body = U16(u16Status) + U16(u16Source) + U16(1) + U16(u16Type) + U16(static_cast<u32>(slots.size()));
        for (const auto &s : slots) {
            body += U16(s.first) + U16(s.second) + std::string(20, 'n');
        }
        return Send(1, IVRA_MSG_EQ_GET_EQUIP_INFO, 0, body);
    }
    u16 Change(u16 u16Added, u16 u16Type, u16 u16Equip)
    {
        // The notice is 28 bytes: four words, the first 1 for an addition or 0 for a removal, then
        // 20 zero bytes.
        return Send(1, IVRA_MSG_EQ_EQUIP_CHANGE, 0, U16(u16Added) + U16(u16Type) + U16(u16Equip) + U16(0) +
                                                         std::string(20, '\0'));
    }
    /* The equipment of every instance index of a type, until the first index without one. */
    std::vector<u16> Instances(u16 u16Type)
    {
        std::vector<u16> out;
        for (u16 i = 0; i < 16; i++) {
            u16 u16Id = 0;
            // Any error code ends the walk, so a missing list and a type without equipment both
            // give an empty vector, and an index after a gap is not seen.
            if (m_pEquip->GetEquipId(u16Type, i, &u16Id) != 0) {
                break;
            }
            out.push_back(u16Id);
        }
        return out;
    }
    /* A 24-byte alarm report. */
    u16 Report(u16 u16Equip, u16 u16Alarm, bool bEnded)
    {
        // The sizes add up to 4 + 2 + 2 + 12 + 2 + 2 = 24. Only bit 0x1000 of the flags word tells
        // an ended alarm from an active one.
        return Send(2, IVRA_MSG_ALM_REPORT, 0,
                    U32(77) + U16(u16Equip) + U16(u16Alarm) + U32(0) + U32(0) + U32(0) +
                        U16(bEnded ? 0x5000 : 0x4000) + U16(0));
    }
    std::vector<std::pair<u16, u16>> Alarms() const
    {
        std::vector<std::pair<u16, u16>> out;
        for (const NModbusActiveAlarm *p = m_pAlarm->Head(); p != nullptr; p = p->pstNext) {
            out.emplace_back(p->u16EquipId, p->u16AlarmId);
        }
        return out;
    }
};

TEST_F(NModbusListsTest, SubscriptionsGoToTheManagers)
{
    ASSERT_EQ(0u, m_pEquip->Start());
    std::vector<Reply> eq = At(1);
    ASSERT_EQ(1u, eq.size());
    EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_CHANGE, eq[0].type);
    EXPECT_EQ(IVRA_MODULE_NMODBUS, eq[0].src);
    EXPECT_EQ("", eq[0].payload);

    ASSERT_EQ(0u, m_pAlarm->Start());
    std::vector<Reply> alm = At(2);
    ASSERT_EQ(2u, alm.size());
    EXPECT_EQ(IVRA_MSG_ALM_REG_REPORT, alm[0].type);
    EXPECT_EQ(Raw({1}), alm[0].payload);
    /* the alarms active before the subscription, asked once: first record 0, filter 0 */
    EXPECT_EQ(IVRA_MSG_ALM_GET_ACTIVE, alm[1].type);
    EXPECT_EQ(Raw({0, 0, 0}), alm[1].payload);
}

TEST_F(NModbusListsTest, TheFirstListAsksForTheSlotNumbersOfAllPresentEquipment)
{
    ASSERT_EQ(0u, GiveList({{kSystem, {1}}, {kRect, {0x2001, 0x2002, 0x2003}}}));
    std::vector<Reply> eq = At(1);
    ASSERT_EQ(1u, eq.size());
    EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, eq[0].type);
    // Type 0 and id 0 ask about everything, whereas a later change asks with the type it concerns.
    EXPECT_EQ(U16(0) + U16(0), eq[0].payload);
    EXPECT_EQ(3u, m_pEquip->GetInstanceCount(kRect));
    EXPECT_EQ(0u, m_pEquip->GetInstanceCount(kRectGroup));
}

TEST_F(NModbusListsTest, InstanceIndexFollowsSlotNumbersOnceKnown)
{
    ASSERT_EQ(0u, GiveList({{kRect, {0x2001, 0x2002, 0x2003}}}));
    u16 u16Id = 0;
    ASSERT_EQ(0u, m_pEquip->GetEquipId(kRect, 1, &u16Id));
    EXPECT_EQ(0x2002, u16Id) << "without slot numbers the index is the position in the list";
    u16 u16Type = 0;
    u16 u16Index = 0;
    ASSERT_EQ(0u, m_pEquip->GetTypeAndIndex(&u16Type, &u16Index, 0x2003));
    EXPECT_EQ(kRect, u16Type);
    EXPECT_EQ(2u, u16Index);

    // The slots 3, 1, 2 reorder the ids: index i belongs to slot i + 1, so 0x2002 comes first,
    // 0x2003 second and 0x2001 third.
    ASSERT_EQ(0u, GiveSlots(kRect, {{0x2001, 3}, {0x2002, 1}, {0x2003, 2}}));
    ASSERT_EQ(0u, m_pEquip->GetEquipId(kRect, 1, &u16Id));
    EXPECT_EQ(0x2003, u16Id) << "instance 1 is the equipment with slot number 2";
    EXPECT_EQ((std::vector<u16>{0x2002, 0x2003, 0x2001}), Instances(kRect));
    ASSERT_EQ(0u, m_pEquip->GetTypeAndIndex(&u16Type, &u16Index, 0x2001));
    EXPECT_EQ(2u, u16Index);
    // Index 3 would need slot 4. With slot numbers known the code is NMB_ERR_NO_MATCH; without
    // them an index past the end gives NMB_ERR_NOT_LISTED, as LookupsAnswerTheirCodes shows.
    EXPECT_EQ(NMB_ERR_NO_MATCH, m_pEquip->GetEquipId(kRect, 3, &u16Id)) << "no slot number 4";
}

TEST_F(NModbusListsTest, SlotAnswersThatFailOrNameOtherEquipmentChangeNothing)
{
    ASSERT_EQ(0u, GiveList({{kRect, {0x2001, 0x2002}}}));
    // The slots are swapped against the list order, so a refused answer that was applied after all
    // would put 0x2002 before 0x2001 in the final check.
    EXPECT_EQ(NMB_ERR_INFO_STATUS, GiveSlots(kRect, {{0x2001, 2}, {0x2002, 1}}, 1));
    EXPECT_EQ(NMB_ERR_INFO_SOURCE, GiveSlots(kRect, {{0x2001, 2}, {0x2002, 1}}, 0, 1));
    // An unknown id, or a type that is not in the list, is passed over without an error code.
    EXPECT_EQ(0u, GiveSlots(kRect, {{0x2009, 1}}));
    EXPECT_EQ(0u, GiveSlots(kRectGroup, {{0x2001, 1}}));
    EXPECT_EQ((std::vector<u16>{0x2001, 0x2002}), Instances(kRect));
    /* a truncated entry: nothing read past the payload */
    EXPECT_EQ(NMB_ERR_SHORT, Send(1, IVRA_MSG_EQ_GET_EQUIP_INFO, 0, U16(0) + U16(0) + U16(1) + U16(kRect) + U16(1) +
                                                                        U16(0x2001) + U16(2)));
}

// Each reason for a failed lookup has its own code, while the instance count is 0 even before any
// list has arrived.
TEST_F(NModbusListsTest, LookupsAnswerTheirCodes)
{
    u16 u16Id = 0;
    u16 u16Type = 0;
    u16 u16Index = 0;
    EXPECT_EQ(NMB_ERR_NO_LIST, m_pEquip->GetEquipId(kRect, 0, &u16Id));
    EXPECT_EQ(NMB_ERR_NO_LIST, m_pEquip->GetTypeAndIndex(&u16Type, &u16Index, 0x2001));
    EXPECT_EQ(0u, m_pEquip->GetInstanceCount(kRect));
    ASSERT_EQ(0u, GiveList({{kRect, {0x2001}}, {kRectGroup, {}}}));
    EXPECT_EQ(NMB_ERR_NOT_LISTED, m_pEquip->GetEquipId(kRect, 1, &u16Id));
    EXPECT_EQ(NMB_ERR_NO_INSTANCES, m_pEquip->GetEquipId(kRectGroup, 0, &u16Id));
    EXPECT_EQ(NMB_ERR_NO_MATCH, m_pEquip->GetEquipId(kSystem, 0, &u16Id));
    EXPECT_EQ(NMB_ERR_EQUIP_ABSENT, m_pEquip->GetTypeAndIndex(&u16Type, &u16Index, 0x2002));
}

// One change applied to a list of one system and three rectifiers, with what must hold afterwards.
// u16Added is 1 to add and 0 to remove.
struct ChangeCase {
    const char *pszName;
    u16 u16Added;
    u16 u16Type;
    u16 u16Equip;
    u16 u16Result;
    std::vector<u16> rects;   /* the rectifiers by instance index afterwards */
    bool bAsksSlots;          /* a 0x10D {type, 0} refreshes the type's slot numbers */
};

class NModbusChangeTest : public NModbusListsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(NModbusChangeTest, AdditionsAndRemovals)
{
    const ChangeCase &c = GetParam();
    ASSERT_EQ(0u, GiveList({{kSystem, {1}}, {kRect, {0x2001, 0x2002, 0x2003}}}));
    (void)At(1);
    EXPECT_EQ(c.u16Result, Change(c.u16Added, c.u16Type, c.u16Equip));
    EXPECT_EQ(c.rects, Instances(kRect));
    std::vector<Reply> eq = At(1);
    if (c.bAsksSlots) {
        ASSERT_EQ(1u, eq.size());
        EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, eq[0].type);
        EXPECT_EQ(U16(c.u16Type) + U16(0), eq[0].payload);
    } else {
        EXPECT_TRUE(eq.empty());
    }
    EXPECT_EQ(1u, m_pEquip->GetInstanceCount(kSystem)) << "other types untouched";
}

// 0x2000 lands last although it is the lowest id: without slot numbers the index follows arrival,
// not value. Removing an unlisted id of a listed type fails and still asks for the slots; an
// unlisted type fails without asking.
INSTANTIATE_TEST_SUITE_P(
    Cases, NModbusChangeTest,
    ::testing::Values(
        ChangeCase{"AddedAtTheEnd", 1, kRect, 0x2000, 0, {0x2001, 0x2002, 0x2003, 0x2000}, true},
        ChangeCase{"RemovedFromTheMiddle", 0, kRect, 0x2002, 0, {0x2001, 0x2003}, true},
        ChangeCase{"RemovalOfAnIdNotListedKeepsAll", 0, kRect, 0x2009, NMB_ERR_NOT_LISTED, {0x2001, 0x2002, 0x2003},
                   true},
        ChangeCase{"RemovalOfATypeNotListed", 0, kRectGroup, 0x3001, NMB_ERR_TYPE_ABSENT, {0x2001, 0x2002, 0x2003},
                   false}),
    [](const ::testing::TestParamInfo<ChangeCase> &p) { return std::string(p.param.pszName); });

// A type emptied by removal stays in the list: the lookup says NMB_ERR_NO_INSTANCES, not
// NMB_ERR_NO_MATCH, and a later addition starts again at index 0.
TEST_F(NModbusListsTest, TheLastRemovalLeavesNoInstancesAndAFurtherOneIsRefused)
{
    ASSERT_EQ(0u, GiveList({{kRect, {0x2001}}}));
    EXPECT_EQ(0u, Change(0, kRect, 0x2001));
    u16 u16Id = 0;
    EXPECT_EQ(NMB_ERR_NO_INSTANCES, m_pEquip->GetEquipId(kRect, 0, &u16Id));
    EXPECT_EQ(0u, m_pEquip->GetInstanceCount(kRect));
    // Removal from an emptied type answers NMB_ERR_NO_LIST, unlike an unknown id among remaining
    // equipment, which answers NMB_ERR_NOT_LISTED.
    EXPECT_EQ(NMB_ERR_NO_LIST, Change(0, kRect, 0x2001));
    EXPECT_EQ(0u, Change(1, kRect, 0x2005));
    EXPECT_EQ((std::vector<u16>{0x2005}), Instances(kRect));
}

TEST_F(NModbusListsTest, AChangeBeforeTheFirstListIsRefused)
{
    EXPECT_EQ(NMB_ERR_NO_LIST, Change(1, kRect, 0x2001));
    EXPECT_TRUE(At(1).empty());
}

/* A type the first list did not hold gets its slot, so that equipment found later is readable. */
TEST_F(NModbusListsTest, AnAdditionOfANewTypeAddsItsSlot)
{
    ASSERT_EQ(0u, GiveList({{kSystem, {1}}}));
    (void)At(1);
    // The first addition creates the type's entry, the second joins it at index 1.
    EXPECT_EQ(0u, Change(1, kRect, 0x2001));
    EXPECT_EQ(0u, Change(1, kRect, 0x2002));
    EXPECT_EQ((std::vector<u16>{0x2001, 0x2002}), Instances(kRect));
    u16 u16Type = 0;
    u16 u16Index = 0;
    ASSERT_EQ(0u, m_pEquip->GetTypeAndIndex(&u16Type, &u16Index, 0x2002));
    EXPECT_EQ(kRect, u16Type);
    EXPECT_EQ(1u, u16Index);
    EXPECT_EQ((std::vector<u16>{1}), Instances(kSystem));
    ASSERT_EQ(2u, At(1).size()) << "each addition refreshes the slot numbers";
}

TEST_F(NModbusListsTest, ActiveAlarmsNewestFirstWithoutDuplicates)
{
    EXPECT_EQ(0u, Report(0x2003, 1602, false));
    EXPECT_EQ(0u, Report(1, 1550, false));
    // The repeat is accepted but neither adds an entry nor moves the old one: alarm 1550, reported
    // in between, stays at the head.
    EXPECT_EQ(0u, Report(0x2003, 1602, false));
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{1, 1550}, {0x2003, 1602}}), Alarms());
    // An alarm is identified by equipment and alarm id together, so changing either one misses.
    EXPECT_EQ(1u, m_pAlarm->IsActive(0x2003, 1602));
    EXPECT_EQ(0u, m_pAlarm->IsActive(0x2002, 1602));
    EXPECT_EQ(0u, m_pAlarm->IsActive(0x2003, 1603));

    EXPECT_EQ(0u, Report(0x2003, 1602, true));
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{1, 1550}}), Alarms());
    EXPECT_EQ(NMB_ERR_ALARM_ABSENT, Report(0x2003, 1602, true));
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{1, 1550}}), Alarms());
    /* a report too short for its flags changes nothing */
    EXPECT_EQ(NMB_ERR_SHORT, Send(2, IVRA_MSG_ALM_REPORT, 0, U32(1) + U16(1) + U16(108) + std::string(12, '\0')));
    // The short report had 4 + 2 + 2 + 12 = 20 bytes, four less than a full one.
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{1, 1550}}), Alarms());
}

TEST_F(NModbusListsTest, TheAlarmsActiveAtTheSubscriptionAreTakenOnce)
{
    // This alarm is in the list before the answer arrives and comes again in rec2, which must not
    // double it.
    EXPECT_EQ(0u, Report(1, 420, false));
    const std::string rec1 = U32(5) + U16(0x2002) + U16(1604) + U32(0) + U32(0) + U16(0x4000) + U16(0);
    const std::string rec2 = U32(6) + U16(1) + U16(420) + U32(0) + U32(0) + U16(0x4000) + U16(0);
    EXPECT_EQ(0u, Send(2, IVRA_MSG_ALM_GET_ACTIVE, 0, U16(2) + rec1 + rec2));
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{0x2002, 1604}, {1, 420}}), Alarms());
    /* a count beyond the records: nothing taken */
    m_pAlarm->Reset();
    // Three records of 20 bytes need 2 + 60 = 62 bytes and only 42 are there. The empty list
    // afterwards shows that the two complete records were not taken either.
    EXPECT_EQ(NMB_ERR_SHORT, Send(2, IVRA_MSG_ALM_GET_ACTIVE, 0, U16(3) + rec1 + rec2));
    EXPECT_TRUE(Alarms().empty());
}

}  // namespace
