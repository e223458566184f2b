/* The logic request readers and the export copy. */
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>

#include "board_fixture.h"
#include "bytes.h"
#include "ivra_log.h"
#include "ivra_plc.h"
#include "plc_cfg.h"
#include "plc_requests.h"
#include "plc_test_support.h"

namespace {

using plctest::PathPayload;
using zevtest::Bytes;

// Builds request payloads byte by byte and checks how the logic plug-in's readers take them: 0 for
// an accepted request, 1 for a refused one. Hex and Edit make the edit bodies that PlcParseEdit
// turns into a command, which one test passes on to PlcPackRecord for the 36-byte stored form. The
// path and export tests need files, so they run on the board fixture. There the plug-in's
// functions take board paths as they are, while direct C library calls need them mapped by
// HostPath first.
Bytes Hex(const char *psz)
{
    Bytes b;
    // Testing p[1] too keeps the two-character read inside the string; a lone last character is
    // dropped. Spaces may stand only between byte pairs.
    for (const char *p = psz; p[0] != 0 && p[1] != 0;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        b.push_back(static_cast<u8>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return b;
}

/* {u16 id; body} with the body's fields in payload order. */
Bytes Edit(u16 u16Id, u16 u16T1, u32 u32P1, u16 u16S1, u16 u16T2, u32 u32P2, u16 u16S2, u16 u16Logic, u16 u16OutType,
           u32 u32Out)
{
    Bytes b;
    zevtest::PutU16(b, u16Id);
    zevtest::PutU16(b, u16T1);
    zevtest::PutU32(b, u32P1);
    zevtest::PutU16(b, u16S1);
    zevtest::PutU16(b, u16T2);
    zevtest::PutU32(b, u32P2);
    zevtest::PutU16(b, u16S2);
    zevtest::PutU16(b, u16Logic);
    // These two zeros fill a u16 and a u32 that no caller varies; with them the body is exactly 32
    // bytes.
    zevtest::PutU16(b, 0);
    zevtest::PutU32(b, 0);
    zevtest::PutU16(b, u16OutType);
    zevtest::PutU32(b, u32Out);
    return b;
}

TEST(PlcRequests, AddBodyBecomesTheStoredRecord)
{
    const Bytes payload = Hex("0000 000001800000801104001E000000000003000000020000000000 02BF0000");
    ASSERT_EQ(32u, payload.size());
    PlcCmd stCmd{};
    PlcName stName;
    u16 u16Id = 0xFFFF;
    ASSERT_EQ(0u, PlcParseEdit(payload.data(), 32, &u16Id, &stCmd, &stName));
    EXPECT_EQ(0u, u16Id);
    EXPECT_FALSE(stName.bPresent);
    u8 au8Record[36];
    PlcPackRecord(&stCmd, au8Record);
    // The record reorders the payload: each input's u16 S field moves ahead of its u32 P field,
    // and the output index 0xBF02 comes before the output type and the logic code 3. The last u32
    // is the byte sum of the 32 bytes before it, cut to 8 bits: 0x1FA gives 0xFA.
    const Bytes want = Hex("00008011018000000400 00001E00000002BF0000 0000030000000000 02000000FA000000");
    EXPECT_EQ(want, Bytes(au8Record, au8Record + 36));
}

TEST(PlcRequests, CustomAlarmNameIsBounded)
{
    struct Case {
        const char *pszName;
        std::string tail;
        std::string want;
    };
    // The explicit length 9 carries the zero and the junk behind it into the payload. A
    // 32-character name fills its limit, so the check below goes by u32Len and not by a
    // terminator.
    const Case cases[] = {
        {"terminated", std::string("Door\0junk", 9), "Door"},
        {"payload ends first", "Do", "Do"},
        {"forty characters keep 32", std::string(40, 'x'), std::string(32, 'x')},
        {"none", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Bytes b = Edit(0, 4, 1, 0, 4, 1, 0, 0, 2, 19);
        b.insert(b.end(), c.tail.begin(), c.tail.end());
        Bytes exact(b);  /* exact size: a read past it is caught by the sanitizer */
        PlcCmd stCmd{};
        PlcName stName;
        u16 u16Id = 0;
        ASSERT_EQ(0u, PlcParseEdit(exact.data(), static_cast<u32>(exact.size()), &u16Id, &stCmd, &stName));
        // Output type 2 alone makes the name present, even with no bytes after the body; the type
        // 0 body of the test above reports none.
        EXPECT_TRUE(stName.bPresent);
        EXPECT_EQ(c.want, std::string(reinterpret_cast<const char *>(stName.au8Text), stName.u32Len));
    }
}

TEST(PlcRequests, RefusedBodiesLeaveTheCommandUnchanged)
{
    struct Case {
        const char *pszName;
        Bytes payload;
    };
    Bytes shortBody = Edit(0, 4, 1, 0, 4, 1, 0, 0, 1, 3);
    shortBody.pop_back();
    // The index and logic cases sit one past the last accepted value: register 60 after 59, alarm
    // 20 after 19, logic 6 after 5. The short body has 31 of its 32 bytes.
    const Case cases[] = {
        {"input 1 type 7", Edit(0, 7, 1, 0, 4, 1, 0, 0, 1, 3)},
        {"input 2 type 254", Edit(0, 4, 1, 0, 254, 1, 0, 0, 1, 3)},
        {"register input 60", Edit(0, 6, 60, 0, 4, 1, 0, 0, 1, 3)},
        {"logic 6", Edit(0, 4, 1, 0, 4, 1, 0, 6, 1, 3)},
        {"output type 3", Edit(0, 4, 1, 0, 4, 1, 0, 0, 3, 3)},
        {"register output 60", Edit(0, 4, 1, 0, 4, 1, 0, 0, 1, 60)},
        {"custom alarm 20", Edit(0, 4, 1, 0, 4, 1, 0, 0, 2, 20)},
        {"short payload", shortBody},
        {"id only", Bytes{1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        PlcCmd stCmd{};
        // These start values, like the 77 below, differ from what the payloads carry in the same
        // fields, so a reader that stores a field before refusing the request is caught.
        stCmd.u16Id = 5;
        stCmd.u16LogicType = 4;
        stCmd.u32OutIndex = 0xBF03;
        u16 u16Id = 77;
        PlcName stName;
        Bytes exact(c.payload);
        EXPECT_EQ(1u, PlcParseEdit(exact.data(), static_cast<u32>(exact.size()), &u16Id, &stCmd, &stName));
        EXPECT_EQ(77u, u16Id);
        EXPECT_EQ(5u, stCmd.u16Id);
        EXPECT_EQ(4u, stCmd.u16LogicType);
        EXPECT_EQ(0xBF03u, stCmd.u32OutIndex);
    }
    /* the codes at the edges pass: NOT's no-input 255, register 59, alarm 19, DELAY */
    PlcCmd stCmd{};
    PlcName stName;
    u16 u16Id = 0;
    Bytes ok = Edit(3, 255, 0, 0, 6, 59, 0, 5, 2, 19);
    EXPECT_EQ(0u, PlcParseEdit(ok.data(), static_cast<u32>(ok.size()), &u16Id, &stCmd, &stName));
    EXPECT_EQ(3u, u16Id);
}

class PlcPathTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no path test runs without
        // the log.
        ASSERT_EQ(0u, IVRA_PrintInit(0x300000));
    }
};

TEST_F(PlcPathTest, PathsAreConfined)
{
    zevtest::WriteBoardFile("/tmp/keep.ivra", "x");
    // As text, /tmp/out/plc_cfg.ivra lies under /tmp, but the link leads into the configuration
    // folder; only resolving the path shows that. symlink() makes no parent folders, so /tmp must
    // exist by now.
    ASSERT_EQ(0, symlink(zevtest::HostPath("/home/sys_cfg").c_str(), zevtest::HostPath("/tmp/out").c_str()));
    struct Case {
        const char *pszName;
        Bytes payload;
        const char *pszWant;  /* null: refused */
    };
    // One zero counted at the end of the path is accepted (11 characters, length 12), but a zero
    // with text after it is refused. The delta of 1 announces 12 bytes where 11 follow, and the
    // last case ends inside the two-byte length.
    const Case cases[] = {
        {"usb file", PathPayload("/mnt/usb/plc.ivra"), "/mnt/usb/plc.ivra"},
        {"trailing zero", PathPayload(std::string("/tmp/a.ivra\0", 12)), "/tmp/a.ivra"},
        {"a name starting with dots", PathPayload("/mnt/usb/..o/x"), "/mnt/usb/..o/x"},
        {"dot dot", PathPayload("/tmp/../home/sys_cfg/plc_cfg.ivra"), nullptr},
        {"configuration folder", PathPayload("/home/sys_cfg/x"), nullptr},
        {"symlink out", PathPayload("/tmp/out/plc_cfg.ivra"), nullptr},
        {"length past payload", PathPayload("/tmp/a.ivra", 1), nullptr},
        {"zero inside", PathPayload(std::string("/tmp/a\0b.ivra", 13)), nullptr},
        {"over-long", PathPayload("/tmp/" + std::string(300, 'a')), nullptr},
        {"empty", PathPayload(""), nullptr},
        {"no length", Bytes{0, 5}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        char szOut[PLC_PATH_BUF] = "unchanged";
        const u16 u16Ret = PlcParsePath(c.payload.data(), static_cast<u32>(c.payload.size()), szOut, sizeof(szOut));
        if (c.pszWant == nullptr) {
            EXPECT_EQ(1u, u16Ret);
        } else {
            ASSERT_EQ(0u, u16Ret);
            EXPECT_STREQ(c.pszWant, szOut);
        }
    }
}

TEST_F(PlcPathTest, ExportCopiesThroughATemporaryName)
{
    // 20 rows of 32 bytes match the alarm numbers 0 to 19 and the 32-character name limit.
    u8 aau8Names[20][32] = {};
    CPlcCfg cfg;
    ASSERT_EQ(0u, cfg.Init(&aau8Names[0][0], 20, 32, nullptr));
    ASSERT_EQ(0u, cfg.WriteFuncEnable(1));
    // The target already exists with other content, so the comparison below holds only if the
    // export replaces it.
    zevtest::WriteBoardFile("/tmp/plc.ivra", "old content");
    ASSERT_EQ(0u, PlcExportFile(IVRA_PLC_CFG_PATH, "/tmp/plc.ivra"));
    EXPECT_EQ(zevtest::ReadBoardFile(IVRA_PLC_CFG_PATH), zevtest::ReadBoardFile("/tmp/plc.ivra"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/plc.ivra.tmp~"));
    /* the exported file imports into staging and back */
    PlcLoaded loaded;
    ASSERT_EQ(0u, cfg.LoadFile("/tmp/plc.ivra", &loaded));
    EXPECT_EQ(1u, loaded.u16FuncEnable);
    /* no configuration file: nothing is written */
    ASSERT_EQ(0, remove(zevtest::HostPath(IVRA_PLC_CFG_PATH).c_str()));
    EXPECT_EQ(1u, PlcExportFile(IVRA_PLC_CFG_PATH, "/tmp/plc2.ivra"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/plc2.ivra"));
}

}  // namespace
