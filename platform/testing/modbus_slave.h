/*
 * Test support: a Modbus RTU slave on the peer end of a board serial line,
 * played by python3-pymodbus (modbus_slave.py beside this file). The test
 * gives each unit id its holding registers; every request frame the slave
 * receives (with its CRC) and every register a request writes are recorded
 * in arrival order. A request for a register missing from the map gets an
 * exception answer; a muted or stopped slave leaves the line silent, an
 * ignored register its writes unanswered; a spoiled unit answers with a wrong CRC or function code. StartMaintain adds
 * a device of the maintenance function 0x41 (modbus_maintain_slave.py).
 */
#ifndef ZEV_MODBUS_SLAVE_H
#define ZEV_MODBUS_SLAVE_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zevtest {

class Child;

class ModbusSlave {
public:
    using Frame = std::vector<std::uint8_t>;
    /* unit id -> register -> value */
    using RegMap = std::map<std::uint8_t, std::map<std::uint16_t, std::uint16_t>>;
    struct Write {
        std::uint8_t u8Unit;
        std::uint16_t u16Register;
        std::uint16_t u16Value;
    };

    ModbusSlave();
    ~ModbusSlave();
    ModbusSlave(const ModbusSlave &) = delete;
    ModbusSlave &operator=(const ModbusSlave &) = delete;

    /* Starts the slave on strLine (a host path, e.g. HostPath("/sim/tty/ttyS5"),
     * waited for while the board has not made it yet; a link left by an
     * earlier run of the unit names a gone pseudo-terminal: remove it before
     * the unit starts again); true once its line is open. Records of an
     * earlier run are kept. */
    bool Start(const std::string &strLine, const RegMap &regs);
    /* The same slave, and at u8Unit a maintained device that answers the maintenance function 0x41
     * (modbus_maintain_slave.py beside this file; strKeys its behaviour, "label=...,packet=100"). */
    bool StartMaintain(const std::string &strLine, const RegMap &regs, std::uint8_t u8Unit, const std::string &strKeys);
    /* The maintained device afresh with other keys; true once taken. */
    bool MaintainKeys(const std::string &strKeys);
    /* A value of the maintained device ("file", "n7": see the script); empty when there is none. */
    std::string MaintainGet(const std::string &strName);
    /* Ends the slave; the line goes silent. */
    void Stop();
    bool Running() const { return m_pChild != nullptr; }

    /* Changes (or adds) a register while the slave runs; true once taken. */
    bool Set(std::uint8_t u8Unit, std::uint16_t u16Register, std::uint16_t u16Value);
    /* Stops or resumes the answers of one unit; true once taken. */
    bool Mute(std::uint8_t u8Unit, bool bMute);
    /* Leaves the writes that start at one register of a unit unanswered (received and recorded as
     * frames, nothing written), or answers them again; true once taken. */
    bool IgnoreWrites(std::uint8_t u8Unit, std::uint16_t u16Register, bool bIgnore);
    /* Spoils the answers of one unit: "crc" (a wrong CRC), "function" (the function code plus
     * one, with the CRC of what is sent) or "none" (right again); true once taken. */
    bool Spoil(std::uint8_t u8Unit, const std::string &strFault);

    std::vector<Frame> Frames() const;
    std::vector<Write> Writes() const;
    void Clear();
    /* Waits (host time, a bound only) until the frame has been received. */
    bool WaitFrame(const Frame &frame, int iLimitMs = 30000) const;
    /* Waits until n frames of the unit and function code have been received. */
    bool WaitFrames(std::uint8_t u8Unit, std::uint8_t u8Function, std::size_t n, int iLimitMs = 30000) const;
    /* Waits until the register has been written with the value. */
    bool WaitWrite(std::uint8_t u8Unit, std::uint16_t u16Register, std::uint16_t u16Value, int iLimitMs = 30000) const;
    /* Received frames of the unit and function code. */
    std::size_t Count(std::uint8_t u8Unit, std::uint8_t u8Function) const;

    /* A frame from its hex text ("01 03 00 00 00 01 84 0A"). */
    static Frame Hex(const std::string &strText);
    /* The frame with its CRC-16/MODBUS appended. */
    static Frame WithCrc(Frame frame);

private:
    bool StartScript(const std::string &strLine, const std::vector<std::string> &args);
    void Reader();
    bool Command(const std::string &strCommand);

    std::unique_ptr<Child> m_pChild;
    std::thread m_reader;
    bool m_bStop = false;
    mutable std::mutex m_mutex;
    std::vector<Frame> m_frames;
    std::vector<Write> m_writes;
    std::vector<std::string> m_acks;
    std::map<std::string, std::string> m_values;   /* the maintained device's answers to "get" */
};

}  // namespace zevtest

#endif
