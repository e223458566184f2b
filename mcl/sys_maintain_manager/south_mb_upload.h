/*
 * A file read back from a south device on a Modbus port, in practice its
 * electronic label (factory entry 4: link type 1, south, upload, keys
 * 0x4105..0x410C). Requests of function 0x41 to the port as 0x609 {u16 0;
 * u16 10; u16 0; n; frame}: the size (sub-function 5) gives the length and
 * the packet size, the packets (6) come one by one (packet P at P x size),
 * and the CRC request (12) gives the file's CRC-16/MODBUS. Each step waits
 * 10 ticks; three time-outs in a row end the read: failed while sizes or
 * packets are asked for, accepted unverified when only the CRC is missing.
 * A CRC that differs is asked for again at the next time-out. A packet out
 * of order, of another file type or running past the announced length is
 * ignored; a length of 65,536 or more is not read (the read-back length is
 * 16 bits wide).
 */
#ifndef SOUTH_MB_UPLOAD_H
#define SOUTH_MB_UPLOAD_H

#include "maintain_object.h"
#include "qta_types.h"

class CUploadMbSouth : public CSouthProtocolBase {
public:
    CUploadMbSouth() = default;
    ~CUploadMbSouth() override;

    u16 ProcRecvData(const MsgHead *pstMsg) override;
    void UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile) override;
    void StopUpload(CMaintainEquipBase *pEquip, u32 u32Arg) override;
    u16 IsBusy() override { return (m_u8State != 0) ? 1 : 0; }

    u8 GetState() const { return m_u8State; }

private:
    static void OnTimeout(CMaintainObjectBase *pObject);
    u16 Send(u8 u8Sub, const u8 *pu8Data, u8 u8N);
    void SendSize();
    void SendPacket(u16 u16Packet);
    void SendSum();
    void SendNext();
    void Reset();
    void Deliver(u16 u16Result);
    u16 OnSize(const struct SouthMbAnswer &stAnswer);
    u16 OnPacket(const struct SouthMbAnswer &stAnswer);
    u16 OnSum(const struct SouthMbAnswer &stAnswer);

    CMaintainEquipBase *m_pFileDes = nullptr;
    u8 m_u8State = 0;            /* 0 idle, 1 size asked, 2 packets, 3 CRC asked */
    u8 m_u8PacketSize = 0;
    u16 m_u16PacketCount = 0;
    u16 m_u16NextPacket = 0;
    u16 m_u16Crc = 0;
    u8 *m_pu8Buffer = nullptr;
    u32 m_u32Length = 0;         /* the announced total length */
    u8 m_u8FileType = 0;
    u8 m_u8RetryCnt = 0;
};

/* Factory entry 4; called once by the start-up. */
u16 SouthMbUpload_Register(void);
CProtocolBase *CreateSouthMbUpload(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload);

#endif
