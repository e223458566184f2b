/*
 * The device simulator's codecs (see devsim_wire.h).
 */
#include "devsim_wire.h"

#include <cstring>

namespace devsim {

bool CanFromWire(const u8 *pu8Raw, size_t len, CanFrame *pFrame)
{
    if (pu8Raw == nullptr || pFrame == nullptr || len != kCanWireSize) {
        return false;
    }
    u32 u32Id = static_cast<u32>(pu8Raw[0]) | (static_cast<u32>(pu8Raw[1]) << 8) |
                (static_cast<u32>(pu8Raw[2]) << 16) | (static_cast<u32>(pu8Raw[3]) << 24);
    // The length is bounded here because CanFrame holds eight data bytes and the parsers use len
    // as the end of their copy.
    if ((u32Id & kCanEff) == 0 || pu8Raw[4] > 8) {
        return false;
    }
    pFrame->id = u32Id & 0x1FFFFFFFu;
    pFrame->len = pu8Raw[4];
    // All eight bytes are copied whatever the length, so those past len hold what the bus carried.
    memcpy(pFrame->data, pu8Raw + 8, 8);
    return true;
}

void CanToWire(const CanFrame &f, u8 au8Raw[kCanWireSize])
{
    memset(au8Raw, 0, kCanWireSize);
    // Bits above the 29-bit identifier are dropped and the extended flag is set, so CanFromWire
    // accepts the result.
    u32 u32Id = (f.id & 0x1FFFFFFFu) | kCanEff;
    for (int i = 0; i < 4; ++i) {
        au8Raw[i] = static_cast<u8>(u32Id >> (8 * i));
    }
    au8Raw[4] = (f.len <= 8) ? f.len : 8;
    memcpy(au8Raw + 8, f.data, 8);
}

CanFrame EnergyFrame(const EnergyFields &e)
{
    CanFrame f;
    // Each field is masked to its width so that a large value cannot spill into its neighbour.
    // Protocol 63, destination 127, source 3, flag 0 and command 16 give 0x1FFF0600, with 0x10 in
    // data byte 0.
    f.id = (static_cast<u32>(e.proto & 0x3F) << 23) | (static_cast<u32>(e.dst & 0x7F) << 16) |
           (static_cast<u32>(e.src & 0x7F) << 9) | (static_cast<u32>(e.flag & 1) << 8) | ((e.cmd >> 8) & 0x3Fu);
    f.data[0] = static_cast<u8>(e.cmd);
    // The command's low byte takes one of the eight places, so data past the seventh byte is cut
    // off.
    size_t n = (e.data.size() <= 7) ? e.data.size() : 7;
    if (n > 0) {
        memcpy(f.data + 1, e.data.data(), n);
    }
    f.len = static_cast<u8>(n + 1);
    return f;
}

bool EnergyParse(const CanFrame &f, EnergyFields *pOut)
{
    // Bits 7-6 belong to no field of this layout, so a frame with either one set is refused.
    if ((f.id & 0xC0u) != 0 || f.len > 8) {
        return false;
    }
    pOut->proto = ProtocolOf(f.id);
    pOut->dst = static_cast<u8>((f.id >> 16) & 0x7F);
    pOut->src = static_cast<u8>((f.id >> 9) & 0x7F);
    pOut->flag = static_cast<u8>((f.id >> 8) & 1);
    pOut->cmd = static_cast<u16>(((f.id & 0x3Fu) << 8) | (f.len > 0 ? f.data[0] : 0));
    // With length 0 both ends are f.data, which leaves the data empty; otherwise the copy skips
    // the command byte.
    pOut->data.assign(f.data + (f.len > 0 ? 1 : 0), f.data + f.len);
    return true;
}

CanFrame RawFrame(const RawFields &r)
{
    CanFrame f;
    // Protocol 0x25, address 1, key 2, flag 0 and tail 0x7E give 0x1281027E.
    f.id = (static_cast<u32>(r.proto & 0x3F) << 23) | (static_cast<u32>(r.addr & 0x7F) << 16) |
           (static_cast<u32>(r.key) << 8) | (static_cast<u32>(r.flag & 1) << 7) | (r.tail & 0x7Fu);
    size_t n = (r.data.size() <= 8) ? r.data.size() : 8;
    if (n > 0) {
        memcpy(f.data, r.data.data(), n);
    }
    f.len = static_cast<u8>(n);
    return f;
}

RawFields RawParse(const CanFrame &f)
{
    // There is no failure result: the fields cover all 29 identifier bits, and a length above 8 is
    // read as 8.
    RawFields r;
    r.proto = ProtocolOf(f.id);
    r.addr = static_cast<u8>((f.id >> 16) & 0x7F);
    r.key = static_cast<u8>((f.id >> 8) & 0xFF);
    r.flag = static_cast<u8>((f.id >> 7) & 1);
    r.tail = static_cast<u8>(f.id & 0x7F);
    r.data.assign(f.data, f.data + (f.len <= 8 ? f.len : 8));
    return r;
}

CanFrame ClaimFrame(const Claim &c)
{
    EnergyFields e;
    e.proto = kProtoAddr;
    e.dst = kCanBroadcast;
    e.src = c.src;
    e.flag = c.flag;
    e.cmd = kCmdClaim;
    // These seven bytes fill the energy layout's data exactly. Address 5 when fixed is sent as
    // 0x85, and token 0x12345678 as 78 56 34 12.
    e.data = {c.prev, static_cast<u8>((c.addr & 0x7F) | (c.fixed ? 0x80 : 0)), static_cast<u8>(c.token),
              static_cast<u8>(c.token >> 8), static_cast<u8>(c.token >> 16), static_cast<u8>(c.token >> 24), c.mode};
    return EnergyFrame(e);
}

bool ClaimParse(const CanFrame &f, Claim *pOut)
{
    EnergyFields e;
    // The size test must come before the indexing below, which reads up to e.data[6].
    if (!EnergyParse(f, &e) || e.proto != kProtoAddr || e.cmd != kCmdClaim || e.data.size() < 7) {
        return false;
    }
    pOut->src = e.src;
    pOut->flag = e.flag;
    pOut->prev = e.data[0];
    pOut->addr = e.data[1] & 0x7F;
    pOut->fixed = (e.data[1] & 0x80) != 0;
    pOut->token = static_cast<u32>(e.data[2]) | (static_cast<u32>(e.data[3]) << 8) |
                  (static_cast<u32>(e.data[4]) << 16) | (static_cast<u32>(e.data[5]) << 24);
    pOut->mode = e.data[6];
    return true;
}

CanFrame AliveFrame(u8 u8Src, u8 u8Prev, u8 u8Addr)
{
    EnergyFields e;
    e.proto = kProtoAddr;
    e.dst = kCanBroadcast;
    e.src = u8Src;
    e.cmd = kCmdAlive;
    e.data = {u8Prev, u8Addr};
    return EnergyFrame(e);
}

Bytes MspEncode(const MspFrame &f, u8 u8AddrByte)
{
    // The length counts the command word and data, but not the address, the two length bytes or
    // the sum; those four are the extra bytes of the whole frame.
    size_t uLen = f.data.size() + 2;
    Bytes out;
    out.reserve(uLen + 4);
    out.push_back(u8AddrByte);
    out.push_back(static_cast<u8>(uLen >> 8));
    out.push_back(static_cast<u8>(uLen));
    out.push_back(static_cast<u8>(f.cmd >> 8));
    out.push_back(static_cast<u8>(f.cmd));
    out.insert(out.end(), f.data.begin(), f.data.end());
    u8 u8Sum = 0;
    // Starts at 1 to leave the address byte out, as SumGood does. Command 0xCC02 with data 00 00
    // has length 00 04 and sum 0xD2.
    for (size_t i = 1; i < out.size(); ++i) {
        u8Sum = static_cast<u8>(u8Sum + out[i]);
    }
    out.push_back(u8Sum);
    return out;
}

Bytes MspEscape(const Bytes &plain)
{
    Bytes out;
    out.reserve(plain.size() + 4);
    for (u8 b : plain) {
        out.push_back(b);
        if (b == 0xFF) {
            out.push_back(0xFF);
        }
    }
    return out;
}

// The state is kept between calls, so a sequence split across two reads still decodes. FF 00 05
// gives the single character 5 with the ninth bit, and FF FF gives one plain FF. An FF at the end
// of a read yields nothing until the next byte arrives.
void LineDecoder::Feed(const u8 *pu8Data, size_t len, std::vector<LineChar> *pOut)
{
    for (size_t i = 0; i < len; ++i) {
        u8 b = pu8Data[i];
        switch (m_u8State) {
        case 0:
            if (b == 0xFF) {
                m_u8State = 1;
            } else {
                pOut->push_back({b, false});
            }
            break;
        case 1:
            if (b == 0xFF) {
                pOut->push_back({0xFF, false});
                m_u8State = 0;
            } else if (b == 0x00) {
                m_u8State = 2;
            } else {
                /* not the form: both bytes as they came */
                pOut->push_back({0xFF, false});
                pOut->push_back({b, false});
                m_u8State = 0;
            }
            break;
        default:
            // Whatever follows FF 00 is taken as it is, even another FF.
            pOut->push_back({b, true});
            m_u8State = 0;
            break;
        }
    }
}

void MspCollector::Start(u8 u8Addr)
{
    m_raw.assign(1, u8Addr);
    // Zero means the length is not known yet; Frame and SumGood refuse until it is set.
    m_uWant = 0;
}

MspCollector::Result MspCollector::Add(u8 u8Char)
{
    m_raw.push_back(u8Char);
    // Three bytes are the address and both length bytes. A length out of range leaves m_uWant at
    // 0, so the frame stays unreadable until the next Start.
    if (m_raw.size() == 3) {
        size_t uLen = (static_cast<size_t>(m_raw[1]) << 8) | m_raw[2];
        if (uLen < kMspMinLen || uLen > kMspMaxLen) {
            return kBad;
        }
        m_uWant = uLen + 4;
    }
    // A length of 4 completes at the eighth byte. One more Add would still return kDone, but Frame
    // and SumGood would then fail because they want the exact size.
    if (m_uWant != 0 && m_raw.size() >= m_uWant) {
        return kDone;
    }
    return kMore;
}

bool MspCollector::SumGood() const
{
    if (m_uWant == 0 || m_raw.size() != m_uWant) {
        return false;
    }
    u8 u8Sum = 0;
    for (size_t i = 1; i + 1 < m_raw.size(); ++i) {
        u8Sum = static_cast<u8>(u8Sum + m_raw[i]);
    }
    return u8Sum == m_raw.back();
}

bool MspCollector::Frame(MspFrame *pOut) const
{
    if (m_uWant == 0 || m_raw.size() != m_uWant) {
        return false;
    }
    // The sum is not checked here; a caller that needs it asks SumGood. The minimum length
    // guarantees that the command bytes exist.
    pOut->addr = m_raw[0] & 0x1F;
    pOut->cmd = static_cast<u16>((m_raw[3] << 8) | m_raw[4]);
    pOut->data.assign(m_raw.begin() + 5, m_raw.end() - 1);
    return true;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;   /* the line carries capitals only */
}

// Does no bounds check on the text: the caller must make sure uFrom + uChars lies within it. On
// failure pOut may hold the pairs read so far.
bool HexBytes(const std::string &text, size_t uFrom, size_t uChars, Bytes *pOut)
{
    pOut->clear();
    for (size_t i = 0; i + 1 < uChars; i += 2) {
        int iHigh = HexDigit(text[uFrom + i]);
        int iLow = HexDigit(text[uFrom + i + 1]);
        if (iHigh < 0 || iLow < 0) {
            return false;
        }
        pOut->push_back(static_cast<u8>((iHigh << 4) | iLow));
    }
    return true;
}

}  // namespace

std::string YdnEncode(const YdnFrame &f)
{
    const std::string info = Hex(f.info);
    const unsigned uLenId = static_cast<unsigned>(info.size()) & 0xFFFu;
    const unsigned uNibbles = (uLenId & 0xF) + ((uLenId >> 4) & 0xF) + ((uLenId >> 8) & 0xF);
    // The top four bits bring the nibble sum to a multiple of 16. Two INFO bytes are 4 characters,
    // so the check is 0xC and LENGTH is 0xC004.
    const unsigned uLength = (((~uNibbles + 1u) & 0xFu) << 12) | uLenId;
    const u8 au8Head[6] = {f.ver, f.adr, f.cid1, f.cid2, static_cast<u8>(uLength >> 8), static_cast<u8>(uLength)};
    const std::string body = Hex(au8Head, sizeof(au8Head)) + info;
    unsigned uSum = 0;
    // Sums the character codes of the hex text, not the bytes they stand for.
    for (char c : body) {
        uSum += static_cast<unsigned char>(c);
    }
    const u8 au8Sum[2] = {static_cast<u8>(((~uSum + 1u) & 0xFFFFu) >> 8), static_cast<u8>((~uSum + 1u) & 0xFFu)};
    return "~" + body + Hex(au8Sum, 2) + "\r";
}

bool YdnParse(const std::string &text, YdnFrame *pOut, std::string *pWhy)
{
    auto fail = [pWhy](const char *pszWhy) {
        if (pWhy != nullptr) {
            *pWhy = pszWhy;
        }
        return false;
    };
    /* '~', 12 head characters, the sum's 4 and CR at least */
    if (text.size() < 18 || text.front() != '~' || text.back() != '\r') {
        return fail("short");
    }
    Bytes head;
    if (!HexBytes(text, 1, 12, &head)) {
        return fail("characters");
    }
    const unsigned uLength = (static_cast<unsigned>(head[4]) << 8) | head[5];
    const unsigned uLenId = uLength & 0xFFFu;
    const unsigned uNibbles = (uLenId & 0xF) + ((uLenId >> 4) & 0xF) + ((uLenId >> 8) & 0xF);
    if (((uNibbles + (uLength >> 12)) & 0xFu) != 0) {
        return fail("length check");
    }
    // Two characters make a byte, so LENID must be even. The exact size match also keeps the
    // indexing below inside the text.
    if ((uLenId & 1u) != 0 || text.size() != 1 + 12 + uLenId + 4 + 1) {
        return fail("length");
    }
    Bytes info;
    Bytes blank;
    Bytes sum;
    for (size_t i = 0; i + 1 < uLenId; i += 2) {
        Bytes one;
        // HexBytes refuses spaces, so a blank pair is recognised first. The flag tells it apart
        // from a byte sent as the characters "20".
        const bool bBlank = text[13 + i] == ' ' && text[14 + i] == ' ';
        if (!bBlank && !HexBytes(text, 13 + i, 2, &one)) {
            return fail("characters");
        }
        info.push_back(bBlank ? 0x20 : one[0]);
        blank.push_back(bBlank ? 1 : 0);
    }
    if (!HexBytes(text, 13 + uLenId, 4, &sum)) {
        return fail("characters");
    }
    unsigned uSum = 0;
    // Runs over the characters as received, so a blank counts as two spaces.
    for (size_t i = 1; i < 13 + uLenId; ++i) {
        uSum += static_cast<unsigned char>(text[i]);
    }
    // The sum and its two's complement add up to zero in 16 bits.
    if (((uSum + ((static_cast<unsigned>(sum[0]) << 8) | sum[1])) & 0xFFFFu) != 0) {
        return fail("sum");
    }
    // The output is written only after every check has passed, so a refused frame leaves *pOut as
    // it was.
    pOut->ver = head[0];
    pOut->adr = head[1];
    pOut->cid1 = head[2];
    pOut->cid2 = head[3];
    pOut->info = info;
    pOut->blank = blank;
    return true;
}

void AppendHex(std::string *pOut, const u8 *pu8, size_t len)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Reserves two characters a byte on top of the text already there; with len 0, pu8 is not
    // read.
    pOut->reserve(pOut->size() + len * 2);
    for (size_t i = 0; i < len; ++i) {
        *pOut += kDigits[pu8[i] >> 4];
        *pOut += kDigits[pu8[i] & 0xF];
    }
}

std::string Hex(const u8 *pu8, size_t len)
{
    std::string s;
    AppendHex(&s, pu8, len);
    return s;
}

}  // namespace devsim
