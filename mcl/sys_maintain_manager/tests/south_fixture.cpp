/* Test support of the south protocols (see south_fixture.h). */
#include "south_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>

#include "board.h"
#include "board_fixture.h"
#include "msg_result.h"
#include "ivra_sys_maintain.h"
#include "package_description.h"
#include "qta.h"
#include "sim_control.h"

namespace southtest {

namespace {

// Gives the south tests a maintenance manager that runs in the test's own thread, with models,
// packages and requests to feed it. SetUp registers the message modules on a task that does
// nothing but sleep, so that the test itself can drain their queues. A test enters models with
// AddModel, writes a package, and sends requests through Ask, which returns the replies at once.
// Time moves only through the tick helpers: Ticks and TicksUntil settle all messages after each
// tick and so give exact counts, while BoardTicksUntil keeps to the scaled board clock for tests
// with a real port task.
void Idle(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

// Low byte first whatever the host's byte order: 0x1101 is stored as 01 11.
void PutLe16(u8 *p, u16 u16Value)
{
    p[0] = static_cast<u8>(u16Value);
    p[1] = static_cast<u8>(u16Value >> 8);
}

std::string LowerHex(const std::string &bytes)
{
    std::string hex;
    char sz[4];
    // The unsigned type matters: a byte such as 0xA2 in a signed char would be widened to a
    // negative int and print as eight digits.
    for (unsigned char c : bytes) {
        snprintf(sz, sizeof(sz), "%02x", c);
        hex += sz;
    }
    return hex;
}

}  // namespace

// Byte i is i modulo 256, so contents longer than 256 bytes start again at 0.
Bytes Counting(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<u8>(i);
    }
    return b;
}

CSouthModel::CSouthModel(u16 u16Id, const ModelLink &link, std::vector<ModelFile> files)
    : CTestEquip(u16Id, eqmtest::TestHandle()), m_link(link), m_files(std::move(files))
{
}

u16 CSouthModel::GetInfoItemNum(u16 *pu16Count)
{
    *pu16Count = static_cast<u16>(m_files.size());
    return 0;
}

u16 CSouthModel::GetInfoItemLen(u16 u16Item, u16 *pu16Length)
{
    // Items are numbered from 1, one per file, hence the -1 wherever m_files is indexed. The
    // length reported is that of the block alone, without the head that GetInfoItem also writes.
    if (u16Item == 0 || u16Item > m_files.size()) {
        return 1;
    }
    *pu16Length = MAINTAIN_KIND0_LEN;
    return 0;
}

/* The item head {u16 id, file type, index, kind 0, 0, u16 0}, then the 48-byte kind-0 block. */
u16 CSouthModel::GetInfoItem(u16 u16Item, void *pItem)
{
    if (u16Item == 0 || u16Item > m_files.size()) {
        return 1;
    }
    u8 *p = static_cast<u8 *>(pItem);
    // Clears head and block together, so every byte not set below reads as 0. The caller's buffer
    // must have room for both.
    memset(p, 0, MAINTAIN_ITEM_HEAD + MAINTAIN_KIND0_LEN);
    PutLe16(p, GetEquipId());
    p[2] = m_files[u16Item - 1].u8FileType;
    p[3] = static_cast<u8>(u16Item);
    u8 *b = p + MAINTAIN_ITEM_HEAD;
    PutLe16(b, m_link.u16Port);
    PutLe16(b + 2, m_link.u16LinkType);
    b[4] = m_link.u8Address;
    b[5] = static_cast<u8>(m_link.version.size());
    PutLe16(b + 6, m_link.u16ProtocolNo);
    // At most 32 bytes are copied: the version starts at offset 8 and the failure signal follows
    // at 40.
    memcpy(b + 8, m_link.version.data(), std::min<size_t>(m_link.version.size(), 32));
    PutLe16(b + 40, m_files[u16Item - 1].u16FailSig);
    memset(b + 44, 0xFF, 4);   /* any feature code */
    return 0;
}

u16 CSouthModel::GetUpdateProtocol(u16 *pu16Rank)
{
    *pu16Rank = m_link.u8Rank;
    return 0;
}

// The result of the read is ignored, so a signal that cannot be read comes back as 0 unless the
// call wrote something.
u32 CSouthModel::U32(u16 u16Sig)
{
    u32 u32Value = 0;
    (void)GetSigValue(u16Sig, &u32Value);
    return u32Value;
}

void SouthTest::SetUp()
{
    EquipManagerTest::SetUp();
    ASSERT_EQ(0, BRD_MkdirAll(PACKAGE_WORK_DIR, 0755));
    ASSERT_EQ(0u, QTA_TaskCreate("SOUTHT", &m_u32Idle, Idle, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kPeer, m_u32Idle, 0x1, 64));
    /* module 5 belongs to the equipment manager's task, which holds its events here: the test reads it */
    const u32 u32Reg = IVRA_MsgModuleReg(IVRA_MODULE_SYS_MAINTAIN, m_u32Idle, 0x2, 1024);
    ASSERT_TRUE(u32Reg == 0 || u32Reg == IVRA_MSG_ERR_REGISTERED) << u32Reg;
    m_pMaintain = SysMaintain_GetManager();
    ASSERT_NE(nullptr, m_pMaintain);
    // The manager and the protocol table outlive a single test, so both are emptied before the six
    // protocols are registered and the unit is added again.
    m_pMaintain->ResetForTest();
    ProtocolReg_ResetForTest();
    for (u16 (*pfnRegister)() : {SouthCanUpdate_Register, SouthMbUpdate_Register, SouthMsUpdate_Register,
                                 SouthCanUpload_Register, SouthMbUpload_Register, SouthMsUpload_Register}) {
        ASSERT_EQ(0, pfnRegister());
    }
    ASSERT_EQ(0, SysMaintain_SetMaxFileLen(SYS_MAINTAIN_MAX_FILE_LEN));
    ASSERT_EQ(0, SysMaintain_AddEquip(MAINTAIN_UNIT_ID));
}

void SouthTest::TearDown()
{
    // The manager and the protocols let go first; only then are the models taken out of the
    // equipment manager and destroyed, and the queues emptied for the next test.
    m_pMaintain->ResetForTest();
    ProtocolReg_ResetForTest();
    for (auto &p : m_models) {
        (void)m_pManager->DeleteEquip(p.get());
    }
    m_models.clear();
    (void)zevtest::DrainMessages(kPeer, 0);
    (void)zevtest::DrainMessages(IVRA_MODULE_SYS_MAINTAIN, 0);
    EquipManagerTest::TearDown();
}

// The fixture keeps ownership, and the pointer returned is valid until TearDown. The equipment
// manager gets the model first, because the maintenance manager is given nothing but the id.
CSouthModel *SouthTest::AddModel(u16 u16Id, const ModelLink &link, std::vector<ModelFile> files)
{
    m_models.push_back(std::make_unique<CSouthModel>(u16Id, link, std::move(files)));
    CSouthModel *p = m_models.back().get();
    EXPECT_EQ(0, m_pManager->AddEquip(p));
    EXPECT_EQ(0, SysMaintain_AddEquip(u16Id));
    return p;
}

// Writes the files and then the description that names them, and loads it. FileCrc is the value
// given in the PackageFile, not one computed from the content; the feature code 4294967295 is the
// 0xFFFFFFFF of the model's block.
void SouthTest::WritePackage(const std::vector<PackageFile> &files, const std::string &extra)
{
    std::string text = "<BigPacket>\nType=224\nBigName=south\nBigVersion=ZEV-B2\nPatch=P7\nSubCount=" +
                       std::to_string(files.size()) + "\n<SubPacket>\n";
    int n = 0;
    for (const PackageFile &f : files) {
        text += "SubPacket=" + std::to_string(++n) + "\nEquipTypeID=" + std::to_string(eqmtest::kType) +
                "\nFeatureCode=4294967295\nFileType=" + std::to_string(f.u8FileType) + "\nFileName=" + f.name +
                "\nFileLen=" + std::to_string(f.content.size()) + "\nFileCrc=" + std::to_string(f.u16Crc) +
                "\nSubVersion=" + f.version + "\n";
        zevtest::WriteBoardFile(std::string(PACKAGE_WORK_DIR) + "/" + f.name,
                                std::string(f.content.begin(), f.content.end()));
    }
    zevtest::WriteBoardFile(std::string(PACKAGE_WORK_DIR) + "/" + PACKAGE_CONFIG_NAME, text + extra);
    ASSERT_EQ(0, m_pMaintain->LoadPackageDescription(PACKAGE_WORK_DIR, PACKAGE_CONFIG_NAME));
}

// The request is handled within ProcMsg, in the caller's thread, so the replies already wait in
// the peer's queue when it returns. The message stays with this function, which frees it. A failed
// allocation gives an empty list.
std::vector<zevtest::Reply> SouthTest::Ask(u16 u16Type, const Bytes &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kPeer, u16Type, ++m_u16Seq, static_cast<u16>(payload.size()));
    EXPECT_NE(nullptr, pstMsg);
    if (pstMsg == nullptr) {
        return {};
    }
    if (!payload.empty()) {
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    }
    (void)m_pMaintain->ProcMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    return zevtest::DrainMessages(kPeer, 0);
}

std::string SouthTest::RequestUpdate(u16 u16EquipId, const std::vector<PackageFile> &files)
{
    // A set, so that files sharing type and version ask for one target only; the count byte is the
    // size of the set, not of the file list.
    std::set<std::pair<u8, std::string>> targets;
    for (const PackageFile &f : files) {
        targets.insert({f.u8FileType, f.version});
    }
    /* {operation 0: every object that needs a target (of this equipment), source, u16 type, u16 id,
     * count, entries {type, n, version}} */
    Bytes b = {0, 0, 0, 0, static_cast<u8>(u16EquipId), static_cast<u8>(u16EquipId >> 8),
               static_cast<u8>(targets.size())};
    for (const auto &t : targets) {
        b.push_back(t.first);
        b.push_back(static_cast<u8>(t.second.size()));
        b.insert(b.end(), t.second.begin(), t.second.end());
    }
    // The reply is fetched before settling, so the string is the direct answer to the request, and
    // "none" if there was none.
    const std::vector<zevtest::Reply> replies = Ask(IVRA_MSG_UPD_MAINTAIN_REQ, b);
    Settle();
    return replies.empty() ? "none" : LowerHex(replies[0].payload);
}

std::string SouthTest::State()
{
    const std::vector<zevtest::Reply> replies = Ask(IVRA_MSG_UPD_GET_STATE, {});
    return replies.empty() ? "none" : LowerHex(replies[0].payload);
}

// Alternates between the manager's queue and the port until the pump has moved nothing, since each
// answer can set off the next frame. With no pump one drain is enough. The bound turns an endless
// exchange into a test failure instead of a hang.
void SouthTest::Settle()
{
    for (u32 i = 0; i < 100000; ++i) {
        m_pMaintain->DrainQueue();
        if (!m_pump || m_pump() == 0) {
            return;
        }
    }
    ADD_FAILURE() << "module 5 and its port never came to rest";
}

void SouthTest::Ticks(u32 u32Count)
{
    for (u32 i = 0; i < u32Count; ++i) {
        m_pMaintain->Tick();
        Settle();
    }
}

// The condition is tested after each tick, not before the first. A miss returns the limit plus
// one, so callers compare the result with their limit.
u32 SouthTest::TicksUntil(const std::function<bool()> &cond, u32 u32Limit)
{
    for (u32 i = 1; i <= u32Limit; ++i) {
        Ticks(1);
        if (cond()) {
            return i;
        }
    }
    return u32Limit + 1;
}

u32 SouthTest::BoardTicksUntil(const std::function<bool()> &cond, u32 u32Limit)
{
    // 200 ms in microseconds divided by the time scale: a scale of 10 gives a tick every 20 ms.
    const auto period = std::chrono::microseconds(200000 / SIM_TimeScale());
    auto next = std::chrono::steady_clock::now() + period;
    for (u32 i = 1; i <= u32Limit; ++i) {
        while (std::chrono::steady_clock::now() < next) {
            m_pMaintain->DrainQueue();   /* waits a millisecond on an empty queue */
        }
        // Advances from the planned time and not from now, so a late tick does not push back the
        // ones after it.
        next += period;
        m_pMaintain->Tick();
        m_pMaintain->DrainQueue();
        if (cond()) {
            return i;
        }
    }
    return u32Limit + 1;
}

}  // namespace southtest
