/*
 * Stands in for the CAN port and its SSU modules, so that the factory, the module models and the
 * summary can be tested without a bus. Tick runs them once and then calls Pump, which drains the
 * port's queue, records the frames in m_sent and answers them from the simulated modules in m_bus.
 * The answers skip the queue: they go straight to the factory or to a module model, in messages
 * built by Payload. SetUp claims the port's queue and TearDown empties it again.
 */
#include "ssu_bus.h"

#include <cstring>

#include "ivra_sys_maintain_mgr.h"
#include "msg_manager.h"
#include "qta.h"

namespace ssutest {

const SsuPortCfg kPort = {IVRA_MODULE_PORT_CAN, 8, 1, 1};
const SsuSysSigRef kSys = {0x8001, 1, 0x2101};

namespace {
// Gives the port module's queue an owner; it never reads a message, since PumpOnce does the
// receiving.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}
}  // namespace

// The text needs at least 12 characters, as Identity sends it in two halves of six. Address 3
// gives the number 1237, and high 2 with low 1 gives hardware address 0x0201.
SimModule MakeModule(u8 u8Addr, u8 u8High, u8 u8Low, const char *pszText12)
{
    SimModule m;
    m.u8Addr = u8Addr;
    m.u16Hw = static_cast<u16>((u8High << 8) | u8Low);
    m.text12 = pszText12;
    /* 2024 (bits 22-27: 24), month 11 (bits 18-21), number 1234 + address */
    m.u32SerialWord = (24u << 22) | (11u << 18) | (1234u + u8Addr);
    m.u16Rated = 100;   /* 50 A */
    return m;
}

void SsuBusTest::SetUp()
{
    ModelTest::SetUp();
    // Static, so the task is created once and shared by later tests in the same process.
    static u32 s_u32Idle = 0;
    if (s_u32Idle == 0) {
        ASSERT_EQ(0u, QTA_TaskCreate("SSUIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
    }
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_CAN, s_u32Idle, 0x1, 4096));
    m_reads.Start();
    MakeFactory(kPort);
}

// Can also replace the factory in mid-test: m_pScanner belongs to the deleted one and has to be
// fetched anew. Equipment already in the manager is not removed.
void SsuBusTest::MakeFactory(const SsuPortCfg &stPort)
{
    delete m_pFactory;
    m_pFactory = new CSsuFactory(1, &stPort, kSys);
    m_pScanner = m_pFactory->Scanner(0);
    ASSERT_NE(nullptr, m_pScanner);
}

void SsuBusTest::TearDown()
{
    // The ids are copied before deleting, because the deletions change the manager's list.
    u16 au16Ids[EQM_MAX_EQUIPS] = {};
    const u16 u16Num = m_pManager->GetEquipNum();
    (void)m_pManager->GetEquipIdList(au16Ids);
    for (u16 i = 0; i < u16Num; ++i) {
        (void)SysMaintain_DelEquip(au16Ids[i]);
    }
    m_reads.Stop();
    ModelTest::TearDown();
    delete m_pFactory;
    MsgHead *pstMsg = nullptr;
    // Frames left over would otherwise be received by the next test.
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_CAN, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

// A snapshot in instance order; its pointers last only as long as the equipment does.
std::vector<CSsuEquipment *> SsuBusTest::Modules()
{
    std::vector<CSsuEquipment *> out;
    const u16 u16Num = m_pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_SSU, i, &pEquip) == 0) {
            out.push_back(dynamic_cast<CSsuEquipment *>(pEquip));
        }
    }
    return out;
}

CSsuEquipment *SsuBusTest::ModuleAt(u8 u8Addr)
{
    for (CSsuEquipment *p : Modules()) {
        if (U32(p, SSU_SIG_ADDR) == u8Addr) {
            return p;
        }
    }
    return nullptr;
}

CSsuEquipment *SsuBusTest::ModuleOfSlot(u16 u16Slot)
{
    for (CSsuEquipment *p : Modules()) {
        EquipInfo st = {};
        if (p->GetEquipInfo(&st) == 0 && st.u16Ordinal == u16Slot) {
            return p;
        }
    }
    return nullptr;
}

CSsuSummary *SsuBusTest::Summary()
{
    CIvraEquipmentBase *pEquip = nullptr;
    return (m_pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_SSU_SUMMARY, 1, &pEquip) == 0)
               ? dynamic_cast<CSsuSummary *>(pEquip)
               : nullptr;
}

// The factory goes first so that modules it creates run in the same tick, and Pump last so that
// frames from this tick are answered before the next. A new summary does its pass on its first run
// and then on its eleventh.
void SsuBusTest::Tick(u32 u32Count)
{
    for (u32 i = 0; i < u32Count; ++i) {
        ++m_u32Tick;
        (void)m_pFactory->CreateEquip();
        for (CSsuEquipment *p : Modules()) {
            (void)p->Run();
        }
        CSsuSummary *pSummary = Summary();
        if (pSummary != nullptr) {
            (void)pSummary->Run();
        }
        Pump();
    }
}

// The state is checked before each tick, so a state already reached costs none; with a limit of 3
// there are at most 3 ticks and 4 checks.
bool SsuBusTest::RunToState(u16 u16State, u32 u32Limit)
{
    for (u32 i = 0; i < u32Limit; ++i) {
        if (m_pScanner->State() == u16State) {
            return true;
        }
        Tick();
    }
    return m_pScanner->State() == u16State;
}

// Puts 8 header bytes before the data, the key low byte first, so type 0x8012 gives 0x12, 0x80.
// The key is the equipment type for the factory and the equipment id for a module.
std::vector<u8> SsuBusTest::Payload(u16 u16Key, u8 u8Addr, u8 u8Protocol, u8 u8Control, const std::vector<u8> &data)
{
    std::vector<u8> payload = {static_cast<u8>(u16Key), static_cast<u8>(u16Key >> 8), u8Addr, u8Protocol, u8Control,
                               1, 0, static_cast<u8>(data.size())};
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

// Calls the handler directly and frees the message right after, so the handler must not keep the
// pointer.
void SsuBusTest::PostToFactory(u8 u8Addr, u8 u8Protocol, u8 u8Control, const std::vector<u8> &data, u16 u16Src)
{
    const std::vector<u8> payload = Payload(IVRA_EQUIP_TYPE_SSU, u8Addr, u8Protocol, u8Control, data);
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    (void)m_pFactory->OnDeviceMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
}

void SsuBusTest::PostToModule(CIvraEquipmentBase *pModule, u8 u8Addr, u8 u8Control, const std::vector<u8> &data)
{
    const std::vector<u8> payload = Payload(pModule->GetEquipId(), u8Addr, SSU_PROTOCOL, u8Control, data);
    MsgHead *pstMsg = IVRA_MsgAlloc(12, IVRA_MSG_PORT_CAN_SEND, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    (void)pModule->ProcEquipMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
}

void SsuBusTest::Identity(const SimModule &m)
{
    auto be32 = [](u32 v) {
        return std::vector<u8>{static_cast<u8>(v >> 24), static_cast<u8>(v >> 16), static_cast<u8>(v >> 8),
                               static_cast<u8>(v)};
    };
    std::vector<u8> d1 = {0, 1, 0, 0};
    const std::vector<u8> w1 = be32(0x00C0FFEEu);
    d1.insert(d1.end(), w1.begin(), w1.end());
    std::vector<u8> d2 = {0, 2, static_cast<u8>(m.u16Rated >> 8), static_cast<u8>(m.u16Rated)};
    const std::vector<u8> w2 = be32(m.u32SerialWord);
    d2.insert(d2.end(), w2.begin(), w2.end());
    std::vector<u8> d3 = {0, 3};
    // Characters 0-5 go here and 6-11 in answer 4; characters 12-19 of the serial come from the
    // word in answer 2.
    d3.insert(d3.end(), m.text12.begin(), m.text12.begin() + 6);
    std::vector<u8> d4 = {0, 4};
    d4.insert(d4.end(), m.text12.begin() + 6, m.text12.begin() + 12);
    /* the answer that creates comes first on this bus, so the others find the module */
    PostToFactory(m.u8Addr, SSU_PROTOCOL, SSU_CTRL_IDENTITY,
                  {0, 6, static_cast<u8>(m.u16Hw >> 8), static_cast<u8>(m.u16Hw), 0, 0, 0, 0});
    PostToFactory(m.u8Addr, SSU_PROTOCOL, SSU_CTRL_IDENTITY, d1);
    PostToFactory(m.u8Addr, SSU_PROTOCOL, SSU_CTRL_IDENTITY, d2);
    PostToFactory(m.u8Addr, SSU_PROTOCOL, SSU_CTRL_IDENTITY, d3);
    PostToFactory(m.u8Addr, SSU_PROTOCOL, SSU_CTRL_IDENTITY, d4);
    PostToFactory(m.u8Addr, SSU_PROTOCOL, SSU_CTRL_IDENTITY, {0, 5, 2, 0, 1, 7, 0, 0});
}

// The limit of 1000 rounds ends the loop even if reads keep producing further reads.
void SsuBusTest::Pump()
{
    for (u32 i = 0; i < 1000 && PumpOnce(); ++i) {
    }
}

// Works in two phases: it empties the queue into a list, then answers the list, so frames posted
// by the answers wait for a later round. The result covers reads only; a round that saw nothing
// but frames returns false.
bool SsuBusTest::PumpOnce()
{
    MsgHead *pstMsg = nullptr;
    std::vector<Sent> now;
    bool bTaken = false;
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_CAN, &pstMsg, 0) == 0) {
        if (m_reads.Take(IVRA_MODULE_PORT_CAN, pstMsg)) {
            IVRA_MsgFree(pstMsg);
            bTaken = true;
            continue;
        }
        const u8 *p = IVRA_MsgPayload(pstMsg);
        const std::vector<u8> bytes(p, p + pstMsg->u16PayloadLen);
        if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG) {
            m_regs.push_back(bytes);
        } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_UNREG) {
            m_unregs.push_back(bytes);
        } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_CAN_SEND && bytes.size() == CAN_TOOL_FRAME_LEN) {
            /* packed: address, protocol, control, 1, 0, length, data */
            EXPECT_EQ(SSU_PROTOCOL, bytes[1]);
            EXPECT_EQ(1u, bytes[3]);
            EXPECT_EQ(8u, bytes[5]);
            now.push_back({m_u32Tick, bytes[0], bytes[2], std::vector<u8>(bytes.begin() + 6, bytes.end())});
        }
        IVRA_MsgFree(pstMsg);
    }
    for (const Sent &s : now) {
        m_sent.push_back(s);
        // Only the broadcast is answered; an identity request to a single address gets no reply
        // from this bus.
        if (s.u8Control == SSU_CTRL_IDENTITY && s.u8Addr == SSU_BROADCAST_ADDR) {
            for (const SimModule &m : m_bus) {
                if (!m.bSilent) {
                    Identity(m);
                }
            }
        } else if (s.u8Control == SSU_CTRL_VALUES) {
            for (const SimModule &m : m_bus) {
                // A simulated module answers only once its model exists, since the reply is
                // delivered to that model.
                CSsuEquipment *pModule = ModuleAt(m.u8Addr);
                if (m.u8Addr != s.u8Addr || m.bSilent || pModule == nullptr) {
                    continue;
                }
                auto value = [&](u16 u16Sig, u32 v) {
                    PostToModule(pModule, m.u8Addr, SSU_CTRL_VALUES,
                                 {static_cast<u8>(u16Sig >> 8), static_cast<u8>(u16Sig), 0, 0, static_cast<u8>(v >> 24),
                                  static_cast<u8>(v >> 16), static_cast<u8>(v >> 8), static_cast<u8>(v)});
                };
                // Whatever values were asked for, the answer is these two signals; 0x181 travels
                // as 0x01, 0x81.
                value(0x181, m.u32OutCurrRaw);
                value(0x183, m.u32Status);
            }
        }
    }
    const bool bAnswered = m_reads.Settle();
    return bTaken || bAnswered;
}

std::vector<Sent> SsuBusTest::SentWith(u8 u8Control, u8 u8Addr) const
{
    std::vector<Sent> out;
    for (const Sent &s : m_sent) {
        if (s.u8Control == u8Control && s.u8Addr == u8Addr) {
            out.push_back(s);
        }
    }
    return out;
}

// Searching on from one character further counts overlapping hits as well: "aa" is found twice in
// "aaa".
u32 SsuBusTest::LogCount(const std::string &text) const
{
    const std::string log = RunLog();
    u32 n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace ssutest
