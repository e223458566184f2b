/*
 * Runs the factory, the rectifiers and the group against a simulated CAN port, all in the test's
 * own thread. Messages that the models queue for the port module are drained by PumpOnce, which
 * turns the 14-byte frames into records in m_frames and then calls the models' message handlers
 * directly with the scripted answers. SetUp must register the port's queue before the factory is
 * initialised, because the first registrations land in that queue. m_rects decides who answers,
 * and m_u32Tick stamps each recorded frame. TearDown removes the equipments before it deletes the
 * factory and empties the queue last.
 */
#include "psu_bus.h"

#include <cstring>

#include "ivra_sys_maintain_mgr.h"
#include "messages.h"
#include "qta.h"

namespace psutest {

const PsuSysSigCfg kSys = {0x8001, 0x2021, 0x2101, 0x1102, 0x1101, 4, PSU_GROUP_TYPE, PSU_GROUP_ID};
const PsuPortCfg kPort = {IVRA_MODULE_PORT_CAN, 0xFF, 0xFF, 10, 12, 0xFFFF, 0xFFFF,
                          nullptr, nullptr, nullptr, nullptr, nullptr};

void PsuBusTest::SetUp()
{
    ModelTest::SetUp();
    // Static, so the idle task is created once per process, while the queue registration below is
    // repeated for each test with the same task id.
    static u32 s_u32Idle = 0;
    if (s_u32Idle == 0) {
        ASSERT_EQ(0u, QTA_TaskCreate("PSUIDLE", &s_u32Idle, zevtest::IdleTask, 20, 0, 0, nullptr));
    }
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_CAN, s_u32Idle, 0x1, 4096));
    g_u32PsuElabelBusy = 0;
    m_reads.Start();
    m_pFactory = new CPsuFactoryCan(&kPort, &kSys);
    ASSERT_EQ(0, m_pFactory->Init());
    Pump();
    ASSERT_EQ(3u, m_u32Regs) << "probe replies, announcements and address reports";
    // Cleared so that a test counts its own registrations from zero, without the three from Init.
    m_u32Regs = 0;
}

void PsuBusTest::TearDown()
{
    // The ids are copied out before the first deletion, so the loop does not depend on the
    // manager's list while equipments leave it.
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
    // Frees what is still queued, including anything posted during the steps above.
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_CAN, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

std::vector<CEquipCanPsu *> PsuBusTest::Psus()
{
    std::vector<CEquipCanPsu *> out;
    const u16 u16Num = m_pManager->GetTypeEquipNum(PSU_TYPE);
    // Type indexes start at 1, so the count itself is the last valid index.
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) == 0) {
            out.push_back(dynamic_cast<CEquipCanPsu *>(pEquip));
        }
    }
    return out;
}

CEquipCanPsu *PsuBusTest::PsuAt(u8 u8Addr)
{
    for (CEquipCanPsu *p : Psus()) {
        if (p != nullptr && p->GetAddr() == u8Addr) {
            return p;
        }
    }
    return nullptr;
}

void PsuBusTest::Tick(u32 u32Count)
{
    for (u32 i = 0; i < u32Count; ++i) {
        // Raised before the models run: frames of the first Tick carry 1, those pumped in SetUp
        // carry 0.
        ++m_u32Tick;
        (void)m_pFactory->CreateEquip();
        for (CEquipCanPsu *p : Psus()) {
            (void)p->Run();
        }
        CIvraEquipmentBase *pGroup = nullptr;
        if (m_pManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, &pGroup) == 0) {
            (void)pGroup->Run();
        }
        Pump();
    }
}

void PsuBusTest::PostToFactory(u16 u16Type, u8 u8Addr, u8 u8Protocol, u8 u8Func, const std::vector<u8> &data,
                               u16 u16Src)
{
    // The length byte holds the data size before the padding to 16 bytes, so short data still
    // reports its true length.
    std::vector<u8> payload = {0x02, 0x80, u8Addr, u8Protocol, u8Func, 1, 0, static_cast<u8>(data.size())};
    payload.insert(payload.end(), data.begin(), data.end());
    payload.resize(16, 0);
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    (void)m_pFactory->OnDeviceMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
}

u16 PsuBusTest::PostToPsu(CEquipCanPsu *pPsu, const std::vector<u8> &data, u16 u16Src)
{
    const u16 u16Id = pPsu->GetEquipId();
    // The equipment id goes low byte first, 0x1100 as 00 11. The length byte is fixed at 8, so
    // callers pass eight data bytes.
    std::vector<u8> payload = {static_cast<u8>(u16Id), static_cast<u8>(u16Id >> 8), static_cast<u8>(pPsu->GetAddr()),
                               0x21, 0x40, 1, 0, 8};
    payload.insert(payload.end(), data.begin(), data.end());
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, IVRA_MSG_PORT_CAN_SEND, 0, static_cast<u16>(payload.size()));
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    const u16 u16Ret = pPsu->ProcEquipMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    return u16Ret;
}

void PsuBusTest::Identity(const Rect &r)
{
    auto word = [](u16 u16Vid, u32 u32) {
        return std::vector<u8>{static_cast<u8>(u16Vid >> 8), static_cast<u8>(u16Vid), 0, 0, static_cast<u8>(u32 >> 24),
                               static_cast<u8>(u32 >> 16), static_cast<u8>(u32 >> 8), static_cast<u8>(u32)};
    };
    // Copies six serial characters from uAt. The calls use 0 and 6, so r.serial needs at least 12
    // characters.
    auto text = [&](u16 u16Vid, size_t uAt) {
        std::vector<u8> d = {0, static_cast<u8>(u16Vid)};
        d.insert(d.end(), r.serial.begin() + static_cast<long>(uAt), r.serial.begin() + static_cast<long>(uAt) + 6);
        return d;
    };
    PostToFactory(IVRA_MSG_PORT_SEND, r.u8Soft, 0x21, 0x50, word(1, r.u32Rated));
    PostToFactory(IVRA_MSG_PORT_SEND, r.u8Soft, 0x21, 0x50, word(2, r.u32SerialWord));
    PostToFactory(IVRA_MSG_PORT_SEND, r.u8Soft, 0x21, 0x50, text(3, 0));
    PostToFactory(IVRA_MSG_PORT_SEND, r.u8Soft, 0x21, 0x50, text(4, 6));
    PostToFactory(IVRA_MSG_PORT_SEND, r.u8Soft, 0x21, 0x50, {0, 5, 0x02, 0x00, 0x01, 0x02, 0, 0});
    PostToFactory(IVRA_MSG_PORT_SEND, r.u8Soft, 0x21, 0x50,
                  {0, 6, static_cast<u8>(r.u16Hw >> 8), static_cast<u8>(r.u16Hw), 0, 0, 0, 0});
}

void PsuBusTest::Announce()
{
    for (const Rect &r : m_rects) {
        PostToFactory(IVRA_MSG_PORT_SEND, r.u8Soft, 0x20, 0x10, {0, 0, 0, 0, 0, 0, 0, 0});
    }
}

void PsuBusTest::Pump()
{
    // Stops after 1000 rounds at the latest. Ordinary frames do not ask for another round; label
    // read traffic does.
    for (u32 i = 0; i < 1000 && PumpOnce(); ++i) {
    }
}

bool PsuBusTest::PumpOnce()
{
    MsgHead *pstMsg = nullptr;
    std::vector<std::vector<u8>> sent;
    bool bTaken = false;
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_CAN, &pstMsg, 0) == 0) {
        if (m_reads.Take(IVRA_MODULE_PORT_CAN, pstMsg)) {
            IVRA_MsgFree(pstMsg);
            bTaken = true;
            continue;
        }
        const u8 *p = IVRA_MsgPayload(pstMsg);
        if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG) {
            ++m_u32Regs;
        } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_UNREG) {
            ++m_u32Unregs;
        } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_CAN_SEND && pstMsg->u16PayloadLen == 14) {
            // Copied because the message is freed just below, and answered after the queue is
            // empty.
            sent.emplace_back(p, p + 14);
        }
        IVRA_MsgFree(pstMsg);
    }
    for (const std::vector<u8> &f : sent) {
        // Example: address 3, protocol 0x21, function 0x80, f[3] = 1 and f[4] = 0 give 0x10800000
        // + 0x30000 + 0x8000 + 0x80 + 0x7E = 0x108380FE.
        const u32 u32Id = (static_cast<u32>(f[1] & 0x3F) << 23) | (static_cast<u32>(f[0] & 0x7F) << 16) |
                          (static_cast<u32>(f[2]) << 8) | (static_cast<u32>(f[3] & 1) << 7) | ((0x7Eu + f[4]) & 0x7Fu);
        m_frames.push_back({m_u32Tick, u32Id, std::vector<u8>(f.begin() + 6, f.begin() + 6 + f[5])});
        const u8 u8Addr = f[0], u8Func = f[2];
        if (u8Func == 0x80 && f[5] == 8 && f[6] == 0x01 && f[7] == 0x3A && f[9] == 1) {
            Announce();
        }
        // The loop does not stop at the first match, so entries sharing a soft address each
        // answer.
        for (Rect &r : m_rects) {
            if (r.u8Soft != u8Addr) {
                continue;
            }
            if (u8Func == 0x50) {
                Identity(r);
            } else if (u8Func == 0x40) {
                ++r.u32Queries;
                CEquipCanPsu *pPsu = PsuAt(u8Addr);
                // The query is counted before this test: with u32Silent = 3, queries 1 to 3 are
                // answered and the fourth is not.
                if (pPsu != nullptr && (r.u32Silent == 0 || r.u32Queries <= r.u32Silent)) {
                    (void)PostToPsu(pPsu, {0x01, 0x75, 0, 0, 0x00, 0x00, 0xD6, 0x00});   /* 53.5 V */
                }
            }
        }
    }
    // Called before the return expression, since inside the || it would be skipped whenever bTaken
    // is true.
    const bool bAnswered = m_reads.Settle();
    return bTaken || bAnswered;
}

u32 PsuBusTest::LogCount(const std::string &text) const
{
    const std::string log = RunLog();
    u32 n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace psutest
