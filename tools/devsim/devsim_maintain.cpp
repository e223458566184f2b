/* The download and label devices of the simulator (see devsim_maintain.h). */
#include "devsim_maintain.h"

#include <cstdio>
#include <map>

#include "devsim_msp_slave.h"

namespace devsim {

namespace {

// Appends the low iBytes bytes of the value, most significant first: 0x0102 in 4 bytes goes out as
// 00 00 01 02. Higher bytes that do not fit are dropped.
void PutBe(Bytes *p, u32 u32Value, int iBytes)
{
    for (int i = iBytes - 1; i >= 0; --i) {
        p->push_back(static_cast<u8>(u32Value >> (8 * i)));
    }
}

// A field that does not lie wholly inside the data reads as 0, so callers may decode short
// requests without a length check of their own.
u32 Be32(const Bytes &b, size_t at)
{
    return (b.size() < at + 4) ? 0
                               : (static_cast<u32>(b[at]) << 24) | (static_cast<u32>(b[at + 1]) << 16) |
                                     (static_cast<u32>(b[at + 2]) << 8) | b[at + 3];
}

u16 Be16(const Bytes &b, size_t at)
{
    return (b.size() < at + 2) ? 0 : static_cast<u16>((b[at] << 8) | b[at + 1]);
}

/* A count key: "first N" behaviours take one of it each time. */
class Budget {
public:
    // Counts a use only while the key's number is not reached: with badconfirm=2 the first two
    // calls return true and later ones false. A call that returns true spends one, so it belongs
    // only where the behaviour really applies. Each key has its own count, and a new download does
    // not reset it.
    bool Take(const DeviceDesc &desc, const char *pszKey)
    {
        u32 &used = m_used[pszKey];
        if (used < Key(desc, pszKey)) {
            ++used;
            return true;
        }
        return false;
    }

private:
    std::map<std::string, u32> m_used;
};

// Keeps two states of a download: the run up to the last CONFIRM that matched, and the run
// received so far. A window that failed its CONFIRM can then be sent again without restarting the
// file.
class CanUpdate : public Device {
public:
    using Device::Device;

    void OnCan(const CanFrame &f, std::vector<CanFrame> *pOut) override
    {
        const u8 u8Proto = static_cast<u8>(Key(m_desc, "proto"));
        RawFields r = RawParse(f);
        // Requests carry a nonzero flag and the answers built here carry 0, so an answer seen on
        // the bus is not taken for a request. A silent device returns before counting, so its
        // counters stay at 0.
        if (r.proto != u8Proto || r.flag == 0 || r.addr != Addr() || Key(m_desc, "silent") != 0) {
            return;
        }
        switch (r.key) {
        case kCanGetLabel:
            ++m_u32Labels;
            (void)CanLabelAnswer(r, u8Proto, Addr(), LabelText(m_desc), static_cast<u8>(Key(m_desc, "labelcode")),
                                 static_cast<u16>(Key(m_desc, "labelfirst")), pOut);
            break;
        case kCanBegin:
            ++m_u32Begins;
            m_committed = Run{};
            m_pending = Run{};
            m_bRollBack = false;
            // The frame count and file CRC of the request are echoed, and the window from the keys
            // follows in the last two bytes.
            Answer(kCanBegin, Be32(r.data, 0), Be16(r.data, 4), static_cast<u16>(Key(m_desc, "window")), pOut);
            break;
        case kCanTransmit:
            ++m_u32Transmits;
            // The step back waits for the first TRANSMIT after the failed CONFIRM. Until then the
            // pending run stays whole, so a repeated CONFIRM or an END is still judged on
            // everything received.
            if (m_bRollBack) {
                m_pending = m_committed;   /* the window again, from the last one that matched */
                m_bRollBack = false;
            }
            // The CRC and the file take 8 bytes from each frame, so a shorter one is filled with
            // zeros first. Those zeros also show up in "file".
            r.data.resize(8, 0);
            m_pending.bytes.insert(m_pending.bytes.end(), r.data.begin(), r.data.end());
            m_pending.u32Frames += 1;
            m_pending.u16Crc = CanUpdateCrc(m_pending.u16Crc, r.data.data(), 8);
            break;
        case kCanConfirm: {
            ++m_u32Confirms;
            u16 u16Crc = m_pending.u16Crc;
            // Only the local copy is inverted; the pending CRC stays right. The inverted value is
            // also the one compared below, so a correct CONFIRM counts as a mismatch and the next
            // window replaces this one.
            if (m_budget.Take(m_desc, "badconfirm")) {
                u16Crc = static_cast<u16>(u16Crc ^ 0xFFFF);
            }
            // Both the frame count since BEGIN and the running CRC must agree. Say 32 frames are
            // committed and 64 pending: a match commits 64, while a mismatch makes the next
            // TRANSMIT start from 32 and become frame 33.
            const bool bMatch = m_pending.u32Frames == Be32(r.data, 0) && u16Crc == Be16(r.data, 4);
            if (bMatch) {
                m_committed = m_pending;
            }
            // Set from the latest CONFIRM alone, so a repeated CONFIRM that matches cancels the
            // step back asked for by the one before it.
            m_bRollBack = !bMatch;
            Answer(static_cast<u8>(Key(m_desc, "confirmcmd")), m_pending.u32Frames, u16Crc, 0, pOut);
            break;
        }
        case kCanEnd: {
            ++m_u32Ends;
            const bool bMatch = m_pending.u32Frames == Be32(r.data, 0) && m_pending.u16Crc == Be16(r.data, 4);
            m_result = bMatch ? "ok" : "bad";
            m_file = Hex(m_pending.bytes);
            // The lowered count goes only into the answer; the result and the file above were
            // already settled from the true count.
            const u32 u32Count = m_budget.Take(m_desc, "endlow") ? m_pending.u32Frames - 1u : m_pending.u32Frames;
            Answer(kCanEnd, u32Count, m_pending.u16Crc, 0, pOut);
            break;
        }
        default:
            break;
        }
    }

    std::string Get(const std::string &key) const override
    {
        const std::map<std::string, u32> counts = {{"begins", m_u32Begins}, {"transmits", m_u32Transmits},
                                                   {"confirms", m_u32Confirms}, {"ends", m_u32Ends},
                                                   {"labels", m_u32Labels}};
        auto it = counts.find(key);
        if (it != counts.end()) {
            return std::to_string(it->second);
        }
        if (key == "result") {
            return m_result;
        }
        if (key == "file") {
            return m_file;
        }
        return Device::Get(key);
    }

private:
    // The frame count, CRC and bytes belong together and are copied as one, so a step back cannot
    // leave one of them ahead of the others.
    struct Run {
        u32 u32Frames = 0;
        u16 u16Crc = 0;
        Bytes bytes;
    };

    u8 Addr() const { return static_cast<u8>(m_desc.address); }

    // The data is 8 bytes: the 32-bit value, the 16-bit value, then a last 16-bit field that holds
    // the window after BEGIN and 0 after CONFIRM and END.
    void Answer(u8 u8Cmd, u32 u32Value, u16 u16Value, u16 u16Last, std::vector<CanFrame> *pOut) const
    {
        RawFields a;
        a.proto = static_cast<u8>(Key(m_desc, "proto"));
        a.addr = Addr();
        a.key = u8Cmd;
        a.flag = 0;
        a.tail = 0x7E;
        PutBe(&a.data, u32Value, 4);
        PutBe(&a.data, u16Value, 2);
        PutBe(&a.data, u16Last, 2);
        pOut->push_back(RawFrame(a));
    }

    Run m_committed;
    Run m_pending;
    bool m_bRollBack = false;
    Budget m_budget;
    u32 m_u32Begins = 0;
    u32 m_u32Transmits = 0;
    u32 m_u32Confirms = 0;
    u32 m_u32Ends = 0;
    u32 m_u32Labels = 0;
    // Empty until the first END. A later BEGIN leaves the result and the file of the previous END
    // in place.
    std::string m_result;
    std::string m_file;
};

// Takes blocks by number into a map, so a block sent twice replaces its first copy and the order
// of arrival does not matter.
class MspUpdate : public MspQueue {
public:
    using MspQueue::MspQueue;

    void OnMsp(const MspFrame &f) override
    {
        // A request that comes while Full() holds is dropped before anything is counted or stored,
        // so the sender has to repeat it.
        if (f.addr != Addr() || Full() || Key(m_desc, "silent") != 0) {
            return;
        }
        Bytes d = MspAnswerHead();
        const u8 u8Step = static_cast<u8>(f.cmd);
        const u8 u8High = static_cast<u8>(f.cmd >> 8);
        if (f.cmd == kMspMaintainLabel) {
            ++m_u32Labels;
            // Only packet requests (step 2) have their sum checked, and a wrong one is still
            // answered. The flag never goes back to true, so "sums" covers the whole life of the
            // device.
            if (f.data.size() >= 3 && f.data[2] == 2 && !PacketSumGood(f.data)) {
                m_bSumsGood = false;
            }
            const u32 u32Dup = Key(m_desc, "dup");
            // A dup key of 0 is passed on as 0xFFFF, the value that means no packet is repeated.
            // When the helper returns false nothing is queued and the request stays unanswered.
            if (PutMaintainLabel(f.data, LabelText(m_desc), static_cast<u8>(Key(m_desc, "packet")),
                                 Key(m_desc, "count0") != 0, (u32Dup == 0) ? 0xFFFF : static_cast<u16>(u32Dup), &d)) {
                Answer(f.cmd, d);
            }
            return;
        }
        // Both command families, 0xE1xx and 0xC9xx, run the same steps on the same block map; the
        // low byte alone picks the step.
        if ((u8High != 0xE1 && u8High != 0xC9) || u8Step < 0xF0 || u8Step > 0xF3) {
            return;
        }
        switch (u8Step) {
        case 0xF0:
            ++m_u32Starts;
            m_blocks.clear();
            // The blocks are already cleared when a start is refused, so a refused start also
            // discards an earlier download. Byte 2 of the answer head is the result, and 1 marks
            // the refusal.
            if (m_budget.Take(m_desc, "startfail")) {
                d[2] = 1;
            }
            break;
        case 0xF1: {
            ++m_u32Blocks;
            const u16 u16Block = Be16(f.data, 2);
            // The refusal is given once in the life of the device, not once per download, and the
            // refused block is not stored. With nak0=5 the first block 5 is answered with result 1
            // and number 0, and the next one is taken. Block 0 cannot be refused this way.
            if (!m_bNakDone && u16Block != 0 && u16Block == Key(m_desc, "nak0")) {
                m_bNakDone = true;
                d[2] = 1;
                PutBe(&d, 0, 2);
                break;
            }
            // The block's content starts after 6 bytes of header. A block with nothing behind the
            // header is still acknowledged but leaves no entry in the file.
            if (f.data.size() > 6) {
                m_blocks[u16Block] = Bytes(f.data.begin() + 6, f.data.end());
            }
            PutBe(&d, u16Block, 2);
            break;
        }
        case 0xF2:
            ++m_u32Ends;
            break;
        default:
            ++m_u32Activations;
            break;
        }
        Answer(f.cmd, d);
    }

    std::string Get(const std::string &key) const override
    {
        const std::map<std::string, u32> counts = {{"starts", m_u32Starts}, {"blocks", m_u32Blocks},
                                                   {"ends", m_u32Ends},     {"activations", m_u32Activations},
                                                   {"labels", m_u32Labels}};
        auto it = counts.find(key);
        if (it != counts.end()) {
            return std::to_string(it->second);
        }
        if (key == "sums") {
            return m_bSumsGood ? "ok" : "bad";
        }
        if (key == "file") {
            Bytes all;
            // The map is walked in order of block number, so the file comes out in sequence. A
            // missing block leaves no gap in the hex.
            for (const auto &block : m_blocks) {
                all.insert(all.end(), block.second.begin(), block.second.end());
            }
            return Hex(all);
        }
        return Device::Get(key);
    }

private:
    u8 Addr() const { return static_cast<u8>(m_desc.address); }

    void Answer(u16 u16Cmd, const Bytes &d)
    {
        const u32 u32High = Key(m_desc, "answerhigh");
        // Only the high byte is replaced: with answerhigh 0xC9 the answer to 0xE1F1 goes out as
        // 0xC9F1. Without the key the command of the request is repeated.
        Queue((u32High != 0) ? static_cast<u16>((u32High << 8) | (u16Cmd & 0xFF)) : u16Cmd, d);
    }

    /* The request from its length field: {0, 11, E1, FB, data 0..8}; byte 11 the sum of bytes 0..10. */
    static bool PacketSumGood(const Bytes &data)
    {
        if (data.size() != 9) {
            return false;
        }
        // The sum begins with the four bytes that stand before the data in the frame and are not
        // part of it here, then adds the first seven data bytes, modulo 256.
        u8 u8Sum = static_cast<u8>(0x00 + 0x0B + 0xE1 + 0xFB);
        for (size_t i = 0; i < 7; ++i) {
            u8Sum = static_cast<u8>(u8Sum + data[i]);
        }
        return data[7] == u8Sum && data[8] == 0;
    }

    std::map<u16, Bytes> m_blocks;
    Budget m_budget;
    bool m_bSumsGood = true;
    bool m_bNakDone = false;
    u32 m_u32Starts = 0;
    u32 m_u32Blocks = 0;
    u32 m_u32Ends = 0;
    u32 m_u32Activations = 0;
    u32 m_u32Labels = 0;
};

}  // namespace

// Data bytes enter at the low end, and the polynomial acts only on what leaves at the top. From 0,
// the bytes 12 34 give 0x1234, as nothing has left yet; from 0x0100, a zero byte gives 0x1021. The
// result can be passed back in to continue over the next frame.
u16 CanUpdateCrc(u16 u16Crc, const u8 *pu8Data, size_t len)
{
    u16 c = u16Crc;
    for (size_t i = 0; i < len; ++i) {
        /* the high byte shifts out through the polynomial while the data byte shifts in */
        u32 u32Reg = static_cast<u32>(c >> 8) << 8;
        for (int b = 0; b < 8; ++b) {
            u32Reg = ((u32Reg & 0x8000u) != 0) ? ((u32Reg << 1) ^ 0x1021u) : (u32Reg << 1);
        }
        c = static_cast<u16>(static_cast<u16>(u32Reg) ^ static_cast<u16>((c << 8) | pu8Data[i]));
    }
    return c;
}

std::string LabelText(const DeviceDesc &desc)
{
    auto it = desc.keys.find("label");
    std::string text;
    if (it != desc.keys.end()) {
        const std::string &raw = it->second;
        for (size_t i = 0; i < raw.size(); ++i) {
            // Any character after a backslash other than r and n stands for itself, which is how a
            // backslash is written. A single backslash at the very end is kept.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                const char c = raw[++i];
                text.push_back((c == 'r') ? '\r' : (c == 'n') ? '\n' : c);
            } else {
                text.push_back(raw[i]);
            }
        }
    }
    const u32 u32Len = Key(desc, "labellen");
    // The length only pads and never cuts: "abc" with labellen 5 becomes "abcxx", and with
    // labellen 2 it stays "abc". With labellen alone the whole text is 'x', so the device does
    // have a label.
    if (u32Len > text.size()) {
        text.resize(u32Len, 'x');
    }
    return text;
}

bool CanLabelAnswer(const RawFields &request, u8 u8Proto, u8 u8Addr, const std::string &text, u8 u8Code,
                    u16 u16First, std::vector<CanFrame> *pOut)
{
    if (request.proto != u8Proto || request.addr != u8Addr || request.key != kCanGetLabel || request.flag == 0 ||
        text.empty()) {
        return false;
    }
    // Rounded up to 6 characters a frame: 13 characters make 3 frames, the last with one character
    // and five zeros.
    const size_t uFrames = (text.size() + 5) / 6;
    for (size_t i = 0; i < uFrames; ++i) {
        // The number has 12 bits and wraps from 0x0FFF to 0. Its top four bits share the first
        // data byte with the result code, of which only the low nibble survives.
        const u16 u16Number = static_cast<u16>((u16First + i) & 0x0FFF);
        RawFields a;
        a.proto = u8Proto;
        a.addr = u8Addr;
        a.key = kCanGetLabel;
        a.flag = 0;
        // The low bit tells that more frames follow: 0x7F on every frame but the last, which has
        // 0x7E. The reader ends on this bit and not on a length.
        a.tail = static_cast<u8>(0x7E + ((i + 1 < uFrames) ? 1 : 0));
        a.data = {static_cast<u8>((u8Code << 4) | (u16Number >> 8)), static_cast<u8>(u16Number)};
        for (size_t k = 0; k < 6; ++k) {
            const size_t at = i * 6 + k;
            a.data.push_back((at < text.size()) ? static_cast<u8>(text[at]) : 0);
        }
        pOut->push_back(RawFrame(a));
    }
    return true;
}

bool PutMaintainLabel(const Bytes &request, const std::string &text, u8 u8PacketSize, bool bNoPackets, u16 u16Dup,
                      Bytes *pAnswer)
{
    // Refused before anything is appended, so the caller's answer head stays as it was. The test
    // for a packet size of 0 also guards the division below.
    if (request.size() < 3 || text.empty() || u8PacketSize == 0) {
        return false;
    }
    // Rounded up: 300 characters in packets of 128 make 3 packets, numbered 0 to 2, the last with
    // 44 characters.
    const size_t uCount = (text.size() + u8PacketSize - 1) / u8PacketSize;
    if (request[2] == 1) {
        pAnswer->push_back(1);
        PutBe(pAnswer, bNoPackets ? 0 : static_cast<u32>(uCount), 2);
        pAnswer->insert(pAnswer->end(), {u8PacketSize, 0x30, 0x00});
        return true;
    }
    if (request[2] != 2 || request.size() < 5) {
        return false;
    }
    u16 u16Packet = Be16(request, 3);
    // The answer carries the lower number as well as that packet's content, so the reader can tell
    // the copy by its number. With dup=2 a request for packet 2 brings packet 1.
    if (u16Packet == u16Dup && u16Packet > 0) {
        --u16Packet;   /* a late copy of the packet before */
    }
    const size_t at = static_cast<size_t>(u16Packet) * u8PacketSize;
    // A packet number past the end of the text gets no answer, not an empty packet.
    if (at >= text.size()) {
        return false;
    }
    const size_t n = (text.size() - at < u8PacketSize) ? text.size() - at : u8PacketSize;
    pAnswer->push_back(2);
    PutBe(pAnswer, u16Packet, 2);
    pAnswer->insert(pAnswer->end(), {0x30, 0x00, static_cast<u8>(n)});
    pAnswer->insert(pAnswer->end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                    text.begin() + static_cast<std::ptrdiff_t>(at + n));
    return true;
}

MbMaintain::MbMaintain(u8 u8Address, const std::string &keys)
{
    m_desc.kind = "mb-update";
    m_desc.address = u8Address;
    // Set before the key list is read, so that an entry in the list replaces its default.
    m_desc.keys = {{"packet", "128"}, {"need", "1"}, {"block", "224"}};
    size_t at = 0;
    while (at <= keys.size() && !keys.empty()) {
        const size_t comma = keys.find(',', at);
        const std::string item = keys.substr(at, (comma == std::string::npos) ? std::string::npos : comma - at);
        const size_t eq = item.find('=');
        if (!item.empty()) {
            // The item is split at its first '=', so a value may hold further ones, but never a
            // comma. A name alone gets the value 1: "busy,short=2" sets busy to 1 and short to 2.
            // Empty items are skipped.
            m_desc.keys[item.substr(0, eq)] = (eq == std::string::npos) ? "1" : item.substr(eq + 1);
        }
        if (comma == std::string::npos) {
            break;
        }
        at = comma + 1;
    }
}

bool MbMaintain::Silent(u8 u8Sub) const
{
    auto it = m_desc.keys.find("silent");
    if (it == m_desc.keys.end()) {
        return false;
    }
    if (it->second == "all") {
        return true;
    }
    // The plus signs around both the list and the number make whole numbers match: in "+1+2+13+"
    // the search for "+3+" fails although 13 ends in 3.
    const std::string list = "+" + it->second + "+";
    return list.find("+" + std::to_string(u8Sub) + "+") != std::string::npos;
}

namespace {

// The reflected form: it starts at 0xFFFF, shifts right and uses 0xA001, which is 0x8005 with its
// bits reversed. An empty file gives 0xFFFF.
u16 ModbusCrc(const Bytes &b)
{
    u16 c = 0xFFFF;
    for (u8 u8 : b) {
        c = static_cast<u16>(c ^ u8);
        for (int i = 0; i < 8; ++i) {
            c = ((c & 1u) != 0) ? static_cast<u16>((c >> 1) ^ 0xA001u) : static_cast<u16>(c >> 1);
        }
    }
    return c;
}

}  // namespace

bool MbMaintain::Answer(const Bytes &request, Bytes *pAnswer)
{
    // The length is tested before byte 3 is read as the data length N, and the frame must then
    // hold all N bytes. Bytes beyond them are ignored.
    if (request.size() < 4 || request[0] != m_desc.address || request[1] != 0x41 ||
        request.size() < 4u + request[3]) {
        return false;
    }
    const u8 u8Sub = request[2];
    const Bytes d(request.begin() + 4, request.begin() + 4 + request[3]);
    // Counted before the silent test, so "n<sub-function>" also shows requests that were left
    // unanswered, such as repeats after a timeout.
    ++m_counts[u8Sub];
    if (Silent(u8Sub)) {
        return false;
    }
    Bytes a;
    /* a label of the file type asked for ("labelB8", "labellenB8") before the device's "label" */
    DeviceDesc labels = m_desc;
    char szType[8];
    // The first data byte is the file type: B8 makes "labelB8" win over "label". A request without
    // data looks up type 00.
    snprintf(szType, sizeof(szType), "%02X", d.empty() ? 0u : d[0]);
    for (const char *pszKey : {"label", "labellen"}) {
        auto it = m_desc.keys.find(std::string(pszKey) + szType);
        if (it != m_desc.keys.end()) {
            labels.keys[pszKey] = it->second;
        }
    }
    const std::string text = LabelText(labels);
    const u8 u8Packet = static_cast<u8>(Key(m_desc, "packet"));
    switch (u8Sub) {
    case 7: {   /* the package or file request */
        a.push_back(static_cast<u8>(Key(m_desc, "need")));
        auto it = m_desc.keys.find("activetype");
        if (it != m_desc.keys.end()) {
            a.insert(a.end(), {0, 0, static_cast<u8>(Key(m_desc, "activetype"))});
        }
        break;
    }
    case 1:     /* start: the block length it takes */
        a = {d.empty() ? u8(0) : d[0], 0, 0, 0, 0, static_cast<u8>(Key(m_desc, "block"))};
        break;
    case 2: {   /* a block */
        if (d.size() < 4) {
            return false;
        }
        const u32 u32Index = Be16(d, 1);
        // The block is stored whole before the answer is shortened, so a block sent again for a
        // short answer overwrites the same index and the file stays right.
        m_blocks[u32Index] = Bytes(d.begin() + 4, d.end());
        u8 u8Taken = d[3];
        if (m_u32Short < Key(m_desc, "short")) {
            ++m_u32Short;
            u8Taken = static_cast<u8>(u8Taken - 1);
        }
        a = {d[0], d[1], d[2], u8Taken};
        break;
    }
    case 3:     /* verify */
        a = {d.empty() ? u8(0) : d[0]};
        break;
    case 4:     /* activate: running (1) while it has busy polls to give */
        m_u8Activated = d.empty() ? 0 : d[0];
        // Each activation starts the count of busy polls anew, so a second activation goes through
        // the same sequence.
        m_u32Polls = 0;
        a = {m_u8Activated, static_cast<u8>((Key(m_desc, "busy") > 0) ? 1 : 0)};
        break;
    case 13: {  /* activation poll: busy, percentage */
        ++m_u32Polls;
        // With busy=2 and no percent key, polls 1 and 2 answer busy with 10 and 20, and poll 3
        // answers done with 100. With a long busy time the figure falls back to 0 at the tenth
        // poll.
        const bool bBusy = m_u32Polls <= Key(m_desc, "busy");
        auto it = m_desc.keys.find("percent");
        const u32 u32Percent = (it != m_desc.keys.end()) ? Key(m_desc, "percent") : (m_u32Polls * 10u) % 100u;
        a = {m_u8Activated, static_cast<u8>(bBusy ? 1 : 0), static_cast<u8>(bBusy ? u32Percent : 100)};
        break;
    }
    case 8:     /* versions: two 20-byte texts */
        a.assign(40, 0);
        a[0] = 'V';
        a[20] = 'V';
        break;
    case 5: {   /* the size of the file asked for */
        if (text.empty()) {
            return false;
        }
        a = {d.empty() ? u8(0) : d[0]};
        PutBe(&a, static_cast<u32>(text.size()), 4);
        a.push_back(u8Packet);
        break;
    }
    case 6: {   /* a packet */
        // Worked out before the length test, which is possible because Be16 gives 0 for short
        // data. Packet 2 at size 128 starts at 256, so a text of 300 yields its last 44
        // characters.
        const u32 u32At = static_cast<u32>(Be16(d, 1)) * u8Packet;
        if (d.size() < 3 || u32At >= text.size()) {
            return false;
        }
        const size_t n = (text.size() - u32At < u8Packet) ? text.size() - u32At : u8Packet;
        a = {d[0], d[1], d[2]};
        a.insert(a.end(), text.begin() + u32At, text.begin() + static_cast<std::ptrdiff_t>(u32At + n));
        break;
    }
    case 12: {  /* the CRC-16/MODBUS of the whole file */
        u16 u16Crc = ModbusCrc(Bytes(text.begin(), text.end()));
        // The first N requests get an altered CRC while the text itself stays the same, so asking
        // again after N tries brings the right value.
        if (m_u32CrcBad < Key(m_desc, "crcbad")) {
            ++m_u32CrcBad;
            u16Crc = static_cast<u16>(u16Crc ^ 0x5555);
        }
        a = {d.empty() ? u8(0) : d[0]};
        PutBe(&a, u16Crc, 2);
        break;
    }
    default:
        return false;
    }
    *pAnswer = {request[0], 0x41, u8Sub, static_cast<u8>(a.size())};
    pAnswer->insert(pAnswer->end(), a.begin(), a.end());
    return true;
}

std::string MbMaintain::Get(const std::string &key) const
{
    if (key == "file") {
        Bytes all;
        for (const auto &block : m_blocks) {
            all.insert(all.end(), block.second.begin(), block.second.end());
        }
        return Hex(all);
    }
    if (key == "activated") {
        return std::to_string(m_u8Activated);
    }
    u32 u32Sub = 0;
    // "n7" gives the requests of sub-function 7, and 0 when there were none. A key whose rest is
    // not a number falls through to the lookup at the end.
    if (key.size() > 1 && key[0] == 'n' && ParseU32(key.substr(1), &u32Sub)) {
        auto it = m_counts.find(static_cast<u8>(u32Sub));
        return std::to_string((it == m_counts.end()) ? 0u : it->second);
    }
    // This class is not a Device itself, so a temporary one made from the same description looks
    // up the remaining keys.
    return Device(m_desc).Get(key);
}

std::unique_ptr<Device> MakeCanUpdate(const DeviceDesc &desc) { return std::unique_ptr<Device>(new CanUpdate(desc)); }
std::unique_ptr<Device> MakeMspUpdate(const DeviceDesc &desc) { return std::unique_ptr<Device>(new MspUpdate(desc)); }

}  // namespace devsim
