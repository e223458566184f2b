/*
 * Test support of the alarm, performance, battery-test and label services:
 * the service test's core (connected on the TLS port, the small registry)
 * with room for six sessions, the alarm and performance managers played by
 * the test, and the NMS's side of a file-transfer session: its start in
 * band, its start answer and end report read back, its end acknowledged.
 */
#ifndef BIN_DATA_SERVICE_SUPPORT_H
#define BIN_DATA_SERVICE_SUPPORT_H

#include "bin_data_services.h"
#include "bin_file_transfer.h"
#include "bin_service_support.h"
#include "board_time.h"
#include "ivra_public.h"

namespace bintest {

constexpr u16 kFtApp = 0x0103;

class BinDataServiceTest : public BinServiceTest {
protected:
    void SetUp() override
    {
        /* a sixth session reaches its owner */
        m_beforeStart = [this] {
            m_stCfg.u16MaxSessions = 6;
            if (m_beforeData) {
                m_beforeData();
            }
        };
        BinServiceTest::SetUp();
        m_pMgr = CFileTransfSessionMgr::GetInstance();
    }
    void TearDown() override
    {
        m_pMgr->DeleteAll();
        IVRA_SetLocalTimeMode(1);
        (void)QTA_TzOffsetSet(0);
        BinServiceTest::TearDown();
    }

    /* The unit's clock for the services: fixed local seconds (the zone is 0 unless a test sets one). */
    static void Now(u32 u32Seconds)
    {
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(u32Seconds);
    }
    static u32 Secs(u16 y, u8 mo, u8 d, u8 h, u8 mi, u8 s)
    {
        SysTime t{};
        t.u16Year = y;
        t.u8Month = mo;
        t.u8Day = d;
        t.u8Hour = h;
        t.u8Minute = mi;
        t.u8Second = s;
        return zevtest::SecondsOf(t);
    }

    /* A session of the NMS started in band: the start answer's code (0xFF when none came). */
    u8 StartSession(u16 u16Sid, u8 u8Type, const std::string &params)
    {
        Nms(BIN_CMD_FT_START_IN, 0x4000, Str(devsim::NmsFtStartIn(kFtApp, u8Type, 0, u16Sid, Vec(params))));
        for (const devsim::NmsFrameView &f : Frames()) {
            if (f.u16Cmd == BIN_CMD_FT_START_IN) {
                return devsim::NmsFtParse(BIN_CMD_FT_START_IN, f.data).u8Code;
            }
        }
        return 0xFF;
    }
    u8 StateOf(u16 u16Sid) const
    {
        CFileTransfSession *p = m_pMgr->FindSession(u16Sid);
        return (p != nullptr) ? p->State() : 0xFF;
    }
    u8 CodeOf(u16 u16Sid) const
    {
        CFileTransfSession *p = m_pMgr->FindSession(u16Sid);
        return (p != nullptr) ? p->Code() : 0xFF;
    }
    /* The NMS acknowledges the end report: the session ends, its owner hears of it and
     * the next tick frees its slot. */
    void AckEnd(u16 u16Sid, u8 u8Type)
    {
        Nms(BIN_CMD_FT_END, 0x4200, Str(devsim::NmsFtAck(kFtApp, u8Type, u16Sid, 0)));
        EXPECT_EQ(BIN_FT_ENDED, StateOf(u16Sid)) << u16Sid;
        Ticks(1);
        EXPECT_EQ(0xFF, StateOf(u16Sid)) << u16Sid;
    }
    /* The NMS aborts the sessions of a file type; their end reports acknowledged. */
    void Abort(u16 u16Sid, u8 u8Type)
    {
        Nms(BIN_CMD_FT_ABORT, 0x4300, Str(devsim::NmsFtControl(kFtApp, u8Type)));
        AckEnd(u16Sid, u8Type);
    }
    /* The whole upload carried in band: data requests of 1000 bytes until the empty last
     * block, then the request that ends it. */
    std::string Fetch(u16 u16Sid)
    {
        std::string got;
        for (int i = 0; i < 100; ++i) {
            Nms(BIN_CMD_FT_DATA_REQ, static_cast<u16>(0x4400 + i),
                Str(devsim::NmsFtDataRequest(u16Sid, 1000, static_cast<u32>(got.size()), 0)));
            for (const devsim::NmsFrameView &f : Frames()) {
                if (f.u16Cmd != BIN_CMD_FT_DATA_BLOCK) {
                    continue;
                }
                const devsim::NmsFtFrame b = devsim::NmsFtParse(BIN_CMD_FT_DATA_BLOCK, f.data);
                if (b.bytes.empty()) {
                    Nms(BIN_CMD_FT_DATA_REQ, 0x44FF, Str(devsim::NmsFtDataRequest(u16Sid, 0, static_cast<u32>(got.size()), 1)));
                    return got;
                }
                got += Str(b.bytes);
            }
        }
        ADD_FAILURE() << "no last block";
        return got;
    }
    /* The requests of a type waiting at a module, the rest dropped. */
    static std::vector<Reply> Requests(u16 u16Module, u16 u16Type)
    {
        std::vector<Reply> out;
        for (const Reply &r : BinCoreTest::At(u16Module)) {
            if (r.type == u16Type) {
                out.push_back(r);
            }
        }
        return out;
    }
    u16 Answer(u16 u16Module, const Reply &req, const std::string &payload)
    {
        return Send(u16Module, req.type, req.seq, payload);
    }
    std::vector<std::string> OperTexts()
    {
        std::vector<std::string> out;
        for (const Reply &r : OperLogs()) {
            out.push_back(r.payload);
        }
        return out;
    }
    static bool Holds(const std::vector<std::string> &texts, const std::string &part)
    {
        for (const std::string &t : texts) {
            if (t.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    static std::string Board(const std::string &path)
    {
        return zevtest::BoardFileExists(path) ? zevtest::ReadBoardFile(path) : std::string("<none>");
    }
    /* The upload file of a session, by the service's name pattern. */
    static std::string UploadPath(const char *pszFormat, u16 u16Sid)
    {
        char sz[64];
        snprintf(sz, sizeof(sz), pszFormat, u16Sid);
        return sz;
    }
    /* The one request of a type a step made, answered by a case; none is to be made when the case has no answer. */
    void AnsweredBy(u16 u16Module, u16 u16Type, const std::function<void(const Reply &)> &answer)
    {
        const std::vector<Reply> asks = Requests(u16Module, u16Type);
        if (answer) {
            ASSERT_EQ(1u, asks.size());
            answer(asks[0]);
        } else {
            EXPECT_TRUE(asks.empty());
        }
    }
    /* The 12-byte head of an upload file (little-endian). */
    static std::string FileHead(u32 u32Version, u32 u32Count) { return Le32(u32Version) + Le32(u32Count) + Le16(0) + Le16(0); }

    std::function<void()> m_beforeData;
    CFileTransfSessionMgr *m_pMgr = nullptr;
};

}  // namespace bintest

#endif
