/*
 * The north side of a simulated site, as items of its site file
 * (devsim_site.h):
 *
 *   snmp RO RW HOST:PORT         the SNMP agent's settings: SNMPv1/v2c with
 *                                the read-only and the read-write community
 *                                (plain words of 1..15 characters) on UDP 161,
 *                                one SNMPv2c trap target (an IPv4 address)
 *   label TEXT                   the board's electronic label (the rest of the
 *                                line, "\n" a line end) in the main board's
 *                                EEPROM at 0x0800: its "BarCode=" is the
 *                                unit's ESN, which the NMS link needs
 *
 * Laid out with the rest of the site: /home/sys_cfg/snmpd.conf in the
 * record form of clear pass phrases (the unit enciphers it at its start)
 * and the EEPROM image.
 */
#ifndef DEVSIM_SITE_NORTH_H
#define DEVSIM_SITE_NORTH_H

#include <string>
#include <vector>

namespace devsim {

struct SiteNorth {
    bool bSnmp = false;
    std::string roCommunity;
    std::string rwCommunity;
    std::string trapHost;
    unsigned uTrapPort = 0;
    std::string label;   /* empty: none */
};

/* 1 when the line is a north item and taken, 0 when it is none, -1 when it is one and wrong (*pWhy). */
int ParseNorthLine(const std::vector<std::string> &words, SiteNorth *pNorth, std::string *pWhy);

/* The agent's settings file: the 4068-byte record of clear pass phrases. */
std::string SnmpSettingsRecord(const SiteNorth &north);
/* The main board's 8 KiB EEPROM image with the label at 0x0800: a 16-byte head {'a', 'A', the
 * text's length big-endian, 11 blank bytes, the sum of the 15 before}, then the text; 0xFF elsewhere. */
std::string BoardLabelEeprom(const std::string &text);

/* Writes the north items' files on the current board (ZEV_BOARD_ROOT); false with a reason. */
bool LayOutNorth(const SiteNorth &north, std::string *pWhy);

}  // namespace devsim

#endif
