/*
 * The product's system-type storage on the simulated board: the EEPROM copy
 * in the board's EEPROM image (device EEPROM0_ID + 2), the bin directory,
 * the backup file, the older firmware's EEPROM format and the logic
 * plug-in's file. Each case runs in a process of its own (the EEPROM driver
 * opens its devices once, the system-type instances live for the process).
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_eeprom.h"
#include "ivra_diff_default_val.h"
#include "ivra_log.h"
#include "ivra_old_e2_convert.h"
#include "ivra_plc.h"
#include "ivra_sys_diff_interface.h"
#include "ivra_sys_type_tables.h"
#include "run_log.h"
#include "sys_type_test_util.h"

namespace {

using zevtest::RunLog;

/* the EEPROM driver's 20 ms waits run at board time */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using namespace systypetest;
using zevtest::BoardFileExists;
using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

// The planted EEPROM content and the checks on it go through this one file, so a case sees exactly
// the bytes that the driver leaves on the simulated device.
const char *const kE2Image = "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom";
// Offset of the type's head in the image. A copy of the largest size, 4095 bytes, ends before 2112
// + 4095 = 6207, well inside the 16384 bytes of the device.
constexpr u32 kHeadAt = 2112;
const char *const kDefaultName = "ZEV31T Generic";

// Start() is left to the cases, because they must first plant the EEPROM, backup or logic file
// that the start is to find. Some cases never call it and work on m_storage directly.
class SysDiffCfgTest : public zevtest::BoardTest {
protected:
    // The base class comes first, as the run log and the files the cases use live on the board it
    // sets up. The ASSERTs end a case here if the log or the instance is not to be had.
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&m_pDiff, 0));
    }
    // The instance was handed a pointer to m_storage, which dies with the fixture, so it is reset
    // before that. The base class goes last, in the reverse order of SetUp.
    void TearDown() override
    {
        CIvraSysTypeDiff::ResetForTest();   /* the storage interface is this case's */
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        BoardTest::TearDown();
    }
    // Patches the image by reading it whole, replacing the bytes in place and writing it back. The
    // range must lie inside the image: past the end, replace() would make the file longer than the
    // device.
    void PutE2(u32 u32Offset, const std::string &bytes)
    {
        std::string image = ReadBoardFile(kE2Image);
        // A failing ASSERT returns from this helper only; the calling case goes on with the image
        // unpatched, but is marked as failed.
        ASSERT_EQ(16384u, image.size());   /* the back board's EEPROM */
        image.replace(u32Offset, bytes.size(), bytes);
        WriteBoardFile(kE2Image, image);
    }
    // substr() throws if the image is shorter than the offset and returns fewer bytes near its
    // end, so a short image cannot pass for a match.
    std::string E2(u32 u32Offset, u32 u32Len) { return ReadBoardFile(kE2Image).substr(u32Offset, u32Len); }
    // Does what a unit start does with the type storage, and returns 0 on success. The storage
    // must be set before Init, which reads through it. A case may call this again to play the next
    // start; the instance is not reset in between.
    u16 Start()
    {
        m_pDiff->SetDiffInterface(&m_storage);
        return m_pDiff->Init(g_astSysTypeTable, IVRA_SYS_TYPE_ROWS,
                             g_astSysTypeTable[IVRA_SYS_TYPE_DEFAULT_ROW].szName);
    }
    // Uses EXPECT since ASSERT does not compile in a function that returns a value. The zeroed
    // buffer keeps the result a terminated string even if the call fails without writing.
    std::string Current()
    {
        char szName[SYSTYPE_NAME_LEN] = {0};
        EXPECT_EQ(0, m_pDiff->GetCurTypeName(szName));
        return szName;
    }
    // Gives the raw bytes of the default, to be compared with U32() or F32(). It copies four bytes
    // whatever the signal is, so use it for four-byte values only. A failed lookup gives an empty
    // string, which equals neither.
    std::string DefaultBytes(u16 u16Type, u16 u16Sig)
    {
        const void *pValue = nullptr;
        if (GetDiffSetDefaultVal()->GetDefaultSetValue(u16Type, u16Sig, &pValue) != 0) {
            return "";
        }
        return std::string(static_cast<const char *>(pValue), 4);
    }
    // File numbers start at 1 and run up to and including the count. A file that is counted but
    // cannot be listed fails the EXPECT, so the case with the over-long name asks the storage
    // directly.
    std::vector<std::string> BinFiles()
    {
        std::vector<std::string> names;
        for (u16 i = 1; i <= m_storage.GetBinFileNum(); ++i) {
            char szName[SYSTYPE_NAME_LEN] = {0};
            EXPECT_EQ(0, m_storage.GetBinFileName(i, szName));
            names.push_back(szName);
        }
        return names;
    }

    // Points to the instance handed out by GetInstance; the fixture does not own it.
    CIvraSysTypeDiff *m_pDiff = nullptr;
    CSysDiffInterface m_storage;
};

TEST_F(SysDiffCfgTest, ATypeInTheEepromBecomesByteExactBinAndBackupFiles)
{
    // One setting, one alarm and one flex record, so that each of these kinds has to survive the
    // copy. The flex record differs from the default codes in its first byte only, 0x0A.
    const std::string site = DiffFile("Site A-48V", {SetRec(0x8001, 0x2015, U32(2), 6),
                                                     AlmRec(0x8001, 0x060E, 0xFFFF, 0xFFFF, 3, 0, 1, 1),
                                                     FlexRec(std::string("\x0A") + DefaultCodes().substr(1))});
    PutE2(kHeadAt, site);
    // Taken after the planting, so that the later comparison shows only what the start itself
    // changed.
    const std::string image = ReadBoardFile(kE2Image);
    ASSERT_EQ(0, Start());
    EXPECT_EQ("Site A-48V", Current());
    // The table's own rows have the indexes 0 to IVRA_SYS_TYPE_ROWS - 1, so a type that came from
    // the EEPROM is appended behind them.
    EXPECT_EQ(IVRA_SYS_TYPE_ROWS, m_pDiff->GetCurTypeIndex()) << "the first index after the table's";
    EXPECT_EQ(site, ReadBoardFile("/mnt/log/bin/Site A-48V"));
    EXPECT_EQ(site, ReadBoardFile(IVRA_SYSTYPE_BACKUP_PATH));
    // The record's value has replaced the built-in default, which is 1 when the EEPROM is blank.
    EXPECT_EQ(U32(2), DefaultBytes(0x8001, 0x2015));
    EXPECT_EQ(image, ReadBoardFile(kE2Image)) << "the start-up reads the EEPROM and never writes it";
    EXPECT_EQ(0u, m_pDiff->GetE2MissFlag());
    EXPECT_EQ(std::vector<std::string>{"Site A-48V"}, BinFiles()) << "no temporary file is left";
}

TEST_F(SysDiffCfgTest, ABlankEepromLeavesTheDefaultTypeAndMakesTheBinDirectory)
{
    ASSERT_EQ(0, Start());
    EXPECT_EQ(kDefaultName, Current());
    EXPECT_EQ(IVRA_SYS_TYPE_DEFAULT_ROW, m_pDiff->GetCurTypeIndex());
    // The device answers here, but holds no type: a blank EEPROM counts as a miss too.
    EXPECT_EQ(1u, m_pDiff->GetE2MissFlag());
    EXPECT_EQ(F32(44.0f), DefaultBytes(0x8001, 0x2104));
    EXPECT_EQ(U32(1), DefaultBytes(0x8001, 0x2015));
    EXPECT_EQ(IVRA_SYS_TYPE_ROWS, m_pDiff->GetTypeNum());
    EXPECT_EQ(IVRA_SYS_TYPE_UNKNOWN_ROW, m_pDiff->GetTypeIndex("Unknown"));
    EXPECT_FALSE(BoardFileExists(IVRA_SYSTYPE_BACKUP_PATH));
    EXPECT_TRUE(BoardFileExists("/mnt/log/bin")) << "made when it could not be opened";
    EXPECT_TRUE(BinFiles().empty());
    // The start falls back to the default type without storing it: the image stays blank, and no
    // backup file appears either.
    EXPECT_EQ(std::string(16384, '\xFF'), ReadBoardFile(kE2Image));
}

TEST_F(SysDiffCfgTest, TheOlderFormatIsConvertedAndTheEepromKeepsItUntilASelection)
{
    // The packed records hold two 16-bit values in each word, the high half first. 0x00320064 is
    // the fan speeds 50 and 100. Temperatures are in hundredths: 0x0DAC is 3500 and becomes 35.0,
    // and 0x00010002 in the last word becomes 0.01 and 0.02.
    const std::vector<std::string> old = {
        Old(1, 1, 2013, 0, 2, 0),                                   /* battery number 2 */
        Old(5, 100, 3023, 1, 2, 10),                                /* alarm, extension relay 10 */
        Old(2110, 0x00320064, 0x00960000, 0x000A0014, 0, 0),        /* six fan speeds */
        Old(2100, 0x0DAC0E10, 0x0D7A0000, 0, 0, 0x00010002),        /* ten fan temperatures */
        Old(1, 7, 7777, 0, 5, 0),                                   /* nothing maps it */
        Old(1, 110, 2452, 0, 3, 0),                                 /* three battery strings */
        Old(1, 1, 2853, 0, 1, 0),                                   /* long mains failure alarm */
        Old(5, 900, 3002, 0, 3, 0),                                 /* two rows: the later one wins */
        Old(1, 200, 2029, 1, 1, 0),                                 /* heater enable */
        Old(999, 0, 0, 0, 0, 0),                                    /* unknown command */
    };
    std::string oldBytes = OldHead("Old Site", static_cast<u16>(old.size()));
    for (const std::string &r : old) {
        oldBytes += r;
    }
    PutE2(kHeadAt, oldBytes);
    const std::string image = ReadBoardFile(kE2Image);

    ASSERT_EQ(0, Start());
    // The order counts, as the file is compared byte for byte: results follow the order of the old
    // records, and the settings for absent records come last. Commands 7777 and 999 leave nothing
    // behind. Extension relay 10 comes out as 27, and 3 strings over 2 batteries is an integer
    // division giving 1.
    const std::vector<std::string> expected = {
        ConvSet(0x8004, 0x2100, U32(2), 5),
        ConvAlm(0x8001, 0x060E, 27, 2, 1),
        ConvSet(0x800C, 0x2019, U32(50), 5),
        ConvSet(0x800C, 0x2020, U32(100), 5),
        ConvSet(0x800C, 0x2021, U32(150), 5),
        ConvSet(0x800C, 0x2022, U32(0), 5),
        ConvSet(0x800C, 0x2023, U32(10), 5),
        ConvSet(0x800C, 0x2024, U32(20), 5),
        ConvSet(0x800C, 0x2009, F32(35.0f), 8),
        ConvSet(0x800C, 0x2010, F32(36.0f), 8),
        ConvSet(0x800C, 0x2011, F32(34.5f), 8),
        ConvSet(0x800C, 0x2012, F32(0.0f), 8),
        ConvSet(0x800C, 0x2013, F32(0.0f), 8),
        ConvSet(0x800C, 0x2014, F32(0.0f), 8),
        ConvSet(0x800C, 0x2015, F32(0.0f), 8),
        ConvSet(0x800C, 0x2016, F32(0.0f), 8),
        ConvSet(0x800C, 0x2017, F32(0.01f), 8),
        ConvSet(0x800C, 0x2018, F32(0.02f), 8),
        ConvSet(0x8004, 0x20D0, U32(1), 6),
        ConvSet(0x8004, 0x20D1, U32(1), 6),
        ConvSet(0x8004, 0x20D2, U32(1), 6),
        ConvSet(0x8004, 0x20DC, U32(1), 5),                         /* 3 strings / 2 batteries */
        ConvAlm(0x8001, 0x27E4, 0, 0xFF, 1),
        ConvAlm(0x800B, 0x26DF, 0, 3, 0),
        ConvSet(0x800B, 0x2101, U32(1), 6),
        ConvSet(0x8001, 0x2047, U32(0), 6),                         /* no temperature-control record */
        ConvSet(0x8001, 0x2048, U32(0), 6),
        ConvSet(0x800B, 0x2102, U32(0), 6),
    };
    const std::string converted = DiffFile("Old Site", expected);
    EXPECT_EQ(converted, ReadBoardFile("/mnt/log/bin/Old Site"));
    EXPECT_EQ(converted, ReadBoardFile(IVRA_SYSTYPE_BACKUP_PATH));
    EXPECT_EQ("Old Site", Current());
    EXPECT_EQ(U32(2), DefaultBytes(0x8004, 0x2100));
    EXPECT_EQ(image, ReadBoardFile(kE2Image)) << "the EEPROM keeps the older format";
    EXPECT_NE(std::string::npos, RunLog().find("Old Zev Ver conver to iVra Ver"));

    /* a selection writes the current format, the backup byte for byte */
    ASSERT_EQ(0, m_pDiff->SetSysType(m_pDiff->GetTypeIndex("Old Site"), 0));
    // The type is looked up by name, because it came from the EEPROM and has no fixed row number.
    EXPECT_EQ(converted, E2(kHeadAt, static_cast<u32>(converted.size())));
    // The write covers just the length of the new file; whatever lay behind it in the EEPROM stays
    // as it was.
    EXPECT_EQ(image.substr(kHeadAt + converted.size()), ReadBoardFile(kE2Image).substr(kHeadAt + converted.size()));
}

// The name alone decides here: it is found in the older table, so the result holds that row's flex
// codes and nothing from the EEPROM's records.
TEST_F(SysDiffCfgTest, AnOldTypeOfTheOlderTableIsWrittenFromItsRow)
{
    /* a record count the EEPROM cannot hold: the records are never read */
    PutE2(kHeadAt, OldHead("Old type 05", 0xFFFF));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(DiffFile("Old type 05", {FlexRec(DefaultCodes())}), ReadBoardFile("/mnt/log/bin/Old type 05"));
    EXPECT_EQ("Old type 05", Current());
}

TEST_F(SysDiffCfgTest, EepromContentThatCannotBeATypeMakesNoFile)
{
    // The storage is called without Start() in this case, so the directory is made by hand.
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/bin", 0755));
    // Byte 40 lies behind the 36-byte head, in the first record. The head stays intact and only
    // the sum over the content can tell the damage.
    std::string badSum = DiffFile("Good", {SetRec(0x8001, 0x2015, U32(2), 6)});
    badSum[40] = static_cast<char>(badSum[40] + 1);
    std::string tooMany = DiffFile("Many", {});
    tooMany[2] = static_cast<char>(0xFF);
    struct Case {
        const char *pszWhat;
        std::string bytes;
    };
    const Case astCases[] = {
        {"checksum of the current format",  badSum},
        {"more records than the copy holds", tooMany},
        {"a name that is a path",           DiffFile("../../home/sys_cfg/x", {SetRec(0x8001, 0x2015, U32(2), 6)})},
        {"an old head without a name",      OldHead("", 1) + Old(1, 1, 2013, 0, 2, 0)},
        {"an old head of another version",  OldHead("Old Site", 1, 0x60, 0x25) + Old(1, 1, 2013, 0, 2, 0)},
        {"an old head of another begin",    OldHead("Old Site", 1, 0x61) + Old(1, 1, 2013, 0, 2, 0)},
        {"an old name that is a path",      OldHead("a/../../b", 1) + Old(1, 1, 2013, 0, 2, 0)},
        {"old records beyond the device",   OldHead("Old Site", 300) + Old(1, 1, 2013, 0, 2, 0)},
        {"a blank head",                    std::string(36, '\xFF')},
    };
    for (const Case &c : astCases) {
        PutE2(kHeadAt, c.bytes);
        EXPECT_EQ(1, m_storage.ConvertE2ToBin(nullptr)) << c.pszWhat;
        EXPECT_TRUE(BinFiles().empty()) << c.pszWhat;
        // The listing skips names that begin with a dot, so a left-over temporary file has to be
        // asked for by its path.
        EXPECT_FALSE(BoardFileExists("/mnt/log/bin/.Old Site.tmp")) << c.pszWhat;
        // Blanks as many bytes as were planted, so that no case can pass or fail on the remains of
        // a longer one before it.
        PutE2(kHeadAt, std::string(c.bytes.size(), '\xFF'));
    }
    EXPECT_FALSE(BoardFileExists("/home/sys_cfg/x"));
}

TEST_F(SysDiffCfgTest, OnlyAWholeBackupOfAtMost4095BytesGoesToTheEeprom)
{
    // A valid type is already in the EEPROM, so a refused backup that was written in part would
    // show as a change to it.
    const std::string previous = DiffFile("Before", {SetRec(0x8001, 0x2015, U32(7), 6)});
    PutE2(kHeadAt, previous);
    std::string badSum = DiffFile("X", {SetRec(0x8001, 0x2015, U32(2), 6)});
    badSum[33] = static_cast<char>(badSum[33] + 1);
    // 253 is the most that fits: one more 16-byte record would make 4100 bytes, over the limit of
    // 4095.
    const std::vector<std::string> fits(253, SetRec(0x8001, 0x2015, U32(1), 6));    /* 36 + 253 x 16 = 4084 */
    std::vector<std::string> tooBig(255, SetRec(0x8001, 0x2015, U32(1), 6));        /* 4116 bytes */
    struct Case {
        const char *pszWhat;
        std::string backup;
        u16 u16Expected;
    };
    // The file with one record is 36 + 16 = 52 bytes long; cut to 50 it lacks the end of its
    // record, and with one byte added it no longer ends where its records do.
    const Case astCases[] = {
        {"a head alone",            DiffFile("X", {}),                                 1},
        {"checksum",                badSum,                                            1},
        {"cut short",               DiffFile("X", {SetRec(1, 2, U32(3), 5)}).substr(0, 50), 1},
        {"a byte beyond",           DiffFile("X", {SetRec(1, 2, U32(3), 5)}) + "x",   1},
        {"too large for the copy",  DiffFile("X", tooBig),                             1},
    };
    for (const Case &c : astCases) {
        WriteBoardFile(IVRA_SYSTYPE_BACKUP_PATH, c.backup);
        EXPECT_EQ(c.u16Expected, m_storage.WriteBackupToE2(0)) << c.pszWhat;
        EXPECT_EQ(previous, E2(kHeadAt, static_cast<u32>(previous.size()))) << c.pszWhat;
    }
    const std::string whole = DiffFile("Fits", fits);
    WriteBoardFile(IVRA_SYSTYPE_BACKUP_PATH, whole);
    ASSERT_EQ(0, m_storage.WriteBackupToE2(0));
    EXPECT_EQ(whole, E2(kHeadAt, static_cast<u32>(whole.size())));
    // Variable records have no fixed size, so the length check must walk them one by one; the
    // empty one is the shortest case.
    const std::string withVariable = DiffFile("Var", {SetRec(1, 2, U32(3), 5), VarRec(12, "xyz"), VarRec(13, "")});
    WriteBoardFile(IVRA_SYSTYPE_BACKUP_PATH, withVariable);
    ASSERT_EQ(0, m_storage.WriteBackupToE2(0));
    EXPECT_EQ(withVariable, E2(kHeadAt, static_cast<u32>(withVariable.size())));
    ASSERT_EQ(0, remove(zevtest::HostPath(IVRA_SYSTYPE_BACKUP_PATH).c_str()));
    EXPECT_EQ(1, m_storage.WriteBackupToE2(0)) << "without a backup";
}

TEST_F(SysDiffCfgTest, AnEepromThatDoesNotAnswerIsNoFailureOfTheSelection)
{
    // Without its image file the device cannot be read or written, unlike a blank one that answers
    // with 0xFF.
    ASSERT_EQ(0, remove(zevtest::HostPath(kE2Image).c_str()));
    char szName[SYSTYPE_NAME_LEN] = {0};
    EXPECT_EQ(1, m_storage.ReadE2TypeName(szName));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(kDefaultName, Current());
    WriteBoardFile(IVRA_PLC_CFG_PATH, "logic");
    // The selection returns 0 although the EEPROM copy cannot be written: the current type, the
    // backup and the removal of the logic file do not depend on it.
    ASSERT_EQ(0, m_pDiff->SetSysType(3, 0));
    EXPECT_EQ("Reserved type 03", Current());
    EXPECT_NE(std::string::npos, RunLog().find("E2 Miss!"));
    EXPECT_FALSE(BoardFileExists(IVRA_PLC_CFG_PATH)) << "the type changed";
    EXPECT_EQ(DiffFile("Reserved type 03", {FlexRec(DefaultCodes())}), ReadBoardFile(IVRA_SYSTYPE_BACKUP_PATH));
}

TEST_F(SysDiffCfgTest, TheLogicConfigurationGoesOnlyWhenTheTypeChanges)
{
    ASSERT_EQ(0, Start());
    WriteBoardFile(IVRA_PLC_CFG_PATH, "logic");
    // Selecting the current type again still writes the backup and the EEPROM copy, as the next
    // checks show; only the removal of the logic file is left out.
    ASSERT_EQ(0, m_pDiff->SetSysType(IVRA_SYS_TYPE_DEFAULT_ROW, 1));
    EXPECT_TRUE(BoardFileExists(IVRA_PLC_CFG_PATH)) << "the type that is current already";
    const std::string generic = ReadBoardFile(IVRA_SYSTYPE_BACKUP_PATH);
    EXPECT_EQ(generic, E2(kHeadAt, static_cast<u32>(generic.size())));
    ASSERT_EQ(0, m_pDiff->SetSysType(7, 0));
    EXPECT_FALSE(BoardFileExists(IVRA_PLC_CFG_PATH));
    const std::string seventh = DiffFile("Reserved type 07", {FlexRec(DefaultCodes())});
    EXPECT_EQ(seventh, ReadBoardFile(IVRA_SYSTYPE_BACKUP_PATH));
    EXPECT_EQ(seventh, E2(kHeadAt, static_cast<u32>(seventh.size())));
}

// Reading the name has a side effect: ReadE2TypeName compares it with the name in the backup file
// and removes the logic file if they differ. No Start() is needed for that.
TEST_F(SysDiffCfgTest, AStartWhoseEepromNamesAnotherTypeThanTheBackupRemovesTheLogic)
{
    WriteBoardFile(IVRA_SYSTYPE_BACKUP_PATH, DiffFile("Reserved type 01", {FlexRec(DefaultCodes())}));
    PutE2(kHeadAt, DiffFile("Reserved type 01", {FlexRec(DefaultCodes())}));
    WriteBoardFile(IVRA_PLC_CFG_PATH, "logic");
    char szName[SYSTYPE_NAME_LEN] = {0};
    ASSERT_EQ(0, m_storage.ReadE2TypeName(szName));
    EXPECT_STREQ("Reserved type 01", szName);
    EXPECT_TRUE(BoardFileExists(IVRA_PLC_CFG_PATH));
    // The backup still names type 01, so this read finds two different names.
    PutE2(kHeadAt, DiffFile("Reserved type 02", {FlexRec(DefaultCodes())}));
    ASSERT_EQ(0, m_storage.ReadE2TypeName(szName));
    EXPECT_STREQ("Reserved type 02", szName);
    EXPECT_FALSE(BoardFileExists(IVRA_PLC_CFG_PATH));
    EXPECT_NE(std::string::npos, RunLog().find("Del Plc File 0"));
}

TEST_F(SysDiffCfgTest, AnOlderNameWithBytesAfterItsEndIsTheTypeOfTheBackup)
{
    /* the older firmware leaves whatever follows the terminator of the name */
    PutE2(kHeadAt, OldHead(std::string("Old type 05\0junk", 16), 0));
    // The name is 11 characters, a terminator and 4 stray bytes, hence the explicit length 16. The
    // backup gets the clean name, so a comparison of the whole name field would see a change of
    // type at each start and drop the logic.
    ASSERT_EQ(0, Start());
    EXPECT_EQ("Old type 05", Current());
    ASSERT_EQ(DiffFile("Old type 05", {FlexRec(DefaultCodes())}), ReadBoardFile(IVRA_SYSTYPE_BACKUP_PATH));
    WriteBoardFile(IVRA_PLC_CFG_PATH, "logic");
    /* the next starts: the same type keeps the logic, another one removes it */
    ASSERT_EQ(0, Start());
    EXPECT_EQ("Old type 05", Current());
    EXPECT_TRUE(BoardFileExists(IVRA_PLC_CFG_PATH)) << "the type did not change";
    PutE2(kHeadAt, OldHead(std::string("Old type 06\0junk", 16), 0));
    ASSERT_EQ(0, Start());
    EXPECT_EQ("Old type 06", Current());
    EXPECT_FALSE(BoardFileExists(IVRA_PLC_CFG_PATH));
}

TEST_F(SysDiffCfgTest, TheBinDirectoryListsNamesThatCanBeTypes)
{
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/bin", 0755));
    WriteBoardFile("/mnt/log/bin/.hidden", "x");
    WriteBoardFile("/mnt/log/bin/" + std::string(28, 'L'), "x");
    WriteBoardFile("/mnt/log/bin/Plain", "x");
    EXPECT_EQ(2, m_storage.GetBinFileNum()) << "dot files are not counted";
    char szFirst[SYSTYPE_NAME_LEN] = {0};
    char szSecond[SYSTYPE_NAME_LEN] = {0};
    // The directory gives its entries in no fixed order, so either number may be the long name.
    // Just one of the two calls must return 1, and the other one must give the plain name.
    u16 u16First = m_storage.GetBinFileName(1, szFirst);
    u16 u16Second = m_storage.GetBinFileName(2, szSecond);
    EXPECT_EQ(1, u16First + u16Second) << "a name of 28 characters is counted but cannot be listed";
    EXPECT_STREQ("Plain", u16First == 0 ? szFirst : szSecond);
    // A number past the count is refused, not wrapped round to the first file.
    EXPECT_EQ(1, m_storage.GetBinFileName(3, szFirst));
    // A name is checked before it becomes part of a path: one that leads out of the directory and
    // a null one both return 1.
    EXPECT_EQ(1, m_storage.CopyBackupToBin("../escape"));
    EXPECT_EQ(1, m_storage.CopyBackupToBin(nullptr));
}

}  // namespace
