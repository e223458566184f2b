/*
 * Fault manager: start-up, health ring and query, error statistics, dead
 * loops, crash box and memory checks.
 */
#include <atomic>
#include <csignal>
#include <cstring>

#include <climits>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fault_box.h"
#include "fault_test_support.h"
#include "ivra_fault_mgr.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "child_process.h"
#include "kill_at_write.h"
#include "sim_control.h"
#include "temp_dir.h"

namespace {

using zevtest::Bytes;
using zevtest::U32At;

/* Samples only when a test asks: the period is an hour. */
const FaultMgrInitPara kQuietPara = {3600, 20, 10, 60};

class FaultMgrTest : public faulttest::FaultBoardTest {
protected:
    CFaultManager *Start(const FaultMgrInitPara &stPara = kQuietPara)
    {
        CFaultManager *pManager = CFaultManager::GetInstance();
        EXPECT_NE(nullptr, pManager);
        EXPECT_EQ(0u, pManager->Init(&stPara));
        return pManager;
    }
    /* A ring file of the given head and the overload flag of every record. */
    static void WriteRing(u32 u32Count, u32 u32Next, const std::vector<u32> &flags)
    {
        Bytes file;
        for (u32 v : {1u, u32Count, u32Next}) {
            for (int i = 0; i < 4; ++i) {
                file.push_back(static_cast<u8>(v >> (8 * i)));
            }
        }
        for (u32 u32Flag : flags) {
            Bytes rec(FAULT_HEALTH_REC_LEN, 0);
            rec[0] = static_cast<u8>(u32Flag);
            file.insert(file.end(), rec.begin(), rec.end());
        }
        zevtest::WriteBoardFile(FAULT_HEALTH_FILE, std::string(file.begin(), file.end()));
    }
    u32 HealthQuery()
    {
        Post(IVRA_MODULE_FAULT, IVRA_MSG_FAULT_HEALTH_QUERY, {});
        Bytes answer;
        u16 u16Seq = 0;
        EXPECT_TRUE(Answer(IVRA_MSG_FAULT_HEALTH_ANSWER, &answer, &u16Seq));
        EXPECT_EQ(7u, u16Seq);
        return answer.size() == 4 ? U32At(answer, 0) : 0;
    }
};

TEST_F(FaultMgrTest, ZeroPeriodIsRefusedBeforeAnyTaskExists)
{
    u32 u32Tasks = QTA_TaskNumGet();
    const FaultMgrInitPara stPara = {0, 20, 10, 60};
    EXPECT_EQ(IVRA_ERR_FAULT_PARAM, CFaultManager::GetInstance()->Init(&stPara));
    EXPECT_EQ(u32Tasks, QTA_TaskNumGet());
}

TEST_F(FaultMgrTest, StartMakesANewHealthFileAndRemovesTheConsoleLevels)
{
    zevtest::WriteBoardFile("/tmp/debugging_cfg", "levels of an earlier run");
    Start();
    std::string head = zevtest::ReadBoardFile(FAULT_HEALTH_FILE);
    EXPECT_EQ(std::string("\x01\0\0\0\0\0\0\0\0\0\0\0", 12), head);
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/debugging_cfg"));
}

TEST_F(FaultMgrTest, AHealthFileEmptyOrShorterThanItsHeadIsMadeAnew)
{
    const std::string head("\x01\0\0\0\0\0\0\0\0\0\0\0", 12);
    CFaultManager *pManager = CFaultManager::GetInstance();
    ASSERT_NE(nullptr, pManager);
    for (const std::string &found : {std::string(), std::string("\x01\0\0", 3), head.substr(0, 11)}) {
        zevtest::WriteBoardFile(FAULT_HEALTH_FILE, found);
        ASSERT_EQ(0, pManager->CreateHealthFile()) << found.size();
        EXPECT_EQ(head, zevtest::ReadBoardFile(FAULT_HEALTH_FILE)) << found.size();
        /* every minute's record finds its head again */
        EXPECT_EQ(0, pManager->WriteHealthRecord()) << found.size();
    }
    /* a file with records is kept */
    const std::string kept = zevtest::ReadBoardFile(FAULT_HEALTH_FILE);
    ASSERT_GT(kept.size(), head.size());
    ASSERT_EQ(0, pManager->CreateHealthFile());
    EXPECT_EQ(kept, zevtest::ReadBoardFile(FAULT_HEALTH_FILE));
}

TEST_F(FaultMgrTest, APowerCutWhileTheHealthFileIsMadeLeavesNoneOrAWholeOne)
{
    const std::string head("\x01\0\0\0\0\0\0\0\0\0\0\0", 12);
    CFaultManager *pManager = CFaultManager::GetInstance();
    ASSERT_NE(nullptr, pManager);
    u32 u32Whole = 0;
    const u32 u32Points = zevtest::ForEachKillPoint([] { (void)BRD_Unlink(FAULT_HEALTH_FILE); },
                                                    [pManager] { (void)pManager->CreateHealthFile(); },
                                                    [&](u32 u32Point) {
                                                        if (zevtest::BoardFileExists(FAULT_HEALTH_FILE)) {
                                                            EXPECT_EQ(head, zevtest::ReadBoardFile(FAULT_HEALTH_FILE))
                                                                << "kill point " << u32Point;
                                                            ++u32Whole;
                                                        }
                                                    });
    if (u32Points == 0) {
        GTEST_SKIP() << "no process tracing here";
    }
    EXPECT_GT(u32Whole, 0u);
}

TEST_F(FaultMgrTest, HealthQueryLooksAtTheTenNewestRecords)
{
    struct Case {
        const char *pszWhat;
        u32 u32Count;
        u32 u32Next;
        std::vector<u32> flags;
        u32 u32Status;
    };
    std::vector<u32> wrapNewestOverload(20, 0);
    for (u32 i : {2u, 1u, 0u, 19u, 18u, 17u, 16u, 15u, 14u, 13u}) {
        wrapNewestOverload[i] = 1;
    }
    std::vector<u32> wrapOldestOverload(20, 0);
    for (u32 i = 3; i <= 12; ++i) {
        wrapOldestOverload[i] = 1;
    }
    std::vector<u32> nineOfTen(10, 1);
    nineOfTen[4] = 0;
    const Case kCases[] = {
        {"new file",                0,  0, {},                             FAULT_HEALTH_UNKNOWN},
        {"nine records",            9,  9, std::vector<u32>(9, 1),         FAULT_HEALTH_UNKNOWN},
        {"ten overloads",           10, 10, std::vector<u32>(10, 1),       FAULT_HEALTH_OVERLOAD},
        {"nine of ten",             10, 10, nineOfTen,                     FAULT_HEALTH_OK},
        {"across the wrap",         20, 3, wrapNewestOverload,             FAULT_HEALTH_OVERLOAD},
        {"old overloads only",      20, 3, wrapOldestOverload,             FAULT_HEALTH_OK},
        {"head beyond the records", 20, 3, std::vector<u32>(5, 1),         FAULT_HEALTH_UNKNOWN},
    };
    Start();
    for (const Case &c : kCases) {
        WriteRing(c.u32Count, c.u32Next, c.flags);
        EXPECT_EQ(c.u32Status, HealthQuery()) << c.pszWhat;
    }
    ASSERT_EQ(0, BRD_Unlink(FAULT_HEALTH_FILE));
    EXPECT_EQ(static_cast<u32>(FAULT_HEALTH_UNKNOWN), HealthQuery()) << "no file";
}

TEST_F(FaultMgrTest, RingKeepsItsCapacityAndWraps)
{
    CFaultManager *pManager = Start();
    for (int i = 0; i < 25; ++i) {
        pManager->SampleHealth();
        ASSERT_EQ(0u, pManager->WriteHealthRecord());
    }
    std::string file = zevtest::ReadBoardFile(FAULT_HEALTH_FILE);
    Bytes bytes(file.begin(), file.end());
    ASSERT_EQ(FAULT_HEALTH_HEAD_LEN + 20u * FAULT_HEALTH_REC_LEN, bytes.size());
    EXPECT_EQ(1u, U32At(bytes, 0));
    EXPECT_EQ(20u, U32At(bytes, 4));
    EXPECT_EQ(5u, U32At(bytes, 8));
    /* the record of the sampling: overload flag, CPU and memory in percent, zeros, task entries */
    const u8 *pRec = pManager->GetHealthRecord();
    Bytes rec(pRec, pRec + FAULT_HEALTH_REC_LEN);
    EXPECT_LE(U32At(rec, 0), 1u);
    EXPECT_LE(U32At(rec, 4), 100u);
    EXPECT_LE(U32At(rec, 8), 100u);
    EXPECT_EQ(Bytes(128, 0), Bytes(rec.begin() + 12, rec.begin() + 140));
    EXPECT_EQ(0u, U32At(rec, FAULT_HEALTH_TASK_OFS));
}

TEST_F(FaultMgrTest, HealthIsSampledEveryPeriod)
{
    const FaultMgrInitPara stPara = {2, 4, 2, 100};
    Start(stPara);
    /* a second of virtual time is 10 ms: four samples fill the ring, the fifth wraps it */
    ASSERT_TRUE(zevtest::Eventually([] {
        std::string file = zevtest::ReadBoardFile(FAULT_HEALTH_FILE);
        return file.size() >= 12 && Bytes(file.begin(), file.end())[4] == 4 && Bytes(file.begin(), file.end())[8] != 0;
    }));
    /* at least 100 % would be needed for an overload */
    EXPECT_EQ(static_cast<u32>(FAULT_HEALTH_OK), HealthQuery());
}

enum LoadState : int { LOAD_ENDED = 0, LOAD_BLOCKED = 1, LOAD_SPINNING = 2 };
std::atomic<int> g_iLoad{LOAD_ENDED};

/* A known load: spins until it is told to stop, then blocks until it is told to end. */
void SpinTask(u32, u32, u32, u32)
{
    while (g_iLoad.load() == LOAD_SPINNING) {
    }
    while (g_iLoad.load() == LOAD_BLOCKED) {
        QTA_TaskDelay(1000);
    }
}

/* The tasks of a case's load end with the case, whatever it asserted. */
struct TaskEnd {
    std::atomic<int> &state;
    std::vector<u32> tasks;
    ~TaskEnd()
    {
        state.store(LOAD_ENDED);
        for (u32 u32Id : tasks) {
            while (u32Id != 0 && QTA_TaskIdValidate(u32Id) != 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
};

/* The known load the sampling adds ends with the case, whatever it asserted. */
struct SimLoadEnd {
    ~SimLoadEnd() { SIM_CpuLoad(0); }
};

TEST_F(FaultMgrTest, CpuSamplingFollowsAKnownLoad)
{
    /* threshold 60 %; the platform samples every 15 s of board time (150 ms) */
    CFaultManager *pManager = Start();
    g_iLoad.store(LOAD_SPINNING);
    u32 au32Spinners[2] = {0, 0};
    TaskEnd load{g_iLoad, {}};
    SimLoadEnd simLoad;
    const u32 au32Args[4] = {0, 0, 0, 0};
    for (u32 &u32Id : au32Spinners) {
        ASSERT_EQ(0u, QTA_TaskCreate("spin", &u32Id, SpinTask, 20, 4096, 0, au32Args));
        load.tasks.push_back(u32Id);
        ASSERT_LT(u32Id, FAULT_HEALTH_TASKS);
    }
    auto record = [pManager] {
        const u8 *pRec = pManager->GetHealthRecord();
        return Bytes(pRec, pRec + FAULT_HEALTH_REC_LEN);
    };
    auto taskShare = [](const Bytes &rec, u32 u32Id) { return U32At(rec, FAULT_HEALTH_TASK_OFS + 4 * u32Id); };
    /* tasks that never block take a share of a core, the blocked peer next to none; how large a share a
     * loaded host gives them is its own, so the shares are compared, not their size */
    Bytes spinning;
    /* the platform samples every 150 ms: asking more often than every 20 ms only adds a load of its own */
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            pManager->SampleHealth();
            spinning = record();
            for (u32 u32Id : au32Spinners) {
                if (taskShare(spinning, u32Id) <= 100u) {
                    return false;
                }
            }
            return taskShare(spinning, m_u32Peer) <= 100u && U32At(spinning, 4) > 0u;
        },
        zevtest::kEventuallyLimitMs, 20))
        << taskShare(spinning, au32Spinners[0]) << " " << taskShare(spinning, au32Spinners[1]) << " "
        << taskShare(spinning, m_u32Peer);

    /* the whole CPU busy, however busy the host is with others: an overload */
    SIM_CpuLoad(100);
    Bytes busy;
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            pManager->SampleHealth();
            busy = record();
            return U32At(busy, 4) == 100u;
        },
        zevtest::kEventuallyLimitMs, 20))
        << U32At(busy, 4);
    EXPECT_EQ(1u, U32At(busy, 0)) << "the overload flag";
    /* the ring keeps what was sampled */
    ASSERT_EQ(0u, pManager->WriteHealthRecord());
    std::string file = zevtest::ReadBoardFile(FAULT_HEALTH_FILE);
    ASSERT_EQ(FAULT_HEALTH_HEAD_LEN + FAULT_HEALTH_REC_LEN, file.size());
    EXPECT_EQ(busy, Bytes(file.begin() + FAULT_HEALTH_HEAD_LEN, file.end()));

    /* the load gone, the next samples see an idle process */
    SIM_CpuLoad(0);
    g_iLoad.store(LOAD_BLOCKED);
    Bytes idle;
    /* a sample whose interval still held the last spinning moments is no idle sample yet */
    auto spinnersIdle = [&] {
        for (u32 u32Id : au32Spinners) {
            if (taskShare(idle, u32Id) > 100u) {
                return false;
            }
        }
        return true;
    };
    /* below the 60 % threshold: what the unit itself does at this time scale (the debug queue is
     * polled every 20 ms of board time) costs a share of its own on a loaded host */
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            pManager->SampleHealth();
            idle = record();
            return U32At(idle, 4) < 60u && spinnersIdle();
        },
        zevtest::kEventuallyLimitMs, 20))
        << U32At(idle, 4);
    EXPECT_EQ(0u, U32At(idle, 0)) << "no overload";
    for (u32 u32Id : au32Spinners) {
        EXPECT_LE(taskShare(idle, u32Id), 100u);
    }
}

class ErrStat : public zevtest::BoardTest {};   /* its board is removed again */

TEST_F(ErrStat, SlotsCountAndTheFileIsRewrittenWhole)
{
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/log", 0755));
    zevtest::WriteBoardFile(FAULT_ERR_STAT_FILE, std::string(300, 'x'));
    EXPECT_EQ(0u, IVRA_ErrStatSave());
    EXPECT_EQ("", zevtest::ReadBoardFile(FAULT_ERR_STAT_FILE)) << "no slot: nothing but an empty file";
    EXPECT_EQ(1u, IVRA_ErrStatReg(0, 5));
    EXPECT_EQ(1u, IVRA_ErrStatReg(10, 0));
    EXPECT_EQ(0u, IVRA_ErrStatReg(10, 5));
    EXPECT_EQ(0u, IVRA_ErrStatReg(10, 2)) << "a second registration keeps the first";
    EXPECT_EQ(0u, IVRA_ErrStatReg(14, 1));
    EXPECT_EQ(0u, IVRA_ErrStatInc(10, 1));
    EXPECT_EQ(0u, IVRA_ErrStatInc(10, 1));
    EXPECT_EQ(0u, IVRA_ErrStatInc(10, 4));
    EXPECT_EQ(1u, IVRA_ErrStatInc(10, 5)) << "index equal to the count";
    EXPECT_EQ(1u, IVRA_ErrStatInc(11, 0)) << "no such slot";
    EXPECT_EQ(0u, IVRA_ErrStatInc(14, 0));
    EXPECT_EQ(0u, IVRA_ErrStatSave());
    EXPECT_EQ("ModleId=10 Num=5 0 2 0 0 1 \nModleId=14 Num=1 1 \n", zevtest::ReadBoardFile(FAULT_ERR_STAT_FILE));
    for (u32 u32Key = 100; u32Key < 130; ++u32Key) {
        EXPECT_EQ(0u, IVRA_ErrStatReg(u32Key, 1));
    }
    EXPECT_EQ(1u, IVRA_ErrStatReg(200, 1)) << "all 32 slots taken";
}

/* ---- dead loops ---- */

std::atomic<int> g_iLooping{LOAD_ENDED};

/* Opens a watched round and never ends it; the task ends when the case does. */
void LoopingTask(u32, u32, u32, u32)
{
    IVRA_DeadLoopCheckBegin();
    volatile u64 u64Spin = 0;
    while (g_iLooping.load() == LOAD_SPINNING) {
        ++u64Spin;
    }
}

/* In the child of a death test: a task loops in a watched round; only the reboot ends it. The child is
 * forked from a process with threads: it ends with the case's process (a case killed at its limit left it
 * running, holding the suite's output), and without the exit handlers when no reboot came (a sanitizer
 * lock that another thread held at the fork kept the child's threads from starting, and the leak check at
 * exit waited on it for ever). */
void SpinUntilRebooted()
{
    (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
    CFaultManager::GetInstance()->Init(&kQuietPara);
    IVRA_DeadLoopCheckEnable();
    g_iLooping.store(LOAD_SPINNING);
    u32 u32Task = 0;
    const u32 au32Args[4] = {0, 0, 0, 0};
    QTA_TaskCreate("Spinner", &u32Task, LoopingTask, 20, 4096, 0, au32Args);
    QTA_TaskDelay(600000);
    _exit(0);
}

/* A task that loops past the dead-loop limit is logged and reboots the unit; the round's length as the
 * log gives it (board ms). */
long RoundOfTheDeadLoop(const std::string &limitMs)
{
    zevtest::WriteBoardFile("/mnt/config/app.cfg", "tick_ms = 10\ndead_loop_ms = " + limitMs + "\n");
    EXPECT_EQ(0u, QTA_CfgdbInitByFsldr("/mnt/config/app.cfg"));
    EXPECT_EXIT(SpinUntilRebooted(), ::testing::ExitedWithCode(BRD_EXIT_REBOOT), "");
    std::string log = zevtest::RunLog();
    EXPECT_NE(std::string::npos, log.find("System Will be Rebooted by Task DeadLoop")) << log;
    const size_t at = log.find("Task Spinner,ID ");
    EXPECT_NE(std::string::npos, at) << log;
    const size_t loop = log.find(",Deadloop ", at);
    std::string reboots = zevtest::ReadBoardFile("/sim/reboots.log");
    EXPECT_NE(std::string::npos, reboots.find("reboot")) << reboots;
    return (at == std::string::npos || loop == std::string::npos) ? -1 : atol(log.c_str() + loop + 10);
}

/* On a board clock faster than the host's (this binary's 100) the limit is host time, as on the unit:
 * 200 ms of host time are 20 board seconds; a loaded host that stretches a round to more than the
 * limit in board time reboots nothing. */
TEST_F(FaultMgrTest, DeadLoopIsLoggedAndRebootsTheUnitAfterTheLimitInHostTime)
{
    /* the death test forks: in a process of its own no task of an earlier case is copied into the child */
    if (!zevtest::InOwnProcess()) {
        return;
    }
    ASSERT_EQ(100u, SIM_TimeScale());
    EXPECT_GE(RoundOfTheDeadLoop("200"), 200 * 100);
}

/* The board asks for board time: the limit's 2000 board ms, 20 ms of host time. */
TEST_F(FaultMgrTest, DeadLoopCountsBoardTimeWhenTheBoardAsksForIt)
{
    if (!zevtest::InOwnProcess(120000, {"ZEV_SIM_WATCHDOG_BOARD_TIME=1"})) {
        return;
    }
    const long lRound = RoundOfTheDeadLoop("2000");
    EXPECT_GT(lRound, 2000);
    EXPECT_LT(lRound, 2000 * 100);
}

TEST_F(FaultMgrTest, LoopRoundsAreNotWatchedUntilEnabled)
{
    zevtest::WriteBoardFile("/mnt/config/app.cfg", "tick_ms = 10\ndead_loop_ms = 100\n");
    ASSERT_EQ(0u, QTA_CfgdbInitByFsldr("/mnt/config/app.cfg"));
    Start();
    u32 u32Task = 0;
    g_iLooping.store(LOAD_SPINNING);
    TaskEnd looping{g_iLooping, {}};
    const u32 au32Args[4] = {0, 0, 0, 0};
    ASSERT_EQ(0u, QTA_TaskCreate("Spinner", &u32Task, LoopingTask, 20, 4096, 0, au32Args));
    looping.tasks.push_back(u32Task);
    QTA_TaskDelay(30000);   /* three times the limit of host time (100 ms at this binary's scale) */
    EXPECT_EQ(std::string::npos, RunLog().find("DeadLoop"));
}

/* ---- crash box ---- */

class CrashBoxTest : public faulttest::FaultBoardTest {
protected:
    void SetUp() override
    {
        FaultBoardTest::SetUp();
        ASSERT_EQ(0u, IVRA_BoxInstall(CBoxManager::GetInstance()));
    }
    static void ExpectCrashFiles()
    {
        std::string sys = zevtest::ReadBoardFile(FAULT_EXCEPT_SYS_FILE);
        EXPECT_EQ(0u, sys.find(std::string(FAULT_BOX_SYS_HEADER) + "\n")) << sys;
        EXPECT_GT(sys.size(), sizeof(FAULT_BOX_SYS_HEADER) + 10) << "frames follow the header";
        EXPECT_EQ('\n', sys.back());
        EXPECT_EQ(std::string(FAULT_BOX_USER_HEADER) + "\n" + FAULT_BOX_NOT_REG,
                  zevtest::ReadBoardFile(FAULT_EXCEPT_USER_FILE));
    }
};

TEST_F(CrashBoxTest, FatalSignalsLeaveTheBackTraceAndEndTheProcess)
{
    for (int iSigno : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        BRD_Unlink(FAULT_EXCEPT_SYS_FILE);
        BRD_Unlink(FAULT_EXCEPT_USER_FILE);
        EXPECT_EXIT(raise(iSigno), ::testing::KilledBySignal(iSigno), "") << strsignal(iSigno);
        ExpectCrashFiles();
    }
}

/* A partition that refuses every block while the log rotates (its command
 * asks for blocks under the log's lock): the unit ends and the crash box
 * holds its back-trace, the run log the failure. */
TEST_F(CrashBoxTest, ABlockRefusedInsideTheLogEndsTheUnitWithTheBackTrace)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    BRD_Unlink(FAULT_EXCEPT_SYS_FILE);
    BRD_Unlink(FAULT_EXCEPT_USER_FILE);
    zevtest::WriteBoardFile(IVRA_RUN_LOG_PATH, std::string(960, 'x'));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!zevtest::OpenRunLog(4, 1000)) {
            _exit(2);
        }
        SIM_MemFailNext(IVRA_GetPublicHandle(), UINT_MAX);
        IVRA_LogPrint(1, IVRA_LOG_ERR, "t.cpp", 1, "the line that fills the run log");
        _exit(3);
    }
    const int iStatus = zevtest::WaitChild(pid, 20000);
    ASSERT_NE(-1, iStatus) << "the unit did not end (killed after 20 s)";
    EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == SIGABRT) << iStatus;
    ExpectCrashFiles();
    EXPECT_NE(std::string::npos, RunLog().find(": out of memory\n")) << RunLog();
}

TEST_F(CrashBoxTest, SecondCrashReplacesBothFiles)
{
    zevtest::WriteBoardFile(FAULT_EXCEPT_SYS_FILE, std::string(5000, 'o'));
    zevtest::WriteBoardFile(FAULT_EXCEPT_USER_FILE, std::string(5000, 'o'));
    EXPECT_EQ(1u, IVRA_BoxSignalHandler(SIGSEGV, nullptr));
    ExpectCrashFiles();
    EXPECT_EQ(1u, IVRA_BoxSignalHandler(SIGSEGV, nullptr));
    ExpectCrashFiles();
    EXPECT_EQ(std::string::npos, zevtest::ReadBoardFile(FAULT_EXCEPT_SYS_FILE).find("ooo"));
}

/* The box's folder planted as a link off the board before the box is
 * installed: the crash writes nothing there, and the refusal is recorded. */
TEST_F(CrashBoxTest, AFolderOffTheBoardGetsNoCrashFiles)
{
    zevtest::TempDir outside("outside");
    ASSERT_FALSE(outside.Path().empty());
    zevtest::RemoveTree(zevtest::HostPath("/mnt/log"));
    ASSERT_EQ(0, symlink(outside.Path().c_str(), zevtest::HostPath("/mnt/log").c_str()));
    ASSERT_EQ(0u, IVRA_BoxInstall(CBoxManager::GetInstance()));
    EXPECT_EQ(0u, IVRA_BoxSignalHandler(SIGSEGV, nullptr));
    DIR *pDir = opendir(outside.Path().c_str());
    ASSERT_NE(nullptr, pDir);
    std::vector<std::string> names;
    while (dirent *pEntry = readdir(pDir)) {
        if (pEntry->d_name[0] != '.') {
            names.push_back(pEntry->d_name);
        }
    }
    closedir(pDir);
    EXPECT_EQ(std::vector<std::string>(), names) << "the crash box wrote off the board";
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/paths.log").find(std::string(FAULT_EXCEPT_SYS_FILE) + " refused"));
}

TEST_F(CrashBoxTest, RegisteredUserInformationFollowsTheHeader)
{
    static const char kInfo[] = "board 7, run 3";
    EXPECT_EQ(5u, IVRA_BoxUserInfoReg(nullptr, nullptr, 4));
    EXPECT_EQ(6u, IVRA_BoxUserInfoReg(nullptr, kInfo, 0));
    ASSERT_EQ(0u, IVRA_BoxUserInfoReg(nullptr, kInfo, sizeof(kInfo) - 1));
    EXPECT_EQ(1u, IVRA_BoxSignalHandler(SIGSEGV, nullptr));
    EXPECT_EQ(std::string(FAULT_BOX_USER_HEADER) + kInfo, zevtest::ReadBoardFile(FAULT_EXCEPT_USER_FILE));
}

TEST_F(CrashBoxTest, LevelSignalsSetEveryModuleAndOthersAreIgnored)
{
    struct Case {
        int iSigno;
        u8 u8Byte;
    };
    const Case kCases[] = {{40, 0x21}, {41, 0x22}, {42, 0x23}, {43, 0x24}};
    for (const Case &c : kCases) {
        IVRA_LogControl(0, 4, 3);
        ASSERT_EQ(0, raise(c.iSigno));
        for (u32 u32Module = 0; u32Module <= IVRA_LOG_MODULE_MAX; ++u32Module) {
            ASSERT_EQ(c.u8Byte, LogModuleLevel[u32Module]) << c.iSigno << " module " << u32Module;
        }
    }
    /* these do not end the process: the test goes on */
    for (int iSigno : {SIGUSR1, SIGUSR2, SIGPIPE}) {
        EXPECT_EQ(0, raise(iSigno)) << strsignal(iSigno);
    }
}

TEST_F(CrashBoxTest, DamageCheckGuardsNewHandlesAndNamesADamagedOne)
{
    IVRA_MemDamageCheck();
    u32 u32Handle = 0;
    ASSERT_EQ(0u, QTA_HandleInitialize("dmg victim", &u32Handle));
    IVRA_MemDamageCheck();
    std::string log = RunLog();
    char szMark[64];
    snprintf(szMark, sizeof(szMark), "newHandle = %u", u32Handle);
    EXPECT_NE(std::string::npos, log.find(szMark)) << log;
    QtaHandleStat stStat{};
    ASSERT_EQ(0u, QTA_HandleStatGet(u32Handle, &stStat));
    EXPECT_EQ(1u, stStat.u32LiveBlocks) << "the guard block";

    u8 *pu8Block = static_cast<u8 *>(QTA_MemAlloc_F(u32Handle, 0, 8, __FILE__, __LINE__));
    ASSERT_NE(nullptr, pu8Block);
    pu8Block[8] ^= 0x5A;   /* one byte past the end: the platform's guard word */
    IVRA_MemDamageCheck();
    snprintf(szMark, sizeof(szMark), "err Find MemDmg!!!! Handle = %u handlename = dmg victim", u32Handle);
    EXPECT_NE(std::string::npos, RunLog().find(szMark)) << RunLog();
    pu8Block[8] ^= 0x5A;
    QTA_MemFree_F(u32Handle, pu8Block, __FILE__, __LINE__);
}

}  // namespace
