/*
 * What the programs that drive the LCD frame themselves (the fuzz targets and
 * the benchmarks) share: key and LCD drivers of their own and an idle task
 * to own the modules, the test font, the requests the frame sent taken
 * from the modules' queues, answers posted to module 20, little-endian
 * payloads, and a tree row's node. Header only.
 */
#ifndef ZEV_LUI_FRAME_DRIVE_H
#define ZEV_LUI_FRAME_DRIVE_H

#include <cstdlib>
#include <cstring>
#include <vector>

#include "drv_key.h"
#include "drv_lcd.h"
#include "ivra_modules.h"
#include "lui_menu_base.h"
#include "msg_manager.h"
#include "qta.h"

namespace luifuzz {

/* No key pressed; a 128 x 48 panel whose every printed bitmap is read whole (a short one shows under
 * ASan) and whose driver refuses a corner beyond its byte range; the body of a task that only owns
 * modules. */
inline i32 KeyInit() { return 0; }
inline i32 KeyRead() { return 0; }
inline i32 LcdInit(u16) { return 0; }
inline i32 LcdCtl(u16, u8 u8Cmd, u32 *pu32Arg)
{
    if (u8Cmd == DRV_LCD_SIZE && pu32Arg != nullptr) {
        *pu32Arg = 0x00300080u;
    }
    return 0;
}
inline i32 LcdPrint(u16, u16 x, u16 y, u16 w, u16 h, const u8 *pu8Bitmap)
{
    if (pu8Bitmap == nullptr || x > 0xFF || y > 0xFF) {
        abort();
    }
    volatile u8 u8Sum = 0;
    const u32 u32Bytes = static_cast<u32>((w + 7) / 8) * h;
    for (u32 i = 0; i < u32Bytes; ++i) {
        u8Sum = static_cast<u8>(u8Sum + pu8Bitmap[i]);
    }
    (void)u8Sum;
    return 0;
}
inline i32 LcdRead(u16, u8 *, u32) { return 0; }

inline void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

/* Glyph records of the printable ASCII characters, a mark in the first row of each. */
inline std::vector<u8> TestGlyphs()
{
    std::vector<u8> v;
    for (u32 c = 0x20; c < 0x7F; ++c) {
        v.insert(v.end(), {0, 0, static_cast<u8>(c), 0x80});
        v.insert(v.end(), 11, 0);
    }
    return v;
}

/* A request one of the modules got from the frame. */
struct Request {
    u16 u16Module;
    u16 u16Type;
    u16 u16Seq;
    std::vector<u8> payload;
};

/* Every request waiting at the modules, module by module. */
inline std::vector<Request> Drain(const u16 *pu16Modules, size_t uModules)
{
    std::vector<Request> out;
    for (size_t i = 0; i < uModules; ++i) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(pu16Modules[i], &pstMsg, 0) == 0 && pstMsg != nullptr) {
            const u8 *pu8 = IVRA_MsgPayload(pstMsg);
            out.push_back({pu16Modules[i], pstMsg->u16MsgType, pstMsg->u16Sequence,
                           std::vector<u8>(pu8, pu8 + pstMsg->u16PayloadLen)});
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
    return out;
}

/* An answer of the request's type and sequence from its module, posted to module 20 (not handled yet). */
inline bool PostAnswer(const Request &stReq, const u8 *pu8, size_t uLen)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(stReq.u16Module, stReq.u16Type, stReq.u16Seq, static_cast<u16>(uLen));
    if (pstMsg == nullptr) {
        return false;
    }
    if (uLen != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8, uLen);
    }
    if (IVRA_MsgPost(IVRA_MODULE_LUI, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
        return false;
    }
    return true;
}

/* A little-endian value of 1 to 4 bytes appended. */
inline void Put(std::vector<u8> &b, u32 v, int iBytes)
{
    for (int i = 0; i < iBytes; ++i) {
        b.push_back(static_cast<u8>(v >> (8 * i)));
    }
}

/* A 269 answer of one group: n equipments of the type, ids from the first, ordinals 1..n, no names. */
inline std::vector<u8> EquipInfoAnswer(u16 u16Type, u16 u16FirstId, u16 u16Count)
{
    std::vector<u8> b;
    Put(b, 0, 2);
    Put(b, 0, 2);
    Put(b, 1, 2);
    Put(b, u16Type, 2);
    Put(b, u16Count, 2);
    for (u16 i = 0; i < u16Count; ++i) {
        Put(b, static_cast<u16>(u16FirstId + i), 2);
        Put(b, static_cast<u16>(i + 1), 2);
        b.resize(b.size() + 20, 0);
    }
    return b;
}

/* A 266 answer: n conditions, every one true. */
inline std::vector<u8> TrueConditionsAnswer(u16 u16Count)
{
    std::vector<u8> b;
    Put(b, u16Count, 2);
    Put(b, 0, 2);
    for (u16 i = 0; i < u16Count; ++i) {
        Put(b, 0, 2);
        Put(b, 5, 2);
        b.insert(b.end(), {1, 0, 0, 0});
    }
    return b;
}

/* A 770 answer: two active alarms 0x3001 of the equipments 11 and 12 (serials 40, 41), major,
 * started 2024-03-05 06:07:08. */
inline std::vector<u8> TwoActiveAlarmsAnswer()
{
    std::vector<u8> b;
    Put(b, 2, 2);
    for (u32 i = 0; i < 2; ++i) {
        Put(b, 40 + i, 4);
        Put(b, 11 + i, 2);
        Put(b, 0x3001, 2);
        Put(b, 1709618828, 4);
        Put(b, 0, 4);
        Put(b, 0x4000, 2);
        Put(b, 0, 2);
    }
    return b;
}

/* The node of a tree row below p (its siblings included); null when none. */
inline CIvraMenuBase *Find(CIvraMenuBase *p, s16 s16Row)
{
    for (; p != nullptr; p = p->GetNext()) {
        if (p->GetNodeIndex() == s16Row) {
            return p;
        }
        CIvraMenuBase *pIn = Find(p->GetFirstChild(), s16Row);
        if (pIn != nullptr) {
            return pIn;
        }
    }
    return nullptr;
}

}  // namespace luifuzz

#endif
