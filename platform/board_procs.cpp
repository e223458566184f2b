/*
 * Whether a host process belongs to a board, read from the process itself:
 * the program it runs lies under the board root (for a shell, the script it
 * runs), or the unit started it. A board file (sim/procs) may name the
 * candidates but never decides; this is the rule the shell's stand-ins for
 * kill, killall and pidof follow as well.
 */
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "board_internal.h"

namespace {

bool UnderRoot(const std::string &path, const std::string &root)
{
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

std::string RealPath(const std::string &path)
{
    char szReal[PATH_MAX];
    return (realpath(path.c_str(), szReal) != nullptr) ? std::string(szReal) : std::string();
}

/* The fields of /proc/<pid>/stat after the command name; empty for a zombie. */
bool StatFields(pid_t pid, std::string *pstrState, pid_t *pParent)
{
    char szPath[64];
    snprintf(szPath, sizeof(szPath), "/proc/%d/stat", static_cast<int>(pid));
    FILE *pFile = fopen(szPath, "re");
    if (pFile == nullptr) {
        return false;
    }
    char szStat[1024] = {0};
    size_t got = fread(szStat, 1, sizeof(szStat) - 1, pFile);
    fclose(pFile);
    szStat[got] = '\0';
    const char *p = strrchr(szStat, ')');
    char cState = 0;
    int iParent = 0;
    if (p == nullptr || sscanf(p + 1, " %c %d", &cState, &iParent) != 2 || cState == 'Z' || cState == 'X') {
        return false;
    }
    *pstrState = std::string(1, cState);
    *pParent = static_cast<pid_t>(iParent);
    return true;
}

/* The program a process runs: its executable, or the script its shell (or
 * python, as the board's web-server stand-in) runs. */
std::string ProgramOf(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string exe = RealPath(proc + "/exe");
    const std::string base = exe.substr(exe.rfind('/') + 1);
    if (base != "sh" && base != "dash" && base != "bash" && base.compare(0, 6, "python") != 0) {
        return exe;
    }
    FILE *pFile = fopen((proc + "/cmdline").c_str(), "re");
    if (pFile == nullptr) {
        return exe;
    }
    char szCmd[PATH_MAX + 64] = {0};
    size_t got = fread(szCmd, 1, sizeof(szCmd) - 1, pFile);
    fclose(pFile);
    size_t first = strnlen(szCmd, got);
    if (first + 1 >= got) {
        return exe;
    }
    std::string script(szCmd + first + 1);
    if (script.empty() || script[0] == '-') {
        return exe;
    }
    return RealPath(script[0] == '/' ? script : proc + "/cwd/" + script);
}

}  // namespace

bool BRD_IsBoardProcess(pid_t pid, const char *pszRoot, pid_t unitPid)
{
    std::string state;
    pid_t parent = 0;
    if (pid <= 0 || pszRoot == nullptr || !StatFields(pid, &state, &parent)) {
        return false;
    }
    const std::string root = RealPath(pszRoot);
    return UnderRoot(ProgramOf(pid), root) || (unitPid > 0 && parent == unitPid);
}
