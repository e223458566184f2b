/*
 * The background menu's alarm relays: the relay table of the configuration
 * registry, the IO resource manager's states (only relays in state 1 are
 * driven), the relations of the active alarms and the per-level relay
 * settings, the writes through IVRA_DoWrite (refused while a relay test
 * runs) and the reports of changed levels into the relay state signals.
 */
#include <cstring>
#include <new>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_frame.h"
#include "lui_pdu_back.h"
#include "lui_public.h"

namespace {

// The pointer is a by-value copy, so IVRA_GetU16LE can advance it without moving the caller's; the
// callers keep their own offsets and must check the payload length before reading.
u16 Le16(const u8 *pu8)
{
    u16 u16 = 0;
    IVRA_GetU16LE(&pu8, &u16);
    return u16;
}

// A new entry isn't controlled and has no relations; its alarm level and last output are unknown
// until RelaySignal delivers them or ApplyRelays writes the output.
const RelayState kRelayStart = {0, LUI_RELAY_UNKNOWN, 0, LUI_RELAY_UNKNOWN};

// OnActiveAlarms reads the equipment at offset 4 and the alarm at offset 6 of a record and steps
// over the rest.
#define LUI_ACTIVE_RECORD_LEN 20u
// Three 16-bit ids fill the first six bytes of a relation; the last two aren't read.
#define LUI_RELATION_LEN      8u

// Turns an alarm level into the level of no alarm: 0 gives 1, and any other value gives 0.
u8 Inverse(u8 u8Value) { return (u8Value == 0) ? 1 : 0; }

// ReportRelays needs the equipment in [1] and the signal in [2]; a row with a zero in any of the
// three ids is driven but not reported.
bool StateTripleComplete(const CfgDoRow &stRow)
{
    return stRow.au16StateSig[0] != 0 && stRow.au16StateSig[1] != 0 && stRow.au16StateSig[2] != 0;
}

}  // namespace

// Makes one state per configuration row, with the same index, so a row number found in the
// registry can index m_pstRelays directly. A second call changes nothing while the table exists.
void CPduBarMenuBack::RelayStartTable()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const u16 u16Rows = (pCfg != nullptr) ? pCfg->GetDoCount() : 0;
    if (u16Rows == 0 || m_pstRelays != nullptr) {
        return;
    }
    m_pstRelays = new (std::nothrow) RelayState[u16Rows];
    if (m_pstRelays == nullptr) {
        LUI_LOG(IVRA_LOG_ERR, "memerr");
        return;
    }
    // Set only after the allocation succeeded: the loops over the table take their bound from
    // here.
    m_u16RelayRows = u16Rows;
    for (u16 i = 0; i < u16Rows; ++i) {
        m_pstRelays[i] = kRelayStart;
    }
}

void CPduBarMenuBack::RelaySubscribe()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const CfgDoRow *pstRows = (pCfg != nullptr) ? pCfg->GetDoRows() : nullptr;
    // Row 0 stands for no relay in this code, since the loops that drive or match relays begin at
    // 1; a table of one row therefore has nothing to subscribe.
    if (m_pstRelays == nullptr || m_u16RelayRows < 2 || pstRows == nullptr || pFrame == nullptr) {
        return;
    }
    // A row gives at most two ids, its alarm level signal and its state signal. With 5 rows there
    // is room for 10 and at most 8 are used.
    u16 *pu16Ids = new (std::nothrow) u16[2u * m_u16RelayRows];
    if (pu16Ids == nullptr) {
        LUI_LOG(IVRA_LOG_ERR, "memerr");
        return;
    }
    u16 u16N = 0;
    for (u16 r = 1; r < m_u16RelayRows; ++r) {
        pu16Ids[u16N++] = pstRows[r].u16SigId;
        if (pstRows[r].au16StateSig[0] != 0) {
            pu16Ids[u16N++] = pstRows[r].au16StateSig[2];
        }
    }
    // One equipment type goes with the whole list: row 0's type is sent for the ids of all rows.
    pFrame->SetTimeout(LUI_TO_REPLY, LUI_BACK_REPLY_TICKS);
    (void)LUI_SendSigChangeSubscribe(pstRows[0].u16EquipTypeId, u16N, pu16Ids, LUI_OWNER_BACKGROUND);
    delete[] pu16Ids;
}

void CPduBarMenuBack::RelayRegisterIo()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (m_pstRelays == nullptr || pFrame == nullptr) {
        return;
    }
    pFrame->SetTimeout(LUI_TO_REPLY, LUI_BACK_REPLY_TICKS);
    MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_EQ_IO_REG_STATUS, 0);
    // A message that was sent no longer belongs to this code; one that was refused still does and
    // has to be freed here.
    if (pstMsg != nullptr && pFrame->SendMsg(IVRA_MODULE_EQUIP_MANAGER, pstMsg, LUI_OWNER_BACKGROUND) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

// Subscribes to the settings that assign a relay to an alarm level. A level lacking its type or
// signal id is left out, and with none left no message is sent.
void CPduBarMenuBack::RelaySubscribeLevels()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const u16 (*pau16Levels)[3] = nullptr;
    const u16 u16Levels = (pCfg != nullptr && m_pstRelays != nullptr) ? pCfg->GetDoExtraSignals(&pau16Levels) : 0;
    u16 au16Ids[CFG_DO_SEVERITIES] = {};
    u16 u16N = 0;
    for (u16 l = 0; l < u16Levels && l < CFG_DO_SEVERITIES; ++l) {
        if (pau16Levels[l][2] != 0 && pau16Levels[l][0] != 0) {
            au16Ids[u16N++] = pau16Levels[l][2];
        }
    }
    if (u16N != 0) {
        (void)LUI_SendSigChangeSubscribe(pau16Levels[0][0], u16N, au16Ids, LUI_OWNER_BACKGROUND);
    }
}

// Takes a changed signal value into the relay state. The result tells the caller whether the
// wanted outputs may have changed, so that ApplyRelays is worth running.
bool CPduBarMenuBack::RelaySignal(u16 u16EquipId, u16 u16SigId, u32 u32Value)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const CfgDoRow *pstRows = (pCfg != nullptr) ? pCfg->GetDoRows() : nullptr;
    if (m_pstRelays == nullptr || pstRows == nullptr) {
        return false;
    }
    bool bChanged = false;
    for (u16 r = 1; r < m_u16RelayRows; ++r) {
        if (pstRows[r].u16EquipId == u16EquipId && pstRows[r].u16SigId == u16SigId) {
            m_pstRelays[r].u8AlarmValue = static_cast<u8>(u32Value & 0xFF);
            // A new alarm level matters at once only for a relay under control; for others it is
            // just stored until they are taken over.
            bChanged = m_pstRelays[r].u8Controlled == 1;
            break;
        }
        // The relay's own state signal: it updates what was last reported and doesn't ask for a
        // new pass, as the wanted output stays the same.
        if (pstRows[r].au16StateSig[1] == u16EquipId && pstRows[r].au16StateSig[2] == u16SigId) {
            m_pstRelays[r].u8LastOutput = static_cast<u8>(u32Value & 0xFF);
            break;
        }
    }
    const u16 (*pau16Levels)[3] = nullptr;
    const u16 u16Levels = pCfg->GetDoExtraSignals(&pau16Levels);
    for (u16 l = 0; l < u16Levels && l < CFG_DO_SEVERITIES; ++l) {
        if (pau16Levels[l][1] == u16EquipId && pau16Levels[l][2] == u16SigId) {
            // The setting's value is turned into a device id through the registry; values from
            // 0xFFFF up don't fit the lookup and leave the level with relay 0.
            m_au16LevelRelays[l] = (u32Value < 0xFFFFu) ? pCfg->GetDoDevId(static_cast<u16>(u32Value)) : 0;
            bChanged = true;
        }
    }
    return bChanged;
}

// Takes over or gives up a relay after a state from the IO resource manager. State 1 puts it under
// control; state 0 writes the level of no alarm first; other states end control without a write.
void CPduBarMenuBack::RelayIoState(u16 u16DevId, u16 u16State)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (m_pstRelays == nullptr || pCfg == nullptr) {
        return;
    }
    const s16 s16Row = pCfg->FindDoIndex(u16DevId);
    // Rejects a device that isn't in the table as well as row 0.
    if (s16Row <= 0 || s16Row >= static_cast<s16>(m_u16RelayRows)) {
        return;
    }
    RelayState &stRelay = m_pstRelays[s16Row];
    if (u16State == 1) {
        stRelay.u8Controlled = 1;
    } else {
        if (u16State == 0) {
            /* released: back to the level of no alarm, reported */
            const u8 u8Level = Inverse(stRelay.u8AlarmValue);
            if (IVRA_DoWrite(u16DevId, u8Level, 0) == 0 && StateTripleComplete(pCfg->GetDoRows()[s16Row])) {
                const u16 u16Row = static_cast<u16>(s16Row);
                ReportRelays(&u16Row, &u8Level, 1);
            }
        }
        stRelay.u8Controlled = 0;
    }
    // Runs for all states: relations are counted anew by the next alarm round, and the unknown
    // last output makes ApplyRelays report the next level it writes.
    stRelay.u16Relations = 0;
    stRelay.u8LastOutput = LUI_RELAY_UNKNOWN;
}

// Payload: result, number of groups, then per group a kind, a count and that many pairs of device
// and state. One group with two relays takes 4 + 4 + 8 = 16 bytes. A short payload ends the walk
// early.
void CPduBarMenuBack::OnIoAnswer(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    if (u32Len < 4 || Le16(pu8) != 0) {
        return;
    }
    const u16 u16Groups = Le16(pu8 + 2);
    u32 u32At = 4;
    for (u16 g = 0; g < u16Groups && u32At + 4 <= u32Len; ++g) {
        const u16 u16Kind = Le16(pu8 + u32At);
        const u16 u16Count = Le16(pu8 + u32At + 2);
        u32At += 4;
        // Groups of other kinds are walked as well, since the next group's header lies behind
        // their entries.
        for (u16 i = 0; i < u16Count && u32At + 4 <= u32Len; ++i, u32At += 4) {
            if (u16Kind == LUI_IO_KIND_RELAY) {
                RelayIoState(Le16(pu8 + u32At), Le16(pu8 + u32At + 2));
            }
        }
    }
}

// The unasked counterpart of OnIoAnswer: a single kind, device and state in 6 bytes.
void CPduBarMenuBack::OnIoReport(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16PayloadLen >= 6 && Le16(pu8) == LUI_IO_KIND_RELAY) {
        RelayIoState(Le16(pu8 + 2), Le16(pu8 + 4));
    }
}

// Starts a relation round: asks which relays the active alarms are tied to, one query or more per
// equipment type, and leaves the driving of relays to OnRelations once the answers are in.
void CPduBarMenuBack::OnActiveAlarms(const MsgHead *pstMsg)
{
    if (m_pstRelays == nullptr) {
        return;
    }
    m_u16PendingRelations = 0;
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    u16 u16N = (u32Len >= 2) ? Le16(pu8) : 0;
    // The count is cut to the records that are present: a payload of 50 bytes claiming 3 alarms
    // would need 62, so (50 - 2) / 20 = 2 are used.
    if (2u + LUI_ACTIVE_RECORD_LEN * u16N > u32Len) {
        u16N = static_cast<u16>((u32Len >= 2) ? (u32Len - 2) / LUI_ACTIVE_RECORD_LEN : 0);
    }
    if (u16N != 0) {
        u16 *pu16Types = new (std::nothrow) u16[u16N];
        u16 *pu16Equips = new (std::nothrow) u16[u16N];
        u16 *pu16Alarms = new (std::nothrow) u16[u16N];
        u16 *pu16Of = new (std::nothrow) u16[u16N];
        CIvraCfg *pCfg = IvraGetCfgInstance();
        if (pu16Types != nullptr && pu16Equips != nullptr && pu16Alarms != nullptr && pu16Of != nullptr) {
            u16 u16Types = 0;
            for (u16 i = 0; i < u16N; ++i) {
                const u8 *pu8Record = pu8 + 2 + LUI_ACTIVE_RECORD_LEN * i;
                pu16Equips[i] = Le16(pu8Record + 4);
                pu16Alarms[i] = Le16(pu8Record + 6);
                pu16Of[i] = (pCfg != nullptr) ? pCfg->FindAlarmEquipType(pu16Alarms[i]) : 0;
                bool bSeen = false;
                // Collects the distinct equipment types, because the alarms are sent in batches of
                // one type.
                for (u16 t = 0; t < u16Types && !bSeen; ++t) {
                    bSeen = pu16Types[t] == pu16Of[i];
                }
                if (!bSeen) {
                    pu16Types[u16Types++] = pu16Of[i];
                }
            }
            for (u16 t = 0; t < u16Types; ++t) {
                u16 au16Equips[256];
                u16 au16Alarms[256];
                u16 u16Pairs = 0;
                for (u16 i = 0; i < u16N; ++i) {
                    if (pu16Of[i] != pu16Types[t]) {
                        continue;
                    }
                    // The full batch is sent before the next pair is added, so the batch after the
                    // loop always holds at least one pair. 300 alarms of one type go out as 256
                    // and 44 and count as two pending answers.
                    if (u16Pairs == 256) {
                        (void)LUI_SendEquipSigPairQuery(au16Equips, au16Alarms, u16Pairs, LUI_OWNER_BACKGROUND);
                        ++m_u16PendingRelations;
                        u16Pairs = 0;
                    }
                    au16Equips[u16Pairs] = pu16Equips[i];
                    au16Alarms[u16Pairs++] = pu16Alarms[i];
                }
                (void)LUI_SendEquipSigPairQuery(au16Equips, au16Alarms, u16Pairs, LUI_OWNER_BACKGROUND);
                ++m_u16PendingRelations;
            }
        } else {
            LUI_LOG(IVRA_LOG_ERR, "memerr");
        }
        delete[] pu16Types;
        delete[] pu16Equips;
        delete[] pu16Alarms;
        delete[] pu16Of;
    }
    // Counting starts over with each alarm list; relations of alarms that have ended would
    // otherwise keep their relays on.
    for (u16 r = 0; r < m_u16RelayRows; ++r) {
        m_pstRelays[r].u16Relations = 0;
    }
    // No answer is awaited, for instance with an empty alarm list, so OnRelations would never
    // trigger the pass.
    if (m_u16PendingRelations == 0) {
        ApplyRelays();
    }
}

// Adds up the relations of one answer per relay. Each entry has a 6-byte header with the number of
// relations at offset 4, followed by the 8-byte relations.
void CPduBarMenuBack::OnRelations(const MsgHead *pstMsg)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (m_pstRelays == nullptr || pCfg == nullptr) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    const u16 u16N = (u32Len >= 2) ? Le16(pu8) : 0;
    u32 u32At = 2;
    for (u16 e = 0; e < u16N && u32At + 6 <= u32Len; ++e) {
        const u16 u16M = Le16(pu8 + u32At + 4);
        u32At += 6;
        // A marker, not a count: no relations follow this header, and taking it as a number would
        // read the next entries as relations.
        if (u16M == 0xFFFF) {
            LUI_LOG(IVRA_LOG_ERR, "! %x", u16M);
            continue;
        }
        for (u16 k = 0; k < u16M && u32At + LUI_RELATION_LEN <= u32Len; ++k, u32At += LUI_RELATION_LEN) {
            const CfgSigRef stRef = {Le16(pu8 + u32At), Le16(pu8 + u32At + 2), Le16(pu8 + u32At + 4)};
            const u16 u16Dev = pCfg->FindDoDevId(&stRef);
            const s16 s16Row = (u16Dev != 0 && u16Dev != 0xFFFF) ? pCfg->FindDoIndex(u16Dev) : -1;
            if (s16Row > 0 && s16Row < static_cast<s16>(m_u16RelayRows)) {
                ++m_pstRelays[s16Row].u16Relations;
            }
        }
    }
    // The check keeps an answer that arrives with no round open from wrapping the counter to
    // 65535.
    if (m_u16PendingRelations != 0) {
        --m_u16PendingRelations;
    }
    // Only the last answer starts the pass; driving earlier would switch off relays whose
    // relations are still to come.
    if (m_u16PendingRelations == 0) {
        ApplyRelays();
    }
}

// Works out the wanted level of each controlled relay and writes it on every pass; the comparison
// with the last output decides only whether the change is reported.
void CPduBarMenuBack::ApplyRelays()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const CfgDoRow *pstRows = (pCfg != nullptr) ? pCfg->GetDoRows() : nullptr;
    if (m_pstRelays == nullptr || m_u16RelayRows < 2 || pstRows == nullptr) {
        return;
    }
    u16 *pu16List = new (std::nothrow) u16[m_u16RelayRows];
    u8 *pu8Levels = new (std::nothrow) u8[m_u16RelayRows];
    const bool bList = pu16List != nullptr && pu8Levels != nullptr;
    u16 u16Listed = 0;
    for (u16 r = 1; r < m_u16RelayRows; ++r) {
        RelayState &stRelay = m_pstRelays[r];
        if (stRelay.u8Controlled != 1) {
            continue;
        }
        const u16 u16Dev = pstRows[r].u16DoDevId;
        bool bWanted = stRelay.u16Relations != 0;
        // Without a relation, a relay is still wanted when an alarm level has active alarms and
        // names this relay in its setting.
        for (u8 l = 0; l < 4 && !bWanted; ++l) {
            bWanted = m_au16AlarmCounts[l] != 0 && m_au16LevelRelays[l] == u16Dev;
        }
        if (bWanted && stRelay.u8AlarmValue == LUI_RELAY_UNKNOWN) {
            continue;   /* its alarm level is not known yet: not driven until it is */
        }
        // With an alarm level of 1 a wanted relay gets 1 and an unwanted one 0; with an alarm
        // level of 0 it is the other way round.
        const u8 u8Level = bWanted ? stRelay.u8AlarmValue : Inverse(stRelay.u8AlarmValue);
        if (IVRA_DoWrite(u16Dev, u8Level, 0) != 0) {
            // After a refused write the real output isn't known, so the next write that succeeds
            // counts as a change and is reported.
            stRelay.u8LastOutput = LUI_RELAY_UNKNOWN;
            continue;
        }
        // If the lists couldn't be allocated, the last output stays as it was and a later pass
        // reports the change.
        if (u8Level != stRelay.u8LastOutput && bList) {
            stRelay.u8LastOutput = u8Level;
            if (StateTripleComplete(pstRows[r])) {
                pu16List[u16Listed] = r;
                pu8Levels[u16Listed++] = u8Level;
            }
        }
    }
    if (u16Listed != 0) {
        ReportRelays(pu16List, pu8Levels, u16Listed);
    }
    delete[] pu16List;
    delete[] pu8Levels;
}

// Sends several relay levels in one set-signal message. The rows must have complete state ids,
// which both callers check, and the equipment of the first row is used for the whole message.
void CPduBarMenuBack::ReportRelays(const u16 *pu16Rows, const u8 *pu8Levels, u16 u16N)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pCfg == nullptr || pFrame == nullptr || u16N == 0) {
        return;
    }
    const CfgDoRow *pstRows = pCfg->GetDoRows();
    pFrame->SetTimeout(LUI_TO_REPLY, LUI_RELAY_REPORT_TICKS);
    // Equipment and count take 4 bytes, then 8 per relay for signal id, length 4 and a 32-bit
    // value: three relays make 28 bytes.
    MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_EQ_SET_SIG, static_cast<u16>(4 + 8 * u16N));
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(pstRows[pu16Rows[0]].au16StateSig[1], &pu8);
    IVRA_PutU16LE(u16N, &pu8);
    for (u16 i = 0; i < u16N; ++i) {
        IVRA_PutU16LE(pstRows[pu16Rows[i]].au16StateSig[2], &pu8);
        IVRA_PutU16LE(4, &pu8);
        IVRA_PutU32LE(pu8Levels[i], &pu8);
    }
    if (pFrame->SendMsg(IVRA_MODULE_EQUIP_MANAGER, pstMsg, LUI_OWNER_BACKGROUND) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

void CPduBarMenuBack::OnRelayReportAnswer(const MsgHead *pstMsg)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const CfgDoRow *pstRows = (pCfg != nullptr) ? pCfg->GetDoRows() : nullptr;
    if (m_pstRelays == nullptr || pstRows == nullptr) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    // The report failed as a whole, so all last outputs are forgotten and the next pass reports
    // them again.
    if (u32Len < 2 || Le16(pu8) != 0) {
        RelayRefresh();
        return;
    }
    if (u32Len < 6) {
        return;
    }
    const u16 u16EquipId = Le16(pu8 + 2);
    const u16 u16N = Le16(pu8 + 4);
    // The bound is checked for the complete 4-byte entry of signal id and result before either is
    // read.
    for (u32 i = 0; i < u16N && 6u + 4u * (i + 1) <= u32Len; ++i) {
        const u16 u16SigId = Le16(pu8 + 6 + 4 * i);
        if (Le16(pu8 + 8 + 4 * i) == 0) {
            continue;
        }
        for (u16 r = 1; r < m_u16RelayRows; ++r) {
            if (pstRows[r].u16EquipId == u16EquipId && pstRows[r].u16SigId == u16SigId) {
                // With its alarm level unknown, a wanted relay isn't driven until RelaySignal
                // brings the value again.
                m_pstRelays[r].u8AlarmValue = LUI_RELAY_UNKNOWN;
                break;
            }
            if (pstRows[r].au16StateSig[1] == u16EquipId && pstRows[r].au16StateSig[2] == u16SigId) {
                m_pstRelays[r].u8LastOutput = LUI_RELAY_UNKNOWN;
                break;
            }
        }
    }
}

// Forgets what was reported, not what is wanted: the next ApplyRelays reports each controlled
// relay with complete state ids that it can write.
void CPduBarMenuBack::RelayRefresh()
{
    for (u16 r = 0; m_pstRelays != nullptr && r < m_u16RelayRows; ++r) {
        m_pstRelays[r].u8LastOutput = LUI_RELAY_UNKNOWN;
    }
}
