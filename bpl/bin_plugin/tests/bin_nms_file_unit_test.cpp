/*
 * Logs and software for the NMS end to end: sitectl on a fresh board at time
 * scale 25, the TLS link's registration service and `openssl s_server` as
 * the NMS's server (as in bin_tls_unit_test.cpp), the scripted NMS on
 * s_server's standard input and output. The NMS answers the unit's
 * keep-alives while it waits for anything else.
 *
 * The log package is the fault manager's: the NMS has it made (0x0701),
 * fetches it in band and `tar` and `gzip -t` check it; the board's RTC
 * file puts the unit's clock before 02:30 local, when the daily package is
 * made and announced (0x0702). A software package of three files, signed
 * with the build's key, is downloaded file by file, checked and listed by
 * module 5's binary-protocol source and activated; its scripts are never run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <openssl/sha.h>

#include "bin_inband_peer.h"
#include "board_label.h"
#include "child_process.h"
#include "devsim_nms.h"
#include "eventually.h"
#include "net_namespace.h"
#include "source_tree.h"
#include "temp_dir.h"
#include "unit_runner.h"

namespace {

using devsim::NmsBytes;
using devsim::NmsFrameView;

constexpr unsigned kRegPort = 31220;   /* the factory value of the NMS port setting */
constexpr unsigned kPlainPort = 31402;
constexpr unsigned kTlsPort = 31401;
const char kDevCa[] = ZEV_DEV_CA_DIR;
constexpr u16 kEid = 0x0102;
constexpr s64 kZoneSeconds = 8 * 3600;    /* a fresh board keeps Beijing time */
constexpr s64 kDay = 1747699200;          /* 2025-05-20 00:00 */

std::string Str(const NmsBytes &b) { return std::string(b.begin(), b.end()); }
NmsBytes Vec(const std::string &s) { return NmsBytes(s.begin(), s.end()); }
std::string Be16(u16 v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }

/* The registration service's answer: TLS on kTlsPort of 127.0.0.1. */
std::string RegAnswerHex()
{
    std::string a = {'\xF6', '\x34', 1, 0, 15, 0, 0, 24, 0, 0, '\xAA', '\xBB', 127, 0, 0, 1};
    a += Be16(kPlainPort) + std::string(1, 1) + Be16(kTlsPort) + "\xCC\xDD";
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : a) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

bool RunTool(const std::vector<std::string> &args, std::string *pOut = nullptr)
{
    zevtest::Child child(args);
    const std::string out = child.All(30000);
    if (pOut != nullptr) {
        *pOut = out;
    }
    const int iStatus = child.Wait(10000);
    return iStatus >= 0 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

class BinNmsFileUnit : public ::testing::Test {
protected:
    /* 25, not more: the unit's checks of a package run in host time (openssl, tar) */
    explicit BinNmsFileUnit(unsigned uTimeScale = 25) : m_unit(uTimeScale) {}
    static void SetUpTestSuite()
    {
        signal(SIGPIPE, SIG_IGN);
        std::string why;
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
    }
    void TearDown() override
    {
        if (HasFailure()) {
            const std::string console = m_unit.Console();
            std::cerr << "the unit's console, last part:\n" << console.substr(console.size() > 4000 ? console.size() - 4000 : 0)
                      << "\n";
        }
        m_unit.Stop();
        m_pServer.reset();
        if (m_pPeer) {
            m_pPeer->Send("q\n");
            m_pPeer.reset();
        }
    }

    /* The unit at that local time on its clock, connected to the NMS and logged in. */
    void Connect(s64 s64Local)
    {
        m_pPeer.reset(new zevtest::Child({"/usr/bin/python3",
                                          zevtest::SourceFile("port_manager/port_tcp_bin/tests/tcp_bin_peer.py"),
                                          std::to_string(kRegPort), std::to_string(kPlainPort)}));
        ASSERT_EQ("ready", m_pPeer->Line());
        m_pPeer->Send("answer " + RegAnswerHex() + "\n");
        ASSERT_EQ("ok", m_pPeer->Line(90000));
        m_pServer.reset(new zevtest::Child({"/usr/bin/openssl", "s_server", "-accept",
                                            "127.0.0.1:" + std::to_string(kTlsPort), "-cert",
                                            std::string(kDevCa) + "/nms_server.crt", "-key",
                                            std::string(kDevCa) + "/nms_server.key", "-CAfile",
                                            std::string(kDevCa) + "/dev_ca.crt", "-Verify", "1", "-quiet"}));
        m_unit.WriteFile("/dev/rtc0", std::to_string(static_cast<long long>(s64Local - kZoneSeconds - time(nullptr))) + "\n");
        m_unit.WriteFile(ZEV_BOARD_LABEL_EEPROM,
                         zevtest::BoardLabelImage(0x0800, "[Board Properties]\nBarCode=2102312345ABCDEF\n"
                                                          "Manufactured=2025-05-20\n"));
        m_unit.UseTestNetwork();
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 120000)) << m_unit.Console();
        ASSERT_TRUE(m_unit.WaitFor("EncryptType", 120000)) << m_unit.RunLog();
        /* once the plug-in runs (its TLS agent watches the setting), the NMS's primary address, until the
         * link registers with it: a setting that reads back but was not taken is moved away and back */
        std::string answer;
        int iReadBack = 0;
        ASSERT_TRUE(zevtest::Eventually(
            [&] {
                if (m_unit.RunLog().find("IP0=0x7f000001") != std::string::npos) {
                    return true;
                }
                answer = m_unit.Answer({"v", "8001,1,2139"});
                const bool bSet = answer.find("[Result] : 127.0.0.1") != std::string::npos;
                iReadBack = bSet ? iReadBack + 1 : 0;
                if (!bSet || iReadBack > 3) {
                    answer += m_unit.Answer({"a", std::string("8001,1,2139,0,") + (bSet ? "2130706434" : "2130706433")});
                    iReadBack = 0;
                }
                return false;
            },
            90000, 500))
            << answer;
        const NmsFrameView req = Take(0x0010, 120000);
        ASSERT_TRUE(req.ok) << m_unit.RunLog();
        u8 au8Digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const u8 *>("640275"), 6, au8Digest);
        /* the unit drops a login its user manager answers after 2 board seconds (80 ms of host time here,
         * which a loaded host can exceed): the NMS logs in again, as a real one does */
        NmsFrameView login;
        const auto tpLoginEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(60000);
        while (!login.ok && std::chrono::steady_clock::now() < tpLoginEnd) {
            ToUnit(0x0004, 0x0101,
                   devsim::NmsLoginData(1, "vxrdkohrs", NmsBytes(au8Digest, au8Digest + sizeof(au8Digest))));
            login = Take(0x0004, 5000);
        }
        ASSERT_EQ(NmsBytes{0}, login.data) << "logged in";
        m_pServer->Send(Str(devsim::NmsWireFrame(devsim::NmsConnectAnswer(req.u16Word, 0))));
        ASSERT_TRUE(Pump([&] { return m_unit.RunLog().find("connect 0@B") != std::string::npos; }, 30000));
    }

    void ToUnit(u16 u16Cmd, u16 u16Word, const NmsBytes &data)
    {
        m_pServer->Send(Str(devsim::NmsWireFrame(devsim::NmsFrame(u16Cmd, u16Word, data))));
    }
    /* One frame from s_server within the limit into the queue; the unit's keep-alives are answered. */
    bool ReadOne(int iLimitMs)
    {
        const auto tpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iLimitMs);
        for (;;) {
            size_t uWant = 6;
            if (m_in.size() >= 6) {
                EXPECT_EQ(std::string("\xF6\x34"), m_in.substr(0, 2)) << "not a frame";
                uWant = 6 + ((static_cast<u8>(m_in[3]) << 8) | static_cast<u8>(m_in[4])) + 2;
            }
            if (m_in.size() >= uWant) {
                const std::string frame = m_in.substr(2, uWant - 2);
                m_in.erase(0, uWant);
                const NmsFrameView f = devsim::NmsParse(reinterpret_cast<const u8 *>(frame.data()), frame.size());
                EXPECT_TRUE(f.ok);
                if (f.u16Cmd == 0x0001) {
                    ToUnit(0x0001, f.u16Word, {});
                } else {
                    m_frames.push_back(f);
                }
                return true;
            }
            const int iLeft = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(tpEnd - std::chrono::steady_clock::now()).count());
            if (iLeft <= 0) {
                return false;
            }
            m_in += m_pServer->Bytes(uWant - m_in.size(), iLeft);
        }
    }
    /* Frames read (and keep-alives answered) until the condition holds; false at the limit. */
    bool Pump(const std::function<bool()> &done, int iLimitMs)
    {
        const auto tpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iLimitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= tpEnd) {
                return false;
            }
            (void)ReadOne(100);
        }
        return true;
    }
    /* The first frame of a command from the unit (those before it stay queued); ok false after the limit. */
    NmsFrameView Take(u16 u16Cmd, int iLimitMs = 60000)
    {
        NmsFrameView out;
        (void)Pump(
            [&] {
                for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
                    if (it->u16Cmd == u16Cmd) {
                        out = *it;
                        m_frames.erase(it);
                        return true;
                    }
                }
                return false;
            },
            iLimitMs);
        return out;
    }
    /* The scripted NMS's session side over s_server. */
    bintest::InBandPeer Peer()
    {
        return bintest::InBandPeer([this](u16 u16Cmd, u16 u16Word, const NmsBytes &data) { ToUnit(u16Cmd, u16Word, data); },
                                   [this](NmsFrameView *pFrame) {
                                       if (!Pump([&] { return !m_frames.empty(); }, 30000)) {
                                           return false;
                                       }
                                       *pFrame = m_frames.front();
                                       m_frames.pop_front();
                                       return true;
                                   });
    }

    zevtest::UnitRun m_unit;
    std::unique_ptr<zevtest::Child> m_pPeer;
    std::unique_ptr<zevtest::Child> m_pServer;
    std::string m_in;
    std::deque<NmsFrameView> m_frames;
    zevtest::TempDir m_dir{"nmsfile"};
};

/* The offer of a package: file type 51, 14 zero bytes, one entry of 7 x FF, 4, "ivra". */
const std::string kOffer = std::string(1, 51) + std::string(14, '\0') + std::string(1, 1) + std::string(7, '\xFF') +
                           std::string(1, 4) + "ivra";

TEST_F(BinNmsFileUnit, TheLogPackageIsMadeFetchedAndTheDailyOneAnnouncedAt0230)
{
    /* 02:26 local: four board minutes before the daily package for the start, the link and the first
     * package (33 board seconds beside eight CPU hogs on the test's two CPUs) */
    ASSERT_NO_FATAL_FAILURE(Connect(kDay + 2 * 3600 + 26 * 60));
    ToUnit(0x0701, 0x0777, {});
    const NmsFrameView offer = Take(0x0701);
    ASSERT_TRUE(offer.ok) << m_unit.RunLog();
    EXPECT_EQ(0x0777, offer.u16Word);
    ASSERT_EQ(kOffer, Str(offer.data));
    auto fetch = [&](u16 u16Sid, std::string *pPackage) {
        bintest::InBandPeer nms = Peer();
        ASSERT_EQ(0, nms.Start(0x0201, 51, u16Sid, Vec(Be16(51) + "\x04" + "ivra")));
        ASSERT_EQ(0, nms.Fetch(pPackage)) << m_unit.RunLog();
        const std::string path = m_dir.Path() + "/log" + std::to_string(u16Sid) + ".tar.gz";
        std::ofstream(path, std::ios::binary) << *pPackage;
        std::string listing;
        EXPECT_TRUE(RunTool({"/usr/bin/tar", "-tzf", path}, &listing)) << listing;
        EXPECT_NE(std::string::npos, listing.find("run_log.log")) << listing;
        EXPECT_TRUE(RunTool({"/bin/gzip", "-t", path}));
    };
    /* the packages under /tmp/log/: one at a time, named by the local time */
    auto packages = [&] {
        std::string listing;
        EXPECT_TRUE(RunTool({"/bin/ls", m_unit.HostPath("/tmp/log")}, &listing));
        return listing;
    };
    std::string first;
    fetch(0x0A01, &first);
    const std::string firstList = packages();
    EXPECT_EQ(0u, firstList.rfind("ivra_fault_2025052002", 0)) << firstList;
    EXPECT_EQ(1, std::count(firstList.begin(), firstList.end(), '\n')) << firstList;
    /* 02:30 local: the daily package, announced with a word of the unit's */
    const NmsFrameView daily = Take(0x0702, 40000);
    ASSERT_TRUE(daily.ok) << m_unit.RunLog();
    EXPECT_GE(daily.u16Word, 20001);
    EXPECT_EQ(kOffer, Str(daily.data));
    std::string second;
    fetch(0x0A02, &second);
    const std::string secondList = packages();
    EXPECT_EQ(0u, secondList.rfind("ivra_fault_20250520023", 0)) << secondList;
    EXPECT_EQ(1, std::count(secondList.begin(), secondList.end(), '\n')) << "the first one deleted: " << secondList;
}

/* The descriptor module 5 reads: three files of the package, for devices this site does not have. */
const char kDescriptor[] =
    "<BigPacket>\nType=224\nBigName=pkg.tar.gz\nBigVersion=V200\nPatch=0\nSubCount=3\n<SubPacket>\n"
    "SubPacket=1\nEquipTypeID=8\nFileType=176\nFileName=app.bin\nFileLen=6000\nFileCrc=1\nSubVersion=V200\n"
    "SubPacket=2\nEquipTypeID=9\nFileType=177\nFileName=bsp.img\nFileLen=2500\nFileCrc=1\nSubVersion=B200\n"
    "SubPacket=3\nEquipTypeID=10\nFileType=178\nFileName=rect.bin\nFileLen=1200\nFileCrc=1\nSubVersion=R2\n";

/* The package's files with its config.txt signed by the build's key over the others, as the maker
 * signs a package (module 5 checks the signature before it lists the files, the digests before
 * it starts the update). */
std::vector<std::pair<std::string, std::string>> SignedFiles(const std::string &folder,
                                                             std::vector<std::pair<std::string, std::string>> files)
{
    for (const auto &file : files) {
        std::ofstream(folder + "/" + file.first, std::ios::binary) << file.second;
    }
    EXPECT_TRUE(RunTool({"/bin/sh", ZEV_SIGN_PACKAGE, folder, ZEV_UPDATE_SIGNING_KEY}));
    std::ifstream config(folder + "/config.txt", std::ios::binary);
    files[0].second.assign(std::istreambuf_iterator<char>(config), std::istreambuf_iterator<char>());
    return files;
}

/* The plug-in waits 10 board seconds for module 5's answer to the activation; module 5 answers once it
 * has read every equipment's versions for each target file, the board's by running "version" each
 * time: 80 ms of host time on a quiet host, over 400 ms (10 board seconds at 25) on a loaded one. */
class BinNmsPackageUnit : public BinNmsFileUnit {
protected:
    BinNmsPackageUnit() : BinNmsFileUnit(5) {}
};

TEST_F(BinNmsPackageUnit, ASoftwarePackageOfThreeFilesIsDownloadedAndActivated)
{
    ASSERT_NO_FATAL_FAILURE(Connect(kDay + 12 * 3600));
    const std::vector<std::pair<std::string, std::string>> files = SignedFiles(m_dir.Path(), {
        {"config.txt", kDescriptor},
        {"update.sh", "#!/bin/sh\ntouch /tmp/ran\n"},
        {"bsp_update.sh", "#!/bin/sh\ntouch /tmp/ran\n"},
        {"app.bin", std::string(6000, 'a')},
        {"bsp.img", std::string(2500, 'b')},
        {"rect.bin", std::string(1200, 'r')},
    });
    ToUnit(0x040A, 0x4001, Vec(Be16(kEid) + '\0'));
    const NmsFrameView accepted = Take(0x040A);
    ASSERT_TRUE(accepted.ok) << m_unit.RunLog();
    EXPECT_EQ(Be16(kEid) + "\x01", Str(accepted.data));
    /* asked for in this order, each sent in a session of file type 4 */
    u16 u16Sid = 0x4100;
    for (const auto &file : files) {
        SCOPED_TRACE(file.first);
        const NmsFrameView req = Take(0x040B);
        ASSERT_TRUE(req.ok) << m_unit.RunLog();
        ASSERT_EQ(Be16(kEid) + static_cast<char>(file.first.size()) + file.first, Str(req.data));
        bintest::InBandPeer nms = Peer();
        ASSERT_EQ(0, nms.Start(kEid, 4, ++u16Sid, Vec(std::string(1, '\0') + file.first)));
        ASSERT_EQ(0, nms.Send(file.second));
        m_frames.insert(m_frames.end(), nms.others.begin(), nms.others.end());
        if (file.first != "config.txt") {
            EXPECT_EQ(file.second, m_unit.ReadFile("/tmp/" + file.first));
        }
    }
    /* progress below the bound, 100 just before the download's result */
    const NmsFrameView result = Take(0x040E);
    ASSERT_TRUE(result.ok) << m_unit.RunLog();
    EXPECT_EQ(Be16(kEid) + std::string("\x01\x00", 2), Str(result.data));
    std::vector<int> progress;
    for (const NmsFrameView &f : m_frames) {
        if (f.u16Cmd == 0x040D && f.data.size() == 4 && f.data[2] == 1) {
            progress.push_back(f.data[3]);
        }
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(100, progress.back());
    for (size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_LE(progress[i], (100 * 3 + 99) / 4);
    }
    m_frames.clear();
    /* acknowledged, activated: module 5's task ends at once, no device of the site takes the files */
    ToUnit(0x040E, 0x4002, {});
    ToUnit(0x0407, 0x4003, Vec(Be16(kEid) + std::string(32, '\0') + Be16(0xFFFF)));
    const NmsFrameView active = Take(0x0407);
    ASSERT_TRUE(active.ok) << m_unit.RunLog();
    EXPECT_EQ(Be16(kEid) + "\xFF\xFF" + std::string(1, '\0'), Str(active.data));
    /* the download's result may still be repeated until the acknowledgement got in */
    NmsFrameView done;
    for (done = Take(0x040E); done.ok && done.data.size() > 2 && done.data[2] == 1;) {
        done = Take(0x040E);
    }
    ASSERT_TRUE(done.ok) << m_unit.RunLog();
    EXPECT_EQ(Be16(kEid) + std::string("\x02\x00", 2), Str(done.data)) << m_unit.RunLog();
    ToUnit(0x040E, 0x4004, {});
    /* the restart allowed: module 5 notes the task and the flag */
    auto allowed = [&] {
        const std::string log = m_unit.RunLog();
        for (size_t at = log.find("]:TskID:"); at != std::string::npos; at = log.find("]:TskID:", at + 1)) {
            const std::string rest = log.substr(at + 8, log.find('\n', at) - at - 8);
            if (rest.size() > 2 && rest.compare(rest.size() - 2, 2, ",1") == 0 &&
                rest.find_first_not_of("0123456789") == rest.size() - 2) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(Pump(allowed, 30000)) << m_unit.RunLog();
    for (const char *pszName : {"config.txt", "app.bin", "bsp.img", "rect.bin"}) {
        EXPECT_FALSE(m_unit.FileExists(std::string("/tmp/") + pszName)) << pszName;
    }
    EXPECT_FALSE(m_unit.FileExists("/tmp/ran")) << "a downloaded script ran";
}

}  // namespace
