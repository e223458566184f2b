/*
 * Test support: the port tasks of the south protocols played in one
 * process, with the simulator's devices (tools/devsim) on the other side.
 * What module 5 posts to a port module is read as the port task would read
 * it and handed to the device of that port; the device's answers go back to
 * module 5 as the port task would post them:
 *   CAN (raw identifier layout): 0x601/0x602 registrations {flag, protocol,
 *     u16 first, u16 last, address, u16 answer type, u16 key}, 0x603/0x604
 *     frames {address, protocol, command, master bit, m_Cnt, length, data};
 *     answers of a registered protocol, command and address as {u16 key,
 *     address, protocol, command, m_Ms, m_Cnt, length, 8 data bytes}.
 *   master/slave: 0x601 {address, u16 first, u16 last, u16 type, u16 key},
 *     0x603 {1, address, u16 length, u16 command, data}; answers {u16 key, 0,
 *     address, u16 length, u16 command, data}.
 *   Modbus: 0x609 {u16 key, u16 time-out, u16 tag, n, frame}; answers with
 *     the request's sequence {u16 key, u16 tag, 0, n, frame}; no answer for
 *     a silent device (the protocol's own time-out decides).
 * Every frame both ways is traced, one line each:
 *   "U 1085D3FE#00000003352E0020"   CAN identifier (29 bits) and data
 *   "U 05 E1F0 FFFF0000"            master/slave address, command, data
 *   "U 01 41 07 <data>"             Modbus address, function, sub-function, data
 * (U from the unit, D from a device; hex in capitals).
 */
#ifndef SOUTH_STAND_IN_H
#define SOUTH_STAND_IN_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devsim_devices.h"
#include "devsim_maintain.h"
#include "msg_manager.h"
#include "qta_types.h"

namespace southtest {

class CPortStandIn {
public:
    CPortStandIn() = default;
    ~CPortStandIn();

    /* Registers the port module with the message manager (a queue on an idle task) unless the caller
     * reads it (LeaveQueues); a device of the simulator on it ("can-update@can0:5,label=..."; several
     * devices of one port each hear every frame, as on a bus or line); false with a reason. Modbus
     * devices are devsim::MbMaintain with their keys. */
    bool AddCan(u16 u16Port, const std::string &device, std::string *pError = nullptr);
    bool AddMs(u16 u16Port, const std::string &device, std::string *pError = nullptr);
    void AddMb(u16 u16Port, u8 u8Address, const std::string &keys);
    /* The port modules' queues are read by someone else (a model test's own port): only Handle. */
    void LeaveQueues() { m_bOwnQueues = false; }

    /* Posts what waited for room in module 5's queue, then reads every message waiting at the ports and
     * hands each to Handle; the number of answers posted and messages read. */
    u32 Pump();
    /* One message to a port module: true when it came from module 5 and was handled (freed by the
     * caller); on a port without devices nothing answers. */
    bool Handle(u16 u16Port, const MsgHead *pstMsg);

    /* The port's device added first (or the one at the index). */
    devsim::Device *CanDevice(u16 u16Port, size_t uIndex = 0);
    devsim::Device *MsDevice(u16 u16Port, size_t uIndex = 0);
    devsim::MbMaintain *MbDevice(u16 u16Port);
    /* The devices stay silent while set (nothing is handed to them). */
    void SetSilent(bool bSilent) { m_bSilent = bSilent; }

    /* Answers posted to module 5 since the last call. */
    u32 TakePosted()
    {
        const u32 u32Posted = m_u32Posted;
        m_u32Posted = 0;
        return u32Posted;
    }
    const std::vector<std::string> &Trace() const { return m_trace; }
    /* Trace lines that begin with the text, in order. */
    std::vector<std::string> TraceOf(const std::string &prefix) const;
    void ClearTrace() { m_trace.clear(); }
    u32 Registrations(u16 u16Port) const;

private:
    struct Reg {
        u8 u8Protocol;
        u16 u16First;
        u16 u16Last;
        u8 u8Address;
        u16 u16Type;
        u16 u16Key;
        u16 u16Module;
    };
    struct Port {
        u16 u16Module = 0;
        char cKind = 0;   /* 'c' CAN, 'm' master/slave, 'b' Modbus */
        std::vector<std::unique_ptr<devsim::Device>> devices;
        std::unique_ptr<devsim::MbMaintain> pMb;
        std::vector<Reg> regs;
    };
    Port *Find(u16 u16Port);
    bool AddDevice(u16 u16Port, char cKind, const std::string &device, std::string *pError);
    bool Register(u16 u16Port);
    void OnCan(Port &port, const MsgHead *pstMsg);
    void OnMs(Port &port, const MsgHead *pstMsg);
    void DeliverMs(Port &port, const devsim::MspFrame &a);
    void OnMb(Port &port, const MsgHead *pstMsg);
    void Post(u16 u16Port, u16 u16Type, u16 u16Sequence, const std::vector<u8> &payload);

    struct Pending {
        u16 u16Port;
        u16 u16Type;
        u16 u16Sequence;
        std::vector<u8> payload;
    };
    bool TryPost(const Pending &p);

    std::vector<Port> m_ports;
    std::vector<Pending> m_backlog;   /* answers waiting for room in module 5's queue, in order */
    std::vector<std::string> m_trace;
    bool m_bOwnQueues = true;
    u32 m_u32Posted = 0;
    bool m_bSilent = false;
};

/*
 * The maintenance manager's south protocols for an equipment model's tests,
 * whose own port module queue the test reads: Start registers the six
 * protocols (before the model's equipment is registered with the manager);
 * the test hands the port messages that module 5 posted to Take; Settle
 * runs module 5's queue and the stand-in's answers; Tick is the 200 ms tick.
 */
class CSouthReads {
public:
    void Start();
    void Stop();
    CPortStandIn &Port() { return m_port; }
    bool Take(u16 u16Port, const MsgHead *pstMsg) { return m_port.Handle(u16Port, pstMsg); }
    /* True when module 5 got answers or had messages (the test reads its port again). */
    bool Settle();
    void Tick(u32 u32Count = 1);

private:
    CPortStandIn m_port;
};

}  // namespace southtest

#endif
