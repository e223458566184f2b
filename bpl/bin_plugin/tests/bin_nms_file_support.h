/*
 * Test support of the services that move files for the NMS (the log
 * service, the general file-transfer agent, the software manager): a core
 * with the product's two optional modules and the agent's two file kinds,
 * a connected link on the TLS port, and stand-ins for the maintenance
 * manager (5), the fault manager (6) and the logic plug-in (32), whose
 * requests the test answers. The NMS's session side is the in-band peer.
 */
#ifndef BIN_NMS_FILE_SUPPORT_H
#define BIN_NMS_FILE_SUPPORT_H

#include <deque>

#include "bin_file_transfer_support.h"
#include "bin_general_file_transfer_agent.h"
#include "bin_inband_peer.h"
#include "bin_log_service.h"
#include "bin_software_manager.h"
#include "ivra_public.h"
#include "qta.h"

namespace bintest {

constexpr u16 kMaintain = IVRA_MODULE_SYS_MAINTAIN;
constexpr u16 kFault = IVRA_MODULE_FAULT;
constexpr u16 kPlc = IVRA_MODULE_PLC;
constexpr u32 kNoon = 1747742400u;   /* 2025-05-20 12:00 UTC */
inline const BinFileKindEntry kProductKinds[2] = {{IVRA_MODULE_PLC, 65, 0, 1800}, {IVRA_MODULE_PLC, 64, 1, 1800}};

class NmsFileTest : public BinCoreTest {
protected:
    void SetUp() override
    {
        BinCoreTest::SetUp();
        /* the unit's clock held at noon: the log service's daily export (02:30) never starts under a test
         * that ticks the core, whatever the host's time (a test of the export sets its own) */
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(kNoon);
        for (u16 u16Module : {kMaintain, kFault, kPlc}) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Task, 0x1, 64));
        }
        ASSERT_EQ(0u, BinSoftwareManager_Register(&m_core));
        ASSERT_EQ(0u, FileAgent_Register(&m_core, kProductKinds, 2));
        Configure(&m_stCfg);
        StartCore();
        KnowPwdKind();
        Login(kTcp);
        Connect(kTcp);
        ASSERT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
        DrainAll();
    }
    void TearDown() override
    {
        CFileTransfSessionMgr::GetInstance()->DeleteAll();
        for (u16 u16Module : {kMaintain, kFault, kPlc}) {
            (void)zevtest::DrainMessages(u16Module, 0);
        }
        IVRA_SetLocalTimeMode(1);
        (void)QTA_TzOffsetSet(0);
        BinCoreTest::TearDown();
    }

    /* The start record before the core starts. */
    virtual void Configure(BinPluginStartCfg *) {}

    void Nms(u16 u16Cmd, u16 u16Word, const std::string &data = "") { (void)Command(kTcp, u16Cmd, u16Word, Vec(data)); }
    /* The unit's frames on the link, keep-alives left out. */
    std::vector<devsim::NmsFrameView> Frames()
    {
        std::vector<devsim::NmsFrameView> out;
        for (const devsim::NmsFrameView &f : FramesAt(kTcp)) {
            EXPECT_TRUE(f.ok);
            if (f.u16Cmd != BIN_CMD_KEEP_ALIVE) {
                out.push_back(f);
            }
        }
        return out;
    }
    static std::vector<devsim::NmsFrameView> Of(const std::vector<devsim::NmsFrameView> &frames, u16 u16Cmd)
    {
        std::vector<devsim::NmsFrameView> out;
        for (const devsim::NmsFrameView &f : frames) {
            if (f.u16Cmd == u16Cmd) {
                out.push_back(f);
            }
        }
        return out;
    }
    /* Ticks, the frames they brought (the NMS's keep-alive now and then holds the link up). */
    std::vector<devsim::NmsFrameView> TickFrames(int n)
    {
        std::vector<devsim::NmsFrameView> all;
        for (int i = 0; i < n; ++i) {
            if (++m_iTicks % 1000 == 0) {
                (void)Command(kTcp, BIN_CMD_KEEP_ALIVE, 1);
            }
            Ticks(1);
            for (const devsim::NmsFrameView &f : Frames()) {
                all.push_back(f);
            }
        }
        return all;
    }
    /* The scripted NMS's session side on this core: frames in, the unit's answers out as they came.
     * A paced peer lets that many ticks pass before it takes each frame of the unit, so the
     * session and its owner report progress between blocks; every frame taken is also kept in m_seen. */
    InBandPeer Peer(int iTicksPerFrame = 0)
    {
        return InBandPeer(
            [this](u16 u16Cmd, u16 u16Word, const devsim::NmsBytes &data) {
                (void)Command(kTcp, u16Cmd, u16Word, data);
                for (const devsim::NmsFrameView &f : Frames()) {
                    m_queue.push_back(f);
                }
            },
            [this, iTicksPerFrame](devsim::NmsFrameView *pFrame) {
                for (int iRound = 0; iTicksPerFrame > 0 && iRound < 40; ++iRound) {
                    for (const devsim::NmsFrameView &f : TickFrames(iTicksPerFrame)) {
                        m_queue.push_back(f);
                    }
                    if (!m_queue.empty()) {
                        break;
                    }
                }
                if (m_queue.empty()) {
                    return false;
                }
                *pFrame = m_queue.front();
                m_queue.pop_front();
                m_seen.push_back(*pFrame);
                return true;
            });
    }
    /* The operation-log texts sent to the user manager, in order. */
    std::vector<std::string> OperTexts()
    {
        std::vector<std::string> out;
        for (const Reply &r : At(kUser)) {
            if (r.type == IVRA_MSG_USR_OPER_LOG && r.payload.size() >= 25) {
                out.push_back(std::string(r.payload.c_str() + 25));
            }
        }
        return out;
    }

    std::deque<devsim::NmsFrameView> m_queue;
    std::vector<devsim::NmsFrameView> m_seen;
    int m_iTicks = 0;
};

}  // namespace bintest

#endif
