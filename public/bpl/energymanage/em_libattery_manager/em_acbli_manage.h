/*
 * The module manager of one ACB lithium battery board (manager kind 17,
 * equipment 0x8019). It takes no decision of its own: it keeps the board's
 * subscribed values in its 17 cells, and the group manager reads and writes
 * them through GetCell and SetCell. Created only while the group manager
 * exists and entered in its module table, never in the scheduler.
 */
#ifndef EM_ACBLI_MANAGE_H
#define EM_ACBLI_MANAGE_H

#include "em_acbli_cells.h"
#include "em_device_public.h"
#include "em_signal_manage.h"

class CEMAcbLiBattManage : public CEMDeviceInterface {
public:
    CEMAcbLiBattManage();
    ~CEMAcbLiBattManage() override;
    u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) override;
    void Run() override {}
    /* 1 for a null value or an index beyond the block (ignored) */
    u32 OnSignal(u16 u16Index, const void *pValue) override;

    CEMSignalManager *m_pSigMgr = nullptr;
};

/* The 4-byte content of a cell; the invalid marker for an index beyond the block. */
u32 GetCell(const CEMAcbLiBattManage *pModule, u16 u16Index);
float GetCellF(const CEMAcbLiBattManage *pModule, u16 u16Index);
bool CellValid(const CEMAcbLiBattManage *pModule, u16 u16Index);
bool CellIs(const CEMAcbLiBattManage *pModule, u16 u16Index, u32 u32Value);
/* Stores the value and asks for the subscribed board signal (cells 12, 13, 16 send nothing);
 * 1 for an index beyond the block. */
u32 SetCell(CEMAcbLiBattManage *pModule, u16 u16Index, const void *pValue);
u32 SetCell(CEMAcbLiBattManage *pModule, u16 u16Index, u32 u32Value);

#endif
