/*
 * Fuzz target: the USB source's 0x702 and the archives it unpacks. An input
 * is a run of steps {u8 kind; u8 length; bytes}: kind 0 sends the bytes as
 * 0x702; kind 1 sends a well-formed one naming one of a few folders and
 * names (bytes 0 and 1 choose) - a package on the stick signed with the
 * run's own key, an unsigned one, "bad.tar.gz" and "bad.zip", a ".tar", a
 * missing one; kinds 2 and 3 write the rest of the bytes as "bad.tar.gz" or
 * "bad.zip" on the stick. Whatever they hold, 0x702 is answered once: {u16
 * 0; u8 n >= 1; n versions that fill the answer} or a result of 1, 16, 18,
 * 19 or 20 alone, and a refusal with 19 (no archive here is above 12 MiB)
 * or 20 leaves "/tmp/update" as it was.
 */
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "board.h"
#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_archive.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "msg_manager.h"
#include "qta.h"
#include "signed_package.h"

namespace {

constexpr u16 kPeer = IVRA_MODULE_LUI;
const char *const kDirs[] = {"/mnt/usb/sda1", "/mnt/usb/sda1/", "/tmp", "/mnt/usb/sda1/../sda1", "/mnt/usb"};
const char *const kNames[] = {"pkg.tar.gz", "plain.tar.gz", "bad.tar.gz", "bad.zip", "pkg.tar", "none.zip"};
const char kKeys[] = "<BigPacket>\nType=224\nBigName=pkg.tar.gz\nBigVersion=V2\nPatch=0\nSubCount=2\n<SubPacket>\n"
                     "SubPacket=1\nEquipTypeID=8\nFileType=176\nFileName=a.bin\nFileLen=3\nFileCrc=1\nSubVersion=A\n"
                     "SubPacket=2\nEquipTypeID=9\nFileType=177\nFileName=b.bin\nFileLen=9\nFileCrc=1\nSubVersion=B\n";
const char kMark[] = "/tmp/update/mark";

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

bool Put(const std::string &path, const std::string &content)
{
    return zevfuzz::PutBoardFile(path.c_str(), reinterpret_cast<const u8 *>(content.data()), content.size());
}

/* The package's files in a folder of their own, packed onto the stick. */
bool Package(const std::string &archive, const std::string &config)
{
    zevfuzz::EmptyBoardDir("/tmp/src");
    return Put("/tmp/src/config.txt", config) && Put("/tmp/src/update.sh", "#!/bin/sh\necho OK\n") &&
           Put("/tmp/src/a.bin", "aaa") && IVRA_ArchiveFolderFiles(archive.c_str(), "/tmp/src") == 0;
}

CSysMaintainManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        BRD_MkdirAll("/mnt/usb/sda1", 0755) != 0 || BRD_MkdirAll("/tmp/src", 0755) != 0 ||
        !zevfuzz::MakeUpdateKey()) {
        return nullptr;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    const std::string config =
        zevfuzz::SignedConfig(kKeys, {{"a.bin", "aaa"}, {"update.sh", "#!/bin/sh\necho OK\n"}});
    u32 u32Task = 0;
    if (config.empty() || !Package("/mnt/usb/sda1/pkg.tar.gz", config) ||
        !Package("/mnt/usb/sda1/plain.tar.gz", kKeys) || !Put("/mnt/usb/sda1/pkg.tar", "tar") ||
        QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(kPeer, u32Task, 0x1, 256) != 0) {
        return nullptr;
    }
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pManager == nullptr || SysMaintain_AddEquip(MAINTAIN_UNIT_ID) != 0 || UsbUpdate_Register() != 0) {
        return nullptr;
    }
    return pManager;
}

std::string Text(const char *psz) { return std::string(1, static_cast<char>(strlen(psz))) + psz; }

void Check(const u8 *p, size_t uLen)
{
    bool bOk = false;
    if (uLen == 2) {
        const u16 u16Result = static_cast<u16>(p[0] | (p[1] << 8));
        bOk = u16Result == 1 || u16Result == 16 || u16Result == 18 || u16Result == 19 || u16Result == 20;
        struct stat st;
        if ((u16Result == 19 || u16Result == 20) && BRD_Stat(kMark, &st) != 0) {
            bOk = false;
        }
    } else if (uLen >= 3 && p[0] == 0 && p[1] == 0 && p[2] >= 1) {
        size_t uAt = 3;
        for (size_t i = 0; i < p[2] && uAt < uLen; ++i) {
            uAt += 1u + p[uAt];
        }
        bOk = uAt == uLen;
    }
    if (!bOk) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static CSysMaintainManager *s_pManager = SetUp();
    if (s_pManager == nullptr) {
        return 0;
    }
    static u16 s_u16Seq = 0;
    zevfuzz::FuzzRecords records(pData, uSize);
    zevfuzz::FuzzRecord stRec;
    while (records.Next(&stRec, 1)) {
        const u8 u8Kind = stRec.pu8Head[0] % 4;
        const u8 *pu8 = stRec.pu8Data;
        const size_t uLen = stRec.uLen;
        if (u8Kind >= 2) {
            (void)zevfuzz::PutBoardFile(u8Kind == 2 ? "/mnt/usb/sda1/bad.tar.gz" : "/mnt/usb/sda1/bad.zip", pu8, uLen);
            continue;
        }
        std::string payload(reinterpret_cast<const char *>(pu8), uLen);
        if (u8Kind == 1) {
            payload = Text(kDirs[(uLen > 0 ? pu8[0] : 0) % (sizeof(kDirs) / sizeof(kDirs[0]))]) +
                      Text(kNames[(uLen > 1 ? pu8[1] : 0) % (sizeof(kNames) / sizeof(kNames[0]))]);
        }
        if (BRD_MkdirAll("/tmp/update", 0700) != 0 || !Put(kMark, "mark")) {
            return 0;
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(kPeer, IVRA_MSG_UPD_USB_START, ++s_u16Seq, static_cast<u16>(payload.size()));
        if (pstMsg == nullptr) {
            return 0;
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        (void)s_pManager->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        unsigned uAnswers = 0;
        MsgHead *pstAnswer = nullptr;
        while (IVRA_MsgRecv(kPeer, &pstAnswer, 0) == 0 && pstAnswer != nullptr) {
            ++uAnswers;
            if (pstAnswer->u16MsgType != IVRA_MSG_UPD_USB_START || pstAnswer->u16Sequence != s_u16Seq) {
                __builtin_trap();
            }
            Check(IVRA_MsgPayload(pstAnswer), pstAnswer->u16PayloadLen);
            IVRA_MsgFree(pstAnswer);
            pstAnswer = nullptr;
        }
        if (uAnswers != 1) {
            __builtin_trap();
        }
    }
    return 0;
}
