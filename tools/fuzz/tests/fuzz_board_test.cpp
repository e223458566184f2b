#include "fuzz_board.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "child_process.h"
#include "eventually.h"
#include "temp_dir.h"

namespace {

std::atomic<unsigned> g_uChurned{0};

constexpr unsigned kFolders = 8;
using Clock = std::chrono::steady_clock;
std::atomic<Clock::rep> g_stopAt{0};   /* 0: no end yet */

/* Files made and removed in a few board folders as fast as it can, as a task that still logs and keeps its files
 * while the process exits, until 300 ms after the test's end: a removal of the board that meets a file just gone
 * or a folder just filled must not give up. It makes no folder, so a folder once removed stays so. */
void Churn(const std::string &dir)
{
    for (unsigned i = 0;; ++i) {
        const Clock::rep stop = g_stopAt.load();
        if (stop != 0 && Clock::now().time_since_epoch().count() > stop) {
            return;
        }
        const std::string made = dir + "/d" + std::to_string(i % kFolders) + "/f" + std::to_string(i % 16);
        const int iFd = open(made.c_str(), O_CREAT | O_WRONLY, 0644);
        if (iFd >= 0) {
            (void)close(iFd);
        }
        (void)unlink((dir + "/d" + std::to_string((i + 3) % kFolders) + "/f" + std::to_string((i + 8) % 16)).c_str());
        g_uChurned.fetch_add(1);
    }
}

std::vector<std::string> EntriesOf(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *pDir = opendir(dir.c_str())) {
        while (dirent *pEnt = readdir(pDir)) {
            const std::string name = pEnt->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(pDir);
    }
    return names;
}

TEST(FuzzBoardTest, TheBoardIsRemovedAtExitWhileATaskStillWritesInIt)
{
    zevtest::TempDir tmp("boardexit");
    ASSERT_FALSE(tmp.Path().empty());
    if (zevtest::InOwnProcess(60000, {"TMPDIR=" + tmp.Path()})) {
        /* the fresh process: its board under the folder above, a writer that outlives the test */
        ASSERT_TRUE(zevfuzz::BoardReady());
        char szDir[BRD_PATH_MAX];
        ASSERT_EQ(0, BRD_MapPath("/tmp/churn", szDir, sizeof(szDir)));
        ASSERT_EQ(0, mkdir(szDir, 0755));
        for (unsigned i = 0; i < kFolders; ++i) {
            ASSERT_EQ(0, mkdir((std::string(szDir) + "/d" + std::to_string(i)).c_str(), 0755));
        }
        std::thread(Churn, std::string(szDir)).detach();
        ASSERT_TRUE(zevtest::Eventually([] { return g_uChurned.load() > 1000; }, 20000));
        g_stopAt.store((Clock::now() + std::chrono::milliseconds(300)).time_since_epoch().count());
        return;   /* the process ends with the writer busy */
    }
    for (const std::string &name : EntriesOf(tmp.Path())) {
        EXPECT_NE(0u, name.rfind("zev-fuzz-", 0)) << "left behind: " << tmp.Path() << "/" << name;
    }
}

}  // namespace
