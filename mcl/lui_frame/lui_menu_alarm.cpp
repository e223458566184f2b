/* The active and history alarm menus. */
#include "lui_menu_alarm.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "qta.h"

namespace {

// Indexes into the common text table read through LUI_GetCommonText.
constexpr u32 kTextNoAlarm = 11;
constexpr u32 kTextLoading = 12;
constexpr u32 kTextSeverity0 = 7;
constexpr u8 kOrderNewestFirst = 0;
constexpr u8 kHistorySelector = 1;
// The sum of the fields SendRecordQuery writes: 4 + 4 + 2 + 1 bytes. Change both together, since
// the message is allocated with this length.
constexpr u16 kHistoryQueryLen = 11;
constexpr u16 kHistoryHead = 7;   /* u8 flag; u16 count; u32 next position */

/* The process-wide flags: the active menu's time line, the history's times screen. */
u8 g_u8TimeLine = 0;
// Both flags live outside the menu objects and outlast them, so Start of each menu sets its own
// flag back to 0; without that a reopened menu would begin on the screen it was left on.
u8 g_u8TimesScreen = 0;

// Little-endian, put together byte by byte because fields in a payload need not be aligned: 0x34
// 0x12 gives 0x1234.
u16 Rd16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
// Each byte is widened to u32 before its shift; a top byte of 0x80 or more shifted by 24 as an int
// would run into the sign bit.
u32 Rd32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

// Zero bytes are asked for as one. The result can be null, which each caller has to test, and the
// block belongs to the caller until LUI_MemFree.
void *Alloc(u32 u32Bytes)
{
    return QTA_MemAlloc_F(LUI_MemHandle(), 0, (u32Bytes != 0) ? u32Bytes : 1u, __FILE__, __LINE__);
}

u8 Language()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    return (pFrame != nullptr) ? pFrame->GetLanguage() : 0;
}

// The fallback when an alarm's equipment is in no list: the configuration is asked for the type
// from the alarm id alone; 0 without a configuration.
u16 RegistryTypeOf(u16 u16AlarmId)
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr) ? pCfg->FindAlarmEquipType(u16AlarmId) : 0;
}

// The first entry with the id wins. Without a match, or with a null list, *pstOut stays as it was,
// so the callers fill it themselves.
bool FindIn(const LuiEquipEntry *pstList, u16 u16Count, u16 u16EquipId, LuiEquipEntry *pstOut)
{
    for (u16 i = 0; pstList != nullptr && i < u16Count; ++i) {
        if (pstList[i].u16EquipId == u16EquipId) {
            *pstOut = pstList[i];
            return true;
        }
    }
    return false;
}

// The screen is cleared even when the text is missing, so nothing of the former alarm remains.
void DrawMiddle(u32 u32Text)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
    }
    const char *pszText = LUI_GetCommonText(u32Text);
    if (pszText != nullptr) {
        LUI_DrawLineText(pszText, 0, 0, 1, LUI_ALIGN_CENTRE);
    }
}

void DrawScrollBar(u16 u16Position, u16 u16Total, u8 u8BelowTitle)
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    if (pFrame != nullptr) {
        pFrame->DrawScrollBar(u16Position, u16Total, u8BelowTitle);
    }
}

void SetTimeout(u8 u8Kind, i32 i32Ticks)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->SetTimeout(u8Kind, i32Ticks);
    }
}

// A missing event reads as key 0, which the key switches take as no key at all.
u8 KeyOf(const void *pParam) { return (pParam != nullptr) ? static_cast<const LuiKeyEvent *>(pParam)->u8Key : 0; }

// The parent is passed by value, so it survives the OnLeave that the callers run first. They touch
// no member after this call; keep it the last step.
void EnterParent(CIvraMenuBase *pParent)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr && pParent != nullptr) {
        pFrame->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
    }
}

}  // namespace

/* ---- shared readers ---- */

u16 LUI_ReadEquipList(const MsgHead *pstReply, LuiEquipEntry **ppstList, u16 *pu16Count)
{
    // An answer that is too short or has a status other than 0 is refused with 1 before anything
    // is freed, so the caller keeps its earlier list. *ppstList must be null or a list from
    // LUI_MemHandle, because the next step frees it.
    if (pstReply == nullptr || ppstList == nullptr || pu16Count == nullptr || pstReply->u16PayloadLen < 2 ||
        Rd16(IVRA_MsgPayload(pstReply)) != 0) {
        return 1;
    }
    LUI_MemFree(*ppstList);
    *ppstList = nullptr;
    *pu16Count = 0;
    const u16 u16Entries = LUI_CountEquipInfoEntries(pstReply);
    // An answer without entries is a success and leaves a null list with count 0. A failed
    // allocation below ends the same way, so 0 does not promise a list.
    if (u16Entries == 0) {
        return 0;
    }
    auto *pstList = static_cast<LuiEquipEntry *>(Alloc(sizeof(LuiEquipEntry) * u16Entries));
    if (pstList == nullptr) {
        return 0;
    }
    memset(pstList, 0, sizeof(LuiEquipEntry) * u16Entries);
    (void)LUI_ParseEquipInfoReply(pstReply, pstList, u16Entries);
    *ppstList = pstList;
    *pu16Count = u16Entries;
    return 0;
}

// Payload: a u16 count, then that many records of LUI_ACTIVE_ALARM_RECORD bytes. Either output may
// be null. The result is the count in the answer, not the number stored, so a call with no outputs
// and capacity 0 measures the list and a second call fills it; a caller with a smaller array must
// limit its own loop.
u16 LUI_ParseActiveAlarms(const MsgHead *pstReply, LuiAlarmEntry *pstOut, u32 *pu32Serials, u16 u16Capacity)
{
    if (pstReply == nullptr || pstReply->u16MsgType != IVRA_MSG_ALM_GET_ACTIVE || pstReply->u16PayloadLen < 2) {
        return 0;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    const u16 u16Count = Rd16(pu8);
    /* an answer shorter than its count says is refused whole */
    if (2u + static_cast<u32>(u16Count) * LUI_ACTIVE_ALARM_RECORD > pstReply->u16PayloadLen) {
        return 0;
    }
    for (u16 i = 0; i < u16Count && i < u16Capacity; ++i) {
        const u8 *pu8Rec = pu8 + 2 + LUI_ACTIVE_ALARM_RECORD * i;
        if (pu32Serials != nullptr) {
            pu32Serials[i] = Rd32(pu8Rec);
        }
        if (pstOut != nullptr) {
            LuiAlarmEntry &st = pstOut[i];
            // Resets the fields an active record does not supply, such as the end time, so nothing
            // from an earlier use of the array shows through.
            st = LuiAlarmEntry{};
            st.u16EquipId = Rd16(pu8Rec + 4);
            st.u16AlarmId = Rd16(pu8Rec + 6);
            st.u32StartTime = Rd32(pu8Rec + 8);
            // The severity is the top two bits of the word: 0x8005 >> 14 is 2. The result is
            // therefore 0 to 3, the range LUI_SeverityName accepts.
            st.u16Severity = static_cast<u16>(Rd16(pu8Rec + 16) >> 14);
        }
    }
    return u16Count;
}

// Reads the first record only. The count comes back even when the record is cut off or pstOut is
// null, so a caller must look at *pu8Got before using the entry.
u16 LUI_ParseHistoryAlarm(const MsgHead *pstReply, LuiAlarmEntry *pstOut, u8 *pu8Got)
{
    if (pu8Got != nullptr) {
        *pu8Got = 0;
    }
    if (pstReply == nullptr || pstReply->u16MsgType != IVRA_MSG_ALM_QUERY || pstReply->u16PayloadLen < 3) {
        return 0;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    const u16 u16Count = Rd16(pu8 + 1);
    // The count alone needs 3 bytes, the record needs the whole head and its own length; this
    // second test keeps the reads below inside the payload.
    if (u16Count != 0 && pstOut != nullptr && pstReply->u16PayloadLen >= kHistoryHead + LUI_HISTORY_ALARM_RECORD) {
        const u8 *pu8Rec = pu8 + kHistoryHead;
        *pstOut = LuiAlarmEntry{};
        pstOut->u16EquipId = Rd16(pu8Rec + 4);
        pstOut->u16AlarmId = Rd16(pu8Rec + 6);
        pstOut->u32StartTime = Rd32(pu8Rec + 8);
        pstOut->u32EndTime = Rd32(pu8Rec + 12);
        // The same two top bits as in an active alarm, but at offset 20 instead of 16: the two
        // record layouts differ and cannot share one reader.
        pstOut->u16Severity = static_cast<u16>(Rd16(pu8Rec + 20) >> 14);
        pstOut->u16EquipNumber = Rd16(pu8Rec + 22);
        if (pu8Got != nullptr) {
            *pu8Got = 1;
        }
    }
    return u16Count;
}

// Writes 19 characters plus the terminator for a four-digit year; a smaller buffer gets a cut
// text.
void LUI_FormatAlarmTime(u32 u32Seconds, char *pszBuf, u16 u16Size)
{
    if (pszBuf == nullptr || u16Size == 0) {
        return;
    }
    SysTime stUtc = {};
    SysTime stLocal = {};
    QTA_SystimeSec2Time(u32Seconds, &stUtc);
    // If the conversion to local time fails, the UTC time is shown rather than an empty one.
    if (QTA_TzGmt2LocalTime(&stUtc, &stLocal) != 0) {
        stLocal = stUtc;
    }
    (void)snprintf(pszBuf, u16Size, "%d-%02d-%02d %02d:%02d:%02d", stLocal.u16Year, stLocal.u8Month, stLocal.u8Day,
                   stLocal.u8Hour, stLocal.u8Minute, stLocal.u8Second);
}

// The four names are consecutive texts: severity 2 gives text 7 + 2 = 9. The upper bound matters
// because text 11 is already the no-alarm text. The result is never null, so it can go straight
// into a %s.
const char *LUI_SeverityName(u16 u16Severity)
{
    const char *pszName = (u16Severity <= 3) ? LUI_GetCommonText(kTextSeverity0 + u16Severity) : nullptr;
    return (pszName != nullptr) ? pszName : "";
}

/* ---- active alarms ---- */

CIvraMenuBase *CMenuActiveAlarm::Create(const void *) { return new (std::nothrow) CMenuActiveAlarm; }

CMenuActiveAlarm::~CMenuActiveAlarm() { FreeLists(); }

u8 CMenuActiveAlarm::TimeLineShown() { return g_u8TimeLine; }

// Both tests are needed: FreeLists drops the list but leaves m_u16AlarmCount, so the count can be
// above 0 with no list behind it.
const LuiAlarmEntry *CMenuActiveAlarm::GetAlarm(u16 u16Index) const
{
    return (m_pstAlarms != nullptr && u16Index < m_u16AlarmCount) ? &m_pstAlarms[u16Index] : nullptr;
}

// Used by the destructor and by OnLeave. The pointers are set to null so that a second call, or a
// redraw after it, does not meet freed memory.
void CMenuActiveAlarm::FreeLists()
{
    LUI_MemFree(m_pstAlarms);
    m_pstAlarms = nullptr;
    LUI_MemFree(m_pstEquips);
    m_pstEquips = nullptr;
    m_u16EquipCount = 0;
}

// State 0 is idle, 1 waits for answers, 2 shows an alarm. In state 0 every event but ENTER is
// dropped, so a LEAVE that comes after the menu has already left by ESC does nothing.
u16 CMenuActiveAlarm::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    switch (m_u8State) {
    case 0:
        if (u8Event == LUI_EVT_ENTER) {
            Start();
        }
        break;
    case 1:
        OnEventWaiting(u8Event, pParam);
        break;
    case 2:
        OnEventShowing(u8Event, pParam);
        break;
    default:
        break;
    }
    return 0;
}

// Starts the chain: equipment list, then active alarms, then the first drawing. The count is set
// to 0 here, so the first list that arrives puts the cursor on its first alarm.
void CMenuActiveAlarm::Start()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
    }
    m_u16Cursor = 0;
    m_u16AlarmCount = 0;
    g_u8TimeLine = 0;
    m_u8Ticks = 0;
    (void)LUI_SendEquipInfoQuery(0, 0, LUI_OWNER_CURRENT);
    SetTimeout(LUI_TO_MENU, LUI_ALARM_REFRESH_TICKS);
    m_u8State = 1;
}

// The two answers come in sequence: the equipment answer triggers the alarm query. That query goes
// out even if the equipment list was refused, since FindEquip can manage without it.
void CMenuActiveAlarm::OnReply(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_GET_EQUIP_INFO) {
        (void)LUI_ReadEquipList(pstMsg, &m_pstEquips, &m_u16EquipCount);
        (void)LUI_SendActiveAlarmQuery(0, kOrderNewestFirst, LUI_OWNER_CURRENT);
    } else if (pstMsg->u16MsgType == IVRA_MSG_ALM_GET_ACTIVE) {
        OnActiveList(pstMsg);
    }
}

// Takes over a new list: measure, allocate, fill, place the cursor, then replace the old list. The
// old list has to live until the cursor is placed, because the alarm on screen is looked up in it.
void CMenuActiveAlarm::OnActiveList(const MsgHead *pstMsg)
{
    const u16 u16New = LUI_ParseActiveAlarms(pstMsg, nullptr, nullptr, 0);
    LuiAlarmEntry *pstNew = nullptr;
    if (u16New != 0) {
        pstNew = static_cast<LuiAlarmEntry *>(Alloc(sizeof(LuiAlarmEntry) * u16New));
        if (pstNew == nullptr) {
            return;   /* the next refresh or the reply time-out goes on */
        }
        (void)LUI_ParseActiveAlarms(pstMsg, pstNew, nullptr, u16New);
    }
    /* the cursor stays on the alarm it showed while the list only lost alarms at its end */
    u16 u16Cursor = 0;
    // Compared by equipment and alarm id, not by start time. Old list A B C D with the cursor on C
    // (2): the new list A C D gives cursor 1, because A was listed before and C is found again.
    // With a new alarm N in front, N A B C, the first entry is unknown and the cursor goes to 0.
    if (m_pstAlarms != nullptr && m_u16AlarmCount >= u16New && u16New != 0) {
        bool bFirstListed = false;
        for (u16 i = 0; i < m_u16AlarmCount; ++i) {
            if (m_pstAlarms[i].u16EquipId == pstNew[0].u16EquipId && m_pstAlarms[i].u16AlarmId == pstNew[0].u16AlarmId) {
                bFirstListed = true;
                break;
            }
        }
        if (bFirstListed && m_u16Cursor < m_u16AlarmCount) {
            const LuiAlarmEntry &stShown = m_pstAlarms[m_u16Cursor];
            for (u16 i = 0; i < u16New; ++i) {
                if (pstNew[i].u16EquipId == stShown.u16EquipId && pstNew[i].u16AlarmId == stShown.u16AlarmId) {
                    u16Cursor = i;
                    break;
                }
            }
        }
    }
    // A jump back to the first alarm starts with the severity line and a full period, as if the
    // menu had just been opened.
    if (u16Cursor == 0 && m_u16Cursor != 0) {
        m_u8Ticks = 0;
        g_u8TimeLine = 0;
    }
    m_u16Cursor = u16Cursor;
    m_u16AlarmCount = u16New;
    LUI_MemFree(m_pstAlarms);
    m_pstAlarms = pstNew;
    m_u8State = 2;
    Show();
}

void CMenuActiveAlarm::FindEquip(u16 u16EquipId, u16 u16AlarmId, LuiEquipEntry *pstOut) const
{
    if (FindIn(m_pstEquips, m_u16EquipCount, u16EquipId, pstOut)) {
        return;
    }
    *pstOut = LuiEquipEntry{};
    pstOut->u16EquipTypeId = RegistryTypeOf(u16AlarmId);
}

// Draws the title line. The name hook is asked first where the menu allows it; if it is absent or
// returns anything but 0, the name is built from the type name and display number.
void CMenuActiveAlarm::DrawEquipLine(const LuiEquipEntry &stEquip, u8 u8ScrollBar)
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    const u8 u8Language = Language();
    const char *pszType = (pCfg != nullptr) ? pCfg->GetEquipTypeNameByTypeId(stEquip.u16EquipTypeId, u8Language) : nullptr;
    char szName[IVRA_EQUIP_NAME_SIZE] = {};
    IvraEquipNameHook pfnHook = NamesByHook() ? IVRA_GetEquipNameHook() : nullptr;
    bool bNamed = false;
    if (pfnHook != nullptr) {
        const EquipNameRequest stReq = {stEquip.u16EquipId, stEquip.u16EquipTypeId, stEquip.u16DisplayNumber,
                                        u8Language, 3, {0, 0, 0}};
        bNamed = pfnHook(&stReq, szName, sizeof(szName)) == 0;
        // Terminated here whatever the hook wrote, so the drawing cannot run past the buffer.
        szName[sizeof(szName) - 1] = '\0';
    }
    if (!bNamed) {
        // Type name X and number 3 give "X 3" or "X3", depending on BlankBeforeNumber. Number 0
        // means no number, and the type name stands alone; that is also what the FindEquip
        // fallback leads to.
        if (stEquip.u16DisplayNumber != 0) {
            (void)snprintf(szName, sizeof(szName), BlankBeforeNumber() ? "%s %d" : "%s%d",
                           (pszType != nullptr) ? pszType : "", stEquip.u16DisplayNumber);
        } else {
            (void)snprintf(szName, sizeof(szName), "%s", (pszType != nullptr) ? pszType : "");
        }
    }
    LUI_DrawLineText(szName, 0, u8ScrollBar, 0, LUI_ALIGN_LEFT);
}

// Looks the equipment up itself, so it can redraw the title line without Show.
void CMenuActiveAlarm::DrawEquipName(u8 u8ScrollBar)
{
    const LuiAlarmEntry *pstAlarm = GetAlarm(m_u16Cursor);
    if (pstAlarm == nullptr) {
        return;
    }
    LuiEquipEntry stEquip = {};
    FindEquip(pstAlarm->u16EquipId, pstAlarm->u16AlarmId, &stEquip);
    DrawEquipLine(stEquip, u8ScrollBar);
}

// u16Type has to be the type FindEquip found for this alarm. Without a name only the log is
// written and the middle line stays as Show cleared it.
void CMenuActiveAlarm::DrawAlarmName(const LuiAlarmEntry &stAlarm, u16 u16Type, u8 u8ScrollBar)
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    const char *pszName =
        (pCfg != nullptr) ? pCfg->GetAlarmShortName(u16Type, stAlarm.u16EquipId, stAlarm.u16AlarmId, Language()) : nullptr;
    if (pszName == nullptr) {
        LUI_LOG(IVRA_LOG_ERR, "alm name no exist! equiptype id = %x, equip id = %x, alarm id = %x", u16Type,
                stAlarm.u16EquipId, stAlarm.u16AlarmId);
        return;
    }
    LUI_DrawLineText(pszName, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE);
}

// Redraws everything from the current members and asks for no data, so it can follow any change of
// cursor, list or time flag.
void CMenuActiveAlarm::Show()
{
    if (m_pstAlarms == nullptr || m_u16AlarmCount == 0) {
        DrawMiddle(kTextNoAlarm);
        return;
    }
    if (m_u16Cursor >= m_u16AlarmCount) {
        m_u16Cursor = 0;
    }
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
    }
    // The bar appears from two alarms on, and the same flag narrows each text line so that it does
    // not run under the bar.
    const u8 u8Bar = (m_u16AlarmCount >= 2) ? 1 : 0;
    if (u8Bar != 0) {
        DrawScrollBar(m_u16Cursor, m_u16AlarmCount, 0);
    }
    const LuiAlarmEntry &stAlarm = m_pstAlarms[m_u16Cursor];
    LuiEquipEntry stEquip = {};
    FindEquip(stAlarm.u16EquipId, stAlarm.u16AlarmId, &stEquip);
    DrawEquipName(u8Bar);
    DrawAlarmName(stAlarm, stEquip.u16EquipTypeId, u8Bar);
    char szLine[48] = {};
    // The bottom line has two contents in turn: the start time, or the severity with a position
    // counted from 1, so cursor 2 of 12 alarms reads 3/12.
    if (g_u8TimeLine != 0) {
        LUI_FormatAlarmTime(stAlarm.u32StartTime, szLine, sizeof(szLine));
        LUI_DrawLineText(szLine, 0, u8Bar, 2, LUI_ALIGN_CENTRE);
    } else {
        (void)snprintf(szLine, sizeof(szLine), "%s %d/%d", LUI_SeverityName(stAlarm.u16Severity), m_u16Cursor + 1,
                       m_u16AlarmCount);
        LUI_DrawBottomText(szLine, 0, u8Bar);
    }
}

// Wraps round: with 3 alarms the cursor goes 0, 1, 2, 0. The time flag is cleared so that each
// alarm first shows its severity.
void CMenuActiveAlarm::NextAlarm()
{
    if (m_u16AlarmCount == 0) {
        return;
    }
    g_u8TimeLine = 0;
    m_u16Cursor = (m_u16Cursor + 1u >= m_u16AlarmCount) ? 0u : static_cast<u16>(m_u16Cursor + 1);
}

void CMenuActiveAlarm::PrevAlarm()
{
    if (m_u16AlarmCount == 0) {
        return;
    }
    g_u8TimeLine = 0;
    // With 3 alarms, 0 goes to 2. A cursor beyond the count, possible after the list shrank, also
    // lands on the last alarm.
    m_u16Cursor = (m_u16Cursor == 0 || m_u16Cursor > m_u16AlarmCount) ? static_cast<u16>(m_u16AlarmCount - 1)
                                                                      : static_cast<u16>(m_u16Cursor - 1);
}

void CMenuActiveAlarm::OnKey(const LuiKeyEvent *pstKey)
{
    const u8 u8Key = KeyOf(pstKey);
    if (u8Key != 0) {
        // Any key restarts the period, so the bottom line does not change right after the user has
        // moved.
        m_u8Ticks = 0;
    }
    switch (u8Key) {
    case LUI_KEY_DOWN:
        NextAlarm();
        Show();
        break;
    case LUI_KEY_UP:
        PrevAlarm();
        Show();
        break;
    case LUI_KEY_ESC:
        // Must come before EnterParent: it frees the lists and sets state 0 while this menu is
        // still the current one.
        OnLeave();
        EnterParent(m_pParent);
        break;
    default:
        break;
    }
}

void CMenuActiveAlarm::OnEventShowing(u8 u8Event, void *pParam)
{
    switch (u8Event) {
    case LUI_EVT_KEY:
        OnKey(static_cast<const LuiKeyEvent *>(pParam));
        break;
    case LUI_EVT_TICK:
        // Switches the bottom line on every LUI_ALARM_REFRESH_TICKS-th tick. Ticks are counted
        // only in state 2, so the line stands still during a refresh.
        if (++m_u8Ticks > LUI_ALARM_REFRESH_TICKS - 1) {
            m_u8Ticks = 0;
            g_u8TimeLine = (g_u8TimeLine != 0) ? 0 : 1;
            Show();
        }
        break;
    // The refresh runs the same chain as Start but keeps list, cursor and screen; the old alarms
    // can still be scrolled until OnActiveList replaces them.
    case LUI_EVT_MENU_TIMEOUT:
        m_u8State = 1;
        (void)LUI_SendEquipInfoQuery(0, 0, LUI_OWNER_CURRENT);
        break;
    case LUI_EVT_LEAVE:
        OnLeave();
        break;
    default:
        break;
    }
}

// UP, DOWN and ESC work here as in state 2, because a refresh has the former list behind it.
void CMenuActiveAlarm::OnEventWaiting(u8 u8Event, void *pParam)
{
    switch (u8Event) {
    case LUI_EVT_KEY:
        OnKey(static_cast<const LuiKeyEvent *>(pParam));
        break;
    case LUI_EVT_REPLY:
        OnReply(static_cast<const MsgHead *>(pParam));
        break;
    case LUI_EVT_REPLY_TIMEOUT:
        m_u8State = 2;
        break;
    case LUI_EVT_LEAVE:
        OnLeave();
        break;
    default:
        break;
    }
}

void CMenuActiveAlarm::OnLeave()
{
    m_u8State = 0;
    m_u16Cursor = 0;
    m_u8Ticks = 0;
    FreeLists();
}

/* ---- history ---- */

CIvraMenuBase *CMenuHistoryAlarm::Create(const void *) { return new (std::nothrow) CMenuHistoryAlarm; }

// Frees only the list this class adds; the base destructor runs afterwards and frees the other
// two.
CMenuHistoryAlarm::~CMenuHistoryAlarm()
{
    LUI_MemFree(m_pstRecorded);
    m_pstRecorded = nullptr;
}

u8 CMenuHistoryAlarm::TimesScreenShown() { return g_u8TimesScreen; }

// The chain is longer than for active alarms: count, equipment list 0, equipment list 1, then one
// record. The loading text stays until the first delay has passed, even if the answers are
// quicker.
void CMenuHistoryAlarm::Start()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
    }
    m_u16Cursor = 0;
    m_u16AlarmCount = 0;
    g_u8TimesScreen = 0;
    m_u8FirstDelayDone = 0;
    m_u8RecordReceived = 0;
    m_u8Ticks = 0;
    SetTimeout(LUI_TO_REPLY, LUI_HISTORY_REPLY_TICKS);
    (void)LUI_SendAlarmCountQuery(IVRA_MSG_ALM_GET_COUNTS, kHistorySelector, LUI_OWNER_CURRENT);
    m_u8State = 1;
    const char *pszLoading = LUI_GetCommonText(kTextLoading);
    if (pszLoading != nullptr) {
        LUI_DrawLineText(pszLoading, 0, 0, 1, LUI_ALIGN_CENTRE);
    }
}

// Asks for a single record; the position in the message counts from 1, so cursor 0 asks for 1.
// Only that record is held in memory, and each move of the cursor needs a new query.
void CMenuHistoryAlarm::SendRecordQuery(u16 u16Position)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return;
    }
    // Armed before the allocation, so a message that cannot be allocated or sent still ends the
    // wait through the time-out.
    pFrame->SetTimeout(LUI_TO_REPLY, LUI_HISTORY_RECORD_TICKS);
    MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_ALM_QUERY, kHistoryQueryLen);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU32LE(0, &pu8);
    IVRA_PutU32LE(static_cast<u32>(u16Position) + 1u, &pu8);
    IVRA_PutU16LE(1, &pu8);
    *pu8 = 2;
    // A message that was not accepted still belongs to this menu and is freed here; after success
    // it must not be touched.
    if (pFrame->SendMsg(IVRA_MODULE_ALARM, pstMsg, LUI_OWNER_CURRENT) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

// Each answer sends the next query of the chain and arms the reply time-out again, so the limit
// applies to each step and not to the whole chain.
void CMenuHistoryAlarm::OnReply(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_ALM_GET_COUNTS: {
        u16 u16Count = 0;
        (void)LUI_ParseAlarmCountReply(IVRA_MSG_ALM_GET_COUNTS, kHistorySelector, pstMsg, &u16Count);
        m_u16AlarmCount = u16Count;
        SetTimeout(LUI_TO_REPLY, LUI_HISTORY_REPLY_TICKS);
        (void)LUI_SendEquipInfoQuery(0, 0, LUI_OWNER_CURRENT);
        break;
    }
    case IVRA_MSG_EQ_GET_EQUIP_INFO: {
        const u8 *pu8 = IVRA_MsgPayload(pstMsg);
        // A missing status reads as 1, a failure, and a missing selector as 1, the second list. A
        // short answer therefore moves the chain on to the record instead of repeating a list
        // query.
        const u16 u16Status = (pstMsg->u16PayloadLen >= 2) ? Rd16(pu8) : 1u;
        const u16 u16Selector = (pstMsg->u16PayloadLen >= 4) ? Rd16(pu8 + 2) : 1u;
        if (u16Status == 0 && u16Selector == 0) {
            (void)LUI_ReadEquipList(pstMsg, &m_pstEquips, &m_u16EquipCount);
            SetTimeout(LUI_TO_REPLY, LUI_HISTORY_REPLY_TICKS);
            (void)LUI_SendEquipInfoQuery(0, 1, LUI_OWNER_CURRENT);
            break;
        }
        if (u16Status == 0) {
            (void)LUI_ReadEquipList(pstMsg, &m_pstRecorded, &m_u16RecordedCount);
        }
        // Reached whether or not the list could be read: the record is still worth showing, as
        // FindEquip has its fallback for the type.
        SendRecordQuery(m_u16Cursor);
        break;
    }
    case IVRA_MSG_ALM_QUERY: {
        m_u8RecordReceived = 1;
        LuiAlarmEntry stRecord = {};
        u8 u8Got = 0;
        const u16 u16Count = LUI_ParseHistoryAlarm(pstMsg, &stRecord, &u8Got);
        if (u16Count != 0 && u8Got != 0) {
            // m_pstAlarms holds exactly one entry here, allocated once and overwritten by each
            // record. m_u16AlarmCount is the size of the whole history, so never index this array
            // with the cursor.
            if (m_pstAlarms == nullptr) {
                m_pstAlarms = static_cast<LuiAlarmEntry *>(Alloc(sizeof(LuiAlarmEntry)));
            }
            if (m_pstAlarms != nullptr) {
                *m_pstAlarms = stRecord;
            }
        }
        // During the first delay the record is only kept; OnTickWaiting draws it when the delay
        // ends. Later records are drawn at once.
        if (m_u8FirstDelayDone != 0) {
            m_u8State = 2;
            Show();
        }
        break;
    }
    default:
        break;
    }
}

// List 0 takes precedence over list 1, and the type from the alarm id comes last.
void CMenuHistoryAlarm::FindEquip(u16 u16EquipId, u16 u16AlarmId, LuiEquipEntry *pstOut) const
{
    if (FindIn(m_pstEquips, m_u16EquipCount, u16EquipId, pstOut) ||
        FindIn(m_pstRecorded, m_u16RecordedCount, u16EquipId, pstOut)) {
        return;
    }
    *pstOut = LuiEquipEntry{};
    pstOut->u16EquipTypeId = RegistryTypeOf(u16AlarmId);
}

// Needed beside the base method, which would index the one-entry array with the cursor.
void CMenuHistoryAlarm::DrawEquipName(u8 u8ScrollBar)
{
    if (m_pstAlarms == nullptr) {
        return;
    }
    LuiEquipEntry stEquip = {};
    FindEquip(m_pstAlarms->u16EquipId, m_pstAlarms->u16AlarmId, &stEquip);
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    // For a numbered type the number stored in the record replaces the one from the list; a stored
    // 0 leaves the list's number alone.
    if (pCfg != nullptr && pCfg->IsNumberedType(stEquip.u16EquipTypeId) != 0 &&
        m_pstAlarms->u16EquipNumber != 0) {
        stEquip.u16DisplayNumber = m_pstAlarms->u16EquipNumber;
    }
    DrawEquipLine(stEquip, u8ScrollBar);
}

// Every record has two screens: equipment and alarm name, or start and end time. The severity and
// position at the bottom are the same on both.
void CMenuHistoryAlarm::Show()
{
    if (m_pstAlarms == nullptr || m_u16AlarmCount == 0) {
        DrawMiddle(kTextNoAlarm);
        return;
    }
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
    }
    const u8 u8Bar = (m_u16AlarmCount >= 2) ? 1 : 0;
    if (u8Bar != 0) {
        DrawScrollBar(m_u16Cursor, m_u16AlarmCount, 0);
    }
    const LuiAlarmEntry &stRecord = *m_pstAlarms;
    char szLine[48] = {};
    if (g_u8TimesScreen != 0) {
        LUI_FormatAlarmTime(stRecord.u32StartTime, szLine, sizeof(szLine));
        LUI_DrawLineText(szLine, 0, u8Bar, 0, LUI_ALIGN_CENTRE);
        LUI_FormatAlarmTime(stRecord.u32EndTime, szLine, sizeof(szLine));
        LUI_DrawLineText(szLine, 0, u8Bar, 1, LUI_ALIGN_CENTRE);
    } else {
        // Looked up here only for the type that DrawAlarmName needs; DrawEquipName does its own
        // lookup and corrects the number.
        LuiEquipEntry stEquip = {};
        FindEquip(stRecord.u16EquipId, stRecord.u16AlarmId, &stEquip);
        DrawEquipName(u8Bar);
        DrawAlarmName(stRecord, stEquip.u16EquipTypeId, u8Bar);
    }
    (void)snprintf(szLine, sizeof(szLine), "%s %d/%d", LUI_SeverityName(stRecord.u16Severity), m_u16Cursor + 1,
                   m_u16AlarmCount);
    LUI_DrawBottomText(szLine, 0, u8Bar);
}

// DOWN goes names 1, times 1, names 2, times 2. Going to the times screen needs no query, since
// the record is already held; leaving it moves the cursor and waits in state 1 for the next
// record.
void CMenuHistoryAlarm::NextAlarm()
{
    if (m_u16AlarmCount == 0) {
        return;
    }
    g_u8TimesScreen = (g_u8TimesScreen != 0) ? 0 : 1;
    if (g_u8TimesScreen != 0) {
        Show();
        return;
    }
    m_u16Cursor = (m_u16Cursor + 1u >= m_u16AlarmCount) ? 0u : static_cast<u16>(m_u16Cursor + 1);
    SendRecordQuery(m_u16Cursor);
    m_u8State = 1;
}

// The exact reverse: from names 2 the flag turns to times and the cursor moves to record 1, so its
// times screen appears once the answer is in. From times 1 only the screen changes, to names 1.
void CMenuHistoryAlarm::PrevAlarm()
{
    if (m_u16AlarmCount == 0) {
        return;
    }
    g_u8TimesScreen = (g_u8TimesScreen != 0) ? 0 : 1;
    if (g_u8TimesScreen == 0) {
        Show();
        return;
    }
    m_u16Cursor = (m_u16Cursor == 0 || m_u16Cursor > m_u16AlarmCount) ? static_cast<u16>(m_u16AlarmCount - 1)
                                                                      : static_cast<u16>(m_u16Cursor - 1);
    SendRecordQuery(m_u16Cursor);
    m_u8State = 1;
}

// With a delay of N ticks the counter rises on the first N and tick N + 1 ends the wait. If no
// record has come by then nothing is drawn, and its answer calls Show itself.
void CMenuHistoryAlarm::OnTickWaiting()
{
    if (m_u8FirstDelayDone != 0) {
        return;
    }
    if (m_u8Ticks < LUI_HISTORY_FIRST_DELAY) {
        ++m_u8Ticks;
        return;
    }
    m_u8FirstDelayDone = 1;
    if (m_u8RecordReceived != 0) {
        m_u8State = 2;
        Show();
    }
}

// Only ESC is taken here. UP and DOWN are ignored so that the cursor cannot run ahead of the
// record being fetched.
void CMenuHistoryAlarm::OnEventWaiting(u8 u8Event, void *pParam)
{
    switch (u8Event) {
    case LUI_EVT_KEY:
        if (KeyOf(pParam) == LUI_KEY_ESC) {
            OnLeave();
            EnterParent(m_pParent);
        }
        break;
    case LUI_EVT_REPLY:
        OnReply(static_cast<const MsgHead *>(pParam));
        break;
    // Shows what is there: without a record or with count 0 that is the no-alarm text, and the
    // keys of state 2 work again.
    case LUI_EVT_REPLY_TIMEOUT:
        m_u8State = 2;
        Show();
        break;
    case LUI_EVT_TICK:
        OnTickWaiting();
        break;
    case LUI_EVT_LEAVE:
        OnLeave();
        break;
    default:
        break;
    }
}

// Ticks and the menu time-out are ignored, so a history record stays on screen unchanged until a
// key is pressed.
void CMenuHistoryAlarm::OnEventShowing(u8 u8Event, void *pParam)
{
    if (u8Event == LUI_EVT_LEAVE) {
        OnLeave();
        return;
    }
    if (u8Event != LUI_EVT_KEY) {
        return;
    }
    switch (KeyOf(pParam)) {
    case LUI_KEY_DOWN:
        NextAlarm();
        break;
    case LUI_KEY_UP:
        PrevAlarm();
        break;
    case LUI_KEY_ESC:
        OnLeave();
        EnterParent(m_pParent);
        break;
    default:
        break;
    }
}

// The base part sets state 0 and frees the record and list 0; list 1 and the two first-delay flags
// exist only here.
void CMenuHistoryAlarm::OnLeave()
{
    CMenuActiveAlarm::OnLeave();
    LUI_MemFree(m_pstRecorded);
    m_pstRecorded = nullptr;
    m_u16RecordedCount = 0;
    m_u8FirstDelayDone = 0;
    m_u8RecordReceived = 0;
}
