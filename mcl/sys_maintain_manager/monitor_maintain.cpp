/* The unit's own maintained object (see monitor_maintain.h). */
#include "monitor_maintain.h"

#include <cstdio>
#include <cstring>

#include "drv_eeprom.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_payload_reader.h"
#include "ivra_sys_maintain_mgr.h"
#include "ivra_system.h"
#include "package_files.h"
#include "update_script.h"

// Updates the unit itself by running a BSP script and then an application script, and reads the
// unit's version texts and its board label. The update is a chain of timer callbacks: Start arms
// BspStep, the wait steps poll the script state, and Finish arms the reboot step. Two pending
// flags, set in Start, decide which scripts run, and the result goes to the owner through EndPart.
// An upload is separate from that chain: StartUpload finds the matching equipment item and
// ReadBoardElabel fetches the label text from EEPROM.
#define LOG_MM(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr u8 kKindText = 2;     /* a record of the unit whose block is a version text */
constexpr u16 kLabelHead = 16;

// The cast holds because these callbacks are armed only on CMonitorMaintain objects, by the
// class's own methods.
CMonitorMaintain *Unit(CMaintainObjectBase *pObject) { return static_cast<CMonitorMaintain *>(pObject); }

}  // namespace

CMonitorMaintain::CMonitorMaintain(u16 u16EquipId) : CMaintainEquipBase(u16EquipId)
{
    m_clJob.SetState(MAINTAIN_STATE_IDLE);
    m_clJob.SetDoneLen(0);
}

/* ---- the unit's own update ---- */

void CMonitorMaintain::Start()
{
    LOG_MM(IVRA_LOG_ERR, "!");
    (void)SetState(MAINTAIN_STATE_RUNNING);
    // Only the presence of each file is remembered. The later steps look the descriptor up again
    // and fail the update if it has gone.
    m_u8BspPending = (FindByFileType(IVRA_FILE_TYPE_BSP) != nullptr) ? 1 : 0;
    m_u8AppPending = (FindByFileType(IVRA_FILE_TYPE_APP) != nullptr) ? 1 : 0;
    m_u16ProgressStep = 0;
    if (m_u8BspPending == 0 && m_u8AppPending == 0) {
        /* nothing of the unit's own to run: left running, the update would never end */
        LOG_MM(IVRA_LOG_ERR, "! %d %d", m_u8BspPending, m_u8AppPending);
        EndPart(MAINTAIN_STATE_FAILED);
        return;
    }
    SetTimer(1, UNIT_PROGRESS_TICKS, BspStep);
}

// Tells the owner how the update ended; without an owner nothing is reported. The timer is not
// touched here, so the callbacks that fail disarm it before calling.
void CMonitorMaintain::EndPart(u16 u16Result)
{
    if (m_pOwner != nullptr) {
        m_pOwner->ContinueUpdate(u16Result, m_clJob.GetTaskId());
    }
}

u16 CMonitorMaintain::StartScript(const SubFileDescriptor *pstFile, const char *pszScript, const char *pszTask)
{
    char acScript[SCRIPT_PATH_CAP];
    const int iLen = snprintf(acScript, sizeof(acScript), "%s/%s", pstFile->acDirectory, pszScript);
    // snprintf returns the length the whole path needs, so a result equal to the buffer size
    // already means that the last character was lost to the terminator.
    if (iLen < 0 || static_cast<size_t>(iLen) >= sizeof(acScript)) {
        LOG_MM(IVRA_LOG_ERR, "Cmd err %s,%s", pstFile->acDirectory, pszScript);
        return 1;
    }
    /* the file's whole path: a path cut short would name another file, or none */
    return UpdateScript_StartTask(pszTask, acScript, pstFile->acPath);
}

void CMonitorMaintain::BspStep(CMaintainObjectBase *pObject)
{
    CMonitorMaintain *pUnit = Unit(pObject);
    LOG_MM(IVRA_LOG_ERR, "T!");
    // The first UNIT_PROGRESS_STEPS calls only report progress and leave the timer armed for the
    // next one. The tenth is rounded down before multiplying: a total of 1005 gives 100 per step,
    // so step 3 reports 300.
    if (pUnit->m_u16ProgressStep < UNIT_PROGRESS_STEPS) {
        (void)pUnit->SetDoneLen((pUnit->GetTotalLen() / 10u) * pUnit->m_u16ProgressStep);
        ++pUnit->m_u16ProgressStep;
        return;
    }
    pUnit->m_u16ProgressStep = 0;
    // Disarmed before the script is tried, so a failed start leaves no timer running; each way
    // forward arms the next callback itself.
    pUnit->SetTimer(0, 0, nullptr);
    if (pUnit->m_u8BspPending == 1) {
        const SubFileDescriptor *pstBsp = pUnit->FindByFileType(IVRA_FILE_TYPE_BSP);
        if (pstBsp == nullptr) {
            pUnit->EndPart(MAINTAIN_STATE_FAILED);
            return;
        }
        if (pUnit->StartScript(pstBsp, UNIT_BSP_SCRIPT, UNIT_BSP_TASK) != 0) {
            LOG_MM(IVRA_LOG_ERR, "!");
            pUnit->EndPart(MAINTAIN_STATE_FAILED);
            return;
        }
        pUnit->SetTimer(1, UNIT_PROGRESS_TICKS, BspWait);
    } else if (pUnit->m_u8AppPending == 1) {
        LOG_MM(IVRA_LOG_ERR, "!");
        pUnit->SetTimer(1, UNIT_APP_DELAY_TICKS, AppStart);
    }
}

void CMonitorMaintain::BspWait(CMaintainObjectBase *pObject)
{
    CMonitorMaintain *pUnit = Unit(pObject);
    if (pUnit->m_u8BspPending != 1) {
        LOG_MM(IVRA_LOG_ERR, "!");
        pUnit->SetTimer(0, 0, nullptr);
        return;
    }
    const u8 u8Script = UpdateScript_State();
    // Returning with the timer still armed is what repeats the poll in the next period.
    if (u8Script == SCRIPT_STATE_RUNNING) {
        return;
    }
    pUnit->m_u8BspPending = 0;
    if (u8Script != SCRIPT_STATE_OK) {
        pUnit->SetTimer(0, 0, nullptr);
        pUnit->EndPart(MAINTAIN_STATE_FAILED);
    } else if (pUnit->m_u8AppPending == 1) {
        // The application script is reached only after the BSP script has ended well; a BSP
        // failure ends the whole update above.
        pUnit->SetTimer(1, UNIT_APP_DELAY_TICKS, AppStart);
    } else {
        pUnit->Finish();
    }
}

void CMonitorMaintain::AppStart(CMaintainObjectBase *pObject)
{
    CMonitorMaintain *pUnit = Unit(pObject);
    LOG_MM(IVRA_LOG_ERR, "!");
    // CheckTimer repeats a timer until it is disarmed, so without this the application script
    // would be started again each period.
    pUnit->SetTimer(0, 0, nullptr);
    const SubFileDescriptor *pstApp = pUnit->FindByFileType(IVRA_FILE_TYPE_APP);
    if (pstApp == nullptr) {
        pUnit->EndPart(MAINTAIN_STATE_FAILED);
        return;
    }
    LOG_MM(IVRA_LOG_ERR, "ToUpdApp");
    if (pUnit->StartScript(pstApp, UNIT_APP_SCRIPT, UNIT_APP_TASK) != 0) {
        LOG_MM(IVRA_LOG_ERR, "CExe Err");
        pUnit->EndPart(MAINTAIN_STATE_FAILED);
        return;
    }
    pUnit->SetTimer(1, UNIT_PROGRESS_TICKS, AppWait);
}

void CMonitorMaintain::AppWait(CMaintainObjectBase *pObject)
{
    CMonitorMaintain *pUnit = Unit(pObject);
    if (pUnit->m_u8AppPending != 1) {
        LOG_MM(IVRA_LOG_ERR, "!");
        pUnit->SetTimer(1, UNIT_PROGRESS_TICKS, nullptr);   /* left armed without a callback */
        return;
    }
    const u8 u8Script = UpdateScript_State();
    if (u8Script == SCRIPT_STATE_RUNNING) {
        return;
    }
    pUnit->m_u8AppPending = 0;
    if (u8Script != SCRIPT_STATE_OK) {
        pUnit->SetTimer(0, 0, nullptr);
        pUnit->EndPart(MAINTAIN_STATE_FAILED);
        return;
    }
    (void)WriteUpdateAttributeLog();
    pUnit->Finish();
}

void CMonitorMaintain::Finish()
{
    // The reboot waits for a later tick, so this call can finish first. The owner is told last,
    // when the timer, the final state and the full progress are already in place.
    SetTimer(1, UNIT_REBOOT_TICKS, RebootStep);
    m_u16RebootPending = 1;
    (void)SetState(MAINTAIN_STATE_DONE);
    (void)SetDoneLen(GetTotalLen());
    EndPart(MAINTAIN_STATE_DONE);
}

void CMonitorMaintain::RebootStep(CMaintainObjectBase *pObject)
{
    LOG_MM(IVRA_LOG_ERR, "R!");
    // The flag is read when the timer fires, not when it was armed. The timer is not disarmed
    // here, so with the flag clear the step comes round again each period.
    if (Unit(pObject)->m_u8RebootAfterUpdate == 1) {
        IVRA_Reboot();
    }
}

/* ---- versions and labels ---- */

u32 CMonitorMaintain::GetTotalLen()
{
    const SubFileDescriptor *pstBsp = FindByFileType(IVRA_FILE_TYPE_BSP);
    const SubFileDescriptor *pstApp = FindByFileType(IVRA_FILE_TYPE_APP);
    // Two 32-bit lengths can overflow 32 bits, so they are added in 64. A missing file counts as
    // 0.
    const u64 u64Sum = static_cast<u64>((pstBsp != nullptr) ? pstBsp->u32FileLen : 0) +
                       static_cast<u64>((pstApp != nullptr) ? pstApp->u32FileLen : 0);
    // Progress is counted in units of 50 bytes: files of 60000 and 40000 bytes give 2000. Storing
    // the total in the job is a needed side effect, since GetProgress reads it from there.
    const u32 u32Total = static_cast<u32>(u64Sum / 50u);
    m_clJob.SetTotalLen(u32Total);
    return u32Total;
}

u8 CMonitorMaintain::GetProgress()
{
    const u32 u32Total = m_clJob.GetTotalLen();
    return (u32Total == 0) ? 0 : static_cast<u8>(m_clJob.GetDoneLen() / u32Total);
}

// A return of 0 does not promise a text: a record of another kind gives 0 with length 0, and only
// a missing record or an oversized text gives 1. Callers must look at the length too.
u16 CMonitorMaintain::GetCurrentVersion(u8 u8FileType, char *pszBuffer, u8 u8Capacity, u8 *pu8Length)
{
    *pu8Length = 0;
    const MaintainFileRecord *pstRecord = FindRecordWithData(u8FileType);
    if (pstRecord == nullptr) {
        return 1;
    }
    if (pstRecord->u8Kind != kKindText) {
        return 0;
    }
    // The record need not hold a terminator, so the scan stops at its data length. The limit of 32
    // protects acText below, the capacity protects the caller's buffer, which gets no terminator.
    const size_t uLen = strnlen(reinterpret_cast<const char *>(pstRecord->pu8Data), pstRecord->u16DataLen);
    if (uLen > UPDATE_TASK_VERSION_LEN || uLen > u8Capacity) {
        LOG_MM(IVRA_LOG_ERR, "!");
        return 1;
    }
    memcpy(pszBuffer, pstRecord->pu8Data, uLen);
    *pu8Length = static_cast<u8>(uLen);
    char acText[UPDATE_TASK_VERSION_LEN + 1] = {};
    memcpy(acText, pszBuffer, uLen);
    LOG_MM(IVRA_LOG_ERR, "! %s %d", acText, static_cast<int>(uLen));
    return 0;
}

// Drops the previous upload, then walks the unit's items, numbered from 1. The first item whose
// file type matches decides the result; later ones are not tried.
u16 CMonitorMaintain::StartUpload(u8 u8FileType)
{
    LOG_MM(IVRA_LOG_INF, "! %#x", u8FileType);
    m_u8UploadFailed = 0;
    m_u16UploadLen = MAINTAIN_NO_UPLOAD;
    FreeUpload();
    CIvraEquipManager *pManager = GetEquipManager();
    u16 u16Items = 0;
    if (pManager == nullptr || pManager->GetEquipInfoItemNum(MAINTAIN_UNIT_ID, &u16Items) != 0 || u16Items == 0) {
        LOG_MM(IVRA_LOG_ERR, "!");
        m_u8UploadFailed = 1;
        /* no label read: the label sampler asks again */
        return 1;
    }
    for (u16 u16Item = 1; u16Item <= u16Items; ++u16Item) {
        u16 u16Len = 0;
        if (pManager->GetEquipInfoItemLen(MAINTAIN_UNIT_ID, u16Item, &u16Len) != 0) {
            LOG_MM(IVRA_LOG_ERR, "! %d", u16Item);
            m_u8UploadFailed = 1;
            return 1;
        }
        // Added in 32 bits, because a 16-bit length near 65535 plus the head would wrap. The block
        // is zeroed before the read, so bytes the item does not fill read as 0.
        const u32 u32ImageLen = MAINTAIN_ITEM_HEAD + static_cast<u32>(u16Len) + MAINTAIN_ITEM_SLACK + 1u;
        u8 *pu8Image = static_cast<u8 *>(SysMaintain_MemAlloc(u32ImageLen));
        if (pu8Image == nullptr) {
            LOG_MM(IVRA_LOG_ERR, "memerr");
            m_u8UploadFailed = 1;
            return 1;
        }
        memset(pu8Image, 0, u32ImageLen);
        const u16 u16Get = pManager->GetEquipInfoItem(MAINTAIN_UNIT_ID, u16Item, pu8Image);
        LOG_MM(IVRA_LOG_ERR, "! 0x%x:0x%x", u16Item, u8FileType);
        if (u16Get != 0 || pu8Image[3] != u8FileType) {
            SysMaintain_MemFree(pu8Image);
            continue;
        }
        u16 u16Ret = 1;
        // Byte 3 of the image selects the item and byte 2 says how to read its data. A matching
        // item of any other kind keeps the preset result 1.
        if (pu8Image[2] == IVRA_FILE_TYPE_ELABEL) {
            u16Ret = ReadBoardElabel(pu8Image + MAINTAIN_ITEM_HEAD, u16Len);
        }
        SysMaintain_MemFree(pu8Image);
        return u16Ret;
    }
    return 1;
}

// The item data says where the label lies in EEPROM. The label opens with a 16-byte head: 'a',
// 'A', the text length with its high byte first, and in byte 15 the sum of bytes 0 to 14 modulo
// 256. With 1 and 44 as length bytes and zeros after them, the length is 300 and the sum 97 + 65 +
// 1 + 44 = 207.
u16 CMonitorMaintain::ReadBoardElabel(const u8 *pu8ItemData, u16 u16ItemLen)
{
    /* {u16; u16 EEPROM device id; u16 offset}; a shorter block reads zeros */
    u8 au8Area[6] = {};
    memcpy(au8Area, pu8ItemData, (u16ItemLen < sizeof(au8Area)) ? u16ItemLen : sizeof(au8Area));
    CPayloadReader rd(au8Area, sizeof(au8Area));
    (void)rd.U16();
    const u16 u16Dev = rd.U16();
    const u16 u16Offset = rd.U16();
    u8 au8Head[kLabelHead] = {};
    const i32 i32Read = DRV_EepromRead(u16Dev, u16Offset, au8Head, sizeof(au8Head));
    if (i32Read < static_cast<i32>(sizeof(au8Head)) || au8Head[0] != 'a' || au8Head[1] != 'A') {
        LOG_MM(IVRA_LOG_ERR, "! %d %c %c", static_cast<int>(i32Read), au8Head[0], au8Head[1]);
        m_u8UploadFailed = 1;
        return 1;
    }
    u8 u8Sum = 0;
    for (u32 i = 0; i < 15; ++i) {
        u8Sum = static_cast<u8>(u8Sum + au8Head[i]);
    }
    const u32 u32Len = static_cast<u32>(au8Head[2]) * 256u + au8Head[3];
    if (u8Sum != au8Head[15] || u32Len < 1 || u32Len > SysMaintain_GetMaxFileLen()) {
        LOG_MM(IVRA_LOG_ERR, "!");
        m_u8UploadFailed = 1;
        return 1;
    }
    u8 *pu8Text = static_cast<u8 *>(SysMaintain_MemAlloc(u32Len + 1u));
    if (pu8Text == nullptr) {
        LOG_MM(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    const i32 i32Text = DRV_EepromRead(u16Dev, static_cast<u16>(u16Offset + kLabelHead), pu8Text, u32Len);
    // A short read counts as failure, and the buffer is freed here because SetUpload has not yet
    // been given it.
    if (i32Text < static_cast<i32>(u32Len)) {
        SysMaintain_MemFree(pu8Text);
        m_u8UploadFailed = 1;
        LOG_MM(IVRA_LOG_ERR, "! %d %d", static_cast<int>(i32Text), static_cast<int>(u32Len));
        return 1;
    }
    pu8Text[u32Len] = 0;
    // The upload length includes the terminator, so a 300-byte label is passed as 301. From here
    // on this method no longer frees the buffer.
    SetUpload(pu8Text, static_cast<u16>(u32Len + 1u));
    m_u8UploadFailed = 0;
    LOG_MM(IVRA_LOG_ERR, "! %d", static_cast<int>(m_u16UploadLen));
    return 0;
}
