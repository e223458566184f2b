/*
 * The CSV export of history data: each record layout converted from a small
 * fixture written by the records' own byte layout and compared byte for
 * byte with a golden file in English and in Chinese (the product's text
 * table); the export runs of kind 2 through the executor, listed and
 * unpacked by GNU tar; the confinement of kind-3 paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "bytes.h"
#include "child_process.h"
#include "csv_transfer.h"
#include "eventually.h"
#include "ivra_cfg.h"
#include "ivra_cmd_execute.h"
#include "ivra_equip_mgr.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_web_product.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"
#include "source_tree.h"
#include "test_model.h"

namespace {

// Set before main, as the export run through the executor waits for board ticks. SetUp asserts
// that it worked.
const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::Bytes;
using zevtest::PutU16;
using zevtest::PutU32;
using zevtest::PutU8;

// These ids are printed in the golden files and in the log lines compared below, so a changed
// value must be changed there too. 0x1003 and alarm 0x0999 are left undefined on purpose: fixture
// records use them to reach the branches for missing names.
constexpr u16 kRect = 0x8002;
constexpr u16 kSigVolt = 0x1001, kSigMode = 0x1002, kSigFan = 0x1004;
constexpr u16 kAlmFail = 0x0101, kAlmFan = 0x0102;

// One entry per language column. The tests convert with column 0 (English) and column 1 (Chinese);
// the rest repeat the English so that the array has no null entry.
const char *const kRectNames[CFG_LANGUAGES] = {"Rectifier", "整流模块", "Rectifier", "Rectifier", "Rectifier",
                                               "Rectifier", "Rectifier", "Rectifier", "Rectifier"};
const char *const kVoltNames[CFG_LANGUAGES] = {"Output Voltage", "输出电压", "Output Voltage", "Output Voltage",
                                               "Output Voltage", "Output Voltage", "Output Voltage",
                                               "Output Voltage", "Output Voltage"};
const char *const kFanNames[CFG_LANGUAGES] = {"Fan Speed", "风扇转速", "Fan Speed", "Fan Speed", "Fan Speed",
                                              "Fan Speed", "Fan Speed", "Fan Speed", "Fan Speed"};
const char *const kModeNames[CFG_LANGUAGES] = {"Mode", "模式", "Mode", "Mode", "Mode", "Mode", "Mode", "Mode", "Mode"};
const char *const kVolts[CFG_LANGUAGES] = {"V", "V", "V", "V", "V", "V", "V", "V", "V"};
const char *const kFailNames[CFG_LANGUAGES] = {"Rect Fail", "整流模块故障", "Rect Fail", "Rect Fail", "Rect Fail",
                                               "Rect Fail", "Rect Fail", "Rect Fail", "Rect Fail"};
const char *const kFanFailNames[CFG_LANGUAGES] = {"Rect Fan Fail", "风扇故障", "Rect Fan Fail", "Rect Fan Fail",
                                                  "Rect Fan Fail", "Rect Fan Fail", "Rect Fan Fail",
                                                  "Rect Fan Fail", "Rect Fan Fail"};
// Voltage and fan speed are floats and can be exported as 4-byte values. The mode is a u16, which
// makes its performance record one that has to be skipped.
const CfgSampleItem kItems[] = {
    {kSigVolt, CFG_BITS(0, CFG_TYPE_FLOAT), 1, kVoltNames, kVoltNames, kVolts, nullptr, nullptr},
    {kSigMode, CFG_BITS(0, CFG_TYPE_U16), 0, kModeNames, kModeNames, nullptr, nullptr, nullptr},
    {kSigFan, CFG_BITS(0, CFG_TYPE_FLOAT), 0, kFanNames, kFanNames, nullptr, nullptr, nullptr},
};
/* the alarm's number is its reason id in the export */
const CfgAlarmItem kAlarms[] = {
    {kAlmFail, 0x05, 0, kFailNames, kFailNames, kFailNames, nullptr},
    {kAlmFan, 0x12, 0, kFanFailNames, kFanFailNames, kFanFailNames, nullptr},
};
// The 3 and the 2 are the lengths of kItems and kAlarms and must be kept in step with them by
// hand.
const CfgTypeRecord kRectGroup = {kRect, 9, kRectNames, nullptr, 3, kItems, 0, nullptr, 0, nullptr, 2, kAlarms};
// The type is registered as numbered; the expected performance rows call its one device
// "Rectifier1", not "Rectifier".
const u16 kNumbered[] = {kRect};

/* ---- record files in their owners' layouts ---- */
void Put24(Bytes &b, u32 v)
{
    // Low byte first, and the top 8 bits are lost: 6 becomes 06 00 00.
    PutU8(b, static_cast<u8>(v));
    PutU8(b, static_cast<u8>(v >> 8));
    PutU8(b, static_cast<u8>(v >> 16));
}
void PutF(Bytes &b, float f)
{
    // Copies the bit pattern instead of converting the value: 1.0f is stored as 0x3F800000, not as
    // 1.
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, 4);
    PutU32(b, u32Bits);
}
// Put where a float's bits would go. Read as a float this pattern is a NaN, so it cannot be
// mistaken for a measured number.
constexpr u32 kNA = 0xFFFFFFFFu;
// Takes an absolute size, not a number of bytes to add, and would cut a longer buffer. The record
// builders pass their start offset plus the record size.
void Pad(Bytes &b, size_t uTo) { b.resize(uTo, 0); }

// Alarms now active: an 8-byte header and 20-byte records without a count, so the reader has to
// work out the number from the file size. Here that is (95 - 8) / 20 = 4, with 7 bytes left over.
Bytes ActiveFile()
{
    Bytes b(8, 0xAA);   /* header, not read */
    // The fields take 17 bytes and padding brings the record to 20. Equipment number 0 marks a
    // slot as empty, whatever the other fields hold.
    auto rec = [&](u32 sn, u16 equip, u16 alarm, u32 t, u8 flags) {
        const size_t at = b.size();
        PutU32(b, sn);
        PutU16(b, equip);
        PutU16(b, alarm);
        PutU32(b, t);
        PutU32(b, 0);
        PutU8(b, flags);
        Pad(b, at + 20);
    };
    rec(11, 3, kAlmFail, 1700000000, 0x01);
    rec(99, 0, kAlmFail, 1700000000, 0x01);   /* empty slot */
    rec(12, 3, 0x0999, 1700000000, 0x00);     /* no name: skipped */
    rec(13, 5, kAlmFan, 0, 0x03);             /* equipment gone: the type that defines the alarm */
    b.resize(b.size() + 7, 0);                /* a partial record at the end is not read */
    return b;
}

// A ring with a 12-byte header and 24-byte records, read from the newest back. With the next write
// index at 1, record 0 is the newest, then the reading wraps to 2 and ends at 1. The count's low
// byte is at offset 4, where the edge-case test patches it.
Bytes HistoryFile()
{
    Bytes b;
    PutU32(b, 0);
    PutU32(b, 3);   /* count */
    PutU32(b, 1);   /* next write index: read 0, 2, 1 */
    auto rec = [&](u32 sn, u16 equip, u16 alarm, u32 t0, u32 t1, u8 flags, u16 number) {
        const size_t at = b.size();
        PutU32(b, sn);
        PutU16(b, equip);
        PutU16(b, alarm);
        PutU32(b, t0);
        PutU32(b, t1);
        PutU32(b, 0);
        PutU8(b, flags);
        PutU8(b, 0);
        PutU16(b, number);
        Pad(b, at + 24);
    };
    rec(20, 3, kAlmFail, 1700000000, 1700003600, 0x04, 0);
    rec(21, 3, kAlmFan, 1700000060, 1700000120, 0x01, 2);
    // Equipment 9 does not exist and the end time is 0, so this row covers both gaps at once. The
    // start, 86400, is 1970-01-02 00:00:00 UTC.
    rec(22, 9, kAlmFail, 86400, 0, 0x02, 0);
    return b;
}

// A ring with an 8-byte header, whose count and index are 3 bytes wide, and 16-byte records.
// Unlike the alarm history it is read oldest first: the slot to be overwritten next, 2, holds the
// oldest record. The index's low byte is at offset 4.
Bytes PerformanceFile()
{
    Bytes b;
    PutU8(b, 0);
    Put24(b, 6);   /* count */
    Put24(b, 2);   /* next write index: read 2, 3, 4, 5, 0, 1 */
    PutU8(b, 0);
    // The value is passed as raw bits, so one parameter can carry a float, an integer or kNA.
    auto rec = [&](u16 equip, u16 sig, u8 period, u32 t, u32 value) {
        PutU16(b, equip);
        PutU16(b, sig);
        PutU8(b, period);
        PutU8(b, 0);
        PutU16(b, 0);
        PutU32(b, t);
        PutU32(b, value);
    };
    auto f = [](float v) {
        u32 u32Bits = 0;
        memcpy(&u32Bits, &v, 4);
        return u32Bits;
    };
    rec(3, kSigVolt, 6, 1700000000, f(53.5f));
    rec(3, kSigVolt, 29, 1700003600, kNA);   /* the registry's "NA" */
    rec(3, kSigVolt, 0, 0, f(48.0f));
    rec(3, kSigMode, 1, 0, 7);               /* not a 4-byte value: skipped */
    rec(3, kSigFan, 3, 1700000000, f(7.0f));
    rec(3, 0x1003, 7, 0, 0);                 /* no name: skipped */
    return b;
}

// A ring with an 8-byte header and 108-byte records, read newest first like the alarm history. The
// three parameter blocks differ in form: an alarm setting, plain text, and an item followed by a
// text.
Bytes UserLogFile()
{
    Bytes b;
    PutU32(b, 0);
    PutU16(b, 3);
    PutU16(b, 1);   /* read 0, 2, 1 */
    auto rec = [&](u32 t, const std::string &user, const Bytes &param, u8 channel) {
        const size_t at = b.size();
        PutU32(b, t);
        // The name field is 20 bytes, zero-filled. A 20-character name fills it without a
        // terminating zero, as in the second record, so a reader must stop at the field's end.
        Bytes name(20, 0);
        memcpy(name.data(), user.data(), std::min<size_t>(user.size(), 20));
        b.insert(b.end(), name.begin(), name.end());
        Bytes block = param;
        // The parameter block has a fixed 80 bytes. Time 4, name 20, block 80 and channel 1 make
        // 105, padded to 108.
        block.resize(80, 0);
        b.insert(b.end(), block.begin(), block.end());
        PutU8(b, channel);
        Pad(b, at + 108);
    };
    Bytes enable;
    PutU8(enable, 2);
    PutU16(enable, kRect);
    PutU16(enable, 3);
    PutU16(enable, kAlmFail);
    PutU8(enable, 1);
    Bytes text = {'L', 'o', 'g', 'i', 'n'};
    Bytes item;
    PutU8(item, 6);
    PutU16(item, 0);
    PutU16(item, 0);
    PutU16(item, 0xA3);
    for (char c : std::string("v1.2")) {
        PutU8(item, static_cast<u8>(c));
    }
    rec(1700000000, "admin", enable, 2);
    rec(1700000060, "abcdefghijklmnopqrst", text, 1);
    rec(1700000120, "engineer", item, 99);
    return b;
}

// A 44-byte header with the count at offset 4, then 136-byte records. This is no ring: there is no
// write index.
Bytes BattTotalFile()
{
    Bytes b;
    PutU32(b, 1);
    PutU32(b, 3);
    Pad(b, 44);
    auto rec = [&](u8 order, u8 type, u8 result, u8 reason, u32 t0, u32 t1, u32 volt, u32 cur, u32 ah, u32 temp) {
        const size_t at = b.size();
        PutU8(b, order);
        PutU8(b, type);
        PutU8(b, result);
        PutU8(b, 0);
        // The reason is the fifth byte; the times follow from offset 8 and the four measured
        // values from offset 24. The rest of the 136 bytes stays zero.
        PutU8(b, reason);
        Pad(b, at + 8);
        PutU32(b, t0);
        PutU32(b, t1);
        Pad(b, at + 24);
        PutU32(b, volt);
        PutU32(b, cur);
        PutU32(b, ah);
        PutU32(b, temp);
        Pad(b, at + 136);
    };
    auto f = [](float v) {
        u32 u32Bits = 0;
        memcpy(&u32Bits, &v, 4);
        return u32Bits;
    };
    // The records carry the order numbers 2, 1, 3, so file order and order number can be told
    // apart in the output. The second adds an NA voltage, a zero current and a small negative
    // temperature.
    rec(2, 1, 1, 2, 1700000000, 1700003600, f(47.5f), f(30.0f), f(12.34f), f(25.5f));
    rec(1, 3, 3, 1, 1600000000, 1600000600, kNA, f(0.0f), f(5.0f), f(-0.4f));
    rec(3, 9, 1, 1, 0, 0, 0, 0, 0, 0);   /* no text for test type 9: skipped */
    return b;
}

// One test of one battery in a file of fixed size: 48 bytes of header and 600 samples of 44 bytes,
// 48 + 600 * 44 = 26448. The count at offset 0 tells how many samples are in use.
Bytes BattDetailFile()
{
    Bytes b;
    PutU32(b, 3);
    PutU8(b, 4);
    PutU8(b, 3);
    PutU8(b, 2);
    PutU8(b, 0);
    PutU32(b, 1700000000);
    PutU32(b, 1700000300);
    // Eight presence flags, one per string; strings 1 and 3 are present.
    for (u32 s = 0; s < 8; ++s) {
        PutU32(b, (s == 0 || s == 2) ? 1 : 0);
    }
    // A sample is eleven 4-byte fields: its number, voltage, temperature and eight string
    // currents. Strings 4 to 8 are left zero.
    auto sample = [&](u32 n, u32 volt, u32 temp, u32 c1, u32 c3) {
        const size_t at = b.size();
        PutU32(b, n);
        PutU32(b, volt);
        PutU32(b, temp);
        PutU32(b, c1);
        // 10.0 as float bits. A nonzero value is used so that a column written for the absent
        // string would show up in the comparison.
        PutU32(b, 0x41200000);   /* string 2 is not present */
        PutU32(b, c3);
        Pad(b, at + 44);
    };
    auto f = [](float v) {
        u32 u32Bits = 0;
        memcpy(&u32Bits, &v, 4);
        return u32Bits;
    };
    sample(1, f(53.0f), f(-2.5f), f(10.0f), f(-5.0f));
    sample(2, kNA, kNA, f(9.5f), kNA);
    sample(3, f(52.5f), f(25.5f), f(0.0f), f(1.0f));
    sample(99, f(1.0f), f(1.0f), f(1.0f), f(1.0f));   /* past the sample count */
    // Fills the unused samples with zeros up to the full size, as a file one byte shorter is
    // refused.
    Pad(b, 26448);
    return b;
}

/* The regular files directly in a board folder. */
size_t CountFiles(const char *pszFolder)
{
    size_t uCount = 0;
    DIR *pDir = BRD_OpenDir(pszFolder);
    // A folder that cannot be opened counts as empty, and closedir is not called for it.
    for (struct dirent *pEnt = (pDir != nullptr) ? readdir(pDir) : nullptr; pEnt != nullptr; pEnt = readdir(pDir)) {
        struct stat st;
        // Lstat does not follow links, so a symbolic link to a file is not counted. The
        // confinement test relies on this, as it leaves a link in the export folder.
        if (BRD_Lstat((std::string(pszFolder) + "/" + pEnt->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            ++uCount;
        }
    }
    if (pDir != nullptr) {
        closedir(pDir);
    }
    return uCount;
}

std::string Str(const Bytes &b) { return std::string(b.begin(), b.end()); }

std::string Golden(const std::string &name)
{
    // A missing golden file gives an empty string rather than an error, so the layout test checks
    // for that before it compares.
    std::ifstream in(zevtest::SourceFile("mcl/cmd_execute/tests/golden/" + name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Ties a record file to its type, the function that builds its bytes, and the stem of its golden
// files, to which ".en.csv" or ".zh.csv" is added.
struct Fixture {
    const char *pszGolden;
    const char *pszRecordPath;
    u8 u8FileType;
    Bytes (*pfnMake)();
};
// The paths are the ones the export runs look for, so the same table serves the direct conversions
// and the runs by kind.
const Fixture kFixtures[] = {
    {"active",      "/mnt/log/alarmg_active.ivra",              EXPORT_FILE_ACTIVE_ALARM,     ActiveFile},
    {"history",     "/mnt/log/alarmg_critical.ivra",            EXPORT_FILE_HISTORY_ALARM,    HistoryFile},
    {"performance", "/mnt/log/perfmg_hour.ivra",                EXPORT_FILE_PERFORMANCE,      PerformanceFile},
    {"userlog",     "/mnt/log/usrmg_user_c02_log.ivra",         EXPORT_FILE_USER_LOG,         UserLogFile},
    {"batt_total",  "/mnt/log/batt_test/batt_test_total.log",   EXPORT_FILE_BATT_TEST_TOTAL,  BattTotalFile},
    {"batt_detail", "/mnt/log/batt_test/batt_test_bt1.log",     EXPORT_FILE_BATT_TEST_DETAIL, BattDetailFile},
};

// Takes the equipment out of the manager before freeing it, so the manager is not left with a
// pointer to freed memory.
struct EquipDeleter {
    void operator()(eqmtest::CTestEquip *p) const
    {
        GetEquipManager()->DeleteEquip(p);
        delete p;
    }
};

// Created once per process and reused by each test's module registration.
u32 PeerTaskId()
{
    static const u32 s_u32Peer = [] {
        u32 u32Id = 0;
        const u32 au32Args[4] = {0, 0, 0, 0};
        EXPECT_EQ(0u, QTA_TaskCreate("csv peer", &u32Id, zevtest::IdleTask, 20, 4096, 0, au32Args));
        return u32Id;
    }();
    return s_u32Peer;
}

// Builds what a conversion looks things up in: type and alarm names from the configuration,
// equipment 3 from the manager, and the head texts from the product's table. Most tests call the
// converter directly; one goes through the executor's messages.
class CsvExportTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_bTimeScaleSet);
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_WEB, PeerTaskId(), 0x1, 64));
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        // The configuration module is a single instance for the process, so entries left from
        // before are cleared first.
        pCfg->ResetForTest();
        ASSERT_EQ(0u, pCfg->RegisterItem(&kRectGroup));
        ASSERT_EQ(0u, pCfg->SetNumberedTypes(kNumbered, 1));
        CIvraEquipManager *pManager = GetEquipManager();
        ASSERT_NE(nullptr, pManager);
        ASSERT_EQ(0u, pManager->Init());
        // The one device present. Fixture records with equipment 5 or 9 therefore have no device
        // to take a name from.
        m_pEquip.reset(new eqmtest::CTestEquip(3, eqmtest::TestHandle(), eqmtest::g_astTestSigs,
                                               eqmtest::g_u16TestSigCount, kRect));
        // A constructor cannot return a result, so a failed setup of the equipment is seen in this
        // member.
        ASSERT_EQ(0u, m_pEquip->m_u16InitResult);
        // The manager gets the bare pointer while m_pEquip stays the owner.
        ASSERT_EQ(0u, pManager->AddEquip(m_pEquip.get()));
        const CmdExecuteCfg stCfg = {16, 4096, &WebTextTableDesc};
        ASSERT_EQ(0u, CmdExecute_Init(&stCfg));
        ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/batt_test", 0755));
    }
    void TearDown() override
    {
        CmdExecute_ResetForTest();
        // Goes before the manager's reset, because the deleter still calls the manager to remove
        // the equipment. The executor is stopped first, so no run can be using either.
        m_pEquip.reset();
        GetEquipManager()->ResetForTest();
        CIvraCfgModule::GetInstance()->ResetForTest();
        BoardTest::TearDown();
    }
    void WriteFixtures()
    {
        for (const Fixture &f : kFixtures) {
            zevtest::WriteBoardFile(f.pszRecordPath, Str(f.pfnMake()));
        }
    }
    /* GNU tar's output for the arguments (the archive given as a board path last). */
    static std::string Tar(std::vector<std::string> args, const std::string &boardArchive)
    {
        args.insert(args.begin(), "/usr/bin/tar");
        // After the program name is inserted, index 2 is the place behind the first option:
        // {"-tzf"} becomes tar -tzf archive. At least one option must be given, or the position
        // lies past the end.
        args.insert(args.begin() + 2, zevtest::HostPath(boardArchive));
        zevtest::Child tar(args);
        return tar.All();
    }
    std::unique_ptr<eqmtest::CTestEquip, EquipDeleter> m_pEquip;
};

TEST_F(CsvExportTest, EachLayoutMatchesItsGoldenFileInEnglishAndChinese)
{
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/exportfile", 0700));
    for (const Fixture &f : kFixtures) {
        zevtest::WriteBoardFile(f.pszRecordPath, Str(f.pfnMake()));
        for (const char *pszLanguage : {"en", "zh"}) {
            SCOPED_TRACE(std::string(f.pszGolden) + "." + pszLanguage);
            // The language is part of the name because a conversion into an existing file appends
            // to it.
            const std::string csv = std::string("/tmp/exportfile/") + f.pszGolden + "." + pszLanguage + ".csv";
            // The language is passed as a column number of the text table.
            const u16 u16Language = (strcmp(pszLanguage, "zh") == 0) ? 1 : 0;
            ASSERT_EQ(0u, CsvExport_ConvertFile(f.pszRecordPath, csv.c_str(), u16Language, f.u8FileType));
            const std::string golden = Golden(std::string(f.pszGolden) + "." + pszLanguage + ".csv");
            // Without this, a missing golden file and an empty CSV would compare as equal.
            ASSERT_FALSE(golden.empty());
            EXPECT_EQ(golden, zevtest::ReadBoardFile(csv));
        }
    }
    const std::string log = zevtest::RunLog();
    // Lines that explain the skipped records: an alarm without a name, a signal that is not a
    // 4-byte value, and a signal without a name. The record counts include skipped records: the
    // battery file reports 3 although one is left out.
    for (const char *pszLine : {"[WEB_EXPORT] GetAlarmName fail, AlarmId <0x999>, EquipType <0x8002>",
                                "[WEB_EXPORT] HistoryAlarm RecordNum : 3.",
                                "[WEB_EXPORT] Get sig value fail, EquipTypeId: 0x8002, PerSigId: 0x1002",
                                "[WEB_EXPORT] GetSigNameFull fail. EquipTypeId <0x8002>, PerSigId <0x1003>, ",
                                "[WEB_EXPORT] Operate RecordNum : 3.", "[WEB_EXPORT] BatteryTest RecordNum : 3."}) {
        EXPECT_NE(std::string::npos, log.find(pszLine)) << pszLine;
    }
}

TEST_F(CsvExportTest, EdgeCasesOfTheLayouts)
{
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/exportfile", 0700));
    // The UTF-8 byte order mark, which opens the CSV.
    const std::string kMark = "\xEF\xBB\xBF";
    const std::string kActiveHead = kMark + "No.,SN,Severity,Equipment,Equipment ID,Alarm Name,Alarm ID,Generation Time,Reason ID,\n";
    /* an active-alarm file of its header alone: the head only */
    zevtest::WriteBoardFile("/mnt/log/a8.ivra", std::string(8, '\0'));
    ASSERT_EQ(0u, CsvExport_ConvertFile("/mnt/log/a8.ivra", "/tmp/exportfile/a8.csv", 0, EXPORT_FILE_ACTIVE_ALARM));
    EXPECT_EQ(kActiveHead, zevtest::ReadBoardFile("/tmp/exportfile/a8.csv"));
    /* a conversion into an existing file appends a second head and its rows */
    ASSERT_EQ(0u, CsvExport_ConvertFile("/mnt/log/a8.ivra", "/tmp/exportfile/a8.csv", 0, EXPORT_FILE_ACTIVE_ALARM));
    // The byte order mark is part of the head, so it is written a second time in the middle of the
    // file.
    EXPECT_EQ(kActiveHead + kActiveHead, zevtest::ReadBoardFile("/tmp/exportfile/a8.csv"));

    /* performance ring with the next index at the count: read 0..4 */
    Bytes perf;
    PutU8(perf, 0);
    Put24(perf, 3);
    // The next index, 3, equals the count, so the start has to wrap to record 0. The values 1, 2
    // and 3 show the reading order.
    Put24(perf, 3);
    PutU8(perf, 0);
    for (u32 i = 0; i < 3; ++i) {
        PutU16(perf, 3);
        PutU16(perf, kSigFan);
        PutU8(perf, 7);
        // Adds the three bytes between the period and the time, which completes the 16-byte
        // record.
        Pad(perf, perf.size() + 3);
        PutU32(perf, 0);
        PutF(perf, static_cast<float>(i + 1));
    }
    zevtest::WriteBoardFile("/mnt/log/p.ivra", Str(perf));
    ASSERT_EQ(0u, CsvExport_ConvertFile("/mnt/log/p.ivra", "/tmp/exportfile/p.csv", 0, EXPORT_FILE_PERFORMANCE));
    const std::string p = zevtest::ReadBoardFile("/tmp/exportfile/p.csv");
    EXPECT_NE(std::string::npos, p.find("1, Rectifier1, 0x3, Fan Speed, 0x1004, 1 Day, 1970-01-01 00:00:00, 1,  \n"
                                        "2, Rectifier1, 0x3, Fan Speed, 0x1004, 1 Day, 1970-01-01 00:00:00, 2,  \n"
                                        "3, Rectifier1, 0x3, Fan Speed, 0x1004, 1 Day, 1970-01-01 00:00:00, 3,  \n"))
        << p;

    /* counts and indexes past the file fail the conversion */
    struct Short {
        const char *pszWhat;
        Bytes file;
        u8 u8Type;
    };
    Bytes histPast = HistoryFile();
    histPast[4] = 4;   /* count 4, three records */
    Bytes perfPast = PerformanceFile();
    // Offset 4 is the low byte of the 3-byte index; the file has 6 records.
    perfPast[4] = 200; /* next index far past the records */
    Bytes userPast = UserLogFile();
    userPast[4] = 9;
    Bytes battPast = BattTotalFile();
    // 200 records would need 44 + 200 * 136 = 27244 bytes; the file has 452.
    battPast[4] = 200;
    Bytes battHuge = BattTotalFile();
    // The bytes give 0x01E0FFFF. Times 136 that is 4287102840, which still fits 32 unsigned bits
    // but is negative as a signed 32-bit number, so a signed size check would let this count
    // through.
    battHuge[4] = 0xFF; battHuge[5] = 0xFF; battHuge[6] = 0xE0; battHuge[7] = 0x01;   /* 31522815 records */
    // The cut files are one byte short of what must be read: 11 of 12, 7 of 8, 43 of 44 and 26447
    // of 26448 bytes. They test the exact limits.
    const Short kShort[] = {
        {"history header cut", Bytes(11, 0), EXPORT_FILE_HISTORY_ALARM},
        {"history count past", histPast, EXPORT_FILE_HISTORY_ALARM},
        {"performance header cut", Bytes(7, 0), EXPORT_FILE_PERFORMANCE},
        {"performance index past", perfPast, EXPORT_FILE_PERFORMANCE},
        {"user log count past", userPast, EXPORT_FILE_USER_LOG},
        {"battery count past", battPast, EXPORT_FILE_BATT_TEST_TOTAL},
        {"battery count huge", battHuge, EXPORT_FILE_BATT_TEST_TOTAL},
        {"battery header cut", Bytes(43, 0), EXPORT_FILE_BATT_TEST_TOTAL},
        {"detail record cut", Bytes(26447, 0), EXPORT_FILE_BATT_TEST_DETAIL},
    };
    for (const Short &c : kShort) {
        zevtest::WriteBoardFile("/mnt/log/short.ivra", Str(c.file));
        EXPECT_EQ(1u, CsvExport_ConvertFile("/mnt/log/short.ivra", "/tmp/exportfile/short.csv", 0, c.u8Type))
            << c.pszWhat;
    }
    /* a detail record whose sample count passes 600 writes the 600 it holds */
    Bytes many = BattDetailFile();
    // The two low bytes of the count, giving 65535.
    many[0] = 0xFF; many[1] = 0xFF;
    zevtest::WriteBoardFile("/mnt/log/batt_test/many.log", Str(many));
    ASSERT_EQ(0u, CsvExport_ConvertFile("/mnt/log/batt_test/many.log", "/tmp/exportfile/many.csv", 0,
                                        EXPORT_FILE_BATT_TEST_DETAIL));
    const std::string m = zevtest::ReadBoardFile("/tmp/exportfile/many.csv");
    EXPECT_NE(std::string::npos, m.find("Number of Total Records, 65535,\n"));
    // Seven lines of head and 600 samples. The head repeats the count from the file, while the
    // rows stop at the record's capacity; the zero-filled samples are written as well.
    EXPECT_EQ(7u + 600u, static_cast<size_t>(std::count(m.begin(), m.end(), '\n')));
    /* a language past the nine columns converts nothing */
    EXPECT_EQ(1u, CsvExport_ConvertFile("/mnt/log/a8.ivra", "/tmp/exportfile/l9.csv", 9, EXPORT_FILE_ACTIVE_ALARM));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/exportfile/l9.csv"));
}

TEST_F(CsvExportTest, TextTableHoldsTheExportTextsInEveryLanguage)
{
    /* a few texts of the product's table, as the developers translated them */
    EXPECT_STREQ("Severity", GetResNamebyId(0x2008, 0));
    EXPECT_STREQ("Schweregrad", GetResNamebyId(0x2008, 7));
    EXPECT_STREQ("序号", GetResNamebyId(0x600A, 1));
    EXPECT_STREQ("Enable", GetResNamebyId(0x4037, 0));
    EXPECT_STREQ("使能", GetResNamebyId(0x4037, 1));
    /* every head text has its own text in Chinese */
    for (u32 u32Id : {0x600Au, 0x200Eu, 0x2009u, 0x303Du, 0x200Au, 0x303Eu, 0x200Cu, 0x200Bu, 0x3003u, 0x3004u,
                      0x70A3u, 0x303Fu, 0x3007u, 0x3008u, 0x2006u, 0x2007u, 0x1001u, 0x301Au, 0x300Cu, 0x300Du,
                      0x300Eu, 0x300Fu, 0x3010u, 0x3011u, 0x3012u, 0x3013u, 0x3014u, 0x303Bu}) {
        SCOPED_TRACE(testing::Message() << std::hex << u32Id);
        // A null text counts as different from a real one in EXPECT_STRNE, so a missing Chinese
        // text would pass without this check.
        ASSERT_NE(nullptr, GetResNamebyId(u32Id, 1));
        EXPECT_STRNE(GetResNamebyId(u32Id, 0), GetResNamebyId(u32Id, 1));
    }
}

// Goes the whole way a client does: a request to the executor, polling until the command is
// finished, then a look at the archive with tools that share no code with the exporter.
TEST_F(CsvExportTest, ExportOfAllKindsPacksTheSixRowsAndEmptiesTheWorkFolders)
{
    WriteFixtures();
    /* files the rows do not convert */
    zevtest::WriteBoardFile("/mnt/log/alarmg_full_record.ivra", "full");
    zevtest::WriteBoardFile("/mnt/log/perfmg_backup.ivra", "backup");
    zevtest::WriteBoardFile("/mnt/log/alarmg_major.bak", "other suffix");

    Bytes request;
    // The 12-byte request: one command, its kind, 4 bytes of data (export kind and language) and
    // an extra length of 0.
    PutU16(request, 1);
    PutU16(request, CMD_EXEC_KIND_HISTORY_EXPORT);
    PutU16(request, 4);
    PutU16(request, 0);   /* all kinds */
    PutU16(request, 1);   /* Chinese */
    PutU16(request, 0);
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_WEB, IVRA_MSG_CMD_EXEC, 5, static_cast<u16>(request.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), request.data(), request.size());
    ASSERT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_CMD_EXECUTE, pstMsg, 1));
    u32 u32Id = 0;
    ASSERT_TRUE(zevtest::Eventually([&] {
        for (const zevtest::Reply &r : zevtest::DrainMessages(IVRA_MODULE_WEB)) {
            // An accepted single command is answered with 8 bytes and its id at offset 4. A
            // refusal has 2 bytes, would not match, and ends in the timeout.
            if (r.type == IVRA_MSG_CMD_EXEC && r.payload.size() == 8) {
                memcpy(&u32Id, r.payload.data() + 4, 4);
                return true;
            }
        }
        return false;
    }));
    // Id 0 would mean that the table had no room for the command.
    ASSERT_NE(0u, u32Id);
    u16 u16State = CMD_EXEC_WAITING;
    // Each pass sends one query and waits for its answer. The wait goes on while the command is
    // waiting or running, so a failed run ends it too and is reported by the state check that
    // follows.
    ASSERT_TRUE(zevtest::Eventually([&] {
        Bytes q;
        PutU16(q, 1);
        PutU32(q, u32Id);
        pstMsg = IVRA_MsgAlloc(IVRA_MODULE_WEB, IVRA_MSG_CMD_QUERY, 6, static_cast<u16>(q.size()));
        memcpy(IVRA_MsgPayload(pstMsg), q.data(), q.size());
        if (IVRA_MsgPost(IVRA_MODULE_CMD_EXECUTE, pstMsg, 1) != 0) {
            // A message that could not be posted still belongs to the sender. It is freed, and the
            // next pass tries again with a new one.
            IVRA_MsgFree(pstMsg);
            return false;
        }
        bool bGot = zevtest::Eventually([&] {
            for (const zevtest::Reply &r : zevtest::DrainMessages(IVRA_MODULE_WEB)) {
                if (r.type == IVRA_MSG_CMD_QUERY && r.payload.size() >= 8) {
                    // The state is at offset 6, low byte first. The casts to u8 keep a byte of
                    // 0x80 or more from being sign-extended into the high half.
                    u16State = static_cast<u16>(static_cast<u8>(r.payload[6]) | (static_cast<u8>(r.payload[7]) << 8));
                    return true;
                }
            }
            return false;
        });
        return bGot && u16State != CMD_EXEC_WAITING && u16State != CMD_EXEC_RUNNING;
    }));
    EXPECT_EQ(CMD_EXEC_DONE, u16State);
    // Six entries for the six fixtures. The full-record, backup and .bak files written above must
    // not appear, although their names begin like converted ones.
    EXPECT_EQ("alarmg_active.csv\nalarmg_critical.csv\nbatt_test_bt1.csv\nbatt_test_total.csv\nperfmg_hour.csv\n"
              "usrmg_user_c02_log.csv\n",
              Tar({"-tzf"}, "/tmp/upload/HistoryData.tar.gz"));
    // With O, tar writes the member to its standard output, so the packed bytes can be compared
    // without unpacking to disk. The request asked for language 1, hence the Chinese golden file.
    zevtest::Child unpack({"/usr/bin/tar", "-xzOf", zevtest::HostPath("/tmp/upload/HistoryData.tar.gz"), "alarmg_critical.csv"});
    EXPECT_EQ(Golden("history.zh.csv"), unpack.All());
    /* gzip itself checks the compressed stream */
    const pid_t gzip = zevtest::SpawnChild("/usr/bin/gzip", {"gzip", "-t", zevtest::HostPath("/tmp/upload/HistoryData.tar.gz")});
    ASSERT_GT(gzip, 0);
    const int iStatus = zevtest::WaitChild(gzip, 20000);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
    struct stat st;
    for (const char *pszFolder : {CSV_UPLOAD_DIR, CSV_COPY_DIR, CSV_EXPORT_DIR}) {
        ASSERT_EQ(0, BRD_Stat(pszFolder, &st)) << pszFolder;
        // Access for the owner alone; the mask removes the file-type bits.
        EXPECT_EQ(0700u, st.st_mode & 0777u) << pszFolder;
    }
    // The copies and CSV files are gone after packing; what remains of the run is the archive in
    // the upload folder.
    EXPECT_EQ(0u, CountFiles(CSV_COPY_DIR));
    EXPECT_EQ(0u, CountFiles(CSV_EXPORT_DIR));
}

// Calls the export run directly, without the executor, to see its result and its archive for
// single kinds.
TEST_F(CsvExportTest, BatteryExportGivesOneArchiveAndAnUnreadableFileLeavesNoCsv)
{
    WriteFixtures();
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/batt_test/batt_test_bt2.log", 0755));   /* a folder, not a record file */
    zevtest::WriteBoardFile("/mnt/log/batt_test/batt_test_bt3.log", "short");  /* cannot be read whole */
    // Succeeds although two of the four names that look like battery files give no CSV: a file
    // that cannot be converted is left out and does not fail the run.
    ASSERT_EQ(0u, CsvExport_Run(4, 0));
    EXPECT_EQ("batt_test_bt1.csv\nbatt_test_total.csv\n", Tar({"-tzf"}, "/tmp/upload/BatteryTestRecord.tar.gz"));
    // A run for one kind writes that kind's own archive and not the one for all kinds.
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/upload/HistoryData.tar.gz"));
    /* kind 5 alone, in English */
    ASSERT_EQ(0u, CsvExport_Run(5, 0));
    zevtest::Child tar({"/usr/bin/tar", "-xzOf", zevtest::HostPath("/tmp/upload/ActiveAlarm.tar.gz"), "alarmg_active.csv"});
    EXPECT_EQ(Golden("active.en.csv"), tar.All());
    /* an unknown kind or language converts nothing and fails */
    EXPECT_EQ(1u, CsvExport_Run(6, 0));
    EXPECT_EQ(1u, CsvExport_Run(1, 9));
    /* no record files: no archive (the one of the run before is gone too), the run fails */
    zevtest::RemoveTree(zevtest::HostPath("/mnt/log/batt_test"));
    // Shows that the archive of the first run is still there, so its absence after the next run is
    // that run's doing.
    ASSERT_TRUE(zevtest::BoardFileExists("/tmp/upload/BatteryTestRecord.tar.gz"));
    EXPECT_EQ(1u, CsvExport_Run(4, 0));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/upload/BatteryTestRecord.tar.gz"));
}

TEST_F(CsvExportTest, SingleFileConversionIsConfinedToItsFolders)
{
    zevtest::WriteBoardFile("/mnt/log/alarmg_active.ivra", Str(ActiveFile()));
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/exportfile", 0700));
    // A file outside the permitted folders. Several refused paths lead to it, and its content
    // shows whether one of them was written.
    zevtest::WriteBoardFile("/sim/outside.csv", "keep");
    // symlink is the host's call, so both board paths are translated to host paths first.
    ASSERT_EQ(0, symlink(zevtest::HostPath("/sim").c_str(), zevtest::HostPath("/tmp/exportfile/linked").c_str()));
    // The target of this link would be accepted under its own name, so the refusal comes from the
    // link itself.
    ASSERT_EQ(0, symlink(zevtest::HostPath("/mnt/log/alarmg_active.ivra").c_str(),
                         zevtest::HostPath("/mnt/log/link.ivra").c_str()));
    // Builds the data of a kind-3 command: language 0, source length and path, file type, CSV
    // length and path. The tests hand it straight to the function that handles the command.
    auto command = [](const std::string &src, u8 u8Type, const std::string &csv) {
        Bytes b;
        PutU8(b, 0);
        PutU8(b, static_cast<u8>(src.size()));
        b.insert(b.end(), src.begin(), src.end());
        PutU8(b, u8Type);
        PutU8(b, static_cast<u8>(csv.size()));
        b.insert(b.end(), csv.begin(), csv.end());
        return b;
    };
    // Each row pairs one refused path with an acceptable one, so it is clear which side caused the
    // refusal. The paths with ".." begin with a permitted folder, so comparing the beginning alone
    // would accept them.
    const struct {
        const char *pszWhat;
        std::string src;
        std::string csv;
    } kRefused[] = {
        {"source under /etc",      "/etc/passwd",                          "/tmp/exportfile/a.csv"},
        {"source with ..",         "/mnt/log/../../sim/outside.csv",       "/tmp/exportfile/b.csv"},
        {"source through a link",  "/mnt/log/link.ivra",                   "/tmp/exportfile/c.csv"},
        {"csv out of the folders", "/mnt/log/alarmg_active.ivra",          "/tmp/upload/../../sim/outside.csv"},
        {"csv under /etc",         "/mnt/log/alarmg_active.ivra",          "/etc/x.csv"},
        {"csv through a link",     "/mnt/log/alarmg_active.ivra",          "/tmp/exportfile/linked/outside.csv"},
        {"csv in another tmp",     "/mnt/log/alarmg_active.ivra",          "/tmp/other.csv"},
        {"csv is the folder",      "/mnt/log/alarmg_active.ivra",          "/tmp/upload/"},
    };
    for (const auto &c : kRefused) {
        // The temporary command lives until the end of the full expression, so its data pointer
        // stays valid during the call.
        EXPECT_EQ(1u, CsvExport_FileByCommand(command(c.src, EXPORT_FILE_ACTIVE_ALARM, c.csv).data(),
                                               static_cast<u16>(command(c.src, EXPORT_FILE_ACTIVE_ALARM, c.csv).size())))
            << c.pszWhat;
    }
    EXPECT_EQ("keep", zevtest::ReadBoardFile("/sim/outside.csv"));
    // The link created above is still in the folder but is not a regular file; a count of 0 means
    // that no refused command left a CSV.
    EXPECT_EQ(0u, CountFiles("/tmp/exportfile"));
    /* names that run past the command data */
    Bytes cut = command("/mnt/log/alarmg_active.ivra", EXPORT_FILE_ACTIVE_ALARM, "/tmp/exportfile/d.csv");
    // The length byte still says 21 while 20 characters are left, so reading the name would run
    // one byte past the data.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(1u, CsvExport_FileByCommand(cut.data(), static_cast<u16>(cut.size())));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/exportfile/d.csv"));
    /* a confined one is converted; a missing source leaves no CSV */
    Bytes good = command("/mnt/log/alarmg_active.ivra", EXPORT_FILE_ACTIVE_ALARM, "/tmp/exportfile/e.csv");
    EXPECT_EQ(0u, CsvExport_FileByCommand(good.data(), static_cast<u16>(good.size())));
    // The whole path gives the same bytes as the direct conversion, with language byte 0 selecting
    // English.
    EXPECT_EQ(Golden("active.en.csv"), zevtest::ReadBoardFile("/tmp/exportfile/e.csv"));
    // The path is permitted but nothing is there, so this fails at the reading and not at the
    // confinement.
    Bytes missing = command("/mnt/log/none.ivra", EXPORT_FILE_ACTIVE_ALARM, "/tmp/exportfile/f.csv");
    EXPECT_EQ(1u, CsvExport_FileByCommand(missing.data(), static_cast<u16>(missing.size())));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/exportfile/f.csv"));
}

}  // namespace
