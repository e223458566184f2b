/*
 * The start-up's registration of the north master/slave package reception:
 * the web, USB and binary-protocol sources and the six south download and
 * read-back protocols register with their code (web_update.cpp,
 * usb_update.cpp, bin_update.cpp, south_*_update.cpp, south_*_upload.cpp).
 */
#include "ivra_sys_maintain.h"

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_sys_maintain_mgr.h"
#include "north_ms_update.h"

u16 NorthMsUpdate_Init(u16 u16Param)
{
    ProtocolReg_Set(8, MAINTAIN_LINK_MS, 0, 0, NORTH_MS_CMD_LOW, NORTH_MS_CMD_HIGH, NorthMsUpdate_Create);
    CProtocolBase *pProtocol = CreateProtocol(MAINTAIN_LINK_MS, u16Param, 0, 0);
    const u16 u16Ret = SysMaintain_AddProtocol(pProtocol);
    if (u16Ret != 0) {
        delete pProtocol;
        IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, IVRA_LOG_ERR, "! %d", u16Ret);
        return u16Ret;
    }
    IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, IVRA_LOG_ERR, "OK");
    return 0;
}
