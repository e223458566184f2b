/*
 * What the SSU (solar supply) factory, its modules and the port summary
 * share: the types and ids, the port item and the system-signal reference
 * given at start-up, the frames of the SSU CAN protocol (protocol 0x25,
 * address, control byte 0x40 values, 0x50 identity, 0x80 set; data 0-1 the
 * protocol signal, 2-3 a u16, 4-7 a u32, all big-endian), the identity and
 * version texts, the PV-array fault timing and the status debounce, and the
 * lookup of the modules of one port. Everything runs in "EQMTASK".
 */
#ifndef SSU_PUBLIC_H
#define SSU_PUBLIC_H

#include "equip_tool_can.h"
#include "ivra_equip_mgr.h"

#define IVRA_EQUIP_TYPE_SSU          0x8012u
#define IVRA_EQUIP_TYPE_SSU_SUMMARY  0x8011u
#define SSU_SUMMARY_ID               17u

#define SSU_PROTOCOL         0x25u
#define SSU_PROTOCOL_BUS     0x1Cu   /* the modules' own frames: 0x10 asks for a rediscovery */
#define SSU_CTRL_VALUES      0x40u
#define SSU_CTRL_IDENTITY    0x50u
#define SSU_CTRL_SET         0x80u
#define SSU_CTRL_REDISCOVER  0x10u
#define SSU_REPLY_RESTART    3u      /* reply code of a module that lost its address */
#define SSU_BROADCAST_ADDR   0u
#define SSU_RECOVERY_ADDR    126u    /* a module whose software update failed */
#define SSU_MAX_SLOT         125u
#define SSU_MAX_PORTS        5u
#define SSU_SERIAL_LEN       20u
#define SSU_ELABEL_LEN       2048u

/* Module signals the factory and the summary read or write. */
#define SSU_SIG_SLOT         0x1001u
#define SSU_SIG_SW_VER       0x1006u
#define SSU_SIG_ADDR         0x1009u
#define SSU_SIG_HW_VER       0x100Bu
#define SSU_SIG_RATED_CURR   0x100Du
#define SSU_SIG_IDENT_WORD   0x100Fu
#define SSU_SIG_COMM_FAIL    0x1010u
#define SSU_SIG_SERIAL       0x1011u
#define SSU_SIG_ELABEL       0x101Bu
#define SSU_SET_UPDATE_FAIL  0x2006u

/* One CAN port of SSU modules (8 bytes). */
typedef struct {
    u16 u16PortModule;
    u16 u16HighestSlot;   /* at most 125 */
    u16 u16SummaryFlag;   /* 1: a summary for the port */
    u16 u16SlotFromHw;    /* 1: slot from the hardware address, else 0 */
} SsuPortCfg;

/* A signal of another equipment the models copy: the system's control mode. */
typedef struct {
    u16 u16EquipType;
    u16 u16EquipId;
    u16 u16SigId;
} SsuSysSigRef;

/* ---- frames ---- */

/* Posts a protocol-0x25 frame (head byte 3 is 1, eight data bytes) to the port: the send's result. */
u16 Ssu_SendFrame(u16 u16PortModule, u8 u8Addr, u8 u8Control, u16 u16ProtoSig, u16 u16Value, u32 u32Value);
/* The received frame of a CAN port message; false when it is malformed. */
bool Ssu_ParseFrame(const MsgHead *pstMsg, CanRecvFrame *pstFrame);
inline u8 Ssu_FrameAddr(const CanRecvFrame &f) { return f.au8Head[0]; }
inline u8 Ssu_FrameProtocol(const CanRecvFrame &f) { return f.au8Head[1]; }
inline u8 Ssu_FrameControl(const CanRecvFrame &f) { return f.au8Head[2]; }

/* ---- identity ---- */

/* ((4 h) and 0xFF) + l + 1 of the hardware address h:l, kept to 8 bits. */
u16 Ssu_SlotFromHwAddr(u16 u16HwAddr);
/* Serial characters 12..19 from the identity word of answer 2. */
void Ssu_SerialTail(u32 u32Word, u8 *pu8Serial);
/* Six identity characters: true when all are digits or letters. */
bool Ssu_SerialPartOk(const u8 *pu8Chars);
/* The 5-byte texts of answer 5: "V" major minor(2 digits) and the hardware letter. */
void Ssu_SwVersionText(u8 u8Major, u8 u8Minor, u8 *pu8Text);
void Ssu_HwVersionText(u8 u8Hw, u8 *pu8Text);

/* ---- PV-array fault and status debounce ---- */

typedef struct {
    float fLowSeconds;    /* with the input below 20 V */
    float fHighSeconds;   /* with the input above 50 V */
} SsuPvTimes;

/* One evaluation after the seconds elapsed; returns the new fault flag (the old one
 * when it does not change). Without a valid voltage both times restart. */
u32 Ssu_PvStep(SsuPvTimes *pstTimes, bool bValid, float fVolt, float fElapsed, u32 u32Fault);

/* A status bit seen once more: the new value of the signal, which takes the bit
 * only after three answers in a row that differ from it. */
u32 Ssu_Debounce(u8 *pu8Count, u32 u32Signal, u32 u32Bit, bool *pbChanged);

/* ---- the modules of one port ---- */

/* The stored port module of a module or a summary (0xFFFF for anything else). */
u16 Ssu_PortOf(CIvraEquipmentBase *pEquip);
/* The module of the port whose signal equals the value (u32), the last in instance order. */
CIvraEquipmentBase *Ssu_FindBySig(CIvraEquipManager *pManager, u16 u16Port, u16 u16SigId, u32 u32Value);
CIvraEquipmentBase *Ssu_FindBySlot(CIvraEquipManager *pManager, u16 u16Port, u16 u16Slot);
/* The summary of the port (type 0x8011 with text byte 0 = the port module's low byte). */
CIvraEquipmentBase *Ssu_FindSummary(CIvraEquipManager *pManager, u16 u16Port);

#endif
