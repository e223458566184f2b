/*
 * Test support: runs sitectl on a fresh simulated board, the way ./zev sim
 * does, at a high time scale, and stops it and everything it started when
 * the test is done.
 *
 * Where the machine allows it the unit runs in network and IPC namespaces of
 * its own (loopback only), as ./zev sim runs it: its message queues and
 * sockets are nobody else's and vanish with the run. The programs run beside
 * it join them.
 */
#ifndef ZEV_UNIT_RUNNER_H
#define ZEV_UNIT_RUNNER_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace zevtest {

class UnitRun {
public:
    /* A fresh board root; nothing runs until Start. When none can be made
     * the test fails and the run touches nothing: no file is written, read or
     * started anywhere. */
    explicit UnitRun(unsigned uTimeScale = 100);
    ~UnitRun();
    UnitRun(const UnitRun &) = delete;
    UnitRun &operator=(const UnitRun &) = delete;

    /* Extra environment of the unit (for instance the board's fault injection). */
    void SetEnv(const std::string &name, const std::string &value);
    /* The unit shares the test's network namespace (one the test made, with
     * its peers in it); it still gets an IPC namespace of its own. Before Start. */
    void UseTestNetwork() { m_bOwnNetwork = false; }
    /* Moves the calling thread into the unit's namespaces (to reach its queues
     * directly); false when the unit has none of its own. */
    bool EnterUnitNamespaces() const;
    /* True when the unit runs in namespaces of its own. */
    bool Namespaced() const { return m_iIpcNs >= 0; }
    /* Boots the board: starts sitectl from the software bank the bank descriptor names first
     * (bank 0 when it names none); its console goes to sim/console.log. pfnBeforeExec, when
     * given, runs in the unit's process right before the program (system calls only: a tracer's
     * set-up); the process is then the calling thread's child. */
    bool Start(void (*pfnBeforeExec)() = nullptr);
    /* The unit has ended and was reaped by the caller (a tracer) with that wait status. */
    void Ended(int iStatus);
    /* Waits until what this start added to the run log or the console holds the text (a restarted
     * unit's earlier lines do not count; virtual time is fast; the limit is host time). */
    bool WaitFor(const std::string &text, int iTimeoutMs = 20000) const;
    /* The same, looking only at the run log from byte uFrom on. */
    bool WaitForInRunLog(const std::string &text, size_t uFrom, int iTimeoutMs = 20000) const;
    /* Waits until a board file holds the text. */
    bool WaitForFile(const std::string &boardPath, const std::string &text, int iTimeoutMs = 20000) const;
    /* Waits for the unit to end; false when it still runs after the limit. */
    bool WaitForExit(int *piStatus, int iTimeoutMs = 20000);
    /* Waits for the unit to end with a reboot and boots the board again, as ./zev sim does;
     * false when it ended otherwise, still runs after the limit or could not start. */
    bool Reboot(int iTimeoutMs = 20000);
    /* Ends the unit and the processes it started. */
    void Stop();
    /* Runs a program of the build (ZEV_BIN_DIR) beside the unit, with the
     * unit's board root, in the program folder; its exit status (-1 when it
     * could not run or was ended at the limit) and what it printed. */
    int RunProgram(const std::vector<std::string> &args, std::string *pOutput, int iTimeoutMs = 20000) const;
    /* The debugging console's answer to "debugging ivra <words>": asked again
     * while the unit gives none (a busy unit may let the console's own wait
     * run out), for at most iLimitMs of host time; the last output. */
    std::string Answer(const std::vector<std::string> &words, int iLimitMs = 60000) const;
    /* Removes the unit's debug queue (the key of ftok of the root and 109),
     * when there is one; in the unit's own IPC namespace, which ends with
     * this run, so no queue of anybody else can be met. */
    void RemoveDebugQueue() const;

    /* The board root; empty (and the test failed) when none could be made. */
    const std::string &Root() const { return m_strRoot; }
    /* The host path of an absolute board path; "" without a root. */
    std::string HostPath(const std::string &boardPath) const;
    std::string ReadFile(const std::string &boardPath) const;
    /* Writes a board file, making its folders. */
    void WriteFile(const std::string &boardPath, const std::string &content) const;
    bool FileExists(const std::string &boardPath) const;
    std::string RunLog() const;
    std::string Console() const;
    pid_t Pid() const { return m_pid; }

private:
    /* False, and the test fails, when the run has no board root. */
    bool HasRoot(const char *pszWhat) const;
    bool ShellMapsProcWrites() const;
    std::string m_strRoot;
    unsigned m_uTimeScale;
    std::vector<std::pair<std::string, std::string>> m_env;
    pid_t m_pid = -1;
    bool m_bReaped = false;
    int m_iExitStatus = 0;   /* of the reaped unit */
    bool m_bOwnNetwork = true;
    size_t m_uRunLogFrom = 0;    /* the run log's and the console's sizes at the last start */
    size_t m_uConsoleFrom = 0;
    int m_iIpcNs = -1;   /* the namespaces of the last start, held open until the end */
    int m_iNetNs = -1;
};

/* The text after "[Result] : " in a debugging console's answer, up to the end of that line;
 * nullopt when the answer holds none (the console's error, or no answer at all). */
std::optional<std::string> ConsoleResult(const std::string &answer);
/* That text's leading number (0 when it starts with none, as an error text does); fallback when
 * the answer holds no result. */
double ConsoleNumber(const std::string &answer, double fallback);

/* The last lines of a log for a failure's message: at most uMost characters, from a line's start. */
std::string LogTail(const std::string &log, size_t uMost = 12000);

}  // namespace zevtest

#endif
