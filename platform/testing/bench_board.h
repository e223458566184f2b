/*
 * Benchmark support: a board root of the run's own under TMPDIR (or /tmp),
 * made and initialised when the owner is and removed with all it holds when
 * the owner goes, after the board programs this process started on it are
 * ended. Free of GoogleTest, so benchmark builds can use it.
 */
#ifndef ZEV_TESTING_BENCH_BOARD_H
#define ZEV_TESTING_BENCH_BOARD_H

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board.h"

namespace zevbench {

class BenchBoard {
public:
    BenchBoard()
    {
        const char *pszTmp = getenv("TMPDIR");
        m_root = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/zev-bench-XXXXXX";
        if (mkdtemp(&m_root[0]) == nullptr) {
            m_root.clear();
            return;
        }
        if (BRD_SetRoot(m_root.c_str()) != 0 || BRD_Init() != 0) {
            Remove();
        }
    }
    ~BenchBoard() { Remove(); }
    BenchBoard(const BenchBoard &) = delete;
    BenchBoard &operator=(const BenchBoard &) = delete;

    bool Ok() const { return !m_root.empty(); }
    const std::string &Root() const { return m_root; }

private:
    void Remove()
    {
        if (!m_root.empty()) {
            BRD_StopProcessesOf(m_root.c_str(), getpid());
            nftw(m_root.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
                 FTW_DEPTH | FTW_PHYS);
            m_root.clear();
        }
    }
    std::string m_root;
};

}  // namespace zevbench

#endif
