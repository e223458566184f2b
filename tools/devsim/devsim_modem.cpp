/*
 * Plays a modem on a simulated serial line: the unit's bytes go in, and echo, answers and trace
 * lines come out through MasterIo. Tick keeps the board time, drains the settings socket and looks
 * at the power control at intervals, and Heard uses that state to decide whether bytes are heard
 * at all. Bytes that pass are gathered up to a CR, and Line turns the gathered text into at most
 * one answer. The speed lives in the key map, which both Set and AT+IPR write, while echo, power
 * and the unit's own speed are members.
 */
#include "devsim_modem.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include "board.h"

namespace devsim {

namespace {

constexpr size_t kMaxLine = 256;       /* a longer command line is answered with ERROR */
constexpr u64 kPowerLookMs = 5;        /* host ms between looks at the power control */
const char kPowerControl[] = "/dev/gprs";

/* The speeds it can run at (AT+IPR). */
const u32 kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

bool IsSpeed(u32 u32Speed)
{
    for (u32 u32Known : kSpeeds) {
        if (u32Known == u32Speed) {
            return true;
        }
    }
    return false;
}

/* The speed of a termios control word, 0 for a code it does not know. */
u32 SpeedOfCflag(u32 u32Cflag)
{
    // The table holds more speeds than kSpeeds: a unit set to B300 is decoded as 300, which
    // IsSpeed refuses for the modem, so its bytes count as lost.
    struct Code {
        tcflag_t code;
        u32 u32Bits;
    };
    /* clang-format off */
    static const Code kCodes[] = {
        {B110, 110},     {B300, 300},     {B600, 600},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},
        {B9600, 9600},   {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
    };
    /* clang-format on */
    for (const Code &c : kCodes) {
        // The mask leaves only the speed code, without the size and parity bits: on Linux 0x0CBD
        // becomes 0x0D, which is B9600, so the result is 9600.
        if ((u32Cflag & CBAUD) == c.code) {
            return c.u32Bits;
        }
    }
    return 0;
}

/* The items of a ':' list. */
std::vector<std::string> Items(const std::string &text)
{
    // The result is never empty: "" gives one empty item and "1::2" gives "1", "" and "2". Next
    // relies on this when it takes the last item.
    std::vector<std::string> items;
    size_t uAt = 0;
    for (;;) {
        const size_t uColon = text.find(':', uAt);
        items.push_back(text.substr(uAt, uColon == std::string::npos ? std::string::npos : uColon - uAt));
        if (uColon == std::string::npos) {
            return items;
        }
        uAt = uColon + 1;
    }
}

// True only if every item passes. An empty value is one empty item, which RegItem, SimItem and
// FlagItem all refuse.
bool ListOf(const std::string &value, bool (*pfnItem)(const std::string &))
{
    for (const std::string &item : Items(value)) {
        if (!pfnItem(item)) {
            return false;
        }
    }
    return true;
}

bool RegItem(const std::string &item)
{
    // The size test comes first, so item[0] is never read from an empty item. Line answers "err"
    // with an error line instead of a state.
    return item == "err" || (item.size() == 1 && item[0] >= '0' && item[0] <= '5');
}
bool SimItem(const std::string &item) { return item == "0" || item == "1"; }
bool FlagItem(const std::string &item) { return item == "0" || item == "1"; }

/* A line of the trace: printable characters as they are, the rest escaped. */
std::string Shown(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // Through unsigned char a byte such as 0xE9 prints as \xE9; a negative char would be
        // widened to more hex digits and not fit sz.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            // Doubling the backslash keeps a typed "\r" (two characters) apart from a real CR in
            // the trace.
            out += "\\\\";
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            char sz[8];
            snprintf(sz, sizeof(sz), "\\x%02X", u);
            out += sz;
        }
    }
    return out;
}

class AtModem : public Device {
public:
    explicit AtModem(const DeviceDesc &desc) : Device(desc)
    {
        // A later power-on sets the echo on again, whatever this key says.
        m_bEcho = Key(m_desc, "echo") != 0;
        BindSettings();
        // Taken here without a boot time: m_u64ReadyAt stays 0, so a modem that is powered from
        // the beginning hears at once.
        m_bOn = Powered();
    }

    ~AtModem() override
    {
        if (m_iSettings >= 0) {
            close(m_iSettings);
            struct stat st {};
            // The path is removed only while it still names this object's socket. BindSettings of
            // another modem on the same port replaces the file, and its new inode must survive
            // this destructor.
            if (stat(m_settingsPath.c_str(), &st) == 0 && st.st_ino == m_settingsIno) {
                unlink(m_settingsPath.c_str());
            }
        }
    }

    /* It drives its line itself: every byte heard on it is its own. */
    bool IsMaster() const override { return true; }

    void Tick(u64 u64BoardMs, u64 u64HostMs, MasterIo *pIo) override
    {
        // Set on every tick, ahead of the early return below, because Heard compares it with
        // m_u64ReadyAt.
        m_u64BoardMs = u64BoardMs;
        FollowSettings();
        if (u64HostMs < m_u64NextLook) {
            return;
        }
        // Looks are spaced in host time, as each one opens a file; the boot time below runs in
        // board time.
        m_u64NextLook = u64HostMs + kPowerLookMs;
        const bool bOn = Powered();
        if (bOn == m_bOn) {
            return;
        }
        m_bOn = bOn;
        // A change of power either way forgets a half-received line, so its start cannot join the
        // first command after the next start.
        m_line.clear();
        m_bOverlong = false;
        if (bOn) {
            /* a start: echo on, ready after its boot time, at the speed it keeps */
            m_bEcho = true;
            // With boot 3000 and a start at board ms 10000, bytes are traced as off until the
            // board time reaches 13000.
            m_u64ReadyAt = u64BoardMs + Key(m_desc, "boot");
        }
        pIo->trace.push_back(bOn ? "power on" : "power off");
    }

    void Heard(const u8 *pu8, size_t len, u64, MasterIo *pIo) override
    {
        FollowSettings();   /* a settings call comes before the bytes sent after it */
        if (!m_bOn || m_u64BoardMs < m_u64ReadyAt) {
            pIo->trace.push_back("U off " + Hex(pu8, len));
            return;
        }
        // Read once for the whole chunk: if a command in it changes the speed, the bytes after it
        // in the same chunk are still taken at the old one.
        const u32 u32Speed = Key(m_desc, "speed");
        if (m_u32UnitSpeed != u32Speed) {
            pIo->trace.push_back("U lost " + std::to_string(m_u32UnitSpeed) + " " + Hex(pu8, len));
            return;
        }
        for (size_t i = 0; i < len; ++i) {
            const char c = static_cast<char>(pu8[i]);
            // Echo comes before the line is handled, so a command and its CR precede the answer,
            // and ATE0 is itself still echoed. An LF is echoed but never stored.
            if (m_bEcho) {
                pIo->out.push_back(pu8[i]);
            }
            if (c == '\r') {
                Line(u32Speed, pIo);
            } else if (c != '\n') {
                // 256 characters are kept; the 257th only sets the flag, and Line then answers
                // ERROR if the text begins with AT.
                if (m_line.size() < kMaxLine) {
                    m_line += c;
                } else {
                    m_bOverlong = true;
                }
            }
        }
    }

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *, std::string *pError) override
    {
        // Checked before the map is touched, so a refused value leaves the old one in force.
        if (!AtModemKeyGood(key, value, pError)) {
            return false;
        }
        m_desc.keys[key] = value;
        // A new list is played from its first item, so the cursor goes back to 0.
        if (key == "creg") {
            m_uCreg = 0;
        } else if (key == "sim") {
            m_uSim = 0;
        } else if (key == "echo") {
            m_bEcho = value == "1";
        }
        return true;
    }

    std::string Get(const std::string &key) const override
    {
        // The live state, which ATE0, ATE1 or a power-on may have moved away from the key's value.
        if (key == "echo") {
            return m_bEcho ? "1" : "0";
        }
        if (key == "power") {
            return m_bOn ? "on" : "off";
        }
        if (key == "unit") {
            return std::to_string(m_u32UnitSpeed);
        }
        if (key == "lines") {
            return std::to_string(m_u32Lines);
        }
        if (key == "last") {
            return m_last;
        }
        return Device::Get(key);
    }

private:
    /* The line's settings socket: the unit's speed from its settings calls. */
    void BindSettings()
    {
        const std::string board = "/sim/tty/" + m_desc.port + BRD_SERIAL_SETTINGS_SUFFIX;
        char szHost[BRD_PATH_MAX];
        sockaddr_un stAddr{};
        stAddr.sun_family = AF_UNIX;
        // The length test leaves room for the terminating zero that the memcpy below copies too.
        if (BRD_Root() == nullptr || BRD_MapPath(board.c_str(), szHost, sizeof(szHost)) != 0 ||
            strlen(szHost) >= sizeof(stAddr.sun_path)) {
            return;   /* no board: the unit's speed stays the line's first, 9600 */
        }
        BRD_MkdirAll("/sim/tty", 0755);
        memcpy(stAddr.sun_path, szHost, strlen(szHost) + 1);
        const int iFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (iFd < 0) {
            return;
        }
        // bind fails on a path that exists, so a socket file left from an earlier run has to go
        // first.
        unlink(szHost);
        struct stat st {};
        if (bind(iFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0 || stat(szHost, &st) != 0) {
            close(iFd);
            return;
        }
        m_iSettings = iFd;
        m_settingsPath = szHost;
        m_settingsIno = st.st_ino;
    }

    void FollowSettings()
    {
        if (m_iSettings < 0) {
            return;
        }
        u8 au8Rec[16];
        ssize_t got;
        // Takes everything that waits, so the newest valid setting wins. An empty datagram returns
        // 0 and does not end the loop; an empty queue returns -1 and does.
        while ((got = recv(m_iSettings, au8Rec, sizeof(au8Rec), MSG_DONTWAIT)) >= 0) {
            // The buffer is larger than a record, so a datagram that is too long shows a length
            // other than 4 and is passed over.
            if (got == 4) {
                const u32 u32Cflag = static_cast<u32>(au8Rec[0]) | (static_cast<u32>(au8Rec[1]) << 8) |
                                     (static_cast<u32>(au8Rec[2]) << 16) | (static_cast<u32>(au8Rec[3]) << 24);
                m_u32UnitSpeed = SpeedOfCflag(u32Cflag);
            }
        }
    }

    /* Whether the power control lets it run: its first byte is no 'D' (no control: always). */
    bool Powered() const
    {
        // A stuck modem keeps its present state. In the constructor that is the member's initial
        // value, so it begins powered.
        if (Key(m_desc, "stuck") != 0) {
            return m_bOn;
        }
        char szHost[BRD_PATH_MAX];
        if (BRD_Root() == nullptr || BRD_MapPath(kPowerControl, szHost, sizeof(szHost)) != 0) {
            return true;
        }
        const int iFd = open(szHost, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (iFd < 0) {
            return true;
        }
        char c = 0;
        const ssize_t got = pread(iFd, &c, 1, 0);
        close(iFd);
        // An empty control file or a failed read counts as power on; only a 'D' that was really
        // read turns it off.
        return !(got == 1 && c == 'D');
    }

    /* The next item of a ':' list key (the last one stays). */
    std::string Next(const char *pszKey, size_t *puAt) const
    {
        const std::vector<std::string> items = Items(Device::Get(pszKey));
        // For "0:2:1" the calls give 0, 2, 1 and then 1 for good: the cursor keeps counting and
        // the index is held at the last item.
        const std::string item = items[*puAt < items.size() ? *puAt : items.size() - 1];
        ++*puAt;
        return item;
    }

    static std::string Upper(const std::string &text)
    {
        std::string out = text;
        for (char &c : out) {
            // toupper is defined only for EOF and unsigned char values, hence the cast for bytes
            // from 0x80 up.
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        return out;
    }

    /* A command line heard (up to its CR); a line that is no AT command gets no answer. */
    void Line(u32 u32Speed, MasterIo *pIo)
    {
        const std::string line = m_line;
        const bool bOverlong = m_bOverlong;
        // The buffer is emptied before any return below, so a line without an answer cannot run
        // into the next one.
        m_line.clear();
        m_bOverlong = false;
        ++m_u32Lines;
        m_last = line;
        pIo->trace.push_back("U at " + std::to_string(u32Speed) + " " + Shown(line));
        // Commands match in either case, while the trace and m_last keep the line as it was typed.
        const std::string upper = Upper(line);
        // compare copes with a line shorter than two characters; past this test substr(2) cannot
        // throw.
        if (upper.compare(0, 2, "AT") != 0) {
            return;
        }
        std::string reply;
        u32 u32NewSpeed = 0;
        const std::string body = upper.substr(2);
        auto lineOf = [](const std::string &text) { return "\r\n" + text + "\r\n"; };
        const std::string ok = lineOf("OK");
        if (bOverlong) {
            reply = lineOf("ERROR");
        } else if (body.empty()) {
            reply = ok;
        } else if (body == "E0" || body == "E1" || body == "E") {
            m_bEcho = body != "E0";
            reply = ok;
        } else if (body == "+CREG?") {
            const std::string state = Next("creg", &m_uCreg);
            // An error item takes the place of the whole answer, without OK. State 1 gives CR LF
            // "+CREG: 0,1" CR LF, then CR LF "OK" CR LF.
            reply = (state == "err") ? lineOf("+CME ERROR: 10") : lineOf("+CREG: 0," + state) + ok;
        } else if (body == "%TSIM") {
            reply = lineOf("%TSIM " + Next("sim", &m_uSim)) + ok;
        } else if (body == "+IPR?") {
            reply = lineOf("+IPR: " + Device::Get("speed")) + ok;
        } else if (body.compare(0, 5, "+IPR=") == 0 && ParseU32(body.substr(5), &u32NewSpeed) &&
                   IsSpeed(u32NewSpeed)) {
            reply = ok;   /* at the speed it ran at; the next command comes at the new one */
            // Written to the key map, so the speed outlives a power cycle. The unit is lost until
            // its own settings call names the same speed.
            m_desc.keys["speed"] = std::to_string(u32NewSpeed);
        } else {
            reply = lineOf("ERROR");
        }
        pIo->out.insert(pIo->out.end(), reply.begin(), reply.end());
        pIo->trace.push_back("D at " + Shown(reply));
    }

    // The initial value matters: Powered reads it in the constructor when the modem is stuck.
    bool m_bOn = true;
    bool m_bEcho = true;
    u64 m_u64BoardMs = 0;
    u64 m_u64ReadyAt = 0;
    // Host ms, unlike the two board times above it.
    u64 m_u64NextLook = 0;
    u32 m_u32UnitSpeed = 9600;   /* the line's speed until the unit's first settings call */
    std::string m_line;
    bool m_bOverlong = false;
    // Cursors into the "creg" and "sim" lists; Next moves them with each query and Set rewinds
    // them.
    size_t m_uCreg = 0;
    size_t m_uSim = 0;
    u32 m_u32Lines = 0;
    std::string m_last;
    int m_iSettings = -1;
    std::string m_settingsPath;
    ino_t m_settingsIno = 0;
};

}  // namespace

bool AtModemKeyGood(const std::string &key, const std::string &value, std::string *pError)
{
    u32 u32Value = 0;
    bool bGood = false;
    if (key == "speed") {
        bGood = ParseU32(value, &u32Value) && IsSpeed(u32Value);
    } else if (key == "creg") {
        bGood = ListOf(value, RegItem);
    } else if (key == "sim") {
        bGood = ListOf(value, SimItem);
    } else if (key == "boot") {
        bGood = ParseU32(value, &u32Value) && u32Value <= 600000;
    } else if (key == "echo" || key == "stuck") {
        bGood = FlagItem(value);
    } else {
        // Names that only Get knows, such as "power" or "lines", end here too and cannot be set.
        if (pError != nullptr) {
            *pError = "no key " + key + " for at-modem";
        }
        return false;
    }
    // pError may be null, and it is left untouched when the value is good.
    if (!bGood && pError != nullptr) {
        *pError = "bad value of " + key + ": " + value;
    }
    return bGood;
}

std::unique_ptr<Device> MakeAtModem(const DeviceDesc &desc) { return std::unique_ptr<Device>(new AtModem(desc)); }

}  // namespace devsim
