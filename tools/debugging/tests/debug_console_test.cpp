/*
 * The debugging console: its names, command lines and reply printing, and
 * end to end against a running sitectl on a simulated board.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "debug_console.h"
#include "eventually.h"
#include "unit_runner.h"

namespace {

/* What a call printed into a memory stream. */
template <typename Fn>
std::string Printed(Fn fn)
{
    // open_memstream sets the pointer and the length when the stream is flushed or closed, so the
    // string may be built only after fclose. The buffer comes from malloc and belongs to the
    // caller, hence the free. A call that prints nothing yields an empty string.
    char *pszBuf = nullptr;
    size_t len = 0;
    FILE *pOut = open_memstream(&pszBuf, &len);
    fn(pOut);
    fclose(pOut);
    std::string text(pszBuf, len);
    free(pszBuf);
    return text;
}

// Runs Build as main would, on a command line made of words. The words are taken by value because
// argv needs writable characters; its pointers lead into that copy and are good only until the
// function returns. argv has no closing null pointer here, so the count is the one bound Build
// gets.
DebugAction BuildFrom(CDebugConsole &console, std::vector<std::string> words, DebugRequest *pstReq, std::string *pOut)
{
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(&word[0]);
    }
    // The exit status is not handed to the caller; the end-to-end tests check it as the status of
    // the real program.
    int iStatus = 0;
    DebugAction eAction = DEBUG_ACTION_EXIT;
    *pOut = Printed([&](FILE *pFile) {
        eAction = console.Build(static_cast<int>(argv.size()), argv.data(), pstReq, &iStatus, pFile);
    });
    return eAction;
}

// A console with modules 0 and 6 and levels 1 and 4, enough for the command tests: "E_FAULT DBG"
// must become the numbers 6 and 1. The module lines have to come before "[Level]", which turns the
// lines after it into levels.
CDebugConsole ConsoleWithNames()
{
    CDebugConsole console;
    console.ParseLine("E_SYSTEM 0x00\n");
    console.ParseLine("E_FAULT\t0x06 // fault manager\n");
    console.ParseLine("[Level]\n");
    console.ParseLine("DBG 1\n");
    console.ParseLine("ERR 0x4\n");
    return console;
}

TEST(DebugConsoleConf, LinesNameModulesAndLevels)
{
    struct Case {
        const char *pszLine;
        bool bLevel;
        u16 u16Id;
        // An ignored line is mostly looked up at 0, where it would show if 0x40 (64) wrapped round
        // the 64 modules or a missing value were read as 0.
        const char *pszName;   /* expected name at the id, "" for none */
    };
    const Case kCases[] = {
        {"E_ONE 0x01 // module one\n",  false, 1, "E_ONE"},
        {"E_ONE 1\n",                  false, 1, "E_ONE"},
        {"  E_TAB\t0x02\n",            false, 2, "E_TAB"},
        {"E_CRLF 0x03\r\n",            false, 3, "E_CRLF"},
        {"E_BIG 0x3f\n",               false, 63, "E_BIG"},
        {"E_OUT 0x40\n",               false, 0, ""},        /* beyond the 64 modules: ignored */
        {"// E_COMMENT 0x05\n",        false, 5, ""},
        {"E_NOVALUE\n",                false, 0, ""},
        {"LVL 4\n",                    true,  4, "LVL"},
        {"LVL_OUT 6\n",                true,  0, ""},
    };
    for (const Case &c : kCases) {
        // A new console for each line, so that a name left by an earlier case, such as E_ONE at 1,
        // cannot satisfy a later one.
        CDebugConsole console;
        if (c.bLevel) {
            console.ParseLine("[Level]\n");
        }
        console.ParseLine(c.pszLine);
        const char *pszGot = c.bLevel ? console.LevelName(c.u16Id) : console.ModuleName(c.u16Id);
        EXPECT_STREQ(c.pszName, pszGot) << c.pszLine;
    }
    // The prefix is optional, reading ends at the first character that is not a hex digit, and the
    // low 16 bits remain: 0x12345678 gives 0x5678.
    EXPECT_EQ(0x1234u, HexStringToDec("0x1234zz"));
    EXPECT_EQ(0xABCu, HexStringToDec("abc"));
    EXPECT_EQ(0x5678u, HexStringToDec("0x12345678"));   /* kept in 16 bits */
}

TEST(DebugConsoleConf, ModuleLineAfterLevelSectionNamesALevel)
{
    CDebugConsole console;
    console.ParseLine("[Module]\n");
    console.ParseLine("E_A 2\n");
    console.ParseLine("[Level]\n");
    // The section decides the table, not the look of the name: E_B goes to the levels although it
    // is spelled like a module, and module 3 stays empty.
    console.ParseLine("E_B 3\n");
    EXPECT_STREQ("E_A", console.ModuleName(2));
    EXPECT_STREQ("", console.ModuleName(3));
    EXPECT_STREQ("E_B", console.LevelName(3));
}

// Checks what Build makes of a command line: the action, what it prints, and the numbers of a
// request that is to be sent.
TEST(DebugConsoleCommand, CommandLinesBecomeRequests)
{
    struct Case {
        std::vector<std::string> words;
        DebugAction eAction;
        long lType;
        u16 u16P1;
        u16 u16P2;
        u16 u16P3;
        const char *pszPrinted;   /* a part of what is printed */
    };
    // Type numbers are hex without a prefix: "8001" is 0x8001, and "18002" splits into type 0x8002
    // and 1. A longer word such as "slot" or "task" works like its first letter. An equipment of 0
    // is refused, "k" tolerates an extra word, and "t" with two extra words is not recognized.
    const Case kCases[] = {
        {{"debugging", "ivra", "v", "8001,1,2"},    DEBUG_ACTION_SEND, DEBUG_REQ_SIG_VALUE, 0x8001, 1, 2, ""},
        {{"debugging", "ivra", "V", "8001,0,2"},    DEBUG_ACTION_EXIT, 0, 0, 0, 0, "wrong input , format err"},
        {{"debugging", "ivra", "value"},            DEBUG_ACTION_EXIT, 0, 0, 0, 0, "debugging ivra ?/h --- list help info"},
        {{"debugging", "ivra", "i", "8002"},        DEBUG_ACTION_SEND, DEBUG_REQ_TYPE_EQUIPS, 0x8002, 0, 0, ""},
        {{"debugging", "ivra", "slot", "18002"},    DEBUG_ACTION_SEND, DEBUG_REQ_EQUIP_INFO, 0x8002, 1, 0, ""},
        {{"debugging", "ivra", "task"},             DEBUG_ACTION_SEND, DEBUG_REQ_TASKS, 0, 0, 0, ""},
        {{"debugging", "ivra", "k", "12"},          DEBUG_ACTION_SEND, DEBUG_REQ_STACK, 0, 0, 0, ""},
        {{"debugging", "ivra", "a", "8001,1,5,0,12"}, DEBUG_ACTION_SEND, DEBUG_REQ_SET_SIG, 0x8001, 1, 5, "12 \n"},
        {{"debugging", "ivra", "E_FAULT", "DBG"},   DEBUG_ACTION_SEND, DEBUG_REQ_LOG_LEVEL, 6, 1, 0, ""},
        {{"debugging", "ivra", "E_FAULT", "TRACE"}, DEBUG_ACTION_EXIT, 0, 0, 0, 0, "Module or Level name err"},
        {{"debugging", "ivra", "E_NONE", "DBG"},    DEBUG_ACTION_EXIT, 0, 0, 0, 0, "Module or Level name err"},
        {{"debugging", "ivra", "E_FAULT"},          DEBUG_ACTION_EXIT, 0, 0, 0, 0, "Unrecognized command line argument"},
        {{"debugging", "ivra", "t", "x", "y"},      DEBUG_ACTION_EXIT, 0, 0, 0, 0, "Unrecognized command line argument"},
        {{"debugging", "ivra"},                     DEBUG_ACTION_EXIT, 0, 0, 0, 0, "Welcome to use ivra debugging tool"},
        {{"debugging", "ivra", "?"},                DEBUG_ACTION_EXIT, 0, 0, 0, 0, "--- Set module level"},
        {{"debugging", "ivra", "h"},                DEBUG_ACTION_EXIT, 0, 0, 0, 0, "[MODULE] : \nE_SYSTEM\nE_FAULT\n[LEVEL] : \nDBG\nERR\n"},
        {{"debugging", "ivra", "d"},                DEBUG_ACTION_DELETE, 0, 0, 0, 0, ""},
    };
    for (const Case &c : kCases) {
        CDebugConsole console = ConsoleWithNames();
        DebugRequest stReq{};
        std::string printed;
        // The failure message shows the command word, or "ivra" for the case that has only two
        // words.
        EXPECT_EQ(c.eAction, BuildFrom(console, c.words, &stReq, &printed)) << c.words[2 < c.words.size() ? 2 : 1];
        // An empty expected text is found in any output, so those cases leave the printed text
        // unchecked.
        EXPECT_NE(std::string::npos, printed.find(c.pszPrinted)) << printed;
        // The zeros in the exit and delete cases are only fillers; the request's fields count when
        // it is to be sent.
        if (c.eAction == DEBUG_ACTION_SEND) {
            EXPECT_EQ(c.lType, stReq.lType);
            EXPECT_EQ(c.u16P1, stReq.u16P1);
            EXPECT_EQ(c.u16P2, stReq.u16P2);
            EXPECT_EQ(c.u16P3, stReq.u16P3);
        }
    }
}

TEST(DebugConsoleCommand, SetValueCarriesIntegerOrFloatBytes)
{
    CDebugConsole console = ConsoleWithNames();
    DebugRequest stReq{};
    std::string printed;
    // KIND 1 makes the value a float, KIND 0 an integer; both travel in the same four bytes. 3.5
    // has an exact binary form, so the comparison below can be exact.
    ASSERT_EQ(DEBUG_ACTION_SEND, BuildFrom(console, {"debugging", "ivra", "a", "8001,1,5,1,3.5"}, &stReq, &printed));
    EXPECT_EQ("3.500000 \n", printed);
    float fValue = 0;
    memcpy(&fValue, stReq.au8Value, 4);
    EXPECT_EQ(3.5f, fValue);
    // The same request is filled a second time, so Build has to replace the four float bytes of
    // the first command.
    ASSERT_EQ(DEBUG_ACTION_SEND, BuildFrom(console, {"debugging", "ivra", "a", "8001,1,5,0,-12"}, &stReq, &printed));
    EXPECT_EQ("-12 \n", printed);
    DebugRequestMsg stMsg{};
    DebugPackRequest(&stReq, &stMsg);
    // Numbers go low byte first: 0x8001 is 01 80, and -12 is 0xFFFFFFF4, sent as F4 FF FF FF. The
    // message type is not among these bytes.
    const u8 au8Body[DEBUG_REQ_LEN] = {0x01, 0x80, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0xF4, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, memcmp(au8Body, stMsg.au8Body, sizeof(au8Body)));
}

TEST(DebugConsoleReply, RepliesPrintAsTheConsoleShowsThem)
{
    struct Case {
        long lType;
        std::vector<u8> data;
        const char *pszExpected;
    };
    // A task reply is a four-byte count, then entries with a 32-byte name followed by the rate,
    // low byte first: 0x10 0x27 is 0x2710. The name is padded to 18 columns but not cut to them,
    // so the 32-character one runs straight into its 7. Printing must stop at 32 characters or it
    // would read on into the rate.
    const std::vector<u8> kTasks = [] {
        std::vector<u8> v = {2, 0, 0, 0};
        std::vector<u8> entry(DEBUG_TASK_ENTRY_LEN, 0);
        memcpy(entry.data(), "FaultMgr", 8);
        entry[32] = 0x10;
        entry[33] = 0x27;   /* 10000 */
        v.insert(v.end(), entry.begin(), entry.end());
        std::vector<u8> full(DEBUG_TASK_ENTRY_LEN, 'x');   /* a 32-character name is not terminated */
        full[32] = 7;
        full[33] = full[34] = full[35] = 0;
        v.insert(v.end(), full.begin(), full.end());
        return v;
    }();
    // The identity 0x1003 and the slot 0x02 are stored low byte first, ahead of a 20-byte ESN of
    // 19 letters and a terminator. The error case starts with BD 21 where this reply has zeros.
    const std::vector<u8> kInfo = [] {
        std::vector<u8> v = {0, 0, 0, 0, 1, 0, 0x02, 0x80, 1, 0, 0x03, 0x10, 0x02, 0x00};
        const char kEsn[20] = "ABCDEFGHIJKLMNOPQRS";
        v.insert(v.end(), kEsn, kEsn + 20);
        return v;
    }();
    // A reply's type is its request's type plus one. PrintResult gets no length, so the data
    // itself must say where it ends, by a count or a terminator. For a set signal an empty text
    // means success and any other text shown here an error; type 16 is unknown and prints nothing.
    const Case kCases[] = {
        {4,  {'1', '.', '5', 0}, "[Result] : 1.5\n"},
        {6,  {0x02, 0x80, 2, 0, 0x02, 0x10, 0x13, 0x10}, "[Result] : Equip Id List :0x1002 0x1013 \n"},
        {6,  {0x02, 0x80, 0, 0}, "[Result] : Equip Id List :\n"},
        {8,  {0xBD, 0x21}, "[Result] : Error\n"},
        {8,  kInfo, "[Result] : \nEquip Id : 0x1003 Slot : 0x02 ESN : ABCDEFGHIJKLMNOPQRS\n\n"},
        {10, kTasks, "Task Id Num:2\nTask Name     Cpu Rate%\nFaultMgr          10000\n"
                     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx7\n"},
        {12, {'a', 't', '\n', 0}, "Exception Stack Info:at\n"},
        {14, {0, 0}, "Set Sig Val OK!\n"},
        {14, {'s', 'e', 't', 0}, "Set Sig Val Err\n"},
        {16, {'x', 0}, ""},
    };
    for (const Case &c : kCases) {
        CDebugConsole console;
        static DebugReplyMsg s_reply;
        // The buffer is shared by the cases; without clearing, a short reply would be followed by
        // bytes of the longer one before it.
        memset(&s_reply, 0, sizeof(s_reply));
        s_reply.lType = c.lType;
        memcpy(s_reply.au8Data, c.data.data(), c.data.size());
        EXPECT_EQ(c.pszExpected, Printed([&](FILE *pOut) { console.PrintResult(&s_reply, pOut); })) << c.lType;
    }
}

class DebugConsoleBoard : public zevtest::BoardTest {};

TEST_F(DebugConsoleBoard, LevelFileKeepsTheLevelsSetAndListShowsThem)
{
    CDebugConsole console = ConsoleWithNames();
    DebugRequest stReq{};
    std::string printed;
    // The reply below says only "ok", so the module and level to keep must come from this command.
    // Build and PrintResult therefore have to be called on the same console.
    ASSERT_EQ(DEBUG_ACTION_SEND, BuildFrom(console, {"debugging", "ivra", "E_FAULT", "ERR"}, &stReq, &printed));
    static DebugReplyMsg s_reply;
    memset(&s_reply, 0, sizeof(s_reply));
    s_reply.lType = DEBUG_REQ_LOG_LEVEL + 1;
    memcpy(s_reply.au8Data, "ok", 3);
    console.PrintResult(&s_reply, stdout);
    // The file has a fixed size, 64 times 129 or 8256 bytes, even when a single level was set.
    EXPECT_EQ(64u * 129u, zevtest::ReadBoardFile(DEBUGGING_CFG_FILE).size());

    // A second console stands for the next start of the program. As in main, the levels are loaded
    // before the names are read, so loading must not depend on names.
    CDebugConsole next;
    ASSERT_TRUE(next.LoadLevels(DEBUGGING_CFG_FILE));
    next.ParseLine("E_FAULT 0x06\n");
    next.ParseLine("[Level]\n");
    next.ParseLine("DBG 1\n");
    next.ParseLine("ERR 4\n");
    std::string list = Printed([&](FILE *pOut) { next.List(pOut); });
    EXPECT_NE(std::string::npos, list.find("0x06:E_FAULT\t\t:ERR\n")) << list;
    // No level was ever set for E_SYSTEM, so its place after the colon stays empty.
    EXPECT_NE(std::string::npos, list.find("0x00:E_SYSTEM\t\t:\n")) << list;
}

/* ---- end to end: the console against a running sitectl ---- */

class DebuggingUnit : public ::testing::Test {
protected:
    // Each test gets a unit of its own. A failed ASSERT here makes gtest skip the test body, so no
    // console runs against a unit that has not finished starting.
    void SetUp() override
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
    }
    // Returns the program's exit status. A printed reply gives 0, even when the unit answers with
    // an error text; "l", "h" and "d" end with 1 although they did their work.
    int Console(const std::vector<std::string> &words, std::string *pOutput)
    {
        std::vector<std::string> args = {"debugging", "ivra"};
        args.insert(args.end(), words.begin(), words.end());
        return m_unit.RunProgram(args, pOutput, 30000);
    }
    zevtest::UnitRun m_unit{100};
};

TEST_F(DebuggingUnit, EveryRequestTypeIsAnswered)
{
    struct Case {
        std::vector<std::string> words;
        int iStatus;
        const char *pszExpected;   /* a part of the output */
    };
    // The order matters: "l" shows DBG because the E_FAULT command before it kept the level in the
    // file, and each command is a new process that knows only what it loads. Several signal
    // requests expect the unit's error text, since the point is that an answer comes back.
    const Case kCases[] = {
        {{"t"},                       0, "Task Name     Cpu Rate%\n"},
        {{"task"},                    0, "FaultMgr"},
        {{"k"},                       0, "Exception Stack Info:get stack info err,stack info no exist\n"},
        {{"E_FAULT", "DBG"},          0, ""},   /* prints nothing; its effect: DebugLevelOfAModule... */
        {{"l"},                       1, "0x06:E_FAULT\t\t:DBG\n"},
        {{"v", "8001,1001,2"},        0, "[Result] : get sig value err\n"},
        {{"i", "8001"},               0, "[Result] : Equip Id List :"},
        {{"s", "8001"},               0, "[Result] : "},
        {{"a", "8001,1001,5,0,12"},   0, "12 \nSet Sig Val Err\n"},
        {{"a", "8001,1001,5,1,3.5"},  0, "3.500000 \nSet Sig Val Err\n"},
        {{"v", "8001,0,2"},           1, "wrong input , format err\n"},
        {{"h"},                       1, "E_FAULT\n"},
    };
    for (const Case &c : kCases) {
        std::string output;
        EXPECT_EQ(c.iStatus, Console(c.words, &output)) << c.words[0] << ": " << output;
        EXPECT_NE(std::string::npos, output.find(c.pszExpected)) << c.words[0] << ": " << output;
    }
}

/* A level set from the console is the unit's: a debug line of that module
 * that the start's level keeps out reaches the run log afterwards. The
 * system equipment logs one every ten minutes of board time ("EQ_SYS: ten
 * min", equipment manager); the health ring counts the minutes. */
TEST(DebuggingUnitLevel, DebugLevelOfAModuleLetsItsDebugLinesIntoTheRunLog)
{
    zevtest::UnitRun unit{300};
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.RunLog();
    const std::string kLine = "EQ_SYS: ten min";
    /* eleven minutes at the start's level: no debug line */
    ASSERT_TRUE(zevtest::Eventually(
        [&] {
            const std::string ring = unit.ReadFile("/mnt/log/fault_manager_health_check.ivra");
            // The size is checked before byte 4 is read, and the cast keeps counts above 127 from
            // turning negative. Eleven minutes are past the ten-minute mark, so the line has been
            // due once by then.
            return ring.size() >= 12 && static_cast<unsigned char>(ring[4]) >= 11;
        },
        zevtest::kEventuallyLimitMs, 20))
        << unit.RunLog();
    // Its size is also the offset for the later search, so only lines written after this copy can
    // satisfy it.
    const std::string before = unit.RunLog();
    ASSERT_EQ(std::string::npos, before.find(kLine)) << "the start's level lets debug lines through";
    std::string output;
    ASSERT_EQ(0, unit.RunProgram({"debugging", "ivra", "E_EQUIP_MANAGER", "DBG"}, &output, 30000)) << output;
    /* the step comes after 600 of the system's second runs, which a loaded host merges at this scale: a
     * few times the usual limit (an idle host logs it within seconds) */
    EXPECT_TRUE(unit.WaitForInRunLog(kLine, before.size(), 4 * zevtest::kEventuallyLimitMs))
        << "no debug line of the equipment manager after its level was set:\n" << unit.RunLog().substr(before.size());
}

TEST_F(DebuggingUnit, QueueIsTheUnitsAndComesBackAfterDeletion)
{
    std::string output;
    ASSERT_EQ(0, Console({"t"}, &output)) << output;
    if (m_unit.Namespaced()) {
        ASSERT_TRUE(m_unit.EnterUnitNamespaces());   /* its queue is in its own IPC namespace */
    }
    // ftok derives the key from the file's inode and device, so the root's path as seen from here
    // leads to the same queue the console finds. With flags 0, msgget opens the queue and never
    // creates it.
    key_t hostKey = ftok(m_unit.Root().c_str(), DEBUG_QUEUE_PROJECT);
    int iQueue = msgget(hostKey, 0);
    ASSERT_GE(iQueue, 0);
    struct msqid_ds stDs;
    ASSERT_EQ(0, msgctl(iQueue, IPC_STAT, &stDs));
    EXPECT_EQ(0600u, stDs.msg_perm.mode & 0777u);
    // The console refuses a queue owned by anyone but its own user or root.
    EXPECT_EQ(geteuid(), stDs.msg_perm.uid);

    // Status 1 is what the console returns for a delete, even a successful one; the printed text
    // tells the two apart.
    EXPECT_EQ(1, Console({"d"}, &output));
    EXPECT_NE(std::string::npos, output.find("Succeed to delete queue. id = ")) << output;
    /* the next poll of the unit makes it again */
    ASSERT_TRUE(zevtest::Eventually([hostKey] { return msgget(hostKey, 0) >= 0; }, zevtest::kEventuallyLimitMs, 2));
    EXPECT_EQ(0, Console({"t"}, &output));
    EXPECT_NE(std::string::npos, output.find("FaultMgr")) << output;
}

TEST_F(DebuggingUnit, ConsoleWithoutUnitSaysSoInsteadOfWaiting)
{
    m_unit.Stop();
    // A System V queue outlives the process that made it. Left in place, it would take the
    // request, and the console would wait and report a missing reply instead. It is removed after
    // the stop because a running unit would make it again.
    m_unit.RemoveDebugQueue();
    std::string output;
    EXPECT_EQ(1, Console({"t"}, &output));
    EXPECT_NE(std::string::npos, output.find("OpenQueue exec err")) << output;
}

TEST_F(DebuggingUnit, CrashBackTraceIsShownAfterTheRestart)
{
    kill(m_unit.Pid(), SIGSEGV);
    int iStatus = 0;
    ASSERT_TRUE(m_unit.WaitForExit(&iStatus, 30000));
    // The unit must still die of the signal itself after recording the trace, not end with an
    // ordinary exit status.
    ASSERT_TRUE(WIFSIGNALED(iStatus));
    EXPECT_EQ(SIGSEGV, WTERMSIG(iStatus));
    // Taken after the crash, so that the first start's success line is not mistaken for the
    // second's.
    size_t uFrom = m_unit.RunLog().size();
    ASSERT_TRUE(m_unit.Start());
    ASSERT_TRUE(m_unit.WaitForInRunLog("[SYSTEM_INIT] Success...", uFrom, 60000));
    std::string output;
    ASSERT_EQ(0, Console({"k"}, &output));
    // The record has to survive the restart, and position 0 means nothing may be printed ahead of
    // it.
    EXPECT_EQ(0u, output.find("Exception Stack Info:**************** Exception Info Record By sys ****************\n"))
        << output;
    EXPECT_NE(std::string::npos, output.find("sitectl")) << output;
}

}  // namespace
