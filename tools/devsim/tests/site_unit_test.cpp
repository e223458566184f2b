/*
 * Whole simulated sites of tools/devsim/sites/ beside a running unit, as
 * `./zev sim --site NAME` runs them: the site laid out on a fresh board, the
 * unit, devsim with the site's devices, the pymodbus slave with its Modbus
 * units and the site's settings through the debug console. Events are played
 * into the running site with `devsim --event NAME`.
 *
 * The default site: every device found and made equipment, the measured
 * values following the simulated ones, a mains failure and its return, a
 * rectifier that stops answering and answers again, a battery temperature
 * rise, a restart of the unit, and at the end the board's files and the run
 * log. The lithium site, shorter: the boards, the group's state, one alarm
 * raised and cleared. And a site of another system type whose mains has
 * failed before the unit starts.
 *
 * Board time runs kScale times faster than host time; every wait is on a
 * condition, its host-time limit only ends a test whose condition never comes.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bytes.h"
#include "devsim_site.h"
#include "devsim_unit.h"
#include "eventually.h"
#include "site_fixture.h"
#include "text_pattern.h"
#include "unit_runner.h"

namespace {

/* Board time 20 times host time: the scenario's board minutes pass in host seconds, while a
 * rectifier is still polled every 40 host ms (a busy shared machine must not look like a silent
 * rectifier at every turn). */
constexpr unsigned kScale = 20;
constexpr int kLimitMs = 180000;

using sitetest::SitePath;
using sitetest::Tool;

/* Run-log lines a whole site explains: the unit logs these at its error level as a matter of course,
 * or the scenario makes them. Each is a regular expression over the line after the level, the
 * module and the source ("<source> [<line>]:<text>"). */
struct ExplainedLine {
    const char *pszPattern;
    const char *pszWhy;
};
const ExplainedLine kExplained[] = {
    /* the start-up and the restart */
    {R"(ivra_main_task\.cpp +\[\d+\]:(|=+System Start=+|=+| +[\w ]+Version: .*| +Release Date +: .*|\[SYSTEM_INIT\]---\w+: \[0\]\.|\[SYSTEM_INIT\] Success\.\.\.|IVRA_SysDiffInit \[0\]))",
     "the start banner and each start step's good result"},
    {R"(ivra_config\.cpp +\[\d+\]:(Port\w+InitOK|pSysDiff->Init Success!.*))", "port and configuration start steps"},
    {R"(heart_beat\.cpp +\[\d+\]:Reg \d+:.*)", "each task registers with the heartbeat"},
    {R"(port_can\.cpp +\[\d+\]:(reg .*|0x[0-9a-f]+|\d+))", "CAN keys registered; the bus ids and queue depths at start"},
    {R"(port_can\.cpp +\[\d+\]:0new)",
     "a model registers for the address reports after the allocation has ended (a loaded host): it is sent the last table"},
    {R"(port_binadapter\.cpp +\[\d+\]:go \w+)", "the binary adapters' tasks start"},
    {R"(port_tcp_bin\.cpp +\[\d+\]:Create port_tcp_bin Task Success!)", "the TCP port's task starts"},
    {R"(ivra_sys_type_diff\.cpp +\[\d+\]:(CIvraSysTypeDiff Creat!|TypeDiff (Init Start Num \d+!|ReadDiffTypeName *|ReadE2 Ans :0x1, *|ReadBackupFilePathAndName :/home/sys_cfg/sys_type_file_backup|ReadFlashBackUpSysType :0x[0-9a-f]+|ReadCppToMem 0|Init end!)|\d+!?|ZEV31T Generic))",
     "the system type's start: a fresh board's EEPROM names no type, the default row is taken"},
    {R"(ivra_sys_diff_interface\.cpp\[\d+\]:opendir /mnt/log/bin/ failed *)", "a fresh board has no type folder yet"},
    {R"(equip_import_config\.cpp +\[\d+\]:/home/sys_cfg/eqmg_equip_.*)", "the configuration files the equipment manager reads at start"},
    {R"(plc_cfg\.cpp +\[\d+\]:PLC read custom Alm Name err!,read 0)", "no custom PLC alarm names on a fresh board"},
    {R"(plc_eval\.cpp +\[\d+\]:InitEquipList Success!)", "the PLC has its equipment list"},
    {R"(ivra_log\.cpp +\[\d+\]:drop msg from module 0x14 type 0x10e)", "a message the log drops before its receiver has started"},
    {R"(bin_alarm_service\.cpp +\[\d+\]:Reg TimeOut)",
     "the alarm manager answers the binary plug-in's one registration after its 2 s of board time on a starved start "
     "at the test's time scale; the registration holds on the alarm manager's side and its reports still come"},
    {R"(system_equip_identity\.cpp\[\d+\]:(divi_coef .*|EQ_SYS: Hardware Version = A|XML lenth invalid ! ,u32FileLen= 65535|u32FileLen = 65533|EQ_SYS: SYS Type = ZEV31T Generic))",
     "the system equipment's identity: no calibration or XML label on a fresh board, the default type"},
    {R"(system_relay_asso\.cpp +\[\d+\]:EQ_SYS: Asso DO .*)", "the relay associations at start"},
    {R"(system_ethernet\.cpp +\[\d+\]:EQ_SYS: (set Vlan|Set DSCP Priority) .*)", "the network settings at start"},
    {R"(system_equip\.cpp +\[\d+\]:m_u32Cnt15Days = \d+)", "the 15-day statistics count at start"},
    {R"(ivra_sys_maintain_mgr\.cpp\[\d+\]:(!|0x[0-9a-f]+|0x[0-9a-f]+ 0x[0-9a-f]+|\d+ \d+))",
     "each equipment registered with the maintenance manager: its object, link type and port"},
    {R"((maintain_equip|monitor_maintain)\.cpp +\[\d+\]:(!|! 0x[0-9a-f]+:0x[0-9a-f]+|! -?\d+ .{1,4} .{1,4}|! \d+ [0-9a-f]+|EEr 0x[0-9a-f]+))",
     "the maintained objects read each equipment's items; the unit's labels are blank on a fresh board and a south "
     "label read that no device answered is reported failed"},
    {R"(maintain_object\.cpp +\[\d+\]:0x[0-9a-f]+ [0-9a-f]+ 1 [01])",
     "the south download and read protocols made for each port of a maintained device"},
    {R"(maintain_object\.cpp +\[\d+\]:0xa 2 0 0)", "the north master/slave package reception made for CC01 at the start"},
    {R"(ivra_sys_maintain\.cpp +\[\d+\]:OK)", "the north master/slave package reception registered at the start"},
    {R"(south_(can|mb|ms)_(update|upload)\.cpp +\[\d+\]:(!|Stp|CreateSouthMbUpload|\d+))",
     "a south protocol made; a read stopped as its device goes; the address of a master/slave read"},
    {R"(system_equip_identity\.cpp\[\d+\]:Version:.*:len:\d+)", "the unit's versions, read for its maintained object"},
    {R"(ms_version_list\.cpp +\[\d+\]:(BSP Ver .*|Diff bin ver [0-9a-f]+))",
     "the tester's version list at the plug-in's start: the board software's version and the type's difference bin"},
    {R"(version_files\.cpp +\[\d+\]:(version: .*|/mnt/app_bin\d/(bin_arm/)?bspversioninfo\.ivra|ivra ver\. file name /mnt/app_bin\d/(bin_arm/)?ivra_version\.txt))",
     "the running bank's version files written at each start"},
    {R"(psu_equip_(can|ms) +\[\d+\]:(cInf|mInf|UpPr|UpdPri) .*)", "a rectifier's item and update rank, read for its maintained object"},
    {R"(fault_box\.cpp +\[\d+\]:\[Mem check\].*)", "the fault box's memory check"},
    {R"(psu_dormant_plugin +\[\d+\]:(!|1 0x[0-9a-f]+ 0x[0-9a-f]+|0x[0-9a-f]+ 0x[0-9a-f]+|0x[0-9a-f]+ \d+|0x[0-9a-f]+))",
     "the dormancy plug-in learns each equipment, one by one or from the manager's list (each type and its count)"},
    {R"(psu_dormant_group_obj +\[\d+\]:(\d+:\d+:[0-9.]+|\d+ \d+|lim [0-9.]+))", "the dormancy group's inputs as they arrive"},
    {R"(em_object_creator +\[\d+\]:(M0x[0-9a-f]+|! 0x[0-9a-f]+ 0x[0-9a-f]+))", "the energy managers made"},
    {R"(em_plugin +\[\d+\]:!)", "an energy-management tick with a subscription not answered yet"},
    {R"(em_battery_manager +\[\d+\]:(BGM:0x[0-9a-f]+ BE:0x[0-9a-f]+|F>I:0x[0-9a-f]+ 0x[0-9a-f]+|F>P(-?nan|[-0-9.]+)( [BLP][-0-9.]+){6} S\d K\d))",
     "the lead-acid manager's start and its power record on every change (no rectifier current yet at a start)"},
    {R"(em_batt_fsm +\[\d+\]:F>(F:\d+ B:\d+ E:\d+|\d+ -> \d+))", "the charge state machine's changes (float at start, boost after the mains return)"},
    {R"(em_batt_event +\[\d+\]:F>P:0x[0-9a-f]+ A:(0|0x1) B:(0|0x[0-9a-f]+) S:0)",
     "the battery event bits: A0 the mains failure, B the rectifier alarms"},
    {R"(em_batt_charge +\[\d+\]:(IfACRecoverToBC|CurrentFCToBC|ALarmBCToFC):OK)",
     "boost after the mains return or while the strings take their charge current; back to float while a rectifier alarm stands"},
    {R"(em_battery_priority +\[\d+\]:VOLT)", "the battery voltage near a load-disconnection limit while the mains are failed"},
    {R"(em_battery_cap +\[\d+\]:C(\d>RC|>[0-9.]+ RC:[0-9.]+))", "the strings' capacity and the backup time estimate"},
    {R"(em_battery_cap +\[\d+\]:(C>RC 3|C\d>:100\.00))",
     "a string's rated capacity the site sets after the manager's first step (a loaded machine): its charge starts again at 100 %"},
    {R"(em_batt_voltage +\[\d+\]:C> V:[0-9.]+)", "the bus voltage the manager starts from"},
    {R"(em_batt_test_convert +\[\d+\]:rErr)", "no battery test log to convert on a fresh board"},
    {R"(em_mains_manager +\[\d+\]:FSM>F:(1 To:4|4 To:1))", "the mains supply fails and returns"},
    {R"(psu_factory_can +\[\d+\]:(On|CFlag: .*|EquipId: 0x[0-9A-F]+, Slot: \d, Phase: \d|Update EqId: .*))", "the rectifiers found and made equipment"},
    {R"(psu_equip_can +\[\d+\]:(sync \d|Alm \d:(0|0x20000000)>(0|0x20000000)))", "a rectifier's identity taken; its AC-failure status bit set and cleared"},
    {R"(psu_equip_can +\[\d+\]:CommFail \d)", "rectifier 2 silenced; another one when a host stall outlasts four of its polls (a shared machine, board time 20 times host time)"},
    {R"(psu_public +\[\d+\]:(Ela0x[0-9a-f]+,\d|ElaErr0x[0-9a-f]+ \d \d \d|ElaCnt0x[0-9a-f]+))", "the simulated rectifiers have no electronic label: the unit asks three times each and gives up"},
    {R"(psu_public +\[\d+\]:ElaErr0x[0-9a-f]+)",
     "a rectifier's label read refused while another device's read holds its port's read protocol"},
    {R"(ammeter_factory\.cpp +\[\d+\]:Discover All Addr (Ac|Dc) Ammeter)", "the ammeters' search on the Modbus line"},
    {R"(dc_ammeter_equip\.cpp +\[\d+\]:(Elabel .*|last time))", "the DC ammeter's label read, chunk by chunk"},
    {R"(system_load_current\.cpp +\[\d+\]:Curr:Load .*)", "the load current follows the rectifier and battery currents"},
    {R"(system_ac_fail_stats\.cpp +\[\d+\]:EQ_SYS: PowerSupply=(0|2))", "mains, then battery supply during the failure"},
    {R"(ivra_perf_mgr\.cpp +\[\d+\]:0x1 0x31(04|12) 0x[0-9a-f]+ 0)", "the mains energy items marked invalid while the battery supplies"},
    {R"(Fan_equipment +\[\d+\]:(CfgFanNum|FanMaxSpeed\[\d\]|FanSpeed\[\d\]|Temp\d) was changed from [-0-9.]+ to [-0-9.]+)",
     "the fans' configuration and speeds as the board reports them"},
    {R"(tc_fan_manager\.cpp +\[\d+\]:(\(0x22c\)[-0-9 ]*|\d+))", "the fan manager's curves at start and at midnight"},
    {R"(ivra_entry\.cpp +\[\d+\]:tick error : (UserTickCnt = \d+ FaultTimes=\d|jump \d+ last\(\d+,\d+\) now\(\d+,\d+\)))",
     "a host stall of the tick task (a shared machine, board time 20 times host time)"},
    {R"(equip_set_request\.cpp +\[\d+\]:si0x16 mt0x202 ei0x3 0x215e|equip_msg_process\.cpp +\[\d+\]:po pi0x16 mt0x202 eid0x3 0x215e)",
     "the dormancy plug-in sets the rectifier group's 0x215E while all rectifiers are silent"},
    {R"(Heater +\[\d+\]:CfgHeaterDoNumber= 0)", "no heater relay configured"},
    {R"(ivra_web\.cpp +\[\d+\]:(message queue create success|kill web process failed\. errcode: 0|g_acWebServerCmd: /mnt/app_bin[01]/bin_arm/web_server  &))",
     "the web bridge's start: its queues made, no web server of its own running yet, the command it starts"},
    {R"(ivra_web\.cpp +\[\d+\]:Web (Process|Product) Pre Send Reg Msg 0x[0-9a-f]+)",
     "a notice of the kinds the web server is sent first passes the bridge (the relay count at the start)"},
    {R"(nmodbus_lists\.cpp +\[\d+\]:InitEquipList ok)", "the north Modbus slave has its equipment list"},
    {R"(bin_frame\.cpp +\[\d+\]:BinStart)", "the binary plug-in's start in its task"},
    {R"(bin_link\.cpp +\[\d+\]:EncryptType 1)", "the binary plug-in learns the NMS account's password kind"},
    {R"(bin_config_service\.cpp +\[\d+\]:(# \d+|add@[0-9a-f]+,[0-9a-f]+))",
     "the binary plug-in's configuration service: its change counter at the start, each equipment it lists"},
    {R"(bin_realtime_monitor\.cpp +\[\d+\]:(init file|syn \d+, \d+))",
     "the real-time monitor makes its definitions file on a fresh board and counts each added equipment's signals"},
    {R"(bin_frame\.cpp +\[\d+\]:msg:20a,err:2063)",
     "a configuration signal's report of an equipment the binary plug-in no longer lists (the lost rectifier)"},
    {R"(port_tcp_bin\.cpp +\[\d+\]:(Recv PluginRegister ModID = 0x1c|ESN invalid))",
     "the binary plug-in registers with the TLS link; until the board's label is read the unit has no ESN, so the link waits"},
    {R"(monitor_maintain\.cpp +\[\d+\]:! \d+)", "the board's label (the site writes one) read for the unit's maintained object: its length"},
    {R"(port_tcp_bin\.cpp +\[\d+\]:IP0=0x[0-9a-f]+,IP1=0x[0-9a-f]+,prt=\d+)",
     "with the ESN of the site's board label the binary plug-in hands the TLS link the NMS's factory address"},
    {R"(port_tcp_bin\.cpp +\[\d+\]:repeat@[0-9a-f]+,[0-9a-f]+,\d+)",
     "the binary plug-in registers again with the same addresses: it queries its settings anew when a watched one "
     "is reported or its query's answer comes late (a loaded host), and the link keeps its connection"},
    {R"(ms_plugin_msg_process\.cpp *\[\d+\]:0)",
     "the north master/slave plug-in's port (CC01) is not up when the plug-in registers: logged once"},
    /* the SNMP agent */
    {R"(ivra_snmp_agent\.cpp +\[\d+\]:snmp agent serves UDP port 161)", "the SNMP agent's start"},
    {R"(snmp_msg\.cpp +\[\d+\]:SNMP send Msg Type of (263|267|775) Fail!)",
     "a start subscription of the agent (equipment changes, the battery test state, alarm reports) refused by a full "
     "queue while a loaded machine's start keeps the equipment task busy: posted again a board second later"},
    {R"(snmp_netsnmp\.cpp +\[\d+\]:net-snmp: Warning: no access control information configured\.)",
     "the factory SNMP settings serve SNMPv3 only and name no user: net-snmp has nobody to let in (at the start and its reload)"},
    /* the lithium boards */
    {R"(acb_factory +\[\d+\]:(NEW Id:0x[0-9A-Fa-f]+,S:0x[0-9a-f]+ [0-9a-f]+|Found KAPH \d+))", "a lithium board found and made equipment"},
    {R"(em_acbli_(event +\[\d+\]:LiE:|group_manage +\[\d+\]:(AcbLgM:|RegAcbLiBatt )|manage +\[\d+\]:AcbM:)0x[0-9a-f]+)",
     "the lithium group's and each board's manager made"},
    {R"(em_scheduler_manage\.cpp +\[\d+\]:[PS]-ACBL)", "the lithium group's manager bound to the rectifier group and the system"},
    {R"(em_acbli_adjvolt_lmtcurr +\[\d+\]:(P|FB|V):[0-9.]+)", "the charge voltage and current limit the lithium manager sets"},
    {R"(em_acbli_cap +\[\d+\]:C>RP:[0-9.]+)", "the lithium boards' capacity estimate"},
    {R"(em_acbli_event +\[\d+\]:ClrFC:0)",
     "the lithium group's full-charge flag (not known yet) cleared once its cells stay below 3.3 V for over 20 s: the "
     "boards' cells read 3.25 V, and a loaded host lets the run go on that long past the first power-on"},
    {R"(ydn_server\.cpp +\[\d+\]:(EqTyNum \d+|EqTy \d+,\d+|Ty 0x[0-9a-f]+,\d+))",
     "the YDN server's map of equipment types to instance counts at its start"},
    {R"(ivra_ydn\.cpp +\[\d+\]:Ydn Product Init)", "the product's YDN command set starts"},
    /* the restart */
    {R"(equip_msg_process\.cpp +\[\d+\]:(ei0x1 si0x14 mt0x202|po pi0x14 mt0x202 eid0x1 0x211a))",
     "the LCD's alarm relays report their levels before the system equipment is made again (a loaded host)"},
    {R"(equip_msg_process\.cpp +\[\d+\]:(ei0x1 si0x36 mt0x201|po pi0x36 mt0x201 eid0x1 0x211a))",
     "the north Modbus slave asks for the system information before the system equipment is made again (a loaded "
     "host); it asks again when the system equipment is added"},
    {R"(lui_public\.cpp +\[\d+\]:user=admin\. ! 1)",
     "the LCD's indicator expressions asked before the system equipment is made again (a loaded host)"},
    {R"(fault_debugging\.cpp +\[\d+\]:debugging: no answer of module 1 to 0x103)",
     "the test's console asks while the equipment manager is still starting"},
    {R"(em_batt_event +\[\d+\]:NO PSUNum)", "battery management runs before the rectifiers are found (again)"},
    {R"(ammeter_base\.cpp +\[\d+\]:Addr (1|20) Comm Break)",
     "an ammeter kept from before the restart is asked before the Modbus slave is on the unit's new line"},
    {R"(dc_ammeter_equip\.cpp +\[\d+\]:quey label again \d+ err)",
     "a label chunk of the DC ammeter not answered in time (a busy shared machine): asked again"},
};

/* The run-log lines that no row explains. */
std::vector<std::string> Unexplained(const std::string &log)
{
    std::vector<zevtest::TextPattern> patterns;
    for (const ExplainedLine &row : kExplained) {
        patterns.emplace_back(row.pszPattern);
    }
    const zevtest::TextPattern kHead(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ERR M\d\d (.*)$)");
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        zevtest::PatternGroups m;
        if (!kHead.Matches(line, &m)) {
            continue;   /* a continuation of the line before it (a text with a line feed) */
        }
        const std::string body = m[1];
        bool bKnown = false;
        for (const zevtest::TextPattern &p : patterns) {
            bKnown = bKnown || p.Matches(body);
        }
        if (!bKnown) {
            out.push_back(line);
        }
    }
    return out;
}

using zevtest::U16At;
using zevtest::U32At;

/* An alarm of the active-alarm file "/mnt/log/alarmg_active.ivra": {u32 1, u32 last serial}, then
 * 20-byte slots {u32 serial, u16 equipment, u16 alarm, u32 time, u32 value, u8 state, u8, u16 sub id};
 * a free slot has equipment 0, state bit 3 marks an ended alarm. */
struct Alarm {
    u16 u16Equip;
    u16 u16Alarm;
    u8 u8State;
};

class SiteUnit : public sitetest::SiteTest {
protected:
    SiteUnit() : SiteTest(kScale, kLimitMs) {}

    /* The unit stopped and started again on its board; the Modbus slave follows its new line. */
    void RestartUnit()
    {
        m_slave.Stop();
        m_unit.Stop();
        (void)unlink(m_unit.HostPath("/sim/tty/ttyS5").c_str());
        StartUnit();
        if (!HasFatalFailure()) {
            StartDevices();
        }
    }

    /* Plays an event of the site into it; true once the site took it. */
    bool Event(const std::string &name)
    {
        std::string output;
        const int iStatus = m_unit.RunProgram({"devsim", "--event", name}, &output, 60000);
        EXPECT_EQ(0, iStatus) << output;
        return iStatus == 0;
    }

    /* A signal's value as the console shows it ("" when none). */
    std::string Value(const std::string &sig) const
    {
        const std::string v = zevtest::ConsoleResult(m_unit.Answer({"v", sig})).value_or("");
        return v.substr(0, v.find(' '));
    }
    double Number(const std::string &sig) const
    {
        const std::string v = Value(sig);
        char *pEnd = nullptr;
        const double d = strtod(v.c_str(), &pEnd);
        return (v.empty() || pEnd == v.c_str()) ? -1e9 : d;
    }
    bool WaitNumber(const std::string &sig, const std::function<bool(double)> &pred) const
    {
        return zevtest::Eventually([&] { return pred(Number(sig)); }, kLimitMs, 100);
    }
    bool WaitNear(const std::string &sig, double dWant, double dTol) const
    {
        return WaitNumber(sig, [&](double d) { return d > dWant - dTol && d < dWant + dTol; });
    }
    /* The equipment of a type with their slot and serial ("s" of the console): id -> "slot esn". */
    std::map<u16, std::string> Equipment(const std::string &type) const
    {
        std::map<u16, std::string> out;
        const zevtest::TextPattern kRow(R"(Equip Id : 0x([0-9A-Fa-f]+) Slot : 0x([0-9A-Fa-f]+) ESN : (\S*))");
        for (const zevtest::PatternGroups &row : kRow.FindAll(m_unit.Answer({"s", type}))) {
            out[static_cast<u16>(std::stoul(row[1], nullptr, 16))] =
                std::to_string(std::stoul(row[2], nullptr, 16)) + " " + row[3];
        }
        return out;
    }
    bool WaitIds(const std::string &type, size_t uCount) const
    {
        return zevtest::Eventually([&] { return Ids(type).size() == uCount; }, kLimitMs, 200);
    }
    /* The equipment of a type once the console lists uCount of them (empty when it never does). */
    std::map<u16, std::string> WaitEquipment(const std::string &type, size_t uCount) const
    {
        std::map<u16, std::string> out;
        (void)zevtest::Eventually(
            [&] {
                out = Equipment(type);
                return out.size() == uCount;
            },
            kLimitMs, 200);
        return out;
    }

    std::vector<Alarm> ActiveAlarms() const
    {
        const std::string file = m_unit.ReadFile("/mnt/log/alarmg_active.ivra");
        std::vector<Alarm> out;
        for (size_t at = 8; at + 20 <= file.size(); at += 20) {
            const Alarm a = {U16At(file, at + 4), U16At(file, at + 6), static_cast<u8>(file[at + 16])};
            if (a.u16Equip != 0 && (a.u8State & 0x08) == 0) {
                out.push_back(a);
            }
        }
        return out;
    }
    bool Active(u16 u16Equip, u16 u16Alarm) const
    {
        for (const Alarm &a : ActiveAlarms()) {
            if (a.u16Equip == u16Equip && a.u16Alarm == u16Alarm) {
                return true;
            }
        }
        return false;
    }
    bool WaitAlarm(u16 u16Equip, u16 u16Alarm, bool bActive) const
    {
        return zevtest::Eventually([&] { return Active(u16Equip, u16Alarm) == bActive; }, kLimitMs, 100);
    }
    std::string AlarmList() const
    {
        std::ostringstream out;
        for (const Alarm &a : ActiveAlarms()) {
            out << std::hex << " 0x" << a.u16Equip << "/0x" << a.u16Alarm;
        }
        return out.str();
    }
    /* Whether an ended alarm stands in one of the history level files ({u32 1, u32 count, u32 next},
     * then 24-byte slots {u32 serial, u16 equipment, u16 alarm, u32 start, u32 end, u32 value, u8 flags,
     * u8, u16 sub id}, flag bit 3: ended). */
    bool InHistory(u16 u16Equip, u16 u16Alarm) const
    {
        for (const char *pszLevel : {"critical", "major", "minor", "warning"}) {
            const std::string file = m_unit.ReadFile(std::string("/mnt/log/alarmg_") + pszLevel + ".ivra");
            for (size_t at = 12; at + 24 <= file.size(); at += 24) {
                if (U16At(file, at + 4) == u16Equip && U16At(file, at + 6) == u16Alarm &&
                    (static_cast<u8>(file[at + 20]) & 0x08) != 0 && U32At(file, at + 12) >= U32At(file, at + 8)) {
                    return true;
                }
            }
        }
        return false;
    }

    /* Waits for the text in the run log after the part that was there before (its size in *puFrom,
     * moved on past the text found). */
    bool WaitLog(const std::string &text, size_t *puFrom) const
    {
        size_t at = std::string::npos;
        const bool bFound = zevtest::Eventually(
            [&] {
                at = WholeRunLog().find(text, *puFrom);
                return at != std::string::npos;
            },
            kLimitMs, 100);
        if (bFound) {
            *puFrom = at + text.size();
        }
        return bFound;
    }
    /* What a clean run leaves on its board: no write refused for leaving it, no temporary file of a
     * whole-file write, the alarm files whole, the sampled block the size the board has. */
    void ExpectBoardFilesWhole() const
    {
        EXPECT_EQ("", m_unit.ReadFile("/sim/paths.log")) << "a path refused for leaving the board";
        std::vector<std::string> temps;
        std::function<void(const std::string &)> walk = [&](const std::string &dir) {
            DIR *pDir = opendir(dir.c_str());
            if (pDir == nullptr) {
                return;
            }
            for (dirent *pEnt = readdir(pDir); pEnt != nullptr; pEnt = readdir(pDir)) {
                const std::string name = pEnt->d_name;
                if (name == "." || name == "..") {
                    continue;
                }
                const std::string path = dir + "/" + name;
                struct stat st {};
                if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                    walk(path);
                } else if (name[0] == '.' && name.size() > 5 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
                    temps.push_back(path);
                }
            }
            closedir(pDir);
        };
        walk(m_unit.HostPath("/home"));
        walk(m_unit.HostPath("/mnt"));
        EXPECT_TRUE(temps.empty()) << temps.front();
        const std::string active = m_unit.ReadFile("/mnt/log/alarmg_active.ivra");
        ASSERT_GE(active.size(), 8u);
        EXPECT_EQ(1u, U32At(active, 0));
        EXPECT_EQ(0u, (active.size() - 8) % 20);
        for (const char *pszLevel : {"critical", "major", "minor", "warning"}) {
            const std::string file = m_unit.ReadFile(std::string("/mnt/log/alarmg_") + pszLevel + ".ivra");
            if (file.empty()) {
                continue;
            }
            ASSERT_GE(file.size(), 12u) << pszLevel;
            EXPECT_EQ(1u, U32At(file, 0)) << pszLevel;
            EXPECT_EQ(0u, (file.size() - 12) % 24) << pszLevel;
            EXPECT_LE(U32At(file, 4), (file.size() - 12) / 24) << pszLevel;
        }
        EXPECT_EQ(224u, m_unit.ReadFile("/dev/adc").size());
    }

    /* The unit stopped; its board's files whole and its run log explained. */
    void StopAndCheckTheBoard()
    {
        m_slave.Stop();
        m_unit.Stop();
        ExpectBoardFilesWhole();
        const std::vector<std::string> unexplained = Unexplained(WholeRunLog());
        std::string lines;
        for (const std::string &l : unexplained) {
            lines += l + "\n";
        }
        EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained run-log lines:\n" << lines;
    }

};

std::string Sig(const char *pszType, u16 u16Equip, const char *pszSig)
{
    char sz[32];
    snprintf(sz, sizeof(sz), "%s,%x,%s", pszType, u16Equip, pszSig);
    return sz;
}

TEST_F(SiteUnit, TheDefaultSiteThroughMainsFailureARectifierLostAndARestart)
{
    StartSite("default");
    ASSERT_FALSE(HasFatalFailure());

    /* every device found and made equipment: four rectifiers at slots 1-4 with the site's serials,
     * the two ammeters of the Modbus line, the group's two strings */
    ASSERT_TRUE(WaitIds("8002", 4)) << m_unit.Answer({"i", "8002"});
    const std::map<u16, std::string> rects = WaitEquipment("8002", 4);
    std::map<int, u16> slotToId;
    for (const auto &r : rects) {
        const int iSlot = std::stoi(r.second);
        slotToId[iSlot] = r.first;
        EXPECT_NE(std::string::npos, r.second.find(" ZEVR0000000" + std::to_string(iSlot))) << r.second;
    }
    ASSERT_EQ(4u, slotToId.size());
    ASSERT_EQ(1, slotToId.begin()->first);
    ASSERT_EQ(4, slotToId.rbegin()->first);
    ASSERT_TRUE(WaitIds("800a", 1)) << "the AC ammeter";
    ASSERT_TRUE(WaitIds("8010", 1)) << "the DC ammeter";
    ASSERT_TRUE(WaitIds("8005", 2)) << "both strings: " << m_unit.Answer({"i", "8005"});
    const std::vector<u16> strings = Ids("8005");
    const std::vector<u16> acMeter = Ids("800a");
    const std::vector<u16> dcMeter = Ids("8010");
    EXPECT_EQ(std::vector<u16>{1}, Ids("8001"));
    EXPECT_EQ(std::vector<u16>{3}, Ids("8003"));
    EXPECT_EQ(std::vector<u16>{4}, Ids("8004"));

    /* the values follow the simulated ones: 53.5 V on the bus, 10 A from each rectifier */
    EXPECT_TRUE(WaitNear("8001,1,1101", 53.5, 0.1)) << Value("8001,1,1101");
    for (const auto &s : slotToId) {
        EXPECT_TRUE(WaitNear(Sig("8002", s.second, "1008"), 10.0, 0.1)) << "slot " << s.first;
    }
    EXPECT_TRUE(WaitNear("8003,3,1001", 40.0, 0.2)) << Value("8003,3,1001");
    EXPECT_FALSE(Active(1, 0x060E));

    /* mains failure: the AC failure alarm in the active list and the system's AC summary, the mains
     * failure status, the battery group discharging and the mains supply failed in energy management */
    size_t uLog = WholeRunLog().size();
    ASSERT_TRUE(Event("mains-fail"));
    EXPECT_TRUE(WaitAlarm(1, 0x060E, true)) << AlarmList();
    EXPECT_TRUE(WaitNear("8001,1,1188", 2, 0.1)) << "AC summary: failure";
    EXPECT_TRUE(WaitNear("8001,1,1122", 1, 0.1)) << "mains failure status";
    EXPECT_TRUE(WaitNear("8004,4,1055", 2, 0.1)) << "battery status discharging: " << Value("8004,4,1055");
    EXPECT_TRUE(WaitNumber("8004,4,1029", [](double d) { return d < -2.0; })) << Value("8004,4,1029");
    EXPECT_TRUE(WaitNear("8001,1,1101", 49.0, 0.1)) << Value("8001,1,1101");
    for (const auto &s : slotToId) {
        EXPECT_TRUE(WaitNear(Sig("8002", s.second, "1008"), 0.0, 0.1)) << "slot " << s.first;
    }
    size_t uAt = uLog;
    EXPECT_TRUE(WaitLog("FSM>F:1 To:4", &uAt)) << "the mains supply failed";
    uAt = uLog;
    EXPECT_TRUE(WaitLog(" A:0x1 ", &uAt)) << "battery management learnt of the mains failure";

    /* the mains back: the alarm ends into the history, the supply returns and a boost charge follows */
    uLog = WholeRunLog().size();
    ASSERT_TRUE(Event("mains-return"));
    EXPECT_TRUE(WaitAlarm(1, 0x060E, false)) << AlarmList();
    EXPECT_TRUE(InHistory(1, 0x060E));
    EXPECT_TRUE(WaitNear("8001,1,1188", 1, 0.1));
    uAt = uLog;
    EXPECT_TRUE(WaitLog("FSM>F:4 To:1", &uAt));
    uAt = uLog;
    EXPECT_TRUE(WaitLog("IfACRecoverToBC:OK", &uAt));
    EXPECT_TRUE(WaitLog("F>2 -> 3", &uAt)) << "float to boost";
    EXPECT_TRUE(WaitNear("8001,1,1101", 53.5, 0.1));
    for (const auto &s : slotToId) {
        EXPECT_TRUE(WaitNear(Sig("8002", s.second, "1008"), 12.5, 0.1)) << "slot " << s.first;
    }

    /* the rectifier at slot 2 stops answering: its communication failure is confirmed and raised;
     * it stays equipment past the next searches (the CAN factory removes a rectifier only when the
     * bus is addressed anew or on the group's delete command) and recovers when it answers again */
    const u16 u16Rect2 = slotToId.at(2);
    uLog = WholeRunLog().size();
    const size_t uTrace = zevtest::Slurp(Trace()).size();
    ASSERT_TRUE(Event("rect2-silent"));
    uAt = uLog;
    EXPECT_TRUE(WaitLog("CommFail 2", &uAt));
    EXPECT_TRUE(WaitAlarm(u16Rect2, 0x0642, true)) << AlarmList();
    EXPECT_TRUE(WaitNear(Sig("8002", u16Rect2, "1017"), 2, 0.1)) << "communication state lost";
    EXPECT_TRUE(WaitNear("8003,3,1005", 3, 0.1)) << "three communicating";
    /* the unit's search probes address 2 again (key 0x50 to address 2) */
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string t = zevtest::Slurp(Trace());
            return t.size() > uTrace && t.find(" can0 U 108250FE 0", uTrace) != std::string::npos;
        },
        kLimitMs, 200));
    const std::vector<u16> afterSearch = Ids("8002");
    EXPECT_NE(afterSearch.end(), std::find(afterSearch.begin(), afterSearch.end(), u16Rect2));
    ASSERT_TRUE(Event("rect2-back"));
    EXPECT_TRUE(WaitAlarm(u16Rect2, 0x0642, false)) << AlarmList();
    EXPECT_TRUE(WaitNear(Sig("8002", u16Rect2, "1017"), 1, 0.1));
    EXPECT_TRUE(WaitNear("8003,3,1005", 4, 0.1));

    /* a temperature rise of the battery: its high-temperature alarm, cleared when it cools */
    ASSERT_TRUE(Event("batt-hot"));
    EXPECT_TRUE(WaitNear("8004,4,1060", 55.0, 0.5)) << Value("8004,4,1060");
    EXPECT_TRUE(WaitAlarm(4, 0x02BF, true)) << AlarmList();
    ASSERT_TRUE(Event("batt-cool"));
    EXPECT_TRUE(WaitAlarm(4, 0x02BF, false)) << AlarmList();

    /* a restart finds every device again under its former equipment id */
    RestartUnit();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitIds("8002", 4));
    EXPECT_EQ(rects, WaitEquipment("8002", 4));
    EXPECT_TRUE(WaitIds("800a", 1));
    EXPECT_EQ(acMeter, Ids("800a"));
    EXPECT_TRUE(WaitIds("8010", 1));
    EXPECT_EQ(dcMeter, Ids("8010"));
    EXPECT_TRUE(WaitIds("8005", 2));
    EXPECT_EQ(strings, Ids("8005")) << "the strings' settings were kept";
    EXPECT_TRUE(WaitNear("8003,3,1001", 50.0, 0.2)) << Value("8003,3,1001");

    StopAndCheckTheBoard();
}

TEST_F(SiteUnit, TheLithiumSitesBoardsTheirGroupAndABoardAlarm)
{
    StartSite("lithium");
    ASSERT_FALSE(HasFatalFailure());

    /* the four boards at their switch addresses, their group and the rectifiers beside them */
    ASSERT_TRUE(WaitIds("8019", 4)) << m_unit.Answer({"i", "8019"});
    std::map<int, u16> slotToId;
    for (const auto &b : WaitEquipment("8019", 4)) {
        slotToId[std::stoi(b.second)] = b.first;
    }
    ASSERT_EQ(4u, slotToId.size());
    ASSERT_EQ(1, slotToId.begin()->first);
    ASSERT_EQ(4, slotToId.rbegin()->first);
    ASSERT_TRUE(WaitIds("8018", 1));
    const std::string group = Sig("8018", Ids("8018").front(), "");
    EXPECT_TRUE(WaitIds("8002", 4));
    EXPECT_TRUE(WaitNear(group + "1017", 4, 0.1)) << "four communicating boards";
    EXPECT_TRUE(WaitNear(group + "1002", 52.0, 0.1)) << "the boards' voltage";
    /* past the first power-on: charging (float 2 or boost 3) */
    EXPECT_TRUE(WaitNumber(group + "1001", [](double d) { return d > 1.5 && d < 3.5; })) << Value(group + "1001");

    /* the board at address 1 reports its discharge high-temperature protection, then clears it */
    const u16 u16Board1 = slotToId.at(1);
    ASSERT_TRUE(Event("board1-alarm"));
    EXPECT_TRUE(WaitAlarm(u16Board1, 0x35BD, true)) << AlarmList();
    EXPECT_FALSE(Active(slotToId.at(2), 0x35BD));
    ASSERT_TRUE(Event("board1-normal"));
    EXPECT_TRUE(WaitAlarm(u16Board1, 0x35BD, false)) << AlarmList();
    EXPECT_TRUE(InHistory(u16Board1, 0x35BD));
    StopAndCheckTheBoard();
}

/* A site of another system type whose mains has failed before the unit starts: the unit takes the
 * type at its first start (its EEPROM names none) and raises the AC failure from its first readings. */
TEST_F(SiteUnit, ASiteOfAnotherSystemTypeWithTheMainsFailedAtTheStart)
{
    const std::string path = m_unit.HostPath("/sim/site-type");
    m_unit.WriteFile("/sim/site-type",
                     "type Reserved type 07\n"
                     "mains failed\n"
                     "device can-rect@can0:1\n"
                     "device can-rect@can0:2\n"
                     "event mains-fail set can-rect ac=0,status=0x20000000,curr=0\n"
                     "event mains-return set can-rect ac=230,status=0,curr=10\n");
    LayOut(path);
    ASSERT_FALSE(HasFatalFailure());
    StartUnit();
    ASSERT_FALSE(HasFatalFailure());
    StartDevices();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(m_unit.WaitFor("EQ_SYS: SYS Type = Reserved type 07", kLimitMs)) << m_unit.RunLog();
    EXPECT_EQ(std::string::npos, m_unit.RunLog().find("EQ_SYS: SYS Type = ZEV31T Generic"));
    ASSERT_TRUE(WaitIds("8002", 2));
    EXPECT_TRUE(WaitAlarm(1, 0x060E, true)) << AlarmList();
    EXPECT_TRUE(WaitNear("8003,3,1021", 1, 0.1)) << "the rectifiers' mains-failure flag";
    ASSERT_TRUE(Event("mains-return"));
    EXPECT_TRUE(WaitAlarm(1, 0x060E, false)) << AlarmList();
}

}  // namespace
