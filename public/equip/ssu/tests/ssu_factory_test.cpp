/* The SSU factory's discovery against scripted modules on the CAN port's queue. */
#include <algorithm>

#include "ivra_sys_maintain_mgr.h"
#include "ssu_bus.h"

namespace ssutest {
namespace {

// Uses the factory made by the base set-up; a test that needs other port settings calls
// MakeFactory before its first tick.
class SsuFactoryTest : public SsuBusTest {
protected:
    // With hardware address h:l the slot is 4 x h + l + 1, so 1:2 gives 4 + 2 + 1 = 7. Slots and
    // addresses differ on purpose, so mixing them up fails.
    void ThreeModules()
    {
        m_bus.push_back(MakeModule(3, 0, 0, "ABCDEF000001"));   /* slot 1 */
        m_bus.push_back(MakeModule(4, 0, 1, "ABCDEF000002"));   /* slot 2 */
        m_bus.push_back(MakeModule(5, 1, 2, "ABCDEF000003"));   /* slot 7 */
    }
    // Ticks at which matching frames went out. The default 0xFFFF stands for no filter on the
    // signal number.
    std::vector<u32> TicksOf(u8 u8Control, u8 u8Addr, u16 u16ProtoSig = 0xFFFF) const
    {
        std::vector<u32> out;
        for (const Sent &s : SentWith(u8Control, u8Addr)) {
            if (u16ProtoSig == 0xFFFF || s.ProtoSig() == u16ProtoSig) {
                out.push_back(s.u32Tick);
            }
        }
        return out;
    }
};

// Fixes the timetable on an empty bus: registration to tick 4, waiting from 5, broadcast state at
// 22, the two sets at 23 and 24, then the pass and supervision.
TEST_F(SsuFactoryTest, ScannerStatesOnASilentBus)
{
    // The registrations are sent with the first call, although the state lasts until the fifth.
    Tick(1);
    /* the two registrations of the factory: protocol 0x25 identity and 0x1C rediscovery, any address */
    ASSERT_EQ(2u, m_regs.size());
    struct Reg {
        u16 u16First, u16Last, u16Reply, u16Owner;
        u8 u8Layout, u8Protocol, u8Addr;
    };
    // The owner key 0x8012 is the factory's module type, and 255 accepts every sender. That lets
    // modules whose address is still unknown be heard.
    const Reg kRegs[] = {{0x50, 0x50, 0x603, 0x8012, 1, 0x25, 255}, {0x10, 0x10, 0x603, 0x8012, 1, 0x1C, 255}};
    for (size_t i = 0; i < 2; ++i) {
        /* layout, protocol, first key, last key (little-endian), address, reply type, owner key */
        const std::vector<u8> &b = m_regs[i];
        ASSERT_EQ(12u, b.size());
        EXPECT_EQ(kRegs[i].u8Layout, b[0]);
        EXPECT_EQ(kRegs[i].u8Protocol, b[1]);
        EXPECT_EQ(kRegs[i].u16First, b[2] | (b[3] << 8));
        EXPECT_EQ(kRegs[i].u16Last, b[4] | (b[5] << 8));
        EXPECT_EQ(kRegs[i].u8Addr, b[6]);
        EXPECT_EQ(kRegs[i].u16Reply, b[7] | (b[8] << 8));
        EXPECT_EQ(kRegs[i].u16Owner, b[9] | (b[10] << 8));
    }
    EXPECT_EQ(SSU_SCAN_REGISTER, m_pScanner->State());
    Tick(3);
    EXPECT_EQ(SSU_SCAN_REGISTER, m_pScanner->State());
    Tick(1);
    EXPECT_EQ(SSU_SCAN_WAIT, m_pScanner->State()) << "at the fifth call";
    Tick(16);
    EXPECT_EQ(SSU_SCAN_WAIT, m_pScanner->State());
    Tick(1);
    EXPECT_EQ(SSU_SCAN_BROADCAST, m_pScanner->State()) << "after 17 calls of waiting";
    // Brings the total to 222 ticks, far enough for the whole pass and two supervising queries;
    // the next query would come at 226.
    Tick(200);
    EXPECT_EQ(2u, m_regs.size()) << "registered once";
    /* indicator steady, then all on, one call apart, as broadcast sets with zero values */
    EXPECT_EQ((std::vector<u32>{23}), TicksOf(SSU_CTRL_SET, 0, 0x135));
    EXPECT_EQ((std::vector<u32>{24}), TicksOf(SSU_CTRL_SET, 0, 0x132));
    for (const Sent &s : SentWith(SSU_CTRL_SET, 0)) {
        EXPECT_EQ(0u, s.data[2] | s.data[3] | s.data[4] | s.data[5] | s.data[6] | s.data[7]);
    }
    /* the pass: identity queries at pass counts 10, 20, 30 and 40, then every 50th supervising call */
    EXPECT_EQ((std::vector<u32>{36, 46, 56, 66, 126, 176}), TicksOf(SSU_CTRL_IDENTITY, 0));
    for (const Sent &s : SentWith(SSU_CTRL_IDENTITY, 0)) {
        EXPECT_EQ(std::vector<u8>(8, 0), s.data);
    }
    EXPECT_EQ(SSU_SCAN_SUPERVISE, m_pScanner->State());
    EXPECT_EQ(0u, m_pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU));
    EXPECT_EQ(nullptr, Summary()) << "no SSU frame, no summary";
}

// A module that does not answer during a pass is deleted when the pass ends. The others and the
// summary stay the same objects, which is why pSummary can be used to the end.
TEST_F(SsuFactoryTest, PassWithThreeModulesThenOneSilentIsRemoved)
{
    ThreeModules();
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    ASSERT_EQ(3u, Modules().size());
    CSsuSummary *pSummary = Summary();
    ASSERT_NE(nullptr, pSummary);
    EXPECT_EQ(SSU_SUMMARY_ID, pSummary->GetEquipId());
    for (u16 u16Slot : {1, 2, 7}) {
        CSsuEquipment *p = ModuleOfSlot(u16Slot);
        ASSERT_NE(nullptr, p) << u16Slot;
        EXPECT_EQ(u16Slot, U32(p, SSU_SIG_SLOT));
        EXPECT_TRUE(SysMaintain_GetManager()->HasEquip(p->GetEquipId()));
    }
    EXPECT_EQ(3u, U32(ModuleOfSlot(1), SSU_SIG_ADDR));
    EXPECT_EQ(5u, U32(ModuleOfSlot(7), SSU_SIG_ADDR));
    EXPECT_EQ(3u, LogCount("Create SSU:0x"));
    // Gives the summary runs enough to count the new modules; its signals are not updated by the
    // creation itself.
    Tick(20);
    EXPECT_EQ(3u, U32(pSummary, 0x1007));
    EXPECT_EQ(3u, U32(pSummary, SSU_SUM_SET_EXPECTED));

    /* module at 4 falls silent; a module asks for a rediscovery */
    m_bus[1].bSilent = true;
    // The id is kept instead of the pointer, because the module object is gone after the pass.
    const u16 u16Lost = ModuleAt(4)->GetEquipId();
    // Address 9 has no module on the bus: a rediscovery request counts whoever sends it. It takes
    // effect inside the call, before another tick.
    PostToFactory(9, SSU_PROTOCOL_BUS, SSU_CTRL_REDISCOVER, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(SSU_SCAN_WAIT, m_pScanner->State());
    // Waiting for the pass first proves that a new one really ran before supervision is reached
    // again.
    ASSERT_TRUE(RunToState(SSU_SCAN_PASS));
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    ASSERT_EQ(2u, Modules().size());
    EXPECT_EQ(nullptr, m_pManager->FindEquip(u16Lost));
    EXPECT_EQ(nullptr, ModuleOfSlot(2));
    // The removal must also reach the maintenance manager, or it would keep an id that has no
    // module.
    EXPECT_FALSE(SysMaintain_GetManager()->HasEquip(u16Lost));
    EXPECT_EQ(1u, LogCount("Del SSU:0x"));
    /* its registrations went with it */
    EXPECT_FALSE(m_unregs.empty());
    Tick(20);
    EXPECT_EQ(2u, U32(pSummary, 0x1007));
    EXPECT_EQ(3u, U32(pSummary, SSU_SUM_SET_EXPECTED)) << "the expected count stays";
}

// The answer with id 6, the hardware address, creates the module; ids 1 to 5 only fill one that is
// already known at the sender's address.
TEST_F(SsuFactoryTest, IdentityAnswersFillTheModule)
{
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    /* answers before the module exists are dropped */
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 1, 0, 0, 0x12, 0x34, 0x56, 0x78});
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 3, 'S', 'O', 'L', 'A', 'R', '1'});
    EXPECT_TRUE(Modules().empty());
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 6, 1, 2, 0, 0, 0, 0});
    ASSERT_EQ(1u, Modules().size());
    CSsuEquipment *p = ModuleAt(3);
    ASSERT_NE(nullptr, p);
    EquipInfo st = {};
    ASSERT_EQ(0, p->GetEquipInfo(&st));
    EXPECT_EQ(7u, st.u16Ordinal) << "h = 1, l = 2";
    // The serial part posted before the creation was not kept for later, so the name starts as
    // zeros.
    EXPECT_EQ(std::vector<u8>(20, 0), std::vector<u8>(st.au8Name, st.au8Name + 20)) << "created with a zero text";
    EXPECT_EQ(SSU_SCAN_PASS, m_pScanner->State()) << "a new module starts a full pass";
    EXPECT_EQ(1u, LogCount("Requery"));
    EXPECT_EQ(0u, U32(p, SSU_SIG_IDENT_WORD)) << "not written yet";

    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 1, 0, 0, 0x12, 0x34, 0x56, 0x78});
    // Bytes 2-3 hold the rated current in their low ten bits and bytes 4-7 the serial word. Its
    // two letter codes count the digits first and then the letters, with A as 10, so 11 is B and
    // 24 is O.
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 2, 0xFC, 0x64, 0x06, 0x2C, 0x00, 0x2A});
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 3, 'S', 'O', 'L', 'A', 'R', '1'});
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 4, 'x', 'Y', 'z', '9', '8', '7'});
    // Byte 2 gives the hardware version as a letter, 3 being C; bytes 4 and 5 give the software
    // version, 2 and 5 becoming V205.
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 5, 3, 0, 2, 5, 0, 0});
    EXPECT_EQ(0x12345678u, U32(p, SSU_SIG_IDENT_WORD));
    /* (0xFC64 and 0x3FF) = 100 half-amperes */
    EXPECT_FLOAT_EQ(50.0f, F(p, SSU_SIG_RATED_CURR));
    // Name assembled from three answers: six characters from id 3, six from id 4, and OB000042
    // from the serial word of id 2.
    ASSERT_EQ(0, p->GetEquipInfo(&st));
    /* 0x062C002A: bits 22-27 = 24 'O', bits 18-21 = 11 'B', number 42 */
    EXPECT_EQ("SOLAR1xYz987OB000042", std::string(reinterpret_cast<char *>(st.au8Name), 20));
    u8 au8Ver[5] = {};
    ASSERT_EQ(0, p->GetSigValue(SSU_SIG_SW_VER, au8Ver));
    EXPECT_EQ(0, memcmp("V205", au8Ver, 5));
    ASSERT_EQ(0, p->GetSigValue(SSU_SIG_HW_VER, au8Ver));
    EXPECT_EQ(0, memcmp("C\0\0\0\0", au8Ver, 5));

    /* a part with a character that is neither letter nor digit is dropped */
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 3, 'B', 'A', 'D', ' ', '!', '1'});
    ASSERT_EQ(0, p->GetEquipInfo(&st));
    // The six characters are checked as a whole, so the good letters of "BAD !1" are not stored
    // either.
    EXPECT_EQ("SOLAR1", std::string(reinterpret_cast<char *>(st.au8Name), 6));
    /* the module answers the pass its creation started; the text reaches 0x1011 when it registers */
    SimModule m = MakeModule(3, 1, 2, "SOLAR1xYz987");
    // The same serial word as posted above; otherwise the answers to the pass would replace the
    // end of the name.
    m.u32SerialWord = 0x062C002Au;
    // Has to join the bus before the pass goes on, since a module that stays silent through it is
    // deleted.
    m_bus.push_back(m);
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    ASSERT_EQ(p, ModuleAt(3)) << "followed by its slot through the pass";
    EXPECT_TRUE(p->IsRegistered());
    char acSerial[21] = {};
    ASSERT_EQ(0, p->GetSigValue(SSU_SIG_SERIAL, acSerial));
    EXPECT_EQ("SOLAR1xYz987OB000042", std::string(acSerial));
}

// 2:0 gives slot 4 x 2 + 0 + 1 = 9, one above the port's limit, and starts no pass. 1:3 gives 8
// and is accepted.
TEST_F(SsuFactoryTest, SlotAboveTheHighestIsLoggedAndDropped)
{
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 6, 2, 0, 0, 0, 0, 0});
    EXPECT_TRUE(Modules().empty());
    EXPECT_EQ(1u, LogCount("SSU Wrong Hard Addr 9"));
    EXPECT_EQ(SSU_SCAN_SUPERVISE, m_pScanner->State());
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 6, 1, 3, 0, 0, 0, 0});
    ASSERT_EQ(1u, Modules().size()) << "slot 8 is the highest";
}

// The slot identifies a module, not its address, so a known slot at a new address moves the
// existing object instead of creating a second one.
TEST_F(SsuFactoryTest, SameSlotFromAnotherAddressMovesTheModule)
{
    m_bus.push_back(MakeModule(3, 0, 4, "ABCDEF000001"));
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    ASSERT_EQ(1u, Modules().size());
    CSsuEquipment *p = Modules()[0];
    EXPECT_TRUE(p->IsRegistered());
    EXPECT_EQ(3u, p->RegAddr());
    /* the module comes back under address 9 with the same hardware address */
    m_bus[0].u8Addr = 9;
    // Changes the address signal at once, but the registrations stay at address 3 until the module
    // itself runs.
    PostToFactory(9, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 6, 0, 4, 0, 0, 0, 0});
    ASSERT_EQ(1u, Modules().size());
    EXPECT_EQ(9u, U32(p, SSU_SIG_ADDR));
    EXPECT_EQ(SSU_SCAN_SUPERVISE, m_pScanner->State()) << "no new module, no new pass";
    const size_t uUnregs = m_unregs.size();
    const size_t uRegs = m_regs.size();
    // RegAddr still holds the address of the old records, so the module can withdraw them at 3
    // before it registers at 9.
    Tick(2);
    /* deregistered at 3 (both records), registered at 9 */
    ASSERT_EQ(uUnregs + 2, m_unregs.size());
    EXPECT_EQ(3u, m_unregs.back()[6]);
    ASSERT_EQ(uRegs + 2, m_regs.size());
    EXPECT_EQ(9u, m_regs.back()[6]);
    EXPECT_TRUE(p->IsRegistered());
    EXPECT_EQ(9u, p->RegAddr());
}

// A values frame from the recovery address is enough to create a module. It has no known slot, so
// its ordinal is 0xFFFF.
TEST_F(SsuFactoryTest, RecoveryAddressCreatesAModuleThatFailsWithoutFrames)
{
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    PostToFactory(SSU_RECOVERY_ADDR, SSU_PROTOCOL, SSU_CTRL_VALUES, {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(1u, Modules().size());
    CSsuEquipment *p = Modules()[0];
    EquipInfo st = {};
    ASSERT_EQ(0, p->GetEquipInfo(&st));
    EXPECT_EQ(0xFFFFu, st.u16Ordinal);
    EXPECT_EQ(1u, U32(p, SSU_SET_UPDATE_FAIL));
    EXPECT_EQ(SSU_RECOVERY_ADDR, U32(p, SSU_SIG_ADDR));
    u16 u16Rank = 4;
    EXPECT_EQ(0u, p->GetUpdateProtocol(&u16Rank));
    EXPECT_EQ(0u, u16Rank) << "the recovery module is updated first";
    EXPECT_EQ(0u, p->GetMaintainFlag()) << "no monitoring device";
    /* the new module restarts a pass, through which the failed module keeps sending */
    for (u32 i = 0; i < 400 && m_pScanner->State() != SSU_SCAN_SUPERVISE; ++i) {
        Tick();
        if ((i % 10) == 0) {
            PostToFactory(SSU_RECOVERY_ADDR, SSU_PROTOCOL, SSU_CTRL_VALUES, {0, 0, 0, 0, 0, 0, 0, 0});
        }
    }
    ASSERT_EQ(SSU_SCAN_SUPERVISE, m_pScanner->State());
    ASSERT_EQ(1u, Modules().size());
    ASSERT_EQ(p, Modules()[0]);
    const size_t uRegs = m_regs.size();
    /* three supervising cycles without a frame from 126 leave it communicating, the fourth fails it */
    for (u32 u32Cycle = 1; u32Cycle <= 4; ++u32Cycle) {
        // One supervising cycle is 50 calls. Its missing frames are counted by the scanner, as
        // this module sends no reads whose answers could be counted.
        Tick(50);
        EXPECT_EQ((u32Cycle < 4) ? 0u : 1u, U32(p, SSU_SIG_COMM_FAIL)) << "cycle " << u32Cycle;
    }
    // 15 ticks cover the period of the module's own read cycle, which must not reset a failure set
    // by the scanner.
    Tick(15);
    EXPECT_EQ(1u, U32(p, SSU_SIG_COMM_FAIL)) << "the module's own check leaves it failed";
    // The module at the recovery address makes no registrations of its own; its frames arrive
    // through the factory.
    EXPECT_EQ(uRegs, m_regs.size());
    EXPECT_TRUE(SentWith(SSU_CTRL_VALUES, SSU_RECOVERY_ADDR).empty());
    EXPECT_TRUE(Invalid(p, 0x1002));
    /* a frame from 126 again: the module is followed, not created twice */
    PostToFactory(SSU_RECOVERY_ADDR, SSU_PROTOCOL, SSU_CTRL_VALUES, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(1u, Modules().size());
    EXPECT_EQ(0u, m_pScanner->RecoveryCount());
    // The frame above resets the scanner's count at once, while the failure signal is checked one
    // full supervising cycle later.
    Tick(50);
    EXPECT_EQ(0u, U32(p, SSU_SIG_COMM_FAIL));
}

// A module marked as failed in its update is expected to come back at the recovery address, so it
// is moved there and keeps its id and slot. Without the mark such a frame creates a new module.
TEST_F(SsuFactoryTest, ModuleWithFailedUpdateFollowsTheRecoveryAddress)
{
    m_bus.push_back(MakeModule(3, 0, 0, "ABCDEF000001"));
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    CSsuEquipment *p = ModuleAt(3);
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(0, EquipSetU32(p, SSU_SET_UPDATE_FAIL, 1));
    PostToFactory(SSU_RECOVERY_ADDR, SSU_PROTOCOL, SSU_CTRL_VALUES, {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(1u, Modules().size());
    EXPECT_EQ(SSU_RECOVERY_ADDR, U32(p, SSU_SIG_ADDR));
}

TEST_F(SsuFactoryTest, RediscoveryRequestsInSupervision)
{
    m_bus.push_back(MakeModule(3, 0, 0, "ABCDEF000001"));
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    const size_t uBroadcasts = SentWith(SSU_CTRL_SET, 0).size();
    /* reply code 3 in a module's frame counts as the request too */
    PostToFactory(3, SSU_PROTOCOL, SSU_CTRL_VALUES, {0x30, 0x75, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(SSU_SCAN_WAIT, m_pScanner->State());
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    const std::vector<Sent> sets = SentWith(SSU_CTRL_SET, 0);
    // A request repeats the whole sequence from the waiting state, so exactly one more pair of
    // broadcasts goes out, in the same order as at the start.
    ASSERT_EQ(uBroadcasts + 2, sets.size());
    EXPECT_EQ(0x135u, sets[uBroadcasts].ProtoSig());
    EXPECT_EQ(0x132u, sets[uBroadcasts + 1].ProtoSig());
    EXPECT_EQ(1u, Modules().size()) << "the module answered the pass";
}

TEST_F(SsuFactoryTest, WithoutSummaryFlagNoSummaryAndNoRelation)
{
    const SsuPortCfg stPort = {IVRA_MODULE_PORT_CAN, 8, 0, 1};
    // Replaces the factory from SetUp before the first tick, so nothing of the other settings has
    // reached the bus.
    MakeFactory(stPort);
    m_bus.push_back(MakeModule(3, 0, 0, "ABCDEF000001"));
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    EXPECT_EQ(nullptr, Summary());
    ASSERT_EQ(1u, Modules().size());
    EXPECT_EQ(0u, m_pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU_SUMMARY));
}

// With the last field 0 the hardware address is not turned into a slot. 2:7 would give 8 + 7 + 1 =
// 16 and be refused as too high, yet here the module is created with slot 0.
TEST_F(SsuFactoryTest, SlotZeroWithoutSlotFromHardware)
{
    const SsuPortCfg stPort = {IVRA_MODULE_PORT_CAN, 8, 1, 0};
    MakeFactory(stPort);
    m_bus.push_back(MakeModule(3, 2, 7, "ABCDEF000001"));
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    ASSERT_EQ(1u, Modules().size());
    EXPECT_EQ(0u, U32(Modules()[0], SSU_SIG_SLOT));
}

// The id belongs to the slot's record, which outlives the module, so a module that returns under
// another address still gets its old id.
TEST_F(SsuFactoryTest, PersistedRecordGivesItsIdAgain)
{
    m_bus.push_back(MakeModule(3, 0, 1, "ABCDEF000001"));
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    ASSERT_EQ(1u, Modules().size());
    const u16 u16Id = Modules()[0]->GetEquipId();
    /* silent, removed, back again: the same id from the record of its slot */
    m_bus[0].bSilent = true;
    PostToFactory(9, SSU_PROTOCOL_BUS, SSU_CTRL_REDISCOVER, {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(RunToState(SSU_SCAN_PASS));
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    ASSERT_TRUE(Modules().empty());
    m_bus[0].bSilent = false;
    m_bus[0].u8Addr = 6;
    // The scanner is already supervising, so the wait below would prove nothing by itself. 60
    // ticks contain at least one of the queries sent every 50 calls; its answer creates the module
    // and starts a pass.
    Tick(60);
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    ASSERT_EQ(1u, Modules().size());
    EXPECT_EQ(u16Id, Modules()[0]->GetEquipId());
    EXPECT_EQ(6u, U32(Modules()[0], SSU_SIG_ADDR));
}

// The scanner is supervising with one known module, so a frame wrongly accepted would change its
// name, its identity word, the number of modules or the state.
TEST_F(SsuFactoryTest, MalformedFramesChangeNothing)
{
    m_bus.push_back(MakeModule(3, 0, 0, "ABCDEF000001"));
    ASSERT_TRUE(RunToState(SSU_SCAN_SUPERVISE));
    CSsuEquipment *p = ModuleAt(3);
    ASSERT_NE(nullptr, p);
    EquipInfo stBefore = {};
    ASSERT_EQ(0, p->GetEquipInfo(&stBefore));
    const u32 u32Word = U32(p, SSU_SIG_IDENT_WORD);
    struct Case {
        const char *pszWhat;
        std::vector<u8> payload;
        u16 u16Src;
    };
    // A valid frame that would set the identity word to 0x01020304; several cases below spoil one
    // property of it, so the rejection has one cause.
    const std::vector<u8> good = Payload(0x8012, 3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 1, 0, 0, 1, 2, 3, 4});
    std::vector<u8> longClaim = good;
    // Two key bytes come before the six head bytes, so index 7 is the data length. 9 is more than
    // the 8 data bytes of a CAN frame.
    longClaim[7] = 9;
    std::vector<u8> shortData = good;
    // 8 bytes of key and head leave 4 data bytes, while the head still claims 8.
    shortData.resize(12);
    const Case kCases[] = {
        {"empty", {}, 12},
        {"head only, cut", std::vector<u8>(good.begin(), good.begin() + 7), 12},
        {"claims 9 data bytes", longClaim, 12},
        {"fewer data bytes than claimed", shortData, 12},
        {"another protocol", Payload(0x8012, 3, 0x21, SSU_CTRL_IDENTITY, {0, 1, 0, 0, 1, 2, 3, 4}), 12},
        {"another port", good, 13},
        {"identity of an unknown address", Payload(0x8012, 77, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 1, 0, 0, 1, 2, 3, 4}), 12},
        {"reply code 1", Payload(0x8012, 3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0x10, 1, 0, 0, 1, 2, 3, 4}), 12},
        {"unknown identity id", Payload(0x8012, 3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 9, 0, 0, 1, 2, 3, 4}), 12},
        {"identity 6 with 2 data bytes", Payload(0x8012, 3, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 6}), 12},
    };
    for (const Case &c : kCases) {
        MsgHead *pstMsg = IVRA_MsgAlloc(c.u16Src, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(c.payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        // An empty vector may give a null pointer, which memcpy must not receive even for a length
        // of 0.
        if (!c.payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), c.payload.data(), c.payload.size());
        }
        // Rejected frames also return 0, so the return value tells nothing; the comparisons below
        // decide.
        EXPECT_EQ(0, m_pFactory->OnDeviceMsg(pstMsg)) << c.pszWhat;
        // The message stays the caller's: OnDeviceMsg reads it and does not free it.
        IVRA_MsgFree(pstMsg);
        EquipInfo stAfter = {};
        ASSERT_EQ(0, p->GetEquipInfo(&stAfter));
        EXPECT_EQ(0, memcmp(&stBefore, &stAfter, sizeof(stAfter))) << c.pszWhat;
        EXPECT_EQ(u32Word, U32(p, SSU_SIG_IDENT_WORD)) << c.pszWhat;
        EXPECT_EQ(1u, Modules().size()) << c.pszWhat;
        EXPECT_EQ(SSU_SCAN_SUPERVISE, m_pScanner->State()) << c.pszWhat;
    }
    // The scanner itself does report a foreign protocol, with 1, while OnDeviceMsg returned 0 for
    // the same kind of frame.
    EXPECT_EQ(1u, m_pScanner->OnFrame(CanRecvFrame{0, {3, 0x21, 0x50, 1, 0, 8}, {0, 1, 0, 0, 1, 2, 3, 4}}));
}

// Needs no fixture: the refusals are a missing list, no items, six items, and a port whose second
// field is 126, each answered with 3.
TEST(SsuRegFactory, RefusesBadItemLists)
{
    const SsuPortCfg kOk = {IVRA_MODULE_PORT_CAN, 8, 1, 1};
    const SsuPortCfg kHigh = {IVRA_MODULE_PORT_CAN, 126, 1, 1};
    const SsuPortCfg kSix[6] = {kOk, kOk, kOk, kOk, kOk, kOk};
    EXPECT_EQ(3, Ssu_RegFactory(1, nullptr, &kSys));
    EXPECT_EQ(3, Ssu_RegFactory(0, &kOk, &kSys));
    EXPECT_EQ(3, Ssu_RegFactory(6, kSix, &kSys));
    EXPECT_EQ(3, Ssu_RegFactory(1, &kHigh, &kSys));
    // Built directly and not registered, just to ask for its types: the module type comes first,
    // then the summary's.
    CSsuFactory factory(1, &kOk, kSys);
    u16 au16Types[2] = {};
    u16 u16Num = 0;
    EXPECT_EQ(0, factory.GetTypeNum(&u16Num));
    EXPECT_EQ(2u, u16Num);
    EXPECT_EQ(0, factory.GetTypeList(au16Types));
    EXPECT_EQ(0x8012u, au16Types[0]);
    EXPECT_EQ(0x8011u, au16Types[1]);
}

}  // namespace
}  // namespace ssutest
