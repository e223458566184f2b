/*
 * Runs the plug-in's task and turns equipment messages into a table of rectifiers, their objects
 * and one group object. The timer only writes an event; TaskEntry then drains the queue and steps
 * the group, so both work on s_pPlugin in one task. Messages go from PsuDormant_DrainQueue through
 * PsuDormant_OnMsg to the add and remove functions or to the signal manager.
 * PsuDormant_InitObjects must have built the instance and its table before equipment is added.
 * System, difference and rectifier ids that arrive before the group are kept and taken up by
 * PsuDormant_CreateGroup.
 */
#include "psu_dormant_plugin.h"

#include <new>

#include "heart_beat.h"
#include "ivra_public.h"
#include "psu_dormant_manager.h"
#include "qta.h"

#define PSUDOR_SRC "public/bpl/psu_dormant_manager/psu_dormant_plugin"

namespace {

PsuDormantPlugin *s_pPlugin = nullptr;
u32 s_u32TaskId = 0;
u32 s_u32TimerId = 0;

/* A bounded little-endian reader of a payload. */
struct Cursor {
    const u8 *pu8;
    u16 u16Left;
    bool Get(u16 *pu16Out)
    {
        // A single leftover byte is not consumed; it counts as the end of the payload.
        if (u16Left < 2) {
            return false;
        }
        *pu16Out = static_cast<u16>(pu8[0] | (pu8[1] << 8));
        pu8 += 2;
        u16Left = static_cast<u16>(u16Left - 2);
        return true;
    }
};

// The argument is the task id that PsuDormant_PluginInit hands to the timer start. The step itself
// must stay in TaskEntry, because the plug-in's objects have no lock.
void TimerCallback(uintptr_t uArg)
{
    (void)QTA_EventWrite(static_cast<u32>(uArg), PSUDOR_EVENT_TICK);
}

void TaskEntry(u32, u32, u32, u32)
{
    (void)IVRA_HeartBeatReg(PSUDOR_WATCHDOG);
    (void)PsuDormant_SendEquipChangeReg();
    for (;;) {
        u32 u32Events = 0;
        // A failed read reports no usable events, so the loop simply waits again.
        if (QTA_EventRead(PSUDOR_EVENT_MSG | PSUDOR_EVENT_TICK, QTA_EVENT_ANY, 0, &u32Events) != QTA_OK) {
            continue;
        }
        /* messages first: the step sees what they changed */
        if ((u32Events & PSUDOR_EVENT_MSG) != 0) {
            PsuDormant_DrainQueue();
        }
        if ((u32Events & PSUDOR_EVENT_TICK) != 0) {
            // The heartbeat is fed after the step and only on a tick, so it stops when the step
            // hangs or the ticks stay away, even while messages still arrive.
            PsuDormant_Periodic();
            (void)IVRA_HeartBeatFeed();
        }
    }
}

// Binds the one group object under up to three equipment types. The group id must be stored before
// the call; a system or difference id not reported yet is skipped here and bound later by
// PsuDormant_AddEquip.
void BindGroup(PsuDormantPlugin *pP)
{
    if (pP->u16SystemId != PSUDOR_NO_ID) {
        (void)pP->stSignals.InsertDevice(PSUDOR_TYPE_SYSTEM, pP->u16SystemId, PSUDOR_KIND_GROUP, pP->pGroup);
    }
    if (pP->u16DiffId != PSUDOR_NO_ID) {
        (void)pP->stSignals.InsertDevice(PSUDOR_TYPE_DIFF, pP->u16DiffId, PSUDOR_KIND_GROUP, pP->pGroup);
    }
    (void)pP->stSignals.InsertDevice(PSUDOR_TYPE_GROUP, pP->u16GroupId, PSUDOR_KIND_GROUP, pP->pGroup);
}

PsuDormantTableEntry *FindEntry(u16 u16EquipId)
{
    // Id 0 marks a free entry, so searching for it would return an unused one.
    if (s_pPlugin == nullptr || s_pPlugin->pstTable == nullptr || u16EquipId == 0) {
        return nullptr;
    }
    for (u16 i = 0; i < PSUDOR_TABLE_SIZE; ++i) {
        if (s_pPlugin->pstTable[i].u16EquipId == u16EquipId) {
            return &s_pPlugin->pstTable[i];
        }
    }
    return nullptr;
}

/* The object of a rectifier, added to the group and bound. */
u16 MakePsu(PsuDormantPlugin *pP, PsuDormantTableEntry *pstEntry, u16 u16EquipId)
{
    CPsuDormantPsuObj *pPsu = new (std::nothrow) CPsuDormantPsuObj;
    if (pPsu == nullptr) {
        return 1;
    }
    (void)pPsu->Init(&pP->stSignals);
    if (pstEntry != nullptr) {
        pstEntry->u16EquipId = u16EquipId;
        pstEntry->pPsu = pPsu;
    }
    if (pP->pGroup->AddPsu(pPsu) != 0) {
        return 1;
    }
    (void)pP->stSignals.InsertDevice(PSUDOR_TYPE_PSU, u16EquipId, PSUDOR_KIND_PSU, pPsu);
    return 0;
}

}  // namespace

PsuDormantPlugin *PsuDormant_Instance(void) { return s_pPlugin; }

u16 PsuDormant_InitObjects(u16 u16TypeCount, const u16 *pu16Types, u16 u16Rows, const EmSigSubscribeRow *pstRows)
{
    if (PsuDormant_MemHandle() == 0) {
        return 1;
    }
    // A repeated call keeps the instance and the table and only initialises the signal manager
    // again. After a failed table allocation, a new call goes on with the instance already made.
    if (s_pPlugin == nullptr) {
        s_pPlugin = new (std::nothrow) PsuDormantPlugin;
        if (s_pPlugin == nullptr) {
            return 1;
        }
    }
    if (s_pPlugin->pstTable == nullptr) {
        s_pPlugin->pstTable =
            static_cast<PsuDormantTableEntry *>(PsuDormant_Alloc(PSUDOR_TABLE_SIZE * sizeof(PsuDormantTableEntry)));
        if (s_pPlugin->pstTable == nullptr) {
            return 1;
        }
    }
    (void)s_pPlugin->stSignals.Init(u16TypeCount, pu16Types, u16Rows, pstRows, IVRA_MODULE_PSU_DORMANT,
                                    PsuDormant_MemHandle());
    return 0;
}

u16 PsuDormant_PluginInit(u16 u16TypeCount, const u16 *pu16Types, u16 u16Rows, const EmSigSubscribeRow *pstRows)
{
    // The order matters: the task works on these objects, the module registration needs the task
    // id, and the timer comes last because its events go to that task.
    if (PsuDormant_InitObjects(u16TypeCount, pu16Types, u16Rows, pstRows) != 0) {
        return 1;
    }
    const u32 au32Args[4] = {0, 0, 0, 0};
    const u32 u32Ret = QTA_TaskCreate(PSUDOR_TASK_NAME, &s_u32TaskId, TaskEntry, PSUDOR_PRIORITY, PSUDOR_STACK, 0,
                                      au32Args);
    if (u32Ret != 0) {
        return static_cast<u16>(u32Ret);
    }
    const u16 u16Reg = IVRA_MsgModuleReg(IVRA_MODULE_PSU_DORMANT, s_u32TaskId, PSUDOR_EVENT_MSG, PSUDOR_QUEUE);
    if (u16Reg != 0) {
        PSUDOR_LOG(IVRA_LOG_ERR, "%#x!", u16Reg);
        return u16Reg;
    }
    const u32 u32Timer = QTA_ReltmrCbkStart(&s_u32TimerId, PsuDormant_MemHandle(), PSUDOR_CYCLE_MS, 0, s_u32TaskId,
                                            QTA_TIMER_PERIODIC, TimerCallback);
    if (u32Timer != 0) {
        PSUDOR_LOG(IVRA_LOG_ERR, "%#x", u32Timer);
        return 1;
    }
    return 0;
}

void PsuDormant_Destroy(void)
{
    if (s_pPlugin == nullptr) {
        return;
    }
    if (s_pPlugin->pstTable != nullptr) {
        for (u16 i = 0; i < PSUDOR_TABLE_SIZE; ++i) {
            PsuDormantTableEntry &st = s_pPlugin->pstTable[i];
            if (st.pPsu != nullptr) {
                // The group's list and the signal manager's binding both refer to the object, so
                // both are undone before the delete.
                if (s_pPlugin->pGroup != nullptr) {
                    (void)s_pPlugin->pGroup->RemovePsu(st.pPsu);
                }
                (void)s_pPlugin->stSignals.RemoveDevice(PSUDOR_TYPE_PSU, st.u16EquipId, st.pPsu);
                delete st.pPsu;
            }
        }
        PsuDormant_Free(s_pPlugin->pstTable);
    }
    // The group goes only after the loop, which still needs it for RemovePsu.
    delete s_pPlugin->pGroup;
    delete s_pPlugin;
    // With the pointer null, PsuDormant_Periodic and PsuDormant_OnMsg do no work, and
    // PsuDormant_InitObjects can build a new instance.
    s_pPlugin = nullptr;
}

u16 PsuDormant_SendEquipChangeReg(void)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PSU_DORMANT, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, 1);
    if (pstMsg == nullptr) {
        return 1;
    }
    IVRA_MsgPayload(pstMsg)[0] = 0;
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 1) != 0) {
        // A failed post leaves the message with this function, which has to free it; after a
        // successful post it is no longer touched here.
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

void PsuDormant_DrainQueue(void)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_PSU_DORMANT, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        (void)PsuDormant_OnMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        // Cleared so that the loop condition cannot see the freed message if the next receive
        // leaves the pointer unchanged.
        pstMsg = nullptr;
    }
}

void PsuDormant_Periodic(void)
{
    if (s_pPlugin == nullptr) {
        return;
    }
    // The first tick only sends the subscriptions; the group is stepped from the second tick on,
    // which leaves one cycle for first values to come in.
    if (s_pPlugin->u8FirstRun == 1) {
        s_pPlugin->u8FirstRun = 0;
        (void)s_pPlugin->stSignals.SendSubscriptions();
        return;
    }
    if (s_pPlugin->pGroup != nullptr) {
        s_pPlugin->pGroup->Run();
    }
}

u16 PsuDormant_OnMsg(const MsgHead *pstMsg)
{
    if (s_pPlugin == nullptr || s_pPlugin->pstTable == nullptr) {
        PSUDOR_LOG(IVRA_LOG_ERR, "e");
        return 1;
    }
    /* only the equipment manager speaks to this module */
    if (pstMsg == nullptr || pstMsg->u16SrcModule != IVRA_MODULE_EQUIP_MANAGER) {
        // Ignored messages also return 0. PsuDormant_DrainQueue frees the message whatever is
        // returned, so the handlers only borrow it.
        return 0;
    }
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_REG_EQUIP_CHANGE:
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, PSUDOR_SRC, __LINE__);
        (void)PsuDormant_OnEquipList(pu8Payload, pstMsg->u16PayloadLen);
        break;
    case IVRA_MSG_EQ_EQUIP_CHANGE:
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, PSUDOR_SRC, __LINE__);
        (void)PsuDormant_OnEquipChange(pu8Payload, pstMsg->u16PayloadLen);
        break;
    case IVRA_MSG_EQ_REG_TYPE_SIG:
        (void)s_pPlugin->stSignals.CheckRegAnswer(pstMsg);
        break;
    case IVRA_MSG_EQ_SIG_REPORT:
        (void)s_pPlugin->stSignals.OnSigReport(pstMsg);
        break;
    default:
        break;
    }
    return 0;
}

// Reads the list front to back. The bytes 02 00 01 00 02 80 02 00 05 00 06 00 mean total 2, one
// type, 0x8002 with two ids, and lead to PsuDormant_AddEquip for rectifiers 5 and 6. The total
// serves only to recognise an empty list. A payload that ends early returns 1, but the equipment
// read up to there stays added.
u16 PsuDormant_OnEquipList(const u8 *pu8Payload, u16 u16Length)
{
    PSUDOR_LOG(IVRA_LOG_ERR, "!");
    // A null payload gets length 0, so the first Get fails before the pointer is used.
    Cursor stCur = {pu8Payload, (pu8Payload == nullptr) ? static_cast<u16>(0) : u16Length};
    u16 u16Total = 0;
    u16 u16Types = 0;
    if (!stCur.Get(&u16Total) || u16Total == 0 || !stCur.Get(&u16Types)) {
        return 0;
    }
    for (u16 t = 0; t < u16Types; ++t) {
        u16 u16Type = 0;
        u16 u16Count = 0;
        if (!stCur.Get(&u16Type) || !stCur.Get(&u16Count)) {
            return 1;
        }
        PSUDOR_LOG(IVRA_LOG_ERR, "%#x %d", u16Type, u16Count);
        for (u16 n = 0; n < u16Count; ++n) {
            u16 u16Id = 0;
            if (!stCur.Get(&u16Id)) {
                return 1;
            }
            // One piece of equipment that cannot be added is logged and does not stop the rest of
            // the list.
            if (PsuDormant_AddEquip(u16Type, u16Id) != 0) {
                PSUDOR_LOG(IVRA_LOG_ERR, "%#x fail", u16Type);
            }
        }
    }
    return 0;
}

u16 PsuDormant_OnEquipChange(const u8 *pu8Payload, u16 u16Length)
{
    PSUDOR_LOG(IVRA_LOG_ERR, "!");
    Cursor stCur = {pu8Payload, (pu8Payload == nullptr) ? static_cast<u16>(0) : u16Length};
    u16 u16Op = 0;
    u16 u16Type = 0;
    u16 u16Id = 0;
    if (!stCur.Get(&u16Op) || !stCur.Get(&u16Type) || !stCur.Get(&u16Id)) {
        return 1;
    }
    PSUDOR_LOG(IVRA_LOG_ERR, "%d %#x %#x", u16Op, u16Type, u16Id);
    // Operation 1 adds; other values go to removal. A failure is only logged, for example the 1
    // that PsuDormant_RemoveEquip returns for types other than rectifiers.
    const u16 u16Ret = (u16Op == 1) ? PsuDormant_AddEquip(u16Type, u16Id) : PsuDormant_RemoveEquip(u16Type, u16Id);
    if (u16Ret != 0) {
        PSUDOR_LOG(IVRA_LOG_ERR, "%#x %#x", u16Type, u16Id);
    }
    return 0;
}

u16 PsuDormant_AddEquip(u16 u16Type, u16 u16EquipId)
{
    PSUDOR_LOG(IVRA_LOG_ERR, "%#x %#x", u16Type, u16EquipId);
    if (s_pPlugin == nullptr) {
        return 1;
    }
    switch (u16Type) {
    case PSUDOR_TYPE_SYSTEM:
        // The id is stored even without a group, because BindGroup reads it when the group is
        // created. With a group present the binding is made at once.
        s_pPlugin->u16SystemId = u16EquipId;
        if (s_pPlugin->pGroup != nullptr) {
            (void)s_pPlugin->stSignals.InsertDevice(PSUDOR_TYPE_SYSTEM, u16EquipId, PSUDOR_KIND_GROUP, s_pPlugin->pGroup);
        }
        return 0;
    case PSUDOR_TYPE_PSU:
        return PsuDormant_CreatePsu(u16EquipId);
    case PSUDOR_TYPE_GROUP:
        return PsuDormant_CreateGroup(u16EquipId);
    case PSUDOR_TYPE_DIFF:
        s_pPlugin->u16DiffId = u16EquipId;
        if (s_pPlugin->pGroup != nullptr) {
            (void)s_pPlugin->stSignals.InsertDevice(PSUDOR_TYPE_DIFF, u16EquipId, PSUDOR_KIND_GROUP, s_pPlugin->pGroup);
        }
        return 0;
    default:
        return 0;
    }
}

u16 PsuDormant_CreateGroup(u16 u16EquipId)
{
    PsuDormantPlugin *pP = s_pPlugin;
    if (pP->pGroup != nullptr) {
        /* a second report keeps the group and its rectifiers; a new id moves its bindings */
        if (pP->u16GroupId != u16EquipId) {
            (void)pP->stSignals.RemoveDevice(PSUDOR_TYPE_GROUP, pP->u16GroupId, pP->pGroup);
            // The old id is needed for RemoveDevice just before, so it is overwritten only now;
            // BindGroup then binds the new one.
            pP->u16GroupId = u16EquipId;
        }
        BindGroup(pP);
        (void)pP->stSignals.SendSubscriptions();
        return 0;
    }
    pP->pGroup = new (std::nothrow) CPsuDormantGroupObj;
    if (pP->pGroup == nullptr) {
        return 1;
    }
    (void)pP->pGroup->Init(&pP->stSignals);
    pP->u16GroupId = u16EquipId;
    BindGroup(pP);
    /* rectifiers reported before the group are created now */
    for (u16 i = 0; i < PSUDOR_TABLE_SIZE; ++i) {
        PsuDormantTableEntry &st = pP->pstTable[i];
        // An entry {5, null} left by an early report of rectifier 5 gets its object here. If that
        // fails the entry keeps its id, and the loop goes on with the others.
        if (st.u16EquipId != 0 && st.pPsu == nullptr && MakePsu(pP, &st, st.u16EquipId) != 0) {
            PSUDOR_LOG(IVRA_LOG_ERR, "%#x fail", PSUDOR_TYPE_PSU);
        }
    }
    (void)pP->stSignals.SendSubscriptions();
    return 0;
}

CPsuDormantPsuObj *PsuDormant_FindPsu(u16 u16EquipId)
{
    PsuDormantTableEntry *pstEntry = FindEntry(u16EquipId);
    return (pstEntry != nullptr) ? pstEntry->pPsu : nullptr;
}

u16 PsuDormant_CreatePsu(u16 u16EquipId)
{
    PSUDOR_LOG(IVRA_LOG_ERR, "%#x", u16EquipId);
    PsuDormantPlugin *pP = s_pPlugin;
    PsuDormantTableEntry *pstEntry = FindEntry(u16EquipId);
    // Nothing is left to do when the object exists, or when the id is already waiting for the
    // group. A waiting id with a group present passes this test, so a creation that failed earlier
    // is tried again on the next report.
    if (pstEntry != nullptr && (pstEntry->pPsu != nullptr || pP->pGroup == nullptr)) {
        /* reported again: one object per rectifier */
        return 0;
    }
    if (pstEntry == nullptr) {
        // Takes the first free entry. Id 0 gets none, since it would leave the entry looking free.
        for (u16 i = 0; i < PSUDOR_TABLE_SIZE && u16EquipId != 0; ++i) {
            if (pP->pstTable[i].u16EquipId == 0) {
                pstEntry = &pP->pstTable[i];
                break;
            }
        }
    }
    if (pP->pGroup == nullptr) {
        /* kept by id until the rectifier group is reported */
        PSUDOR_LOG(IVRA_LOG_ERR, "0ptr");
        if (pstEntry == nullptr) {
            return 1;
        }
        pstEntry->u16EquipId = u16EquipId;
        pstEntry->pPsu = nullptr;
        return 0;
    }
    return MakePsu(pP, pstEntry, u16EquipId);
}

u16 PsuDormant_RemoveEquip(u16 u16Type, u16 u16EquipId)
{
    PSUDOR_LOG(IVRA_LOG_ERR, "%#x %#x", u16Type, u16EquipId);
    if (u16Type != PSUDOR_TYPE_PSU || s_pPlugin == nullptr) {
        return 1;
    }
    PsuDormantTableEntry *pstEntry = FindEntry(u16EquipId);
    // Removing an unknown rectifier counts as done, so a repeated removal report does no harm.
    if (pstEntry == nullptr) {
        return 0;
    }
    CPsuDormantPsuObj *pPsu = pstEntry->pPsu;
    // A rectifier still waiting for the group has no object, and only its entry is cleared.
    if (pPsu != nullptr) {
        if (s_pPlugin->pGroup != nullptr) {
            (void)s_pPlugin->pGroup->RemovePsu(pPsu);
        }
        (void)s_pPlugin->stSignals.RemoveDevice(PSUDOR_TYPE_PSU, u16EquipId, pPsu);
        delete pPsu;
    }
    // Id 0 makes the entry available to the next new rectifier.
    pstEntry->u16EquipId = 0;
    pstEntry->pPsu = nullptr;
    return 0;
}
