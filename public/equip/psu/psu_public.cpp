#include "psu_public.h"

#include <cstring>
#include <new>

#include "equip_elabel.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "psu_can_equip.h"
#include "psu_factory_can.h"
#include "psu_factory_ms.h"
#include "psu_group_equip.h"
#include "psu_ms_equip.h"
#include "qta.h"

u32 g_u32PsuElabelBusy = 0;

u16 Psu_RegCanFactory(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys)
{
    if (pstPort == nullptr || pstSys == nullptr) {
        return 1;
    }
    CPsuFactoryCan *pFactory = new (std::nothrow) CPsuFactoryCan(pstPort, pstSys);
    if (pFactory == nullptr) {
        return 1;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        PSU_LOG(IVRA_LOG_ERR, "Null Manager");
        delete pFactory;
        return 1;
    }
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        PSU_LOG(IVRA_LOG_ERR, "factory reg err: %X", u16Ret);
        delete pFactory;
        return u16Ret;
    }
    /* a failed Init leaves the factory registered */
    return pFactory->Init();
}

u16 Psu_RegMsFactory(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys)
{
    if (pstPort == nullptr || pstSys == nullptr) {
        return 1;
    }
    CPsuFactoryMs *pFactory = new (std::nothrow) CPsuFactoryMs(pstPort, pstSys);
    if (pFactory == nullptr) {
        return 1;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        PSU_LOG(IVRA_LOG_ERR, "Null Manager");
        delete pFactory;
        return 1;
    }
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        PSU_LOG(IVRA_LOG_ERR, "factory reg err: %X", u16Ret);
        delete pFactory;
        return u16Ret;
    }
    /* a failed Init leaves the factory registered */
    return pFactory->Init();
}

CIvraEquipmentBase *Psu_FindEquip(u16 u16Type, u16 u16EquipId)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return nullptr;
    }
    const u16 u16Num = pManager->GetTypeEquipNum(u16Type);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(u16Type, i, &pEquip) == 0 && pEquip != nullptr &&
            pEquip->GetEquipId() == u16EquipId) {
            return pEquip;
        }
    }
    return nullptr;
}

u16 Psu_CreateGroupEquip(const PsuSysSigCfg *pstSys)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr || pstSys == nullptr) {
        return 1;
    }
    if (Psu_FindEquip(pstSys->u16GroupType, pstSys->u16GroupId) != nullptr) {
        return 0;
    }
    u32 u32Handle = 0;
    const u32 u32Err = QTA_HandleInitialize("PSU_GROUP_HANDLE", &u32Handle);
    if (u32Err != 0) {
        PSU_LOG(IVRA_LOG_ERR, "%X", static_cast<unsigned>(u32Err));
        return static_cast<u16>(u32Err);
    }
    const EquipInfo stInfo = {PSU_GROUP_ID, PSU_GROUP_TYPE, 0, {}};
    CEquipPsuGroup *pGroup = new (std::nothrow) CEquipPsuGroup(&stInfo, u32Handle);
    if (pGroup == nullptr) {
        return 1;
    }
    u16 u16Ret = pGroup->Init(pstSys);
    if (u16Ret == 0) {
        u16Ret = pManager->AddEquip(pGroup);
    }
    if (u16Ret != 0) {
        delete pGroup;
    }
    return u16Ret;
}

u16 Psu_GetKind(CIvraEquipmentBase *pEquip)
{
    if (pEquip == nullptr) {
        return 0;
    }
    if (dynamic_cast<CEquipCanPsu *>(pEquip) != nullptr) {
        return 1;
    }
    return (dynamic_cast<CEquipMsPsu *>(pEquip) != nullptr) ? 2 : 0;
}

u16 Psu_AnyBusy(CIvraEquipManager *pManager)
{
    if (pManager == nullptr) {
        return 0;
    }
    const u16 u16Num = pManager->GetTypeEquipNum(PSU_TYPE);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) == 0 && pEquip != nullptr &&
            pEquip->GetEquipState() == 1) {
            return 1;
        }
    }
    return 0;
}

u16 Psu_SyncEquipInfoRecord(const EquipInfo *pstInfo)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr || pstInfo == nullptr) {
        return 1;
    }
    u16 u16Num = 0;
    if (pManager->GetEquipInfoRecordNum(&u16Num) != 0) {
        u16Num = 0;
    }
    bool bKept = false;
    u16 u16At = 1;
    while (u16At <= u16Num) {
        EquipInfo stRec = {};
        if (pManager->GetEquipInfoRecord(u16At, &stRec) != 0) {
            ++u16At;
            continue;
        }
        if (stRec.u16EquipId == pstInfo->u16EquipId && stRec.u16EquipTypeId == pstInfo->u16EquipTypeId) {
            const bool bSame =
                stRec.u16Ordinal == pstInfo->u16Ordinal && memcmp(stRec.au8Name, pstInfo->au8Name, EQUIP_NAME_LEN) == 0;
            if (!bSame || bKept) {
                if (pManager->DeleteEquipInfoRecord(u16At) == 0) {
                    --u16Num;
                    continue;   /* the following records moved down */
                }
            } else {
                bKept = true;
            }
        }
        ++u16At;
    }
    return bKept ? 0 : pManager->AddEquipInfoRecord(pstInfo);
}

u16 Psu_InitEquipSignals(CIvraEquipmentBase **ppGroup, CIvraEquipmentBase *pPsu)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr || pPsu == nullptr || ppGroup == nullptr) {
        return 1;
    }
    *ppGroup = nullptr;
    if (pManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, ppGroup) != 0 || *ppGroup == nullptr) {
        PSU_LOG(IVRA_LOG_ERR, "err");
        return 1;
    }
    const u16 u16Ret = pPsu->InitEquipData(g_astPsuSigs, PSU_SIG_NUM, 1, g_pPsuRelTable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    return pPsu->InitEquipAlarmData(g_astPsuAlarms, PSU_ALARM_NUM, 1, nullptr);
}

bool Psu_IsElabelQuery(const MsgHead *pstMsg, u16 *pu16EquipId, u16 *pu16SigId)
{
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_EQ_QUERY_SIG || pstMsg->u16PayloadLen < 6) {
        return false;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Id = 0, u16Count = 0, u16Sig = 0;
    IVRA_GetU16LE(&pu8, &u16Id);
    IVRA_GetU16LE(&pu8, &u16Count);
    IVRA_GetU16LE(&pu8, &u16Sig);
    if (u16Count != 1 || u16Sig != PSU_SIG_ELABEL) {
        return false;
    }
    *pu16EquipId = u16Id;
    *pu16SigId = u16Sig;
    return true;
}

u16 Psu_AnswerElabelQuery(const MsgHead *pstMsg, u16 u16EquipId, u16 u16SigId)
{
    const EquipElabelKey stKey = {PSU_ELABEL_FILE, u16EquipId, 0};
    u16 u16Len = 0;
    if (EquipElabel_GetLength(&stKey, &u16Len) != 0 || u16Len > 0xFFFFu - 10u - IVRA_MSG_HEAD_LEN) {
        u16Len = 0;
    }
    MsgHead *pstAns = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, pstMsg->u16Sequence,
                                    static_cast<u16>(u16Len + 10));
    if (pstAns == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    IVRA_PutU16LE(0, &pu8);
    IVRA_PutU16LE(u16EquipId, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(u16SigId, &pu8);
    IVRA_PutU16LE(u16Len, &pu8);
    if (u16Len != 0 && EquipElabel_Read(&stKey, &pu8, u16Len) != 0) {
        memset(pu8, 0, u16Len);
    }
    const u16 u16Ret = IVRA_MsgPost(pstMsg->u16SrcModule, pstAns, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstAns);
        return u16Ret;
    }
    return (u16Len == 0) ? 2 : 0;
}

u16 Psu_ProcQuerySigMsg(CIvraEquipmentBase *pPsu, const MsgHead *pstMsg)
{
    u16 u16EquipId = 0, u16SigId = 0;
    if (!Psu_IsElabelQuery(pstMsg, &u16EquipId, &u16SigId)) {
        return pPsu->CIvraEquipmentBase::ProcQuerySigMsg(pstMsg);
    }
    return Psu_AnswerElabelQuery(pstMsg, u16EquipId, u16SigId);
}

void Psu_UnregMsAddr(u16 u16PortModule, CIvraEquipmentBase *pPsu)
{
    u32 u32Addr = 0;
    if (pPsu == nullptr || pPsu->GetSigValue(PSU_SIG_ADDR, &u32Addr) != 0) {
        return;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_PORT_UNREG, 0, 3);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    pu8[0] = 0;
    pu8[1] = 1;
    pu8[2] = static_cast<u8>(u32Addr);
    PSU_LOG(IVRA_LOG_ERR, "unreg %d", static_cast<int>(u32Addr));
    if (IVRA_MsgPost(u16PortModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

/* ---- label upload ---- */

int CEquipElabelSample::Step(int iCommState, u16 u16FileId, u16 u16EquipId)
{
    if (m_ucState != 1 && iCommState == static_cast<int>(PSU_COMM_LOST)) {
        m_ucState = 0;
        m_ucRetryCnt = 0;
        m_ucWaitCnt = 0;
        return 0;
    }
    if (m_ucState != 2) {
        PSU_LOG(IVRA_LOG_ERR, "Ela%#x,%d", u16EquipId, m_ucState);
    }
    if (m_ucRetryCnt > 3) {
        PSU_LOG(IVRA_LOG_ERR, "ElaCnt%#x", u16EquipId);
        m_ucState = 2;
        m_ucRetryCnt = 0;
        m_ucWaitCnt = 0;
        return 0;
    }
    CSysMaintainManager *pMaintain = SysMaintain_GetManager();
    if (pMaintain == nullptr || m_ucState == 2) {
        return 0;
    }
    if (m_ucState == 0) {
        if (g_u32PsuElabelBusy == 1) {
            return 0;
        }
        if (pMaintain->StartUpload(u16EquipId, 0) != 0) {
            g_u32PsuElabelBusy = 0;
            PSU_LOG(IVRA_LOG_ERR, "ElaErr%#x", u16EquipId);
            return 0;
        }
        g_u32PsuElabelBusy = 1;
        m_ucState = 1;
        return 1;
    }
    const u16 u16Ret = pMaintain->SaveElabel(u16EquipId, 0);
    if (u16Ret == 1) {
        ++m_ucWaitCnt;
    } else if (u16Ret == 0) {
        PSU_LOG(IVRA_LOG_ERR, "ElaOk%#x %d", u16EquipId, m_ucWaitCnt);
        m_ucState = 2;
        m_ucRetryCnt = 0;
        m_ucWaitCnt = 0;
        g_u32PsuElabelBusy = 0;
        return 0;
    }
    if (m_ucWaitCnt > 3 || u16Ret == 2) {
        PSU_LOG(IVRA_LOG_ERR, "ElaErr%#x %d %d %d", u16EquipId, m_ucWaitCnt, m_ucRetryCnt, u16Ret);
        m_ucState = 0;
        ++m_ucRetryCnt;
        m_ucWaitCnt = 0;
        g_u32PsuElabelBusy = 0;
        (void)EquipElabel_Erase(u16FileId, u16EquipId, 0);
    }
    return 1;
}

void CEquipElabelSample::Restart()
{
    if (m_ucState != 1) {
        PSU_LOG(IVRA_LOG_WRN, "ElaStp");
        m_ucState = 0;
        m_ucRetryCnt = 0;
        m_ucWaitCnt = 0;
    }
}
