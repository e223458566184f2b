/*
 * Runs the energy-management plug-in against simulated equipment in a single test thread. Feed and
 * its variants store a value in a model, and Pump carries the resulting report through the message
 * queues into the managers' cells. Set requests take the opposite way: Pump records them in m_sets
 * before the model handles them, and TakeSets hands them over. SetUp needs the plug-in's
 * subscriptions first, then the four fixed models, then the boards, because a board registers with
 * the group. TearDown undoes this from the boards upwards.
 */
#include "em_acbli_fixture.h"

#include <string.h>

#include <algorithm>

#include "em_scheduler_manage.h"
#include "ivra_em_rows.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"

namespace emacb {
namespace {

// The attributes of the models store the address of this constant, not a copy, so it must live as
// long as they do and cannot become a local of the constructor.
const u32 kInvalid = 0xFFFFFFFFu;

/* Float cells of the two kinds; every other subscribed cell is an unsigned 32-bit value. */
const u16 kFloatGroupCells[] = {0, 1, 2, 7, 8, 21, 23, 32, 33, 34, 36, 37, 43, 44, 46, 47, 48, 49, 52, 59};
// Listed apart from the group cells because a local index has a meaning only together with its
// kind: index 4 is a float on a board but an unsigned value in the group.
const u16 kFloatBoardCells[] = {4, 6, 9, 10, 11};

// Kind 17 belongs to the board type 0x8019 alone; the other types used here (0x8001, 0x8003,
// 0x800E, 0x8018) share the cell block of kind 16.
u16 KindOf(u16 u16Type) { return (u16Type == 0x8019) ? 17 : 16; }

bool IsFloatRow(const EmSigSubscribeRow &stRow)
{
    if (stRow.u16ManagerKind == 17) {
        return std::find(std::begin(kFloatBoardCells), std::end(kFloatBoardCells), stRow.u16LocalIndex) !=
               std::end(kFloatBoardCells);
    }
    return std::find(std::begin(kFloatGroupCells), std::end(kFloatGroupCells), stRow.u16LocalIndex) !=
           std::end(kFloatGroupCells);
}

}  // namespace

// Takes the first row that matches both kind and index. On false the two outputs are left as they
// were, which is why the callers start them at 0.
bool AcbRowOf(u16 u16Kind, u16 u16Local, u16 *pu16Type, u16 *pu16SigId)
{
    for (u32 r = 0; r < IVRA_EM_ROW_COUNT; ++r) {
        if (g_astEmSigRows[r].u16ManagerKind == u16Kind && g_astEmSigRows[r].u16LocalIndex == u16Local) {
            *pu16Type = g_astEmSigRows[r].u16EquipTypeId;
            *pu16SigId = g_astEmSigRows[r].u16SigId;
            return true;
        }
    }
    return false;
}

float SetRequest::Float() const
{
    float f = 0.0f;
    // Copies the bits instead of converting the number: a request carrying 0x425A0000 gives 54.5,
    // whereas a cast would give a value above a billion.
    memcpy(&f, &u32Value, 4);
    return f;
}

// Turns the subscription rows of one equipment type into a signal table: it gathers the distinct
// signals, builds their attributes, then the descriptors that point at them, and passes the result
// to InitEquipData.
CAcbRowModel::CAcbRowModel(u16 u16EquipId, u16 u16TypeId, u32 u32Handle) : CIvraEquipmentBase(nullptr, u32Handle)
{
    EquipInfo stInfo = {u16EquipId, u16TypeId, 1, {}};
    memcpy(stInfo.au8Name, "rows", 4);
    if (GetData() != nullptr) {
        GetData()->StoreInfo(stInfo);
    }
    std::vector<std::pair<u16, bool>> sigs;
    for (u32 r = 0; r < IVRA_EM_ROW_COUNT; ++r) {
        const EmSigSubscribeRow &stRow = g_astEmSigRows[r];
        if (stRow.u16ManagerKind != KindOf(u16TypeId) || stRow.u16EquipTypeId != u16TypeId) {
            continue;
        }
        // Two rows may name the same signal. It is entered once, and the first row found decides
        // whether it is declared as a float.
        bool bSeen = false;
        for (const auto &sig : sigs) {
            bSeen = bSeen || (sig.first == stRow.u16SigId);
        }
        if (!bSeen) {
            sigs.emplace_back(stRow.u16SigId, IsFloatRow(stRow));
        }
    }
    m_attrs.reserve(sigs.size());
    for (const auto &sig : sigs) {
        m_attrs.push_back({sig.first, 0, &kInvalid, nullptr, nullptr, nullptr, nullptr, nullptr});
    }
    // The descriptors keep addresses of elements of m_attrs, so they are built in a loop of their
    // own once the attributes are complete. Growing m_attrs afterwards could move the elements and
    // leave those pointers dangling.
    for (size_t i = 0; i < sigs.size(); ++i) {
        const u8 u8Type = sigs[i].second ? IVRA_TYPE_FLOAT : IVRA_TYPE_U32;
        m_descs.push_back({sigs[i].first, SIG_KIND_SETTING, u8Type, 4, &m_attrs[i]});
    }
    // A constructor cannot use the fatal ASSERT macros, so the result is kept for SetUp and
    // AddBoard, which check that it is 0 before they add the model.
    m_u16InitResult = InitEquipData(m_descs.data(), static_cast<u16>(m_descs.size()), 1, nullptr);
}

void AcbFixture::SetUp()
{
    ModuleOneTest::SetUp();
    // This state belongs to the class and not to an object, so it would carry over from the
    // previous test. It is cleared before the plug-in can create a group manager.
    CEMAcbLiBattGroupManage::ResetShared();
    (void)AddFactory({0x8001, 0x8003, 0x800E, 0x8018, 0x8019});
    m_pPlugin = new CEnergyManagePlugin;
    m_stPara = {IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows, new CEMDeviceManager};
    m_pPlugin->InitObjects(&m_stPara);
    m_pPlugin->SendRequests(&m_stPara);
    Pump();
    // Only the fixed equipment is created here. The boards come last, through AddBoard, once the
    // group manager is known to exist.
    for (auto stEquip : {std::make_pair(kSystemId, u16{0x8001}), std::make_pair(kRectGroupId, u16{0x8003}),
                         std::make_pair(kDieselId, u16{0x800E}), std::make_pair(kGroupId, u16{0x8018})}) {
        auto pModel = std::make_unique<CAcbRowModel>(stEquip.first, stEquip.second, eqmtest::TestHandle());
        ASSERT_EQ(0, pModel->m_u16InitResult);
        // The equipment manager receives a plain pointer while m_equips keeps the ownership.
        // Moving the unique_ptr on the next line does not change the address of the model.
        ASSERT_EQ(0, m_pManager->AddEquip(pModel.get()));
        m_equips.push_back(std::move(pModel));
    }
    Pump();
    CEMDeviceManager *pDevices = static_cast<CEMDeviceManager *>(m_pPlugin->DeviceManager());
    m_pGroup = dynamic_cast<CEMAcbLiBattGroupManage *>(pDevices->m_pAcbGroup);
    ASSERT_NE(nullptr, m_pGroup);
    Resubscribe();
    // BoardsAtStart is virtual, and SetUp runs on the finished object, so the override of a
    // derived fixture decides the number. Called from a constructor it would give 2 for each of
    // them.
    for (int i = 0; i < BoardsAtStart(); ++i) {
        AddBoard();
    }
    (void)TakeSets();
}

void AcbFixture::TearDown()
{
    CIvraEmDeviceManagerBase *pDevices = m_pPlugin->DeviceManager();
    CEMDeviceManager *pProduct = static_cast<CEMDeviceManager *>(pDevices);
    /* the boards first: they are registered with the group */
    for (int i = BoardCount() - 1; i >= 0; --i) {
        (void)pProduct->OnEquipRemoved(0x8019, m_boardIds[static_cast<size_t>(i)]);
    }
    // Takes the first device again and again because the list gets shorter with each removal. A
    // manager leaves the list before it is deleted, so the list does not keep a freed pointer.
    while (pDevices->DeviceCount() > 0) {
        CEMDeviceInterface *pManager = pDevices->Device(0);
        (void)pDevices->RemoveDevice(pManager);
        delete pManager;
    }
    delete m_pPlugin;
    m_pPlugin = nullptr;
    ModuleOneTest::TearDown();
}

// Ids follow the number of boards present, so the third board gets 0x30 + 2 = 0x32. The id must be
// in m_boardIds before the last check, since Board looks it up there.
void AcbFixture::AddBoard()
{
    u16 u16Id = static_cast<u16>(kFirstBoardId + m_boardIds.size());
    auto pModel = std::make_unique<CAcbRowModel>(u16Id, 0x8019, eqmtest::TestHandle());
    ASSERT_EQ(0, pModel->m_u16InitResult);
    ASSERT_EQ(0, m_pManager->AddEquip(pModel.get()));
    m_equips.push_back(std::move(pModel));
    m_boardIds.push_back(u16Id);
    Pump();
    Resubscribe();
    ASSERT_NE(nullptr, Board(BoardCount() - 1));
}

// Does nothing when no subscription is pending, so a call too many does not run the managers and
// does not advance their call counters.
void AcbFixture::Resubscribe()
{
    /* an addition makes the next tick subscribe again instead of running the managers */
    if (m_pPlugin->ResubscribePending() == 1) {
        m_pPlugin->PeriodicRun();
        Pump();
    }
}

// The boards behind the removed one move down by one index: after RemoveBoard(0) the former board
// 1 is board 0. Pointers from Board that are still needed must be fetched beforehand.
void AcbFixture::RemoveBoard(int iBoard)
{
    CAcbRowModel *pModel = Model(m_boardIds[static_cast<size_t>(iBoard)]);
    ASSERT_NE(nullptr, pModel);
    RemoveEquip(pModel);
    Pump();
    m_boardIds.erase(m_boardIds.begin() + iBoard);
}

// Finds the manager by equipment id in the slots of the device manager, not by slot position, and
// returns null when no filled slot has that id. The index itself must be below BoardCount.
CEMAcbLiBattManage *AcbFixture::Board(int iBoard) const
{
    const CEMDeviceManager *pDevices = static_cast<const CEMDeviceManager *>(m_pPlugin->DeviceManager());
    u16 u16Id = m_boardIds[static_cast<size_t>(iBoard)];
    for (const auto &stSlot : pDevices->m_astAcb) {
        if (stSlot.u16Id == u16Id && stSlot.pManager != nullptr) {
            return dynamic_cast<CEMAcbLiBattManage *>(stSlot.pManager);
        }
    }
    return nullptr;
}

// Empties both queues in turn, because handling a message in one can put a new one into the other.
// It ends after a round in which neither queue held anything; the limit of 1000 rounds turns an
// endless exchange into a test failure.
void AcbFixture::Pump()
{
    for (int iRound = 0; iRound < 1000; ++iRound) {
        bool bMoved = false;
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            bMoved = true;
            if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_SIG && pstMsg->u16PayloadLen == 12) {
                const u8 *pu8 = IVRA_MsgPayload(pstMsg);
                // The 12 payload bytes hold the equipment id in bytes 0 and 1, the signal id in 4
                // and 5, both low byte first, and the value from byte 8. Bytes 0x11, 0x20 at
                // offset 4 give signal 0x2011. The copy is made here because the message is freed
                // below.
                SetRequest stSet{static_cast<u16>(pu8[0] | (pu8[1] << 8)), static_cast<u16>(pu8[4] | (pu8[5] << 8)), 0};
                memcpy(&stSet.u32Value, pu8 + 8, 4);
                m_sets.push_back(stSet);
            }
            (void)m_pManager->GetMsgProcess().ProcMsg(pstMsg);
            IVRA_MsgFree(pstMsg);
        }
        while (IVRA_MsgRecv(IVRA_MODULE_ENERGY_MANAGE, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            bMoved = true;
            m_pPlugin->DispatchMsg(pstMsg);
            IVRA_MsgFree(pstMsg);
        }
        if (!bMoved) {
            return;
        }
    }
    ADD_FAILURE() << "the queues never came to rest";
}

void AcbFixture::Tick()
{
    m_pPlugin->PeriodicRun();
    Pump();
}

void AcbFixture::Ticks(int iCount)
{
    for (int i = 0; i < iCount; ++i) {
        Tick();
    }
}

CAcbRowModel *AcbFixture::Model(u16 u16EquipId)
{
    for (auto &pEquip : m_equips) {
        CAcbRowModel *pModel = dynamic_cast<CAcbRowModel *>(pEquip.get());
        if (pModel != nullptr && pModel->GetData()->GetInfo().u16EquipId == u16EquipId) {
            return pModel;
        }
    }
    return nullptr;
}

// Types without a case of their own end at the group, so a board must be addressed through
// m_boardIds and not through this function.
static u16 EquipOfType(u16 u16Type)
{
    switch (u16Type) {
    case 0x8001:
        return kSystemId;
    case 0x8003:
        return kRectGroupId;
    case 0x800E:
        return kDieselId;
    default:
        return kGroupId;
    }
}

// Looks up which equipment and signal stand behind the cell, changes the value in that model and
// pumps, so the report has been delivered when the call returns. Put writes the cell directly, and
// the model then keeps its old value.
void AcbFixture::Feed(u16 u16Local, u32 u32Value)
{
    u16 u16Type = 0, u16SigId = 0;
    ASSERT_TRUE(AcbRowOf(16, u16Local, &u16Type, &u16SigId)) << u16Local;
    CAcbRowModel *pModel = Model(EquipOfType(u16Type));
    ASSERT_NE(nullptr, pModel);
    ASSERT_EQ(0, pModel->SetSigValue(u16SigId, &u32Value)) << std::hex << u16Type << " " << u16SigId;
    Pump();
}

void AcbFixture::FeedF(u16 u16Local, float fValue)
{
    u32 u32Value = 0;
    memcpy(&u32Value, &fValue, 4);
    Feed(u16Local, u32Value);
}

// The boards share the same signal ids; only the equipment id taken from m_boardIds tells them
// apart.
void AcbFixture::FeedM(int iBoard, u16 u16Local, u32 u32Value)
{
    u16 u16Type = 0, u16SigId = 0;
    ASSERT_TRUE(AcbRowOf(17, u16Local, &u16Type, &u16SigId)) << u16Local;
    CAcbRowModel *pModel = Model(m_boardIds[static_cast<size_t>(iBoard)]);
    ASSERT_NE(nullptr, pModel);
    ASSERT_EQ(0, pModel->SetSigValue(u16SigId, &u32Value));
    Pump();
}

void AcbFixture::FeedMF(int iBoard, u16 u16Local, float fValue)
{
    u32 u32Value = 0;
    memcpy(&u32Value, &fValue, 4);
    FeedM(iBoard, u16Local, u32Value);
}

float AcbFixture::CellF(u16 u16Local) const
{
    float f = 0.0f;
    memcpy(&f, &m_pGroup->m_pu32Cells[u16Local], 4);
    return f;
}

// Pumps first so that requests still in the queue are included, then empties the record by the
// swap. A call whose result is dropped therefore marks the start of a new observation.
std::vector<SetRequest> AcbFixture::TakeSets()
{
    Pump();
    std::vector<SetRequest> out;
    out.swap(m_sets);
    return out;
}

std::vector<SetRequest> AcbFixture::SetsOf(const std::vector<SetRequest> &sets, u16 u16EquipId, u16 u16SigId)
{
    std::vector<SetRequest> out;
    for (const SetRequest &s : sets) {
        if (s.u16EquipId == u16EquipId && s.u16SigId == u16SigId) {
            out.push_back(s);
        }
    }
    return out;
}

// The list is empty when nothing was sent and also when the index has no row, so a test expecting
// silence should use an index that does have one.
std::vector<SetRequest> AcbFixture::SentFor(const std::vector<SetRequest> &sets, u16 u16Local) const
{
    u16 u16Type = 0, u16SigId = 0;
    if (!AcbRowOf(16, u16Local, &u16Type, &u16SigId)) {
        return {};
    }
    return SetsOf(sets, EquipOfType(u16Type), u16SigId);
}

std::vector<SetRequest> AcbFixture::SentForBoard(const std::vector<SetRequest> &sets, int iBoard, u16 u16Local) const
{
    u16 u16Type = 0, u16SigId = 0;
    if (!AcbRowOf(17, u16Local, &u16Type, &u16SigId)) {
        return {};
    }
    return SetsOf(sets, m_boardIds[static_cast<size_t>(iBoard)], u16SigId);
}

// Feeds through the models, so models and cells agree afterwards, and drops the requests this
// caused. The boards must have been added before, because several values depend on BoardCount.
void AcbFixture::FeedHealthySite()
{
    FeedF(ACB_FC_VOLT, 54.5f);
    FeedF(ACB_EC_VOLT, 56.4f);
    FeedF(ACB_RECT_MANUAL_VOLT, 53.5f);
    FeedF(ACB_RECT_LIMIT_COEF, 121.0f);
    FeedF(ACB_RECT_RATED_CUR, 100.0f);
    Feed(ACB_RECT_WORK_COUNT, 2);
    Feed(ACB_AC_FAIL, 0);
    FeedF(ACB_BUS_VOLT, 53.0f);
    FeedF(ACB_LOAD_CURRENT, 0.0f);
    Feed(ACB_SYS_CTRL_MODE, 0);
    Feed(ACB_SYS_STATUS_1125, 0);
    Feed(ACB_TIME_MULTIPLE_H, 1);
    Feed(ACB_TIME_MULTIPLE_MIN, 1);
    Feed(ACB_CONNECT_CTRL, 6);
    Feed(ACB_RESTART_FLAG1, 0);
    Feed(ACB_RESTART_FLAG2, 0);
    Feed(ACB_ONLINE_NUM, static_cast<u32>(BoardCount()));
    Feed(ACB_ON_OFF_CTRL, 1);
    Feed(ACB_HOLD_FLAG, 0);
    Feed(ACB_SHED_FLAG, 0);
    FeedF(ACB_CURR_LIMIT, 0.4f);
    FeedF(ACB_OVER_CURR_THR, 0.75f);
    FeedF(ACB_BLVD_VOLT, 47.0f);
    FeedF(ACB_CHARGE_EFF, 1.0f);
    FeedF(ACB_DOD_LIMIT, 85.0f);
    FeedF(ACB_FC_MIN_TIME, 0.0f);
    // The capacity is given as 48 times the ampere hours: two boards of 50 Ah give 48 * 50 * 2 =
    // 4800.
    FeedF(ACB_TOTAL_CAP, 48.0f * 50.0f * static_cast<float>(BoardCount()));
    FeedF(ACB_ONLINE_CAP, 0.0f);
    FeedF(ACB_GROUP_VOLT, 52.0f);
    FeedF(ACB_GROUP_CURRENT, 0.0f);
    FeedF(ACB_MIN_CELL_VOLT, 3.25f);
    FeedF(ACB_REMAIN_PERCENT, 50.0f);
    for (int i = 0; i < BoardCount(); ++i) {
        FeedM(i, ACBM_PRESENT, 1);
        FeedM(i, ACBM_READY, 1);
        FeedM(i, ACBM_RUN_STATE, 0);
        FeedM(i, ACBM_WORK_MODE, 0);
        // The boards start 0.2 V apart, at 52.0 and 52.2 for two boards, so their readings can be
        // told from one another.
        FeedMF(i, ACBM_VOLT, 52.0f + 0.2f * static_cast<float>(i));
        FeedMF(i, ACBM_CAPACITY, 50.0f);
        FeedM(i, ACBM_ACK, 1);
        FeedMF(i, ACBM_MAX_CELL_VOLT, 3.3f);
        FeedMF(i, ACBM_MIN_CELL_VOLT, 3.25f);
        FeedMF(i, ACBM_CURRENT, 0.0f);
        FeedM(i, ACBM_VARIANT, 0);
        FeedM(i, ACBM_STATUS_BITS, 0);
    }
    (void)TakeSets();
}

}  // namespace emacb
