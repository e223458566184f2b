/*
 * Reads the text description of a simulated site, checks it and writes it to the board as the
 * files the unit and the simulators start from. Text goes through ParseSite, which hands each line
 * to ParseLine, fills a local Site and checks what spans several lines once all are read;
 * LayOutSite then writes the result. Events are kept as lists of changes, and ApplyEvent carries
 * one out on the Site in memory only. Failures come back as false with a reason as text.
 */
#include "devsim_site.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "board.h"
#include "devsim.h"

namespace devsim {

namespace {

/* A whole decimal or 0x hex number within [llMin, llMax]. */
bool Number(const std::string &text, long long llMin, long long llMax, long long *pllValue)
{
    // 20 characters are enough for the longest 64-bit decimal, the sign included.
    if (text.empty() || text.size() > 20) {
        return false;
    }
    const bool bNeg = text[0] == '-';
    const std::string digits = bNeg ? text.substr(1) : text;
    if (digits.empty() || digits[0] == '+' || digits[0] == '-' || digits[0] == ' ') {
        return false;
    }
    const bool bHex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    // Each character is checked here because strtoll alone would also take leading blanks and a
    // plus sign. "0x" without digits is not taken as hex and fails at the x.
    for (size_t i = bHex ? 2 : 0; i < digits.size(); ++i) {
        const char c = digits[i];
        const bool bDigit = c >= '0' && c <= '9';
        const bool bHexDigit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!bDigit && !(bHex && bHexDigit)) {
            return false;
        }
    }
    // strtoll reports an overflow only through errno and does not clear it on success. The base is
    // given, so "010" is ten and not octal, and "-0x10" is -16.
    errno = 0;
    char *pEnd = nullptr;
    const long long llValue = strtoll(text.c_str(), &pEnd, bHex ? 16 : 10);
    if (errno != 0 || pEnd == nullptr || *pEnd != '\0' || llValue < llMin || llValue > llMax) {
        return false;
    }
    *pllValue = llValue;
    return true;
}

std::vector<std::string> Split(const std::string &text, char cSep)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, cSep)) {
        out.push_back(item);
    }
    // getline gives no item after a last separator. "a,b," must yield a third, empty item, so that
    // the callers refuse it instead of missing it. An empty text yields no items.
    if (!text.empty() && text.back() == cSep) {
        out.emplace_back();
    }
    return out;
}

bool IsInputNode(const std::string &node)
{
    // LayOutSite uses these names as file names under /sim/dev/, so a name outside the list would
    // make a file for no device.
    static const std::set<std::string> s_nodes = {
        "spear-adc0", "spear-adc1", "spear-adc2", "spear-adc3", "spear-adc4", "spear-adc5", "spear-adc6",
        "spear-adc7", "lmp90077",   "ads7828_0",  "di",         "pca0",       "pca1",       "pca2",
        "pca3",       "pca4",       "pca5",       "pca6",       "pca7",       "pwm"};
    return s_nodes.count(node) != 0;
}

/* A key of a device file: an index or a line code, or a capture "cap0".."cap3". */
bool IsInputKey(const std::string &node, const std::string &key)
{
    long long llKey = 0;
    if (node == "pwm") {
        // Exactly four characters, so neither "cap" nor "cap10" passes.
        return key.size() == 4 && key.compare(0, 3, "cap") == 0 && key[3] >= '0' && key[3] <= '3';
    }
    return Number(key, 0, 0xFFFF, &llKey);
}

/* The input devices an event may change while the unit runs: those the unit only reads. */
bool IsReadOnlyNode(const std::string &node)
{
    return node.compare(0, 9, "spear-adc") == 0 || node == "lmp90077" || node == "ads7828_0" || node == "di";
}

bool IsEventName(const std::string &name)
{
    // The names are written one to a line in /sim/site/events, and a site line is split at blanks,
    // so neither can be part of a name.
    return !name.empty() && name.size() <= 32 &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos;
}

/* The product's own rule for a system type name: printable, 27 characters at most, none of the
 * characters its configuration files and commands refuse. */
bool IsTypeName(const std::string &name)
{
    // 27 characters leave at least one zero byte in the 28-byte name field that TypeFile writes.
    if (name.empty() || name.size() > 27) {
        return false;
    }
    for (char c : name) {
        // The range is tested before strchr, which would also find the terminating zero. Bytes
        // from 0x80 up fail one of the two range tests, whether char is signed or not.
        if (c < 0x20 || c > 0x7E || strchr("<>;:?*\"'&/\\|", c) != nullptr) {
            return false;
        }
    }
    return true;
}

/* "K=V[,K=V]..." of an event's device change; false for an empty key or item. */
bool ParseKeys(const std::string &text, std::vector<std::pair<std::string, std::string>> *pKeys)
{
    for (const std::string &item : Split(text, ',')) {
        const size_t uEq = item.find('=');
        const std::string key = item.substr(0, uEq);
        if (key.empty()) {
            return false;
        }
        // A key without "=" is a switch and gets 1: "a,b=2" becomes a=1 and b=2. "a=" keeps its
        // empty value.
        pKeys->emplace_back(key, uEq == std::string::npos ? "1" : item.substr(uEq + 1));
    }
    return !pKeys->empty();
}

/* The device with the change's keys, as devsim takes it. */
std::string WithKeys(const std::string &device, const SiteChange &change)
{
    // Appended behind the keys the device already has; nothing is replaced in the text.
    std::string out = device;
    for (const auto &kv : change.keys) {
        out += "," + kv.first + "=" + kv.second;
    }
    return out;
}

// One line is one change. Lines with the same event name add to its list, and ApplyEvent carries
// them out in the order of the file.
bool ParseEvent(const std::vector<std::string> &words, Site *pSite, std::string *pWhy)
{
    if (words.size() < 3 || !IsEventName(words[1])) {
        *pWhy = "event takes a name (a-z, 0-9, -) and a change";
        return false;
    }
    SiteChange change;
    long long llA = 0;
    const std::string &what = words[2];
    if (what == "set" && words.size() == 5) {
        change.eKind = SiteChange::kKeys;
        change.target = words[3];
        // A comma would begin a device's own keys, and the target only says which devices are
        // meant. Whether such a device exists is left to CheckEvents, as its line may come later.
        if (change.target.find(',') != std::string::npos) {
            *pWhy = "an event's target is a kind or KIND@PORT[:A], not " + change.target;
            return false;
        }
        if (!ParseKeys(words[4], &change.keys)) {
            *pWhy = "an event's keys are K=V[,K=V]..., not " + words[4];
            return false;
        }
    } else if (what == "adc" && words.size() == 5) {
        change.eKind = SiteChange::kAdc;
        // Words 0..55 are the 224 bytes that LayOutSite writes to /dev/adc.
        if (!Number(words[3], 0, 55, &llA) || !Number(words[4], 0, 0xFFFFFFFFLL, &change.llValue)) {
            *pWhy = "an event's adc takes a word 0..55 and an unsigned 32-bit value";
            return false;
        }
        change.uWord = static_cast<unsigned>(llA);
    } else if (what == "input" && words.size() == 6) {
        change.eKind = SiteChange::kInput;
        change.node = words[3];
        change.key = words[4];
        // The range covers a 32-bit value written either as signed or as unsigned.
        if (!IsReadOnlyNode(change.node) || !IsInputKey(change.node, change.key) ||
            !Number(words[5], -2147483648LL, 0xFFFFFFFFLL, &change.llValue)) {
            *pWhy = "an event's input takes a device the unit only reads, a key and a value";
            return false;
        }
    } else {
        *pWhy = "an event's change is set TARGET K=V,..., adc WORD VALUE or input NODE KEY VALUE";
        return false;
    }
    pSite->events[words[1]].push_back(change);
    return true;
}

/* Every device change of the events names a device of the site and keys its kind takes. */
bool CheckEvents(const Site &site, std::string *pWhy)
{
    // Runs after the whole text is read, so an event may stand above the devices it changes. The
    // other kinds of change were fully checked in ParseEvent.
    for (const auto &ev : site.events) {
        for (const SiteChange &c : ev.second) {
            if (c.eKind != SiteChange::kKeys) {
                continue;
            }
            bool bAny = false;
            for (const std::string &d : site.devices) {
                if (!TargetHolds(c.target, d)) {
                    continue;
                }
                bAny = true;
                DeviceDesc desc;
                std::string why;
                // Parses the device as it would read after this change, so a key its kind refuses
                // shows now and not when the event is applied. Each change is tried alone on the
                // device as the site gives it.
                if (!ParseDevice(WithKeys(d, c), &desc, &why)) {
                    *pWhy = "event " + ev.first + ": " + why;
                    return false;
                }
            }
            if (!bAny) {
                *pWhy = "event " + ev.first + ": no device " + c.target;
                return false;
            }
        }
    }
    return true;
}

// Both names of a line are accepted and lead to one: "CC03" gives "ttyS3". The callers rely on the
// digit 1..5 at index 4.
bool SerialLine(const std::string &text, std::string *pLine)
{
    if (text.size() == 5 && text.compare(0, 4, "ttyS") == 0 && text[4] >= '1' && text[4] <= '5') {
        *pLine = text;
        return true;
    }
    if (text.size() == 4 && text.compare(0, 3, "CC0") == 0 && text[3] >= '1' && text[3] <= '5') {
        *pLine = "ttyS" + text.substr(3);
        return true;
    }
    return false;
}

// Reads one item into the site. pPlaces collects two sorts of entries, "kind@place" to find
// doubles and "line PORT" for the Modbus check in ParseSite. On false the site may hold a part of
// the line, which is harmless as ParseSite drops it.
bool ParseLine(const std::vector<std::string> &words, Site *pSite, std::set<std::string> *pPlaces,
               std::string *pWhy)
{
    const std::string &what = words[0];
    // uCount includes the item's own word; the message leaves it out.
    auto need = [&](size_t uCount) {
        if (words.size() != uCount) {
            *pWhy = what + " takes " + std::to_string(uCount - 1) + " word(s)";
            return false;
        }
        return true;
    };
    long long llA = 0;
    long long llB = 0;
    if (what == "type") {
        std::string name;
        for (size_t i = 1; i < words.size(); ++i) {
            // The name was split at blanks with the rest of the line and is joined again with
            // single spaces, so wider gaps are lost.
            name += (i > 1 ? " " : "") + words[i];
        }
        if (!IsTypeName(name)) {
            *pWhy = "a system type name is 1..27 printable characters without <>;:?*\"'&/\\|";
            return false;
        }
        pSite->systemType = name;
        return true;
    }
    if (what == "mains") {
        if (!need(2)) {
            return false;
        }
        if (words[1] != "present" && words[1] != "failed") {
            *pWhy = "mains present or failed, not " + words[1];
            return false;
        }
        // Only noted here. ParseSite applies the event "mains-fail" at the end, when all devices
        // and events are known.
        pSite->bMainsFailed = words[1] == "failed";
        return true;
    }
    if (what == "event") {
        return ParseEvent(words, pSite, pWhy);
    }
    if (what == "device") {
        if (!need(2)) {
            return false;
        }
        DeviceDesc desc;
        if (!ParseDevice(words[1], &desc, pWhy)) {
            return false;
        }
        // The kind is part of the entry, so two devices of different kinds may share a place;
        // SimulatorsOf then puts them in different groups.
        if (!pPlaces->insert(desc.kind + "@" + PlaceOf(desc)).second) {
            *pWhy = "a second " + desc.kind + " at " + PlaceOf(desc);
            return false;
        }
        // The text is kept and not the parsed form, because events add their keys to it and it is
        // parsed again.
        pSite->devices.push_back(words[1]);
        pPlaces->insert("line " + desc.port);
        return true;
    }
    if (what == "port") {
        std::string line;
        if (!need(3)) {
            return false;
        }
        if (!SerialLine(words[1], &line)) {
            *pWhy = "no line " + words[1];
            return false;
        }
        // "ttyS3" and "CC03" both become 0xCC03.
        const uint16_t u16Device = static_cast<uint16_t>(0xCC00 + (line[4] - '0'));
        /* the YDN server has the north line only */
        const bool bNorth = u16Device == 0xCC01;
        if (words[2] != "modbus" && words[2] != "msp" && (words[2] != "ydn" || !bNorth)) {
            *pWhy = std::string(bNorth ? "port type modbus, msp or ydn, not " : "port type modbus or msp, not ") + words[2];
            return false;
        }
        if (pSite->ports.count(u16Device) != 0) {
            *pWhy = "a second choice for " + words[1];
            return false;
        }
        // The number is what the port file stores as the port type; ParseSite looks for 1 on the
        // lines with Modbus units.
        pSite->ports[u16Device] = words[2] == "modbus" ? 1 : (words[2] == "msp" ? 2 : 5);
        return true;
    }
    if (what == "modbus") {
        if (!need(3)) {
            return false;
        }
        const size_t uColon = words[1].find(':');
        std::string line;
        if (uColon == std::string::npos || !SerialLine(words[1].substr(0, uColon), &line) ||
            !Number(words[1].substr(uColon + 1), 1, 247, &llA)) {
            *pWhy = "a Modbus unit is ttySn:1..247, not " + words[1];
            return false;
        }
        // Taken before llA is used again for the registers below. Several lines for one unit fill
        // the same map, and a later value replaces an earlier one.
        auto &regs = pSite->modbus[line][static_cast<uint8_t>(llA)];
        for (const std::string &item : Split(words[2], ',')) {
            const size_t uEq = item.find('=');
            long long llValue = 0;
            if (uEq == std::string::npos || !Number(item.substr(uEq + 1), 0, 0xFFFF, &llValue)) {
                *pWhy = "a register is R=V or A-B=V (0..65535), not " + item;
                return false;
            }
            const std::string reg = item.substr(0, uEq);
            // Searches from 1, so a leading minus is not taken for the dash of a range; "-5" then
            // fails as a number.
            const size_t uDash = reg.find('-', 1);
            if (uDash == std::string::npos) {
                if (!Number(reg, 0, 0xFFFF, &llB)) {
                    *pWhy = "bad register " + reg;
                    return false;
                }
                // A single register is handled as a range of one.
                llA = llB;
            } else if (!Number(reg.substr(0, uDash), 0, 0xFFFF, &llA) ||
                       !Number(reg.substr(uDash + 1), 0, 0xFFFF, &llB) || llB < llA) {
                *pWhy = "bad register range " + reg;
                return false;
            }
            // The counter is wider than a register number on purpose: a 16-bit one would wrap
            // after 65535 and a range up to there would never end.
            for (long long r = llA; r <= llB; ++r) {
                regs[static_cast<uint16_t>(r)] = static_cast<uint16_t>(llValue);
            }
        }
        return true;
    }
    if (what == "adc") {
        if (!need(3)) {
            return false;
        }
        if (!Number(words[1], 0, 55, &llA) || !Number(words[2], 0, 0xFFFFFFFFLL, &llB)) {
            *pWhy = "adc takes a word 0..55 and an unsigned 32-bit value";
            return false;
        }
        pSite->adc[static_cast<unsigned>(llA)] = static_cast<uint32_t>(llB);
        return true;
    }
    if (what == "input") {
        if (!need(4)) {
            return false;
        }
        if (!IsInputNode(words[1])) {
            *pWhy = "no input device " + words[1];
            return false;
        }
        if (!IsInputKey(words[1], words[2])) {
            *pWhy = "bad key " + words[2] + " of " + words[1];
            return false;
        }
        if (!Number(words[3], -2147483648LL, 0xFFFFFFFFLL, &llA)) {
            *pWhy = "bad value " + words[3];
            return false;
        }
        // A repeated line replaces the value. The key is kept as written, so "16" and "0x10" are
        // two entries.
        pSite->inputs[words[1]][words[2]] = llA;
        return true;
    }
    if (what == "set") {
        if (!need(2)) {
            return false;
        }
        const std::vector<std::string> f = Split(words[1], ',');
        bool bOk = f.size() == 5 && (f[3] == "0" || f[3] == "1") && !f[4].empty();
        for (size_t i = 0; bOk && i < 3; ++i) {
            // The first three fields are hex without a prefix, 4 digits at most: "1f" is read as
            // 0x1f, while a field that brings its own 0x fails at the second x.
            bOk = !f[i].empty() && f[i].size() <= 4 && Number("0x" + f[i], 0, 0xFFFF, &llA);
        }
        if (bOk) {
            char *pEnd = nullptr;
            (void)strtod(f[4].c_str(), &pEnd);
            // strtod would also take "inf", "nan" and hex numbers, so the characters are limited
            // as well. An empty value was refused above, since strtod would reach its end at once.
            bOk = pEnd != nullptr && *pEnd == '\0' && f[4].find_first_not_of("0123456789.+-eE") == std::string::npos;
        }
        if (!bOk) {
            *pWhy = "set takes TYPE,EQUIP,SIGNAL,0|1,VALUE, not " + words[1];
            return false;
        }
        pSite->settings.push_back(words[1]);
        return true;
    }
    // Tried last. Zero means the word is no north item either; any other result settles the line,
    // positive for taken and negative for refused.
    const int iNorth = ParseNorthLine(words, &pSite->north, pWhy);
    if (iNorth != 0) {
        return iNorth > 0;
    }
    *pWhy = "unknown item " + what;
    return false;
}

bool WriteBoard(const std::string &path, const std::string &data, std::string *pError)
{
    // A file right under the root needs no directory made.
    const size_t uSlash = path.rfind('/');
    if ((uSlash > 0 && BRD_MkdirAll(path.substr(0, uSlash).c_str(), 0755) != 0) ||
        BRD_WriteFileWhole(path.c_str(), data.data(), data.size(), 0644, false) != 0) {
        *pError = "cannot write " + path;
        return false;
    }
    return true;
}

/* The system type's difference file naming the type and changing nothing: the head {0x60, version
 * 0x40, record count (u16), the name in 28 bytes, the sum of the head's bytes (u32)}, little-endian. */
std::string TypeFile(const std::string &name)
{
    // The length is given because the literal holds zero bytes, at which the plain constructor
    // would stop.
    std::string head = std::string("\x60\x40\0\0", 4) + name;
    // 4 bytes and the 28 of the name, padded with zeros. The sum brings the file to 36 bytes.
    head.resize(32, '\0');
    uint32_t u32Sum = 0;
    for (char c : head) {
        // Cast so that bytes count as 0..255. For the name "A" the sum is 0x60 + 0x40 + 0x41 =
        // 0xE1, stored as E1 00 00 00.
        u32Sum += static_cast<uint8_t>(c);
    }
    for (unsigned b = 0; b < 4; ++b) {
        head += static_cast<char>((u32Sum >> (8 * b)) & 0xFF);
    }
    return head;
}

}  // namespace

bool ParseSite(const std::string &text, Site *pSite, std::string *pError)
{
    // Filled aside and handed over only at the end, so a refused text leaves the caller's site as
    // it was.
    Site site;
    std::set<std::string> places;
    std::istringstream in(text);
    std::string line;
    unsigned uLine = 0;
    bool bType = false;
    bool bMains = false;
    while (std::getline(in, line)) {
        ++uLine;
        // A comment may begin anywhere in a line, so no item can contain a #, not even the type
        // name.
        const size_t uHash = line.find('#');
        if (uHash != std::string::npos) {
            line.resize(uHash);
        }
        std::istringstream ls(line);
        std::vector<std::string> words;
        std::string w;
        while (ls >> w) {
            words.push_back(w);
        }
        if (words.empty()) {
            continue;
        }
        std::string why;
        // Type and mains are single values that a second line would silently replace; the flags
        // are set only once a line was accepted.
        if (words[0] == "type" && bType) {
            why = "a second system type";
        } else if (words[0] == "mains" && bMains) {
            why = "a second mains state";
        } else if (ParseLine(words, &site, &places, &why)) {
            bType = bType || words[0] == "type";
            bMains = bMains || words[0] == "mains";
            continue;
        }
        if (pError != nullptr) {
            *pError = "line " + std::to_string(uLine) + ": " + why;
        }
        return false;
    }
    for (const auto &l : site.modbus) {
        // A serial line is served either by the Modbus units or by the device simulator, not by
        // both.
        if (places.count("line " + l.first) != 0) {
            if (pError != nullptr) {
                *pError = "Modbus units and devices of the simulator on one line " + l.first;
            }
            return false;
        }
        const uint16_t u16Device = static_cast<uint16_t>(0xCC00 + (l.first[4] - '0'));
        auto it = site.ports.find(u16Device);
        // The port choice must be written out as modbus; a missing port line is refused like a
        // wrong one.
        if (it == site.ports.end() || it->second != 1) {
            if (pError != nullptr) {
                *pError = "Modbus units on " + l.first + " without \"port CC0" + l.first.substr(4) + " modbus\"";
            }
            return false;
        }
    }
    std::string why;
    // The order matters: the events are checked against the devices as written, and only then does
    // "mains-fail" change them. "mains failed" therefore needs an event of that name in the site.
    if (!CheckEvents(site, &why) || (site.bMainsFailed && !ApplyEvent("mains-fail", &site, &why))) {
        if (pError != nullptr) {
            *pError = why;
        }
        return false;
    }
    *pSite = site;
    return true;
}

// Least significant byte first on any host: 0x12345678 gives 78 56 34 12.
std::string AdcWordBytes(uint32_t u32Value)
{
    std::string bytes;
    for (unsigned b = 0; b < 4; ++b) {
        bytes += static_cast<char>((u32Value >> (8 * b)) & 0xFF);
    }
    return bytes;
}

// One line to an entry, "KEY VALUE", the value in decimal however the site wrote it. The keys are
// sorted as text, so "10" comes before "2".
std::string InputFileText(const std::map<std::string, long long> &lines)
{
    std::string text;
    for (const auto &kv : lines) {
        text += kv.first + " " + std::to_string(kv.second) + "\n";
    }
    return text;
}

// A bare kind holds for every device of that kind. With an "@" both sides are parsed and compared
// by kind and place, so a device's own keys do not matter.
bool TargetHolds(const std::string &target, const std::string &device)
{
    DeviceDesc desc;
    if (!ParseDevice(device, &desc, nullptr)) {
        return false;
    }
    if (target.find('@') == std::string::npos) {
        return desc.kind == target;
    }
    DeviceDesc named;
    return ParseDevice(target, &named, nullptr) && named.kind == desc.kind && PlaceOf(named) == PlaceOf(desc);
}

// Nothing is written to the board here; the caller has to bring the changed site to it. An unknown
// event changes nothing.
bool ApplyEvent(const std::string &name, Site *pSite, std::string *pError)
{
    auto it = pSite->events.find(name);
    if (it == pSite->events.end()) {
        if (pError != nullptr) {
            *pError = "no event " + name;
        }
        return false;
    }
    for (const SiteChange &c : it->second) {
        if (c.eKind == SiteChange::kAdc) {
            pSite->adc[c.uWord] = static_cast<uint32_t>(c.llValue);
        } else if (c.eKind == SiteChange::kInput) {
            pSite->inputs[c.node][c.key] = c.llValue;
        } else {
            for (std::string &d : pSite->devices) {
                if (TargetHolds(c.target, d)) {
                    // Each application adds the keys again, so the device's text grows, while a
                    // repeated adc or input change just sets the same value.
                    d = WithKeys(d, c);
                }
            }
        }
    }
    return true;
}

bool LoadSite(const std::string &path, Site *pSite, std::string *pError)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (pError != nullptr) {
            *pError = "cannot read " + path;
        }
        return false;
    }
    std::stringstream ss;
    // An empty file gives an empty text, which ParseSite accepts as a site with its default
    // values.
    ss << in.rdbuf();
    if (!ParseSite(ss.str(), pSite, pError)) {
        if (pError != nullptr) {
            *pError = path + ": " + *pError;
        }
        return false;
    }
    return true;
}

// JSON, unit and register numbers as keys: register 10 = 5 of unit 3 gives {"3": {"10": 5}}. A
// line without units gives {}.
std::string ModbusMapOf(const Site &site, const std::string &line)
{
    std::string out = "{";
    auto it = site.modbus.find(line);
    if (it != site.modbus.end()) {
        bool bFirstUnit = true;
        for (const auto &unit : it->second) {
            out += std::string(bFirstUnit ? "" : ", ") + "\"" + std::to_string(unit.first) + "\": {";
            bFirstUnit = false;
            bool bFirst = true;
            for (const auto &reg : unit.second) {
                out += std::string(bFirst ? "" : ", ") + "\"" + std::to_string(reg.first) + "\": " +
                       std::to_string(reg.second);
                bFirst = false;
            }
            out += "}";
        }
    }
    return out + "}";
}

// Shares the devices out in groups in which each place occurs once. A device goes to the first
// group where its place is free: with A and B at one place and C at another, the groups are A, C
// and B. Order within a group is that of the site.
std::vector<std::vector<std::string>> SimulatorsOf(const Site &site)
{
    std::vector<std::vector<std::string>> out;
    std::vector<std::set<std::string>> places;
    for (const std::string &d : site.devices) {
        DeviceDesc desc;
        if (!ParseDevice(d, &desc, nullptr)) {
            continue;
        }
        const std::string place = PlaceOf(desc);
        size_t k = 0;
        while (k < places.size() && places[k].count(place) != 0) {
            ++k;
        }
        // places and out grow together, as k indexes both.
        if (k == places.size()) {
            places.emplace_back();
            out.emplace_back();
        }
        places[k].insert(place);
        out[k].push_back(d);
    }
    return out;
}

bool LayOutSite(const Site &site, std::string *pError)
{
    std::string error;
    // The helpers write their reason without a null test, so they get a local string when the
    // caller wants none.
    std::string *pWhy = pError != nullptr ? pError : &error;
    if (!site.ports.empty()) {
        /* five entries of 28 bytes: device, port type, mode (1 fixed), then zeros */
        std::string entries;
        for (const auto &p : site.ports) {
            // ttyS2 with modbus begins 02 CC 01 00 01.
            std::string e(28, '\0');
            e[0] = static_cast<char>(p.first & 0xFF);
            e[1] = static_cast<char>(p.first >> 8);
            e[2] = static_cast<char>(p.second & 0xFF);
            e[3] = static_cast<char>(p.second >> 8);
            e[4] = 1;
            entries += e;
        }
        // Fills up to five entries. SerialLine knows five lines and each has one choice at most,
        // so nothing is cut off.
        entries.resize(140, '\0');
        if (!WriteBoard("/home/sys_cfg/port_mgr_info.ivra", entries, pWhy)) {
            return false;
        }
    }
    if (!LayOutNorth(site.north, pWhy)) {
        return false;
    }
    if (!site.adc.empty()) {
        std::string block(224, '\0');
        for (const auto &w : site.adc) {
            // Word 55 takes bytes 220..223, the end of the block; words the site does not name
            // stay zero.
            block.replace(w.first * 4, 4, AdcWordBytes(w.second));
        }
        if (!WriteBoard("/dev/adc", block, pWhy)) {
            return false;
        }
    }
    for (const auto &node : site.inputs) {
        if (!WriteBoard("/sim/dev/" + node.first, InputFileText(node.second), pWhy)) {
            return false;
        }
    }
    for (const auto &l : site.modbus) {
        if (!WriteBoard("/sim/site/modbus-" + l.first + ".json", ModbusMapOf(site, l.first) + "\n", pWhy)) {
            return false;
        }
    }
    // A type called "default" writes no file.
    if (site.systemType != "default" && !WriteBoard("/home/sys_cfg/sys_type_file_backup", TypeFile(site.systemType), pWhy)) {
        return false;
    }
    std::string settings;
    for (const std::string &s : site.settings) {
        settings += s + "\n";
    }
    std::string events;
    for (const auto &ev : site.events) {
        events += ev.first + "\n";
    }
    /* a new site takes its events from the start of an empty control file */
    if (BRD_Unlink("/sim/site/applied") != 0 && errno != ENOENT) {
        *pWhy = "cannot remove /sim/site/applied";
        // The file's absence is the normal case on a new board; any other failure stops here, as
        // an old list would outlive the new site.
        return false;
    }
    // Written even when empty, so that settings and events of an earlier site on this board do not
    // remain.
    return WriteBoard("/sim/site/settings", settings, pWhy) && WriteBoard("/sim/site/events", events, pWhy) &&
           WriteBoard("/sim/site/control", "", pWhy);
}

}  // namespace devsim
