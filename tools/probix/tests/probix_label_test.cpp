/*
 * Electronic labels fetched from a real tftp server (tftpd-hpa on 127.0.0.1
 * in the test's own network namespace) by busybox's tftp client, written
 * into the board EEPROMs and read back; the refusals change nothing.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"
#include "child_process.h"
#include "eventually.h"
#include "net_namespace.h"
#include "probix_session.h"
#include "tftp_server.h"

using probixtest::Image;
using probixtest::kBackEeprom;
using probixtest::kUserEeprom;
using probixtest::kZevEeprom;
using probixtest::ProbixTest;
using probixtest::Session;

namespace {

std::string Text(size_t n, const std::string &line)
{
    std::string out;
    while (out.size() < n) {
        out += line;
    }
    return out.substr(0, n);
}

std::vector<unsigned char> Head(size_t n)
{
    std::vector<unsigned char> head = {0x61, 0x41, static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
    head.insert(head.end(), 11, 0xFF);
    unsigned sum = 0;
    for (unsigned char b : head) {
        sum += b;
    }
    head.push_back(static_cast<unsigned char>(sum));
    return head;
}

/* The image expected after a label of that text at the offset. */
std::vector<unsigned char> WithLabel(std::vector<unsigned char> image, size_t offset, const std::string &text)
{
    const std::vector<unsigned char> head = Head(text.size());
    std::copy(head.begin(), head.end(), image.begin() + offset);
    std::copy(text.begin(), text.end(), image.begin() + offset + 16);
    return image;
}

}  // namespace

TEST_F(ProbixTest, LabelsFromTheTftpServerAreStoredAndReadBack)
{
    if (!zevtest::InOwnProcess(240000)) {
        return;
    }
    std::string why;
    /* the second address on loopback lets the server's lookup of its own address pass; nothing leaves */
    if (!zevtest::EnterOwnNetwork(&why, "192.0.2.77")) {
        GTEST_SKIP() << why;
    }
    const std::string busybox = zevtest::TftpClient();
    if (busybox.empty()) {
        GTEST_SKIP() << "busybox is not available (./zev test unpacks busybox-static into build/tools/tftp)";
    }
    setenv("ZEV_BUSYBOX", busybox.c_str(), 1);
    zevtest::TftpServer server;
    ASSERT_TRUE(server.Start(&why)) << why;
    const std::string label300 = Text(300, "BarCode=21021234567890\nItem=0301\n");
    const std::string label4096 = Text(4096, "Description=monitoring board, rev C\n");
    const std::string longLine = std::string(63, 'a') + std::string(70, 'b') + "\n" + "end";
    server.Put("zev300.txt", label300);
    server.Put("empty.txt", "");
    server.Put("full.txt", label4096);
    server.Put("long.txt", longLine);
    server.Put("over.txt", Text(4097, "x"));
    Session probix;
    EXPECT_EQ("          Set ServerIp OK\n", probix.Run("setserverip 127.0.0.1"));
    /* the server may take a moment to listen: the first load is repeated until it answers */
    std::vector<unsigned char> image = Image(kZevEeprom);
    ASSERT_TRUE(zevtest::Eventually([&] { return probix.Run("loadelabel zev zev300.txt") == "probix loadlabel zev ok\n"; },
                                    30000, 200));
    image = WithLabel(image, 2048, label300);
    EXPECT_EQ(image, Image(kZevEeprom));
    EXPECT_EQ(Head(300)[15], 0xC4);
    EXPECT_EQ(label300 + "\nprobix getelabel zev ok\n", probix.Run("getelabel zev"));

    struct Case {
        std::string board;
        std::string path;
        size_t offset;
        std::string file;
        std::string text;
    };
    const Case cases[] = {
        {"back", kBackEeprom, 0, "empty.txt", ""},
        {"user", kUserEeprom, 0, "full.txt", label4096},
        {"zev", kZevEeprom, 2048, "long.txt", longLine},
    };
    for (const Case &c : cases) {
        const std::vector<unsigned char> expected = WithLabel(Image(c.path), c.offset, c.text);
        const std::vector<unsigned char> zevBefore = Image(kZevEeprom);
        EXPECT_EQ("probix loadlabel " + c.board + " ok\n", probix.Run("loadelabel " + c.board + " " + c.file)) << c.file;
        EXPECT_EQ(expected, Image(c.path)) << c.file;
        if (c.path != kZevEeprom) {
            EXPECT_EQ(zevBefore, Image(kZevEeprom)) << c.file;
        }
        EXPECT_EQ(c.text + "\nprobix getelabel " + c.board + " ok\n", probix.Run("getelabel " + c.board)) << c.file;
    }
    EXPECT_EQ(longLine, zevtest::ReadBoardFile("/tmp/long.txt")) << "the fetched file stays in /tmp";

    /* refusals: each leaves every EEPROM as it was */
    const std::vector<unsigned char> zev = Image(kZevEeprom), back = Image(kBackEeprom), user = Image(kUserEeprom);
    const std::pair<std::string, std::string> refusals[] = {
        {"loadelabel zev over.txt", "probix loadlabel zev fail\n"},
        {"loadelabel zev none.txt", "probix loadlabel zev fail\n"},
        {"loadelabel zev ../etc/x", "probix loadlabel zev fail\n"},
        {"loadelabel zev", "lessness parameter of probix loadElabel\n"},
        {"loadelabel ZEV zev300.txt", "parameter of probix loadElabel err: not have parameter ZEV\n"},
        {"getelabel ZEV", "parameter of probix loadElabel err\n"},
        {"setserverip 127.000.000.0001", "          Set ServerIp fail\n"},
        {"setserverip -l", "          Set ServerIp fail\n"},
        {"loadelabel zev over.txt", "probix loadlabel zev fail\n"},
    };
    for (const auto &r : refusals) {
        EXPECT_EQ(r.second, probix.Run(r.first)) << r.first;
    }
    EXPECT_EQ(zev, Image(kZevEeprom));
    EXPECT_EQ(back, Image(kBackEeprom));
    EXPECT_EQ(user, Image(kUserEeprom));
    const std::string shell = zevtest::ReadBoardFile("/sim/shell.log");
    EXPECT_EQ(std::string::npos, shell.find("../etc/x")) << "a name with a folder is never fetched";
    EXPECT_NE(std::string::npos, shell.find("tftp -g -r over.txt -l /tmp/over.txt 127.0.0.1")) << shell;

    /* a stored length above 4096 */
    std::vector<unsigned char> bad = Image(kUserEeprom);
    const std::vector<unsigned char> head = Head(4097);
    std::copy(head.begin(), head.end(), bad.begin());
    zevtest::WriteBoardFile(kUserEeprom, std::string(bad.begin(), bad.end()));
    EXPECT_EQ("elabel length is invalid\nprobix getelabel user fail\n", probix.Run("getelabel user"));
    bad[15] ^= 1;
    zevtest::WriteBoardFile(kUserEeprom, std::string(bad.begin(), bad.end()));
    EXPECT_EQ("elabel header check fail\nprobix getelabel user fail\n", probix.Run("getelabel user"));
}

TEST_F(ProbixTest, AnAddressOffTheBoardIsOnlyRecordedAndSftpIsTheOperatorsDialogue)
{
    Session probix;
    EXPECT_EQ("          Set ServerIp OK\n", probix.Run("setserverip 192.0.2.1"));
    const std::vector<unsigned char> zev = Image(kZevEeprom);
    EXPECT_EQ("probix loadlabel zev fail\n", probix.Run("loadelabel zev a.txt"));
    EXPECT_EQ(zev, Image(kZevEeprom));
    const std::string shell = zevtest::ReadBoardFile("/sim/shell.log");
    EXPECT_NE(std::string::npos, shell.find(" exit=0 tftp -g -r a.txt -l /tmp/a.txt 192.0.2.1\n")) << shell;
    EXPECT_NE(std::string::npos, shell.find("stand-in: tftp -g -r a.txt -l ")) << "recorded, nothing sent: " << shell;
    EXPECT_EQ("usage: selectserver sftp/tftp\n", probix.Run("selectserver ftp"));
    EXPECT_EQ("select server sftp OK\n", probix.Run("selectserver sftp"));
    /* what the operator fetched in the client */
    zevtest::WriteBoardFile("/tmp/b.txt", "Item=0302\n");
    const std::vector<unsigned char> back = Image(kBackEeprom);
    EXPECT_EQ("probix loadlabel back ok\n", probix.Run("loadelabel back b.txt"));
    EXPECT_EQ(WithLabel(back, 0, "Item=0302\n"), Image(kBackEeprom));
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/shell.log").find("stand-in: sftp 192.0.2.1"));
    EXPECT_EQ("elabel header check fail\nprobix getelabel user fail\n", probix.Run("getelabel user"));
}
