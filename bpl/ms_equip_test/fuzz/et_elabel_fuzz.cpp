/*
 * Fuzz target: the label commands of the equipment-test mode as the frame
 * hands them over, and the label heads they read from the EEPROM images. An
 * input is a run of requests {u8 route; u8 length; bytes}: route bit 0 picks
 * 0xFB (read) or 0xFE (write), bit 1 device type 0xE1 or 0xC9, bit 2 a
 * payload cut short before its request data; the bytes are the request
 * data. The writes reach the heads too (0x0800, 0x9000 and 0x9800 are the
 * heads of the three areas), so the reads that follow parse what the input
 * wrote. The first 16 bytes of the input are also checked as a head. Each
 * input starts from blank images and a label state that has read no head.
 * Every answer must be one frame: payload = big-endian length + 4, within
 * the largest answer of 143 bytes.
 */
#include <stddef.h>
#include <string.h>

#include <cstdlib>

#include "et_elabel.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

const char *const kImages[] = {"/sys/class/i2c-adapter/i2c-0/0-0050/eeprom",
                               "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom"};
const size_t kImageSizes[] = {8192, 16384};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    return QTA_TaskCreate("PORT", &u32Task, IdleTask, 20, 0, 0, nullptr) == 0 &&
           IVRA_MsgModuleReg(IVRA_MODULE_PORT_MSP1, u32Task, 0x1, 64) == 0;
}

void BlankImages()
{
    static u8 s_au8Blank[16384];
    memset(s_au8Blank, 0xFF, sizeof(s_au8Blank));
    for (size_t i = 0; i < 2; ++i) {
        (void)zevfuzz::PutBoardFile(kImages[i], s_au8Blank, kImageSizes[i]);
    }
}

void CheckAnswers()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_MSP1, &pstMsg, 0) == 0) {
        const u8 *pu8 = IVRA_MsgPayload(pstMsg);
        const u16 u16Len = pstMsg->u16PayloadLen;
        if (u16Len < 8 || u16Len > 143 || static_cast<u16>((pu8[2] << 8) | pu8[3]) + 4u != u16Len) {
            abort();
        }
        IVRA_MsgFree(pstMsg);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady) {
        return 0;
    }
    if (size >= ET_ELABEL_HEAD_LEN) {
        bool bValid = false;
        const EtElabelArea *pstArea = EtFindElabelArea(data[0]);
        const u16 u16Room = (pstArea != nullptr) ? pstArea->u16Room : 0x0800;
        if (EtElabelTextLen(data, u16Room, &bValid) > u16Room) {
            abort();
        }
    }
    BlankImages();
    CMsEquipElabel elabel;
    size_t at = 0;
    while (at + 2 <= size) {
        const u8 u8Route = data[at];
        size_t uLen = data[at + 1];
        at += 2;
        if (uLen > size - at) {
            uLen = size - at;
        }
        const bool bCut = (u8Route & 4) != 0;
        const u16 u16Payload = static_cast<u16>(bCut ? (uLen % 10) : 10 + uLen);
        MsgHead *pstReq = IVRA_MsgAlloc(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, u16Payload);
        if (pstReq == nullptr) {
            break;
        }
        u8 *pu8 = IVRA_MsgPayload(pstReq);
        const u8 u8Code = (u8Route & 1) ? ET_ELABEL_CMD_WRITE : ET_ELABEL_CMD_READ;
        const u8 au8Head[10] = {0, 0, 0, 3, 0, static_cast<u8>(uLen + 4), static_cast<u8>((u8Route & 2) ? 0xE1 : 0xC9), u8Code, 0, 0};
        memcpy(pu8, au8Head, (u16Payload < 10) ? u16Payload : 10);
        if (!bCut) {
            memcpy(pu8 + 10, data + at, uLen);
        }
        if (u8Code == ET_ELABEL_CMD_READ) {
            elabel.ProcElabelCmd(pstReq);
        } else {
            elabel.WriteElabel(pstReq, u8Code);
        }
        IVRA_MsgFree(pstReq);
        CheckAnswers();
        at += uLen;
    }
    return 0;
}
