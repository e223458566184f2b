/*
 * The device simulator's engine (see devsim.h): one thread serves every
 * bus and line of the devices. A CAN bus is one member socket in the bus
 * folder; a serial line is the peer end sim/tty/<node> of the unit's
 * pseudo-terminal, opened again when the unit made a new one.
 */
#include "devsim.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "board.h"
#include "board_tty_peer.h"
#include "devsim_devices.h"

namespace devsim {

namespace {

using Clock = std::chrono::steady_clock;

/* The serving loop's turn while a device of the simulator drives its line
 * itself (a master's polls and time-outs) or a line is not open yet; else it
 * waits for input, the next chunk due, the next look at a line's link, or a
 * change made from another thread (Wake). */
constexpr int kPollMs = 2;
constexpr int kLineCheckMs = 100;
/* The unit's serial lines run at 9600 bit/s; a character is a start bit,
 * eight data bits, the stick-parity (ninth) bit of the master/slave
 * protocol or none on a YDN line, and a stop bit. What the simulator writes
 * goes on the wire after what the unit sent was carried, a UART FIFO's
 * worth of characters at a time. */
constexpr double kLineBaud = 9600.0;
constexpr double kMspCharBits = 11.0;
constexpr double kYdnCharBits = 10.0;
constexpr size_t kLineChunk = 8;
constexpr u32 kMaxTransmissions = 3;
constexpr size_t kTraceKeep = 200000;

double TimeScale()
{
    const char *psz = getenv("ZEV_TIME_SCALE");
    double d = (psz != nullptr) ? strtod(psz, nullptr) : 1.0;
    return (d > 0) ? d : 1.0;
}

std::string UartOf(const std::string &node) { return std::string("CC0") + node.back(); }

/* True on a simulator's serving thread: what it traces and sends in a turn
 * is written out and handed on once, at the end of the turn. */
thread_local bool t_bServing = false;

struct Bus {
    std::string name;
    u32 u32Bus = 0;
    int iFd = -1;
};

struct Line {
    enum State { kIdle, kRecv, kWaitAck };
    std::string node;
    std::string uart;
    plat::TtyPeer peer{""};   /* the unit's pseudo-terminal, through its link sim/tty/<node> */
    LineDecoder decoder;
    State eState = kIdle;
    MspCollector collector;
    int iTxAddr = -1;
    std::map<u8, u32> transmissions;   /* per address: sends of the current head */
    std::map<u8, bool> repeat;         /* per address: the next send repeats after a NAK */
    Clock::time_point lastCheck{};
    Clock::time_point wireFree{};      /* the end of what is on the wire */
    std::deque<std::pair<Clock::time_point, Bytes>> pending;   /* chunks and when they have arrived */
};

/* The simulator's frames go out from a thread of their own, as from a CAN
 * controller's transmit queue. A send waits while a member's queue is full
 * (board_can.cpp); the serving thread must go on reading meanwhile, or two
 * simulators on one bus, each sending a burst to the other, wait on each
 * other and the unit's frames wait behind them. */
class CanSender {
public:
    ~CanSender() { Stop(); }

    void Queue(int iFd, const CanFrame &f)
    {
        Item item{iFd, {}};
        CanToWire(f, item.au8Raw);
        std::lock_guard<std::mutex> lock(m_mtx);
        m_queue.push_back(item);
        if (!m_thread.joinable()) {
            m_bStop = false;
            m_thread = std::thread([this] { Run(); });
        }
        if (!t_bServing) {
            m_cv.notify_one();
        }
    }

    /* The end of a serving turn: the frames it queued go out. */
    void Kick()
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        if (!m_queue.empty()) {
            m_cv.notify_one();
        }
    }

    /* Sends what is queued, then ends the thread (a later frame starts it again). */
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mtx);
            m_bStop = true;
            m_cv.notify_one();
        }
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    struct Item {
        int iFd;
        u8 au8Raw[kCanWireSize];
    };

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mtx);
        for (;;) {
            m_cv.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
            if (m_queue.empty()) {
                return;
            }
            Item item = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            (void)BRD_CanSend(item.iFd, item.au8Raw, sizeof(item.au8Raw));
            lock.lock();
        }
    }

    std::mutex m_mtx;
    std::condition_variable m_cv;
    std::deque<Item> m_queue;
    bool m_bStop = false;
    std::thread m_thread;
};

}  // namespace

class Simulator::Impl {
public:
    explicit Impl(const std::string &tracePath)
        : m_dScale(TimeScale()), m_start(Clock::now()), m_iWake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        if (tracePath == "-") {
            m_pTrace = stdout;
        } else if (!tracePath.empty()) {
            m_pTrace = fopen(tracePath.c_str(), "we");
        }
    }
    ~Impl()
    {
        Stop();   /* the sender too: the buses close below */
        std::lock_guard<std::mutex> lock(m_mtx);
        for (Bus &b : m_buses) {
            if (b.iFd >= 0) {
                BRD_CanClose(b.iFd);
            }
        }
        for (Line &l : m_lines) {
            l.peer.Close();
        }
        if (m_pTrace != nullptr && m_pTrace != stdout) {
            fclose(m_pTrace);
        }
        if (m_iWake >= 0) {
            close(m_iWake);
        }
    }

    bool Add(const std::string &text, std::string *pError)
    {
        DeviceDesc desc;
        if (!ParseDevice(text, &desc, pError)) {
            return false;
        }
        std::unique_ptr<Device> pDev = MakeDevice(desc, pError);
        if (!pDev) {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_mtx);
        if (desc.address >= 0 && Find(PlaceOf(desc)) != nullptr) {
            if (pError != nullptr) {
                *pError = "a device is already at " + PlaceOf(desc);
            }
            return false;
        }
        m_devices.push_back(std::move(pDev));
        Device &dev = *m_devices.back();
        if (IsBus(desc.port)) {
            Bus &bus = BusOf(desc.port);
            if (m_bStarted) {
                OpenBus(bus);
                std::vector<CanFrame> out;
                dev.Join(&out);
                SendAll(bus, out);
            }
        } else {
            LineOf(desc.port);
        }
        Wake();   /* a new line is opened, a master served, from the next turn on */
        return true;
    }

    bool Remove(const std::string &place)
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
            if (PlaceOf((*it)->Desc()) == place) {
                m_devices.erase(it);
                Wake();
                return true;
            }
        }
        return false;
    }

    bool Set(const std::string &place, const std::string &key, const std::string &value, std::string *pError)
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        Device *pDev = Find(place);
        if (pDev == nullptr) {
            if (pError != nullptr) {
                *pError = "no device at " + place;
            }
            return false;
        }
        std::vector<CanFrame> out;
        if (!pDev->Set(key, value, &out, pError)) {
            return false;
        }
        Wake();
        if (IsBus(pDev->Desc().port)) {
            Bus &bus = BusOf(pDev->Desc().port);
            OpenBus(bus);
            SendAll(bus, out);
        }
        return true;
    }

    std::string Get(const std::string &place, const std::string &key) const
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        const Device *pDev = const_cast<Impl *>(this)->Find(place);
        return (pDev == nullptr) ? "" : pDev->Get(key);
    }

    bool Start(std::string *pError)
    {
        {
            std::lock_guard<std::mutex> lock(m_mtx);
            if (m_thread.joinable()) {
                return true;
            }
            for (Bus &bus : m_buses) {
                if (!OpenBus(bus)) {
                    if (pError != nullptr) {
                        *pError = "cannot join " + bus.name + ": " + strerror(errno);
                    }
                    return false;
                }
            }
            for (auto &pDev : m_devices) {
                if (!m_bStarted && IsBus(pDev->Desc().port)) {
                    std::vector<CanFrame> out;
                    pDev->Join(&out);
                    SendAll(BusOf(pDev->Desc().port), out);
                }
            }
            m_bStarted = true;
        }
        m_bStop = false;
        m_thread = std::thread([this] { Serve(); });
        return true;
    }

    void Stop()
    {
        m_bStop = true;
        Wake();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_sender.Stop();
    }

    bool SendCan(const std::string &name, const CanFrame &f)
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        if (!IsBus(name)) {
            return false;
        }
        Bus &bus = BusOf(name);
        if (!OpenBus(bus)) {
            return false;
        }
        return SendAll(bus, {f});
    }

    void KeepTrace(bool bKeep)
    {
        std::lock_guard<std::mutex> lock(m_traceMtx);
        m_bKeepTrace = bKeep;
    }
    std::vector<std::string> Trace() const
    {
        std::lock_guard<std::mutex> lock(m_traceMtx);
        return m_trace;
    }
    size_t TraceSize() const
    {
        std::lock_guard<std::mutex> lock(m_traceMtx);
        return m_trace.size();
    }
    bool WaitTrace(const std::string &text, size_t uFrom, int iTimeoutMs, size_t *puAt) const
    {
        std::unique_lock<std::mutex> lock(m_traceMtx);
        auto deadline = Clock::now() + std::chrono::milliseconds(iTimeoutMs);
        size_t i = uFrom;
        for (;;) {
            for (; i < m_trace.size(); ++i) {
                if (m_trace[i].find(text) != std::string::npos) {
                    if (puAt != nullptr) {
                        *puAt = i;
                    }
                    return true;
                }
            }
            if (m_traceCv.wait_until(lock, deadline) == std::cv_status::timeout && i >= m_trace.size()) {
                return false;
            }
        }
    }

    void FeedCan(const std::string &name, const u8 *pu8Raw, size_t len)
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        if (IsBus(name)) {
            Heard(BusOf(name), pu8Raw, len);
        }
    }

    void FeedLine(const std::string &node, const u8 *pu8Data, size_t len)
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        for (Line &l : m_lines) {
            if (l.node != node) {
                continue;
            }
            /* the masters' turn first, as in the serving loop: a master due to poll awaits its answer */
            for (Device *pMaster : MastersOf(l)) {
                Device::MasterIo io;
                pMaster->Tick(BoardMs(), HostMs(), &io);
                MasterDone(l, io);
            }
            Received(l, pu8Data, len);
        }
        Wake();   /* the answer's chunks are due on their own time */
    }

    /* A line of the trace, at board time since the start. */
    void Note(const std::string &line)
    {
        u64 u64Ms = static_cast<u64>(
            std::chrono::duration<double, std::milli>(Clock::now() - m_start).count() * m_dScale);
        std::lock_guard<std::mutex> lock(m_traceMtx);
        if (m_pTrace != nullptr) {
            fprintf(m_pTrace, "%llu %s\n", static_cast<unsigned long long>(u64Ms), line.c_str());
            if (t_bServing) {
                m_bTraceUnflushed = true;
            } else {
                fflush(m_pTrace);
            }
        }
        if (m_bKeepTrace && m_trace.size() < kTraceKeep) {
            m_trace.push_back(std::to_string(u64Ms) + " " + line);
        }
        m_traceCv.notify_all();
    }

private:
    static bool IsBus(const std::string &port) { return port.compare(0, 3, "can") == 0 && port.size() == 4; }

    Device *Find(const std::string &place)
    {
        for (auto &pDev : m_devices) {
            if (PlaceOf(pDev->Desc()) == place) {
                return pDev.get();
            }
        }
        return nullptr;
    }

    Bus &BusOf(const std::string &name)
    {
        for (Bus &b : m_buses) {
            if (b.name == name) {
                return b;
            }
        }
        Bus b;
        b.name = name;
        b.u32Bus = static_cast<u32>(name[3] - '0');
        m_buses.push_back(b);
        return m_buses.back();
    }

    Line &LineOf(const std::string &node)
    {
        for (Line &l : m_lines) {
            if (l.node == node) {
                return l;
            }
        }
        Line l;
        l.node = node;
        l.uart = UartOf(node);
        l.peer = plat::TtyPeer(node);
        m_lines.push_back(std::move(l));
        return m_lines.back();
    }

    bool OpenBus(Bus &bus)
    {
        if (bus.iFd >= 0) {
            return true;
        }
        /* the simulator may come before the unit: the folder may not be there yet */
        std::string folder = "/sim/can/" + bus.name;
        BRD_MkdirAll(folder.c_str(), 0755);
        bus.iFd = BRD_CanJoin(nullptr, bus.u32Bus);
        return bus.iFd >= 0;
    }

    static std::string CanLine(const std::string &bus, char cDir, const CanFrame &f)
    {
        char sz[32];
        snprintf(sz, sizeof(sz), " %08X %u", static_cast<unsigned>(f.id), static_cast<unsigned>(f.len));
        std::string line;
        line.reserve(bus.size() + 2 + strlen(sz) + 1 + 2u * f.len);
        line += bus;
        line += ' ';
        line += cDir;
        line += sz;
        if (f.len > 0) {
            line += ' ';
            AppendHex(&line, f.data, std::min<size_t>(f.len, sizeof(f.data)));
        }
        return line;
    }

    /* False when the bus is not joined (the frames are traced all the same). */
    bool SendAll(Bus &bus, const std::vector<CanFrame> &frames)
    {
        for (const CanFrame &f : frames) {
            Note(CanLine(bus.name, 'D', f));
            if (bus.iFd >= 0) {
                m_sender.Queue(bus.iFd, f);
            }
        }
        return bus.iFd >= 0;
    }

    /* Tells the devices of the bus that share a load how many of them carry it. */
    void ShareLoads(const Bus &bus)
    {
        std::map<std::string, u32> carriers;
        for (auto &pDev : m_devices) {
            if (pDev->Desc().port == bus.name && !pDev->SharedLoad().empty() && pDev->Carries()) {
                ++carriers[pDev->SharedLoad()];
            }
        }
        for (auto &pDev : m_devices) {
            if (pDev->Desc().port == bus.name && !pDev->SharedLoad().empty()) {
                pDev->SetCarriers(carriers[pDev->SharedLoad()]);
            }
        }
    }

    void Heard(Bus &bus, const u8 *pu8Raw, size_t len)
    {
        CanFrame f;
        if (!CanFromWire(pu8Raw, len, &f)) {
            Note(bus.name + " U bad " + Hex(pu8Raw, len));
            return;
        }
        Note(CanLine(bus.name, 'U', f));
        ShareLoads(bus);
        std::vector<CanFrame> out;
        for (auto &pDev : m_devices) {
            if (pDev->Desc().port == bus.name) {
                pDev->OnCan(f, &out);
            }
        }
        SendAll(bus, out);
    }

    void Write(Line &line, const Bytes &plain)
    {
        for (size_t uAt = 0; uAt < plain.size(); uAt += kLineChunk) {
            const size_t uEnd = std::min(plain.size(), uAt + kLineChunk);
            Queue(line, MspEscape(Bytes(plain.begin() + static_cast<long>(uAt), plain.begin() + static_cast<long>(uEnd))),
                  uEnd - uAt);
        }
    }

    /* Host time of one character on the line: the line's speed is board time. */
    Clock::duration CharTime(const Line &line) const
    {
        bool bYdn = false;
        for (const auto &pDev : m_devices) {
            bYdn = bYdn || (pDev->Desc().port == line.node && pDev->Desc().kind == "ydn-master");
        }
        const double dSeconds = (bYdn ? kYdnCharBits : kMspCharBits) / kLineBaud / m_dScale;
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dSeconds));
    }

    /* Characters of the unit heard now: they are on the wire until they have all arrived. */
    void Carried(Line &line, size_t uChars)
    {
        line.wireFree = std::max(Clock::now(), line.wireFree) + CharTime(line) * static_cast<long>(uChars);
    }

    /* Wire bytes (the ninth bit already in its form) of uChars characters, sent once the wire carried them. */
    void Queue(Line &line, const Bytes &wire, size_t uChars)
    {
        if (line.peer.Fd() < 0 || wire.empty()) {
            return;
        }
        Carried(line, uChars);
        line.pending.emplace_back(line.wireFree, wire);
    }

    /* Writes the chunks that have arrived by now. */
    void Deliver(Line &line)
    {
        const Clock::time_point now = Clock::now();
        while (!line.pending.empty() && line.pending.front().first <= now) {
            WriteRaw(line, line.pending.front().second);
            line.pending.pop_front();
        }
    }

    /* Bytes as they go on the peer end (the ninth bit already in its form). */
    void WriteRaw(Line &line, const Bytes &wire)
    {
        if (line.peer.Fd() < 0 || wire.empty()) {
            return;
        }
        size_t uDone = 0;
        for (int iTry = 0; uDone < wire.size() && iTry < 200; ++iTry) {
            ssize_t n = write(line.peer.Fd(), wire.data() + uDone, wire.size() - uDone);
            if (n > 0) {
                uDone += static_cast<size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            } else {
                usleep(200);
            }
        }
    }

    Device *SlaveAt(const Line &line, u8 u8Addr)
    {
        for (auto &pDev : m_devices) {
            if (pDev->Desc().port == line.node && pDev->Address() == u8Addr) {
                return pDev.get();
            }
        }
        return nullptr;
    }

    static std::string MspLine(const Line &line, char cDir, const MspFrame &f)
    {
        char sz[16];
        snprintf(sz, sizeof(sz), " %02X %04X", f.addr, f.cmd);
        std::string text = line.uart + " " + cDir + sz;
        if (!f.data.empty()) {
            text += " " + Hex(f.data);
        }
        return text;
    }

    /* The head of the polled slave: sent, or 's' when it has none. */
    void AnswerPoll(Line &line, Device &dev, u8 u8Addr)
    {
        MspFrame head;
        while (dev.MspHead(&head) && line.transmissions[u8Addr] >= kMaxTransmissions) {
            dev.MspDone();   /* sent three times: given up */
            line.transmissions[u8Addr] = 0;
            line.repeat[u8Addr] = false;
        }
        if (!dev.MspHead(&head)) {
            Write(line, {kMspNothing});
            line.eState = Line::kIdle;
            return;
        }
        Transmit(line, head, u8Addr);
    }

    void Transmit(Line &line, const MspFrame &head, u8 u8Addr)
    {
        u8 u8AddrByte = static_cast<u8>((head.addr & 0x1F) | (line.repeat[u8Addr] ? 0x20 : 0));
        Note(MspLine(line, 'D', head));
        Write(line, MspEncode(head, u8AddrByte));
        ++line.transmissions[u8Addr];
        line.repeat[u8Addr] = false;
        line.iTxAddr = u8Addr;
        line.eState = Line::kWaitAck;
    }

    void AddressByte(Line &line, u8 u8Byte)
    {
        u8 u8Addr = u8Byte & 0x1F;
        u8 u8Kind = u8Byte & 0xE0;
        Device *pDev = SlaveAt(line, u8Addr);
        line.eState = Line::kIdle;
        if ((u8Kind == 0xC0 || u8Kind == 0xE0) && (pDev != nullptr || u8Addr == kMspBroadcast)) {
            line.collector.Start(u8Addr);
            line.eState = Line::kRecv;
            if (u8Addr != kMspBroadcast) {
                Write(line, {u8Addr});   /* the echo */
            }
        } else if (u8Kind == 0x20 && pDev != nullptr) {
            AnswerPoll(line, *pDev, u8Addr);
        }
    }

    void DataByte(Line &line, u8 u8Byte)
    {
        if (line.eState == Line::kRecv) {
            MspCollector::Result eRes = line.collector.Add(u8Byte);
            if (eRes == MspCollector::kMore) {
                return;
            }
            line.eState = Line::kIdle;
            MspFrame f;
            if (eRes == MspCollector::kBad || !line.collector.SumGood() || !line.collector.Frame(&f)) {
                Note(line.uart + " U bad " + Hex(line.collector.Raw()));
                if (eRes == MspCollector::kDone) {
                    Write(line, {kMspNak});
                }
                return;
            }
            Note(MspLine(line, 'U', f));
            if (f.addr != kMspBroadcast) {
                Write(line, {kMspAck});
            }
            for (auto &pDev : m_devices) {
                if (pDev->Desc().port == line.node && (f.addr == kMspBroadcast || pDev->Address() == f.addr)) {
                    pDev->OnMsp(f);
                }
            }
            return;
        }
        if (line.eState == Line::kWaitAck) {
            u8 u8Addr = static_cast<u8>(line.iTxAddr);
            Device *pDev = SlaveAt(line, u8Addr);
            line.eState = Line::kIdle;
            if (pDev == nullptr) {
                return;
            }
            if (u8Byte == kMspAck) {
                pDev->MspDone();
                line.transmissions[u8Addr] = 0;
                line.repeat[u8Addr] = false;
            } else if (u8Byte == kMspNak) {
                MspFrame head;
                if (pDev->MspHead(&head) && line.transmissions[u8Addr] < kMaxTransmissions) {
                    line.repeat[u8Addr] = true;
                    Transmit(line, head, u8Addr);
                }
            }
        }
    }

    u64 HostMs() const
    {
        return static_cast<u64>(std::chrono::duration<double, std::milli>(Clock::now() - m_start).count());
    }
    u64 BoardMs() const { return static_cast<u64>(static_cast<double>(HostMs()) * m_dScale); }

    /* What a master of the line wants written and traced. */
    void MasterDone(Line &line, Device::MasterIo &io)
    {
        for (const std::string &text : io.trace) {
            Note(line.uart + " " + text);
        }
        Queue(line, io.out, io.out.size());
    }

    /* The masters of the line, in the order they were added. */
    std::vector<Device *> MastersOf(const Line &line)
    {
        std::vector<Device *> masters;
        for (auto &pDev : m_devices) {
            if (pDev->Desc().port == line.node && pDev->IsMaster()) {
                masters.push_back(pDev.get());
            }
        }
        return masters;
    }

    void TickMasters()
    {
        if (!HasMaster()) {
            return;
        }
        const u64 u64Host = HostMs();
        const u64 u64Board = BoardMs();
        for (Line &l : m_lines) {
            if (l.peer.Fd() < 0) {
                continue;
            }
            for (Device *pMaster : MastersOf(l)) {
                Device::MasterIo io;
                pMaster->Tick(u64Board, u64Host, &io);
                MasterDone(l, io);
            }
        }
    }

    void Received(Line &line, const u8 *pu8Data, size_t len)
    {
        const std::vector<Device *> masters = MastersOf(line);
        if (!masters.empty()) {
            Carried(line, len);
            /* a line with a master of the simulator has no slaves of it */
            for (Device *pMaster : masters) {
                Device::MasterIo io;
                pMaster->Heard(pu8Data, len, HostMs(), &io);
                MasterDone(line, io);
            }
            return;
        }
        std::vector<LineChar> chars;
        line.decoder.Feed(pu8Data, len, &chars);
        Carried(line, chars.size());
        for (const LineChar &c : chars) {
            if (c.ninth) {
                AddressByte(line, c.value);
            } else {
                DataByte(line, c.value);
            }
        }
    }

    /* Opens the peer end, again when the unit made a new pseudo-terminal
     * (board_tty_peer.h says which terminal a line is). */
    void CheckLine(Line &line)
    {
        line.lastCheck = Clock::now();
        if (line.peer.Check()) {
            line.eState = Line::kIdle;
            line.decoder = LineDecoder();
            line.pending.clear();
            line.wireFree = Clock::time_point{};
        }
    }

    bool HasMaster() const
    {
        for (const auto &pDev : m_devices) {
            if (pDev->IsMaster()) {
                return true;
            }
        }
        return false;
    }

    /* How long the serving loop may wait (see kPollMs): until the next chunk
     * of a line is due or the next look at a line's link. */
    timespec WaitLimit() const
    {
        const Clock::time_point now = Clock::now();
        Clock::duration limit = std::chrono::milliseconds((HasMaster() || m_iWake < 0) ? kPollMs : kLineCheckMs);
        for (const Line &l : m_lines) {
            if (l.peer.Fd() < 0) {
                limit = std::min<Clock::duration>(limit, std::chrono::milliseconds(kPollMs));
            } else {
                limit = std::min(limit, std::max(Clock::duration::zero(),
                                                 l.lastCheck + std::chrono::milliseconds(kLineCheckMs) - now));
            }
            if (!l.pending.empty()) {
                limit = std::min(limit, std::max(Clock::duration::zero(), l.pending.front().first - now));
            }
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(limit).count();
        return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    }

    /* The end of a serving turn: its trace lines are in the file, its frames on their way. */
    void EndTurn()
    {
        {
            std::lock_guard<std::mutex> lock(m_traceMtx);
            if (m_bTraceUnflushed) {
                fflush(m_pTrace);
                m_bTraceUnflushed = false;
            }
        }
        m_sender.Kick();
    }

    void Serve()
    {
        t_bServing = true;
        while (!m_bStop) {
            EndTurn();
            std::vector<pollfd> fds;
            timespec stWait{};
            {
                std::lock_guard<std::mutex> lock(m_mtx);
                for (Bus &b : m_buses) {
                    fds.push_back({b.iFd, POLLIN, 0});
                }
                for (Line &l : m_lines) {
                    if (l.peer.Fd() < 0 || Clock::now() - l.lastCheck > std::chrono::milliseconds(kLineCheckMs)) {
                        CheckLine(l);
                    }
                    fds.push_back({l.peer.Fd(), POLLIN, 0});
                }
                /* after the lines, whose checks above may have opened one */
                stWait = WaitLimit();
                fds.push_back({m_iWake, POLLIN, 0});
            }
            if (ppoll(fds.data(), fds.size(), &stWait, nullptr) <= 0) {
                std::lock_guard<std::mutex> lock(m_mtx);
                TickMasters();
                DeliverAll();
                continue;
            }
            if ((fds.back().revents & POLLIN) != 0) {
                u64 u64Wakes = 0;
                (void)!read(m_iWake, &u64Wakes, sizeof(u64Wakes));
            }
            std::lock_guard<std::mutex> lock(m_mtx);
            size_t k = 0;
            for (Bus &b : m_buses) {
                if (k < fds.size() && fds[k].fd == b.iFd && b.iFd >= 0 && (fds[k].revents & POLLIN) != 0) {
                    u8 au8Raw[64];
                    ssize_t got;
                    while ((got = recv(b.iFd, au8Raw, sizeof(au8Raw), MSG_DONTWAIT)) >= 0) {
                        Heard(b, au8Raw, static_cast<size_t>(got));
                    }
                }
                ++k;
            }
            for (Line &l : m_lines) {
                if (k < fds.size() && fds[k].fd == l.peer.Fd() && l.peer.Fd() >= 0 && fds[k].revents != 0) {
                    u8 au8Buf[256];
                    ssize_t got;
                    while ((got = read(l.peer.Fd(), au8Buf, sizeof(au8Buf))) > 0) {
                        Received(l, au8Buf, static_cast<size_t>(got));
                    }
                    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                        /* the unit's end has gone: look for its next one */
                        l.peer.HungUp();
                        l.pending.clear();
                    }
                }
                ++k;
            }
            /* after the reads, so that an answer that came is not taken for a time-out */
            TickMasters();
            DeliverAll();
        }
        EndTurn();
    }

    /* A change made from another thread: the serving loop takes its next turn now. */
    void Wake() const
    {
        if (m_iWake >= 0) {
            const u64 u64One = 1;
            (void)!write(m_iWake, &u64One, sizeof(u64One));
        }
    }

    void DeliverAll()
    {
        for (Line &l : m_lines) {
            Deliver(l);
        }
    }

    const double m_dScale;
    const Clock::time_point m_start;
    const int m_iWake;   /* eventfd: Wake's count, read by the serving loop */
    FILE *m_pTrace = nullptr;
    mutable std::mutex m_mtx;
    std::vector<std::unique_ptr<Device>> m_devices;
    std::vector<Bus> m_buses;
    std::vector<Line> m_lines;
    CanSender m_sender;
    bool m_bStarted = false;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    mutable std::mutex m_traceMtx;
    bool m_bTraceUnflushed = false;   /* lines of the serving turn not yet written out */
    mutable std::condition_variable m_traceCv;
    std::vector<std::string> m_trace;
    bool m_bKeepTrace = true;
};

Simulator::Simulator(const std::string &tracePath) : m_pImpl(new Impl(tracePath)) {}
Simulator::~Simulator() = default;

bool Simulator::Add(const std::string &device, std::string *pError) { return m_pImpl->Add(device, pError); }
bool Simulator::Remove(const std::string &place) { return m_pImpl->Remove(place); }
bool Simulator::Set(const std::string &place, const std::string &key, const std::string &value, std::string *pError)
{
    return m_pImpl->Set(place, key, value, pError);
}
std::string Simulator::Get(const std::string &place, const std::string &key) const
{
    return m_pImpl->Get(place, key);
}
bool Simulator::Start(std::string *pError) { return m_pImpl->Start(pError); }
void Simulator::Stop() { m_pImpl->Stop(); }
void Simulator::Note(const std::string &text) { m_pImpl->Note(text); }
bool Simulator::SendCan(const std::string &bus, const CanFrame &frame) { return m_pImpl->SendCan(bus, frame); }
void Simulator::KeepTrace(bool bKeep) { m_pImpl->KeepTrace(bKeep); }
std::vector<std::string> Simulator::Trace() const { return m_pImpl->Trace(); }
size_t Simulator::TraceSize() const { return m_pImpl->TraceSize(); }
bool Simulator::WaitTrace(const std::string &text, size_t uFrom, int iTimeoutMs, size_t *puAt) const
{
    return m_pImpl->WaitTrace(text, uFrom, iTimeoutMs, puAt);
}
void Simulator::FeedCan(const std::string &bus, const u8 *pu8Raw, size_t len) { m_pImpl->FeedCan(bus, pu8Raw, len); }
void Simulator::FeedLine(const std::string &line, const u8 *pu8Data, size_t len)
{
    m_pImpl->FeedLine(line, pu8Data, len);
}

}  // namespace devsim
