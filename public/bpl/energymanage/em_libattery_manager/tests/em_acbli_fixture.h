/*
 * The ACB lithium managers under the framework: the equipment manager with
 * test models of the lithium group (0x8018), its boards (0x8019), the
 * rectifier group (0x8003), the system (0x8001) and the diesel generator
 * (0x800e), each holding every signal of the kind-16 and kind-17 rows of its
 * type as a setting without limits, so that every accepted set request is
 * applied and reported back; the plug-in's real signal manager, scheduler and
 * device manager. The test thread pumps both queues and records every set
 * request on its way to module 1.
 */
#ifndef EM_ACBLI_FIXTURE_H
#define EM_ACBLI_FIXTURE_H

#include <memory>
#include <vector>

#include "em_libattery_manager.h"
#include "em_plugin.h"
#include "module_one_fixture.h"

namespace emacb {

constexpr u16 kSystemId = 1;
constexpr u16 kRectGroupId = 3;
constexpr u16 kDieselId = 0x0E;
constexpr u16 kGroupId = 0x21;
constexpr u16 kFirstBoardId = 0x30;

/* A model whose signals are the kind-16 or kind-17 rows of its type. */
class CAcbRowModel : public CIvraEquipmentBase {
public:
    CAcbRowModel(u16 u16EquipId, u16 u16TypeId, u32 u32Handle);
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }

    u16 m_u16InitResult = 0;
    std::vector<EquipSigSetAttr> m_attrs;
    std::vector<EquipSigDesc> m_descs;
};

struct SetRequest {
    u16 u16EquipId;
    u16 u16SigId;
    u32 u32Value;
    float Float() const;
};

class AcbFixture : public eqmtest::ModuleOneTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /* the boards the fixture adds at start */
    virtual int BoardsAtStart() const { return 2; }

    void Pump();
    /* One 2 s tick of the plug-in (both Runs of the group manager), then the queues. */
    void Tick();
    void Ticks(int iCount);
    /* A board more: its model, then the device manager's module manager. */
    void AddBoard();
    void RemoveBoard(int iBoard);
    /* The subscriptions an addition asked for, without a run of the managers. */
    void Resubscribe();

    /* Values reported by the models, as sampled values would be. */
    void Feed(u16 u16Local, u32 u32Value);
    void FeedF(u16 u16Local, float fValue);
    void FeedM(int iBoard, u16 u16Local, u32 u32Value);
    void FeedMF(int iBoard, u16 u16Local, float fValue);
    /* Straight into a cell, without a model. */
    void Put(u16 u16Local, u32 u32Value) { (void)m_pGroup->OnSignal(u16Local, &u32Value); }
    void PutF(u16 u16Local, float fValue) { (void)m_pGroup->OnSignal(u16Local, &fValue); }
    void PutM(int iBoard, u16 u16Local, u32 u32Value) { (void)Board(iBoard)->OnSignal(u16Local, &u32Value); }
    void PutMF(int iBoard, u16 u16Local, float fValue) { (void)Board(iBoard)->OnSignal(u16Local, &fValue); }

    u32 Cell(u16 u16Local) const { return m_pGroup->m_pu32Cells[u16Local]; }
    float CellF(u16 u16Local) const;
    u32 CellM(int iBoard, u16 u16Local) const { return Board(iBoard)->m_pu32Cells[u16Local]; }
    CEMAcbLiBattManage *Board(int iBoard) const;
    int BoardCount() const { return static_cast<int>(m_boardIds.size()); }

    /* The set requests since the last call. */
    std::vector<SetRequest> TakeSets();
    static std::vector<SetRequest> SetsOf(const std::vector<SetRequest> &sets, u16 u16EquipId, u16 u16SigId);
    /* The values sent for a group-side cell, or for a board's cell. */
    std::vector<SetRequest> SentFor(const std::vector<SetRequest> &sets, u16 u16Local) const;
    std::vector<SetRequest> SentForBoard(const std::vector<SetRequest> &sets, int iBoard, u16 u16Local) const;
    CAcbRowModel *Model(u16 u16EquipId);

    /* A healthy site with mains, working rectifiers and the boards present and ready. */
    void FeedHealthySite();

    CEnergyManagePlugin *m_pPlugin = nullptr;
    EmPluginInitPara m_stPara{};
    CEMAcbLiBattGroupManage *m_pGroup = nullptr;
    std::vector<u16> m_boardIds;
    std::vector<SetRequest> m_sets;
};

/* Where a local index of a kind lives. */
bool AcbRowOf(u16 u16Kind, u16 u16Local, u16 *pu16Type, u16 *pu16SigId);

}  // namespace emacb

#endif
