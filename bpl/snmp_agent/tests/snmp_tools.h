/*
 * net-snmp's own command-line managers (snmpget, snmpset of the Debian
 * package snmp) as the SNMP agent's tests and benchmark run them: a child
 * process with its configuration and store in a folder of the caller's,
 * ended at a limit. Free of GoogleTest, so the benchmark uses it too.
 */
#ifndef SNMP_TOOLS_H
#define SNMP_TOOLS_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace snmptest {

/* One run of a net-snmp tool: its exit status (-1 killed at the limit) and output. */
struct ToolRun {
    int iStatus = -1;
    std::string out;
    bool Ok() const { return iStatus == 0; }
};

/* Runs /usr/bin/<tool> with the arguments, its configuration and store in
 * a folder of the test's (never /etc/snmp or a home folder), no MIB files. */
ToolRun RunTool(const std::string &workDir, const std::string &tool, const std::vector<std::string> &args,
                int iTimeoutMs = 20000);
/* snmpget of sysUpTime.0 with the given security arguments ("-v2c -c x" ...). */
ToolRun GetUptime(const std::string &workDir, u_int16_t u16Port, const std::vector<std::string> &security);
bool ToolsInstalled();

}  // namespace snmptest

#endif
