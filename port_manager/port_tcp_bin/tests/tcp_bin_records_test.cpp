/*
 * The link's records: the plug-in's registration read item by item (text
 * items of any length, a payload cut short), the 67-byte registration
 * frame, the 23-byte answer (plain and TLS port), and the TLS material
 * with its option bits and length checks.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "port_modbus_rtu.h"
#include "tcp_bin_records.h"

namespace {

using Bytes = std::vector<u8>;

// Low byte first: 0x0104 becomes 04 01.
void Le16(Bytes &b, u16 v)
{
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}

void Le32(Bytes &b, u32 v)
{
    Le16(b, static_cast<u16>(v));
    // The low half went first, so 0x0A000002 is laid out as 02 00 00 0A.
    Le16(b, static_cast<u16>(v >> 16));
}

// An item is its id, its length and its value; with a 4-byte value it takes 8 bytes.
void Item32(Bytes &b, u16 id, u32 v)
{
    Le16(b, id);
    Le16(b, 4);
    Le32(b, v);
}

// The length is that of the text alone, with no terminator written, and zero bytes inside s are
// kept.
void ItemText(Bytes &b, u16 id, const std::string &s)
{
    Le16(b, id);
    Le16(b, static_cast<u16>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// Three single bytes come first, then the items. The three address items take 3 * 8 bytes, so the
// ESN item starts at offset 27, with its length word at 29.
Bytes RegInfo(u8 slot, u8 mode, const std::string &esn, const std::string &site, u32 port)
{
    Bytes b{1, slot, mode};
    Item32(b, 0x101, 0x0A000002);   /* own IP 10.0.0.2 */
    Item32(b, 0x102, 0x7F000001);   /* IP0 127.0.0.1 */
    Item32(b, 0x103, 0x7F000002);   /* IP1 127.0.0.2 */
    ItemText(b, 0x104, esn);
    ItemText(b, 0x105, site);
    Item32(b, 0x106, port);
    return b;
}

TEST(TcpBinRegInfo, FieldsAtTheirOffsets)
{
    // The ESN has exactly 20 characters and the site id exactly 8, so both fill their fields with
    // neither padding nor cutting.
    Bytes b = RegInfo(1, 2, "ESN0123456789ABCDEFG", "SITE0001", 31220);
    TcpBinReg reg;
    ASSERT_EQ(TcpBinParseRegInfo(b.data(), static_cast<u32>(b.size()), &reg), 0u);
    EXPECT_EQ(reg.u8EsnSlot, 1);
    EXPECT_EQ(reg.u8IpMode, 2);
    EXPECT_EQ(reg.u32OwnIp, 0x0A000002u);
    EXPECT_EQ(reg.u32Ip0, 0x7F000001u);
    EXPECT_EQ(reg.u32Ip1, 0x7F000002u);
    EXPECT_EQ(0, memcmp(reg.au8Esn, "ESN0123456789ABCDEFG", 20));
    EXPECT_EQ(0, memcmp(reg.au8SiteId, "SITE0001", 8));
    EXPECT_EQ(reg.u16RegPort, 31220);
    EXPECT_EQ(TcpBinEsnAllZero(&reg), 0u);
}

TEST(TcpBinRegInfo, TextItemsLongerOrShorterAreSteppedOver)
{
    /* a 25-byte ESN keeps its first 20 bytes, a 3-byte site id is padded with zeros,
     * and the port item behind them is still found; only its low 16 bits are used */
    Bytes b = RegInfo(0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXY", "S01", 0x00017A00);
    TcpBinReg reg;
    ASSERT_EQ(TcpBinParseRegInfo(b.data(), static_cast<u32>(b.size()), &reg), 0u);
    EXPECT_EQ(0, memcmp(reg.au8Esn, "ABCDEFGHIJKLMNOPQRST", 20));
    const u8 site[8] = {'S', '0', '1', 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(reg.au8SiteId, site, 8));
    EXPECT_EQ(reg.u16RegPort, 0x7A00);
}

TEST(TcpBinRegInfo, AllZeroEsn)
{
    // The count is given because a plain "\0" literal would make an empty string. An all-zero ESN
    // still parses with result 0; TcpBinEsnAllZero reports it separately.
    Bytes b = RegInfo(1, 0, std::string(20, '\0'), "SITE", 31220);
    TcpBinReg reg;
    ASSERT_EQ(TcpBinParseRegInfo(b.data(), static_cast<u32>(b.size()), &reg), 0u);
    EXPECT_EQ(TcpBinEsnAllZero(&reg), 1u);
}

TEST(TcpBinRegInfo, PayloadCutShortAtEveryLengthIsRefused)
{
    // This payload has 3 + 24 + 7 + 8 + 8 = 50 bytes, so the cuts run from 0 to 49 and include
    // those that end exactly between two items, where only the later items are absent.
    Bytes b = RegInfo(1, 0, "ESN", "SITE", 31220);
    for (size_t n = 0; n < b.size(); ++n) {
        Bytes cut(b.begin(), b.begin() + static_cast<long>(n));
        TcpBinReg reg;
        EXPECT_EQ(TcpBinParseRegInfo(cut.data(), static_cast<u32>(n), &reg), 1u) << n;
    }
    /* an ESN length that points far past the payload */
    Bytes big = b;
    // Offsets 29 and 30 hold the ESN length, which becomes 65535 while the payload keeps its 50
    // bytes.
    big[29] = 0xFF;
    big[30] = 0xFF;
    TcpBinReg reg;
    EXPECT_EQ(TcpBinParseRegInfo(big.data(), static_cast<u32>(big.size()), &reg), 1u);
}

TEST(TcpBinRegFrame, EsnInTheSlotTheSelectorNames)
{
    TcpBinReg reg;
    memset(&reg, 0, sizeof(reg));
    memcpy(reg.au8Esn, "ESN0123456789ABCDEFG", 20);
    memcpy(reg.au8SiteId, "SITE0001", 8);
    reg.u32OwnIp = 0x0A000002;
    reg.u8IpMode = 3;
    // Selector 0 puts the ESN in the second slot, 1 in the first, and 2 in neither. A slot without
    // the ESN is filled with 0xFF.
    struct Case {
        u8 slot;
        bool first;    /* ESN at offset 10 */
        bool second;   /* ESN at offset 45 */
    } cases[] = {{0, false, true}, {1, true, false}, {2, false, false}};
    for (const Case &c : cases) {
        reg.u8EsnSlot = c.slot;
        // Not cleared beforehand, so the builder itself has to write all 67 bytes, the 0xFF filler
        // included.
        u8 f[TCP_BIN_REG_FRAME_LEN];
        TcpBinBuildRegFrame(&reg, f);
        // The length word 0x003B is 59, and 59 + 8 gives the 67 bytes of the frame.
        const u8 head[] = {0xF6, 0x34, 0x01, 0x00, 0x3B, 0x00, 0x00, 0x17, 0x00, 0x00};
        EXPECT_EQ(0, memcmp(f, head, sizeof(head)));
        const u8 ff[20] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        EXPECT_EQ(0, memcmp(f + 10, c.first ? reg.au8Esn : ff, 20)) << int(c.slot);
        EXPECT_EQ(0, memcmp(f + 45, c.second ? reg.au8Esn : ff, 20)) << int(c.slot);
        const u8 ip[] = {0x0A, 0x00, 0x00, 0x02, 0x03};
        EXPECT_EQ(0, memcmp(f + 30, ip, sizeof(ip)));
        EXPECT_EQ(0, memcmp(f + 35, "SITE0001", 8));
        EXPECT_EQ(f[43], 1);
        EXPECT_EQ(f[44], c.slot);
        // The CRC runs over offsets 6 to 64, leaving out the six bytes in front, and is stored
        // high byte first.
        u16 crc = IVRA_PortCrc16(f + 6, 59);
        EXPECT_EQ(f[65], crc >> 8);
        EXPECT_EQ(f[66], crc & 0xFF);
    }
}

TEST(TcpBinRegAnswer, PlainAndTlsPort)
{
    u8 a[TCP_BIN_REG_ANSWER_LEN];
    // The filler makes a field read from a wrong offset come out different from the values
    // expected below.
    memset(a, 0xAA, sizeof(a));
    const u8 tail[] = {0x7F, 0x00, 0x00, 0x01, 0x1F, 0x90, 0x00, 0x20, 0xFB};
    memcpy(a + 12, tail, sizeof(tail));
    TcpBinRegAnswer ans;
    TcpBinParseRegAnswer(a, &ans);
    EXPECT_EQ(ans.u32ServerIp, 0x7F000001u);
    EXPECT_EQ(ans.u8Tls, 0);
    EXPECT_EQ(ans.u16Port, 8080);
    // Only the flag changes, so the switch from 8080 to 8443 comes from it alone.
    a[18] = 1;
    TcpBinParseRegAnswer(a, &ans);
    EXPECT_EQ(ans.u8Tls, 1);
    EXPECT_EQ(ans.u16Port, 8443);
}

// Two 4-byte words, then each string behind a 2-byte length, without terminator. Callers give the
// strings in the order CA, certificate, key, pass phrase; the CA length is at offset 8.
Bytes TlsCfg(u32 req, u32 opt, const std::vector<std::string> &strs)
{
    Bytes b;
    Le32(b, req);
    Le32(b, opt);
    for (const std::string &s : strs) {
        Le16(b, static_cast<u16>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

TEST(TcpBinTlsCfg, OptionWords)
{
    // The refused words include the bits next to the accepted range 0x1E000000 on either side:
    // 0x20000000 just above and 0x01000000 just below.
    struct Case {
        u32 opt;
        u32 result;
    } cases[] = {{0, 0}, {0x02000000, 0}, {0x1E000000, 0}, {0x20000000, 1}, {0x01000000, 1}, {0x00000001, 1}};
    for (const Case &c : cases) {
        Bytes b = TlsCfg(0x12345678, c.opt, {"/ca.pem", "/cert.pem", "/key.pem", "secret"});
        // The payload's size is enough for the parsed strings: four terminators need 4 bytes,
        // while the two words and four lengths that are not stored there took 16.
        std::vector<char> buf(b.size());
        TcpBinTlsCfg cfg{};
        cfg.pcBuf = buf.data();
        cfg.u32BufLen = static_cast<u32>(buf.size());
        EXPECT_EQ(TcpBinParseTlsCfg(b.data(), static_cast<u32>(b.size()), &cfg), c.result) << std::hex << c.opt;
        // Checked for refused options too, since the answer to a refusal echoes the request word.
        EXPECT_EQ(cfg.u32Request, 0x12345678u);
        if (c.result == 0) {
            EXPECT_EQ(cfg.u32Options, c.opt);
            EXPECT_STREQ(TcpBinTlsString(&cfg, TCP_BIN_TLS_CA), "/ca.pem");
            EXPECT_STREQ(TcpBinTlsString(&cfg, TCP_BIN_TLS_CERT), "/cert.pem");
            EXPECT_STREQ(TcpBinTlsString(&cfg, TCP_BIN_TLS_KEY), "/key.pem");
            EXPECT_STREQ(TcpBinTlsString(&cfg, TCP_BIN_TLS_PASS), "secret");
            EXPECT_EQ(cfg.au16Offset[TCP_BIN_TLS_CA], 0);
        }
    }
}

TEST(TcpBinTlsCfg, LengthsCheckedAgainstThePayload)
{
    // 16 bytes of words and lengths plus 21 of text make 37, so the cuts below run from 0 to 36
    // bytes.
    Bytes good = TlsCfg(7, 0, {"/ca.pem", "/c.pem", "/k.pem", "pw"});
    std::vector<Bytes> bad;
    for (size_t n = 0; n < good.size(); ++n) {
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(n));   /* cut short */
    }
    Bytes extra = good;
    extra.push_back('x');                                                      /* bytes left over */
    bad.push_back(extra);
    Bytes longer = good;
    longer[8] = 0xFF;                                                          /* CA length past the end */
    bad.push_back(longer);
    for (const Bytes &b : bad) {
        // One byte more than the payload, so a refusal cannot be put down to a small buffer, and
        // data() points to storage even for the empty cut. The 'z' filler can never look like
        // "pw".
        std::vector<char> buf(b.size() + 1, 'z');
        TcpBinTlsCfg cfg{};
        cfg.pcBuf = buf.data();
        cfg.u32BufLen = static_cast<u32>(buf.size());
        EXPECT_EQ(TcpBinParseTlsCfg(b.data(), static_cast<u32>(b.size()), &cfg), 1u) << b.size();
        // A shorter payload does not hold the whole request word, so nothing is expected of it
        // there.
        if (b.size() >= 4) {
            EXPECT_EQ(cfg.u32Request, 7u);
        }
        /* a refusal leaves no part of the material (the pass phrase) behind */
        EXPECT_EQ(std::string(buf.data(), buf.size()).find("pw"), std::string::npos);
    }
    /* empty strings are kept as empty strings */
    Bytes empty = TlsCfg(1, 0, {"", "", "", ""});
    std::vector<char> buf(empty.size());
    TcpBinTlsCfg cfg{};
    cfg.pcBuf = buf.data();
    cfg.u32BufLen = static_cast<u32>(buf.size());
    ASSERT_EQ(TcpBinParseTlsCfg(empty.data(), static_cast<u32>(empty.size()), &cfg), 0u);
    EXPECT_STREQ(TcpBinTlsString(&cfg, TCP_BIN_TLS_PASS), "");
    TcpBinTlsCfgWipe(&cfg);
}

TEST(TcpBinTlsCfg, WipeClearsThePassPhrase)
{
    Bytes b = TlsCfg(1, 0, {"/ca", "/c", "/k", "hunter2"});
    std::vector<char> buf(b.size());
    TcpBinTlsCfg cfg{};
    cfg.pcBuf = buf.data();
    cfg.u32BufLen = static_cast<u32>(buf.size());
    ASSERT_EQ(TcpBinParseTlsCfg(b.data(), static_cast<u32>(b.size()), &cfg), 0u);
    TcpBinTlsCfgWipe(&cfg);
    // Compares the whole buffer of 30 bytes, so the three paths must be gone along with the pass
    // phrase.
    EXPECT_EQ(std::string(buf.data(), buf.size()), std::string(buf.size(), '\0'));
}

}  // namespace
