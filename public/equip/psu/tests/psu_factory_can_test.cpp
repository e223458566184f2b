/* The CAN rectifier factory against scripted rectifiers on the CAN port's queue. */
#include <algorithm>
#include <map>

#include "equip_types.h"
#include "ivra_sys_maintain_mgr.h"
#include "psu_bus.h"

namespace psutest {
namespace {

// Drives the CAN rectifier factory tick by tick and checks the frames it sends, the equipment
// objects it builds and the lines it logs. Scripted rectifiers go into m_rects first; RunToSteady
// then ticks until search and build are over, and a test reads the outcome through FramesOf, Psus,
// PsuAt or the equipment manager. Tests that swap or remove a rectifier call Announce and run to
// Steady again. m_frames keeps growing during a run, so checks on a later stretch clear it first.
// One tick stands for 100 ms.
constexpr u32 kReAddr = 0x108080FE;
constexpr u32 kSetting = 0x108081FE;
constexpr u32 kProbe1 = 0x108150FE;
constexpr u32 kProbe126 = 0x10FE50FE;

// The address goes into bits 16 to 22, which are clear in the base: 1 gives 0x108150FE and 126
// (0x7E) gives 0x10FE50FE, the two constants above. An address over 127 would run into bit 23,
// which is already set.
u32 ProbeId(u8 u8Addr) { return 0x108050FEu | (static_cast<u32>(u8Addr) << 16); }

// pszText12 must have exactly 12 characters: with "15" and six digits the serial then has the 20
// that the tests compare. "ABC123DEF005" with number 105 becomes "ABC123DEF00515000105". The
// number must stay below 262144 (1 << 18), or it spills into the month field.
Rect MakeRect(u8 u8Soft, u16 u16Hw, const char *pszText12, u32 u32Number)
{
    /* serial word: year 2021 (0x15), month 5, the number; it gives the last eight characters */
    const u32 u32Word = (21u << 22) | (5u << 18) | u32Number;
    char acDigits[8] = {};
    snprintf(acDigits, sizeof(acDigits), "%06u", static_cast<unsigned>(u32Number));
    /* rated word: 50 A (100 half-amperes), efficiency index 5 */
    return Rect{u8Soft, u16Hw, std::string(pszText12) + "15" + acDigits, (100u << 16) | (5u << 9), u32Word, 0};
}

class PsuFactoryCanTest : public PsuBusTest {
protected:
    std::vector<Frame> FramesOf(u32 u32Id) const
    {
        std::vector<Frame> out;
        std::copy_if(m_frames.begin(), m_frames.end(), std::back_inserter(out), [&](const Frame &f) { return f.u32Id == u32Id; });
        return out;
    }
    /* Ticks until the factory settles in Steady with its build done (or the limit). */
    void RunToSteady(u32 u32Limit = 3000)
    {
        // Running out of ticks is not reported here; callers assert on the state or the rectifiers
        // found. On a silent bus the 300 probes of address 1 alone take about 1500 ticks, so the
        // limit must stay well above that.
        for (u32 i = 0; i < u32Limit; ++i) {
            Tick();
            // The bound compares the fixture's running tick, not i, and keeps a Steady state seen
            // in the first 100 ticks from ending the wait.
            if (m_pFactory->GetState() == PSU_CAN_STEADY && m_u32Tick > 100) {
                return;
            }
        }
    }
    u16 InfoRecordsOf(u16 u16EquipId)
    {
        u16 u16Num = 0, n = 0;
        // ASSERT cannot be used in a method that returns a value, so a failed call is only
        // recorded and the count goes on.
        EXPECT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Num));
        // Records are numbered from 1 to u16Num inclusive. A result above 1 means that an id was
        // stored again instead of being updated.
        for (u16 i = 1; i <= u16Num; ++i) {
            EquipInfo st = {};
            if (m_pManager->GetEquipInfoRecord(i, &st) == 0 && st.u16EquipId == u16EquipId) {
                ++n;
            }
        }
        return n;
    }
    void FiveRects()
    {
        const char *apszText[] = {"ABC123DEF001", "ABC123DEF002", "ABC123DEF003", "ABC123DEF004", "ABC123DEF005"};
        for (u8 i = 1; i <= 5; ++i) {
            // Entry i - 1 gets soft address i and hardware address 0x0100 + i. Tests rely on this
            // to reach a rectifier's script by GetAddr() - 1 and to expect slot i from the low
            // byte.
            m_rects.push_back(MakeRect(i, static_cast<u16>(0x0100 + i), apszText[i - 1], 100u + i));
        }
    }
};

TEST_F(PsuFactoryCanTest, SilentBusSequence)
{
    Tick(1700);
    ASSERT_FALSE(m_frames.empty());
    /* the re-addressing request first, 50 ticks after the start */
    EXPECT_EQ(kReAddr, m_frames[0].u32Id);
    EXPECT_EQ((std::vector<u8>{0x01, 0x3A, 0x00, 0x01, 0, 0, 0, 0}), m_frames[0].data);
    // The index walks the log without gaps, so one unexpected frame fails the test. It stands at
    // 301 after the probes, at 325 after the 24 configuration frames and at 333 after the search.
    size_t at = 1;
    /* 300 probes of address 1, 500 ms apart */
    for (u32 i = 0; i < 300; ++i, ++at) {
        ASSERT_LT(at, m_frames.size());
        ASSERT_EQ(kProbe1, m_frames[at].u32Id) << i;
        EXPECT_TRUE(m_frames[at].data.empty());
        // The first probe follows the re-addressing request, not another probe, so it has no
        // spacing to check.
        if (i > 0) {
            EXPECT_EQ(5u, m_frames[at].u32Tick - m_frames[at - 1].u32Tick);
        }
    }
    /* the 8 configuration rows, three times each */
    const u16 kRows[] = {0x104, 0x101, 0x132, 0x135, 0x102, 0x10C, 0x10D, 0x141};
    for (u16 u16Row : kRows) {
        for (u32 k = 0; k < 3; ++k, ++at) {
            ASSERT_LT(at, m_frames.size());
            // These two rows go out under the identifier of the re-addressing request, the other
            // six under the setting identifier.
            const bool bControl = u16Row == 0x132 || u16Row == 0x135;
            EXPECT_EQ(bControl ? kReAddr : kSetting, m_frames[at].u32Id) << std::hex << u16Row;
            EXPECT_EQ(u16Row, (m_frames[at].data[0] << 8) | m_frames[at].data[1]);
        }
    }
    /* row 1: 121 / 100 as value x 1024; row 2: the default 53.5 V */
    EXPECT_EQ((std::vector<u8>{0x01, 0x04, 0, 0, 0x00, 0x00, 0x04, 0xD7}), m_frames[301].data);
    // Index 304 is 301 plus the three copies of the row before. 53.5 x 1024 = 54784 = 0xD600, sent
    // high byte first.
    EXPECT_EQ((std::vector<u8>{0x01, 0x01, 0, 0, 0x00, 0x00, 0xD6, 0x00}), m_frames[304].data);
    /* four probes of address 1, four of address 2, then the search ends */
    for (u8 u8Addr : {1, 2}) {
        for (u32 k = 0; k < 4; ++k, ++at) {
            ASSERT_LT(at, m_frames.size());
            EXPECT_EQ(ProbeId(u8Addr), m_frames[at].u32Id);
        }
    }
    EXPECT_EQ(static_cast<u32>(PSU_CAN_STEADY), m_pFactory->GetState());
    /* then only the probe of 126, every 3 s */
    ASSERT_LT(at + 2, m_frames.size());
    for (size_t i = at; i < m_frames.size(); ++i) {
        EXPECT_EQ(kProbe126, m_frames[i].u32Id);
        if (i > at) {
            EXPECT_EQ(30u, m_frames[i].u32Tick - m_frames[i - 1].u32Tick);
        }
    }
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(PSU_TYPE));
}

TEST_F(PsuFactoryCanTest, RectifiersAtOneToFiveAreFoundBuiltAndPolled)
{
    FiveRects();
    RunToSteady();
    ASSERT_EQ(static_cast<u32>(PSU_CAN_STEADY), m_pFactory->GetState());
    /* the search stopped after address 7: four probes each of 6 and 7, none of 8 */
    EXPECT_EQ(4u, FramesOf(ProbeId(6)).size());
    EXPECT_EQ(4u, FramesOf(ProbeId(7)).size());
    EXPECT_EQ(0u, FramesOf(ProbeId(8)).size());
    const std::vector<CEquipCanPsu *> psus = Psus();
    ASSERT_EQ(5u, psus.size());
    // Keyed by equipment id, so two rectifiers sharing an id would collapse into one entry and the
    // size check below would fail.
    std::map<u16, u16> slotOf;
    for (CEquipCanPsu *p : psus) {
        ASSERT_NE(nullptr, p);
        EquipInfo st = {};
        ASSERT_EQ(0, p->GetEquipInfo(&st));
        const Rect &r = m_rects[static_cast<size_t>(p->GetAddr() - 1)];
        EXPECT_EQ(r.u16Hw & 0xFF, st.u16Ordinal) << "slot from the hardware address";
        EXPECT_EQ(0, memcmp(r.serial.data(), st.au8Name, 20)) << r.serial;
        EXPECT_EQ(1u, InfoRecordsOf(st.u16EquipId));
        EXPECT_FLOAT_EQ(50.0f, F(p, PSU_SIG_RATED_CURR));
        EXPECT_EQ(94u, U32(p, PSU_SIG_RATED_EFF));
        EXPECT_EQ(3u, m_pManager->GetFacAndObjManage().GetRelatedEquip(st.u16EquipId));
        slotOf[st.u16EquipId] = st.u16Ordinal;
    }
    EXPECT_EQ(5u, slotOf.size()) << "distinct ids";
    EXPECT_EQ(0u, m_pFactory->GetAddrMode());
    /* polls: one armed rectifier every second tick, so every rectifier is queried */
    m_frames.clear();
    // Forty ticks give about 20 queries, four for each of the five rectifiers; asking for three
    // allows for where the round stands when the log is cleared.
    Tick(40);
    for (u8 a = 1; a <= 5; ++a) {
        EXPECT_GE(FramesOf(0x108040FEu | (static_cast<u32>(a) << 16)).size(), 3u) << static_cast<int>(a);
        EXPECT_FLOAT_EQ(53.5f, F(PsuAt(a), PSU_SIG_OUT_VOLT));
        EXPECT_EQ(1u, U32(PsuAt(a), PSU_SIG_COMM));
    }
    EXPECT_EQ(0x108140FEu, FramesOf(0x108140FEu).at(0).u32Id);
}

TEST_F(PsuFactoryCanTest, SilentRectifierLosesCommunicationOnceAndAnyReplyRestoresIt)
{
    FiveRects();
    RunToSteady();
    ASSERT_EQ(5u, Psus().size());
    CEquipCanPsu *p1 = PsuAt(1);
    ASSERT_NE(nullptr, p1);
    // The limit is relative to the queries already counted, because polling has been going on
    // since the build.
    m_rects[0].u32Silent = m_rects[0].u32Queries + 4;
    Tick(200);
    // Polling goes on long after the loss, so a count of one shows that only the change is logged,
    // not each missed answer.
    EXPECT_EQ(1u, LogCount("CommFail 1\n"));
    EXPECT_EQ(0u, LogCount("CommFail 2\n"));
    EXPECT_EQ(PSU_COMM_LOST, p1->GetCommState());
    EXPECT_EQ(2u, U32(p1, PSU_SIG_COMM));
    EXPECT_TRUE(Invalid(p1, PSU_SIG_OUT_VOLT));
    EXPECT_FLOAT_EQ(50.0f, F(p1, PSU_SIG_RATED_CURR)) << "kept";
    EXPECT_EQ(1u, U32(p1, PSU_SIG_ADDR)) << "kept";
    EXPECT_EQ(1u, U32(PsuAt(2), PSU_SIG_COMM));
    /* queries go on; the first answer restores communication */
    m_rects[0].u32Silent = 0;
    Tick(40);
    EXPECT_EQ(1u, U32(p1, PSU_SIG_COMM));
    EXPECT_FLOAT_EQ(53.5f, F(p1, PSU_SIG_OUT_VOLT));
}

TEST_F(PsuFactoryCanTest, ReplacementInSlotThreeKeepsItsIdAndTakesTheNewSerial)
{
    FiveRects();
    RunToSteady();
    CEquipCanPsu *p3 = PsuAt(3);
    ASSERT_NE(nullptr, p3);
    // The id is read now because p3 is not used after the announcement; the rectifier is looked up
    // afresh below.
    const u16 u16Id = p3->GetEquipId();
    // The hardware address stays 0x0103, so slot and id must stay too, although the whole serial
    // changes.
    m_rects[2] = MakeRect(3, 0x0103, "ZZZ999YYY888", 777);
    Announce();
    RunToSteady();
    ASSERT_EQ(5u, Psus().size());
    CEquipCanPsu *pNew = PsuAt(3);
    ASSERT_NE(nullptr, pNew);
    EquipInfo st = {};
    ASSERT_EQ(0, pNew->GetEquipInfo(&st));
    EXPECT_EQ(u16Id, st.u16EquipId);
    EXPECT_EQ(3, st.u16Ordinal);
    EXPECT_EQ(0, memcmp(m_rects[2].serial.data(), st.au8Name, 20));
    EXPECT_EQ(1u, InfoRecordsOf(u16Id));
}

TEST_F(PsuFactoryCanTest, RectifiersThatHaveGoneAreRemoved)
{
    FiveRects();
    RunToSteady();
    ASSERT_EQ(5u, Psus().size());
    const u16 u16Gone = PsuAt(5)->GetEquipId();
    m_rects.pop_back();
    Announce();
    RunToSteady();
    EXPECT_EQ(4u, Psus().size());
    EXPECT_EQ(nullptr, m_pManager->FindEquip(u16Gone));
    // The expected text holds 19 of the 20 serial characters of "ABC123DEF00515000105". The 1
    // after Del is not the address, which was 5.
    EXPECT_EQ(1u, LogCount("Del 1:ABC123DEF0051500010"));
    EXPECT_FALSE(SysMaintain_GetManager()->HasEquip(u16Gone));
    /* an upgrade fault removes a rectifier at the next 3-second step */
    CEquipCanPsu *p2 = PsuAt(2);
    ASSERT_NE(nullptr, p2);
    const u32 u32One = 1;
    ASSERT_EQ(0, p2->SetSigValue(PSU_SET_UPDATE_FAULT, &u32One));
    // One tick more than the 30 of a step, so a step falls inside whatever the phase. p2 must not
    // be used from here on.
    Tick(31);
    EXPECT_EQ(3u, Psus().size());
    EXPECT_EQ(1u, LogCount("Del 2:ABC123DEF0021500010"));
}

// Both hardware addresses have the low byte 3, so slot 3 would be given twice. The factory then
// changes to mode 1, publishes it in the group's signal and numbers the slots by soft address.
TEST_F(PsuFactoryCanTest, TwoRectifiersWithOneSlotGiveModeOne)
{
    m_rects.push_back(MakeRect(1, 0x0103, "AAAAAA000001", 1));
    m_rects.push_back(MakeRect(2, 0x0103, "AAAAAA000002", 2));
    RunToSteady();
    ASSERT_EQ(2u, Psus().size());
    EXPECT_EQ(1u, m_pFactory->GetAddrMode());
    CIvraEquipmentBase *pGroup = nullptr;
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, &pGroup));
    EXPECT_EQ(1u, U32(pGroup, PSG_SIG_ADDR_MODE));
    for (u8 a = 1; a <= 2; ++a) {
        EquipInfo st = {};
        ASSERT_EQ(0, PsuAt(a)->GetEquipInfo(&st));
        EXPECT_EQ(a, st.u16Ordinal) << "slot = soft address";
    }
}

TEST_F(PsuFactoryCanTest, RestartKeepsIdsAndInfoRecords)
{
    FiveRects();
    RunToSteady();
    std::map<int, u16> idOf;
    for (CEquipCanPsu *p : Psus()) {
        idOf[p->GetAddr()] = p->GetEquipId();
    }
    ASSERT_EQ(5u, idOf.size());
    const std::string before = zevtest::ReadBoardFile(EQM_EQUIP_INFO_PATH);
    // Without this, two empty files would compare equal at the end and prove nothing.
    ASSERT_FALSE(before.empty());
    /* the unit restarts: instances and factory gone, the stored records stay */
    for (CEquipCanPsu *p : Psus()) {
        // DeleteEquip takes the object out of the manager; freeing it is left to the test.
        ASSERT_EQ(0, m_pManager->DeleteEquip(p));
        delete p;
    }
    delete m_pFactory;
    m_pFactory = new CPsuFactoryCan(&kPort, &kSys);
    ASSERT_EQ(0, m_pFactory->Init());
    // Lets the 100-tick bound in RunToSteady hold for the new factory as well.
    m_u32Tick = 0;
    RunToSteady();
    ASSERT_EQ(5u, Psus().size());
    for (CEquipCanPsu *p : Psus()) {
        EXPECT_EQ(idOf[p->GetAddr()], p->GetEquipId()) << p->GetAddr();
    }
    // Equal byte for byte: finding known rectifiers again must neither add a record nor alter one.
    EXPECT_EQ(before, zevtest::ReadBoardFile(EQM_EQUIP_INFO_PATH));
}

TEST_F(PsuFactoryCanTest, PlaceholderAt126IsMadeOnceAndReportsLoadFault)
{
    RunToSteady();
    ASSERT_EQ(static_cast<u32>(PSU_CAN_STEADY), m_pFactory->GetState());
    for (int i = 0; i < 3; ++i) {
        PostToFactory(IVRA_MSG_PORT_SEND, 126, 0x21, 0x50, {0, 1, 0, 0, 0x00, 0x64, 0x00, 0x00});
    }
    const std::vector<CEquipCanPsu *> psus = Psus();
    ASSERT_EQ(1u, psus.size());
    EquipInfo st = {};
    ASSERT_EQ(0, psus[0]->GetEquipInfo(&st));
    EXPECT_EQ(0xFFFF, st.u16Ordinal);
    EXPECT_GE(LogCount("LoadFault"), 1u);
    EXPECT_EQ(2u, U32(psus[0], PSU_SIG_COMM));
    EXPECT_EQ(1u, U32(psus[0], PSU_SIG_RUN_STATUS));
    EXPECT_FLOAT_EQ(0.0f, F(psus[0], PSU_SIG_CURR_LIMIT));
    // Preset to 9, so the 0 below must have been written by the call.
    u16 u16Prio = 9;
    EXPECT_EQ(0, psus[0]->GetUpdateProtocol(&u16Prio));
    EXPECT_EQ(0, u16Prio);
    /* never queried */
    m_frames.clear();
    Tick(60);
    EXPECT_TRUE(FramesOf(0x10FE40FEu).empty());
}

TEST_F(PsuFactoryCanTest, BadInputChangesNothing)
{
    /* a 0x606 from another module, and a short payload, are refused */
    MsgHead *pstMsg = IVRA_MsgAlloc(40, IVRA_MSG_PORT_606, 0, 4);
    // 1 means refused, 0 taken. The message stays with the caller in both cases, which is why the
    // test frees it and can pass the same one twice below.
    EXPECT_EQ(1, m_pFactory->OnDeviceMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_CAN, IVRA_MSG_PORT_SEND, 0, 9);
    u8 *p = IVRA_MsgPayload(pstMsg);
    const u8 au8Short[9] = {0x02, 0x80, 1, 0x21, 0x50, 1, 0, 8, 0};
    memcpy(p, au8Short, 9);
    EXPECT_EQ(1, m_pFactory->OnDeviceMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    /* the real 0x606 moves PortInit on; a second one outside PortInit is refused */
    pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_CAN, IVRA_MSG_PORT_606, 0, 4);
    EXPECT_EQ(0, m_pFactory->OnDeviceMsg(pstMsg));
    EXPECT_EQ(static_cast<u32>(PSU_CAN_WAIT), m_pFactory->GetState());
    EXPECT_EQ(1, m_pFactory->OnDeviceMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    /* into Search: a frame, then the configuration */
    Tick(3);
    PostToFactory(IVRA_MSG_PORT_SEND, 1, 0x21, 0x50, {0, 7, 0, 0, 0, 0, 0, 0});
    Tick(30);
    ASSERT_EQ(static_cast<u32>(PSU_CAN_SEARCH), m_pFactory->GetState());
    // Entry n - 1 belongs to soft address n. The pointer leads into the factory's live table, so
    // reads after later frames show their effect.
    const PsuCanAddrInfo *pTable = m_pFactory->GetAddrInfo();
    /* address 0, beyond the count, and punctuation in the serial characters */
    PostToFactory(IVRA_MSG_PORT_SEND, 0, 0x21, 0x50, {0, 6, 1, 3, 0, 0, 0, 0});
    PostToFactory(IVRA_MSG_PORT_SEND, 13, 0x21, 0x50, {0, 6, 1, 3, 0, 0, 0, 0});
    PostToFactory(IVRA_MSG_PORT_SEND, 2, 0x21, 0x50, {0, 3, 'A', 'B', '!', 'D', 'E', 'F'});
    // The table has 12 entries; addresses 0 and 13 would land just before and just after it.
    for (u32 i = 0; i < 12; ++i) {
        EXPECT_EQ(0, pTable[i].u16SoftAddr) << i;
        EXPECT_EQ(0, pTable[i].u16HwAddr) << i;
        EXPECT_EQ('\0', pTable[i].acSerial[0]) << i;
    }
    EXPECT_EQ(3u, LogCount("Process Msg Err!"));
    /* the serial word gives the last eight characters */
    PostToFactory(IVRA_MSG_PORT_SEND, 2, 0x21, 0x50, {0, 2, 0, 0, 0x05, 0x54, 0x00, 0x2A});
    // The word 0x0554002A is 21 << 22, 5 << 18 and the number 42, hence "000042" at the end. These
    // characters start at offset 12, behind the text part.
    EXPECT_EQ(std::string("15000042"), std::string(pTable[1].acSerial + 12, 8));
    EXPECT_EQ(2, pTable[1].u16SoftAddr);
}

}  // namespace
}  // namespace psutest
