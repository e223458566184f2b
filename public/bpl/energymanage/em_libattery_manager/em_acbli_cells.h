/*
 * The value blocks of the ACB lithium managers: the group manager's 60 cells
 * and a board's 17 cells, by name, and the cell view through which the group
 * manager and its embedded parts read cells, write private cells and send set
 * requests for subscribed ones. A cell holds a u32 or a float as its signal
 * says; 0xFFFFFFFF is the invalid marker of both.
 */
#ifndef EM_ACBLI_CELLS_H
#define EM_ACBLI_CELLS_H

#include "em_device_public.h"
#include "em_signal_manage.h"
#include "qta_types.h"

#define EM_ACB_GROUP_CELLS  60u
#define EM_ACB_MODULE_CELLS 17u
#define EM_ACB_MODULE_ROOM  16u
#define EM_ACB_INVALID      0xFFFFFFFFu
#define EM_ACB_NONE         0xFFFFu

/* Cells of the group manager (kind 16). */
enum : u16 {
    ACB_FC_VOLT = 0,
    ACB_EC_VOLT = 1,
    ACB_RECT_MANUAL_VOLT = 2,
    ACB_MGR_STATE = 4,
    ACB_LIMIT_REQ_PENDING = 5,
    ACB_AC_FAIL = 6,
    ACB_BUS_VOLT = 7,
    ACB_RECT_LIMIT_COEF = 8,
    ACB_REG_LEVEL = 10,
    ACB_CONNECT_CTRL = 11,
    ACB_RESTART_FLAG1 = 12,
    ACB_RESTART_FLAG2 = 13,
    ACB_ONLINE_NUM = 14,
    ACB_SWITCH_ENABLE0 = 15,   /* no subscription: a request sends nothing */
    ACB_SWITCH_ENABLE1 = 16,
    ACB_SWITCH_ENABLE2 = 17,
    ACB_AC_FAIL2 = 18,
    ACB_FIRST_ON_CMD = 19,
    ACB_LIMIT_REQ = 20,
    ACB_OVER_CURR_THR = 21,
    ACB_FIRST_ON_DONE = 22,
    ACB_GROUP_CURRENT = 23,
    ACB_FLAG_A = 24,
    ACB_FLAG_A_OK = 25,
    ACB_FLAG_B = 26,
    ACB_FLAG_B_OK = 27,
    ACB_FLAG_C = 28,
    ACB_FLAG_C_OK = 29,
    ACB_SHED_FLAG = 30,
    ACB_HOLD_FLAG = 31,
    ACB_FC_MIN_TIME = 32,
    ACB_MIN_CELL_VOLT = 34,
    ACB_FULL_CHARGED = 35,
    ACB_RECT_RATED_CUR = 36,
    ACB_LOAD_CURRENT = 37,
    ACB_DG_RUN_CTRL = 39,
    ACB_BLVD_VOLT = 43,
    ACB_CURR_LIMIT = 44,
    ACB_TIME_MULTIPLE_H = 45,
    ACB_CHARGE_EFF = 46,
    ACB_TOTAL_CAP = 47,
    ACB_DOD_LIMIT = 48,
    ACB_REMAIN_PERCENT = 49,
    ACB_DISCHARGE_END_VOLT = 51,
    ACB_ONLINE_CAP = 52,
    ACB_TIME_MULTIPLE_MIN = 53,
    ACB_ON_OFF_CTRL = 54,
    ACB_SYS_CTRL_MODE = 55,
    ACB_RECT_WORK_COUNT = 56,
    ACB_SYS_STATUS_1125 = 57,
    ACB_DOD_REACHED = 58,
    ACB_GROUP_VOLT = 59,
};

/* Cells of a board's module manager (kind 17). */
enum : u16 {
    ACBM_PRESENT = 0,
    ACBM_READY = 1,
    ACBM_RUN_STATE = 2,
    ACBM_WORK_MODE = 3,
    ACBM_VOLT = 4,
    ACBM_ON_OFF_CMD = 5,
    ACBM_CAPACITY = 6,
    ACBM_CMD_2005 = 7,
    ACBM_ACK = 8,
    ACBM_MAX_CELL_VOLT = 9,
    ACBM_MIN_CELL_VOLT = 10,
    ACBM_CURRENT = 11,
    ACBM_ACTION_MARK = 12,     /* private */
    ACBM_FIRST_ON_MARK = 13,   /* private */
    ACBM_VARIANT = 14,
    ACBM_STATUS_BITS = 15,
    ACBM_FAULT_MARK = 16,      /* private */
};

/* AcbLiMgrState */
#define ACB_ST_FIRST_ON 0u
#define ACB_ST_OFF      1u
#define ACB_ST_FLOAT    2u
#define ACB_ST_BOOST    3u
#define ACB_ST_DISCH    4u

/* ModRunState / ModOnOffCmd */
#define ACBM_RUNNING 5u
#define ACBM_CMD_ON  5u
#define ACBM_CMD_OFF 4u
/* ModStatusBits: a module fault */
#define ACBM_FAULT_BITS 0xC0000u
/* ConnectCtrl */
#define ACB_CONNECTED      6u
#define ACB_DISCONNECT_REQ 4u
/* RegLevel: no claim */
#define ACB_LEVEL_FREE 8u

class CEMAcbLiBattManage;

/* The registered module managers as a pass sees them. */
struct EmAcbModules {
    u16 u16Cap = 0;
    u16 u16Count = 0;
    void **ppModules = nullptr;
    CEMAcbLiBattManage *At(u16 u16Index) const { return static_cast<CEMAcbLiBattManage *>(ppModules[u16Index]); }
};

/* Reads and writes of the group block on behalf of the group manager. */
class CEMAcbLiCells {
public:
    void Bind(u32 *pu32Cells, CEMSignalManager *pSigMgr, CEMDeviceInterface *pDevice)
    {
        m_pSigValues = pu32Cells;
        m_pSigMgr = pSigMgr;
        m_pDevice = pDevice;
    }
    bool Bound() const { return m_pSigValues != nullptr; }
    u32 Raw(u16 u16Index) const { return m_pSigValues[u16Index]; }
    bool Valid(u16 u16Index) const { return Raw(u16Index) != EM_ACB_INVALID; }
    /* the cell reads exactly this value (an invalid cell reads none) */
    bool Is(u16 u16Index, u32 u32Value) const { return Valid(u16Index) && Raw(u16Index) == u32Value; }
    /* the u32, or the fallback when invalid */
    u32 U32Or(u16 u16Index, u32 u32Fallback) const { return Valid(u16Index) ? Raw(u16Index) : u32Fallback; }
    /* the float; NaN (the marker's bit pattern) when invalid */
    float F32(u16 u16Index) const;
    float F32Or(u16 u16Index, float fFallback) const { return Valid(u16Index) ? F32(u16Index) : fFallback; }
    void Put(u16 u16Index, u32 u32Value) { m_pSigValues[u16Index] = u32Value; }
    void PutF(u16 u16Index, float fValue);
    /* A set request for the subscribed signal; the cell follows when it is reported back. */
    void Req(u16 u16Index, u32 u32Value);
    void ReqF(u16 u16Index, float fValue);

    CEMSignalManager *m_pSigMgr = nullptr;
    CEMDeviceInterface *m_pDevice = nullptr;
    u32 *m_pSigValues = nullptr;
};

float EmAcb_Min(float fA, float fB);
float EmAcb_Max(float fA, float fB);
bool EmAcb_Near(float fA, float fB);   /* within 0.001 */

#endif
