/*
 * Module 5's binary-protocol package source as the binary plug-in's
 * software download uses it: the descriptor's sub-packets listed from
 * "config.txt", the update task's start and its states, the stop byte, and
 * the requests it refuses or leaves unanswered. Nothing of the package is
 * moved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "equip_test_fixture.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "messages.h"

namespace {

constexpr u16 kPeer = IVRA_MODULE_BIN;
const char kConfig[] =
    "<BigPacket>\nType=224\nBigName=pkg.tar.gz\nBigVersion=V1\nPatch=0\nSubCount=2\n"
    "<SubPacket>\nSubPacket=1\nEquipTypeID=32769\nFileType=180\nFileName=app.bin\nFileLen=5\nFileCrc=1\n"
    "SubVersion=V100R001\nSubPacket=2\nEquipTypeID=8\nFileType=176\nFileName=rect.bin\nFileLen=4\nFileCrc=1\n"
    "SubVersion=R2\n";

std::string Le16(u16 v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Hex(const std::string &s)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}
std::string Path(const std::string &path) { return std::string(1, static_cast<char>(path.size())) + path + '\0'; }
/* A start of task id with the maintenance request: operation, source, type, id, count. */
std::string StartReq(u16 u16Task, u8 u8Count) { return Le16(u16Task) + std::string("\x00\x00", 2) + Le16(0xFFFF) + Le16(0xFFFF) + static_cast<char>(u8Count); }

class BinUpdateTest : public eqmtest::EquipManagerTest {
protected:
    void SetUp() override
    {
        EquipManagerTest::SetUp();
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &m_u32Peer, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPeer, m_u32Peer, 0x1, 64));
        m_pMaintain = SysMaintain_GetManager();
        ASSERT_NE(nullptr, m_pMaintain);
        m_pMaintain->ResetForTest();
        ASSERT_EQ(0u, BinUpdate_Register());
        ASSERT_EQ(0, BRD_MkdirAll("/tmp", 0755));
        /* whatever an earlier test left: no task */
        ASSERT_EQ("none", Ask(IVRA_MSG_UPD_BIN_STOP, Le16(0) + "\x01"));
    }
    void TearDown() override
    {
        m_pMaintain->ResetForTest();
        (void)zevtest::DrainMessages(kPeer, 0);
        EquipManagerTest::TearDown();
    }
    /* The one answer to a request as hex, "none" or "several". */
    std::string Ask(u16 u16Type, const std::string &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(kPeer, u16Type, ++m_u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return "none";
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        (void)m_pMaintain->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        const std::vector<zevtest::Reply> replies = zevtest::DrainMessages(kPeer, 0);
        if (replies.size() != 1) {
            return replies.empty() ? "none" : "several";
        }
        EXPECT_EQ(u16Type, replies[0].type);
        EXPECT_EQ(m_u16Seq, replies[0].seq);
        return Hex(replies[0].payload);
    }

    CSysMaintainManager *m_pMaintain = nullptr;
    u32 m_u32Peer = 0;
    u16 m_u16Seq = 0;
};

TEST_F(BinUpdateTest, TheDescriptorsSubPacketsAreListedAndNothingIsMoved)
{
    zevtest::WriteBoardFile("/tmp/config.txt", kConfig);
    EXPECT_EQ(Hex(Le16(0) + "\x02" + Le16(32769) + "\xB4\x07" + "app.bin" + Le16(8) + "\xB0\x08" + "rect.bin"),
              Ask(IVRA_MSG_UPD_BIN_PATH, Path("/tmp/config.txt")));
    EXPECT_EQ(kConfig, zevtest::ReadBoardFile("/tmp/config.txt"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/update"));
    EXPECT_EQ(1, m_pMaintain->Package().GetNotLoaded()) << "the manager's own package is not touched";
}

TEST_F(BinUpdateTest, DescriptorsThatCannotBeReadAreRefused)
{
    const std::string kRefused = Hex(Le16(1) + std::string(1, '\0'));
    struct Case {
        const char *pszName;
        std::string content;   /* of /tmp/config.txt; empty: none */
        std::string payload;
    } kCases[] = {
        {"no descriptor", "", Path("/tmp/config.txt")},
        {"another file named", kConfig, Path("/tmp/update.sh")},
        {"a path shorter than the name", kConfig, Path("g.txt")},
        {"a file name that leaves the folder",
         std::string(kConfig).replace(std::string(kConfig).find("app.bin"), 7, "../x"), Path("/tmp/config.txt")},
        {"more sub-packets than described", std::string(kConfig).replace(std::string(kConfig).find("SubCount=2"), 10, "SubCount=3"),
         Path("/tmp/config.txt")},
        {"a path past the request", kConfig, std::string("\x20/tmp/config.txt")},
        {"nothing", kConfig, ""},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        (void)BRD_Unlink("/tmp/config.txt");
        if (!c.content.empty()) {
            zevtest::WriteBoardFile("/tmp/config.txt", c.content);
        }
        EXPECT_EQ(kRefused, Ask(IVRA_MSG_UPD_BIN_PATH, c.payload));
    }
}

TEST_F(BinUpdateTest, ATaskRunsForTwoPollsThenEnds)
{
    EXPECT_EQ(Hex(Le16(5) + std::string("\x02\x03\x00", 3)), Ask(IVRA_MSG_UPD_BIN_STATE, Le16(5) + "\x02")) << "no task";
    const std::string started = Ask(IVRA_MSG_UPD_BIN_START, StartReq(0, 255));
    ASSERT_EQ(8u, started.size());
    ASSERT_EQ("0000", started.substr(0, 4));
    const u16 u16Task = static_cast<u16>(std::stoul(started.substr(6, 2) + started.substr(4, 2), nullptr, 16));
    EXPECT_NE(0, u16Task);
    /* running: a second start and a descriptor are refused */
    EXPECT_EQ(Hex(Le16(1) + Le16(0x44)), Ask(IVRA_MSG_UPD_BIN_START, StartReq(0x44, 255)));
    zevtest::WriteBoardFile("/tmp/config.txt", kConfig);
    EXPECT_EQ(Hex(Le16(1) + std::string(1, '\0')), Ask(IVRA_MSG_UPD_BIN_PATH, Path("/tmp/config.txt")));
    const std::string state = Le16(u16Task) + "\x02";
    EXPECT_EQ(Hex(Le16(u16Task) + std::string("\x02\x01\x00", 3)), Ask(IVRA_MSG_UPD_BIN_STATE, state));
    EXPECT_EQ(Hex(Le16(u16Task) + std::string("\x02\x01\x21", 3)), Ask(IVRA_MSG_UPD_BIN_STATE, state));
    EXPECT_EQ(Hex(Le16(u16Task) + std::string("\x02\x00\x64", 3)), Ask(IVRA_MSG_UPD_BIN_STATE, state));
    EXPECT_EQ(Hex(Le16(u16Task) + std::string("\x09\x00\x64", 3)), Ask(IVRA_MSG_UPD_BIN_STATE, Le16(u16Task) + "\x09"))
        << "ended, the byte echoed";
    /* the stop byte: no answer, and the task reads ended without success */
    EXPECT_EQ("none", Ask(IVRA_MSG_UPD_BIN_STOP, Le16(u16Task) + "\x01"));
    EXPECT_EQ(Hex(Le16(u16Task) + std::string("\x02\x03\x00", 3)), Ask(IVRA_MSG_UPD_BIN_STATE, state));
    /* a new start clears it */
    const std::string again = Ask(IVRA_MSG_UPD_BIN_START, StartReq(u16Task, 255));
    ASSERT_EQ("0000", again.substr(0, 4));
    EXPECT_NE(started.substr(4), again.substr(4)) << "a new task id";
}

TEST_F(BinUpdateTest, StartsWithoutTargetsOrCutShortAreRefusedAndSomeRequestsNotAnswered)
{
    EXPECT_EQ(Hex(Le16(1) + Le16(0x12)), Ask(IVRA_MSG_UPD_BIN_START, StartReq(0x12, 0)));
    EXPECT_EQ(Hex(Le16(1) + Le16(0x12)), Ask(IVRA_MSG_UPD_BIN_START, StartReq(0x12, 255).substr(0, 8)));
    EXPECT_EQ("none", Ask(IVRA_MSG_UPD_BIN_STATE, Le16(0x12)));
    EXPECT_EQ("none", Ask(IVRA_MSG_UPD_BIN_DOWNLOAD, std::string("\x02\x00\x04/tmp", 7)));
    EXPECT_EQ("none", Ask(IVRA_MSG_UPD_701, ""));
}

}  // namespace
