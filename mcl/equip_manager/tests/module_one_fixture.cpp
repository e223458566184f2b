#include "module_one_fixture.h"

#include <cstring>

#include "io_resource_mgr.h"
#include "mcl_manager.h"
#include "msg_manager.h"
#include "run_log.h"

namespace eqmtest {
namespace {

const u32 kPctMax = 100, kPctMin = 0, kZero = 0, kFifty = 50;
const u32 kPlainMax = 1000;
const u32 kSampleMax = 100000;

/*                                    id           flags                                                     default max        min      maxexpr  minexpr  check */
const EquipSigSetAttr kAttrAsync =   {kModelAsync, SIG_ATTR_PERSIST | SIG_ATTR_MODEL_SET,                    &kZero,  &kPctMax,   &kPctMin, nullptr, nullptr, nullptr};
const EquipSigSetAttr kAttrSync =    {kModelSync,  SIG_ATTR_PERSIST | SIG_ATTR_MODEL_SET | SIG_ATTR_MODEL_SYNC, &kZero, &kPctMax, &kPctMin, nullptr, nullptr, nullptr};
const EquipSigSetAttr kAttrBase =    {kBaseSet,    SIG_ATTR_PERSIST,                                         &kFifty, &kPctMax,   &kPctMin, nullptr, nullptr, nullptr};
const EquipSigSetAttr kAttrLimA =    {kLimA,       0,                                                        nullptr, nullptr,    nullptr,  "SI1",   "-100",  nullptr};
const EquipSigSetAttr kAttrLimB =    {kLimB,       0,                                                        nullptr, nullptr,    nullptr,  "100",   "SI0",   nullptr};
const EquipSigSetAttr kAttrChecked = {kChecked,    0,                                                        nullptr, nullptr,    nullptr,  nullptr, nullptr, "LESI2SI3"};
const EquipSigSetAttr kAttrPlain =   {kPlainSet,   0,                                                        &kZero,  &kPlainMax, &kPctMin, nullptr, nullptr, nullptr};
const EquipSigSetAttr kAttrRaw =     {kRawSet,     SIG_ATTR_PERSIST,                                         nullptr, nullptr,    nullptr,  nullptr, nullptr, nullptr};
const EquipSigSampleAttr kAttrSample = {kSample,   0,                                                        &kSampleMax, &kPctMin, nullptr, 0, 0};

const EquipSigDesc kSetModelSigs[] = {
    /* id          kind              type              length  attribute */
    {kModelAsync,  SIG_KIND_SETTING, IVRA_TYPE_U32,    4,      &kAttrAsync},
    {kModelSync,   SIG_KIND_SETTING, IVRA_TYPE_U32,    4,      &kAttrSync},
    {kBaseSet,     SIG_KIND_SETTING, IVRA_TYPE_U32,    4,      &kAttrBase},
    {kLimA,        SIG_KIND_SETTING, IVRA_TYPE_S32,    4,      &kAttrLimA},
    {kLimB,        SIG_KIND_SETTING, IVRA_TYPE_S32,    4,      &kAttrLimB},
    {kChecked,     SIG_KIND_SETTING, IVRA_TYPE_U32,    4,      &kAttrChecked},
    {kPlainSet,    SIG_KIND_SETTING, IVRA_TYPE_U32,    4,      &kAttrPlain},
    {kSample,      SIG_KIND_SAMPLE,  IVRA_TYPE_U32,    4,      &kAttrSample},
    {kRawSet,      SIG_KIND_SETTING, IVRA_TYPE_RAW,    6,      &kAttrRaw},
};

struct SetModelRelations {
    u32 u32Count;
    ExprValueRef astEntries[4];
};
/* SI0 = A, SI1 = B, SI2 = the checked setting, SI3 = the base-applied setting */
const SetModelRelations kRelations = {4, {{0, kLimA}, {0, kLimB}, {0, kChecked}, {0, kBaseSet}}};

}  // namespace

constexpr u16 ModuleOneTest::kClients[];

CSetModel::CSetModel(u16 u16EquipId, u32 u32Handle, u16 u16TypeId) : CIvraEquipmentBase(nullptr, u32Handle)
{
    EquipInfo stInfo = {u16EquipId, u16TypeId, 1, {}};
    memcpy(stInfo.au8Name, "model", 5);
    if (GetData() != nullptr) {
        GetData()->StoreInfo(stInfo);
    }
    m_u16InitResult = InitEquipData(kSetModelSigs, sizeof(kSetModelSigs) / sizeof(kSetModelSigs[0]), 1, &kRelations);
}

u16 CSetModel::SetSig(u16, u16 u16SigId, const void *pValue)
{
    m_setSigCalls.push_back(u16SigId);
    if (m_bFinishInSetSig) {
        u8 u8Result = 0;
        (void)FinishSetSigRequest(u16SigId, &u8Result, pValue, 0);
    }
    return m_u16SetSigResult;
}

u16 CSetModel::ProcEquipMsg(const MsgHead *)
{
    ++m_u32PortMsgs;
    return m_u16PortResult;
}

u16 CSetModel::CheckSetSigs(const void *, u16)
{
    m_baseSetAtCheck.push_back(ValueOf(this, kBaseSet));
    return m_u16CheckResult;
}

u16 CSetModel::OnSetSigResult(u16 u16EquipId, u16 u16SigId, u8 *pu8Result)
{
    m_told.push_back({u16EquipId, u16SigId, *pu8Result});
    return 0;
}

u32 ValueOf(CIvraEquipmentBase *pEquip, u16 u16SigId)
{
    u8 au8[4] = {0};
    EXPECT_EQ(0, pEquip->GetSigValue(u16SigId, au8)) << std::hex << u16SigId;
    u32 u32Value = 0;
    memcpy(&u32Value, au8, 4);
    return u32Value;
}

void ModuleOneTest::SetUp()
{
    BoardTest::SetUp();
    ASSERT_TRUE(zevtest::OpenRunLog(1));
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    m_pManager = GetEquipManager();
    ASSERT_NE(nullptr, m_pManager);
    ASSERT_EQ(0, m_pManager->Init());
    ASSERT_EQ(0, PluginRegEquipChangeInit());
    ASSERT_EQ(0, PluginRegTypeEquipSigInit());
    ASSERT_EQ(0, PluginRegEquipSigInit());
    ASSERT_EQ(0, PluginRegEquipShieldInit());
    ASSERT_EQ(0, PluginRegEquipChangeInfoInit());
    ASSERT_EQ(0, IoResourceManagerInit());
    const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
    for (u16 u16Module : kClients) {
        ASSERT_EQ(0, IVRA_MsgModuleReg(u16Module, u32Task, kClientEvent, 512)) << u16Module;
    }
}

void ModuleOneTest::TearDown()
{
    for (auto &pEquip : m_equips) {
        (void)m_pManager->DeleteEquip(pEquip.get());
    }
    for (u16 u16Module : kClients) {
        (void)RecvAll(u16Module);
    }
    IoResourceManagerResetForTest();
    BoardTest::TearDown();
}

u16 ModuleOneTest::Dispatch(u16 u16Src, u16 u16Type, const std::string &payload, u16 u16Sequence)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Sequence, static_cast<u16>(payload.size()));
    EXPECT_NE(nullptr, pstMsg);
    if (pstMsg == nullptr) {
        return 0xFFFF;
    }
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    u16 u16Ret = m_pManager->GetMsgProcess().ProcMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    return u16Ret;
}

void ModuleOneTest::Post(u16 u16Src, u16 u16Type, const std::string &payload, u16 u16Sequence)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Sequence, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    ASSERT_EQ(0, IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 10));
    ASSERT_EQ(0, m_pManager->ProcMsgQueue());
}

Reply ModuleOneTest::Only(u16 u16Module)
{
    std::vector<Reply> replies = RecvAll(u16Module);
    EXPECT_EQ(1u, replies.size()) << "module " << u16Module;
    return (replies.size() == 1) ? replies[0] : Reply{};
}

CTestEquip *ModuleOneTest::AddTestEquip(u16 u16EquipId, u16 u16TypeId)
{
    auto pEquip = std::make_unique<CTestEquip>(u16EquipId, TestHandle(), g_astTestSigs, g_u16TestSigCount, u16TypeId);
    CTestEquip *p = pEquip.get();
    EXPECT_EQ(0, m_pManager->AddEquip(p));
    m_equips.push_back(std::move(pEquip));
    return p;
}

CSetModel *ModuleOneTest::AddSetModel(u16 u16EquipId, u16 u16TypeId)
{
    auto pEquip = std::make_unique<CSetModel>(u16EquipId, TestHandle(), u16TypeId);
    CSetModel *p = pEquip.get();
    EXPECT_EQ(0, p->m_u16InitResult);
    EXPECT_EQ(0, m_pManager->AddEquip(p));
    m_equips.push_back(std::move(pEquip));
    return p;
}

CTestFactory *ModuleOneTest::AddFactory(std::vector<u16> types)
{
    m_factories.push_back(std::make_unique<CTestFactory>(std::move(types)));
    EXPECT_EQ(0, m_pManager->RegisterFactory(m_factories.back().get()));
    return m_factories.back().get();
}

void ModuleOneTest::RemoveEquip(CIvraEquipmentBase *pEquip) { EXPECT_EQ(0, m_pManager->DeleteEquip(pEquip)); }

void ModuleOneTest::Ticks(CIvraEquipmentBase *pEquip, u32 u32Count)
{
    for (u32 i = 0; i < u32Count; ++i) {
        pEquip->GetData()->Tick();
    }
}

}  // namespace eqmtest
