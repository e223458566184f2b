/*
 * Test support of the SNMP agent's end-to-end tests: net-snmp's own
 * command-line manager (snmpget, snmpset of the Debian package snmp) run
 * against the unit in the test's network namespace, and a web server in the
 * unit's software bank that relays the test's settings requests.
 */
#ifndef SNMP_PEERS_H
#define SNMP_PEERS_H

#include <string>
#include <vector>

#include "snmp_bytes.h"
#include "snmp_tools.h"
#include "unit_runner.h"

namespace snmptest {

/* The web server script for the bank: relays sim/webreq/<n>.req ("TYPE HEX") to
 * module 27 and writes each answer to sim/webans/<sequence>.ans ("TYPE HEX"). */
std::string WebRelayPeer();
/* Sends a request through the relay and waits for its answer's payload; false when none comes. */
bool WebAsk(const zevtest::UnitRun &unit, unsigned uType, const std::string &payload, std::string *pAnswer,
            int iTimeoutMs = 30000);

std::string Hex(const std::string &bytes);
/* A length-prefixed text of the settings requests. */
std::string Text16(const std::string &text);

}  // namespace snmptest

#endif
