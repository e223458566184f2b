/* The TCUX factory: its probes, the creation from their answers and the removal of a marked unit. */
#include <gtest/gtest.h>

#include "mb_unit_bus.h"
#include "tcux_equip.h"
#include "tcux_factory.h"

namespace mbtest {
namespace {

// Steps the factory through CreateEquip() and answers its probes by hand. A test starts without a
// unit; units appear only through AnswerFrom() and are then looked up in the manager.
class TcuxFactoryTest : public MbUnitTest {
protected:
    void SetUp() override
    {
        MbUnitTest::SetUp();
        m_pFactory = new CTcuxFactory(IVRA_MODULE_PORT_MODBUS5);
    }
    void TearDown() override
    {
        // The base removes the units first, while the factory that made them still exists.
        MbUnitTest::TearDown();
        delete m_pFactory;
    }
    /* The probes of n calls. */
    std::vector<MbReq> Calls(u32 u32Calls)
    {
        std::vector<MbReq> out;
        for (u32 i = 0; i < u32Calls; ++i) {
            (void)m_pFactory->CreateEquip();
            for (const MbReq &q : Requests()) {
                out.push_back(q);
            }
        }
        return out;
    }
    std::vector<u8> ProbeAddrs(u32 u32Turns)
    {
        std::vector<u8> out;
        for (u32 k = 0; k < u32Turns; ++k) {
            // 81 calls are one probe period, so a turn gives one address at most. A turn without a
            // probe adds nothing, and the list is then shorter than u32Turns.
            const std::vector<MbReq> r = Calls(81);
            EXPECT_LE(r.size(), 1u);
            for (const MbReq &q : r) {
                out.push_back(q.slave);
            }
        }
        return out;
    }
    u16 AnswerFrom(u8 u8Addr, u8 u8Result = 0, u16 u16Version = 5)
    {
        // Key and tag repeat those of the probe. With a result other than 0 the answer has slave 0
        // and no data, so u8Addr and u16Version play no part.
        return DeliverToFactory(m_pFactory, (u8Result == 0) ? ReadAnswer(TCUX_TYPE, 3, u8Addr, {u16Version})
                                                             : Answer(TCUX_TYPE, 3, u8Result, 0, 0, {}));
    }
    CIvraEquipmentBase *Unit(u16 n)
    {
        CIvraEquipmentBase *p = nullptr;
        // n counts from 1; nullptr tells that there is no such unit.
        return (m_pManager->GetEquipByTypeIndex(TCUX_TYPE, n, &p) == 0) ? p : nullptr;
    }

    CTcuxFactory *m_pFactory = nullptr;
};

TEST_F(TcuxFactoryTest, ProbesAlternateOnePer81Calls)
{
    std::vector<MbReq> r = Calls(80);
    EXPECT_TRUE(r.empty());
    r = Calls(1);
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(0x0608, r[0].type);
    // substr(7) skips key, timeout, tag and frame length. The frame left reads one register, 3,
    // from slave 31.
    EXPECT_EQ(std::string("\x1F\x03\x00\x03\x00\x01", 6), r[0].raw.substr(7));
    EXPECT_EQ(TCUX_TYPE, r[0].key);
    EXPECT_EQ(4, r[0].timeout);
    EXPECT_EQ(3, r[0].tag);
    r = Calls(81);
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(std::string("\x20\x03\x00\x03\x00\x01", 6), r[0].raw.substr(7));
    // The two probes above ended on 32, so the turn goes back to 31.
    EXPECT_EQ((std::vector<u8>{31, 32, 31, 32}), ProbeAddrs(4));
}

TEST_F(TcuxFactoryTest, AnAnswerCreatesAUnitWithANewPersistedIdAndAPresentAddressIsSkipped)
{
    // Version 0x0102 appears in the log as decimal 258.
    ASSERT_EQ(0u, AnswerFrom(31, 0, 0x0102));
    EXPECT_EQ(1u, CountInLog("CreateTcuxquip Addr = 31 Ver = 258"));
    EXPECT_EQ(1u, CountInLog("CreatNewEquip"));
    CIvraEquipmentBase *pUnit = Unit(1);
    ASSERT_NE(nullptr, pUnit);
    EXPECT_EQ(31u, U32(pUnit, TCUX_SIG_ADDR));
    u16 u16Num = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Num));
    EquipInfo stRec{};
    // Records are numbered from 1, so their count is also the index of the newest.
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecord(u16Num, &stRec));
    EXPECT_EQ(pUnit->GetEquipId(), stRec.u16EquipId);
    EXPECT_EQ(TCUX_TYPE, stRec.u16EquipTypeId);
    // The record holds the address low byte first in the name: 31 is {31, 0}.
    EXPECT_EQ(31, stRec.au8Name[0] | (stRec.au8Name[1] << 8));
    EXPECT_EQ((std::vector<u8>{32, 32, 32}), ProbeAddrs(3)) << "31 is present";
}

TEST_F(TcuxFactoryTest, AUnitWithAPersistedRecordComesBackWithItsOldId)
{
    // Type and address 32 match the answer below, so the unit takes id 0x1234 from the record
    // instead of a new one.
    EquipInfo stRec{0x1234, TCUX_TYPE, 0, {32, 0}};
    ASSERT_EQ(0, m_pManager->AddEquipInfoRecord(&stRec));
    ASSERT_EQ(0u, AnswerFrom(32));
    EXPECT_EQ(1u, CountInLog("CreatOneRecordEquip"));
    ASSERT_NE(nullptr, Unit(1));
    EXPECT_EQ(0x1234, Unit(1)->GetEquipId());
}

TEST_F(TcuxFactoryTest, WithTwoUnitsNoProbeAndAMarkedUnitIsRemovedAtTheNextCall)
{
    ASSERT_EQ(0u, AnswerFrom(31));
    ASSERT_EQ(0u, AnswerFrom(32));
    ASSERT_EQ(2, m_pManager->GetTypeEquipNum(TCUX_TYPE));
    EXPECT_TRUE(Calls(81 * 2).empty());
    // 162 calls are two probe periods, and each one logs instead of sending.
    EXPECT_EQ(2u, CountInLog("ALL EQUIP AIRCON CREATE"));
    u32 u32One = 1;
    ASSERT_EQ(0, Unit(2)->SetSigValue(TCUX_SIG_MARKED, &u32One));
    // Taken before the call, as Unit(2) is gone after it.
    const u16 u16Gone = Unit(2)->GetEquipId();
    (void)m_pFactory->CreateEquip();
    ASSERT_EQ(1, m_pManager->GetTypeEquipNum(TCUX_TYPE));
    EXPECT_NE(u16Gone, Unit(1)->GetEquipId());
}

TEST_F(TcuxFactoryTest, AFailedOrForeignAnswerCreatesNothing)
{
    // Three refusals: a result without data, an address other than the two probed, and three bytes
    // that end inside the tag.
    EXPECT_EQ(1u, AnswerFrom(31, 3));
    EXPECT_EQ(1u, CountInLog("Recieve TCUX SW Ver Err"));
    EXPECT_EQ(1u, AnswerFrom(33));
    EXPECT_EQ(1u, DeliverToFactory(m_pFactory, std::string("\x22\x80\x03", 3)));
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(TCUX_TYPE));
}

}  // namespace
}  // namespace mbtest
