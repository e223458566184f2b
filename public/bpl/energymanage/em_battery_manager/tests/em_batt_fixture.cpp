/*
 * Runs the plug-in against three models built from the subscription rows, with both ends of the
 * message traffic on the test thread. Values go in through a model and Pump carries the resulting
 * messages between the two module queues until nothing moves. Set requests are copied into m_sets
 * on the way and are still applied to the models, so the manager sees its commands reported back.
 * SetUp leaves that list empty, and TakeSets empties it again, so a test reads just the requests
 * its own steps caused.
 */
#include "em_batt_fixture.h"

#include <string.h>

#include "em_scheduler_manage.h"
#include "ivra_em_rows.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"

namespace embatt {
namespace {

// The attribute entries store the address of this constant, so it must outlive the models. Read as
// a float, the same bits are a NaN.
const u32 kInvalid = 0xFFFFFFFFu;

/* Float signals among the rows; every other one is an unsigned 32-bit value. */
const u16 kFloatSigs8004[] = {
    0x2068, 0x2058, 0x2022, 0x2023, 0x2024, 0x2025, 0x2026, 0x2027, 0x2028, 0x2029, 0x202a, 0x202b, 0x202c, 0x20b6,
    0x20b7, 0x20b8, 0x20b9, 0x20ba, 0x20bb, 0x20bc, 0x20bd, 0x20be, 0x20a2, 0x20a3, 0x20a4, 0x20a5, 0x20a6, 0x20a7,
    0x20a8, 0x20a9, 0x20aa, 0x20ab, 0x20ac, 0x20ad, 0x20ae, 0x20af, 0x20b0, 0x20b1, 0x20b2, 0x20b3, 0x20b4, 0x20b5,
    0x2006, 0x2008, 0x203f, 0x21b0, 0x200a, 0x20c2, 0x2007, 0x2038, 0x2050, 0x2037, 0x209f, 0x2020, 0x2040, 0x20bf,
    0x2043, 0x200f, 0x2011, 0x2093, 0x2092, 0x1060, 0x106e, 0x2014, 0x2097, 0x2099, 0x2098, 0x209a, 0x209b, 0x2049,
    0x2047, 0x2048, 0x204d, 0x2077, 0x205f, 0x2030, 0x2036, 0x2035, 0x2046, 0x2051, 0x2021, 0x1029, 0x10b8, 0x10b9,
    0x10ba, 0x10bb, 0x10bc, 0x10bd, 0x10a6, 0x10a7, 0x10a8, 0x10a9, 0x10aa, 0x10ab, 0x20f0, 0x20f1, 0x20f2, 0x20f3,
    0x20f4, 0x20f5, 0x20dd, 0x20de, 0x20df, 0x20e0, 0x20e1, 0x20e2, 0x20f6, 0x20f7, 0x20f8, 0x20f9, 0x20fa, 0x20fb,
    0x20e3, 0x20e4, 0x20e5, 0x20e6, 0x20e7, 0x20e8, 0x2052, 0x21b7, 0x21b8, 0x2012, 0x2033, 0x208a,
};
const u16 kFloatSigs8001[] = {0x1451, 0x2112, 0x1111, 0x2104, 0x2107, 0x2154, 0x2157, 0x125f, 0x2678};
const u16 kFloatSigs8003[] = {0x2001, 0x2003, 0x105f, 0x1054, 0x1002, 0x1058, 0x1055, 0x1056};

// The array length is part of the parameter type, so a table can grow without a count to update.
template <size_t N>
bool Contains(const u16 (&table)[N], u16 u16Id)
{
    for (u16 v : table) {
        if (v == u16Id) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Reinterprets the bits and does no numeric conversion: 0x42560000 gives 53.5.
float SetRequest::Float() const
{
    float f = 0.0f;
    memcpy(&f, &u32Value, 4);
    return f;
}

CRowModel::CRowModel(u16 u16EquipId, u16 u16TypeId, u32 u32Handle) : CIvraEquipmentBase(nullptr, u32Handle)
{
    EquipInfo stInfo = {u16EquipId, u16TypeId, 1, {}};
    memcpy(stInfo.au8Name, "rows", 4);
    if (GetData() != nullptr) {
        // Must come before the IsFloat calls below, which read the type id back from this stored
        // info.
        GetData()->StoreInfo(stInfo);
    }
    std::vector<u16> ids;
    for (u32 r = 0; r < IVRA_EM_ROW_COUNT; ++r) {
        const EmSigSubscribeRow &stRow = g_astEmSigRows[r];
        if (stRow.u16ManagerKind != 3 || stRow.u16EquipTypeId != u16TypeId) {
            continue;
        }
        bool bSeen = false;
        // A signal that stands in several rows gets one descriptor, placed where it first occurs.
        for (u16 id : ids) {
            bSeen = bSeen || (id == stRow.u16SigId);
        }
        if (!bSeen) {
            ids.push_back(stRow.u16SigId);
        }
    }
    // The descriptors keep pointers to elements of m_attrs, so the vector is filled completely
    // before the second loop takes addresses. An entry added later could move the elements and
    // leave the pointers dangling.
    m_attrs.reserve(ids.size());
    for (u16 id : ids) {
        m_attrs.push_back({id, 0, &kInvalid, nullptr, nullptr, nullptr, nullptr, nullptr});
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        const u8 u8Type = IsFloat(ids[i]) ? IVRA_TYPE_FLOAT : IVRA_TYPE_U32;
        m_descs.push_back({ids[i], SIG_KIND_SETTING, u8Type, 4, &m_attrs[i]});
    }
    // A constructor can't return the result, so it is kept for SetUp to assert on.
    m_u16InitResult = InitEquipData(m_descs.data(), static_cast<u16>(m_descs.size()), 1, nullptr);
}

bool CRowModel::IsFloat(u16 u16SigId) const
{
    const u16 u16Type = GetData()->GetInfo().u16EquipTypeId;
    if (u16Type == 0x8004) {
        return Contains(kFloatSigs8004, u16SigId);
    }
    if (u16Type == 0x8001) {
        return Contains(kFloatSigs8001, u16SigId);
    }
    // Types other than 0x8004 and 0x8001 end up here, so a further model type needs its own branch
    // and table.
    return Contains(kFloatSigs8003, u16SigId);
}

void BattFixture::SetUp()
{
    ModuleOneTest::SetUp();
    (void)AddFactory({0x8001, 0x8003, 0x8004});
    m_pPlugin = new CEnergyManagePlugin;
    m_stPara = {IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows, new CEMDeviceManager};
    m_pPlugin->InitObjects(&m_stPara);
    m_pPlugin->SendRequests(&m_stPara);
    // Empties the queues of the start-up messages before a model is registered.
    Pump();
    for (auto stEquip : {std::make_pair(kSystemId, u16{0x8001}), std::make_pair(kRectGroupId, u16{0x8003}),
                         std::make_pair(kBattGroupId, u16{0x8004})}) {
        auto pModel = std::make_unique<CRowModel>(stEquip.first, stEquip.second, eqmtest::TestHandle());
        ASSERT_EQ(0, pModel->m_u16InitResult);
        ASSERT_EQ(0, m_pManager->AddEquip(pModel.get()));
        // The equipment manager was given the raw pointer. Moving the unique_ptr into m_equips
        // keeps the object at the same address.
        m_equips.push_back(std::move(pModel));
    }
    Pump();
    m_pBatt = dynamic_cast<CEMBattGroupManager *>(m_pPlugin->DeviceManager()->GetBattGroupManager());
    ASSERT_NE(nullptr, m_pBatt);
    /* the additions made the next tick subscribe again: the models' values reach the manager */
    m_pPlugin->PeriodicRun();
    // What the manager asks for while starting is pumped and then dropped, so it can't be mistaken
    // for a reaction to a test's first step.
    Pump();
    (void)TakeSets();
}

// Takes the managers out of the device list before deleting them, and deletes the plug-in
// afterwards because the list is reached through it. Device(0) is fetched anew each time, as the
// list shrinks.
void BattFixture::TearDown()
{
    CIvraEmDeviceManagerBase *pDevices = m_pPlugin->DeviceManager();
    while (pDevices->DeviceCount() > 0) {
        CEMDeviceInterface *pManager = pDevices->Device(0);
        (void)pDevices->RemoveDevice(pManager);
        delete pManager;
    }
    delete m_pPlugin;
    m_pPlugin = nullptr;
    ModuleOneTest::TearDown();
}

void BattFixture::Pump()
{
    // Handling a message on one side may queue another for the other side, so rounds repeat until
    // one moves nothing. The bound turns two modules that answer each other endlessly into a test
    // failure instead of a hang.
    for (int iRound = 0; iRound < 1000; ++iRound) {
        bool bMoved = false;
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            bMoved = true;
            // The 12 bytes hold little-endian fields: equipment id at 0, signal id at 4 and the
            // value at 8, with 1 expected at 2 and the value's size, 4, at 6. Equipment bytes 05
            // 00 thus mean the battery group. A request of another length isn't recorded but is
            // still processed below.
            if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_SIG && pstMsg->u16PayloadLen == 12) {
                const u8 *pu8 = IVRA_MsgPayload(pstMsg);
                SetRequest stSet{static_cast<u16>(pu8[0] | (pu8[1] << 8)), static_cast<u16>(pu8[4] | (pu8[5] << 8)), 0};
                EXPECT_EQ(1, pu8[2] | (pu8[3] << 8));
                EXPECT_EQ(4, pu8[6] | (pu8[7] << 8));
                memcpy(&stSet.u32Value, pu8 + 8, 4);
                m_sets.push_back(stSet);
            }
            if (pstMsg->u16MsgType == IVRA_MSG_EQ_PLUGIN_WRITE_FILE) {
                const char *pcPayload = reinterpret_cast<const char *>(IVRA_MsgPayload(pstMsg));
                // Copied with its explicit length, because the message is freed below and the
                // payload may contain zero bytes.
                m_writes.push_back({pstMsg->u16Sequence, std::string(pcPayload, pstMsg->u16PayloadLen)});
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

void BattFixture::Tick()
{
    m_pPlugin->PeriodicRun();
    Pump();
}

void BattFixture::Ticks(int iCount)
{
    // The queues are emptied between ticks, so the replies to one tick are delivered before the
    // next one runs.
    for (int i = 0; i < iCount; ++i) {
        Tick();
    }
}

// Returns null if no model has the type; Feed asserts on that.
CRowModel *BattFixture::Model(u16 u16Type)
{
    for (auto &pEquip : m_equips) {
        CRowModel *pModel = dynamic_cast<CRowModel *>(pEquip.get());
        if (pModel != nullptr && pModel->GetData()->GetInfo().u16EquipTypeId == u16Type) {
            return pModel;
        }
    }
    return nullptr;
}

// The value reaches the manager as a report from the model, delivered by Pump. A failing ASSERT
// leaves this helper but not the calling test, which goes on.
void BattFixture::Feed(u16 u16Type, u16 u16SigId, u32 u32Value)
{
    CRowModel *pModel = Model(u16Type);
    ASSERT_NE(nullptr, pModel);
    ASSERT_EQ(0, pModel->SetSigValue(u16SigId, &u32Value)) << std::hex << u16Type << " " << u16SigId;
    Pump();
}

void BattFixture::FeedF(u16 u16Type, u16 u16SigId, float fValue)
{
    u32 u32Value = 0;
    // The bits must be copied: passing 53.5f straight to Feed would convert it to the integer 53.
    memcpy(&u32Value, &fValue, 4);
    Feed(u16Type, u16SigId, u32Value);
}

// The first matching row wins. On false the outputs stay untouched, so callers initialise them.
bool BattFixture::RowOf(u16 u16Local, u16 *pu16Type, u16 *pu16SigId)
{
    for (u32 r = 0; r < IVRA_EM_ROW_COUNT; ++r) {
        if (g_astEmSigRows[r].u16ManagerKind == 3 && g_astEmSigRows[r].u16LocalIndex == u16Local) {
            *pu16Type = g_astEmSigRows[r].u16EquipTypeId;
            *pu16SigId = g_astEmSigRows[r].u16SigId;
            return true;
        }
    }
    return false;
}

void BattFixture::FeedLocal(u16 u16Local, u32 u32Value)
{
    u16 u16Type = 0, u16SigId = 0;
    ASSERT_TRUE(RowOf(u16Local, &u16Type, &u16SigId)) << u16Local;
    Feed(u16Type, u16SigId, u32Value);
}

void BattFixture::FeedLocalF(u16 u16Local, float fValue)
{
    u16 u16Type = 0, u16SigId = 0;
    ASSERT_TRUE(RowOf(u16Local, &u16Type, &u16SigId)) << u16Local;
    FeedF(u16Type, u16SigId, fValue);
}

std::vector<SetRequest> BattFixture::TakeSets()
{
    std::vector<SetRequest> out;
    // Recorded file writes stay in m_writes; this call doesn't clear them.
    out.swap(m_sets);
    return out;
}

// Keeps duplicates and the order of sending, so a test can check counts and sequences.
std::vector<SetRequest> BattFixture::SetsOf(const std::vector<SetRequest> &sets, u16 u16EquipId, u16 u16SigId) const
{
    std::vector<SetRequest> out;
    for (const SetRequest &s : sets) {
        if (s.u16EquipId == u16EquipId && s.u16SigId == u16SigId) {
            out.push_back(s);
        }
    }
    return out;
}

float BattFixture::CellF(u16 u16Local) const
{
    float f = 0.0f;
    // A cell holding 0xFFFFFFFF comes out as NaN and compares equal to nothing.
    memcpy(&f, &m_pBatt->m_pu32Cells[u16Local], 4);
    return f;
}

// Each line is pumped on its own, so the manager receives these values one after another in this
// order.
void BattFixture::FeedHealthySite()
{
    FeedLocal(BC_CTRL_MODE, 0);
    FeedLocal(BC_RECT_COUNT, 4);
    FeedLocal(BC_RECT_OFF_COUNT, 0);
    FeedLocal(BC_CONN_STRINGS, 1);
    FeedLocal(BC_STRING_SLOTS, 1);
    FeedLocalF(BC_STRING_CAP1, 100.0f);
    FeedLocalF(BC_STRING_CUR1, 0.5f);
    FeedLocalF(BC_BUS_VOLT, 53.5f);
    FeedLocalF(BC_FC_VOLT, 53.5f);
    FeedLocalF(BC_EC_VOLT, 56.4f);
    FeedLocalF(BC_RECT_MAX_AC, 230.0f);
    FeedLocalF(BC_RECT_VOLT, 53.5f);
    FeedLocalF(BC_RECT_LIMIT, 121.0f);
    FeedLocal(BC_MAINS_FAIL, 0);
    FeedLocal(BC_SYS_STATUS, 0);
    FeedLocal(BC_OFF_FLAG, 0);
    FeedLocal(BC_OFF_PENDING, 0);
    FeedLocal(BC_CONN_STATE, 6);
    FeedLocal(BC_CHARGE_CTL, 0);
    FeedLocal(BC_BLVD_CTL, 1);
}

}  // namespace embatt
