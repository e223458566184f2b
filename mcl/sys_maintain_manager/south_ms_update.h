/*
 * The software download into a south device on a master/slave port (factory
 * entry 2: link type 2, south, download, command words 0xC9F0..0xE1F3). A
 * label file (file type 0xAB) goes with the command words 0xC9F0..0xC9F3,
 * every other file with 0xE1F0..0xE1F3; the low byte names the step:
 *   start    F0 {FFFF; FF; FF; u16 blocks; u16 128; 1; 6}
 *   data     F1 {FFFF; u16 block; FFFF; up to 128 file bytes}
 *   end      F2 {FFFF; FFFF}
 *   activate F3 {FFFF; 1; FFFF}
 * (big-endian), each answered {value word; result} (data: and the block
 * number). The first start goes 51 ticks after the start of the file; each
 * frame waits 30 ticks; the seventh failure of an attempt restarts it after
 * 300 ticks, and the third attempt that fails fails the file.
 */
#ifndef SOUTH_MS_UPDATE_H
#define SOUTH_MS_UPDATE_H

#include "maintain_object.h"
#include "package_description.h"
#include "qta_types.h"

#define SOUTH_MS_CMD_FILE   0xE1F0u
#define SOUTH_MS_CMD_LABEL  0xC9F0u
#define SOUTH_MS_BLOCK      128u

struct SouthMsAnswer;

class CUpdateMsSouth : public CSouthProtocolBase {
public:
    CUpdateMsSouth() = default;
    ~CUpdateMsSouth() override = default;

    u16 ProcRecvData(const MsgHead *pstMsg) override;
    void UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile) override;
    void Stop(CMaintainEquipBase *pEquip) override;

    u8 GetState() const { return m_u8State; }

private:
    static void OnTimeout(CMaintainObjectBase *pObject);
    void Enter(u8 u8State, u16 u16Ticks);
    void Reset();
    void RestartAttempt();
    u16 Command(u8 u8Step) const;
    u16 SendFrame(u8 u8Step, const u8 *pu8Data, u16 u16Len);
    void SendStart();
    void SendData();
    void SendEnd();
    void SendActivate();
    void SendOfState();
    /* 0 an answer of the step; 2 another address, 3 another length, 4 another command */
    u16 Check(const SouthMsAnswer &stAnswer, u8 u8Step, u16 u16Length) const;
    u16 OnStart(const SouthMsAnswer &stAnswer);
    u16 OnData(const SouthMsAnswer &stAnswer);
    u16 OnEnd(const SouthMsAnswer &stAnswer);
    u16 OnActivate(const SouthMsAnswer &stAnswer);

    SubFileDescriptor *m_pstFile = nullptr;
    CMaintainEquipBase *m_pEquip = nullptr;
    char m_acPath[PACKAGE_PATH_LEN + 1] = {};
    u16 m_u16NextBlock = 0;
    u16 m_u16BlockCount = 0;
    u8 m_u8Address = 255;
    u8 m_u8State = 0;        /* 0 idle, 1 start, 2 data, 3 end, 4 activate */
    u8 m_u8RetryCnt = 0;
    u8 m_u8AttemptCnt = 0;
};

/* Factory entry 2; called once by the start-up. */
u16 SouthMsUpdate_Register(void);
CProtocolBase *SouthMsUpdate_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload);

#endif
