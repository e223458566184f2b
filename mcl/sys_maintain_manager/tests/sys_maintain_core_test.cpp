/*
 * The maintenance manager in one process: test equipment models with their
 * information items, a test protocol in free entries of the protocol
 * factory, the messages of module 5 handed to the dispatcher and their
 * answers read from the web bridge's module, which plays the requester.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "board.h"
#include "equip_elabel.h"
#include "equip_test_fixture.h"
#include "ivra_sys_maintain_mgr.h"
#include "messages.h"
#include "north_source.h"
#include "ivra_sys_maintain.h"
#include "web_update.h"
#include "qta.h"

namespace {

constexpr u16 kPeer = IVRA_MODULE_WEB;
constexpr u16 kPortA = 45;          /* a port whose link type is the reserved 3 */
constexpr u16 kFileType = 0xB0;
constexpr u16 kModelType = 0x8005;  /* the test model's type */

/* ---- a test protocol ---- */

struct Event {
    std::string what;     /* "start", "stop", "recv" */
    u32 u32ProtocolId;
    u16 u16EquipId;
    u16 u16Value;         /* file type, or payload length */
};
// Shared by every test protocol object in the process, so the entries show the order across
// protocols and objects. SetUp clears it, and tests that run several cases clear it again between
// them.
std::vector<Event> g_events;
// Keeps its value from one test to the next, as SetUp does not touch it. A test that starts a read
// sets or clears it first.
std::string g_read;   /* what a test read protocol delivers */

// One class plays both directions, told apart by GetUpload(). A download object just records its
// start and reports no end, so the update stays running until the test calls FileFinished itself.
// A read object finishes inside UpdateStart.
class CTestProtocol : public CSouthProtocolBase {
public:
    u16 ProcRecvData(const MsgHead *pstMsg) override
    {
        g_events.push_back({"recv", GetProtocolId(), 0, pstMsg->u16PayloadLen});
        return 0;
    }
    void UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile) override
    {
        g_events.push_back({"start", GetProtocolId(), pEquip->GetEquipId(), pstFile->u8FileType});
        /* a read protocol hands over g_read at once ("" fails the read) */
        if (GetUpload() == 1) {
            // The buffer comes from the manager's own allocator and is handed to the object by
            // SetUpload, so it is not freed here. An empty g_read leaves the pointer null, which
            // is the failing path.
            u8 *pu8Data = g_read.empty() ? nullptr : static_cast<u8 *>(SysMaintain_MemAlloc(g_read.size()));
            if (pu8Data != nullptr) {
                memcpy(pu8Data, g_read.data(), g_read.size());
                // The data has to be in place before UploadFinished reports result 0 below. Both
                // happen while StartUpload is still running, so its caller already sees the
                // outcome of the read.
                pEquip->SetUpload(pu8Data, static_cast<u16>(g_read.size()));
            }
            (void)pEquip->UploadFinished(pu8Data != nullptr ? 0 : 2);
        }
    }
    void Stop(CMaintainEquipBase *pEquip) override { g_events.push_back({"stop", GetProtocolId(), pEquip->GetEquipId(), 0}); }
};

// Ignores its arguments: the port, direction and command range that the tests read back from an
// object are filled in by the caller. The nothrow form gives null when memory is short instead of
// throwing into the factory.
CProtocolBase *NewTestProtocol(u16, u16, u32, u32) { return new (std::nothrow) CTestProtocol; }

// Returns copies in the order of recording, so an index into the result names the n-th event of
// that kind, whatever other kinds lie between.
std::vector<Event> EventsOf(const std::string &what)
{
    std::vector<Event> out;
    for (const Event &e : g_events) {
        if (e.what == what) {
            out.push_back(e);
        }
    }
    return out;
}

/* ---- test equipment with one kind-0 information item ---- */

struct ModelItem {
    u16 u16Port = kPortA;
    u16 u16LinkType = MAINTAIN_LINK_RESERVED;
    u8 u8Address = 1;
    std::string version = "V1";
    u32 u32FeatureCode = 7;
    // Names a signal of the test equipment, so that a test can read back through GetSigValue
    // whether a failed download was flagged.
    u16 u16FailSig = eqmtest::kSetU32;
    // May be set below the full length to play a model whose block ends early; GetInfoItem then
    // delivers that many bytes of the block.
    u16 u16Length = MAINTAIN_KIND0_LEN;   /* the item length the model reports */
};

// An equipment whose information items are built from m_items at each call. A test may therefore
// change m_items later and have the object load its information again.
class CMaintModel : public eqmtest::CTestEquip {
public:
    CMaintModel(u16 u16Id, std::vector<ModelItem> items, int iRank)
        : CTestEquip(u16Id, eqmtest::TestHandle()), m_items(std::move(items)), m_iRank(iRank)
    {
    }
    u16 GetInfoItemNum(u16 *pu16Count) override
    {
        *pu16Count = static_cast<u16>(m_items.size());
        return 0;
    }
    u16 GetInfoItemLen(u16 u16Item, u16 *pu16Length) override
    {
        // Item numbers count from 1: with two items, 1 and 2 are valid, while 0 and 3 give 1. The
        // same check guards GetInfoItem, since the index u16Item - 1 would wrap for 0.
        if (u16Item == 0 || u16Item > m_items.size()) {
            return 1;
        }
        *pu16Length = m_items[u16Item - 1].u16Length;
        return 0;
    }
    /* the head, then as much of the 48-byte block as the item's length holds */
    u16 GetInfoItem(u16 u16Item, void *pItem) override
    {
        if (u16Item == 0 || u16Item > m_items.size()) {
            return 1;
        }
        const ModelItem &s = m_items[u16Item - 1];
        // Zeroed first, because bytes 7, 42 and 43 and the tail of a short version are not written
        // below and would otherwise carry stack contents into the record.
        u8 au8Block[MAINTAIN_KIND0_LEN] = {};
        au8Block[0] = static_cast<u8>(s.u16Port);
        au8Block[1] = static_cast<u8>(s.u16Port >> 8);
        au8Block[2] = static_cast<u8>(s.u16LinkType);
        au8Block[3] = static_cast<u8>(s.u16LinkType >> 8);
        au8Block[4] = s.u8Address;
        // The length byte holds the real size while the copy below stops at 32 characters. A
        // version of 33 characters thus announces 33 without overrunning the field, which is how
        // the refusal of too long versions is tested.
        au8Block[5] = static_cast<u8>(s.version.size());
        au8Block[6] = 33;
        memcpy(au8Block + 8, s.version.data(), std::min<size_t>(s.version.size(), 32));
        au8Block[40] = static_cast<u8>(s.u16FailSig);
        au8Block[41] = static_cast<u8>(s.u16FailSig >> 8);
        // Low byte first, like the 16-bit fields: feature code 7 becomes 07 00 00 00 in bytes 44
        // to 47.
        for (int i = 0; i < 4; ++i) {
            au8Block[44 + i] = static_cast<u8>(s.u32FeatureCode >> (8 * i));
        }
        u8 *pu8 = static_cast<u8 *>(pItem);
        const u8 au8Head[MAINTAIN_ITEM_HEAD] = {static_cast<u8>(GetEquipId()), static_cast<u8>(GetEquipId() >> 8),
                                                static_cast<u8>(kFileType), 1, 0, 0, 0, 0};
        memcpy(pu8, au8Head, sizeof(au8Head));
        // With a length of 6 this copies the port, the link type, the address and the version
        // length, but none of the version's characters. The bytes behind them in the caller's
        // buffer stay untouched.
        memcpy(pu8 + MAINTAIN_ITEM_HEAD, au8Block, std::min<size_t>(s.u16Length, sizeof(au8Block)));
        return 0;
    }
    u16 GetUpdateProtocol(u16 *pu16Rank) override
    {
        // With -1 the output is left alone and the call still succeeds, so whatever the caller put
        // there beforehand stands. RanksAndTheKindZeroRecord expects rank 4 in that case.
        if (m_iRank >= 0) {
            *pu16Rank = static_cast<u16>(m_iRank);
        }
        return 0;
    }
    std::vector<ModelItem> m_items;
    int m_iRank;   /* -1: the model names none */
};

/* ---- a north source ---- */

struct CTestSource : public CNorthSourceBase {
    u16 ProcMsg(const MsgHead *pstMsg) override
    {
        types.push_back(pstMsg->u16MsgType);
        return 0;
    }
    std::vector<u16> types;
};
// Static, so the recorded types outlive a test; the dispatch test clears them before it counts.
CTestSource g_sources[NORTH_SOURCE_KEYS];
// The registry is given these functions rather than the objects, and each getter returns the
// source for the key it is registered under: 0, 1 and 2.
CNorthSourceBase *Web() { return &g_sources[0]; }
CNorthSourceBase *Bin() { return &g_sources[1]; }
CNorthSourceBase *Usb() { return &g_sources[2]; }

using Bytes = std::vector<u8>;

class SysMaintainCoreTest : public eqmtest::EquipManagerTest {
protected:
    void SetUp() override
    {
        EquipManagerTest::SetUp();
        g_events.clear();
        ASSERT_EQ(0, BRD_MkdirAll(PACKAGE_WORK_DIR, 0755));
        // The task does nothing. It exists because a module is registered with a task id; the
        // answers queued for the module are taken out by DrainMessages on the test's own thread.
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &m_u32Peer, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPeer, m_u32Peer, 0x1, 64));
        m_pMaintain = SysMaintain_GetManager();
        ASSERT_NE(nullptr, m_pMaintain);
        // The manager and the protocol factory are shared by all tests of the process, so both are
        // emptied before this test's creators and objects go in.
        m_pMaintain->ResetForTest();
        ProtocolReg_ResetForTest();
        // The first argument is the factory entry and also the protocol id seen in the events: 12
        // is the south download of link type 3, 13 its south read. The entry has to match the key
        // order checked in FactoryTableKeysAndEnsureProtocol.
        ProtocolReg_Set(12, MAINTAIN_LINK_RESERVED, 1, 0, 0x100, 0x1FF, NewTestProtocol);
        ProtocolReg_Set(13, MAINTAIN_LINK_RESERVED, 1, 1, 0x200, 0x2FF, NewTestProtocol);
        // Maintenance requests are refused while the unit has no object, so the tests start with
        // one; NoUnitObjectRefusesEveryRequest removes it again.
        ASSERT_EQ(0, SysMaintain_AddEquip(MAINTAIN_UNIT_ID));
    }
    void TearDown() override
    {
        // The order matters: the manager is reset while the models still exist, then the models
        // leave the equipment manager, and only then does m_models free them.
        m_pMaintain->ResetForTest();
        ProtocolReg_ResetForTest();
        for (auto &p : m_models) {
            (void)m_pManager->DeleteEquip(p.get());
        }
        m_models.clear();
        (void)zevtest::DrainMessages(kPeer, 0);
        EquipManagerTest::TearDown();
    }
    CMaintModel *Model(u16 u16Id, std::vector<ModelItem> items, int iRank, bool bMaintain = true)
    {
        m_models.push_back(std::make_unique<CMaintModel>(u16Id, std::move(items), iRank));
        CMaintModel *p = m_models.back().get();
        // The equipment manager has to know the id first, since SysMaintain_AddEquip gives 1 for
        // an unknown one. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        if (bMaintain) {
            EXPECT_EQ(0, SysMaintain_AddEquip(u16Id));
        }
        // m_models stays the owner; the pointer is valid until TearDown or until a test pops the
        // model.
        return p;
    }
    /* One message from the peer through the dispatcher; its answers. */
    std::vector<zevtest::Reply> Ask(u16 u16Type, const Bytes &payload, u16 u16Src = kPeer)
    {
        // The source decides how a message is dispatched: the web module makes it a request, a
        // port's module number makes it port traffic. The sequence number grows with each message
        // so that Answer can tell its own reply from a stale one.
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, ++m_u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return {};
        }
        if (!payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        (void)m_pMaintain->ProcMsg(pstMsg);
        // The message stays the test's own after ProcMsg and is released here. The answers are
        // separate messages and are drained from the peer's queue, even when another module was
        // given as the source.
        IVRA_MsgFree(pstMsg);
        return zevtest::DrainMessages(kPeer, 0);
    }
    /* The one answer of a request, as bytes; "none" when there is none. */
    std::string Answer(u16 u16Type, const Bytes &payload)
    {
        // Besides the payload this checks the envelope: one answer, with the request's type and
        // sequence number, sent by the maintenance module. Dropped requests come back as "none",
        // which no hex text can equal.
        const std::vector<zevtest::Reply> replies = Ask(u16Type, payload);
        if (replies.empty()) {
            return "none";
        }
        EXPECT_EQ(1u, replies.size());
        EXPECT_EQ(u16Type, replies[0].type);
        EXPECT_EQ(m_u16Seq, replies[0].seq);
        EXPECT_EQ(IVRA_MODULE_SYS_MAINTAIN, replies[0].src);
        std::string hex;
        char sz[4];
        // The unsigned type keeps bytes from 0x80 up at two digits; a signed char would be
        // sign-extended, and 0xB0 would no longer print as "b0". sz needs three bytes for the
        // digits and the terminator.
        for (unsigned char c : replies[0].payload) {
            snprintf(sz, sizeof(sz), "%02x", c);
            hex += sz;
        }
        return hex;
    }
    // The answer holds the overall state, the progress in percent, the number of objects and four
    // bytes per object. "040000" is state 4 with nothing listed; "0119" at the start means state 1
    // at 0x19 = 25 percent. The tests show 0 for done, 1 for running, 2 for failed, 3 for a task
    // that assigned nothing and 4 for no task.
    std::string State() { return Answer(IVRA_MSG_UPD_GET_STATE, {}); }
    /* A request {operation, source, type, id, count, entries}. */
    static Bytes Request(u8 u8Op, u16 u16EquipId, u8 u8Count, const Bytes &entries = {})
    {
        // Seven bytes come before the entries, with source and type left at 0. Equipment 0xFFFF
        // with count 1 starts 00 00 00 00 ff ff 01.
        Bytes b = {u8Op, 0, 0, 0, static_cast<u8>(u16EquipId), static_cast<u8>(u16EquipId >> 8), u8Count};
        b.insert(b.end(), entries.begin(), entries.end());
        return b;
    }
    static Bytes Target(u8 u8Type, const std::string &version)
    {
        // The length goes before the characters and there is no terminator: type 0xB0 with "V2" is
        // b0 02 56 32.
        Bytes b = {u8Type, static_cast<u8>(version.size())};
        b.insert(b.end(), version.begin(), version.end());
        return b;
    }
    /* A package of sub files for the test model's type, each file present with its length. */
    void Package(const std::vector<std::pair<std::string, u32>> &versions, u32 u32Feature = 0xFFFFFFFFu,
                 u32 u32Len = 100)
    {
        // SubCount is taken from the list, so it agrees with the number of SubPacket sections
        // written by the loop. An empty list gives a package without files.
        std::string text = "<BigPacket>\nType=224\nBigVersion=B\nPatch=1\nSubCount=" + std::to_string(versions.size()) +
                           "\n<SubPacket>\n";
        int n = 0;
        for (const auto &v : versions) {
            const std::string name = "f" + std::to_string(++n) + ".bin";
            // A length of 0 in the pair means the default u32Len, so {"V2", 0} describes a file of
            // 100 bytes.
            const u32 u32Size = (v.second != 0) ? v.second : u32Len;
            text += "SubPacket=" + std::to_string(n) + "\nEquipTypeID=" + std::to_string(kModelType) +
                    "\nFeatureCode=" + std::to_string(u32Feature) + "\nFileType=" + std::to_string(kFileType) +
                    "\nFileName=" + name + "\nFileLen=" + std::to_string(u32Size) + "\nFileCrc=1\nSubVersion=" +
                    v.first + "\n";
            // The file has to exist before it is resized, as truncate does not create one.
            // Resizing sets the described length without writing data, which keeps a file of
            // 100,000,000 bytes cheap.
            zevtest::WriteBoardFile(std::string(PACKAGE_WORK_DIR) + "/" + name, "");
            ASSERT_EQ(0, truncate(zevtest::HostPath(std::string(PACKAGE_WORK_DIR) + "/" + name).c_str(), u32Size));
        }
        zevtest::WriteBoardFile("/tmp/update/config.txt", text);
        // The description is loaded after it and its files are written. A failed ASSERT in this
        // helper leaves the helper alone; the calling test goes on.
        ASSERT_EQ(0, m_pMaintain->LoadPackageDescription(PACKAGE_WORK_DIR, PACKAGE_CONFIG_NAME));
    }
    // The result of the lookup is used unchecked, so the id must belong to a registered equipment.
    // In the scheduling tests 1 means held for an update and 0 released.
    u16 EquipState(u16 u16Id) { return m_pManager->FindEquip(u16Id)->GetEquipState(); }
    // Needs an id that has a maintained object. The states seen in the tests are 0 finished, 1
    // running, 2 failed, 6 waiting and 7 taking no part.
    u8 ObjectState(u16 u16Id) { return m_pMaintain->FindMaintainEquip(u16Id)->GetState(); }
    u16 Protocols() { return m_pMaintain->Protocols().Count(); }

    CSysMaintainManager *m_pMaintain = nullptr;
    u32 m_u32Peer = 0;
    u16 m_u16Seq = 0;
    // Held through pointers because the equipment manager keeps the raw addresses: when the vector
    // grows, the pointers move and the models stay where they are.
    std::vector<std::unique_ptr<CMaintModel>> m_models;
};

/* ---- soft timers ---- */

class CTimerProbe : public CMaintainObjectBase {
public:
    // The cast down is valid because this callback is armed on CTimerProbe objects alone.
    static void OnFire(CMaintainObjectBase *p) { static_cast<CTimerProbe *>(p)->fired.push_back(p->GetCurrentTick()); }
    std::vector<u32> fired;
};

TEST(MaintainTimerTest, FiresAfterMoreThanItsTimeoutThenEveryTimeoutPlusOne)
{
    CTimerProbe probe;
    // The current tick has to be set before the timer is armed, as the timeout counts from it.
    // Armed at 100 with 45, the timer is still quiet at 145, where 45 ticks have passed, and fires
    // at 146; the next firing is 46 ticks later, at 192.
    probe.SetCurrentTick(100);
    probe.SetTimer(1, 45, CTimerProbe::OnFire);
    for (u32 t = 101; t <= 200; ++t) {
        probe.SetCurrentTick(t);
        probe.CheckTimer();
    }
    EXPECT_EQ((std::vector<u32>{146, 192}), probe.fired);
    // A first argument of 0 disarms the timer, although a timeout and a callback are still passed.
    // The loop below covers 100 more ticks, enough for two firings if it were still armed.
    probe.SetTimer(0, 45, CTimerProbe::OnFire);
    for (u32 t = 201; t <= 300; ++t) {
        probe.SetCurrentTick(t);
        probe.CheckTimer();
    }
    EXPECT_EQ(2u, probe.fired.size()) << "disarmed";
    CTimerProbe every;
    every.SetCurrentTick(7);
    // Timeout 0 still needs more than 0 ticks to pass, so it fires on every tick after 7, but not
    // on 7 itself.
    every.SetTimer(1, 0, CTimerProbe::OnFire);
    for (u32 t = 8; t <= 11; ++t) {
        every.SetCurrentTick(t);
        every.CheckTimer();
    }
    EXPECT_EQ((std::vector<u32>{8, 9, 10, 11}), every.fired);
}

TEST_F(SysMaintainCoreTest, TickCountsAndStoresTheTickInProtocolsThenObjects)
{
    Model(0x1001, {ModelItem{}}, 1);
    // The model's one item names port 45 and link type 3, which yields one object from entry 12
    // and one from entry 13.
    ASSERT_EQ(2u, Protocols());
    for (int i = 0; i < 3; ++i) {
        m_pMaintain->Tick();
    }
    EXPECT_EQ(3u, m_pMaintain->GetTickCount());
    m_pMaintain->Protocols().ForEach([](CProtocolBase *p) { EXPECT_EQ(3u, p->GetCurrentTick()); });
    // Covers the unit's object as well as the one for 0x1001.
    m_pMaintain->Equips().ForEach([](CMaintainEquipBase *p) { EXPECT_EQ(3u, p->GetCurrentTick()); });
}

/* ---- the factory ---- */

TEST_F(SysMaintainCoreTest, FactoryTableKeysAndEnsureProtocol)
{
    // Removes the creators that SetUp put in, so that HasCreator can be expected to be 0 for all
    // 16 keys.
    ProtocolReg_ResetForTest();
    struct Key {
        u32 u32Link, u32South, u32Upload;
    };
    // The position in this array is the expected factory index: link types 10, 1 and 2 for south
    // download, south read, north download and north read, then the four entries of link type 3.
    // {2, 1, 1} stands at 5 and must give index 5.
    const Key keys[16] = {{10, 1, 0}, {1, 1, 0}, {2, 1, 0}, {10, 1, 1}, {1, 1, 1}, {2, 1, 1}, {10, 0, 0}, {1, 0, 0},
                          {2, 0, 0},  {10, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 1, 0},  {3, 1, 1}, {3, 0, 0},  {3, 0, 1}};
    for (u32 i = 0; i < 16; ++i) {
        // Starts at a value that is no valid index, so a call that reports success without writing
        // the id is noticed.
        u32 u32Id = 99;
        EXPECT_EQ(0, ProtocolReg_GetIndex(keys[i].u32Link, keys[i].u32South, keys[i].u32Upload, &u32Id));
        EXPECT_EQ(i, u32Id);
        EXPECT_EQ(0, ProtocolReg_HasCreator(keys[i].u32Link, keys[i].u32South, keys[i].u32Upload));
    }
    u32 u32Id = 99;
    EXPECT_EQ(1, ProtocolReg_GetIndex(4, 1, 0, &u32Id));
    /* link type 3 has no creator: nothing to make */
    EXPECT_EQ(0, m_pMaintain->EnsureProtocol(MAINTAIN_LINK_RESERVED, kPortA, 1, 0));
    // EnsureProtocol reports success even though nothing was made: a link without a creator is not
    // an error for the caller.
    EXPECT_EQ(0u, Protocols());
    EXPECT_EQ(nullptr, CreateProtocol(MAINTAIN_LINK_RESERVED, kPortA, 1, 0));
    /* a creator in entry 0: one object for one key, however often it is ensured */
    ProtocolReg_Set(0, MAINTAIN_LINK_CAN, 1, 0, 0xD3, 0xD7, NewTestProtocol);
    EXPECT_EQ(0, m_pMaintain->EnsureProtocol(MAINTAIN_LINK_CAN, 12, 1, 0));
    EXPECT_EQ(0, m_pMaintain->EnsureProtocol(MAINTAIN_LINK_CAN, 12, 1, 0));
    ASSERT_EQ(1u, Protocols());
    const CProtocolBase *p = m_pMaintain->FindProtocol(MAINTAIN_LINK_CAN, 12, 1, 0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, p->GetProtocolId());
    // The range comes from the factory entry, not from the creator, which knows nothing of it.
    EXPECT_EQ(0xD3, p->GetCommandLow());
    EXPECT_EQ(0xD7, p->GetCommandHigh());
    EXPECT_EQ(12, p->GetPort());
    EXPECT_EQ(1u, p->GetSouth());
    EXPECT_EQ(0u, p->GetUpload());
    // The port is part of an object's key, so the same link and direction on port 14 does not find
    // the object of port 12.
    EXPECT_EQ(0, m_pMaintain->EnsureProtocol(MAINTAIN_LINK_CAN, 14, 1, 0)) << "another port, another object";
    EXPECT_EQ(2u, Protocols());
}

/* ---- dispatch ---- */

TEST_F(SysMaintainCoreTest, UnlistedTypesAreDroppedAndPackageSourceTypesGoToTheirSource)
{
    // The state is compared before and after, so a dropped message that quietly started or altered
    // a task would show.
    const std::string before = State();
    EXPECT_EQ("040000", before);
    for (u16 u16Type : {0x701, 0x703, 0x70B, 0x70F, 0x718, 0x720, 0x0999}) {
        EXPECT_TRUE(Ask(u16Type, {1, 2, 3, 4, 5, 6, 7, 8}).empty()) << std::hex << u16Type;
    }
    /* the revision query and the rollback are answered by the manager itself (version_files_tests) */
    EXPECT_EQ(1u, Ask(0x71A, {}).size());
    /* no source registered: the package-source types change nothing either */
    for (u16 u16Type : {0x702, 0x70C, 0x70D, 0x70E, 0x710, 0x711, 0x714, 0x715, 0x716, 0x717, 0x719}) {
        EXPECT_TRUE(Ask(u16Type, {0, 0}).empty()) << std::hex << u16Type;
    }
    EXPECT_EQ(before, State());
    ASSERT_EQ(0, SysMaintain_SetNorthSource(0, Web));
    ASSERT_EQ(0, SysMaintain_SetNorthSource(1, Bin));
    ASSERT_EQ(0, SysMaintain_SetNorthSource(2, Usb));
    // Valid keys are 0 to 2; key 3 is refused even with a usable getter.
    EXPECT_EQ(1, SysMaintain_SetNorthSource(3, Usb));
    for (CTestSource &s : g_sources) {
        s.types.clear();
    }
    // Thirteen types go in and eleven arrive: 0x701 and 0x718 must reach no source even when all
    // three are registered.
    for (u16 u16Type : {0x702, 0x70C, 0x70D, 0x70E, 0x710, 0x711, 0x714, 0x715, 0x716, 0x717, 0x719, 0x701, 0x718}) {
        (void)Ask(u16Type, {});
    }
    EXPECT_EQ((std::vector<u16>{0x70C, 0x70D, 0x70E, 0x710, 0x711}), g_sources[0].types);
    EXPECT_EQ((std::vector<u16>{0x714, 0x715, 0x716, 0x717, 0x719}), g_sources[1].types);
    EXPECT_EQ((std::vector<u16>{0x702}), g_sources[2].types);
}

/* ---- port traffic ---- */

TEST_F(SysMaintainCoreTest, PortTrafficGoesToTheObjectsWhoseRangeHoldsTheCommand)
{
    /* the creators of the protocols, with their command ranges, in their entries */
    ProtocolReg_Set(0, 10, 1, 0, 0xD3, 0xD7, NewTestProtocol);
    ProtocolReg_Set(1, 1, 1, 0, 0x4001, 0x410D, NewTestProtocol);
    ProtocolReg_Set(2, 2, 1, 0, 0xE1F0, 0xE1F3, NewTestProtocol);
    ProtocolReg_Set(3, 10, 1, 1, 0xD2, 0xD2, NewTestProtocol);
    ProtocolReg_Set(4, 1, 1, 1, 0x4105, 0x410C, NewTestProtocol);
    ProtocolReg_Set(5, 2, 1, 1, 0xE1FB, 0xE1FB, NewTestProtocol);
    ProtocolReg_Set(8, 2, 0, 0, 0xC9F0, 0xE1F3, NewTestProtocol);
    // res keeps the defaults and so uses port 45 with entries 12 and 13 from SetUp. The creators
    // above have to be in place before the models are added, because adding an object makes its
    // protocols.
    ModelItem can, mb, ms, res;
    can.u16Port = IVRA_MODULE_PORT_CAN;
    can.u16LinkType = 10;
    mb.u16Port = IVRA_MODULE_PORT_MODBUS5;
    mb.u16LinkType = 1;
    ms.u16Port = IVRA_MODULE_PORT_MSP1;
    ms.u16LinkType = 2;
    Model(0x1001, {can}, 1);
    Model(0x1002, {mb}, 1);
    Model(0x1003, {ms}, 1);
    Model(0x1004, {res}, 1);
    // Models bring in south protocols only, so the north object is made by hand. With it there are
    // nine: four ports with a download and a read object each, plus this one.
    ASSERT_EQ(0, SysMaintain_AddProtocol(CreateProtocol(2, IVRA_MODULE_PORT_MSP1, 0, 0)));
    ASSERT_EQ(9u, Protocols());
    struct Case {
        u16 u16Port;
        Bytes payload;
        std::vector<u32> receivers;   /* protocol ids, in the order north, download, upload */
    };
    // The command's place and byte order depend on the link: CAN takes byte 4, Modbus bytes 7 and
    // 8 with the high byte first, link type 2 bytes 6 and 7 with the high byte first, link type 3
    // bytes 5 and 6 with the low byte first. Both ends of a range belong to it. Command 0xE1F3
    // lies in 0xC9F0 to 0xE1F3 and in 0xE1F0 to 0xE1F3, so protocols 8 and 2 both get it, the
    // north one first although it was added last.
    const std::vector<Case> cases = {
        {IVRA_MODULE_PORT_CAN, {0, 0, 0, 0, 0xD7, 0, 0, 0}, {0}},
        {IVRA_MODULE_PORT_CAN, {0, 0, 0, 0, 0xD8, 0, 0, 0}, {}},
        {IVRA_MODULE_PORT_CAN, {0, 0, 0, 0, 0xD2}, {3}},
        {IVRA_MODULE_PORT_CAN, {0, 0, 0, 0}, {}},                          /* too short for byte 4 */
        {IVRA_MODULE_PORT_MODBUS5, {0, 0, 0, 0, 0, 0, 0, 0x41, 0x0D}, {1}},
        {IVRA_MODULE_PORT_MODBUS5, {0, 0, 0, 0, 0, 0, 0, 0x41, 0x0E}, {}},
        {IVRA_MODULE_PORT_MODBUS5, {0, 0, 0, 0, 0, 0, 0, 0x41, 0x05, 9}, {1, 4}},
        {IVRA_MODULE_PORT_MODBUS5, {0, 0, 0, 0, 0, 0, 0, 0x41}, {}},       /* too short for bytes 7-8 */
        {IVRA_MODULE_PORT_MSP1, {0, 0, 0, 0, 0, 0, 0xE1, 0xF3}, {8, 2}},
        {IVRA_MODULE_PORT_MSP1, {0, 0, 0, 0, 0, 0, 0xC9, 0xF0}, {8}},
        {IVRA_MODULE_PORT_MSP1, {0, 0, 0, 0, 0, 0, 0xE1, 0xF4}, {}},
        {IVRA_MODULE_PORT_MSP1, {0, 0, 0, 0, 0, 0, 0xE1, 0xFB}, {5}},
        {IVRA_MODULE_PORT_MSP1, {0, 0, 0, 0, 0, 0, 0xC9}, {}},             /* too short for bytes 6-7 */
        {kPortA, {0, 0, 0, 0, 0, 0xFF, 0x01}, {12}},
        {kPortA, {0, 0, 0, 0, 0, 0x00, 0x02}, {13}},
        {kPortA, {0, 0, 0, 0, 0, 0x00, 0x03}, {}},
        {kPortA, {0, 0, 0, 0, 0, 0x00}, {}},                               /* too short for bytes 5-6 */
        {IVRA_MODULE_PORT_MSP2, {0, 0, 0, 0, 0xD7, 0, 0xE1, 0xF3, 0x41}, {}}, /* no object owns the port */
    };
    // The four port message types are routed alike, so every case runs once for each of them.
    for (u16 u16Type : {IVRA_MSG_PORT_SEND, IVRA_MSG_PORT_CAN_SEND, IVRA_MSG_PORT_RECV, IVRA_MSG_PORT_MB_WRITE}) {
        for (const Case &c : cases) {
            g_events.clear();
            EXPECT_TRUE(Ask(u16Type, c.payload, c.u16Port).empty());
            std::vector<u32> got;
            for (const Event &e : EventsOf("recv")) {
                got.push_back(e.u32ProtocolId);
                // The payload reaches the protocol whole, not cut down to the part behind the
                // command.
                EXPECT_EQ(c.payload.size(), e.u16Value);
            }
            EXPECT_EQ(c.receivers, got) << std::hex << u16Type << " port " << std::dec << c.u16Port << " bytes "
                                        << c.payload.size();
        }
    }
}

/* ---- maintained objects ---- */

TEST_F(SysMaintainCoreTest, AddEquipKeepsOneObjectPerIdInItsPlace)
{
    EXPECT_EQ(1, SysMaintain_AddEquip(0x1009)) << "unknown to the equipment manager";
    EXPECT_FALSE(m_pMaintain->HasEquip(0x1009));
    Model(0x1001, {ModelItem{}}, 2);
    Model(0x1002, {ModelItem{}}, 1);
    ASSERT_EQ(2u, Protocols());
    // Adding a known id again succeeds and must neither append a second object nor change the
    // order, which the id list below shows.
    ASSERT_EQ(0, SysMaintain_AddEquip(0x1001));
    ASSERT_EQ(0, SysMaintain_AddEquip(MAINTAIN_UNIT_ID));
    std::vector<u16> ids;
    m_pMaintain->Equips().ForEach([&ids](CMaintainEquipBase *p) { ids.push_back(p->GetEquipId()); });
    EXPECT_EQ((std::vector<u16>{MAINTAIN_UNIT_ID, 0x1001, 0x1002}), ids) << "each again in its own place";
    // Both models share port and link type and therefore share one download and one read object;
    // adding one again makes no more.
    EXPECT_EQ(2u, Protocols()) << "no further protocols";
    EXPECT_EQ(1, SysMaintain_DelEquip(0x1009));
}

TEST_F(SysMaintainCoreTest, DeletingTheLastSouthObjectOfAPortRemovesItsSouthProtocolsOnly)
{
    ProtocolReg_Set(0, 10, 1, 0, 0xD3, 0xD7, NewTestProtocol);
    ProtocolReg_Set(3, 10, 1, 1, 0xD2, 0xD2, NewTestProtocol);
    ProtocolReg_Set(6, 10, 0, 0, 0x10, 0x20, NewTestProtocol);
    ModelItem can;
    can.u16Port = IVRA_MODULE_PORT_CAN;
    can.u16LinkType = 10;
    Model(0x1001, {ModelItem{}}, 1);
    Model(0x1002, {ModelItem{}}, 1);
    // CreateProtocol gives null without a creator, and AddProtocol answers null with 1 instead of
    // storing it.
    EXPECT_EQ(1, SysMaintain_AddProtocol(CreateProtocol(MAINTAIN_LINK_RESERVED, kPortA, 0, 0))) << "no creator: none";
    ProtocolReg_Set(14, MAINTAIN_LINK_RESERVED, 0, 0, 0x300, 0x3FF, NewTestProtocol);
    ASSERT_EQ(0, SysMaintain_AddProtocol(CreateProtocol(MAINTAIN_LINK_RESERVED, kPortA, 0, 0)));
    Model(0x1003, {can}, 1);   /* protocols of another port after them */
    // Two south objects and one north object on port 45, and two south objects on the CAN port.
    // Entry 6 has a creator too, but nothing asks for a north CAN object.
    ASSERT_EQ(5u, Protocols());
    ASSERT_EQ(0, SysMaintain_DelEquip(0x1001));
    EXPECT_EQ(5u, Protocols()) << "the port is still in use";
    ASSERT_EQ(0, SysMaintain_DelEquip(0x1002));
    // Five less the download and the read object of port 45. Objects of another direction or
    // another port must survive, even those that stand behind the removed ones in the list.
    EXPECT_EQ(3u, Protocols());
    EXPECT_EQ(nullptr, m_pMaintain->FindProtocol(MAINTAIN_LINK_RESERVED, kPortA, 1, 0));
    EXPECT_EQ(nullptr, m_pMaintain->FindProtocol(MAINTAIN_LINK_RESERVED, kPortA, 1, 1));
    EXPECT_NE(nullptr, m_pMaintain->FindProtocol(MAINTAIN_LINK_RESERVED, kPortA, 0, 0)) << "north stays";
    EXPECT_NE(nullptr, m_pMaintain->FindProtocol(MAINTAIN_LINK_CAN, IVRA_MODULE_PORT_CAN, 1, 0));
    EXPECT_NE(nullptr, m_pMaintain->FindProtocol(MAINTAIN_LINK_CAN, IVRA_MODULE_PORT_CAN, 1, 1));
}

TEST_F(SysMaintainCoreTest, RanksAndTheKindZeroRecord)
{
    ModelItem shortItem;
    shortItem.u16Length = 6;     /* port, link type, address, version length: nothing more */
    shortItem.u16Port = 0x33;
    shortItem.u8Address = 9;
    ModelItem first, second;
    second.u16Port = 0x44;
    Model(0x1001, {ModelItem{}}, 2);
    Model(0x1002, {ModelItem{}}, -1);
    Model(0x1003, {}, 1);
    Model(0x1004, {shortItem}, 1);
    Model(0x1005, {first, second}, 0);
    // The unit's object exists since SetUp; adding it again with this model in place makes it take
    // the model's port. The model names rank 0, but the unit keeps rank 3.
    auto *pUnitModel = Model(MAINTAIN_UNIT_ID, {ModelItem{}}, 0);
    (void)pUnitModel;
    struct Expect {
        u16 u16Id;
        u8 u8Rank;
        u16 u16Port;
    };
    // 0x1002 names no rank and gets 4. 0x1003 names 1 but has no item, so it gets 4 and port 0 as
    // well. 0x1005 has two items, and the port of the last one stands.
    for (const Expect &e : std::vector<Expect>{{0x1001, 2, kPortA},
                                               {0x1002, 4, kPortA},
                                               {0x1003, 4, 0},
                                               {0x1004, 1, 0x33},
                                               {0x1005, 0, 0x44},
                                               {MAINTAIN_UNIT_ID, 3, kPortA}}) {
        const CMaintainEquipBase *p = m_pMaintain->FindMaintainEquip(e.u16Id);
        ASSERT_NE(nullptr, p) << e.u16Id;
        EXPECT_EQ(e.u8Rank, p->GetUpdateRank()) << e.u16Id;
        EXPECT_EQ(e.u16Port, p->GetPort()) << e.u16Id;
    }
    /* the short block reads zeros beyond its six bytes */
    CMaintainEquipBase *pShort = m_pMaintain->FindMaintainEquip(0x1004);
    EXPECT_EQ(9, pShort->GetAddress());
    EXPECT_EQ(0, pShort->GetProtocolNo());
    // The outputs start at values other than 0, so a zero afterwards proves that the call wrote
    // it.
    u32 u32Code = 1;
    EXPECT_EQ(0, pShort->GetFeatureCode(kFileType, &u32Code));
    EXPECT_EQ(0u, u32Code);
    u16 u16Sig = 1;
    EXPECT_EQ(0, pShort->GetFailSigId(kFileType, &u16Sig));
    EXPECT_EQ(0, u16Sig);
    char acVer[32];
    u8 u8Len = 0;
    memset(acVer, 'x', sizeof(acVer));
    EXPECT_EQ(0, pShort->GetCurrentVersion(kFileType, acVer, 32, &u8Len));
    // The length byte is the last of the six delivered bytes, so the length is still 2 while the
    // characters read as zeros.
    EXPECT_EQ(std::string(2, '\0'), std::string(acVer, u8Len)) << "its two characters lie beyond the block";
    /* the full block: feature code, signal and version; the unit answers any feature code */
    CMaintainEquipBase *pFull = m_pMaintain->FindMaintainEquip(0x1001);
    EXPECT_EQ(0, pFull->GetFeatureCode(kFileType, &u32Code));
    EXPECT_EQ(7u, u32Code);
    EXPECT_EQ(0, pFull->GetFailSigId(kFileType, &u16Sig));
    EXPECT_EQ(eqmtest::kSetU32, u16Sig);
    EXPECT_EQ(0, pFull->GetCurrentVersion(kFileType, acVer, 32, &u8Len));
    EXPECT_EQ("V1", std::string(acVer, u8Len));
    EXPECT_EQ(1, pFull->GetCurrentVersion(kFileType, acVer, 1, &u8Len)) << "beyond the capacity";
    EXPECT_EQ(1, pFull->GetCurrentVersion(0x42, acVer, 32, &u8Len)) << "no record of that file type";
    EXPECT_EQ(0, m_pMaintain->FindMaintainEquip(MAINTAIN_UNIT_ID)->GetFeatureCode(kFileType, &u32Code));
    // All ones stands for any feature code; the unit reports it although its model's item says 7.
    EXPECT_EQ(0xFFFFFFFFu, u32Code);
    /* a version longer than 32 is refused */
    m_models[0]->m_items[0].version = std::string(33, 'v');
    (void)pFull->ClearFileRecords();
    // The object answers from records taken at load time, so the changed version becomes visible
    // after the old records are cleared and the information is loaded again.
    ASSERT_EQ(0, pFull->LoadEquipInfo());
    EXPECT_EQ(1, pFull->GetCurrentVersion(kFileType, acVer, 32, &u8Len));
    CUpdateTask task;
    const std::string v33(33, 'v');
    EXPECT_EQ(1, task.AddTarget(1, reinterpret_cast<const u8 *>(v33.data()), 33));
    u8 u8Type = 0;
    EXPECT_EQ(1, task.GetTargetFileType(0, &u8Type)) << "nothing was put in";
}

TEST_F(SysMaintainCoreTest, UpdateTaskTargetTable)
{
    CUpdateTask task;
    // Twenty entries fill the table. The index used for reading is the order of adding, so index
    // 19 holds type 19.
    for (u8 i = 0; i < 20; ++i) {
        const std::string v = "version-" + std::to_string(i) + "xyz";
        ASSERT_EQ(0, task.AddTarget(i, reinterpret_cast<const u8 *>(v.data()), static_cast<u8>(v.size())));
    }
    EXPECT_EQ(1, task.AddTarget(99, reinterpret_cast<const u8 *>("x"), 1)) << "the 21st";
    u8 u8Type = 0;
    ASSERT_EQ(0, task.GetTargetFileType(19, &u8Type));
    EXPECT_EQ(19, u8Type);
    char ac[32] = {};
    u8 u8Len = 0;
    // A version that does not fit is refused as a whole: the buffer keeps its first byte instead
    // of getting a cut-off text.
    EXPECT_EQ(1, task.GetTargetVersion(0, ac, 8, &u8Len)) << "12 bytes into 8";
    EXPECT_EQ(0, ac[0]);
    ASSERT_EQ(0, task.GetTargetVersion(0, ac, 32, &u8Len));
    EXPECT_EQ("version-0xyz", std::string(ac, u8Len));
}

/* ---- file reads ---- */

TEST_F(SysMaintainCoreTest, FileReadsOfTheModels)
{
    // Link type 1 has no creator in the factory here, so this object has no protocol at all and
    // its reads cannot start.
    ModelItem mb;
    mb.u16LinkType = MAINTAIN_LINK_MODBUS;   /* no read protocol serves it */
    Model(0x1001, {mb}, 1);
    Model(0x1002, {ModelItem{}}, 1);         /* the reserved link's test protocols */
    u16 u16Len = 7;
    // The results are told apart: 2 for bad arguments or an unknown object, 1 for an object that
    // has received nothing, in which case the length is set to 0xFFFF.
    EXPECT_EQ(2, m_pMaintain->GetUploadLen(0x1001, 0, nullptr));
    EXPECT_EQ(2, m_pMaintain->GetUploadLen(0x1009, 0, &u16Len)) << "no such object";
    EXPECT_EQ(1, m_pMaintain->StartUpload(0x1009, 0));
    EXPECT_EQ(1, m_pMaintain->StartUpload(0x1001, 0)) << "no read protocol on its port";
    EXPECT_EQ(1, m_pMaintain->GetUploadLen(0x1001, 0, &u16Len)) << "nothing received";
    EXPECT_EQ(0xFFFF, u16Len);
    /* a read that fails at once is refused, reported once */
    g_read.clear();
    // The test protocol reports its failure from inside UpdateStart, so the refusal is already
    // known when StartUpload returns.
    EXPECT_EQ(1, m_pMaintain->StartUpload(0x1002, 0));
    EXPECT_EQ(1, m_pMaintain->GetUploadLen(0x1002, 0, &u16Len));
    /* a read delivered: the exact length takes it, another leaves it */
    g_read = "LABEL";
    ASSERT_EQ(0, m_pMaintain->StartUpload(0x1002, 0));
    ASSERT_EQ(0, m_pMaintain->GetUploadLen(0x1002, 0, &u16Len));
    EXPECT_EQ(5, u16Len);
    u8 au8Out[8] = {};
    // The length must equal the received one: 6 against 5 is refused, copies nothing and leaves
    // the data for the next call.
    EXPECT_EQ(2, m_pMaintain->GetUploadData(0x1002, 0, 6, au8Out)) << "a longer length";
    EXPECT_EQ(0, au8Out[0]);
    EXPECT_EQ(0, m_pMaintain->GetUploadData(0x1002, 0, 5, au8Out));
    EXPECT_EQ("LABEL", std::string(reinterpret_cast<char *>(au8Out), 5));
    // A successful hand-out uses up the data. This is why another read is started below before the
    // label is saved, and SaveElabel uses it up in the same way.
    EXPECT_EQ(2, m_pMaintain->GetUploadData(0x1002, 0, 5, au8Out)) << "handed out once";
    /* stored as the equipment's label */
    ASSERT_EQ(0, m_pMaintain->StartUpload(0x1002, 0));
    EXPECT_EQ(0, m_pMaintain->SaveElabel(0x1002, 0));
    EXPECT_EQ(1, m_pMaintain->SaveElabel(0x1002, 0)) << "nothing received any more";
    EXPECT_EQ(2, m_pMaintain->SaveElabel(0x1009, 0));
    const EquipElabelKey stKey = {kModelType, 0x1002, 0};
    u16 u16Stored = 0;
    ASSERT_EQ(0, EquipElabel_GetLength(&stKey, &u16Stored));
    EXPECT_EQ(5, u16Stored);
}

/* ---- update tasks and scheduling ---- */

std::string Hex16(u16 v)
{
    // Low byte first, as in the messages: 0x1001 gives "0110".
    char sz[8];
    snprintf(sz, sizeof(sz), "%02x%02x", v & 0xFF, v >> 8);
    return sz;
}

/* The entry of one object in the 0x71C answer. */
std::string Entry(u16 u16Id, u8 u8State)
{
    char sz[8];
    // Object 0x1002 in state 1 becomes "02100100": the id, the state and a zero byte.
    snprintf(sz, sizeof(sz), "%02x00", u8State);
    return Hex16(u16Id) + sz;
}

TEST_F(SysMaintainCoreTest, WaitingObjectsStartOneAtATimeLowestRankFirst)
{
    Model(0x1001, {ModelItem{}}, 2);
    Model(0x1002, {ModelItem{}}, 1);
    Model(0x1003, {ModelItem{}}, -1);   /* names no rank: 4, never started */
    Model(0x1004, {}, 1);              /* no items: rank 4, nothing to update */
    ModelItem other;
    other.u16Port = 0x46;
    Model(0x1005, {other}, 3);
    Package({{"V2", 0}});
    EXPECT_EQ("00", Answer(IVRA_MSG_UPD_724, {}));
    EXPECT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 1, Target(kFileType, "V2"))));
    // No tick is needed: the request itself starts the first object before it returns. 0x1002 wins
    // with rank 1 over 0x1001 with rank 2, although it was added later.
    ASSERT_EQ(1u, EventsOf("start").size());
    EXPECT_EQ(0x1002, EventsOf("start")[0].u16EquipId);
    EXPECT_EQ(kFileType, EventsOf("start")[0].u16Value);
    /* the equipment of the running object's port is held, the rest is not */
    for (u16 u16Id : {0x1001, 0x1002, 0x1003}) {
        EXPECT_EQ(1, EquipState(u16Id)) << u16Id;
    }
    EXPECT_EQ(0, EquipState(0x1005));
    EXPECT_EQ(0, EquipState(0x1004));
    // State 1 at 0 percent with four objects. 0x1004 has no file to update and is missing; 0x1003
    // is listed as waiting because the package suits it, even though its rank keeps it from
    // starting.
    EXPECT_EQ("0100" "04" + Entry(0x1001, 6) + Entry(0x1002, 1) + Entry(0x1003, 6) + Entry(0x1005, 6), State());
    EXPECT_EQ("01", Answer(IVRA_MSG_UPD_724, {}));
    EXPECT_EQ("0100", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 1, Target(kFileType, "V2"))))
        << "refused while it runs";
    // Reporting the end of one object starts the next within the same call, so the events can be
    // checked at once.
    m_pMaintain->FindMaintainEquip(0x1002)->FileFinished(0);
    ASSERT_EQ(2u, EventsOf("start").size());
    EXPECT_EQ(0x1001, EventsOf("start")[1].u16EquipId) << "rank 2 next";
    m_pMaintain->FindMaintainEquip(0x1001)->FileFinished(0);
    ASSERT_EQ(3u, EventsOf("start").size());
    EXPECT_EQ(0x1005, EventsOf("start")[2].u16EquipId) << "rank 3 on the other port";
    EXPECT_EQ(0, EquipState(0x1001)) << "its port is free again";
    EXPECT_EQ(1, EquipState(0x1005));
    m_pMaintain->FindMaintainEquip(0x1005)->FileFinished(0);
    EXPECT_EQ(3u, EventsOf("start").size()) << "rank 4 is never started";
    EXPECT_EQ(7, ObjectState(0x1003)) << "and takes no part";
    // State 0 at 0x64 = 100 percent. 0x1003 has gone from 6 to 7 and is no longer counted, so it
    // cannot hold back the result.
    EXPECT_EQ("0064" "03" + Entry(0x1001, 0) + Entry(0x1002, 0) + Entry(0x1005, 0), State());
    EXPECT_EQ("00", Answer(IVRA_MSG_UPD_724, {}));
    for (u16 u16Id : {0x1001, 0x1002, 0x1003, 0x1004, 0x1005}) {
        EXPECT_EQ(0, EquipState(u16Id)) << u16Id;
    }
}

TEST_F(SysMaintainCoreTest, AFailedObjectFailsTheWholeUpdate)
{
    Model(0x1001, {ModelItem{}}, 2);
    Model(0x1002, {ModelItem{}}, 1);
    Package({{"V2", 0}});
    ASSERT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 1, Target(kFileType, "V2"))));
    m_pMaintain->FindMaintainEquip(0x1002)->FileFinished(2);
    EXPECT_EQ(1u, EventsOf("start").size()) << "the waiting object is not started";
    // The waiting object stays in state 6 and does not go back to idle, while the equipment on the
    // port is released all the same.
    EXPECT_EQ("0200" "02" + Entry(0x1001, 6) + Entry(0x1002, 2), State());
    EXPECT_EQ(0, EquipState(0x1001));
    EXPECT_EQ(0, EquipState(0x1002));
    u32 u32Failed = 0;
    // m_models keeps the order of creation, so index 1 is 0x1002, the object that failed.
    ASSERT_EQ(0, m_models[1]->GetSigValue(eqmtest::kSetU32, &u32Failed));
    EXPECT_EQ(1u, u32Failed) << "the model's failed-download signal";
    /* a new request starts over */
    EXPECT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 1, Target(kFileType, "V2"))));
    // The events were not cleared: one start from the first request and one from this.
    EXPECT_EQ(2u, EventsOf("start").size());
    /* deleting the running object ends its download and the update */
    ASSERT_EQ(0, SysMaintain_DelEquip(0x1002));
    ASSERT_EQ(1u, EventsOf("stop").size());
    EXPECT_EQ(0x1002, EventsOf("stop")[0].u16EquipId);
    // The deleted object leaves the list, and the update ends as failed even though the remaining
    // object never started.
    EXPECT_EQ("0200" "01" + Entry(0x1001, 6), State());
}

TEST_F(SysMaintainCoreTest, TargetsMatchVersionAndFeatureCode)
{
    struct Case {
        const char *pszName;
        std::string current;     /* the object's version */
        u32 u32ObjectFeature;
        u32 u32PackageFeature;
        std::string target;
        bool bAssigned;
    };
    // Versions are compared whole: "V2" against "V2." counts as different. Feature codes must be
    // equal unless either side is 0xFFFFFFFF, so 7 against 8 assigns nothing while 0xFFFFFFFF
    // against 8 does.
    const std::vector<Case> cases = {
        {"a newer version", "V1", 7, 0xFFFFFFFFu, "V2", true},
        {"the version it has", "V2", 7, 0xFFFFFFFFu, "V2", false},
        {"a version the package lacks", "V1", 7, 0xFFFFFFFFu, "V3", false},
        {"its own feature code", "V1", 7, 7, "V2", true},
        {"another feature code", "V1", 7, 8, "V2", false},
        {"any feature code of the object", "V1", 0xFFFFFFFFu, 8, "V2", true},
        {"a version that only begins like its own", "V2", 7, 0xFFFFFFFFu, "V2.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        ModelItem item;
        item.version = c.current;
        item.u32FeatureCode = c.u32ObjectFeature;
        Model(0x1001, {item}, 1);
        Package({{"V2", 0}, {"V2.", 0}}, c.u32PackageFeature);
        g_events.clear();
        ASSERT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 1, Target(kFileType, c.target))));
        EXPECT_EQ(c.bAssigned ? 1u : 0u, EventsOf("start").size());
        // Without a matching file the request is still accepted, but the task ends in state 3 with
        // no objects listed.
        EXPECT_EQ(c.bAssigned ? "0100" "01" + Entry(0x1001, 1) : std::string("030000"), State());
        const CMaintainEquipBase *p = m_pMaintain->FindMaintainEquip(0x1001);
        ASSERT_EQ(c.bAssigned ? 1u : 0u, const_cast<CMaintainEquipBase *>(p)->FileList().Count());
        if (c.bAssigned) {
            // The assigned file is in transfer state 3 as soon as its download has been started.
            EXPECT_EQ(3u, const_cast<CMaintainEquipBase *>(p)->FileList().First()->u32TransferState);
            // Ends the update, since a request is refused while one runs and the next case sends
            // its own.
            m_pMaintain->FindMaintainEquip(0x1001)->FileFinished(0);
        }
        (void)SysMaintain_DelEquip(0x1001);
        (void)m_pManager->DeleteEquip(m_models.back().get());
        // Id 0x1001 is used again by the next case. The maintained object and the equipment entry
        // go first, and the model is freed after nobody holds its address.
        m_models.pop_back();
    }
}

TEST_F(SysMaintainCoreTest, ProgressNeverGoesBackAndCountsBeyond42Megabytes)
{
    Model(0x1001, {ModelItem{}}, 2);
    Model(0x1002, {ModelItem{}}, 1);
    Package({{"V2", 0}});
    ASSERT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 1, Target(kFileType, "V2"))));
    SubFileDescriptor *pRunning = m_pMaintain->FindMaintainEquip(0x1002)->FileList().First();
    ASSERT_NE(nullptr, pRunning);
    // Both objects get the 100-byte file, so the progress is 50 of 200 bytes, 25 percent or 0x19.
    pRunning->u32DoneLen = 50;   /* as the download protocol advances it */
    EXPECT_EQ("0119", State().substr(0, 4)) << "50 of 100 and 0 of 100: 25";
    // Enlarging the file lowers the computed value to 20, but the reported one has to hold the
    // highest value reached so far.
    pRunning->u32FileLen = 150;  /* 50 of 250: 20 */
    EXPECT_EQ("0119", State().substr(0, 4)) << "never back while it runs";
    // Ends this update as failed so that the next request is accepted.
    m_pMaintain->FindMaintainEquip(0x1002)->FileFinished(2);
    /* two files of 100,000,000 bytes, half of one sent: 25 %, where 32 bits would wrap to 3 */
    Package({{"V3", 100000000u}});
    ASSERT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 1, Target(kFileType, "V3"))));
    // Fetched again because the new request assigns its own files; the earlier pointer belongs to
    // the update before.
    pRunning = m_pMaintain->FindMaintainEquip(0x1002)->FileList().First();
    ASSERT_NE(nullptr, pRunning);
    // The progress starts again at 0 with a new update; the 25 percent of the last one is not
    // carried over.
    EXPECT_EQ("0100", State().substr(0, 4));
    // 50,000,000 times 100 is 5,000,000,000, beyond 32 bits; wrapped it would be 705,032,704, and
    // divided by 200,000,000 that gives 3. The product passes 32 bits from about 42.9 million
    // bytes sent.
    pRunning->u32DoneLen = 50000000u;
    EXPECT_EQ("0119", State().substr(0, 4));
}

TEST_F(SysMaintainCoreTest, MaintenanceRequestForms)
{
    Model(0x1001, {ModelItem{}}, 1);
    Package({{"V2", 0}});
    const Bytes v2 = Target(kFileType, "V2");
    EXPECT_EQ("040000", State());
    struct Case {
        const char *pszName;
        Bytes request;
        std::string answer;
    };
    Bytes longVersion = Target(kFileType, std::string(33, 'v'));
    // The second entry announces five characters and carries one. The first entry is valid, so
    // this checks that a request is taken as a whole or not at all.
    Bytes twoShort = v2;
    twoShort.push_back(kFileType);
    twoShort.push_back(5);
    twoShort.push_back('V');
    // Two kinds of refusal: a request shorter than its seven fixed bytes or with count 0 gets no
    // answer, while one whose entries are incomplete or too long is answered with "0100".
    const std::vector<Case> refused = {
        {"six bytes", Bytes{0, 0, 0, 0, 0xFF, 0xFF}, "none"},
        {"no targets", Request(0, 0xFFFF, 0), "none"},
        {"its entry missing", Request(0, 0xFFFF, 1), "0100"},
        {"a version cut short", Request(0, 0xFFFF, 1, {kFileType, 2, 'V'}), "0100"},
        {"the second entry cut short", Request(0, 0xFFFF, 2, twoShort), "0100"},
        {"a version beyond 32 bytes", Request(0, 0xFFFF, 1, longVersion), "0100"},
    };
    /* a task without targets first: refused requests leave it as it is */
    EXPECT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 20)));
    // A task that carries no targets assigns nothing and ends in state 3, which differs from the
    // state 4 seen before any request.
    EXPECT_EQ("030000", State());
    for (const Case &c : refused) {
        EXPECT_EQ(c.answer, Answer(IVRA_MSG_UPD_MAINTAIN_REQ, c.request)) << c.pszName;
        EXPECT_EQ("030000", State()) << c.pszName;
    }
    EXPECT_TRUE(EventsOf("start").empty());
    /* counts from 20 to 254 carry no targets, whatever follows */
    EXPECT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 254, v2)));
    EXPECT_EQ("030000", State());
    /* operation 1 for an equipment without an object: accepted, nothing starts */
    EXPECT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(1, 0x1234, 1, v2)));
    EXPECT_TRUE(EventsOf("start").empty());
    /* other operations start nothing */
    EXPECT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(2, 0xFFFF, 1, v2)));
    EXPECT_TRUE(EventsOf("start").empty());
    /* operation 1 for the object: it is started directly */
    EXPECT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(1, 0x1001, 1, v2)));
    ASSERT_EQ(1u, EventsOf("start").size());
    EXPECT_EQ(0x1001, EventsOf("start")[0].u16EquipId);
    // Ends the direct update, as the next request would be refused while it runs.
    m_pMaintain->FindMaintainEquip(0x1001)->FileFinished(0);
    /* count 255: every present file of the loaded package */
    g_events.clear();
    // The model still reports V1, so the package's V2 is assigned to it once more.
    EXPECT_EQ("0000", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 255)));
    ASSERT_EQ(1u, EventsOf("start").size());
    EXPECT_EQ(0x1001, EventsOf("start")[0].u16EquipId);
}

TEST_F(SysMaintainCoreTest, NoUnitObjectRefusesEveryRequest)
{
    ASSERT_EQ(0, SysMaintain_DelEquip(MAINTAIN_UNIT_ID));
    // Count 20 is accepted when the unit has an object, so the refusal here comes from the missing
    // object and not from the form of the request.
    EXPECT_EQ("0100", Answer(IVRA_MSG_UPD_MAINTAIN_REQ, Request(0, 0xFFFF, 20)));
    EXPECT_EQ("040000", State());
}

TEST_F(SysMaintainCoreTest, AfterALoadEveryDescriptorIsLogged)
{
    Package({{"V2", 0}});
    for (const char *psz : {"FN f1.bin", "FV V2", "FVL 2", "FP /tmp/update/f1.bin", "FC 0xffffffff"}) {
        // The line end is part of the search, so "FV V2" cannot match a longer version, and the
        // count of 1 also rules out a descriptor logged twice.
        EXPECT_EQ(1u, CountInLog(std::string(psz) + "\n")) << psz;
    }
}

TEST(SysMaintainMaxFileLenTest, BelowOneKilobyteIsRefusedAndTheValueStays)
{
    // Sets a known value first, so that the refused 1023 can be seen to change nothing; 1024
    // itself is accepted. The limit belongs to the process and stays at 1024 after this test.
    ASSERT_EQ(0, SysMaintain_SetMaxFileLen(4096));
    EXPECT_EQ(1, SysMaintain_SetMaxFileLen(1023));
    EXPECT_EQ(4096, SysMaintain_GetMaxFileLen());
    EXPECT_EQ(0, SysMaintain_SetMaxFileLen(1024));
    EXPECT_EQ(1024, SysMaintain_GetMaxFileLen());
}

}  // namespace

/* ---- the web source while an update of a model runs ---- */

class WebSourceCoreTest : public SysMaintainCoreTest {
protected:
    void SetUp() override
    {
        // The base fixture resets the manager first; the web source is then emptied and registered
        // with it. In the other order the reset could act on a source already registered.
        SysMaintainCoreTest::SetUp();
        CWebUpdate::GetInstance()->ResetForTest();
        ASSERT_EQ(0u, WebUpdate_Register());
    }
    static Bytes Start(u16 u16EquipType, u8 u8FileType, const std::string &version)
    {
        // The type goes low byte first: 0x8005, file type 0xB0 and "V2" give 05 80 b0 02 56 32,
        // the same form in which the progress answer returns the target.
        Bytes b = {static_cast<u8>(u16EquipType), static_cast<u8>(u16EquipType >> 8), u8FileType,
                   static_cast<u8>(version.size())};
        b.insert(b.end(), version.begin(), version.end());
        return b;
    }
};

TEST_F(WebSourceCoreTest, ProgressGivesTheFinalStateOnceThenNoTask)
{
    Model(0x1001, {ModelItem{}}, 2);
    Package({{"V2", 0}});
    const std::string target = "0580" "b0" "02" "5632";   /* type 0x8005, file 0xB0, "V2" */
    // The answer holds the state, the percentage, the equipment type, the file type, the version
    // length and the version; with no task the target is all zero.
    EXPECT_EQ("0400" "0000" "00" "00", Answer(IVRA_MSG_UPD_WEB_PROGRESS, {})) << "no task yet";
    ASSERT_EQ("0000", Answer(IVRA_MSG_UPD_WEB_START, Start(kModelType, kFileType, "V2")));
    ASSERT_EQ(1u, EventsOf("start").size());
    EXPECT_EQ("0100" + target, Answer(IVRA_MSG_UPD_WEB_PROGRESS, {}));
    /* a prepare while it runs touches nothing */
    const std::string config = zevtest::ReadBoardFile("/tmp/update/config.txt");
    zevtest::WriteBoardFile("/tmp/pkg.tar.gz", "x");
    // The payload is two texts with their lengths in front: 4 for "/tmp" and 10 for "pkg.tar.gz".
    EXPECT_EQ("1e10", Answer(IVRA_MSG_UPD_WEB_PREPARE, Bytes{4, '/', 't', 'm', 'p', 10, 'p', 'k', 'g', '.', 't', 'a', 'r',
                                                            '.', 'g', 'z'}));
    EXPECT_EQ(config, zevtest::ReadBoardFile("/tmp/update/config.txt"));
    EXPECT_TRUE(zevtest::BoardFileExists("/tmp/update/f1.bin"));
    EXPECT_EQ("0100", Answer(IVRA_MSG_UPD_WEB_START, Start(kModelType, kFileType, "V2"))) << "refused while it runs";
    m_pMaintain->FindMaintainEquip(0x1001)->FileFinished(0);
    // Asking is what uses up the final state: the first query after the end gives state 0, later
    // ones give state 4 with the same percentage and target.
    EXPECT_EQ("0064" + target, Answer(IVRA_MSG_UPD_WEB_PROGRESS, {})) << "done, once";
    EXPECT_EQ("0464" + target, Answer(IVRA_MSG_UPD_WEB_PROGRESS, {}));
    EXPECT_EQ("0464" + target, Answer(IVRA_MSG_UPD_WEB_PROGRESS, {}));
}

TEST_F(WebSourceCoreTest, AFailedUpdateIsReportedOnceAndAStartOfTypeZeroTakesEveryFile)
{
    Model(0x1001, {ModelItem{}}, 2);
    Package({{"V2", 0}});
    // Equipment type 0 selects the whole package, so a file type and a version that the package
    // does not hold do no harm.
    ASSERT_EQ("0000", Answer(IVRA_MSG_UPD_WEB_START, Start(0, 0x55, "ignored")));
    ASSERT_EQ(1u, EventsOf("start").size()) << "every file of the package";
    m_pMaintain->FindMaintainEquip(0x1001)->FileFinished(2);
    // The target is returned as it was sent, not as the files that were really assigned: 0x55 and
    // the seven characters of "ignored".
    EXPECT_EQ("0200" "0000" "55" "07" "69676e6f726564", Answer(IVRA_MSG_UPD_WEB_PROGRESS, {}));
    EXPECT_EQ("0400" "0000" "55" "07" "69676e6f726564", Answer(IVRA_MSG_UPD_WEB_PROGRESS, {}));
    /* a version of 32 characters is refused, of 31 taken */
    EXPECT_EQ("0100", Answer(IVRA_MSG_UPD_WEB_START, Start(kModelType, kFileType, std::string(32, 'v'))));
    // The length byte says 3 and one character follows.
    EXPECT_EQ("0100", Answer(IVRA_MSG_UPD_WEB_START, Bytes{5, 0x80, 0xB0, 3, 'V'})) << "cut short";
    // Still the one start from the beginning of the test: the refused requests started nothing.
    EXPECT_EQ(1u, EventsOf("start").size());
}
