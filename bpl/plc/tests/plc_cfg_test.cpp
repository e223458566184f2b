/* The logic command file: create, convert, load, rewrite and the names table. */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "board_fixture.h"
#include "bytes.h"
#include "ivra_log.h"
#include "ivra_plc.h"
#include "plc_cfg.h"
#include "plc_test_support.h"
#include "run_log.h"

namespace {

using plctest::g_iPublished;
using plctest::CountPublish;
using plctest::Str;
using plctest::Add;
using zevtest::Bytes;
using zevtest::RunLog;

Bytes Head(u16 u16Version, u16 u16Count, u16 u16Func)
{
    Bytes b;
    zevtest::PutU16(b, u16Version);
    zevtest::PutU16(b, u16Count);
    zevtest::PutU16(b, u16Func);
    u8 u8Sum = 0;
    for (u8 v : b) {
        u8Sum = static_cast<u8>(u8Sum + v);
    }
    zevtest::PutU16(b, u8Sum);
    return b;
}

/* A record written field by field as the file layout gives it. */
Bytes Record(u16 u16In1Type, u16 u16In1Sig, u32 u32In1Par, u16 u16In2Type, u16 u16In2Sig, u32 u32In2Par, u32 u32Out,
             u16 u16OutType, u16 u16Logic, u16 u16Enabled, bool bBadSum = false)
{
    Bytes b;
    zevtest::PutU16(b, u16In1Type);
    zevtest::PutU16(b, u16In1Sig);
    zevtest::PutU32(b, u32In1Par);
    zevtest::PutU16(b, u16In2Type);
    zevtest::PutU16(b, u16In2Sig);
    zevtest::PutU32(b, u32In2Par);
    zevtest::PutU32(b, u32Out);
    zevtest::PutU16(b, u16OutType);
    zevtest::PutU16(b, u16Logic);
    zevtest::PutU16(b, u16Enabled);
    zevtest::PutU16(b, 0);
    zevtest::PutU32(b, 0);
    u8 u8Sum = 0;
    for (u8 v : b) {
        u8Sum = static_cast<u8>(u8Sum + v);
    }
    zevtest::PutU32(b, static_cast<u32>(bBadSum ? u8Sum + 1 : u8Sum) & 0xFF);
    return b;
}

Bytes Zeros(size_t n)
{
    return Bytes(n, 0);
}

class PlcCfgTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_DBG));
        memset(m_aau8Names, 0, sizeof(m_aau8Names));
        g_iPublished = 0;
    }
    std::string File() const { return zevtest::ReadBoardFile(IVRA_PLC_CFG_PATH); }
    u16 Start() { return m_cfg.Init(&m_aau8Names[0][0], 20, 32, CountPublish); }

    u8 m_aau8Names[20][32];
    CPlcCfg m_cfg;
};

TEST(PlcChecksum, SumsOfThePartsExamples)
{
    const u8 au8Head[6] = {0x0F, 0x80, 0x02, 0x00, 0x01, 0x00};
    EXPECT_EQ(0x92u, PlcSum8(au8Head, 6));
    u8 au8Rec[32] = {0};
    au8Rec[0] = 0xFF;
    au8Rec[1] = 0xA4;  /* 0x1A3 in all */
    EXPECT_EQ(0xA3u, PlcSum8(au8Rec, 32));
}

TEST_F(PlcCfgTest, MissingFileIsCreatedWithTheFreshHead)
{
    ASSERT_EQ(0u, Start());
    Bytes expect = {0x0F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x8F, 0x00};
    Add(expect, Zeros(2160));
    EXPECT_EQ(Str(expect), File());
    EXPECT_NE(std::string::npos, RunLog().find("Plc cfg file not exist, here create a file!"));
}

/* Each start file, the file after the start step, and what the load gives. */
struct FileCase {
    const char *pszName;
    Bytes file;
    u16 u16StartRet;
    Bytes after;          /* empty: unchanged */
    u16 u16LoadRet;
    u16 u16Commands;
    u16 u16Func;
    const char *pszLog;
};

std::vector<FileCase> FileCases()
{
    std::vector<FileCase> cases;
    const Bytes rec1 = Record(4, 0, 30, 3, 0, 2, 0xBF02, 0, 3, 1);
    const Bytes rec2 = Record(6, 0, 1, 5, 0, 0x40000000, 7, 1, 4, 0);
    {
        Bytes f = Head(0x800E, 2, 1);
        Add(f, rec1);
        Add(f, rec2);
        Bytes after = Head(0x800F, 2, 1);
        Add(after, rec1);
        Add(after, rec2);
        Add(after, Zeros(2160 - 72));
        cases.push_back({"older version converted", f, 0, after, 0, 2, 1, "PLC read custom Alm Name err!,read 0"});
    }
    {
        Bytes f = Head(0x800F, 0, 1);
        Add(f, Zeros(2160));
        cases.push_back({"count 0", f, 0, {}, 0, 0, 1, ""});
    }
    {
        Bytes f = Head(0x800F, 2, 0);
        f[6] ^= 1;
        Add(f, rec1);
        Add(f, Zeros(2160 - 36));
        cases.push_back({"bad head", f, 1, {}, 1, 0, 0, "CheckHeadSum err!"});
    }
    {
        Bytes f = Head(0x800F, 3, 0);
        Add(f, rec1);
        Add(f, Record(4, 0, 1, 4, 0, 1, 0, 1, 0, 1, true));
        Add(f, rec2);
        Add(f, Zeros(2160 - 108));
        cases.push_back({"bad record skipped", f, 0, {}, 0, 2, 0, "Check Sum error, record index = 1"});
    }
    {
        Bytes f = Head(0x800F, 70, 0);
        for (int i = 0; i < 60; ++i) {
            Add(f, rec2);
        }
        Add(f, Zeros(640));
        cases.push_back({"count 70 loads 60", f, 0, {}, 0, 60, 0, "PLC read custom Alm Name ok!"});
    }
    {
        Bytes f = Head(0x800F, 3, 0);
        Add(f, rec1);
        cases.push_back({"short record area", f, 0, {}, 1, 1, 0, "fread err!"});
    }
    {
        Bytes f = {0x0F, 0x80, 0x00};
        cases.push_back({"shorter than a head", f, 1, {}, 1, 0, 0, "file len err 3"});
    }
    return cases;
}

TEST_F(PlcCfgTest, FileTable)
{
    for (const FileCase &c : FileCases()) {
        SCOPED_TRACE(c.pszName);
        zevtest::WriteBoardFile(IVRA_PLC_CFG_PATH, Str(c.file));
        EXPECT_EQ(c.u16StartRet, Start());
        EXPECT_EQ(Str(c.after.empty() ? c.file : c.after), File());
        PlcLoaded loaded;
        EXPECT_EQ(c.u16LoadRet, m_cfg.LoadFile(IVRA_PLC_CFG_PATH, &loaded));
        EXPECT_EQ(c.u16Commands, loaded.list.Count());
        if (c.u16LoadRet == 0) {
            EXPECT_EQ(c.u16Func, loaded.u16FuncEnable);
        }
        EXPECT_NE(std::string::npos, RunLog().find(c.pszLog));
        loaded.list.DropAll(nullptr, nullptr, nullptr);
    }
}

TEST_F(PlcCfgTest, LoadedFieldsAndIdentifiers)
{
    Bytes f = Head(0x800F, 60, 1);
    Add(f, Record(4, 0x11, 30, 3, 0x22, 0x00020001, 0xBF02, 0, 3, 1));
    for (int i = 1; i < 60; ++i) {
        Add(f, Record(6, 0, static_cast<u32>(i), 4, 0, 1, static_cast<u32>(i), 1, 0, 0));
    }
    Add(f, Zeros(640));
    zevtest::WriteBoardFile(IVRA_PLC_CFG_PATH, Str(f));
    ASSERT_EQ(0u, Start());
    PlcLoaded loaded;
    ASSERT_EQ(0u, m_cfg.LoadFile(IVRA_PLC_CFG_PATH, &loaded));
    CPlcIdTable ids;
    loaded.list.AssignIds(&ids);
    const PlcCmd *p = loaded.list.Head();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(4u, p->stIn1.u16Type);
    EXPECT_EQ(0x11u, p->stIn1.u16SigId);
    EXPECT_EQ(30u, p->stIn1.u32Param);
    EXPECT_EQ(0x00020001u, p->stIn2.u32Param);
    EXPECT_EQ(0xBF02u, p->u32OutIndex);
    EXPECT_EQ(3u, p->u16LogicType);
    EXPECT_EQ(PLC_FLAG_ENABLED, p->u16Flags);
    u16 u16Want = 1;
    u16 u16Last = 0xFFFF;
    for (; p != nullptr; p = p->pNext) {
        if (p->pNext == nullptr) {
            u16Last = p->u16Id;
        } else {
            EXPECT_EQ(u16Want++, p->u16Id);
        }
    }
    EXPECT_EQ(0u, u16Last);  /* the sixtieth gets none */
    EXPECT_EQ(0, g_iPublished);  /* loading alone leaves the live names alone */
    m_cfg.ApplyNames(loaded);
    EXPECT_EQ(1, g_iPublished);
    loaded.list.DropAll(&ids, nullptr, nullptr);
    u16 u16Id = 0;
    EXPECT_EQ(0u, ids.Take(&u16Id));
    EXPECT_EQ(1u, u16Id);
}

TEST_F(PlcCfgTest, WriteAllThenRestartGivesTheSameFile)
{
    ASSERT_EQ(0u, Start());
    CPlcCmdList list;
    PlcCmd *a = new PlcCmd{};
    a->stIn1 = {4, 30, 0, 0, 0, 0};
    a->stIn2 = {3, 0x00020001, 0, 0x11, 0, 0};
    a->u32OutIndex = 0xBF02;
    a->u16LogicType = 3;
    a->u16Flags = 0x0E13;  /* only the enabled bit persists */
    list.Append(a);
    ASSERT_EQ(0u, m_cfg.SetName(3, reinterpret_cast<const u8 *>("0123456789012345678901234567890123456789"), 40));
    ASSERT_EQ(0u, m_cfg.WriteAll(list, 1));
    const std::string first = File();
    ASSERT_EQ(2808u, first.size());
    Bytes expect = Head(0x800F, 1, 1);
    Add(expect, Record(4, 0, 30, 3, 0x11, 0x00020001, 0xBF02, 0, 3, 1));
    EXPECT_EQ(Str(expect), first.substr(0, 44));
    EXPECT_EQ(std::string("01234567890123456789012345678901"), first.substr(2168 + 3 * 32, 32));

    /* restart: load, drop, write back */
    CPlcCfg again;
    memset(m_aau8Names, 0, sizeof(m_aau8Names));
    ASSERT_EQ(0u, again.Init(&m_aau8Names[0][0], 20, 32, CountPublish));
    PlcLoaded loaded;
    ASSERT_EQ(0u, again.LoadFile(IVRA_PLC_CFG_PATH, &loaded));
    again.ApplyNames(loaded);
    EXPECT_EQ(0, memcmp(m_aau8Names[3], "01234567890123456789012345678901", 32));
    ASSERT_EQ(0u, again.WriteAll(loaded.list, loaded.u16FuncEnable));
    EXPECT_EQ(first, File());
    loaded.list.DropAll(nullptr, nullptr, nullptr);
    list.DropAll(nullptr, nullptr, nullptr);
}

TEST_F(PlcCfgTest, WriteOneAppendsAndRefusesAGap)
{
    Bytes f = Head(0x800F, 5, 0);
    for (int i = 0; i < 5; ++i) {
        Add(f, Record(4, 0, 1, 4, 0, 2, 0, 1, 0, 0));
    }
    Add(f, Zeros(2160 - 180));
    zevtest::WriteBoardFile(IVRA_PLC_CFG_PATH, Str(f));
    ASSERT_EQ(0u, Start());
    PlcCmd c{};
    c.stIn1 = {6, 9, 0, 0, 0, 0};
    c.u16OutType = 2;
    c.u32OutIndex = 7;
    c.u16Flags = 1;
    ASSERT_EQ(0u, m_cfg.WriteOne(0, &c));
    const std::string after = File();
    EXPECT_EQ(Str(Head(0x800F, 6, 0)), after.substr(0, 8));
    EXPECT_EQ(Str(Record(6, 0, 9, 0, 0, 0, 7, 2, 0, 1)), after.substr(188, 36));
    EXPECT_EQ(1u, m_cfg.WriteOne(8, &c));
    EXPECT_NE(std::string::npos, RunLog().find("wrong pos 8"));
    EXPECT_EQ(after, File());
}

TEST_F(PlcCfgTest, WriteOneNeverReachesTheNamesBlock)
{
    Bytes f = Head(0x800F, 60, 0);
    Add(f, Zeros(2160));
    Add(f, Bytes(640, 'n'));
    zevtest::WriteBoardFile(IVRA_PLC_CFG_PATH, Str(f));
    ASSERT_EQ(0u, Start());
    PlcCmd c{};
    EXPECT_EQ(1u, m_cfg.WriteOne(0, &c));
    EXPECT_EQ(Str(f), File());
}

TEST_F(PlcCfgTest, FuncEnableRewritesTheHeadOnly)
{
    ASSERT_EQ(0u, Start());
    ASSERT_EQ(0u, m_cfg.WriteFuncEnable(1));
    const std::string file = File();
    EXPECT_EQ(Str({0x0F, 0x80, 0x00, 0x00, 0x01, 0x00, 0x90, 0x00}), file.substr(0, 8));
    EXPECT_EQ(2168u, file.size());
}

TEST_F(PlcCfgTest, NamesAreBoundedAndCopiedOut)
{
    ASSERT_EQ(0u, Start());
    const u8 au8Short[5] = {'a', 'b', 0, 'c', 'd'};
    EXPECT_EQ(0u, m_cfg.SetName(0, au8Short, 5));
    u8 au8Out[32];
    ASSERT_EQ(0u, m_cfg.GetName(0, au8Out));
    u8 au8Want[32] = {'a', 'b'};
    EXPECT_EQ(0, memcmp(au8Want, au8Out, 32));
    /* never read past the given length */
    const u8 au8Cut[3] = {'x', 'y', 'z'};
    EXPECT_EQ(0u, m_cfg.SetName(19, au8Cut, 2));
    ASSERT_EQ(0u, m_cfg.GetName(19, au8Out));
    u8 au8Want2[32] = {'x', 'y'};
    EXPECT_EQ(0, memcmp(au8Want2, au8Out, 32));
    EXPECT_EQ(2, g_iPublished);
    EXPECT_EQ(1u, m_cfg.SetName(20, au8Cut, 3));
    EXPECT_EQ(1u, m_cfg.GetName(20, au8Out));
    EXPECT_EQ(2808u, File().size());
}

TEST_F(PlcCfgTest, WritesFailWhenTheFileIsGone)
{
    ASSERT_EQ(0u, Start());
    ASSERT_EQ(0, remove(zevtest::HostPath(IVRA_PLC_CFG_PATH).c_str()));
    CPlcCmdList list;
    EXPECT_EQ(1u, m_cfg.WriteAll(list, 0));
    EXPECT_EQ(1u, m_cfg.WriteFuncEnable(1));
    EXPECT_FALSE(zevtest::BoardFileExists(IVRA_PLC_CFG_PATH));
    EXPECT_NE(std::string::npos, RunLog().find("Unable to open file!"));
}

TEST(PlcCmdList, OrderFindUnlinkInsert)
{
    CPlcCmdList list;
    CPlcIdTable ids;
    PlcCmd *apCmd[3];
    for (auto &p : apCmd) {
        p = new PlcCmd{};
        ASSERT_EQ(0u, ids.Take(&p->u16Id));
        list.Append(p);
    }
    u16 u16Pos = 0;
    EXPECT_EQ(apCmd[2], list.Find(3, &u16Pos));
    EXPECT_EQ(3u, u16Pos);
    PlcCmd *pMid = list.Unlink(2);
    ASSERT_EQ(apCmd[1], pMid);
    EXPECT_EQ(2u, list.Count());
    list.InsertBefore(apCmd[0], pMid);
    EXPECT_EQ(pMid, list.Head());
    EXPECT_EQ(nullptr, list.Find(9, nullptr));
    int iReleased = 0;
    list.DropAll(&ids, [](PlcCmd *, void *pArg) { ++*static_cast<int *>(pArg); }, &iReleased);
    EXPECT_EQ(3, iReleased);  /* all three drive a relay (output type 0) */
    EXPECT_EQ(0u, list.Count());
    EXPECT_EQ(1u, ids.Free(60));
}

TEST(PlcIdTable, LowestFreeAndExhaustion)
{
    CPlcIdTable ids;
    u16 u16Id = 0;
    for (u16 i = 1; i <= 59; ++i) {
        ASSERT_EQ(0u, ids.Take(&u16Id));
        ASSERT_EQ(i, u16Id);
    }
    EXPECT_EQ(1u, ids.Take(&u16Id));
    EXPECT_EQ(0u, ids.Free(17));
    ASSERT_EQ(0u, ids.Take(&u16Id));
    EXPECT_EQ(17u, u16Id);
}

}  // namespace
