/*
 * Plays the far end of the CAN port for the battery models and steps them by hand. Tick runs the
 * factory, the boards and the group, then Pump empties the port's queue, records registrations and
 * frames, and lets the scripted boards answer. The answers bypass the queue: they are built as
 * messages and passed straight to OnDeviceMsg of the factory or ProcEquipMsg of a board, so the
 * models act on them in their next run. SetUp has to register the queue before a model runs, and
 * TearDown removes the equipments before it frees the objects and the messages left over.
 */
#include "acb_bus.h"

#include <cstring>

#include "drv_adapter.h"
#include "drv_dido.h"
#include "drv_eeprom.h"
#include "ivra_sys_maintain_mgr.h"
#include "qta.h"

namespace acbtest {

const AcbPortCfg kPort = {IVRA_MODULE_PORT_CAN, 16};
const AcbSysSigCfg kSys = {0x8001, 0x2101, 0x2022, 0};

namespace {
// Never returns and does no work; its task id is what the queue registration in SetUp asks for.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}
}  // namespace

std::vector<u8> AcbBusTest::Item(u16 u16Item, u16 u16Word, u32 u32Value, u8 u8Code)
{
    // The code takes the high nibble of byte 0, the item the next 12 bits, then word and value
    // follow high byte first. Item(0x109, 12, 0, 1) gives 11 09 00 0C 00 00 00 00.
    return {static_cast<u8>((u8Code << 4) | ((u16Item >> 8) & 0x0F)), static_cast<u8>(u16Item),
            static_cast<u8>(u16Word >> 8),   static_cast<u8>(u16Word),
            static_cast<u8>(u32Value >> 24), static_cast<u8>(u32Value >> 16),
            static_cast<u8>(u32Value >> 8),  static_cast<u8>(u32Value)};
}

u32 AcbBusTest::Bits(float f)
{
    // Copies the bit pattern instead of converting the number: 100.0f becomes 0x42C80000, not 100.
    u32 u32 = 0;
    memcpy(&u32, &f, 4);
    return u32;
}

void AcbBusTest::SetUp()
{
    ModelTest::SetUp();
    // Static, so the task is created by the first test of the process and its id is reused by the
    // later ones.
    static u32 s_u32Idle = 0;
    if (s_u32Idle == 0) {
        ASSERT_EQ(0u, QTA_TaskCreate("ACBIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
    }
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_CAN, s_u32Idle, 0x1, 4096));
    m_reads.Start();
    // Static state outlives a fixture object, so it is reset before this test's factory and boards
    // exist.
    CAcbSampCtrl::ResetStatics();
    DRV_EepromResetForTest();
    DRV_CfgResetForTest();
    ASSERT_EQ(0, DRV_CfgInit());
    ASSERT_EQ(0, DRV_DoInit());
    m_pSys = new modeltest::StandInDevice(1, 0x8001, m_u32Handle,
                                          {{0x2022, IVRA_TYPE_U32}, {0x2101, IVRA_TYPE_U32}, {0x1184, IVRA_TYPE_RAW},
                                           {0x1181, IVRA_TYPE_RAW}, {0x2061, IVRA_TYPE_U32}, {0x2060, IVRA_TYPE_U32}});
    ASSERT_TRUE(m_pSys->Add());
    // 6 is the battery type under which the boards are searched for; a test that wants the bus
    // quiet has to change this signal.
    m_pSys->SetU(0x2022, 6);
    m_pSys->SetU(0x2101, 0);
    m_pFactory = new CAcbFactory(&kPort, &kSys);
}

void AcbBusTest::TearDown()
{
    // The ids are copied out before the first removal, so deleting equipments does not disturb the
    // loop.
    u16 au16Ids[EQM_MAX_EQUIPS] = {};
    const u16 u16Num = m_pManager->GetEquipNum();
    (void)m_pManager->GetEquipIdList(au16Ids);
    for (u16 i = 0; i < u16Num; ++i) {
        (void)SysMaintain_DelEquip(au16Ids[i]);
    }
    m_reads.Stop();
    ModelTest::TearDown();
    delete m_pFactory;
    delete m_pSys;
    MsgHead *pstMsg = nullptr;
    // The queue outlives the fixture; a message left in it would show up as a frame of the next
    // test. The wait of 0 ends the loop as soon as the queue is empty.
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_CAN, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

std::vector<CAcbEquipment *> AcbBusTest::Boards()
{
    std::vector<CAcbEquipment *> out;
    const u16 u16Num = m_pManager->GetTypeEquipNum(ACB_TYPE);
    // Type indexes count from 1, hence the inclusive upper bound.
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pManager->GetEquipByTypeIndex(ACB_TYPE, i, &pEquip) == 0) {
            out.push_back(dynamic_cast<CAcbEquipment *>(pEquip));
        }
    }
    return out;
}

CAcbEquipment *AcbBusTest::BoardAt(u32 u32Addr)
{
    for (CAcbEquipment *p : Boards()) {
        if (p != nullptr && EquipGetU32(p, ACB_SIG_ADDR, IVRA_INVALID_U32) == u32Addr) {
            return p;
        }
    }
    return nullptr;
}

CAcbGroup *AcbBusTest::Group()
{
    CIvraEquipmentBase *pEquip = nullptr;
    // Null until a group exists, which Tick allows for.
    return (m_pManager->GetEquipByTypeIndex(ACB_GROUP_TYPE, 1, &pEquip) == 0) ? dynamic_cast<CAcbGroup *>(pEquip)
                                                                              : nullptr;
}

void AcbBusTest::Tick(u32 u32Count)
{
    for (u32 i = 0; i < u32Count; ++i) {
        // Advanced before the models run, so a frame carries the number of the run that sent it.
        // The board list is read after CreateEquip, so a board created in this tick also runs in
        // it.
        ++m_u32Tick;
        (void)m_pFactory->CreateEquip();
        for (CAcbEquipment *p : Boards()) {
            (void)p->Run();
        }
        CAcbGroup *pGroup = Group();
        if (pGroup != nullptr) {
            (void)pGroup->Run();
        }
        MaintainTick();
        Pump();
    }
}

bool AcbBusTest::UntilPoll(u32 u32Max)
{
    // Ticks before it looks at the state, so even a factory that already polls is run once more.
    for (u32 i = 0; i < u32Max; ++i) {
        Tick();
        if (m_pFactory->GetState() == ACB_ST_POLL) {
            return true;
        }
    }
    return false;
}

void AcbBusTest::PostToFactory(u8 u8Addr, u8 u8Protocol, u8 u8Func, const std::vector<u8> &data, u16 u16Src,
                               u8 u8Len)
{
    // The first two bytes are 0x8019 low byte first, where PostToBoard puts the equipment id. The
    // length byte is set apart from the real data size, so a test can post a frame whose length is
    // wrong.
    std::vector<u8> payload = {0x19, 0x80, u8Addr, u8Protocol, u8Func, 0, 0, u8Len};
    payload.insert(payload.end(), data.begin(), data.end());
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    (void)m_pFactory->OnDeviceMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
}

u16 AcbBusTest::PostToBoard(CAcbEquipment *pBoard, u8 u8Addr, u8 u8Func, const std::vector<u8> &data, u16 u16Src,
                            u8 u8Protocol, u8 u8Len)
{
    const u16 u16Id = pBoard->GetEquipId();
    std::vector<u8> payload = {static_cast<u8>(u16Id), static_cast<u8>(u16Id >> 8), u8Addr, u8Protocol, u8Func, 0, 0,
                               u8Len};
    payload.insert(payload.end(), data.begin(), data.end());
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, IVRA_MSG_PORT_CAN_SEND, 0, static_cast<u16>(payload.size()));
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    // The board's return code goes back to the caller, since tests tell refused frames from
    // dropped ones by it. The call is finished when it returns, so the message can be freed here.
    const u16 u16Ret = pBoard->ProcEquipMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    return u16Ret;
}

void AcbBusTest::Identity(const Board &b)
{
    // A full identity is seven frames. S and T travel together in item 2, S as the word and T as
    // the value.
    PostToFactory(b.u8Addr, ACB_PROTOCOL, 0x50, Item(1, 0, 0x11223344));
    PostToFactory(b.u8Addr, ACB_PROTOCOL, 0x50, Item(2, b.u16S, b.u32T));
    PostToFactory(b.u8Addr, ACB_PROTOCOL, 0x50, {0, 3, 'Z', 'E', 'V', 'K', 'A', 'P'});
    // The last digit is the address modulo 10, so addresses 2 and 12 both send H00002.
    PostToFactory(b.u8Addr, ACB_PROTOCOL, 0x50, {0, 4, 'H', '0', '0', '0', '0', static_cast<u8>('0' + b.u8Addr % 10)});
    PostToFactory(b.u8Addr, ACB_PROTOCOL, 0x50, {0, 5, 0, 3, 0, 1, 0, 7});
    PostToFactory(b.u8Addr, ACB_PROTOCOL, 0x50, Item(6, b.u8Switch != 0 ? b.u8Switch : b.u8Addr, 0));
    PostToFactory(b.u8Addr, ACB_PROTOCOL, 0x50, Item(8, 0, Bits(100.0f)));
}

void AcbBusTest::Pump()
{
    // Another pass is made only while maintenance reads are moving; the bound of 1000 keeps a read
    // that never settles from hanging the test.
    for (u32 i = 0; i < 1000 && PumpOnce(); ++i) {
    }
}

bool AcbBusTest::PumpOnce()
{
    MsgHead *pstMsg = nullptr;
    // Frames are gathered first and answered after the queue is empty, because an answer may make
    // a model queue something new.
    std::vector<Frame> sent;
    bool bTaken = false;
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_CAN, &pstMsg, 0) == 0) {
        // The label reads share this queue, so they are picked out before a message is taken for a
        // model's frame.
        if (m_reads.Take(IVRA_MODULE_PORT_CAN, pstMsg)) {
            IVRA_MsgFree(pstMsg);
            bTaken = true;
            continue;
        }
        const u8 *p = IVRA_MsgPayload(pstMsg);
        if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG || pstMsg->u16MsgType == IVRA_MSG_PORT_UNREG) {
            ++((pstMsg->u16MsgType == IVRA_MSG_PORT_REG) ? m_u32Regs : m_u32Unregs);
            // The low byte of the message type goes in front, 01 for a registration and 02 for a
            // release, so payload byte n is found at index n + 1.
            std::vector<u8> reg = {static_cast<u8>(pstMsg->u16MsgType & 0xFF)};
            reg.insert(reg.end(), p, p + pstMsg->u16PayloadLen);
            m_regs.push_back(reg);
        } else if (pstMsg->u16PayloadLen == 14) {
            /* the raw identifier layout of the CAN port */
            const u32 u32Id = (static_cast<u32>(p[1] & 0x3F) << 23) | (static_cast<u32>(p[0] & 0x7F) << 16) |
                              (static_cast<u32>(p[2]) << 8) | (static_cast<u32>(p[3] & 1) << 7) |
                              ((0x7Eu + p[4]) & 0x7Fu);
            // Six head bytes come before the data, and p[5] is the data length. Head bytes 03 37
            // 40 01 00 give identifier 0x1B8340FE, the same as AcbId(3, 0x40).
            sent.push_back({m_u32Tick, u32Id, pstMsg->u16MsgType, std::vector<u8>(p + 6, p + 6 + p[5])});
        }
        IVRA_MsgFree(pstMsg);
    }
    for (const Frame &f : sent) {
        m_frames.push_back(f);
        const u8 u8Addr = static_cast<u8>((f.u32Id >> 16) & 0x7F);
        const u8 u8Func = static_cast<u8>(f.u32Id >> 8);
        for (Board &b : m_boards) {
            // With u32SilentAfter at 3 the board answers three frames and ignores the fourth. Only
            // queries and polls that were answered count.
            if (b.u8Addr != u8Addr || b.bGone || (b.u32SilentAfter != 0 && b.u32Answered >= b.u32SilentAfter)) {
                continue;
            }
            if (u8Func == ACB_FN_ADDR_QUERY) {
                ++b.u32Answered;
                Identity(b);
            } else if (u8Func == ACB_FN_POLL_A || u8Func == ACB_FN_POLL_B) {
                CAcbEquipment *pBoard = BoardAt(u8Addr);
                // A poll to an address without a model is neither answered nor counted.
                if (pBoard == nullptr) {
                    continue;
                }
                ++b.u32Answered;
                if (u8Func == ACB_FN_POLL_A) {
                    (void)PostToBoard(pBoard, u8Addr, u8Func, Item(0x102, 5, 0));
                    (void)PostToBoard(pBoard, u8Addr, u8Func, Item(0x107, 0, Bits(b.fVolt)));
                    (void)PostToBoard(pBoard, u8Addr, u8Func, Item(0x108, 0, Bits(-4.5f)));
                    (void)PostToBoard(pBoard, u8Addr, u8Func, Item(0x109, 77, 0));
                    (void)PostToBoard(pBoard, u8Addr, u8Func, Item(0x10A, static_cast<u16>(-5), 0));
                } else {
                    // Items 0x160 to 0x16F are the sixteen cells, rising from 3.25 to 3.40 so that
                    // each can be told apart.
                    for (u16 c = 0; c < 16; ++c) {
                        (void)PostToBoard(pBoard, u8Addr, u8Func, Item(0x160 + c, 0, Bits(3.25f + 0.01f * c)));
                    }
                    (void)PostToBoard(pBoard, u8Addr, u8Func, Item(0x172, static_cast<u16>(b.u32Soh), 0));
                }
            }
        }
    }
    // Called on its own line so that it runs even when bTaken is already true; inside the || it
    // would be skipped.
    const bool bAnswered = m_reads.Settle();
    return bTaken || bAnswered;
}

u32 AcbBusTest::LogCount(const std::string &text) const
{
    const std::string log = RunLog();
    u32 n = 0;
    // The search resumes one character further on, so overlapping matches count too.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++n;
    }
    return n;
}

std::vector<Frame> AcbBusTest::FramesWithId(u32 u32Id, u32 u32From) const
{
    std::vector<Frame> out;
    for (const Frame &f : m_frames) {
        if (f.u32Id == u32Id && f.u32Tick >= u32From) {
            out.push_back(f);
        }
    }
    return out;
}

}  // namespace acbtest
