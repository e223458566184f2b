/* The simulator's master of the master/slave line protocol (see devsim_msp_master.h). */
#include "devsim_msp_master.h"

namespace devsim {

namespace {

// The upper three bits are the kind and the lower five the slave's address: for address 5 a poll
// is 0x25, a frame 0xC5 and its repeat 0xE5.
constexpr u8 kMspPoll = 0x20;
constexpr u8 kMspFrame = 0xC0;
constexpr u8 kMspRepeat = 0xE0;
constexpr u16 kMspConnect = 0xC901;
constexpr size_t kMspIdentityData = 44;   /* L 46: the command word and 44 bytes */
// The first sending is included, so a frame is repeated once.
constexpr u32 kMspSends = 2;

void AddressByte(u8 u8Byte, Device::MasterIo *pIo)
{
    // FF 00 and the byte is the form PARMRK gives a character with a parity error; it sets address
    // characters apart from data, which go through MspEscape.
    pIo->out.push_back(0xFF);
    pIo->out.push_back(0x00);
    pIo->out.push_back(u8Byte);
}

}  // namespace

void MspMaster::Tick(u64 u64BoardMs, u64 u64HostMs, MasterIo *pIo)
{
    m_u64BoardMs = u64BoardMs;
    // One exchange at a time: until it ends or its deadline passes, no poll or frame is started.
    // Deadlines run in host time and the poll period in board time.
    if (m_eState != kIdle) {
        if (u64HostMs >= m_u64Deadline) {
            TimedOut(u64HostMs, pIo);
        }
        return;
    }
    if (u64BoardMs < m_u64NextPoll) {
        return;
    }
    // Called before the queue is looked at, so a frame it queues takes the place of this poll.
    Due(u64BoardMs, pIo);
    m_u64NextPoll = u64BoardMs + Key(m_desc, "period");
    if (!m_queue.empty()) {
        SendHead(u64HostMs, pIo);
        return;
    }
    AddressByte(static_cast<u8>(kMspPoll | Addr()), pIo);
    ++m_u32Polls;
    // A partial answer that timed out leaves this set, and its bytes must not be taken as the
    // start of the new answer.
    m_bCollecting = false;
    Await(kWaitAnswer, u64HostMs);
}

void MspMaster::Heard(const u8 *pu8, size_t len, u64 u64HostMs, MasterIo *pIo)
{
    std::vector<LineChar> chars;
    m_decoder.Feed(pu8, len, &chars);
    for (const LineChar &c : chars) {
        // Characters with the ninth bit are passed over; only data characters move the exchange
        // on.
        if (!c.ninth) {
            Data(c.value, u64HostMs, pIo);
        }
    }
}

bool MspMaster::Queue(const MspFrame &f, bool bFirst)
{
    if (m_queue.size() >= kMasterQueue) {
        return false;
    }
    // The head position is for a frame that was dropped and must go before those queued after it.
    if (bFirst) {
        m_queue.push_front(f);
    } else {
        m_queue.push_back(f);
    }
    return true;
}

bool MspMaster::Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
                    std::string *pError)
{
    if (key != "send") {
        return Device::Set(key, value, pOut, pError);
    }
    Bytes bytes;
    MspFrame f;
    // Two bytes are needed for the command word: "C901FFFF" becomes command 0xC901 with data FF
    // FF.
    const bool bGood = BytesOfHex(value, &bytes) && bytes.size() >= 2 && bytes.size() <= kMspMaxLen;
    if (bGood) {
        f.addr = Addr();
        f.cmd = static_cast<u16>((bytes[0] << 8) | bytes[1]);
        f.data.assign(bytes.begin() + 2, bytes.end());
    }
    // A full queue is reported with the same text as a malformed value.
    if (!bGood || !Queue(f)) {
        if (pError != nullptr) {
            *pError = "bad frame " + value;
        }
        return false;
    }
    return true;
}

std::string MspMaster::Get(const std::string &key) const
{
    if (key == "connected") {
        return m_bConnected ? "1" : "0";
    }
    if (key == "polls") {
        return std::to_string(m_u32Polls);
    }
    if (key == "frames") {
        return std::to_string(m_u32Frames);
    }
    if (key == "last") {
        return m_last;
    }
    if (key == "queued") {
        return std::to_string(m_queue.size());
    }
    return Device::Get(key);
}

void MspMaster::Await(State eState, u64 u64HostMs)
{
    m_eState = eState;
    m_u64Deadline = u64HostMs + Key(m_desc, "wait");
}

void MspMaster::SendHead(u64 u64HostMs, MasterIo *pIo)
{
    const MspFrame &f = m_queue.front();
    // Only the address goes out here; Data sends the body once the slave has echoed it. A count
    // above 0 marks a second try, which uses the repeat code.
    AddressByte(static_cast<u8>(((m_u32Sends > 0) ? kMspRepeat : kMspFrame) | Addr()), pIo);
    pIo->trace.push_back(FrameText("D", f.addr, f.cmd, f.data));
    ++m_u32Sends;
    Await(kWaitEcho, u64HostMs);
}

/* A frame that got no echo or no ACK: sent again once, then dropped. */
void MspMaster::Failed(u64 u64HostMs, MasterIo *pIo)
{
    // After the first failure the count is 1 and the frame goes again; after the second it is 2
    // and the frame is given up.
    if (m_u32Sends < kMspSends) {
        SendHead(u64HostMs, pIo);
        return;
    }
    // Copied because it is popped before Dropped sees it. The state is settled first too, so an
    // override can queue the frame again and find room for it.
    const MspFrame f = m_queue.front();
    pIo->trace.push_back(FrameText("D dropped", f.addr, f.cmd, f.data));
    m_queue.pop_front();
    m_u32Sends = 0;
    m_eState = kIdle;
    Dropped(f);
}

void MspMaster::TimedOut(u64 u64HostMs, MasterIo *pIo)
{
    if (m_eState == kWaitEcho || m_eState == kWaitAck) {
        Failed(u64HostMs, pIo);
        return;
    }
    // A poll without any answer passes in silence; an answer that broke off is traced with the
    // bytes that came.
    if (m_bCollecting) {
        pIo->trace.push_back("U bad " + Hex(m_collector.Raw()));
    }
    m_eState = kIdle;
}

void MspMaster::Data(u8 u8Byte, u64 u64HostMs, MasterIo *pIo)
{
    switch (m_eState) {
    case kWaitEcho:
        // Only the five address bits are compared, so the echo's upper bits do not matter.
        if ((u8Byte & 0x1F) == Addr()) {
            const MspFrame &f = m_queue.front();
            const Bytes encoded = MspEncode(f, f.addr);
            // The first encoded byte is the address, which has already gone out, so it is left off
            // here.
            const Bytes wire = MspEscape(Bytes(encoded.begin() + 1, encoded.end()));
            pIo->out.insert(pIo->out.end(), wire.begin(), wire.end());
            Await(kWaitAck, u64HostMs);
        } else {
            Failed(u64HostMs, pIo);
        }
        break;
    case kWaitAck:
        if (u8Byte == kMspAck) {
            // The slave counts as connected once it acknowledges the connect frame, and until it
            // sends its identity again.
            if (m_queue.front().cmd == kMspConnect) {
                m_bConnected = true;
            }
            m_queue.pop_front();
            m_u32Sends = 0;
            m_eState = kIdle;
        } else {
            Failed(u64HostMs, pIo);
        }
        break;
    case kWaitAnswer:
        Answer(u8Byte, pIo);
        break;
    default:
        break;
    }
}

void MspMaster::Answer(u8 u8Byte, MasterIo *pIo)
{
    if (!m_bCollecting) {
        // This code means "nothing to send" only as the first byte; within a frame the same value
        // is data.
        if (u8Byte == kMspNothing) {
            m_eState = kIdle;
            return;
        }
        m_collector.Start(u8Byte);
        m_bCollecting = true;
        return;
    }
    MspCollector::Result eRes = m_collector.Add(u8Byte);
    if (eRes == MspCollector::kMore) {
        return;
    }
    m_bCollecting = false;
    m_eState = kIdle;
    MspFrame f;
    if (eRes == MspCollector::kBad || !m_collector.SumGood() || !m_collector.Frame(&f)) {
        pIo->trace.push_back("U bad " + Hex(m_collector.Raw()));
        // A frame that came to its full length but does not check out is refused with a NAK; one
        // the collector rejects on the way gets no reply.
        if (eRes == MspCollector::kDone) {
            pIo->out.push_back(kMspNak);
        }
        return;
    }
    pIo->out.push_back(kMspAck);
    pIo->trace.push_back(FrameText("U", f.addr, f.cmd, f.data));
    ++m_u32Frames;
    Bytes body = {static_cast<u8>(f.cmd >> 8), static_cast<u8>(f.cmd)};
    body.insert(body.end(), f.data.begin(), f.data.end());
    m_last = Hex(body);
    // The same command word serves both directions, so the length tells an identity from other
    // frames. Identities are handled here and do not reach Answered.
    if (f.cmd == kMspConnect && f.data.size() == kMspIdentityData) {
        /* the identity: the slave is not connected (again) */
        m_bConnected = false;
        bool bQueued = false;
        for (const MspFrame &q : m_queue) {
            bQueued = bQueued || q.cmd == kMspConnect;
        }
        // A connect that already waits, perhaps from the "send" key, is enough. Putting the new
        // one first is harmless to the others: no frame is half sent while an answer is being
        // read.
        if (Key(m_desc, "connect") != 0 && !bQueued) {
            MspFrame connect;
            connect.addr = Addr();
            connect.cmd = kMspConnect;
            connect.data = {0xFF, 0xFF};
            m_queue.push_front(connect);
        }
        return;
    }
    Answered(f, m_u64BoardMs, pIo);
}

}  // namespace devsim
