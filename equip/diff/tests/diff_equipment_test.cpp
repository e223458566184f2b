/*
 * The system-type difference equipment: created once with its 32 signals,
 * the copy from the battery family the system's battery type names, the
 * lithium state conversions, copy defaults, the once-a-second pacing and
 * what is left alone when the source is unknown or missing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "diff_factory.h"
#include "model_fixture.h"
#include "test_model.h"

namespace {

using modeltest::ModelTest;

constexpr u16 kSysType = 0x8001;
constexpr u16 kLeadType = 0x8004;
constexpr u16 kAcbType = 0x8018;
constexpr u16 kMiniType = 0x9014;
constexpr u32 kInvalid = 0xFFFFFFFFu;

u32 Bits(float f)
{
    u32 u;
    memcpy(&u, &f, 4);
    return u;
}

/* A source equipment: 4-byte sampled signals without limits, so that any value
 * the test writes is what the difference equipment reads. */
class Source {
public:
    Source(u16 u16Type, u16 u16Id, std::vector<u16> sigs, u32 u32Handle)
    {
        for (u16 u16Sig : sigs) {
            m_descs.push_back({u16Sig, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, nullptr});
        }
        m_pEquip.reset(new eqmtest::CTestEquip(u16Id, u32Handle, m_descs.data(), static_cast<u16>(m_descs.size()),
                                               u16Type));
    }
    eqmtest::CTestEquip *Get() { return m_pEquip.get(); }
    void Set(u16 u16Sig, u32 u32Value) { ASSERT_EQ(0, m_pEquip->SetSigValue(u16Sig, &u32Value)) << std::hex << u16Sig; }
    void SetF(u16 u16Sig, float f) { Set(u16Sig, Bits(f)); }

private:
    std::vector<EquipSigDesc> m_descs;
    std::unique_ptr<eqmtest::CTestEquip> m_pEquip;
};

/* every source signal of a family's column */
std::vector<u16> Column(u16 u16Column, u16 u16Omit = 0)
{
    std::vector<u16> sigs;
    const DiffCopyRow *pstRows = Diff_CopyTable();
    for (u16 i = 0; i < DIFF_COPY_ROWS; ++i) {
        const u16 u16Sig = pstRows[i].au16SrcSigId[u16Column];
        bool bSeen = false;
        for (u16 s : sigs) {
            bSeen = bSeen || (s == u16Sig);
        }
        if (u16Sig != DIFF_NO_SIGNAL && u16Sig != u16Omit && !bSeen) {
            sigs.push_back(u16Sig);
        }
    }
    return sigs;
}

class DiffTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        m_bDeleteRegistered = false;
        m_pFactory.reset(new CDiffEquipFactory());
        ASSERT_EQ(0, m_pFactory->CreateEquip());
        m_pDiff = m_pFactory->GetEquip();
        ASSERT_NE(nullptr, m_pDiff);
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        m_sources.clear();
        m_pFactory.reset();
    }
    Source *Add(u16 u16Type, u16 u16Id, std::vector<u16> sigs)
    {
        m_sources.emplace_back(new Source(u16Type, u16Id, std::move(sigs), m_u32Handle));
        Source *p = m_sources.back().get();
        EXPECT_EQ(0, p->Get()->m_u16InitResult);
        EXPECT_EQ(0, m_pManager->AddEquip(p->Get()));
        return p;
    }
    Source *AddSystem(u32 u32BatteryType)
    {
        Source *p = Add(kSysType, 1, {0x2022});
        p->Set(0x2022, u32BatteryType);
        return p;
    }
    /* one second of runs: the copy runs on the tenth */
    void Second()
    {
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(0, m_pDiff->Run());
        }
    }
    u32 D(u16 u16Sig) { return U32(m_pDiff, u16Sig); }
    float DF(u16 u16Sig) { return F(m_pDiff, u16Sig); }

    std::unique_ptr<CDiffEquipFactory> m_pFactory;
    CDiffEquipment *m_pDiff = nullptr;
    std::vector<std::unique_ptr<Source>> m_sources;
};

TEST_F(DiffTest, CreatedOnceWithItsSignalsAndDefaults)
{
    EXPECT_EQ(DIFF_EQUIP_ID, m_pDiff->GetEquipId());
    EquipInfo stInfo{};
    ASSERT_EQ(0, m_pDiff->GetEquipInfo(&stInfo));
    EXPECT_EQ(DIFF_EQUIP_TYPE, stInfo.u16EquipTypeId);
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(DIFF_EQUIP_TYPE));
    EXPECT_EQ(1, m_pFactory->CreateEquip());
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(DIFF_EQUIP_TYPE));

    u16 au16Types[2] = {};
    u16 u16Num = 0;
    ASSERT_EQ(0, m_pFactory->GetTypeNum(&u16Num));
    ASSERT_EQ(0, m_pFactory->GetTypeList(au16Types));
    EXPECT_EQ(1, u16Num);
    EXPECT_EQ(DIFF_EQUIP_TYPE, au16Types[0]);

    for (u16 u16Sig = 0x1001; u16Sig <= 0x1011; ++u16Sig) {
        const EquipSigDesc *pstDesc = nullptr;
        ASSERT_EQ(0, m_pDiff->GetSigDesc(u16Sig, &pstDesc)) << std::hex << u16Sig;
        EXPECT_EQ(SIG_KIND_SAMPLE, pstDesc->u8Kind);
        EXPECT_EQ(u16Sig >= 0x100E ? IVRA_TYPE_U32 : IVRA_TYPE_FLOAT, pstDesc->u8DataType) << std::hex << u16Sig;
    }
    for (u16 u16Sig = 0x2001; u16Sig <= 0x200F; ++u16Sig) {
        const EquipSigDesc *pstDesc = nullptr;
        ASSERT_EQ(0, m_pDiff->GetSigDesc(u16Sig, &pstDesc)) << std::hex << u16Sig;
        EXPECT_EQ(SIG_KIND_SETTING, pstDesc->u8Kind);
    }
    const EquipSigDesc *pstNone = nullptr;
    EXPECT_NE(0, m_pDiff->GetSigDesc(0x1012, &pstNone));
    EXPECT_NE(0, m_pDiff->GetSigDesc(0x2010, &pstNone));

    /* descriptor defaults of the settings */
    EXPECT_EQ(0u, D(0x2001));
    EXPECT_FLOAT_EQ(0.05f, DF(0x2002));
    EXPECT_EQ(1u, D(0x2003));
    EXPECT_FLOAT_EQ(100.0f, DF(0x2004));
    EXPECT_EQ(1u, D(0x200A));
    EXPECT_EQ(2u, D(0x200C));
    EXPECT_EQ(1u, D(0x200D));
    EXPECT_FLOAT_EQ(300.0f, DF(0x200E));
    EXPECT_EQ(60u, D(0x200F));
    /* a set request changes nothing: the copy owns the values */
    const u32 u32Three = 3;
    EXPECT_EQ(0, m_pDiff->SetSig(DIFF_EQUIP_ID, 0x2001, &u32Three));
    EXPECT_EQ(0u, D(0x2001));
}

TEST_F(DiffTest, CreationIsRetriedWhileItFails)
{
    /* a second factory while id 81 is taken: the registration is refused */
    CDiffEquipFactory second;
    EXPECT_NE(0, second.CreateEquip());
    EXPECT_NE(0u, CountInLog("DIFF Creation is Failed!"));
    EXPECT_EQ(nullptr, second.GetEquip());
    ASSERT_EQ(0, m_pManager->DeleteEquip(m_pDiff));
    EXPECT_EQ(0, second.CreateEquip());
    ASSERT_NE(nullptr, second.GetEquip());
    EXPECT_EQ(1, second.CreateEquip());
    ASSERT_EQ(0, m_pManager->DeleteEquip(second.GetEquip()));
}

TEST_F(DiffTest, CopyRunsOnEveryTenthRunWithoutAGapAtTheWrap)
{
    AddSystem(1);
    Source *pLead = Add(kLeadType, 10, Column(0));
    pLead->Set(0x202D, 0);
    std::vector<int> copies;
    for (int n = 1; n <= 260; ++n) {
        ASSERT_EQ(0, m_pDiff->SetSigValue(0x2001, &kInvalid));   /* marks "not copied" */
        ASSERT_EQ(0, m_pDiff->Run());
        if (D(0x2001) == 0) {
            copies.push_back(n);
        }
        /* counted to 120, copied, then set to 0 within the same run */
        ASSERT_EQ(static_cast<u16>(n % 120), m_pDiff->GetRunCounter()) << n;
    }
    std::vector<int> expected;
    for (int n = 10; n <= 260; n += 10) {
        expected.push_back(n);
    }
    EXPECT_EQ(expected, copies);
}

struct CopyCase {
    const char *pszName;
    u32 u32BatteryType;
    u16 u16SrcType;
    u16 u16Column;
    std::vector<std::pair<u16, u32>> src;       /* source values */
    std::vector<std::pair<u16, u32>> expected;  /* destination values */
};

TEST_F(DiffTest, CopyByBatteryTypeWithConversionsAndDefaults)
{
    const std::vector<CopyCase> kCases = {
        {"lead-acid 1",
         1, kLeadType, 0,
         {{0x202D, 2}, {0x207E, Bits(0.1f)}, {0x2100, 3}, {0x20E3, Bits(55.0f)}, {0x1029, Bits(-12.5f)},
          {0x102C, 1}, {0x102A, 2}, {0x102B, 1}, {0x1DFF, 1}, {0x2070, 1}, {0x2001, 2}, {0x2033, Bits(100.0f)},
          {0x10A6, Bits(500.0f)}, {0x10BD, Bits(-400000.0f)}},
         {{0x2001, 2}, {0x2002, Bits(0.1f)}, {0x2003, 3}, {0x2004, Bits(55.0f)}, {0x100D, Bits(-12.5f)},
          {0x100E, 1}, {0x100F, 2}, {0x1010, 1}, {0x1011, 1}, {0x200C, 1}, {0x200D, 2}, {0x200E, Bits(100.0f)},
          {0x1001, Bits(500.0f)}, {0x100C, Bits(-400000.0f)}, {0x200A, 1}, {0x200B, 1}, {0x200F, 60}}},
        {"lead-acid 3, same column",
         3, kLeadType, 0,
         {{0x202D, 5}, {0x2033, Bits(20.0f)}},
         {{0x2001, 5}, {0x200E, Bits(20.0f)}, {0x200F, 60}}},
        {"ACB lithium 6, state 1 -> 4",
         6, kAcbType, 1,
         {{0x2011, 1}, {0x2014, Bits(40.0f)}, {0x1003, Bits(7.5f)}, {0x2034, 0}, {0x2035, 1}, {0x100B, Bits(200.0f)},
          {0x1043, 1}, {0x1044, 2}, {0x1042, 1}, {0x1016, 2}, {0x101F, 12}, {0x2040, Bits(150.0f)}},
         {{0x2001, 4}, {0x2004, Bits(40.0f)}, {0x1007, Bits(7.5f)}, {0x100D, Bits(7.5f)}, {0x200A, 0}, {0x200B, 1},
          {0x1001, Bits(200.0f)}, {0x100E, 1}, {0x100F, 2}, {0x1010, 1}, {0x200C, 2}, {0x200D, 12},
          {0x200E, Bits(150.0f)}, {0x2002, Bits(0.05f)}, {0x2005, kInvalid}, {0x1002, kInvalid}, {0x1011, 0},
          {0x200F, 60}}},
        {"ACB lithium 6, state 3 -> 1", 6, kAcbType, 1, {{0x2011, 3}}, {{0x2001, 1}}},
        {"ACB lithium 6, state 2 -> 0", 6, kAcbType, 1, {{0x2011, 2}}, {{0x2001, 0}}},
        {"ACB lithium 6, state 4 -> 0", 6, kAcbType, 1, {{0x2011, 4}}, {{0x2001, 0}}},
        {"ACB lithium 6, state 5 stays", 6, kAcbType, 1, {{0x2011, 5}}, {{0x2001, 5}}},
        {"mini lithium 2, state 4 stays",
         2, kMiniType, 2,
         {{0x201E, 4}, {0x2006, 2}, {0x2002, Bits(100.0f)}, {0x102C, Bits(1.0f)}, {0x1031, Bits(-2.0f)},
          {0x1029, Bits(-3.0f)}, {0x2009, Bits(80.0f)}, {0x1010, 1}},
         {{0x2001, 4}, {0x2003, 2}, {0x1001, Bits(100.0f)}, {0x1007, Bits(1.0f)}, {0x100C, Bits(-2.0f)},
          {0x100D, Bits(-3.0f)}, {0x200E, Bits(80.0f)}, {0x200D, 1}, {0x2002, Bits(0.05f)}, {0x200A, 1},
          {0x200B, 1}, {0x2004, kInvalid}, {0x1011, 0}, {0x200F, 300}}},
        {"mini lithium 2, state 1 -> 0", 2, kMiniType, 2, {{0x201E, 1}}, {{0x2001, 0}, {0x200F, 300}}},
        {"mini lithium 2, state 2 -> 0", 2, kMiniType, 2, {{0x201E, 2}}, {{0x2001, 0}}},
    };
    for (const CopyCase &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Source *pSys = AddSystem(c.u32BatteryType);
        Source *pSrc = Add(c.u16SrcType, 10, Column(c.u16Column));
        for (const auto &kv : c.src) {
            pSrc->Set(kv.first, kv.second);
        }
        Second();
        for (const auto &kv : c.expected) {
            EXPECT_EQ(kv.second, D(kv.first)) << std::hex << kv.first;
        }
        ASSERT_EQ(0, m_pManager->DeleteEquip(pSrc->Get()));
        ASSERT_EQ(0, m_pManager->DeleteEquip(pSys->Get()));
    }
}

TEST_F(DiffTest, NothingIsWrittenWithoutAKnownSource)
{
    struct Case {
        const char *pszName;
        bool bSystem;
        u32 u32BatteryType;
        u16 u16SrcType;   /* the only source equipment present */
    };
    const Case kCases[] = {
        {"battery type 0", true, 0, kLeadType},
        {"battery type 4", true, 4, kLeadType},
        {"battery type 7", true, 7, kAcbType},
        {"no system equipment", false, 1, kLeadType},
        {"type 6 without an ACB group", true, 6, kLeadType},
        {"type 2 without a mini group", true, 2, kAcbType},
        {"type 1 without a lead-acid group", true, 1, kMiniType},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Source *pSys = c.bSystem ? AddSystem(c.u32BatteryType) : nullptr;
        const u16 u16Col = (c.u16SrcType == kLeadType) ? 0 : (c.u16SrcType == kAcbType ? 1 : 2);
        Source *pSrc = Add(c.u16SrcType, 10, Column(u16Col));
        for (u16 u16Sig : Column(u16Col)) {
            pSrc->Set(u16Sig, 1);
        }
        Second();
        EXPECT_EQ(1, m_pDiff->CopyBatterySignals());
        /* the descriptor defaults are still there */
        EXPECT_EQ(0u, D(0x2001));
        EXPECT_EQ(1u, D(0x2003));
        EXPECT_EQ(2u, D(0x200C));
        EXPECT_FLOAT_EQ(300.0f, DF(0x200E));
        EXPECT_EQ(60u, D(0x200F));
        EXPECT_NE(1u, D(0x100E));
        ASSERT_EQ(0, m_pManager->DeleteEquip(pSrc->Get()));
        if (pSys != nullptr) {
            ASSERT_EQ(0, m_pManager->DeleteEquip(pSys->Get()));
        }
    }
}

TEST_F(DiffTest, UnknownSourceSignalGivesZeroAndTheRangeCheckDecides)
{
    AddSystem(1);
    /* the lead-acid group has no 0x2100 and no 0x1DFF */
    std::vector<u16> sigs = Column(0, 0x2100);
    std::vector<u16> kept;
    for (u16 s : sigs) {
        if (s != 0x1DFF) {
            kept.push_back(s);
        }
    }
    Source *pLead = Add(kLeadType, 10, kept);
    pLead->SetF(0x10B8, 200000.0f);    /* above the 0x1007 range */
    pLead->SetF(0x10B9, -99999.0f);     /* inside */
    pLead->Set(0x102A, 3);              /* 0x100F takes 0..2 */
    pLead->Set(0x2001, 13);             /* 0x200D takes 0..12 */
    ASSERT_EQ(0, m_pDiff->SetSigValue(0x1011, &kInvalid));
    ASSERT_EQ(0, m_pDiff->CopyBatterySignals());
    EXPECT_EQ(0u, D(0x2003));
    EXPECT_EQ(0u, D(0x1011));
    EXPECT_TRUE(Invalid(m_pDiff, 0x1007));
    EXPECT_FLOAT_EQ(-99999.0f, DF(0x1008));
    EXPECT_TRUE(Invalid(m_pDiff, 0x100F));
    EXPECT_NE(13u, D(0x200D));
}

}  // namespace
