/*
 * Test support of the binary plug-in: a fresh board, the message manager
 * with stand-ins for the modules the core talks to (equipment manager, user
 * manager, time manager, alarm and performance managers and the three
 * ports), and a core of the test's own started as its task would start it,
 * whose ticks and messages the test hands over one by one. The NMS's frames
 * come from the scripted NMS's codec.
 */
#ifndef BIN_TEST_SUPPORT_H
#define BIN_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "board_banks.h"
#include "board_fixture.h"
#include "bytes.h"
#include "devsim_nms.h"
#include "ivra_bin_plugin.h"
#include "ivra_log.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace bintest {

using devsim::NmsBytes;
using zevtest::Reply;

constexpr u16 kEquip = IVRA_MODULE_EQUIP_MANAGER;
constexpr u16 kUser = IVRA_MODULE_USER;
constexpr u16 kTime = IVRA_MODULE_TIME;
constexpr u16 kTcp = IVRA_MODULE_PORT_TCP_BIN;
constexpr u16 kBam = IVRA_MODULE_PORT_BIN_ADP_MSP;
constexpr u16 kBay = IVRA_MODULE_PORT_BIN_ADP_YDN;
constexpr u16 kAlarm = IVRA_MODULE_ALARM;
constexpr u16 kPerf = IVRA_MODULE_PERFORMANCE;
const std::vector<u16> kStandIns = {kEquip, kUser, kTime, kTcp, kBam, kBay, kAlarm, kPerf};

/* The product's start record. */
inline BinPluginStartCfg ProductCfg()
{
    BinPluginStartCfg c{};
    c.u16SysEquipId = 1;
    c.u16SysEquipType = 0x8001;
    c.u8EsnPosition = 1;
    c.au8DevCodes[0] = 4;
    c.au8DevCodes[1] = 255;
    c.au8DevCodes[2] = 7;
    c.u16SigEsn = 4438;
    c.u16SigSiteId = 8576;
    c.u16SigAddrMode = 8569;
    c.u16SigAddr1 = 0;
    c.u16SigAddr2 = 8514;
    c.u16SigServerIp0 = 8505;
    c.u16SigServerIp1 = 8512;
    c.u16SigSwVersion = 4468;
    c.u32DevTypeCode = 15010;
    c.u16SigServerPort = 8513;
    c.u16MspAdpModule = 16;
    c.u16TcpPortModule = 11;
    c.u16LinkCfgModule = 0;
    c.u16TimeSyncEnable = 1;
    c.u16LogOption = 0;
    c.u16MaxSessions = 5;
    c.u32MaxInBandSize = 8388608;
    c.u32FollowedValue = 9000;
    c.u16FollowedSig = 0xFFFF;
    c.u16FollowedEquipId = 1;
    c.u16RtSubMax = 1000;
    return c;
}

inline std::string Str(const NmsBytes &b) { return std::string(b.begin(), b.end()); }
inline NmsBytes Vec(const std::string &s) { return NmsBytes(s.begin(), s.end()); }
inline std::string Be16(u16 v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }
inline std::string Le16(u16 v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string Le32(u32 v) { return Le16(static_cast<u16>(v)) + Le16(static_cast<u16>(v >> 16)); }
inline std::string Field(const std::string &s, size_t n)
{
    std::string out = s.substr(0, n);
    out.resize(n, '\0');
    return out;
}
inline std::string Hex(const std::string &s)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

/* A message in a block of exactly its size from malloc (the message manager's
 * blocks, and those of new, end in a guard word): a read past its end meets
 * the address sanitizer. */
inline u16 DeliverExact(CBinFrame *pCore, u16 u16From, u16 u16Type, const std::string &payload)
{
    u8 *pu8Block = static_cast<u8 *>(malloc(IVRA_MSG_HEAD_LEN + payload.size()));
    if (pu8Block == nullptr) {
        ADD_FAILURE() << "no memory";
        return 0xFFFF;
    }
    const MsgHead stHead = {u16From, IVRA_MODULE_BIN, u16Type, 0, 0, static_cast<u16>(payload.size())};
    memcpy(pu8Block, &stHead, sizeof(stHead));
    memcpy(pu8Block + IVRA_MSG_HEAD_LEN, payload.data(), payload.size());
    const u16 u16Ret = pCore->DispatchMessage(reinterpret_cast<MsgHead *>(pu8Block));
    free(pu8Block);
    return u16Ret;
}

/* A message of a module, with its payload, handed to the core as its task takes it. */
inline u16 Deliver(CBinFrame *pCore, u16 u16From, u16 u16Type, u16 u16Seq, const std::string &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16From, u16Type, u16Seq, static_cast<u16>(payload.size()));
    EXPECT_NE(nullptr, pstMsg);
    if (pstMsg == nullptr) {
        return 0xFFFF;
    }
    std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    const u16 u16Ret = pCore->DispatchMessage(pstMsg);
    IVRA_MsgFree(pstMsg);
    return u16Ret;
}

/* The software bank of a fresh unit: IVRA_ROOT_DIR and the build's factory
 * certificate set in it, as the unit's start-up and its bank have them. */
inline void InstallFactoryBank()
{
    ASSERT_EQ(0, setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1));
    ASSERT_EQ(0, BRD_MkdirAll(BRD_BANK0_DIR, 0755));
    for (const char *pszFile : {"ca.crt", "tomcat_client.crt", "tomcat_client.key"}) {
        std::ifstream in(std::string(ZEV_BIN_DIR) + "/" + pszFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << "the build's factory set: " << pszFile;
        zevtest::WriteBoardFile(std::string(BRD_BANK0_ROOT) + pszFile, text.str());
    }
}

class BinCoreTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        InstallFactoryBank();
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_INF));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        static u32 s_u32Task = 0;
        if (s_u32Task == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &s_u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        }
        m_u32Task = s_u32Task;
        for (u16 u16Module : kStandIns) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Task, 0x1, 64));
        }
        m_stCfg = ProductCfg();
    }
    void TearDown() override
    {
        for (u16 u16Module : kStandIns) {
            (void)zevtest::DrainMessages(u16Module, 0);
        }
        (void)zevtest::DrainMessages(IVRA_MODULE_BIN, 0);
        BoardTest::TearDown();
    }

    /* The core as the product starts it: agents BAY and TCP before the start, BAM by it. */
    void StartCore()
    {
        ASSERT_EQ(0u, m_core.Prepare(&m_stCfg));
        m_tcp.SetEnables(1, 0);
        ASSERT_EQ(0u, m_core.RegisterPortAgent(&m_bay));
        ASSERT_EQ(0u, m_core.RegisterPortAgent(&m_tcp));
        ASSERT_EQ(0u, m_core.BinStart(m_u32Task, false));
    }
    static std::vector<Reply> At(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    static void DrainAll()
    {
        for (u16 u16Module : kStandIns) {
            (void)zevtest::DrainMessages(u16Module, 0);
        }
    }
    u16 Send(u16 u16From, u16 u16Type, u16 u16Seq, const std::string &payload)
    {
        return Deliver(&m_core, u16From, u16Type, u16Seq, payload);
    }
    /* A frame of the NMS arriving over a port. */
    u16 Frame(u16 u16Port, const NmsBytes &frame)
    {
        return DeliverExact(&m_core, u16Port, IVRA_MSG_PORT_RECV, "\x01" + Str(frame));
    }
    u16 Command(u16 u16Port, u16 u16Cmd, u16 u16Word, const NmsBytes &data = {})
    {
        return Frame(u16Port, devsim::NmsFrame(u16Cmd, u16Word, data));
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            m_core.OnTimer();
        }
    }
    /* The one request of a type waiting at a module; fails the test when there is none. */
    static Reply TakeOne(u16 u16Module, u16 u16Type)
    {
        std::vector<Reply> got = At(u16Module);
        for (const Reply &r : got) {
            if (r.type == u16Type) {
                return r;
            }
        }
        ADD_FAILURE() << "no message 0x" << std::hex << u16Type << " at module " << std::dec << u16Module;
        return Reply{0, 0, 0, ""};
    }
    /* The frames posted to a port, read back by the scripted NMS. */
    static std::vector<devsim::NmsFrameView> FramesAt(u16 u16Port)
    {
        std::vector<devsim::NmsFrameView> out;
        for (const Reply &r : At(u16Port)) {
            if (r.type == IVRA_MSG_PORT_SEND) {
                out.push_back(devsim::NmsParse(reinterpret_cast<const u8 *>(r.payload.data()), r.payload.size()));
            }
        }
        return out;
    }
    /* Learnt password kind 1 and a login over a port answered by the user manager with a result. */
    void KnowPwdKind(u8 u8Kind = 1) { ASSERT_EQ(0u, Send(kUser, IVRA_MSG_USR_GET_PSW_FORM, 1, Le16(0) + std::string(1, static_cast<char>(u8Kind)))); }
    void Login(u16 u16Port, u16 u16Word = 0x1234, u16 u16Result = 0)
    {
        DrainAll();
        Command(u16Port, BIN_CMD_LOGIN, u16Word, devsim::NmsLoginData(1, BIN_NMS_ACCOUNT, NmsBytes(32, 0xAB)));
        const Reply req = TakeOne(kUser, IVRA_MSG_USR_LOGIN_EX);
        Send(kUser, IVRA_MSG_USR_LOGIN_EX, req.seq, Le16(u16Result) + std::string(1, '\0'));
    }
    void Connect(u16 u16Port, u8 u8Result = 0) { Frame(u16Port, devsim::NmsConnectAnswer(20001, u8Result)); }

    CBinFrame m_core;
    CBinPortAgentTcp m_tcp;
    CBinPortAgentMsp m_bay{kBay};
    BinPluginStartCfg m_stCfg{};
    u32 m_u32Task = 0;
};

}  // namespace bintest

#endif
