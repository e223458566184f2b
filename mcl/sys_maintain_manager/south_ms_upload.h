/*
 * A file read back from a south device on a master/slave port, in practice
 * its electronic label (factory entry 5: link type 2, south, upload, command
 * word 0xE1FB). The start {FFFF; 1; 128; 0x30; FFFF} is answered with the
 * packet count and size; the packets {FFFF; 2; u16 number; 0x30; 0; sum; 0}
 * are asked for one by one (the sum: the 8-bit sum of the request's first
 * eleven bytes) and answered {value word; result; 2; u16 number; 2 bytes;
 * L; L bytes}. A timer of 10 ticks runs while the read does (every 11 ticks,
 * not re-armed by packets); three failures end the read, and so do a packet
 * out of sequence or data past the announced size.
 */
#ifndef SOUTH_MS_UPLOAD_H
#define SOUTH_MS_UPLOAD_H

#include "maintain_object.h"
#include "qta_types.h"

#define SOUTH_MS_CMD_UPLOAD 0xE1FBu

struct SouthMsAnswer;

class CUploadMsSouth : public CSouthProtocolBase {
public:
    CUploadMsSouth() = default;
    ~CUploadMsSouth() override;

    u16 ProcRecvData(const MsgHead *pstMsg) override;
    void UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile) override;
    void StopUpload(CMaintainEquipBase *pEquip, u32 u32Arg) override;
    u16 IsBusy() override { return (m_u8State != 0) ? 1 : 0; }

    u8 GetState() const { return m_u8State; }

private:
    static void OnTimeout(CMaintainObjectBase *pObject);
    void Enter(u8 u8State);
    void SendStart();
    void RequestPacket(u16 u16Packet);
    void Clear();
    void FailRead();
    u16 OnStart(const SouthMsAnswer &stAnswer);
    u16 OnPacket(const SouthMsAnswer &stAnswer);

    CMaintainEquipBase *m_pEquip = nullptr;
    u16 m_u16NextPacket = 0;
    u16 m_u16PacketCount = 0;
    u8 m_u8PacketSize = 128;
    u8 m_u8Address = 255;
    u8 m_u8State = 0;        /* 0 idle, 1 start, 2 packets */
    u8 m_u8RetryCnt = 0;
    u8 *m_pu8Buffer = nullptr;
    u16 m_u16BufferLen = 0;
    u16 m_u16Received = 0;
};

/* Factory entry 5; called once by the start-up. */
u16 SouthMsUpload_Register(void);
CProtocolBase *SouthMsUpload_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload);

#endif
