/*
 * Test support: the processes a test starts. Each gets a death signal, so
 * that it ends with the test process at the latest, and is waited for with
 * a bound.
 */
#ifndef ZEV_CHILD_PROCESS_H
#define ZEV_CHILD_PROCESS_H

#include <string>
#include <vector>

#include <sys/types.h>

namespace zevtest {

/* Starts a program with its arguments (args[0] is its name) and the given
 * environment (empty: this process's); it is killed when this process ends.
 * The pid, or -1. */
pid_t SpawnChild(const std::string &program, const std::vector<std::string> &args,
                 const std::vector<std::string> &env = {});
/* Waits up to iTimeoutMs for the child to end; past it the child is killed.
 * Its wait status, or -1 when it had to be killed. */
int WaitChild(pid_t pid, int iTimeoutMs);

}  // namespace zevtest

#endif
