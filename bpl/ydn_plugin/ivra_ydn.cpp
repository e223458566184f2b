/* The product's YDN command set: checks, special answers, the table-driven engine and the battery-test record. */
#include "ivra_ydn.h"

#include <string.h>

#include <initializer_list>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u16 kLog = IVRA_MODULE_YDN;
constexpr u8 kOperLogChannel = 8;
const char *const kOperLogUser = "YDN";
// These two are equipment ids, not types. OnBattNumReport compares them with the id carried in a
// signal report, while the table walks start from a type and find the id through the server's
// instance map.
constexpr u16 kSysEquipId = 1;
constexpr u16 kBattGroupEquipId = 4;
constexpr u16 kSigAcType = 0x2021;
constexpr u16 kSigBattNum = 0x2100;
// Upper bound for the battery count taken from a report. It also bounds the count byte and the
// value loop of node kind 18, which use that stored number.
constexpr u32 kBattStringsMax = 6;
// The zero is part of the length sent in the read request, and OnBattLogData accepts an answer
// only when its path length equals this same number.
constexpr u8 kBattLogPathLen = sizeof(YDN_BATT_LOG_PATH);   /* with its terminating zero: 39 */
constexpr u8 kMaxOrderNumber = 36;

u8 RegistryDataType(u16 u16EquipType, u16 u16SigId)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr) ? pCfg->GetDataType(u16EquipType, u16SigId) : 0;
}

// Every width decision in this code goes through this pointer, so one replacement changes both the
// reading of answers and the building of set requests.
YdnDataTypeLookup s_pfnDataType = RegistryDataType;

CYdnServerEX *Server() { return IvraGetYdnServerInstance(); }

// Reads byte by byte, so the fields of a payload need no alignment and the result does not depend
// on the byte order of the CPU.
u16 Le16(const u8 *pu8) { return static_cast<u16>(pu8[0] | pu8[1] << 8); }
// The top byte is cast to u32 before the shift because a value of 0x80 or more shifted by 24 as an
// int would reach the sign bit.
u32 Le32(const u8 *pu8) { return static_cast<u32>(pu8[0] | pu8[1] << 8 | pu8[2] << 16 | static_cast<u32>(pu8[3]) << 24); }

/* Equipment id of the k-th instance (1-based) of a type; 0 when there is none. */
u16 InstanceByNumber(u16 u16Type, u32 u32K, u16 *pu16Ordinal = nullptr)
{
    u16 u16Count = 0;
    const YdnInstance *pstList = nullptr;
    // The number may come straight from a frame byte, so 0 and numbers above the count are normal
    // input here. Both give id 0, which the code treats as no equipment: FindValue and AlarmActive
    // never match it.
    if (Server()->GetTypeInstances(u16Type, &u16Count, &pstList) != 0 || u32K < 1 || u32K > u16Count ||
        pstList == nullptr) {
        return 0;
    }
    if (pu16Ordinal != nullptr) {
        *pu16Ordinal = pstList[u32K - 1].u16Ordinal;
    }
    return pstList[u32K - 1].u16EquipId;
}

// A type the server's map refuses counts as 0 instances, so callers see an unknown type and a type
// without equipment as the same case.
u16 InstanceCount(u16 u16Type)
{
    u16 u16Count = 0;
    const YdnInstance *pstList = nullptr;
    return (Server()->GetTypeInstances(u16Type, &u16Count, &pstList) == 0) ? u16Count : 0;
}

// Searches by the ordinal stored with the instance, not by its place in the list. With two
// batteries of ordinals 1 and 3, ordinal 3 finds the second entry and ordinal 2 gives 0, so a
// missing battery does not shift the ones after it.
u16 InstanceByOrdinal(u16 u16Type, u16 u16Ordinal)
{
    u16 u16Count = 0;
    const YdnInstance *pstList = nullptr;
    if (Server()->GetTypeInstances(u16Type, &u16Count, &pstList) != 0 || pstList == nullptr) {
        return 0;
    }
    for (u16 i = 0; i < u16Count; i++) {
        if (pstList[i].u16Ordinal == u16Ordinal) {
            return pstList[i].u16EquipId;
        }
    }
    return 0;
}

// Finds a node by its stored index, not by its array position, so a table may leave indices out. A
// null result marks such a gap: the value and alarm walks fill it with blanks, and the pair walk
// skips it.
const YdnNode *NodeAt(const YdnNode *pstNodes, u16 u16Count, u8 u8Index)
{
    for (u16 i = 0; pstNodes != nullptr && i < u16Count; i++) {
        if (pstNodes[i].u8Index == u8Index) {
            return &pstNodes[i];
        }
    }
    return nullptr;
}

// Views the leaf as a signal leaf, so it must not be used for nodes of an alarm table, whose
// leaves AlarmByte reads as YdnAlarmLeaf. A missing leaf or an entry number past its count gives
// null.
const YdnSigEntry *EntryOf(const YdnNode *pstNode, u16 u16I)
{
    const YdnSigLeaf *pstLeaf = static_cast<const YdnSigLeaf *>(pstNode->pLeaf);
    return (pstLeaf != nullptr && u16I < pstLeaf->u16Count) ? &pstLeaf->pstEntries[u16I] : nullptr;
}

/* Bytes of a value type in INFO; 0 for a type without one (logged). */
u16 ValueTypeBytes(u16 u16Type)
{
    switch (u16Type) {
    case YDN_VT_FLOAT:
    case YDN_VT_INTFLOAT:
        return 4;
    case YDN_VT_U16:
        return 2;
    case YDN_VT_U8:
    case YDN_VT_ENUM:
    case YDN_VT_HIGH:
    case YDN_VT_LOW:
        return 1;
    case YDN_VT_TEXT20:
        return 20;
    default:
        IVRA_LOG(kLog, IVRA_LOG_WRN, "Err YdnSigType %d", u16Type);
        return 0;
    }
}

/* An integer signal value read in the width its data type gives. */
u32 ReadInteger(u16 u16EquipType, u16 u16SigId, const u8 *pu8Value, u16 u16Len)
{
    // The width comes from the data type of the signal, not from the length in the answer. A
    // shorter value leaves the upper bytes 0 and a longer one is cut: width 2 with the bytes 2C 01
    // 00 00 gives 0x012C, which is 300.
    u8 u8Width = YdnWidthOfDataType(s_pfnDataType(u16EquipType, u16SigId));
    if (u8Width == 0) {
        IVRA_LOG(kLog, IVRA_LOG_WRN, "SigValueType err. SignalId %#x", u16SigId);
        return 0;
    }
    u32 u32Value = 0;
    for (u8 i = 0; i < u8Width && i < u16Len; i++) {
        u32Value |= static_cast<u32>(pu8Value[i]) << (8 * i);
    }
    return u32Value;
}

/* The value of (equipment id, signal) in a 0x109 answer, from its start. */
bool FindValue(const u8 *pu8, u16 u16Len, u16 u16EquipId, u16 u16SigId, const u8 **ppu8Value, u16 *pu16ValueLen)
{
    // The answer starts with a result word and a count word, then come records of equipment id,
    // signal id, value length and the value itself. Equipment id 0 stands for no instance and is
    // refused before the search.
    if (u16Len < 4 || u16EquipId == 0) {
        return false;
    }
    const u16 u16N = Le16(pu8 + 2);
    u32 u32At = 4;
    for (u16 i = 0; i < u16N; i++) {
        // Both the six header bytes and the claimed value length are checked against the payload
        // before use. A record that does not fit ends the search, as the place of the next record
        // is then unknown.
        if (u32At + 6 > u16Len) {
            return false;
        }
        const u16 u16Id = Le16(pu8 + u32At);
        const u16 u16Sig = Le16(pu8 + u32At + 2);
        const u16 u16ValueLen = Le16(pu8 + u32At + 4);
        if (u32At + 6 + u16ValueLen > u16Len) {
            return false;
        }
        if (u16Id == u16EquipId && u16Sig == u16SigId) {
            *ppu8Value = pu8 + u32At + 6;
            *pu16ValueLen = u16ValueLen;
            return true;
        }
        // Records vary in size: one with a 4-byte value takes 10 bytes, so the record after the
        // first starts at 14.
        u32At += 6u + u16ValueLen;
    }
    return false;
}

// Searches the active-alarm answer, a count word followed by records of 20 bytes with the
// equipment id at offset 4 and the alarm id at offset 6. Unlike the signal answer it is read
// without a result word in front.
bool AlarmActive(const u8 *pu8, u16 u16Len, u16 u16EquipId, u16 u16AlarmId)
{
    if (u16Len < 2 || u16EquipId == 0) {
        return false;
    }
    const u16 u16N = Le16(pu8);
    // The loop ends at the claimed count or at the last whole record, whichever comes first. A
    // payload of 50 bytes holds two records (2 + 40), even if the count says 5.
    for (u32 i = 0; i < u16N && 2 + 20 * (i + 1) <= u16Len; i++) {
        const u8 *pu8Rec = pu8 + 2 + 20 * i;
        if (Le16(pu8Rec + 4) == u16EquipId && Le16(pu8Rec + 6) == u16AlarmId) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Passing null restores the lookup in the configuration registry, so the pointer in use is never
// null.
void YdnSetDataTypeLookup(YdnDataTypeLookup pfnLookup)
{
    s_pfnDataType = (pfnLookup != nullptr) ? pfnLookup : RegistryDataType;
}

// Never returns more than 4, which the callers rely on when they fill or copy from 4-byte buffers.
// 0 means a data type without an integer width here, and callers must handle it.
u8 YdnWidthOfDataType(u8 u8DataType)
{
    switch (u8DataType) {
    case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 13:
        return 4;
    case 3: case 4:
        return 2;
    case 1: case 2:
        return 1;
    default:
        return 0;
    }
}

/* One walk over a command's nodes: gathering the pairs to ask for, or
 * writing (or only measuring) the answer INFO from an internal answer. */
struct YdnWalk {
    // Supplies AcType and BattNum, which decide how many bytes some nodes give. They must stay the
    // same between the two walks of one answer or the measured size no longer fits.
    const CYdnPluginInterface *pProduct;
    /* pairs */
    u8 *pu8Pairs = nullptr;     /* null: count only */
    // Counted in both modes. While writing, it is also the position of the next pair.
    u32 u32Pairs = 0;
    /* answer */
    YdnCmdRecord *pstRec = nullptr;   /* null: measure only */
    // Grows while measuring and while writing, but counts only what the walk itself adds, not the
    // DATAFLAG and system count that EncodeWalk puts in front.
    u32 u32Bytes = 0;
    const u8 *pu8Answer = nullptr;
    u16 u16AnswerLen = 0;
    /* level */
    u16 u16LevelType = 0;
    // Meaningful only while u16LevelType is not 0, so each top-level walk clears the type when it
    // is done.
    u16 u16LevelEquipId = 0;    /* system instance s or the current rectifier */

    // Does no bounds check. Query sizes the buffer with a counting walk first, so the writing walk
    // must visit the same nodes under the same instance map.
    void Pair(u16 u16EquipId, u16 u16SigId)
    {
        if (pu8Pairs != nullptr) {
            u8 *pu8 = pu8Pairs + 4 * u32Pairs;
            IVRA_PutU16LE(u16EquipId, &pu8);
            IVRA_PutU16LE(u16SigId, &pu8);
        }
        u32Pairs++;
    }
    // Goes through the same call when measuring and when writing, so a node cannot be measured one
    // way and written another.
    void Byte(u8 u8Value)
    {
        YdnPutByte(pstRec, u8Value, 0);
        u32Bytes++;
    }
    void Blank(u16 u16Count)
    {
        YdnPutBlanks(pstRec, u16Count);
        u32Bytes += u16Count;
    }
    void Raw(const u8 *pu8, u16 u16Count)
    {
        YdnPutBytes(pstRec, u16Count, pu8);
        u32Bytes += u16Count;
    }

    // Resolves the equipment of a table entry. Inside the block of rectifier 3, a rectifier entry
    // gives the id of rectifier 3, while an entry of another type falls back to the first instance
    // of that type.
    u16 EquipOf(u16 u16EntryType) const
    {
        return (u16EntryType == u16LevelType && u16LevelType != 0) ? u16LevelEquipId : InstanceByNumber(u16EntryType, 1);
    }

    /* ---- pairs ---- */
    void LeafPairs(const YdnSigEntry *pstEntry)
    {
        // Constants are written from the table alone, so nothing is asked for them.
        if (pstEntry == nullptr || pstEntry->u16EquipType == YDN_CONST_TYPE) {
            return;
        }
        // One rectifier entry stands for a signal of every rectifier. With 4 rectifiers and 3 such
        // entries the request holds 12 pairs, and TopValues later picks them out per rectifier.
        if (pstEntry->u16EquipType == YDN_EQUIP_TYPE_PSU) {
            const u16 u16N = InstanceCount(YDN_EQUIP_TYPE_PSU);
            for (u16 k = 1; k <= u16N; k++) {
                Pair(InstanceByNumber(YDN_EQUIP_TYPE_PSU, k), pstEntry->u16SigId);
            }
            return;
        }
        u16 u16Id = InstanceByNumber(pstEntry->u16EquipType, 1);
        if (u16Id != 0) {
            Pair(u16Id, pstEntry->u16SigId);
        }
    }
    void ChildPairs(const YdnNode &stNode)
    {
        // A gap in the child indices needs no pair here, though ChildValues still writes blanks
        // for it.
        for (u16 i = 0; i < stNode.u8ChildCount; i++) {
            const YdnNode *pstChild = NodeAt(stNode.pstChildren, stNode.u8ChildNodes, static_cast<u8>(i));
            if (pstChild == nullptr) {
                continue;
            }
            switch (pstChild->u8Kind) {
            case 2:
            case 8:
                LeafPairs(EntryOf(pstChild, 0));
                break;
            case 6:
                ChildPairs(*pstChild);
                break;
            case 16:
                if (pProduct->AcType() == 1) {
                    LeafPairs(EntryOf(pstChild, 0));
                }
                break;
            // The node holds two alternatives, and the product's AcType picks one. Entry 0 goes by
            // its own type, while entry 1 is asked from the first rectifier group. ChildValues
            // must choose in the same way, or it looks for a value that was not requested.
            case 17: {
                if (pProduct->AcType() != 0) {
                    LeafPairs(EntryOf(pstChild, 0));
                } else {
                    const YdnSigEntry *pstSecond = EntryOf(pstChild, 1);
                    u16 u16Group = InstanceByNumber(YDN_EQUIP_TYPE_PSU_GROUP, 1);
                    if (pstSecond != nullptr && u16Group != 0) {
                        Pair(u16Group, pstSecond->u16SigId);
                    }
                }
                break;
            }
            case 18: {
                const YdnSigLeaf *pstLeaf = static_cast<const YdnSigLeaf *>(pstChild->pLeaf);
                u16 u16Group = InstanceByNumber(YDN_EQUIP_TYPE_BATT_GROUP, 1);
                // Asks for every entry of the leaf whatever the present battery count is.
                // ChildValues writes only BattNum of them.
                for (u16 e = 0; pstLeaf != nullptr && u16Group != 0 && e < pstLeaf->u16Count; e++) {
                    Pair(u16Group, pstLeaf->pstEntries[e].u16SigId);
                }
                break;
            }
            case 19: case 20: case 21: case 22: case 23: case 24: {
                const YdnSigEntry *pstEntry = EntryOf(pstChild, 0);
                // Kinds 19 to 24 name the batteries with ordinals 1 to 6: kind 21 gives 21 - 18 =
                // 3. A battery that is not there is not asked for.
                u16 u16Id = InstanceByOrdinal(YDN_EQUIP_TYPE_BATT, static_cast<u16>(pstChild->u8Kind - 18));
                if (pstEntry != nullptr && u16Id != 0) {
                    Pair(u16Id, pstEntry->u16SigId);
                }
                break;
            }
            default:
                break;
            }
        }
    }
    // Works out what a top-level node needs. No loop over rectifiers is needed for kind 7, since
    // LeafPairs already repeats a rectifier entry for every one of them.
    void TopPairs(const YdnNode &stNode)
    {
        switch (stNode.u8Kind) {
        case 1:
        case 10:
            ChildPairs(stNode);
            break;
        case 2:
            LeafPairs(EntryOf(&stNode, 0));
            break;
        case 7:
            ChildPairs(stNode);
            break;
        default:
            break;
        }
    }

    /* ---- query values ---- */
    void Value(const YdnSigEntry *pstEntry, u16 u16EquipId)
    {
        // Writes a value in the byte count of its table type whether or not the answer has it,
        // because the master finds fields by position and one missing byte would shift all that
        // follow.
        const u16 u16Bytes = ValueTypeBytes(pstEntry->u16ValueType);
        if (u16Bytes == 0) {
            return;
        }
        const u8 *pu8Value = nullptr;
        u16 u16ValueLen = 0;
        // A signal missing from the answer, or an equipment id of 0, becomes blanks of the same
        // width.
        if (!FindValue(pu8Answer, u16AnswerLen, u16EquipId, pstEntry->u16SigId, &pu8Value, &u16ValueLen)) {
            Blank(u16Bytes);
            return;
        }
        switch (pstEntry->u16ValueType) {
        case YDN_VT_FLOAT: {
            // The float bytes are passed on in the order received. A value shorter than 4 bytes is
            // filled up with zeros, so no byte past its end is read.
            u8 au8[4] = {0, 0, 0, 0};
            memcpy(au8, pu8Value, (u16ValueLen < 4) ? u16ValueLen : 4);
            Raw(au8, 4);
            break;
        }
        case YDN_VT_TEXT20: {
            u8 au8[20];
            memset(au8, 0, sizeof(au8));
            memcpy(au8, pu8Value, (u16ValueLen < 20) ? u16ValueLen : 20);
            Raw(au8, 20);
            break;
        }
        default: {
            // The integer is first read in its signal's own width and then cut to the table's
            // type, so both must be known for an entry.
            const u32 u32V = ReadInteger(pstEntry->u16EquipType, pstEntry->u16SigId, pu8Value, u16ValueLen);
            if (pstEntry->u16ValueType == YDN_VT_U16) {
                // A 16-bit integer goes out high byte first, unlike floats, which go least
                // significant byte first: 0x1234 is sent as 12 34.
                Byte(static_cast<u8>(u32V >> 8));
                Byte(static_cast<u8>(u32V));
            } else if (pstEntry->u16ValueType == YDN_VT_U8 || pstEntry->u16ValueType == YDN_VT_LOW) {
                Byte(static_cast<u8>(u32V));
            } else if (pstEntry->u16ValueType == YDN_VT_HIGH) {
                Byte(static_cast<u8>(u32V >> 8));
            } else if (pstEntry->u16ValueType == YDN_VT_ENUM) {
                // Translates the internal value to the protocol code by a linear search. A value
                // with no entry, or an entry without a map, gives one blank rather than a wrong
                // code.
                const YdnEnumMap *pstMap = pstEntry->pstMap;
                for (u16 i = 0; pstMap != nullptr && i < pstMap->u16Count; i++) {
                    IVRA_LOG(kLog, IVRA_LOG_DBG, "Enum %d,MclMap %d,YdnMap %d", static_cast<int>(u32V),
                             static_cast<int>(pstMap->pstEntries[i].u32Value), pstMap->pstEntries[i].u8Code);
                    if (pstMap->pstEntries[i].u32Value == u32V) {
                        Byte(pstMap->pstEntries[i].u8Code);
                        return;
                    }
                }
                Blank(1);
            } else {   /* integer as float */
                // An integer of all ones is not converted: the four FF bytes go out as they are.
                // Any other value is converted, so 54 is sent as the float 54.0.
                u8 au8[4] = {0xFF, 0xFF, 0xFF, 0xFF};
                if (u32V != 0xFFFFFFFFu) {
                    float f = static_cast<float>(u32V);
                    u8 *pu8 = au8;
                    IVRA_PutFloatLE(&f, &pu8);
                }
                Raw(au8, 4);
            }
            break;
        }
        }
    }
    void LeafValue(const YdnSigEntry *pstEntry)
    {
        if (pstEntry == nullptr) {
            return;
        }
        if (pstEntry->u16EquipType == YDN_CONST_TYPE) {
            // For a constant entry the signal id field holds the value itself, and its low byte is
            // sent.
            Byte(static_cast<u8>(pstEntry->u16SigId));
            return;
        }
        Value(pstEntry, EquipOf(pstEntry->u16EquipType));
    }
    // Writes the children in index order. Each case has to give the same number of bytes in the
    // measuring and the writing pass, so its choices may depend only on the tables, the instance
    // map, the product state and the answer.
    void ChildValues(const YdnNode &stNode)
    {
        for (u16 i = 0; i < stNode.u8ChildCount; i++) {
            const YdnNode *pstChild = NodeAt(stNode.pstChildren, stNode.u8ChildNodes, static_cast<u8>(i));
            if (pstChild == nullptr) {
                // A gap in the child indices keeps the place of one 4-byte value.
                Blank(4);
                continue;
            }
            switch (pstChild->u8Kind) {
            case 2:
            case 8:
                LeafValue(EntryOf(pstChild, 0));
                break;
            case 6:
                // A nested group starts with a count byte of 1 and then gives its single set of
                // children.
                Byte(1);
                ChildValues(*pstChild);
                break;
            case 9:
                Blank(1);
                break;
            case 11:
                Byte(0);
                break;
            case 16:
                // The same test decides in ChildPairs whether the signal is asked for. When it was
                // not, four blanks hold its place.
                if (pProduct->AcType() != 0) {
                    LeafValue(EntryOf(pstChild, 0));
                } else {
                    Blank(4);
                }
                break;
            case 17: {
                if (pProduct->AcType() == 1) {
                    LeafValue(EntryOf(pstChild, 0));
                } else if (const YdnSigEntry *pstSecond = EntryOf(pstChild, 1)) {
                    Value(pstSecond, InstanceByNumber(YDN_EQUIP_TYPE_PSU_GROUP, 1));
                }
                break;
            }
            case 18: {
                // The count byte goes first so the master knows how many values follow: a count of
                // 2 with float entries gives 1 + 8 bytes. Entries missing from the table are
                // filled with four blanks, so the count stays true.
                const u32 u32N = pProduct->BattNum();
                Byte(static_cast<u8>(u32N));
                const u16 u16Group = InstanceByNumber(YDN_EQUIP_TYPE_BATT_GROUP, 1);
                for (u32 e = 0; e < u32N; e++) {
                    const YdnSigEntry *pstEntry = EntryOf(pstChild, static_cast<u16>(e));
                    if (pstEntry == nullptr) {
                        Blank(4);
                    } else {
                        Value(pstEntry, u16Group);
                    }
                }
                break;
            }
            case 19: case 20: case 21: case 22: case 23: case 24: {
                const YdnSigEntry *pstEntry = EntryOf(pstChild, 0);
                u16 u16Id = InstanceByOrdinal(YDN_EQUIP_TYPE_BATT, static_cast<u16>(pstChild->u8Kind - 18));
                // An absent battery is blanked here and not by Value, so it takes four bytes
                // whatever the type of the entry.
                if (pstEntry == nullptr || u16Id == 0) {
                    Blank(4);
                } else {
                    Value(pstEntry, u16Id);
                }
                break;
            }
            default:
                break;
            }
        }
    }
    // Writes one node of the command's range and sets the level that EquipOf uses for the leaves
    // below it. The level is cleared at the end so that a later node does not resolve to a stale
    // system or rectifier.
    void TopValues(const YdnNode *pstNode, u16 u16System)
    {
        if (pstNode == nullptr) {
            Blank(4);
            return;
        }
        switch (pstNode->u8Kind) {
        case 2:
            u16LevelType = 0;
            LeafValue(EntryOf(pstNode, 0));
            break;
        case 1:
        case 10:
            u16LevelType = YDN_EQUIP_TYPE_SYSTEM;
            u16LevelEquipId = u16System;
            ChildValues(*pstNode);
            break;
        case 7: {
            // The rectifier count is followed by one block of children per rectifier. With 3
            // rectifiers and 5 float children that is 1 + 3 x 20 = 61 bytes; with no rectifier
            // only the count 0 is written.
            const u16 u16N = InstanceCount(YDN_EQUIP_TYPE_PSU);
            Byte(static_cast<u8>(u16N));
            u16LevelType = YDN_EQUIP_TYPE_PSU;
            for (u16 k = 1; k <= u16N; k++) {
                u16LevelEquipId = InstanceByNumber(YDN_EQUIP_TYPE_PSU, k);
                ChildValues(*pstNode);
            }
            break;
        }
        case 9:
            Blank(1);
            break;
        default:
            break;
        }
        u16LevelType = 0;
    }

    /* ---- alarms ---- */
    u8 AlarmByte(const YdnNode &stNode, u16 u16EquipOverride)
    {
        const YdnAlarmLeaf *pstLeaf = static_cast<const YdnAlarmLeaf *>(stNode.pLeaf);
        // The entries are in order of priority: the first active alarm gives the byte. A constant
        // entry ends the search with its own value, so as the last entry it serves as the default;
        // without one the result is 0.
        for (u16 i = 0; pstLeaf != nullptr && i < pstLeaf->u16Count; i++) {
            const YdnAlarmEntry &stEntry = pstLeaf->pstEntries[i];
            if (stEntry.u16EquipType == YDN_CONST_TYPE) {
                return static_cast<u8>(stEntry.u16AlarmId);
            }
            // A caller that already knows the instance, such as a numbered battery, passes its id,
            // which then applies to every entry of the leaf. With 0 the id follows from the
            // entry's type and the current level.
            u16 u16Id = (u16EquipOverride != 0) ? u16EquipOverride : EquipOf(stEntry.u16EquipType);
            if (AlarmActive(pu8Answer, u16AnswerLen, u16Id, stEntry.u16AlarmId)) {
                return (stEntry.pu32Code != nullptr) ? static_cast<u8>(*stEntry.pu32Code) : 0;
            }
        }
        return 0;
    }
    // The alarm counterpart of ChildValues: a leaf takes one byte, so gaps and absent batteries
    // take one blank instead of four.
    void ChildAlarms(const YdnNode &stNode)
    {
        for (u16 i = 0; i < stNode.u8ChildCount; i++) {
            const YdnNode *pstChild = NodeAt(stNode.pstChildren, stNode.u8ChildNodes, static_cast<u8>(i));
            if (pstChild == nullptr) {
                Blank(1);
                continue;
            }
            switch (pstChild->u8Kind) {
            case 2:
            case 8:
                Byte(AlarmByte(*pstChild, 0));
                break;
            case 13:
                Byte(1);
                ChildAlarms(*pstChild);
                break;
            case 19: case 20: case 21: case 22: case 23: case 24: {
                u16 u16Id = InstanceByOrdinal(YDN_EQUIP_TYPE_BATT, static_cast<u16>(pstChild->u8Kind - 18));
                if (u16Id == 0) {
                    Blank(1);
                } else {
                    Byte(AlarmByte(*pstChild, u16Id));
                }
                break;
            }
            default:
                break;
            }
        }
    }
    // Follows the shape of TopValues but on the kinds used by alarm tables: 12 and 14 repeat per
    // system, 15 per rectifier after a count byte.
    void TopAlarms(const YdnNode *pstNode, u16 u16System)
    {
        if (pstNode == nullptr) {
            Blank(1);
            return;
        }
        switch (pstNode->u8Kind) {
        case 2:
            u16LevelType = 0;
            Byte(AlarmByte(*pstNode, 0));
            break;
        case 12:
        case 14:
            u16LevelType = YDN_EQUIP_TYPE_SYSTEM;
            u16LevelEquipId = u16System;
            ChildAlarms(*pstNode);
            break;
        case 15: {
            const u16 u16N = InstanceCount(YDN_EQUIP_TYPE_PSU);
            Byte(static_cast<u8>(u16N));
            u16LevelType = YDN_EQUIP_TYPE_PSU;
            for (u16 k = 1; k <= u16N; k++) {
                u16LevelEquipId = InstanceByNumber(YDN_EQUIP_TYPE_PSU, k);
                ChildAlarms(*pstNode);
            }
            break;
        }
        default:
            break;
        }
        u16LevelType = 0;
    }
};

namespace {

// Valid for query and alarm descriptors. The descriptor of a set command points to a YdnSetTable
// instead, which SetParameter casts itself.
const YdnNodeTable *NodeTableOf(const YdnCmdDesc *pstDesc)
{
    return static_cast<const YdnNodeTable *>(pstDesc->pTable);
}

/* The answer of a query or alarm command: DATAFLAG, instance count, the range per system instance. */
u16 EncodeWalk(const CYdnPluginInterface *pProduct, YdnPendingRequest *pstPending, const u8 *pu8, u16 u16Len,
               bool bAlarms)
{
    const YdnCmdDesc *pstDesc = pstPending->pstDesc;
    const YdnNodeTable *pstTable = NodeTableOf(pstDesc);
    u8 u8Flag = 0;
    // The flag byte is copied before the clear on the next line, so the answer reports the state
    // from before this command. A result other than 1 means the answer has no flag byte.
    const bool bFlag = Server()->GetDataFlag(pstDesc->u8Group, &u8Flag) == 1;
    Server()->ClearDataFlag(pstDesc->u8ClearFlagId);
    const YdnNode *pstFirst = NodeAt(pstTable->pstNodes, pstTable->u16Count, pstDesc->u8First);
    // The first node alone decides whether the whole range repeats per system. A range that starts
    // with another kind is walked once and its INFO selector is not looked at.
    const bool bPerSystem =
        pstFirst != nullptr && (bAlarms ? (pstFirst->u8Kind == 12 || pstFirst->u8Kind == 14)
                                        : (pstFirst->u8Kind == 1 || pstFirst->u8Kind == 10));
    u16 u16FromSys = 1;
    u16 u16ToSys = 1;
    bool bCount = false;
    const u16 u16Systems = InstanceCount(YDN_EQUIP_TYPE_SYSTEM);
    if (bPerSystem) {
        if (pstPending->u16InfoLen < 1 || pstPending->pu8Info == nullptr) {
            return 1;
        }
        const u8 u8Sel = pstPending->pu8Info[0];
        // Selector 0xFF asks for all systems and puts the number of systems in front. A single
        // number from 1 to the count gives that system without a count byte, and anything else is
        // refused. With no system at all, 0xFF gives a count of 0 and no blocks.
        if (u8Sel == 0xFF) {
            bCount = true;
            u16ToSys = u16Systems;
        } else if (u8Sel >= 1 && u8Sel <= u16Systems) {
            u16FromSys = u8Sel;
            u16ToSys = u8Sel;
        } else {
            return 1;
        }
    }
    YdnWalk stWalk{pProduct};
    stWalk.pu8Answer = pu8;
    stWalk.u16AnswerLen = u16Len;
    // The first pass has no record and only measures; the second writes into a buffer of that
    // exact size. Both run the same calls, so the size and the content follow from one piece of
    // logic.
    for (int iPass = 0; iPass < 2; iPass++) {
        YdnCmdRecord stRec;
        memset(&stRec, 0, sizeof(stRec));
        if (iPass == 1) {
            // Adds the bytes in front that the walk does not count. A measured 40 bytes with a
            // flag and a system count make 42 INFO bytes, and so an answer length of 84.
            const u32 u32Info = stWalk.u32Bytes + (bFlag ? 1u : 0u) + (bCount ? 1u : 0u);
            // The LENID of a frame has 12 bits and counts two characters per INFO byte. The limit
            // is therefore 2047 INFO bytes, or 4094; a longer answer is refused before a buffer is
            // made.
            if (u32Info * 2 > 4094u) {
                return 1;
            }
            stRec.u16AnswerLen = static_cast<u16>(u32Info * 2);
            IVRA_LOG(kLog, IVRA_LOG_DBG, bAlarms ? "Byte %d,LoopFlag %d,DataFlag %d" : "Byte = %d,LoopFlag %d,DataFlag %d",
                     static_cast<int>(u32Info), bCount ? 1 : 0, bFlag ? 1 : 0);
            pstPending->u8Rtn = YDN_RTN_OK;
            if (Server()->MakeAnswer(pstPending, &stRec) == nullptr) {
                return IVRA_ERR_YDN_NOMEM;
            }
            stWalk.pstRec = &stRec;
            // Starts again from zero, because the measuring pass left its total here.
            stWalk.u32Bytes = 0;
            if (bFlag) {
                YdnPutByte(&stRec, u8Flag, 0);
            }
            if (bCount) {
                YdnPutByte(&stRec, static_cast<u8>(u16Systems), 0);
            }
        }
        for (u16 s = u16FromSys; s <= u16ToSys; s++) {
            const u16 u16System = InstanceByNumber(YDN_EQUIP_TYPE_SYSTEM, s);
            for (u16 i = pstDesc->u8First; i < pstDesc->u8End; i++) {
                const YdnNode *pstNode = NodeAt(pstTable->pstNodes, pstTable->u16Count, static_cast<u8>(i));
                if (bAlarms) {
                    stWalk.TopAlarms(pstNode, u16System);
                } else {
                    stWalk.TopValues(pstNode, u16System);
                }
            }
            if (!bPerSystem) {
                break;
            }
        }
        if (iPass == 1) {
            return Server()->SendAnswer(&stRec);
        }
    }
    return 0;
}

/* An answer sent at once with the frame's VER and RTN 0: n INFO bytes. */
u16 SendNow(YdnCmdRecord *pstRec, const u8 *pu8Info, const u8 *pu8Blank, u16 u16N)
{
    // Builds a stand-alone request from the frame, since these answers never wait in the pending
    // list. The zeroed record leaves the RTN at 0.
    YdnPendingRequest stFrom;
    memset(&stFrom, 0, sizeof(stFrom));
    stFrom.u16PortModule = pstRec->u16PortModule;
    stFrom.u8Cid1 = pstRec->u8Cid1;
    stFrom.u8Ver = pstRec->u8Ver;
    YdnCmdRecord stAnswer = *pstRec;
    // Two bytes per INFO byte, because the answer buffer holds pairs of blank flag and value.
    stAnswer.u16AnswerLen = static_cast<u16>(2 * u16N);
    // Having no buffer is an error only when there is something to put in it.
    if (Server()->MakeAnswer(&stFrom, &stAnswer) == nullptr && u16N != 0) {
        return IVRA_ERR_YDN_NOMEM;
    }
    for (u16 i = 0; i < u16N; i++) {
        YdnPutByte(&stAnswer, pu8Info[i], (pu8Blank != nullptr) ? pu8Blank[i] : 0);
    }
    return Server()->SendAnswer(&stAnswer);
}

// Returns the first row that matches both CID bytes, so a second row for the same pair would never
// be reached.
const YdnCmdItem *FindCommand(u8 u8Cid1, u8 u8Cid2)
{
    for (const YdnCmdItem &stItem : g_astYdnCmdTable) {
        if (stItem.u8Cid1 == u8Cid1 && stItem.u8Cid2 == u8Cid2) {
            return &stItem;
        }
    }
    return nullptr;
}

/* Bytes a set value kind takes from INFO; -1 for an unknown kind. */
int SetKindBytes(u8 u8Kind)
{
    switch (u8Kind) {
    case YDN_SK_FLOAT:
    case YDN_SK_FLOAT_INT:
        return 4;
    case YDN_SK_U16:
        return 2;
    case YDN_SK_U8:
    case YDN_SK_ENUM:
        return 1;
    case YDN_SK_CONST:
        return 0;
    default:
        return -1;
    }
}

}  // namespace

/* ---- product operations ---- */
u16 CYdnPluginInterface::Init()
{
    IVRA_LOG(kLog, IVRA_LOG_ERR, "Ydn Product Init");
    // These are the two signals OnBattNumReport looks for. AcType and BattNum are updated there
    // from the reports, and the walks read them from the product without asking for them on each
    // query.
    const u16 u16Ac = kSigAcType;
    const u16 u16Batt = kSigBattNum;
    (void)Server()->RegisterTypeSignals(YDN_EQUIP_TYPE_SYSTEM, 1, &u16Ac);
    (void)Server()->RegisterTypeSignals(YDN_EQUIP_TYPE_BATT_GROUP, 1, &u16Batt);
    return 0;
}

u16 CYdnPluginInterface::RegisterWithPorts(u16 u16ReplyType, u16 u16Key)
{
    const YdnPortList *pstPorts = Server()->Ports();
    if (pstPorts == nullptr || pstPorts->u16Count == 0 || pstPorts->pu16Modules == nullptr) {
        return 1;
    }
    static const u16 kRanges[2][2] = {{0x4000, 0x43FF}, {0xE100, 0xE1FF}};
    // Sends one registration per range to the first port module in the list. The bounds are
    // followed by the message type and the key the port is to use for the frames it hands over.
    for (const auto &range : kRanges) {
        // The 9 payload bytes are the protocol version and four 16-bit fields: 1 + 4 x 2.
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_YDN, IVRA_MSG_PORT_REG, 0, 9);
        if (pstMsg == nullptr) {
            return 1;
        }
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        *pu8++ = YDN_PROTOCOL_VER;
        IVRA_PutU16LE(range[0], &pu8);
        IVRA_PutU16LE(range[1], &pu8);
        IVRA_PutU16LE(u16ReplyType, &pu8);
        IVRA_PutU16LE(u16Key, &pu8);
        if (IVRA_MsgPost(pstPorts->pu16Modules[0], pstMsg, 1) != 0) {
            // A message that was not posted still belongs to the sender and is freed here. After a
            // successful post it must not be touched again.
            IVRA_MsgFree(pstMsg);
        }
    }
    return 0;
}

u16 CYdnPluginInterface::PreCheck(YdnCmdRecord *pstRec, u16 *pu16Flag)
{
    // These two commands are let through with any version. AdjustVersion sets the version of their
    // answers. The flag is 1 for a CID1 outside 0x40 to 0x42, which tells the server to leave the
    // frame alone.
    if (pstRec->u8Cid2 == 0x4F || pstRec->u8Cid2 == 0x50) {
        *pu16Flag = (pstRec->u8Cid1 >= 0x40 && pstRec->u8Cid1 <= 0x42) ? 0 : 1;
        return 0;
    }
    if (pstRec->u8Ver != 0x20 && pstRec->u8Ver != 0x21) {
        pstRec->u8Rtn = YDN_RTN_VER;
        return 1;
    }
    *pu16Flag = 0;
    return 0;
}

// Command 0x4F is answered with version 0x21 whatever came in. Command 0x50 keeps a received 0x20
// or 0x21 and replaces any other version by 0x21; other commands keep theirs.
void CYdnPluginInterface::AdjustVersion(u16 u16Cid2, u8 *pu8Ver)
{
    if (u16Cid2 == 0x4F) {
        *pu8Ver = 0x21;
    } else if (u16Cid2 == 0x50 && *pu8Ver != 0x20 && *pu8Ver != 0x21) {
        *pu8Ver = 0x21;
    }
}

void CYdnPluginInterface::GetDeviceName(u8 au8Name[10])
{
    // The field has a fixed width of 10 bytes. Clearing it first leaves zeros after the 6
    // characters.
    memset(au8Name, 0, 10);
    memcpy(au8Name, "ZEV31T", 6);
}

void CYdnPluginInterface::GetMakerName(u8 au8Name[20])
{
    memset(au8Name, 0, 20);
    memcpy(au8Name, "TOLVAR", 6);
}

u16 CYdnPluginInterface::FixedAcStatus(YdnCmdRecord *pstRec)
{
    u8 u8Flag = 0;
    const bool bFlag = Server()->GetDataFlag(1, &u8Flag) == 1;
    Server()->ClearDataFlag(1);
    const u16 u16Systems = InstanceCount(YDN_EQUIP_TYPE_SYSTEM);
    const u8 u8Sel = (pstRec->u16InfoLen >= 1) ? pstRec->pu8Info[0] : 0;
    // A system number above the count gets no reply. SpecialAnswer still reports the frame as
    // handled, so no error code goes out for it either.
    if (u8Sel != 0xFF && u8Sel > u16Systems) {
        return 0;   /* no answer */
    }
    // Holds the longest answer: flag, system count, three fixed bytes and twelve blanks make 17.
    // Adding a field means enlarging both arrays.
    u8 au8Info[17];
    u8 au8Blank[17];
    memset(au8Blank, 0, sizeof(au8Blank));
    u16 n = 0;
    if (bFlag) {
        au8Info[n++] = u8Flag;
    }
    if (u8Sel == 0xFF) {
        au8Info[n++] = static_cast<u8>(u16Systems);
    }
    au8Info[n++] = 0x00;
    au8Info[n++] = 0x0D;
    au8Info[n++] = 0x81;
    for (int i = 0; i < 12; i++) {
        // Marks the byte as blank in the parallel array. The value beside it is 0x20, and SendNow
        // passes both to the encoder.
        au8Blank[n] = 1;
        au8Info[n++] = 0x20;
    }
    return SendNow(pstRec, au8Info, au8Blank, n);
}

// Answers the commands that need no internal request. A result of true means the frame is
// finished, whatever the sending returned, and HandleFrame must not answer it again.
bool CYdnPluginInterface::SpecialAnswer(YdnCmdRecord *pstRec)
{
    // Without rectifiers, a query made up only of rectifier signals would gather no pair and Query
    // would refuse it. A count of 0 is sent instead.
    const bool bNoRect = InstanceCount(YDN_EQUIP_TYPE_PSU) == 0;
    if (bNoRect && pstRec->u8Cid1 == 0x41) {
        if (pstRec->u8Cid2 == 0xE1) {
            const u8 u8Zero = 0;
            (void)SendNow(pstRec, &u8Zero, nullptr, 1);
            return true;
        }
        const bool bAlarm = pstRec->u8Cid2 == 0x44;
        // The status form also needs the batteries to be absent. With a battery present the
        // command goes on to the normal query.
        const bool bStatus = pstRec->u8Cid2 == 0x43 && InstanceCount(YDN_EQUIP_TYPE_BATT) == 0;
        if (bAlarm || bStatus) {
            // Room for the optional flag byte and the count of 0, which follows it as in a normal
            // answer.
            u8 au8[2] = {0, 0};
            u16 n = 0;
            u8 u8Flag = 0;
            if (Server()->GetDataFlag(3, &u8Flag) == 1) {
                au8[n++] = u8Flag;
            }
            au8[n++] = 0;
            Server()->ClearDataFlag(bAlarm ? 4 : 3);
            (void)SendNow(pstRec, au8, nullptr, n);
            return true;
        }
    }
    if (pstRec->u8Cid1 == 0x40 && pstRec->u8Cid2 == 0x43) {
        (void)FixedAcStatus(pstRec);
        return true;
    }
    return false;
}

u16 CYdnPluginInterface::HandleFrame(YdnCmdRecord *pstRec)
{
    IVRA_LOG(kLog, IVRA_LOG_DBG, "Recv Ivra Ydn Data");
    // The checks run in the order version, command, length, so a frame with several errors gets
    // the return code of the first. A result of 1 leaves the sending of that code to the server.
    if (pstRec->u8Ver != 0x20 && pstRec->u8Ver != 0x21) {
        pstRec->u8Rtn = YDN_RTN_VER;
        return 1;
    }
    const YdnCmdItem *pstItem = FindCommand(pstRec->u8Cid1, pstRec->u8Cid2);
    if (pstItem == nullptr) {
        pstRec->u8Rtn = YDN_RTN_COMMAND;
        return 1;
    }
    // A row demands either an exact INFO length or at least one byte. StartBattLog reads the first
    // INFO byte without a check of its own, so the row for that kind must demand at least one.
    const bool bLengthGood = (pstItem->u8InfoLen == YDN_INFO_AT_LEAST_ONE) ? pstRec->u16InfoLen >= 1
                                                                         : pstRec->u16InfoLen == pstItem->u8InfoLen;
    if (!bLengthGood) {
        pstRec->u8Rtn = YDN_RTN_INVALID;
        return 1;
    }
    if (SpecialAnswer(pstRec)) {
        return 0;
    }
    // Starts as a failure, so a table kind without a case below is refused. Any failure of a
    // handler becomes return code 6 here, whatever its own value was.
    u16 u16Res = 1;
    switch (pstItem->u8Kind) {
    case YDN_CMD_QUERY:
        u16Res = Query(pstRec, pstItem->pstDesc);
        break;
    case YDN_CMD_SET:
        u16Res = SetParameter(pstRec, pstItem->pstDesc);
        break;
    case YDN_CMD_ALARM:
        u16Res = AlarmQuery(pstRec, pstItem->pstDesc);
        break;
    case YDN_CMD_BATT_LOG:
        u16Res = StartBattLog(pstRec);
        break;
    default:
        break;
    }
    if (u16Res != 0) {
        pstRec->u8Rtn = YDN_RTN_INVALID;
        return 1;
    }
    return 0;
}

// Turns the command's node range into one request for signal values and files the command as
// pending. EncodeWalk writes the reply once OnAnswer receives the values.
u16 CYdnPluginInterface::Query(YdnCmdRecord *pstRec, const YdnCmdDesc *pstDesc)
{
    if (pstDesc == nullptr) {
        return 1;
    }
    const YdnNodeTable *pstTable = NodeTableOf(pstDesc);
    // The first walk only counts, since the message has to be allocated with its final size.
    YdnWalk stCount{this};
    for (u16 i = pstDesc->u8First; i < pstDesc->u8End; i++) {
        if (const YdnNode *pstNode = NodeAt(pstTable->pstNodes, pstTable->u16Count, static_cast<u8>(i))) {
            stCount.TopPairs(*pstNode);
        }
    }
    IVRA_LOG(kLog, IVRA_LOG_DBG, "Q SigNum %d", static_cast<int>(stCount.u32Pairs));
    // The payload length is a 16-bit number: 16383 pairs need 65534 bytes and still fit, 16384 do
    // not. A request without pairs is refused, as there would be nothing to wait for.
    if (stCount.u32Pairs == 0 || 2 + 4 * stCount.u32Pairs > 0xFFFFu) {
        return 1;
    }
    // Takes a new number for this request. The message and the pending entry must carry the same
    // one, because OnAnswer finds the command by it alone.
    Server()->NextSequence();
    const u16 u16Seq = Server()->GetSequence();
    const u16 u16Len = static_cast<u16>(2 + 4 * stCount.u32Pairs);
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_YDN, IVRA_MSG_EQ_GET_SIG_VALUES, u16Seq, u16Len);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(static_cast<u16>(stCount.u32Pairs), &pu8);
    YdnWalk stPairs{this};
    stPairs.pu8Pairs = pu8;
    for (u16 i = pstDesc->u8First; i < pstDesc->u8End; i++) {
        if (const YdnNode *pstNode = NodeAt(pstTable->pstNodes, pstTable->u16Count, static_cast<u8>(i))) {
            stPairs.TopPairs(*pstNode);
        }
    }
    // Traced before the post, because the message belongs to the receiver afterwards.
    IVRA_TraceBytes("YDN:", IVRA_MsgPayload(pstMsg), u16Len, __FILE__, __LINE__);
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    // Filing after the post is in time: the answer is a message to this same task, which cannot
    // handle it until this call has returned. A failed post thus leaves no entry behind.
    return Server()->AddPending(u16Seq, pstRec, pstDesc);
}

// Asks for the active alarms as a whole instead of naming equipment or alarms. The descriptor is
// used only when the answer arrives, and AlarmByte then picks out the alarms of the table.
u16 CYdnPluginInterface::AlarmQuery(YdnCmdRecord *pstRec, const YdnCmdDesc *pstDesc)
{
    IVRA_LOG(kLog, IVRA_LOG_DBG, "AlarmCmd");
    Server()->NextSequence();
    const u16 u16Seq = Server()->GetSequence();
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_YDN, IVRA_MSG_ALM_GET_ACTIVE, u16Seq, 3);
    if (pstMsg == nullptr) {
        return 1;
    }
    if (IVRA_MsgPost(IVRA_MODULE_ALARM, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return Server()->AddPending(u16Seq, pstRec, pstDesc);
}

// Turns one set command into one set request. It finds the row by command code, then the
// equipment, then converts the value to the signal's width, posts, files the command and writes
// the operation log. The reply to the master waits for OnSetAnswer.
u16 CYdnPluginInterface::SetParameter(YdnCmdRecord *pstRec, const YdnCmdDesc *pstDesc)
{
    if (pstDesc == nullptr || pstRec->u16InfoLen < 1) {
        return 1;
    }
    const YdnSetTable *pstTable = static_cast<const YdnSetTable *>(pstDesc->pTable);
    const u8 u8Cmd = pstRec->pu8Info[0];
    IVRA_LOG(kLog, IVRA_LOG_ERR, "Set CmdCode %#x", u8Cmd);
    int iAt = -1;
    for (u16 i = 0; i < pstTable->u16Count && iAt < 0; i++) {
        const YdnSetNode &stNode = pstTable->pstNodes[i];
        // Several commands can share a table, so a row counts only if its index lies in the
        // descriptor's range. The first match wins.
        if (stNode.u8Index >= pstDesc->u8First && stNode.u8Index < pstDesc->u8End && stNode.u8CmdType == u8Cmd) {
            iAt = i;
        }
    }
    if (iAt < 0) {
        return 1;
    }
    u16 u16Used = 1;
    u16 u16EquipId = 0;
    u16 u16LogType = pstTable->pstNodes[iAt].u16EquipType;
    // For a rectifier row the second INFO byte is the rectifier number and the value starts at the
    // third. Number 0 or one above the count gives id 0 and is refused below.
    if (pstTable->pstNodes[iAt].u16EquipType == YDN_EQUIP_TYPE_PSU) {
        if (pstRec->u16InfoLen < 2) {
            return 1;
        }
        u16EquipId = InstanceByNumber(YDN_EQUIP_TYPE_PSU, pstRec->pu8Info[1]);
        u16Used = 2;
    } else if (pstTable->pstNodes[iAt].u16EquipType == 3) {
        if (pstRec->u16InfoLen < 2 || pstRec->pu8Info[1] < 1 || pstRec->pu8Info[1] > 6) {
            return 1;
        }
        // The second INFO byte selects among those rows: 1 keeps the row found, 3 moves two rows
        // on. The check that follows keeps the result inside the table and the command's range.
        iAt += pstRec->pu8Info[1] - 1;
        if (iAt >= pstTable->u16Count || pstTable->pstNodes[iAt].u8Index >= pstDesc->u8End) {
            return 1;
        }
        u16EquipId = InstanceByNumber(YDN_EQUIP_TYPE_SYSTEM, 1);
        u16LogType = YDN_EQUIP_TYPE_SYSTEM;
        u16Used = 2;
    } else {
        u16EquipId = InstanceByNumber(pstTable->pstNodes[iAt].u16EquipType, 1);
    }
    if (u16EquipId == 0) {
        return 1;
    }
    const YdnSetNode &stNode = pstTable->pstNodes[iAt];
    /* the value: never read past the received INFO */
    const int iNeed = SetKindBytes(stNode.u8ValueKind);
    // Refuses an unknown kind and a frame too short for its value. A float for a rectifier needs 2
    // + 4 = 6 INFO bytes; a constant needs none beyond the code and number. Extra bytes are
    // ignored.
    if (iNeed < 0 || pstRec->u16InfoLen < u16Used + iNeed) {
        return 1;
    }
    const u8 *pu8In = pstRec->pu8Info + u16Used;
    const u8 u8Width = YdnWidthOfDataType(s_pfnDataType(u16LogType, stNode.u16SigId));
    u8 au8Value[4] = {0, 0, 0, 0};
    u32 u32Int = 0;
    bool bInteger = true;
    switch (stNode.u8ValueKind) {
    case YDN_SK_FLOAT:
        // A float goes through unchanged, as the frame and the request both hold it least
        // significant byte first. It skips the width step below, as does an enumeration, which has
        // already filled the buffer.
        memcpy(au8Value, pu8In, 4);
        bInteger = false;
        break;
    case YDN_SK_U16:
        u32Int = Le16(pu8In);
        break;
    case YDN_SK_U8:
        u32Int = pu8In[0];
        break;
    case YDN_SK_CONST: {
        const YdnSetConst *pstConst = static_cast<const YdnSetConst *>(stNode.pExtra);
        if (pstConst == nullptr || pstConst->pu32Value == nullptr) {
            return 1;
        }
        u32Int = *pstConst->pu32Value;
        break;
    }
    case YDN_SK_ENUM: {
        const YdnEnumMap *pstMap = static_cast<const YdnEnumMap *>(stNode.pExtra);
        bool bFound = false;
        // The reverse of the translation in Value: from the protocol code to the internal number.
        // A code without an entry is refused, so no default value is ever set.
        for (u16 i = 0; pstMap != nullptr && i < pstMap->u16Count && !bFound; i++) {
            if (pstMap->pstEntries[i].u8Code == pu8In[0]) {
                u8 *pu8 = au8Value;
                IVRA_PutU32LE(pstMap->pstEntries[i].u32Value, &pu8);
                bFound = true;
            }
        }
        if (!bFound) {
            return 1;
        }
        bInteger = false;
        break;
    }
    default: {   /* a float to an unsigned integer: fraction dropped, negative 0 */
        float f = 0;
        IVRA_GetFloatLE(&pu8In, &f);
        u32Int = (f > 0) ? ((f >= 4294967295.0f) ? 0xFFFFFFFFu : static_cast<u32>(f)) : 0;
        break;
    }
    }
    if (bInteger) {
        if (u8Width == 0) {
            IVRA_LOG(kLog, IVRA_LOG_WRN, "ValueType err.SignalId %#x", stNode.u16SigId);
        }
        // Lays the integer out least significant byte first in the signal's width and leaves the
        // rest 0. With width 2, the value 300 becomes 2C 01 00 00.
        for (u8 i = 0; i < u8Width; i++) {
            au8Value[i] = static_cast<u8>(u32Int >> (8 * i));
        }
    }
    Server()->NextSequence();
    const u16 u16Seq = Server()->GetSequence();
    // 12 bytes: equipment id, a signal count of 1, signal id, a value length of 4 and the four
    // value bytes. The length stays 4 even for narrower signals.
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_YDN, IVRA_MSG_EQ_SET_SIG, u16Seq, 12);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipId, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(stNode.u16SigId, &pu8);
    IVRA_PutU16LE(4, &pu8);
    memcpy(pu8, au8Value, 4);
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    // The result is kept, because the log below is secondary: a failed allocation there does not
    // change what the master is told.
    u16 u16Res = Server()->AddPending(u16Seq, pstRec, pstDesc);
    // The log takes the value in the signal's own width, or all four bytes when the width is not
    // known. It is written when the request goes out, so it records what was asked and not whether
    // it was carried out.
    const u8 u8LogLen = (u8Width != 0) ? u8Width : 4;
    u8 *pu8Log = static_cast<u8 *>(QTA_MemAlloc_F(Server()->GetMemHandle(), 0, u8LogLen, __FILE__, __LINE__));
    if (pu8Log == nullptr) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "memerr");
        return u16Res;
    }
    memcpy(pu8Log, au8Value, u8LogLen);
    OperLogInfo stLog;
    memset(&stLog, 0, sizeof(stLog));
    stLog.u16EquipTypeId = u16LogType;
    stLog.u16EquipId = u16EquipId;
    stLog.u16SigId = stNode.u16SigId;
    stLog.u16DataLen = u8LogLen;
    stLog.pData = pu8Log;
    stLog.u8Kind = 0;
    (void)IVRA_RecordOperationLog(IVRA_MODULE_YDN, kOperLogChannel, 0, kOperLogUser, &stLog);
    QTA_MemFree_F(Server()->GetMemHandle(), pu8Log, __FILE__, __LINE__);
    return u16Res;
}

/* ---- internal answers ---- */
void CYdnPluginInterface::OnMessage(const void *pMsg)
{
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pMsg);
    u16 u16Res = 0;
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_GET_SIG_VALUES:
    case IVRA_MSG_EQ_SET_SIG:
    case IVRA_MSG_ALM_GET_ACTIVE:
        u16Res = OnAnswer(pstMsg);
        break;
    case IVRA_MSG_EQ_PLUGIN_READ_FILE:
        u16Res = OnBattLogData(pstMsg);
        break;
    case IVRA_MSG_EQ_SIG_REPORT:
        u16Res = OnBattNumReport(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
        break;
    default:
        break;
    }
    if (u16Res != 0) {
        IVRA_LOG(kLog, IVRA_LOG_ERR, "Msg err.RetCode %d,MsgType %#x", u16Res, pstMsg->u16MsgType);
    }
}

u16 CYdnPluginInterface::OnAnswer(const void *pMsg)
{
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pMsg);
    YdnPendingRequest *pstPending = nullptr;
    // An answer whose number is no longer on the list is reported as an error to the caller, and
    // nothing is sent to the master.
    u16 u16Find = Server()->FindPending(pstMsg->u16Sequence, &pstPending);
    if (u16Find != 0) {
        return u16Find;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    u16 u16Res = 1;
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_SIG) {
        u16Res = OnSetAnswer(pstPending, pu8, u16Len);
    } else if (pstPending->pstDesc == nullptr) {
        u16Res = 1;
    } else if (pstMsg->u16MsgType == IVRA_MSG_ALM_GET_ACTIVE) {
        u16Res = EncodeWalk(this, pstPending, pu8, u16Len, true);
    } else {
        // The values are used only when the result word is 0. Signals missing from a good answer
        // are not an error: the walk blanks them.
        u16Res = (u16Len >= 2 && Le16(pu8) == 0) ? EncodeWalk(this, pstPending, pu8, u16Len, false) : 1;
    }
    if (u16Res == 0) {
        Server()->RemovePending(pstPending);
        return 0;
    }
    // Whatever failed above, the master gets a reply with return code 6 and no INFO.
    YdnCmdRecord stRec;
    memset(&stRec, 0, sizeof(stRec));
    pstPending->u8Rtn = YDN_RTN_INVALID;
    (void)Server()->MakeAnswer(pstPending, &stRec);
    (void)Server()->SendAnswer(&stRec);
    return u16Res;
}

u16 CYdnPluginInterface::OnSetAnswer(YdnPendingRequest *pstPending, const u8 *pu8, u16 u16Len)
{
    const u16 u16Result = (u16Len >= 2) ? Le16(pu8) : 1;
    IVRA_LOG(kLog, IVRA_LOG_ERR, "Set RetCode:%d", u16Result);
    /* the equipment manager marks each signal 1 when it was set, 0 when not; a refused set, a signal
     * not set or an answer without the signal's own mark answers RTN 6 */
    const bool bRefused = u16Result != 0 || u16Len < 10 || Le16(pu8 + 8) != 1;
    YdnCmdRecord stRec;
    memset(&stRec, 0, sizeof(stRec));
    pstPending->u8Rtn = bRefused ? YDN_RTN_INVALID : YDN_RTN_OK;
    (void)Server()->MakeAnswer(pstPending, &stRec);
    // A refused set is still a finished command: once its reply is sent the result is 0, and
    // OnAnswer removes the pending entry.
    return Server()->SendAnswer(&stRec);
}

// Updates AcType and BattNum from a signal report. Here the payload starts with the equipment id
// and a count, followed by records of signal id, length and value, without the result word of a
// value answer.
u16 CYdnPluginInterface::OnBattNumReport(const u8 *pu8, u16 u16Len)
{
    if (u16Len < 4 || Le16(pu8 + 2) == 0) {
        return 1;
    }
    const u16 u16EquipId = Le16(pu8);
    const u16 u16N = Le16(pu8 + 2);
    u32 u32At = 4;
    for (u16 i = 0; i < u16N && u32At + 4 <= u16Len; i++) {
        const u16 u16Sig = Le16(pu8 + u32At);
        const u16 u16ValueLen = Le16(pu8 + u32At + 2);
        // A record that claims more than the payload holds ends the loop. Values taken from the
        // records before it stay in force.
        if (u32At + 4 + u16ValueLen > u16Len) {
            break;
        }
        u32 u32Value = 0;
        for (u16 b = 0; b < u16ValueLen && b < 4; b++) {
            u32Value |= static_cast<u32>(pu8[u32At + 4 + b]) << (8 * b);
        }
        if (u16EquipId == kSysEquipId && u16Sig == kSigAcType) {
            // Reduced to 0 or 1, so the tests for 1 and for not 0 in the walks come out the same.
            m_u32AcType = (u32Value != 0) ? 1 : 0;
            IVRA_LOG(kLog, IVRA_LOG_INF, "AcType = %d", static_cast<int>(m_u32AcType));
        } else if (u16EquipId == kBattGroupEquipId && u16Sig == kSigBattNum && u32Value <= kBattStringsMax) {
            m_u32BattNum = u32Value;
            IVRA_LOG(kLog, IVRA_LOG_INF, "BattNum = %d", static_cast<int>(m_u32BattNum));
        }
        u32At += 4u + u16ValueLen;
    }
    return 0;
}

/* ---- battery-test record ---- */
u16 CYdnPluginInterface::ReadBattLog(u32 u32Offset, u16 u16Length)
{
    // The new sequence number is not returned. A caller files its pending entry under GetSequence,
    // so no other NextSequence may come between this call and that one.
    Server()->NextSequence();
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_YDN, IVRA_MSG_EQ_PLUGIN_READ_FILE, Server()->GetSequence(),
                                    1 + kBattLogPathLen + 4 + 2);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = kBattLogPathLen;
    memcpy(pu8, YDN_BATT_LOG_PATH, kBattLogPathLen);
    pu8 += kBattLogPathLen;
    IVRA_PutU32LE(u32Offset, &pu8);
    IVRA_PutU16LE(u16Length, &pu8);
    IVRA_LOG(kLog, IVRA_LOG_DBG, "ReadBattTestLogCmdSend");
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

// Begins the two-step read of one test record. The head is read first to find the slot of the
// wanted order number, then OnBattLogData reads that slot. State 1 means waiting for the head, 2
// for the record, 0 for nothing.
u16 CYdnPluginInterface::StartBattLog(YdnCmdRecord *pstRec)
{
    const u8 u8Order = pstRec->pu8Info[0];
    /* order number 0 is what the empty slots of the head hold */
    if (u8Order == 0 || u8Order > kMaxOrderNumber) {
        return 1;
    }
    if (ReadBattLog(0, YDN_BATT_LOG_HEAD) != 0) {
        return 1;
    }
    u16 u16Res = Server()->AddPending(Server()->GetSequence(), pstRec, nullptr);
    m_u32BattLogState = 1;
    return u16Res;
}

// Handles both file answers of the battery-test command; the state and the length of the data tell
// which one it is. Any combination that does not fit ends the command with return code 6, apart
// from an answer that comes in state 0.
u16 CYdnPluginInterface::OnBattLogData(const void *pMsg)
{
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pMsg);
    YdnPendingRequest *pstPending = nullptr;
    u16 u16Find = Server()->FindPending(pstMsg->u16Sequence, &pstPending);
    if (u16Find != 0) {
        return 1;
    }
    /* a local copy of the command with an INFO of its own */
    u8 au8Info[4] = {0, 0, 0, 0};
    YdnCmdRecord stLocal;
    memset(&stLocal, 0, sizeof(stLocal));
    stLocal.u16PortModule = pstPending->u16PortModule;
    stLocal.u8Ver = pstPending->u8Ver;
    stLocal.u8Cid1 = pstPending->u8Cid1;
    stLocal.u8Cid2 = pstPending->u8Cid2;
    // The copy is cut to four bytes, enough here since only the first, the order number, is used.
    stLocal.u16InfoLen = (pstPending->u16InfoLen < sizeof(au8Info)) ? pstPending->u16InfoLen : sizeof(au8Info);
    if (pstPending->pu8Info != nullptr) {
        memcpy(au8Info, pstPending->pu8Info, stLocal.u16InfoLen);
    }
    stLocal.pu8Info = au8Info;

    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    bool bError = true;
    u16 u16Result = 1;
    u8 u8PathLen = 0;
    u16 u16DataLen = 0;
    const u8 *pu8Data = nullptr;
    if (u16Len >= 3) {
        u16Result = Le16(pu8);
        u8PathLen = pu8[2];
        // The data follows a result word, the path length, the path, the offset and the data
        // length. With a path of 39 bytes the head is 3 + 39 + 4 + 2 = 48 and the data length
        // stands at offset 46.
        const u32 u32Head = 3u + u8PathLen + 4u + 2u;
        if (u32Head <= u16Len) {
            u16DataLen = Le16(pu8 + 3 + u8PathLen + 4);
            pu8Data = pu8 + u32Head;
            if (u32Head + u16DataLen > u16Len) {
                u16DataLen = 0;   /* claims more than it carries */
                pu8Data = nullptr;
            }
        }
    }
    if (u8PathLen == kBattLogPathLen && u16Result == 0 && pu8Data != nullptr) {
        if (m_u32BattLogState == 1 && u16DataLen == YDN_BATT_LOG_HEAD) {
            for (u32 i = 0; i < YDN_BATT_LOG_SLOTS; i++) {
                // The head holds one order number per slot from offset 8. The slot's place gives
                // the place of its record: slot 2 starts two record lengths after the head.
                if (pu8Data[8 + i] == au8Info[0] && stLocal.u16InfoLen >= 1) {
                    // The old entry is removed only after the second read is posted and filed, so
                    // the command keeps an entry throughout the change to state 2. If either step
                    // fails, the error reply below ends it.
                    if (ReadBattLog(YDN_BATT_LOG_HEAD + YDN_BATT_LOG_RECORD * i, YDN_BATT_LOG_RECORD) == 0 &&
                        Server()->AddPending(Server()->GetSequence(), &stLocal, nullptr) == 0) {
                        m_u32BattLogState = 2;
                        Server()->RemovePending(pstPending);
                        bError = false;
                    }
                    break;
                }
            }
        } else if (m_u32BattLogState == 2 && u16DataLen == YDN_BATT_LOG_RECORD) {
            // 29 INFO bytes as pairs: one byte, two times of 5 bytes, two single bytes and four
            // floats give 1 + 10 + 2 + 16 = 29. A change to the fields below must change this
            // number too.
            stLocal.u16AnswerLen = 58;
            pstPending->u8Rtn = YDN_RTN_OK;
            if (Server()->MakeAnswer(pstPending, &stLocal) != nullptr) {
                YdnPutByte(&stLocal, pu8Data[0], 0);
                for (u32 u32At : {8u, 12u}) {
                    SysTime stTime;
                    memset(&stTime, 0, sizeof(stTime));
                    QTA_SystimeSec2Time(Le32(pu8Data + u32At), &stTime);
                    // Gives the year within its century as one byte for 2000 and later: 2024 + 48
                    // = 2072, and 2072 % 256 = 24. It works because 2048 is a multiple of 256.
                    YdnPutByte(&stLocal, static_cast<u8>((stTime.u16Year + 48) % 256), 0);
                    YdnPutByte(&stLocal, stTime.u8Month, 0);
                    YdnPutByte(&stLocal, stTime.u8Day, 0);
                    YdnPutByte(&stLocal, stTime.u8Hour, 0);
                    YdnPutByte(&stLocal, stTime.u8Minute, 0);
                }
                YdnPutByte(&stLocal, pu8Data[1], 0);
                YdnPutByte(&stLocal, pu8Data[4], 0);
                for (u32 u32At : {24u, 28u, 32u, 36u}) {
                    YdnPutFloat(&stLocal, pu8Data + u32At, 0);
                }
                (void)Server()->SendAnswer(&stLocal);
                Server()->RemovePending(pstPending);
                m_u32BattLogState = 0;
                return 0;
            }
        } else if (m_u32BattLogState == 0) {
            return 0;   /* no battery-test command in progress */
        }
    }
    // Reached when no slot has the order number, when a read or an allocation failed, or when the
    // answer was bad. The record is filled in by hand as an empty reply, and the state goes back
    // to 0 so that a new command starts afresh.
    if (bError) {
        stLocal.u8Address = 1;
        stLocal.u8Rtn = YDN_RTN_INVALID;
        stLocal.u16AnswerLen = 0;
        stLocal.pu8Answer = nullptr;
        (void)Server()->SendAnswer(&stLocal);
        m_u32BattLogState = 0;
    }
    return 0;
}
