/*
 * The modem tests, which no command word binds, called in this process on
 * its board against the simulator's AT modem on ttyS4 (the unit's port is
 * the board's pseudo-terminal, the modem hears it only at its own speed and
 * follows /dev/gprs) and the board's PPP scripts and stand-ins (sim/ppp/).
 * The tests that wait on the modem run in a process of their own at a high
 * time scale; the parsers and the address setting run here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <termios.h>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "devsim.h"
#include "eventually.h"
#include "probix.h"
#include "probix_session.h"
#include "probix_trace.h"
#include "qta.h"

using probixtest::Has;
using probixtest::ProbixTest;

namespace {

// Handed to InOwnProcess() by each test that waits on the modem. The waits those tests check are
// measured in board milliseconds, through BoardMs() or the trace's stamps, so their bounds do not
// depend on this scale.
const std::vector<std::string> kScale = {"ZEV_TIME_SCALE=20"};
constexpr int kOwnLimitMs = 240000;

/* Board milliseconds since the platform loaded. */
u64 BoardMs()
{
    u32 u32Low = 0;
    u32 u32High = 0;
    QTA_GetCpuTick(&u32Low, &u32High);
    u32 u32MsHigh = 0;
    u32 u32MsLow = 0;
    // The two calls order their halves differently: the tick comes low word first, the
    // milliseconds high word first. Swapping the last two arguments would still compile and give a
    // wildly wrong time.
    QTA_CpuTick2Ms(u32Low, u32High, &u32MsHigh, &u32MsLow);
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<u64>(u32MsHigh) << 32) | u32MsLow;
}

/* What a call printed on the console. */
template <typename Fn>
std::string Printed(Fn fn)
{
    // gtest allows one stdout capture at a time, so calls of Printed() must not be nested. A
    // failure reported inside fn is printed to stdout as well and so lands in the returned text.
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

size_t Count(const std::string &text, const std::string &part)
{
    size_t uCount = 0;
    // The search resumes behind each match, so overlapping matches count once. An empty part would
    // match at the same place for ever; callers must pass some text.
    for (size_t uAt = text.find(part); uAt != std::string::npos; uAt = text.find(part, uAt + part.size())) {
        ++uCount;
    }
    return uCount;
}

// Every line gets its newline, the last one too, so a pattern ending in \n can demand that a trace
// line ends there.
std::string Lines(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &line : lines) {
        out += line + "\n";
    }
    return out;
}

speed_t SpeedCode(const std::string &speed)
{
    const std::pair<const char *, speed_t> kCodes[] = {{"2400", B2400},   {"4800", B4800},   {"9600", B9600},
                                                       {"19200", B19200}, {"38400", B38400}, {"57600", B57600},
                                                       {"115200", B115200}};
    for (const auto &code : kCodes) {
        if (speed == code.first) {
            return code.second;
        }
    }
    // A speed outside the table marks the test as failed but lets it run on at 9600, because
    // ADD_FAILURE does not leave the function.
    ADD_FAILURE() << "no speed " << speed;
    return B9600;
}

/* The simulator's modem on ttyS4 with these keys, joined to the unit's port. */
class Modem {
public:
    // The keys are appended directly to the modem's name, so a non-empty string has to begin with
    // its comma, as in ",creg=1".
    explicit Modem(const std::string &keys = "") { Replace(keys); }
    /* A fresh modem (powered, echo on) in place of the last one. */
    void Replace(const std::string &keys)
    {
        // The old simulator is destroyed first. With the second reset alone the new one would be
        // constructed while the old one still existed.
        m_pSim.reset();
        m_pSim.reset(new devsim::Simulator());
        std::string error;
        EXPECT_TRUE(m_pSim->Add("at-modem@ttyS4" + keys, &error)) << error;
        EXPECT_TRUE(m_pSim->Start(&error)) << error;
        /* the simulator finds the line once the port is made: asked at the modem's
         * own speed until it answers, the port's settings then as they were */
        const int iFd = UartTakePort(GPRS_PORT);
        ASSERT_GE(iFd, 0);
        termios stOld{};
        ASSERT_EQ(0, BRD_SerialGetAttr(iFd, &stOld));
        termios stRaw = stOld;
        // Raw mode keeps the line discipline from changing or echoing the bytes of the command and
        // its reply. The speed then comes from the modem's own setting, so a case with
        // ",speed=57600" is joined at 57600.
        cfmakeraw(&stRaw);
        cfsetospeed(&stRaw, SpeedCode(m_pSim->Get("ttyS4", "speed")));
        ASSERT_EQ(0, BRD_SerialSetAttr(iFd, &stRaw));
        bool bJoined = false;
        // Up to 200 tries, ending at the first reply that holds OK. The buffer is zeroed for each
        // try and filled to at most 63 of its 64 bytes, so strstr always meets a terminator.
        for (int i = 0; i < 200 && !bJoined; ++i) {
            char acReply[64] = {0};
            (void)BRD_SerialWrite(iFd, "AT\r", 3);
            bJoined = UartReadPort(iFd, acReply, sizeof(acReply) - 1) > 0 && strstr(acReply, "OK") != nullptr;
        }
        // The settings go back and the port is released before bJoined is judged, so a modem that
        // never answered does not leave the port raw at the modem's speed.
        ASSERT_EQ(0, BRD_SerialSetAttr(iFd, &stOld));
        UartReleasePort(iFd);
        ASSERT_TRUE(bJoined) << "the modem never answered";
        // Set last, so that the AT probes of the joining loop stay out of what Trace() returns and
        // the tests count.
        m_uFrom = m_pSim->TraceSize();
    }
    devsim::Simulator &Sim() { return *m_pSim; }
    /* The trace since the modem joined (or since the last Mark). */
    std::vector<std::string> Trace() const
    {
        const std::vector<std::string> all = m_pSim->Trace();
        return std::vector<std::string>(all.begin() + static_cast<long>(m_uFrom), all.end());
    }
    // Moves the start of Trace() to now. Indexes that MsOf() gave out before a Mark() count from
    // the old start and no longer fit.
    void Mark() { m_uFrom = m_pSim->TraceSize(); }
    /* Board ms of the first trace line holding the text at or after uFrom (its index in *puAt), -1 for none. */
    long long MsOf(const std::string &text, size_t uFrom = 0, size_t *puAt = nullptr) const
    {
        const std::vector<std::string> trace = Trace();
        // The search includes uFrom itself, so passing on the index of one event finds the next
        // event at or after it, which checks their order as well. When nothing matches, *puAt
        // keeps its value.
        for (size_t i = uFrom; i < trace.size(); ++i) {
            if (Has(trace[i], text)) {
                if (puAt != nullptr) {
                    *puAt = i;
                }
                // The stamp is the number a trace line starts with; stoll stops at the first
                // character that is not part of it.
                return std::stoll(trace[i]);
            }
        }
        return -1;
    }

private:
    std::unique_ptr<devsim::Simulator> m_pSim;
    size_t m_uFrom = 0;
};

/* The handlers' argument vectors. */
int Call(int (*pfn)(int, char *[]), std::vector<std::string> words)
{
    // The words are taken by value, so the handler gets writable characters that live until it
    // returns. Pointers are collected from the finished vector, which must not grow afterwards.
    std::vector<char *> argv;
    for (std::string &w : words) {
        argv.push_back(&w[0]);
    }
    // The closing null is not counted: {"webaddr"} gives an argc of 1 and a null argv[1], as main
    // would get it.
    argv.push_back(nullptr);
    return pfn(static_cast<int>(words.size()), argv.data());
}

// The program's own trace file as a whole, not to be mixed up with Modem::Trace(), which is the
// simulator's view of the line. Tests that check it case by case empty the file first.
std::string Trace() { return zevtest::ReadBoardFile(PROBIX_TRACE_FILE); }

TEST(ProbixModemParsers, RegistrationStateIsTheDigitAfterTheFirstComma)
{
    struct Case {
        std::string reply;
        int iState;
    };
    // In the second case the first comma is the one before 5, and the later commas do not matter.
    // The last case gives its length, 13 (1 for the NUL, 2 for the line end, 10 for the text),
    // because a string built from the bare literal would end at the NUL and be empty.
    const Case cases[] = {
        {"\r\n+CREG: 0,1\r\n\r\nOK\r\n", 1},
        {"ATE0\r\r\nOK\r\nAT+CREG?\r\r\n+CREG: 2,5,\"00C3\",\"1234\"\r\n", 5},
        {"\r\n+CREG: 0,2\r\n", 2},
        {"+CREG: 0,0", 0},
        {"\r\n+CME ERROR: 10\r\n", -1},   /* no comma */
        {"", -1},
        {"+CREG: 0,", -1},                /* nothing after it */
        {"+CREG: 0,x1", -1},
        {std::string("\0\r\n+CREG: 0,5", 13), 5},   /* a NUL byte before it does not end the reply */
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.iState, RegStateOf(c.reply.data(), c.reply.size())) << c.reply;
    }
    // The text has 10 characters, so a length of 9 ends right after the comma and the result must
    // be the same as for a reply cut off there.
    EXPECT_EQ(-1, RegStateOf("+CREG: 0,1", 9)) << "the digit past the length given";
    EXPECT_TRUE(ReplyHolds("\r\n%TSIM 1\r\n", 11, "%TSIM 1"));
    EXPECT_FALSE(ReplyHolds("\r\n%TSIM 0\r\n", 11, "%TSIM 1"));
    EXPECT_FALSE(ReplyHolds("O", 1, "OK"));
    EXPECT_FALSE(ReplyHolds("OKAY", 1, "OK")) << "only within the length read";
}

TEST(ProbixModemParsers, TheLinkAddressFromIfconfigsOutput)
{
    struct Case {
        const char *pszLine;
        bool bFound;
        u8 au8Addr[4];
    };
    // The good lines show that a blank, a newline or the end of the string may close the address.
    // The refused ones have three numbers, a number over 255, an empty number, a letter behind the
    // last, four digits in one number, or no "inet addr:" marker.
    const Case cases[] = {
        {"          inet addr:10.64.1.2  P-t-P:10.64.64.64  Mask:255.255.255.255\n", true, {10, 64, 1, 2}},
        {"inet addr:255.0.0.1\n", true, {255, 0, 0, 1}},
        {"inet addr:1.2.3.4", true, {1, 2, 3, 4}},
        {"inet addr:1.2.3\n", false, {}},
        {"inet addr:256.1.1.1\n", false, {}},
        {"inet addr:1..2.3\n", false, {}},
        {"inet addr:1.2.3.4x\n", false, {}},
        {"inet addr:0001.2.3.4\n", false, {}},
        {"inet6 addr: fe80::1/64 Scope:Link\n", false, {}},
        {"ppp0      Link encap:Point-to-Point Protocol\n", false, {}},
    };
    for (const Case &c : cases) {
        // None of the refused lines starts its address with 9, so a 9 still standing in the first
        // byte shows that a partly read address was not stored.
        u8 au8Got[4] = {9, 9, 9, 9};
        EXPECT_EQ(c.bFound, PppAddressOf(c.pszLine, au8Got)) << c.pszLine;
        if (c.bFound) {
            EXPECT_EQ(0, memcmp(c.au8Addr, au8Got, 4)) << c.pszLine;
        } else {
            EXPECT_EQ(9, au8Got[0]) << "nothing kept of " << c.pszLine;
        }
    }
    /* the output read in lines of up to 127 characters: a marker split by that is no address */
    const std::string text = "ppp0      Link encap:Point-to-Point Protocol\n          inet addr:bad  P-t-P:1.1.1.1\n" +
                             std::string(120, ' ') + "inet addr:7.7.7.7\n          inet addr:10.0.0.9  Mask:x\n";
    FILE *pIn = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    ASSERT_NE(nullptr, pIn);
    u8 au8Got[4] = {};
    EXPECT_TRUE(PppAddressIn(pIn, au8Got));
    fclose(pIn);
    const u8 au8Expect[4] = {10, 0, 0, 9};
    EXPECT_EQ(0, memcmp(au8Expect, au8Got, 4));
}

TEST_F(ProbixTest, TheWebAddressTakesAtMost32CharactersNotBeginningWithAMinus)
{
    EXPECT_STREQ(PROBIX_WEB_ADDR_DEFAULT, web_addr) << "the product's setting until one is set";
    const std::string thirtyTwo(32, 'a');
    struct Case {
        std::vector<std::string> words;
        int iResult;
        std::string after;
    };
    const Case cases[] = {
        {{"webaddr", thirtyTwo}, 0, thirtyTwo},
        {{"webaddr", "10.1.1.1"}, 0, "10.1.1.1"},   /* the rest of the buffer zeroed */
        {{"webaddr", thirtyTwo + "b"}, -1, "10.1.1.1"},
        {{"webaddr", "-f"}, -1, "10.1.1.1"},
        {{"webaddr", "-c1000000"}, -1, "10.1.1.1"},
        {{"webaddr", ""}, -1, "10.1.1.1"},
        {{"webaddr"}, -1, "10.1.1.1"},
        {{"webaddr", "host.example", "more"}, 0, "host.example"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : "(none)");
        int iResult = 0;
        const std::string out = Printed([&] { iResult = Call(Probix_Web_Addr, c.words); });
        EXPECT_EQ(c.iResult, iResult);
        EXPECT_EQ(c.iResult == 0 ? "          Set Web address ok\n" : "      Set Web address fail\n", out);
        EXPECT_EQ(c.after, web_addr);
        // Compares everything behind the address up to the end of the buffer, terminator included,
        // which the string comparison above cannot see.
        EXPECT_EQ(std::string(sizeof(web_addr) - c.after.size(), '\0'),
                  std::string(web_addr + c.after.size(), sizeof(web_addr) - c.after.size()));
    }
    EXPECT_TRUE(Has(Trace(), "In function Probix_Web_Addr"));
    // web_addr is a global of this process, and this test runs in the process it shares with
    // others, so the default is put back for whatever runs next, this test's own first check
    // included.
    snprintf(web_addr, sizeof(web_addr), "%s", PROBIX_WEB_ADDR_DEFAULT);
}

TEST_F(ProbixTest, ModemPortIsOpenedRawAtTheTableSpeedAndGivenBackAsItWas)
{
    if (!zevtest::InOwnProcess(kOwnLimitMs, kScale)) {
        return;   /* the port is held for the process's whole run */
    }
    // Before GSM_CommOpen() both calls return 0 bytes and no error code, so a caller sees a closed
    // port as a silent modem.
    EXPECT_EQ(0, GSM_CommSendBytes("AT\r", 3)) << "closed";
    char acBuf[8];
    EXPECT_EQ(0, GSM_CommReadBytes(acBuf, sizeof(acBuf)));
    const int iFd = UartTakePort(GPRS_PORT);
    ASSERT_GE(iFd, 0);
    struct Case {
        int iSpeed;
        u32 u32Line;
    };
    // The first seven speeds are taken as given. 4800, 14400 and 0 are not in the table and fall
    // back to 57600, with the open still succeeding.
    const Case cases[] = {{9600, 9600},   {115200, 115200}, {57600, 57600}, {1200, 1200}, {2400, 2400},
                          {19200, 19200}, {38400, 38400},   {4800, 57600},  {14400, 57600}, {0, 57600}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.iSpeed);
        /* as another test left it: 19200 8E2 */
        ASSERT_EQ(0, set_speed(iFd, 19200));
        // Two stop bits and even parity differ from the 8N1 the open must set. In the 19200 case,
        // where the speed is the same before and after, they are what shows that the open changed
        // the line and the close restored it.
        ASSERT_EQ(0, set_Parity(iFd, 8, 2, 'E'));
        ASSERT_EQ(1, GSM_CommOpen(c.iSpeed));
        EXPECT_EQ(iFd, m_Port) << "the held port";
        BrdSerialLine stLine{};
        ASSERT_EQ(0, BRD_SerialLineGet(GPRS_PORT, &stLine));
        EXPECT_EQ(c.u32Line, stLine.u32Speed);
        EXPECT_EQ(8, stLine.u8DataBits);
        EXPECT_EQ(1, stLine.u8StopBits);
        EXPECT_EQ('N', stLine.cParity);
        EXPECT_EQ(1, stLine.u8Raw);
        EXPECT_EQ(0, stLine.u8Vmin);
        // Closing gives back the settings and sets m_Port to -1, but the held descriptor stays
        // open: the next round sets iFd again without taking the port anew.
        GSM_CommClose();
        EXPECT_EQ(-1, m_Port);
        ASSERT_EQ(0, BRD_SerialLineGet(GPRS_PORT, &stLine));
        EXPECT_EQ(19200u, stLine.u32Speed) << "the settings found are given back";
        EXPECT_EQ('E', stLine.cParity);
        EXPECT_EQ(2, stLine.u8StopBits);
    }
}

TEST_F(ProbixTest, RegistrationQueriesAtTheQuerySpeedWithTheirWaits)
{
    if (!zevtest::InOwnProcess(kOwnLimitMs, kScale)) {
        return;
    }
    Modem modem(",creg=1");
    struct Case {
        const char *pszStates;
        int iState;
    };
    // 1 and 5 are the registered states that let the dial-up go on; 0 and 2 are passed through as
    // they are, and an error reply without a comma gives -1.
    const Case cases[] = {{"1", 1}, {"5", 5}, {"2", 2}, {"0", 0}, {"err", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszStates);
        ASSERT_TRUE(modem.Sim().Set("ttyS4", "creg", c.pszStates));
        modem.Mark();
        const u64 u64Start = BoardMs();
        EXPECT_EQ(c.iState, GSM_GetRegInfor());
        EXPECT_GE(BoardMs() - u64Start, 3000u) << "1 s after ATE0, 2 s after the query";
        size_t uAt = 0;
        const long long llEcho = modem.MsOf("CC04 U at 115200 ATE0", 0, &uAt);
        // Searched from the index of the ATE0 line, so a query sent before the echo was turned off
        // would give -1 and fail.
        const long long llQuery = modem.MsOf("CC04 U at 115200 AT+CREG?", uAt);
        ASSERT_GE(llEcho, 0) << Lines(modem.Trace());
        ASSERT_GE(llQuery, 0) << Lines(modem.Trace());
        EXPECT_GE(llQuery - llEcho, 500) << "the query a second after the echo's end";
    }
    /* the speed of the queries is iBaudeRate: the modem at 57600 is not heard at 115200 */
    ASSERT_TRUE(modem.Sim().Set("ttyS4", "creg", "1"));
    ASSERT_TRUE(modem.Sim().Set("ttyS4", "speed", "57600"));
    // With the modem at 57600 and iBaudeRate still at 115200, the query shows up in the trace as
    // lost and the result is -1, the same as for a reply that cannot be read. Setting iBaudeRate
    // to 57600 makes the same call work, which shows that each query opens the port at the current
    // value of that global.
    modem.Mark();
    EXPECT_EQ(-1, GSM_GetRegInfor());
    EXPECT_GE(modem.MsOf("CC04 U lost 115200 41542B435245473F0D"), 0) << Lines(modem.Trace());
    iBaudeRate = 57600;
    EXPECT_EQ(1, GSM_GetRegInfor());
    iBaudeRate = 115200;
}

TEST_F(ProbixTest, SimCardCheckAsksUpToThreeTimes)
{
    if (!zevtest::InOwnProcess(kOwnLimitMs, kScale)) {
        return;
    }
    Modem modem;
    struct Case {
        const char *pszAnswers;
        int iResult;
        size_t uQueries;
    };
    // The answers are given in turn and a single one is repeated, so "0" serves all three queries.
    // In "0:0:0:1" the good answer would be the fourth, which is never asked for.
    const Case cases[] = {{"1", 0, 1}, {"0:0:1", 0, 3}, {"0", -1, 3}, {"0:0:0:1", -1, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszAnswers);
        ASSERT_TRUE(modem.Sim().Set("ttyS4", "sim", c.pszAnswers));
        modem.Mark();
        zevtest::WriteBoardFile(PROBIX_TRACE_FILE, "");
        int iResult = 0;
        const std::string out = Printed([&] { iResult = Call(GPRS_CheckSimCard, {"gprssim"}); });
        EXPECT_EQ(c.iResult, iResult);
        // The console's ok line has a blank before its newline, while the trace's line, checked
        // below, has none.
        EXPECT_EQ(c.iResult == 0 ? "probix gprs_sim ok \n" : "probix gprs_sim fail\n", out);
        EXPECT_EQ(c.uQueries, Count(Lines(modem.Trace()), "CC04 U at 115200 AT%TSIM\n"));
        const std::string trace = Trace();
        EXPECT_TRUE(Has(trace, "In function GPRS_CheckSimCard\n"));
        EXPECT_TRUE(Has(trace, c.iResult == 0 ? "probix gprs_sim ok\n" : "probix gprs_sim fail\n")) << trace;
    }
}

TEST_F(ProbixTest, TheQueriesWithoutTheirPortAnswerNothing)
{
    if (!zevtest::InOwnProcess(kOwnLimitMs, kScale)) {
        return;
    }
    /* a folder where the port's link would be made: the port cannot be opened */
    ASSERT_EQ(0, mkdir(zevtest::HostPath("/sim/tty/ttyS4").c_str(), 0755));
    zevtest::WriteBoardFile("/dev/gprs", "");
    EXPECT_EQ(0, GSM_CommOpen(115200));
    // The calls are expected to return 0, so the variables start at -9 to show that each call
    // really ran and set its result.
    int iState = -9;
    int iSim = -9;
    int iOff = -9;
    EXPECT_EQ("", Printed([&] {
        iState = GSM_GetRegInfor();
        iSim = GSM_IsSimCardOnline();
        iOff = GSM_PowerOff();
    }));
    // A port that cannot be opened gives a state of 0, not the -1 of an unreadable reply. For the
    // card check 0 means no card, so GPRS_CheckSimCard below fails with -1.
    EXPECT_EQ(0, iState);
    EXPECT_EQ(0, iSim);
    EXPECT_EQ(0, iOff) << "the power-down is taken for done when the port cannot be asked";
    EXPECT_EQ("D", zevtest::ReadBoardFile("/dev/gprs"));
    EXPECT_EQ("probix gprs_sim fail\n", Printed([] { EXPECT_EQ(-1, Call(GPRS_CheckSimCard, {"gprssim"})); }));
}

TEST_F(ProbixTest, PowerCycleDownThroughItsControlAndUpAtTheSpeedFound)
{
    if (!zevtest::InOwnProcess(kOwnLimitMs, kScale)) {
        return;
    }
    struct Case {
        const char *pszKeys;
        bool bControl;          /* the board has /dev/gprs */
        int iResult;
        const char *pszSpeeds;  /* the search's lines */
        const char *pszLast;    /* the speed last tried, "" none */
        const char *pszPower;   /* what /dev/gprs holds after */
    };
    // The search tries 9600, 115200, 57600, 19200 and 38400 in this order and stops at the first
    // speed that answers. 4800 is not among them, so that case runs through all five and ends at
    // 38400.
    const Case cases[] = {
        {"", true, 0, "9600 115200", "115200", "E"},
        {",speed=57600", true, 0, "9600 115200 57600", "57600", "E"},
        {",speed=9600", true, 0, "9600", "9600", "E"},
        /* never found: the speed last tried, no answer to the speed setting */
        {",speed=4800", true, -1, "9600 115200 57600 19200 38400", "38400", "E"},
        /* it still answers after the power-down: the power-up is not tried */
        {",stuck=1", true, -1, "", "", "D"},
        /* no power control: a board without the modem fails (checked before anything is written) */
        {"", false, -1, "", "", nullptr},
    };
    Modem modem;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pszKeys) + (c.bControl ? "" : " no control"));
        // The control file is made empty or removed before the new modem starts, so the letter
        // read from it afterwards was written by this case and not left by the last.
        if (c.bControl) {
            zevtest::WriteBoardFile("/dev/gprs", "");
        } else {
            (void)unlink(zevtest::HostPath("/dev/gprs").c_str());
        }
        modem.Replace(c.pszKeys);
        zevtest::WriteBoardFile(PROBIX_TRACE_FILE, "");
        int iResult = 0;
        const std::string out = Printed([&] { iResult = Call(GPRS_Ctrl, {"gprsctl"}); });
        EXPECT_EQ(c.iResult, iResult);
        std::string expect;
        for (const char *pszSpeed : {"9600", "115200", "57600", "19200", "38400"}) {
            const std::string speed = pszSpeed;
            // Both sides are padded with blanks so that only whole speeds match. The expected
            // lines come out in search order, and an empty list adds none, leaving just the
            // verdict.
            if (Has(std::string(" ") + c.pszSpeeds + " ", " " + speed + " ")) {
                expect += "bauderate = " + speed + "\n";
            }
        }
        expect += c.iResult == 0 ? "probix gprs_ctl ok\n" : "probix gprs_ctl fail\n";
        EXPECT_EQ(expect, out);
        const std::string trace = Trace();
        EXPECT_TRUE(Has(trace, "In function GPRS_Ctrl\n"));
        EXPECT_EQ(c.iResult != 0, Has(trace, "probix gprs_ctl fail\n")) << trace;
        const std::string found = std::string("gprs bauderate = ") + c.pszLast + "\n";
        EXPECT_EQ(*c.pszLast != '\0', Has(trace, found)) << trace;
        if (c.pszPower == nullptr) {
            EXPECT_FALSE(zevtest::BoardFileExists("/dev/gprs")) << "no control file made";
            EXPECT_TRUE(modem.Trace().empty()) << Lines(modem.Trace());
            // The checks below compare with pszPower, which is null here and must not be turned
            // into a string.
            continue;
        }
        EXPECT_EQ(c.pszPower, zevtest::ReadBoardFile("/dev/gprs"));
        if (c.iResult == 0) {
            /* down, 5 s, the probe unheard; up, 8 s, the search; the speed set for the queries */
            size_t uDown = 0;
            size_t uUp = 0;
            const long long llDown = modem.MsOf("CC04 power off", 0, &uDown);
            const long long llProbe = modem.MsOf("CC04 U off 4F4B0D", uDown);
            // Each search starts at the event before it, so the four stamps prove the order down,
            // probe, up, search as well as the waits. The bounds of 4000 and 7000 ms lie a second
            // under the 5 s and 8 s waits.
            const long long llUp = modem.MsOf("CC04 power on", uDown, &uUp);
            const long long llSearch = modem.MsOf("CC04 U ", uUp);
            ASSERT_TRUE(llDown >= 0 && llProbe >= 0 && llUp >= 0 && llSearch >= 0) << Lines(modem.Trace());
            EXPECT_GE(llProbe - llDown, 4000);
            EXPECT_GE(llSearch - llUp, 7000);
            EXPECT_GE(modem.MsOf(std::string("CC04 U at ") + c.pszLast + " AT+IPR=115200"), 0) << Lines(modem.Trace());
            // Whatever speed the modem was found at, AT+IPR is sent at that speed and the modem
            // ends at 115200, where the registration and card queries are sent.
            EXPECT_EQ("115200", modem.Sim().Get("ttyS4", "speed"));
            size_t uLost = 0;
            for (const std::string &line : modem.Trace()) {
                // Occurrences are counted, not lines, as one trace line may hold the bytes of
                // several probes.
                uLost += Has(line, "U lost ") ? Count(line, "4F4B0D") : 0;
            }
            // The blanks in the list are the speeds tried in vain: "9600 115200 57600" has two, so
            // ten probes must be lost, and "9600" has none.
            EXPECT_EQ(5 * Count(c.pszSpeeds, " "), uLost) << "five probes at each speed it does not run at\n"
                                                          << Lines(modem.Trace());
        }
    }
}

/* The dial-up's board: the PPP link's files of sim/ppp/ as the case wants them. */
void PppBoard(const char *pszAddress, bool bRefuse, const char *pszSilent)
{
    for (const char *pszName : {"address", "refuse", "silent"}) {
        (void)unlink(zevtest::HostPath(std::string("/sim/ppp/") + pszName).c_str());
    }
    if (pszAddress != nullptr) {
        zevtest::WriteBoardFile("/sim/ppp/address", pszAddress);
    }
    if (bRefuse) {
        zevtest::WriteBoardFile("/sim/ppp/refuse", "");
    }
    if (pszSilent != nullptr) {
        zevtest::WriteBoardFile("/sim/ppp/silent", pszSilent);
    }
    zevtest::WriteBoardFile("/sim/shell.log", "");
    zevtest::WriteBoardFile(PROBIX_TRACE_FILE, "");
}

/* The board commands of the shell log in order, without their stamps and notes. */
std::vector<std::string> Commands()
{
    std::vector<std::string> out;
    const std::string log = zevtest::ReadBoardFile("/sim/shell.log");
    size_t uAt = 0;
    while (uAt < log.size()) {
        const size_t uEnd = log.find('\n', uAt);
        // On a last line without newline uEnd is npos, and substr cuts the huge length down to the
        // rest of the log.
        const std::string line = log.substr(uAt, uEnd - uAt);
        uAt = (uEnd == std::string::npos) ? log.size() : uEnd + 1;
        if (line.rfind("    [board] ", 0) == 0) {
            continue;
        }
        /* "<date> <time> exit=N command" */
        const size_t uCommand = line.find(' ', line.find(' ', line.find(' ') + 1) + 1);
        // The command starts behind the third blank, after date, time and exit code. It is kept to
        // its last character, trailing blanks included, which the exact comparisons in the dial-up
        // test need.
        out.push_back(uCommand == std::string::npos ? line : line.substr(uCommand + 1));
    }
    return out;
}

// The whole line as printed on the console and written to the trace; counting it in a case's
// expected console gives the number of dial attempts.
const char kDialing[] = "GPRS dailing-----------/etc/ppp/ppp-on \"*99***1#\" \"CMNET\" \"\" \"\"\n";

TEST_F(ProbixTest, DialUpRegistersThenDialsThroughThePppScripts)
{
    if (!zevtest::InOwnProcess(kOwnLimitMs, kScale)) {
        return;
    }
    const std::string ping = std::string("ping -s 1 -w 5 ") + PROBIX_WEB_ADDR_DEFAULT + "\n";
    struct Case {
        const char *pszName;
        const char *pszCreg;
        const char *pszAddress;
        bool bRefuse;
        const char *pszSilent;
        const char *pszWebAddr;   /* set before, null: the default */
        int iResult;
        std::string console;
    };
    const std::string reg20 = [] {
        std::string s;
        // Twenty is the number of registration queries before the dial-up gives up, checked
        // against the modem's trace as well.
        for (int i = 0; i < 20; ++i) {
            s += "gsm_reg=2\n";
        }
        return s;
    }();
    // Each case is the whole expected console. A registered state leads to dialing at once; a
    // failed dial or ping is repeated until three attempts are used up, so the refused and the
    // silent case show their lines three times and the good ones once.
    const Case cases[] = {
        {"searching, then roaming", "2:2:5", "10.64.1.2\n", false, nullptr, nullptr, 0,
         "gsm_reg=2\ngsm_reg=2\ngsm_reg=5\n" + std::string(kDialing) + ping + "probix gprs_dial ok\n"},
        {"a reply without comma, then home", "err:1", "10.64.1.2\n", false, nullptr, "10.1.1.1", 0,
         "gsm_reg=-1\ngsm_reg=1\n" + std::string(kDialing) + "ping -s 1 -w 5 10.1.1.1\nprobix gprs_dial ok\n"},
        {"never registered", "2", "10.64.1.2\n", false, nullptr, nullptr, -1, reg20 + "probix gprs_dial fail\n"},
        {"the call refused", "1", "10.64.1.2\n", true, nullptr, nullptr, -1,
         "gsm_reg=1\n" + std::string(kDialing) + "can not find pppd  N\n" + kDialing + "can not find pppd  N\n" +
             kDialing + "can not find pppd  N\nprobix gprs_dial fail\n"},
        {"the host silent", "1", "10.64.1.2\n", false, PROBIX_WEB_ADDR_DEFAULT "\n", nullptr, -1,
         "gsm_reg=1\n" + std::string(kDialing) + ping + kDialing + ping + kDialing + ping + "probix gprs_dial fail\n"},
    };
    Modem modem;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(modem.Sim().Set("ttyS4", "creg", c.pszCreg));
        modem.Mark();
        PppBoard(c.pszAddress, c.bRefuse, c.pszSilent);
        snprintf(web_addr, sizeof(web_addr), "%s", c.pszWebAddr != nullptr ? c.pszWebAddr : PROBIX_WEB_ADDR_DEFAULT);
        // Cleared so that the address compared below was stored by this case and not by an earlier
        // one.
        memset(g_sIPaddr, 0, sizeof(g_sIPaddr));
        int iResult = 0;
        std::string out = Printed([&] { iResult = Call(GPRS_CheckDial, {"gprsdial"}); });
        EXPECT_EQ(c.iResult, iResult);
        /* the try that found pppd gone: the first, unless the refused pppd was slow to end */
        for (size_t uAt = out.find("can not find pppd  "); uAt != std::string::npos;
             uAt = out.find("can not find pppd  ", uAt + 1)) {
            // 19 is the length of "can not find pppd  " with its two blanks, so uNumber is where
            // the try number begins. It is checked to be 1 to 30 and then replaced by N, since the
            // exact try depends on timing.
            const size_t uNumber = uAt + 19;
            const size_t uEnd = out.find('\n', uNumber);
            const int iTry = atoi(out.c_str() + uNumber);
            EXPECT_TRUE(iTry >= 1 && iTry <= 30) << out;
            out.replace(uNumber, uEnd - uNumber, "N");
        }
        EXPECT_EQ(c.console, out);
        const std::vector<std::string> commands = Commands();
        ASSERT_GE(commands.size(), 2u);
        EXPECT_EQ("route del default > /dev/null 2>&1", commands[0]);
        EXPECT_EQ("/etc/ppp/ppp-off > /dev/null 2>&1 ", commands[1]);
        const std::string log = zevtest::ReadBoardFile("/sim/shell.log");
        const std::string trace = Trace();
        EXPECT_TRUE(Has(trace, "In function GPRS_CheckDial\n"));
        // Four states of 2 in a row occur only in the case that never registers; the one that
        // searches first has two. It must stop after the two clean-up commands, which therefore
        // run before the registration is asked for.
        if (Has(c.console, "gsm_reg=2\ngsm_reg=2\ngsm_reg=2\ngsm_reg=2")) {
            EXPECT_EQ(2u, commands.size()) << "no dial without a registration";
            EXPECT_TRUE(Has(trace, "gprs_dial test failed.Gsm register failed\n")) << trace;
            EXPECT_EQ(20u, Count(Lines(modem.Trace()), "U at 115200 AT+CREG?\n"));
            continue;
        }
        const size_t uAttempts = Count(c.console, kDialing);
        EXPECT_EQ(uAttempts, Count(log, "stand-in: /etc/ppp/ppp-on '*99***1#' CMNET '' [withheld]\n"));
        EXPECT_EQ(uAttempts, Count(log, "stand-in: pppd /dev/ttyS4 115200 "));
        EXPECT_TRUE(Has(trace, kDialing));
        if (c.iResult == 0) {
            const u8 au8Link[4] = {10, 64, 1, 2};
            EXPECT_EQ(0, memcmp(au8Link, g_sIPaddr, 4));
            EXPECT_TRUE(Has(trace, "Dail success! gprs ip: 10.64.1.2")) << trace;
            EXPECT_TRUE(Has(trace, "gprs_dial test ok\n"));
            /* the dial-up's own commands in their order, the link ended by the last */
            const std::vector<std::string> expect = {
                "/etc/ppp/ppp-off > /dev/null 2>&1 ",
                "/etc/ppp/ppp-on \"*99***1#\" \"CMNET\" \"\" \"\"",
                "pidof pppd > /dev/null 2>&1",
                "ifconfig ppp0 2>/dev/null ",
                "ping -s 1 -w 5 " + std::string(web_addr),
                "/etc/ppp/ppp-off >/dev/null 2>&1",
            };
            // Walks the log once and steps on whenever the next expected command turns up. Other
            // commands may stand between them, but all six must come in this order for uNext to
            // reach 6.
            size_t uNext = 0;
            for (const std::string &command : commands) {
                uNext += (uNext < expect.size() && command == expect[uNext]) ? 1 : 0;
            }
            EXPECT_EQ(expect.size(), uNext) << log;
            EXPECT_EQ(expect.back(), commands.back()) << log;
            EXPECT_EQ(-1, GprsPPPrunTest()) << "the link ended";
        } else {
            EXPECT_TRUE(Has(trace, "gprs_dial test fail\n")) << trace;
        }
        if (c.bRefuse) {
            EXPECT_EQ(3u, Count(trace, "can not find pppd\n")) << trace;
        }
        if (c.pszSilent != nullptr) {
            EXPECT_EQ(3u, Count(trace, std::string("ping ") + web_addr + " failed\n")) << trace;
            EXPECT_EQ(0, GprsPPPrunTest()) << "a failed ping leaves the link up";
            // The dial-up leaves pppd running when the ping fails, so the case ends it here and no
            // link outlives it.
            EXPECT_EQ(0, BRD_System("/etc/ppp/ppp-off"));
        }
    }
}

TEST_F(ProbixTest, DialUpGivesUpAfterThreeAttemptsOfThirtyTriesWithoutAnAddress)
{
    if (!zevtest::InOwnProcess(kOwnLimitMs, kScale)) {
        return;
    }
    Modem modem;
    // No address file: pppd starts and stays, but ifconfig shows no address for ppp0, so every try
    // of every attempt is used.
    PppBoard(nullptr, false, nullptr);
    const u64 u64Start = BoardMs();
    int iResult = 0;
    const std::string out = Printed([&] { iResult = Call(GPRS_CheckDial, {"gprsdial"}); });
    EXPECT_EQ(-1, iResult);
    EXPECT_EQ("gsm_reg=1\n" + std::string(kDialing) + kDialing + kDialing + "probix gprs_dial fail\n", out);
    /* each attempt: the 10 s after ppp-off, then 30 tries 2 s apart */
    EXPECT_GE(BoardMs() - u64Start, 3u * (10000u + 30u * 2000u));
    const std::string log = zevtest::ReadBoardFile("/sim/shell.log");
    // Three attempts of 30 tries ask for the address 90 times. The ping needs an address first and
    // so is never run.
    EXPECT_EQ(90u, Count(log, "stand-in: ifconfig ppp0\n"));
    EXPECT_EQ(0u, Count(log, "stand-in: ping"));
    EXPECT_EQ(90u, Count(zevtest::ReadBoardFile(PROBIX_TRACE_FILE), "get ppp0 ip fail\n"));
    /* the last attempt's pppd is still dialing; the next dial-up's ppp-off ends it */
    EXPECT_EQ(0, GprsPPPrunTest());
    EXPECT_EQ(0, BRD_System("/etc/ppp/ppp-off"));
    EXPECT_EQ(-1, GprsPPPrunTest());
}

}  // namespace
