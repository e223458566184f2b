/*
 * The software download into a south device on a CAN port (factory entry 0:
 * link type 10, south, download, commands 211..215). The device is reached
 * by its CAN protocol number and address through the CAN port task (raw
 * identifier layout, flag 1); the file goes in windows of at most 32 frames
 * of 8 bytes (256 bytes of the file), each window confirmed by the device's
 * frame count and its running CRC-16, and an end exchange closes the file:
 *
 *   BEGIN 211    unit: u32 frames of the file, u16 the file's CRC, u16 32
 *                device: u32, u16 (logged), u16 the window size it offers
 *   TRANSMIT 212 8 file bytes (m_Cnt 1 but on the window's last full frame;
 *                a short last frame filled with 0xFF)
 *   CONFIRM 213  unit: u32 frames sent, u16 CRC, 0 0; device: its count and CRC
 *   END 214      as CONFIRM
 * (big-endian data). Lost answers are repeated on the 200 ms tick: BEGIN
 * every 6 ticks (the first 101 ticks after the start, to the device's own
 * address, the next to 126), 5 a run; CONFIRM every 2 ticks, 100 a window
 * send, 5 sends a window; END every 11 ticks, 20 a run. A run that cannot
 * be completed is started again from the file's start after 300 ticks; the
 * third failed run fails the file.
 */
#ifndef SOUTH_CAN_UPDATE_H
#define SOUTH_CAN_UPDATE_H

#include <cstdio>

#include "maintain_object.h"
#include "qta_types.h"

#define SOUTH_CAN_BEGIN     211u
#define SOUTH_CAN_TRANSMIT  212u
#define SOUTH_CAN_CONFIRM   213u
#define SOUTH_CAN_END       214u
#define SOUTH_CAN_WINDOW    256u       /* bytes: 32 frames of 8 */
#define SOUTH_CAN_OWNER_KEY 10u

/* CRC-16 of the polynomial 0x1021 in the shift-in form, continuing from u16Crc
 * (each byte b: crc = T[crc >> 8] ^ ((crc << 8) | b)); a run starts at 0. */
u16 SouthCan_Crc16(u16 u16Crc, const u8 *pu8Data, u32 u32Length);

class CSouthCANUpdate : public CSouthProtocolBase {
public:
    CSouthCANUpdate();
    ~CSouthCANUpdate() override;

    u16 ProcRecvData(const MsgHead *pstMsg) override;
    void UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile) override;
    void Stop(CMaintainEquipBase *pEquip) override;

    /* For tests and the tools: the state (0 idle, 1 BEGIN sent, 3 window sent, 4 END sent). */
    u32 GetFsmState() const { return m_u32FsmState; }

private:
    static void OnStartDelay(CMaintainObjectBase *pObject);
    static void OnBeginTimeout(CMaintainObjectBase *pObject);
    static void OnFirstWindow(CMaintainObjectBase *pObject);
    static void OnConfirmTimeout(CMaintainObjectBase *pObject);
    static void OnEndTimeout(CMaintainObjectBase *pObject);

    u16 SendFrame(u8 u8Command, u8 u8Cnt, const u8 au8Data[8]);
    u16 SendBegin();
    u16 SendWindow();
    u16 SendConfirm();
    u16 SendEnd();
    i32 ReadChunk();
    u16 OnBeginAnswer(const MsgHead *pstMsg);
    u16 OnConfirmAnswer(const MsgHead *pstMsg);
    u16 OnEndAnswer(const MsgHead *pstMsg);
    void FailRun();
    void Restart();
    void ClearRun();
    void ResetRun();
    void FinishFile(u16 u16Result);
    void CloseStream();
    void FreeBuffer();

    u8 m_u8BeginTries = 0;
    u8 m_u8ConfirmTries = 0;
    u8 m_u8EndTries = 0;
    u8 m_u8WindowSends = 0;
    u32 m_u32FsmState = 0;
    SubFileDescriptor *m_pstFile = nullptr;
    FILE *m_pStream = nullptr;
    CMaintainEquipBase *m_pEquip = nullptr;
    u16 m_u16WindowSize = 32;
    u8 m_u8Address = 0;
    u16 m_u16MsgSeq = 0;
    u32 m_u32Offset = 0;
    u32 m_u32FrameIndex = 0;
    u32 m_u32WindowFrameIndex = 0;   /* frameIndex at the start of the current window */
    u16 m_u16Crc = 0;
    u16 m_u16WindowCrc = 0;
    u32 m_u32ChunkLen = 0;
    u8 m_u8Restarts = 0;
    u8 *m_pu8Buffer = nullptr;
    u64 m_u64Registered = 0;         /* the protocol numbers registered with the port, one bit each */
};

/* Factory entry 0; called once by the start-up. */
u16 SouthCanUpdate_Register(void);
CProtocolBase *SouthCanUpdate_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload);

#endif
