/*
 * Power cuts in the unit's own update and in a rollback: sitectl on a fresh
 * board, traced from outside, is killed with what it started and the
 * package script's group at each kill point of the work in turn (a change of
 * a bank, of the bank descriptor's folder or of the attribute log, or a step
 * of a script); then the board boots again. Whatever the cut, a bank boots
 * to the end of the start, the descriptor names both banks (the one booted
 * first) and the attribute log is absent or whole.
 *
 * The work is first run whole to count its kill points; the cuts then run a
 * few at once, each on a board of its own.
 */
#ifndef SYS_MAINTAIN_POWERCUT_SUPPORT_H
#define SYS_MAINTAIN_POWERCUT_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "board_banks.h"
#include "kill_at_write.h"
#include "package_files.h"
#include "temp_dir.h"
#include "unit_runner.h"
#include "update_package.h"
#include "version_files.h"

namespace powercut {

inline constexpr char kFresh[] = "A=" BRD_BANK0_DIR "\nB=" BRD_BANK1_DIR "\n";
inline constexpr char kSwapped[] = "A=" BRD_BANK1_DIR "\nB=" BRD_BANK0_DIR "\n";
inline constexpr unsigned kCutsAtOnce = 3;
/* The work waits on the package's script, its copies and the peer, in host
 * time, not on the board's periods: a faster board clock only gives the
 * three units more ticks to serve (at 100 they took two thirds of the test's
 * CPU, and a loaded host held a cut past its limit). */
inline constexpr unsigned kCutTimeScale = 20;

/* Boots the board after a cut and checks what it left. */
inline void BootsAfterTheCut(zevtest::UnitRun &unit, const std::string &what)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.Console();
    const std::string banks = unit.ReadFile(BRD_BANK_DESCRIPTOR);
    EXPECT_TRUE(banks == kFresh || banks == kSwapped) << banks;
    const std::string root = (banks == kSwapped) ? BRD_BANK1_ROOT : BRD_BANK0_ROOT;
    EXPECT_TRUE(unit.WaitFor("IVRA_ROOT_DIR=" + root + "\n", 1000)) << unit.Console();
    if (unit.FileExists(UPDATE_ATTR_LOG)) {
        const std::string log = unit.ReadFile(UPDATE_ATTR_LOG);
        ASSERT_EQ(UPDATE_ATTR_LEN, log.size());
        u8 u8Sum = 0;
        for (size_t i = 20; i < 200; ++i) {
            u8Sum = static_cast<u8>(u8Sum + static_cast<u8>(log[i]));
        }
        EXPECT_EQ(u8Sum, static_cast<u8>(log[200]));
    }
    unit.Stop();
}

inline std::string Listing(const zevtest::KillRun &stRun)
{
    std::string listing;
    for (const std::string &point : stRun.points) {
        listing += point + "\n";
    }
    return listing;
}

/* How a cut run that was not killed ended: not traced, or the unit's end by itself (its exit code or signal). */
inline std::string HowTheRunEnded(const zevtest::KillRun &stRun, zevtest::UnitRun &unit)
{
    if (!stRun.bTraced) {
        return " (not traced: the start or the attach failed)";
    }
    int iStatus = 0;
    if (!stRun.bFinished || !unit.WaitForExit(&iStatus, 0)) {
        return "";
    }
    return std::string(" (the unit's run ended by itself, ") +
           (WIFSIGNALED(iStatus) ? "signal " + std::to_string(WTERMSIG(iStatus))
                                 : "exit " + std::to_string(WEXITSTATUS(iStatus))) +
           ")";
}

/* One piece of work on a board: its layout before the start, and its kill points on that board. */
struct Work {
    std::function<void(zevtest::UnitRun &)> prepare;
    std::function<zevtest::UnitKillPoints(zevtest::UnitRun &)> points;
    std::function<void(zevtest::UnitRun &)> whole;   /* checks after the work ran whole */
};

/* Runs the work whole, then cut at each of its kill points, and boots the board after each. */
inline void CutAtEachKillPoint(const Work &work, u32 u32AtLeast)
{
    u32 u32Points = 0;
    {
        zevtest::UnitRun unit(kCutTimeScale);
        work.prepare(unit);
        const zevtest::KillRun stRun = zevtest::RunUnitKilledAt(unit, work.points(unit), 0);
        if (!stRun.bTraced) {
            GTEST_SKIP() << "this machine cannot trace the unit";
        }
        ASSERT_TRUE(stRun.bFinished) << unit.RunLog();
        work.whole(unit);
        u32Points = stRun.u32Changes;
        ASSERT_GE(u32Points, u32AtLeast) << Listing(stRun);
        BootsAfterTheCut(unit, "the work whole");
    }
    std::atomic<u32> next{1};
    auto cuts = [&] {
        for (u32 u32Point = next++; u32Point <= u32Points; u32Point = next++) {
            zevtest::UnitRun unit(kCutTimeScale);
            work.prepare(unit);
            const zevtest::KillRun stRun = zevtest::RunUnitKilledAt(unit, work.points(unit), u32Point);
            const std::string what = "kill point " + std::to_string(u32Point) + " of " + std::to_string(u32Points) +
                                     ": " + (stRun.points.empty() ? std::string("none") : stRun.points.back());
            /* a run that never reached its point: how it ended and what the unit logged, for the cause */
            EXPECT_TRUE(stRun.bKilled) << what << HowTheRunEnded(stRun, unit) << "\n"
                                       << Listing(stRun) << "the end of the run log:\n"
                                       << zevtest::LogTail(unit.RunLog()) << "the end of the console:\n"
                                       << zevtest::LogTail(unit.Console());
            BootsAfterTheCut(unit, what);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < kCutsAtOnce; ++i) {
        threads.emplace_back(cuts);   /* each thread traces the units it starts */
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
}

/* The peer notes each answer before it sends its next request: a mark that comes before every change the
 * next request makes (the unit's own log line of a request may reach its file only after the next
 * request's first changes on a loaded host). */
inline bool PeerNoted(const zevtest::UnitRun &unit, const char *pszText)
{
    return unit.ReadFile("/sim/peer.log").find(pszText) != std::string::npos;
}

inline void InstallPeer(zevtest::UnitRun &unit, const std::string &peer)
{
    unit.WriteFile(BRD_BANK0_ROOT "web_server", peer);
    ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
}

class PowerCutTest : public ::testing::Test {
protected:
    /* The build as a signed package, made once. */
    static void SetUpTestSuite()
    {
        s_pFolder = new zevtest::TempDir("cutpkg");
        const std::string build = std::string(ZEV_BIN_DIR) + "/" BRD_BANK_PROGRAM;
        struct stat st{};
        ASSERT_EQ(0, stat(build.c_str(), &st));
        ASSERT_TRUE(pkgtest::SignedArchive({{"config.txt", pkgtest::UnitPackageConfig(static_cast<size_t>(st.st_size),
                                                                                      "V200R001C00SPC000B001")},
                                            {"update.sh", pkgtest::InstallScript()},
                                            {"app.bin", build, true}},
                                           s_pFolder->Path() + "/pkg.tar.gz"));
    }
    static void TearDownTestSuite()
    {
        delete s_pFolder;
        s_pFolder = nullptr;
    }
    inline static zevtest::TempDir *s_pFolder = nullptr;
};

}  // namespace powercut

#endif
