/*
 * One mini lithium battery module (type 0x9015) on the master/slave line, at
 * one address 23..30. Once a second it polls the module's measurements
 * (0xC210), on its first poll and then once a minute its alarm bytes
 * (0xC211), and it declares a communication failure after ten unanswered
 * poll seconds. Created by the mini lithium-battery factory under the group
 * (0x9014), which sums the modules. Equipment-manager task only.
 */
#ifndef MINI_LIBATT_EQUIP_H
#define MINI_LIBATT_EQUIP_H

#include "equip_base.h"
#include "qta_types.h"

#define MINI_LIBATT_TYPE       0x9015u
#define MINI_LIBATT_FIRST_ADDR 23u

/* Module command words (device-type code 0xC2). */
#define MLB_CMD_ANNOUNCE 0xC201u
#define MLB_CMD_VERSION  0xC202u
#define MLB_CMD_ANALOG   0xC210u
#define MLB_CMD_ALARM    0xC211u

/* Module signals. */
#define MLB_SIG_VOLT      0x1001u
#define MLB_SIG_TEMP_MAX  0x1005u
#define MLB_SIG_TEMP_MIN  0x1006u
#define MLB_SIG_VERSION   0x1007u
#define MLB_SIG_ADDR      0x1008u
#define MLB_SIG_COMM_FAIL 0x1009u
#define MLB_SIG_FAULT     0x100Au
#define MLB_SIG_PROTECT   0x100Bu
#define MLB_SIG_MINOR     0x100Cu
#define MLB_SIG_CURR      0x1029u
#define MLB_SIG_STATE     0x1055u
#define MLB_SIG_SOC       0x10BFu
#define MLB_SET_ADDR      0x2002u

/* Module alarms. */
#define MLB_ALM_COMM_FAIL 0x34BDu
#define MLB_ALM_FAULT     0x34BEu
#define MLB_ALM_PROTECT   0x34BFu
#define MLB_ALM_MINOR     0x34C0u

/* Reply data after the two leading bytes and the result byte. */
#define MLB_ANALOG_LEN  14u
#define MLB_ALARM_LEN   17u
#define MLB_VERSION_LEN 2u

/* Where a reply's data starts: {FF FF, result byte, values}; the values
 * present, never more than the frame's own length claims; null when the
 * result byte is missing. */
const u8 *MiniLiBatt_ReplyValues(const u8 *pu8Data, u16 u16PayloadLen, u16 u16Claim, u8 *pu8Result, u16 *pu16Have);

class CMiniLibattEquipment : public CIvraEquipmentBase {
public:
    CMiniLibattEquipment(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CMiniLibattEquipment() override;

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 Init(u16 u16PortModule, u8 u8Addr);

    u8 GetAddr() const { return m_ucAddr; }
    u16 MissCount() const { return m_usMissCnt; }

private:
    u16 RegCmdRanges();
    u16 AddAlarmRestrain();
    void PollStep();
    void CheckComm();
    void InvalidateSamples();
    void OnAnalogReply(const u8 *pu8);
    void OnAlarmReply(const u8 *pu8);

    u32 m_uiMemHandle;
    u16 m_usPortModule = 0;
    u16 m_usCmdIndex = 0;
    u16 m_usMissCnt = 0;
    u16 m_usRunTick = 0;
    u16 m_usAlarmTick = 0;
    u8 m_ucAddr = 0;
    bool m_bRegistered = false;
};

#endif
