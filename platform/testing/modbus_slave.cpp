/*
 * Runs a Python Modbus slave as a child process and turns its text output into records a test can
 * query or wait on. Starting waits for the line to exist and for the child's "ready", then hands
 * the child's output to a reader thread. That thread files each line as a frame, a write, an
 * acknowledgement or a named value, all under one mutex. Commands go the other way as text lines,
 * and each succeeds only when its matching acknowledgement has been filed.
 */
#include "modbus_slave.h"

#include <sstream>

#include <unistd.h>

#include "child_process.h"
#include "eventually.h"
#include "source_tree.h"

namespace zevtest {

namespace {

// Builds the map argument for the scripts by hand: unit 1 with registers 0=5 and 1=7 becomes
// {"1":{"0":5,"1":7}}, an empty map {}. Keys are quoted because JSON allows only strings there.
std::string MapJson(const ModbusSlave::RegMap &regs)
{
    std::ostringstream out;
    out << "{";
    bool bFirstUnit = true;
    for (const auto &unit : regs) {
        // Without the cast the uint8_t unit id would be streamed as a raw character, not as a
        // number.
        out << (bFirstUnit ? "" : ",") << "\"" << static_cast<unsigned>(unit.first) << "\":{";
        bFirstUnit = false;
        bool bFirst = true;
        for (const auto &reg : unit.second) {
            out << (bFirst ? "" : ",") << "\"" << reg.first << "\":" << reg.second;
            bFirst = false;
        }
        out << "}";
    }
    out << "}";
    return out.str();
}

}  // namespace

ModbusSlave::ModbusSlave() = default;

ModbusSlave::~ModbusSlave()
{
    Stop();
}

bool ModbusSlave::Start(const std::string &strLine, const RegMap &regs)
{
    return StartScript(strLine, {SourceFile("platform/testing/modbus_slave.py"), strLine, MapJson(regs)});
}

bool ModbusSlave::StartMaintain(const std::string &strLine, const RegMap &regs, std::uint8_t u8Unit,
                                const std::string &strKeys)
{
    return StartScript(strLine, {SourceFile("platform/testing/modbus_maintain_slave.py"), strLine, MapJson(regs),
                                 std::to_string(u8Unit), strKeys});
}

bool ModbusSlave::MaintainKeys(const std::string &strKeys) { return Command("keys " + strKeys); }

// Returns "" both when the command is not acknowledged and when no value is stored under the name.
std::string ModbusSlave::MaintainGet(const std::string &strName)
{
    if (!Command("get " + strName)) {
        return "";
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(strName);
    return (it == m_values.end()) ? "" : it->second;
}

bool ModbusSlave::StartScript(const std::string &strLine, const std::vector<std::string> &args)
{
    // Ends an earlier run first: assigning to m_reader while its thread is still joinable would
    // terminate the program.
    Stop();
    /* the peer end appears when the board opens its line */
    if (!Eventually([&] { return access(strLine.c_str(), F_OK) == 0; }, 60000, 10)) {
        return false;
    }
    std::vector<std::string> argv = {"/usr/bin/python3"};
    argv.insert(argv.end(), args.begin(), args.end());
    m_pChild = std::make_unique<Child>(argv);
    // Read here, before the reader thread exists, so that "ready" cannot be taken by the other
    // reader of the child's output.
    if (m_pChild->Line(30000) != "ready") {
        m_pChild.reset();
        return false;
    }
    // Needs no lock, as no reader thread runs at this point.
    m_bStop = false;
    m_reader = std::thread([this] { Reader(); });
    return true;
}

// Does nothing when no slave runs, so it may be called repeatedly. The reader is joined before the
// child is reset, because Reader() uses m_pChild without a lock.
void ModbusSlave::Stop()
{
    if (m_reader.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_reader.join();
    }
    if (m_pChild != nullptr) {
        m_pChild->Stop();
        m_pChild.reset();
    }
}

void ModbusSlave::Reader()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStop) {
                return;
            }
        }
        // The short wait lets the loop look at m_bStop regularly. It is made outside the mutex, so
        // queries and commands are not held up by a silent slave.
        const std::string strLine = m_pChild->Line(50);
        if (strLine.empty()) {
            continue;
        }
        std::istringstream in(strLine);
        std::string strWord;
        in >> strWord;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (strWord == "frame") {
            // Skips the six characters of "frame " and parses the hex bytes after it.
            m_frames.push_back(Hex(strLine.substr(6)));
        } else if (strWord == "write") {
            // Extracted as unsigned because >> into a uint8_t would take a single character: "17"
            // would give '1'.
            unsigned uUnit = 0, uReg = 0, uValue = 0;
            in >> uUnit >> uReg >> uValue;
            m_writes.push_back(Write{static_cast<std::uint8_t>(uUnit), static_cast<std::uint16_t>(uReg),
                                     static_cast<std::uint16_t>(uValue)});
        } else if (strWord.compare(0, 2, "ok") == 0 || strWord == "error" || strWord == "ready") {
            m_acks.push_back(strLine);
        } else {
            /* "<name> <value>": an answer of the maintained device to "get" */
            std::string strValue;
            in >> strValue;
            // Only the first word after the name is kept, and a newer answer replaces the older
            // one.
            m_values[strWord] = strValue;
        }
    }
}

// The acknowledgement must repeat the whole command: "set 1 5 7" waits for "ok set 1 5 7". An
// "error" line matches nothing, so a refused command returns false only after the wait runs out.
bool ModbusSlave::Command(const std::string &strCommand)
{
    if (m_pChild == nullptr) {
        return false;
    }
    m_pChild->Send(strCommand + "\n");
    /* each acknowledgement is taken once: a command given again waits for its own */
    return Eventually([&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_acks.begin(); it != m_acks.end(); ++it) {
            if (*it == "ok " + strCommand) {
                m_acks.erase(it);
                return true;
            }
        }
        return false;
    });
}

bool ModbusSlave::Set(std::uint8_t u8Unit, std::uint16_t u16Register, std::uint16_t u16Value)
{
    return Command("set " + std::to_string(u8Unit) + " " + std::to_string(u16Register) + " " + std::to_string(u16Value));
}

bool ModbusSlave::Mute(std::uint8_t u8Unit, bool bMute)
{
    return Command((bMute ? "mute " : "unmute ") + std::to_string(u8Unit));
}

bool ModbusSlave::IgnoreWrites(std::uint8_t u8Unit, std::uint16_t u16Register, bool bIgnore)
{
    return Command((bIgnore ? "ignore " : "heed ") + std::to_string(u8Unit) + " " + std::to_string(u16Register));
}

bool ModbusSlave::Spoil(std::uint8_t u8Unit, const std::string &strFault)
{
    return Command("spoil " + std::to_string(u8Unit) + " " + strFault);
}

std::vector<ModbusSlave::Frame> ModbusSlave::Frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::vector<ModbusSlave::Write> ModbusSlave::Writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

// The waits below also match records already present, so clear first to wait for a new one.
// Acknowledgements and maintained values stay.
void ModbusSlave::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
    m_writes.clear();
}

std::size_t ModbusSlave::Count(std::uint8_t u8Unit, std::uint8_t u8Function) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = 0;
    for (const Frame &frame : m_frames) {
        // The size check comes first, since a frame shorter than two bytes has no function code to
        // read.
        if (frame.size() >= 2 && frame[0] == u8Unit && frame[1] == u8Function) {
            ++n;
        }
    }
    return n;
}

bool ModbusSlave::WaitFrame(const Frame &frame, int iLimitMs) const
{
    return Eventually(
        [&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Frame &got : m_frames) {
                if (got == frame) {
                    return true;
                }
            }
            return false;
        },
        iLimitMs, 5);
}

bool ModbusSlave::WaitFrames(std::uint8_t u8Unit, std::uint8_t u8Function, std::size_t n, int iLimitMs) const
{
    // Takes no lock here: Count() locks m_mutex itself, and a std::mutex must not be locked twice
    // by one thread.
    return Eventually([&] { return Count(u8Unit, u8Function) >= n; }, iLimitMs, 5);
}

bool ModbusSlave::WaitWrite(std::uint8_t u8Unit, std::uint16_t u16Register, std::uint16_t u16Value, int iLimitMs) const
{
    return Eventually(
        [&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Write &w : m_writes) {
                if (w.u8Unit == u8Unit && w.u16Register == u16Register && w.u16Value == u16Value) {
                    return true;
                }
            }
            return false;
        },
        iLimitMs, 5);
}

ModbusSlave::Frame ModbusSlave::Hex(const std::string &strText)
{
    Frame frame;
    std::istringstream in(strText);
    std::string strByte;
    while (in >> strByte) {
        // std::stoul throws on a word that does not start as a hex number.
        frame.push_back(static_cast<std::uint8_t>(std::stoul(strByte, nullptr, 16)));
    }
    return frame;
}

// Works bit by bit, lowest bit first, on its own copy of the frame.
ModbusSlave::Frame ModbusSlave::WithCrc(Frame frame)
{
    std::uint16_t u16Crc = 0xFFFF;
    for (std::uint8_t u8 : frame) {
        u16Crc ^= u8;
        for (int i = 0; i < 8; ++i) {
            u16Crc = (u16Crc & 1) ? static_cast<std::uint16_t>((u16Crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(u16Crc >> 1);
        }
    }
    // The low byte goes first, as Modbus RTU sends it: 01 03 00 00 00 01 has the CRC 0x0A84, so 84
    // and then 0A are appended.
    frame.push_back(static_cast<std::uint8_t>(u16Crc));
    frame.push_back(static_cast<std::uint8_t>(u16Crc >> 8));
    return frame;
}

}  // namespace zevtest
