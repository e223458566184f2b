#include "remove_tree.h"

#include <cstdio>

#include <ftw.h>
#include <unistd.h>

namespace zevtest {

void RemoveTree(const std::string &path)
{
    if (path.empty()) {
        return;
    }
    /* a task or child that still writes into the tree (a log line after a test's end, a fuzz target's task at
     * exit) makes a removal fail; the walk goes on past it, and walks again until the tree is gone (for 5 s at
     * most) */
    for (int iWalk = 0; iWalk < 100; ++iWalk) {
        nftw(
            path.c_str(),
            [](const char *pszPath, const struct stat *, int, struct FTW *) {
                (void)remove(pszPath);
                return 0;
            },
            16, FTW_DEPTH | FTW_PHYS);
        if (access(path.c_str(), F_OK) != 0) {
            return;
        }
        usleep(50 * 1000);
    }
}

}  // namespace zevtest
