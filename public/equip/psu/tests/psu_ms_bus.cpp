/*
 * Plays the far end of the port: frames the unit queues are read, recorded in m_sent and answered
 * from the script in m_rects by calling the message handlers directly. A tick runs the factory,
 * the rectifiers and the group in that order and then pumps the queue, so an answer is first acted
 * on in the next tick. Tests change m_rects and clear m_sent between ticks to steer and observe
 * the unit. The port's module is registered before the factory starts, because the factory's
 * registrations land in that same queue and are counted.
 */
#include "psu_ms_bus.h"

#include <cstring>

#include "ivra_sys_maintain_mgr.h"
#include "messages.h"
#include "psu_bus.h"
#include "qta.h"

namespace psutest {

const PsuPortCfg kMsPort = {IVRA_MODULE_PORT_MSP2, 0xFF, 0xFF, 2, 12, 0xFFFF, 0xFFFF,
                            nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {
// High byte first: 5350 is appended as 14 E6. The parameter hides the type of the same name, so
// inside the body u16 is the value.
void Put16(std::vector<u8> *p, u16 u16) { p->insert(p->end(), {static_cast<u8>(u16 >> 8), static_cast<u8>(u16)}); }
void Put32(std::vector<u8> *p, u32 u32)
{
    Put16(p, static_cast<u16>(u32 >> 16));
    Put16(p, static_cast<u16>(u32));
}
}  // namespace

void PsuMsBusTest::SetUp()
{
    ModelTest::SetUp();
    // Keeps its value from one test to the next, so the task is created once per process and later
    // set-ups reuse its id.
    static u32 s_u32Idle = 0;
    if (s_u32Idle == 0) {
        ASSERT_EQ(0u, QTA_TaskCreate("PSUMSIDLE", &s_u32Idle, zevtest::IdleTask, 20, 0, 0, nullptr));
    }
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_MSP2, s_u32Idle, 0x1, 4096));
    // A global that a test can leave at 1 by stopping in the middle of a label upload; the next
    // test must start from 0.
    g_u32PsuElabelBusy = 0;
    m_reads.Start();
    ASSERT_EQ(0, Psu_CreateGroupEquip(&kSys));
    CIvraEquipmentBase *pGroup = nullptr;
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, &pGroup));
    m_pGroup = dynamic_cast<CEquipPsuGroup *>(pGroup);
    ASSERT_NE(nullptr, m_pGroup);
    m_pFactory = new CPsuFactoryMs(&kMsPort, &kSys);
    ASSERT_EQ(0, m_pFactory->Init());
    Pump();
    ASSERT_EQ(3u, m_u32Regs) << "announcements and information, bar code, class";
    // From here on the counter holds only what the test itself causes.
    m_u32Regs = 0;
}

void PsuMsBusTest::TearDown()
{
    u16 au16Ids[EQM_MAX_EQUIPS] = {};
    // The ids are copied before the first deletion, so the loop does not depend on a list that
    // changes while it runs. The group is among them, so m_pGroup must not be used afterwards.
    const u16 u16Num = m_pManager->GetEquipNum();
    (void)m_pManager->GetEquipIdList(au16Ids);
    for (u16 i = 0; i < u16Num; ++i) {
        (void)SysMaintain_DelEquip(au16Ids[i]);
    }
    m_reads.Stop();
    ModelTest::TearDown();
    delete m_pFactory;
    MsgHead *pstMsg = nullptr;
    // A message left here would be read by the next set-up, whose count of exactly three
    // registrations would then fail.
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_MSP2, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

std::vector<u8> PsuMsBusTest::Reply(u16 u16Key, u8 u8Conn, u8 u8Addr, u16 u16Cmd, const std::vector<u8> &data)
{
    // The key goes low byte first, unlike the length and the command. The length counts the
    // command and the data but not the head: two data bytes give 00 04.
    std::vector<u8> p = {static_cast<u8>(u16Key), static_cast<u8>(u16Key >> 8), u8Conn, u8Addr};
    Put16(&p, static_cast<u16>(data.size() + 2));
    Put16(&p, u16Cmd);
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

u16 PsuMsBusTest::ToFactory(const std::vector<u8> &payload, u16 u16Src)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(payload.size()));
    EXPECT_NE(nullptr, pstMsg);
    if (pstMsg == nullptr) {
        // Differs from the 0 and 1 that the tests expect of the handlers, so a failed allocation
        // cannot pass for either.
        return 0xFFFF;
    }
    if (!payload.empty()) {
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    }
    // The handler is called directly and the message freed here afterwards, so no queue or task
    // switch lies between a reply and its effect.
    const u16 u16Ret = m_pFactory->OnDeviceMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    return u16Ret;
}

u16 PsuMsBusTest::ToPsu(CEquipMsPsu *pPsu, const std::vector<u8> &payload, u16 u16Src)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, IVRA_MSG_PORT_CAN_SEND, 0, static_cast<u16>(payload.size()));
    EXPECT_NE(nullptr, pstMsg);
    if (pstMsg == nullptr) {
        return 0xFFFF;
    }
    if (!payload.empty()) {
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    }
    // The caller chooses the object; the key inside the payload does not route the message here.
    const u16 u16Ret = pPsu->ProcEquipMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    return u16Ret;
}

std::vector<CEquipMsPsu *> PsuMsBusTest::Psus()
{
    std::vector<CEquipMsPsu *> out;
    const u16 u16Num = m_pManager->GetTypeEquipNum(PSU_TYPE);
    // Type indexes start at 1. An object of another class gives a null entry, which callers have
    // to check.
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) == 0) {
            out.push_back(dynamic_cast<CEquipMsPsu *>(pEquip));
        }
    }
    return out;
}

CEquipMsPsu *PsuMsBusTest::PsuAt(u8 u8Addr)
{
    for (CEquipMsPsu *p : Psus()) {
        // The object and its address signal must both agree, so a rectifier whose signal is not
        // yet written still counts as absent.
        if (p != nullptr && p->GetAddr() == u8Addr && U32(p, PSU_SIG_ADDR) == u8Addr) {
            return p;
        }
    }
    return nullptr;
}

void PsuMsBusTest::Tick(u32 u32Count)
{
    for (u32 i = 0; i < u32Count; ++i) {
        // Raised before anything runs, so frames pumped at the end of this tick carry its number.
        ++m_u32Tick;
        (void)m_pFactory->CreateEquip();
        for (CEquipMsPsu *p : Psus()) {
            if (p != nullptr) {
                (void)p->Run();
            }
        }
        (void)m_pGroup->Run();
        Pump();
    }
}

bool PsuMsBusTest::ScanAll(u32 u32Limit)
{
    for (u32 i = 0; i < u32Limit; ++i) {
        bool bAll = true;
        for (const MsRect &r : m_rects) {
            bAll = bAll && PsuAt(r.u8Addr) != nullptr;
        }
        // Looked at before ticking: with an empty script the scan succeeds without a tick.
        if (bAll) {
            return true;
        }
        Tick();
    }
    return false;
}

std::vector<MsSent> PsuMsBusTest::FramesOf(u16 u16Cmd) const
{
    std::vector<MsSent> out;
    for (const MsSent &s : m_sent) {
        if (s.u8Kind == 1 && s.u16Cmd == u16Cmd) {
            out.push_back(s);
        }
    }
    return out;
}

void PsuMsBusTest::Pump()
{
    // Another pass follows only label reads. Frames the unit queues while its replies are being
    // handled otherwise wait for the next pump. The bound ends a read that would never settle.
    for (u32 i = 0; i < 1000 && PumpOnce(); ++i) {
    }
}

bool PsuMsBusTest::PumpOnce()
{
    // Frames are collected first and answered once the queue is empty, because an answer runs unit
    // code that may queue more.
    std::vector<MsSent> sent;
    MsgHead *pstMsg = nullptr;
    bool bTaken = false;
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_MSP2, &pstMsg, 0) == 0) {
        // Label reads go to the simulator and never appear in m_sent.
        if (m_reads.Take(IVRA_MODULE_PORT_MSP2, pstMsg)) {
            IVRA_MsgFree(pstMsg);
            bTaken = true;
            continue;
        }
        const u8 *p = IVRA_MsgPayload(pstMsg);
        if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG) {
            ++m_u32Regs;
        } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_UNREG) {
            ++m_u32Unregs;
        } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && pstMsg->u16PayloadLen >= 3 && p[0] == 5) {
            // The lengths are tested before the bytes are read. A search has its address in byte
            // 2; a frame has it in byte 1, the command in bytes 4 and 5 and data from byte 6.
            sent.push_back({m_u32Tick, 5, p[2], 0, {}});
        } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && pstMsg->u16PayloadLen >= 6 && p[0] == 1) {
            sent.push_back({m_u32Tick, 1, p[1], static_cast<u16>((p[4] << 8) | p[5]),
                            std::vector<u8>(p + 6, p + pstMsg->u16PayloadLen)});
        }
        IVRA_MsgFree(pstMsg);
    }
    for (const MsSent &s : sent) {
        m_sent.push_back(s);
        if (s.u8Kind != 1) {
            continue;
        }
        for (MsRect &r : m_rects) {
            if (r.u8Addr != s.u8Addr || r.bGone) {
                continue;
            }
            // Common start of the answers: two FF bytes, then the result byte, 0 for success.
            std::vector<u8> d = {0xFF, 0xFF, 0};
            CEquipMsPsu *pPsu = PsuAt(r.u8Addr);
            switch (s.u16Cmd) {
                case PSU_MS_CMD_CLASS:
                    if (r.iClass >= 0) {
                        d.push_back(static_cast<u8>(r.iClass));
                        (void)ToFactory(Reply(PSU_TYPE, 0, r.u8Addr, s.u16Cmd, d));
                    }
                    break;
                case PSU_MS_CMD_BARCODE: {
                    d.resize(44, 0);
                    memcpy(d.data() + 8, "24-06-15", 8);
                    // Copies 20 bytes whatever the string holds, so a scripted serial must be at
                    // least that long.
                    memcpy(d.data() + 21, r.serial.data(), 20);
                    d[43] = r.u8AcIn;
                    (void)ToFactory(Reply(PSU_TYPE, 0, r.u8Addr, s.u16Cmd, d));
                    break;
                }
                case PSU_MS_CMD_INFO:
                    d.resize(47, 0);
                    d[3] = r.u8Major;
                    d[4] = r.u8Minor;
                    d[5] = 2;   /* B */
                    d[6] = 7;
                    d[7] = 24;
                    d[8] = 6;
                    d[9] = 16;
                    d[45] = r.u8Sfid;
                    d[46] = 6;
                    (void)ToFactory(Reply(PSU_TYPE, 0, r.u8Addr, s.u16Cmd, d));
                    break;
                case PSU_MS_CMD_STATUS:
                case PSU_MS_CMD_OUTPUT:
                case PSU_MS_CMD_ANALOG:
                case PSU_MS_CMD_ONOFF:
                case PSU_MS_CMD_RATED:
                case PSU_MS_CMD_GROUP:
                    // Counted before the silence check, so polls that get no answer are included.
                    ++r.u32Polls;
                    if (r.bSilent || pPsu == nullptr) {
                        break;
                    }
                    if (s.u16Cmd == PSU_MS_CMD_STATUS) {
                        d.insert(d.end(), r.au8Status, r.au8Status + 3);
                    } else if (s.u16Cmd == PSU_MS_CMD_OUTPUT) {
                        Put16(&d, r.u16Volt);
                        Put16(&d, r.u16Curr);
                    } else if (s.u16Cmd == PSU_MS_CMD_ANALOG) {
                        Put16(&d, static_cast<u16>(r.s16Ac));
                        Put16(&d, 250);     /* 2.5 A in */
                        Put16(&d, 5000);    /* 50 Hz */
                        Put32(&d, 58000);   /* 580 W in */
                        Put32(&d, 53500);   /* 535 W out */
                        Put16(&d, 9600);
                        Put16(&d, 3100);
                    } else if (s.u16Cmd == PSU_MS_CMD_ONOFF) {
                        // The state takes the place of the result byte here: a request with 1 in
                        // its third byte is answered AA, off, and others 55, on.
                        d[2] = (s.data.size() > 2 && s.data[2] == 1) ? 0xAA : 0x55;
                        d.push_back(0);
                    }
                    (void)ToPsu(pPsu, Reply(pPsu->GetEquipId(), 0, r.u8Addr, s.u16Cmd, d));
                    break;
                default: break;
            }
        }
    }
    const bool bAnswered = m_reads.Settle();
    return bTaken || bAnswered;
}

u32 PsuMsBusTest::LogCount(const std::string &text) const
{
    const std::string log = RunLog();
    u32 n = 0;
    // Advances by one character, so overlapping matches count too, and several matches in one log
    // line count separately.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace psutest
