/*
 * The binary-protocol source through module 5, the test playing module 28:
 * a package signed by the build's key downloaded into the board's /tmp as
 * the software manager leaves it, its list, the start of its update task,
 * the states the NMS reads, the reboot flag, and what it refuses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "bin_update.h"
#include "monitor_maintain.h"
#include "north_source_support.h"

namespace {

using northtest::Config;
using northtest::Files;
using northtest::Hex;
using northtest::Le16;
using northtest::SubFile;
using northtest::Text;

constexpr u16 kPeer = IVRA_MODULE_BIN;
const std::string kPath = "/tmp/config.txt";   /* the software manager's: the folder is "/tmp" */
const std::vector<SubFile> kThree = {
    {32769, 180, "app.bin", 6, "V200"}, {32769, 160, "bsp.img", 5, "B200"}, {8, 176, "rect.bin", 4, "R2"}};
const std::string kList = "03" + Hex(Le16(32769)) + "b407" + Hex("app.bin") + Hex(Le16(32769)) + "a007" +
                          Hex("bsp.img") + Hex(Le16(8)) + "b008" + Hex("rect.bin");

/* 0x716 {task id; operation; source; type; id; count} and the entries. */
std::string Start(u16 u16Task, u8 u8Count, const std::string &entries = "")
{
    return Le16(u16Task) + std::string("\x00\x00", 2) + Le16(0xFFFF) + Le16(0xFFFF) + static_cast<char>(u8Count) +
           entries;
}

class BinUpdateTest : public northtest::NorthSourceTest {
protected:
    BinUpdateTest() : NorthSourceTest(kPeer) {}
    void SetUp() override
    {
        NorthSourceTest::SetUp();
        ASSERT_EQ(0u, BinUpdate_Register());
        ASSERT_EQ(0, m_pMaintain->AddMaintainEquip(MAINTAIN_UNIT_ID));
        m_pUnit = dynamic_cast<CMonitorMaintain *>(m_pMaintain->FindMaintainEquip(MAINTAIN_UNIT_ID));
        ASSERT_NE(nullptr, m_pUnit);
    }
    /* The three-file package downloaded into /tmp (the scripts with it). */
    void Download(bool bSign = true)
    {
        std::vector<pkgtest::PackageFile> files = Files(Config("BV", kThree), kThree);
        files.push_back({"bsp_update.sh", "#!/bin/sh\necho OK\n"});
        SignedFolder(files, "/tmp", bSign);
    }
    std::string List(const std::string &path = kPath) { return Ask(IVRA_MSG_UPD_BIN_PATH, Text(path)); }
    CMonitorMaintain *m_pUnit = nullptr;
};

const std::string kRefused = "010000";

TEST_F(BinUpdateTest, ASignedPackageIsListedStartedAndFollowed)
{
    Download();
    /* the list: 12 bytes of heads and the three names, count 3 */
    const std::string list = List();
    EXPECT_EQ("0000" + kList, list);
    EXPECT_EQ(2u * (3 + 12 + 7 + 7 + 8), list.size());
    EXPECT_STREQ("/tmp", m_pMaintain->Package().GetDirectory());
    EXPECT_EQ(SYS_UPDATE_NO_TASK, UpdateState());
    EXPECT_EQ(Hex(Le16(7) + std::string("\x02\x03\x00", 3)), Ask(IVRA_MSG_UPD_BIN_STATE, Le16(7) + "\x02")) << "no task: 3, 0 %";
    /* a start of every file: the reboot flag cleared first, the new task's id answered */
    m_pUnit->SetRebootAfterUpdate(1);
    const std::string started = Ask(IVRA_MSG_UPD_BIN_START, Start(9, 255));
    ASSERT_EQ(8u, started.size());
    EXPECT_EQ("0000", started.substr(0, 4));
    EXPECT_NE(Hex(Le16(9)), started.substr(4)) << "the manager's own task id";
    EXPECT_EQ(0, m_pUnit->GetRebootAfterUpdate());
    EXPECT_NE(SYS_UPDATE_NO_TASK, UpdateState());
    /* the stop's flag allows the restart; it has no answer */
    EXPECT_EQ("none", Ask(IVRA_MSG_UPD_BIN_STOP, Le16(9) + "\x01"));
    EXPECT_EQ(1, m_pUnit->GetRebootAfterUpdate());
    EXPECT_EQ("none", Ask(IVRA_MSG_UPD_BIN_STOP, Le16(9)));
    EXPECT_EQ(1, m_pUnit->GetRebootAfterUpdate()) << "a stop cut short changes nothing";
}

TEST_F(BinUpdateTest, TheStatesTheNmsReads)
{
    const struct {
        u8 u8Object;    /* the unit's object, in a task */
        i32 i32Manager;
        u8 u8Nms;
    } cases[] = {
        {MAINTAIN_STATE_RUNNING, SYS_UPDATE_RUNNING, 1},
        {MAINTAIN_STATE_FAILED, SYS_UPDATE_FAILED, 2},
        {MAINTAIN_STATE_IDLE, SYS_UPDATE_IDLE, 3},
        {MAINTAIN_STATE_DONE, SYS_UPDATE_UNIT_DONE, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.u8Object);
        UnitObjectIn(c.u8Object);
        ASSERT_EQ(c.i32Manager, UpdateState());
        const std::string answer = Ask(IVRA_MSG_UPD_BIN_STATE, Le16(0x1234) + "\x05");
        ASSERT_EQ(10u, answer.size());
        EXPECT_EQ(Hex(Le16(0x1234) + "\x05" + static_cast<char>(c.u8Nms)), answer.substr(0, 8))
            << "any task id: the overall state";
        m_pUnit->SetState(MAINTAIN_STATE_IDLE);
    }
    EXPECT_EQ("none", Ask(IVRA_MSG_UPD_BIN_STATE, Le16(1))) << "cut short";
}

TEST_F(BinUpdateTest, WhileBusyTheDescriptionIsNotRead)
{
    Download();
    for (u8 u8Object : {MAINTAIN_STATE_DONE, MAINTAIN_STATE_RUNNING}) {
        SCOPED_TRACE(u8Object);
        UnitObjectIn(u8Object);
        EXPECT_EQ(kRefused, List());
        EXPECT_EQ(1, m_pMaintain->Package().GetNotLoaded());
        EXPECT_STREQ("", m_pMaintain->Package().GetDirectory()) << "config.txt not read";
    }
}

TEST_F(BinUpdateTest, APackageThatDoesNotHoldUpIsNotListedOrStarted)
{
    Download();
    for (const std::string &dir : {std::string("/mnt/pkg"), "/tmp/" + std::string(30, 'f')}) {
        ASSERT_EQ(0, BRD_MkdirAll(dir.c_str(), 0755));
    }
    ASSERT_EQ(0, symlink(zevtest::HostPath("/tmp").c_str(), zevtest::HostPath("/tmp/link").c_str()));
    const struct {
        const char *pszWhy;
        std::string payload;
    } listCases[] = {
        {"a folder beneath /mnt", Text("/mnt/pkg/ivra.tar.gz")},
        {"a link on the way", Text("/tmp/link/ivra.tar.gz")},
        {"'..' on the way", Text("/tmp/../tmp/ivra.tar.gz")},
        {"no folder left", Text("ivra.tar.gz")},
        {"a folder the description cannot name", Text("/tmp/" + std::string(30, 'f') + "/ivra.tar.gz")},
        {"a path past the request", std::string("\x20/tmp/config.txt")},
        {"nothing", ""},
    };
    for (const auto &c : listCases) {
        SCOPED_TRACE(c.pszWhy);
        EXPECT_EQ(kRefused, Ask(IVRA_MSG_UPD_BIN_PATH, c.payload));
        EXPECT_EQ(1, m_pMaintain->Package().GetNotLoaded());
    }
    ASSERT_EQ("0000" + kList, List());
    /* a file changed after signing: listed (only the description is signed), never started */
    zevtest::WriteBoardFile("/tmp/rect.bin", "RECT");
    EXPECT_EQ(Hex(Le16(1) + Le16(9)), Ask(IVRA_MSG_UPD_BIN_START, Start(9, 255)));
    EXPECT_EQ(SYS_UPDATE_NO_TASK, UpdateState());
    /* a script the signed description does not list */
    SignedFolder(Files(Config("BV", kThree), kThree), "/tmp");
    zevtest::WriteBoardFile("/tmp/bsp_update.sh", "#!/bin/sh\necho OK\n");
    EXPECT_EQ("0000" + kList, List());
    EXPECT_EQ(Hex(Le16(1) + Le16(9)), Ask(IVRA_MSG_UPD_BIN_START, Start(9, 255)));
    EXPECT_EQ(SYS_UPDATE_NO_TASK, UpdateState());
    /* unsigned: not even listed */
    Download(false);
    EXPECT_EQ(kRefused, List());
}

TEST_F(BinUpdateTest, StartsThatAreCutShortChangeNothing)
{
    Download();
    ASSERT_EQ("0000" + kList, List());
    m_pUnit->SetRebootAfterUpdate(1);
    const struct {
        const char *pszWhy;
        std::string payload;
        std::string answer;
    } cases[] = {
        {"5 bytes", Start(9, 255).substr(0, 5), Hex(Le16(1) + Le16(9))},
        {"1 byte", "\x09", Hex(Le16(1) + Le16(0))},
        {"an entry past the end", Start(9, 1, "\xB0\x05" "R2"), Hex(Le16(1) + Le16(9))},
        {"the second entry missing", Start(9, 2, "\xB0\x02" "R2"), Hex(Le16(1) + Le16(9))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pszWhy);
        EXPECT_EQ(c.answer, Ask(IVRA_MSG_UPD_BIN_START, c.payload));
        EXPECT_EQ(1, m_pUnit->GetRebootAfterUpdate());
        EXPECT_EQ(SYS_UPDATE_NO_TASK, UpdateState());
    }
    /* count 255 copies no entries: whatever follows is not read */
    const std::string started = Ask(IVRA_MSG_UPD_BIN_START, Start(9, 255, "\xB0\x7F"));
    EXPECT_EQ("0000", started.substr(0, 4));
    EXPECT_EQ(SYS_UPDATE_IDLE, UpdateState()) << "a task, no object of this board needs its files";
}

TEST_F(BinUpdateTest, TheDownloadStateIsEchoed)
{
    EXPECT_EQ(Hex(Le16(0) + "\x04" "/tmp"), Ask(IVRA_MSG_UPD_BIN_DOWNLOAD, Le16(2) + "\x04" "/tmp"));
    EXPECT_EQ(Hex(Le16(0) + std::string(1, '\0')), Ask(IVRA_MSG_UPD_BIN_DOWNLOAD, Le16(3) + std::string(1, '\0')));
    EXPECT_EQ("none", Ask(IVRA_MSG_UPD_BIN_DOWNLOAD, Le16(2) + "\x05" "/tmp"));
    EXPECT_EQ("none", Ask(IVRA_MSG_UPD_BIN_DOWNLOAD, Le16(2)));
}

}  // namespace
