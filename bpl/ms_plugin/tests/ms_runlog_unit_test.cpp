/*
 * The run-log transfer of the master/slave plug-in end to end: sitectl on a
 * fresh board whose run log is seeded beyond 256000 bytes, the device
 * simulator's master (msp-master, in this process) on the peer end of ttyS1
 * fetching it with command 0xFB, and Debian's tar and bzip2 reading the
 * joined blocks back as the archive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ms_test_frames.h"
#include "ms_unit_fixture.h"

namespace {

using mstest::Hex;
using mstest::RunHost;
using msunit::kLimitMs;

constexpr size_t kBlock = 128;
const char kHeadMark[] = "FIRST LINE OF THE SEEDED RUN LOG\n";

std::string FromHex(const std::string &hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
    }
    return out;
}

std::string Hex2(size_t v) { return Hex(std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}); }

class MsRunLogUnitTest : public msunit::MsPluginUnitTest {
protected:
    void StartWithRunLog(const std::string &runLog)
    {
        m_unit.WriteFile("/mnt/sub_bin/sys_log/run_log.log", runLog);
        StartUnit();
    }

    /* A request that must go unanswered: the answer of a request queued behind it comes first
     * (the plug-in answers in order), and no frame of the first's command came before it. */
    void ExpectNoAnswer(const std::string &frame, const std::string &head)
    {
        const size_t uFrom = m_pSim->TraceSize();
        std::string error;
        ASSERT_TRUE(m_pSim->Set(m_place, "send", frame, &error)) << error;
        ASSERT_NE("", Ask("C9027777", "C902 7777")) << "the request behind it is answered";
        const std::vector<std::string> trace = m_pSim->Trace();
        for (size_t i = uFrom; i < trace.size(); i++) {
            EXPECT_EQ(std::string::npos, trace[i].find(" CC01 U " + m_address + " " + head)) << trace[i];
        }
    }
};

TEST_F(MsRunLogUnitTest, TheRunLogGoesBlockByBlockAsABzip2TarOfItsLast256000Bytes)
{
    std::string seed = kHeadMark;
    while (seed.size() < 300000) {
        seed += "seeded run log line of the site monitoring unit\n";
    }
    StartWithRunLog(seed);

    /* stale at first: no answer, the plug-in prepares the archive */
    ExpectNoAnswer("C9FB0001" "0180F00000", "C9FB 0001");
    std::string start;
    ASSERT_TRUE(zevtest::Eventually(
        [&] {
            start = Ask("C9FB0001" "0180F00000", "C9FB 0001", 3000);
            return !start.empty();
        },
        kLimitMs, 1))
        << m_unit.RunLog();
    const std::string archive = m_unit.ReadFile("/tmp/ms_limit_run_log.tar.gz");
    ASSERT_FALSE(archive.empty());
    const size_t uBlocks = (archive.size() + kBlock - 1) / kBlock;
    /* {0, sub-command 1, block count, block size 128, object F0, FF} */
    EXPECT_EQ("C9FB 0001" "0001" + Hex2(uBlocks) + "80F0FF", start);

    std::string joined;
    for (size_t i = 0; i < uBlocks; i++) {
        const std::string got = Ask("C9FB0002" "02" + Hex2(i) + "F000", "C9FB 0002");
        const std::string want = "C9FB 0002" "00" "02" + Hex2(i) + "F000";
        ASSERT_EQ(0u, got.rfind(want, 0)) << i << ": " << got;
        const size_t uLen = std::strtoul(got.substr(want.size(), 2).c_str(), nullptr, 16);
        const std::string bytes = FromHex(got.substr(want.size() + 2));
        ASSERT_EQ(uLen, bytes.size()) << i;
        ASSERT_EQ(i + 1 < uBlocks ? kBlock : archive.size() - kBlock * i, uLen) << i;
        joined += bytes;
    }
    ASSERT_EQ(Hex(archive), Hex(joined));

    /* Debian's tools read the joined blocks: a bzip2 stream holding one member of 256000 bytes */
    const std::string joinedPath = m_unit.HostPath("/tmp/joined.tar.bz2");
    m_unit.WriteFile("/tmp/joined.tar.bz2", joined);
    int iStatus = -1;
    const std::string test = RunHost("bzip2 -tv '" + joinedPath + "'", &iStatus);
    EXPECT_EQ(0, iStatus) << test;
    const std::string listing = RunHost("tar -tjvf '" + joinedPath + "'", &iStatus);
    EXPECT_EQ(0, iStatus) << listing;
    EXPECT_NE(std::string::npos, listing.find(" 256000 ")) << listing;
    EXPECT_EQ(listing.size() - std::string("tmp/ms_limit_run_log.log\n").size(),
              listing.find("tmp/ms_limit_run_log.log\n"))
        << "one member, named as on the unit: " << listing;
    EXPECT_EQ(1u, std::count(listing.begin(), listing.end(), '\n')) << listing;
    const std::string member = RunHost("tar -xjOf '" + joinedPath + "' tmp/ms_limit_run_log.log", &iStatus);
    EXPECT_EQ(0, iStatus);
    EXPECT_EQ(m_unit.ReadFile("/tmp/ms_limit_run_log.log"), member) << "the board's cut copy";
    EXPECT_EQ(std::string::npos, member.find(kHeadMark)) << "the run log's head was cut off";
    EXPECT_NE(std::string::npos, member.find("seeded run log line")) << "the seeded lines before the unit's own";

    /* the master lost the last block: it is answered again */
    const size_t uLast = uBlocks - 1;
    const std::string again = Ask("C9FB0003" "02" + Hex2(uLast) + "F000", "C9FB 0003");
    EXPECT_EQ("C9FB 0003" "00" "02" + Hex2(uLast) + "F000" + Hex(std::string(1, static_cast<char>(archive.size() - kBlock * uLast))) +
                  Hex(archive.substr(kBlock * uLast)),
              again);

    /* the next start finds the archive stale again */
    ExpectNoAnswer("C9FB0004" "0180F00000", "C9FB 0004");
}

}  // namespace
