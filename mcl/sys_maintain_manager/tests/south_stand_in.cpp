/* The port tasks of the south protocols played in one process (see south_stand_in.h). */
#include "south_stand_in.h"

#include <cstdio>
#include <cstring>

#include "devsim_wire.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "qta.h"

namespace southtest {

namespace {

// Turns the messages queued for a port module into simulator frames and posts the devices' answers
// back to the maintenance module, without a real port task. Pump first posts the backlog, then
// passes each waiting message to Handle, which picks OnCan, OnMs or OnMb by the kind of port;
// answers leave through Post. The trace, the backlog and the posted count are shared by all ports.
// CAN and master/slave answers go out only to registrations already received, so those must come
// before the frames. CSouthReads serves tests that read the port queue themselves and drives the
// manager with Settle and Tick.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

// All port modules share this one task, which exists only to give the message manager an id to
// register them with. Zero marks it as not yet created.
u32 IdleTaskId()
{
    static u32 s_u32Task = 0;
    if (s_u32Task == 0) {
        (void)QTA_TaskCreate("SOUTHPRT", &s_u32Task, IdleTask, 20, 0, 0, nullptr);
    }
    return s_u32Task;
}

u16 Le16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

// All seven fields count, so an unregister message has to repeat its registration exactly; one
// with another key or answer type matches nothing.
template <typename R>
bool SameReg(const R &a, const R &b)
{
    return a.u8Protocol == b.u8Protocol && a.u16First == b.u16First && a.u16Last == b.u16Last &&
           a.u8Address == b.u8Address && a.u16Type == b.u16Type && a.u16Key == b.u16Key && a.u16Module == b.u16Module;
}
// Master/slave lengths and commands have the high byte first, while registrations and keys are
// read with Le16.
u16 Be16(const u8 *p) { return static_cast<u16>((p[0] << 8) | p[1]); }

std::string CanLine(char cDir, const devsim::CanFrame &f)
{
    char sz[16];
    // The mask keeps the 29 identifier bits, so flags above them do not show in the trace.
    snprintf(sz, sizeof(sz), "%08X#", static_cast<unsigned>(f.id & 0x1FFFFFFFu));
    return std::string(1, cDir) + " " + sz + devsim::Hex(f.data, f.len);
}

std::string MsLine(char cDir, u8 u8Addr, u16 u16Cmd, const std::vector<u8> &data)
{
    char sz[16];
    snprintf(sz, sizeof(sz), "%02X %04X", u8Addr, u16Cmd);
    return std::string(1, cDir) + " " + sz + (data.empty() ? "" : " " + devsim::Hex(data));
}

// The first three bytes stand apart, byte 3 is left out and the rest follows as one run: 01 41 07
// 02 AA BB becomes "U 01 41 07 AABB".
std::string MbLine(char cDir, const std::vector<u8> &frame)
{
    std::string line(1, cDir);
    for (size_t i = 0; i < frame.size() && i < 3; ++i) {
        char sz[4];
        snprintf(sz, sizeof(sz), " %02X", frame[i]);
        line += sz;
    }
    if (frame.size() > 4) {
        line += " " + devsim::Hex(frame.data() + 4, frame.size() - 4);
    }
    return line;
}

}  // namespace

// Messages still queued are freed here, or they would leak or turn up at the next reader of the
// same module. After LeaveQueues the queues belong to another reader and are left alone.
CPortStandIn::~CPortStandIn()
{
    if (!m_bOwnQueues) {
        return;
    }
    for (const Port &port : m_ports) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(port.u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            IVRA_MsgFree(pstMsg);
        }
    }
}

// The pointer leads into m_ports and is good only until a port is added, since the vector may move
// its elements.
CPortStandIn::Port *CPortStandIn::Find(u16 u16Port)
{
    for (Port &port : m_ports) {
        if (port.u16Module == u16Port) {
            return &port;
        }
    }
    return nullptr;
}

// Succeeds without registering anything once LeaveQueues was called, so that call has to come
// before the devices are added.
bool CPortStandIn::Register(u16 u16Port)
{
    return !m_bOwnQueues || IVRA_MsgModuleReg(u16Port, IdleTaskId(), 0x1, 256) == 0;
}

bool CPortStandIn::AddDevice(u16 u16Port, char cKind, const std::string &device, std::string *pError)
{
    // The device is parsed and built before the port is touched, so a bad description leaves no
    // empty port or registered queue behind.
    devsim::DeviceDesc desc;
    if (!devsim::ParseDevice(device, &desc, pError)) {
        return false;
    }
    std::unique_ptr<devsim::Device> pDevice = devsim::MakeDevice(desc, pError);
    if (!pDevice) {
        return false;
    }
    Port *pPort = Find(u16Port);
    if (pPort == nullptr) {
        if (!Register(u16Port)) {
            return false;
        }
        Port port;
        port.u16Module = u16Port;
        port.cKind = cKind;
        m_ports.push_back(std::move(port));
        pPort = &m_ports.back();
    }
    pPort->devices.push_back(std::move(pDevice));
    return true;
}

bool CPortStandIn::AddCan(u16 u16Port, const std::string &device, std::string *pError)
{
    return AddDevice(u16Port, 'c', device, pError);
}

bool CPortStandIn::AddMs(u16 u16Port, const std::string &device, std::string *pError)
{
    return AddDevice(u16Port, 'm', device, pError);
}

// Meant for one call per port: each call adds an entry, and Find stops at the first with that
// number.
void CPortStandIn::AddMb(u16 u16Port, u8 u8Address, const std::string &keys)
{
    Port port;
    port.u16Module = u16Port;
    port.cKind = 'b';
    port.pMb.reset(new devsim::MbMaintain(u8Address, keys));
    (void)Register(u16Port);
    m_ports.push_back(std::move(port));
}

// Null for an unknown port, a port of another kind or an index past the last device.
devsim::Device *CPortStandIn::CanDevice(u16 u16Port, size_t uIndex)
{
    Port *pPort = Find(u16Port);
    return (pPort != nullptr && pPort->cKind == 'c' && uIndex < pPort->devices.size()) ? pPort->devices[uIndex].get()
                                                                                       : nullptr;
}

devsim::Device *CPortStandIn::MsDevice(u16 u16Port, size_t uIndex)
{
    Port *pPort = Find(u16Port);
    return (pPort != nullptr && pPort->cKind == 'm' && uIndex < pPort->devices.size()) ? pPort->devices[uIndex].get()
                                                                                       : nullptr;
}

devsim::MbMaintain *CPortStandIn::MbDevice(u16 u16Port)
{
    Port *pPort = Find(u16Port);
    // Ports of the other kinds have no pMb, so they give null too.
    return (pPort != nullptr) ? pPort->pMb.get() : nullptr;
}

u32 CPortStandIn::Registrations(u16 u16Port) const
{
    for (const Port &port : m_ports) {
        if (port.u16Module == u16Port) {
            return static_cast<u32>(port.regs.size());
        }
    }
    return 0;
}

std::vector<std::string> CPortStandIn::TraceOf(const std::string &prefix) const
{
    std::vector<std::string> out;
    for (const std::string &line : m_trace) {
        // A line shorter than the prefix does not match, and an empty prefix matches every line.
        if (line.compare(0, prefix.size(), prefix) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

// Messages read are counted even when Handle turns them down. Answers that Post sends straight
// away are not in this count but in the one TakePosted returns.
u32 CPortStandIn::Pump()
{
    u32 u32Count = 0;
    size_t uPosted = 0;
    // Stops at the first answer that finds no room, which keeps the order: with three waiting and
    // room for two, two are erased below and the third stays at the front.
    while (uPosted < m_backlog.size() && TryPost(m_backlog[uPosted])) {
        ++uPosted;
    }
    m_backlog.erase(m_backlog.begin(), m_backlog.begin() + static_cast<long>(uPosted));
    u32Count += static_cast<u32>(uPosted);
    for (size_t i = 0; i < m_ports.size(); ++i) {
        const u16 u16Port = m_ports[i].u16Module;
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Port, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            (void)Handle(u16Port, pstMsg);
            IVRA_MsgFree(pstMsg);
            // The message is freed by now; the cleared pointer keeps the loop condition from
            // seeing it again.
            pstMsg = nullptr;
            ++u32Count;
        }
    }
    return u32Count;
}

bool CPortStandIn::Handle(u16 u16Port, const MsgHead *pstMsg)
{
    // Only requests of the maintenance module are played; a message from any other sender is
    // reported as not handled.
    if (pstMsg->u16SrcModule != IVRA_MODULE_SYS_MAINTAIN) {
        return false;
    }
    Port *pPort = Find(u16Port);
    if (pPort == nullptr) {
        return true;   /* no device on that port: nothing answers */
    }
    switch (pPort->cKind) {
    case 'c':
        OnCan(*pPort, pstMsg);
        break;
    case 'm':
        OnMs(*pPort, pstMsg);
        break;
    default:
        OnMb(*pPort, pstMsg);
        break;
    }
    return true;
}

bool CPortStandIn::TryPost(const Pending &p)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(p.u16Port, p.u16Type, p.u16Sequence, static_cast<u16>(p.payload.size()));
    if (pstMsg == nullptr) {
        return false;
    }
    memcpy(IVRA_MsgPayload(pstMsg), p.payload.data(), p.payload.size());
    if (IVRA_MsgPost(IVRA_MODULE_SYS_MAINTAIN, pstMsg, 0) != 0) {
        // A message that was not queued still belongs to the sender, so it is freed here; the
        // payload stays in the Pending entry for another try.
        IVRA_MsgFree(pstMsg);
        return false;
    }
    // Counted only once the message is queued, because Settle takes this count as proof that there
    // is something to drain.
    ++m_u32Posted;
    return true;
}

/* A device's burst is handed over as module 5 takes it, as a bus carries it over time. */
void CPortStandIn::Post(u16 u16Port, u16 u16Type, u16 u16Sequence, const std::vector<u8> &payload)
{
    const Pending p = {u16Port, u16Type, u16Sequence, payload};
    // With older answers still waiting, a new one goes behind them even if there is room by now,
    // or it would overtake them.
    if (!m_backlog.empty() || !TryPost(p)) {
        m_backlog.push_back(p);
    }
}

void CPortStandIn::OnCan(Port &port, const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG || pstMsg->u16MsgType == IVRA_MSG_PORT_UNREG) {
        // 11 bytes are flag, protocol, first, last, address, type and key: 1 + 1 + 2 + 2 + 1 + 2 +
        // 2.
        if (u16Len < 11 || pu8[0] != 1) {
            return;
        }
        const Reg reg = {pu8[1], Le16(pu8 + 2), Le16(pu8 + 4), pu8[6], Le16(pu8 + 7), Le16(pu8 + 9),
                         pstMsg->u16SrcModule};
        if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG) {
            // Equal registrations are kept side by side, unlike in OnMs: each gets its own copy of
            // an answer, and an unregister removes just one of them.
            port.regs.push_back(reg);
            return;
        }
        for (auto it = port.regs.begin(); it != port.regs.end(); ++it) {
            if (SameReg(*it, reg)) {
                port.regs.erase(it);
                break;
            }
        }
        return;
    }
    // Six header bytes come before the data, and a length above 8 is dropped because it would not
    // fit a CAN frame.
    if ((pstMsg->u16MsgType != IVRA_MSG_PORT_SEND && pstMsg->u16MsgType != IVRA_MSG_PORT_CAN_SEND) || u16Len < 6 ||
        pu8[5] > 8) {
        return;
    }
    /* the identifier: protocol 28..23, address 22..16, command 15..8, master bit 7, 63 in 6..1, m_Cnt 0 */
    devsim::CanFrame f;
    // Address 5, protocol 0x21, command 0xD3, master bit 1 and m_Cnt 0 give 0x10800000 + 0x50000 +
    // 0xD300 + 0x80 + 0x7E = 0x1085D3FE, besides the kCanEff flag.
    f.id = devsim::kCanEff | (static_cast<u32>(pu8[1] & 0x3F) << 23) | (static_cast<u32>(pu8[0] & 0x7F) << 16) |
           (static_cast<u32>(pu8[2]) << 8) | (static_cast<u32>(pu8[3] & 1) << 7) | (0x3Fu << 1) | (pu8[4] & 1u);
    f.len = pu8[5];
    // Copies no more than the payload holds: with 10 bytes in all and a length of 8, only 4 are
    // copied.
    memcpy(f.data, pu8 + 6, (u16Len - 6u < f.len) ? u16Len - 6u : f.len);
    // Traced before the check for silence, so a test can count the repeats sent to a silent
    // device.
    m_trace.push_back(CanLine('U', f));
    if (m_bSilent) {
        return;
    }
    std::vector<devsim::CanFrame> answers;
    for (auto &pDevice : port.devices) {
        pDevice->OnCan(f, &answers);
    }
    for (const devsim::CanFrame &a : answers) {
        m_trace.push_back(CanLine('D', a));
        const u8 u8Proto = static_cast<u8>((a.id >> 23) & 0x3F);
        const u8 u8Addr = static_cast<u8>((a.id >> 16) & 0x7F);
        const u8 u8Cmd = static_cast<u8>(a.id >> 8);
        for (const Reg &reg : port.regs) {
            // First and last both belong to the range, and a registered address of 0xFF takes
            // answers from every address.
            if (reg.u8Protocol != u8Proto || u8Cmd < reg.u16First || u8Cmd > reg.u16Last ||
                (reg.u8Address != 0xFF && reg.u8Address != u8Addr)) {
                continue;
            }
            std::vector<u8> payload = {static_cast<u8>(reg.u16Key), static_cast<u8>(reg.u16Key >> 8), u8Addr, u8Proto,
                                       u8Cmd, static_cast<u8>((a.id >> 7) & 1), static_cast<u8>(a.id & 1), a.len};
            // All 8 data bytes go along whatever a.len says, so the payload is 16 bytes long and
            // the length byte tells how many count.
            payload.insert(payload.end(), a.data, a.data + 8);
            Post(port.u16Module, reg.u16Type, 0, payload);
        }
    }
}

void CPortStandIn::OnMs(Port &port, const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG) {
        // 9 bytes are address, first, last, type and key: 1 + 2 + 2 + 2 + 2. There is no protocol
        // here, so that field is set to 0 and SameReg still works.
        if (u16Len < 9) {
            return;
        }
        const Reg reg = {0, Le16(pu8 + 1), Le16(pu8 + 3), pu8[0], Le16(pu8 + 5), Le16(pu8 + 7), pstMsg->u16SrcModule};
        for (const Reg &r : port.regs) {
            if (SameReg(r, reg)) {
                return;   /* the port keeps one of each */
            }
        }
        port.regs.push_back(reg);
        return;
    }
    // The length field covers the command and the data but not the 4 bytes up to its own end: 4
    // data bytes give a length of 6 and a payload of 10. Any mismatch drops the message untraced.
    if (pstMsg->u16MsgType != IVRA_MSG_PORT_SEND || u16Len < 6 || pu8[0] != 1 || Be16(pu8 + 2) + 4u != u16Len) {
        return;
    }
    devsim::MspFrame f;
    f.addr = pu8[1];
    f.cmd = Be16(pu8 + 4);
    f.data.assign(pu8 + 6, pu8 + u16Len);
    m_trace.push_back(MsLine('U', f.addr, f.cmd, f.data));
    if (m_bSilent) {
        return;
    }
    for (auto &pDevice : port.devices) {
        pDevice->OnMsp(f);
        devsim::MspFrame a;
        // One frame may bring several answers; each is copied and removed from the device before
        // it is delivered, until none is left.
        while (pDevice->MspHead(&a)) {
            pDevice->MspDone();
            DeliverMs(port, a);
        }
    }
}

void CPortStandIn::DeliverMs(Port &port, const devsim::MspFrame &a)
{
    // An answer is traced even if no registration takes it, so a line with D does not prove that
    // it was posted.
    m_trace.push_back(MsLine('D', a.addr, a.cmd, a.data));
    for (const Reg &reg : port.regs) {
        if (a.cmd < reg.u16First || a.cmd > reg.u16Last || (reg.u8Address != 255 && reg.u8Address != a.addr)) {
            continue;
        }
        // Command and data again: the answer FFFF00 has 3 data bytes and gets a length of 5.
        const u16 u16L = static_cast<u16>(a.data.size() + 2);
        std::vector<u8> payload = {static_cast<u8>(reg.u16Key), static_cast<u8>(reg.u16Key >> 8), 0, a.addr,
                                   static_cast<u8>(u16L >> 8), static_cast<u8>(u16L), static_cast<u8>(a.cmd >> 8),
                                   static_cast<u8>(a.cmd)};
        payload.insert(payload.end(), a.data.begin(), a.data.end());
        Post(port.u16Module, reg.u16Type, 0, payload);
    }
}

void CPortStandIn::OnMb(Port &port, const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    // Byte 6 is the frame length and the frame starts at byte 7, so a frame of 8 bytes needs a
    // payload of at least 15.
    if (pstMsg->u16MsgType != IVRA_MSG_PORT_MB_WRITE || u16Len < 7 || pu8[6] + 7u > u16Len) {
        return;
    }
    const std::vector<u8> request(pu8 + 7, pu8 + 7 + pu8[6]);
    m_trace.push_back(MbLine('U', request));
    std::vector<u8> answer;
    // A silenced device is not even asked, and without an answer nothing is traced or posted.
    if (m_bSilent || !port.pMb->Answer(request, &answer)) {
        return;
    }
    m_trace.push_back(MbLine('D', answer));
    // The key and the tag are copied from the request so that the answer can be matched to it; the
    // time-out in bytes 2 and 3 is not returned.
    std::vector<u8> payload = {pu8[0], pu8[1], pu8[4], pu8[5], 0, static_cast<u8>(answer.size())};
    payload.insert(payload.end(), answer.begin(), answer.end());
    // Modbus needs no registration: the answer has the type and the sequence of the request.
    Post(port.u16Module, IVRA_MSG_PORT_MB_WRITE, pstMsg->u16Sequence, payload);
}

void CSouthReads::Start()
{
    // Comes before any device is added, as Register looks at this setting.
    m_port.LeaveQueues();
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    // The manager and the protocol registry are emptied first, so the six protocols do not land on
    // top of what an earlier test registered.
    pManager->ResetForTest();
    ProtocolReg_ResetForTest();
    for (u16 (*pfnRegister)() : {SouthCanUpdate_Register, SouthMbUpdate_Register, SouthMsUpdate_Register,
                                 SouthCanUpload_Register, SouthMbUpload_Register, SouthMsUpload_Register}) {
        (void)pfnRegister();
    }
    (void)SysMaintain_SetMaxFileLen(SYS_MAINTAIN_MAX_FILE_LEN);
}

void CSouthReads::Stop()
{
    SysMaintain_GetManager()->ResetForTest();
    ProtocolReg_ResetForTest();
    MsgHead *pstMsg = nullptr;
    // What is still queued for the maintenance module would otherwise reach the manager in the
    // next test.
    while (IVRA_MsgRecv(IVRA_MODULE_SYS_MAINTAIN, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        IVRA_MsgFree(pstMsg);
    }
}

// Does one round: answers posted by Take since the last call count as well as those from Pump.
// Requests the manager sends while it drains wait at the port, so the caller reads the port, calls
// Take and repeats until this returns false.
bool CSouthReads::Settle()
{
    (void)m_port.Pump();
    /* only the stand-in posts to module 5 here: an empty queue is not waited on */
    if (m_port.TakePosted() == 0) {
        return false;
    }
    SysMaintain_GetManager()->DrainQueue();
    return true;
}

// Only advances the manager's time, five calls for a second; frames sent by a tick stay at the
// port until the test takes them.
void CSouthReads::Tick(u32 u32Count)
{
    for (u32 i = 0; i < u32Count; ++i) {
        SysMaintain_GetManager()->Tick();
    }
}

}  // namespace southtest
