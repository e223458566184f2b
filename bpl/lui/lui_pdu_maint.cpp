/* The four-line alarm clearing and relay test menus. */
#include "lui_pdu_maint.h"

#include <new>

#include "ivra_cfg.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_menus.h"
#include "lui_public.h"
#include "lui_types.h"

namespace {

/* Title, the name, the value: two rows under the title. */
constexpr u8 kRows = 2;

// The byte is returned without a range check: a 0 stays 0, and only a null pointer is turned into
// 1.
u8 LevelOf(const void *pParam) { return (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 1u; }

}  // namespace

/* ---- alarm clearing ---- */

CIvraMenuBase *CPduBarMenuAlarmForceFinish::NewMenu(const void *pParam)
{
    CPduBarMenuAlarmForceFinish *p = new (std::nothrow) CPduBarMenuAlarmForceFinish;
    // The level is set after construction, so a failed allocation has to be caught first; the
    // caller then receives null.
    if (p != nullptr) {
        p->SetAccessLevel(LevelOf(pParam));
    }
    return p;
}

CIvraMenuBase *CPduBarMenuAlarmForceFinish::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

void CPduBarMenuAlarmForceFinish::DrawAlarmName(const char *pszText, u8 u8ScrollBar)
{
    PDU_LUI_DrawRowText(pszText, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE, kRows);
}

void CPduBarMenuAlarmForceFinish::DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar)
{
    PDU_LUI_DrawBottomText(pszText, u8Inverse, u8ScrollBar);
}

// The result of the send is dropped, so the caller gets no sign of a record that could not be
// sent.
void CPduBarMenuAlarmForceFinish::SendOperLog(const LuiOperLogRecord &stRecord)
{
    (void)PDU_LUI_SendOperLogCode(&stRecord, LUI_OWNER_CURRENT);
}

/* ---- relay test ---- */

CIvraMenuBase *CPduBarMenuDoTest::NewMenu(const void *pParam)
{
    // The level goes in through the constructor, so no null test is needed: when nothrow new
    // fails, the constructor is skipped and null is returned.
    return new (std::nothrow) CPduBarMenuDoTest(LevelOf(pParam));
}

CIvraMenuBase *CPduBarMenuDoTest::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

void CPduBarMenuDoTest::DrawTitle() { PDU_LUI_DrawMenuTitle(this); }

void CPduBarMenuDoTest::DrawLabel(const char *pszText, u8 u8ScrollBar)
{
    PDU_LUI_DrawRowText(pszText, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE, kRows);
}

void CPduBarMenuDoTest::DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar)
{
    PDU_LUI_DrawBottomText(pszText, u8Inverse, u8ScrollBar);
}

// Row 2 of 2, the last row; kRows serves both as the row number and as the row count, so changing
// it alters both.
u16 CPduBarMenuDoTest::BottomY() const { return PDU_LUI_RowY(kRows, kRows); }

const char *CPduBarMenuDoTest::RelayName(u16 u16DevId, u8 u8Language) const
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    // Null stands for a missing configuration object, so the caller has to cope with it.
    return (pCfg != nullptr) ? pCfg->GetDoShortName(u16DevId, u8Language) : nullptr;
}

void CPduBarMenuDoTest::LogStep(const char *pszText, bool bRelay)
{
    // Steps that write no relay arrive with bRelay false and end here without a record.
    if (bRelay) {
        (void)PDU_LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT);
    }
}
