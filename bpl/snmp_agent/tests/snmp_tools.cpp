/*
 * net-snmp's command-line managers run by the SNMP agent's tests and
 * benchmark (see snmp_tools.h).
 */
#include "snmp_tools.h"

#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "child_process.h"
#include "source_tree.h"

namespace snmptest {

bool ToolsInstalled() { return access("/usr/bin/snmpget", X_OK) == 0 && access("/usr/bin/snmpset", X_OK) == 0; }

// Blocks until the tool ends or the limit passes. The output file is named after the tool, so two
// runs of the same tool in one folder must not overlap.
ToolRun RunTool(const std::string &workDir, const std::string &tool, const std::vector<std::string> &args,
                int iTimeoutMs)
{
    ToolRun stRun;
    // Makes only the last folder of the path, so its parent must exist; a folder left by an
    // earlier run is used again.
    mkdir(workDir.c_str(), 0700);
    {
        // The unnamed stream closes at the end of the statement, so the file is on disk before the
        // child starts.
        std::ofstream(workDir + "/snmp.conf") << "\n";
    }
    const std::string outPath = workDir + "/" + tool + ".out";
    // With exec the tool takes the shell's place, so the process waited for below is the tool
    // itself and its exit status arrives unchanged.
    std::string command = "exec /usr/bin/" + tool;
    for (const std::string &a : args) {
        // Single quotes pass spaces, '|' and '"' to the tool literally; an argument must not
        // contain a single quote.
        command += " '" + a + "'";
    }
    // Error output joins the same file, so callers can search the result for texts such as
    // "Timeout".
    command += " >" + outPath + " 2>&1";
    const pid_t pid = zevtest::SpawnChild("/bin/sh", {"sh", "-c", command},
                                          {"SNMPCONFPATH=" + workDir, "SNMP_PERSISTENT_DIR=" + workDir,
                                           "HOME=" + workDir, "MIBS=", "MIBDIRS=" + workDir, "PATH=/usr/bin:/bin"});
    if (pid <= 0) {
        return stRun;
    }
    const int iWait = zevtest::WaitChild(pid, iTimeoutMs);
    // An exit status is 0 to 255, so -1 cannot be mistaken for one; a tool ended by a signal gives
    // -1 too.
    stRun.iStatus = (iWait >= 0 && WIFEXITED(iWait)) ? WEXITSTATUS(iWait) : -1;
    std::ifstream in(outPath);
    std::stringstream ss;
    ss << in.rdbuf();
    stRun.out = ss.str();
    unlink(outPath.c_str());
    return stRun;
}

ToolRun GetUptime(const std::string &workDir, u_int16_t u16Port, const std::vector<std::string> &security)
{
    std::vector<std::string> args = security;
    // One request without retries and a wait of 2 s: a silent agent costs one timeout, and asking
    // again is left to the caller.
    for (const char *psz : {"-r", "0", "-t", "2", "-On"}) {
        args.push_back(psz);
    }
    args.push_back("udp:127.0.0.1:" + std::to_string(u16Port));
    args.push_back(".1.3.6.1.2.1.1.3.0");
    return RunTool(workDir, "snmpget", args);
}

std::string TrapReceiver::Binary()
{
    const char *pszDir = getenv("ZEV_SNMP_DAEMONS");
    // A variable that is set but empty counts as unset.
    const std::string dir = (pszDir != nullptr && pszDir[0] != '\0') ? pszDir : zevtest::SourceFile("build/tools/netsnmp");
    const std::string path = dir + "/usr/sbin/snmptrapd";
    return (access(path.c_str(), X_OK) == 0) ? path : "";
}

bool TrapReceiver::Start(const std::string &dir, const std::string &listen, const std::vector<std::string> &conf,
                         std::string *pWhy)
{
    const std::string binary = Binary();
    if (binary.empty()) {
        *pWhy = "snmptrapd is not unpacked (./zev test unpacks it into build/tools/netsnmp)";
        return false;
    }
    mkdir(dir.c_str(), 0700);
    {
        std::ofstream out(dir + "/snmptrapd.conf");
        for (const std::string &line : conf) {
            out << line << "\n";
        }
    }
    m_log = dir + "/traps.log";
    // A log from an earlier run would satisfy the start check below at once and add its old traps
    // to Traps().
    unlink(m_log.c_str());
    // With -f the daemon stays in the foreground, so m_pid remains its process id for Stop(). The
    // -F format writes the "TRAP " prefix that Traps() looks for.
    m_pid = zevtest::SpawnChild(binary,
                                {"snmptrapd", "-f", "-n", "-On", "-C", "-c", dir + "/snmptrapd.conf", "-Lf", m_log,
                                 "-F", "TRAP %V|%v\n", listen},
                                {"SNMPCONFPATH=" + dir, "SNMP_PERSISTENT_DIR=" + dir, "HOME=" + dir, "MIBS=",
                                 "MIBDIRS=" + dir, "PATH=/usr/bin:/bin"});
    if (m_pid <= 0) {
        *pWhy = "snmptrapd could not be started";
        return false;
    }
    /* up once it has logged its start */
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(m_log);
        std::stringstream ss;
        ss << in.rdbuf();
        if (ss.str().find("NET-SNMP version") != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *pWhy = "snmptrapd did not start on " + listen;
    Stop();
    return false;
}

// May be called repeatedly, as the destructor does after an explicit call: m_pid is -1 after the
// first. The log stays, so Traps() still works afterwards.
void TrapReceiver::Stop()
{
    if (m_pid > 0) {
        (void)kill(m_pid, SIGTERM);
        (void)zevtest::WaitChild(m_pid, 5000);
        m_pid = -1;
    }
}

std::vector<std::string> TrapReceiver::Traps() const
{
    std::vector<std::string> traps;
    std::ifstream in(m_log);
    std::string line;
    while (std::getline(in, line)) {
        // Skips the daemon's own messages and cuts the 5-character prefix: "TRAP a|b" becomes
        // "a|b".
        if (line.compare(0, 5, "TRAP ") == 0) {
            traps.push_back(line.substr(5));
        }
    }
    return traps;
}

// Only sleeps between looks at the log, so the agent must run in another process or thread. The
// log is read before the clock, so a limit of 0 still checks once.
bool TrapReceiver::WaitForTraps(size_t n, int iTimeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (Traps().size() < n) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace snmptest
