/* Shared set-up of the user-manager fuzz targets: a board of their own with
 * factory account files in the software bank ("admin" on the LCD and the
 * web, "vxrdkohrs" for the network management, all with password 640275). */
#ifndef USR_FUZZ_SUPPORT_H
#define USR_FUZZ_SUPPORT_H

#include <stdlib.h>
#include <string.h>

#include <memory>

#include "board_banks.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "usr_record_store.h"

inline bool UsrFuzzReady()
{
    static const bool s_bReady = [] {
        if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x100000) != 0 || IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE) != 0 ||
            IVRA_MsgManagerInit() != 0) {
            return false;
        }
        setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(1772618400u);
        std::unique_ptr<RecordImage> records(new RecordImage{});
        std::unique_ptr<SaltImage> salts(new SaltImage{});
        records->stHead = UserRecordHead{2, 3, 3, 1};
        const char *apszNames[3] = {"admin", "admin", "vxrdkohrs"};
        for (u8 i = 0; i < 3; ++i) {
            UserRecord &r = records->astRecords[i];
            strncpy(r.szName, apszNames[i], USR_NAME_LEN);
            memcpy(salts->astRecords[i].szName, r.szName, USR_NAME_LEN);
            memset(salts->astRecords[i].au8Salt, 'a' + i, USR_SALT_LEN);
            u8 au8Value[USR_HASH_LEN];
            (void)UsrSha256Text("640275", 6, au8Value);
            (void)UsrSaltWith(salts->astRecords[i].au8Salt, au8Value, 3);
            memcpy(r.acHash, au8Value, USR_HASH_LEN);
            r.u8Level = 3;
            r.u8Kind = static_cast<u8>(i + 1);
            r.u8Scheme = 3;
        }
        salts->u32Count = 3;
        std::unique_ptr<u8[]> buf(new u8[USR_RECORD_FILE_MAX + USR_SALT_FILE_MAX]);
        u32 u32Len = UsrRecordFileBytes(*records, buf.get());
        bool bOk = zevfuzz::PutBoardFile(BRD_BANK0_ROOT USR_DEFAULT_RECORD_FILE, buf.get(), u32Len);
        u32Len = UsrSaltFileBytes(*salts, buf.get());
        return bOk && zevfuzz::PutBoardFile(BRD_BANK0_ROOT USR_DEFAULT_SALT_FILE, buf.get(), u32Len);
    }();
    return s_bReady;
}

#endif
