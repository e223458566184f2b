/* The rectifier group's control on the CAN link: broadcasts of its settings, the repetition of the set-points, its commands. */
#include "ivra_sys_maintain_mgr.h"
#include "psu_bus.h"
#include "system_equip_factory.h"

namespace psutest {
namespace {

// Checks what the rectifier group sends on the CAN link when a setting is written, when its
// periodic Run repeats the set-points, and when a command clears its signals. A test writes
// through SetF or SetU, and GroupFrames then pumps the queue and returns the group's frames as hex
// text to compare with Three. The group sends only once Run has counted a rectifier object and
// SetLink has named a port, so most tests begin with WithOneRectifier. Frames pile up in m_frames
// until a test clears them.
constexpr u32 kGroupFrameId = 0x108080FEu;   /* protocol 0x21, address 0, control byte 0x80 */

class PsuGroupCanTest : public PsuBusTest {
protected:
    void SetUp() override
    {
        // The base fixture must be up first, since the group is created in its manager. A failed
        // ASSERT here keeps the test body from running.
        PsuBusTest::SetUp();
        ASSERT_EQ(0, Psu_CreateGroupEquip(&kSys));
        ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, &m_pGroupEquip));
        m_pGroup = dynamic_cast<CEquipPsuGroup *>(m_pGroupEquip);
        ASSERT_NE(nullptr, m_pGroup);
    }
    // Builds a rectifier by hand, without the factory's search. The name digit is '0' + u8Addr, so
    // addresses must stay between 0 and 9, and each call needs an id of its own.
    CEquipCanPsu *Add(u16 u16Id, u8 u8Addr)
    {
        const EquipInfo stInfo = {u16Id, PSU_TYPE, u8Addr, {'S', static_cast<u8>('0' + u8Addr)}};
        CEquipCanPsu *p = new CEquipCanPsu(&stInfo, IVRA_MODULE_PORT_CAN, m_u32Handle);
        EXPECT_EQ(0, p->Init());
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        EXPECT_EQ(0, SysMaintain_AddEquip(u16Id));
        PsuCanAddrInfo stRec = {};
        // 100 half-amperes in the upper word, a rated current of 50 A.
        stRec.u32RatedInfo = 100u << 16;
        stRec.u16SoftAddr = u8Addr;
        (void)p->SyncInfo(&stRec);
        return p;
    }
    /* A rectifier on CAN and the group's count of rectifier objects taken. */
    void WithOneRectifier()
    {
        (void)Add(0x1100, 1);
        // The link is set before Run, and the pump and clear afterwards drop whatever that run
        // sent, so tests start with an empty log.
        m_pGroup->SetLink(PSU_LINK_CAN, IVRA_MODULE_PORT_CAN);
        (void)m_pGroup->Run();   /* the once-a-second collection counts it */
        Pump();
        m_frames.clear();
    }
    // The value is passed by address, so the caller must choose SetF or SetU to suit the signal's
    // type.
    u16 SetF(u16 u16Sig, float f) { return m_pGroup->SetSig(PSU_GROUP_ID, u16Sig, &f); }
    u16 SetU(u16 u16Sig, u32 u) { return m_pGroup->SetSig(PSU_GROUP_ID, u16Sig, &u); }
    /* The group frames sent since the last clear, as hex data. */
    std::vector<std::string> GroupFrames()
    {
        Pump();
        std::vector<std::string> out;
        for (const Frame &f : m_frames) {
            if (f.u32Id == kGroupFrameId) {
                // Eight times "XX " and the terminator, 25 bytes. Each snprintf writes three
                // characters and a terminator that the next one overwrites.
                char sz[3 * 8 + 1] = {};
                for (size_t i = 0; i < f.data.size() && i < 8; ++i) {
                    snprintf(sz + 3 * i, 4, "%02X ", f.data[i]);
                }
                std::string s(sz);
                // Cuts the last blank. For a frame without data size() - 1 wraps to npos, and
                // substr still gives an empty string.
                out.push_back(s.substr(0, s.size() - 1));
            }
        }
        return out;
    }
    static std::vector<std::string> Three(const std::string &s) { return {s, s, s}; }

    CIvraEquipmentBase *m_pGroupEquip = nullptr;
    CEquipPsuGroup *m_pGroup = nullptr;
};

TEST_F(PsuGroupCanTest, WithoutRectifierObjectsEverySettingIsAcceptedWithoutAFrame)
{
    m_pGroup->SetLink(PSU_LINK_CAN, IVRA_MODULE_PORT_CAN);
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SIG_OBJ_NUM));
    EXPECT_EQ(0, SetF(0x2001, 54.0f));
    EXPECT_EQ(0, SetU(PSG_SET_WALKIN_EN, 1));
    EXPECT_EQ(0, SetU(PSG_SET_SEQ_INTERVAL, 5));
    EXPECT_TRUE(GroupFrames().empty());
    // With a rectifier present the same interval of 5 sets this flag, as the walk-in test shows.
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SIG_SEQ_START)) << "no action at all";
}

TEST_F(PsuGroupCanTest, SettingsBroadcastThreeFramesByTheirKind)
{
    WithOneRectifier();
    // bFloat selects whether f or u is written; the other one is ignored.
    struct Case {
        u16 u16Sig;
        bool bFloat;
        float f;
        u32 u;
        const char *pszData;
    };
    /* float: value x 1024 in bytes 4-7; u32 in bytes 4-7; byte in byte 3 */
    const Case kCases[] = {
        {0x2001, true, 53.5f, 0, "01 00 00 00 00 00 D6 00"},
        {0x2002, true, 59.5f, 0, "01 02 00 00 00 00 EE 00"},
        {0x2034, true, 48.0f, 0, "01 01 00 00 00 00 C0 00"},
        {0x2030, true, 50.0f, 0, "01 04 00 00 00 00 02 00"},   /* divided by 100 */
        {0x2004, false, 0, 200, "01 0C 00 00 00 00 00 C8"},
        {0x2039, false, 0, 1000, "01 12 00 00 00 00 03 E8"},
        {0x2007, false, 0, 1, "01 33 00 01 00 00 00 00"},
        {0x203A, false, 0, 1, "01 41 00 01 00 00 00 00"},
        {0x2006, false, 0, 0, "01 32 00 00 00 00 00 00"},
    };
    for (const Case &c : kCases) {
        // GroupFrames does not empty the log, so without this each case would also see the frames
        // of the cases before it.
        m_frames.clear();
        EXPECT_EQ(0, c.bFloat ? SetF(c.u16Sig, c.f) : SetU(c.u16Sig, c.u)) << std::hex << c.u16Sig;
        EXPECT_EQ(Three(c.pszData), GroupFrames()) << std::hex << c.u16Sig;
    }
    m_frames.clear();
    EXPECT_EQ(0, SetU(0x200B, 90)) << "a setting without a handler is simply stored";
    EXPECT_TRUE(GroupFrames().empty());
}

TEST_F(PsuGroupCanTest, TheCoefficientIsLimitedToTheMaximumAndDividedBy100)
{
    WithOneRectifier();
    // Written straight into the equipment, past SetSig, so it adds no frames to those compared
    // below.
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, PSG_SET_MAX_CURR, 100.0f));
    EXPECT_EQ(0, SetF(0x2003, 110.0f));
    // 110 is cut to the maximum of 100, divided to 1.00 and sent as 1024 = 0x0400. The 50 below is
    // under the maximum and gives 0.5 x 1024 = 0x0200.
    EXPECT_EQ(Three("01 03 00 00 00 00 04 00"), GroupFrames());
    EXPECT_EQ(1u, LogCount("limV 1.000000"));
    m_frames.clear();
    EXPECT_EQ(0, SetF(0x2003, 50.0f));
    EXPECT_EQ(Three("01 03 00 00 00 00 02 00"), GroupFrames());
}

TEST_F(PsuGroupCanTest, WalkInSendsItsTimeOrZeroAndSequentialStartSetsItsFlag)
{
    WithOneRectifier();
    ASSERT_EQ(8u, U32(m_pGroup, PSG_SET_WALKIN_TIME));
    EXPECT_EQ(0, SetU(PSG_SET_WALKIN_EN, 1));
    // Switching on sends the stored time of 8 under value id 0x10C; switching off sends 0 under
    // the same id.
    EXPECT_EQ(Three("01 0C 00 00 00 00 00 08"), GroupFrames());
    m_frames.clear();
    EXPECT_EQ(0, SetU(PSG_SET_WALKIN_EN, 0));
    EXPECT_EQ(Three("01 0C 00 00 00 00 00 00"), GroupFrames());
    m_frames.clear();
    EXPECT_EQ(0, SetU(PSG_SET_SEQ_INTERVAL, 5));
    EXPECT_EQ(Three("01 0D 00 00 00 00 00 05"), GroupFrames());
    EXPECT_EQ(1u, U32(m_pGroup, PSG_SIG_SEQ_START));
    EXPECT_EQ(0, SetU(PSG_SET_SEQ_INTERVAL, 0));
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SIG_SEQ_START));
}

TEST_F(PsuGroupCanTest, AFailedPostFailsTheSetting)
{
    WithOneRectifier();
    // The link is changed only after a rectifier was counted; with a count of 0 the settings would
    // be accepted without any post to fail.
    m_pGroup->SetLink(PSU_LINK_CAN, 59);   /* a module nobody registered */
    EXPECT_NE(0, SetF(0x2001, 53.5f));
    EXPECT_NE(0, SetU(PSG_SET_SEQ_INTERVAL, 5));
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SIG_SEQ_START)) << "refused: the flag keeps its value";
}

TEST_F(PsuGroupCanTest, ReScanRequestAndClearCommands)
{
    WithOneRectifier();
    // The signal is 1 while a re-addressing runs. A request turns it to 2 only from 0, and writing
    // 0 requests nothing.
    ASSERT_EQ(0, EquipSetU32(m_pGroup, PSG_SIG_READDRESS, 1));
    EXPECT_EQ(0, SetU(0x203B, 1));
    EXPECT_EQ(1u, U32(m_pGroup, PSG_SIG_READDRESS)) << "a re-addressing under way is left alone";
    ASSERT_EQ(0, EquipSetU32(m_pGroup, PSG_SIG_READDRESS, 0));
    EXPECT_EQ(0, SetU(0x203B, 0));
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SIG_READDRESS));
    EXPECT_EQ(0, SetU(0x203B, 1));
    EXPECT_EQ(2u, U32(m_pGroup, PSG_SIG_READDRESS));
    // Two, because the request that was ignored is logged as well.
    EXPECT_EQ(2u, LogCount("Ctrl In: 1"));
    EXPECT_EQ(1u, LogCount("Flag: 0"));

    ASSERT_EQ(0, EquipSetU32(m_pGroup, PSG_SET_UPDATE_FAULT, 1));
    EXPECT_EQ(0, m_pGroup->ClearCmd(0x2267));
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SET_UPDATE_FAULT));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, PSG_SET_EXPECTED, 5));
    EXPECT_EQ(0, m_pGroup->ClearCmd(0x2262));
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SET_EXPECTED));
    // Set to 5 again before each way of clearing, so that every zero comes from the call just
    // before it.
    ASSERT_EQ(0, EquipSetU32(m_pGroup, PSG_SET_EXPECTED, 5));
    EXPECT_EQ(0, SetU(0x2009, 1));
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SET_EXPECTED));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, PSG_SET_EXPECTED, 5));
    EXPECT_EQ(0, m_pGroup->ImportSigValue());
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SET_EXPECTED));
}

/* Automatic mode: nothing is repeated until the release 300 runs after the rectifier appeared; then the
 * coefficient and the voltage go out, three frames each, in 99 runs of 100. */
TEST_F(PsuGroupCanTest, AutomaticModeRepeatsOnlyOnceReleased)
{
    (void)Add(0x1100, 1);
    // WithOneRectifier is not used here because its own Run would shift the count of 300 by one.
    m_pGroup->SetLink(PSU_LINK_CAN, IVRA_MODULE_PORT_CAN);
    const std::string kCoef = "01 03 00 00 00 00 04 D7";   /* 121 / 100 x 1024 = 1239 */
    const std::string kVolt = "01 00 00 00 00 00 D6 00";   /* 53.5 x 1024 */
    /* the first run collects the count 0x1060 after its control step; 299 more count 299 */
    for (int i = 0; i < 300; ++i) {
        (void)m_pGroup->Run();
    }
    EXPECT_TRUE(GroupFrames().empty());
    EXPECT_EQ(0u, U32(m_pGroup, 0x2024));
    (void)m_pGroup->Run();
    // This is the 301st Run, but the control step of the first one still saw a count of 0.
    EXPECT_EQ(1u, U32(m_pGroup, 0x2024)) << "released on the 300th run with rectifier objects";
    std::vector<std::string> frames = GroupFrames();
    ASSERT_EQ(6u, frames.size());
    EXPECT_EQ(Three(kCoef), std::vector<std::string>(frames.begin(), frames.begin() + 3));
    EXPECT_EQ(Three(kVolt), std::vector<std::string>(frames.begin() + 3, frames.end()));
    /* 300 runs more: exactly three left out, one in every 100 */
    m_frames.clear();
    std::vector<size_t> sizes;
    for (int i = 0; i < 300; ++i) {
        (void)m_pGroup->Run();
        // Pumped and cleared after each run, so every entry holds the frames of one run only.
        sizes.push_back(GroupFrames().size());
        m_frames.clear();
    }
    u32 u32Empty = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] == 0) {
            ++u32Empty;
            // The cycle may start anywhere in the window, so each empty run is compared with the
            // one 100 before it. Three empty runs in 300 then mean exactly one per cycle.
            if (i >= 100) {
                EXPECT_EQ(0u, sizes[i - 100]) << "every 100th run";
            }
        } else {
            EXPECT_EQ(6u, sizes[i]);
        }
    }
    EXPECT_EQ(3u, u32Empty);
}

TEST_F(PsuGroupCanTest, ManualModeRepeatsAtOnceAndAGroupWithoutRectifiersSendsNothing)
{
    CSystemEquipFactory sysFactory;
    ASSERT_EQ(0, sysFactory.CreateEquip());
    CIvraEquipmentBase *pSys = nullptr;
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(0x8001, 1, &pSys));
    // Puts the system equipment into manual mode, which the group must follow without the 300-run
    // hold-off.
    ASSERT_EQ(0, EquipSetU32(pSys, 0x2101, 1));
    for (int i = 0; i < 20; ++i) {
        (void)m_pGroup->Run();
    }
    EXPECT_TRUE(GroupFrames().empty()) << "no link, nowhere to send";
    WithOneRectifier();
    (void)m_pGroup->Run();
    // Three coefficient and three voltage frames from a single run, while the release signal
    // checked below stays 0.
    EXPECT_EQ(6u, GroupFrames().size());
    EXPECT_EQ(0u, U32(m_pGroup, 0x2024));
}

}  // namespace
}  // namespace psutest
