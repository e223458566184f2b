/*
 * The north items of a site file and the scripted NMS's stream reader.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devsim_nms.h"
#include "devsim_nms_stream.h"
#include "devsim_site.h"

namespace {

TEST(SiteNorthItems, SnmpLabelAndTheNorthLineAreTakenAndWrongOnesRefused)
{
    devsim::Site site;
    std::string error;
    // The doubled backslashes reach the parser as a backslash and an n within the label's single
    // line, and it turns them into line ends; the plain \n ends the site file's line.
    ASSERT_TRUE(devsim::ParseSite("port CC01 ydn\nsnmp public private 127.0.0.1:162\n"
                                  "label [Board Properties]\\nBarCode=21023\\n\n",
                                  &site, &error))
        << error;
    EXPECT_EQ(5u, site.ports.at(0xCC01));
    EXPECT_EQ("[Board Properties]\nBarCode=21023\n", site.north.label);
    const std::string rec = devsim::SnmpSettingsRecord(site.north);
    ASSERT_EQ(4068u, rec.size());
    // These strings are built with explicit lengths because the record holds zero bytes, at which
    // a plain literal would stop. Numbers lie low byte first: A1 00 is 161.
    EXPECT_EQ(std::string("\x01\0\0\0\0\x01\0\0\xA1\0", 10), rec.substr(0, 10)) << "v1/v2c, no user, one target, port 161";
    EXPECT_EQ(std::string("public\0", 7), rec.substr(12, 7));
    EXPECT_EQ(std::string("private\0", 8), rec.substr(44, 8));
    EXPECT_EQ(std::string("127.0.0.1\0", 10), rec.substr(700, 10));
    EXPECT_EQ(std::string("\xA2\0\0\0\x01\0\0\0\xFF", 9), rec.substr(716, 9)) << "port 162, v2c, no user";
    const std::string eeprom = devsim::BoardLabelEeprom("ab");
    ASSERT_EQ(8192u, eeprom.size());
    // From 0x800: 4 header bytes, 11 of FF, 0x99 at offset 15, the text at 16 and FF again at 18,
    // 19 bytes in all. "\x99" stands apart from "ab" because a and b are hex digits and would be
    // drawn into the escape.
    EXPECT_EQ(std::string("aA\0\x02", 4) + std::string(11, '\xFF') + "\x99" "ab\xFF", eeprom.substr(0x800, 19));
    EXPECT_EQ(std::string(0x800, '\xFF'), eeprom.substr(0, 0x800));

    // Each row pairs a site text with a fragment its error must contain, so the rest of a message
    // may change freely.
    const struct {
        const char *text;
        const char *why;
    } kWrong[] = {
        {"snmp public private\n", "snmp RO RW HOST:PORT"},
        {"snmp pub\"lic private 127.0.0.1:162\n", "plain word"},
        {"snmp public 0123456789abcdefg 127.0.0.1:162\n", "plain word"},
        {"snmp public private localhost:162\n", "IPv4:PORT"},
        {"snmp public private 127.0.0.1:0\n", "IPv4:PORT"},
        {"snmp public private 127.0.0.1:162\nsnmp a b 127.0.0.1:1\n", "a second snmp"},
        {"label\n", "a label is"},
        {"label a\nlabel b\n", "a second label"},
        {"port CC01 telnet\n", "modbus, msp or ydn"},
    };
    for (const auto &w : kWrong) {
        devsim::Site wrong;
        EXPECT_FALSE(devsim::ParseSite(w.text, &wrong, &error)) << w.text;
        EXPECT_NE(std::string::npos, error.find(w.why)) << w.text << ": " << error;
    }
}

TEST(NmsStreamReader, FramesAreTakenWholeAcrossPiecesAndNoiseIsSkipped)
{
    const devsim::NmsBytes a = devsim::NmsWireFrame(devsim::NmsFrame(0x0001, 0x1234, {}));
    const devsim::NmsBytes b = devsim::NmsWireFrame(devsim::NmsFrame(0x0504, 0, std::vector<u8>(30, 0)));
    devsim::NmsBytes bad = devsim::NmsWireFrame(devsim::NmsFrame(0x0004, 7, {0}));
    bad.back() ^= 1;   /* a wrong CRC */
    devsim::NmsBytes stream = {'x', 'y', 0xF6};
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), bad.begin(), bad.end());
    stream.insert(stream.end(), b.begin(), b.end());
    devsim::NmsStreamReader reader;
    std::vector<devsim::NmsFrameView> frames;
    // One byte at a time puts a cut at every place within a frame. Next is called until it returns
    // false, so frames completed by the same byte are all collected.
    for (u8 byte : stream) {
        reader.Feed(&byte, 1);
        devsim::NmsFrameView f;
        while (reader.Next(&f)) {
            frames.push_back(f);
        }
    }
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ(0x0001, frames[0].u16Cmd);
    EXPECT_EQ(0x1234, frames[0].u16Word);
    EXPECT_EQ(0x0504, frames[1].u16Cmd);
    // Skipped bytes are the 3 of noise plus the whole bad frame; b follows it directly and must
    // still come out intact.
    EXPECT_EQ(3u + bad.size(), reader.SkippedCount()) << "the noise and the frame with the wrong CRC";
}

TEST(NmsStreamReader, AlarmReportsAreReadForTheLog)
{
    /* seq 5, zone 0, count 1; serial 7, equipment 1, alarm 0x060E, start, value 1, flags 0x1000 (ended), third */
    const devsim::NmsBytes data = {0, 0, 0, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 1, 6, 0x0E, 0, 0, 3, 0xE8, 0, 0, 0, 1, 0x10, 0, 0, 0};
    // The payload is 30 bytes, high byte first: 10 of head (4 + 4 + 2) and one record of 20. Both
    // calls must build the same frame, as one gives the bytes and the other their length.
    devsim::NmsFrameView f = devsim::NmsParse(devsim::NmsFrame(0x0504, 0, data).data(), devsim::NmsFrame(0x0504, 0, data).size());
    ASSERT_TRUE(f.ok);
    EXPECT_EQ("U 0504/0000 alarm report 5: equipment 0x0001 alarm 0x060e ended value 1 serial 7", devsim::NmsLogText('U', f));
    // With 29 bytes the one counted record is cut short. A find result of 0 means the text begins
    // so; what follows is left open.
    f.data.pop_back();
    EXPECT_EQ(0u, devsim::NmsLogText('U', f).find("U 0504/0000 alarm report (unreadable)"));
    EXPECT_EQ("D 0010/0009 connect accepted",
              devsim::NmsLogText('D', devsim::NmsParse(devsim::NmsConnectAnswer(9, 0).data(), devsim::NmsConnectAnswer(9, 0).size())));
}

}  // namespace
