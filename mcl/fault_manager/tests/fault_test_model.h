/*
 * A small equipment model for the tests of the debug server and the fault
 * files: an instance of any type, id and slot with the signals of a
 * descriptor table, added to the equipment manager by the test itself.
 */
#ifndef FAULT_TEST_MODEL_H
#define FAULT_TEST_MODEL_H

#include <cstring>
#include <memory>
#include <string>

#include "ivra_equip_mgr.h"
#include "ivra_public.h"
#include "qta.h"

namespace faulttest {

class CFaultTestEquip : public CIvraEquipmentBase {
public:
    CFaultTestEquip(u16 u16EquipId, u16 u16TypeId, u16 u16Ordinal, const EquipSigDesc *pstTable, u16 u16Count,
                    u32 u32Handle)
        : CIvraEquipmentBase(nullptr, u32Handle)
    {
        EquipInfo stInfo = {u16EquipId, u16TypeId, u16Ordinal, {}};
        snprintf(reinterpret_cast<char *>(stInfo.au8Name), sizeof(stInfo.au8Name), "ESN%04X", u16EquipId);
        if (GetData() != nullptr) {
            GetData()->StoreInfo(stInfo);
        }
        m_u16InitResult = InitEquipData(pstTable, u16Count, 1, nullptr);
    }
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }

    /* A text value into a signal of type 15 (zero-padded to its length). */
    u16 SetText(u16 u16SigId, const std::string &text)
    {
        u16 u16Len = 0;
        if (GetSigLength(u16SigId, &u16Len) != 0) {
            return 1;
        }
        std::string value = text;
        value.resize(u16Len, '\0');
        return SetSigValue(u16SigId, value.data());
    }

    u16 m_u16InitResult = 0;
};

/* The memory handle of the test equipment. */
inline u32 TestEquipHandle()
{
    static u32 s_u32Handle = [] {
        u32 u32Handle = 0;
        QTA_HandleInitialize("fault test equip", &u32Handle);
        return u32Handle;
    }();
    return s_u32Handle;
}

/* A started equipment manager whose task holds its events: tests add and read equipment themselves. */
inline CIvraEquipManager *StartEquipManager()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr || pManager->Init() != 0) {
        return nullptr;
    }
    return pManager;
}

/* Takes the instance out of the manager before it goes. */
struct TestEquipDeleter {
    void operator()(CFaultTestEquip *pEquip) const
    {
        GetEquipManager()->DeleteEquip(pEquip);
        delete pEquip;
    }
};
using TestEquipPtr = std::unique_ptr<CFaultTestEquip, TestEquipDeleter>;

inline TestEquipPtr AddTestEquip(CIvraEquipManager *pManager, u16 u16EquipId, u16 u16TypeId,
                                                     u16 u16Ordinal, const EquipSigDesc *pstTable, u16 u16Count)
{
    auto pEquip = std::make_unique<CFaultTestEquip>(u16EquipId, u16TypeId, u16Ordinal, pstTable, u16Count,
                                                    TestEquipHandle());
    if (pEquip->m_u16InitResult != 0 || pManager->AddEquip(pEquip.get()) != 0) {
        return nullptr;
    }
    return TestEquipPtr(pEquip.release());
}

}  // namespace faulttest

#endif
