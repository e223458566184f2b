/*
 * The energy device interfaces (one device part behind both views, the
 * destructor lines in order) and the shared helpers: set-point steps, the
 * debounce trackers, the status checks and the growable device arrays.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "em_device_public.h"
#include "em_public.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

const u32 kInvalid = 0xFFFFFFFFu;

/* ---- set-point steps ---- */

struct StepCase {
    float fSet, fTarget, fMeasured, fExpected;
};

TEST(EmPublicStep, MovesTowardTheTargetWithinItsBand)
{
    const StepCase kCases[] = {
        {50.0f, 53.5f, 50.0f, 50.3f},   /* far below: 0.3 up */
        {57.0f, 53.5f, 57.0f, 56.7f},   /* far above: 0.3 down */
        {53.4f, 53.5f, 53.48f, 53.4f},  /* measured close enough: no step */
        {53.9f, 53.5f, 53.0f, 54.0f},   /* 0.3 would leave the band: cut to its edge */
        {53.5f, 53.5f, 53.3f, 53.6f},   /* measured 0.2 short: 0.1 */
        {53.5f, 53.5f, 53.42f, 53.55f}, /* measured 0.08 short: 0.05 */
        {53.5f, 53.5f, 54.0f, 53.2f},   /* measured 0.5 above: 0.3 down */
        {53.1f, 53.5f, 54.0f, 53.0f},   /* down, cut at target - 0.5 */
    };
    for (const StepCase &c : kCases) {
        float fSet = c.fSet;
        float fResult = EmPublic_StepToTarget(&fSet, c.fTarget, c.fMeasured);
        EXPECT_NEAR(c.fExpected, fSet, 1e-4) << c.fSet << " -> " << c.fTarget << " measured " << c.fMeasured;
        EXPECT_EQ(fSet, fResult);
    }
}

TEST(EmPublicStep, StatisticsAndLimits)
{
    float fAcc = 5.0f;
    EmPublic_StatExtreme(0, 7.0f, &fAcc);
    EXPECT_EQ(5.0f, fAcc);
    EmPublic_StatExtreme(0, 3.0f, &fAcc);
    EXPECT_EQ(3.0f, fAcc);
    EmPublic_StatExtreme(1, 2.0f, &fAcc);
    EXPECT_EQ(3.0f, fAcc);
    EmPublic_StatExtreme(1, 9.0f, &fAcc);
    EXPECT_EQ(9.0f, fAcc);
    EmPublic_StatExtreme(2, 1.5f, &fAcc);
    EXPECT_EQ(10.5f, fAcc);
    EmPublic_StatExtreme(3, 100.0f, &fAcc);
    EXPECT_EQ(10.5f, fAcc);

    float fValue = 60.0f;
    EmPublic_LimitFloat(&fValue, 58.0f, 42.0f);
    EXPECT_EQ(58.0f, fValue);
    fValue = 40.0f;
    EmPublic_LimitFloat(&fValue, 58.0f, 42.0f);
    EXPECT_EQ(42.0f, fValue);
    fValue = 50.0f;
    EmPublic_LimitFloat(&fValue, 58.0f, 42.0f);
    EXPECT_EQ(50.0f, fValue);
}

/* ---- two-counter trackers ---- */

TEST(EmPublicTrackers, Flag20SetsAtTheSecondOnAndClearsAtTheSecondOff)
{
    u16 u16Set = 0, u16Clr = 0, u16Word = 0x0100;
    const u32 kReadings[] = {1, 1, 0, 0};
    const bool kBit5[] = {false, true, true, false};
    for (size_t i = 0; i < 4; ++i) {
        EmPublic_UpdateFlag20(&u16Set, &u16Clr, &u16Word, kReadings[i]);
        EXPECT_EQ(kBit5[i], (u16Word & 0x20) != 0) << "after reading " << i + 1;
        EXPECT_EQ(0, u16Word & 0x40);
    }
    EXPECT_EQ(0x0100, u16Word & 0x0100) << "bits it does not own stay";
    /* value 2 is an on reading and also raises bit 6 */
    EmPublic_UpdateFlag20(&u16Set, &u16Clr, &u16Word, 2);
    EXPECT_EQ(0x40, u16Word & 0x40);
    EmPublic_UpdateFlag20(&u16Set, &u16Clr, &u16Word, 2);
    EXPECT_EQ(0x60, u16Word & 0x60);
    /* invalid: counters 0, bit 5 cleared, bit 6 kept */
    EmPublic_UpdateFlag20(&u16Set, &u16Clr, &u16Word, kInvalid);
    EXPECT_EQ(0x40, u16Word & 0x60);
    EXPECT_EQ(0, u16Set);
    EXPECT_EQ(0, u16Clr);
}

TEST(EmPublicTrackers, FlagBitFollowsTheFirstReading)
{
    u16 u16Set = 0, u16Clr = 0, u16Word = 0;
    EmPublic_UpdateFlagBit(&u16Set, &u16Clr, &u16Word, 1, 2);
    EXPECT_EQ(0x4, u16Word);
    EmPublic_UpdateFlagBit(&u16Set, &u16Clr, &u16Word, 0, 2);
    EXPECT_EQ(0x0, u16Word);
    /* off readings on a clear bit leave both counters at 0 */
    u16Set = 0;
    u16Clr = 0;
    EmPublic_UpdateFlagBit(&u16Set, &u16Clr, &u16Word, 0, 2);
    EmPublic_UpdateFlagBit(&u16Set, &u16Clr, &u16Word, 5, 2);
    EXPECT_EQ(0, u16Set);
    EXPECT_EQ(0, u16Clr);
    /* the second name and bit 15 */
    EmPublic_UpdateFlagBit2(&u16Set, &u16Clr, &u16Word, 1, 15);
    EXPECT_EQ(0x8000, u16Word);
    EmPublic_UpdateFlag08(&u16Set, &u16Clr, &u16Word, 1);
    EXPECT_EQ(0x8008, u16Word);
    EmPublic_UpdateFlag08(&u16Set, &u16Clr, &u16Word, kInvalid);
    EXPECT_EQ(0x8000, u16Word);
}

TEST(EmPublicTrackers, CountersStopBelow32768)
{
    u16 u16Set = 32766, u16Clr = 0, u16Word = 0;
    EmPublic_UpdateFlagBit(&u16Set, &u16Clr, &u16Word, 1, 0);
    EXPECT_EQ(32768, u16Set);
    EmPublic_UpdateFlagBit(&u16Set, &u16Clr, &u16Word, 1, 0);
    EXPECT_EQ(32768, u16Set);
}

TEST(EmPublicTrackers, OnStateFallsAtTheThirdOffReading)
{
    u32 u32Prev = 0, u32Off = 0, u32Fall = 0, u32OnTime = 0;
    u16 u16Word = 0;
    struct Step {
        u32 u32Value;
        u16 u16Bit0;
        u32 u32Off, u32Fall, u32OnTime;
    };
    const Step kSteps[] = {
        {1, 1, 0, 0, 2},  /* 0 -> 1 restarts the on time, then +2 */
        {0, 1, 1, 1, 4},  /* 1 -> 0: fall flag */
        {1, 1, 1, 0, 2},  /* restarts again */
        {0, 1, 2, 1, 4},
        {1, 1, 2, 0, 2},
        {0, 0, 0, 1, 2},  /* third 0: bit 0 falls */
    };
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i) {
        EmPublic_TrackOnState(&u32Prev, &u16Word, &u32Off, &u32Fall, &u32OnTime, kSteps[i].u32Value);
        EXPECT_EQ(kSteps[i].u16Bit0, u16Word & 1) << "step " << i;
        EXPECT_EQ(kSteps[i].u32Off, u32Off) << "step " << i;
        EXPECT_EQ(kSteps[i].u32Fall, u32Fall) << "step " << i;
        EXPECT_EQ(kSteps[i].u32OnTime, u32OnTime) << "step " << i;
    }
    /* invalid: bit cleared, the rest kept */
    u16Word = 1;
    EmPublic_TrackOnState(&u32Prev, &u16Word, &u32Off, &u32Fall, &u32OnTime, kInvalid);
    EXPECT_EQ(0, u16Word);
    EXPECT_EQ(0u, u32Prev);
    EXPECT_EQ(1u, u32Fall);
}

/* ---- same-value-twice trackers ---- */

typedef void (*SameTwiceFn)(u32 *, u32 *, u32);

struct SameTwiceCase {
    const char *pszName;
    SameTwiceFn pfn;
    std::vector<u32> readings;
    std::vector<u32> words;   /* the word after each reading, starting from 0 */
};

TEST(EmPublicTrackers, SameValueTwiceSelectors)
{
    const SameTwiceCase kCases[] = {
        {"700 2,2,5,5", EmPublic_UpdateFlag700, {2, 2, 5, 5}, {0, 0x200, 0x200, 0x200}},
        {"700 0,0,1,1", EmPublic_UpdateFlag700, {0, 0, 1, 1}, {0x100, 0x100, 0x100, 0x400}},
        {"E0 2,2,1,1", EmPublic_UpdateFlagE0, {2, 2, 1, 1}, {0, 0x40, 0x40, 0x80}},
        {"19 3,3,4,4", EmPublic_UpdateFlag19, {3, 3, 4, 4}, {0, 0x10, 0x10, 0x08}},
        {"800 1,1,0,0", EmPublic_UpdateFlag800, {1, 1, 0, 0}, {0, 0x800, 0x800, 0}},
        /* invalid clears and keeps the previous value: the next equal reading selects at once */
        {"700 2,2,inv,2", EmPublic_UpdateFlag700, {2, 2, kInvalid, 2}, {0, 0x200, 0, 0x200}},
        {"800 1,1,inv,1", EmPublic_UpdateFlag800, {1, 1, kInvalid, 1}, {0, 0x800, 0, 0x800}},
    };
    for (const SameTwiceCase &c : kCases) {
        u32 u32Prev = 0, u32Word = 0;
        if (c.readings[0] != 0) {
            u32Prev = 0xAAAAu;   /* a previous value that no reading repeats */
        }
        for (size_t i = 0; i < c.readings.size(); ++i) {
            c.pfn(&u32Prev, &u32Word, c.readings[i]);
            EXPECT_EQ(c.words[i], u32Word) << c.pszName << " after reading " << i + 1;
        }
    }
}

TEST(EmPublicTrackers, SelectorsOwnOnlyTheirBits)
{
    u32 u32Prev = 0, u32Word = 0xFFFF0000u | 0x800u | 0x1u;
    EmPublic_UpdateFlag700(&u32Prev, &u32Word, 0);
    EXPECT_EQ(0xFFFF0000u | 0x800u | 0x100u | 0x1u, u32Word);
    u32Word = 0x1Fu;
    EmPublic_UpdateFlag19(&u32Prev, &u32Word, kInvalid);
    EXPECT_EQ(0u, u32Word) << "an invalid reading clears bits 0-4";
}

/* ---- status words ---- */

TEST(EmPublicStatus, NormalAndReason)
{
    EXPECT_EQ(1, EmPublic_IsStatusNormal(0x10, 0x121));
    EXPECT_EQ(0, EmPublic_IsStatusNormal(0x08, 0x121));
    EXPECT_EQ(0, EmPublic_IsStatusNormal(0, 0x120));
    EXPECT_EQ(0, EmPublic_IsStatusNormal(0, 0x921));

    struct ReasonCase {
        u32 u32Count, u32Flag;
        u16 u16WordA;
        u8 u8Reason;
    };
    const ReasonCase kCases[] = {
        {5, 1, 0x1, 1}, {5, 1, 0x8, 2}, {0, 1, 0x0, 3}, {kInvalid, 1, 0x0, 0},
        {0, 0, 0x8, 0}, {5, 1, 0x0, 0}, {0, 1, 0x9, 1},
    };
    for (const ReasonCase &c : kCases) {
        u8 u8Reason = 0xEE;
        EmPublic_GetStatusReason(c.u32Count, c.u32Flag, 0, c.u16WordA, &u8Reason);
        EXPECT_EQ(c.u8Reason, u8Reason) << c.u32Count << " " << c.u32Flag << " " << c.u16WordA;
    }

    u16 u16Word = 0x1;
    EmPublic_SetFlag80ByValue(&u16Word, 1);
    EXPECT_EQ(0x81, u16Word);
    EmPublic_SetFlag80ByValue(&u16Word, kInvalid);
    EXPECT_EQ(0x01, u16Word);
}

/* ---- arrays ---- */

TEST(EmPublicArrays, PointerArrayGrowsByTenAndKeepsOrder)
{
    u16 u16Cap = 0, u16Count = 0;
    void **ppArray = nullptr;
    int aiDevices[12];
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(0, EmPublic_AddPtr(&aiDevices[i], &u16Cap, &u16Count, &ppArray));
    }
    EXPECT_EQ(10, u16Cap);
    ASSERT_EQ(0, EmPublic_AddPtr(&aiDevices[10], &u16Cap, &u16Count, &ppArray));
    EXPECT_EQ(20, u16Cap);
    EXPECT_EQ(11, u16Count);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(&aiDevices[i], ppArray[i]);
    }
    EXPECT_EQ(1, EmPublic_RemovePtr(&aiDevices[11], &u16Count, ppArray));
    EXPECT_EQ(11, u16Count);
    EmPublic_FreeArray(ppArray);

    u16Cap = 0;
    u16Count = 0;
    ppArray = nullptr;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, EmPublic_AddPtr(&aiDevices[i], &u16Cap, &u16Count, &ppArray));
    }
    EXPECT_EQ(0, EmPublic_RemovePtr(&aiDevices[0], &u16Count, ppArray));
    EXPECT_EQ(2, u16Count);
    EXPECT_EQ(&aiDevices[1], ppArray[0]);
    EXPECT_EQ(&aiDevices[2], ppArray[1]);
    EmPublic_FreeArray(ppArray);

    void **ppFixed = nullptr;
    ASSERT_EQ(0, EmPublic_AllocPtrArray(16, &ppFixed));
    EXPECT_EQ(nullptr, ppFixed[15]);
    EmPublic_FreeArray(ppFixed);
}

TEST(EmPublicArrays, EntriesKeepTheirGrantsWhenTheyMove)
{
    u16 u16Cap = 0, u16Count = 0;
    EmSchedEntry *pstArray = nullptr;
    int aiDevices[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, EmPublic_AddDeviceEntry(&aiDevices[i], &u16Cap, &u16Count, &pstArray));
    }
    EXPECT_EQ(10, u16Cap);
    EXPECT_EQ(0.0f, pstArray[2].afGranted[0]);
    pstArray[2].afGranted[1] = 7.5f;
    pstArray[2].u32Needed = 1;
    EXPECT_EQ(0, EmPublic_RemoveDeviceEntry(&aiDevices[1], &u16Count, pstArray));
    EXPECT_EQ(2, u16Count);
    EXPECT_EQ(&aiDevices[2], pstArray[1].pDevice);
    EXPECT_EQ(7.5f, pstArray[1].afGranted[1]);
    EXPECT_EQ(1u, pstArray[1].u32Needed);
    EXPECT_EQ(1, EmPublic_RemoveDeviceEntry(&aiDevices[1], &u16Count, pstArray));
    EmPublic_FreeArray(pstArray);
}

/* ---- the interfaces ---- */

class TestBoth : public CEMSupplySide, public CEMLoadSide {
public:
    u32 Init(CEMSignalManager *, const EmDeviceCfg *) override
    {
        m_u16CellCount = 2;
        m_pu32Cells = m_au32Cells;
        return 0;
    }
    void Run() override { ++m_iRuns; }
    u32 OnSignal(u16 u16Index, const void *pValue) override
    {
        (void)u16Index;
        (void)pValue;
        return 0;
    }
    int m_iRuns = 0;
    u32 m_au32Cells[2] = {};

protected:
    u32 GetSupplyState() override { return 1; }
    u16 GetSupplyPriority() override { return 300; }
    u32 SupplySwitchOn() override { return 0; }
    u32 SupplySwitchOff() override { return 0; }
    const EmPowerInfo *GetSupplyPowerInfo() override { return nullptr; }
    void SetSupplyGrant(u32, float) override {}
    u32 GetLoadState() override { return 2; }
    u16 GetLoadPriority() override { return 300; }
    u32 LoadSwitchOn() override { return 0; }
    u32 LoadSwitchOff() override { return 0; }
    const EmPowerInfo *GetLoadPowerInfo() override { return nullptr; }
    void SetLoadGrant(u32, float) override {}
};

class EmInterfaceTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
    }
};

TEST_F(EmInterfaceTest, BothViewsReachOneDevicePartAndDestructorsLogInOrder)
{
    TestBoth *pBoth = new TestBoth;
    CEMSupplyDeviceInterface *pSupply = pBoth;
    CEMLoadDeviceInterface *pLoad = pBoth;
    CEMDeviceInterface *pFromSupply = pSupply;
    CEMDeviceInterface *pFromLoad = pLoad;
    EXPECT_EQ(pFromSupply, pFromLoad);
    EXPECT_EQ(1u, pSupply->GetState());
    EXPECT_EQ(2u, pLoad->GetState());
    EXPECT_STREQ("unknown", pFromLoad->GetName());
    ASSERT_EQ(0u, pFromSupply->Init(nullptr, nullptr));
    EXPECT_EQ(2, pFromLoad->m_u16CellCount);
    pSupply->SetGrantedPower(0, 5.0f);

    char szLoad[40], szSupply[40], szDevice[40];
    snprintf(szLoad, sizeof(szLoad), "~CEMLD:%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pLoad)));
    snprintf(szSupply, sizeof(szSupply), "~CEMSD:%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pSupply)));
    snprintf(szDevice, sizeof(szDevice), "~CEMDI:%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pFromLoad)));
    delete pFromLoad;
    std::string strLog = RunLog();
    size_t uLoad = strLog.find(szLoad), uSupply = strLog.find(szSupply), uDevice = strLog.find(szDevice);
    ASSERT_NE(std::string::npos, uLoad) << strLog;
    ASSERT_NE(std::string::npos, uSupply) << strLog;
    ASSERT_NE(std::string::npos, uDevice) << strLog;
    EXPECT_LT(uLoad, uSupply);
    EXPECT_LT(uSupply, uDevice);
}

}  // namespace
