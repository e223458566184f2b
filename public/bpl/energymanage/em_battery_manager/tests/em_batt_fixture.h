/*
 * The lead-acid manager under the framework: the equipment manager with
 * test models of the battery group (0x8004), the system (0x8001) and the
 * rectifier group (0x8003), each holding every signal of the manager's
 * subscription rows as a setting without limits, so that every accepted set
 * request is applied and reported back; the energy-management plug-in's
 * real signal manager, scheduler and device manager. The test thread pumps
 * both queues: it records every set request and every file-write request
 * on its way to module 1, feeds values through the models and runs the
 * plug-in's 2 s tick.
 */
#ifndef EM_BATT_FIXTURE_H
#define EM_BATT_FIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include "em_battery_manager.h"
#include "em_plugin.h"
#include "module_one_fixture.h"

namespace embatt {

constexpr u16 kSystemId = 1;
constexpr u16 kRectGroupId = 3;
constexpr u16 kBattGroupId = 5;

/* A model whose signals are the kind-3 rows of its type. */
class CRowModel : public CIvraEquipmentBase {
public:
    CRowModel(u16 u16EquipId, u16 u16TypeId, u32 u32Handle);
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
    bool IsFloat(u16 u16SigId) const;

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

/* A file-write request (0x0153) as it went to module 1. */
struct FileWrite {
    u16 u16Sequence;
    std::string payload;
};

class BattFixture : public eqmtest::ModuleOneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Moves messages until both queues are empty; set and file-write requests are recorded. */
    void Pump();
    /* One 2 s tick of the plug-in (both Runs of the manager), then the queues. */
    void Tick();
    void Ticks(int iCount);
    /* A value reported by a model, as a sampled value would be. */
    void Feed(u16 u16Type, u16 u16SigId, u32 u32Value);
    void FeedF(u16 u16Type, u16 u16SigId, float fValue);
    void FeedLocal(u16 u16Local, u32 u32Value);
    void FeedLocalF(u16 u16Local, float fValue);
    /* The set requests since the last call. */
    std::vector<SetRequest> TakeSets();
    /* Values asked for one signal since the last TakeSets. */
    std::vector<SetRequest> SetsOf(const std::vector<SetRequest> &sets, u16 u16EquipId, u16 u16SigId) const;
    CRowModel *Model(u16 u16Type);
    u32 Cell(u16 u16Local) const { return m_pBatt->m_pu32Cells[u16Local]; }
    float CellF(u16 u16Local) const;
    /* Where a local index of the manager lives. */
    static bool RowOf(u16 u16Local, u16 *pu16Type, u16 *pu16SigId);
    /* A healthy site in float charge: rectifiers communicating, strings present. */
    void FeedHealthySite();

    CEnergyManagePlugin *m_pPlugin = nullptr;
    EmPluginInitPara m_stPara{};
    CEMBattGroupManager *m_pBatt = nullptr;
    std::vector<SetRequest> m_sets;
    std::vector<FileWrite> m_writes;
};

/* Cells written directly, commands read as set requests. */
class BattControlTest : public BattFixture {
protected:
    void Put(u16 u16Local, u32 u32Value) { (void)m_pBatt->OnSignal(u16Local, &u32Value); }
    void PutF(u16 u16Local, float fValue) { (void)m_pBatt->OnSignal(u16Local, &fValue); }
    void Clear(u16 u16Local) { Put(u16Local, 0xFFFFFFFFu); }
    std::vector<SetRequest> Sent()
    {
        Pump();
        return TakeSets();
    }
    /* The values sent for one signal of the rectifier group. */
    std::vector<float> RectFloats(u16 u16SigId)
    {
        std::vector<float> out;
        for (const SetRequest &s : SetsOf(Sent(), kRectGroupId, u16SigId)) {
            out.push_back(s.Float());
        }
        return out;
    }
    /* A rectifier group that answers (interface mode 2). */
    void RectGroupPresent() { PutF(BC_RECT_MAX_AC, 230.0f); }
};

}  // namespace embatt

#endif
