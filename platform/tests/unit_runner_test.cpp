/*
 * The test support that makes board roots and runs a unit: a root that
 * cannot be made fails the test, and nothing lands on the host or on the
 * board of an earlier test.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "equip_info_list.h"
#include "eventually.h"
#include "qta_test_support.h"
#include "unit_runner.h"

namespace {

using qtatest::HostExists;
using qtatest::UniqueName;

/* TMPDIR for the life of the owner, then as it was. */
class TmpDirSetting {
public:
    explicit TmpDirSetting(const std::string &value)
    {
        const char *pszOld = getenv("TMPDIR");
        m_bHad = (pszOld != nullptr);
        m_strOld = m_bHad ? pszOld : "";
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpDirSetting()
    {
        if (m_bHad) {
            setenv("TMPDIR", m_strOld.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    TmpDirSetting(const TmpDirSetting &) = delete;
    TmpDirSetting &operator=(const TmpDirSetting &) = delete;

private:
    bool m_bHad = false;
    std::string m_strOld;
};

TEST(UnitRunTest, WithoutABoardRootTheRunFailsAndTouchesNothing)
{
    /* a TMPDIR that is not there: no root can be made in it */
    const std::string missing = "/tmp/" + UniqueName("missing-tmpdir");
    /* where the board path of a settings file lands when it is joined to an empty root */
    const std::string hostTwin = "/tmp/" + UniqueName("no-root");
    const std::string settings = hostTwin + "/home/sys_cfg/port_mgr_info.ivra";
    ASSERT_FALSE(HostExists(missing));
    ASSERT_FALSE(HostExists(hostTwin));
    std::unique_ptr<zevtest::UnitRun> pUnit;
    {
        TmpDirSetting tmpDir(missing);
        EXPECT_NONFATAL_FAILURE(pUnit.reset(new zevtest::UnitRun()), "cannot make a board root");
    }
    ASSERT_NE(nullptr, pUnit);
    EXPECT_EQ("", pUnit->Root());
    EXPECT_NONFATAL_FAILURE(pUnit->WriteFile(settings, std::string(28, '\0')), "not written");
    EXPECT_EQ("", pUnit->HostPath(settings));
    EXPECT_EQ("", pUnit->ReadFile(settings));
    EXPECT_FALSE(pUnit->FileExists(settings));
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(pUnit->Start()), "no board root");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(-1, pUnit->RunProgram({"debugging", "ivra", "t"}, nullptr)), "no board root");
    pUnit.reset();
    EXPECT_FALSE(HostExists(hostTwin)) << "a board file was written on the host";
    EXPECT_FALSE(HostExists(missing));
    zevtest::RemoveTree(hostTwin);
}

TEST(BoardFixtureTest, WithoutABoardRootNothingLandsOnTheLastBoard)
{
    const std::string last = zevtest::MakeBoardRoot();
    ASSERT_FALSE(last.empty());
    const std::string missing = "/tmp/" + UniqueName("missing-tmpdir");
    std::string root = "unset";
    {
        TmpDirSetting tmpDir(missing);
        EXPECT_NONFATAL_FAILURE(root = zevtest::MakeBoardRoot(), "cannot make a temporary board root");
    }
    EXPECT_EQ("", root);
    EXPECT_EQ(-1, BRD_MkdirAll("/home/new_folder", 0755));
    EXPECT_EQ(nullptr, BRD_FOpen("/tmp/new_file", "w"));
    EXPECT_FALSE(HostExists(last + "/home/new_folder")) << "a folder was made on the last test's board";
    EXPECT_FALSE(HostExists(last + "/tmp/new_file"));
    EXPECT_FALSE(HostExists(missing));
    zevtest::RemoveTree(last);
}

/* A tree that a thread of the test still writes into while it is removed (a unit's task logging after the
 * test's end) is gone all the same: a folder that got a new file during the walk is taken on a later walk. */
TEST(BoardFixtureTest, ATreeWrittenIntoWhileItIsRemovedIsGone)
{
    const char *pszTmp = getenv("TMPDIR");
    std::string root = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/zev-remove-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(&root[0]));
    const std::string log = root + "/mnt/log";
    ASSERT_EQ(0, mkdir((root + "/mnt").c_str(), 0755));
    ASSERT_EQ(0, mkdir(log.c_str(), 0755));
    std::atomic<bool> bStop{false};
    std::atomic<unsigned> uWritten{0};
    std::thread writer([&] {
        for (unsigned u = 0; !bStop; ++u) {
            FILE *pFile = fopen((log + "/line" + std::to_string(u % 64)).c_str(), "we");
            if (pFile != nullptr) {
                fclose(pFile);
                ++uWritten;
            }
        }
    });
    if (!zevtest::Eventually([&] { return uWritten >= 1000; }, 10000, 0)) {
        bStop = true;
        writer.join();
        FAIL() << "the writer made no files in " << log;
    }
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        bStop = true;
    });
    zevtest::RemoveTree(root);
    /* the writer goes on, but into a folder that is gone: nothing comes back */
    const bool bLeft = access(root.c_str(), F_OK) == 0;
    stopper.join();
    writer.join();
    EXPECT_FALSE(bLeft) << root << " is left";
    zevtest::RemoveTree(root);
}

/* The console prints a read as "[Result] : <value>" on a line of its own, after whatever it
 * said before; its errors are texts in the same place, and a console that timed out prints none. */
TEST(ConsoleResultTest, TheValueOfItsLineOrNone)
{
    struct Case {
        const char *pszAnswer;
        bool bHasResult;
        const char *pszText;
        double dNumber;
    };
    const Case astCases[] = {
        {"[Result] : 53.493759\n", true, "53.493759", 53.493759},
        {"connected\n[Result] : 4\nbye\n", true, "4", 4.0},
        {"[Result] : -12.5", true, "-12.5", -12.5},
        {"[Result] : 7\r\n", true, "7", 7.0},
        {"[Result] : 30 C\n", true, "30 C", 30.0},
        {"[Result] : get sig value err\n", true, "get sig value err", 0.0},
        {"[Result] : \n", true, "", 0.0},
        {"[Result]: 5\n", false, "", -1000.0},
        {"recv timeout\n", false, "", -1000.0},
        {"", false, "", -1000.0},
    };
    for (const Case &c : astCases) {
        const std::optional<std::string> text = zevtest::ConsoleResult(c.pszAnswer);
        EXPECT_EQ(c.bHasResult, text.has_value()) << c.pszAnswer;
        if (text) {
            EXPECT_EQ(c.pszText, *text) << c.pszAnswer;
        }
        EXPECT_DOUBLE_EQ(c.dNumber, zevtest::ConsoleNumber(c.pszAnswer, -1000.0)) << c.pszAnswer;
    }
}

/* The equipment list read beside the unit: a head of a mark and the used slots' count, then
 * 26-byte slots, a zero one free. The manager writes a record's slot before the head's count. */
TEST(EquipInfoListTest, AtRestOnlyWhenTheHeadCountsEveryUsedSlot)
{
    const std::string head1 = std::string("\x01\0\0\0", 4);
    std::string rec(26, '\0');
    rec[0] = 0x02;
    rec[1] = 0x10;
    rec[2] = 0x02;
    rec[3] = static_cast<char>(0x80);
    const std::string freed(26, '\0');
    auto count = [](unsigned n) { return std::string{static_cast<char>(n), 0, 0, 0}; };
    struct Case {
        std::string list;
        bool bAtRest;
        const char *pszWhat;
    };
    const Case astCases[] = {
        {head1 + count(2) + rec + rec, true, "two records counted"},
        {head1 + count(1) + rec + rec, false, "a record written, its count not yet"},
        {head1 + count(1) + rec + freed, true, "a freed slot is not counted"},
        {head1 + count(2) + rec + freed, false, "a record freed, its count not yet"},
        {head1 + count(0), true, "an empty list"},
        {head1 + count(1) + rec + rec.substr(0, 10), false, "a slot cut short"},
        {head1.substr(0, 3), false, "no head"},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.bAtRest, zevtest::EquipInfoListAtRest(c.list)) << c.pszWhat;
    }
}

}  // namespace
