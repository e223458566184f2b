/* Bounded readers of the logic command requests and the export copy. */
#include "plc_requests.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "board.h"
#include "equip_file_util.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

namespace {

void ReadInput(const u8 **ppu8Cursor, PlcInput *pstIn)
{
    *pstIn = PlcInput{};
    IVRA_GetU16LE(ppu8Cursor, &pstIn->u16Type);
    IVRA_GetU32LE(ppu8Cursor, &pstIn->u32Param);
    IVRA_GetU16LE(ppu8Cursor, &pstIn->u16SigId);
}

}  // namespace

u16 PlcParseBody(const u8 *pu8Body, u32 u32Len, PlcCmd *pCmd)
{
    if (pu8Body == nullptr || u32Len < PLC_BODY_LEN) {
        return 1;
    }
    PlcCmd stNew = *pCmd;
    const u8 *pu8Cursor = pu8Body;
    ReadInput(&pu8Cursor, &stNew.stIn1);
    ReadInput(&pu8Cursor, &stNew.stIn2);
    IVRA_GetU16LE(&pu8Cursor, &stNew.u16LogicType);
    IVRA_GetU16LE(&pu8Cursor, &stNew.u16HystIsFloat);
    IVRA_GetU32LE(&pu8Cursor, &stNew.u32Hyst);
    IVRA_GetU16LE(&pu8Cursor, &stNew.u16OutType);
    IVRA_GetU32LE(&pu8Cursor, &stNew.u32OutIndex);
    if (!PlcCodesKnown(stNew)) {
        return 1;
    }
    *pCmd = stNew;
    return 0;
}

u16 PlcParseEdit(const u8 *pu8Payload, u32 u32Len, u16 *pu16Id, PlcCmd *pCmd, PlcName *pName)
{
    if (pu8Payload == nullptr || u32Len < 2 + PLC_BODY_LEN) {
        return 1;
    }
    const u8 *pu8Cursor = pu8Payload;
    u16 u16Id = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16Id);
    PlcCmd stCmd = *pCmd;
    if (PlcParseBody(pu8Cursor, u32Len - 2, &stCmd) != 0) {
        return 1;
    }
    *pName = PlcName{};
    if (stCmd.u16OutType == PLC_OUTPUT_TYPE_CUSTOM_ALARM) {
        const u8 *pu8Text = pu8Payload + 2 + PLC_BODY_LEN;
        const u32 u32Rest = u32Len - 2 - PLC_BODY_LEN;
        pName->bPresent = true;
        while (pName->u32Len < PLC_NAME_LEN && pName->u32Len < u32Rest && pu8Text[pName->u32Len] != 0) {
            pName->au8Text[pName->u32Len] = pu8Text[pName->u32Len];
            ++pName->u32Len;
        }
    }
    *pu16Id = u16Id;
    *pCmd = stCmd;
    return 0;
}

u16 PlcParsePath(const u8 *pu8Payload, u32 u32Len, char *pszOut, u32 u32OutSize)
{
    if (pu8Payload == nullptr || u32Len < 3) {
        return 1;
    }
    const u8 *pu8Cursor = pu8Payload + 1;
    u16 u16PathLen = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16PathLen);
    if (u16PathLen == 0 || u16PathLen > u32Len - 3) {
        return 1;
    }
    u32 u32Text = u16PathLen;
    if (pu8Cursor[u32Text - 1] == 0) {
        --u32Text;
    }
    if (u32Text == 0 || u32Text >= PLC_PATH_BUF || memchr(pu8Cursor, 0, u32Text) != nullptr) {
        return 1;
    }
    char szPath[PLC_PATH_BUF] = {0};
    memcpy(szPath, pu8Cursor, u32Text);
    return (EquipConfinePath(szPath, EQM_AREAS_CFG_TRANSFER, false, pszOut, u32OutSize) == 0) ? 0 : 1;
}

u16 PlcExportFile(const char *pszCfgPath, const char *pszTarget)
{
    char szTemp[PLC_PATH_BUF + 8] = {0};
    if (snprintf(szTemp, sizeof(szTemp), "%s.tmp~", pszTarget) >= static_cast<int>(sizeof(szTemp))) {
        return 1;
    }
    FILE *pSource = EquipOpenFile(pszCfgPath, "r");
    if (pSource == nullptr) {
        return 1;
    }
    (void)BRD_Unlink(szTemp);
    FILE *pDest = EquipOpenFile(szTemp, "wx");
    bool bOk = pDest != nullptr && EquipCopyOpenFile(pSource, pDest);
    (void)fclose(pSource);
    if (pDest != nullptr) {
        bOk = (fsync(fileno(pDest)) == 0) && bOk;
        bOk = (fclose(pDest) == 0) && bOk;
    }
    if (!bOk || BRD_Rename(szTemp, pszTarget) != 0) {
        (void)BRD_Unlink(szTemp);
        IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_ERR, "export to %s failed", pszTarget);
        return 1;
    }
    (void)EquipSyncFolderOf(pszTarget);
    return 0;
}
