/*
 * Alarm restrain relations and the messages that end or inject alarms.
 */
#include "alarm_restrain.h"

#include <cstring>
#include <new>
#include <vector>

#include "alarm_active_list.h"
#include "alarm_records.h"
#include "equip_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

namespace {

#define RES_LOG(level, ...) IVRA_LOG(IVRA_MODULE_ALARM, (level), __VA_ARGS__)

// States of a node. Idle must stay 0, since new nodes arrive zeroed. A reported alarm was passed
// on towards the active list; a held one is active but restrained, and its record waits in stHeld.
constexpr u8 kIdle = 0;
constexpr u8 kReported = 1;
constexpr u8 kHeld = 2;

// Hashes by alarm id alone, so the same alarm of different equipment lands in one bucket. Find
// therefore compares the full key.
u32 BucketOf(const EquipAlarmId &stId) { return stId.u16AlarmId % ALARM_RESTRAIN_BUCKETS; }

/* An end or start record made from a held one: flags 0-2 and 4-6 taken over. */
ActiveAlarmRecord FromHeld(const ActiveAlarmRecord &stHeld, bool bEnd, u32 u32Now)
{
    // Copies the record first and then resets what belongs to the old event: serial,
    // daylight-saving byte, time, and the end and restored bits. Level and remaining flags
    // survive.
    ActiveAlarmRecord r = stHeld;
    r.u32Serial = 0;
    r.u8Dst = 0;
    r.u32Time = u32Now;
    r.u8State = static_cast<u8>(stHeld.u8State & ~(ALARM_STATE_END | ALARM_STATE_RESTORED));
    if (bEnd) {
        r.u8State |= ALARM_STATE_END;
    }
    return r;
}

}  // namespace

CAlarmRestrain *CAlarmRestrain::GetInstance()
{
    static CAlarmRestrain *s_pInstance = new CAlarmRestrain;
    return s_pInstance;
}

CAlarmRestrain::Node *CAlarmRestrain::Find(const EquipAlarmId &stId) const
{
    for (Node *p = m_apBuckets[BucketOf(stId)]; p != nullptr; p = p->pNext) {
        if (AlarmSameId(p->stKey, stId)) {
            return p;
        }
    }
    return nullptr;
}

// Only AddRelation creates nodes, so an alarm without relations has none and passes through
// ProcessReport unrestrained. Returns null when memory runs out.
CAlarmRestrain::Node *CAlarmRestrain::FindOrCreate(const EquipAlarmId &stId)
{
    Node *pNode = Find(stId);
    if (pNode != nullptr) {
        return pNode;
    }
    pNode = static_cast<Node *>(ALARM_ALLOC(sizeof(Node)));
    if (pNode == nullptr) {
        return nullptr;
    }
    pNode->stKey = stId;
    pNode->pNext = m_apBuckets[BucketOf(stId)];
    m_apBuckets[BucketOf(stId)] = pNode;
    return pNode;
}

// A node lives as long as it has at least one relation in either direction. Dropping it also
// discards its state and held record. Null is accepted.
void CAlarmRestrain::DropIfUnrelated(Node *pNode)
{
    if (pNode == nullptr || pNode->pIn != nullptr || pNode->pOut != nullptr) {
        return;
    }
    /* a node that goes leaves the list of marks first */
    for (Node **pp = &m_pMarked; *pp != nullptr; pp = &(*pp)->pNextMarked) {
        // If the node stayed in this list, the next ClearMarks would write to freed memory.
        if (*pp == pNode) {
            *pp = pNode->pNextMarked;
            break;
        }
    }
    for (Node **pp = &m_apBuckets[BucketOf(pNode->stKey)]; *pp != nullptr; pp = &(*pp)->pNext) {
        if (*pp == pNode) {
            *pp = pNode->pNext;
            ALARM_FREE(pNode);
            return;
        }
    }
}

// The check keeps a node from being linked twice, which would turn the list of marks into a loop.
void CAlarmRestrain::Mark(Node *pNode)
{
    if (pNode->u8Visited == 0) {
        pNode->u8Visited = 1;
        pNode->pNextMarked = m_pMarked;
        m_pMarked = pNode;
    }
}

// Undoes the marks through their own list, so the cost depends on the nodes visited and not on the
// size of the table.
void CAlarmRestrain::ClearMarks()
{
    while (m_pMarked != nullptr) {
        Node *pNode = m_pMarked;
        m_pMarked = pNode->pNextMarked;
        pNode->u8Visited = 0;
        pNode->pNextMarked = nullptr;
    }
}

// Depth-first search along the outgoing relations. The caller must clear the marks first, or nodes
// left from an earlier walk would be skipped. The marks also keep a node reached by two paths from
// being searched twice.
bool CAlarmRestrain::Reaches(Node *pFrom, const Node *pTarget)
{
    if (pFrom == pTarget) {
        return true;
    }
    if (pFrom->u8Visited != 0) {
        return false;
    }
    Mark(pFrom);
    for (Relation *r = pFrom->pOut; r != nullptr; r = r->pNextOut) {
        if (Reaches(r->pTo, pTarget)) {
            return true;
        }
    }
    return false;
}

// Links the relation first, then looks for a cycle and takes it out again if there is one. With A
// to B and B to C present, adding C to A starts the search at A, reaches C through B and returns
// IVRA_ALM_ERR_CYCLE. An alarm may not restrain itself either.
u16 CAlarmRestrain::AddRelation(const EquipAlarmId *pstRestraining, const EquipAlarmId *pstRestrained)
{
    if (pstRestraining == nullptr || pstRestrained == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    if (AlarmSameId(*pstRestraining, *pstRestrained)) {
        return IVRA_ALM_ERR_NULL;
    }
    Node *pA = Find(*pstRestraining);
    Node *pB = Find(*pstRestrained);
    if (pA != nullptr && pB != nullptr) {
        for (Relation *r = pA->pOut; r != nullptr; r = r->pNextOut) {
            if (r->pTo == pB) {
                // A repeated relation counts as success and is not linked again. RemoveRelation
                // takes out just the first match, so a second copy would outlive it.
                return 0;
            }
        }
    }
    pA = FindOrCreate(*pstRestraining);
    if (pA == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    pB = FindOrCreate(*pstRestrained);
    if (pB == nullptr) {
        // Removes the first node again if it was created for this call; one that already had
        // relations stays.
        DropIfUnrelated(pA);
        return IVRA_ALM_ERR_MISSING;
    }
    Relation *pRel = static_cast<Relation *>(ALARM_ALLOC(sizeof(Relation)));
    if (pRel == nullptr) {
        DropIfUnrelated(pA);
        DropIfUnrelated(pB);
        return IVRA_ALM_ERR_MISSING;
    }
    // Each relation sits in two lists, the outgoing one of the restraining node and the incoming
    // one of the restrained node. It must leave both before it is freed.
    pRel->pFrom = pA;
    pRel->pTo = pB;
    pRel->pNextOut = pA->pOut;
    pA->pOut = pRel;
    pRel->pNextIn = pB->pIn;
    pB->pIn = pRel;
    ClearMarks();
    if (Reaches(pB, pA)) {
        (void)RemoveRelation(*pstRestraining, *pstRestrained);
        return IVRA_ALM_ERR_CYCLE;
    }
    return 0;
}

u16 CAlarmRestrain::RemoveRelation(const EquipAlarmId &stFrom, const EquipAlarmId &stTo)
{
    Node *pA = Find(stFrom);
    Node *pB = Find(stTo);
    if (pA == nullptr || pB == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    Relation *pRel = nullptr;
    for (Relation **pp = &pA->pOut; *pp != nullptr; pp = &(*pp)->pNextOut) {
        if ((*pp)->pTo == pB) {
            pRel = *pp;
            *pp = pRel->pNextOut;
            break;
        }
    }
    if (pRel == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    for (Relation **pp = &pB->pIn; *pp != nullptr; pp = &(*pp)->pNextIn) {
        if (*pp == pRel) {
            *pp = pRel->pNextIn;
            break;
        }
    }
    ALARM_FREE(pRel);
    // The two nodes are distinct because AddRelation refuses equal ids, so neither is freed twice.
    DropIfUnrelated(pA);
    DropIfUnrelated(pB);
    return 0;
}

// Searches against the direction of the relations. A reported or held alarm anywhere above
// restrains this one, even across idle nodes: with A to B to C, A reported and B idle, C is
// restrained. The state of the starting node itself is not considered.
bool CAlarmRestrain::RestrainedFrom(Node *pNode)
{
    Mark(pNode);
    for (Relation *r = pNode->pIn; r != nullptr; r = r->pNextIn) {
        Node *pFrom = r->pFrom;
        if (pFrom->u8Visited != 0) {
            continue;
        }
        if (pFrom->u8State == kReported || pFrom->u8State == kHeld || RestrainedFrom(pFrom)) {
            return true;
        }
    }
    return false;
}

// Clears the marks at the start and leaves its own behind, so a walk in progress must save its
// marks before calling this.
bool CAlarmRestrain::IsRestrained(const EquipAlarmId &stId)
{
    ClearMarks();
    Node *pNode = Find(stId);
    return pNode != nullptr && RestrainedFrom(pNode);
}

// 0xFF means that the alarm has no node, which differs from a node that is idle (0).
u8 CAlarmRestrain::GetState(const EquipAlarmId &stId) const
{
    const Node *pNode = Find(stId);
    return (pNode != nullptr) ? pNode->u8State : 0xFF;
}

// Walks down the relations in one of two modes. With u8Release 0 it ends reported alarms; with 1
// it starts held alarms that nothing restrains any more. The descent stops at an alarm it handles:
// a held or newly reported one still restrains those below it. Nodes in another state are walked
// through.
void CAlarmRestrain::Visit(Node *pNode, u8 u8Release, u32 u32Now)
{
    Mark(pNode);
    CAlarmActiveList *pList = CAlarmActiveList::GetInstance();
    for (Relation *r = pNode->pOut; r != nullptr; r = r->pNextOut) {
        Node *pT = r->pTo;
        if (pT->u8Visited != 0) {
            continue;
        }
        if (u8Release == 0 && pT->u8State == kReported) {
            // The end record has to be built before stHeld is wiped. The node becomes idle, not
            // held, so a later release does not start this alarm again; that takes a new report.
            ActiveAlarmRecord stEnd = FromHeld(pT->stHeld, true, u32Now);
            std::memset(&pT->stHeld, 0, sizeof(pT->stHeld));
            pT->u8State = kIdle;
            Mark(pT);
            (void)pList->ProcessRecord(&stEnd);
        } else if (u8Release == 1 && pT->u8State == kHeld) {
            Mark(pT);
            /* the test runs afresh and clears the marks: keep this walk's own */
            std::vector<Node *> vMarked;
            for (Node *p = m_pMarked; p != nullptr; p = p->pNextMarked) {
                vMarked.push_back(p);
            }
            const bool bStill = IsRestrained(pT->stKey);
            // The test marks nodes above pT. Left in place, those marks would make this walk skip
            // nodes it has not visited yet.
            ClearMarks();
            for (Node *p : vMarked) {
                Mark(p);
            }
            if (bStill) {
                continue;
            }
            ActiveAlarmRecord stStart = FromHeld(pT->stHeld, false, u32Now);
            CIvraEquipManager *pEquipMgr = CIvraEquipManager::GetInstance();
            u16 u16Type = 0;
            u8 au8Param[8] = {};
            if (pEquipMgr != nullptr && pEquipMgr->GetEquipTypeId(pT->stKey.u16EquipId, &u16Type) == 0 &&
                pEquipMgr->GetTypeAlarmParam(u16Type, pT->stKey.u16AlarmId, au8Param) == 0) {
                // The level is taken from the current parameters of the equipment type, the other
                // bits from the held record: held at level 2 with level 1 in the parameters, the
                // alarm starts at level 1. If a lookup fails, the held level stays.
                stStart.u8State =
                    static_cast<u8>((stStart.u8State & ~ALARM_STATE_LEVEL_MASK) | (au8Param[6] & ALARM_STATE_LEVEL_MASK));
            }
            // stHeld is kept, because a later restraint builds the end record from it.
            pT->u8State = kReported;
            (void)pList->ProcessRecord(&stStart);
        } else {
            Visit(pT, u8Release, u32Now);
        }
    }
}

// The starting alarm itself is left alone; the walk acts on those below it. The time is read once,
// so the records made in one walk share it.
void CAlarmRestrain::Walk(const EquipAlarmId &stId, u8 u8Release)
{
    ClearMarks();
    Node *pNode = Find(stId);
    if (pNode == nullptr) {
        return;
    }
    Visit(pNode, u8Release, AlarmNow());
}

// Entry for starts and ends. A restrained start is stored and answered with 0 without reaching the
// active list; a free start first ends the alarms it restrains. Example with A to B: while A is
// reported, a report of B is held; when A ends, B is started with the time of that moment.
u16 CAlarmRestrain::ProcessReport(ActiveAlarmRecord *pstRecord)
{
    CAlarmActiveList *pList = CAlarmActiveList::GetInstance();
    if (pList == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    if (pstRecord == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    const EquipAlarmId stKey = AlarmIdOf(*pstRecord);
    Node *pNode = Find(stKey);
    if ((pstRecord->u8State & ALARM_STATE_END) != 0) {
        if (pNode != nullptr) {
            std::memset(&pNode->stHeld, 0, sizeof(pNode->stHeld));
            // Must be idle before the release walk, or the alarms below would still find this one
            // active and remain held.
            pNode->u8State = kIdle;
        }
        const u16 u16Ret = pList->ProcessRecord(pstRecord);
        if (u16Ret != 0) {
            return u16Ret;
        }
        Walk(stKey, 1);
        return 0;
    }
    if (pNode != nullptr && IsRestrained(stKey)) {
        pNode->stHeld = *pstRecord;
        pNode->u8State = kHeld;
        return 0;
    }
    if (pNode != nullptr) {
        pNode->stHeld = *pstRecord;
        pNode->u8State = kReported;
    }
    Walk(stKey, 0);
    return pList->ProcessRecord(pstRecord);
}

// Relations and nodes stay; only states and held records are reset. Alarms of other equipment that
// were held because of this one are released.
u16 CAlarmRestrain::RemoveEquip(u16 u16EquipId)
{
    if (CAlarmActiveList::GetInstance() == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    for (Node *pBucket : m_apBuckets) {
        for (Node *p = pBucket; p != nullptr; p = p->pNext) {
            if (p->stKey.u16EquipId == u16EquipId) {
                // A separate first pass, so that the walks below find no held alarm of this
                // equipment. If its alarm 10 restrains its own alarm 11, a single pass could start
                // 11 while the equipment is being removed.
                p->u8State = kIdle;
            }
        }
    }
    for (Node *pBucket : m_apBuckets) {
        for (Node *p = pBucket; p != nullptr; p = p->pNext) {
            if (p->stKey.u16EquipId != u16EquipId) {
                continue;
            }
            // A wiped record has equipment id 0, so for a nonzero id this picks the nodes that
            // were reported or held.
            if (p->stHeld.u16EquipId == u16EquipId) {
                Walk(p->stKey, 1);
            }
            std::memset(&p->stHeld, 0, sizeof(p->stHeld));
        }
    }
    return 0;
}

u16 CAlarmRestrain::ClearNode(const EquipAlarmId *pstId)
{
    if (pstId == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    Node *pNode = Find(*pstId);
    if (pNode != nullptr) {
        std::memset(&pNode->stHeld, 0, sizeof(pNode->stHeld));
        pNode->u8State = kIdle;
    }
    return 0;
}

// Frees relations through the outgoing lists alone, as each relation is in exactly one of them.
// The incoming pointers go stale meanwhile but are not read.
void CAlarmRestrain::Clear()
{
    m_pMarked = nullptr;
    for (Node *&pBucket : m_apBuckets) {
        while (pBucket != nullptr) {
            Node *pNode = pBucket;
            pBucket = pNode->pNext;
            while (pNode->pOut != nullptr) {
                Relation *pRel = pNode->pOut;
                pNode->pOut = pRel->pNextOut;
                ALARM_FREE(pRel);
            }
            ALARM_FREE(pNode);
        }
    }
}

/* ---- messages ---- */

u16 CAlarmRestrain::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_ALM_FORCE_FINISH:
        return MsgForceFinish(pstMsg);
    case IVRA_MSG_ALM_INJECT:
        return MsgInject(pstMsg);
    case IVRA_MSG_ALM_CLEAR:
        return MsgClear(pstMsg);
    default:
        return 0;
    }
}

// Answers each serial with a result: 0 finished, 2 no such alarm, 1 another failure or a sender
// that is not allowed. The answer takes 2 + 6 n bytes, so three serials give 20.
u16 CAlarmRestrain::MsgForceFinish(const MsgHead *pstMsg)
{
    CAlarmActiveList *pList = CAlarmActiveList::GetInstance();
    CIvraEquipManager *pEquipMgr = CIvraEquipManager::GetInstance();
    if (pList == nullptr || pEquipMgr == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    const u32 u32Now = AlarmNow();
    const u8 *pIn = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    u16 u16N = 0;
    if (u16Len >= 2) {
        IVRA_GetU16LE(&pIn, &u16N);
    }
    /* a request that holds fewer serials than it counts is answered empty */
    if (u16Len < 2 || u16N > ALARM_MAX_SERIAL_COUNT || u16Len - 2u < 4u * u16N) {
        // Three serials need a payload of 14 bytes. The test for a length under 2 has to come
        // first, because u16Len - 2u is unsigned and would wrap to a huge value.
        u16N = 0;
    }
    const bool bAllowed = AlarmUserSender(pstMsg->u16SrcModule, false);
    std::vector<u8> vOut(2u + 6u * u16N, 0);
    u8 *p = vOut.data();
    IVRA_PutU16LE(u16N, &p);
    for (u16 i = 0; i < u16N; ++i) {
        u32 u32Serial = 0;
        IVRA_GetU32LE(&pIn, &u32Serial);
        u16 u16Result = 1;
        if (bAllowed) {
            EquipAlarmId stId = {};
            const u16 u16Ret = pList->FinishBySerial(u32Serial, u32Now, &stId);
            if (u16Ret == 0) {
                // The list has ended the alarm without going through ProcessReport, so the node
                // must be reset here or it would go on restraining others.
                u16Result = 0;
                (void)ClearNode(&stId);
                CIvraEquipmentBase *pEquip = pEquipMgr->FindEquip(stId.u16EquipId);
                if (pEquip != nullptr) {
                    (void)pEquip->ClearCmd(stId.u16AlarmId);
                }
            } else {
                u16Result = (u16Ret == IVRA_ALM_ERR_NO_ALARM) ? 2 : 1;
            }
        }
        IVRA_PutU32LE(u32Serial, &p);
        IVRA_PutU16LE(u16Result, &p);
    }
    return AlarmSendAnswer(pstMsg->u16SrcModule, pstMsg->u16MsgType, pstMsg->u16Sequence, vOut.data(),
                           static_cast<u16>(vOut.size()));
}

// Needs 16 bytes, with a u16 of flags where a report has two single bytes. The record goes through
// ProcessReport, so it can be held like a normal alarm, and that too is answered with 0. A refused
// sender or short payload gets 1.
u16 CAlarmRestrain::MsgInject(const MsgHead *pstMsg)
{
    u16 u16Answer = 1;
    if (AlarmUserSender(pstMsg->u16SrcModule, false) && pstMsg->u16PayloadLen >= 16) {
        const u8 *p = IVRA_MsgPayload(pstMsg);
        ActiveAlarmRecord r = {};
        u16 u16Flags = 0;
        IVRA_GetU16LE(&p, &r.u16EquipId);
        IVRA_GetU16LE(&p, &r.u16AlarmId);
        IVRA_GetU32LE(&p, &r.u32Time);
        IVRA_GetU32LE(&p, &r.u32Value);
        IVRA_GetU16LE(&p, &u16Flags);
        IVRA_GetU16LE(&p, &r.u16SubId);
        r.u8State = AlarmStateOfWireFlags(u16Flags);
        u16Answer = (ProcessReport(&r) == 0) ? 0 : 1;
    }
    u8 au8[2];
    u8 *q = au8;
    IVRA_PutU16LE(u16Answer, &q);
    return AlarmSendAnswer(pstMsg->u16SrcModule, pstMsg->u16MsgType, pstMsg->u16Sequence, au8, sizeof(au8));
}

u16 CAlarmRestrain::MsgClear(const MsgHead *pstMsg)
{
    CAlarmActiveList *pList = CAlarmActiveList::GetInstance();
    if (pList == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    // A refused or short request is answered here with a zero count of two bytes. Otherwise the
    // active list is given the sender and sequence, and this method sends nothing itself.
    if (!AlarmUserSender(pstMsg->u16SrcModule, false) || pstMsg->u16PayloadLen < 4) {
        u8 au8[2] = {0, 0};
        return AlarmSendAnswer(pstMsg->u16SrcModule, pstMsg->u16MsgType, pstMsg->u16Sequence, au8, sizeof(au8));
    }
    const u32 u32Now = AlarmNow();
    const u8 *p = IVRA_MsgPayload(pstMsg);
    u16 au16Ids[2] = {0, 0};
    IVRA_GetU16LE(&p, &au16Ids[0]);
    IVRA_GetU16LE(&p, &au16Ids[1]);
    AlarmIdEntry *pEnded = nullptr;
    const u16 u16Ret = pList->ClearClearable(au16Ids, u32Now, pstMsg->u16SrcModule, pstMsg->u16Sequence, &pEnded);
    // The entries belong to this method once the call returns, so they are freed whatever its
    // result. The next pointer is read before its entry goes.
    while (pEnded != nullptr) {
        AlarmIdEntry *pNext = pEnded->pNext;
        (void)ClearNode(&pEnded->stId);
        ALARM_FREE(pEnded);
        pEnded = pNext;
    }
    return u16Ret;
}
