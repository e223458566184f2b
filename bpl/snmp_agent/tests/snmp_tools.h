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

/* net-snmp's snmptrapd (./zev unpacks it into build/tools/netsnmp: its
 * package starts a service) receiving on an address of the caller's
 * network namespace, logging each trap as one line "TRAP " + its varbinds
 * ("OID = TYPE: value") separated by '|'. Ended by its process id. */
class TrapReceiver {
public:
    TrapReceiver() = default;
    ~TrapReceiver() { Stop(); }
    TrapReceiver(const TrapReceiver &) = delete;
    TrapReceiver &operator=(const TrapReceiver &) = delete;
    /* ZEV_SNMP_DAEMONS, else build/tools/netsnmp of the source tree; "" when neither has it. */
    static std::string Binary();
    /* Starts it in the folder with the lines of its configuration, on the
     * listening address ("udp:127.0.0.1:1162"); false and why when it does not come up. */
    bool Start(const std::string &dir, const std::string &listen, const std::vector<std::string> &conf,
               std::string *pWhy);
    void Stop();
    /* The traps received so far, in order. */
    std::vector<std::string> Traps() const;
    /* Waits until at least n traps came; false at the limit. */
    bool WaitForTraps(size_t n, int iTimeoutMs) const;

private:
    pid_t m_pid = -1;
    std::string m_log;
};

}  // namespace snmptest

#endif
