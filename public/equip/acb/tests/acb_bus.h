/*
 * Test rig of the lithium battery boards: the model fixture with a stand-in
 * system equipment ("Battery Type", "System Control Mode", temperatures),
 * the CAN port's queue (module 12) read by scripted boards that answer the
 * unit's frames as the CAN port would post their answers (0x603 to the
 * factory, 0x604 to a board), and a tick that runs the factory, the boards
 * and the group once, as the equipment manager does every 100 ms.
 */
#ifndef ACB_BUS_H
#define ACB_BUS_H

#include <string>
#include <vector>

#include "acb_equipment.h"
#include "acb_factory.h"
#include "acb_group.h"
#include "model_fixture.h"
#include "south_stand_in.h"
#include "stand_in_device.h"

namespace acbtest {

/* What the unit sent: the tick, the identifier the port sends it under, the data. */
struct Frame {
    u32 u32Tick;
    u32 u32Id;
    u16 u16MsgType;
    std::vector<u8> data;
};

/* One scripted board. */
struct Board {
    u8 u8Addr;
    u16 u16S;
    u32 u32T;
    float fVolt = 52.0f;
    u32 u32Soh = 98;
    u8 u8Switch = 0;           /* the address switch (item 6), 0: as the address */
    u32 u32SilentAfter = 0;    /* answers this many frames, then none (0: always) */
    u32 u32Answered = 0;
    bool bGone = false;        /* answers nothing */
};

class AcbBusTest : public modeltest::ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Runs the factory, the boards and the group once each, then the bus answers. */
    void Tick(u32 u32Count = 1);
    /* The port's queue until nothing more comes: the models' frames to the bus, the maintenance
     * manager's label reads to the simulator's devices of m_reads. */
    void Pump();
    bool PumpOnce();
    /* The maintenance manager's 200 ms tick, every second 100 ms run. */
    void MaintainTick()
    {
        if ((m_u32Tick & 1u) == 0) {
            m_reads.Tick();
        }
    }
    /* A frame of a board to the factory (0x603) as the CAN port delivers it. */
    void PostToFactory(u8 u8Addr, u8 u8Protocol, u8 u8Func, const std::vector<u8> &data, u16 u16Src = 12,
                       u8 u8Len = 8);
    u16 PostToBoard(CAcbEquipment *pBoard, u8 u8Addr, u8 u8Func, const std::vector<u8> &data, u16 u16Src = 12,
                    u8 u8Protocol = ACB_PROTOCOL, u8 u8Len = 8);
    void Identity(const Board &b);
    std::vector<CAcbEquipment *> Boards();
    CAcbEquipment *BoardAt(u32 u32Addr);
    CAcbGroup *Group();
    u32 LogCount(const std::string &text) const;
    /* Frames whose identifier is the one given, from tick u32From on. */
    std::vector<Frame> FramesWithId(u32 u32Id, u32 u32From = 0) const;
    /* Runs until the factory polls (state 4) for the first time, at most u32Max ticks. */
    bool UntilPoll(u32 u32Max = 400);
    static std::vector<u8> Item(u16 u16Item, u16 u16Word, u32 u32Value, u8 u8Code = 0);
    static u32 Bits(float f);

    CAcbFactory *m_pFactory = nullptr;
    modeltest::StandInDevice *m_pSys = nullptr;
    std::vector<Board> m_boards;
    std::vector<Frame> m_frames;
    u32 m_u32Tick = 0;
    u32 m_u32Regs = 0;
    u32 m_u32Unregs = 0;
    std::vector<std::vector<u8>> m_regs;   /* payloads of the registrations and releases */
    southtest::CSouthReads m_reads;          /* the maintenance manager's label reads */
};

extern const AcbPortCfg kPort;
extern const AcbSysSigCfg kSys;

/* Identifier of a frame of the board protocol (raw layout) as the CAN port sends it. */
constexpr u32 AcbId(u8 u8Addr, u8 u8Func) { return (0x37u << 23) | (static_cast<u32>(u8Addr) << 16) | (static_cast<u32>(u8Func) << 8) | 0xFEu; }

}  // namespace acbtest

#endif
