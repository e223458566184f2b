/*
 * The lithium battery boards end to end: sitectl on a fresh board and the
 * device simulator's boards on can0, seen through the simulator's trace,
 * the unit's run log, its equipment list and its console.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "equip_info_list.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace {

const char *const kInfoList = zevtest::kEquipInfoList;

std::string Slurp(const std::string &path)
{
    // A file that does not exist yet reads as an empty string, so the waits on the trace can begin
    // before the simulator has written it.
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TraceLine {
    unsigned long ulMs;
    unsigned uId;
    std::string data;
};

/* The unit's frames on can0 of the board protocols (0x36, 0x37), in order. */
std::vector<TraceLine> BoardFrames(const std::string &trace)
{
    std::vector<TraceLine> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string ms, bus, dir, id, len, data;
        ls >> ms >> bus >> dir >> id >> len >> data;
        // Keeps what the unit itself sent (direction U) under a 29-bit identifier, which the trace
        // writes as eight hex digits.
        if (bus != "can0" || dir != "U" || id.size() != 8) {
            continue;
        }
        const unsigned uId = static_cast<unsigned>(strtoul(id.c_str(), nullptr, 16));
        // The protocol sits in bits 23 to 28: 0x1B8140FE shifted right by 23 is 0x37.
        const unsigned uProto = (uId >> 23) & 0x3F;
        if (uProto == 0x37 || uProto == 0x36) {
            out.push_back({strtoul(ms.c_str(), nullptr, 10), uId, data});
        }
    }
    return out;
}

std::vector<TraceLine> WithId(const std::vector<TraceLine> &frames, unsigned uId)
{
    // Trace order is kept, so front and back of the result are the earliest and the latest frame.
    std::vector<TraceLine> out;
    for (const TraceLine &t : frames) {
        if (t.uId == uId) {
            out.push_back(t);
        }
    }
    return out;
}

bool WaitFor(const std::function<bool()> &pred, int iMs)
{
    // The limit is host time, not scaled board time. The predicate is tried before the clock is
    // looked at, so it runs at least once even with a limit of 0.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

/* A stored board record: id, slot, S, T. */
struct BoardRecord {
    unsigned uId;
    unsigned uSlot;
    unsigned uS;
    unsigned uT;
};

// Holds one unit and at most one simulator process; m_pid is -1 while no simulator runs. Both work
// on the same board root, and the simulator can be replaced while the unit keeps running.
class AcbDevsimUnit : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Runs after a failed ASSERT as well, so no child process is left behind. StopSim does
        // nothing when the simulator is already stopped.
        StopSim();
        m_unit.Stop();
    }
    void StartSim(const std::vector<std::string> &devices)
    {
        const std::string tool = std::string(ZEV_BIN_DIR) + "/devsim";
        // Set before the spawn so that the child inherits it. The unit gets the same scale through
        // m_unit, which keeps the trace's times comparable with the unit's intervals.
        setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
        std::vector<std::string> args = {tool, "--board", m_unit.Root(), "--trace", Trace()};
        args.insert(args.end(), devices.begin(), devices.end());
        m_pid = zevtest::SpawnChild(tool, args);
        // Overwrites m_pid, so a running simulator must be stopped with StopSim before the next
        // one is started.
        ASSERT_GT(m_pid, 0);
    }
    void StopSim()
    {
        if (m_pid > 0) {
            (void)kill(m_pid, SIGTERM);
            (void)zevtest::WaitChild(m_pid, 10000);
            // Marks the process as gone, so that a second call does not signal a process id that
            // may belong to something else by then.
            m_pid = -1;
        }
    }
    std::string Trace() const { return m_unit.HostPath("/sim/devsim.trace"); }
    void StartUnit()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
    }
    std::string Console(const std::vector<std::string> &words)
    {
        // The exit status is dropped; a command that fails is noticed by its output lacking the
        // expected text.
        std::vector<std::string> args = {"debugging", "ivra"};
        args.insert(args.end(), words.begin(), words.end());
        std::string output;
        (void)m_unit.RunProgram(args, &output, 30000);
        return output;
    }
    bool WaitOutput(const std::vector<std::string> &words, const std::string &text)
    {
        // The command is run afresh on each try, because the value it prints changes while the
        // unit works.
        return WaitFor([&] { return Console(words).find(text) != std::string::npos; }, 60000);
    }
    void SetBatteryType(unsigned uType)
    {
        // Type 6 is sent as "8001,1,2022,0,6". The reply is checked because everything after it
        // depends on the new type being accepted.
        ASSERT_NE(std::string::npos, Console({"a", "8001,1,2022,0," + std::to_string(uType)}).find("Set Sig Val OK!"));
    }
    std::vector<BoardRecord> Records() const
    {
        const std::string list = m_unit.ReadFile(kInfoList);
        std::vector<BoardRecord> out;
        // Each char goes through u8 first; where char is signed, a byte such as 0xE0 would
        // otherwise turn negative and spoil the upper bits.
        auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<u8>(list[at]) | (static_cast<u8>(list[at + 1]) << 8)); };
        // The list has a head of 8 bytes and records of 26, so the second record starts at 34. A
        // cut-off record at the end is left out, and an empty file gives no records.
        for (size_t at = 8; at + 26 <= list.size(); at += 26) {
            if (u16(at + 2) == 0x8019) {
                // T is stored as two 16-bit halves, low half first: 02 00 58 16 gives 0x16580002.
                out.push_back({u16(at), u16(at + 4), u16(at + 6), u16(at + 8) | (u16(at + 10) << 16)});
            }
        }
        return out;
    }
    const BoardRecord *RecordOf(unsigned uS) const
    {
        // The returned pointer leads into this static vector, which the next call replaces.
        // Callers must read the field they want at once and not keep the pointer.
        static std::vector<BoardRecord> s_records;
        s_records = Records();
        for (const BoardRecord &r : s_records) {
            if (r.uS == uS) {
                return &r;
            }
        }
        return nullptr;
    }

    static constexpr unsigned kScale = 50;
    zevtest::UnitRun m_unit{kScale};
    pid_t m_pid = -1;
};

TEST_F(AcbDevsimUnit, BoardsAreFoundPolledAndKeepTheirIdsOnlyWithBatteryTypeSix)
{
    // The simulator is started before the unit, so its trace covers the unit's first frames.
    // Boards 4 and 5 answer like the others, but their identities have to be ignored.
    StartSim({"can-liboard@can0:1,S=0xE001,volt=52.0", "can-liboard@can0:2,S=0xE002,volt=53.0",
              "can-liboard@can0:3,S=0xE003,volt=52.5,soh=90",
              "can-liboard@can0:4,S=0xDFFF",                /* below 0xE000 */
              "can-liboard@can0:5,S=0xE005,T=0x16740005"}); /* month 13 */
    StartUnit();
    /* "Battery Type" 1: some 30 s of board time with nothing of protocol 0x37 */
    ASSERT_TRUE(WaitFor([&] { return Count(Slurp(Trace()), " can0 U 1") >= 60; }, 120000)) << "the rectifiers' frames";
    EXPECT_TRUE(BoardFrames(Slurp(Trace())).empty());
    EXPECT_EQ(0u, Count(m_unit.RunLog(), "Found KAPH"));
    // The line break directly after the colon means an empty list: no group exists while the
    // battery type is 1.
    EXPECT_NE(std::string::npos, Console({"i", "8018"}).find("Equip Id List :\n")) << Console({"i", "8018"});

    SetBatteryType(6);
    ASSERT_TRUE(WaitFor([&] { return Count(m_unit.RunLog(), "Found KAPH ") >= 3; }, 120000)) << m_unit.RunLog();
    // With the boards found there is exactly one group, and its id is 0x60.
    ASSERT_TRUE(WaitOutput({"i", "8018"}, "Equip Id List :0x60 \n"));
    /* two poll B frames of address 1: a minute and more of board time */
    ASSERT_TRUE(WaitFor([&] { return WithId(BoardFrames(Slurp(Trace())), 0x1B8160FEu).size() >= 2; }, 120000));
    // One snapshot serves all the checks below, since the simulator goes on writing to the trace.
    const std::vector<TraceLine> f = BoardFrames(Slurp(Trace()));
    /* three start broadcasts first */
    ASSERT_GE(f.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(0x1B8080FEu, f[i].uId);
        // Item 0x135 with word 1 and value 0, in the layout that AcbBusTest::Item builds.
        EXPECT_EQ("0135000100000000", f[i].data);
    }
    // Counted over the whole snapshot: the start broadcast is not repeated once polling has begun.
    EXPECT_EQ(3u, WithId(f, 0x1B8080FEu).size());
    /* then the address queries of 1..16, in order */
    size_t at = 3;
    for (unsigned a = 1; a <= 16; ++a) {
        // Other frames may lie between two queries and are stepped over, but the next query must
        // be for the next address. Address 2 gives 0x1B8250FE, and addresses without a board are
        // asked as well.
        while (at < f.size() && ((f[at].uId >> 8) & 0xFF) != 0x50) {
            ++at;
        }
        ASSERT_LT(at, f.size());
        EXPECT_EQ(0x1B8050FEu | (a << 16), f[at].uId) << a;
        ++at;
    }
    /* poll A every 4.9 s and poll B every 60 s of board time: a loaded host lets the unit fall behind the
     * trace's clock (never ahead), so the gaps are at least these, and 12 or 13 polls A lie between two polls B */
    const std::vector<TraceLine> a1 = WithId(f, 0x1B8140FEu);
    ASSERT_GE(a1.size(), 10u);
    // The mean over all gaps, so one delayed poll does not decide the result. The limit lies about
    // a tenth below 4900 ms, as 54000 does below 60000.
    const double dGapA = static_cast<double>(a1.back().ulMs - a1.front().ulMs) / static_cast<double>(a1.size() - 1);
    EXPECT_GE(dGapA, 4400.0);
    const std::vector<TraceLine> b1 = WithId(f, 0x1B8160FEu);
    EXPECT_GE(static_cast<double>(b1[1].ulMs - b1[0].ulMs), 54000.0);
    size_t uBetween = 0;
    bool bIn = false;
    // Counts the polls A from the first poll B up to the second. 600 runs divided by 49 is 12.24,
    // hence 12 or 13 depending on where the first one falls.
    for (const TraceLine &t : f) {
        if (t.uId == 0x1B8160FEu) {
            if (bIn) {
                break;
            }
            bIn = true;
        } else if (bIn && t.uId == 0x1B8140FEu) {
            ++uBetween;
        }
    }
    EXPECT_TRUE(uBetween == 12 || uBetween == 13) << uBetween;
    /* the clock frame of each board: 01 00 YY MM DD hh mm ss */
    for (unsigned uAddr : {1u, 2u, 3u}) {
        const std::vector<TraceLine> t = WithId(f, 0x1B8081FEu | (uAddr << 16));
        ASSERT_FALSE(t.empty()) << uAddr;
        EXPECT_EQ("0100", t[0].data.substr(0, 4));
        // The data is hex text with two characters per byte, so byte 2 starts at character 4. The
        // year counts from 2000: 1A is 26, that is 2026.
        const unsigned uYear = static_cast<unsigned>(strtoul(t[0].data.substr(4, 2).c_str(), nullptr, 16));
        EXPECT_GE(uYear, 24u);
        const unsigned uMonth = static_cast<unsigned>(strtoul(t[0].data.substr(6, 2).c_str(), nullptr, 16));
        EXPECT_TRUE(uMonth >= 1 && uMonth <= 12) << t[0].data;
    }
    /* the ignored identities made nothing; the three have their records and signals */
    EXPECT_EQ(3u, Records().size());
    EXPECT_EQ(nullptr, RecordOf(0xDFFF));
    EXPECT_EQ(nullptr, RecordOf(0xE005));
    ASSERT_NE(nullptr, RecordOf(0xE002));
    // The ids are copied out now, because the later stages compare them after the records have
    // changed.
    const unsigned uId1 = RecordOf(0xE001)->uId;
    const unsigned uId2 = RecordOf(0xE002)->uId;
    const unsigned uId3 = RecordOf(0xE003)->uId;
    EXPECT_EQ(2u, RecordOf(0xE002)->uSlot);
    EXPECT_EQ(0x16580002u, RecordOf(0xE002)->uT);
    char acWhat[32];
    snprintf(acWhat, sizeof(acWhat), "8019,%x,1006", uId2);
    EXPECT_TRUE(WaitOutput({"v", acWhat}, "[Result] : 53.000000")) << Console({"v", acWhat});
    snprintf(acWhat, sizeof(acWhat), "8019,%x,1033", uId3);
    // Signal 0x1033 holds the board's address. The line break in the expected text keeps a longer
    // number that begins with 3 from matching.
    EXPECT_TRUE(WaitOutput({"v", acWhat}, "[Result] : 3\n")) << Console({"v", acWhat});
    EXPECT_TRUE(WaitOutput({"v", "8018,60,1002"}, "[Result] : 52.500000")) << Console({"v", "8018,60,1002"});
    EXPECT_TRUE(WaitOutput({"v", "8018,60,101f"}, "[Result] : 3\n"));
    EXPECT_TRUE(WaitOutput({"v", "8018,60,1022"}, "[Result] : 90\n")) << "KAPH3 SOH";

    /* board 1 falls silent, board 2 moves to 7, a new board takes address 3 */
    StopSim();
    // The run log only grows; searching from this length on finds just what the new set of boards
    // causes.
    const size_t uLog = m_unit.RunLog().size();
    StartSim({"can-liboard@can0:1,S=0xE001,silent=0", "can-liboard@can0:7,S=0xE002,T=0x16580002,switch=7",
              "can-liboard@can0:3,S=0xE0AA"});
    char acDel1[32];
    char acDel3[32];
    snprintf(acDel1, sizeof(acDel1), "Del:0x%x\n", uId1);
    snprintf(acDel3, sizeof(acDel3), "Del:0x%x\n", uId3);
    // Waits for the removal that comes last. By then the removal of board 3 must be in the log
    // too, which the checks below rely on.
    ASSERT_TRUE(WaitFor([&] { return m_unit.RunLog().find(acDel1, uLog) != std::string::npos; }, 180000))
        << m_unit.RunLog().substr(uLog);
    const std::string log = m_unit.RunLog().substr(uLog);
    ASSERT_NE(std::string::npos, log.find(acDel3));
    EXPECT_LT(log.find(acDel3), log.find(acDel1)) << "the silent board goes at the rescan the new board causes";
    EXPECT_NE(std::string::npos, log.find("EqNo.2>7R"));
    // The list file is polled because it may be written later than the log line. The null check
    // comes first, as the record may be absent in between.
    ASSERT_TRUE(WaitFor([&] { return RecordOf(0xE002) != nullptr && RecordOf(0xE002)->uSlot == 7; }, 30000));
    EXPECT_EQ(uId2, RecordOf(0xE002)->uId) << "the moved board keeps its id";
    ASSERT_NE(nullptr, RecordOf(0xE0AA));
    // The identity decides the id, not the address: a new board at address 3 does not inherit the
    // id of the one before it.
    EXPECT_NE(uId3, RecordOf(0xE0AA)->uId);
    snprintf(acWhat, sizeof(acWhat), "8019,%x,1033", uId2);
    EXPECT_TRUE(WaitOutput({"v", acWhat}, "[Result] : 7\n")) << Console({"v", acWhat});
    EXPECT_TRUE(WaitOutput({"i", "8019"}, "Equip Id List :")) << Console({"i", "8019"});
    const std::string ids = Console({"i", "8019"});
    // The space at the end keeps the id from matching the beginning of a longer one.
    snprintf(acWhat, sizeof(acWhat), "0x%02x ", uId1);
    EXPECT_EQ(std::string::npos, ids.find(acWhat)) << ids;

    /* the unit started again: the stored records give the same ids */
    /* the list as its last update left it, not between that update's record and head */
    std::string before;
    // The predicate stores the contents it examines in before, so the text found at rest is
    // exactly the one compared after the restart.
    ASSERT_TRUE(WaitFor([&] { return zevtest::EquipInfoListAtRest(before = m_unit.ReadFile(kInfoList)); }, 30000));
    m_unit.Stop();
    const size_t uLog2 = m_unit.RunLog().size();
    StartUnit();
    // Two are enough: the boards at 7 and 3 answer, while board 1 is still silent.
    ASSERT_TRUE(WaitFor([&] { return Count(m_unit.RunLog().substr(uLog2), "Found KAPH ") >= 2; }, 120000));
    EXPECT_EQ(0u, Count(m_unit.RunLog().substr(uLog2), "NEW Id:"));
    EXPECT_EQ(before, m_unit.ReadFile(kInfoList)) << "ids and records kept byte for byte";
}

}  // namespace
