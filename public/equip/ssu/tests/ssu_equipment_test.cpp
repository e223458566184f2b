/* One SSU module against a scripted module on the CAN port's queue. */
#include "ivra_sys_maintain_mgr.h"
#include "ssu_bus.h"

namespace ssutest {
namespace {

// Fields in order: the port, the highest slot 8, the summary flag 0, and 1 to derive the slot from
// the hardware address.
const SsuPortCfg kNoSummary = {IVRA_MODULE_PORT_CAN, 8, 0, 1};
// Both bytes of the id differ, so a swapped byte order would show in the registration payload and
// the information item, which carry it as 0x00, 0x12.
constexpr u16 kId = 0x1200;

// Builds one module by hand, without discovery, so each test controls exactly when the module runs
// and what it receives.
class SsuEquipmentTest : public SsuBusTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the manager and the handle used below come from the base
        // fixtures.
        SsuBusTest::SetUp();
        // Hardware address 0:2 belongs to slot 0 x 4 + 2 + 1 = 3, which matches the ordinal given
        // to the module below.
        m_bus.push_back(MakeModule(5, 0, 2, "ABCDEF000001"));
        EquipInfo st = {kId, IVRA_EQUIP_TYPE_SSU, 3, {}};
        // The 20 bytes fill the name without a terminator: 12 serial characters, then the 8 that a
        // serial word yields.
        memcpy(st.au8Name, "ABCDEF000001OB001239", 20);
        m_pModule = new CSsuEquipment(&st, m_u32Handle);
        ASSERT_EQ(0, m_pModule->Init(&kNoSummary, &kSys, 5));
        ASSERT_EQ(0, m_pManager->AddEquip(m_pModule));
        ASSERT_EQ(0, SysMaintain_AddEquip(kId));
    }
    /* Runs the module alone (the factory stays in its first states, away from the module). */
    void Run(u32 u32Count = 1)
    {
        for (u32 i = 0; i < u32Count; ++i) {
            // Counted before the run, so frames sent in the first run carry tick 1. The pump after
            // each run delivers the bus's answers before the next run starts.
            ++m_u32Tick;
            (void)m_pModule->Run();
            Pump();
        }
    }
    // Hands the module a values frame directly, past the scripted bus, so it also works while the
    // bus module is silent. The signal number goes into bytes 0-1 and the value, high byte first,
    // into bytes 4-7: 0x181 with 10240 becomes 01 81 00 00 00 00 28 00. Another address tests the
    // module's own filter.
    void Value(u16 u16Sig, u32 u32Raw, u8 u8Addr = 5)
    {
        PostToModule(m_pModule, u8Addr, SSU_CTRL_VALUES,
                     {static_cast<u8>(u16Sig >> 8), static_cast<u8>(u16Sig), 0, 0, static_cast<u8>(u32Raw >> 24),
                      static_cast<u8>(u32Raw >> 16), static_cast<u8>(u32Raw >> 8), static_cast<u8>(u32Raw)});
    }
    // Given to the manager in SetUp. A test that destroys it has to take it out with DeleteEquip
    // first.
    CSsuEquipment *m_pModule = nullptr;
};

// Follows a module from Init through its first registration and periodic reads to its destructor.
TEST_F(SsuEquipmentTest, InitInvalidatesAndRegistrationFollows)
{
    EXPECT_EQ(5u, U32(m_pModule, SSU_SIG_ADDR));
    EXPECT_EQ(3u, U32(m_pModule, SSU_SIG_SLOT));
    // Measured signals start invalid, so a reader cannot take an initial zero for a measurement.
    for (u16 u16Sig : {0x1002, 0x1003, 0x1004, 0x1021, 0x101D, 0x101F, 0x1005, 0x1008, 0x1007, 0x100A, 0x101A}) {
        EXPECT_TRUE(Invalid(m_pModule, u16Sig)) << std::hex << u16Sig;
    }
    // Four version characters and the terminator.
    char acVer[5] = {};
    ASSERT_EQ(0, m_pModule->GetSigValue(SSU_SIG_SW_VER, acVer));
    EXPECT_STREQ("NA", acVer);
    EXPECT_FALSE(m_pModule->IsRegistered());
    Run(1);
    ASSERT_EQ(2u, m_regs.size());
    // The first record covers control key 0x40 alone, the second 0x51 to 0x83. They leave out
    // 0x50, the identity answers, which the factory registers for every address. The module's
    // frames come back as type 0x604, the factory's as 0x603.
    const u8 kFirst[2] = {0x40, 0x51}, kLast[2] = {0x40, 0x83};
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<u8> &b = m_regs[i];
        ASSERT_EQ(12u, b.size());
        EXPECT_EQ((std::vector<u8>{1, 0x25, kFirst[i], 0, kLast[i], 0, 5, 0x04, 0x06, static_cast<u8>(kId),
                                   static_cast<u8>(kId >> 8)}),
                  std::vector<u8>(b.begin(), b.begin() + 11));
    }
    EXPECT_TRUE(m_pModule->IsRegistered());
    EXPECT_EQ(0u, U32(m_pModule, SSU_SET_UPDATE_FAIL));
    // The serial signal is filled from the equipment's name at registration; 20 characters need 21
    // bytes here.
    char acSerial[21] = {};
    ASSERT_EQ(0, m_pModule->GetSigValue(SSU_SIG_SERIAL, acSerial));
    EXPECT_STREQ("ABCDEF000001OB001239", acSerial);
    EXPECT_EQ(SSU_LABEL_LENGTH, m_pModule->LabelState()) << "the label reading starts with the registration";
    /* read at once, then every 15 runs */
    Run(44);
    std::vector<u32> ticks;
    // 45 runs have passed, so the reads fall at 1, 1 + 15 and 1 + 30; the next one is due at run
    // 46.
    for (const Sent &s : SentWith(SSU_CTRL_VALUES, 5)) {
        ticks.push_back(s.u32Tick);
        EXPECT_EQ(std::vector<u8>(8, 0), s.data);
    }
    EXPECT_EQ((std::vector<u32>{1, 16, 31}), ticks);
    EXPECT_FLOAT_EQ(10.0f, F(m_pModule, 0x1003));
    EXPECT_EQ(0u, U32(m_pModule, SSU_SIG_COMM_FAIL));
    /* the destructor deregisters both records */
    ASSERT_EQ(0, m_pManager->DeleteEquip(m_pModule));
    // DeleteEquip only takes the module out of the manager; the object is still the test's to
    // free. The destructor queues its deregistrations, which reach m_unregs only through the pump
    // below.
    delete m_pModule;
    Pump();
    ASSERT_EQ(2u, m_unregs.size());
    EXPECT_EQ(5u, m_unregs[0][6]);
}

// The unanswered count rises when a read goes out, so it stands at 5 right after run 61 and
// reaches 6 at run 76. Only the sixth sets the communication failure and invalidates the measured
// values.
TEST_F(SsuEquipmentTest, SixUnansweredReadsFailTheModule)
{
    m_bus[0].bSilent = true;
    Run(1);
    // Values planted by hand, because the silent module never delivers one. They must survive five
    // unanswered reads and vanish with the sixth.
    ASSERT_EQ(0, EquipSetFloat(m_pModule, 0x1003, 7.0f));
    ASSERT_EQ(0, EquipSetU32(m_pModule, 0x1008, 11));
    Run(60);   /* reads at runs 1, 16, 31, 46, 61: five unanswered */
    EXPECT_EQ(5u, m_pModule->Unanswered());
    EXPECT_EQ(0u, U32(m_pModule, SSU_SIG_COMM_FAIL));
    EXPECT_FLOAT_EQ(7.0f, F(m_pModule, 0x1003));
    Run(15);   /* the sixth */
    EXPECT_EQ(6u, m_pModule->Unanswered());
    EXPECT_EQ(1u, U32(m_pModule, SSU_SIG_COMM_FAIL));
    EXPECT_TRUE(Invalid(m_pModule, 0x1003));
    EXPECT_TRUE(Invalid(m_pModule, 0x1008));
    char acVer[5] = {};
    ASSERT_EQ(0, m_pModule->GetSigValue(SSU_SIG_HW_VER, acVer));
    EXPECT_STREQ("NA", acVer);
    // Two more reads go out in these runs, at 91 and 106, without moving the count.
    Run(30);
    EXPECT_EQ(6u, m_pModule->Unanswered()) << "capped";
    /* a frame of another address changes nothing, an answer of its own resets the count */
    Value(0x181, 4096, 6);
    // Had the frame from address 6 been taken, the count would be 0 and the current 4096 / 1024 =
    // 4 A.
    EXPECT_EQ(6u, m_pModule->Unanswered());
    EXPECT_TRUE(Invalid(m_pModule, 0x1003));
    Value(0x181, 4096);
    EXPECT_EQ(0u, m_pModule->Unanswered());
    EXPECT_FLOAT_EQ(4.0f, F(m_pModule, 0x1003));
    m_bus[0].bSilent = false;
    // Run 121 is the next read, and the bus module answers again; the failure signal is checked
    // after it.
    Run(15);
    EXPECT_EQ(0u, U32(m_pModule, SSU_SIG_COMM_FAIL));
}

// Raw values are fixed-point numbers in which 1024 stands for one unit. Powers are also brought
// from W to kW: 2048000 / 1024 = 2000 W, stored as 2.0.
TEST_F(SsuEquipmentTest, ValuesAreDecodedPerProtocolSignal)
{
    // Gets the first read and its answers out of the way, so they cannot overwrite the values
    // posted below.
    Run(1);
    struct Case {
        u16 u16ProtoSig;
        u32 u32Raw;
        u16 u16Sig;
        bool bFloat;
        float fExpected;
    };
    const Case kCases[] = {
        {0x175, 54784, 0x1002, true, 53.5f},      /* output voltage, / 1024 */
        {0x17F, 26112, 0x100A, true, 25.5f},      /* temperature */
        {0x181, 10240, 0x1003, true, 10.0f},      /* output current */
        {0x172, 5120, 0x1021, true, 5.0f},        /* input current */
        {0x173, 2048000, 0x101D, true, 2.0f},     /* output power, W / 1000 */
        {0x170, 1536000, 0x101F, true, 1.5f},     /* input power */
        {0x178, 61440, 0x1004, true, 60.0f},      /* PV voltage */
        {0x176, 106700, 0x1007, false, 104.0f},   /* current limit point: value >> 10 */
        {0x10E, 12345, 0x1008, false, 12345.0f},  /* running time as it comes */
    };
    for (const Case &c : kCases) {
        Value(c.u16ProtoSig, c.u32Raw);
        if (c.bFloat) {
            EXPECT_FLOAT_EQ(c.fExpected, F(m_pModule, c.u16Sig)) << std::hex << c.u16ProtoSig;
        } else {
            // The limit point loses its fraction in the shift: 106700 / 1024 is about 104.2 and is
            // stored as 104.
            EXPECT_EQ(static_cast<u32>(c.fExpected), U32(m_pModule, c.u16Sig)) << std::hex << c.u16ProtoSig;
        }
    }
    /* an unknown signal and answers with a reply code change nothing */
    Value(0x199, 1024);
    // The upper four bits of byte 0 are the reply code, here 1, and the rest is signal 0x175. If
    // the code were ignored, the voltage would turn into 4096 / 1024 = 4 V.
    PostToModule(m_pModule, 5, SSU_CTRL_VALUES, {0x11, 0x75, 0, 0, 0, 0, 0x10, 0});
    EXPECT_FLOAT_EQ(53.5f, F(m_pModule, 0x1002));
    /* a module that reports itself off: output voltage 0, a PV voltage below 10 V is 0 */
    Value(0x183, 1u << 9);
    // Status bit 9 sets both the reported state and the on/off setting 0x2001, so the setting
    // follows what the module really does.
    EXPECT_EQ(1u, U32(m_pModule, 0x1005));
    EXPECT_EQ(1u, U32(m_pModule, 0x2001));
    EXPECT_FLOAT_EQ(0.0f, F(m_pModule, 0x1002));
    Value(0x178, 9 * 1024);
    EXPECT_FLOAT_EQ(0.0f, F(m_pModule, 0x1004));
    Value(0x178, 12 * 1024);
    EXPECT_FLOAT_EQ(12.0f, F(m_pModule, 0x1004));
    // Bit 9 is gone, so the off state ends with this answer. Bit 6 reaches 0x1018 at once, without
    // the three answers that fault and protection need.
    Value(0x183, 1u << 6);
    EXPECT_EQ(0u, U32(m_pModule, 0x1005));
    EXPECT_EQ(1u, U32(m_pModule, 0x1018));
}

// Each bit keeps its own count, and clearing takes three equal answers just as raising does.
TEST_F(SsuEquipmentTest, FaultAndProtectionTakeThreeEqualStatusAnswers)
{
    Run(1);
    const u32 kFault = 1u << 2, kProt = 1u << 3;
    struct Step {
        u32 u32Status;
        u32 u32Fault;
        u32 u32Prot;
    };
    // Protection is set in answers 1, 2 and 3, so it rises at 3; it is missing from 4, 5 and 6, so
    // it clears at 6. Fault is seen in 0 and 1, lost in 2, seen again in 3, 4 and 5, so it rises
    // at 5 and clears at 8.
    const Step kSteps[] = {
        {kFault, 0, 0}, {kFault | kProt, 0, 0}, {kProt, 0, 0},   /* the fault bit drops out: its count restarts */
        {kFault | kProt, 0, 1}, {kFault, 0, 1}, {kFault, 1, 1}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0},
    };
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i) {
        Value(0x183, kSteps[i].u32Status);
        EXPECT_EQ(kSteps[i].u32Fault, U32(m_pModule, 0x1015)) << "answer " << i;
        EXPECT_EQ(kSteps[i].u32Prot, U32(m_pModule, 0x1014)) << "answer " << i;
    }
    // One line for the rise and one for the clearing: the log follows changes of the alarm, not
    // each status answer.
    EXPECT_EQ(2u, LogCount("SSU :Alarm u16SigID 0x1015"));
    EXPECT_EQ(1u, LogCount("SSU :Alarm u16SigID 0x1015 u32AlarmValue 1"));
}

// On/off settings travel in bytes 2-3 of the frame, numeric ones in bytes 4-7. The current limit
// is given in percent and cut to a whole number: 104 / 100 x 1024 = 1064.96 goes out as 1064, or
// 0x0428.
TEST_F(SsuEquipmentTest, SettingsBecomeSetFrames)
{
    Run(1);
    struct Case {
        u16 u16Sig;
        bool bFloat;
        float fValue;
        std::vector<u8> data;
    };
    const Case kCases[] = {
        {0x2001, false, 1, {0x01, 0x32, 0, 1, 0, 0, 0, 0}},
        {0x2002, false, 1, {0x01, 0x33, 0, 1, 0, 0, 0, 0}},
        {0x2003, false, 1, {0x01, 0x35, 0, 1, 0, 0, 0, 0}},
        {0x2004, true, 53.5f, {0x01, 0x00, 0, 0, 0, 0, 0xD6, 0x00}},   /* 54784 */
        {0x2005, true, 80.0f, {0x01, 0x03, 0, 0, 0, 0, 0x03, 0x33}},   /* 0.8 x 1024 = 819 */
        {0x2005, true, 104.0f, {0x01, 0x03, 0, 0, 0, 0, 0x04, 0x28}},  /* 1064 */
    };
    for (const Case &c : kCases) {
        u32 u32Raw = static_cast<u32>(c.fValue);
        if (c.bFloat) {
            // SetSig reads four raw bytes, so a float setting has to pass its bit pattern; the
            // plain cast above would turn 53.5 into 53.
            memcpy(&u32Raw, &c.fValue, 4);
        }
        const size_t uBefore = m_sent.size();
        EXPECT_EQ(0, m_pModule->SetSig(kId, c.u16Sig, &u32Raw)) << std::hex << c.u16Sig;
        Pump();
        ASSERT_EQ(uBefore + 1, m_sent.size());
        EXPECT_EQ(5u, m_sent.back().u8Addr);
        EXPECT_EQ(SSU_CTRL_SET, m_sent.back().u8Control);
        EXPECT_EQ(c.data, m_sent.back().data) << std::hex << c.u16Sig;
    }
    const u32 u32One = 1;
    // Taken once for all the refusals below, so a frame from any of them shows in the final
    // comparison.
    const size_t uBefore = m_sent.size();
    EXPECT_EQ(1, m_pModule->SetSig(kId, 0x2006, &u32One));
    EXPECT_EQ(1u, LogCount("SSU Unknow SetSigId 0x2006"));
    EXPECT_EQ(1, m_pModule->SetSig(kId + 1, 0x2001, &u32One)) << "another equipment's id";
    ASSERT_EQ(0, m_pModule->SetSigInvalid(SSU_SIG_ADDR));
    EXPECT_EQ(1, m_pModule->SetSig(kId, 0x2001, &u32One)) << "without an address";
    // Address 0 is the broadcast address, so a set frame sent there would reach the whole bus
    // instead of one module.
    ASSERT_EQ(0, EquipSetU32(m_pModule, SSU_SIG_ADDR, 0));
    EXPECT_EQ(1, m_pModule->SetSig(kId, 0x2001, &u32One));
    Pump();
    EXPECT_EQ(uBefore, m_sent.size());
}

// GetSetSigRequest returns 0 while the request is open and 1 once there is none.
TEST_F(SsuEquipmentTest, OnOffRequestEndsWithTheModulesSetAnswer)
{
    Run(1);
    const u32 u32Off = 1;
    ASSERT_EQ(0, m_pModule->StartSetSigRequest(0x4444, 0x2001, 4, &u32Off));
    Pump();
    ASSERT_FALSE(m_sent.empty());
    // The set frame goes out with the request itself; no run of the module is needed in between.
    EXPECT_EQ(0x132u, m_sent.back().ProtoSig());
    SetSigRequestInfo stReq = {};
    EXPECT_EQ(0, m_pModule->GetSetSigRequest(0x2001, &stReq)) << "pending until the module answers";
    /* another set answer does not end it */
    PostToModule(m_pModule, 5, SSU_CTRL_SET, {0x01, 0x33, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(0, m_pModule->GetSetSigRequest(0x2001, &stReq));
    // The answer has to name the signal of the request: 0x132 belongs to setting 0x2001, while
    // 0x133 above belongs to 0x2002.
    PostToModule(m_pModule, 5, SSU_CTRL_SET, {0x01, 0x32, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(1, m_pModule->GetSetSigRequest(0x2001, &stReq));
    EXPECT_EQ(1u, U32(m_pModule, 0x2001));
}

// Label reads go to the simulator's devices and values to the scripted bus, so the module at
// address 5 has to exist in both.
TEST_F(SsuEquipmentTest, LabelIsReadThroughTheMaintenanceManager)
{
    std::string label = "[Board]\r\nBarCode=SSU0001\r\n";
    // The expected text is filled up with 'x' to the 300 characters that the simulated device
    // reports as its label length.
    label.resize(300, 'x');
    std::string error;
    ASSERT_TRUE(m_reads.Port().AddCan(IVRA_MODULE_PORT_CAN,
                                      "can-ssu@can0:5,label=[Board]\\r\\nBarCode=SSU0001\\r\\n,labellen=300", &error))
        << error;
    Run(1);
    // The bound keeps a label reading that gets stuck from looping for ever; the assertion after
    // the loop then reports its state.
    for (u32 i = 0; i < 20 && m_pModule->LabelState() != SSU_LABEL_DONE; ++i) {
        Run(1);
    }
    ASSERT_EQ(SSU_LABEL_DONE, m_pModule->LabelState());
    // Filled with ones, so the zero expected behind the label must have come from the signal and
    // not from the buffer.
    std::vector<char> text(SSU_ELABEL_LEN, 1);
    ASSERT_EQ(0, m_pModule->GetSigValue(SSU_SIG_ELABEL, text.data()));
    EXPECT_EQ(label, std::string(text.data(), label.size()));
    EXPECT_EQ(0, text[label.size()]);
}

TEST_F(SsuEquipmentTest, LabelLongerThanTheSignalFailsBeforeAnyCopy)
{
    std::string error;
    ASSERT_TRUE(m_reads.Port().AddCan(IVRA_MODULE_PORT_CAN, "can-ssu@can0:5,label=L,labellen=3000", &error)) << error;
    // A copy of the whole signal from before the reading, so that even a partly written label
    // would show in the comparison.
    std::vector<char> before(SSU_ELABEL_LEN, 1);
    ASSERT_EQ(0, m_pModule->GetSigValue(SSU_SIG_ELABEL, before.data()));
    Run(3);   /* registered, started, length known */
    EXPECT_EQ(SSU_LABEL_PAUSE, m_pModule->LabelState()) << "refused at once";
    EXPECT_EQ(1u, LogCount("SSU label len 3000"));
    std::vector<char> after(SSU_ELABEL_LEN, 1);
    ASSERT_EQ(0, m_pModule->GetSigValue(SSU_SIG_ELABEL, after.data()));
    EXPECT_EQ(before, after);
    /* the pause lasts 1200 calls, then it starts again */
    Run(1199);
    // 1199 of the 1200 calls are over; one more ends the pause, which pins the length to the exact
    // call.
    EXPECT_EQ(SSU_LABEL_PAUSE, m_pModule->LabelState());
    Run(1);
    EXPECT_EQ(SSU_LABEL_START, m_pModule->LabelState());
}

// EvaluatePv adds up the seconds it is given. At 10 V the sum 86000 + 401 = 86401 s, just over a
// day, raises the fault; above 50 V 200 + 101 = 301 s clears it.
TEST_F(SsuEquipmentTest, PvArrayFaultFromTheInputVoltage)
{
    Run(1);
    Value(0x178, 10 * 1024);
    m_pModule->EvaluatePv(86000.0f);
    EXPECT_TRUE(Invalid(m_pModule, 0x101A)) << "unknown until the times decide";
    m_pModule->EvaluatePv(401.0f);
    EXPECT_EQ(1u, U32(m_pModule, 0x101A));
    /* communication failure restarts the times */
    Value(0x178, 60 * 1024);
    m_pModule->EvaluatePv(200.0f);
    ASSERT_EQ(0, EquipSetU32(m_pModule, SSU_SIG_COMM_FAIL, 1));
    // The failure is noticed by a call made while it is set. Without this restart the time above
    // 50 V would reach 400 s at the next call and clear the fault too early.
    m_pModule->EvaluatePv(200.0f);
    ASSERT_EQ(0, EquipSetU32(m_pModule, SSU_SIG_COMM_FAIL, 0));
    m_pModule->EvaluatePv(200.0f);
    EXPECT_EQ(1u, U32(m_pModule, 0x101A)) << "200 s above 50 V since the failure";
    m_pModule->EvaluatePv(101.0f);
    EXPECT_EQ(0u, U32(m_pModule, 0x101A));
}

// Items are numbered from 1 and there is one, so number 2 is refused for both the length and the
// content.
TEST_F(SsuEquipmentTest, InformationItemForTheMaintenanceManager)
{
    Run(1);
    ASSERT_EQ(0, m_pModule->SetSigValue(SSU_SIG_SW_VER, "V203"));
    ASSERT_EQ(0, EquipSetU32(m_pModule, SSU_SIG_IDENT_WORD, 0xA1B2C3D4u));
    u16 u16Num = 0, u16Len = 0;
    EXPECT_EQ(0, m_pModule->GetInfoItemNum(&u16Num));
    EXPECT_EQ(1u, u16Num);
    EXPECT_EQ(0, m_pModule->GetInfoItemLen(1, &u16Len));
    EXPECT_EQ(48u, u16Len);
    EXPECT_EQ(1, m_pModule->GetInfoItemLen(2, &u16Len));
    // An 8-byte head that starts with the equipment id, followed by the 48 bytes of the item.
    // Numbers wider than a byte are stored low byte first.
    u8 au8[8 + 48] = {};
    ASSERT_EQ(0, m_pModule->GetInfoItem(1, au8));
    EXPECT_EQ((std::vector<u8>{0x00, 0x12, 0xB0, 0xB0, 0, 0, 0x25, 0}), std::vector<u8>(au8, au8 + 8));
    const u8 *d = au8 + 8;
    EXPECT_EQ((std::vector<u8>{12, 0, 10, 0, 5, 4, 0x25, 0}), std::vector<u8>(d, d + 8));
    EXPECT_EQ(0, memcmp("V203", d + 8, 5));
    EXPECT_EQ(0x06, d[40]);
    EXPECT_EQ(0x20, d[41]);
    EXPECT_EQ((std::vector<u8>{0xD4, 0xC3, 0xB2, 0xA1}), std::vector<u8>(d + 44, d + 48));
    EXPECT_EQ(1, m_pModule->GetInfoItem(2, au8));
    // Preset to 4 so that the 1 must have been written by the call. A recovery module reports 0
    // and so comes before this one.
    u16 u16Rank = 4;
    EXPECT_EQ(0u, m_pModule->GetUpdateProtocol(&u16Rank));
    EXPECT_EQ(1u, u16Rank);
    EXPECT_EQ(0u, m_pModule->GetMaintainFlag()) << "no monitoring device";
}

}  // namespace
}  // namespace ssutest
