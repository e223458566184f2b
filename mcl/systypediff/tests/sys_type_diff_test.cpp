/*
 * The system-type object with a storage whose EEPROM the test sets: the
 * check of difference files, the start-up choice of the type, selections and
 * their backup, the default-value lookups and the push of a selection into
 * the equipment of a test model. Each case runs in a process of its own (the
 * instances live for the process).
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "equip_alarm.h"
#include "ivra_cfg.h"
#include "ivra_diff_default_val.h"
#include "ivra_log.h"
#include "ivra_sys_type_diff.h"
#include "msg_manager.h"
#include "run_log.h"
#include "sys_type_test_util.h"
#include "test_model.h"

namespace systypetest {

using zevtest::RunLog;
namespace {

using eqmtest::kType;
using zevtest::BoardFileExists;
using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

// The setting records below hold the addresses of these values, so the constants must live as long
// as a table row is in use. Each is 4 bytes wide, whatever the width of the signal it is meant
// for.
const u32 kU20 = 20, kU30 = 30, kU3 = 3, kU4 = 4, kU77 = 77, kU5 = 5;
const s32 kS500 = 500;
const float kF12 = 12.5f;

// Alpha, Beta and Generic give the same setting the values 20, 30 and 5, so a single lookup of
// kSetU32 tells which type is in force. Files written by the cases use other numbers, such as 66
// or 41, to be told apart from the rows.
const SetSigCfg kAlphaSets[] = {{kType, eqmtest::kSetU32, &kU20, 0, 5, 0}};
const AlmSigCfg kAlphaAlarms[] = {{kType, 0x3001, 30, 40, 1, 0, 2, 0}};
const FlexChannelCfg kCodes = {{0x09, 0x11, 0x19, 0x21, 0x29, 0x31, 0x02, 0x58, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x33}};
const SysTypeDiffEntry kAlpha[] = {
    {SYSTYPE_KIND_SET, &kAlphaSets[0]},
    {SYSTYPE_KIND_ALARM, &kAlphaAlarms[0]},
    {SYSTYPE_KIND_FLEX, &kCodes},
};

const SetSigCfg kBetaSets[] = {{kType, eqmtest::kSetU32, &kU30, 0, 5, 0}};
const SysTypeDiffEntry kBeta[] = {{SYSTYPE_KIND_SET, &kBetaSets[0]}};

/* A type with what a push must and must not do. */
const SetSigCfg kSiteSets[] = {
    /* type  signal              value   reserved type reserved */
    {kType,  eqmtest::kSetU32,   &kU77,  0,       5,   0},
    {kType,  eqmtest::kSetFloat, &kF12,  0,       8,   0},
    {kType,  eqmtest::kSetS32,   &kS500, 0,       7,   0},   /* out of its limits */
    {kType,  eqmtest::kSetRaw,   &kU5,   0,       15,  0},   /* an 8-byte signal cannot take 4 bytes */
    {kType,  eqmtest::kSetU8,    &kU3,   0,       1,   0},
    {kType,  eqmtest::kSetU8,    &kU4,   0,       1,   0},   /* the same signal again */
};
// A delay of 0xFFFF and a level or enable of 255 mean that the type gives no value. Level 4 and
// enable 2 are out of range and end up the same way, whereas the zeros of 0x3004 are real values.
// Relay number n becomes 0xBF00 + n - 1 on the alarm side, so 26 gives 0xBF19, but relay 0 stays
// 0.
const AlmSigCfg kSiteAlarms[] = {
    /* type  alarm   generate clear   relay mask    level enable */
    {kType,  0x3001, 0xFFFF,  0xFFFF, 1,    0,      255,  255},
    {kType,  0x3002, 50,      60,     8,    0x00F0, 3,    1},
    {kType,  0x3003, 0xFFFF,  10,     26,   0,      4,    0},
    {kType,  0x3004, 0,       0,      0,    0x0001, 0,    2},
};
// The third number selects the target, 1 for a signal and 2 for an alarm, and the fourth selects
// the row of the text tables. The last two entries each break one of these rules and must leave no
// name behind.
const SigNameDiff kSiteNames[] = {
    {kType, eqmtest::kSetU32, 1, 1},
    {kType, 0x3002, 2, 0},
    {kType, eqmtest::kSetU8, 1, 7},    /* a text row beyond the tables */
    {kType, eqmtest::kSetS32, 3, 0},   /* no such target */
};
// The order of the entries matters. kSetU8 is listed twice: a push works through the list, so the
// later value 4 remains in the equipment, while a lookup stops at the first match and answers 3.
const SysTypeDiffEntry kSite[] = {
    {SYSTYPE_KIND_SET,   &kSiteSets[0]},
    {SYSTYPE_KIND_SET,   &kSiteSets[1]},
    {SYSTYPE_KIND_SET,   &kSiteSets[2]},
    {SYSTYPE_KIND_SET,   &kSiteSets[3]},
    {SYSTYPE_KIND_SET,   &kSiteSets[4]},
    {SYSTYPE_KIND_SET,   &kSiteSets[5]},
    {SYSTYPE_KIND_ALARM, &kSiteAlarms[0]},
    {SYSTYPE_KIND_ALARM, &kSiteAlarms[1]},
    {SYSTYPE_KIND_ALARM, &kSiteAlarms[2]},
    {SYSTYPE_KIND_ALARM, &kSiteAlarms[3]},
    {SYSTYPE_KIND_FLEX,  &kCodes},
    {SYSTYPE_KIND_NAME,  &kSiteNames[0]},
    {SYSTYPE_KIND_NAME,  &kSiteNames[1]},
    {SYSTYPE_KIND_NAME,  &kSiteNames[2]},
    {SYSTYPE_KIND_NAME,  &kSiteNames[3]},
};

const SetSigCfg kGenericSets[] = {{kType, eqmtest::kSetU32, &kU5, 0, 5, 0}};
const SysTypeDiffEntry kGeneric[] = {{SYSTYPE_KIND_SET, &kGenericSets[0]}};

const SysTypeDiffRow kTable[] = {
    SYSTYPE_ROW("Alpha",   0, kAlpha),
    SYSTYPE_ROW("Beta",    1, kBeta),
    SYSTYPE_ROW("Site",    2, kSite),
    SYSTYPE_ROW("Generic", 3, kGeneric),
};
// The table takes indices 0 to 3, so the first name a case adds gets index 4, and the expected
// type numbers are kRows plus the names added.
constexpr u16 kRows = sizeof(kTable) / sizeof(kTable[0]);

/* The file form of rows Beta and Generic, as the backup must hold them. */
std::string BetaFile() { return DiffFile("Beta", {SetRec(kType, eqmtest::kSetU32, U32(30), 5)}); }
std::string GenericFile() { return DiffFile("Generic", {SetRec(kType, eqmtest::kSetU32, U32(5), 5)}); }

// A case first prepares m_storage and the board's files and then calls Start, because Init makes
// the start-up choice at once from what it finds there. The fixture does not own m_pDiff; SetUp
// fetches it anew after every reset.
class SysTypeTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/bin", 0755));
        ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&m_pDiff, 0));
    }
    void TearDown() override
    {
        CIvraSysTypeDiff::ResetForTest();   /* the storage interface is this case's */
        BoardTest::TearDown();
    }
    u16 Start()
    {
        // The interface has to be in place before Init, which asks it for the EEPROM's type and
        // the names in the bin directory. "Generic" is the row taken when neither the EEPROM nor
        // the backup yields a usable type.
        m_pDiff->SetDiffInterface(&m_storage);
        return m_pDiff->Init(kTable, kRows, "Generic");
    }
    std::string Current()
    {
        char szName[SYSTYPE_NAME_LEN] = {0};
        EXPECT_EQ(0, m_pDiff->GetCurTypeName(szName));
        return szName;
    }
    /* The current type's default of a u32 setting, or -1 when it gives none. */
    long long Default(u16 u16Sig)
    {
        const void *pValue = nullptr;
        // The lookup hands back an address, from which 4 bytes are copied without assuming any
        // alignment. The wider return type keeps -1 apart from every u32 value, 0xFFFFFFFF
        // included.
        if (GetDiffSetDefaultVal()->GetDefaultSetValue(kType, u16Sig, &pValue) != 0) {
            return -1;
        }
        u32 u32Value = 0;
        memcpy(&u32Value, pValue, sizeof(u32Value));
        return u32Value;
    }

    CIvraSysTypeDiff *m_pDiff = nullptr;
    CTestStorage m_storage;
};

/* ---- difference files ---- */

TEST_F(SysTypeTest, CheckBinFileRefusesEveryDamagedImage)
{
    const std::string good = DiffFile("Site B-48", {SetRec(0x8001, 0x2015, U32(1), 6), FlexRec(DefaultCodes())});
    // Byte 32 lies in the checksum field of the 36-byte head, so the name and the records stay
    // intact and only the sum is wrong.
    std::string badSum = good;
    badSum[32] = static_cast<char>(badSum[32] + 1);
    // This many records carry the image past 64 KiB while each record by itself is valid, so the
    // size is the only reason to refuse it.
    std::vector<std::string> many(4094, SetRec(0x8001, 0x2015, U32(1), 6));
    struct Case {
        const char *pszWhat;
        std::string file;
        u16 u16Expected;
    };
    // Result 1 means that there is no usable head, because the file is shorter than 36 bytes or
    // the head is all 0xFF; the 0x38xx codes tell the other faults apart. Version 0x40 is the
    // lowest one accepted: 0x3F is refused and 0x41 passes. The name cases share one code, since a
    // type name also serves as a file name in the bin directory.
    const Case astCases[] = {
        {"whole",                 good,                                                        0},
        {"version above 0x40",    DiffFile("V", {SetRec(1, 2, U32(3), 5)}, 0x41),              0},
        {"first byte unchecked",  DiffFile("V", {SetRec(1, 2, U32(3), 5)}, 0x40, 0x00),        0},
        {"variable records last", DiffFile("V", {SetRec(1, 2, U32(3), 5), VarRec(10, "abc"), VarRec(11, "")}), 0},
        {"shorter than a head",   good.substr(0, 35),                                          1},
        {"blank head",            std::string(36, '\xFF'),                                     1},
        {"version 0x3F",          DiffFile("V", {SetRec(1, 2, U32(3), 5)}, 0x3F),              0x3812},
        {"checksum",              badSum,                                                      0x3809},
        {"record cut short",      good.substr(0, good.size() - 1),                             0x3804},
        {"a byte beyond",         good + std::string(1, '\0'),                                 0x381B},
        {"fixed after variable",  DiffFile("V", {VarRec(10, "abc"), SetRec(1, 2, U32(3), 5)}), 0x381A},
        {"larger than 64 KiB",    DiffFile("Big", many),                                       0x3807},
        {"slash",                 DiffFile("a/b", {}),                                         0x380E},
        {"parent",                DiffFile("../up", {}),                                       0x380E},
        {"leading dot",           DiffFile(".hidden", {}),                                     0x380E},
        {"empty name",            DiffFile("", {}),                                            0x380E},
        {"semicolon",             DiffFile("x;rm", {}),                                        0x380E},
        {"backslash",             DiffFile("a\\b", {}),                                        0x380E},
        {"control character",     DiffFile("tab\there", {}),                                   0x380E},
        {"non-ASCII",             DiffFile("caf\xC3\xA9", {}),                                 0x380E},
        {"no terminator",         DiffFile(std::string(28, 'n'), {}),                          0x380E},
    };
    for (const Case &c : astCases) {
        WriteBoardFile("/tmp/diff", c.file);
        FILE *pFile = BRD_FOpen("/tmp/diff", "r");
        ASSERT_NE(nullptr, pFile);
        SysTypeBinInfo stInfo = {};
        EXPECT_EQ(c.u16Expected, m_pDiff->CheckBinFile(pFile, &stInfo)) << c.pszWhat;
        fclose(pFile);
    }
    /* what the check learns of a whole file */
    WriteBoardFile("/tmp/diff", DiffFile("V", {SetRec(1, 2, U32(3), 5), VarRec(10, "abc"), VarRec(11, "")}));
    FILE *pFile = BRD_FOpen("/tmp/diff", "r");
    SysTypeBinInfo stInfo = {};
    ASSERT_EQ(0, m_pDiff->CheckBinFile(pFile, &stInfo));
    fclose(pFile);
    EXPECT_EQ(3, stInfo.u16CmdNum);
    // The fixed record takes 16 bytes. "abc" needs 3 + 2 = 5, rounded up to 8, and the empty
    // record needs 0 + 2 = 2, rounded up to 4, which makes 28.
    EXPECT_EQ(16u + 8u + 4u, stInfo.u32MemSize) << "16 a fixed record, L + 2 rounded up to 4 a variable one";
    EXPECT_STREQ("V", stInfo.szName);
}

TEST_F(SysTypeTest, ATableRowIsWrittenAsAByteExactDifferenceFile)
{
    FILE *pFile = BRD_FOpen("/tmp/site", "w+");
    ASSERT_NE(nullptr, pFile);
    // The conversion writes all 15 entries unfiltered, even the setting beyond its limits and the
    // name with text row 7. Such entries are only turned down later, when they are pushed or
    // registered.
    ASSERT_EQ(0, m_pDiff->ConverCppToBinFile("Site", pFile, sizeof(kSite) / sizeof(kSite[0]), kSite));
    fclose(pFile);
    // In the file a setting's value sits in the record itself as 4 bytes, where the compiled
    // record has a pointer. An address would mean nothing after a restart.
    const std::string expected = DiffFile(
        "Site", {
                    SetRec(kType, eqmtest::kSetU32, U32(77), 5),
                    SetRec(kType, eqmtest::kSetFloat, F32(12.5f), 8),
                    SetRec(kType, eqmtest::kSetS32, U32(500), 7),
                    SetRec(kType, eqmtest::kSetRaw, U32(5), 15),
                    SetRec(kType, eqmtest::kSetU8, U32(3), 1),
                    SetRec(kType, eqmtest::kSetU8, U32(4), 1),
                    AlmRec(kType, 0x3001, 0xFFFF, 0xFFFF, 1, 0, 255, 255),
                    AlmRec(kType, 0x3002, 50, 60, 8, 0x00F0, 3, 1),
                    AlmRec(kType, 0x3003, 0xFFFF, 10, 26, 0, 4, 0),
                    AlmRec(kType, 0x3004, 0, 0, 0, 1, 0, 2),
                    FlexRec(DefaultCodes()),
                    NameRec(kType, eqmtest::kSetU32, 1, 1),
                    NameRec(kType, 0x3002, 2, 0),
                    NameRec(kType, eqmtest::kSetU8, 1, 7),
                    NameRec(kType, eqmtest::kSetS32, 3, 0),
                });
    EXPECT_EQ(expected, ReadBoardFile("/tmp/site"));
}

/* ---- the start-up choice ---- */

TEST_F(SysTypeTest, TheStartUpChoosesByTheEepromThenTheBackupThenTheDefaultRow)
{
    const std::string delta = DiffFile("Delta", {SetRec(kType, eqmtest::kSetU32, U32(41), 5)});
    std::string damagedAlpha = DiffFile("Alpha", {SetRec(kType, eqmtest::kSetU32, U32(66), 5)});
    // Byte 40 is past the 36-byte head, so the head still reads as Alpha's while the records no
    // longer agree with its checksum.
    damagedAlpha[40] = static_cast<char>(damagedAlpha[40] ^ 1);
    const std::string omega = DiffFile("Omega", {SetRec(kType, eqmtest::kSetU32, U32(12), 5)});
    struct Case {
        const char *pszWhat;
        std::string e2Name;        /* "" for a blank EEPROM */
        std::string backup;        /* "" for none */
        std::string binName;       /* a file of the bin directory, "" for none */
        std::string binFile;
        std::string convertFile;   /* what the EEPROM's type converts to, "" when it cannot */
        /* expected */
        std::string current;
        u16 u16Index;
        u32 u32E2Miss;
        long long llDefault;
        std::string backupAfter;   /* "" for none */
        std::vector<std::string> converted;
        u16 u16TypeNum;
    };
    // In the fourth case the damaged file hides the compiled row of the same name: the start goes
    // on to Generic with 5 and does not use Alpha's 20. Its miss flag stays 0, because the EEPROM
    // did name a type. Falling back to the default row writes no backup, whereas a type taken from
    // the EEPROM, from the table or by conversion, does become the backup.
    const Case astCases[] = {
        {"an EEPROM type of the table", "Beta", "", "", "", "",
         "Beta", 1, 0, 30, BetaFile(), {}, kRows},
        {"a blank EEPROM without backup", "", "", "", "", "",
         "Generic", 3, 1, 5, "", {}, kRows},
        {"a blank EEPROM and the backup of an unknown type", "", delta, "", "", "",
         "Delta", 4, 1, 41, delta, {}, kRows + 1},
        {"the EEPROM's type in a damaged bin file", "Alpha", "", "Alpha", damagedAlpha, "",
         "Generic", 3, 0, 5, "", {}, kRows},
        {"an EEPROM type of neither table nor bin directory", "Omega", "", "", "", omega,
         "Omega", 4, 0, 12, omega, {"Omega"}, kRows + 1},
    };
    for (const Case &c : astCases) {
        SCOPED_TRACE(c.pszWhat);
        TearDown();   /* each case on a board and an instance of its own; the last goes with the test */
        SetUp();
        // SetUp renews the board and the instance but not the members of the fixture. Without this
        // line the names, conversions and EEPROM writes of the previous case would still be in the
        // storage.
        m_storage = CTestStorage();
        m_storage.m_e2Name = c.e2Name;
        m_storage.m_convertFile = c.convertFile;
        if (!c.backup.empty()) {
            WriteBoardFile(kBackup, c.backup);
        }
        if (!c.binName.empty()) {
            WriteBoardFile(std::string(kBinDir) + c.binName, c.binFile);
            m_storage.m_binNames = {c.binName};
        }
        EXPECT_EQ(0, Start());
        EXPECT_EQ(c.current, Current());
        EXPECT_EQ(c.u16Index, m_pDiff->GetCurTypeIndex());
        EXPECT_EQ(c.u32E2Miss, m_pDiff->GetE2MissFlag());
        EXPECT_EQ(c.llDefault, Default(eqmtest::kSetU32));
        EXPECT_EQ(c.u16TypeNum, m_pDiff->GetTypeNum());
        if (c.backupAfter.empty()) {
            EXPECT_FALSE(BoardFileExists(kBackup)) << "a damaged file never becomes the backup";
        } else {
            EXPECT_EQ(c.backupAfter, ReadBoardFile(kBackup));
        }
        EXPECT_EQ(c.converted, m_storage.m_converted) << "only a name the list lacks is converted";
        EXPECT_TRUE(m_storage.m_e2Writes.empty()) << "the start-up never rewrites the EEPROM";
        EXPECT_FALSE(BoardFileExists("/home/sys_cfg/.sys_type_file_backup.tmp"));
    }
}

TEST_F(SysTypeTest, AnUnknownBackupTypeJoinsTheBinDirectory)
{
    const std::string delta = DiffFile("Delta", {SetRec(kType, eqmtest::kSetU32, U32(41), 5)});
    // The storage names no EEPROM type, so the choice reaches the backup. Delta is in neither the
    // table nor the bin directory, so it must be added to the list and its file copied there byte
    // for byte.
    WriteBoardFile(kBackup, delta);
    ASSERT_EQ(0, Start());
    EXPECT_EQ(4, m_pDiff->GetTypeIndex("Delta")) << "the next index after the table's";
    EXPECT_EQ(delta, ReadBoardFile(std::string(kBinDir) + "Delta"));
}

TEST_F(SysTypeTest, ABinFileNamedLikeATableRowWinsOverTheRow)
{
    // The file gives 66 where the compiled row gives 20, so the value tells which of the two was
    // loaded. The two variable records come last, as the file check demands.
    WriteBoardFile(std::string(kBinDir) + "Alpha",
                   DiffFile("Alpha", {SetRec(kType, eqmtest::kSetU32, U32(66), 5), VarRec(10, "abcde"), VarRec(11, "")}));
    m_storage.m_binNames = {"Alpha"};
    m_storage.m_e2Name = "Alpha";
    ASSERT_EQ(0, Start());
    EXPECT_EQ("Alpha", Current());
    EXPECT_EQ(66, Default(eqmtest::kSetU32));
    EXPECT_EQ(kRows, m_pDiff->GetTypeNum()) << "the name was listed already";
    /* the loaded entries have the shape of a compiled row's */
    ASSERT_EQ(3, m_pDiff->GetDiffNum());
    const SysTypeDiffEntry *pstDiffs = m_pDiff->GetDiffList();
    EXPECT_EQ(1u, pstDiffs[0].u32Kind);
    EXPECT_EQ(eqmtest::kSetU32, static_cast<const SetSigCfg *>(pstDiffs[0].pRecord)->u16SigID);
    EXPECT_EQ(5, static_cast<const SetSigCfg *>(pstDiffs[0].pRecord)->u8SigValueType);
    // A variable record is reached through a length and a data pointer. The string is built from
    // u16Length and does not count on a terminator, and a length of 0 is valid, as the third entry
    // shows.
    const SysTypeVarRecord *pstVar = static_cast<const SysTypeVarRecord *>(pstDiffs[1].pRecord);
    EXPECT_EQ(10u, pstDiffs[1].u32Kind);
    EXPECT_EQ("abcde", std::string(reinterpret_cast<const char *>(pstVar->pu8Data), pstVar->u16Length));
    EXPECT_EQ(0, static_cast<const SysTypeVarRecord *>(pstDiffs[2].pRecord)->u16Length);
    /* switching between the file and rows, back and forth */
    for (u16 u16Index : {1, 0, 1, 0, 3, 0}) {
        // Index 0 is read from the file, while 1 and 3 are rows in static storage. Every step
        // therefore crosses between entries the object has loaded and entries it must not release.
        // The sequence ends on 0, hence the 66 that follows.
        ASSERT_EQ(0, m_pDiff->SetSysType(u16Index, 0));
    }
    EXPECT_EQ(66, Default(eqmtest::kSetU32));
    ASSERT_EQ(0, m_pDiff->SetSysType(1, 0));
    EXPECT_EQ(30, Default(eqmtest::kSetU32));
}

TEST_F(SysTypeTest, BinFilesJoinTheListInDirectoryOrderAndBadNamesStayOut)
{
    // Only names are supplied and no file is written, so a name joins the list without its file
    // being opened. Zeta and Eta get 4 and 5, Beta keeps the 1 of its row, and the two bad names
    // use up no index.
    m_storage.m_binNames = {"Zeta", "a;b", "Eta", "Beta", ".x"};
    ASSERT_EQ(0, Start());
    EXPECT_EQ(4, m_pDiff->GetTypeIndex("Zeta"));
    EXPECT_EQ(5, m_pDiff->GetTypeIndex("Eta"));
    EXPECT_EQ(1, m_pDiff->GetTypeIndex("Beta"));
    EXPECT_EQ(0xFFFF, m_pDiff->GetTypeIndex("a;b"));
    EXPECT_EQ(0xFFFF, m_pDiff->GetTypeIndex(".x"));
    EXPECT_EQ(0xFFFF, m_pDiff->GetTypeIndex("Bet")) << "a prefix is another name";
    EXPECT_EQ(0xFFFF, m_pDiff->GetTypeIndex("Betaa"));
    EXPECT_EQ(kRows + 2, m_pDiff->GetTypeNum());
    EXPECT_STREQ("Eta", m_pDiff->GetTypeList()->szName) << "the newest name first";
    EXPECT_NE(std::string::npos, RunLog().find("Bin Err 5:2,a;b"));
}

TEST_F(SysTypeTest, TypeNamesThatCannotBeFileNamesAreRefused)
{
    ASSERT_EQ(0, Start());
    // These are names that would leave the directory, hide the file or mean something to a shell.
    // The last one has 28 characters, one more than the longest name accepted below, because the
    // terminator needs the final byte of the field.
    for (const char *pszName : {"../../home/sys_cfg/x", "a/b", ".hidden", "", "x;reboot", "$(id)", "a|b", "tab\tx",
                                "abcdefghijklmnopqrstuvwxyz01"}) {
        EXPECT_EQ(IVRA_ERR_SYSTYPE_ARGUMENT, m_pDiff->AddTypeName(pszName)) << pszName;
        EXPECT_EQ(0xFFFF, m_pDiff->GetTypeIndex(pszName)) << pszName;
    }
    EXPECT_EQ(IVRA_ERR_SYSTYPE_ARGUMENT, m_pDiff->AddTypeName(nullptr));
    // Spaces, hyphens, underscores, plus signs and dots are allowed inside a name; a dot is
    // refused only at the start. The third name has 27 characters, the greatest length that fits.
    for (const char *pszName : {"ZXD 48V-300A", "x_y+z.1", "abcdefghijklmnopqrstuvwxyz0"}) {
        EXPECT_EQ(0, m_pDiff->AddTypeName(pszName)) << pszName;
        EXPECT_NE(0xFFFF, m_pDiff->GetTypeIndex(pszName)) << pszName;
    }
    EXPECT_EQ(kRows + 3, m_pDiff->GetTypeNum());
}

/* ---- selections ---- */

TEST_F(SysTypeTest, ASelectionWritesTheBackupAndTheEepromAndRemovesTheLogicOnlyOnAChange)
{
    ASSERT_EQ(0, Start());
    ASSERT_EQ(0, m_pDiff->SetSysType(1, 0));
    EXPECT_EQ("Beta", Current());
    EXPECT_EQ(30, Default(eqmtest::kSetU32));
    EXPECT_EQ(BetaFile(), ReadBoardFile(kBackup));
    EXPECT_EQ(BetaFile(), m_storage.m_e2Copy);
    ASSERT_EQ(0, m_pDiff->SetSysType(1, 0));
    ASSERT_EQ(0, m_pDiff->SetSysType(3, 0));
    EXPECT_EQ(GenericFile(), ReadBoardFile(kBackup));
    // Each EEPROM write records whether the logic is to be removed with it. From Generic to Beta
    // is a change and gives 1, Beta again is still written but gives 0, and going back to Generic
    // gives 1.
    EXPECT_EQ((std::vector<u32>{1, 0, 1}), m_storage.m_e2Writes) << "the type changed, stayed, changed";
}

TEST_F(SysTypeTest, AnUnknownIndexChangesNothing)
{
    ASSERT_EQ(0, Start());
    // kRows is 4, one past the last index. The refusal comes before the backup and the EEPROM are
    // touched, even though the second argument asks for a push.
    EXPECT_EQ(IVRA_ERR_SYSTYPE_NO_INDEX, m_pDiff->SetSysType(kRows, 1));
    EXPECT_EQ("Generic", Current());
    EXPECT_FALSE(BoardFileExists(kBackup));
    EXPECT_TRUE(m_storage.m_e2Writes.empty());
}

TEST_F(SysTypeTest, ABackupThatCannotBeWrittenKeepsTheOldOneAndIsReported)
{
    m_storage.m_e2Name = "Beta";
    ASSERT_EQ(0, Start());
    // The start has written Beta's backup by now. The obstacle may only be created after that, or
    // there would be no old backup whose survival could be checked.
    ASSERT_EQ(BetaFile(), ReadBoardFile(kBackup));
    /* something in the way of the temporary file */
    ASSERT_EQ(0, BRD_MkdirAll("/home/sys_cfg/.sys_type_file_backup.tmp", 0755));
    // A new backup is first written to the temporary file, so a failure there leaves the old one
    // whole. The EEPROM comes after the backup and is not reached, so the current type, the backup
    // and the EEPROM still agree on Beta.
    EXPECT_EQ(IVRA_ERR_SYSTYPE_SET_BACKUP, m_pDiff->SetSysType(0, 1));
    EXPECT_EQ(BetaFile(), ReadBoardFile(kBackup));
    EXPECT_EQ("Beta", Current());
    EXPECT_EQ(30, Default(eqmtest::kSetU32));
    EXPECT_TRUE(m_storage.m_e2Writes.empty());
}

TEST_F(SysTypeTest, AStartThatCannotWriteTheBackupStillTakesTheEepromsType)
{
    WriteBoardFile(kBackup, GenericFile());
    m_storage.m_e2Name = "Beta";
    /* something in the way of the temporary file */
    ASSERT_EQ(0, BRD_MkdirAll("/home/sys_cfg/.sys_type_file_backup.tmp", 0755));
    // What makes a selection fail is only reported here. The EEPROM already names Beta, so the
    // start goes on with it and returns 0, even though the backup still holds Generic.
    ASSERT_EQ(0, Start());
    EXPECT_EQ("Beta", Current());
    EXPECT_EQ(30, Default(eqmtest::kSetU32));
    EXPECT_EQ(0u, m_pDiff->GetE2MissFlag());
    EXPECT_EQ(GenericFile(), ReadBoardFile(kBackup)) << "the backup keeps what it held";
    EXPECT_NE(std::string::npos, RunLog().find("TypeDiff WriteBackupFile 0x3806")) << "the failure is reported";
}

TEST_F(SysTypeTest, ASelectedTypeWhoseFileIsDamagedChangesNothing)
{
    m_storage.m_e2Name = "Beta";
    m_storage.m_binNames = {"Kappa"};
    std::string kappa = DiffFile("Kappa", {SetRec(kType, eqmtest::kSetU32, U32(9), 5)});
    // With the last 4 bytes gone the only record is cut short. The damage does not keep the name
    // off the list; it shows only when the type is selected and its file is read.
    WriteBoardFile(std::string(kBinDir) + "Kappa", kappa.substr(0, kappa.size() - 4));
    ASSERT_EQ(0, Start());
    const u16 u16Kappa = m_pDiff->GetTypeIndex("Kappa");
    ASSERT_EQ(4, u16Kappa);
    // The refusal carries the same code as a backup that cannot be written, so a caller cannot
    // tell the two apart by the result alone.
    EXPECT_EQ(IVRA_ERR_SYSTYPE_SET_BACKUP, m_pDiff->SetSysType(u16Kappa, 1));
    EXPECT_EQ(BetaFile(), ReadBoardFile(kBackup));
    EXPECT_EQ("Beta", Current());
    EXPECT_EQ(30, Default(eqmtest::kSetU32));
    EXPECT_TRUE(m_storage.m_e2Writes.empty());
}

TEST_F(SysTypeTest, AnEepromThatCannotBeWrittenFailsTheSelection)
{
    ASSERT_EQ(0, Start());
    // The failure is set after the start, so that only the selection meets it. The current type
    // changes only once the EEPROM write has succeeded, which is why Generic is still in force
    // afterwards.
    m_storage.m_u16E2Result = 1;
    EXPECT_EQ(IVRA_ERR_SYSTYPE_SET_E2, m_pDiff->SetSysType(1, 0));
    EXPECT_EQ("Generic", Current());
}

/* ---- defaults by type ---- */

class SysTypeEquipTest : public SysTypeTest {
protected:
    void SetUp() override
    {
        SysTypeTest::SetUp();
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        m_pManager = GetEquipManager();
        ASSERT_NE(nullptr, m_pManager);
        ASSERT_EQ(0, m_pManager->Init());
        // Through this interface new equipment gets its defaults from the current type. A case
        // therefore calls Start before it adds equipment; otherwise there are no differences to
        // take values from.
        ASSERT_EQ(0, m_pManager->SetDefaultValueIf(GetDiffSetDefaultVal()));
    }
    void TearDown() override
    {
        // The manager has to let go of the equipment while the objects still exist, since m_equips
        // destroys them only after TearDown. The alarm definitions go next, and the difference
        // object, which supplies the defaults, goes last.
        for (auto &equip : m_equips) {
            (void)m_pManager->DeleteEquip(equip.get());
        }
        CTypeEquipAlarm::DropInstance();   /* the alarm definitions of this case's equipment */
        SysTypeTest::TearDown();
    }
    eqmtest::CTestEquip &AddEquip(u16 u16Id)
    {
        m_equips.push_back(std::make_unique<eqmtest::CTestEquip>(u16Id, eqmtest::TestHandle()));
        EXPECT_EQ(0, m_pManager->AddEquip(m_equips.back().get()));
        // The vector holds pointers, so its growth moves no equipment and a reference returned
        // earlier stays valid when more is added.
        return *m_equips.back();
    }
    template <typename T>
    T Get(eqmtest::CTestEquip &equip, u16 u16Sig)
    {
        // GetSigValue receives an address and no size, so the buffer has 8 bytes, the width of
        // kSetRaw. T then takes the leading bytes it needs.
        u8 au8Value[8] = {0};
        EXPECT_EQ(0, equip.GetSigValue(u16Sig, au8Value));
        T value;
        memcpy(&value, au8Value, sizeof(T));
        return value;
    }
    std::string Raw(eqmtest::CTestEquip &equip)
    {
        std::string value(8, '\0');
        EXPECT_EQ(0, equip.GetSigValue(eqmtest::kSetRaw, &value[0]));
        return value;
    }
    CIvraEquipManager *m_pManager = nullptr;
    std::vector<std::unique_ptr<eqmtest::CTestEquip>> m_equips;
};

TEST_F(SysTypeEquipTest, ASelectionWithApplyPushesTheNewDefaultsIntoExistingEquipment)
{
    ASSERT_EQ(0, Start());
    eqmtest::CTestEquip &first = AddEquip(0x1002);
    eqmtest::CTestEquip &second = AddEquip(0x1003);
    EXPECT_EQ(5u, Get<u32>(first, eqmtest::kSetU32)) << "the default type's value at creation";
    const s32 s32Before = Get<s32>(first, eqmtest::kSetS32);
    const std::string rawBefore = Raw(first);

    // The second argument asks for the push into equipment that already exists. The third and
    // fourth settings of Site cannot be stored and are logged as PutSetVal, but they do not end
    // the push: the two kSetU8 entries behind them still arrive.
    ASSERT_EQ(0, m_pDiff->SetSysType(2, 1));
    for (eqmtest::CTestEquip *pEquip : {&first, &second}) {
        EXPECT_EQ(77u, Get<u32>(*pEquip, eqmtest::kSetU32));
        EXPECT_EQ(12.5f, Get<float>(*pEquip, eqmtest::kSetFloat));
        EXPECT_EQ(4u, Get<u32>(*pEquip, eqmtest::kSetU8)) << "both entries are pushed in list order";
        EXPECT_EQ(s32Before, Get<s32>(*pEquip, eqmtest::kSetS32)) << "a value out of its limits is refused";
    }
    EXPECT_EQ(rawBefore, Raw(first)) << "an 8-byte setting is not filled from 4 value bytes";
    EXPECT_NE(std::string::npos, RunLog().find("PutSetVal"));
    EXPECT_EQ(3, Default(eqmtest::kSetU8)) << "a lookup gives the first entry";
    eqmtest::CTestEquip &later = AddEquip(0x1004);
    EXPECT_EQ(77u, Get<u32>(later, eqmtest::kSetU32)) << "new equipment takes the new type's default";

    ASSERT_EQ(0, m_pDiff->SetSysType(1, 0));
    EXPECT_EQ(30, Default(eqmtest::kSetU32));
    EXPECT_EQ(77u, Get<u32>(first, eqmtest::kSetU32)) << "without apply nothing is pushed";
}

/* Test equipment with alarms 0x3001..0x3004 (flags: level in bits 0-1, default enable bit 3). */
const EquipAlarmDesc kTestAlarms[] = {
    /* alarm  flags   generate clear generate-expression clear-expression */
    {0x3001,  0x0009, 5,       5,    nullptr,            nullptr},
    {0x3002,  0x0001, 5,       5,    nullptr,            nullptr},
    {0x3003,  0x000A, 7,       8,    nullptr,            nullptr},
    {0x3004,  0x0008, 9,       9,    nullptr,            nullptr},
};

class CAlarmEquip : public eqmtest::CTestEquip {
public:
    explicit CAlarmEquip(u16 u16Id) : CTestEquip(u16Id, eqmtest::TestHandle())
    {
        // A constructor cannot return a result, so it is kept in a member for the test to check.
        // The initial 0xFFFF is already in place when this body runs and is then overwritten.
        m_u16AlarmInit = InitEquipAlarmData(kTestAlarms, sizeof(kTestAlarms) / sizeof(kTestAlarms[0]), 0, nullptr);
    }
    u16 m_u16AlarmInit = 0xFFFF;
};

TEST_F(SysTypeEquipTest, ASelectionWithApplyPushesAlarmAttributesAndEnables)
{
    // Generic has no alarm entries, so until Site is selected the definitions hold the values from
    // kTestAlarms. What differs afterwards comes from the push.
    ASSERT_EQ(0, Start());
    std::vector<u16> ids = {0x1002, 0x1003};
    for (u16 u16Id : ids) {
        m_equips.push_back(std::make_unique<CAlarmEquip>(u16Id));
        ASSERT_EQ(0, static_cast<CAlarmEquip *>(m_equips.back().get())->m_u16AlarmInit);
        ASSERT_EQ(0, m_pManager->AddEquip(m_equips.back().get()));
    }
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    ASSERT_NE(nullptr, pDefs);

    ASSERT_EQ(0, m_pDiff->SetSysType(2, 1));
    struct Case {
        u16 u16Alarm;
        u16 u16Relay, u16Generate, u16Clear, u16Level;
        u8 u8Enable;
    };
    // Each row is the definition overlaid with what Site gives. Alarm 0x3003 starts with delays 7
    // and 8 and flags 0x000A, which is level 2 and enabled. Site gives no generate delay, a clear
    // delay of 10, the invalid level 4 and enable 0, so 7, 10, 2 and 0 result.
    const Case astCases[] = {
        /* alarm  relay   generate clear level enable */
        {0x3001,  0xBF00, 5,       5,    1,    1},   /* delays, level and enable kept */
        {0x3002,  0xBF07, 50,      60,   3,    1},   /* all given */
        {0x3003,  0xBF19, 7,       10,   2,    0},   /* level 4 keeps the definition's */
        {0x3004,  0,      0,       0,    0,    1},   /* enable 2 keeps the definition's */
    };
    for (const Case &c : astCases) {
        u8 au8Param[8] = {0};
        ASSERT_EQ(0, pDefs->GetAlarmParam(kType, c.u16Alarm, au8Param)) << std::hex << c.u16Alarm;
        // The parameter block is four 16-bit numbers, low byte first, in the order relay, generate
        // delay, clear delay, level. For 0x3002 the relay 0xBF07 and the delay 50 begin it with 07
        // BF 32 00.
        const u8 au8Expected[8] = {
            static_cast<u8>(c.u16Relay),    static_cast<u8>(c.u16Relay >> 8),
            static_cast<u8>(c.u16Generate), static_cast<u8>(c.u16Generate >> 8),
            static_cast<u8>(c.u16Clear),    static_cast<u8>(c.u16Clear >> 8),
            static_cast<u8>(c.u16Level),    static_cast<u8>(c.u16Level >> 8),
        };
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(au8Expected), 8),
                  std::string(reinterpret_cast<const char *>(au8Param), 8))
            << std::hex << c.u16Alarm;
        // The parameters above are read once for the equipment type, but the enable is kept for
        // each piece of equipment, so both have to be asked.
        for (u16 u16Id : ids) {
            u8 u8Enable = 0x55;
            ASSERT_EQ(0, m_pManager->GetEquipAlarmEnable(u16Id, c.u16Alarm, &u8Enable));
            EXPECT_EQ(c.u8Enable, u8Enable) << std::hex << u16Id << " " << c.u16Alarm;
        }
    }
    EXPECT_EQ(std::string::npos, RunLog().find("PutAlmAtt"));
    EXPECT_EQ(std::string::npos, RunLog().find("PutAlmEn"));
}

TEST_F(SysTypeEquipTest, AlarmDifferencesAreConvertedForTheAlarmSide)
{
    m_storage.m_e2Name = "Site";
    ASSERT_EQ(0, Start());
    CDiffSetDefaultVal *pDefaults = GetDiffSetDefaultVal();
    struct Case {
        u16 u16Alarm;
        DiffAlarmParam stParam;
        u8 u8Enable;
        u16 u16CfgRelay;
        u8 u8CfgLevel;
        u16 u16Mask;
    };
    // A value that is not given fills its field: 0xFFFF in the 16-bit parameters, 0xFF in the
    // 8-bit enable and level. The level 4 of 0x3003 thus reads 0xFFFF in the attributes and 0xFF
    // in the configuration. The relay mask is handed on unconverted and appears in the
    // configuration alone.
    const Case astCases[] = {
        {0x3001, {0xBF00, 0xFFFF, 0xFFFF, 0xFFFF}, 0xFF, 0xBF00, 0xFF, 0},
        {0x3002, {0xBF07, 50, 60, 3},             1,    0xBF07, 3,    0x00F0},
        {0x3003, {0xBF19, 0xFFFF, 10, 0xFFFF},    0,    0xBF19, 0xFF, 0},
        {0x3004, {0, 0, 0, 0},                    0xFF, 0,      0,    0x0001},
    };
    for (const Case &c : astCases) {
        DiffAlarmParam stParam = {};
        ASSERT_EQ(0, pDefaults->GetDefaultAlarmAttr(kType, c.u16Alarm, &stParam)) << std::hex << c.u16Alarm;
        EXPECT_EQ(c.stParam.u16Relay, stParam.u16Relay) << std::hex << c.u16Alarm;
        EXPECT_EQ(c.stParam.u16GenerateDelay, stParam.u16GenerateDelay) << std::hex << c.u16Alarm;
        EXPECT_EQ(c.stParam.u16ClearDelay, stParam.u16ClearDelay) << std::hex << c.u16Alarm;
        EXPECT_EQ(c.stParam.u16Level, stParam.u16Level) << std::hex << c.u16Alarm;
        // 0x55 is none of the expected answers, so a lookup that returned 0 without writing the
        // enable would be noticed.
        u8 u8Enable = 0x55;
        ASSERT_EQ(0, pDefaults->GetDefaultAlarmEnable(kType, c.u16Alarm, &u8Enable));
        EXPECT_EQ(c.u8Enable, u8Enable) << std::hex << c.u16Alarm;
        AlmSigCfg stCfg = {};
        ASSERT_EQ(0, pDefaults->GetDefaultAlarmCfg(kType, c.u16Alarm, &stCfg));
        EXPECT_EQ(c.u16CfgRelay, stCfg.u16PhysicRelayId) << std::hex << c.u16Alarm;
        EXPECT_EQ(c.u8CfgLevel, stCfg.u8AlarmLevel) << std::hex << c.u16Alarm;
        EXPECT_EQ(c.u16Mask, stCfg.u16RelayMask) << std::hex << c.u16Alarm;
        EXPECT_EQ(c.u16Alarm, stCfg.u16SigID);
    }
    DiffAlarmParam stParam = {};
    EXPECT_EQ(1, pDefaults->GetDefaultAlarmAttr(kType, 0x3005, &stParam)) << "an alarm the type does not name";
    EXPECT_EQ(1, pDefaults->GetDefaultAlarmAttr(kType, eqmtest::kSetU32, &stParam)) << "a kind-1 entry is no alarm";
    /* records of kinds 3 and 4 are never the answer, whatever is asked */
    SysTypeDiffEntry stEntry = {};
    // The flex record begins with the codes 0x09, 0x11, 0x19, 0x21. Read as two little-endian
    // 16-bit numbers they are 0x1109 and 0x2119, so a search that took every record to start with
    // a type and a signal would find a match here.
    EXPECT_EQ(1, pDefaults->FindDiffEntry(0x1109, 0x2119, 3, &stEntry));
    EXPECT_EQ(1, pDefaults->FindDiffEntry(kType, 0x3002, 4, &stEntry));
    EXPECT_EQ(1, pDefaults->FindDiffEntry(kType, 0x3002, 1, &stEntry)) << "alarm and name records are no settings";
    ASSERT_EQ(0, pDefaults->FindDiffEntry(kType, eqmtest::kSetS32, 1, &stEntry));
    // The addresses are compared: the entry points at the compiled record itself, so a table given
    // to Init must outlive the object. The lookup also returns the 500 that a push refuses,
    // because it does not check limits.
    EXPECT_EQ(static_cast<const void *>(&kSiteSets[2]), stEntry.pRecord);
    EXPECT_EQ(-1, Default(0x2999));

    /* without alarm definitions the alarm entries of a push are skipped entirely */
    AddEquip(0x1002);
    ASSERT_EQ(0, m_pDiff->SetSysType(2, 1));
    EXPECT_EQ(std::string::npos, RunLog().find("PutAlmAtt"));
    EXPECT_EQ(std::string::npos, RunLog().find("PutAlmEn"));
}

TEST_F(SysTypeTest, NameOverridesReachTheRegistryWithinTheTextTables)
{
    m_storage.m_e2Name = "Site";
    ASSERT_EQ(0, Start());
    static const char *const kTexts1[2 * 9] = {"A0", "A0", "A0", "A0", "A0", "A0", "A0", "A0", "A0",
                                                "A1", "A1", "A1", "A1", "A1", "A1", "A1", "A1", "A1"};
    static const char *const kTexts2[2 * 9] = {"B0", "B0", "B0", "B0", "B0", "B0", "B0", "B0", "B0",
                                                "B1", "B1", "B1", "B1", "B1", "B1", "B1", "B1", "B1"};
    // The tables have 2 rows of 9 texts, and the text of row r and column c is at r * 9 + c. Row
    // 1, column 8 is index 17, the last one. Row 7 would start at index 63, so the entry that
    // names it has to be skipped.
    ASSERT_EQ(0, m_pDiff->RegSigNameDiffs(kTexts1, kTexts2, 2, 9));
    CIvraCfg *pCfg = IvraGetCfgInstance();
    EXPECT_STREQ("A1", pCfg->GetSigNameRaw(kType, eqmtest::kSetU32, 0));
    EXPECT_STREQ("B1", pCfg->GetSigShortNameRaw(kType, eqmtest::kSetU32, 8));
    EXPECT_STREQ("A0", pCfg->GetAlarmNameRaw(kType, 0x3002, 0));
    EXPECT_STREQ("B0", pCfg->GetAlarmShortNameRaw(kType, 0x3002, 0));
    EXPECT_EQ(nullptr, pCfg->GetSigNameRaw(kType, 0x3002, 0)) << "an alarm's names are no signal's";
    EXPECT_EQ(nullptr, pCfg->GetSigNameRaw(kType, eqmtest::kSetU8, 0)) << "row 7 lies beyond the tables";
    EXPECT_EQ(nullptr, pCfg->GetSigNameRaw(kType, eqmtest::kSetS32, 0));
    EXPECT_EQ(nullptr, pCfg->GetAlarmNameRaw(kType, eqmtest::kSetS32, 0));
}

TEST_F(SysTypeTest, NoDifferencesNoLookups)
{
    CIvraSysTypeDiff *pOther = nullptr;
    // Index 2 gives an instance of its own and 3 is refused, so 2 is the highest index that can be
    // used.
    ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&pOther, 2));
    EXPECT_NE(m_pDiff, pOther);
    EXPECT_EQ(IVRA_ERR_SYSTYPE_INSTANCE, CIvraSysTypeDiff::GetInstance(&pOther, 3));
    // Start has not been called in this case, so the object holds no difference list. The lookup,
    // the registration of names and the push must each report that instead of working on an empty
    // pointer.
    EXPECT_EQ(-1, Default(eqmtest::kSetU32));
    EXPECT_EQ(IVRA_ERR_SYSTYPE_NO_DIFFS, m_pDiff->RegSigNameDiffs(nullptr, nullptr, 0, 9));
    EXPECT_EQ(IVRA_ERR_SYSTYPE_NO_DIFFS, ApplyDiffToEquips(nullptr, 0));
    // Each of the three calls has a single bad argument, a missing table, no rows or no default
    // name, so every check is exercised separately.
    EXPECT_EQ(IVRA_ERR_SYSTYPE_ARGUMENT, m_pDiff->Init(nullptr, 1, "x"));
    EXPECT_EQ(IVRA_ERR_SYSTYPE_ARGUMENT, m_pDiff->Init(kTable, 0, "x"));
    EXPECT_EQ(IVRA_ERR_SYSTYPE_ARGUMENT, m_pDiff->Init(kTable, kRows, nullptr));
}

}  // namespace
}  // namespace systypetest
