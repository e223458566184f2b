/*
 * The label commands of the equipment-test mode against the simulated
 * board's EEPROM images: the tester's requests go in as the port task
 * delivers them, the answers are read from the queue of a stand-in port
 * module (10). Heads and texts are written into the images by the test; the
 * writes of 0xFE are read back from the images.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_eeprom.h"
#include "et_elabel.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

/* the EEPROM driver's 20 ms waits run at board time */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

const char *const kMainImage = "/sys/class/i2c-adapter/i2c-0/0-0050/eeprom";   /* 0xCB00, 8 KiB */
const char *const kBackImage = "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom";   /* 0xCB02, 16 KiB */

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

/* A head {'a', 'A', BE length, 11 filler bytes, 8-bit sum of bytes 0..14 + iSumOff}. */
std::string Head(u16 u16Len, int iSumOff = 0, char cFirst = 'a')
{
    std::string h = Bytes({cFirst, 'A', u16Len >> 8, u16Len & 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xEE});
    unsigned u = 0;
    for (unsigned char c : h) {
        u += c;
    }
    h.push_back(static_cast<char>(u + static_cast<unsigned>(iSumOff)));
    return h;
}

/* A text of n bytes whose byte i tells its place: i * 7 + the area's seed. */
std::string Text(size_t n, int iSeed)
{
    std::string t;
    for (size_t i = 0; i < n; ++i) {
        t.push_back(static_cast<char>(i * 7 + static_cast<size_t>(iSeed)));
    }
    return t;
}

struct Area {
    u8 u8Code;
    const char *pszImage;
    size_t uHead;
    u16 u16Address;   /* of the text in the write map */
    u8 u8Flags;
    u16 u16Room;
};
const Area kAreas[] = {
    {0xFF, kMainImage, 0x0800, 0x0810, 0x01, 0x17FE - 0x0810 + 1},
    {0x50, kBackImage, 0x0000, 0x9010, 0x51, 0x07FF - 0x0010 + 1},
    {0x6F, kBackImage, 0x2000, 0x9810, 0x6F, 0x2FFF - 0x2010 + 1},
};

void Patch(const char *pszImage, size_t uAt, const std::string &bytes)
{
    std::string image = ReadBoardFile(pszImage);
    ASSERT_LE(uAt + bytes.size(), image.size());
    image.replace(uAt, bytes.size(), bytes);
    WriteBoardFile(pszImage, image);
}

class EtElabelTest : public zevtest::BoardTest {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, QTA_TaskCreate("PORTPEER", &s_u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_MSP1, s_u32Task, 0x1, 64));
    }
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4, 0));
    }
    void TearDown() override
    {
        (void)zevtest::DrainMessages(IVRA_MODULE_PORT_MSP1, 0);
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }

    /* Hands one request {key 0, type 0, address 3, BE length, device type, code, value word, data} over and
     * returns the one answer frame (its payload); "" when there is none. */
    std::string Request(u8 u8Code, const std::string &data, u8 u8Dev = 0xC9)
    {
        const std::string payload = Bytes({0, 0, 0, 3, 0, static_cast<int>(data.size() + 4), u8Dev, u8Code, 0, 0}) + data;
        MsgHead *pstReq = IVRA_MsgAlloc(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstReq);
        if (pstReq == nullptr) {
            return "";
        }
        payload.copy(reinterpret_cast<char *>(IVRA_MsgPayload(pstReq)), payload.size());
        if (u8Code == 0xFB) {
            m_elabel.ProcElabelCmd(pstReq);
        } else {
            m_elabel.WriteElabel(pstReq, u8Code);
        }
        IVRA_MsgFree(pstReq);
        std::vector<zevtest::Reply> out = zevtest::DrainMessages(IVRA_MODULE_PORT_MSP1, 0);
        EXPECT_LE(out.size(), 1u);
        if (out.empty()) {
            return "";
        }
        EXPECT_EQ(IVRA_MODULE_MS_PLUGIN, out[0].src);
        EXPECT_EQ(IVRA_MSG_PORT_SEND, out[0].type);
        const std::string &a = out[0].payload;
        if (a.size() >= 4) {
            EXPECT_EQ(a.size(), static_cast<size_t>((static_cast<u8>(a[2]) << 8) | static_cast<u8>(a[3])) + 4)
                << "payload = big-endian length + 4";
        }
        return a;
    }
    std::string ReadHead(u8 u8Area) { return Request(0xFB, Bytes({1, 0, u8Area})); }
    std::string ReadBlock(u16 u16Block, u8 u8Area) { return Request(0xFB, Bytes({2, u16Block >> 8, u16Block & 0xFF, u8Area, 0x5A})); }
    std::string Write(u16 u16Address, const std::string &bytes, int iLen = -1, u8 u8Mark = 0x22)
    {
        const int iL = (iLen >= 0) ? iLen : static_cast<int>(bytes.size());
        return Request(0xFE, Bytes({u8Mark, u16Address >> 8, u16Address & 0xFF, iL}) + bytes);
    }

    static u32 s_u32Task;
    CMsEquipElabel m_elabel;
};
u32 EtElabelTest::s_u32Task = 0;

/* {01, 00, BE length, device type, code, FF FF} */
std::string FrameHead(u16 u16AnswerLen, u8 u8Code, u8 u8Dev = 0xC9)
{
    const u16 u16L = static_cast<u16>(u16AnswerLen + 4);
    return Bytes({1, 0, u16L >> 8, u16L & 0xFF, u8Dev, u8Code, 0xFF, 0xFF});
}

TEST_F(EtElabelTest, TheTextIsReadInBlocksOf128WithAShortLastBlock)
{
    const struct {
        u16 u16Len;
        u16 u16Blocks;
        u16 u16Last;      /* the last block's index, its size, big-endian length and payload */
        u16 u16LastSize;
    } kCases[] = {{300, 3, 2, 44}, {256, 2, 1, 128}, {1, 1, 0, 1}, {129, 2, 1, 1}};
    for (const Area &area : kAreas) {
        for (const auto &c : kCases) {
            const std::string text = Text(c.u16Len, area.u8Code);
            Patch(area.pszImage, area.uHead, Head(c.u16Len) + text);
            EXPECT_EQ(FrameHead(7, 0xFB) + Bytes({0, 1, c.u16Blocks >> 8, c.u16Blocks & 0xFF, 0x80, area.u8Code, 0xFF}),
                      ReadHead(area.u8Code))
                << std::hex << +area.u8Code << " length " << std::dec << c.u16Len;
            for (u16 n = 0; n < c.u16Blocks; ++n) {
                const u16 u16Size = (n == c.u16Last) ? c.u16LastSize : 128;
                const std::string a = ReadBlock(n, area.u8Code);
                ASSERT_EQ(15u + u16Size, a.size()) << "block " << n << " of " << c.u16Len;
                EXPECT_EQ(FrameHead(static_cast<u16>(u16Size + 7), 0xFB) +
                              Bytes({0, 2, n >> 8, n & 0xFF, area.u8Code, 0x5A, u16Size & 0xFF}) +
                              text.substr(128u * n, u16Size),
                          a)
                    << std::hex << +area.u8Code << std::dec << " block " << n << " of " << c.u16Len;
            }
            const std::string refused = ReadBlock(c.u16Blocks, area.u8Code);
            ASSERT_EQ(143u, refused.size());
            EXPECT_EQ(1, refused[8]) << "block " << c.u16Blocks << " of " << c.u16Len << " is refused";
        }
    }
}

TEST_F(EtElabelTest, TheEdgeCaseLengths300And256)
{
    Patch(kMainImage, 0x0800, Head(300) + Text(300, 0));
    ReadHead(0xFF);
    const std::string a = ReadBlock(2, 0xFF);
    ASSERT_EQ(59u, a.size());
    EXPECT_EQ(0, a[2]);
    EXPECT_EQ(55, a[3]);
    EXPECT_EQ(44, a[14]);
    Patch(kMainImage, 0x0800, Head(256));
    ReadHead(0xFF);
    const std::string b = ReadBlock(1, 0xFF);
    ASSERT_EQ(143u, b.size());
    EXPECT_EQ(139, static_cast<u8>(b[3]));
    EXPECT_EQ(static_cast<char>(128), b[14]);
}

TEST_F(EtElabelTest, AHeadThatFailsItsCheckGivesNoBlocks)
{
    const struct {
        const char *pszCase;
        std::string head;
    } kCases[] = {
        {"sum off by one", Head(300, 1)},
        {"sum off by minus one", Head(300, -1)},
        {"first marker", Head(300, 0, 'b')},
        {"blank", std::string(16, '\xFF')},
    };
    for (const auto &c : kCases) {
        Patch(kBackImage, 0x2000, c.head + Text(300, 1));
        const size_t uLogs = zevtest::CountInLog("elabel header check err!");
        EXPECT_EQ(FrameHead(7, 0xFB) + Bytes({0, 1, 0, 0, 0x80, 0x6F, 0xFF}), ReadHead(0x6F)) << c.pszCase;
        EXPECT_TRUE(zevtest::Eventually([&] { return zevtest::CountInLog("elabel header check err!") == uLogs + 1; }))
            << c.pszCase;
        EXPECT_EQ(1, ReadBlock(0, 0x6F).at(8)) << c.pszCase;
        /* sub-command 3 reports length 0 for it, without a log */
        EXPECT_EQ(FrameHead(7, 0xFB) + Bytes({0, 3, 0x98, 0x10, 0x6F, 0, 0}), Request(0xFB, Bytes({3, 0x6F})))
            << c.pszCase;
    }
    EXPECT_EQ(4u, zevtest::CountInLog("elabel header check err!"));
}

TEST_F(EtElabelTest, ABlockBeforeAnyHeadReadIsRefused)
{
    Patch(kMainImage, 0x0800, Head(300) + Text(300, 0));
    const std::string a = ReadBlock(0, 0xFF);
    EXPECT_EQ(FrameHead(135, 0xFB) + Bytes({1}) + std::string(134, '\0'), a);
    EXPECT_EQ(0, m_elabel.HeadRead());
}

TEST_F(EtElabelTest, AHeadsLengthIsCappedToItsAreasRoom)
{
    for (const Area &area : kAreas) {
        for (u16 u16Claim : {static_cast<u16>(0xFFFF), static_cast<u16>(area.u16Room + 1)}) {
            Patch(area.pszImage, area.uHead, Head(u16Claim));
            const u16 u16Blocks = static_cast<u16>((area.u16Room + 127) / 128);
            EXPECT_EQ(FrameHead(7, 0xFB) + Bytes({0, 1, u16Blocks >> 8, u16Blocks & 0xFF, 0x80, area.u8Code, 0xFF}),
                      ReadHead(area.u8Code))
                << std::hex << +area.u8Code << " claims " << u16Claim;
            const u16 u16LastSize = static_cast<u16>(area.u16Room - 128 * (u16Blocks - 1));
            const std::string last = ReadBlock(static_cast<u16>(u16Blocks - 1), area.u8Code);
            ASSERT_EQ(15u + u16LastSize, last.size()) << std::hex << +area.u8Code;
            EXPECT_EQ(0, last[8]);
            EXPECT_EQ(1, ReadBlock(u16Blocks, area.u8Code).at(8));
            EXPECT_EQ(FrameHead(7, 0xFB) + Bytes({0, 3, area.u16Address >> 8, area.u16Address & 0xFF, area.u8Flags,
                                                  area.u16Room >> 8, area.u16Room & 0xFF}),
                      Request(0xFB, Bytes({3, area.u8Code})))
                << std::hex << +area.u8Code;
        }
    }
}

TEST_F(EtElabelTest, ABlockOfAnotherAreaNeverLeavesThatArea)
{
    /* the head of area 0xFF (4079 bytes) read, then blocks asked of area 0x50 (2032 bytes) */
    Patch(kMainImage, 0x0800, Head(4079));
    Patch(kBackImage, 0x0010, Text(2032, 3));
    ReadHead(0xFF);
    const std::string inside = ReadBlock(14, 0x50);
    ASSERT_EQ(143u, inside.size());
    EXPECT_EQ(0, inside[8]);
    EXPECT_EQ(Text(2032, 3).substr(1792, 128), inside.substr(15));
    EXPECT_EQ(1, ReadBlock(15, 0x50).at(8)) << "block 15 would end 16 bytes past the area, at 0x0810 of 0xCB02";
    EXPECT_EQ(1, ReadBlock(16, 0x50).at(8));
}

TEST_F(EtElabelTest, TheTextInfoOfEachArea)
{
    for (const Area &area : kAreas) {
        Patch(area.pszImage, area.uHead, Head(0x0123));
        EXPECT_EQ(FrameHead(7, 0xFB) + Bytes({0, 3, area.u16Address >> 8, area.u16Address & 0xFF, area.u8Flags, 0x01, 0x23}),
                  Request(0xFB, Bytes({3, area.u8Code})))
            << std::hex << +area.u8Code;
    }
    EXPECT_EQ(0, m_elabel.HeadRead()) << "sub-command 3 keeps no state";
}

TEST_F(EtElabelTest, UnknownAreasSubCommandsAndShortRequests)
{
    Patch(kMainImage, 0x0800, Head(300));
    const struct {
        const char *pszCase;
        std::string data;
        std::string answer;
    } kCases[] = {
        {"sub 1 area 0x51", Bytes({1, 0, 0x51}), FrameHead(7, 0xFB) + Bytes({1, 0, 0, 0, 0, 0, 0})},
        {"sub 3 area 0x00", Bytes({3, 0x00}), FrameHead(7, 0xFB) + Bytes({1, 0, 0, 0, 0, 0, 0})},
        {"sub 1 without area", Bytes({1, 0}), FrameHead(7, 0xFB) + Bytes({1, 0, 0, 0, 0, 0, 0})},
        {"sub 3 without area", Bytes({3}), FrameHead(7, 0xFB) + Bytes({1, 0, 0, 0, 0, 0, 0})},
        {"sub 4", Bytes({4, 0, 0xFF}), Bytes({1, 0, 0, 4, 0xC9, 0xFB, 0xFF, 0xFF})},
        {"no sub-command", "", Bytes({1, 0, 0, 4, 0xC9, 0xFB, 0xFF, 0xFF})},
    };
    for (const auto &c : kCases) {
        EXPECT_EQ(c.answer, Request(0xFB, c.data)) << c.pszCase;
    }
    EXPECT_EQ(0, m_elabel.HeadRead());
    ReadHead(0xFF);
    EXPECT_EQ(1, ReadBlock(0, 0x51).at(8)) << "a block of an unknown area";
    EXPECT_EQ(1, Request(0xFB, Bytes({2, 0, 0, 0xFF})).at(8)) << "a block request without its fifth byte";
}

TEST_F(EtElabelTest, WritesGoThroughTheAddressMap)
{
    const struct {
        u16 u16Address;
        u8 u8Len;
        const char *pszImage;   /* null: refused */
        size_t uOffset;
    } kCases[] = {
        {0x97F0, 32, nullptr, 0},        /* would cross 0x9800 */
        {0x17F0, 15, kMainImage, 0x17F0},
        {0x17F0, 16, nullptr, 0},        /* 0x17FF is not writable */
        {0x9810, 16, kBackImage, 0x2010},
        {0x9000, 1, kBackImage, 0x0000},
        {0x97FF, 1, kBackImage, 0x07FF},
        {0x9800, 16, kBackImage, 0x2000},
        {0xA7FF, 1, kBackImage, 0x2FFF},
        {0xA7FF, 2, nullptr, 0},
        {0x0800, 16, kMainImage, 0x0800},
        {0x07FF, 1, nullptr, 0},
        {0xFFFF, 255, nullptr, 0},       /* no wrap-around past 0xFFFF */
        {0x0000, 16, nullptr, 0},
    };
    for (const auto &c : kCases) {
        const std::string main = ReadBoardFile(kMainImage);
        const std::string back = ReadBoardFile(kBackImage);
        const std::string data = Text(c.u8Len, c.u8Len);
        const std::string a = Write(c.u16Address, data);
        std::string wantMain = main;
        std::string wantBack = back;
        if (c.pszImage != nullptr) {
            EXPECT_EQ(FrameHead(5, 0xFE) + Bytes({0, 0x22, c.u16Address >> 8, c.u16Address & 0xFF, c.u8Len}), a)
                << std::hex << c.u16Address;
            (c.pszImage == kMainImage ? wantMain : wantBack).replace(c.uOffset, data.size(), data);
        } else {
            EXPECT_EQ(FrameHead(5, 0xFE) + Bytes({1, 0, 0, 0, 0}), a) << std::hex << c.u16Address << " refused";
        }
        EXPECT_TRUE(wantMain == ReadBoardFile(kMainImage)) << std::hex << c.u16Address;
        EXPECT_TRUE(wantBack == ReadBoardFile(kBackImage)) << std::hex << c.u16Address;
    }
}

TEST_F(EtElabelTest, AWriteWithoutItsMarkOrItsBytesChangesNothing)
{
    const std::string main = ReadBoardFile(kMainImage);
    const struct {
        const char *pszCase;
        std::string data;
    } kCases[] = {
        {"marker 0x21", Bytes({0x21, 0x08, 0x10, 2, 0xAA, 0xBB})},
        {"fewer bytes than the length", Bytes({0x22, 0x08, 0x10, 16, 0xAA, 0xBB})},
        {"no length", Bytes({0x22, 0x08, 0x10})},
        {"length 0", Bytes({0x22, 0x08, 0x10, 0})},
    };
    for (const auto &c : kCases) {
        EXPECT_EQ(FrameHead(5, 0xFE) + Bytes({1, 0, 0, 0, 0}), Request(0xFE, c.data)) << c.pszCase;
    }
    EXPECT_TRUE(main == ReadBoardFile(kMainImage));
}

TEST_F(EtElabelTest, DeviceType0xE1IsAnsweredAs0xE1)
{
    Patch(kMainImage, 0x0800, Head(10));
    EXPECT_EQ(FrameHead(7, 0xFB, 0xE1) + Bytes({0, 1, 0, 1, 0x80, 0xFF, 0xFF}), Request(0xFB, Bytes({1, 0, 0xFF}), 0xE1));
    EXPECT_EQ(FrameHead(5, 0xFE, 0xE1) + Bytes({0, 0x22, 0x08, 0x20, 1}),
              Request(0xFE, Bytes({0x22, 0x08, 0x20, 1, 0x33}), 0xE1));
}

TEST_F(EtElabelTest, AHeadWrittenByTheTesterCountsFromTheNextHeadRead)
{
    Patch(kBackImage, 0x0000, Head(100));
    ReadHead(0x50);
    ASSERT_EQ(1u, m_elabel.BlockCount());
    EXPECT_EQ(0, Write(0x9000, Head(700)).at(8));
    EXPECT_EQ(1u, m_elabel.BlockCount()) << "until the next sub-command 1";
    EXPECT_EQ(1, ReadBlock(1, 0x50).at(8));
    EXPECT_EQ(FrameHead(7, 0xFB) + Bytes({0, 1, 0, 6, 0x80, 0x50, 0xFF}), ReadHead(0x50));
    EXPECT_EQ(0, ReadBlock(5, 0x50).at(8));
}

}  // namespace
