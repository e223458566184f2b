/*
 * Package reception from a master on the north master/slave port (factory
 * entry 8: link type 2, north, download, command words 0xC9F0..0xE1F3; the
 * object lives on port module 10, CC01). The master sends, with either
 * command word family (only the low byte counts):
 *   F0 start    {u8; u8; u16 frame count; u16 frame size; u8 window; u8}
 *   F1 data     {u16 frame number from 0; u16; up to 224 data bytes}
 *   F2 end      {u16}
 *   F3 activate {u8; u16}
 * after the command word and a value word, big-endian. The unit answers
 * with 0x603 to the port {1; 3; u16 length 5 or 7; the command word; the
 * value word's two bytes; u8 result, 1 when an error came since the last
 * answer; a data answer also u16 the last frame stored}: the start, the end,
 * an activation that ends a transfer, and the data after every window-th
 * frame and the last (window 0: every frame). The data go in order into
 * "/tmp/update/ivra.tar.gz"; a repeated frame is not written; a first frame
 * of 128-byte frames that is the package's identity header ("QZ_SOLAR_CPUV",
 * "QZ_ZEV.._CPUV", a '.' any character) counts but is not written. 200 ticks
 * without a frame free the frame buffer (data frames then store nothing
 * until the next start).
 *
 * The file holds at most frame count x frame size and 12 MiB: a start for
 * more is answered with 1 and opens nothing, a frame past the bound is not
 * written and reported. Only a whole transfer, closed by its end, is
 * installed: on the activation answered after the end, or on an activation
 * once more after that; the install is the signed unpack into "/tmp/update"
 * (the archive stays there), the description and an update task for every
 * file of the package, and nothing while an update runs.
 *
 * States: 0 idle, 1 start being handled, 2 receiving, 3 all frames stored or
 * file closed, 4 ended.
 */
#ifndef NORTH_MS_UPDATE_H
#define NORTH_MS_UPDATE_H

#include "ivra_modules.h"
#include "maintain_object.h"
#include "qta_types.h"

#define NORTH_MS_PORT           IVRA_MODULE_PORT_MSP1   /* the first master/slave port, CC01 */
#define NORTH_MS_CMD_LOW        0xC9F0u
#define NORTH_MS_CMD_HIGH       0xE1F3u
#define NORTH_MS_FILE_CMD       0xE1F0u
#define NORTH_MS_KEY            2u
#define NORTH_MS_BUFFER         224u
#define NORTH_MS_IDLE_TICKS     200u       /* 40 s */
#define NORTH_MS_FILE_MAX       0xC00000u  /* 12 MiB */
#define NORTH_MS_PACKAGE        "/tmp/update/ivra.tar.gz"
#define NORTH_MS_HOLD           "/tmp/update.ivra.tar.gz"   /* the archive while it is unpacked */

/* Results. */
#define NORTH_MS_ERR_NO_MEMORY  0x2502u
#define NORTH_MS_ERR_TYPE       0x2503u
#define NORTH_MS_ERR_STATE      0x2506u
#define NORTH_MS_ERR_POST       0x2509u
#define NORTH_MS_ERR_FILE       0x2515u
#define NORTH_MS_ERR_COMMAND    13u

/* A frame of the master as the port delivers it. */
struct NorthMsFrame {
    u16 u16Key;
    u8 u8Status;
    u8 u8Address;
    u16 u16Length;
    u16 u16Command;
    u8 au8Value[2];
    /* start */
    u8 u8StartFirst;
    u8 u8StartSecond;
    u16 u16FrameCount;
    u16 u16FrameSize;
    u8 u8Window;
    u8 u8StartLast;
    /* data */
    u16 u16FrameNo;
    const u8 *pu8Data;
    u8 u8DataLen;
};

class CNorthMsUpdate : public CProtocolBase {
public:
    explicit CNorthMsUpdate(u16 u16Port);
    ~CNorthMsUpdate() override;

    u16 ProcRecvData(const MsgHead *pstMsg) override;
    /* The two registrations with the port: 0, or 1 when one could not be posted. */
    u16 RegisterPort();

    u8 GetState() const { return m_u8State; }
    u16 GetFramesStored() const { return m_u16Stored; }
    bool HasBuffer() const { return m_pu8Buffer != nullptr; }

private:
    static void OnIdle(CMaintainObjectBase *pObject);
    /* 0 and the frame; 1 a link notice or a frame to drop; 13 an unknown command. */
    u16 ParseFrame(const MsgHead *pstMsg, NorthMsFrame &stFrame);
    u16 OnStart(const NorthMsFrame &stFrame);
    u16 OnData(const NorthMsFrame &stFrame);
    u16 OnEnd(const NorthMsFrame &stFrame);
    u16 OnActivate(const NorthMsFrame &stFrame);
    u16 PreparePackage();
    void StoreFrame(const NorthMsFrame &stFrame);
    u16 AnswerData(const NorthMsFrame &stFrame);
    u16 SendAnswer(const NorthMsFrame &stFrame, bool bData);
    void FreeBuffer();
    void CloseFile();
    void InstallPackage();

    u32 m_u32Sequence = 0;
    u8 m_u8State = 0;
    u8 m_u8AnswerAddress = 3;
    u16 m_u16AnswerPort = NORTH_MS_PORT;
    u8 m_u8LastNotice = 0;
    u8 m_u8Error = 0;
    /* the session of the last start */
    u16 m_u16FrameCount = 0;
    u16 m_u16FrameSize = 0;
    u16 m_u16Stored = 0;
    u8 m_u8Window = 0;
    u8 m_u8WindowCount = 0;
    u8 m_au8Spare[2] = {};
    u16 m_u16LogCount = 0;
    u16 m_u16LogInterval = 0;
    bool m_bComplete = false;      /* the last transfer was stored whole and closed by its end */
    u8 *m_pu8Buffer = nullptr;
    u8 m_u8DataLen = 0;
    int m_iFile = -1;
    u32 m_u32Offset = 0;
};

/* Factory entry 8's creator: the object on the port, registered with it. */
CProtocolBase *NorthMsUpdate_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload);

#endif
