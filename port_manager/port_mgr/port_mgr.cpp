/*
 * Port manager task: the configurable ports' options, the dwell cycle of
 * automatic mode, the idle watch, the requests of the menus and the test
 * servers, and the settings file of 5 entries of 28 bytes.
 */
#include "port_mgr.h"
#include "port_mgr_traffic.h"

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <mutex>

#include "board.h"
#include "heart_beat.h"
#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// Runs each configurable port's choice of protocol from one manager task. Timer or hand ticks
// drive the dwell cycle and the idle watch, while queued requests read or change the same port
// table. A change of mode or protocol goes first to the port table, then to the image in memory
// and then to the settings file, and the port modules learn of a switch by enable messages. The
// table must be set before the settings are loaded, because loading only overrides ports already
// in it. The port table has no lock of its own; the tick lock guards only the switch between timer
// and hand ticks.
const u16 kMod = IVRA_MODULE_PORT_MANAGER;
const u16 kMaxOptions = 8;
const u16 kNoProtocol = 0xFFFF;
const u16 kDwellStart = 5;
// Exclusive end: the dwell wraps as soon as it reaches 30, so the longest one used is 29 ticks.
const u16 kDwellEnd = 30;
// Compared with a strict greater-than, so the idle watch acts on the 3600th idle tick in a row.
const u16 kIdleLimit = 3599;

struct Option {
    u8 u8Type;
    u8 u8Selected;
    u8 u8Module;
    // Start credit, copied to the module's credit counter at init if the option is then selected.
    u8 u8Credit0;
};

// One configurable port. Its position in the table is also its entry number in the settings image,
// so the order of the table decides which saved entry it reads back.
struct Port {
    u16 u16Device;
    u16 u16Mode;
    u16 u16OptionCount;
    Option astOptions[kMaxOptions];
    // Ticks since the last decision. It is compared with the dwell for equality, which works
    // because the dwell changes only where this count has just been set to 0.
    u16 u16Seconds;
    u16 u16Dwell;
    // Index of the option that gets the line at the next rotation, not of the one that has it now.
    u16 u16Rotation;
    u16 u16Idle;
};

struct Manager {
    Port astPorts[IVRA_PORT_MGR_MAX_PORTS];
    u16 u16Count;
    // Copy of the whole settings file. Entries of ports that were neither loaded nor changed stay
    // zero, and each save writes all of it.
    u8 au8Image[PORT_MGR_INFO_LEN];
    u8 u8Phase;
    u32 u32TaskId;
    u32 u32MsgBit;
    u32 u32TimerBit;
    u32 u32HandBit;
    u32 u32TimerId;
    u32 u32Handle;
    // Set once the periodic timer runs; a later init then keeps the handle, the task and the
    // timer.
    bool bStarted;
};

Manager s_stMgr;

/* Ticks by hand (a test seam): while set, the timer's ticks are dropped and
 * each asked tick is run once on the manager task, none lost or merged. The
 * lock keeps a timer tick from running across the switch; a timer tick raised
 * before the switch back but taken by the task after it is dropped too (the
 * timer's ticks are counted as they are raised). */
std::mutex s_tickLock;
bool s_bTicksByHand = false;
std::atomic<u32> s_u32TimerRaised{0};
u32 s_u32TimerAtSwitch = 0;
std::atomic<u32> s_u32HandAsked{0};
std::atomic<u32> s_u32HandDone{0};

// Counters by module index. A credit lets an option keep its port for one more decision; activity
// marks a port as in use for the query and, in mode 1, for the idle watch.
volatile u8 *const s_au8Credit = g_au8PortMgrCredit;
volatile u8 *const s_au8Activity = g_au8PortMgrActivity;

int CounterIndex(u16 u16Module) { return PortMgrCounterIndex(u16Module); }

// Returns a pointer into the port table, so callers can subtract the table's start to get the
// image entry number. If a device id occurs twice, the first port wins.
Port *FindPort(u16 u16Device)
{
    for (u16 i = 0; i < s_stMgr.u16Count; i++) {
        if (s_stMgr.astPorts[i].u16Device == u16Device) {
            return &s_stMgr.astPorts[i];
        }
    }
    return nullptr;
}

u16 SelectedType(const Port &stPort)
{
    for (u16 i = 0; i < stPort.u16OptionCount; i++) {
        if (stPort.astOptions[i].u8Selected != 0) {
            return stPort.astOptions[i].u8Type;
        }
    }
    return kNoProtocol;
}

// A module with a negative counter index has no counter and is passed over, so a port with only
// such modules never shows activity.
bool AnyActivity(const Port &stPort)
{
    for (u16 i = 0; i < stPort.u16OptionCount; i++) {
        int iIdx = CounterIndex(stPort.astOptions[i].u8Module);
        if (iIdx >= 0 && s_au8Activity[iIdx] != 0) {
            return true;
        }
    }
    return false;
}

bool AnyCredit(const Port &stPort)
{
    for (u16 i = 0; i < stPort.u16OptionCount; i++) {
        int iIdx = CounterIndex(stPort.astOptions[i].u8Module);
        if (iIdx >= 0 && s_au8Credit[iIdx] != 0) {
            return true;
        }
    }
    return false;
}

// Tells a port module to take the line (1) or leave it (0). The payload is two 16-bit
// little-endian values: a constant 1 and the enable flag.
u16 SendEnable(u8 u8Module, u16 u16Enable)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kMod, IVRA_MSG_PORT_ENABLE, 0, 4);
    if (pstMsg == nullptr) {
        IVRA_LOG(kMod, IVRA_LOG_ERR, "%#x", u8Module);
        return IVRA_ERR_PORT_NOMEM;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(u16Enable, &pu8);
    if (IVRA_MsgPost(u8Module, pstMsg, 1) != 0) {
        IVRA_LOG(kMod, IVRA_LOG_ERR, "%#x", u8Module);
        // A failed post leaves the message with the sender, so it is freed here; after a
        // successful post it must not be touched again.
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

void SendBoot(u8 u8Module)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kMod, IVRA_MSG_PORT_BOOT, 0, 0);
    if (pstMsg == nullptr) {
        return;
    }
    if (IVRA_MsgPost(u8Module, pstMsg, 1) != 0) {
        IVRA_LOG(kMod, IVRA_LOG_ERR, "Msg %d", u8Module);
        IVRA_MsgFree(pstMsg);
    }
}

/* The image entry of a port: device, selected type, mode, 22 zero bytes. */
void PutEntry(u16 u16Index, const Port &stPort)
{
    // Only this port's 28 bytes change: index 2 starts at byte 56. The other entries keep what was
    // loaded or saved before.
    u8 *pu8 = s_stMgr.au8Image + u16Index * PORT_MGR_INFO_ENTRY_LEN;
    memset(pu8, 0, PORT_MGR_INFO_ENTRY_LEN);
    IVRA_PutU16LE(stPort.u16Device, &pu8);
    IVRA_PutU16LE(SelectedType(stPort), &pu8);
    IVRA_PutU16LE(stPort.u16Mode, &pu8);
}

u16 SaveImage(void)
{
    // r+b opens an existing file without emptying it but fails if there is none; only then does
    // w+b create it.
    FILE *pFile = BRD_FOpen(IVRA_PORT_MGR_INFO_PATH, "r+b");
    if (pFile == nullptr) {
        pFile = BRD_FOpen(IVRA_PORT_MGR_INFO_PATH, "w+b");
    }
    if (pFile == nullptr) {
        IVRA_LOG(kMod, IVRA_LOG_ERR, "fo");
        return 1;
    }
    bool bOk = fseek(pFile, 0, SEEK_SET) == 0 &&
               fwrite(s_stMgr.au8Image, 1, PORT_MGR_INFO_LEN, pFile) == PORT_MGR_INFO_LEN;
    // The close stands first so that it runs even after a failed write. Buffered bytes may reach
    // the file only now, so an error at close counts as a failed save.
    bOk = (fclose(pFile) == 0) && bOk;
    if (!bOk) {
        IVRA_ReportFileFault();
        return 1;
    }
    return 0;
}

/* Every option of the port loses the line; the one at the rotation index gets it. */
void Rotate(Port &stPort)
{
    for (u16 i = 0; i < stPort.u16OptionCount; i++) {
        stPort.astOptions[i].u8Selected = 0;
        SendEnable(stPort.astOptions[i].u8Module, 0);
    }
    if (stPort.u16OptionCount != 0) {
        // The index is wrapped before use, since the increment below may leave it equal to the
        // option count.
        if (stPort.u16Rotation >= stPort.u16OptionCount) {
            stPort.u16Rotation = 0;
        }
        Option &stOpt = stPort.astOptions[stPort.u16Rotation];
        SendEnable(stOpt.u8Module, 1);
        stOpt.u8Selected = 1;
        stPort.u16Rotation++;
    }
    stPort.u16Dwell++;
    if (stPort.u16Dwell >= kDwellEnd) {
        stPort.u16Dwell = kDwellStart;
    }
}

// Decides at the end of a dwell who has the line. The first option in table order with credit pays
// one and is kept; without credit the port rotates. A start credit of 3 is spent at ticks 5, 10
// and 15, so if nothing adds credit the first rotation comes at tick 20.
void AutoDecision(Port &stPort)
{
    if (stPort.u16Mode == 1) {
        // Mode 1 stops the cycle. Holding the count at 0 gives the port a full dwell when it
        // leaves that mode.
        stPort.u16Seconds = 0;
        return;
    }
    if (stPort.u16Seconds != stPort.u16Dwell) {
        return;
    }
    stPort.u16Seconds = 0;
    for (u16 i = 0; i < stPort.u16OptionCount; i++) {
        int iIdx = CounterIndex(stPort.astOptions[i].u8Module);
        if (iIdx >= 0 && s_au8Credit[iIdx] != 0) {
            s_au8Credit[iIdx] = static_cast<u8>(s_au8Credit[iIdx] - 1);
            for (u16 j = 0; j < stPort.u16OptionCount; j++) {
                // Only the flags are set here: no enable message goes out and the rotation index
                // stays where it was.
                stPort.astOptions[j].u8Selected = (j == i) ? 1 : 0;
            }
            // Credit brings the dwell back to its shortest, so the next check comes after 5 ticks
            // even if rotation had stretched it.
            stPort.u16Dwell = kDwellStart;
            return;
        }
    }
    Rotate(stPort);
}

// Sends a boot message to the selected option's module after 3600 idle ticks in a row. Mode 1 is
// judged by activity and mode 0 by credit; in another mode each tick counts as idle. One busy tick
// starts the count again.
void IdleWatch(void)
{
    for (u16 i = 0; i < s_stMgr.u16Count; i++) {
        Port &stPort = s_stMgr.astPorts[i];
        bool bIdle = true;
        if (stPort.u16Mode == 1) {
            bIdle = !AnyActivity(stPort);
        } else if (stPort.u16Mode == 0) {
            bIdle = !AnyCredit(stPort);
        }
        if (!bIdle) {
            stPort.u16Idle = 0;
            continue;
        }
        stPort.u16Idle++;
        if (stPort.u16Idle > kIdleLimit) {
            for (u16 j = 0; j < stPort.u16OptionCount; j++) {
                if (stPort.astOptions[j].u8Selected != 0) {
                    SendBoot(stPort.astOptions[j].u8Module);
                }
            }
            // The count restarts even if no option was selected and nothing was sent, so the next
            // boot message is again 3600 idle ticks away.
            stPort.u16Idle = 0;
        }
    }
}

// One step of the manager's clock, run on the manager task under the tick lock. The dwell decision
// comes before the idle watch, so a credit spent in this tick is already gone when idleness is
// judged.
void Tick(void)
{
    s_stMgr.u8Phase++;
    for (u16 i = 0; i < s_stMgr.u16Count; i++) {
        Port &stPort = s_stMgr.astPorts[i];
        stPort.u16Seconds++;
        AutoDecision(stPort);
        // Activity fades by one on every fifth tick. A count of 2 on a module listed once
        // therefore lasts for two such steps, at most 10 ticks, unless it is raised again.
        if (s_stMgr.u8Phase == 5) {
            for (u16 j = 0; j < stPort.u16OptionCount; j++) {
                int iIdx = CounterIndex(stPort.astOptions[j].u8Module);
                if (iIdx >= 0 && s_au8Activity[iIdx] != 0) {
                    s_au8Activity[iIdx] = static_cast<u8>(s_au8Activity[iIdx] - 1);
                }
            }
        }
    }
    if (s_stMgr.u8Phase >= 5) {
        s_stMgr.u8Phase = 0;
    }
    IdleWatch();
}

// Sends an answer with the request's type and sequence number back to the module that asked. The
// request itself stays with the caller, which frees it.
u16 Answer(const MsgHead *pstReq, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kMod, pstReq->u16MsgType, pstReq->u16Sequence, u16Len);
    if (pstMsg == nullptr) {
        return IVRA_ERR_PORT_NOMEM;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    if (IVRA_MsgPost(pstReq->u16SrcModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

u16 AnswerResultDevice(const MsgHead *pstReq, u16 u16Result, u16 u16Device)
{
    u8 au8[4];
    u8 *pu8 = au8;
    IVRA_PutU16LE(u16Result, &pu8);
    IVRA_PutU16LE(u16Device, &pu8);
    return Answer(pstReq, au8, sizeof(au8));
}

/* 0x617: {tag, count, ids}; ids beyond the payload are not read. */
u16 HandleQuery(const MsgHead *pstReq)
{
    const u8 *pu8In = IVRA_MsgPayload(pstReq);
    u16 u16Len = pstReq->u16PayloadLen;
    u16 u16Tag = 0;
    u16 u16Count = 0;
    if (u16Len >= 2) {
        IVRA_GetU16LE(&pu8In, &u16Tag);
    }
    if (u16Len >= 4) {
        IVRA_GetU16LE(&pu8In, &u16Count);
    }
    u16 au16Ids[IVRA_PORT_MGR_MAX_PORTS + 64];
    u16 u16N = 0;
    // A count of 0, or a payload too short to hold one, asks for all configured ports.
    if (u16Count == 0) {
        for (u16 i = 0; i < s_stMgr.u16Count; i++) {
            au16Ids[u16N++] = s_stMgr.astPorts[i].u16Device;
        }
    } else {
        u16 u16Present = u16Len >= 4 ? static_cast<u16>((u16Len - 4) / 2) : 0;
        u16 u16Max = static_cast<u16>(sizeof(au16Ids) / sizeof(au16Ids[0]));
        // Bounded by the count asked for, the ids really present and the room in the array. A
        // count of 3 in an 8-byte payload has (8 - 4) / 2 = 2 ids, so two are answered and the
        // answer's count says 2.
        for (u16 i = 0; i < u16Count && i < u16Present && u16N < u16Max; i++) {
            IVRA_GetU16LE(&pu8In, &au16Ids[u16N++]);
        }
    }
    // 6 bytes of tag, result and count, then 7 per port: id, mode, one idle byte and selected
    // type. Two ports make 20 bytes.
    u16 u16Out = static_cast<u16>(6 + 7 * u16N);
    MsgHead *pstMsg = IVRA_MsgAlloc(kMod, pstReq->u16MsgType, pstReq->u16Sequence, u16Out);
    if (pstMsg == nullptr) {
        return IVRA_ERR_PORT_NOMEM;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16Tag, &pu8);
    u8 *pu8Result = pu8;
    // Leaves room for the result, which is filled in after the ids have been looked up.
    pu8 += 2;
    IVRA_PutU16LE(u16N, &pu8);
    u16 u16Result = 0;
    for (u16 i = 0; i < u16N; i++) {
        const Port *pstPort = FindPort(au16Ids[i]);
        u16Result = pstPort != nullptr ? 0 : IVRA_ERR_PORT_NOT_CFG;
        IVRA_PutU16LE(au16Ids[i], &pu8);
        IVRA_PutU16LE(pstPort != nullptr ? pstPort->u16Mode : 0, &pu8);
        *pu8++ = (pstPort == nullptr || !AnyActivity(*pstPort)) ? 1 : 0;
        IVRA_PutU16LE(pstPort != nullptr ? SelectedType(*pstPort) : kNoProtocol, &pu8);
    }
    IVRA_PutU16LE(u16Result, &pu8Result);
    if (IVRA_MsgPost(pstReq->u16SrcModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

u16 HandleModeSet(const MsgHead *pstReq)
{
    // A request too short for both values is logged and gets no answer.
    if (pstReq->u16PayloadLen < 4) {
        IVRA_LOG(kMod, IVRA_LOG_ERR, "%#x %d", pstReq->u16MsgType, pstReq->u16PayloadLen);
        return 0;
    }
    const u8 *pu8In = IVRA_MsgPayload(pstReq);
    u16 u16Device = 0;
    u16 u16Mode = 0;
    IVRA_GetU16LE(&pu8In, &u16Device);
    IVRA_GetU16LE(&pu8In, &u16Mode);
    u16 u16Result = 0;
    Port *pstPort = FindPort(u16Device);
    if (pstPort != nullptr) {
        pstPort->u16Mode = u16Mode;
        // The image entry must be refreshed before the save, because the save writes the image and
        // not the port table.
        PutEntry(static_cast<u16>(pstPort - s_stMgr.astPorts), *pstPort);
        u16Result = SaveImage();
    }
    return AnswerResultDevice(pstReq, u16Result, u16Device);
}

u16 HandleProtocolSet(const MsgHead *pstReq)
{
    if (pstReq->u16PayloadLen < 4) {
        IVRA_LOG(kMod, IVRA_LOG_ERR, "%#x %d", pstReq->u16MsgType, pstReq->u16PayloadLen);
        return 0;
    }
    const u8 *pu8In = IVRA_MsgPayload(pstReq);
    u16 u16Device = 0;
    u16 u16Type = 0;
    IVRA_GetU16LE(&pu8In, &u16Device);
    IVRA_GetU16LE(&pu8In, &u16Type);
    Port *pstPort = FindPort(u16Device);
    if (pstPort == nullptr) {
        return AnswerResultDevice(pstReq, IVRA_ERR_PORT_NOT_CFG, u16Device);
    }
    int iMatch = -1;
    for (u16 i = 0; i < pstPort->u16OptionCount; i++) {
        // The full 16-bit type is compared, so 0x0105 does not match an option of type 5.
        if (pstPort->astOptions[i].u8Type == u16Type) {
            iMatch = i;
            break;
        }
    }
    /* A protocol the port does not offer changes nothing: the line keeps its protocol. */
    if (iMatch < 0) {
        return AnswerResultDevice(pstReq, IVRA_ERR_PORT_NO_OPTION, u16Device);
    }
    // Every option is told to leave the line before the chosen one is enabled below, so the enable
    // is the last message a module gets, even one that serves several options.
    for (u16 i = 0; i < pstPort->u16OptionCount; i++) {
        pstPort->astOptions[i].u8Selected = 0;
        SendEnable(pstPort->astOptions[i].u8Module, 0);
    }
    pstPort->astOptions[iMatch].u8Selected = 1;
    PutEntry(static_cast<u16>(pstPort - s_stMgr.astPorts), *pstPort);
    u16 u16Result = SaveImage();
    // Sent whether or not the save succeeded; a failed save shows only in the answer's result.
    SendEnable(pstPort->astOptions[iMatch].u8Module, 1);
    return AnswerResultDevice(pstReq, u16Result, u16Device);
}

// Deletes the saved files under the port mutex. The ports in memory keep their settings; the
// table's defaults return with an init that finds no file. The answer reports only the removal of
// the manager's settings file, as a failure on the private path is just logged.
u16 HandleRestoreDefault(const MsgHead *pstReq)
{
    IVRA_PortMutexLock();
    if (IVRA_System("rm -rf " IVRA_PORT_PRIVATE_PATH) != 0) {
        IVRA_LOG(kMod, IVRA_LOG_ERR, "Remove Port Private info file err!");
    }
    u16 u16Result = IVRA_System("rm -rf " IVRA_PORT_MGR_INFO_PATH);
    if (u16Result != 0) {
        IVRA_LOG(kMod, IVRA_LOG_ERR, "Remove Port mgr info file err!");
    }
    IVRA_PortMutexUnlock();
    u8 au8[2];
    u8 *pu8 = au8;
    IVRA_PutU16LE(u16Result, &pu8);
    return Answer(pstReq, au8, sizeof(au8));
}

// Handles requests until the queue is empty, since one event can stand for several messages. Each
// message is freed here after its handler, so handlers must neither free nor keep it. Only the
// last handler's result is logged.
void DrainQueue(void)
{
    u16 u16Last = 0;
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(kMod, &pstMsg, 1) == 0) {
        switch (pstMsg->u16MsgType) {
        case IVRA_MSG_PORT_GET_INFO:
            u16Last = HandleQuery(pstMsg);
            break;
        case IVRA_MSG_PORT_SET_COM_MODE:
            u16Last = HandleModeSet(pstMsg);
            break;
        case IVRA_MSG_PORT_SET_PROTOCOL:
            u16Last = HandleProtocolSet(pstMsg);
            break;
        case IVRA_MSG_PORT_RESTORE_DEFAULT:
            u16Last = HandleRestoreDefault(pstMsg);
            break;
        default:
            break;   /* the 0x614 answers of the port tasks end here */
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    if (u16Last != 0) {
        IVRA_LOG(kMod, IVRA_LOG_ERR, "%#x", u16Last);
    }
}

void ManagerTask(u32, u32, u32, u32)
{
    IVRA_HeartBeatReg(120);
    for (;;) {
        u32 u32Events = 0;
        u32 u32Ret = QTA_EventRead(s_stMgr.u32MsgBit | s_stMgr.u32TimerBit | s_stMgr.u32HandBit, QTA_EVENT_ANY, 0,
                                   &u32Events);
        // The check covers the work only, not the wait for events, which may last as long as
        // nothing happens.
        IVRA_DeadLoopCheckBegin();
        if (u32Ret != 0) {
            IVRA_LOG(kMod, IVRA_LOG_ERR, "! %d", static_cast<int>(u32Ret));
        } else {
            if ((u32Events & s_stMgr.u32TimerBit) != 0) {
                {
                    std::lock_guard<std::mutex> lock(s_tickLock);
                    // Drops the tick in hand mode, and also when no timer tick was raised since
                    // the switch back, which means that the event is a leftover from before it.
                    if (!s_bTicksByHand && s_u32TimerRaised.load() != s_u32TimerAtSwitch) {
                        Tick();
                    }
                }
                // Fed on every timer event, even when the tick is dropped, so that hand mode does
                // not starve the heartbeat.
                IVRA_HeartBeatFeed();
            }
            if ((u32Events & s_stMgr.u32HandBit) != 0) {
                std::lock_guard<std::mutex> lock(s_tickLock);
                // Several asks can merge into one event, so the counters and not the event tell
                // how many ticks are due.
                while (s_u32HandDone.load() != s_u32HandAsked.load()) {
                    Tick();
                    // Counted after the tick, so whoever sees the new number knows that the tick's
                    // work is finished.
                    s_u32HandDone.fetch_add(1);
                }
            }
            if ((u32Events & s_stMgr.u32MsgBit) != 0) {
                DrainQueue();
            }
        }
        IVRA_DeadLoopCheckEnd();
    }
}

void TimerCallback(uintptr_t)
{
    // Must come before the event: the task may wake at once, and right after a switch back it
    // would find the count unchanged and drop this tick.
    s_u32TimerRaised.fetch_add(1);
    QTA_EventWrite(s_stMgr.u32TaskId, s_stMgr.u32TimerBit);
}

}  // namespace

// Replaces the port table and clears the image and all counters. Ports beyond the maximum and
// options beyond 8 are cut off, and a null table leaves no ports. Start credits are only stored in
// the options here; init puts them into the counters.
void PortMgrSetTable(const PortMgrPortCfg *pstPorts, u16 u16Count)
{
    if (u16Count > IVRA_PORT_MGR_MAX_PORTS) {
        u16Count = IVRA_PORT_MGR_MAX_PORTS;
    }
    memset(s_stMgr.astPorts, 0, sizeof(s_stMgr.astPorts));
    memset(s_stMgr.au8Image, 0, sizeof(s_stMgr.au8Image));
    s_stMgr.u16Count = 0;
    s_stMgr.u8Phase = 0;
    for (u16 i = 0; pstPorts != nullptr && i < u16Count; i++) {
        Port &stPort = s_stMgr.astPorts[i];
        stPort.u16Device = pstPorts[i].u16PortDeviceId;
        stPort.u16Mode = pstPorts[i].u16Mode;
        stPort.u16OptionCount = pstPorts[i].u16OptionCount < kMaxOptions ? pstPorts[i].u16OptionCount : kMaxOptions;
        for (u16 j = 0; j < stPort.u16OptionCount && pstPorts[i].pstOptions != nullptr; j++) {
            const PortProtocolOption &stOpt = pstPorts[i].pstOptions[j];
            stPort.astOptions[j] = {stOpt.u8ProtocolType, stOpt.u8Selected, stOpt.u8PortModule, stOpt.u8CounterStart};
        }
        stPort.u16Dwell = kDwellStart;
        s_stMgr.u16Count++;
    }
    for (u32 i = 0; i < PORT_MGR_COUNTERS; i++) {
        s_au8Credit[i] = 0;
        s_au8Activity[i] = 0;
    }
}

// Lays the saved modes and selections over the table set before. A missing file is normal and
// returns 0 with the table's defaults kept.
u16 PortMgrLoadSettings(void)
{
    FILE *pFile = BRD_FOpen(IVRA_PORT_MGR_INFO_PATH, "rb");
    if (pFile == nullptr) {
        return 0;
    }
    if (IVRA_FileTooShort(pFile, PORT_MGR_INFO_LEN) != 0) {
        fclose(pFile);
        // Removed before the reboot, or the next start would find the same short file and reboot
        // again.
        IVRA_RemoveFile(IVRA_PORT_MGR_INFO_PATH);
        IVRA_Reboot();
        return 1;
    }
    bool bRead = fseek(pFile, 0, SEEK_SET) == 0 &&
                 fread(s_stMgr.au8Image, 1, PORT_MGR_INFO_LEN, pFile) == PORT_MGR_INFO_LEN;
    fclose(pFile);
    if (!bRead) {
        // A failed read may have filled part of the image; it is cleared so that a later save does
        // not write those bytes back.
        memset(s_stMgr.au8Image, 0, sizeof(s_stMgr.au8Image));
        return 1;
    }
    for (u16 i = 0; i < s_stMgr.u16Count; i++) {
        Port &stPort = s_stMgr.astPorts[i];
        const u8 *pu8 = s_stMgr.au8Image + i * PORT_MGR_INFO_ENTRY_LEN;
        u16 u16Device = 0;
        u16 u16Type = 0;
        u16 u16Mode = 0;
        IVRA_GetU16LE(&pu8, &u16Device);
        IVRA_GetU16LE(&pu8, &u16Type);
        IVRA_GetU16LE(&pu8, &u16Mode);
        // Entries are matched by position and device id. A zero entry of a port that was never
        // saved, or one from a table in another order, leaves the port's defaults alone.
        if (u16Device != stPort.u16Device) {
            continue;
        }
        stPort.u16Mode = u16Mode;
        for (u16 j = 0; j < stPort.u16OptionCount; j++) {
            // Only the low byte of the saved type counts. The 0xFFFF saved for a port without a
            // selection becomes 0xFF, so every option is cleared unless one has that type.
            stPort.astOptions[j].u8Selected = (stPort.astOptions[j].u8Type == (u16Type & 0xFF)) ? 1 : 0;
        }
    }
    return 0;
}

void PortMgrTicksByHand(bool bByHand)
{
    std::lock_guard<std::mutex> lock(s_tickLock);
    if (s_bTicksByHand && !bByHand) {
        // Remembers how many timer ticks were raised in hand mode, so that the task can tell an
        // event left over from then from a new one.
        s_u32TimerAtSwitch = s_u32TimerRaised.load();
    }
    s_bTicksByHand = bByHand;
}

// Asks for one tick and returns its running number: the tick is done once the done count has
// reached it. It returns without waiting, and the tick runs even if hand mode is off.
u32 PortMgrTickByHand(void)
{
    u32 u32Asked = s_u32HandAsked.fetch_add(1) + 1;
    QTA_EventWrite(s_stMgr.u32TaskId, s_stMgr.u32HandBit);
    return u32Asked;
}

u32 PortMgrTicksDoneByHand(void) { return s_u32HandDone.load(); }

u16 PortMgrSelected(u16 u16Device)
{
    const Port *pstPort = FindPort(u16Device);
    return pstPort != nullptr ? SelectedType(*pstPort) : kNoProtocol;
}

// An unknown port gives 0xFFFF, the same value that stands for no protocol.
u16 PortMgrMode(u16 u16Device)
{
    const Port *pstPort = FindPort(u16Device);
    return pstPort != nullptr ? pstPort->u16Mode : kNoProtocol;
}

// Brings the manager up and sends each option its first enable or disable. The priority is lowered
// by one, for the next task to be made, only after the task, the registration and the timer have
// succeeded.
u16 IVRA_PortMgrInit(const PortMgrPortCfg *pstPorts, u16 u16Count, u8 *pu8Priority)
{
    if (pstPorts == nullptr || pu8Priority == nullptr) {
        return 1;
    }
    if (u16Count > IVRA_PORT_MGR_MAX_PORTS) {
        IVRA_LOG(kMod, IVRA_LOG_ERR, "PortNum beyond Max Num");
        u16Count = IVRA_PORT_MGR_MAX_PORTS;
    }
    if (!s_stMgr.bStarted) {
        u32 u32Ret = QTA_HandleInitialize("Port_Manager", &s_stMgr.u32Handle);
        if (u32Ret != 0) {
            return static_cast<u16>(u32Ret);
        }
    }
    PortMgrSetTable(pstPorts, u16Count);
    u16 u16Ret = PortMgrLoadSettings();
    if (u16Ret != 0) {
        return u16Ret;
    }
    IVRA_PortEventBitReset();
    // The bits are allocated before the task is created, because the task builds its wait mask
    // from them as soon as it runs.
    IVRA_PortEventBitAlloc(&s_stMgr.u32MsgBit);
    IVRA_PortEventBitAlloc(&s_stMgr.u32TimerBit);
    IVRA_PortEventBitAlloc(&s_stMgr.u32HandBit);
    /* The task and its timer are made once; a later init (a test's new board) takes them over. */
    if (!s_stMgr.bStarted) {
        u32 au32Args[4] = {0, 0, 0, 0};
        if (QTA_TaskCreate("PortMgrModule", &s_stMgr.u32TaskId, ManagerTask, *pu8Priority, 2048, 0, au32Args) != 0) {
            return IVRA_ERR_PORT_TASK;
        }
    }
    if (IVRA_MsgModuleReg(kMod, s_stMgr.u32TaskId, s_stMgr.u32MsgBit, 64) != 0) {
        return IVRA_ERR_PORT_MODULE_REG;
    }
    if (!s_stMgr.bStarted) {
        // Started last, since its callback needs the task id and the timer bit.
        u32 u32Ret = QTA_ReltmrCbkStart(&s_stMgr.u32TimerId, s_stMgr.u32Handle, 1000, 0, 0, QTA_TIMER_PERIODIC,
                                        TimerCallback);
        if (u32Ret != 0) {
            IVRA_LOG(kMod, IVRA_LOG_ERR, "%#x", u32Ret);
            return static_cast<u16>(u32Ret);
        }
        s_stMgr.bStarted = true;
    }
    (*pu8Priority)--;

    for (u16 i = 0; i < s_stMgr.u16Count; i++) {
        Port &stPort = s_stMgr.astPorts[i];
        for (u16 j = 0; j < stPort.u16OptionCount; j++) {
            Option &stOpt = stPort.astOptions[j];
            int iIdx = CounterIndex(stOpt.u8Module);
            if (iIdx < 0) {
                // A module without a counter ends the init with an error; the options before it
                // have already been told, and the task and timer keep running.
                return 1;
            }
            if (stOpt.u8Selected != 0) {
                // Only the option selected after loading gets its start credit, so a saved
                // selection takes the credit instead of the table's default.
                s_au8Credit[iIdx] = stOpt.u8Credit0;
            }
            /* An enable that cannot be posted (a module whose task was not started) is logged and dropped. */
            (void)SendEnable(stOpt.u8Module, stOpt.u8Selected != 0 ? 1 : 0);
        }
    }
    return 0;
}
