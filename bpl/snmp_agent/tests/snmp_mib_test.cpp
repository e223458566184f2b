/*
 * The SNMP data file and the MIB built from it: the table-file reader's
 * checks (each result code), the binding and child lists, the descriptor
 * tables a walk fills, the MIB text of a small tree byte for byte, and the
 * shipped data file, whose scalars snmptranslate resolves in the MIB text.
 * The data files are laid out here from the file layout.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "board_banks.h"
#include "board_fixture.h"
#include "child_process.h"
#include "run_log.h"
#include "snmp_cfg_parse.h"
#include "snmp_data_file.h"
#include "snmp_mib_init.h"
#include "snmp_settings.h"

namespace mibtest {

using snmpdata::DataFile;
using snmpdata::Put32;
using snmpdata::Row;

/* A small tree: root, an identifier, a scalar, a table of two columns and a notification. */
std::vector<Row> SmallTree()
{
    return {
        {1, "testMib", 7, 0, 0, 0, 0, "root", 0, "/", "/", "2"},
        {2, "testObjects", 1, 1, 0, 0, 0, "objects", 0, "/", "/", "3,4,7"},
        {3, "testLevel", 1, 3, 0, 1, 0, "A level", 4, "0x8001,0x1,0x1101", "", "0"},
        {4, "testPortTable", 2, 2, 0, 0, 0, "Ports", 3, "0x8004,0x0,0x0", "/", "[5,6]"},
        {5, "testPortIndex", 1, 3, 1, 0, 0, "Index", 1, "0x8004,0x0,0x0", "/", "/"},
        {6, "testPortName", 2, 3, 3, 1, 1, "Name", 5, "0x8004,0x0,0x0101", "0..32", "port"},
        {7, "testTrap", 3, 4, 0, 0, 0, "Raised", 0, "0x8001,0x0,0x01A2,0x01A3", "/", "3,6,9"},
        {8, "notAnObject", 9, 1, 0, 0, 0, "unused", 0, "/", "/", "0"},
        {9, "missingObject", 5, 3, 1, 0, 0, "nowhere", 0, "0x1,0x2,0x3", "/", "0"},
    };
}

class SnmpMibTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        static const SnmpProductTexts kTexts = {"ro", "rw", "Key12345", "ZEV Works", "zev@example.invalid"};
        SnmpSetProductTexts(&kTexts);
        CSnmpAgentMibInit::ClearTables();
    }
    /* The walk of a data file's bytes: result and text. */
    u16 Walk(const std::string &bytes, std::string *pText = nullptr)
    {
        CSnmpAgentMibInit::ClearTables();
        CSnmpAgentMibInit stInit;
        FILE *pFile = tmpfile();
        u16 u16Ret = stInit.CreateMibFromBytes(reinterpret_cast<const u8 *>(bytes.data()),
                                               static_cast<u32>(bytes.size()), pFile);
        if (pText != nullptr) {
            long lLen = ftell(pFile);
            rewind(pFile);
            pText->assign(static_cast<size_t>(lLen), '\0');
            if (lLen > 0 && fread(&(*pText)[0], 1, static_cast<size_t>(lLen), pFile) != static_cast<size_t>(lLen)) {
                ADD_FAILURE() << "short read of the MIB text";
            }
        }
        fclose(pFile);
        return u16Ret;
    }
};

TEST_F(SnmpMibTest, MalformedDataFilesAreRefusedWithTheirCodes)
{
    struct Case {
        const char *pszName;
        DataFile file;
        u16 u16Result;
    };
    std::vector<Case> cases;
    auto Add = [&](const char *pszName, u16 u16Result, const std::function<void(DataFile *)> &change) {
        DataFile f;
        f.rows = SmallTree();
        change(&f);
        cases.push_back({pszName, f, u16Result});
    };
    Add("end offset past the end", 0x6C04, [](DataFile *f) { f->endAdjust = 1; });
    Add("end mark not 0D 0D", 0x6C04, [](DataFile *f) { f->badMark = true; });
    Add("no table snmp_cfg", 0x6C06, [](DataFile *f) { f->tableName = "snmp_cfx"; });
    Add("no records", 0x6C09, [](DataFile *f) { f->rows.clear(); });
    Add("record number above 0xFFFF", 0x6C15, [](DataFile *f) { f->rows[2].id = 0x10000; });
    Add("sub-identifier above 0xFFFF", 0x6C15, [](DataFile *f) { f->rows[2].subId = 0x10000; });
    Add("binding of two items", 0x6C16, [](DataFile *f) { f->rows[2].binding = "0x8001,0x1"; });
    Add("binding of 35 items", 0x6C16, [](DataFile *f) {
        std::string b = "1";
        for (int i = 1; i < 35; ++i) {
            b += ",1";
        }
        f->rows[2].binding = b;
    });
    Add("empty child list", 0x6C07, [](DataFile *f) { f->rows[1].last = ""; });
    Add("child number past the records", 0x6C07, [](DataFile *f) { f->rows[1].last = "3,4,10"; });
    Add("a child twice", 0x6C07, [](DataFile *f) { f->rows[1].last = "3,3"; });
    Add("the node its own child", 0x6C07, [](DataFile *f) { f->rows[1].last = "2"; });
    Add("129 children", 0x6C07, [](DataFile *f) { f->rows[1].last = "[2,130]"; });
    Add("record size 44", 0x6C04, [](DataFile *f) { f->recordSize = 44; });
    Add("text outside the file", 0x6C04, [](DataFile *f) { f->textBase = 100000; });
    Add("a text field not CHAR*", 0x6C04, [](DataFile *f) { f->types[7] = "CHAR**"; });
    Add("table inside a table", 0x6C0C, [](DataFile *f) {
        f->rows[4].kind = 2;
        f->rows[4].last = "6";
        f->rows[5].kind = 3;
        f->rows[3].last = "5";
    });
    Add("notification inside a notification", 0x6C0D, [](DataFile *f) {
        f->rows.push_back({10, "innerTrap", 4, 4, 0, 0, 0, "inner", 0, "0x1,0x0,0x1", "/", "0"});
        f->rows[6].last = "10";
    });
    Add("table without columns", 0x6C0A, [](DataFile *f) { f->rows[3].last = "0"; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.u16Result, Walk(c.file.Bytes()));
    }
    EXPECT_EQ(0x6C04, Walk(std::string(10, '\r'))) << "shorter than a head";
    DataFile stGood;
    stGood.rows = SmallTree();
    EXPECT_EQ(0, Walk(stGood.Bytes()));
}

TEST_F(SnmpMibTest, MissingFileAndDirectoriesGiveTheirCodes)
{
    CSnmpAgentMibInit::ClearTables();
    CSnmpAgentCfgParse stParse;
    unsetenv("IVRA_ROOT_DIR");
    EXPECT_EQ(0x6C18, stParse.Load());
    setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
    EXPECT_EQ(0x6C04, stParse.Load()) << "no data file in the bank";
    DataFile stGood;
    stGood.rows = SmallTree();
    zevtest::WriteBoardFile(BRD_BANK0_ROOT "snmp_cfg.bin", stGood.Bytes());
    unsetenv("IVRA_LOG_DIR");
    CSnmpAgentMibInit stInit;
    EXPECT_EQ(0x6C17, stInit.CreateMib());
    setenv("IVRA_LOG_DIR", "/mnt/", 1);
    CSnmpAgentMibInit::ClearTables();
    EXPECT_EQ(0, stInit.CreateMib());
    EXPECT_EQ("END\n", zevtest::ReadBoardFile("/mnt/log/ivra_snmp.mib").substr(
                           zevtest::ReadBoardFile("/mnt/log/ivra_snmp.mib").size() - 4));
}

TEST(SnmpListTest, BindingLists)
{
    struct Case {
        const char *pszText;
        u16 u16Result;
        std::vector<u16> words;
    };
    const Case astCases[] = {
        {"0x8001,0x0,0x203C", 0, {0x8001, 0, 0x203C}},
        {"[0x8001,0x0,0x203C]", 0, {0x8001, 0, 0x203C}},
        {"sig[8001,0,203c]", 0, {0x8001, 0, 0x203C}},
        {"8001,1,203C ", 0, {0x8001, 1, 0x203C}},        /* the value ends at its first other character */
        {"8001,1,20x3C", 0, {0x8001, 1, 0x20}},
        {"0x8001,0x1", 0x6C16, {}},
        {"/", 0, {0, 0, 0}},
        {"", 0, {0, 0, 0}},
    };
    for (const Case &c : astCases) {
        SnmpBinding stBinding{};
        EXPECT_EQ(c.u16Result, SnmpParseBindingList(c.pszText, &stBinding)) << c.pszText;
        for (size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(c.words[i], stBinding.au16Words[i]) << c.pszText << " word " << i;
        }
        EXPECT_EQ(0, stBinding.au16Words[3]) << c.pszText;
    }
    std::string thirtyFour = "1";
    for (int i = 1; i < 34; ++i) {
        thirtyFour += "," + std::to_string(i % 10);
    }
    SnmpBinding stBinding{};
    EXPECT_EQ(0, SnmpParseBindingList(thirtyFour.c_str(), &stBinding));
    EXPECT_EQ(3, stBinding.au16Words[33]);
}

TEST(SnmpListTest, ChildLists)
{
    struct Case {
        const char *pszText;
        std::vector<u16> children;
    };
    const Case astCases[] = {
        {"[3,6]", {3, 4, 5, 6}}, {"0", {}}, {"2,3,0", {2, 3}}, {"5", {5}}, {"7,8,9", {7, 8, 9}}, {"0,4", {}},
    };
    for (const Case &c : astCases) {
        u16 au16Children[SNMP_MAX_CHILDREN];
        u32 u32Count = 99;
        EXPECT_EQ(0, SnmpParseChildList(c.pszText, au16Children, &u32Count)) << c.pszText;
        ASSERT_EQ(c.children.size(), u32Count) << c.pszText;
        for (size_t i = 0; i < c.children.size(); ++i) {
            EXPECT_EQ(c.children[i], au16Children[i]) << c.pszText;
        }
    }
    EXPECT_TRUE(SnmpTextIsSet("/x"));
    EXPECT_FALSE(SnmpTextIsSet("/"));
    EXPECT_FALSE(SnmpTextIsSet(""));
}

/* "BYTE" takes four bytes of a record, an unknown type one: the text
 * field behind them is found at offset 5 and checked there. */
TEST(SnmpDbfTest, FieldOffsetsFollowTheTypeSizes)
{
    auto File = [](unsigned long ulText) {
        std::string f(22 + 44 + 3 * 36, '\0');
        f[5] = 1;
        memcpy(&f[22], "other", 5);
        const size_t uRecords = f.size();
        Put32(&f, 22 + 24, uRecords);
        Put32(&f, 22 + 28, 22 + 44);
        Put32(&f, 22 + 32, 3);
        Put32(&f, 22 + 36, 9);
        Put32(&f, 22 + 40, 1);
        memcpy(&f[66 + 24], "BYTE", 4);
        memcpy(&f[66 + 36 + 24], "WEIRD", 5);
        memcpy(&f[66 + 72 + 24], "CHAR*", 5);
        f += std::string(9, '\0');
        Put32(&f, uRecords, 0xFFFFFFFFul);   /* the BYTE field: not a text */
        f[uRecords + 4] = 'x';               /* the one-byte field */
        Put32(&f, uRecords + 5, ulText);
        f += "\r\r";
        Put32(&f, 14, f.size());
        return f;
    };
    CDbfParse stDbf;
    EXPECT_EQ(0, stDbf.OpenBytes(reinterpret_cast<const u8 *>(File(0).data()), static_cast<u32>(File(0).size())));
    EXPECT_EQ(6, stDbf.OpenBytes(reinterpret_cast<const u8 *>(File(90000).data()), static_cast<u32>(File(0).size())));
}

TEST_F(SnmpMibTest, WalkFillsTheDescriptorTables)
{
    DataFile f;
    f.rows = SmallTree();
    ASSERT_EQ(0, Walk(f.Bytes()));
    const u32 E = ZEV_SNMP_ENTERPRISE;
    ASSERT_EQ(1, g_snmpScalarCount);
    const SnmpScalarDesc &s = g_snmpScalarDescs[0];
    EXPECT_STREQ("testLevel", s.name);
    EXPECT_EQ(10, s.oidLen);
    const std::vector<u32> scalarOid = {1, 3, 6, 1, 4, 1, E, 6, 7, 1, 1};
    EXPECT_EQ(scalarOid, std::vector<u32>(s.oid, s.oid + 11));
    EXPECT_EQ(0x8001, s.desc.equipType);
    EXPECT_EQ(1, s.desc.equipId);
    EXPECT_EQ(0x1101, s.desc.sigId);
    EXPECT_EQ(4u, s.sourceKind);
    EXPECT_EQ(1u, s.access);
    ASSERT_EQ(1, g_snmpTableCount);
    const SnmpTableDesc &t = g_snmpTableDescs[0];
    EXPECT_EQ(11, t.oidLen);
    const std::vector<u32> tableOid = {1, 3, 6, 1, 4, 1, E, 6, 7, 1, 2, 1};
    EXPECT_EQ(tableOid, std::vector<u32>(t.oid, t.oid + 12)) << "the entry arc 1 after the table's";
    EXPECT_EQ(3u, t.rowSource);
    EXPECT_EQ(0x8004, t.desc.equipType);
    ASSERT_EQ(2, t.columnCount);
    EXPECT_STREQ("testPortIndex", t.columns[0].name);
    EXPECT_STREQ("", t.columns[0].text) << "a plain kind keeps no text";
    EXPECT_STREQ("testPortName", t.columns[1].name);
    EXPECT_STREQ("port", t.columns[1].text);
    EXPECT_EQ(2, t.columns[1].subId);
    EXPECT_EQ(0x0101, t.columns[1].binding.au16Words[2]);
    ASSERT_EQ(1, g_snmpTrapCount);
    const SnmpTrapDesc &n = g_snmpTrapDescs[0];
    EXPECT_EQ(10, n.oidLen);
    EXPECT_EQ(3u, n.oid[10]);
    EXPECT_EQ(0x01A3, n.binding.au16Words[3]);
    ASSERT_EQ(2, n.objectCount) << "the object found nowhere is left out";
    EXPECT_EQ(0u, n.objects[0].kind);
    EXPECT_EQ(0, n.objects[0].index);
    EXPECT_EQ(1u, n.objects[1].kind);
    EXPECT_EQ(0, n.objects[1].index);
    EXPECT_EQ(1, n.objects[1].column);
}

TEST_F(SnmpMibTest, CapacitiesAreKeptAndTwentyOneTrapObjectsKeepTwenty)
{
    /* 255 scalars fit; the 256th fails the walk */
    for (unsigned uScalars : {255u, 256u}) {
        DataFile f;
        f.rows = {{1, "capMib", 1, 0, 0, 0, 0, "root", 0, "/", "/", "2"},
                  {2, "capObjects", 1, 1, 0, 0, 0, "objects", 0, "/", "/", "[3," + std::to_string(2 + uScalars) + "]"}};
        /* the child list holds at most 128: nest the rest in identifiers */
        f.rows[1].last = "";
        std::string top;
        unsigned long next = 3;
        std::vector<Row> more;
        for (unsigned g = 0; g * 100 < uScalars; ++g) {
            unsigned n = std::min(100u, uScalars - g * 100);
            unsigned long groupId = next++;
            top += (top.empty() ? "" : ",") + std::to_string(groupId);
            Row group{groupId, "capGroup" + std::to_string(g), g + 1, 1, 0, 0, 0, "group", 0, "/", "/", ""};
            more.push_back(group);
            std::string children;
            for (unsigned i = 0; i < n; ++i) {
                unsigned long id = next++;
                children += (children.empty() ? "" : ",") + std::to_string(id);
                more.push_back({id, "cap" + std::to_string(g) + "x" + std::to_string(i), i + 1, 3, 1, 0, 0, "d", 1,
                                "1,1,1", "/", "0"});
            }
            more[more.size() - n - 1].last = children;
        }
        f.rows[1].last = top;
        f.rows.insert(f.rows.end(), more.begin(), more.end());
        EXPECT_EQ(uScalars == 255 ? 0 : 0x6C0E, Walk(f.Bytes())) << uScalars;
        EXPECT_LE(g_snmpScalarCount, 256);
    }
    DataFile f;
    f.rows = {{1, "capMib", 1, 0, 0, 0, 0, "root", 0, "/", "/", "2"},
              {2, "capObjects", 1, 1, 0, 0, 0, "objects", 0, "/", "/", "[3,24]"}};
    std::string objects;
    for (unsigned i = 0; i < 21; ++i) {
        f.rows.push_back({3ul + i, "obj" + std::to_string(i), i + 1, 3, 1, 0, 0, "d", 1, "1,1,1", "/", "0"});
        objects += (objects.empty() ? "" : ",") + std::to_string(3 + i);
    }
    f.rows.push_back({24, "bigTrap", 30, 4, 0, 0, 0, "big", 0, "1,0,1", "/", objects});
    ASSERT_EQ(0, Walk(f.Bytes()));
    ASSERT_EQ(1, g_snmpTrapCount);
    EXPECT_EQ(20, g_snmpTrapDescs[0].objectCount);
    EXPECT_TRUE(zevtest::WaitForLog("more than 20 objects, obj20 left out"));
}

/* The MIB text of the small tree, from the root's block on. */
TEST_F(SnmpMibTest, MibTextOfASmallTreeByteForByte)
{
    DataFile f;
    f.rows = SmallTree();
    f.rows[2].syntax = 0;   /* INTEGER without range text */
    std::string text;
    ASSERT_EQ(0, Walk(f.Bytes(), &text));
    const std::string I(45, ' ');
    const std::string F(49, ' ');
    const std::string head = "IVRA-MIB DEFINITIONS ::= BEGIN\n" + I + "IMPORTS\n" + I + "tolvarUtility\n" + F +
                             "FROM TOLVAR-MIB\n" + I + "OBJECT-GROUP, NOTIFICATION-GROUP\n" + F + "FROM SNMPv2-CONF\n" +
                             I + "Integer32, Unsigned32, OBJECT-TYPE, MODULE-IDENTITY, NOTIFICATION-TYPE\n" + F +
                             "FROM SNMPv2-SMI\n" + I + "TEXTUAL-CONVENTION\n" + F + "FROM SNMPv2-TC;\n\n" +
                             "testMib MODULE-IDENTITY\n" + I + "LAST-UPDATED \"201210240000Z\"\n" + I +
                             "ORGANIZATION \"ZEV Works\"\n" + I + "CONTACT-INFO \"zev@example.invalid\"\n";
    EXPECT_EQ(head, text.substr(0, head.size()));
    EXPECT_NE(std::string::npos, text.find("::= { tolvarUtility 7 }\n\n"));
    EXPECT_NE(std::string::npos, text.find("TruthValue ::= TEXTUAL-CONVENTION\n"));
    EXPECT_NE(std::string::npos, text.find(std::string(53, ' ') + "flase(2)\n"));
    const std::string tree =
        "testObjects OBJECT IDENTIFIER ::= { testMib 1 }\n"
        "\n"
        "testLevel OBJECT-TYPE\n"
        "SYNTAX INTEGER\n{\n}\n"
        "MAX-ACCESS read-write\n"
        "STATUS current\n"
        "DESCRIPTION\n"
        "\"A level\"\n"
        " ::= { testObjects 1 }\n"
        "\n"
        "testPortTable OBJECT-TYPE\n"
        "SYNTAX SEQUENCE OF TestPortEntry\n"
        "MAX-ACCESS not-accessible\n" +
        I + "STATUS current\n" + I +
        "DESCRIPTION\n"
        "\"Ports\"\n"
        " ::= { testObjects 2 }\n"
        "\n"
        "testPortEntry OBJECT-TYPE\n"
        "SYNTAX TestPortEntry\n"
        "MAX-ACCESS not-accessible\n" +
        I + "STATUS current\n" + I +
        "DESCRIPTION\n"
        "\"Ports\"\n"
        "INDEX { testPortIndex }\n"
        " ::= { testPortTable 1 }\n"
        "\n"
        "TestPortEntry ::= SEQUENCE {\n"
        "testPortIndex\n Integer32,\n"
        "testPortName\n OCTET STRING\n"
        "}\n"
        "\n"
        "testPortIndex OBJECT-TYPE\n"
        "SYNTAX Integer32\n"
        "MAX-ACCESS read-only\n"
        "STATUS current\n"
        "DESCRIPTION\n"
        "\"Index\"\n"
        " ::= { testPortEntry 1 }\n"
        "\n"
        "testPortName OBJECT-TYPE\n"
        "SYNTAX OCTET STRING (SIZE (0..32))\n"
        "MAX-ACCESS read-write\n"
        "STATUS deprecated\n"
        "DESCRIPTION\n"
        "\"Name\"\n"
        " ::= { testPortEntry 2 }\n"
        "\n"
        "testTrap NOTIFICATION-TYPE\n"
        "OBJECTS { testLevel,testPortName,missingObject}\n"
        "STATUS current\n"
        "DESCRIPTION\n"
        "\n\"Raised\"\n"
        " ::= { testObjects 3 }\n"
        "\n"
        "END\n";
    const size_t uAt = text.find("testObjects OBJECT IDENTIFIER");
    ASSERT_NE(std::string::npos, uAt);
    EXPECT_EQ(tree, text.substr(uAt));
}

TEST(SnmpEntryNameTest, EntryNamesOfTables)
{
    struct Case {
        const char *pszTable;
        const char *pszEntry;
        const char *pszType;
    };
    const Case astCases[] = {{"portTable", "portEntry", "PortEntry"},
                             {"porttable", "portEntry", "PortEntry"},
                             {"ports", "portsEntry", "PortsEntry"}};
    for (const Case &c : astCases) {
        std::vector<Row> rows = {{1, "m", 1, 0, 0, 0, 0, "r", 0, "/", "/", "2"},
                                 {2, c.pszTable, 1, 2, 0, 0, 0, "t", 3, "1,0,0", "/", "3"},
                                 {3, "col", 1, 3, 1, 0, 0, "c", 1, "1,0,0", "/", "0"}};
        DataFile f;
        f.rows = rows;
        CSnmpAgentMibInit::ClearTables();
        CSnmpAgentMibInit stInit;
        FILE *pFile = tmpfile();
        const std::string bytes = f.Bytes();
        ASSERT_EQ(0, stInit.CreateMibFromBytes(reinterpret_cast<const u8 *>(bytes.data()),
                                               static_cast<u32>(bytes.size()), pFile));
        long lLen = ftell(pFile);
        rewind(pFile);
        std::string text(static_cast<size_t>(lLen), '\0');
        ASSERT_EQ(static_cast<size_t>(lLen), fread(&text[0], 1, text.size(), pFile));
        fclose(pFile);
        EXPECT_NE(std::string::npos, text.find(std::string("\n") + c.pszEntry + " OBJECT-TYPE\nSYNTAX " + c.pszType))
            << c.pszTable;
        EXPECT_NE(std::string::npos, text.find(std::string(c.pszType) + " ::= SEQUENCE {")) << c.pszTable;
    }
}

/* The shipped development data file: it loads, and snmptranslate finds each scalar in its MIB text. */
TEST_F(SnmpMibTest, ShippedDataFileServesEachScalarUnderItsName)
{
    std::ifstream in(ZEV_SNMP_CFG_BIN, std::ios::binary);
    ASSERT_TRUE(in.good()) << ZEV_SNMP_CFG_BIN;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text;
    ASSERT_EQ(0, Walk(ss.str(), &text));
    EXPECT_GE(g_snmpScalarCount, 10);
    EXPECT_EQ(7, g_snmpTableCount);
    EXPECT_EQ(2, g_snmpTrapCount);
    ASSERT_GE(FindScalarByName("siteName"), 0);
    const SnmpScalarDesc &stSite = g_snmpScalarDescs[FindScalarByName("siteName")];
    EXPECT_EQ(5u, stSite.sourceKind);
    EXPECT_EQ(3u, stSite.syntax);
    EXPECT_EQ(1u, stSite.access);
    u16 u16Table = 0;
    u16 u16Column = 0;
    ASSERT_EQ(0, FindColumnByName("alarmName", &u16Table, &u16Column));
    EXPECT_EQ(10u, g_snmpTableDescs[u16Table].rowSource);
    EXPECT_EQ(0x8001, g_snmpTrapDescs[0].binding.au16Words[0]);

    if (access("/usr/bin/snmptranslate", X_OK) != 0) {
        GTEST_SKIP() << "snmptranslate (Debian package snmp) is not installed";
    }
    const std::string dir = m_strRoot + "/mibs";
    mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/IVRA-MIB.txt") << text;
    std::ofstream(dir + "/TOLVAR-MIB.txt")
        << "TOLVAR-MIB DEFINITIONS ::= BEGIN\n"
           "IMPORTS enterprises FROM SNMPv2-SMI;\n"
           "tolvar OBJECT IDENTIFIER ::= { enterprises " << ZEV_SNMP_ENTERPRISE << " }\n"
           "tolvarUtility OBJECT IDENTIFIER ::= { tolvar 6 }\n"
           "END\n";
    /* the standard modules as far as the MIB text uses them (Debian ships them in a non-free package) */
    std::ofstream(dir + "/SNMPv2-SMI.txt") << "SNMPv2-SMI DEFINITIONS ::= BEGIN\n"
                                               "org OBJECT IDENTIFIER ::= { iso 3 }\n"
                                               "dod OBJECT IDENTIFIER ::= { org 6 }\n"
                                               "internet OBJECT IDENTIFIER ::= { dod 1 }\n"
                                               "private OBJECT IDENTIFIER ::= { internet 4 }\n"
                                               "enterprises OBJECT IDENTIFIER ::= { private 1 }\n"
                                               "END\n";
    std::ofstream(dir + "/SNMPv2-TC.txt") << "SNMPv2-TC DEFINITIONS ::= BEGIN\nEND\n";
    std::ofstream(dir + "/SNMPv2-CONF.txt") << "SNMPv2-CONF DEFINITIONS ::= BEGIN\nEND\n";
    std::ofstream(dir + "/snmp.conf") << "\n";
    for (u32 s = 0; s < g_snmpScalarCount; ++s) {
        const SnmpScalarDesc &d = g_snmpScalarDescs[s];
        std::string want;
        for (u32 a = 0; a <= d.oidLen; ++a) {
            want += "." + std::to_string(d.oid[a]);
        }
        const std::string out = m_strRoot + "/translate.out";
        const pid_t pid = zevtest::SpawnChild(
            "/bin/sh",
            {"sh", "-c",
             "exec /usr/bin/snmptranslate -M " + dir + " -m IVRA-MIB -On IVRA-MIB::" + d.name +
                 " >" + out + " 2>&1"},
            {"SNMPCONFPATH=" + dir, "HOME=" + dir, "PATH=/usr/bin:/bin"});
        ASSERT_GT(pid, 0);
        int iStatus = zevtest::WaitChild(pid, 20000);
        const std::string result = zevtest::ReadBoardFile("/translate.out");
        EXPECT_EQ(0, iStatus) << d.name << ": " << result;
        EXPECT_NE(std::string::npos, result.find(want + "\n")) << d.name << " wanted " << want << ", got " << result;
    }
}

}  // namespace
