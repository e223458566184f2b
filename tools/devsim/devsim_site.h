/*
 * A simulated site as data: the text files of tools/devsim/sites/. A line
 * per item, "#" starts a comment, words are separated by blanks:
 *
 *   type NAME                    the system type, the rest of the line (up to
 *                                27 characters; "default": the product's
 *                                default type, nothing written to the board;
 *                                another name goes to the system type's backup
 *                                file, which the unit takes at its start when
 *                                its EEPROM names none)
 *   mains present|failed         the mains at the start ("failed": the event
 *                                "mains-fail" of the site holds from the start)
 *   device KIND@PORT[:A][,k=v]...  a device of the simulator, as devsim takes it;
 *                                devices of different kinds may share a place
 *                                (a rectifier and a battery board at CAN
 *                                address 1 speak different protocols)
 *   port CC0n modbus|msp|ydn     the port manager's fixed choice for a line (ydn:
 *                                CC01 only)
 *   modbus ttySn:UNIT R=V[,R=V]...  holding registers of a Modbus slave unit on
 *                                the line (the pymodbus slave); R may be a
 *                                range "A-B" filled with V
 *   adc WORD VALUE               a 32-bit word (0..55) of the sampled block dev/adc
 *   input NODE KEY VALUE         a line of the board device sim/dev/NODE (the
 *                                converters spear-adc0..7, lmp90077, ads7828_0,
 *                                the dry contacts di, the expanders pca0..7,
 *                                the captures of pwm)
 *   set TYPE,EQUIP,SIGNAL,KIND,VALUE  a setting given through the debug
 *                                console once the unit runs (hex ids, kind 0
 *                                an integer, 1 a float)
 *   snmp ..., label ...          the north side (devsim_site_north.h)
 *   event NAME set TARGET K=V[,K=V]...  a change the event makes to the keys of
 *                                the devices TARGET names: a kind ("can-rect",
 *                                all of them) or one device ("can-rect@can0:2")
 *   event NAME adc WORD VALUE    ... to a word of the sampled block
 *   event NAME input NODE KEY VALUE  ... to a line of an input device the unit
 *                                only reads (spear-adc0..7, lmp90077,
 *                                ads7828_0, di)
 *                                An event is the lines of its NAME (a-z, 0-9,
 *                                "-"), played into the running site by
 *                                `devsim --event NAME` (devsim_control.h).
 *
 * Numbers are decimal or 0x hex. A site is laid out on a board before the
 * unit starts: the port manager's settings, the ADC block and the device
 * files, the Modbus map of each line (sim/site/modbus-<line>.json), the
 * settings (sim/site/settings, one a line), the system type's file, and the
 * names of its events (sim/site/events) with an empty control file.
 */
#ifndef DEVSIM_SITE_H
#define DEVSIM_SITE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devsim_site_north.h"

namespace devsim {

/* One change an event makes. */
struct SiteChange {
    enum Kind { kKeys, kAdc, kInput };
    Kind eKind = kKeys;
    std::string target;                                       /* kKeys: "KIND" or "KIND@PORT[:A]" */
    std::vector<std::pair<std::string, std::string>> keys;    /* kKeys */
    unsigned uWord = 0;                                       /* kAdc */
    std::string node;                                         /* kInput */
    std::string key;                                          /* kInput */
    long long llValue = 0;                                    /* kAdc, kInput */
};

struct Site {
    std::string systemType = "default";
    bool bMainsFailed = false;
    std::vector<std::string> devices;
    /* port manager entries: device id (0xCC0n) -> port type (1 Modbus, 2 master/slave, 5 YDN) */
    std::map<uint16_t, uint16_t> ports;
    /* line ("ttyS5") -> unit id -> register -> value */
    std::map<std::string, std::map<uint8_t, std::map<uint16_t, uint16_t>>> modbus;
    std::map<unsigned, uint32_t> adc;
    /* node -> key -> value, in the devices' "<key> <value>" form */
    std::map<std::string, std::map<std::string, long long>> inputs;
    std::vector<std::string> settings;
    /* event name -> its changes, in the order of the site */
    std::map<std::string, std::vector<SiteChange>> events;
    SiteNorth north;
};

/* A word of the sampled block dev/adc as it lies there: 4 bytes, lowest first. */
std::string AdcWordBytes(uint32_t u32Value);
/* An input device's file sim/dev/<node>: a "<key> <value>" line per key. */
std::string InputFileText(const std::map<std::string, long long> &lines);

/* Whether the change's target names the device. */
bool TargetHolds(const std::string &target, const std::string &device);

/* The site as it stands after the event: the changes made to its devices'
 * keys, its ADC words and its inputs (for a site that starts in that state). */
bool ApplyEvent(const std::string &name, Site *pSite, std::string *pError);

/* The site of the text; false with "line N: reason" for anything else. */
bool ParseSite(const std::string &text, Site *pSite, std::string *pError);
/* The same from a file (host path). */
bool LoadSite(const std::string &path, Site *pSite, std::string *pError);

/* The JSON map of the Modbus slave of a line ({"unit": {"register": value}}). */
std::string ModbusMapOf(const Site &site, const std::string &line);

/* The site's devices spread over as few simulators as hold them: one
 * simulator takes one device per place, in the order of the site. */
std::vector<std::vector<std::string>> SimulatorsOf(const Site &site);

/* Writes the site's files on the current board (ZEV_BOARD_ROOT); false with a reason. */
bool LayOutSite(const Site &site, std::string *pError);

}  // namespace devsim

#endif
