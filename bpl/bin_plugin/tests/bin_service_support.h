/*
 * Test support of the configuration service and the real-time monitor: a
 * small registry (three equipment types: one with configuration items, one
 * whose settings are none, one without groups), a small real-time
 * definition table, a core whose link is connected on the TLS port, and the
 * equipment manager's list answered as the test gives it.
 */
#ifndef BIN_SERVICE_SUPPORT_H
#define BIN_SERVICE_SUPPORT_H

#include <functional>

#include "bin_services.h"
#include "bin_test_support.h"
#include "ivra_cfg.h"

namespace bintest {

constexpr u16 kTypeA = 0x8003;   /* configuration items 0x2001 (u16), 0x2002 (text), 0x2003 (s32) */
constexpr u16 kTypeB = 0x8002;   /* groups, but no configuration item */
constexpr u16 kTypeC = 0x8009;   /* no groups in the registry */
constexpr u16 kSigU16 = 0x2001;
constexpr u16 kSigText = 0x2002;
constexpr u16 kSigS32 = 0x2003;
constexpr u16 kSigPlain = 0x2004;   /* a setting that is not a configuration item */

/* Dead-band signals of type A: a float with 1 decimal (threshold 0.5), an s32 (2), a u32 (1). */
constexpr u16 kSigFloat = 0x1001;
constexpr u16 kSigInt = 0x1002;
constexpr u16 kSigUns = 0x1003;
constexpr u16 kSigStatic = 0x1004;   /* a static subscription of type A, mode 1 */
constexpr u16 kSigFree = 0x1005;     /* no dead-band entry */

/* Settings {signal, data type, flags}: flags 0x04 and 0x08 mark configuration items. */
#define BIN_SET(sig, type, flags) \
    {sig, CFG_BITS(flags, type), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}
#define BIN_SAMPLE(sig, type, decimals) {sig, CFG_BITS(0, type), decimals, nullptr, nullptr, nullptr, nullptr, nullptr}
inline const CfgSettingItem kSetsA[] = {
    BIN_SET(kSigU16, CFG_TYPE_U16, 0x04),
    BIN_SET(kSigPlain, CFG_TYPE_U16, 0x01),
    BIN_SET(kSigText, CFG_TYPE_TEXT, 0x08),
    BIN_SET(kSigS32, CFG_TYPE_S32, 0x0C),
};
/* the float shows one decimal */
inline const CfgSampleItem kSamplesA[] = {
    BIN_SAMPLE(kSigFloat, CFG_TYPE_FLOAT, 1),
    BIN_SAMPLE(kSigInt, CFG_TYPE_S32, 0),
    BIN_SAMPLE(kSigUns, CFG_TYPE_U32, 0),
};
inline const CfgSettingItem kSetsB[] = {BIN_SET(0x2001, CFG_TYPE_U16, 0x01)};
#undef BIN_SET
#undef BIN_SAMPLE
/* type A in two records, type B in one */
inline const CfgTypeRecord kRecordA1 = {kTypeA, 1, nullptr, nullptr, 3, kSamplesA, 2, kSetsA};
inline const CfgTypeRecord kRecordA2 = {kTypeA, 1, nullptr, nullptr, 0, nullptr, 2, kSetsA + 2};
inline const CfgTypeRecord kRecordB = {kTypeB, 1, nullptr, nullptr, 0, nullptr, 1, kSetsB};

/* The real-time definition table of the tests: a row without entries, one of type A, one of type B. */
inline const BinRtStaticSig kStaticA[] = {{kTypeA, kSigStatic, 1}};
inline const BinRtDeadband kBandsA[] = {
    {kTypeA, kSigFloat, BinRtFloatBits(0.5f), 8},
    {kTypeA, kSigInt, 2, 7},
    {kTypeA, kSigUns, 1, 5},
    {kTypeA, kSigStatic, 10, 5},
    {kTypeA, 0x1009, 1, 6},
};
inline const BinRtStaticSig kStaticB[] = {{kTypeB, 0x1001, 1}, {kTypeB, 0x1002, 1}};
inline const BinRtDefRow kTestRtTable[] = {
    {0, 0, nullptr, nullptr},
    {1, 5, kStaticA, kBandsA},
    {2, 0, kStaticB, nullptr},
};

inline std::string S(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) {
        s += static_cast<char>(b);
    }
    return s;
}
inline NmsBytes N(const std::string &s) { return Vec(s); }
inline std::string Be32(u32 v) { return Be16(static_cast<u16>(v >> 16)) + Be16(static_cast<u16>(v)); }
inline std::string Sig(u16 u16Sig, const std::string &value) { return Le16(u16Sig) + Le16(static_cast<u16>(value.size())) + value; }
inline std::string FloatLe(float f)
{
    u32 u32 = 0;
    memcpy(&u32, &f, 4);
    return Le32(u32);
}

class BinServiceTest : public BinCoreTest {
protected:
    void SetUp() override
    {
        BinCoreTest::SetUp();
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        pCfg->ResetForTest();
        ASSERT_EQ(0, pCfg->RegisterItem(&kRecordA1));
        ASSERT_EQ(0, pCfg->RegisterItem(&kRecordA2));
        ASSERT_EQ(0, pCfg->RegisterItem(&kRecordB));
        m_stCfg.u16RtDefCount = 3;
        m_stCfg.pRtDefTable = kTestRtTable;
        if (m_beforeStart) {
            m_beforeStart();
        }
        StartCore();
        m_listRequest = TakeOne(kEquip, IVRA_MSG_EQ_REG_EQUIP_CHANGE);
        KnowPwdKind();
        Login(kTcp);
        Connect(kTcp);
        ASSERT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
        DrainAll();
    }
    void TearDown() override
    {
        BinCoreTest::TearDown();
        CIvraCfgModule::GetInstance()->ResetForTest();
    }

    /* The equipment manager's list: {n equipment, n types, per type: type, count, ids}. */
    void AnswerList(const std::vector<std::pair<u16, std::vector<u16>>> &types)
    {
        std::string body;
        u16 u16Equips = 0;
        for (const auto &t : types) {
            body += Le16(t.first) + Le16(static_cast<u16>(t.second.size()));
            for (u16 id : t.second) {
                body += Le16(id);
            }
            u16Equips = static_cast<u16>(u16Equips + t.second.size());
        }
        Send(kEquip, IVRA_MSG_EQ_REG_EQUIP_CHANGE, m_listRequest.seq,
             Le16(u16Equips) + Le16(static_cast<u16>(types.size())) + body);
    }
    /* An NMS command over the link, through the gate. */
    void Nms(u16 u16Cmd, u16 u16Word, const std::string &data = "") { (void)Command(kTcp, u16Cmd, u16Word, Vec(data)); }
    /* The unit's frames on the link, keep-alives left out. */
    std::vector<devsim::NmsFrameView> Frames()
    {
        std::vector<devsim::NmsFrameView> out;
        for (const devsim::NmsFrameView &f : FramesAt(kTcp)) {
            EXPECT_TRUE(f.ok);
            if (f.u16Cmd != BIN_CMD_KEEP_ALIVE && f.u16Cmd != BIN_CMD_CONNECT) {
                out.push_back(f);
            }
        }
        return out;
    }
    /* The one frame of a command; fails the test when there is not exactly one. */
    std::string OneFrame(u16 u16Cmd, u16 *pu16Word = nullptr)
    {
        std::vector<std::string> got;
        for (const devsim::NmsFrameView &f : Frames()) {
            if (f.u16Cmd == u16Cmd) {
                got.push_back(Str(f.data));
                if (pu16Word != nullptr) {
                    *pu16Word = f.u16Word;
                }
            }
        }
        EXPECT_EQ(1u, got.size()) << "frames 0x" << std::hex << u16Cmd;
        return got.empty() ? std::string("<none>") : got[0];
    }
    /* A request at module 1 answered with a payload. */
    Reply Answer(u16 u16Type, const std::string &payload)
    {
        const Reply r = TakeOne(kEquip, u16Type);
        Send(kEquip, u16Type, r.seq, payload);
        return r;
    }
    std::vector<Reply> OperLogs()
    {
        std::vector<Reply> out;
        for (const Reply &r : At(kUser)) {
            if (r.type == IVRA_MSG_USR_OPER_LOG) {
                out.push_back(r);
            }
        }
        return out;
    }
    size_t CountInLog(const std::string &text, size_t uFrom = 0)
    {
        const std::string log = RunLog();
        size_t n = 0;
        for (size_t at = log.find(text, uFrom); at != std::string::npos; at = log.find(text, at + 1)) {
            ++n;
        }
        return n;
    }
    CBinConfigService *Svc() { return CBinConfigService::GetInstance(); }
    CBinRealtimeMonitor *Mon() { return CBinRealtimeMonitor::GetInstance(); }

    std::function<void()> m_beforeStart;
    Reply m_listRequest{0, 0, 0, ""};
};

}  // namespace bintest

#endif
