/* The answer queue, bookkeeping and value writers of the serial slave kinds. */
#include "devsim_msp_slave.h"

#include <cmath>
#include <cstring>

namespace devsim {

/* Room for the longest answer first: GCC 12 at -O3 takes the growth of a
 * 3-byte vector for a copy out of its bounds. */
Bytes MspAnswerHead()
{
    Bytes d;
    d.reserve(64);
    d.assign({0xFF, 0xFF, 0x00});
    return d;
}

// Only the low 16 bits go out: 0x12345 is written as 23 45. PutBe32 relies on this after shifting
// its high half down.
void PutBe16(Bytes *p, u32 u32Value)
{
    p->insert(p->end(), {static_cast<u8>(u32Value >> 8), static_cast<u8>(u32Value)});
}

void PutBe32(Bytes *p, u32 u32Value)
{
    PutBe16(p, u32Value >> 16);
    PutBe16(p, u32Value & 0xFFFFu);
}

void PutBeFloat(Bytes *p, double dValue)
{
    const float f = static_cast<float>(dValue);
    // Copying the bits keeps the IEEE pattern, where a cast to u32 would convert the value: 1.0
    // becomes 3F 80 00 00.
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, 4);
    PutBe32(p, u32Bits);
}

// Halves round up. The step through long long lets a negative value wrap instead of converting out
// of range: -1.0 gives 0xFFFFFF9C, which PutBe16 sends as FF 9C.
u32 Hundredths(double dValue) { return static_cast<u32>(static_cast<long long>(std::floor(dValue * 100.0 + 0.5))); }

bool PutLabel(const Bytes &request, const Bytes &info, const std::string &text, Bytes *pAnswer)
{
    if (request.size() < 5) {
        return false;
    }
    if (request[2] == 1) {
        pAnswer->push_back(1);
        pAnswer->insert(pAnswer->end(), info.begin(), info.end());
    } else {
        pAnswer->insert(pAnswer->end(), {2, request[3], request[4], 0, 0, static_cast<u8>(text.size())});
        pAnswer->insert(pAnswer->end(), text.begin(), text.end());
    }
    return true;
}

// Copies the head without removing it, so the same answer can be sent again until MspDone drops
// it.
bool MspQueue::MspHead(MspFrame *pOut) const
{
    if (m_answers.empty()) {
        return false;
    }
    *pOut = m_answers.front();
    return true;
}

void MspQueue::MspDone()
{
    if (!m_answers.empty()) {
        m_answers.pop_front();
    }
}

void MspQueue::Queue(u16 u16Cmd, const Bytes &data)
{
    MspFrame answer;
    answer.addr = Addr();
    answer.cmd = u16Cmd;
    answer.data = data;
    m_answers.push_back(answer);
}

bool MspSlave::Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
                   std::string *pError)
{
    if (!Device::Set(key, value, pOut, pError)) {
        return false;
    }
    if (key == "silent") {
        m_u32SilentCount = 0;
    }
    return true;
}

std::string MspSlave::Get(const std::string &key) const
{
    if (key == "frames") {
        return std::to_string(m_u32Frames);
    }
    u32 u32Cmd = 0;
    // "0xC210" gives the last data as hex, empty if that command was never heard; "n0xC210" gives
    // its count, then 0. Other keys, also those in "n" without a number behind it, go on to
    // Device.
    if (key.compare(0, 2, "0x") == 0 && ParseU32(key, &u32Cmd)) {
        auto it = m_last.find(static_cast<u16>(u32Cmd));
        return (it == m_last.end()) ? "" : Hex(it->second);
    }
    if (key.compare(0, 1, "n") == 0 && ParseU32(key.substr(1), &u32Cmd)) {
        auto it = m_counts.find(static_cast<u16>(u32Cmd));
        return std::to_string((it == m_counts.end()) ? 0u : it->second);
    }
    return Device::Get(key);
}

void MspSlave::OnMsp(const MspFrame &f)
{
    // Tested before the bookkeeping: a frame that meets a full queue is neither counted nor
    // remembered, while one that Quiet holds back below is both.
    if (f.addr != Addr() || Full()) {
        return;
    }
    ++m_u32Frames;
    ++m_counts[f.cmd];
    m_last[f.cmd] = f.data;
    if (Quiet(f)) {
        return;
    }
    Bytes d = MspAnswerHead();
    if (Answer(f, &d)) {
        Queue(f.cmd, d);
    }
}

// Counts before Answer runs, so a frame the kind leaves unanswered also counts. With silent=2 two
// frames pass and the third is held back; the count then stays at 2.
bool MspSlave::Quiet(const MspFrame &)
{
    if (Silenced()) {
        return true;
    }
    CountForSilent();
    return false;
}

// A missing, empty or unreadable "silent" means no limit, whereas "silent" 0 makes Silenced true
// from the first frame.
bool MspSlave::SilentAfter(u32 *pu32After) const
{
    auto it = m_desc.keys.find("silent");
    return it != m_desc.keys.end() && !it->second.empty() && ParseU32(it->second, pu32After);
}

bool MspSlave::Silenced() const
{
    u32 u32After = 0;
    return SilentAfter(&u32After) && m_u32SilentCount >= u32After;
}

}  // namespace devsim
