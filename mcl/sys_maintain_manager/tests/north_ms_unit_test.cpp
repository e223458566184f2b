/*
 * The north master/slave package reception end to end: sitectl on a fresh
 * board with the master/slave protocol chosen by hand for CC01, the device
 * simulator's msp-loader (in this process) on the peer end sim/tty/ttyS1
 * sending start, data, end and activation frames from a file and checking
 * every answer, and a web server in the software bank (python, sysv_ipc)
 * that notes each new update state the unit answers to 0x71C. Packages are
 * signed with the build's key by GNU tar, sha256sum and openssl.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "board.h"
#include "board_banks.h"
#include "devsim.h"
#include "eventually.h"
#include "temp_dir.h"
#include "unit_runner.h"
#include "update_package.h"

namespace {

constexpr unsigned kScale = 5;   /* the master's answer windows are host time */
constexpr int kLimitMs = 60000;
const std::string kPlace = "ttyS1:3";

/* The port manager's settings: CC01 runs the master/slave protocol, chosen by hand. */
std::string PortSettings()
{
    std::string entry = {'\x01', '\xCC', 2, 0, 1, 0};
    entry.resize(28, '\0');
    return entry + std::string(112, '\0');
}

/* Notes the overall update state of 0x71C whenever it changes, once a board second. */
std::string StatePeer()
{
    return pkgtest::PeerPrelude() + R"PY(last = None
while True:
    state = ask(0x71C, b"")[0]
    if state != last:
        note("state %d" % state)
        last = state
    time.sleep(board_s)
)PY";
}

std::string Noise(size_t uLen, unsigned uSeed)
{
    std::string out(uLen, '\0');
    u32 u32 = uSeed;
    for (char &c : out) {
        u32 = u32 * 1103515245u + 12345u;
        c = static_cast<char>(u32 >> 23);
    }
    return out;
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t uCount = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++uCount;
    }
    return uCount;
}

class NorthMsUnitTest : public ::testing::Test {
protected:
    NorthMsUnitTest() : m_unit(kScale) {}
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", PortSettings());
        m_unit.WriteFile(BRD_BANK0_ROOT "web_server", StatePeer());
        ASSERT_EQ(0, chmod(m_unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
        ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
        m_pSim.reset(new devsim::Simulator(m_unit.HostPath("/sim/devsim.trace")));
        std::string error;
        ASSERT_TRUE(m_pSim->Add("msp-loader@CC01:3,auto=0,period=10", &error)) << error;
        ASSERT_TRUE(m_pSim->Start(&error)) << error;
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", kLimitMs)) << m_unit.RunLog();
        ASSERT_TRUE(zevtest::Eventually([&] { return m_pSim->Get(kPlace, "connected") == "1"; }, kLimitMs, 20))
            << m_unit.RunLog();
        ASSERT_TRUE(m_unit.WaitForFile("/sim/peer.log", "state 4\n", kLimitMs)) << m_unit.RunLog();
    }
    void TearDown() override
    {
        if (m_pSim) {
            m_pSim->Stop();
            m_pSim.reset();
        }
        m_unit.Stop();
    }
    /* A host file of the test's with the content. */
    std::string HostFile(const std::string &name, const std::string &content)
    {
        const std::string path = m_dir.Path() + "/" + name;
        FILE *pFile = fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, pFile);
        if (pFile != nullptr) {
            fwrite(content.data(), 1, content.size(), pFile);
            fclose(pFile);
        }
        return path;
    }
    /* One transfer with the loader's keys (those not named as by default); its result. */
    std::string Load(const std::vector<std::pair<std::string, std::string>> &keys)
    {
        static const char *const s_apszDefaults[][2] = {{"size", "128"},     {"window", "4"}, {"identity", ""},
                                                        {"repeat", ""},      {"endafter", ""}, {"actafter", ""},
                                                        {"pauseafter", ""},  {"pause", "0"}};
        std::string error;
        for (const auto &d : s_apszDefaults) {
            EXPECT_TRUE(m_pSim->Set(kPlace, d[0], d[1], &error)) << error;
        }
        for (const auto &k : keys) {
            EXPECT_TRUE(m_pSim->Set(kPlace, k.first, k.second, &error)) << error;
        }
        EXPECT_TRUE(m_pSim->Set(kPlace, "start", "1", &error)) << error;
        std::string phase;
        EXPECT_TRUE(zevtest::Eventually(
            [&] {
                phase = m_pSim->Get(kPlace, "phase");
                return phase == "done" || phase == "failed";
            },
            kLimitMs, 5))
            << m_unit.RunLog();
        return m_pSim->Get(kPlace, "result");
    }
    std::string Received() { return m_unit.ReadFile("/tmp/update/ivra.tar.gz"); }
    /* Whether the received file comes to hold the content: the activation is answered before the unit
     * tries the file as a package, which it holds beside the work folder meanwhile. */
    bool ReceivedAs(const std::string &content)
    {
        return zevtest::Eventually([&] { return Received() == content; }, kLimitMs, 5);
    }

    zevtest::TempDir m_dir{"nmsunit"};
    zevtest::UnitRun m_unit;
    std::unique_ptr<devsim::Simulator> m_pSim;
};

TEST_F(NorthMsUnitTest, TransfersOverTheLineAreAnsweredByWindowAndStoredInOrder)
{
    const std::string noise = Noise(1280, 7);
    const std::string file = HostFile("noise.bin", noise);
    {
        SCOPED_TRACE("window 4, ten frames of 128 bytes");
        EXPECT_EQ("ok", Load({{"file", file}}));
        EXPECT_EQ("3,7,9", m_pSim->Get(kPlace, "acks"));
        EXPECT_TRUE(ReceivedAs(noise));
    }
    {
        SCOPED_TRACE("the identity header first, frame 5 twice, an end before the data are whole");
        EXPECT_EQ("ok", Load({{"file", file}, {"identity", "QZ_ZEV31_CPUV"}, {"repeat", "5"}, {"endafter", "4"}}));
        EXPECT_EQ("3,7,10", m_pSim->Get(kPlace, "acks")) << "eleven frames";
        EXPECT_EQ("12", m_pSim->Get(kPlace, "frames"));
        EXPECT_TRUE(ReceivedAs(noise)) << "neither the header nor the repeated frame written";
    }
    {
        SCOPED_TRACE("window 0: every frame");
        EXPECT_EQ("ok", Load({{"file", file}, {"window", "0"}, {"size", "64"}}));
        std::string every = "0";
        for (int n = 1; n < 20; ++n) {
            every += "," + std::to_string(n);
        }
        EXPECT_EQ(every, m_pSim->Get(kPlace, "acks"));
        EXPECT_TRUE(ReceivedAs(noise));
    }
    /* the file was no package: no update task */
    EXPECT_EQ(0u, Count(m_unit.RunLog(), "UpdTsk"));
    EXPECT_EQ("state 4\n", m_unit.ReadFile("/sim/peer.log"));
}

TEST_F(NorthMsUnitTest, OnlyAWholeSignedPackageStartsAnUpdateTask)
{
    const std::vector<pkgtest::PackageFile> files = {
        {"config.txt", "<BigPacket>\nType=224\nBigName=ivra.tar.gz\nBigVersion=N1\nPatch=1\nSubCount=1\n<SubPacket>\n"
                       "SubPacket=1\nEquipTypeID=8\nFileType=176\nFileName=rect.bin\nFileLen=2000\nFileCrc=1\n"
                       "SubVersion=R7\n"},
        {"update.sh", "#!/bin/sh\necho ran > /mnt/log/ran\necho OK\n"},
        {"rect.bin", Noise(2000, 3)}};
    const std::string plain = m_dir.Path() + "/plain.tar.gz";
    const std::string signedPackage = m_dir.Path() + "/ivra.tar.gz";
    ASSERT_TRUE(pkgtest::SignedArchive(files, plain, nullptr, false));
    ASSERT_TRUE(pkgtest::SignedArchive(files, signedPackage));
    {
        SCOPED_TRACE("an unsigned package: received, refused");
        EXPECT_EQ("ok", Load({{"file", plain}}));
        ASSERT_TRUE(m_unit.WaitFor("package refused", kLimitMs)) << m_unit.RunLog();
        EXPECT_EQ(0u, Count(m_unit.RunLog(), "UpdTsk"));
    }
    {
        SCOPED_TRACE("a signed one, with an activation while receiving that is not answered");
        EXPECT_EQ("ok", Load({{"file", signedPackage}, {"actafter", "2"}}));
        ASSERT_TRUE(m_unit.WaitFor("UpdTsk 65535 255 Ret 0x0", kLimitMs)) << m_unit.RunLog();
        EXPECT_EQ(1u, Count(m_unit.RunLog(), "UpdTsk")) << "only after the end";
        ASSERT_TRUE(m_unit.WaitForFile("/sim/peer.log", "state 3\n", kLimitMs)) << m_unit.ReadFile("/sim/peer.log");
        EXPECT_EQ("state 4\nstate 3\n", m_unit.ReadFile("/sim/peer.log")) << "a task; no device of the site needs the file";
        EXPECT_TRUE(files[2].content == m_unit.ReadFile("/tmp/update/rect.bin"));
        EXPECT_FALSE(m_unit.FileExists("/mnt/log/ran")) << "a south file runs no script";
    }
}

TEST_F(NorthMsUnitTest, FortySecondsOfSilenceFreeTheFrameBuffer)
{
    const std::string noise = Noise(1280, 11);
    const std::string file = HostFile("noise.bin", noise);
    /* after four frames 80 board seconds without one: the rest is no longer stored. The unit's
     * 40 s are 200 ticks of its maintenance task, which a loaded host delays and merges (each tick
     * is an event, not a count), so the pause leaves it twice its span rather than a few ticks. */
    EXPECT_EQ("failed: no answer to step 1", Load({{"file", file}, {"pauseafter", "4"}, {"pause", "80000"}}));
    EXPECT_TRUE(m_unit.WaitFor("err0", kLimitMs)) << m_unit.RunLog();
    EXPECT_TRUE(noise.substr(0, 512) == Received());
    /* a new start receives again */
    EXPECT_EQ("ok", Load({{"file", file}}));
    EXPECT_TRUE(ReceivedAs(noise));
}

}  // namespace
