/* The TCUC factory: the probe schedule, creation with the maintenance manager and the system's flag, removal. */
#include <gtest/gtest.h>

#include "ivra_sys_maintain_mgr.h"
#include "mb_unit_bus.h"
#include "system_equip_factory.h"
#include "tcuc_equip.h"
#include "tcuc_factory.h"

namespace mbtest {
namespace {

// Drives the factory by hand: a test calls CreateEquip as often as it needs, looks at the probes
// recorded on the bus and feeds answers back. The system equipment is created first because the
// tests read and set its flag 0x246B, which follows the presence of TCUC units.
class TcucFactoryTest : public MbUnitTest {
protected:
    void SetUp() override
    {
        MbUnitTest::SetUp();
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        m_pSystem = m_sysFactory.GetEquip();
        m_pFactory = new CTcucFactory(IVRA_MODULE_PORT_MODBUS5);
    }
    void TearDown() override
    {
        // The base tears down first, while the factory object still exists. The fixture owns the
        // factory, so it is deleted here.
        MbUnitTest::TearDown();
        delete m_pFactory;
    }
    // Makes the given number of calls and returns the probes in the order they were sent.
    // Requests() hands out what was recorded since it was last asked, so draining it after each
    // call counts no probe twice.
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
    // Gives the factory a version answer and returns its verdict, 0 for accepted and 1 for
    // refused. With a result other than 0 the answer carries neither an address nor registers, as
    // a failed probe would. The value 0x0203 is the 515 that the creation log shows.
    u16 AnswerFrom(u8 u8Addr, u8 u8Result = 0)
    {
        return DeliverToFactory(m_pFactory, (u8Result == 0) ? ReadAnswer(TCUC_TYPE, 0x6011, u8Addr, {0x0203})
                                                             : Answer(TCUC_TYPE, 0x6011, u8Result, 0, 0, {}));
    }
    // Units are indexed from 1 within their type. The result is nullptr when there is no such
    // unit, so callers assert on it before use.
    CIvraEquipmentBase *Unit(u16 n)
    {
        CIvraEquipmentBase *p = nullptr;
        return (m_pManager->GetEquipByTypeIndex(TCUC_TYPE, n, &p) == 0) ? p : nullptr;
    }
    std::vector<u8> Slaves(const std::vector<MbReq> &r)
    {
        std::vector<u8> out;
        for (const MbReq &q : r) {
            out.push_back(q.slave);
        }
        return out;
    }

    CSystemEquipFactory m_sysFactory;
    CIvraEquipmentBase *m_pSystem = nullptr;
    CTcucFactory *m_pFactory = nullptr;
};

// Follows the call counter through both probe intervals. Each block of calls starts where the last
// one stopped, so changing one count shifts all the later ones.
TEST_F(TcucFactoryTest, ProbesEvery11CallsForTheFirst1201CallsThenEvery81)
{
    std::vector<MbReq> r = Calls(10);
    EXPECT_TRUE(r.empty());
    r = Calls(1);
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(0x0608, r[0].type);
    // The comparison starts at the slave address: 0x24 is 36, then function 3, register 0x6011 and
    // a count of 1. The explicit length of 6 is needed because the literal contains a zero byte.
    EXPECT_EQ(std::string("\x24\x03\x60\x11\x00\x01", 6), r[0].raw.substr(7));
    EXPECT_EQ(TCUC_TYPE, r[0].key);
    EXPECT_EQ(4, r[0].timeout);
    EXPECT_EQ(0x6011, r[0].tag);
    r = Calls(11 * 5);
    EXPECT_EQ((std::vector<u8>{37, 53, 54, 55, 56}), Slaves(r));
    EXPECT_EQ(std::string("\x25\x03\x60\x11\x00\x01", 6), r[0].raw.substr(7));
    EXPECT_EQ(std::string("\x38\x03\x60\x11\x00\x01", 6), r[4].raw.substr(7));
    /* 66 calls so far; up to call 1201 a probe every 11 calls (the last at call 1199) */
    EXPECT_EQ(103u, Calls(1201 - 66).size());
    /* then every 81: calls 1280, 1361, 1442, 1523 */
    r = Calls(1279 - 1201);
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(1u, Calls(1).size());
    EXPECT_EQ(3u, Calls(1523 - 1280).size());
    EXPECT_TRUE(Calls(80).empty());
}

// A present address costs no probe turn: 55 calls still give five probes. After 56 the round wraps
// past 36 and comes back to 37.
TEST_F(TcucFactoryTest, PresentAddressesAreSkipped)
{
    ASSERT_EQ(0u, AnswerFrom(36));
    ASSERT_EQ(0u, AnswerFrom(53));
    const std::vector<MbReq> r = Calls(11 * 5);
    EXPECT_EQ((std::vector<u8>{37, 54, 55, 56, 37}), Slaves(r));
}

TEST_F(TcucFactoryTest, CreationRegistersTheUnitEverywhereAndTheLastRemovalClearsTheSystemFlag)
{
    ASSERT_EQ(0u, EquipGetU32(m_pSystem, 0x246B));
    ASSERT_EQ(0u, AnswerFrom(37));
    EXPECT_EQ(1u, CountInLog("CreateTcucEquip Addr = 37 Ver = 515"));
    EXPECT_EQ(1u, CountInLog("CreatNewEquip"));
    CIvraEquipmentBase *pUnit = Unit(1);
    ASSERT_NE(nullptr, pUnit);
    EXPECT_EQ(37u, EquipGetU32(pUnit, TCUC_SIG_ADDR));
    EXPECT_TRUE(SysMaintain_GetManager()->HasEquip(pUnit->GetEquipId()));
    EXPECT_EQ(1u, EquipGetU32(m_pSystem, 0x246B));
    EquipInfo stInfo{};
    ASSERT_EQ(0, pUnit->GetEquipInfo(&stInfo));
    EXPECT_EQ(37, stInfo.u16Ordinal);
    EXPECT_EQ(37, stInfo.au8Name[0]);
    /* the same address again: nothing new, the flag untouched */
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x246B, 0));
    EXPECT_EQ(0u, AnswerFrom(37));
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(TCUC_TYPE));
    EXPECT_EQ(0u, EquipGetU32(m_pSystem, 0x246B));
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x246B, 1));
    /* a clear of the unit marks it, the next call removes it */
    const u16 u16Id = pUnit->GetEquipId();
    u32 u32Zero = 0;
    // The clear command only sets the mark. The unit stays registered until the factory's next
    // call, which is why the id was saved beforehand.
    ASSERT_EQ(0, pUnit->SetSig(u16Id, TCUC_SIG_CLEAR, &u32Zero));
    EXPECT_EQ(1u, EquipGetU32(pUnit, TCUC_SIG_MARKED));
    (void)m_pFactory->CreateEquip();
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(TCUC_TYPE));
    EXPECT_FALSE(SysMaintain_GetManager()->HasEquip(u16Id));
    EXPECT_EQ(0u, EquipGetU32(m_pSystem, 0x246B));
}

TEST_F(TcucFactoryTest, AnOldRecordWithoutSlotIsRewrittenAndKeepsItsId)
{
    // The record holds slot 0 and the address 54 in the first byte of its name. The answer from 54
    // must therefore be matched by address, and the unit takes the id 0x1300 from the record.
    EquipInfo stRec{0x1300, TCUC_TYPE, 0, {54, 0}};
    ASSERT_EQ(0, m_pManager->AddEquipInfoRecord(&stRec));
    ASSERT_EQ(0u, AnswerFrom(54));
    EXPECT_EQ(1u, CountInLog("CreatOneRecordEquip"));
    ASSERT_NE(nullptr, Unit(1));
    EXPECT_EQ(0x1300, Unit(1)->GetEquipId());
    u16 u16Num = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Num));
    bool bFound = false;
    for (u16 i = 1; i <= u16Num; ++i) {
        EquipInfo stGot{};
        ASSERT_EQ(0, m_pManager->GetEquipInfoRecord(i, &stGot));
        if (stGot.u16EquipId == 0x1300) {
            EXPECT_EQ(54, stGot.u16Ordinal) << "slot := address";
            // A second record with this id would find bFound already set, so an appended copy
            // fails here while a rewritten record passes.
            EXPECT_FALSE(bFound) << "one record";
            bFound = true;
        }
    }
    EXPECT_TRUE(bFound);
}

TEST_F(TcucFactoryTest, SixUnitsStopTheProbesAndAFailedAnswerCreatesNothing)
{
    EXPECT_EQ(1u, AnswerFrom(36, 3));
    EXPECT_EQ(1u, CountInLog("Recieve TCUC SW Ver Err"));
    // Address 38 is not among the six that are probed, so even a good answer from it is refused.
    EXPECT_EQ(1u, AnswerFrom(38));
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(TCUC_TYPE));
    for (u8 a : {36, 37, 53, 54, 55, 56}) {
        ASSERT_EQ(0u, AnswerFrom(a));
    }
    ASSERT_EQ(6, m_pManager->GetTypeEquipNum(TCUC_TYPE));
    u16 u16Last = 0;
    // Eleven calls reach the next probe turn. Only the value of the last call is kept, as that is
    // the turn in which a probe would have gone out.
    for (int i = 0; i < 11; ++i) {
        u16Last = m_pFactory->CreateEquip();
    }
    EXPECT_EQ(1, u16Last) << "the probe turn without a probe";
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace mbtest
