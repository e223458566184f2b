/*
 * The test support that makes board roots and runs a unit: a root that
 * cannot be made fails the test, and nothing lands on the host or on the
 * board of an earlier test.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "board.h"
#include "board_fixture.h"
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

}  // namespace
