/*
 * Events played into a running site: the control file of the board, the
 * changes an event makes to the simulators, the sampled block and the input
 * devices, and what a sender is told.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"
#include "devsim.h"
#include "devsim_control.h"
#include "devsim_site.h"

namespace {

const char kSite[] =
    "device can-rect@can0:1\n"
    "device can-rect@can0:2\n"
    "device can-liboard@can0:1\n"
    "adc 0 2000\n"
    "adc 1 62000\n"
    "input di 0x0000 1\n"
    "input di 0x0001 1\n"
    "event mains-fail set can-rect ac=0,status=0x20000000,curr=0\n"
    "event mains-fail adc 0 3783\n"
    "event mains-fail input di 0x0000 0\n"
    "event mains-return set can-rect ac=230,status=0,curr=10\n"
    "event rect2-silent set can-rect@can0:2 silent=0\n";

u32 Word(const std::string &block, unsigned uWord)
{
    u32 u32Value = 0;
    for (unsigned b = 0; b < 4; ++b) {
        u32Value |= static_cast<u32>(static_cast<u8>(block.at(uWord * 4 + b))) << (8 * b);
    }
    return u32Value;
}

ino_t ControlInode()
{
    struct stat st {};
    return (stat(zevtest::HostPath("/sim/site/control").c_str(), &st) == 0) ? st.st_ino : 0;
}

class DevsimControl : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        std::string error;
        ASSERT_TRUE(devsim::ParseSite(kSite, &m_site, &error)) << error;
        ASSERT_TRUE(devsim::LayOutSite(m_site, &error)) << error;
        m_groups = devsim::SimulatorsOf(m_site);
        for (const auto &group : m_groups) {
            m_sims.emplace_back(new devsim::Simulator());
            for (const std::string &d : group) {
                ASSERT_TRUE(m_sims.back()->Add(d, &error)) << error;
            }
            ASSERT_TRUE(m_sims.back()->Start(&error)) << error;
        }
    }
    void TearDown() override
    {
        StopSite();
        m_sims.clear();
        BoardTest::TearDown();
    }

    /* The running site: its control, polled on a thread as devsim's main loop does. */
    void RunSite()
    {
        std::vector<devsim::Simulator *> members;
        for (auto &sim : m_sims) {
            members.push_back(sim.get());
        }
        m_pControl.reset(new devsim::SiteControl(m_site, members, m_groups));
        m_pControl->Begin();
        m_bStop = false;
        m_thread = std::thread([this] {
            while (!m_bStop) {
                m_pControl->Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    void StopSite()
    {
        m_bStop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    devsim::Site m_site;
    std::vector<std::vector<std::string>> m_groups;
    std::vector<std::unique_ptr<devsim::Simulator>> m_sims;
    std::unique_ptr<devsim::SiteControl> m_pControl;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

TEST_F(DevsimControl, AnEventChangesTheDevicesItNamesTheSampledBlockAndTheInputs)
{
    ASSERT_EQ(2u, m_sims.size()) << "the board at address 1 runs in a simulator of its own";
    RunSite();
    std::string error;
    ASSERT_EQ(0, devsim::SendEvent("mains-fail", 60000, &error)) << error;

    for (const char *pszPlace : {"can0:1", "can0:2"}) {
        EXPECT_EQ("0", m_sims[0]->Get(pszPlace, "ac")) << pszPlace;
        EXPECT_EQ("0x20000000", m_sims[0]->Get(pszPlace, "status")) << pszPlace;
        EXPECT_EQ("0", m_sims[0]->Get(pszPlace, "curr")) << pszPlace;
    }
    EXPECT_EQ("52.0", m_sims[1]->Get("can0:1", "volt")) << "a board is no rectifier";
    const std::string block = zevtest::ReadBoardFile("/dev/adc");
    ASSERT_EQ(224u, block.size());
    EXPECT_EQ(3783u, Word(block, 0));
    EXPECT_EQ(62000u, Word(block, 1)) << "the other words stay";
    EXPECT_EQ("0x0000 0\n0x0001 1\n", zevtest::ReadBoardFile("/sim/dev/di"));
    EXPECT_TRUE(m_sims[0]->WaitTrace(" event mains-fail", 0, 1000));

    /* one device of a kind */
    ASSERT_EQ(0, devsim::SendEvent("rect2-silent", 60000, &error)) << error;
    EXPECT_EQ("0", m_sims[0]->Get("can0:2", "silent"));
    EXPECT_EQ("", m_sims[0]->Get("can0:1", "silent"));

    /* a name the site does not have is refused before it reaches the control file */
    const std::string control = zevtest::ReadBoardFile("/sim/site/control");
    EXPECT_EQ("mains-fail\nrect2-silent\n", control);
    EXPECT_EQ(2, devsim::SendEvent("fire", 60000, &error));
    EXPECT_EQ("the site has no event fire", error);
    EXPECT_EQ(control, zevtest::ReadBoardFile("/sim/site/control"));
    EXPECT_EQ(std::to_string(control.size()) + " " + std::to_string(ControlInode()) + "\n",
              zevtest::ReadBoardFile("/sim/site/applied"));

    /* a line written by other means that is no event is traced and passed over */
    zevtest::WriteBoardFile("/sim/site/control", control + "fire\nmains-return\n");
    EXPECT_TRUE(m_sims[0]->WaitTrace(" event fire unknown", 0, 60000));
    EXPECT_TRUE(m_sims[0]->WaitTrace(" event mains-return", 0, 60000));
    EXPECT_EQ("230", m_sims[0]->Get("can0:1", "ac"));

    /* the site laid out anew beneath the running simulators: its empty control file is read from its start */
    ASSERT_TRUE(devsim::LayOutSite(m_site, &error)) << error;
    ASSERT_EQ(0, devsim::SendEvent("mains-fail", 60000, &error)) << error;
    EXPECT_EQ("0", m_sims[0]->Get("can0:1", "ac"));
    EXPECT_EQ("mains-fail\n", zevtest::ReadBoardFile("/sim/site/control"));
}

/* A count a simulator wrote for the control file before a lay-out (its last poll of the old file ending after
 * the lay-out) is no count of the new file: an event sent to the new one is not taken by it. */
TEST_F(DevsimControl, ACountOfTheControlFileBeforeALayOutIsNoCountOfTheNewOne)
{
    const ino_t inoBefore = ControlInode();
    std::string error;
    ASSERT_TRUE(devsim::LayOutSite(m_site, &error)) << error;
    ASSERT_NE(inoBefore, ControlInode()) << "a lay-out makes the control file anew";
    zevtest::WriteBoardFile("/sim/site/applied", "40 " + std::to_string(inoBefore) + "\n");
    EXPECT_EQ(1, devsim::SendEvent("mains-fail", 300, &error)) << "no site runs to take it";
    zevtest::WriteBoardFile("/sim/site/applied", "40 " + std::to_string(ControlInode()) + "\n");
    EXPECT_EQ(0, devsim::SendEvent("mains-fail", 300, &error)) << error << ": the count of this control file";
}

TEST_F(DevsimControl, AnEventNoSiteTakesIsReportedAndTheNextSiteOfTheBoardGoesOnWithIt)
{
    std::string error;
    EXPECT_EQ(1, devsim::SendEvent("mains-fail", 200, &error)) << "no site runs on the board";
    EXPECT_EQ("no running site took event mains-fail", error);
    EXPECT_EQ("2000", std::to_string(Word(zevtest::ReadBoardFile("/dev/adc"), 0)));

    /* a devsim started on the board takes what is pending */
    RunSite();
    EXPECT_TRUE(m_sims[0]->WaitTrace(" event mains-fail", 0, 60000));
    EXPECT_EQ("0", m_sims[0]->Get("can0:1", "ac"));
    ASSERT_EQ(0, devsim::SendEvent("mains-return", 60000, &error)) << error;
    StopSite();

    /* started again, it goes on after what it took */
    ASSERT_TRUE(m_sims[0]->Set("can0:1", "ac", "0", &error)) << error;
    const size_t uTrace = m_sims[0]->TraceSize();
    RunSite();
    ASSERT_EQ(0, devsim::SendEvent("rect2-silent", 60000, &error)) << error;
    EXPECT_EQ("0", m_sims[0]->Get("can0:2", "silent"));
    EXPECT_EQ("0", m_sims[0]->Get("can0:1", "ac")) << "mains-return was not played again";
    size_t uAt = 0;
    EXPECT_TRUE(m_sims[0]->WaitTrace(" event ", uTrace, 1000, &uAt));
    EXPECT_NE(std::string::npos, m_sims[0]->Trace()[uAt].find(" event rect2-silent"));
}

/* The control file written anew in place (same file, truncated, its lines again and one more): a poll that
 * finds it shorter than what was taken waits, and only the line after that part is played. */
TEST_F(DevsimControl, AControlFileWrittenAnewInPlaceGoesOnAfterWhatWasTaken)
{
    std::vector<devsim::Simulator *> members;
    for (auto &sim : m_sims) {
        members.push_back(sim.get());
    }
    devsim::SiteControl control(m_site, members, m_groups);
    control.Begin();
    const ino_t ino = ControlInode();
    zevtest::WriteBoardFile("/sim/site/control", "mains-fail\n");
    control.Poll();
    std::string error;
    ASSERT_EQ("0", m_sims[0]->Get("can0:1", "ac"));
    ASSERT_TRUE(m_sims[0]->Set("can0:1", "ac", "100", &error)) << error;

    ASSERT_EQ(0, truncate(zevtest::HostPath("/sim/site/control").c_str(), 0));
    control.Poll();
    zevtest::WriteBoardFile("/sim/site/control", "mains-fail\nrect2-sil");
    control.Poll();
    zevtest::WriteBoardFile("/sim/site/control", "mains-fail\nrect2-silent\n");
    control.Poll();
    ASSERT_EQ(ino, ControlInode()) << "the same file throughout";
    EXPECT_EQ("0", m_sims[0]->Get("can0:2", "silent"));
    EXPECT_EQ("100", m_sims[0]->Get("can0:1", "ac")) << "mains-fail was not played again";
    EXPECT_EQ("24 " + std::to_string(ino) + "\n", zevtest::ReadBoardFile("/sim/site/applied"));
}

TEST(DevsimControlLines, WholeLinesAreTakenAndALineWithoutEndWaitsUnlessItIsTooLongForAName)
{
    const std::string kLong(devsim::kControlLineMax + 1, 'a');
    const struct {
        std::string text;
        std::vector<std::string> lines;
        size_t uUsed;
    } rows[] = {
        {"", {}, 0},
        {"mains-fail", {}, 0},                                   /* its end still to come */
        {"mains-fail\nrect2-", {"mains-fail"}, 11},
        {"a\n\nb\n", {"a", "", "b"}, 5},
        {kLong + "\nx\n", {kLong.substr(0, devsim::kControlLineMax), "x"}, kLong.size() + 3},
        {kLong, {kLong.substr(0, devsim::kControlLineMax)}, kLong.size()},   /* no name: passed over */
        {kLong.substr(1), {}, 0},
    };
    for (const auto &r : rows) {
        size_t uUsed = 99;
        EXPECT_EQ(r.lines, devsim::ControlLines(r.text, &uUsed)) << r.text;
        EXPECT_EQ(r.uUsed, uUsed) << r.text;
    }
}

TEST_F(DevsimControl, ABoardWithoutASiteTakesNoEvent)
{
    ASSERT_EQ(0, remove(zevtest::HostPath("/sim/site/events").c_str()));
    std::string error;
    EXPECT_EQ(2, devsim::SendEvent("mains-fail", 200, &error));
    EXPECT_EQ("no site laid out on the board (no /sim/site/events)", error);
}

}  // namespace
