/*
 * What the maintenance manager drives over time: every maintained object and
 * every transfer protocol object has one soft timer counted in the manager's
 * 200 ms ticks. A protocol object serves one link type and one port in one
 * direction (south download, south upload, or north) and receives the port
 * traffic whose command lies in its range; protocol objects are made through
 * the 16 entries of the protocol factory, which the start-up fills with the
 * creator of each protocol kind before the first equipment registers.
 */
#ifndef MAINTAIN_OBJECT_H
#define MAINTAIN_OBJECT_H

#include "msg_manager.h"
#include "qta_types.h"

/* Link types of a maintained device. */
#define MAINTAIN_LINK_MODBUS    1u
#define MAINTAIN_LINK_MS        2u
#define MAINTAIN_LINK_RESERVED  3u      /* no protocol registers for it */
#define MAINTAIN_LINK_CAN       10u

#define MAINTAIN_PROTOCOL_ENTRIES 16u

class CMaintainObjectBase;
typedef void (*MaintainTimerCallback)(CMaintainObjectBase *pObject);

class CMaintainObjectBase {
public:
    CMaintainObjectBase() = default;
    virtual ~CMaintainObjectBase();

    /* Arms (non-zero) or disarms the timer; the period starts at the current tick. */
    void SetTimer(u32 u32Armed, u16 u16Timeout, MaintainTimerCallback pfnCallback);
    /* Run by the tick after it stored the new tick: fires on the first tick after more than
     * the timeout, then every timeout + 1 ticks, until disarmed. */
    void CheckTimer();
    void SetCurrentTick(u32 u32Tick) { m_u32CurrentTick = u32Tick; }
    u32 GetCurrentTick() const { return m_u32CurrentTick; }
    bool IsTimerArmed() const { return m_u32TimerArmed != 0; }

private:
    u32 m_u32TimerArmed = 0;
    u32 m_u32CurrentTick = 0;
    u32 m_u32Timeout = 0;
    u32 m_u32StartTick = 0;
    MaintainTimerCallback m_pfnTimer = nullptr;
};

class CProtocolBase : public CMaintainObjectBase {
public:
    CProtocolBase() = default;
    ~CProtocolBase() override = default;
    /* A message of port traffic whose command lies in this object's range. */
    virtual u16 ProcRecvData(const MsgHead *pstMsg) = 0;

    u16 GetLinkType() const { return m_u16LinkType; }
    void SetLinkType(u16 u16Value) { m_u16LinkType = u16Value; }
    u16 GetPort() const { return m_u16Port; }
    void SetPort(u16 u16Value) { m_u16Port = u16Value; }
    u32 GetProtocolId() const { return m_u32ProtocolId; }
    void SetProtocolId(u32 u32Value) { m_u32ProtocolId = u32Value; }
    u32 GetUpload() const { return m_u32Upload; }
    void SetUpload(u32 u32Value) { m_u32Upload = u32Value; }
    u32 GetSouth() const { return m_u32South; }
    void SetSouth(u32 u32Value) { m_u32South = u32Value; }
    u16 GetCommandLow() const { return m_u16CommandLow; }
    void SetCommandLow(u16 u16Value) { m_u16CommandLow = u16Value; }
    u16 GetCommandHigh() const { return m_u16CommandHigh; }
    void SetCommandHigh(u16 u16Value) { m_u16CommandHigh = u16Value; }
    u8 GetSpare() const { return m_u8Spare; }

private:
    u16 m_u16LinkType = 0;
    u16 m_u16Port = 0;
    u32 m_u32ProtocolId = MAINTAIN_PROTOCOL_ENTRIES;   /* no factory entry */
    u32 m_u32Upload = 0;
    u32 m_u32South = 0;
    u16 m_u16CommandLow = 0;
    u16 m_u16CommandHigh = 0;
    u8 m_u8Spare = 0;
};

class CMaintainEquipBase;
struct SubFileDescriptor;

/* The operations through which a maintained object drives a south protocol. */
class CSouthProtocolBase : public CProtocolBase {
public:
    ~CSouthProtocolBase() override = default;
    /* Moves one file (a download) or reads one file type back (an upload); the
     * descriptor of a read is temporary and must not be kept. */
    virtual void UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile)
    {
        (void)pEquip;
        (void)pstFile;
    }
    virtual void Stop(CMaintainEquipBase *pEquip) { (void)pEquip; }
    virtual void Hook(u32 u32Arg) { (void)u32Arg; }
    virtual void StopUpload(CMaintainEquipBase *pEquip, u32 u32Arg)
    {
        (void)pEquip;
        (void)u32Arg;
    }
    virtual u16 IsBusy() { return 0; }
};

/* ---- the protocol factory ---- */

typedef CProtocolBase *(*ProtocolCreator)(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload);

typedef struct {
    u32 u32ProtocolId;
    u32 u32LinkType;
    u32 u32South;
    u32 u32Upload;
    u16 u16CommandLow;
    u16 u16CommandHigh;
    ProtocolCreator pfnCreator;
} ProtocolRegEntry;

/* Writes every field of entry id (id < 16); the protocols' registrations call it once each. */
void ProtocolReg_Set(u32 u32Id, u32 u32LinkType, u32 u32South, u32 u32Upload, u16 u16CommandLow,
                     u16 u16CommandHigh, ProtocolCreator pfnCreator);
/* Copies the first entry with these keys; out stays as it was when none has them. Always 0. */
u16 ProtocolReg_Find(u32 u32LinkType, u32 u32South, u32 u32Upload, ProtocolRegEntry *pstOut);
/* 1 when an entry with these keys has a creator. */
u16 ProtocolReg_HasCreator(u32 u32LinkType, u32 u32South, u32 u32Upload);
/* 0 with the first matching entry's id, 1 when none. */
u16 ProtocolReg_GetIndex(u32 u32LinkType, u32 u32South, u32 u32Upload, u32 *pu32Id);
/* The object of the first entry with these keys whose creator gives one, with its base fields
 * filled; null when none does. The caller lists it. */
CProtocolBase *CreateProtocol(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload);
/* Tests: the table as built (keys only, no ranges, no creators). */
void ProtocolReg_ResetForTest(void);

#endif
