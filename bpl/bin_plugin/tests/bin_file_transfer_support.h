/*
 * Test support of the file-transfer sessions: an owner of file type 90 that
 * records every call, and a core with a connected link on the TLS port whose
 * frames the scripted NMS's codec builds and reads back.
 */
#ifndef BIN_FILE_TRANSFER_SUPPORT_H
#define BIN_FILE_TRANSFER_SUPPORT_H

#include <functional>

#include "bin_file_transfer.h"
#include "bin_test_support.h"

namespace bintest {

/* types no service of the plug-in owns (51 is the log service's) */
constexpr u8 kType = 90;
constexpr u8 kOtherType = 91;
constexpr u16 kApp = 0x0102;

/* The owner of file type 90: answers OnStart at once (or not), records every call. */
class TestOwner : public IFileTransfUser {
public:
    u16 OnStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params, u8 *pu8Direction,
                u32 *) override
    {
        head = *pstHead;
        params.assign(pu8Params, pu8Params + u16ParamLen);
        events.push_back("start " + std::to_string(pstHead->u16SessionId));
        *pu8Direction = direction;
        if (answerAtOnce) {
            setFileResult = CFileTransfSessionMgr::GetInstance()->SetSessionFile(&head, failed, path.c_str());
        }
        return 0;
    }
    u16 OnProgress(const FileTransfHead *, u8 u8Percent) override
    {
        progress.push_back(u8Percent);
        return 0;
    }
    u16 OnEnd(const FileTransfHead *pstHead, u8 u8Code) override
    {
        events.push_back("end " + std::to_string(pstHead->u16SessionId) + " " + std::to_string(u8Code));
        return 0;
    }
    u16 OnControl(u16 u16App, u16 u16Command) override
    {
        char sz[40];
        snprintf(sz, sizeof(sz), "control %X %X", u16App, u16Command);
        events.push_back(sz);
        /* what had gone out to the NMS before the owner heard of the command */
        if (onControlFrames) {
            for (const devsim::NmsFrameView &f : onControlFrames()) {
                framesBeforeControl.push_back(f.u16Cmd);
            }
        }
        return 0;
    }

    u8 direction = 1;
    bool answerAtOnce = true;
    u8 failed = 0;
    std::string path = "/home/ft_file";
    u16 setFileResult = 0xFFFF;
    FileTransfHead head{};
    NmsBytes params;
    std::vector<std::string> events;
    std::vector<u8> progress;
    std::vector<u16> framesBeforeControl;
    std::function<std::vector<devsim::NmsFrameView>()> onControlFrames;
};

inline std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    u32 x = 0x12345678;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 23);
    }
    return s;
}

inline u16 IndependentCrc(const std::string &s) { return devsim::NmsCrc(reinterpret_cast<const u8 *>(s.data()), s.size()); }

class FileTransfTest : public BinCoreTest {
protected:
    void SetUp() override
    {
        BinCoreTest::SetUp();
        StartCore();
        KnowPwdKind();
        Login(kTcp);
        Connect(kTcp);
        ASSERT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
        DrainAll();
        m_pMgr = CFileTransfSessionMgr::GetInstance();
        ASSERT_NE(nullptr, m_pMgr);
        ASSERT_EQ(0u, m_pMgr->RegisterUser(kType, &m_owner));
    }
    void TearDown() override
    {
        m_pMgr->DeleteAll();
        BinCoreTest::TearDown();
    }

    /* A frame of the NMS handed to the file-transfer handler, for its result
     * (the gate only logs it). */
    u16 NmsCmd(u16 u16Cmd, u16 u16Word, const NmsBytes &data)
    {
        const std::string payload = "\x01" + Str(devsim::NmsFrame(u16Cmd, u16Word, data));
        u8 *pu8Block = static_cast<u8 *>(malloc(IVRA_MSG_HEAD_LEN + payload.size()));
        const MsgHead stHead = {kTcp, IVRA_MODULE_BIN, IVRA_MSG_PORT_RECV, 0, 0, static_cast<u16>(payload.size())};
        memcpy(pu8Block, &stHead, sizeof(stHead));
        memcpy(pu8Block + IVRA_MSG_HEAD_LEN, payload.data(), payload.size());
        const u16 u16Ret = m_core.OnFileTransfCmd(reinterpret_cast<MsgHead *>(pu8Block));
        free(pu8Block);
        return u16Ret;
    }
    /* The same through the link and the core's gate and command table. */
    void Wire(u16 u16Cmd, u16 u16Word, const NmsBytes &data) { EXPECT_EQ(0u, Command(kTcp, u16Cmd, u16Word, data)); }
    u16 StartIn(u16 u16Sid, u8 u8Compress = 0, u8 u8Type = kType, u16 u16Word = 0x4001)
    {
        return NmsCmd(BIN_CMD_FT_START_IN, u16Word, devsim::NmsFtStartIn(kApp, u8Type, u8Compress, u16Sid, {7, 8, 9}));
    }
    u16 Control(u16 u16Cmd, u16 u16App = kApp, u8 u8Type = kType)
    {
        return NmsCmd(u16Cmd, 0x5001, devsim::NmsFtControl(u16App, u8Type));
    }
    void WireControl(u16 u16Cmd) { Wire(u16Cmd, 0x5001, devsim::NmsFtControl(kApp, kType)); }
    /* The unit's frames of one command, parsed. */
    static std::vector<devsim::NmsFtFrame> Of(const std::vector<devsim::NmsFrameView> &frames, u16 u16Cmd)
    {
        std::vector<devsim::NmsFtFrame> out;
        for (const devsim::NmsFrameView &f : frames) {
            EXPECT_TRUE(f.ok);
            if (f.u16Cmd == u16Cmd) {
                out.push_back(devsim::NmsFtParse(u16Cmd, f.data));
                EXPECT_TRUE(out.back().ok) << std::hex << u16Cmd;
            }
        }
        return out;
    }
    u8 StateOf(u16 u16Sid) const
    {
        CFileTransfSession *p = m_pMgr->FindSession(u16Sid);
        return (p != nullptr) ? p->State() : 0xFF;
    }
    /* Ticks until the session's end report (the first one) went out; the frames seen. */
    std::vector<devsim::NmsFrameView> TicksCollect(int n)
    {
        std::vector<devsim::NmsFrameView> all;
        for (int i = 0; i < n; ++i) {
            /* the NMS's keep-alive now and then holds the link up */
            if (++m_iTicks % 1000 == 0) {
                (void)Command(kTcp, BIN_CMD_KEEP_ALIVE, 1);
            }
            Ticks(1);
            for (const devsim::NmsFrameView &f : FramesAt(kTcp)) {
                if (f.u16Cmd != BIN_CMD_KEEP_ALIVE) {
                    all.push_back(f);
                }
            }
        }
        return all;
    }

    /* The frames at the port, with ticks given until an end report is among them: a big file's CRC
     * and decompression take some ticks. */
    std::vector<devsim::NmsFrameView> FramesToEnd(int iTicks = 2000)
    {
        std::vector<devsim::NmsFrameView> all = FramesAt(kTcp);
        for (int i = 0; i < iTicks && Of(all, BIN_CMD_FT_END).empty(); ++i) {
            const std::vector<devsim::NmsFrameView> more = TicksCollect(1);
            all.insert(all.end(), more.begin(), more.end());
        }
        return all;
    }

    CFileTransfSessionMgr *m_pMgr = nullptr;
    TestOwner m_owner;
    int m_iTicks = 0;
};

}  // namespace bintest

#endif
