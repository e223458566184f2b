/*
 * The north items of a site file (devsim_site_north.h).
 */
#include "devsim_site_north.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "board.h"

namespace devsim {

namespace {

// Both builders fill a buffer of fixed size by offset, so each offset plus field length must stay
// inside it; in the record the last byte written is at 724.
constexpr size_t kSnmpRecordLen = 4068;
constexpr size_t kTrapAt = 700;
constexpr unsigned kSnmpPort = 161;
constexpr unsigned kVersionV1V2c = 1;
constexpr unsigned kTrapV2c = 1;
constexpr size_t kEepromLen = 8192;
constexpr size_t kLabelAt = 0x0800;
const char kEeprom[] = "/sys/class/i2c-adapter/i2c-0/0-0050/eeprom";

// The caller guarantees that uAt + iBytes lies within the string. Bits above the field are
// dropped; port 162 in two bytes is stored as A2 00.
void PutLe(std::string *pRec, size_t uAt, unsigned long ulValue, int iBytes)
{
    for (int i = 0; i < iBytes; ++i) {
        (*pRec)[uAt + i] = static_cast<char>((ulValue >> (8 * i)) & 0xFF);
    }
}

/* A community the agent takes: printable ASCII without blank, quote, backslash or '#', 1..15 characters. */
bool PlainWord(const std::string &w)
{
    // With 15 characters at most, a community stays inside the 32 bytes between offsets 12 and 44
    // of the record and keeps a zero after it.
    if (w.empty() || w.size() > 15) {
        return false;
    }
    for (char c : w) {
        // Bytes from 0x80 up fail either way: where char is signed they are negative and fall
        // under the first test, otherwise under the second.
        if (c <= ' ' || c > '~' || c == '"' || c == '\'' || c == '\\' || c == '#') {
            return false;
        }
    }
    return true;
}

// Everything is checked before the first assignment, so a refused line leaves *pNorth as it was.
bool ParseSnmp(const std::vector<std::string> &words, SiteNorth *pNorth, std::string *pWhy)
{
    if (words.size() != 4) {
        *pWhy = "snmp RO RW HOST:PORT";
        return false;
    }
    if (!PlainWord(words[1]) || !PlainWord(words[2])) {
        *pWhy = "a community is a plain word of 1..15 characters";
        return false;
    }
    // Without a colon uColon is npos, and substr then takes the whole word; the test below refuses
    // that case first.
    const size_t uColon = words[3].rfind(':');
    in_addr stAddr{};
    const std::string host = words[3].substr(0, uColon);
    char *pEnd = nullptr;
    const unsigned long ulPort = (uColon == std::string::npos) ? 0 : strtoul(words[3].c_str() + uColon + 1, &pEnd, 10);
    if (uColon == std::string::npos || inet_pton(AF_INET, host.c_str(), &stAddr) != 1 || pEnd == nullptr ||
        *pEnd != '\0' || ulPort == 0 || ulPort > 65535) {
        *pWhy = "a trap target is IPv4:PORT, not " + words[3];
        return false;
    }
    pNorth->bSnmp = true;
    pNorth->roCommunity = words[1];
    pNorth->rwCommunity = words[2];
    pNorth->trapHost = host;
    pNorth->uTrapPort = static_cast<unsigned>(ulPort);
    return true;
}

// The words are joined again with one blank between them, then each backslash followed by "n"
// becomes a line end, so the four characters A\nB are stored as three.
bool ParseLabel(const std::vector<std::string> &words, SiteNorth *pNorth, std::string *pWhy)
{
    std::string joined;
    for (size_t i = 1; i < words.size(); ++i) {
        joined += (i > 1 ? " " : "") + words[i];
    }
    std::string text;
    for (size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] == '\\' && i + 1 < joined.size() && joined[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += joined[i];
        }
    }
    // The limit is 8192 - 2048 - 16 = 6128 characters, counted after the line ends are converted.
    // Empty text is refused because an empty label stands for "none" in SiteNorth.
    if (text.empty() || kLabelAt + 16 + text.size() > kEepromLen) {
        *pWhy = "a label is 1.." + std::to_string(kEepromLen - kLabelAt - 16) + " characters";
        return false;
    }
    pNorth->label = text;
    return true;
}

// The path must contain a '/', since the part before the last one is created as the folder.
bool Write(const char *pszPath, const std::string &data, std::string *pWhy)
{
    std::string folder(pszPath);
    folder.resize(folder.rfind('/'));
    if (BRD_MkdirAll(folder.c_str(), 0755) != 0 || BRD_WriteFileWhole(pszPath, data.data(), data.size(), 0600, false) != 0) {
        *pWhy = std::string("cannot write ") + pszPath;
        return false;
    }
    return true;
}

}  // namespace

// A repeated item is an error rather than an override. The test relies on bSnmp and label being
// filled only by a successful parse.
int ParseNorthLine(const std::vector<std::string> &words, SiteNorth *pNorth, std::string *pWhy)
{
    if (words.empty()) {
        return 0;
    }
    if (words[0] == "snmp") {
        if (pNorth->bSnmp) {
            *pWhy = "a second snmp item";
            return -1;
        }
        return ParseSnmp(words, pNorth, pWhy) ? 1 : -1;
    }
    if (words[0] == "label") {
        if (!pNorth->label.empty()) {
            *pWhy = "a second label";
            return -1;
        }
        return ParseLabel(words, pNorth, pWhy) ? 1 : -1;
    }
    return 0;
}

std::string SnmpSettingsRecord(const SiteNorth &north)
{
    /* {version; user count; trap count; port; communities at 12 and 44; users at 76 + 104 i;
     * trap targets at 700 + 28 t: address text, port, version, user index (0xFF none)} */
    std::string r(kSnmpRecordLen, '\0');
    PutLe(&r, 0, kVersionV1V2c, 4);
    r[4] = 0;
    r[5] = 1;
    PutLe(&r, 8, kSnmpPort, 2);
    // Each replace removes as many bytes as it inserts, so the record keeps its length and later
    // offsets hold; the untouched bytes after each text remain zero.
    r.replace(12, north.roCommunity.size(), north.roCommunity);
    r.replace(44, north.rwCommunity.size(), north.rwCommunity);
    r.replace(kTrapAt, north.trapHost.size(), north.trapHost);
    PutLe(&r, kTrapAt + 16, north.uTrapPort, 2);
    PutLe(&r, kTrapAt + 20, kTrapV2c, 4);
    r[kTrapAt + 24] = static_cast<char>(0xFF);
    return r;
}

// The text must fit behind the head, as ParseLabel ensures, or the image would grow past its 8192
// bytes. For 300 characters the length bytes are 01 2C and the sum is 0xC4 (3012 modulo 256).
std::string BoardLabelEeprom(const std::string &text)
{
    std::string image(kEepromLen, '\xFF');
    std::string head = {'a', 'A', static_cast<char>((text.size() >> 8) & 0xFF), static_cast<char>(text.size() & 0xFF)};
    head += std::string(11, '\xFF');
    unsigned char u8Sum = 0;
    for (char c : head) {
        u8Sum = static_cast<unsigned char>(u8Sum + static_cast<unsigned char>(c));
    }
    head += static_cast<char>(u8Sum);
    image.replace(kLabelAt, head.size(), head);
    image.replace(kLabelAt + head.size(), text.size(), text);
    return image;
}

// An item the site lacks writes nothing and counts as success. A failed settings write ends the
// work before the label is tried.
bool LayOutNorth(const SiteNorth &north, std::string *pWhy)
{
    if (north.bSnmp && !Write("/home/sys_cfg/snmpd.conf", SnmpSettingsRecord(north), pWhy)) {
        return false;
    }
    return north.label.empty() || Write(kEeprom, BoardLabelEeprom(north.label), pWhy);
}

}  // namespace devsim
