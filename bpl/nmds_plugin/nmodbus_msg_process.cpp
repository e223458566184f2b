/* The north Modbus slave's engine: requests, register mapping and answers. */
#include "nmodbus_msg_process.h"

#include <cmath>
#include <new>
#include <string.h>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"
#include "system_equip.h"

#define NMB_LOG(level, ...) IVRA_LOG(IVRA_MODULE_NMODBUS, (level), __VA_ARGS__)

namespace {

constexpr u32 kEventMsg = 0x1;
constexpr u32 kQueueDepth = 80;
// Registered with the port module as a first and last code, so codes between them that are not
// served, such as 5, still reach OnRequest and get an exception there.
constexpr u8 kFirstFunction = 3;
constexpr u8 kLastFunction = 16;
constexpr u8 kFnRead = 3;
constexpr u8 kFnWriteOne = 6;
constexpr u8 kFnWriteMany = 16;
constexpr u16 kSystemEquip = 1;
constexpr u16 kTypeSystem = 0x8001;
constexpr u16 kTypeTcSummary = 0x800B;
constexpr u16 kTypeTcux = 0x8022;
constexpr u16 kSigTcMode = 8211;
constexpr u16 kSigCabinetMode = 8208;
constexpr u16 kSigAcType = 8225;
// Statistic kinds as they stand in the u8Cond field of a statistics item. The current kind is
// asked with a short request, the others with a record request that carries a time window.
constexpr u8 kStatCurrent = 31;
constexpr u8 kStatLastHour = 6;
constexpr u32 kHourSeconds = 3600;
constexpr u16 kMaxFrame = 256;
// Statistics are fetched with two message types, but a single awaited value covers both.
// OnStatistic therefore checks against this constant and not against the type of the message it
// got.
constexpr u16 kAwaitStats = IVRA_MSG_PERF_GET;

struct HandlerRow {
    u16 u16Type;
    u16 (CNModbusMsgProcess::*pfnHandle)(const MsgHead *);
};

// Modbus registers travel high byte first, while the messages between modules use the little
// endian IVRA_Put helpers. 0x12 followed by 0x34 gives 0x1234.
u16 Word(const u8 *pu8) { return static_cast<u16>((pu8[0] << 8) | pu8[1]); }

// Gives 0 when the clock cannot be read or converted. The high word of the seconds is dropped.
u32 LocalSeconds()
{
    SysTime stNow{};
    u32 u32High = 0;
    u32 u32Seconds = 0;
    if (IVRA_GetLocalTime(&stNow) != 0 || QTA_SystimeSecSince1970(&stNow, &u32High, &u32Seconds) != 0) {
        return 0;
    }
    return u32Seconds;
}

/* The unsigned number right after the tag, false when there is none. */
bool NumberAfter(const char *pszText, const char *pszTag, u32 *pu32Out)
{
    const char *psz = strstr(pszText, pszTag);
    if (psz == nullptr) {
        return false;
    }
    psz += strlen(pszTag);
    if (*psz < '0' || *psz > '9') {
        return false;
    }
    u32 u32Value = 0;
    // The bound ends the loop once six digits without leading zeros are taken, so the value stays
    // at or below 999999 and the multiplication cannot overflow.
    for (; *psz >= '0' && *psz <= '9' && u32Value < 100000u; psz++) {
        u32Value = u32Value * 10u + static_cast<u32>(*psz - '0');
    }
    *pu32Out = u32Value;
    return true;
}

}  // namespace

// Folds the release text into one register as C times 100 plus SPC: a text "NAME V1R2C10SPC300"
// gives 10 * 100 + 300 = 1300. A null text, or one lacking either number, gives 0xFFFF, the same
// value the read paths use for a register without a value.
u16 NModbusVersionNumber(const char *pszVersion)
{
    if (pszVersion == nullptr) {
        return 0xFFFF;
    }
    /* The product word comes first: the release fields start after the blank. */
    const char *pszFields = strchr(pszVersion, ' ');
    // Skipping the first word keeps a letter C in it from being taken for the release tag. A text
    // without a blank is searched from its start.
    pszFields = (pszFields != nullptr) ? pszFields + 1 : pszVersion;
    u32 u32C = 0;
    u32 u32Spc = 0;
    if (!NumberAfter(pszFields, "C", &u32C) || !NumberAfter(pszFields, "SPC", &u32Spc)) {
        return 0xFFFF;
    }
    return static_cast<u16>(u32C * 100u + u32Spc);
}

// Turns a four byte little endian value into one, two or four registers, most significant word
// first. u16Room is the number of registers left in the answer from pu16Regs on; a value that
// needs more is not written at all. Registers left untouched keep what the caller put there, which
// is 0xFFFF in the callers here.
void NModbusEncodeValue(u8 u8DataType, u8 u8Format, u8 u8Decimals, const u8 au8Value[4], u16 *pu16Regs, u16 u16Room)
{
    const u32 u32Raw = static_cast<u32>(au8Value[0]) | (static_cast<u32>(au8Value[1]) << 8) |
                       (static_cast<u32>(au8Value[2]) << 16) | (static_cast<u32>(au8Value[3]) << 24);
    if (u8DataType == NMB_TYPE_U32 || u8DataType == NMB_TYPE_ENUM) {
        // Integers are not scaled, so u8Decimals has no effect on them. In a format other than U32
        // just the low 16 bits are sent.
        if (u8Format == NMB_FMT_U32) {
            if (u16Room >= 2) {
                pu16Regs[0] = static_cast<u16>(u32Raw >> 16);
                pu16Regs[1] = static_cast<u16>(u32Raw);
            }
        } else if (u16Room >= 1) {
            pu16Regs[0] = static_cast<u16>(u32Raw);
        }
        return;
    }
    if (u8DataType != NMB_TYPE_FLOAT) {
        return;
    }
    // All ones marks a value that is not there. It has to be tested before the NaN check, because
    // the same bits are also a NaN and would return without setting the signed marker 0x7FFF. The
    // other formats keep the caller's 0xFFFF.
    if (u32Raw == 0xFFFFFFFFu) {
        if (u8Format == NMB_FMT_S16 && u16Room >= 1) {
            pu16Regs[0] = 0x7FFF;
        }
        return;
    }
    float fValue = 0;
    memcpy(&fValue, &u32Raw, sizeof(fValue));
    if (std::isnan(fValue)) {
        return;
    }
    // Scaling is done in double so that the multiplications add no visible error of their own to
    // the float.
    double dValue = fValue;
    for (u8 i = 0; i < u8Decimals; i++) {
        dValue *= 10.0;
    }
    // Rounds half away from zero. 25.3 with one decimal is held as a float slightly below 25.3 and
    // scales to 252.99999; adding 0.5 and truncating gives 253, where a plain cast would give 252.
    dValue = std::trunc(dValue + ((dValue < 0) ? -0.5 : 0.5));
    /* Values beyond a format's range are held at its limit. */
    if (u8Format == NMB_FMT_U64) {
        if (u16Room < 4) {
            return;
        }
        u64 u64Value = 0;
        // The limits are tested before the cast because converting a double outside the integer's
        // range is undefined in C++. Negative values become 0 in the unsigned formats.
        if (dValue >= 18446744073709551615.0) {
            u64Value = ~0ull;
        } else if (dValue > 0) {
            u64Value = static_cast<u64>(dValue);
        }
        for (u16 k = 0; k < 4; k++) {
            pu16Regs[k] = static_cast<u16>(u64Value >> (48 - 16 * k));
        }
    } else if (u8Format == NMB_FMT_U32) {
        if (u16Room < 2) {
            return;
        }
        u32 u32Value = (dValue >= 4294967295.0) ? 0xFFFFFFFFu : (dValue > 0 ? static_cast<u32>(dValue) : 0u);
        pu16Regs[0] = static_cast<u16>(u32Value >> 16);
        pu16Regs[1] = static_cast<u16>(u32Value);
    } else if (u8Format == NMB_FMT_S16) {
        if (u16Room >= 1) {
            double dHeld = (dValue > 32767.0) ? 32767.0 : ((dValue < -32768.0) ? -32768.0 : dValue);
            // The cast through s16 keeps the two's complement pattern: -253 goes out as 0xFF03.
            pu16Regs[0] = static_cast<u16>(static_cast<s16>(dHeld));
        }
    } else if (u16Room >= 1) {
        pu16Regs[0] = (dValue >= 65535.0) ? 0xFFFFu : (dValue > 0 ? static_cast<u16>(dValue) : 0u);
    }
}

// The instance is made on the first call and kept. When that allocation fails the pointer stays
// null for later calls too, so callers have to check it.
CNModbusMsgProcess *CNModbusMsgProcess::GetInstance()
{
    static CNModbusMsgProcess *s_pInstance = new (std::nothrow) CNModbusMsgProcess;
    return s_pInstance;
}

// Puts the engine in a known state without registering a queue or sending the startup messages.
// Mode 2 makes CheckCondition take the "not 1" branch for both modes, and AC type 0 makes
// condition 4 hold.
void CNModbusMsgProcess::BindForTest(const NModbusStartCfg &stCfg)
{
    m_u16PortModule = stCfg.u16PortModule;
    m_u16PortDevice = stCfg.u16PortDevice;
    m_pEquip = CNModbusEquipManage::GetInstance();
    m_pAlarm = CNModbusAlarmManage::GetInstance();
    m_u8TcMode = 2;
    m_u8CabinetMode = 2;
    m_u8AcType = 0;
    m_u16Version = NModbusVersionNumber(SYS_SOFTWARE_VERSION);
    m_u16Hardware = 0xFFFF;
    memset(m_au8TypeName, 0, sizeof(m_au8TypeName));
    m_eSystemInfo = kInfoAsked;
    ClearRequest();
}

// Sends the registrations and first queries in a fixed order and stops at the first failure,
// leaving the earlier ones in place. Answers are not awaited here; they come back through
// DispatchMsgs.
u16 CNModbusMsgProcess::SendStartup()
{
    const u8 au8Functions[2] = {kFirstFunction, kLastFunction};
    u16 u16Ret = NModbusSend(m_u16PortModule, IVRA_MSG_PORT_REG, 0, au8Functions, sizeof(au8Functions));
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Both list pointers are set here, and DispatchList refuses messages while either is null.
    m_pEquip = CNModbusEquipManage::GetInstance();
    if (m_pEquip == nullptr) {
        return NMB_ERR_NO_MEMORY;
    }
    u16Ret = m_pEquip->Start();
    if (u16Ret != 0) {
        return u16Ret;
    }
    m_pAlarm = CNModbusAlarmManage::GetInstance();
    if (m_pAlarm == nullptr) {
        return NMB_ERR_NO_MEMORY;
    }
    u16Ret = m_pAlarm->Start();
    if (u16Ret != 0) {
        return u16Ret;
    }
    m_u16Version = NModbusVersionNumber(SYS_SOFTWARE_VERSION);
    u16Ret = AskSystemInfo();
    if (u16Ret != 0) {
        return u16Ret;
    }
    // These three signals are the ones OnSigReport stores and CheckCondition later uses to choose
    // between items. An addition here needs a branch in OnSigReport as well.
    const u16 au16Subs[3][2] = {{kTypeTcSummary, kSigTcMode}, {kTypeTcux, kSigCabinetMode}, {kTypeSystem, kSigAcType}};
    for (const auto &au16Sub : au16Subs) {
        u8 au8Sub[6];
        u8 *pu8 = au8Sub;
        IVRA_PutU16LE(au16Sub[0], &pu8);
        IVRA_PutU16LE(1, &pu8);
        IVRA_PutU16LE(au16Sub[1], &pu8);
        u16Ret = NModbusSend(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_TYPE_SIG, 0, au8Sub, sizeof(au8Sub));
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

/* The system equipment's hardware version and type name, which the identity block shows. */
u16 CNModbusMsgProcess::AskSystemInfo()
{
    u8 au8Info[8];
    u8 *pu8 = au8Info;
    IVRA_PutU16LE(kSystemEquip, &pu8);
    IVRA_PutU16LE(2, &pu8);
    IVRA_PutU16LE(NMB_DYN_HARDWARE, &pu8);
    IVRA_PutU16LE(NMB_DYN_TYPE_NAME, &pu8);
    m_eSystemInfo = kInfoAsked;
    return NModbusSend(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, 0, au8Info, sizeof(au8Info));
}

// The configured port module has to be stored before SendStartup, which addresses its first
// message to it. The optional wait comes before the registration, so this module asks nothing of
// the others until it is over.
u16 CNModbusMsgProcess::Init(u32 u32TaskId, const NModbusStartCfg &stCfg, u32 u32WaitMs)
{
    m_u16PortModule = stCfg.u16PortModule;
    m_u16PortDevice = stCfg.u16PortDevice;
    if (u32WaitMs != 0) {
        (void)QTA_TaskDelay(u32WaitMs);
    }
    // The queue has to exist before SendStartup runs, since the answers to its messages are
    // received under this module's id.
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_NMODBUS, u32TaskId, kEventMsg, kQueueDepth);
    if (u16Ret != 0) {
        NMB_LOG(IVRA_LOG_ERR, "MsgModuleReg Err(%d)", u16Ret);
    } else {
        u16Ret = SendStartup();
    }
    if (u16Ret != 0) {
        NMB_LOG(IVRA_LOG_INF, "Ret Err(%d)!", u16Ret);
    }
    return u16Ret;
}

// Empties the queue in one call, so a single event is enough for several waiting messages. The
// loop ends when the receive reports an error or hands out no message.
void CNModbusMsgProcess::DispatchMsgs()
{
    for (;;) {
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(IVRA_MODULE_NMODBUS, &pstMsg, 1) != 0) {
            return;
        }
        if (pstMsg == nullptr) {
            NMB_LOG(IVRA_LOG_ERR, "!");
            return;
        }
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        u16 u16Ret = HandleMsg(pstMsg);
        if (u16Ret != 0) {
            NMB_LOG(IVRA_LOG_INF, "Proc Msg %#x %#x %d", pstMsg->u16SrcModule, pstMsg->u16MsgType, u16Ret);
        }
        // The message is released here whatever the handler returned, so a handler must copy what
        // it wants to keep and must not hold on to payload pointers. The log above reads the
        // header and so has to come first.
        IVRA_MsgFree(pstMsg);
    }
}

// Finds the handler by message type in the table. A type without a row is ignored and counts as
// success, so a new message needs a row here before it has any effect.
u16 CNModbusMsgProcess::HandleMsg(const MsgHead *pstMsg)
{
    static const HandlerRow kHandlers[] = {
        {IVRA_MSG_EQ_REG_EQUIP_CHANGE, &CNModbusMsgProcess::DispatchList},
        {IVRA_MSG_EQ_EQUIP_CHANGE,     &CNModbusMsgProcess::DispatchList},
        {IVRA_MSG_EQ_GET_EQUIP_INFO,   &CNModbusMsgProcess::DispatchList},
        {IVRA_MSG_EQ_REG_TYPE_SIG,     &CNModbusMsgProcess::OnResult16},
        {IVRA_MSG_EQ_SIG_REPORT,       &CNModbusMsgProcess::OnSigReport},
        {IVRA_MSG_PORT_REG,            &CNModbusMsgProcess::OnPortReg},
        {IVRA_MSG_PORT_RECV,           &CNModbusMsgProcess::OnRequest},
        {IVRA_MSG_PORT_SET_LINK,       &CNModbusMsgProcess::OnAddressResult},
        {IVRA_MSG_ALM_REG_REPORT,      &CNModbusMsgProcess::OnResult16},
        {IVRA_MSG_ALM_REPORT,          &CNModbusMsgProcess::DispatchList},
        {IVRA_MSG_EQ_QUERY_SIG,        &CNModbusMsgProcess::OnSystemInfo},
        {IVRA_MSG_EQ_GET_SIG_VALUES,   &CNModbusMsgProcess::OnSigValues},
        {IVRA_MSG_EQ_SET_SIG,          &CNModbusMsgProcess::OnSetResult},
        {IVRA_MSG_PERF_GET,            &CNModbusMsgProcess::OnStatistic},
        {IVRA_MSG_PERF_GET_RECORDS,    &CNModbusMsgProcess::OnStatistic},
        {IVRA_MSG_TIME_SET,            &CNModbusMsgProcess::OnClockResult},
        {IVRA_MSG_ALM_GET_ACTIVE,      &CNModbusMsgProcess::OnActiveAlarms},
    };
    if (pstMsg == nullptr) {
        return NMB_ERR_MSG_NULL;
    }
    for (const HandlerRow &stRow : kHandlers) {
        if (stRow.u16Type == pstMsg->u16MsgType) {
            return (this->*stRow.pfnHandle)(pstMsg);
        }
    }
    return 0;
}

// Passes list messages on to the equipment and alarm lists. The default branch takes alarm
// reports, the one remaining type the handler table sends here.
u16 CNModbusMsgProcess::DispatchList(const MsgHead *pstMsg)
{
    if (m_pEquip == nullptr || m_pAlarm == nullptr) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_REG_EQUIP_CHANGE:
        return m_pEquip->InitEquipList(pu8, u16Len);
    case IVRA_MSG_EQ_EQUIP_CHANGE: {
        // The list is brought up to date first and its result is what gets returned; the possible
        // new query for the system information does not alter it.
        const u16 u16Ret = m_pEquip->OnEquipChange(pu8, u16Len);
        /* a start that came before the system equipment was made asks again once it is there */
        CPayloadReader rd(pu8, u16Len);
        u16 u16Added = 0;
        u16 u16Type = 0;
        if (m_eSystemInfo == kInfoRefused && rd.GetU16(&u16Added) && rd.GetU16(&u16Type) && u16Added == 1 &&
            u16Type == kTypeSystem) {
            (void)AskSystemInfo();
        }
        return u16Ret;
    }
    case IVRA_MSG_EQ_GET_EQUIP_INFO:
        return m_pEquip->OnEquipInfo(pu8, u16Len);
    default:
        return m_pAlarm->OnAlarmReport(pu8, u16Len);
    }
}

u16 CNModbusMsgProcess::OnActiveAlarms(const MsgHead *pstMsg)
{
    if (m_pAlarm == nullptr) {
        return 1;
    }
    return m_pAlarm->OnActiveAlarms(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
}

// Makes the 16 bit result of a registration the handler's own result, so a refusal shows up in the
// DispatchMsgs log and has no further effect.
u16 CNModbusMsgProcess::OnResult16(const MsgHead *pstMsg)
{
    CPayloadReader rd(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Result = 0;
    return rd.GetU16(&u16Result) ? u16Result : NMB_ERR_SHORT;
}

// This answer carries its result in one byte, unlike the 16 bit results handled by OnResult16.
u16 CNModbusMsgProcess::OnPortReg(const MsgHead *pstMsg)
{
    return (pstMsg->u16PayloadLen >= 1) ? IVRA_MsgPayload(pstMsg)[0] : NMB_ERR_SHORT;
}

// Keeps the three modes that CheckCondition reads. The payload names an equipment id, not a type,
// so the equipment list has to know the equipment already; otherwise the report is refused and the
// modes stay as they were.
u16 CNModbusMsgProcess::OnSigReport(const MsgHead *pstMsg)
{
    CPayloadReader rd(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Equip = 0;
    u16 u16Count = 0;
    if (!rd.GetU16(&u16Equip) || !rd.GetU16(&u16Count)) {
        return NMB_ERR_SHORT;
    }
    if (m_pEquip == nullptr) {
        return NMB_ERR_NO_LIST;
    }
    u16 u16Type = 0;
    u16 u16Index = 0;
    u16 u16Ret = m_pEquip->GetTypeAndIndex(&u16Type, &u16Index, u16Equip);
    if (u16Ret != 0) {
        return u16Ret;
    }
    for (u16 i = 0; i < u16Count; i++) {
        u16 u16Sig = 0;
        u16 u16Len = 0;
        // The length is checked against the bytes left before the copy below. A truncated entry
        // ends the report with an error, but modes taken from earlier entries stay in force.
        if (!rd.GetU16(&u16Sig) || !rd.GetU16(&u16Len) || rd.Left() < u16Len) {
            return NMB_ERR_SHORT;
        }
        u8 au8Value[4] = {0, 0, 0, 0};
        // Values shorter than four bytes are padded with zeros, longer ones are cut; the skip
        // after it still moves by the full length so that the next entry is read from its start.
        memcpy(au8Value, rd.Cursor(), (u16Len < 4) ? u16Len : 4u);
        const u8 u8Value = au8Value[0];   /* the u32 value stored as a byte */
        (void)rd.Skip(u16Len);
        if (u16Type == kTypeTcSummary && u16Sig == kSigTcMode) {
            m_u8TcMode = u8Value;
        } else if (u16Type == kTypeTcux && u16Sig == kSigCabinetMode) {
            m_u8CabinetMode = u8Value;
        } else if (u16Type == kTypeSystem && u16Sig == kSigAcType) {
            m_u8AcType = u8Value;
        }
    }
    return 0;
}

// Takes the answer to AskSystemInfo and keeps the type name and hardware version for
// ReadConstants. It checks no sequence number, as the query belongs to no Modbus request.
u16 CNModbusMsgProcess::OnSystemInfo(const MsgHead *pstMsg)
{
    CPayloadReader rd(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Result = 0;
    u16 u16Equip = 0;
    u16 u16Count = 0;
    if (!rd.GetU16(&u16Result)) {
        return NMB_ERR_SHORT;
    }
    if (u16Result != 0) {
        NMB_LOG(IVRA_LOG_INF, "Ret Err(%d)!", u16Result);
        // A refusal counts as handled and returns 0. The refused state is what lets DispatchList
        // ask once more when the system equipment is added.
        m_eSystemInfo = kInfoRefused;
        return 0;
    }
    if (!rd.GetU16(&u16Equip) || !rd.GetU16(&u16Count)) {
        return NMB_ERR_SHORT;
    }
    m_eSystemInfo = kInfoKnown;
    for (u16 i = 0; i < u16Count; i++) {
        u16 u16Sig = 0;
        u16 u16Len = 0;
        if (!rd.GetU16(&u16Sig) || !rd.GetU16(&u16Len) || rd.Left() < u16Len) {
            return NMB_ERR_SHORT;
        }
        if (u16Sig == NMB_DYN_TYPE_NAME) {
            // Clearing first keeps the tail of a longer earlier name from showing behind a shorter
            // new one. A name that fills the array has no terminating zero, so it must not be used
            // as a C string.
            memset(m_au8TypeName, 0, sizeof(m_au8TypeName));
            memcpy(m_au8TypeName, rd.Cursor(), (u16Len < NMB_TYPE_NAME_LEN) ? u16Len : NMB_TYPE_NAME_LEN);
        } else if (u16Sig == NMB_DYN_HARDWARE && u16Len >= 1 && rd.Cursor()[0] >= 64) {
            m_u16Hardware = static_cast<u16>(rd.Cursor()[0] - 64);   /* 'A' is 1 */
        }
        (void)rd.Skip(u16Len);
    }
    return 0;
}

/* ---- requests ---- */

void CNModbusMsgProcess::ClearRequest()
{
    m_u16Start = 0;
    m_u16Count = 0;
    m_u16Value = 0;
    m_u8Function = 0;
    m_u16Awaited = 0;
    m_stHit = NModbusBlockHit{};
    m_u8StatQueries = 0;
    m_u8StatAnswers = 0;
    NModbusFree(m_pu16StatBuf);
    m_pu16StatBuf = nullptr;
}

// An answer belongs to the pending request when both the awaited type and the sequence number
// match. If request 7 is still open when a new one arrives, the number becomes 8 and a late answer
// marked 7 is dropped as stale.
bool CNModbusMsgProcess::Current(const MsgHead *pstMsg, u16 u16Type)
{
    return m_u16Awaited != 0 && m_u16Awaited == u16Type && pstMsg->u16Sequence == m_u16Sequence;
}

// Checks a frame from the port and starts the read or write. One request is held at a time, and a
// new one replaces the one pending. The payload is a big endian 16 bit length followed by the
// frame. Until address and function are read, errors end without an answer; after that the master
// gets an exception.
u16 CNModbusMsgProcess::OnRequest(const MsgHead *pstMsg)
{
    ClearRequest();
    m_u16Sequence++;
    CPayloadReader rd(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16FrameLen = 0;
    if (!rd.GetU16BE(&u16FrameLen) || u16FrameLen >= kMaxFrame) {
        return NMB_ERR_NOT_SERVED;
    }
    /* Only the bytes the message really holds are the frame. */
    CPayloadReader fr(rd.Cursor(), (u16FrameLen < rd.Left()) ? u16FrameLen : rd.Left());
    u8 u8Address = 0;
    u8 u8Function = 0;
    /* Address 0 is a broadcast, which a slave never answers; 248 and above are reserved. */
    if (!fr.GetU8(&u8Address) || u8Address == 0 || u8Address > NMB_MAX_ADDRESS || !fr.GetU8(&u8Function)) {
        return NMB_ERR_NOT_SERVED;
    }
    // SendException builds its frame from these two fields, so they must be set before the first
    // check that can answer with an exception.
    m_u8Address = u8Address;
    m_u8Function = u8Function;
    if (u8Function != kFnRead && u8Function != kFnWriteOne && u8Function != kFnWriteMany) {
        return SendException(NMB_EXC_FUNCTION);
    }
    if (!fr.GetU16BE(&m_u16Start)) {
        return SendException(NMB_EXC_VALUE);
    }
    if (u8Function == kFnWriteOne) {
        // The cursor is kept before the read moves past the value, so that function 6 hands
        // WriteRequest raw register bytes in the same form as function 16.
        const u8 *pu8Value = fr.Cursor();
        if (!fr.GetU16BE(&m_u16Value)) {
            return SendException(NMB_EXC_VALUE);
        }
        m_u16Count = 1;
        return WriteRequest(pu8Value);
    }
    if (!fr.GetU16BE(&m_u16Count)) {
        return SendException(NMB_EXC_VALUE);
    }
    // Later code relies on this range: the register arrays hold NMB_MAX_REGISTERS entries, and the
    // end is computed as start + count - 1, which needs a count of at least 1.
    if (m_u16Count == 0 || m_u16Count > NMB_MAX_REGISTERS) {
        return SendException(NMB_EXC_ADDRESS);
    }
    if (u8Function == kFnRead) {
        return ReadRequest();
    }
    u8 u8Bytes = 0;
    // The byte count has to be twice the register count, so 2 registers need exactly 4, and those
    // bytes have to be in the frame. The write methods index into the values without checking
    // again.
    if (!fr.GetU8(&u8Bytes) || u8Bytes != 2u * m_u16Count || fr.Left() < u8Bytes) {
        return SendException(NMB_EXC_VALUE);
    }
    return WriteRequest(fr.Cursor());
}

// Finds the first block from u8From on that overlaps the requested registers and fits the access
// bits; kind 0 accepts any kind. Callers continue a walk by passing the found index plus one. The
// hit is written only on success, and it gives the block, its index and the first overlapping
// instance.
u16 CNModbusMsgProcess::FindBlock(u8 u8From, u8 u8Access, u8 u8Kind, NModbusBlockHit *pstHit) const
{
    const u32 u32Start = m_u16Start;
    // 32 bit arithmetic keeps a range near register 65535 from wrapping to a small end.
    const u32 u32End = u32Start + m_u16Count - 1u;
    for (u32 i = u8From; i < NMB_BLOCK_COUNT; i++) {
        const NModbusRegBlock &stBlock = g_astNModbusRegMap[i];
        // Ending the search here relies on the map being sorted by first register: once a block
        // begins behind the request, the later ones do too.
        if (u32End < stBlock.u16First) {
            return NMB_ERR_NO_BLOCK;
        }
        if ((stBlock.u8Access & u8Access) == 0 || (u8Kind != 0 && stBlock.u8Kind != u8Kind)) {
            continue;
        }
        // The clock counts as hit only when the request covers the whole block. ReadClock and
        // WriteClock depend on this when they use its fields without range checks.
        if (stBlock.u8Kind == NMB_KIND_CLOCK && (u32Start > stBlock.u16First || u32End < stBlock.u16Last)) {
            continue;
        }
        u8 u8Instances = 1;
        const u16 u16Type = NModbusBlockType(stBlock);
        if (u16Type != 0) {
            if (m_pEquip == nullptr) {
                return 1;
            }
            // Blocks of a type with no equipment are passed over, so a request that touches
            // nothing else ends with the address exception.
            if (m_pEquip->GetInstanceCount(u16Type) == 0) {
                continue;
            }
            u8Instances = stBlock.u8MaxInstances;
        }
        for (u8 j = 0; j < u8Instances; j++) {
            const u32 u32Offset = static_cast<u32>(stBlock.u16Stride) * j;
            // Instances repeat the block at a fixed stride. With registers 100 to 109, stride 20
            // and a request for 125 to 126, instance 0 ends too early and instance 1 covers 120 to
            // 129, so j = 1 is the hit. A request for 112 to 115 lies in the gap and stops at this
            // check for j = 1.
            if (u32End < stBlock.u16First + u32Offset) {
                break;
            }
            if (u32Start <= stBlock.u16Last + u32Offset) {
                *pstHit = {&stBlock, static_cast<u8>(i), j, u8Instances};
                return 0;
            }
        }
    }
    return NMB_ERR_NO_BLOCK;
}

// The conditions form pairs of which exactly one holds, so two items can share a register and the
// mode decides which applies. Other numbers mean no condition. Statistics and constant items use
// the same field for something else and must not be passed here.
bool CNModbusMsgProcess::CheckCondition(u8 u8Cond) const
{
    switch (u8Cond) {
    case 0: return m_u8TcMode == 1;
    case 1: return m_u8TcMode != 1;
    case 2: return m_u8CabinetMode == 1;
    case 3: return m_u8CabinetMode != 1;
    case 4: return m_u8AcType == 0;
    case 5: return m_u8AcType != 0;
    default: return true;
    }
}

// The reverse of the block walk: finds where an equipment's signal or alarm stands in the register
// map, so that answers can be placed without remembering what was asked. The first match wins.
u16 CNModbusMsgProcess::FindRegister(u16 u16EquipId, u16 u16Id, u8 u8Kind, u8 u8StatKind, NModbusRegPlace *pstPlace) const
{
    if (m_pEquip == nullptr) {
        return NMB_ERR_NO_LIST;
    }
    u16 u16Type = 0;
    u16 u16Index = 0;
    if (m_pEquip->GetTypeAndIndex(&u16Type, &u16Index, u16EquipId) != 0) {
        return NMB_ERR_NO_REGISTER;
    }
    for (const NModbusRegBlock &stBlock : g_astNModbusRegMap) {
        if (NModbusBlockType(stBlock) != u16Type || u16Type == 0 || (u8Kind != 0 && stBlock.u8Kind != u8Kind)) {
            continue;
        }
        const u32 u32Offset = static_cast<u32>(stBlock.u16Stride & 0xFFu) * u16Index;
        for (u8 k = 0; k < stBlock.u8ItemCount; k++) {
            // Alarm blocks keep their items in a separate array, so pstItems must not be used for
            // them. Their place has no data type, and NModbusEncodeValue writes nothing for it.
            if (stBlock.u8Kind == NMB_KIND_ALARM) {
                if (stBlock.pstAlarms[k].u16AlarmId == u16Id) {
                    *pstPlace = {static_cast<u16>(stBlock.pstAlarms[k].u16Register + u32Offset), NMB_TYPE_NONE, 0, 0};
                    return 0;
                }
                continue;
            }
            const NModbusRegItem &stItem = stBlock.pstItems[k];
            // One statistic signal can appear several times with different kinds, so for
            // statistics blocks the kind has to match as well as the id.
            if (stItem.u16SigId != u16Id || (stBlock.u8Kind == NMB_KIND_STAT && stItem.u8Cond != u8StatKind)) {
                continue;
            }
            *pstPlace = {static_cast<u16>(stItem.u16Register + u32Offset), stItem.u8DataType, stItem.u8Format,
                         stItem.u8Decimals};
            return 0;
        }
    }
    return NMB_ERR_NO_REGISTER;
}

// The first block hit decides how the whole request is served. Statistics and signals are answered
// later, when other modules reply; the remaining kinds are answered at once.
u16 CNModbusMsgProcess::ReadRequest()
{
    if (FindBlock(0, NMB_ACCESS_READ, 0, &m_stHit) != 0) {
        return SendException(NMB_EXC_ADDRESS);
    }
    switch (m_stHit.pstBlock->u8Kind) {
    case NMB_KIND_CONST: return ReadConstants();
    case NMB_KIND_CLOCK: return ReadClock();
    case NMB_KIND_STAT: return ReadStatistics();
    case NMB_KIND_ALARM: return ReadAlarms();
    case NMB_KIND_ADDRESS: return ReadAddress();
    default: return ReadSignals();
    }
}

// Collects the signals behind the requested registers and asks the equipment manager for them in
// one message. The walk goes on through later blocks of the same kind; OnSigValues sends the
// answer.
u16 CNModbusMsgProcess::ReadSignals()
{
    const u32 u32Start = m_u16Start;
    const u32 u32End = u32Start + m_u16Count - 1u;
    u8 au8Req[2 + 4 * NMB_MAX_REGISTERS];
    // Two bytes are left free at the front for the entry count, which is known only after the
    // walk.
    u8 *pu8 = au8Req + 2;
    u16 u16Entries = 0;
    NModbusBlockHit stHit = m_stHit;
    const u8 u8Kind = stHit.pstBlock->u8Kind;
    for (;;) {
        const NModbusRegBlock &stBlock = *stHit.pstBlock;
        for (u8 j = stHit.u8Instance; j < stHit.u8InstanceCount; j++) {
            u16 u16Equip = 0;
            // The hit's instance count is the map's maximum, not the number present. The first
            // index without an equipment ends the loop.
            if (m_pEquip->GetEquipId(NModbusBlockType(stBlock), j, &u16Equip) != 0) {
                break;
            }
            for (u8 k = 0; k < stBlock.u8ItemCount; k++) {
                const NModbusRegItem &stItem = stBlock.pstItems[k];
                if (!CheckCondition(stItem.u8Cond)) {
                    continue;
                }
                const u32 u32Reg = stItem.u16Register + static_cast<u32>(stBlock.u16Stride) * j;
                // Leaving the loop here relies on the items of a block being sorted by register.
                if (u32Reg > u32End) {
                    break;
                }
                // An item that takes several registers is asked for only when all of them lie in
                // the request. A two register item at 100 is left out of a request ending at 100,
                // and its register is answered as 0xFFFF.
                if (u32Reg >= u32Start && u32Reg + NModbusItemSpan(stBlock, stItem) - 1u <= u32End &&
                    u16Entries < NMB_MAX_REGISTERS) {
                    IVRA_PutU16LE(u16Equip, &pu8);
                    IVRA_PutU16LE(stItem.u16SigId, &pu8);
                    u16Entries++;
                }
            }
        }
        if (FindBlock(static_cast<u8>(stHit.u8BlockIndex + 1), NMB_ACCESS_READ, u8Kind, &stHit) != 0) {
            break;
        }
    }
    // Without entries there would be nothing to ask, so the master gets the exception at once.
    if (u16Entries == 0) {
        return SendException(NMB_EXC_ADDRESS);
    }
    u8 *pu8Count = au8Req;
    IVRA_PutU16LE(u16Entries, &pu8Count);
    m_u16Awaited = IVRA_MSG_EQ_GET_SIG_VALUES;
    return NModbusSend(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, m_u16Sequence, au8Req,
                       static_cast<u16>(pu8 - au8Req));
}

// Builds the read answer from the reported values. Registers with no usable value, such as gaps in
// the map, are answered as 0xFFFF.
u16 CNModbusMsgProcess::OnSigValues(const MsgHead *pstMsg)
{
    if (!Current(pstMsg, IVRA_MSG_EQ_GET_SIG_VALUES)) {
        return NMB_ERR_STALE;
    }
    m_u16Awaited = 0;
    CPayloadReader rd(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Result = 0;
    u16 u16Count = 0;
    if (!rd.GetU16(&u16Result)) {
        return NMB_ERR_SHORT;
    }
    if (u16Result != 0) {
        NMB_LOG(IVRA_LOG_INF, "Ret Err(%d)!", u16Result);
        return 0;
    }
    u16 au16Regs[NMB_MAX_REGISTERS];
    for (u16 &u16Reg : au16Regs) {
        u16Reg = 0xFFFF;
    }
    (void)rd.GetU16(&u16Count);
    for (u16 i = 0; i < u16Count; i++) {
        u16 u16Equip = 0;
        u16 u16Sig = 0;
        u16 u16Len = 0;
        // A truncated entry ends the loop but not the answer: the values decoded so far are still
        // sent.
        if (!rd.GetU16(&u16Equip) || !rd.GetU16(&u16Sig) || !rd.GetU16(&u16Len) || rd.Left() < u16Len) {
            break;
        }
        u8 au8Value[4] = {0, 0, 0, 0};
        memcpy(au8Value, rd.Cursor(), (u16Len < 4) ? u16Len : 4u);
        (void)rd.Skip(u16Len);
        NModbusRegPlace stPlace{};
        // Values outside the requested window are dropped. With start 1000 and count 10, a signal
        // at 1004 goes to position 4 with room for 6 registers.
        if (FindRegister(u16Equip, u16Sig, 0, 0, &stPlace) != 0 || stPlace.u16Register < m_u16Start ||
            stPlace.u16Register - m_u16Start >= m_u16Count) {
            continue;
        }
        const u16 u16Pos = static_cast<u16>(stPlace.u16Register - m_u16Start);
        NModbusEncodeValue(stPlace.u8DataType, stPlace.u8Format, stPlace.u8Decimals, au8Value, au16Regs + u16Pos,
                           static_cast<u16>(m_u16Count - u16Pos));
    }
    return SendRead(au16Regs);
}

// Serves a block whose values need no other module. Items with u8Cond 0 hold the value itself in
// u16SigId; the others name a value kept by this class.
u16 CNModbusMsgProcess::ReadConstants()
{
    const u32 u32Start = m_u16Start;
    const u32 u32End = u32Start + m_u16Count - 1u;
    u16 au16Regs[NMB_MAX_REGISTERS];
    for (u16 &u16Reg : au16Regs) {
        u16Reg = 0xFFFF;
    }
    const NModbusRegBlock &stBlock = *m_stHit.pstBlock;
    for (u8 k = 0; k < stBlock.u8ItemCount; k++) {
        const NModbusRegItem &stItem = stBlock.pstItems[k];
        if (stItem.u16Register < u32Start) {
            continue;
        }
        // For constant items u8Decimals holds the number of registers the item takes, not a
        // scaling. An item that would run past the end of the request is left out.
        if (stItem.u16Register + static_cast<u32>(stItem.u8Decimals) - 1u > u32End) {
            break;
        }
        u16 *pu16 = au16Regs + (stItem.u16Register - u32Start);
        if (stItem.u8Cond == 0) {
            *pu16 = stItem.u16SigId;
        } else if (stItem.u16SigId == NMB_DYN_VERSION) {
            *pu16 = m_u16Version;
        } else if (stItem.u16SigId == NMB_DYN_HARDWARE) {
            *pu16 = m_u16Hardware;
        } else if (stItem.u16SigId == NMB_DYN_TYPE_NAME) {
            for (u32 w = 0; w < NMB_TYPE_NAME_LEN / 2 && w < stItem.u8Decimals; w++) {
                // Two characters go into one register, the first in the high byte: "AB" becomes
                // 0x4142. Unused characters are zero.
                pu16[w] = static_cast<u16>((m_au8TypeName[2 * w] << 8) | m_au8TypeName[2 * w + 1]);
            }
        }
    }
    return SendRead(au16Regs);
}

u16 CNModbusMsgProcess::ReadClock()
{
    u16 au16Regs[NMB_MAX_REGISTERS];
    for (u16 &u16Reg : au16Regs) {
        u16Reg = 0xFFFF;
    }
    SysTime stNow{};
    if (IVRA_GetLocalTime(&stNow) != 0) {
        // When the clock cannot be read, the six fields are answered as zeros instead of an
        // exception.
        stNow = SysTime{};
    }
    u16 *pu16 = au16Regs + (m_stHit.pstBlock->u16First - m_u16Start);
    pu16[0] = stNow.u16Year;
    pu16[1] = stNow.u8Month;
    pu16[2] = stNow.u8Day;
    pu16[3] = stNow.u8Hour;
    pu16[4] = stNow.u8Minute;
    pu16[5] = stNow.u8Second;
    return SendRead(au16Regs);
}

// The address comes from the request being answered, so no module has to be asked for it.
u16 CNModbusMsgProcess::ReadAddress()
{
    u16 au16Regs[NMB_MAX_REGISTERS];
    for (u16 &u16Reg : au16Regs) {
        u16Reg = 0xFFFF;
    }
    au16Regs[m_stHit.pstBlock->u16First - m_u16Start] = m_u8Address;
    return SendRead(au16Regs);
}

// Answers at once from the alarm list held in memory. Registers that belong to no alarm or to no
// listed equipment stay 0xFFFF, which tells them apart from an alarm that is not active.
u16 CNModbusMsgProcess::ReadAlarms()
{
    const u32 u32Start = m_u16Start;
    const u32 u32End = u32Start + m_u16Count - 1u;
    u16 au16Regs[NMB_MAX_REGISTERS];
    for (u16 &u16Reg : au16Regs) {
        u16Reg = 0xFFFF;
    }
    NModbusBlockHit stHit = m_stHit;
    while (m_pEquip != nullptr && m_pAlarm != nullptr) {
        const NModbusRegBlock &stBlock = *stHit.pstBlock;
        for (u8 j = stHit.u8Instance; j < stHit.u8InstanceCount; j++) {
            u16 u16Equip = 0;
            if (m_pEquip->GetEquipId(NModbusBlockType(stBlock), j, &u16Equip) != 0) {
                break;
            }
            for (u8 k = 0; k < stBlock.u8ItemCount; k++) {
                const NModbusAlarmItem &stItem = stBlock.pstAlarms[k];
                const u32 u32Reg = stItem.u16Register + static_cast<u32>(stBlock.u16Stride) * j;
                if (u32Reg > u32End) {
                    break;
                }
                if (u32Reg >= u32Start) {
                    au16Regs[u32Reg - u32Start] = m_pAlarm->IsActive(u16Equip, stItem.u16AlarmId);
                }
            }
        }
        if (FindBlock(static_cast<u8>(stHit.u8BlockIndex + 1), NMB_ACCESS_READ | NMB_ACCESS_WRITE, NMB_KIND_ALARM,
                      &stHit) != 0) {
            break;
        }
    }
    return SendRead(au16Regs);
}

// Sends one query per statistic and returns without an answer. OnStatistic gathers the replies and
// answers once as many have come in as were counted here. The replies pass through DispatchMsgs,
// so the count is complete before the first is handled.
u16 CNModbusMsgProcess::ReadStatistics()
{
    const u32 u32Start = m_u16Start;
    const u32 u32End = u32Start + m_u16Count - 1u;
    // The time is taken once, so that the last hour queries of one request share the same window:
    // now 10000 gives 6400 to 10000.
    const u32 u32Now = LocalSeconds();
    m_u16Awaited = kAwaitStats;
    NModbusBlockHit stHit = m_stHit;
    for (;;) {
        const NModbusRegBlock &stBlock = *stHit.pstBlock;
        for (u8 j = stHit.u8Instance; j < stHit.u8InstanceCount; j++) {
            u16 u16Equip = 0;
            if (m_pEquip->GetEquipId(NModbusBlockType(stBlock), j, &u16Equip) != 0) {
                break;
            }
            for (u8 k = 0; k < stBlock.u8ItemCount; k++) {
                const NModbusRegItem &stItem = stBlock.pstItems[k];
                const u32 u32Reg = stItem.u16Register + static_cast<u32>(stBlock.u16Stride) * j;
                if (u32Reg > u32End) {
                    break;
                }
                if (u32Reg < u32Start || u32Reg + NModbusItemSpan(stBlock, stItem) - 1u > u32End) {
                    continue;
                }
                // Sized for the record request: 5 bytes of equipment, signal and kind, two times
                // of 4 bytes, then 4 and 2 bytes, 19 in all. The request for a current value uses
                // just the first 5.
                u8 au8Req[19];
                u8 *pu8 = au8Req;
                IVRA_PutU16LE(u16Equip, &pu8);
                IVRA_PutU16LE(stItem.u16SigId, &pu8);
                *pu8++ = stItem.u8Cond;
                u16 u16Ret = 0;
                if (stItem.u8Cond == kStatCurrent) {
                    u16Ret = NModbusSend(IVRA_MODULE_PERFORMANCE, IVRA_MSG_PERF_GET, m_u16Sequence, au8Req, 5);
                } else {
                    const bool bHour = (stItem.u8Cond == kStatLastHour);
                    IVRA_PutU32LE(bHour ? u32Now - kHourSeconds : 0u, &pu8);
                    IVRA_PutU32LE(bHour ? u32Now : 0u, &pu8);
                    IVRA_PutU32LE(1, &pu8);
                    IVRA_PutU16LE(1, &pu8);
                    u16Ret = NModbusSend(IVRA_MODULE_PERFORMANCE, IVRA_MSG_PERF_GET_RECORDS, m_u16Sequence, au8Req,
                                         sizeof(au8Req));
                }
                // Queries that could not be sent are not counted, because no reply will come for
                // them and the answer would wait for ever. Their registers stay 0xFFFF.
                if (u16Ret == 0) {
                    m_u8StatQueries++;
                }
            }
        }
        if (FindBlock(static_cast<u8>(stHit.u8BlockIndex + 1), NMB_ACCESS_READ, NMB_KIND_STAT, &stHit) != 0) {
            break;
        }
    }
    if (m_u8StatQueries == 0) {
        m_u16Awaited = 0;
        return SendException(NMB_EXC_ADDRESS);
    }
    return 0;
}

// Adds one statistic to the pending answer and sends it with the last reply. The two message types
// differ in layout but end up in the same buffer.
u16 CNModbusMsgProcess::OnStatistic(const MsgHead *pstMsg)
{
    if (!Current(pstMsg, kAwaitStats)) {
        return NMB_ERR_STALE;
    }
    // Counted before the content is looked at, so a reply that brings an error or no value still
    // moves the request towards its end.
    m_u8StatAnswers++;
    // The buffer is made with the first reply and sized to the request. Filling it with 0xFF bytes
    // presets the registers to 0xFFFF.
    if (m_pu16StatBuf == nullptr) {
        m_pu16StatBuf = static_cast<u16 *>(NModbusAlloc(sizeof(u16) * m_u16Count));
        if (m_pu16StatBuf == nullptr) {
            NMB_LOG(IVRA_LOG_ERR, "memerr");
            return NMB_ERR_NO_MEMORY;
        }
        memset(m_pu16StatBuf, 0xFF, sizeof(u16) * m_u16Count);
    }
    CPayloadReader rd(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Equip = 0;
    u16 u16Sig = 0;
    u8 u8Kind = 0;
    bool bValue = false;
    if (pstMsg->u16MsgType == IVRA_MSG_PERF_GET) {
        u16 u16Result = 0;
        if (rd.GetU16(&u16Result) && u16Result != 0) {
            NMB_LOG(IVRA_LOG_INF, "Ret Err(%d)!", u16Result);
        } else {
            // The value is read in place after the skipped bytes, so at least 4 have to be left.
            // The reader then stands on the value that the encoder takes below.
            bValue = rd.GetU16(&u16Equip) && rd.GetU16(&u16Sig) && rd.GetU8(&u8Kind) && rd.Skip(6) && rd.Left() >= 4;
        }
    } else {
        u16 u16Records = 0;
        // A reply with no records brings no value, and the register keeps its preset.
        bValue = rd.Skip(1) && rd.GetU16(&u16Equip) && rd.GetU16(&u16Sig) && rd.GetU8(&u8Kind) && rd.GetU16(&u16Records) &&
                 u16Records != 0 && rd.Skip(10) && rd.Left() >= 4;
    }
    NModbusRegPlace stPlace{};
    if (bValue && FindRegister(u16Equip, u16Sig, NMB_KIND_STAT, u8Kind, &stPlace) == 0 &&
        stPlace.u16Register >= m_u16Start && stPlace.u16Register - m_u16Start < m_u16Count) {
        const u16 u16Pos = static_cast<u16>(stPlace.u16Register - m_u16Start);
        NModbusEncodeValue(stPlace.u8DataType, stPlace.u8Format, stPlace.u8Decimals, rd.Cursor(), m_pu16StatBuf + u16Pos,
                           static_cast<u16>(m_u16Count - u16Pos));
    }
    if (m_u8StatAnswers < m_u8StatQueries) {
        return 0;
    }
    // The request is closed before the answer is sent, so a further reply with the same sequence
    // number is treated as stale.
    m_u16Awaited = 0;
    u16 u16Ret = SendRead(m_pu16StatBuf);
    NModbusFree(m_pu16StatBuf);
    m_pu16StatBuf = nullptr;
    return u16Ret;
}

/* ---- writes ---- */

u16 CNModbusMsgProcess::WriteRequest(const u8 *pu8Values)
{
    if (FindBlock(0, NMB_ACCESS_WRITE, 0, &m_stHit) != 0) {
        return SendException(NMB_EXC_ADDRESS);
    }
    switch (m_stHit.pstBlock->u8Kind) {
    case NMB_KIND_CLOCK: return WriteClock(pu8Values);
    case NMB_KIND_ADDRESS: return WriteAddress(pu8Values);
    default: return WriteSettings(pu8Values);
    }
}

u16 CNModbusMsgProcess::WriteClock(const u8 *pu8Values)
{
    // FindBlock accepts the clock only when the request spans its whole block, so this difference
    // cannot be negative.
    const u8 *pu8 = pu8Values + 2u * (m_stHit.pstBlock->u16First - m_u16Start);
    SysTime stTime{};
    stTime.u16Year = Word(pu8);
    // The year uses its whole register; the other fields take the low byte of theirs, which is why
    // the offsets are odd: the month is register 1, bytes 2 and 3.
    stTime.u8Month = pu8[3];
    stTime.u8Day = pu8[5];
    stTime.u8Hour = pu8[7];
    stTime.u8Minute = pu8[9];
    stTime.u8Second = pu8[11];
    u32 u32High = 0;
    u32 u32Seconds = 0;
    // The conversion also serves as the check of the date; what it refuses is reported to the
    // master as a bad value.
    if (QTA_SystimeSecSince1970(&stTime, &u32High, &u32Seconds) != 0) {
        return SendException(NMB_EXC_VALUE);
    }
    u8 au8Req[5];
    u8 *pu8Out = au8Req;
    *pu8Out++ = 0;   /* the seconds are local time */
    IVRA_PutU32LE(u32Seconds, &pu8Out);
    m_u16Awaited = IVRA_MSG_TIME_SET;
    return NModbusSend(IVRA_MODULE_TIME, IVRA_MSG_TIME_SET, m_u16Sequence, au8Req, sizeof(au8Req));
}

u16 CNModbusMsgProcess::OnClockResult(const MsgHead *pstMsg)
{
    if (!Current(pstMsg, IVRA_MSG_TIME_SET)) {
        return NMB_ERR_STALE;
    }
    m_u16Awaited = 0;
    CPayloadReader rd(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    // Starting from 1 makes a reply too short to hold a result count as a failure, so the master
    // gets an exception and not a false success.
    u16 u16Result = 1;
    return (rd.GetU16(&u16Result) && u16Result == 0) ? SendWriteAnswer() : SendException(NMB_EXC_VALUE);
}

// Asks the port module to take the new unit address. The master is answered only after the port
// has replied.
u16 CNModbusMsgProcess::WriteAddress(const u8 *pu8Values)
{
    const u16 u16Address = Word(pu8Values + 2u * (m_stHit.pstBlock->u16First - m_u16Start));
    // Kept because the answer to function 6 repeats the written value.
    m_u16Value = u16Address;
    /* 0 would make the port answer every address, and 248 and above are not unit addresses. */
    if (u16Address == 0 || u16Address > NMB_MAX_ADDRESS) {
        return SendException(NMB_EXC_VALUE);
    }
    u8 au8Req[6];
    u8 *pu8 = au8Req;
    IVRA_PutU16LE(m_u16PortDevice, &pu8);
    IVRA_PutU16LE(u16Address, &pu8);
    IVRA_PutU16LE(0xFFFF, &pu8);   /* baud rate kept */
    m_u16Awaited = IVRA_MSG_PORT_SET_LINK;
    return NModbusSend(m_u16PortModule, IVRA_MSG_PORT_SET_LINK, m_u16Sequence, au8Req, sizeof(au8Req));
}

// The answer still carries the address the request came with, since m_u8Address is not changed by
// the write.
u16 CNModbusMsgProcess::OnAddressResult(const MsgHead *pstMsg)
{
    if (!Current(pstMsg, IVRA_MSG_PORT_SET_LINK)) {
        return NMB_ERR_STALE;
    }
    m_u16Awaited = 0;
    CPayloadReader rd(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Device = 0;
    u16 u16Result = 1;
    return (rd.GetU16(&u16Device) && rd.GetU16(&u16Result) && u16Result == 0) ? SendWriteAnswer()
                                                                            : SendException(NMB_EXC_VALUE);
}

// Appends one 8 byte entry (signal id, length 4, value) and moves the caller's pointer on. Returns
// false with nothing written when the register holds its format's "no value" marker, so a master
// can write back a block it has read without setting the empty registers.
bool CNModbusMsgProcess::DecodeRegister(const NModbusRegItem &stItem, u16 u16Value, u8 **ppu8Entry)
{
    if ((stItem.u8Format == NMB_FMT_U16 && u16Value == 0xFFFF) || (stItem.u8Format == NMB_FMT_S16 && u16Value == 0x7FFF)) {
        return false;
    }
    m_u16Value = u16Value;
    IVRA_PutU16LE(stItem.u16SigId, ppu8Entry);
    IVRA_PutU16LE(4, ppu8Entry);
    if (stItem.u8DataType == NMB_TYPE_FLOAT) {
        // Undoes the scaling of NModbusEncodeValue. 0xFFF4 in signed format is -12 and with one
        // decimal becomes -1.2; in an unsigned format the same bits would be 65524.
        double dValue = (stItem.u8Format == NMB_FMT_S16) ? static_cast<double>(static_cast<s16>(u16Value)) : u16Value;
        for (u8 i = 0; i < stItem.u8Decimals; i++) {
            dValue /= 10.0;
        }
        const float fValue = static_cast<float>(dValue);
        IVRA_PutFloatLE(&fValue, ppu8Entry);
    } else {
        IVRA_PutU32LE(u16Value, ppu8Entry);
    }
    return true;
}

// Turns the written registers into one set message. The message head has room for a single
// equipment id, so the entries are taken from the one block and instance that was hit.
u16 CNModbusMsgProcess::WriteSettings(const u8 *pu8Values)
{
    const NModbusRegBlock &stBlock = *m_stHit.pstBlock;
    const u32 u32Start = m_u16Start;
    const u32 u32End = u32Start + m_u16Count - 1u;
    u16 u16Equip = 0;
    u8 au8Req[4 + 8 * NMB_MAX_REGISTERS];
    // The first 4 bytes are filled at the end with the equipment id and the number of entries,
    // which is not known before.
    u8 *pu8 = au8Req + 4;
    u16 u16Entries = 0;
    if (m_pEquip != nullptr && m_pEquip->GetEquipId(NModbusBlockType(stBlock), m_stHit.u8Instance, &u16Equip) == 0) {
        for (u8 k = 0; k < stBlock.u8ItemCount; k++) {
            const NModbusRegItem &stItem = stBlock.pstItems[k];
            // Where items share a register, this picks the one valid in the present mode, so a
            // write reaches the same signal that a read would show.
            if (!CheckCondition(stItem.u8Cond)) {
                continue;
            }
            const u32 u32Reg = stItem.u16Register + static_cast<u32>(stBlock.u16Stride) * m_stHit.u8Instance;
            if (u32Reg > u32End) {
                break;
            }
            if (u32Reg >= u32Start && u16Entries < NMB_MAX_REGISTERS &&
                DecodeRegister(stItem, Word(pu8Values + 2u * (u32Reg - u32Start)), &pu8)) {
                u16Entries++;
            }
        }
    }
    // Also reached when the registers held nothing but "no value" markers or the equipment is not
    // in the list.
    if (u16Entries == 0) {
        return SendException(NMB_EXC_ADDRESS);
    }
    u8 *pu8Head = au8Req;
    IVRA_PutU16LE(u16Equip, &pu8Head);
    IVRA_PutU16LE(u16Entries, &pu8Head);
    m_u16Awaited = IVRA_MSG_EQ_SET_SIG;
    return NModbusSend(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, m_u16Sequence, au8Req,
                       static_cast<u16>(pu8 - au8Req));
}

u16 CNModbusMsgProcess::OnSetResult(const MsgHead *pstMsg)
{
    if (!Current(pstMsg, IVRA_MSG_EQ_SET_SIG)) {
        return NMB_ERR_STALE;
    }
    m_u16Awaited = 0;
    CPayloadReader rd(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Result = 1;
    return (rd.GetU16(&u16Result) && u16Result == 0) ? SendWriteAnswer() : SendException(NMB_EXC_VALUE);
}

/* ---- answers ---- */

u16 CNModbusMsgProcess::SendToPort(const u8 *pu8Frame, u16 u16Len)
{
    u8 au8Out[1 + 3 + 2 * NMB_MAX_REGISTERS];
    au8Out[0] = static_cast<u8>(u16Len);
    memcpy(au8Out + 1, pu8Frame, u16Len);
    return NModbusSend(m_u16PortModule, IVRA_MSG_PORT_RECV, 0, au8Out, static_cast<u16>(u16Len + 1));
}

// The top bit of the function code marks an exception: a failed function 3 is answered as 0x83,
// followed by the code.
u16 CNModbusMsgProcess::SendException(u8 u8Code)
{
    const u8 au8Frame[3] = {m_u8Address, static_cast<u8>(m_u8Function | 0x80u), u8Code};
    return SendToPort(au8Frame, sizeof(au8Frame));
}

// pu16Regs has to hold m_u16Count registers. For 2 registers the byte count is 4 and the frame is
// 7 bytes long.
u16 CNModbusMsgProcess::SendRead(const u16 *pu16Regs)
{
    u8 au8Frame[3 + 2 * NMB_MAX_REGISTERS];
    u8 *pu8 = au8Frame;
    *pu8++ = m_u8Address;
    *pu8++ = m_u8Function;
    *pu8++ = static_cast<u8>(2u * m_u16Count);
    for (u16 i = 0; i < m_u16Count; i++) {
        IVRA_PutU16BE(pu16Regs[i], &pu8);
    }
    return SendToPort(au8Frame, static_cast<u16>(pu8 - au8Frame));
}

u16 CNModbusMsgProcess::SendWriteAnswer()
{
    u8 au8Frame[6];
    u8 *pu8 = au8Frame;
    *pu8++ = m_u8Address;
    *pu8++ = m_u8Function;
    IVRA_PutU16BE(m_u16Start, &pu8);
    // Function 6 is confirmed with the written value, function 16 with the number of registers.
    IVRA_PutU16BE((m_u8Function == kFnWriteOne) ? m_u16Value : m_u16Count, &pu8);
    return SendToPort(au8Frame, sizeof(au8Frame));
}
