/*
 * Test support for power cuts: runs a piece of work in a child process and
 * kills it (SIGKILL, as a power cut would stop it) right after its N-th call
 * that changes a file: a write of any kind, a truncation, a creation, a
 * rename, a link or a removal. The child is traced by the test process, so
 * every such system call is seen whether it comes from stdio, the platform
 * or the code under test.
 *
 * A test first counts the changing calls of the work (u32KillAfter 0), then
 * runs it once per kill point, each time from the same starting files, and
 * checks what the next start makes of the files left behind.
 */
#ifndef ZEV_KILL_AT_WRITE_H
#define ZEV_KILL_AT_WRITE_H

#include <functional>

#include "qta_types.h"

namespace zevtest {

struct KillRun {
    bool bTraced = false;   /* false: this machine cannot trace a child (then nothing ran) */
    bool bKilled = false;   /* killed after its u32KillAfter-th change */
    bool bFinished = false; /* the work returned and the child ended normally */
    u32 u32Changes = 0;     /* changing calls seen */
};

/* Runs work in a child; 0 for u32KillAfter lets it run to its end. */
KillRun RunKilledAfterChange(const std::function<void()> &work, u32 u32KillAfter);

/* Counts the work's changes and runs it killed after each of them in turn:
 * before each run, prepare() sets up the starting files; after it, check(N)
 * judges what is left (N = the kill point). The count of kill points, or 0
 * when tracing is not possible here. */
u32 ForEachKillPoint(const std::function<void()> &prepare, const std::function<void()> &work,
                     const std::function<void(u32)> &check);

}  // namespace zevtest

#endif
