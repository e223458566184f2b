/*
 * A file read back from a south device on a CAN port, in practice its
 * electronic label (factory entry 3: link type 10, south, upload, command
 * 210). The unit sends one request (RT_GET_ELABEL 210, eight zero bytes);
 * the device answers with numbered frames {result nibble and a 12-bit frame
 * number from 1, 6 file bytes}, the last one with m_Cnt 0. The read is
 * registered with the port from its start to its end; a silent device gets
 * the request again every third tick and the fourth expiry of the read fails
 * it. A frame out of order, a non-zero result or one that would pass the
 * maximum read-back length fails the read at once.
 */
#ifndef SOUTH_CAN_UPLOAD_H
#define SOUTH_CAN_UPLOAD_H

#include "maintain_object.h"
#include "qta_types.h"

#define SOUTH_CAN_GET_LABEL 210u

class CUploadCanSouth : public CSouthProtocolBase {
public:
    CUploadCanSouth() = default;
    ~CUploadCanSouth() override;

    u16 ProcRecvData(const MsgHead *pstMsg) override;
    void UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile) override;
    void StopUpload(CMaintainEquipBase *pEquip, u32 u32Arg) override;
    u16 IsBusy() override { return (m_u8FsmState != 0) ? 1 : 0; }

private:
    static void OnTimeout(CMaintainObjectBase *pObject);
    void SendRequest();
    void Register(u16 u16Type);
    void FinishRead();
    void FailRead();

    SubFileDescriptor *m_pstRequest = nullptr;   /* stored only: a temporary of the caller */
    CMaintainEquipBase *m_pEquip = nullptr;
    u16 m_u16ExpectedFrame = 0;
    u8 m_u8Address = 255;
    u8 m_u8FsmState = 0;                         /* 0 idle, 1 request sent, 2 receiving */
    u8 m_u8Timeouts = 0;
    u8 *m_pu8Buffer = nullptr;
    u16 m_u16Received = 0;
    u8 m_u8ProtocolNo = 0;
};

/* Factory entry 3; called once by the start-up. */
u16 SouthCanUpload_Register(void);
CProtocolBase *SouthCanUpload_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload);

#endif
