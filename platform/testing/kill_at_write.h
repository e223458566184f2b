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
#include <string>
#include <vector>

#include "qta_types.h"

namespace zevtest {

struct KillRun {
    bool bTraced = false;   /* false: this machine cannot trace a child (then nothing ran) */
    bool bKilled = false;   /* killed after its u32KillAfter-th change */
    bool bFinished = false; /* the work returned and the child ended normally */
    u32 u32Changes = 0;     /* changing calls seen */
    std::vector<std::string> points;   /* of a unit's run: what each kill point was */
};

/* Runs work in a child; 0 for u32KillAfter lets it run to its end. */
KillRun RunKilledAfterChange(const std::function<void()> &work, u32 u32KillAfter);

/* Counts the work's changes and runs it killed after each of them in turn:
 * before each run, prepare() sets up the starting files; after it, check(N)
 * judges what is left (N = the kill point). The count of kill points, or 0
 * when tracing is not possible here. */
u32 ForEachKillPoint(const std::function<void()> &prepare, const std::function<void()> &work,
                     const std::function<void(u32)> &check);

/* ---- power cuts of a running unit ---- */

class UnitRun;

/* What counts in a unit's power cut. A kill point is, once armed() holds
 * (null: from the start), a change of a board file whose board path lies
 * under one of the watched folders: a run of writes into one file (counted
 * at its first write; a cut within it leaves the same partial file), a
 * truncation, a creation (an open that creates or truncates), a rename (of
 * either name), a link, a removal or a new folder; and each step of a
 * package script, a program it starts (or itself). The unit, the
 * processes it started and a script's group are followed from outside (the
 * test process traces them), so every such call is seen whichever process
 * or thread makes it. */
struct UnitKillPoints {
    std::vector<std::string> watched;
    std::function<bool()> armed;
    std::function<bool()> done;   /* the work has ended (null: when the unit ends by itself) */
    int iLimitMs = 60000;         /* host time */
};

/* Boots the unit of the run (UnitRun::Start) traced and runs it until it
 * ends by itself or done() holds (bFinished), or kills it, everything it
 * started and a script's group at once (SIGKILL, as a power cut stops them)
 * right after its u32KillAfter-th kill point (0: never). u32Changes counts
 * the kill points seen. The unit's leak check is off for the run (it would
 * need to trace the unit itself). */
KillRun RunUnitKilledAt(UnitRun &unit, const UnitKillPoints &points, u32 u32KillAfter);

}  // namespace zevtest

#endif
