/*
 * The heater and the relay air conditioner: creation below the summary,
 * the relay levels on the simulated board, the manual switch, the fault
 * input and the air conditioner's records and working hours.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drv_adapter.h"
#include "drv_dido.h"
#include "io_resource_mgr.h"
#include "ivra_cfg.h"
#include "ivra_product_public.h"
#include "model_fixture.h"
#include "perf_ring_file.h"
#include "qta.h"
#include "system_equip_factory.h"
#include "tc_group_factory.h"
#include "tc_test_cfg.h"

namespace {

using modeltest::ModelTest;

using tctest::kCfg;

CfgDoRow g_astRelays[13] = {
    {0x8001, 1, 0, 0, 2, {0}, {0}},           {0x8001, 1, 0x2350, 0xBF00, 0x4B, {0}, {0}},
    {0x8001, 1, 0x2351, 0xBF01, 0x4C, {0}, {0}}, {0x8001, 1, 0x2352, 0xBF02, 0x4D, {0}, {0}},
    {0x8001, 1, 0x2353, 0xBF03, 0x4E, {0}, {0}}, {0x8001, 1, 0x2354, 0xBF04, 0x4F, {0}, {0}},
    {0x8001, 1, 0x2355, 0xBF05, 0x50, {0}, {0}}, {0x8001, 1, 0x2356, 0xBF06, 0x51, {0}, {0}},
    {0x8001, 1, 0x2357, 0xBF07, 0x52, {0}, {0}}, {0x8001, 1, 0x2358, 0xBF19, 0x53, {0}, {0}},
    {0x8001, 1, 0x2359, 0xBF1A, 0x54, {0}, {0}}, {0x8001, 1, 0x235A, 0xBF1B, 0x55, {0}, {0}},
    {0x8001, 1, 0x235B, 0xBF1C, 0x56, {0}, {0}},
};
const CfgDoTable g_stRelays = {13, 0, g_astRelays, nullptr, {}};
const u16 kRelayIds[] = {0xBF00, 0xBF01, 0xBF02, 0xBF03, 0xBF04, 0xBF05, 0xBF06, 0xBF07, 0xBF19, 0xBF1A, 0xBF1B, 0xBF1C};

u32 g_u32Seconds = 0;
u32 FakeSeconds() { return g_u32Seconds; }

/* A key of a simulated device's state file, -1 when it is not there. */
long SimKey(const std::string &node, const std::string &key)
{
    std::map<std::string, long> state;
    std::istringstream in(zevtest::BoardFileExists("/sim/dev/" + node) ? zevtest::ReadBoardFile("/sim/dev/" + node) : "");
    std::string k;
    long v = 0;
    while (in >> k >> v) {
        state[k] = v;
    }
    return state.count(key) != 0 ? state[key] : -1;
}
/* The unit's own board puts relays 26 and 27 on expander pins 3 and 4 of its first port. */
long HeaterRelay() { return SimKey("pca7", "out3"); }
long AirCondRelay() { return SimKey("pca7", "out4"); }

class TcRelayTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_DoInit());
        ASSERT_EQ(0, IoResourceManagerInit());
        CIvraCfgModule::GetInstance()->ResetForTest();
        IvraGetCfgInstance()->SetDoTable(&g_stRelays);
        const IoResourceKind stKind = {IORES_KIND_DO, 12, kRelayIds};
        ASSERT_EQ(0, GetIoResource()->RegisterResources(1, &stKind));
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        m_pSystem = m_sysFactory.GetEquip();
        ASSERT_NE(nullptr, m_pSystem);
        g_u32Seconds = 0;
        SetSecondNowSource(FakeSeconds);
        m_pFactory = new CTcGroupFactory(kCfg);
    }
    void TearDown() override
    {
        SetSecondNowSource(nullptr);
        m_bDeleteRegistered = false;
        IoResourceManagerResetForTest();
        CIvraCfgModule::GetInstance()->ResetForTest();
        DRV_CfgResetForTest();
        ModelTest::TearDown();
        delete m_pFactory;
    }
    void SetU(CIvraEquipmentBase *p, u16 u16Sig, u32 u32Value) { ASSERT_EQ(0, EquipSetU32(p, u16Sig, u32Value)) << std::hex << u16Sig; }
    /* Summary, heater and air conditioner, with the relay numbers given. */
    void MakeDevices(u32 u32HeaterRelay, u32 u32AcRelay)
    {
        SetU(m_pSystem, 0x2033, u32HeaterRelay);
        SetU(m_pSystem, 0x2035, u32AcRelay);
        ASSERT_EQ(0, m_pFactory->CreateEquip());
        ASSERT_EQ(0, m_pFactory->CreateEquip());
        ASSERT_NE(nullptr, m_pFactory->GetHeater());
        ASSERT_NE(nullptr, m_pFactory->GetAirCond());
    }
    /* Requests a switch setting as another equipment would: the model finishes it. */
    u32 RequestSet(CIvraEquipmentBase *p, u16 u16Sig, u32 u32Value)
    {
        (void)p->StartSetSigRequest(TC_SUMMARY_ID, u16Sig, 4, &u32Value);
        return U32(p, u16Sig);
    }
    void Evaluations(CHeaterImp *p, int n)
    {
        for (int i = 0; i < n; ++i) {
            p->Evaluate();
        }
    }

    /* The lines a step logged from the device's source file, {level, text},
     * each checked to be logged under the equipment manager's module. */
    std::vector<std::pair<std::string, std::string>> Logged(const std::function<void()> &step, const std::string &source)
    {
        const size_t uMark = RunLog().size();
        step();
        const std::string log = RunLog().substr(uMark);
        std::vector<std::pair<std::string, std::string>> lines;
        for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = log.substr(at, end - at);
            const size_t uText = line.find("]:");
            if (uText == std::string::npos || line.size() < 24) {
                ADD_FAILURE() << "not a log line: " << line;
                continue;
            }
            const std::string head = line.substr(0, uText);
            if (head.find(" " + source + " ") == std::string::npos) {
                continue;   /* the equipment manager's own lines */
            }
            EXPECT_NE(std::string::npos, head.find(" M01 " + source + " ")) << line;
            lines.emplace_back(head.substr(20, 3), line.substr(uText + 2));
        }
        return lines;
    }

    CSystemEquipFactory m_sysFactory;
    CTcGroupFactory *m_pFactory = nullptr;
    CSystemEquipment *m_pSystem = nullptr;
};

using Lines = std::vector<std::pair<std::string, std::string>>;
const std::string kHeaterSrc = "Heater_equipment";
const std::string kAcSrc = "AirConditioner_equipment";

/* A device whose signal and alarm blocks were never built, with a relay
 * number and its relay taken as a running one has: every read of its own fails. */
template <typename T>
class Unbuilt : public T {
public:
    Unbuilt(const EquipInfo *pstInfo, u32 u32Handle, u32 u32Relay, u16 u16Device) : T(pstInfo, u32Handle)
    {
        this->m_u32DoCfgNum = u32Relay;
        this->m_u16InUse = u16Device;
        this->m_bFirstRunDone = true;
    }
};

TEST_F(TcRelayTest, DevicesFollowTheSummaryAtTheNextCallEachWhileItsSwitchIsOn)
{
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    CTcSummaryImp *pSummary = m_pFactory->GetSummary();
    ASSERT_NE(nullptr, pSummary);
    EXPECT_EQ(nullptr, m_pFactory->GetHeater());
    EXPECT_EQ(nullptr, m_pFactory->GetAirCond());
    /* the heater switched off: only the air conditioner follows */
    SetU(pSummary, 0x2101, 0);
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_EQ(nullptr, m_pFactory->GetHeater());
    ASSERT_NE(nullptr, m_pFactory->GetAirCond());
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(TC_HEATER_TYPE));
    /* switched on later: created at the next call */
    SetU(pSummary, 0x2101, 1);
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    CHeaterImp *pHeater = m_pFactory->GetHeater();
    ASSERT_NE(nullptr, pHeater);
    EXPECT_EQ(557, pHeater->GetEquipId());
    EXPECT_EQ(558, m_pFactory->GetAirCond()->GetEquipId());
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(TC_HEATER_TYPE));
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(TC_AIRCOND_TYPE));
    EXPECT_EQ(1u, U32(pSummary, 0x2101));
    EXPECT_EQ(1u, U32(pSummary, 0x2102));
    EXPECT_EQ(0x8001u, U32(pHeater, 0x2120));
    EXPECT_EQ(0x2033u, U32(pHeater, 0x2121));
    EXPECT_EQ(0x2034u, U32(pHeater, 0x2122));
    CACcondImp *pAc = m_pFactory->GetAirCond();
    EXPECT_EQ(0x8001u, U32(pAc, 0x2236));
    EXPECT_EQ(0x2035u, U32(pAc, 0x2239));
    EXPECT_EQ(0x2036u, U32(pAc, 0x2238));
    /* the heater's persistent settings, byte for byte */
    const std::string expected("\x01\x00\x00\x00\x2D\x02\x20\x80\x02\x00\x10\x00\x21\x21\x04\x00\x33\x20\x00\x00"
                               "\x22\x21\x04\x00\x34\x20\x00\x00",
                               28);
    EXPECT_EQ(expected, zevtest::ReadBoardFile("/home/sys_cfg/eqmg_equip_8020022d.ivra"));
}

TEST_F(TcRelayTest, HeaterRelayIsDrivenInvertedAndMirroredIntoTheSystem)
{
    MakeDevices(3, 4);
    CHeaterImp *pHeater = m_pFactory->GetHeater();
    (void)pHeater->Run();
    EXPECT_EQ(3u, pHeater->GetRelayNum());
    EXPECT_EQ(0xBF1A, pHeater->GetRelayHeld());
    u16 u16Mode = 0;
    ASSERT_EQ(0, GetIoResource()->GetResourceMode(IORES_KIND_DO, 0xBF1A, &u16Mode));
    EXPECT_EQ(3, u16Mode);
    struct Case {
        u32 u32Control;
        long lLevel;
    };
    for (const Case &c : {Case{1, 0}, Case{0, 1}, Case{1, 0}}) {
        SetU(pHeater, 0x2119, c.u32Control);
        /* the relay follows at the next evaluation: the 21st run after the last */
        for (int i = 0; i < 20; ++i) {
            (void)pHeater->Run();
        }
        EXPECT_EQ(c.u32Control, U32(pHeater, 0x1005));
        EXPECT_EQ(c.lLevel, HeaterRelay()) << c.u32Control;
        EXPECT_EQ(static_cast<u32>(c.lLevel), U32(m_pSystem, 0x2393)) << c.u32Control;
    }
}

TEST_F(TcRelayTest, ManualHeaterSwitchIsRefusedWithoutARelayNumber)
{
    MakeDevices(0, 0);
    CHeaterImp *pHeater = m_pFactory->GetHeater();
    (void)pHeater->Run();
    EXPECT_EQ(0u, RequestSet(pHeater, 0x2119, 1));
    EXPECT_NE(std::string::npos, RunLog().find("Someone control the Heater Manually to 1,m_u32HeaterDoCfgNum = 0"));
    pHeater->Evaluate();
    EXPECT_EQ(-1, HeaterRelay());
    EXPECT_EQ(0, pHeater->GetRelayHeld());
    /* with a relay number it is taken and the switch done */
    SetU(m_pSystem, 0x2033, 2);
    EXPECT_EQ(1u, RequestSet(pHeater, 0x2119, 1));
    EXPECT_EQ(0xBF1A, pHeater->GetRelayHeld());
    pHeater->Evaluate();
    EXPECT_EQ(0, HeaterRelay());
    EXPECT_EQ(0u, U32(m_pSystem, 0x2392));
}

TEST_F(TcRelayTest, HeaterFaultInputCountsOnlyAfterFiveFreeEvaluationsAndChangesAfterFiveEqual)
{
    MakeDevices(1, 0);
    CHeaterImp *pHeater = m_pFactory->GetHeater();
    SetU(m_pSystem, 0x2034, 2);        /* fault input DIN2 */
    SetU(m_pSystem, 0x2016, 1);        /* its alarm level */
    SetU(m_pSystem, 0x1005, 1);        /* its state: at the alarm level */
    const u32 u32Before = U32(pHeater, 0x1007);
    /* mains failure blocks the input */
    SetU(m_pSystem, 0x1122, 1);
    Evaluations(pHeater, 20);
    EXPECT_EQ(u32Before, U32(pHeater, 0x1007));
    SetU(m_pSystem, 0x1122, 0);
    /* five free evaluations open it, then five equal ones set the input */
    Evaluations(pHeater, 8);
    EXPECT_EQ(u32Before, U32(pHeater, 0x1007));
    pHeater->Evaluate();
    EXPECT_EQ(1u, U32(pHeater, 0x1007));
    /* back to normal: setting the input restarted the free count, so five free
     * evaluations come first, then five differing ones */
    SetU(m_pSystem, 0x1005, 0);
    Evaluations(pHeater, 8);
    EXPECT_EQ(1u, U32(pHeater, 0x1007));
    pHeater->Evaluate();
    EXPECT_EQ(0u, U32(pHeater, 0x1007));
}

TEST_F(TcRelayTest, FaultStatusMirrorsTheFaultAlarmAfterFiveEqualEvaluations)
{
    MakeDevices(0, 0);
    struct Case {
        const char *pszName;
        CTcRelayDevice *pDevice;
        u16 u16Id;
        u16 u16Alarm;
    };
    const Case kCases[] = {
        {"heater", m_pFactory->GetHeater(), TC_HEATER_ID, 0x26e4},
        {"air conditioner", m_pFactory->GetAirCond(), TC_AIRCOND_ID, 0x26e5},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        auto Evaluate = [&c]() {
            if (c.u16Id == TC_HEATER_ID) {
                static_cast<CHeaterImp *>(c.pDevice)->Evaluate();
            } else {
                static_cast<CACcondImp *>(c.pDevice)->Evaluate();
            }
        };
        /* the fault input active: the alarm block raises the fault after its delay of 300 tenths */
        SetU(c.pDevice, (c.u16Id == TC_HEATER_ID) ? 0x1007 : 0x1008, 1);
        ASSERT_EQ(0, c.pDevice->GetData()->GetAlarmBlock().RefreshAlarms());
        for (int i = 0; i < 299; ++i) {
            (void)m_pAlarm->OnFilterTick();
        }
        ASSERT_FALSE(Active(c.u16Id, c.u16Alarm));
        (void)m_pAlarm->OnFilterTick();
        ASSERT_TRUE(Active(c.u16Id, c.u16Alarm));
        for (int i = 0; i < 4; ++i) {
            Evaluate();
            EXPECT_NE(1u, U32(c.pDevice, 0x1009)) << i;
        }
        Evaluate();
        EXPECT_EQ(1u, U32(c.pDevice, 0x1009));
        /* the input normal: the alarm ends after 20 tenths, the status five evaluations later */
        SetU(c.pDevice, (c.u16Id == TC_HEATER_ID) ? 0x1007 : 0x1008, 0);
        ASSERT_EQ(0, c.pDevice->GetData()->GetAlarmBlock().RefreshAlarms());
        for (int i = 0; i < 20; ++i) {
            (void)m_pAlarm->OnFilterTick();
        }
        ASSERT_FALSE(Active(c.u16Id, c.u16Alarm));
        for (int i = 0; i < 4; ++i) {
            Evaluate();
            EXPECT_EQ(1u, U32(c.pDevice, 0x1009)) << i;
        }
        Evaluate();
        EXPECT_EQ(0u, U32(c.pDevice, 0x1009));
    }
}

TEST_F(TcRelayTest, AirConditionerRelayFollowsTheSwitch)
{
    MakeDevices(0, 5);
    CACcondImp *pAc = m_pFactory->GetAirCond();
    (void)pAc->Run();
    EXPECT_EQ(0xBF1B, pAc->GetRelayHeld());
    for (u32 u32Control : {1u, 0u, 1u}) {
        EXPECT_EQ(u32Control, RequestSet(pAc, 0x2228, u32Control));
        pAc->Evaluate();
        EXPECT_EQ(static_cast<long>(u32Control), AirCondRelay());
        EXPECT_EQ(u32Control, U32(m_pSystem, 0x2395));
        EXPECT_EQ(u32Control, U32(pAc, 0x1006));
    }
    /* the relay is refused to another holder while the air conditioner has it */
    const IoResourceRequest stOther = {IORES_KIND_DO, 3, 0xBF1B, 0};
    EXPECT_NE(0, GetIoResource()->ApplyResource(stOther, IoResourceOwner{7, 0x1234}));
}

TEST_F(TcRelayTest, AirConditionerFaultInputOnlyWhileSwitchedOn)
{
    MakeDevices(0, 1);
    CACcondImp *pAc = m_pFactory->GetAirCond();
    (void)pAc->Run();
    SetU(m_pSystem, 0x2036, 3);
    SetU(m_pSystem, 0x2017, 1);
    SetU(m_pSystem, 0x1006, 1);
    const u32 u32Before = U32(pAc, 0x1008);
    SetU(pAc, 0x2228, 0);
    for (int i = 0; i < 20; ++i) {
        pAc->Evaluate();
    }
    EXPECT_EQ(u32Before, U32(pAc, 0x1008));
    SetU(pAc, 0x2228, 1);
    for (int i = 0; i < 9; ++i) {
        pAc->Evaluate();
    }
    EXPECT_EQ(1u, U32(pAc, 0x1008));
}

TEST_F(TcRelayTest, StatusRecordedOnEachChangeWhileRecordingIsOn)
{
    MakeDevices(0, 1);
    CACcondImp *pAc = m_pFactory->GetAirCond();
    (void)pAc->Run();
    /* the newest event record and the number of records */
    auto Recorded = []() -> long {
        PerfRecord stRecord{};
        bool bFound = false;
        const u16 u16Ret = PerfRingNewestOf(kPerfCaps, 29, 558, 0x3001, &stRecord, &bFound);
        return (u16Ret == 0 && bFound) ? static_cast<long>(stRecord.u32Value) : -1;
    };
    auto Count = []() -> u32 {
        FILE *pFile = nullptr;
        PerfFileHead stHead{};
        if (PerfRingOpen(kPerfCaps, 29, &pFile) != 0 || pFile == nullptr) {
            return 0;
        }
        const u16 u16Ret = PerfRingReadHead(pFile, &stHead);
        fclose(pFile);
        return (u16Ret == 0) ? stHead.u32Count : 0;
    };
    SetU(pAc, 0x2228, 1);
    pAc->Evaluate();
    EXPECT_EQ(1, Recorded());
    /* no change, no record */
    pAc->Evaluate();
    pAc->Evaluate();
    EXPECT_EQ(1u, Count());
    SetU(pAc, 0x2228, 0);
    pAc->Evaluate();
    EXPECT_EQ(0, Recorded());
    EXPECT_EQ(2u, Count());
    /* recording off (1): a change is not recorded */
    SetU(pAc, 0x20a0, 1);
    SetU(pAc, 0x2228, 1);
    pAc->Evaluate();
    EXPECT_EQ(0, Recorded());
    EXPECT_EQ(2u, Count());
}

TEST_F(TcRelayTest, OneHourSwitchedOnWithoutFaultAddsOneHour)
{
    MakeDevices(0, 1);
    CACcondImp *pAc = m_pFactory->GetAirCond();
    (void)pAc->Run();
    SetU(pAc, 0x2228, 1);
    pAc->Evaluate();
    ASSERT_EQ(1u, U32(pAc, 0x1006));
    ASSERT_EQ(0, EquipSetFloat(pAc, 0x20a1, 10.0f));
    for (int m = 0; m < 60; ++m) {
        g_u32Seconds += 60;
        pAc->CountWorkingTime();
    }
    EXPECT_NEAR(11.0f, F(pAc, 0x20a1), 1e-3f);
    /* switched off: no time is added */
    SetU(pAc, 0x2228, 0);
    pAc->Evaluate();
    for (int m = 0; m < 10; ++m) {
        g_u32Seconds += 60;
        pAc->CountWorkingTime();
    }
    EXPECT_NEAR(11.0f, F(pAc, 0x20a1), 1e-3f);
    /* less than a minute books nothing */
    SetU(pAc, 0x2228, 1);
    pAc->Evaluate();
    g_u32Seconds += 59;
    pAc->CountWorkingTime();
    EXPECT_NEAR(11.0f, F(pAc, 0x20a1), 1e-3f);
}

/* Each evaluation step that cannot read what it needs logs its own text and
 * the evaluation goes on with the next step. */
TEST_F(TcRelayTest, EachFailedStepOfADeviceWithoutSignalsLogsItsOwnText)
{
    u32 u32Handle = 0;
    ASSERT_EQ(0u, QTA_HandleInitialize("relay probe", &u32Handle));
    const EquipInfo stHeaterInfo = {TC_HEATER_ID, TC_HEATER_TYPE, 0, {}};
    const EquipInfo stAcInfo = {TC_AIRCOND_ID, TC_AIRCOND_TYPE, 0, {}};
    Unbuilt<CHeaterImp> heater(&stHeaterInfo, u32Handle, 3, 0xBF1A);
    Unbuilt<CACcondImp> ac(&stAcInfo, u32Handle, 4, 0xBF1B);
    const u32 u32On = 1;
    struct Case {
        const char *pszName;
        const std::string &source;
        std::function<void()> step;
        Lines lines;
    };
    const Case cases[] = {
        {"heater evaluation", kHeaterSrc, [&] { heater.Evaluate(); },
         {{"ERR", "Get SET_TC_HEATER_CTRL Failed %>_<%"}, {"ERR", "GetAlarmSigValue ALM_TC_HEATER_FAULT failed %>_<%"}}},
        {"heater switched by hand", kHeaterSrc, [&] { (void)heater.SetSig(TC_SUMMARY_ID, 0x2119, &u32On); },
         {{"ERR", "Get HEATER_SYSTEM_EQUIP_TYPE failed %>_<%"},
          {"ERR", "Get HEATER_DO_INDEX_ID failed %>_<%"},
          {"ERR", "Someone control the Heater Manually to 1,m_u32HeaterDoCfgNum = 3"}}},
        {"air conditioner evaluation", kAcSrc, [&] { ac.Evaluate(); },
         {{"ERR", "Get SET_TC_AIRCOND_CTRL Failed %>_<%"},
          {"ERR", "Get SAMP_TC_AIRCOND_CTRL_STATE failed %>_<%"},
          {"ERR", "Get astACTriggerPerCfg[0].u16PerEnableSigId failed %>_<%"},
          {"ERR", "GetAlarmSigValue ALM_TC_AC_FAULT failed %>_<%"}}},
        {"air conditioner minute", kAcSrc,
         [&] {
             g_u32Seconds += 60;
             ac.CountWorkingTime();
         },
         {{"ERR", "GetSigValue SAMP_TC_AIRCOND_CTRL_STATE failed %>_<%"}}},
        {"air conditioner switched by hand", kAcSrc, [&] { (void)ac.SetSig(TC_SUMMARY_ID, 0x2228, &u32On); },
         {{"ERR", "Get AC_SYSTEM_EQUIP_TYPE failed %>_<%"},
          {"ERR", "Get AC_DO_INDEX_ID failed %>_<%"},
          {"WRN", "Someone control the ACCond Manually to 1,m_u32ACDoCfgNum = 4"}}},
        {"air conditioner record enable", kAcSrc, [&] { EXPECT_EQ(1, ac.SetSig(TC_SUMMARY_ID, 0x20a0, &u32On)); },
         {{"ERR", "PortPutSigValue AC_WORK_STATE_ENABLE failed %>_<%"}, {"ERR", "ACPerfTriggerEnableModify Failed %>_<%"}}},
        {"air conditioner defaults", kAcSrc, [&] { EXPECT_NE(0, ac.ResumeDefault()); },
         {{"ERR", "ResumeDefaultValue failed i = 0"}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.lines, Logged(c.step, c.source)) << c.pszName;
    }
}

/* A relay that cannot be had is logged, its number forgotten and the switch refused. */
TEST_F(TcRelayTest, RelayThatCannotBeHadIsLoggedAndTheSwitchRefused)
{
    MakeDevices(3, 4);
    IoResourceManagerResetForTest();   /* no relay registered any more */
    CHeaterImp *pHeater = m_pFactory->GetHeater();
    CACcondImp *pAc = m_pFactory->GetAirCond();
    EXPECT_EQ((Lines{{"ERR", "ApplyResource failed %>_<%"}, {"ERR", "HeaterApplyDoRes failed %>_<%"}}),
              Logged([&] { (void)pHeater->Run(); }, kHeaterSrc));
    EXPECT_EQ(0u, pHeater->GetRelayNum());
    EXPECT_EQ((Lines{{"ERR", "ApplyResource failed %>_<%"}, {"ERR", "ACApplyDoRes failed %>_<%"}}),
              Logged([&] { (void)pAc->Run(); }, kAcSrc));
    EXPECT_EQ(0u, pAc->GetRelayNum());
    EXPECT_EQ(0u, RequestSet(pHeater, 0x2119, 1));
    EXPECT_EQ(0u, RequestSet(pAc, 0x2228, 1));
    EXPECT_EQ(-1, HeaterRelay());
    EXPECT_EQ(-1, AirCondRelay());
}

/* No relay number: the heater says so, the air conditioner does not. A relay
 * setting naming an equipment that does not exist: its relay-state write
 * fails, while the fault inputs are still looked for in the system equipment. */
TEST_F(TcRelayTest, NoRelayNumberAndNoSystemOfTheNamedType)
{
    MakeDevices(0, 0);
    CHeaterImp *pHeater = m_pFactory->GetHeater();
    CACcondImp *pAc = m_pFactory->GetAirCond();
    (void)pHeater->Run();
    (void)pAc->Run();
    const u32 u32On = 1;
    EXPECT_EQ((Lines{{"ERR", "CfgHeaterDoNumber= 0"},
                     {"ERR", "Someone control the Heater Manually to 1,m_u32HeaterDoCfgNum = 0"}}),
              Logged([&] { (void)pHeater->SetSig(TC_SUMMARY_ID, 0x2119, &u32On); }, kHeaterSrc));
    EXPECT_EQ((Lines{{"WRN", "Someone control the ACCond Manually to 1,m_u32ACDoCfgNum = 0"}}),
              Logged([&] { (void)pAc->SetSig(TC_SUMMARY_ID, 0x2228, &u32On); }, kAcSrc));

    SetU(m_pSystem, 0x2033, 3);
    SetU(m_pSystem, 0x2034, 2);    /* a fault input, so the system equipment is looked for */
    ASSERT_EQ(1u, RequestSet(pHeater, 0x2119, 1));
    SetU(pHeater, 0x2120, 0x8099);
    EXPECT_EQ((Lines{{"ERR", "GetEquipInstanceByType failed %>_<%"},
                     {"ERR", "Someone control the Heater Manually to 1,m_u32HeaterDoCfgNum = 3"}}),
              Logged([&] { (void)pHeater->SetSig(TC_SUMMARY_ID, 0x2119, &u32On); }, kHeaterSrc));
    EXPECT_EQ((Lines{{"ERR", "PortPutSigValue SYS_SET_ALM1_CONTROL_STATE + 2 failed %>_<%"}}),
              Logged([&] { pHeater->Evaluate(); }, kHeaterSrc));
    EXPECT_EQ(0, HeaterRelay()) << "the relay is driven all the same";
}

}  // namespace
