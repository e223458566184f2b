/*
 * The product's fault files: the version summary and the two signal dumps,
 * from test equipment in a started equipment manager.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "fault_test_model.h"
#include "ivra_cfg.h"
#include "ivra_config.h"
#include "ivra_fault_files.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "run_log.h"

namespace {

using faulttest::AddTestEquip;
using faulttest::TestEquipPtr;

const EquipSigDesc kSystemSigs[] = {
    /* id     kind              type             length  attribute */
    {0x1001,  SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,      nullptr},
    {0x1118,  SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   16,     nullptr},
    {0x2001,  SIG_KIND_SETTING, IVRA_TYPE_U32,   4,      nullptr},
    {0x2002,  SIG_KIND_SETTING, IVRA_TYPE_U32,   4,      nullptr},
};
const EquipSigDesc kPsuSigs[] = {
    {0x100A,  SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   16,     nullptr},
    {0x100B,  SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   16,     nullptr},
    {0x100C,  SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   16,     nullptr},
    {0x2005,  SIG_KIND_SETTING, IVRA_TYPE_S32,   4,      nullptr},
};
const EquipSigDesc kDcMeterSigs[] = {
    {0x1072,  SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   16,     nullptr},
    {0x1073,  SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   16,     nullptr},
};
const EquipSigDesc kAcMeterSigs[] = {
    {0x1098,  SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   16,     nullptr},
};

/* The registry's records: the system has samples and settings, one of them
 * kept out of the fault files by its setting flag; the PSU has settings only. */
#define FF_SAMPLE(sig) {sig, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, nullptr, nullptr, nullptr, nullptr}
#define FF_SET(sig, type, attr) \
    {sig, CFG_BITS(0, type), attr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}
const CfgSampleItem kSystemSamples[] = {FF_SAMPLE(0x1001)};
const CfgSettingItem kSystemSets[] = {FF_SET(0x2001, CFG_TYPE_U32, 0), FF_SET(0x2002, CFG_TYPE_U32, CFG_ATTR_SETTING_FLAG)};
const CfgTypeRecord kSystemRecord = {0x8001, 9, nullptr, nullptr, 1, kSystemSamples, 2, kSystemSets};
const CfgSettingItem kPsuSets[] = {FF_SET(0x2005, CFG_TYPE_S32, 0)};
const CfgTypeRecord kPsuRecord = {0x8002, 9, nullptr, nullptr, 0, nullptr, 1, kPsuSets};

std::string Le16(u16 v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(u32 v) { return Le16(static_cast<u16>(v)) + Le16(static_cast<u16>(v >> 16)); }
std::string InfoRecord(u16 u16Id, u16 u16Type, u16 u16Ordinal)
{
    char szName[20] = {0};
    snprintf(szName, sizeof(szName), "ESN%04X", u16Id);
    return Le16(u16Id) + Le16(u16Type) + Le16(u16Ordinal) + std::string(szName, 20);
}

class FaultFilesTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        m_pManager = faulttest::StartEquipManager();
        ASSERT_NE(nullptr, m_pManager);
        ASSERT_EQ(0, BRD_MkdirAll("/tmp/out", 0700));
    }
    void TearDown() override
    {
        CIvraCfgModule::GetInstance()->ResetForTest();
        BoardTest::TearDown();
    }
    CIvraEquipManager *m_pManager = nullptr;
};

TEST_F(FaultFilesTest, WithoutEquipmentTheDumpsAreEmptyAndTheVersionsComplete)
{
    IVRA_WriteFaultFiles("/tmp/out");
    EXPECT_EQ(Le16(0), zevtest::ReadBoardFile("/tmp/out/sample_signal.ivra"));
    EXPECT_EQ(Le16(0), zevtest::ReadBoardFile("/tmp/out/set_signal.ivra"));
    char szMorvi[48] = {0};
    QTA_VersionMorviGet(szMorvi);
    std::string expected = std::string("Porduct Version: ") + IVRA_PRODUCT_VERSION + "\n" +
                           "iVra Version: iVRA V100R001C00SPC000B001\n" + "Adapter Version: " +
                           DRV_GetAdpVersion() + "Morvi Version: " + szMorvi + "\n" + "Release Date : ";
    std::string version = zevtest::ReadBoardFile("/tmp/out/version_info.txt");
    EXPECT_EQ(0u, version.find(expected)) << version;
    EXPECT_EQ('\n', version.back());
    IVRA_WriteFaultFiles(nullptr);   /* nothing to write into */
}

TEST_F(FaultFilesTest, DumpsHoldTheListedSignalsOfEveryInstance)
{
    ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kSystemRecord));
    ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kPsuRecord));
    TestEquipPtr pSystem = AddTestEquip(m_pManager, 0x1001, 0x8001, 0, kSystemSigs, 4);
    TestEquipPtr pPsu = AddTestEquip(m_pManager, 0x1002, 0x8002, 3, kPsuSigs, 4);
    ASSERT_TRUE(pSystem && pPsu);
    const u32 u32Sample = 0x01020304;
    const u32 u32Set = 77;
    const s32 s32PsuSet = -5;
    ASSERT_EQ(0u, pSystem->SetSigValue(0x1001, &u32Sample));
    ASSERT_EQ(0u, pSystem->SetSigValue(0x2001, &u32Set));
    ASSERT_EQ(0u, pPsu->SetSigValue(0x2005, &s32PsuSet));

    IVRA_WriteFaultFiles("/tmp/out");
    /* the PSU has no sampled signal in the registry: it is left out of that file and its total */
    EXPECT_EQ(Le16(1) + InfoRecord(0x1001, 0x8001, 0) + Le16(1) + Le16(0x1001) + Le16(4) + Le32(u32Sample),
              zevtest::ReadBoardFile("/tmp/out/sample_signal.ivra"));
    /* the setting with the setting flag is in neither the count nor the entries */
    EXPECT_EQ(Le16(2) + InfoRecord(0x1001, 0x8001, 0) + Le16(1) + Le16(0x2001) + Le16(4) + Le32(u32Set) +
                  InfoRecord(0x1002, 0x8002, 3) + Le16(1) + Le16(0x2005) + Le16(4) +
                  Le32(static_cast<u32>(s32PsuSet)),
              zevtest::ReadBoardFile("/tmp/out/set_signal.ivra"));
}

TEST_F(FaultFilesTest, SignalMissingFromTheEquipmentLeavesTheTotalZero)
{
    static const CfgSampleItem kSamples[] = {FF_SAMPLE(0x1001), FF_SAMPLE(0x1999)};
    static const CfgTypeRecord kRecord = {0x8001, 9, nullptr, nullptr, 2, kSamples};
    ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kRecord));
    TestEquipPtr pSystem = AddTestEquip(m_pManager, 0x1001, 0x8001, 0, kSystemSigs, 4);
    ASSERT_TRUE(pSystem);
    IVRA_WriteFaultFiles("/tmp/out");
    std::string sample = zevtest::ReadBoardFile("/tmp/out/sample_signal.ivra");
    ASSERT_GE(sample.size(), 2u);
    EXPECT_EQ(Le16(0), sample.substr(0, 2));
}

TEST_F(FaultFilesTest, VersionLinesLabelEachInstance)
{
    TestEquipPtr pSystem = AddTestEquip(m_pManager, 0x1001, 0x8001, 0, kSystemSigs, 4);
    TestEquipPtr pPsu = AddTestEquip(m_pManager, 0x1002, 0x8002, 3, kPsuSigs, 4);
    TestEquipPtr pDc = AddTestEquip(m_pManager, 0x1003, 0x8010, 0, kDcMeterSigs, 2);
    TestEquipPtr pAc1 = AddTestEquip(m_pManager, 0x1004, 0x800A, 0, kAcMeterSigs, 1);
    TestEquipPtr pAc2 = AddTestEquip(m_pManager, 0x1005, 0x800A, 0, kAcMeterSigs, 1);
    ASSERT_TRUE(pSystem && pPsu && pDc && pAc1 && pAc2);
    ASSERT_EQ(0u, pSystem->SetText(0x1118, "HW-B2"));
    ASSERT_EQ(0u, pPsu->SetText(0x100B, "V102"));
    ASSERT_EQ(0u, pPsu->SetText(0x100A, "A1"));
    ASSERT_EQ(0u, pPsu->SetText(0x100C, "210235"));
    ASSERT_EQ(0u, pDc->SetText(0x1072, "D7"));
    ASSERT_EQ(0u, pAc2->SetText(0x1098, "AC9"));
    IVRA_WriteVersionInfo("/tmp/out");
    std::string version = zevtest::ReadBoardFile("/tmp/out/version_info.txt");
    EXPECT_NE(std::string::npos, version.find("\nHardware Version: HW-B2\n")) << version;
    size_t uDate = version.find("Release Date : ");
    ASSERT_NE(std::string::npos, uDate);
    std::string devices = version.substr(version.find('\n', uDate) + 1);
    EXPECT_EQ("PSU3 Software: V102 Hardware: A1 ESN: 210235 \n"
              "DC_METER Software: D7 Hardware:  \n"
              "AC_METER1 Software:  \n"
              "AC_METER2 Software: AC9 \n",
              devices);
}

}  // namespace
