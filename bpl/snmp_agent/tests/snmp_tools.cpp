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

#include "child_process.h"

namespace snmptest {

bool ToolsInstalled() { return access("/usr/bin/snmpget", X_OK) == 0 && access("/usr/bin/snmpset", X_OK) == 0; }

ToolRun RunTool(const std::string &workDir, const std::string &tool, const std::vector<std::string> &args,
                int iTimeoutMs)
{
    ToolRun stRun;
    mkdir(workDir.c_str(), 0700);
    {
        std::ofstream(workDir + "/snmp.conf") << "\n";
    }
    const std::string outPath = workDir + "/" + tool + ".out";
    std::string command = "exec /usr/bin/" + tool;
    for (const std::string &a : args) {
        command += " '" + a + "'";
    }
    command += " >" + outPath + " 2>&1";
    const pid_t pid = zevtest::SpawnChild("/bin/sh", {"sh", "-c", command},
                                          {"SNMPCONFPATH=" + workDir, "SNMP_PERSISTENT_DIR=" + workDir,
                                           "HOME=" + workDir, "MIBS=", "MIBDIRS=" + workDir, "PATH=/usr/bin:/bin"});
    if (pid <= 0) {
        return stRun;
    }
    const int iWait = zevtest::WaitChild(pid, iTimeoutMs);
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
    for (const char *psz : {"-r", "0", "-t", "2", "-On"}) {
        args.push_back(psz);
    }
    args.push_back("udp:127.0.0.1:" + std::to_string(u16Port));
    args.push_back(".1.3.6.1.2.1.1.3.0");
    return RunTool(workDir, "snmpget", args);
}

}  // namespace snmptest
