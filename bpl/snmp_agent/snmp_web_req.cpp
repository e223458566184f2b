/*
 * The web server's SNMP settings requests (see snmp_web_req.h) and their
 * handlers on the agent task.
 */
#include "snmp_web_req.h"

#include <cstdio>
#include <cstring>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_snmp_agent.h"
#include "ivra_system.h"
#include "qta.h"

// Turns the web server's settings requests into a new SnmpSettings record, saves it, and builds
// the answers from a copy of the stored one. A change passes through a parser that fills a zeroed
// record field by field in payload order, then through SaveOrRestore, and ends in a result answer.
// A read takes a copy, computes the answer's exact length, allocates the message and writes the
// payload. Trap targets refer to SNMPv3 users by array index, so a change of the user list also
// has to renumber the targets. The handlers share g_stSnmpSettings with the rest of the agent.
#define SNMP_LOG(...) IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

// Upper length for communities, user names and pass phrases alike. The copies into fixed buffers
// rely on a check against it having come first.
constexpr u16 kMaxText = 15;

/* u16 length and its characters as a terminated text; false when short or not 1..15 plain characters. */
bool ReadWord(CPayloadReader *pReader, u16 u16Len, char *pszOut)
{
    // The length is not checked here: the caller must have limited it to 1..kMaxText, or the copy
    // below could overrun the field.
    const u8 *p = pReader->Take(u16Len);
    if (p == nullptr) {
        return false;
    }
    // Clearing the whole field first supplies the terminator, as the payload carries none, and
    // leaves no rest of a longer earlier text.
    memset(pszOut, 0, SNMP_TEXT_FIELD);
    memcpy(pszOut, p, u16Len);
    return SnmpIsPlainWord(pszOut, kMaxText) != 0;
}

// Reads the read-only community, then the read-write one, each a u16 length and its characters.
// Both must be present, an empty one refuses the request. The reader is left at the user count
// when users follow.
bool ParseCommunities(CPayloadReader *pReader, SnmpSettings *pstNew)
{
    u16 u16Len = 0;
    if (!pReader->GetU16(&u16Len) || u16Len == 0 || u16Len > kMaxText) {
        SNMP_LOG("length of rocommunity range error(1~15)");
        return false;
    }
    if (!ReadWord(pReader, u16Len, pstNew->szRoCommunity)) {
        SNMP_LOG("rocommunity refused: not plain printable characters");
        return false;
    }
    if (!pReader->GetU16(&u16Len) || u16Len == 0 || u16Len > kMaxText) {
        SNMP_LOG("length of rwcommunity range error(1~15)");
        return false;
    }
    if (!ReadWord(pReader, u16Len, pstNew->szRwCommunity)) {
        SNMP_LOG("rwcommunity refused: not plain printable characters");
        return false;
    }
    return true;
}

// Reads one protocol and pass phrase pair of a user, authentication or privacy as bPriv says. Call
// it for authentication first, since that is the payload order, and only after szName is filled,
// because the stored values are looked up by that name.
bool ParseV3Pass(CPayloadReader *pReader, const CSnmpAgentUsrMgmt &rMgmt, SnmpV3User *pstUser, bool bPriv)
{
    u16 u16Proto = 0;
    u16 u16Len = 0;
    if (!pReader->GetU16(&u16Proto) || !pReader->GetU16(&u16Len)) {
        return false;
    }
    u32 *pu32Proto = bPriv ? &pstUser->u32PrivProto : &pstUser->u32AuthProto;
    u8 *pu8Pass = bPriv ? pstUser->au8PrivPass : pstUser->au8AuthPass;
    // Length 0 means "unchanged": the protocol number in the request is then ignored and the
    // stored one is used. A name that is not stored makes the lookup fail and so refuses the
    // request.
    if (u16Len == 0) {
        /* a stored user keeps its stored protocol and pass phrase */
        return (bPriv ? rMgmt.FindUserPriv(pstUser->szName, pu32Proto, pu8Pass)
                      : rMgmt.FindUserAuth(pstUser->szName, pu32Proto, pu8Pass)) == 0;
    }
    if (u16Len < 8 || u16Len > kMaxText) {
        SNMP_LOG("length of snmpv3 user pwd not in range, usrname : %s, protocl type : %d(0-MD5 1-SHA 2-DES 3-AES)",
                 pstUser->szName, u16Proto);
        return false;
    }
    // The two protocol sets do not overlap, so a DES number in the authentication place is
    // refused, as is SHA in the privacy place.
    bool bAllowed = bPriv ? (u16Proto == SNMP_PRIV_DES || u16Proto == SNMP_PRIV_AES)
                          : (u16Proto == SNMP_AUTH_MD5 || u16Proto == SNMP_AUTH_SHA);
    if (!bAllowed) {
        SNMP_LOG("snmpv3 user protocol error, usrname : %s, set protocl type : %d(0-MD5 1-SHA 2-DES 3-AES), protocol "
                 "type : %d",
                 pstUser->szName, u16Proto, bPriv ? 2 : 0);
        return false;
    }
    *pu32Proto = u16Proto;
    const u8 *p = pReader->Take(u16Len);
    if (p == nullptr) {
        return false;
    }
    // One byte longer than the pass field and zeroed, so the text is terminated for the checks.
    char szClear[SNMP_PASS_FIELD + 1] = {0};
    memcpy(szClear, p, u16Len);
    // The two checks report in opposite ways: 0 is the good result of the first, non-zero that of
    // the second.
    if (SnmpIsPassAcceptable(szClear) != 0 || SnmpIsPlainWord(szClear, kMaxText) == 0) {
        return false;
    }
    memset(pu8Pass, 0, SNMP_PASS_FIELD);
    memcpy(pu8Pass, szClear, u16Len);
    // Encrypts in place, so the new record holds the pass phrase in encrypted form when it goes on
    // to be saved.
    return SnmpEncryptPass(pu8Pass) == 0;
}

// Reads the user count and each user as name, authentication pair, privacy pair. The list replaces
// the stored one as a whole: a stored user who is not named in it is gone, and a count of 0 leaves
// none. At the end the current trap targets are pointed at the new positions of their users.
bool ParseV3Users(CPayloadReader *pReader, const CSnmpAgentUsrMgmt &rMgmt, SnmpSettings *pstNew)
{
    u16 u16Count = 0;
    if (!pReader->GetU16(&u16Count)) {
        return false;
    }
    // Must come before the loop, which uses the count as the bound for astUsers.
    if (u16Count > SNMP_MAX_USERS) {
        SNMP_LOG("num of snmpv3 user more than 6");
        return false;
    }
    pstNew->u8UserCount = static_cast<u8>(u16Count);
    for (u32 i = 0; i < u16Count; ++i) {
        SnmpV3User &stUser = pstNew->astUsers[i];
        u16 u16Len = 0;
        if (!pReader->GetU16(&u16Len)) {
            return false;
        }
        if (u16Len == 0 || u16Len > kMaxText) {
            SNMP_LOG("length of snmpv3 user range error(0~15)");
            return false;
        }
        if (!ReadWord(pReader, u16Len, stUser.szName)) {
            SNMP_LOG("snmpv3 user name refused: not plain printable characters");
            return false;
        }
        // Names are the key by which stored pass phrases are found and trap targets reassigned, so
        // a second user of the same name would be ambiguous. Comparing with the earlier entries is
        // enough to cover each pair once.
        for (u32 j = 0; j < i; ++j) {
            if (strncmp(pstNew->astUsers[j].szName, stUser.szName, SNMP_TEXT_FIELD - 1) == 0) {
                SNMP_LOG("snmpv3 user info find the same name: %s", stUser.szName);
                return false;
            }
        }
        /* look ahead: a user that is new, or renamed, brings both pass phrases */
        CPayloadReader stAhead(pReader->Cursor(), pReader->Left());
        (void)stAhead.Skip(2);
        // The look-ahead runs on a reader of its own, so pReader still stands at the
        // authentication protocol for ParseV3Pass. It steps over protocol, length and pass phrase
        // to learn both lengths, and the one Ok check below covers these steps.
        u16 u16AuthLen = stAhead.U16();
        (void)stAhead.Skip(u16AuthLen);
        (void)stAhead.Skip(2);
        u16 u16PrivLen = stAhead.U16();
        if (!stAhead.Ok()) {
            return false;
        }
        u8 u8Index = 0;
        // A non-zero result means the name is not stored, so there is nothing that a length of 0
        // could keep.
        if (rMgmt.FindUserIndex(stUser.szName, &u8Index) != 0 && (u16AuthLen == 0 || u16PrivLen == 0)) {
            SNMP_LOG("snmpv3 info err, find a modified user name:%s", stUser.szName);
            return false;
        }
        if (!ParseV3Pass(pReader, rMgmt, &stUser, false) || !ParseV3Pass(pReader, rMgmt, &stUser, true)) {
            return false;
        }
    }
    SnmpSettings stCur{};
    (void)rMgmt.GetSettingsCopy(&stCur);
    SnmpReassignTrapUsers(&stCur, pstNew);
    return true;
}

// Writes the low byte first and moves the cursor on: port 1162 (0x048A) becomes 8A 04. The Put
// helpers do no bounds check, the buffer must have been sized by SnmpGetAnswerLength.
void PutU16(u8 **pp, u16 v)
{
    (*pp)[0] = static_cast<u8>(v);
    (*pp)[1] = static_cast<u8>(v >> 8);
    *pp += 2;
}
void PutU32(u8 **pp, u32 v)
{
    for (int i = 0; i < 4; ++i) {
        (*pp)[i] = static_cast<u8>(v >> (8 * i));
    }
    *pp += 4;
}
// Writes a u16 length and the characters without a terminator: "carol" takes 7 bytes, 05 00 and
// the five letters, and an empty text just 00 00.
void PutText(u8 **pp, const char *pszText, u32 u32Max)
{
    u16 u16Len = static_cast<u16>(strnlen(pszText, u32Max));
    PutU16(pp, u16Len);
    memcpy(*pp, pszText, u16Len);
    *pp += u16Len;
}

/* The user name of a kind-2 target, "" without one. */
const char *TrapUserName(const SnmpSettings *pstRec, const SnmpTrapTarget &stTrap)
{
    // The index is checked against the array size as well, so a record with an odd index yields an
    // empty name and not a read past astUsers.
    if (stTrap.u8UserIndex == SNMP_NO_USER || stTrap.u8UserIndex >= SNMP_MAX_USERS) {
        return "";
    }
    return pstRec->astUsers[stTrap.u8UserIndex].szName;
}

}  // namespace

// Carries the targets' user indexes over by name. With current users alice (0) and bob (1) and a
// new list of bob alone, a target of bob goes from 1 to 0 and one of alice gets SNMP_NO_USER. Only
// u8UserIndex is written in pstNew, the other target fields and the trap count stay untouched.
void SnmpReassignTrapUsers(const SnmpSettings *pstCur, SnmpSettings *pstNew)
{
    // Without current users there are no names to match, so the indexes are copied as they are.
    if (pstCur->u8UserCount == 0) {
        for (u32 t = 0; t < pstCur->u8TrapCount && t < SNMP_MAX_TRAPS; ++t) {
            pstNew->astTraps[t].u8UserIndex = pstCur->astTraps[t].u8UserIndex;
        }
        return;
    }
    for (u32 c = 0; c < pstCur->u8UserCount && c < SNMP_MAX_USERS; ++c) {
        u8 u8NewIndex = SNMP_NO_USER;
        for (u32 n = 0; n < pstNew->u8UserCount && n < SNMP_MAX_USERS; ++n) {
            if (strncmp(pstNew->astUsers[n].szName, pstCur->astUsers[c].szName, SNMP_TEXT_FIELD - 1) == 0) {
                u8NewIndex = static_cast<u8>(n);
                break;
            }
        }
        // Indexes are compared in pstCur and written to pstNew, so a target already renumbered
        // cannot be mistaken for one of a later user and moved twice.
        for (u32 t = 0; t < pstCur->u8TrapCount && t < SNMP_MAX_TRAPS; ++t) {
            const SnmpTrapTarget &stTrap = pstCur->astTraps[t];
            if (stTrap.u32Kind != SNMP_TRAP_V3) {
                continue;
            }
            if (stTrap.u8UserIndex == SNMP_NO_USER) {
                pstNew->astTraps[t].u8UserIndex = SNMP_NO_USER;
            } else if (stTrap.u8UserIndex == c) {
                pstNew->astTraps[t].u8UserIndex = u8NewIndex;
            }
        }
    }
}

// Reads version and port, then the communities, then the users, the last two only when the version
// includes them. A payload of version 2, port 161 and count 1 goes straight on to one user and
// gives SNMP_CHANGE_USERS. On refusal pstNew may be partly filled and *pu16Kind is not set, so
// neither may be used.
u16 SnmpParseSetConfig(const u8 *pu8Payload, u32 u32Len, const CSnmpAgentUsrMgmt &rMgmt, SnmpSettings *pstNew,
                       u16 *pu16Kind)
{
    memset(pstNew, 0, sizeof(*pstNew));
    CPayloadReader stReader(pu8Payload, u32Len);
    u16 u16Version = 0;
    u16 u16Port = 0;
    if (!stReader.GetU16(&u16Version)) {
        return 1;
    }
    if (u16Version > 2) {
        SNMP_LOG("setting snmp version(%d) error ", u16Version);
        return 1;
    }
    if (!stReader.GetU16(&u16Port)) {
        return 1;
    }
    if (u16Port == 0) {
        SNMP_LOG("setting snmp port 0 refused");
        return 1;
    }
    pstNew->u32Version = u16Version;
    pstNew->u16Port = u16Port;
    if ((u16Version == SNMP_VERSION_ALL || u16Version == SNMP_VERSION_V1V2C) && !ParseCommunities(&stReader, pstNew)) {
        return 1;
    }
    if ((u16Version == SNMP_VERSION_ALL || u16Version == SNMP_VERSION_V3) && !ParseV3Users(&stReader, rMgmt, pstNew)) {
        return 1;
    }
    *pu16Kind = (u16Version == SNMP_VERSION_V1V2C) ? SNMP_CHANGE_COMMUNITIES
                : (u16Version == SNMP_VERSION_V3)  ? SNMP_CHANGE_USERS
                                                   : SNMP_CHANGE_BOTH;
    return 0;
}

// Reads the whole new target list, each entry as address, port, kind and, for SNMP_TRAP_V3, a user
// name. Names are looked up among the stored users, so a user has to be saved before a request
// that names it.
u16 SnmpParseSetTraps(const u8 *pu8Payload, u32 u32Len, const CSnmpAgentUsrMgmt &rMgmt, SnmpSettings *pstNew)
{
    memset(pstNew, 0, sizeof(*pstNew));
    CPayloadReader stReader(pu8Payload, u32Len);
    u16 u16Count = 0;
    if (!stReader.GetU16(&u16Count)) {
        return 1;
    }
    if (u16Count > SNMP_MAX_TRAPS) {
        SNMP_LOG("num of trap more than 6");
        return 1;
    }
    pstNew->u8TrapCount = static_cast<u8>(u16Count);
    for (u32 t = 0; t < u16Count; ++t) {
        SnmpTrapTarget &stTrap = pstNew->astTraps[t];
        u32 u32Ip = 0;
        u16 u16Port = 0;
        u16 u16Kind = 0;
        if (!stReader.GetU32(&u32Ip) || !stReader.GetU16(&u16Port)) {
            return 1;
        }
        snprintf(stTrap.szIp, sizeof(stTrap.szIp), "%d.%d.%d.%d", static_cast<int>((u32Ip >> 24) & 0xFF),
                 static_cast<int>((u32Ip >> 16) & 0xFF), static_cast<int>((u32Ip >> 8) & 0xFF),
                 static_cast<int>(u32Ip & 0xFF));
        stTrap.u16Port = u16Port;
        // Address and port together must be unique, the same address with another port is
        // accepted.
        for (u32 j = 0; j < t; ++j) {
            if (strncmp(pstNew->astTraps[j].szIp, stTrap.szIp, SNMP_IP_FIELD - 1) == 0 &&
                pstNew->astTraps[j].u16Port == u16Port) {
                SNMP_LOG("snmp trap info err, find the same ip: %s and port: %d!", stTrap.szIp, u16Port);
                return 1;
            }
        }
        if (!stReader.GetU16(&u16Kind)) {
            return 1;
        }
        stTrap.u32Kind = u16Kind;
        if (u16Kind == SNMP_TRAP_V3) {
            u16 u16Len = 0;
            if (!stReader.GetU16(&u16Len)) {
                return 1;
            }
            const u8 *p = stReader.Take(u16Len);
            if (p == nullptr) {
                return 1;
            }
            // A name that is empty, too long or not stored does not refuse the request: the target
            // is kept without a user. Take has already consumed the name, so the next target is
            // read from the right place.
            stTrap.u8UserIndex = SNMP_NO_USER;
            if (u16Len > 0 && u16Len <= kMaxText) {
                char szName[SNMP_TEXT_FIELD] = {0};
                memcpy(szName, p, u16Len);
                u8 u8Index = 0;
                if (rMgmt.FindUserIndex(szName, &u8Index) == 0) {
                    stTrap.u8UserIndex = u8Index;
                }
            }
        }
    }
    return 0;
}

// Must match the two builders byte for byte, since the answer is allocated with this length. Any
// type other than IVRA_MSG_SNMP_GET_CFG is measured as a trap list.
u32 SnmpGetAnswerLength(u16 u16Type, const SnmpSettings *pstRec)
{
    if (u16Type == IVRA_MSG_SNMP_GET_CFG) {
        // 12 is six u16 fields: result, version, port, two community lengths and the user count.
        // Each user adds 10 for five more, plus the name. Communities of 6 and 7 characters and
        // one user "alice" give 12 + 13 + 15 = 40.
        u32 u32Len = 12 + static_cast<u32>(strnlen(pstRec->szRoCommunity, SNMP_TEXT_FIELD - 1) +
                                           strnlen(pstRec->szRwCommunity, SNMP_TEXT_FIELD - 1));
        for (u32 u = 0; u < pstRec->u8UserCount && u < SNMP_MAX_USERS; ++u) {
            u32Len += 10 + static_cast<u32>(strnlen(pstRec->astUsers[u].szName, SNMP_TEXT_FIELD - 1));
        }
        return u32Len;
    }
    // 4 is result and count, and each target takes 8 for address, port and kind. One SNMPv3 target
    // of "carol" gives 4 + 8 + 2 + 5 = 19.
    u32 u32Len = 4;
    for (u32 t = 0; t < pstRec->u8TrapCount && t < SNMP_MAX_TRAPS; ++t) {
        u32Len += 8;
        if (pstRec->astTraps[t].u32Kind == SNMP_TRAP_V3) {
            u32Len += 2 + static_cast<u32>(strnlen(TrapUserName(pstRec, pstRec->astTraps[t]), SNMP_TEXT_FIELD - 1));
        }
    }
    return u32Len;
}

// Writes the settings answer, starting with result 0 for success. A field added here needs its
// bytes added in SnmpGetAnswerLength too.
void SnmpBuildGetConfig(const SnmpSettings *pstRec, u8 *pu8Out)
{
    u8 *p = pu8Out;
    PutU16(&p, 0);
    PutU16(&p, static_cast<u16>(pstRec->u32Version));
    PutU16(&p, pstRec->u16Port);
    PutText(&p, pstRec->szRoCommunity, SNMP_TEXT_FIELD - 1);
    PutText(&p, pstRec->szRwCommunity, SNMP_TEXT_FIELD - 1);
    PutU16(&p, pstRec->u8UserCount);
    for (u32 u = 0; u < pstRec->u8UserCount && u < SNMP_MAX_USERS; ++u) {
        const SnmpV3User &stUser = pstRec->astUsers[u];
        PutText(&p, stUser.szName, SNMP_TEXT_FIELD - 1);
        PutU16(&p, static_cast<u16>(stUser.u32AuthProto));
        PutU16(&p, 0);   /* where a pass phrase's length would stand: pass phrases are never sent */
        PutU16(&p, static_cast<u16>(stUser.u32PrivProto));
        PutU16(&p, 0);
    }
}

// Writes the trap answer in the layout SnmpParseSetTraps reads, with a leading result of 0. The
// user's index is turned back into a name, as the index means nothing outside the record.
void SnmpBuildGetTraps(const SnmpSettings *pstRec, u8 *pu8Out)
{
    u8 *p = pu8Out;
    PutU16(&p, 0);
    PutU16(&p, pstRec->u8TrapCount);
    for (u32 t = 0; t < pstRec->u8TrapCount && t < SNMP_MAX_TRAPS; ++t) {
        const SnmpTrapTarget &stTrap = pstRec->astTraps[t];
        u32 u32Ip = 0;
        (void)SnmpIpTextToU32(stTrap.szIp, &u32Ip);
        PutU32(&p, u32Ip);
        PutU16(&p, stTrap.u16Port);
        PutU16(&p, static_cast<u16>(stTrap.u32Kind));
        if (stTrap.u32Kind == SNMP_TRAP_V3) {
            PutText(&p, TrapUserName(pstRec, stTrap), SNMP_TEXT_FIELD - 1);
        }
    }
}

/* ---- handlers on the agent task ---- */

namespace {

// Serves both read requests, the message type picks the payload. Length and content come from the
// same local copy, so they cannot disagree.
u16 AnswerSettings(const MsgHead *pstMsg, const CSnmpAgentUsrMgmt &rMgmt)
{
    SnmpSettings stCopy{};
    if (rMgmt.GetSettingsCopy(&stCopy) != 0) {
        CSnmpAgent::AnswerResult(1, pstMsg->u16MsgType, pstMsg->u16SrcModule, pstMsg->u16Sequence);
        return 1;
    }
    u32 u32Len = SnmpGetAnswerLength(pstMsg->u16MsgType, &stCopy);
    MsgHead *pstAnswer =
        IVRA_MsgAlloc(IVRA_MODULE_SNMP, pstMsg->u16MsgType, pstMsg->u16Sequence, static_cast<u16>(u32Len));
    if (pstAnswer == nullptr) {
        CSnmpAgent::AnswerResult(1, pstMsg->u16MsgType, pstMsg->u16SrcModule, pstMsg->u16Sequence);
        return 1;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_SNMP_GET_CFG) {
        SnmpBuildGetConfig(&stCopy, IVRA_MsgPayload(pstAnswer));
    } else {
        SnmpBuildGetTraps(&stCopy, IVRA_MsgPayload(pstAnswer));
    }
    // Traced before posting, because a message that was taken belongs to the receiver and may no
    // longer be touched.
    IVRA_TraceSendMsg(pstAnswer, static_cast<u16>(u32Len), __FILE__, __LINE__);
    if (IVRA_MsgPost(pstMsg->u16SrcModule, pstAnswer, 1) != 0) {
        SNMP_LOG("SNMP send Msg Type of %d Fail!\n", pstMsg->u16MsgType);
        // A refused message still belongs to the sender and has to be freed here.
        IVRA_MsgFree(pstAnswer);
        return 1;
    }
    return 0;
}

/* Saves a change; a failed save leaves the settings as they were. */
u16 SaveOrRestore(CSnmpAgent *pAgent, u16 u16Kind, const SnmpSettings *pstNew)
{
    // The copy is taken before the save, as the failure path needs the settings from before any
    // change to them.
    SnmpSettings stBefore = g_stSnmpSettings;
    u16 u16Ret = pAgent->UsrMgmt().SaveSettings(u16Kind, pstNew);
    if (u16Ret != 0) {
        SNMP_LOG("snmp : settings not saved (0x%x), kept as they were", u16Ret);
        g_stSnmpSettings = stBefore;
        SnmpSettings stAgain = stBefore;
        (void)pAgent->UsrMgmt().SaveSettings(SNMP_CHANGE_RESET + 1, &stAgain);   /* no change: rewrites what serves */
    }
    // Reached after a failed save as well, so the agent is told of a change in both cases. The
    // caller gets the result of the first save, that of the second is dropped.
    pAgent->SetConfigChanged();
    return u16Ret;
}

}  // namespace

// Both reads go through the same function, which tells them apart by the type in the message.
u16 CSnmpAgent::OnGetConfig(const MsgHead *pstMsg) { return AnswerSettings(pstMsg, m_cUsrMgmt); }
u16 CSnmpAgent::OnGetTraps(const MsgHead *pstMsg) { return AnswerSettings(pstMsg, m_cUsrMgmt); }

u16 CSnmpAgent::OnSetConfig(const MsgHead *pstMsg)
{
    // Shared by successive calls. The parser zeroes it first, so nothing of an earlier request is
    // carried over.
    static SnmpSettings s_stNew;
    u16 u16Kind = 0;
    if (SnmpParseSetConfig(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, m_cUsrMgmt, &s_stNew, &u16Kind) != 0) {
        AnswerResult(1, pstMsg->u16MsgType, pstMsg->u16SrcModule, pstMsg->u16Sequence);
        return 1;
    }
    if (SaveOrRestore(this, u16Kind, &s_stNew) != 0) {
        AnswerResult(1, pstMsg->u16MsgType, pstMsg->u16SrcModule, pstMsg->u16Sequence);
        return 1;
    }
    AnswerResult(0, pstMsg->u16MsgType, pstMsg->u16SrcModule, pstMsg->u16Sequence);
    // The result is answered before this check, because no answer could follow the reboot. The
    // delay gives the answer time to leave.
    if (m_cUsrMgmt.IsPortChanged() != 0) {
        SNMP_LOG("snmp : change port! reboot...");
        QTA_TaskDelay(2000);
        IVRA_Reboot();
    }
    return 0;
}

u16 CSnmpAgent::OnSetTraps(const MsgHead *pstMsg)
{
    static SnmpSettings s_stNew;
    // The order matters: the save runs only when the parse gave 0, so a partly filled record never
    // reaches it. Unlike a port change, new targets need no reboot.
    if (SnmpParseSetTraps(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, m_cUsrMgmt, &s_stNew) != 0 ||
        SaveOrRestore(this, SNMP_CHANGE_TRAPS, &s_stNew) != 0) {
        AnswerResult(1, pstMsg->u16MsgType, pstMsg->u16SrcModule, pstMsg->u16Sequence);
        return 1;
    }
    AnswerResult(0, pstMsg->u16MsgType, pstMsg->u16SrcModule, pstMsg->u16Sequence);
    return 0;
}
