/*
 * The binary plug-in's settings file, the NMS login and password change
 * through the user manager, the clock setting and the time-zone byte.
 */
#include "bin_test_support.h"

#include <sys/stat.h>

#include "board.h"

namespace bintest {
namespace {

const char kCfgFile[] = "/home/sys_cfg/bin_plugin_cfg_info.ivra";

std::string FreshCfg()
{
    std::string s(579, '\0');
    s[41] = 0x3C;
    return s;
}

/* ---- settings file ---- */

TEST_F(BinCoreTest, SettingsFileAtStart)
{
    struct Case {
        const char *what;
        bool present;
        std::string before;
        std::string after;
    };
    const std::string old500 = std::string(500, '\x5A');
    const std::string old600 = std::string(600, '\x11');
    const Case kCases[] = {
        {"missing", false, "", FreshCfg()},
        {"empty", true, "", std::string(579, '\0')},
        {"500 bytes", true, old500, old500 + std::string(79, '\0')},
        {"579 bytes", true, std::string(579, '\x22'), std::string(579, '\x22')},
        {"600 bytes", true, old600, old600},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        zevtest::RemoveTree(zevtest::HostPath(kCfgFile));
        if (c.present) {
            zevtest::WriteBoardFile(kCfgFile, c.before);
        }
        CBinFrame core;
        ASSERT_EQ(0u, core.Prepare(&m_stCfg));
        EXPECT_EQ(0u, core.CheckCfgInfo());
        EXPECT_EQ(c.after, zevtest::ReadBoardFile(kCfgFile));
        /* nothing left beside it */
        EXPECT_FALSE(zevtest::BoardFileExists("/home/sys_cfg/.bin_plugin_cfg_info.ivra.tmp"));
        u16 u16Period = 0;
        EXPECT_EQ(0u, core.ReadCfgInfo(41, 2, &u16Period));
    }
}

TEST_F(BinCoreTest, FolderInPlaceOfSettingsStopsStart)
{
    ASSERT_EQ(0, mkdir(zevtest::HostPath(kCfgFile).c_str(), 0755));
    ASSERT_EQ(0u, m_core.Prepare(&m_stCfg));
    EXPECT_EQ(BIN_RES_FILE_CREATE, m_core.BinStart(m_u32Task, false));
    /* no agent started */
    EXPECT_TRUE(At(kBay).empty());
    EXPECT_TRUE(At(kBam).empty());
}

TEST_F(BinCoreTest, SettingsReadAndWrite)
{
    StartCore();
    const u32 u32Seq = 0x01020304;
    EXPECT_EQ(0u, m_core.WriteCfgInfo(16, 4, &u32Seq));
    u32 u32Back = 0;
    EXPECT_EQ(0u, m_core.ReadCfgInfo(16, 4, &u32Back));
    EXPECT_EQ(u32Seq, u32Back);
    EXPECT_EQ(579u, zevtest::ReadBoardFile(kCfgFile).size());
    u8 au8Tail[4];
    EXPECT_EQ(BIN_RES_FILE_READ, m_core.ReadCfgInfo(577, 4, au8Tail));
    EXPECT_EQ(BIN_RES_FILE_OPEN, BinReadFileAt("/home/sys_cfg/none", 0, 1, au8Tail));
    EXPECT_EQ(BIN_RES_FILE_OPEN, BinWriteFileAt("/home/sys_cfg/none", 0, 1, au8Tail));
    EXPECT_EQ(BIN_RES_PAD_OPEN, BinPadFile("/home/sys_cfg/none", 10));
}

/* ---- login ---- */

const std::string kDigest32 = std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8) + std::string(24, '\x10');

TEST_F(BinCoreTest, LoginAsksUserManagerAndAnswersOnItsPort)
{
    struct Case {
        const char *what;
        u16 kind;
        std::string name;
        std::string digest;
        std::string sentName;    /* the 20-byte field */
        std::string sentHex;     /* the 64-byte field */
    };
    const Case kCases[] = {
        {"kind 1", 1, "vxrdkohrs", kDigest32, Field("vxrdkohrs", 20), Hex(kDigest32)},
        {"kind 2", 2, "vxrdkohrs", kDigest32.substr(0, 16), Field("vxrdkohrs", 20),
         Field(Hex(kDigest32.substr(0, 16)), 64)},
        {"a longer digest is cut", 2, "vxrdkohrs", kDigest32, Field("vxrdkohrs", 20),
         Field(Hex(kDigest32.substr(0, 16)), 64)},
        {"25-character name", 1, "abcdefghijklmnopqrstuvwxy", kDigest32, "abcdefghijklmnopqrst", Hex(kDigest32)},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        CBinFrame core;
        ASSERT_EQ(0u, core.Prepare(&m_stCfg));
        DrainAll();
        EXPECT_EQ(0u, Deliver(&core, kBay, IVRA_MSG_PORT_RECV, 0,
                              "\x01" + Str(devsim::NmsFrame(BIN_CMD_LOGIN, 0x1234,
                                                            devsim::NmsLoginData(c.kind, c.name, Vec(c.digest))))));
        const Reply req = TakeOne(kUser, IVRA_MSG_USR_LOGIN_EX);
        EXPECT_EQ(std::string(1, static_cast<char>(c.kind)) + c.sentName + c.sentHex, req.payload);
    }
}

TEST_F(BinCoreTest, LoginAnswerBytes)
{
    struct Case {
        u16 result;
        std::string frame;   /* the frame inside the unit, without the marker */
        u8 state;
    };
    const Case kCases[] = {
        {0, std::string("\x01\x00\x05\x00\x00\x04\x12\x34\x00\xf5\x93", 11), BIN_LINK_AUTH},
        {6, std::string("\x01\x00\x05\x00\x00\x04\x12\x34\xff\xb5\xd3", 11), BIN_LINK_IDLE},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.result);
        CBinFrame core;
        CBinPortAgentMsp bay(kBay), bam(kBam);
        ASSERT_EQ(0u, core.Prepare(&m_stCfg));
        ASSERT_EQ(0u, core.RegisterPortAgent(&bay));
        ASSERT_EQ(0u, core.RegisterPortAgent(&bam));
        DrainAll();
        Deliver(&core, kBam, IVRA_MSG_PORT_RECV, 0,
                "\x01" + Str(devsim::NmsFrame(BIN_CMD_LOGIN, 0x1234, devsim::NmsLoginData(1, "vxrdkohrs", Vec(kDigest32)))));
        const Reply req = TakeOne(kUser, IVRA_MSG_USR_LOGIN_EX);
        EXPECT_EQ(0u, Deliver(&core, kUser, IVRA_MSG_USR_LOGIN_EX, req.seq, Le16(c.result) + std::string(1, '\0')));
        const std::vector<Reply> sent = At(kBam);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(IVRA_MSG_PORT_SEND, sent[0].type);
        EXPECT_EQ(c.frame, sent[0].payload);
        EXPECT_TRUE(At(kBay).empty());
        EXPECT_EQ(c.state, core.LinkState());
        EXPECT_EQ(c.result == 0 ? 1 : 255, core.ActiveAgent());
        EXPECT_STREQ(c.result == 0 ? "vxrdkohrs" : "", core.UserName() != nullptr ? core.UserName() : "");
    }
}

TEST_F(BinCoreTest, RefusedLoginsAnswer255AndAskNothing)
{
    const NmsBytes d32 = Vec(kDigest32);
    struct Case {
        const char *what;
        u16 cmd;
        NmsBytes data;
        u16 result;
    };
    auto cut = [](NmsBytes b, size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    const Case kCases[] = {
        {"kind 3", BIN_CMD_LOGIN, devsim::NmsLoginData(3, "vxrdkohrs", d32), BIN_RES_LOGIN_KIND},
        {"kind 0", BIN_CMD_LOGIN, devsim::NmsLoginData(0, "vxrdkohrs", d32), BIN_RES_LOGIN_KIND},
        {"no data", BIN_CMD_LOGIN, {}, BIN_RES_LOGIN_KIND},
        {"one byte", BIN_CMD_LOGIN, {0}, BIN_RES_LOGIN_KIND},
        {"name past the end", BIN_CMD_LOGIN, NmsBytes{0, 1, 0, 40, 'v', 'x'}, BIN_RES_LOGIN_KIND},
        {"digest past the end", BIN_CMD_LOGIN, cut(devsim::NmsLoginData(1, "vxrdkohrs", d32), 1), BIN_RES_LOGIN_KIND},
        {"digest too short for kind 1", BIN_CMD_LOGIN, devsim::NmsLoginData(1, "vxrdkohrs", NmsBytes(16, 1)),
         BIN_RES_LOGIN_KIND},
        {"no password field", BIN_CMD_LOGIN, NmsBytes{0, 1, 0, 1, 'v'}, BIN_RES_LOGIN_KIND},
        {"change: kind 3", BIN_CMD_CHANGE_PWD, devsim::NmsChangePwdData(3, "vxrdkohrs", d32, d32), BIN_RES_LOGIN_KIND},
        {"change: another name", BIN_CMD_CHANGE_PWD, devsim::NmsChangePwdData(1, "admin", d32, d32), 0},
        {"change: a longer name", BIN_CMD_CHANGE_PWD, devsim::NmsChangePwdData(1, "vxrdkohrsx", d32, d32), 0},
        {"change: no new digest", BIN_CMD_CHANGE_PWD, devsim::NmsLoginData(1, "vxrdkohrs", d32), BIN_RES_LOGIN_KIND},
        {"change: new digest too short", BIN_CMD_CHANGE_PWD,
         devsim::NmsChangePwdData(1, "vxrdkohrs", d32, NmsBytes(31, 1)), BIN_RES_LOGIN_KIND},
    };
    StartCore();
    KnowPwdKind();
    Login(kTcp);
    Connect(kTcp);
    ASSERT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        DrainAll();
        const size_t uLogBefore = RunLog().size();
        Command(kTcp, c.cmd, 0x0102, c.data);
        const std::vector<devsim::NmsFrameView> sent = FramesAt(kTcp);
        ASSERT_EQ(1u, sent.size());
        EXPECT_TRUE(sent[0].ok);
        EXPECT_EQ(c.cmd, sent[0].u16Cmd);
        EXPECT_EQ(0x0102, sent[0].u16Word);
        EXPECT_EQ(NmsBytes{255}, sent[0].data);
        EXPECT_TRUE(At(kUser).empty());
        EXPECT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
        const std::string added = RunLog().substr(uLogBefore);
        const std::string line = "err:" + std::to_string(c.result);
        EXPECT_EQ(c.result != 0, added.find(line) != std::string::npos) << added;
    }
}

TEST_F(BinCoreTest, PasswordChangeOfTheNmsAccount)
{
    StartCore();
    KnowPwdKind();
    Login(kTcp);
    Connect(kTcp);
    DrainAll();
    const std::string newDigest = std::string(32, '\x7E');
    Command(kTcp, BIN_CMD_CHANGE_PWD, 0x0A0B, devsim::NmsChangePwdData(1, "vxrdkohrs", Vec(kDigest32), Vec(newDigest)));
    const Reply check = TakeOne(kUser, IVRA_MSG_USR_LOGIN_EX);
    EXPECT_EQ(std::string(1, '\x01') + Field("vxrdkohrs", 20) + Hex(kDigest32), check.payload);
    Send(kUser, IVRA_MSG_USR_LOGIN_EX, check.seq, Le16(0) + std::string(1, '\0'));
    const Reply set = TakeOne(kUser, IVRA_MSG_USR_SET_PSW_LEVEL_EX);
    EXPECT_EQ(std::string(1, '\x01') + Field("vxrdkohrs", 20) + Hex(newDigest) + "\x03\x03", set.payload);
    EXPECT_TRUE(FramesAt(kTcp).empty());
    Send(kUser, IVRA_MSG_USR_SET_PSW_LEVEL_EX, set.seq, Le16(0));
    const std::vector<devsim::NmsFrameView> sent = FramesAt(kTcp);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(BIN_CMD_CHANGE_PWD, sent[0].u16Cmd);
    EXPECT_EQ(0x0A0B, sent[0].u16Word);
    EXPECT_EQ(NmsBytes{0}, sent[0].data);
    const Reply log = TakeOne(kUser, IVRA_MSG_USR_OPER_LOG);
    ASSERT_EQ(105u, log.payload.size());
    EXPECT_EQ(Field("vxrdkohrs", 20), log.payload.substr(0, 20));
    EXPECT_EQ(3, log.payload[24]);
    EXPECT_EQ(Field("Change vxrdkohrs password ", 80), log.payload.substr(25));

    /* a wrong old digest: refused, nothing set */
    Command(kTcp, BIN_CMD_CHANGE_PWD, 0x0A0C, devsim::NmsChangePwdData(1, "vxrdkohrs", Vec(kDigest32), Vec(newDigest)));
    const Reply check2 = TakeOne(kUser, IVRA_MSG_USR_LOGIN_EX);
    Send(kUser, IVRA_MSG_USR_LOGIN_EX, check2.seq, Le16(6) + std::string(1, '\0'));
    EXPECT_TRUE(At(kUser).empty());
    const std::vector<devsim::NmsFrameView> refused = FramesAt(kTcp);
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ(NmsBytes{255}, refused[0].data);
}

TEST_F(BinCoreTest, OperationLogNeedsALogin)
{
    StartCore();
    EXPECT_EQ(1u, m_core.LogOperation("Time syn", nullptr, 0));
    EXPECT_TRUE(At(kUser).empty());
    KnowPwdKind();
    Login(kTcp);
    DrainAll();
    struct Case {
        const char *what;
        const char *name;
        u16 failed;
        std::string text;
    };
    const Case kCases[] = {
        {"Time syn", nullptr, 0, "Time syn "},
        {"Time syn", nullptr, 1, "Time syn fail"},
        {"Set", "x", 0, "Set x "},
        {"Set", "x", 2, "Set x fail"},
        {"A text of more than forty-nine characters long, cut", nullptr, 0,
         "A text of more than forty-nine characters long, c"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(0u, m_core.LogOperation(c.what, c.name, c.failed));
        const Reply log = TakeOne(kUser, IVRA_MSG_USR_OPER_LOG);
        EXPECT_EQ(Field(c.text, 80), log.payload.substr(25));
    }
}

/* ---- clock and time zone ---- */

TEST_F(BinCoreTest, ClockSetting)
{
    for (u16 u16Enable : {0, 1}) {
        SCOPED_TRACE(u16Enable);
        m_stCfg.u16TimeSyncEnable = u16Enable;
        CBinFrame core;
        CBinPortAgentMsp bay(kBay);
        ASSERT_EQ(0u, core.Prepare(&m_stCfg));
        ASSERT_EQ(0u, core.RegisterPortAgent(&bay));
        (void)zevtest::DrainMessages(IVRA_MODULE_BIN, 0);
        IVRA_MsgManagerInit();
        for (u16 u16Module : kStandIns) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Task, 0x1, 64));
        }
        ASSERT_EQ(0u, core.BinStart(m_u32Task, false));
        std::vector<u16> toTime;
        for (const Reply &r : At(kTime)) {
            toTime.push_back(r.type);
        }
        const std::vector<u16> expected =
            u16Enable ? std::vector<u16>{IVRA_MSG_TIME_B02, IVRA_MSG_TIME_GET_CFG} : std::vector<u16>{};
        EXPECT_EQ(expected, toTime);
        Deliver(&core, kUser, IVRA_MSG_USR_GET_PSW_FORM, 1, Le16(0) + "\x01");
        Deliver(&core, kBay, IVRA_MSG_PORT_RECV, 0,
                "\x01" + Str(devsim::NmsFrame(BIN_CMD_LOGIN, 1, devsim::NmsLoginData(1, "vxrdkohrs", Vec(kDigest32)))));
        const Reply login = TakeOne(kUser, IVRA_MSG_USR_LOGIN_EX);
        Deliver(&core, kUser, IVRA_MSG_USR_LOGIN_EX, login.seq, Le16(0) + std::string(1, '\0'));
        Deliver(&core, kBay, IVRA_MSG_PORT_RECV, 0, "\x01" + Str(devsim::NmsConnectAnswer(1, 0)));
        ASSERT_EQ(BIN_LINK_CONNECTED, core.LinkState());
        DrainAll();
        const NmsBytes zone = {1, 2, 'z', 'o', 'n', 'e'};
        Deliver(&core, kBay, IVRA_MSG_PORT_RECV, 0,
                "\x01" + Str(devsim::NmsFrame(BIN_CMD_SET_CLOCK, 0x5566, devsim::NmsClockData(2026, 12, 18, 7, 8, 9, zone))));
        if (u16Enable == 0) {
            EXPECT_TRUE(At(kTime).empty());
            EXPECT_TRUE(FramesAt(kBay).empty());
            EXPECT_NE(std::string::npos, RunLog().find("cmd:2,err:1000"));
            continue;
        }
        const Reply set = TakeOne(kTime, IVRA_MSG_TIME_SET_RECORD);
        std::string record = std::string("\x1A\x0C\x12\x07\x08\x09", 6) + Str(zone);
        record.resize(26, '\0');
        EXPECT_EQ(record, set.payload);
        Deliver(&core, kTime, IVRA_MSG_TIME_SET_RECORD, set.seq, Le16(0));
        const std::vector<devsim::NmsFrameView> sent = FramesAt(kBay);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(BIN_CMD_SET_CLOCK, sent[0].u16Cmd);
        EXPECT_EQ(0x5566, sent[0].u16Word);
        EXPECT_EQ(NmsBytes{0}, sent[0].data);
        EXPECT_NE(std::string::npos, RunLog().find("syn 0"));
        EXPECT_EQ(Field("Time syn ", 80), TakeOne(kUser, IVRA_MSG_USR_OPER_LOG).payload.substr(25));
        /* a short clock record is not read */
        Deliver(&core, kBay, IVRA_MSG_PORT_RECV, 0,
                "\x01" + Str(devsim::NmsFrame(BIN_CMD_SET_CLOCK, 0x5567, NmsBytes(26, 1))));
        EXPECT_TRUE(At(kTime).empty());
        EXPECT_TRUE(FramesAt(kBay).empty());
    }
}

TEST_F(BinCoreTest, TimeZoneByte)
{
    StartCore();
    struct Case {
        const char *what;
        u16 type;
        std::string payload;
        u16 result;
        u8 zone;
    };
    const Case kCases[] = {
        {"configuration", IVRA_MSG_TIME_GET_CFG, Le16(3) + "\x21", 0, 0x21},
        {"configuration cut short", IVRA_MSG_TIME_GET_CFG, Le16(3), 1, 0x21},
        {"change of item 9", IVRA_MSG_TIME_CHANGED, Le16(2) + Le16(4) + Le16(2) + "ab" + Le16(9) + Le16(1) + "\x05", 0, 5},
        {"item past the end", IVRA_MSG_TIME_CHANGED, Le16(1) + Le16(9) + Le16(2) + "\x06", 1, 5},
        {"fewer items than counted", IVRA_MSG_TIME_CHANGED, Le16(3) + Le16(9) + Le16(1) + "\x07", 1, 7},
        {"item 9 of two bytes", IVRA_MSG_TIME_CHANGED, Le16(1) + Le16(9) + Le16(2) + "\x08\x08", 0, 7},
        {"count cut short", IVRA_MSG_TIME_CHANGED, "\x01", 1, 7},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, Send(kTime, c.type, 0, c.payload));
        EXPECT_EQ(c.zone, m_core.GetTimeZoneByte());
    }
}


/* ---- transfer-file heads, peer name ---- */

TEST_F(BinCoreTest, TransferFileHeads)
{
    StartCore();
    ASSERT_EQ(0u, Send(kTime, IVRA_MSG_TIME_GET_CFG, 0, Le16(3) + "\x21"));
    const char kFile[] = "/tmp/bin_head_test";
    const std::string head = Le32(1) + Le32(0) + Le16(0) + Le16(0x21);
    zevtest::WriteBoardFile(kFile, std::string(12, 'x') + "records");
    EXPECT_EQ(0u, m_core.WriteTransferHead(kFile, 7, 2));
    EXPECT_EQ(Le32(2) + Le32(7) + Le16(0) + Le16(0x21) + "records", zevtest::ReadBoardFile(kFile));
    EXPECT_EQ(0u, m_core.SetTransferCount(kFile, 9));
    EXPECT_EQ(Le32(2) + Le32(9) + Le16(0) + Le16(0x21) + "records", zevtest::ReadBoardFile(kFile));
    EXPECT_EQ(0u, m_core.SetTransferCount(kFile, 0));   /* 0 keeps the count */
    EXPECT_EQ(Le32(9), zevtest::ReadBoardFile(kFile).substr(4, 4));
    EXPECT_EQ(0u, m_core.WriteTransferHead(kFile, 3, 1, true));
    EXPECT_EQ(Le32(1) + Le32(3) + Le16(0) + Le16(0x21), zevtest::ReadBoardFile(kFile).substr(19));
    EXPECT_EQ(BIN_RES_FILE_CREATE, m_core.WriteTransferHead("/tmp/none/file", 1, 1));
    EXPECT_EQ(47u, m_core.SetTransferCount("/tmp/none/file", 1));
    zevtest::RemoveTree(zevtest::HostPath(kFile));
    FILE *pFile = BRD_FOpen(kFile, "wb");
    ASSERT_NE(nullptr, pFile);
    EXPECT_EQ(0u, m_core.WriteEmptyTransferHead(pFile));
    fclose(pFile);
    EXPECT_EQ(head, zevtest::ReadBoardFile(kFile));
    zevtest::RemoveTree(zevtest::HostPath(kFile));
}

TEST_F(BinCoreTest, PeerNameAndOperationRecords)
{
    StartCore();
    EXPECT_STREQ("", m_core.GetPeerName());
    KnowPwdKind();
    Login(kBam);
    DrainAll();
    /* over a bin adapter the NMS is its user */
    EXPECT_EQ(0u, Send(kTcp, IVRA_MSG_PORT_RECV, 0, std::string("\x03\x0A\x01\x02\x03", 5)));
    EXPECT_STREQ("vxrdkohrs", m_core.GetPeerName());
    Login(kTcp);
    EXPECT_STREQ("10.1.2.3", m_core.GetPeerName());
    m_core.LogFail("Set", "x");
    EXPECT_TRUE(zevtest::WaitForLog("10.1.2.3 Set x fail"));
    EXPECT_EQ(0u, Send(kTcp, IVRA_MSG_PORT_RECV, 0, std::string("\x03\xFF\xFF\xFF\xFF", 5)));
    EXPECT_STREQ("vxrdkohrs", m_core.GetPeerName());
    DrainAll();
    const std::string data(80, 'd');
    const BinOperLogItem item = {0x8001, 1, 0x2141, 80, data.data(), 5};
    EXPECT_EQ(0u, m_core.SendOperationLogRecord(&item));
    const Reply log = TakeOne(kUser, IVRA_MSG_USR_OPER_LOG);
    ASSERT_EQ(105u, log.payload.size());
    EXPECT_EQ(std::string("\x05", 1) + Le16(0x8001) + Le16(1) + Le16(0x2141) + std::string(73, 'd'),
              log.payload.substr(25, 80));
    EXPECT_TRUE(zevtest::WaitForLog("operate log too long! len = 80"));
}

}  // namespace
}  // namespace bintest
