/*
 * Alarm definitions, alarm blocks, alarm enables and alarm relations: the
 * four kinds of alarm file byte for byte from a fresh board, through changes
 * and restarts; the reports that the blocks hand to the alarm manager's
 * callbacks, with their delays; the relay outputs that relations hold; and
 * refused or damaged inputs that must leave the files as they were.
 *
 * A restart here is what the unit does at power-up: the equipment goes, the
 * alarm definitions are dropped, and new definitions and equipment with the
 * same ids are built from the files alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "board.h"
#include "equip_alarm.h"
#include "io_resource_mgr.h"
#include "alarm_manager.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_cfg.h"
#include "kill_at_write.h"
#include "module_one_fixture.h"
#include "qta.h"

namespace eqmtest {
namespace {

/* Alarm delays are seconds long; the virtual clock runs 100 times faster here. */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

// Stands for the requesting task: requests are dispatched with this id as sender, and the replies
// are read back under the same id with Only(kWeb) or RecvAll(kWeb).
constexpr u16 kWeb = 21;
constexpr u16 kAlmType = 0x803C;   /* a type id with a letter: file names use lowercase hex */
// Tests with two instances add kE1 before kE2, which makes kE1 order 1 and kE2 order 2 of the
// type. The expected file records carry these orders, so swapping the two Add calls of a test
// would change the bytes it compares.
constexpr u16 kE1 = 0x1002;
constexpr u16 kE2 = 0x1003;

// The last part of the name is kAlmType in hex, so the file belongs to one equipment type. Another
// type gets a file of its own, as type 0x901d does in the type table test, while the enable and
// relation files below are shared by the types.
const char *const kAlarmFile = "/home/sys_cfg/eqmg_equip_almv2_803c.ivra";
const char *const kOldFile = "/home/sys_cfg/eqmg_equip_alm_803c.ivra";
const char *const kEnableFile = "/home/sys_cfg/eqmg_equip_almenable.ivra";
const char *const kRelationFile = "/home/sys_cfg/eqmg_equip_almrelation.ivra";

/* ---- the model ---- */

constexpr u16 kLevel = 0x1001;   /* the sampled value the alarms watch (SI0) */
const u32 kLevelMax = 1000, kLevelMin = 0;
const EquipSigSampleAttr kLevelAttr = {kLevel, 0, &kLevelMax, &kLevelMin, nullptr, 0, 0};
const EquipSigDesc kSigs[] = {
    /* id      kind             type           length  attribute */
    {kLevel,   SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4,      &kLevelAttr},
};
// A count followed by the entries, as InitEquipData takes its reference table. One entry is enough
// here because the alarm expressions name a single signal.
struct ExprRefs {
    u32 u32Count;
    ExprValueRef astEntries[1];
};
// The position in this table is the number that follows SI in an expression: SI0 in "GR SI0 50" is
// entry 0, the signal kLevel. A new entry must go behind it, or the expressions would watch
// another signal.
const ExprRefs kRefs = {1, {{0, kLevel}}};

// The first three are rows of kAlarms and take orders 1 to 3 in that sequence. kUnknown is in no
// row, and the tests use it to provoke the "unknown alarm" results.
enum : u16 { kHigh = 0x0101, kVeryHigh = 0x0102, kOwn = 0x0103, kUnknown = 0x0999 };
// The low bits hold level 1, and bits 4 to 15 hold the first attribute word: 0x5 << 4 is 0x50,
// which reads back as attribute 5. The two named flags must stay below bit 4, or that attribute
// would come out different.
constexpr u16 kHighFlags = 1 | EQUIP_ALARM_FLAG_REPORT | EQUIP_ALARM_FLAG_DEFAULT_ENABLE | (0x5 << 4);
constexpr u16 kHighSubId = 7;

// Each row covers another case: kHigh has a raising and an ending condition with a gap between 40
// and 50, kVeryHigh ends when its raising condition no longer holds, and kOwn has no condition and
// is disabled by default. Delays are in tenths of a second, so 5 becomes 500 ms in a report.
const EquipAlarmDesc kAlarms[] = {
    /* id        flags                                  generate clear  raised by     ended by */
    {kHigh,      kHighFlags,                            5,       2,     "GR SI0 50",  "LN SI0 40"},
    {kVeryHigh,  2 | EQUIP_ALARM_FLAG_DEFAULT_ENABLE,   0,       0,     "GR SI0 80",  nullptr},
    {kOwn,       3,                                     7,       9,     nullptr,      nullptr},
};
constexpr u16 kAlarmCount = sizeof(kAlarms) / sizeof(kAlarms[0]);

// The smallest equipment that owns an alarm block. It has one sampled signal, and a test moves
// that signal with SetLevel and then refreshes the block to make alarms start or end. The table
// and type id can be replaced for tests that need other definitions.
class CAlarmModel : public CIvraEquipmentBase {
public:
    CAlarmModel(u16 u16EquipId, const EquipAlarmDesc *pstRows = kAlarms, u16 u16Rows = kAlarmCount,
                u16 u16TypeId = kAlmType)
        : CIvraEquipmentBase(nullptr, TestHandle())
    {
        // The equipment and type ids are stored before the two init calls below, since neither of
        // them is given an id and the alarm files are named and keyed by these values. The braces
        // zero the rest of the name, so the six copied letters need no terminator.
        EquipInfo stInfo = {u16EquipId, u16TypeId, 1, {}};
        memcpy(stInfo.au8Name, "alarms", 6);
        if (GetData() != nullptr) {
            GetData()->StoreInfo(stInfo);
        }
        // The results are kept in members because ASSERT macros cannot be used in a constructor.
        // Whoever makes the model must check them, as Add does.
        m_u16InitResult = InitEquipData(kSigs, 1, 1, &kRefs);
        m_u16AlarmResult = InitEquipAlarmData(pstRows, u16Rows, 0, nullptr);
    }
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
    /* kHigh reports the level as its value, with a sub id; the others give nothing */
    u16 GetAlarmReportValue(u16 u16AlarmId, void *pValueRecord) override
    {
        // For the other alarms the nonzero answer makes the block use value 0 and sub id 0. That
        // is why the expected reports of kVeryHigh carry zeros in both places.
        if (u16AlarmId != kHigh) {
            return 1;
        }
        // The record is the value in four bytes followed by the sub id in two, both little endian.
        // The put helpers move p forward, so the order of the two calls is the layout.
        u8 *p = static_cast<u8 *>(pValueRecord);
        IVRA_PutU32LE(ValueOf(this, kLevel), &p);
        IVRA_PutU16LE(kHighSubId, &p);
        return 0;
    }
    // Only the sampled value changes here; conditions are looked at by the next RefreshAlarms or
    // by the data block's ticks. The assertion ends this helper on failure, not the calling test.
    void SetLevel(u32 u32Level) { ASSERT_EQ(0, SetSigValue(kLevel, &u32Level)); }
    CEquipAlarmSig &Block() { return GetData()->GetAlarmBlock(); }

    u16 m_u16InitResult = 0;
    u16 m_u16AlarmResult = 0;
};

/* ---- the relay table: row 0 names no relay, rows 1..3 relays 1..3 ---- */

CfgDoRow g_astRelayRows[] = {
    /* type   equip signal  resource number */
    {0x8001, 1, 0,      0,      2,    {0}, {0}},
    {0x8001, 1, 0x2350, 0xBF00, 0x4B, {0}, {0}},
    {0x8001, 1, 0x2351, 0xBF01, 0x4C, {0}, {0}},
    {0x8001, 1, 0x2352, 0xBF02, 0x4D, {0}, {0}},
};
// Four rows are counted although three relays exist, because row 0 names resource 0. Row numbers
// therefore equal relay numbers, which the masks of the system type rely on.
const CfgDoTable kRelayTable = {4, 0, g_astRelayRows, nullptr, {}};
// The resources that SetUp registers, relay n being 0xBF00 + n - 1. Row 0 of the table has no
// entry here, since it stands for no relay.
const u16 kRelayIds[] = {0xBF00, 0xBF01, 0xBF02};

/* The registry's relay rows as the alarm relations ask for them (as the start-up wires it). */
class CCfgRelays : public CIvraRelayRegistryIf {
public:
    u16 GetResourceCount() override { return IvraGetCfgInstance()->GetDoCount(); }
    u16 GetResourceByRow(u16 u16Row) override { return IvraGetCfgInstance()->GetDoDevId(u16Row); }
    s32 GetResourceRow(u16 u16Resource) override { return IvraGetCfgInstance()->FindDoIndex(u16Resource); }
    u16 GetResourceOfSig(const AlarmSigRef *pstRef) override
    {
        // The alarm code and the configuration use separate structures for the same three ids, so
        // the reference is rebuilt field by field. Type, equipment and signal must keep this order
        // in both directions.
        const CfgSigRef stRef = {pstRef->u16EquipTypeId, pstRef->u16EquipId, pstRef->u16SigId};
        return IvraGetCfgInstance()->FindDoDevId(&stRef);
    }
    u16 GetSigOfResource(AlarmSigRef *pstRef, u16 u16Resource) override
    {
        CfgSigRef stRef = {};
        // A resource without a signal gives 1 and leaves *pstRef untouched, since the lookup fills
        // a local structure first.
        if (IvraGetCfgInstance()->GetDoSignal(&stRef, u16Resource) != 0) {
            return 1;
        }
        *pstRef = AlarmSigRef{stRef.u16EquipTypeId, stRef.u16EquipId, stRef.u16SigId};
        return 0;
    }
};
// A global object, because the manager is given its address in SetUp. TearDown takes the address
// back by setting null.
CCfgRelays g_relays;

/* A system type's alarm values, as the tests give them. */
class CTestSystemType : public CIvraAlarmDefaultIf {
public:
    using Key = std::pair<u16, u16>;
    // An alarm without an entry answers 1 and leaves the output alone, so the definition's own
    // values stay in force. Most tests run with empty maps and thus see the definitions alone.
    u16 GetDefaultAlarmAttr(u16 u16TypeId, u16 u16AlarmId, EquipAlarmDefaultAttr *pstAttr) override
    {
        auto it = m_attrs.find({u16TypeId, u16AlarmId});
        if (it == m_attrs.end()) {
            return 1;
        }
        *pstAttr = it->second;
        return 0;
    }
    // Besides 0 and 1 a test may store 255 here, which the alarm block takes as "keep the
    // definition's enable" although the call itself succeeds.
    u16 GetDefaultAlarmEnable(u16 u16TypeId, u16 u16AlarmId, u8 *pu8Enable) override
    {
        auto it = m_enables.find({u16TypeId, u16AlarmId});
        if (it == m_enables.end()) {
            return 1;
        }
        *pu8Enable = it->second;
        return 0;
    }
    // The entry gives either one relay id or a mask in which bit n stands for table row n + 1.
    // When both are present the relay id decides and the mask is not used.
    u16 GetDefaultAlarmRelays(u16 u16TypeId, u16 u16AlarmId, EquipAlarmDefaultRelays *pstRelays) override
    {
        auto it = m_relays.find({u16TypeId, u16AlarmId});
        if (it == m_relays.end()) {
            return 1;
        }
        *pstRelays = it->second;
        return 0;
    }
    // The object is global and outlives a test, so SetUp empties it. Otherwise values given by one
    // test would change the defaults of the next.
    void Clear()
    {
        m_attrs.clear();
        m_enables.clear();
        m_relays.clear();
    }
    std::map<Key, EquipAlarmDefaultAttr> m_attrs;
    std::map<Key, u8> m_enables;
    std::map<Key, EquipAlarmDefaultRelays> m_relays;
};
CTestSystemType g_systemType;

/* ---- the alarm manager's callbacks: a recorder ---- */

struct FilterReport {
    // Held by value: the recorder copies the report out of the caller's pointer, so a test can
    // still read it after the refresh that made it has returned.
    AlarmReport stReport;
    u32 u32DelayMs;
};
std::vector<FilterReport> g_reports;
std::map<std::tuple<u16, u16, u16>, u16> g_states;   /* what GetAlarmState answers */
std::vector<std::pair<EquipAlarmId, u8>> g_levels;   /* SetAlarmAttrs */
std::vector<std::pair<EquipAlarmId, u8>> g_enables;  /* NotifyAlarmEnable */

// Accepts a report and records nothing. g_reports therefore holds just what went to the filter
// together with a delay.
u16 RecReport(const AlarmReport *) { return 0; }
u16 RecToFilter(const AlarmReport *pstReport, u32 u32DelayMs)
{
    g_reports.push_back({*pstReport, u32DelayMs});
    return 0;
}
// One call may carry several alarms. They are stored one by one, so the size of g_levels counts
// alarms told, not calls made.
u16 RecSetAttrs(const EquipAlarmId *pstIds, const u8 *pu8Levels, u16 u16Count)
{
    for (u16 i = 0; i < u16Count; ++i) {
        g_levels.emplace_back(pstIds[i], pu8Levels[i]);
    }
    return 0;
}
// An alarm that no test has entered answers state 0, which the block takes as "not active". The
// key includes the sub id, so a state for kHigh has to be entered with kHighSubId to be found.
u16 RecGetState(const EquipAlarmId *pstId, u16 *pu16State)
{
    auto it = g_states.find({pstId->u16EquipId, pstId->u16AlarmId, pstId->u16SubId});
    *pu16State = (it != g_states.end()) ? it->second : 0;
    return 0;
}
u16 RecNotify(const EquipAlarmId *pstIds, const u8 *pu8Enables, u16 u16Count)
{
    for (u16 i = 0; i < u16Count; ++i) {
        g_enables.emplace_back(pstIds[i], pu8Enables[i]);
    }
    return 0;
}
// The members are filled by position. RecSetAttrs and RecNotify have the same signature, so
// exchanging them would still compile and would merely send levels into g_enables and enables into
// g_levels.
const AlarmMgrCallbacks kRecorder = {RecReport, RecToFilter, RecSetAttrs, RecGetState, RecNotify};

/* ---- file contents ---- */

std::string AlarmFile(u16 u16Count) { return U32(2) + U16s({kAlmType, 0, u16Count}); }
// One record of the newer alarm file, 18 bytes: alarm, relay, generate delay, clear delay, level,
// then the two attribute words. It follows a head of 10 bytes. 0xFFFF and 0xFFFFFFFF in a stored
// field mean that the field keeps its value.
std::string Param(u16 u16Alarm, u16 u16Relay, u16 u16Gen, u16 u16Clear, u16 u16Level, u32 u32A1, u32 u32A2)
{
    return U16s({u16Alarm, u16Relay, u16Gen, u16Clear, u16Level}) + U32(u32A1) + U32(u32A2);
}
// The head is six bytes, a version word and a count. The enable test depends on this size when it
// cuts an old head off with substr(6) to put a new count in front of the same records.
std::string EnableFile(u16 u16Count) { return U32(1) + U16s({u16Count}); }
// Ten bytes that bind an enable to one instance by its order within the type and its equipment id.
// Equipment id 0 marks a record from another unit that no instance has claimed yet.
std::string Enable(u16 u16Order, u16 u16EquipId, u16 u16Alarm, u16 u16Enable)
{
    return U16s({kAlmType, u16Order, u16EquipId, u16Alarm, u16Enable});
}
// The last head word is the offset at which the records end, counted from the start of the file.
// With no records it is 16, the size of the head; with one record of 20 bytes it is 36.
std::string RelationFile(u32 u32Count, const std::string &records)
{
    return U32(2) + U32(0) + U32(u32Count) + U32(16 + static_cast<u32>(records.size())) + records;
}
// Order 0 with equipment id 0 makes a record for the whole type; otherwise it belongs to one
// instance.
std::string Relation(u16 u16Order, u16 u16Alarm, u16 u16EquipId, const std::string &entries)
{
    // An entry is 8 bytes. The length field counts the entry count and the entries but not the ten
    // bytes before them: two entries give 2 + 16 = 18, and the whole record is 28 bytes long.
    const u16 u16Entries = static_cast<u16>(entries.size() / 8);
    return U16s({kAlmType, u16Order, u16Alarm, u16EquipId, 2u + 8u * u16Entries, u16Entries}) + entries;
}
/* The relay outputs as the signals that stand for them. */
std::string Relay(u16 u16Number, u16 u16Operation = EQUIP_ALARM_RELATION_ADD)
{
    // Relay n is named by signal 0x2350 + n - 1 of the relay equipment, so relay 3 is 0x2352,
    // which row 3 of the table ties to 0xBF02. The last field says whether the entry adds or
    // removes the relay; stored entries carry the adding value.
    return U16s({0x8001, 1, static_cast<u16>(0x2350 + u16Number - 1), u16Operation});
}
// The pointer lives as long as the string. A temporary such as Relay(2) may be passed, because it
// lasts until the end of the full expression that contains the call.
const u8 *Bytes(const std::string &s) { return reinterpret_cast<const u8 *>(s.data()); }

// Joins a fresh board, the relay table and registry, the system type's values and one instance of
// the alarm definitions. Tests add equipment to it, change something through a block, the
// definitions or a message, and then compare whole files; Restart rebuilds the objects while the
// files stay.
class AlarmTest : public ModuleOneTest {
protected:
    void SetUp() override
    {
        // The base comes first because the manager used below belongs to it. The recorders are
        // global and are emptied before the definitions can call them.
        ModuleOneTest::SetUp();
        g_reports.clear();
        g_states.clear();
        g_levels.clear();
        g_enables.clear();
        g_systemType.Clear();
        IvraGetCfgInstance()->SetDoTable(&kRelayTable);
        const IoResourceKind stRelays = {IORES_KIND_DO, 3, kRelayIds};
        // The relays must be registered before equipment is added, because building an alarm block
        // takes hold of the relays that its relations name. An unregistered relay would be
        // refused.
        ASSERT_EQ(0, GetIoResource()->RegisterResources(1, &stRelays));
        m_pManager->SetRelayRegistry(&g_relays);
        m_pManager->SetAlarmDefaultIf(&g_systemType);
        (void)AddFactory({kAlmType});
        StartDefinitions();
    }
    void TearDown() override
    {
        // The equipment goes first, while the definitions and the relay registry still exist,
        // since its relations give their relays back on the way out. The base comes last because
        // StopEquipment still uses the manager.
        StopEquipment();
        CTypeEquipAlarm::DropInstance();
        m_pManager->SetRelayRegistry(nullptr);
        m_pManager->SetAlarmDefaultIf(nullptr);
        m_pAlarmMgr = nullptr;
        ModuleOneTest::TearDown();
    }
    void StartDefinitions()
    {
        // After DropInstance the earlier pointer is stale, so it is fetched again here. The new
        // instance also needs its callbacks again, and m_pCallbacks remembers which set the test
        // works with.
        m_pDefs = CTypeEquipAlarm::GetInstance();
        ASSERT_NE(nullptr, m_pDefs);
        ASSERT_EQ(0, m_pDefs->SetAlarmCallbacks(m_pCallbacks));
    }
    void UseAlarmManager()
    {
        m_pAlarmMgr = CAlarmManager::GetInstance();
        ASSERT_NE(nullptr, m_pAlarmMgr);
        // Init itself registers the callbacks with the existing definitions, so nothing is set
        // here by hand. Storing them in m_pCallbacks makes a later Restart use the alarm manager
        // again instead of the recorder.
        ASSERT_EQ(0, m_pAlarmMgr->Init(12500, 12500, 12500, 12500, 1));
        /* the manager hands its callbacks to the alarm definitions itself */
        m_pCallbacks = CAlarmManager::GetEquipCallbacks();
        // Reads the callbacks back, so that a manager that failed to register shows up here and
        // not as missing alarms later in the test.
        AlarmMgrCallbacks stHeld = {};
        ASSERT_EQ(0, m_pDefs->GetAlarmCallbacks(&stHeld));
        ASSERT_EQ(m_pCallbacks->pfnReportToFilter, stHeld.pfnReportToFilter);
    }
    // Builds the equipment, checks both init results and registers it. The function returns a
    // value, so it uses EXPECT and goes on after a failure; the returned pointer is valid until
    // StopEquipment.
    CAlarmModel *Add(u16 u16EquipId)
    {
        auto pEquip = std::make_unique<CAlarmModel>(u16EquipId);
        CAlarmModel *p = pEquip.get();
        EXPECT_EQ(0, p->m_u16InitResult);
        EXPECT_EQ(0, p->m_u16AlarmResult) << std::hex << u16EquipId;
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        // The fixture owns the object and the manager works with a plain pointer. The object must
        // therefore leave the manager before it is destroyed, which StopEquipment takes care of.
        m_equips.push_back(std::move(pEquip));
        return p;
    }
    // The cast holds because the tests register nothing but CAlarmModel objects or objects of a
    // class derived from it.
    CAlarmModel *Equip(u16 u16EquipId) { return static_cast<CAlarmModel *>(m_pManager->FindEquip(u16EquipId)); }
    /* Power off: the equipment goes (returning what its relations hold), then the definitions. */
    void StopEquipment()
    {
        // Objects are deleted from the manager first and destroyed afterwards by clear(), so the
        // manager holds no pointer to a destroyed object in between.
        for (auto &pEquip : m_equips) {
            (void)m_pManager->DeleteEquip(pEquip.get());
        }
        m_equips.clear();
    }
    // The ids are added in the given sequence, and this decides their orders. A test that had kE1
    // alone passes {kE1}, since a second instance could alter what it compares.
    void Restart(const std::vector<u16> &ids = {kE1, kE2})
    {
        StopEquipment();
        CTypeEquipAlarm::DropInstance();
        StartDefinitions();
        for (u16 u16EquipId : ids) {
            (void)Add(u16EquipId);
        }
    }
    // A snapshot of the four files for a before and after comparison. A missing file is written as
    // a text of its own, so creating an empty file or deleting one also counts as a difference.
    std::string Files() const
    {
        std::string all;
        for (const char *pszPath : {kAlarmFile, kOldFile, kEnableFile, kRelationFile}) {
            all += std::string(pszPath) + "=" +
                   (zevtest::BoardFileExists(pszPath) ? zevtest::ReadBoardFile(pszPath) : std::string("<none>")) + "\n";
        }
        return all;
    }
    u8 EnableOf(u16 u16EquipId, u16 u16Alarm)
    {
        // The start value is neither 0 nor 1, so a call that reports success without writing its
        // output cannot pass for a real enable.
        u8 u8Enable = 0xEE;
        EXPECT_EQ(0, Equip(u16EquipId)->Block().GetAlarmEnable(u16Alarm, &u8Enable));
        return u8Enable;
    }
    /* The relation entries of one alarm of one equipment, as 0x0148 carries them. */
    std::string RelationsOf(u16 u16EquipId, u16 u16Alarm)
    {
        // Two steps: the head tells how many entries there are, and the data call then fills a
        // buffer of exactly 8 bytes for each. With no entries the address of entries[0] is that of
        // the string's terminator, which is a valid address.
        AlarmRelationHeadInfo stHead = {};
        CEquipAlarmSig &block = Equip(u16EquipId)->Block();
        EXPECT_EQ(0, block.GetAlarmRelationHead(u16EquipId, u16Alarm, &stHead));
        std::string entries(8u * stHead.u16Count, '\0');
        EXPECT_EQ(0, block.GetAlarmRelationData(u16EquipId, u16Alarm, reinterpret_cast<u8 *>(&entries[0])));
        return entries;
    }
    // The entries are changes applied to what the alarm has now, not a new list. With relay 1
    // present, "remove 1, add 2" leaves relay 2, and relays that are not named stay.
    u16 SetRelations(u16 u16EquipId, u16 u16Alarm, const std::string &entries)
    {
        return Equip(u16EquipId)->Block().SetAlarmRelations(u16EquipId, u16Alarm, static_cast<u16>(entries.size() / 8),
                                                            Bytes(entries));
    }
    /* The owners {equipment id, tag} that hold a relay, in order. */
    std::vector<std::pair<u16, u16>> Holders(u16 u16Relay)
    {
        // The sequence is that in which the owners took the relay, so the tests can tell holds
        // built at a restart from holds added later. The null check in the loop is needed because
        // the EXPECT before it does not stop the function.
        std::vector<std::pair<u16, u16>> holders;
        const IoResourceItem *pstItem = GetIoResource()->GetItem(IORES_KIND_DO, u16Relay);
        EXPECT_NE(nullptr, pstItem);
        for (u16 i = 0; pstItem != nullptr && i < pstItem->u16Owners; ++i) {
            holders.emplace_back(pstItem->pstOwners[i].u16EquipId, pstItem->pstOwners[i].u16Tag);
        }
        return holders;
    }
    u16 Mode(u16 u16Relay)
    {
        u16 u16Mode = 0xFFFF;
        EXPECT_EQ(0, GetIoResource()->GetResourceMode(IORES_KIND_DO, u16Relay, &u16Mode));
        return u16Mode;
    }
    // Returns a copy, which stays valid after the definitions are dropped. When the alarm is not
    // found the copy is all zero, and the failed EXPECT has already marked the test.
    EquipAlarmParam ParamOf(u16 u16Alarm)
    {
        EquipAlarmParam *pstParam = nullptr;
        EXPECT_EQ(0, m_pDefs->FindAlarm(kAlmType, u16Alarm, &pstParam, nullptr));
        return (pstParam != nullptr) ? *pstParam : EquipAlarmParam{};
    }

    CTypeEquipAlarm *m_pDefs = nullptr;
    const AlarmMgrCallbacks *m_pCallbacks = &kRecorder;
    CAlarmManager *m_pAlarmMgr = nullptr;
};

/* ---- files ---- */

TEST_F(AlarmTest, FreshFilesAreExactlyTheEmptyLayouts)
{
    EXPECT_FALSE(zevtest::BoardFileExists(kEnableFile)) << "the definitions alone create nothing";
    (void)Add(kE1);
    EXPECT_EQ(AlarmFile(0), zevtest::ReadBoardFile(kAlarmFile));
    EXPECT_EQ(EnableFile(0), zevtest::ReadBoardFile(kEnableFile));
    EXPECT_EQ(RelationFile(0, ""), zevtest::ReadBoardFile(kRelationFile));
    // The same file once more as literal bytes, independent of the helper that the other
    // expectations use. The length is passed because the text contains zero bytes and would
    // otherwise end at the first; 0x10 is the end offset 16 of a file without records.
    EXPECT_EQ(std::string("\x02\0\0\0\0\0\0\0\0\0\0\0\x10\0\0\0", 16), zevtest::ReadBoardFile(kRelationFile));
    EXPECT_FALSE(zevtest::BoardFileExists(kOldFile)) << "nothing creates the older format";

    /* the definitions' own values */
    u8 au8Param[8] = {0};
    ASSERT_EQ(0, m_pDefs->GetAlarmParam(kAlmType, kHigh, au8Param));
    // The eight bytes are relay, generate delay, clear delay and level, the sequence of the file
    // record. Messages 0x0141 and its reading counterpart put the level first instead, which is
    // easily mixed up when values are added.
    EXPECT_EQ(U16s({0, 5, 2, 1}), std::string(reinterpret_cast<char *>(au8Param), 8));
    EXPECT_EQ(5u, ParamOf(kHigh).u32Attr1) << "flag bits 4-15 seed the first attribute word";
    EXPECT_EQ(1, EnableOf(kE1, kHigh));
    EXPECT_EQ(1, EnableOf(kE1, kVeryHigh));
    EXPECT_EQ(0, EnableOf(kE1, kOwn));

    /* a second instance of the type registers nothing and writes nothing */
    const std::string before = Files();
    (void)Add(kE2);
    EXPECT_EQ(before, Files());
    u16 u16Count = 0;
    ASSERT_EQ(0, m_pDefs->GetAlarmNum(kAlmType, &u16Count));
    EXPECT_EQ(kAlarmCount, u16Count);
    EXPECT_EQ(1, m_pDefs->GetTypeNum());
}

TEST_F(AlarmTest, ParametersAndAttributesSurviveARestartByteForByte)
{
    (void)Add(kE1);
    (void)Add(kE2);
    /* level 3, relay 2, generate 3.0 s, clear 2.0 s for kHigh; kVeryHigh keeps everything */
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_ALARM_PARAM,
                          U16s({kAlmType, 2, kHigh, 3, 0xBF01, 30, 20, kVeryHigh, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF})));
    // The answer is the overall result, the type and the count, then the alarm id and its own
    // result for each entry. An entry that changes nothing still counts as a success.
    EXPECT_EQ(U16s({0, kAlmType, 2, kHigh, 0, kVeryHigh, 0}), Only(kWeb).payload);
    EXPECT_EQ(AlarmFile(1) + Param(kHigh, 0xBF01, 30, 20, 3, 5, 0), zevtest::ReadBoardFile(kAlarmFile))
        << "an entry that keeps all its values is not written";
    /* the level reached the alarm manager once per present instance */
    ASSERT_EQ(2u, g_levels.size());
    // Exactly two entries, one per instance, also show that kVeryHigh was not announced: its
    // request kept the level. The sub id is the one that GetAlarmReportValue gives for kHigh.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(i == 0 ? kE1 : kE2, g_levels[i].first.u16EquipId);
        EXPECT_EQ(kHigh, g_levels[i].first.u16AlarmId);
        EXPECT_EQ(kHighSubId, g_levels[i].first.u16SubId);
        EXPECT_EQ(3, g_levels[i].second);
    }
    /* a delay alone is written but is no level change */
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_ALARM_PARAM,
                          U16s({kAlmType, 1, kVeryHigh, 0xFFFF, 0xFFFF, 11, 0xFFFF})));
    EXPECT_EQ(U16s({0, kAlmType, 1, kVeryHigh, 0}), Only(kWeb).payload);
    EXPECT_EQ(2u, g_levels.size());
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_ALARM_ATTR, U16s({kAlmType, 1, kOwn}) + U32(0xA1) + U32(0xB2000000)));
    EXPECT_EQ(U16s({0, kAlmType, 1, kOwn, 0}), Only(kWeb).payload);
    // A written record holds the complete current values, not just the changed ones. kVeryHigh got
    // a generate delay alone, yet its record has level 2 from the definition; kOwn got attributes
    // alone, yet its record carries delays 7 and 9 and level 3.
    const std::string alarmFile = AlarmFile(3) + Param(kHigh, 0xBF01, 30, 20, 3, 5, 0) +
                                  Param(kVeryHigh, 0, 11, 0, 2, 0, 0) + Param(kOwn, 0, 7, 9, 3, 0xA1, 0xB2000000);
    EXPECT_EQ(alarmFile, zevtest::ReadBoardFile(kAlarmFile));

    const std::string before = Files();
    Restart();
    EXPECT_EQ(before, Files()) << "a restart reads and writes nothing back";
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_GET_ALARM_PARAM, U16s({kAlmType, 3, kHigh, kVeryHigh, kUnknown})));
    // An unknown alarm does not make the request fail. Its entry stays in place with each value at
    // 0xFFFF, so the count and the positions of the answer match the request.
    EXPECT_EQ(U16s({kAlmType, 3, kHigh, 3, 0xBF01, 30, 20, kVeryHigh, 2, 0, 11, 0, kUnknown, 0xFFFF, 0xFFFF, 0xFFFF,
                    0xFFFF}),
              Only(kWeb).payload);
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_GET_ALARM_ATTR, U16s({kAlmType, 2, kOwn, kUnknown})));
    EXPECT_EQ(U16s({kAlmType, 2, kOwn}) + U32(0xA1) + U32(0xB2000000) + U16s({kUnknown}) + U32(0xFFFFFFFF) +
                  U32(0xFFFFFFFF),
              Only(kWeb).payload);
}

TEST_F(AlarmTest, StoredValuesWinOverTheSystemTypeWhichWinsOverTheDefinitions)
{
    // The fields are relay, generate delay, clear delay and level. KEEP leaves the definition's
    // value, while 0 is a value like any other: kHigh gets delay 40 and level 0 but keeps its
    // clear delay of 2.
    g_systemType.m_attrs[{kAlmType, kHigh}] = {0xBF02, 40, EQUIP_ALARM_KEEP, 0};
    g_systemType.m_attrs[{kAlmType, kOwn}] = {0, EQUIP_ALARM_KEEP, 1, EQUIP_ALARM_KEEP};
    g_systemType.m_enables[{kAlmType, kOwn}] = 1;
    g_systemType.m_enables[{kAlmType, kVeryHigh}] = 255;   /* keeps the definition's */
    // The file must exist before the equipment is added, since that is when it is read. For kOwn
    // the clear delay goes from 9 in the definition to 1 by the system type and to 12 by this
    // record; the generate delay stays 7 because both leave it.
    zevtest::WriteBoardFile(kAlarmFile, AlarmFile(1) + Param(kOwn, 0xFFFF, 0xFFFF, 12, 0xFFFF, 0xFFFFFFFF, 6));
    (void)Add(kE1);
    const EquipAlarmParam stHigh = ParamOf(kHigh);
    EXPECT_EQ(0, stHigh.u16Relay) << "the system type's relay comes through the relations, not here";
    EXPECT_EQ(40, stHigh.u16GenerateDelay);
    EXPECT_EQ(2, stHigh.u16ClearDelay);
    EXPECT_EQ(0, stHigh.u16Level);
    const EquipAlarmParam stOwn = ParamOf(kOwn);
    EXPECT_EQ(7, stOwn.u16GenerateDelay);
    EXPECT_EQ(12, stOwn.u16ClearDelay) << "the stored value over the system type's 1";
    EXPECT_EQ(3, stOwn.u16Level);
    EXPECT_EQ(0u, stOwn.u32Attr1) << "0xFFFFFFFF keeps the word";
    EXPECT_EQ(6u, stOwn.u32Attr2);
    // kOwn is disabled in its definition, so this 1 comes from the system type. kVeryHigh below
    // stays at 1 because 255 changes nothing.
    EXPECT_EQ(1, EnableOf(kE1, kOwn));
    EXPECT_EQ(1, EnableOf(kE1, kVeryHigh));
}

/* ---- enables ---- */

TEST_F(AlarmTest, EnablesBelongToTheirInstanceAndSurviveARestart)
{
    (void)Add(kE1);
    (void)Add(kE2);
    ASSERT_EQ(0, Equip(kE1)->Block().SetAlarmEnable(kHigh, 0));
    ASSERT_EQ(0, Equip(kE2)->Block().SetAlarmEnable(kOwn, 1));
    // The recorder saw one notice for each change, in the sequence of the calls, with the ids and
    // the new value.
    ASSERT_EQ(2u, g_enables.size());
    EXPECT_EQ(kE1, g_enables[0].first.u16EquipId);
    EXPECT_EQ(kHigh, g_enables[0].first.u16AlarmId);
    EXPECT_EQ(kHighSubId, g_enables[0].first.u16SubId);
    EXPECT_EQ(0, g_enables[0].second);
    EXPECT_EQ(kE2, g_enables[1].first.u16EquipId);
    EXPECT_EQ(0, g_enables[1].first.u16SubId) << "an equipment that gives no report value has sub id 0";
    EXPECT_EQ(1, g_enables[1].second);
    // Values that still equal the default have no record. The file thus grows by one record for a
    // new deviation and does not list the six enables of the two instances.
    const std::string after2 = EnableFile(2) + Enable(1, kE1, kHigh, 0) + Enable(2, kE2, kOwn, 1);
    EXPECT_EQ(after2, zevtest::ReadBoardFile(kEnableFile));
    /* the same value again writes nothing and tells nobody */
    ASSERT_EQ(0, Equip(kE1)->Block().SetAlarmEnable(kHigh, 0));
    EXPECT_EQ(2u, g_enables.size());
    EXPECT_EQ(after2, zevtest::ReadBoardFile(kEnableFile));
    /* by message */
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_ALARM_ENABLE, U16s({1, kE2, kVeryHigh}) + std::string(1, '\0')));
    EXPECT_EQ(U16s({1, kE2, kVeryHigh, 0}), Only(kWeb).payload);
    // The string still begins with a head that counts two records. The next line drops those six
    // bytes and puts a head counting three before the same records, the new one last.
    const std::string enables = after2 + Enable(2, kE2, kVeryHigh, 0);
    EXPECT_EQ(EnableFile(3) + enables.substr(6), zevtest::ReadBoardFile(kEnableFile));

    const std::string before = Files();
    Restart();
    EXPECT_EQ(before, Files());
    // Enables with a record come back from the file, the others from the definition. kE1's kHigh
    // is 0 by its record, while kE2's kHigh is 1 because that record names kE1.
    EXPECT_EQ(0, EnableOf(kE1, kHigh));
    EXPECT_EQ(1, EnableOf(kE1, kVeryHigh));
    EXPECT_EQ(0, EnableOf(kE1, kOwn));
    EXPECT_EQ(1, EnableOf(kE2, kHigh));
    EXPECT_EQ(0, EnableOf(kE2, kVeryHigh));
    EXPECT_EQ(1, EnableOf(kE2, kOwn));
}

TEST_F(AlarmTest, AnImportedEnableIsBoundToTheInstanceOfItsOrderOnReload)
{
    (void)Add(kE1);
    (void)Add(kE2);
    /* an enable from another unit: equipment id 0, order 2 */
    const std::string imported = EnableFile(1) + Enable(2, 0, kHigh, 0);
    zevtest::WriteBoardFile(kEnableFile, imported);
    // The reload works for one equipment. It is called for kE1 first, which has order 1, to show
    // that a record of order 2 is neither applied to it nor given its id.
    ASSERT_EQ(0, Equip(kE1)->GetData()->ReloadAlarmEnable());
    EXPECT_EQ(1, EnableOf(kE1, kHigh));
    EXPECT_EQ(imported, zevtest::ReadBoardFile(kEnableFile)) << "not the first instance's";
    ASSERT_EQ(0, Equip(kE2)->GetData()->ReloadAlarmEnable());
    EXPECT_EQ(0, EnableOf(kE2, kHigh));
    EXPECT_EQ(EnableFile(1) + Enable(2, kE2, kHigh, 0), zevtest::ReadBoardFile(kEnableFile))
        << "the record now carries the equipment id";
    Restart();
    EXPECT_EQ(0, EnableOf(kE2, kHigh));
    EXPECT_EQ(1, EnableOf(kE1, kHigh));
}

/* ---- relations ---- */

TEST_F(AlarmTest, TwoInstancesOfOneTypeKeepTheirOwnRelationsThroughRestarts)
{
    (void)Add(kE1);
    (void)Add(kE2);
    /* a relation record of the whole type, as older files and conversions hold them */
    const std::string typeWide = Relation(0, kVeryHigh, 0, Relay(1));
    // The first ten bytes of a record are its key and length, and the data behind them is the
    // entry count with the entries. For one entry the record has 20 bytes, so 10 bytes are passed
    // as data from offset 10.
    ASSERT_EQ(0, m_pDefs->GetRelationRecordFile()->SetVar(Bytes(typeWide), static_cast<u16>(typeWide.size() - 10),
                                                           Bytes(typeWide) + 10));
    // The record was written to the file directly, past the running blocks. Building them again
    // makes both instances read it.
    Restart();
    EXPECT_EQ(Relay(1), RelationsOf(kE1, kVeryHigh));
    EXPECT_EQ(Relay(1), RelationsOf(kE2, kVeryHigh));
    // The parameter entry of the alarm shows one relay although a relation may name several. It
    // follows the relations, so it changed without any parameter request.
    EXPECT_EQ(0xBF00, ParamOf(kVeryHigh).u16Relay);

    ASSERT_EQ(0, SetRelations(kE1, kHigh, Relay(1)));
    ASSERT_EQ(0, SetRelations(kE2, kHigh, Relay(3) + Relay(2)));
    EXPECT_EQ(Relay(3) + Relay(2), RelationsOf(kE2, kHigh));
    EXPECT_EQ(Relay(1), RelationsOf(kE1, kHigh)) << "the second instance's change left the first's alone";
    EXPECT_EQ(0xBF01, ParamOf(kHigh).u16Relay) << "relays 3 and 2: relay 2 comes first in the relay table";
    const std::string relations =
        typeWide + Relation(1, kHigh, kE1, Relay(1)) + Relation(2, kHigh, kE2, Relay(3) + Relay(2));
    // The records of the two instances differ in order and equipment id, so setting one does not
    // replace the other. Entries keep the sequence of the request, relay 3 before relay 2.
    EXPECT_EQ(RelationFile(3, relations), zevtest::ReadBoardFile(kRelationFile));
    using Holder = std::pair<u16, u16>;
    // Both holds of kVeryHigh were taken during the restart and the hold of kHigh by the later
    // request, so it comes last.
    EXPECT_EQ((std::vector<Holder>{{kE1, kVeryHigh}, {kE2, kVeryHigh}, {kE1, kHigh}}), Holders(0xBF00));
    EXPECT_EQ((std::vector<Holder>{{kE2, kHigh}}), Holders(0xBF01));
    EXPECT_EQ((std::vector<Holder>{{kE2, kHigh}}), Holders(0xBF02));
    // Holds taken by relations are shared even when there is a single owner, which lets another
    // alarm join the relay later.
    EXPECT_EQ(IORES_MODE_SHARED, Mode(0xBF02));

    const std::string before = Files();
    StopEquipment();
    for (u16 u16Relay : kRelayIds) {
        EXPECT_EQ(IORES_MODE_FREE, Mode(u16Relay)) << "gone equipment holds nothing";
    }
    Restart();
    EXPECT_EQ(before, Files());
    EXPECT_EQ(Relay(1), RelationsOf(kE1, kHigh));
    EXPECT_EQ(Relay(3) + Relay(2), RelationsOf(kE2, kHigh));
    EXPECT_EQ(Relay(1), RelationsOf(kE1, kVeryHigh));
    EXPECT_EQ(Relay(1), RelationsOf(kE2, kVeryHigh));
    EXPECT_EQ("", RelationsOf(kE1, kOwn));
    // The same owners as before the restart in another sequence. The blocks are now built from the
    // files, instance by instance and in the alarms' table order, so kHigh of kE1 comes before
    // kVeryHigh.
    EXPECT_EQ((std::vector<Holder>{{kE1, kHigh}, {kE1, kVeryHigh}, {kE2, kVeryHigh}}), Holders(0xBF00));
    EXPECT_EQ((std::vector<Holder>{{kE2, kHigh}}), Holders(0xBF01));

    /* the first instance changes again: relay 1 out, relay 2 in */
    ASSERT_EQ(0, SetRelations(kE1, kHigh, Relay(1, EQUIP_ALARM_RELATION_REMOVE) + Relay(2)));
    EXPECT_EQ(Relay(2), RelationsOf(kE1, kHigh));
    EXPECT_EQ((std::vector<Holder>{{kE1, kVeryHigh}, {kE2, kVeryHigh}}), Holders(0xBF00));
    // kE2 has held relay 2 since the restart and kE1 joins it now, hence the sequence. Relay 1
    // lost the hold of kHigh but keeps the two of kVeryHigh.
    EXPECT_EQ((std::vector<Holder>{{kE2, kHigh}, {kE1, kHigh}}), Holders(0xBF01));
    Restart();
    EXPECT_EQ(Relay(2), RelationsOf(kE1, kHigh));
    EXPECT_EQ(Relay(3) + Relay(2), RelationsOf(kE2, kHigh));
    EXPECT_EQ(RelationFile(3, typeWide + Relation(2, kHigh, kE2, Relay(3) + Relay(2)) +
                                  Relation(1, kHigh, kE1, Relay(2))),
              zevtest::ReadBoardFile(kRelationFile))
        << "a replaced record moves to the end";
}

TEST_F(AlarmTest, AReloadAfterAnImportRebuildsEveryRelationAndItsHolds)
{
    (void)Add(kE1);
    (void)Add(kE2);
    ASSERT_EQ(0, SetRelations(kE1, kHigh, Relay(1)));
    /* the imported file: kHigh of the whole type on relay 2, kOwn of the second instance on relay 3 */
    zevtest::WriteBoardFile(kRelationFile,
                            RelationFile(2, Relation(0, kHigh, 0, Relay(2)) + Relation(2, kOwn, kE2, Relay(3))));
    // One call on the definitions renews the relations of each present instance, unlike the
    // enables, which are reloaded equipment by equipment. What was held by the former relations
    // has to be given back, or relay 1 would stay taken without a relation naming it.
    ASSERT_EQ(0, m_pDefs->ReloadRelations());
    EXPECT_EQ(Relay(2), RelationsOf(kE1, kHigh));
    EXPECT_EQ(Relay(2), RelationsOf(kE2, kHigh));
    // The record for kOwn carries order 2 and the id of kE2, so kE1 gets nothing from it, while
    // the record for the whole type above reached both instances.
    EXPECT_EQ("", RelationsOf(kE1, kOwn));
    EXPECT_EQ(Relay(3), RelationsOf(kE2, kOwn));
    EXPECT_EQ(IORES_MODE_FREE, Mode(0xBF00));
    using Holder = std::pair<u16, u16>;
    EXPECT_EQ((std::vector<Holder>{{kE1, kHigh}, {kE2, kHigh}}), Holders(0xBF01));
    EXPECT_EQ((std::vector<Holder>{{kE2, kOwn}}), Holders(0xBF02));

    /* a relation file that is not there counts as empty, and is not made */
    ASSERT_EQ(0, BRD_Unlink(kRelationFile));
    ASSERT_EQ(0, m_pDefs->ReloadRelations());
    EXPECT_EQ("", RelationsOf(kE1, kHigh));
    EXPECT_EQ("", RelationsOf(kE2, kOwn));
    for (u16 u16Relay : kRelayIds) {
        EXPECT_EQ(IORES_MODE_FREE, Mode(u16Relay));
    }
    EXPECT_FALSE(zevtest::BoardFileExists(kRelationFile));
}

TEST_F(AlarmTest, OneRelayIsHeldOnceHoweverARequestNamesIt)
{
    (void)Add(kE1);
    /* twice in, then in and out again in one request */
    ASSERT_EQ(0, SetRelations(kE1, kHigh, Relay(2) + Relay(2)));
    EXPECT_EQ(Relay(2), RelationsOf(kE1, kHigh));
    EXPECT_EQ(1u, Holders(0xBF01).size());
    // The entries are applied one after the other, so relay 3 is added and then removed within the
    // request.
    ASSERT_EQ(0, SetRelations(kE1, kOwn, Relay(3) + Relay(3, EQUIP_ALARM_RELATION_REMOVE)));
    EXPECT_EQ("", RelationsOf(kE1, kOwn));
    EXPECT_EQ(IORES_MODE_FREE, Mode(0xBF02)) << "a relay that goes again in the same request is not left held";
    const std::string out = Relay(2, EQUIP_ALARM_RELATION_REMOVE);
    // Removing the relay a second time is no error. The request still succeeds, and the parameter
    // entry falls back to relay 0 because no relation is left.
    ASSERT_EQ(0, SetRelations(kE1, kHigh, out + out));
    EXPECT_EQ(IORES_MODE_FREE, Mode(0xBF01));
    EXPECT_EQ(0, ParamOf(kHigh).u16Relay);
}

TEST_F(AlarmTest, RelationsOfTheSystemTypeAndAReleasedRelay)
{
    // Bit 0 is row 1 and bit 2 is row 3, so 0x0005 selects relays 1 and 3.
    g_systemType.m_relays[{kAlmType, kOwn}] = {0, 0x0005};          /* rows 1 and 3 */
    g_systemType.m_relays[{kAlmType, kVeryHigh}] = {0xBF01, 0x0001};  /* a relay given directly wins over the mask */
    g_systemType.m_relays[{kAlmType, kHigh}] = {0, 0x0008};          /* bit 3: row 4, beyond the table */
    (void)Add(kE1);
    (void)Add(kE2);
    EXPECT_EQ(Relay(1) + Relay(3), RelationsOf(kE1, kOwn));
    EXPECT_EQ(Relay(2), RelationsOf(kE2, kVeryHigh));
    EXPECT_EQ("", RelationsOf(kE1, kHigh));
    EXPECT_EQ(RelationFile(0, ""), zevtest::ReadBoardFile(kRelationFile))
        << "the system type's relations are not stored";
    // Both instances hold relay 1 and relay 3 for kOwn, which makes two holds on each of the two
    // relays.
    EXPECT_EQ(4u, Holders(0xBF00).size() + Holders(0xBF02).size());

    /* the system equipment takes relay 1 back: every relation that names it lets go, and is saved */
    ASSERT_EQ(0, m_pDefs->ReleaseAlarmResource(0xBF00));
    EXPECT_EQ(Relay(3), RelationsOf(kE1, kOwn));
    EXPECT_EQ(Relay(3), RelationsOf(kE2, kOwn));
    EXPECT_EQ(IORES_MODE_FREE, Mode(0xBF00));
    // The shortened relations are now stored records. Without them the restart below would read
    // mask 0x0005 of the system type again and give relay 1 back to both instances.
    const std::string saved = RelationFile(2, Relation(1, kOwn, kE1, Relay(3)) + Relation(2, kOwn, kE2, Relay(3)));
    EXPECT_EQ(saved, zevtest::ReadBoardFile(kRelationFile));
    Restart();
    EXPECT_EQ(Relay(3), RelationsOf(kE1, kOwn)) << "the stored relation over the system type's";
    EXPECT_EQ(saved, zevtest::ReadBoardFile(kRelationFile));
}

TEST_F(AlarmTest, AnOlderAlarmFileIsConvertedAndItsRelaysBecomeRelations)
{
    // The older format has version 1 and stores alarm, relay, generate delay, clear delay and
    // level in 10 bytes each, without attribute words. The file must be there before the equipment
    // is added, because the conversion takes place when the newer file is missing at that moment.
    const std::string old = U32(1) + U16s({kAlmType, 1, kHigh, 0xBF00, 12, 13, 2});
    zevtest::WriteBoardFile(kOldFile, old);
    (void)Add(kE1);
    // The definition would seed the first attribute word of kHigh with 5, but a converted record
    // stores 0, and the stored value counts.
    EXPECT_EQ(AlarmFile(1) + Param(kHigh, 0xBF00, 12, 13, 2, 0, 0), zevtest::ReadBoardFile(kAlarmFile))
        << "both attribute words 0";
    EXPECT_EQ(old, zevtest::ReadBoardFile(kOldFile)) << "the older file stays";
    // The older file does not know instances, so the relation made from its relay has order 0 and
    // equipment id 0 and applies to the whole type.
    EXPECT_EQ(RelationFile(1, Relation(0, kHigh, 0, Relay(1))), zevtest::ReadBoardFile(kRelationFile))
        << "a missing relation file is built from the relays of the alarm files";
    EXPECT_EQ(Relay(1), RelationsOf(kE1, kHigh));
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{kE1, kHigh}}), Holders(0xBF00));

    /* the relay follows the relation into both alarm files */
    ASSERT_EQ(0, SetRelations(kE1, kHigh, Relay(1, EQUIP_ALARM_RELATION_REMOVE)));
    // Relay 0 in both formats matters: were the older file left with 0xBF00, a later conversion
    // would bring the removed relay back.
    EXPECT_EQ(AlarmFile(1) + Param(kHigh, 0, 12, 13, 2, 0, 0), zevtest::ReadBoardFile(kAlarmFile));
    EXPECT_EQ(U32(1) + U16s({kAlmType, 1, kHigh, 0, 12, 13, 2}), zevtest::ReadBoardFile(kOldFile));
    const std::string before = Files();
    // Nothing is converted this time, since the newer files exist. Just kE1 is added, as before
    // the restart.
    Restart({kE1});
    EXPECT_EQ(before, Files());
    EXPECT_EQ("", RelationsOf(kE1, kHigh));

    /* the same conversions on the files of an import */
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/import", 0755));
    // Two entries, one with a relay and one without. The conversion of the relations makes a
    // record for both; the one for kOwn has an entry count of 0.
    const std::string importedOld = U32(1) + U16s({kAlmType, 2, kHigh, 0xBF02, 1, 1, 0, kOwn, 0, 3, 3, 3});
    zevtest::WriteBoardFile("/tmp/import/old.ivra", importedOld);
    ASSERT_EQ(0, m_pDefs->ConvertOldAlarmFile(kAlmType, "/tmp/import/old.ivra", "/tmp/import/new.ivra"));
    EXPECT_EQ(AlarmFile(2) + Param(kHigh, 0xBF02, 1, 1, 0, 0, 0) + Param(kOwn, 0, 3, 3, 3, 0, 0),
              zevtest::ReadBoardFile("/tmp/import/new.ivra"));
    ASSERT_EQ(0, m_pDefs->ConvertOldAlarmRelations(kAlmType, "/tmp/import/old.ivra", "/tmp/import/rel.ivra"));
    EXPECT_EQ(RelationFile(2, Relation(0, kHigh, 0, Relay(3)) + Relation(0, kOwn, 0, "")),
              zevtest::ReadBoardFile("/tmp/import/rel.ivra"));
    ASSERT_EQ(0, m_pDefs->ConvertOldAlarmRelations(kAlmType, "/tmp/import/none.ivra", "/tmp/import/rel2.ivra"));
    EXPECT_EQ(RelationFile(0, ""), zevtest::ReadBoardFile("/tmp/import/rel2.ivra"))
        << "without an older file the relation file is made empty";
    EXPECT_EQ(before, Files()) << "the live files are not touched";
}

/* ---- reports ---- */

TEST_F(AlarmTest, RefreshReportsRaisesAndEndsWithTheirDelaysInMilliseconds)
{
    CAlarmModel *pEquip = Add(kE1);
    CEquipAlarmSig &block = pEquip->Block();
    // Puts the fields of a report into one string, so that a mismatch shows the whole report at
    // once. The time is left out because it depends on the clock; it is checked separately.
    auto Report = [](const FilterReport &r) {
        return U16s({r.stReport.u16EquipId, r.stReport.u16AlarmId}) + U32(r.stReport.u32Value) +
               U16s({r.stReport.u8Flags, r.stReport.u16SubId}) + U32(r.u32DelayMs);
    };
    auto Flag = [&](u16 u16Alarm) {
        u16 u16Flag = 0xEE;
        EXPECT_EQ(0, block.GetAlarmFlag(u16Alarm, &u16Flag));
        return u16Flag;
    };
    // The low bits are the level 1 of kHigh, and the mark appears in its raising and ending
    // reports alike. The reports of kVeryHigh further down carry level 2 without the mark.
    const u16 kRaise = 1 | ALARM_REPORT_MARK;
    const u16 kEnd = 1 | ALARM_REPORT_MARK | ALARM_REPORT_END;

    pEquip->SetLevel(60);
    u32 u32High = 0;
    u32 u32Before = 0;
    // The clock is read before and after the refresh, and the report's time must lie between the
    // two. An exact comparison could fail when a second passes in the meantime. u32High is needed
    // by the call but not compared.
    ASSERT_EQ(0, IVRA_GetLocalSeconds(&u32High, &u32Before));
    ASSERT_EQ(0, block.RefreshAlarms());
    u32 u32After = 0;
    ASSERT_EQ(0, IVRA_GetLocalSeconds(&u32High, &u32After));
    ASSERT_EQ(1u, g_reports.size()) << "kVeryHigh stays quiet below 80, kOwn has no expression";
    EXPECT_EQ(U16s({kE1, kHigh}) + U32(60) + U16s({kRaise, kHighSubId}) + U32(500), Report(g_reports[0]))
        << "generate delay 5 tenths";
    EXPECT_GE(g_reports[0].stReport.u32Time, u32Before);
    EXPECT_LE(g_reports[0].stReport.u32Time, u32After);
    EXPECT_EQ(1, Flag(kHigh));

    /* between the two conditions the manager's own state is reported back */
    g_reports.clear();
    pEquip->SetLevel(45);
    // Level 45 meets neither "greater than 50" nor "less than 40", so the block asks the state
    // callback and reports what it answers: state 1 repeats the raise with the generate delay.
    g_states[{kE1, kHigh, kHighSubId}] = 1;
    ASSERT_EQ(0, block.RefreshAlarms());
    ASSERT_EQ(1u, g_reports.size());
    EXPECT_EQ(U16s({kE1, kHigh}) + U32(45) + U16s({kRaise, kHighSubId}) + U32(500), Report(g_reports[0]));
    g_states[{kE1, kHigh, kHighSubId}] = 0;
    g_reports.clear();
    ASSERT_EQ(0, block.RefreshAlarms());
    ASSERT_EQ(1u, g_reports.size());
    EXPECT_EQ(U16s({kE1, kHigh}) + U32(45) + U16s({kEnd, kHighSubId}) + U32(200), Report(g_reports[0]))
        << "state 0 is an end, with the clear delay";
    EXPECT_EQ(1, Flag(kHigh)) << "only the block's own evaluation clears its flag";

    /* the clear condition ends it once; then nothing while flag and state are 0 */
    g_reports.clear();
    pEquip->SetLevel(30);
    ASSERT_EQ(0, block.RefreshAlarms());
    ASSERT_EQ(1u, g_reports.size());
    // 30 is below 40, so the ending condition holds and the block's own flag is cleared with this
    // report. The next refresh then has neither a flag nor a state to end and stays silent.
    EXPECT_EQ(U16s({kE1, kHigh}) + U32(30) + U16s({kEnd, kHighSubId}) + U32(200), Report(g_reports[0]));
    EXPECT_EQ(0, Flag(kHigh));
    g_reports.clear();
    ASSERT_EQ(0, block.RefreshAlarms());
    EXPECT_TRUE(g_reports.empty());

    /* without a clear expression: raised without delay, ended once */
    pEquip->SetLevel(90);
    ASSERT_EQ(0, block.RefreshAlarms());
    ASSERT_EQ(2u, g_reports.size());
    // At level 90 both conditions hold, and reports come in table order: kHigh at index 0,
    // kVeryHigh at index 1. Its delay is 0, and its value is 0 because the equipment gives none
    // for it.
    EXPECT_EQ(U16s({kE1, kVeryHigh}) + U32(0) + U16s({2, 0}) + U32(0), Report(g_reports[1]));
    g_reports.clear();
    pEquip->SetLevel(10);
    ASSERT_EQ(0, block.RefreshAlarms());
    // Level 10 ends both alarms, kHigh by its ending expression and kVeryHigh because "greater
    // than 80" no longer holds.
    ASSERT_EQ(2u, g_reports.size());
    EXPECT_EQ(U16s({kE1, kVeryHigh}) + U32(0) + U16s({2 | ALARM_REPORT_END, 0}) + U32(0), Report(g_reports[1]));
    g_reports.clear();
    ASSERT_EQ(0, block.RefreshAlarms());
    EXPECT_TRUE(g_reports.empty());

    /* a disabled alarm whose condition holds is reported ending, while its flag is set */
    ASSERT_EQ(0, block.SetAlarmEnable(kHigh, 0));
    pEquip->SetLevel(60);
    ASSERT_EQ(0, block.RefreshAlarms());
    // The flag follows the condition even while the alarm is disabled, but the report is an end
    // with the clear delay of 2 tenths. An alarm that was active when it was disabled is ended
    // this way.
    ASSERT_EQ(1u, g_reports.size());
    EXPECT_EQ(U16s({kE1, kHigh}) + U32(60) + U16s({kEnd, kHighSubId}) + U32(200), Report(g_reports[0]));
    EXPECT_EQ(1, Flag(kHigh));

    /* the level of the report follows the parameter entry */
    const EquipAlarmParam stKeep = {EQUIP_ALARM_KEEP, 12, EQUIP_ALARM_KEEP, 3, 0, 0};
    ASSERT_EQ(0, m_pDefs->SetAlarmParam(kAlmType, kHigh, &stKeep));
    // Enabled again before the refresh, since a disabled alarm would be reported as an end. The
    // new generate delay of 12 tenths then appears as 1200 ms and the new level 3 in the low bits.
    ASSERT_EQ(0, block.SetAlarmEnable(kHigh, 1));
    g_reports.clear();
    ASSERT_EQ(0, block.RefreshAlarms());
    ASSERT_EQ(1u, g_reports.size());
    EXPECT_EQ(U16s({kE1, kHigh}) + U32(60) + U16s({3 | ALARM_REPORT_MARK, kHighSubId}) + U32(1200),
              Report(g_reports[0]));
}

TEST_F(AlarmTest, TheDataBlockRefreshesOncePerSecond)
{
    CAlarmModel *pEquip = Add(kE1);
    pEquip->SetLevel(60);
    /* ticks of 100 ms: the first refresh comes within a second, then one every ten ticks */
    u32 u32Ticks = 0;
    // The phase of the first refresh is not known, so the loop stops at the first report, or after
    // 11 ticks when none comes.
    while (g_reports.empty() && u32Ticks < 11) {
        Ticks(pEquip, 1);
        ++u32Ticks;
    }
    ASSERT_EQ(1u, g_reports.size());
    std::vector<u32> refreshedAt;
    // Level 60 keeps the condition true, so each refresh reports the raise again and becomes
    // visible as a growing list. Counting from the first refresh, the next ones must fall on ticks
    // 10, 20 and 30.
    for (u32 u32Tick = 1; u32Tick <= 30; ++u32Tick) {
        const size_t uBefore = g_reports.size();
        Ticks(pEquip, 1);
        if (g_reports.size() != uBefore) {
            refreshedAt.push_back(u32Tick);
        }
    }
    EXPECT_EQ((std::vector<u32>{10, 20, 30}), refreshedAt);
    for (const FilterReport &r : g_reports) {
        EXPECT_EQ(kHigh, r.stReport.u16AlarmId);
        EXPECT_EQ(500u, r.u32DelayMs) << "5 tenths of a second";
    }
}

TEST_F(AlarmTest, TheAlarmManagerActsWhenTheDelayHasRunOut)
{
    // Called before the equipment is added, so that the block's reports and state queries go to
    // the alarm manager and not to the recorder.
    UseAlarmManager();
    CAlarmModel *pEquip = Add(kE1);
    CEquipAlarmSig &block = pEquip->Block();
    /* generate 30 s, clear 10 s */
    const EquipAlarmParam stDelays = {EQUIP_ALARM_KEEP, 300, 100, EQUIP_ALARM_KEEP, 0, 0};
    // 300 tenths are 30000 ms or 300 filter ticks of 100 ms, and the clear delay of 100 tenths is
    // 100 ticks. The expected tick counts below follow from these numbers.
    ASSERT_EQ(0, m_pDefs->SetAlarmParam(kAlmType, kHigh, &stDelays));
    const EquipAlarmId stId = {kE1, kHigh, kHighSubId};
    CAlarmActiveList *pActive = m_pAlarmMgr->GetActiveList();
    CAlarmFilter *pFilter = m_pAlarmMgr->GetFilter();
    auto State = [&] {
        u16 u16State = 0xEE;
        EXPECT_EQ(0, block.GetAlarmSigValue(kHigh, &u16State));
        return u16State;
    };
    /* the filter's 100 ms ticks, with a refresh of the block every second, until the state is reached */
    auto TicksUntil = [&](u16 u16Wanted) {
        // Returns the number of ticks that had run when the state was reached; 1000 means that it
        // was not reached. The state is read before a tick, so the tick that brings the change is
        // included in the count.
        u32 u32Ticks = 0;
        while (u32Ticks < 1000 && State() != u16Wanted) {
            if (u32Ticks % 10 == 0) {
                EXPECT_EQ(0, block.RefreshAlarms());
            }
            EXPECT_EQ(0, m_pAlarmMgr->OnFilterTick());
            ++u32Ticks;
        }
        return u32Ticks;
    };

    pEquip->SetLevel(60);
    ASSERT_EQ(0, block.RefreshAlarms());
    ActiveAlarmRecord stWaiting = {};
    u32 u32Left = 0;
    // The raise is waiting with its full delay, and the state is still 0: an alarm becomes active
    // when the filter releases it, not when it is reported.
    ASSERT_TRUE(pFilter->GetPending(stId, &stWaiting, &u32Left));
    EXPECT_EQ(30000u, u32Left);
    EXPECT_EQ(0, State());
    EXPECT_EQ(0, pActive->IsActive(stId));
    /* the refreshes within the delay do not start it over: released on the 300th tick */
    EXPECT_EQ(300u, TicksUntil(1));
    EXPECT_EQ(1, pActive->IsActive(stId));
    ActiveAlarmRecord stRecord = {};
    ASSERT_EQ(0, pActive->FindRecord(stId, &stRecord));
    EXPECT_EQ(1u, stRecord.u32Serial);
    EXPECT_EQ(1, stRecord.u8State & ALARM_STATE_LEVEL_MASK);
    /* a new level reaches the active alarm and its slot in the active file */
    const EquipAlarmParam stLevel = {EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP, 2, 0, 0};
    // The other fields keep their values, so just the level changes. It reaches the active alarm
    // at once, without a new report from the block.
    ASSERT_EQ(0, m_pDefs->SetAlarmParam(kAlmType, kHigh, &stLevel));
    ASSERT_EQ(0, pActive->FindRecord(stId, &stRecord));
    EXPECT_EQ(2, stRecord.u8State & ALARM_STATE_LEVEL_MASK);
    const std::string active = zevtest::ReadBoardFile("/mnt/log/alarmg_active.ivra");
    // A head of 8 bytes and one slot of 20. Within the slot the serial is at file offset 8, the
    // equipment and alarm ids start at 12, and the state byte with the level in its low bits is at
    // 24.
    ASSERT_EQ(28u, active.size());
    EXPECT_EQ(U32(1) + U32(1), active.substr(0, 8));
    EXPECT_EQ(U16s({kE1, kHigh}), active.substr(12, 4));
    EXPECT_EQ(2, active[24] & 3);

    pEquip->SetLevel(30);
    EXPECT_EQ(100u, TicksUntil(0));
    EXPECT_EQ(0, pActive->IsActive(stId));
    EXPECT_EQ(IVRA_ALM_ERR_NO_ALARM, pActive->FindRecord(stId, nullptr));
    /* the ended alarm is the one record of the minor level's history */
    const std::string minor = zevtest::ReadBoardFile("/mnt/log/alarmg_minor.ivra");
    // A head of 12 bytes and one record of 24. The alarm went into the minor file because its
    // level had been changed to 2 while it was active.
    ASSERT_EQ(12u + 24u, minor.size());
    EXPECT_EQ(U32(1) + U32(1) + U32(1), minor.substr(0, 12));
    EXPECT_EQ(U32(1) + U16s({kE1, kHigh}), minor.substr(12, 8));
    // The slot of the ended alarm is filled with zeros and the file keeps its length, so a slot
    // can be used again.
    EXPECT_EQ(std::string(20, '\0'), zevtest::ReadBoardFile("/mnt/log/alarmg_active.ivra").substr(8));

    /* a raise that the condition takes back before its delay never becomes active: the
     * waiting raise turns into the end with the clear delay, which finds nothing to end */
    pEquip->SetLevel(60);
    ASSERT_EQ(0, block.RefreshAlarms());
    ASSERT_TRUE(pFilter->GetPending(stId, nullptr, nullptr));
    pEquip->SetLevel(30);
    ASSERT_EQ(0, block.RefreshAlarms());
    ASSERT_TRUE(pFilter->GetPending(stId, &stWaiting, &u32Left));
    EXPECT_NE(0, stWaiting.u8State & ALARM_STATE_END);
    EXPECT_EQ(10000u, u32Left);
    // 400 ticks are more than both delays together with no refresh in between, so a raise that was
    // still waiting would have become active by now.
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(0, m_pAlarmMgr->OnFilterTick());
    }
    EXPECT_FALSE(pFilter->GetPending(stId, nullptr, nullptr));
    EXPECT_EQ(0, State());
    EXPECT_EQ(1u, pActive->GetLastSerial()) << "no second alarm was numbered";
    EXPECT_EQ(36u, zevtest::ReadBoardFile("/mnt/log/alarmg_minor.ivra").size());

    /* raised again, told to a subscriber; then the manager starts again (a restart of the unit) */
    auto Subscribe = [&] {
        // The message stays the caller's: it is handed to ProcMsg and freed here afterwards. The
        // answer is read at once, so that later reads of kWeb find alarm reports alone.
        MsgHead *pstMsg = IVRA_MsgAlloc(kWeb, IVRA_MSG_ALM_REG_REPORT, 7, 0);
        ASSERT_NE(nullptr, pstMsg);
        EXPECT_EQ(0, m_pAlarmMgr->ProcMsg(pstMsg));
        IVRA_MsgFree(pstMsg);
        EXPECT_EQ(U16s({0}), Only(kWeb).payload);
    };
    auto Reports = [&] {
        std::vector<Reply> sent;
        for (const Reply &r : RecvAll(kWeb)) {
            EXPECT_EQ(IVRA_MSG_ALM_REPORT, r.type);
            sent.push_back(r);
        }
        return sent;
    };
    Subscribe();
    pEquip->SetLevel(60);
    EXPECT_EQ(300u, TicksUntil(1));
    std::vector<Reply> sent = Reports();
    ASSERT_EQ(1u, sent.size());
    /* serial 2, the level's value 60, minor (the changed level), clearable by its definition's report flag */
    EXPECT_EQ(U32(2) + U16s({kE1, kHigh}), sent[0].payload.substr(0, 8));
    // The first 8 bytes are the serial and ids compared above. The four bytes that follow them are
    // not compared, and this check goes on at offset 12.
    EXPECT_EQ(U32(0xFFFFFFFFu) + U32(60) + U16s({0x8000 | 0x0800, kHighSubId}), sent[0].payload.substr(12, 12));
    const std::string activeBefore = zevtest::ReadBoardFile("/mnt/log/alarmg_active.ivra");
    // A second Init on the same object plays the restart: the active alarm comes back from its
    // file. The subscription is made again before reports are expected.
    ASSERT_EQ(0, m_pAlarmMgr->Init(12500, 12500, 12500, 12500, 1));
    Subscribe();
    ASSERT_EQ(0, pActive->FindRecord(stId, &stRecord));
    EXPECT_NE(0, stRecord.u8State & ALARM_STATE_RESTORED);
    // The record exists again but does not yet count as an active state for the block. The
    // condition has to be reported and pass its generate delay once more, hence the 300 ticks
    // below.
    EXPECT_EQ(0, State()) << "restored, not yet re-reported";
    /* re-reported through the filter with the same level and value: told, not rewritten */
    EXPECT_EQ(300u, TicksUntil(1));
    sent = Reports();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(U32(2), sent[0].payload.substr(0, 4)) << "the alarm keeps its serial";
    EXPECT_EQ(activeBefore, zevtest::ReadBoardFile("/mnt/log/alarmg_active.ivra"));
    u32 au32Counts[4] = {};
    ASSERT_EQ(0, m_pAlarmMgr->GetAlarmCounts(0, au32Counts, 4));
    // The counts are indexed by level, so this is the one active minor alarm. A second count would
    // mean that the restored alarm was entered twice.
    EXPECT_EQ(1u, au32Counts[2]);
}

/* The start-up's order: the alarm manager starts before any equipment has built an alarm block, so
 * before anything has made the alarm definitions; its callbacks must still reach the blocks made later. */
TEST_F(AlarmTest, AnAlarmManagerStartedBeforeAnyEquipmentHearsTheirAlarms)
{
    // Undoes what SetUp made, so that no definitions exist when the alarm manager starts. The
    // member is set to null because it pointed to the dropped instance.
    CTypeEquipAlarm::DropInstance();
    m_pDefs = nullptr;
    m_pAlarmMgr = CAlarmManager::GetInstance();
    ASSERT_NE(nullptr, m_pAlarmMgr);
    ASSERT_EQ(0, m_pAlarmMgr->Init(12500, 12500, 12500, 12500, 1));
    // GetExisting must be used here. GetInstance would make the definitions itself and so hide a
    // start that had not made them.
    m_pDefs = CTypeEquipAlarm::GetExisting();
    ASSERT_NE(nullptr, m_pDefs) << "the alarm manager's start made the definitions for its callbacks";
    AlarmMgrCallbacks stHeld = {};
    ASSERT_EQ(0, m_pDefs->GetAlarmCallbacks(&stHeld));
    EXPECT_EQ(CAlarmManager::GetEquipCallbacks()->pfnReportToFilter, stHeld.pfnReportToFilter);
    EXPECT_EQ(CAlarmManager::GetEquipCallbacks()->pfnGetAlarmState, stHeld.pfnGetAlarmState);

    CAlarmModel *pEquip = Add(kE1);
    CEquipAlarmSig &block = pEquip->Block();
    const EquipAlarmId stId = {kE1, kHigh, kHighSubId};
    pEquip->SetLevel(60);
    ASSERT_EQ(0, block.RefreshAlarms());
    u32 u32Left = 0;
    ASSERT_TRUE(m_pAlarmMgr->GetFilter()->GetPending(stId, nullptr, &u32Left)) << "the raise reached the filter";
    EXPECT_EQ(500u, u32Left);
    // Five ticks of 100 ms use up the 500 ms that were left, so the alarm has to be active right
    // after the loop.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(0, m_pAlarmMgr->OnFilterTick());
    }
    EXPECT_EQ(1, m_pAlarmMgr->GetActiveList()->IsActive(stId));
    u16 u16State = 0xEE;
    EXPECT_EQ(0, block.GetAlarmSigValue(kHigh, &u16State)) << "the state query reaches the manager";
    EXPECT_EQ(1, u16State);
}

TEST_F(AlarmTest, TheHistoryFullAlarmFollowsTheCountersOfTheLevels)
{
    /* equipment 1 with the history-full alarm, major in its definition and enabled by default */
    static const EquipAlarmDesc s_astSystem[] = {
        {ALARM_HISTORY_FULL_ID, 1 | EQUIP_ALARM_FLAG_DEFAULT_ENABLE, 0, 0, nullptr, nullptr},
    };
    // Built by hand because Add makes kAlarms of kAlmType, while this equipment needs its own
    // table and type. It is handed to m_equips afterwards, so the fixture takes it down like the
    // others.
    auto pSystem = std::make_unique<CAlarmModel>(ALARM_SYSTEM_EQUIP_ID, s_astSystem, 1, 0x8040);
    ASSERT_EQ(0, pSystem->m_u16AlarmResult);
    ASSERT_EQ(0, m_pManager->AddEquip(pSystem.get()));
    m_equips.push_back(std::move(pSystem));
    // A manager of the test's own, with room for ten records per level so that the threshold is
    // reached quickly. It works on the shared active list, which is why that list is reset at the
    // end of the test.
    CAlarmManager mgr;
    (void)mgr.SetHistoryFullThreshold(80);
    ASSERT_EQ(0, mgr.Init(10, 10, 10, 10, 1));
    const EquipAlarmId stFull = {ALARM_SYSTEM_EQUIP_ID, ALARM_HISTORY_FULL_ID, 0};
    CAlarmActiveList *pActive = mgr.GetActiveList();
    // An alarm enters the history when it ends, so one raise and one end add exactly one record to
    // the given level. The callers use a fresh alarm id for each call.
    auto EndOne = [&](u16 u16Alarm, u8 u8Level) {
        AlarmReport stReport = {kE1, u16Alarm, 100, 0, u8Level, 0, 0};
        ASSERT_EQ(0, mgr.ReportAlarm(&stReport));
        stReport.u8Flags |= ALARM_REPORT_END;
        ASSERT_EQ(0, mgr.ReportAlarm(&stReport));
    };
    for (u16 i = 1; i <= 7; ++i) {
        EndOne(i, 2);
    }
    EXPECT_EQ(0, pActive->IsActive(stFull)) << "7 of 10 is below 80 %";
    EndOne(8, 2);
    ASSERT_EQ(1, pActive->IsActive(stFull)) << "the eighth minor record reaches 80 %";
    ActiveAlarmRecord r = {};
    ASSERT_EQ(0, pActive->FindRecord(stFull, &r));
    // The value of this alarm is the number of a level: 2, since the minor level was the first to
    // fill up. Its own level is 1 and has nothing to do with the level that is full.
    EXPECT_EQ(2u, r.u32Value) << "the lowest full level";
    EXPECT_EQ(1, r.u8State & 3) << "the level of its definition";
    const u32 u32Serial = r.u32Serial;
    for (u16 i = 11; i <= 18; ++i) {
        EndOne(i, 0);
    }
    // The critical level is full now as well, but an active history-full alarm is not started
    // again, so serial and value stay.
    ASSERT_EQ(0, pActive->FindRecord(stFull, &r));
    EXPECT_EQ(u32Serial, r.u32Serial);
    EXPECT_EQ(2u, r.u32Value) << "it keeps the value it started with";
    // A leading word, then one counter for each level from 0 to 3: eight critical, none major,
    // eight minor, none of level 3.
    EXPECT_EQ(U32(1) + U32(8) + U32(0) + U32(8) + U32(0), zevtest::ReadBoardFile("/mnt/log/alarmg_full_record.ivra"));

    /* the mask ends every alarm once: the history-full alarm's own end finds the history
     * still full and starts it afresh, which the mask does not end again */
    auto Mask = [&](u8 u8On) {
        MsgHead *pstMask = IVRA_MsgAlloc(20, IVRA_MSG_ALM_SET_MASK, 7, 1);
        ASSERT_NE(nullptr, pstMask);
        IVRA_MsgPayload(pstMask)[0] = u8On;
        EXPECT_EQ(0, mgr.ProcMsg(pstMask));
        IVRA_MsgFree(pstMask);
        EXPECT_EQ(U16s({0}), Only(20).payload);
    };
    Mask(1);
    ASSERT_EQ(0, pActive->FindRecord(stFull, &r));
    // A larger serial shows that the alarm ended and started anew. It now takes its value from the
    // levels as they are at this moment, and level 0 has joined the full ones.
    EXPECT_LT(u32Serial, r.u32Serial);
    EXPECT_EQ(0u, r.u32Value) << "now the critical level is the lowest full one";
    /* the file holds the new alarm's slot and nothing of the ended one */
    const std::string active = zevtest::ReadBoardFile("/mnt/log/alarmg_active.ivra");
    std::vector<std::string> serials;
    // Slots begin behind the 8 byte head and are 20 bytes long. An equipment id of 0 at offset 4
    // marks an empty slot, so the list holds the serials of the used slots.
    for (size_t at = 8; at + 20 <= active.size(); at += 20) {
        if (active.substr(at + 4, 2) != U16s({0})) {
            serials.push_back(active.substr(at, 4));
        }
    }
    EXPECT_EQ(std::vector<std::string>{U32(r.u32Serial)}, serials);
    Mask(0);

    /* 0x40C: the counters restart, the alarm ends into the major history */
    MsgHead *pstMsg = IVRA_MsgAlloc(kWeb, IVRA_MSG_ALM_RESET_FULL, 7, 0);
    ASSERT_NE(nullptr, pstMsg);
    EXPECT_EQ(0, mgr.ProcMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    EXPECT_EQ(U16s({0}), Only(kWeb).payload);
    EXPECT_EQ(0, pActive->IsActive(stFull));
    // The reset sets the counters to zero before the alarm is ended. Its end is then written as a
    // major record, which leaves 1 in the second counter.
    EXPECT_EQ(U32(1) + U32(0) + U32(1) + U32(0) + U32(0), zevtest::ReadBoardFile("/mnt/log/alarmg_full_record.ivra"))
        << "the end of the alarm is the first record counted";
    u32 au32Counts[4] = {};
    ASSERT_EQ(0, mgr.GetAlarmCounts(1, au32Counts, 4));
    // The reset touches the counters and not the stored records, so the eight minor records are
    // still there.
    EXPECT_EQ(8u, au32Counts[2]) << "the level files keep their records";
    EXPECT_EQ(2u, au32Counts[1]) << "the two ends of the history-full alarm";

    /* full again; deleting the history ends it, and its end is the first record of the new history */
    for (u16 i = 21; i <= 28; ++i) {
        EndOne(i, 3);
    }
    ASSERT_EQ(1, pActive->IsActive(stFull));
    ASSERT_EQ(0, pActive->FindRecord(stFull, &r));
    MsgHead *pstDelete = IVRA_MsgAlloc(20, IVRA_MSG_ALM_DELETE_HISTORY, 7, 1);
    ASSERT_NE(nullptr, pstDelete);
    IVRA_MsgPayload(pstDelete)[0] = 1;
    EXPECT_EQ(0, mgr.ProcMsg(pstDelete));
    IVRA_MsgFree(pstDelete);
    EXPECT_EQ(U16s({0}), Only(20).payload);
    EXPECT_EQ(0, pActive->IsActive(stFull));
    const std::string major = zevtest::ReadBoardFile("/mnt/log/alarmg_major.ivra");
    // One record behind the 12 byte head. Its serial is the one read before the deletion, so the
    // old records are gone and the record of the ended alarm was written after that.
    ASSERT_EQ(36u, major.size());
    EXPECT_EQ(U32(1) + U32(1) + U32(1) + U32(r.u32Serial) + U16s({ALARM_SYSTEM_EQUIP_ID, ALARM_HISTORY_FULL_ID}),
              major.substr(0, 20));
    EXPECT_FALSE(zevtest::BoardFileExists("/mnt/log/alarmg_warning.ivra"));

    /* full again; a cleared enable ends it and keeps it from starting */
    for (u16 i = 31; i <= 38; ++i) {
        EndOne(i, 3);
    }
    ASSERT_EQ(1, pActive->IsActive(stFull));
    /* the change reaches the started singleton through the callbacks; here the manager of the test is told */
    (void)m_pManager->SetEquipAlarmEnable(ALARM_SYSTEM_EQUIP_ID, ALARM_HISTORY_FULL_ID, 0);
    ASSERT_EQ(0, EnableOf(ALARM_SYSTEM_EQUIP_ID, ALARM_HISTORY_FULL_ID));
    const u8 u8Off = 0;
    // Clearing the enable through the equipment manager changes the stored value, but a manager
    // local to the test does not hear of it and has to be told directly.
    ASSERT_EQ(0, mgr.OnAlarmEnableChanged(&stFull, &u8Off, 1));
    EXPECT_EQ(0, pActive->IsActive(stFull));
    // This ninth record keeps the level above the threshold, so the alarm would start here if the
    // enable were not looked at.
    EndOne(39, 3);
    EXPECT_EQ(0, pActive->IsActive(stFull)) << "disabled";
    // The active list is a singleton that outlives the local manager. Without the reset the next
    // test would begin with the alarms of this one.
    CAlarmActiveList::GetInstance()->Reset();
}

TEST_F(AlarmTest, AReleasedAlarmTakesTheLevelItsDefinitionGivesAtThatMoment)
{
    Add(kE1);
    CAlarmManager mgr;
    ASSERT_EQ(0, mgr.Init(100, 100, 100, 100, 1));
    const EquipAlarmId stRestraining = {kE1, kVeryHigh, 0};
    const EquipAlarmId stHeld = {kE1, kOwn, 0};
    // While the first alarm is active, the second is held back instead of becoming active.
    // Reporting stA before stB is therefore essential.
    ASSERT_EQ(0, mgr.AddRestrain(&stRestraining, &stHeld));
    AlarmReport stA = {kE1, kVeryHigh, 100, 0, 2, 0, 0};
    AlarmReport stB = {kE1, kOwn, 110, 4, 3, 0, 0};
    ASSERT_EQ(0, mgr.ReportAlarm(&stA));
    ASSERT_EQ(0, mgr.ReportAlarm(&stB));
    CAlarmActiveList *pActive = mgr.GetActiveList();
    EXPECT_EQ(0, pActive->IsActive(stHeld));
    /* while it is held its definition's level changes */
    const EquipAlarmParam stLevel = {EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP, 1, 0, 0};
    ASSERT_EQ(0, m_pDefs->SetAlarmParam(kAlmType, kOwn, &stLevel));
    // Ending the restraining alarm releases the held one within the same call. The level is looked
    // up again at this point; the value 4 still comes from the held report.
    stA.u8Flags |= ALARM_REPORT_END;
    ASSERT_EQ(0, mgr.ReportAlarm(&stA));
    ActiveAlarmRecord r = {};
    ASSERT_EQ(0, pActive->FindRecord(stHeld, &r));
    EXPECT_EQ(0, r.u8State & ALARM_STATE_RESTORED);
    EXPECT_EQ(1, r.u8State & ALARM_STATE_LEVEL_MASK) << "the level of the definition, not the held 3";
    EXPECT_EQ(4u, r.u32Value);
    CAlarmActiveList::GetInstance()->Reset();
    // The restraint is kept in a singleton too, so it has to be cleared besides the active list,
    // or it would hold back alarms in later tests.
    CAlarmRestrain::GetInstance()->Clear();
}

/* An equipment that ends an alarm as soon as it is told of the value it waits for. */
class CSelfEndingModel : public CAlarmModel {
public:
    using CAlarmModel::CAlarmModel;
    // Runs inside the manager's own ReportAlarm and calls it again, which tests that the manager
    // can be entered a second time while it is telling an equipment of a change.
    u16 OnAlarmReport(u16, const void *pRecord) override
    {
        AlarmReport stReport = *static_cast<const AlarmReport *>(pRecord);
        m_told.push_back(stReport);
        // The check of the end mark stops the recursion: the end sent from here comes back to this
        // method with the mark set and is just recorded. The value check lets the start with value
        // 5 pass without an end.
        if (m_pMgr != nullptr && (stReport.u8Flags & ALARM_REPORT_END) == 0 && stReport.u32Value == m_u32EndAt) {
            stReport.u8Flags |= ALARM_REPORT_END;
            (void)m_pMgr->ReportAlarm(&stReport);
        }
        return 0;
    }
    CAlarmManager *m_pMgr = nullptr;
    u32 m_u32EndAt = 6;
    std::vector<AlarmReport> m_told;
};

TEST_F(AlarmTest, AnEquipmentMayEndItsAlarmWhileItIsToldOfItsStart)
{
    auto pOwn = std::make_unique<CSelfEndingModel>(kE2);
    CSelfEndingModel *pEquip = pOwn.get();
    ASSERT_EQ(0, m_pManager->AddEquip(pEquip));
    m_equips.push_back(std::move(pOwn));
    CAlarmManager mgr;
    ASSERT_EQ(0, mgr.Init(100, 100, 100, 100, 1));
    // Set after Init and before the first report. It is set to null again at the end because the
    // equipment lives until TearDown, while the manager is gone when the test returns.
    pEquip->m_pMgr = &mgr;
    MsgHead *pstMsg = IVRA_MsgAlloc(kWeb, IVRA_MSG_ALM_REG_REPORT, 7, 0);
    ASSERT_NE(nullptr, pstMsg);
    EXPECT_EQ(0, mgr.ProcMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    (void)RecvAll(kWeb);
    AlarmReport stStart = {kE2, kOwn, 100, 5, 3, 0, 0};
    ASSERT_EQ(0, mgr.ReportAlarm(&stStart));
    (void)RecvAll(kWeb);
    /* a new value is told to the equipment first, which ends the alarm there and then */
    stStart.u32Value = 6;
    ASSERT_EQ(0, mgr.ReportAlarm(&stStart));
    // The equipment was told of the start with value 5, then of value 6, and from within that
    // second call of the end.
    ASSERT_EQ(3u, pEquip->m_told.size());
    EXPECT_NE(0, pEquip->m_told[2].u8Flags & ALARM_REPORT_END);
    const std::vector<Reply> sent = RecvAll(kWeb);
    // The nested end finishes before the outer report goes on to the subscribers, so the end is
    // sent first and the change second. The change must still carry its own data, value 6,
    // although the alarm is already gone.
    ASSERT_EQ(2u, sent.size()) << "the end, told within the change's report, then the change";
    EXPECT_EQ(U32(1) + U16s({kE2, kOwn}), sent[1].payload.substr(0, 8)) << "the change as it was";
    EXPECT_EQ(U32(0xFFFFFFFFu) + U32(6), sent[1].payload.substr(12, 8));
    EXPECT_EQ(0, mgr.GetActiveList()->IsActive(EquipAlarmId{kE2, kOwn, 0}));
    pEquip->m_pMgr = nullptr;
    CAlarmActiveList::GetInstance()->Reset();
}

TEST_F(AlarmTest, AlarmFlagsTakeOneBitPerAlarmAcrossWords)
{
    // 33 alarms are one more than the bits of a 32 bit word, so the last flag falls behind that
    // boundary. Orders 31, 32 and 33 test both sides of it.
    static EquipAlarmDesc s_astMany[33];
    for (u16 i = 0; i < 33; ++i) {
        s_astMany[i] = EquipAlarmDesc{static_cast<u16>(0x0200 + i), 0, 0, 0, nullptr, nullptr};
    }
    auto pEquip = std::make_unique<CAlarmModel>(kE1, s_astMany, 33, 0x803D);
    ASSERT_EQ(0, pEquip->m_u16AlarmResult);
    CEquipAlarmSig &block = pEquip->Block();
    const u16 kOrders[] = {1, 31, 32, 33};
    // With one flag set, the flags of the 33 alarms are read back, so a write that hits a second
    // bit is found. The flag is cleared at the end of the round to leave one set bit for the next.
    for (u16 u16Order : kOrders) {
        // Orders count from 1 and ids from 0x0200, so order 33 is alarm 0x0220.
        const u16 u16Alarm = static_cast<u16>(0x0200 + u16Order - 1);
        ASSERT_EQ(0, block.SetAlarmFlag(u16Alarm, 1)) << u16Order;
        for (u16 u16Other = 1; u16Other <= 33; ++u16Other) {
            u16 u16Flag = 0xEE;
            ASSERT_EQ(0, block.GetAlarmFlag(static_cast<u16>(0x0200 + u16Other - 1), &u16Flag));
            EXPECT_EQ(u16Other == u16Order ? 1 : 0, u16Flag) << "set " << u16Order << ", read " << u16Other;
        }
        ASSERT_EQ(0, block.SetAlarmFlag(u16Alarm, 0));
    }
    u16 u16Flag = 0;
    EXPECT_EQ(EQM_ERR_ALARM_ORDER_ABSENT, block.GetAlarmFlag(0x0300, &u16Flag));
    EXPECT_EQ(EQM_ERR_ALARM_TYPE_UNKNOWN, m_pDefs->GetAlarmOrder(0x8999, 0x0200, &u16Flag));
    // Orders 0 and 34 enclose the valid range of 1 to 33. The outputs may be null when a caller
    // just wants to know whether an order exists.
    EXPECT_EQ(1, m_pDefs->GetAlarmByOrder(0x803D, 34, nullptr, nullptr)) << "beyond the last order";
    EXPECT_EQ(1, m_pDefs->GetAlarmByOrder(0x803D, 0, nullptr, nullptr));
}

TEST_F(AlarmTest, TheTypeTableHoldsThirtyTypesAndAKnownTableAddsNoBlock)
{
    /* a later table whose first alarm is known adds nothing, however its other rows differ */
    const EquipAlarmDesc astLater[] = {
        {kHigh,   0, 1, 1, nullptr, nullptr},
        {0x0777,  0, 1, 1, nullptr, nullptr},
    };
    const EquipAlarmDesc astSecond[] = {
        {0x0888,  1, 4, 4, nullptr, nullptr},
    };
    ASSERT_EQ(0, m_pDefs->AddTypeAlarms(kAlmType, kAlarms, kAlarmCount));
    // A table is recognised by its first alarm. kHigh is known, so the table is accepted with
    // result 0 but skipped as a whole, and 0x0777 in its second row stays unknown.
    ASSERT_EQ(0, m_pDefs->AddTypeAlarms(kAlmType, astLater, 2));
    u16 u16Count = 0;
    ASSERT_EQ(0, m_pDefs->GetAlarmNum(kAlmType, &u16Count));
    EXPECT_EQ(kAlarmCount, u16Count);
    EXPECT_EQ(EQM_ERR_ALARM_ORDER_ABSENT, m_pDefs->GetAlarmOrder(kAlmType, 0x0777, &u16Count));
    /* a table of new alarms is a second block, ordered behind the first */
    ASSERT_EQ(0, m_pDefs->AddTypeAlarms(kAlmType, astSecond, 1));
    u16 u16Order = 0;
    ASSERT_EQ(0, m_pDefs->GetAlarmOrder(kAlmType, 0x0888, &u16Order));
    // Orders run on across the blocks of a type: three alarms in the first block make the new one
    // order 4.
    EXPECT_EQ(kAlarmCount + 1, u16Order);
    const EquipAlarmDesc *pstRow = nullptr;
    ASSERT_EQ(0, m_pDefs->GetAlarmByOrder(kAlmType, u16Order, nullptr, &pstRow));
    EXPECT_EQ(0x0888, pstRow->u16AlarmId);
    EXPECT_EQ(EQM_ERR_ALARM_ARGS, m_pDefs->AddTypeAlarms(kAlmType, astSecond, 0));
    EXPECT_EQ(EQM_ERR_ALARM_ARGS, m_pDefs->AddTypeAlarms(0, astSecond, 1));

    // 29 types from 0x9001 to 0x901d join kAlmType and fill the table of 30. Other types may use
    // the same alarm table, since alarms are looked up within their type.
    for (u16 u16Type = 0x9001; u16Type < 0x9001 + 29; ++u16Type) {
        ASSERT_EQ(0, m_pDefs->AddTypeAlarms(u16Type, astSecond, 1)) << std::hex << u16Type;
    }
    EXPECT_EQ(30, m_pDefs->GetTypeNum());
    EXPECT_EQ(EQM_ERR_ALARM_TYPES_FULL, m_pDefs->AddTypeAlarms(0x9100, astSecond, 1));
    EXPECT_EQ(30, m_pDefs->GetTypeNum());
    EXPECT_EQ(EQM_ERR_ALARM_TYPE_UNKNOWN, m_pDefs->GetAlarmNum(0x9100, &u16Count));
    std::vector<u16> types(30);
    // The list is written without a length, so the buffer must have room for GetTypeNum entries.
    // The types come in the sequence in which they were added.
    ASSERT_EQ(0, m_pDefs->GetTypeList(types.data()));
    EXPECT_EQ(kAlmType, types[0]);
    EXPECT_EQ(0x9001 + 28, types[29]);
    EXPECT_FALSE(zevtest::BoardFileExists("/home/sys_cfg/eqmg_equip_almv2_9100.ivra"));
    EXPECT_EQ(AlarmFile(0).substr(0, 4) + U16s({0x901d, 0, 0}),
              zevtest::ReadBoardFile("/home/sys_cfg/eqmg_equip_almv2_901d.ivra"));
}

/* ---- refused and damaged inputs ---- */

TEST_F(AlarmTest, RefusedRequestsAndDamagedImportsLeaveTheFilesUnchanged)
{
    (void)Add(kE1);
    (void)Add(kE2);
    ASSERT_EQ(0, Equip(kE1)->Block().SetAlarmEnable(kHigh, 0));
    ASSERT_EQ(0, SetRelations(kE1, kHigh, Relay(1)));
    const EquipAlarmParam stParam = {EQUIP_ALARM_KEEP, 33, EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP, 0, 0};
    ASSERT_EQ(0, m_pDefs->SetAlarmParam(kAlmType, kOwn, &stParam));
    /* relay 3 is held by someone who shares it with nobody */
    ASSERT_EQ(0, GetIoResource()->ApplyResource({IORES_KIND_DO, 2, 0xBF02, 0}, {0x7000, 1}));
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/import", 0755));
    const char *const kImport = "/tmp/import/file.ivra";
    auto Import = [&](const std::string &content) { zevtest::WriteBoardFile(kImport, content); };
    const std::string relayRecord = Relation(0, kHigh, 0, Relay(2));

    struct Case {
        const char *pszName;
        std::function<u16()> run;
        u16 u16Expected;
    };
    // Its attribute words 1 and 2 differ from the stored ones, yet the files must not change:
    // SetAlarmParam works on relay, delays and level and leaves the attributes to SetAlarmAttr.
    const EquipAlarmParam stKeepAll = {EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP, EQUIP_ALARM_KEEP, 1, 2};
    const Case astCases[] = {
        {"enable above 1", [&] { return Equip(kE1)->Block().SetAlarmEnable(kHigh, 2); }, EQM_ERR_ENABLE_VALUE},
        {"enable of an unknown alarm", [&] { return Equip(kE1)->Block().SetAlarmEnable(kUnknown, 1); },
         EQM_ERR_ENABLE_ABSENT},
        {"enable by message, value 7",
         [&] {
             // The request as a whole succeeds and the error stands in the answer to its entry.
             // Both are checked by returning the result if the answer matches and a value that no
             // case expects otherwise.
             u16 u16Ret = Dispatch(kWeb, IVRA_MSG_EQ_SET_ALARM_ENABLE, U16s({1, kE2, kHigh}) + "\x07");
             return (Only(kWeb).payload == U16s({1, kE2, kHigh, EQM_ERR_ENABLE_VALUE})) ? u16Ret : 0xBAD;
         },
         0},
        {"parameter of an unknown alarm", [&] { return m_pDefs->SetAlarmParam(kAlmType, kUnknown, &stParam); }, 1},
        {"parameter of an unknown type", [&] { return m_pDefs->SetAlarmParam(0x8999, kHigh, &stParam); },
         EQM_ERR_ALARM_TYPE_UNKNOWN},
        {"parameter that keeps every value", [&] { return m_pDefs->SetAlarmParam(kAlmType, kHigh, &stKeepAll); }, 0},
        {"attribute of an unknown alarm", [&] { return m_pDefs->SetAlarmAttr(kAlmType, kUnknown, 1, 2); }, 1},
        {"0x0141 whose count runs past its entries",
         [&] {
             // The count announces two entries and one follows. The request is refused before its
             // first entry is applied, and no answer is sent.
             u16 u16Ret = Dispatch(kWeb, IVRA_MSG_EQ_SET_ALARM_PARAM, U16s({kAlmType, 2, kHigh, 1, 0, 1, 1}));
             return RecvAll(kWeb).empty() ? u16Ret : 0xBAD;
         },
         EQM_ERR_MSG_SHORT},
        {"0x0145 without entry", [&] { return Dispatch(kWeb, IVRA_MSG_EQ_SET_ALARM_ATTR, U16s({kAlmType, 0})); },
         EQM_ERR_ALARM_SET_EMPTY},
        {"relations of an unknown alarm", [&] { return SetRelations(kE1, kUnknown, Relay(2)); },
         EQM_ERR_RELATION_HEAD_ABSENT},
        {"relations of another instance's alarm",
         [&] { return Equip(kE1)->Block().SetAlarmRelations(kE2, kHigh, 1, Bytes(Relay(2))); },
         EQM_ERR_RELATION_HEAD_ABSENT},
        {"a relay held exclusively", [&] { return SetRelations(kE1, kVeryHigh, Relay(2) + Relay(3)); },
         IORES_ERR_REFUSED},
        {"a signal that stands for no relay",
         [&] { return SetRelations(kE1, kVeryHigh, U16s({0x8001, 1, 0x2399, 0})); }, IORES_ERR_NOT_REGISTERED},
        {"import: alarm file missing", [&] { return m_pDefs->CheckTypeAlarmFile(kAlmType, "/tmp/import/none"); },
         EQM_ERR_FILE_OPEN},
        {"import: alarm file one byte long",
         [&] {
             // One byte too many refuses an import. The same tail in the live file at start is cut
             // off instead and the counted records stay, as the test of the cut tail shows.
             Import(AlarmFile(1) + Param(kHigh, 0, 1, 1, 1, 0, 0) + "x");
             return m_pDefs->CheckTypeAlarmFile(kAlmType, kImport);
         },
         EQM_ERR_REC_B_SIZE},
        {"import: alarm file of another type",
         [&] {
             Import(U32(2) + U16s({0x8005, 0, 0}));
             return m_pDefs->CheckTypeAlarmFile(kAlmType, kImport);
         },
         EQM_ERR_REC_B_HEAD},
        {"import: alarm file counting more than it may",
         [&] {
             // No record follows the head, yet the result is the count error and not the size
             // error, so the count is judged first.
             Import(U32(2) + U16s({kAlmType, 0, 3641}));
             return m_pDefs->CheckTypeAlarmFile(kAlmType, kImport);
         },
         EQM_ERR_REC_B_COUNT},
        {"import: enable file cut in its count",
         [&] {
             // One byte of the two byte count is present, so the file ends within its head.
             Import(U32(1) + "\x01");
             return m_pDefs->CheckEnableFile(kImport);
         },
         EQM_ERR_REC_B_SHORT},
        {"import: relation file whose records end before its end offset",
         [&] {
             // The end offset is two bytes too large: the single record ends at 36 and the head
             // claims 38.
             Import(U32(2) + U32(0) + U32(1) + U32(16 + static_cast<u32>(relayRecord.size()) + 2) + relayRecord);
             return m_pDefs->CheckImportRelationFile(kImport);
         },
         EQM_ERR_REC_A_END},
        {"import: relation of an alarm the type lacks",
         [&] {
             Import(RelationFile(1, Relation(0, kUnknown, 0, Relay(2))));
             return m_pDefs->CheckImportRelationFile(kImport);
         },
         1},
        {"import: relation to a relay held exclusively",
         [&] {
             Import(RelationFile(1, Relation(0, kHigh, 0, Relay(3))));
             return m_pDefs->CheckImportRelationFile(kImport);
         },
         1},
    };
    const std::string before = Files();
    const std::vector<std::pair<u16, u16>> holdersBefore = Holders(0xBF01);
    // Files and holders are compared after each case, so a change is reported under the name of
    // the case that made it. Relay 2 is watched because one request asks for relays 2 and 3: the
    // first is granted before the second is refused and must be given back.
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Expected, c.run()) << c.pszName;
        EXPECT_EQ(before, Files()) << c.pszName;
        EXPECT_EQ(holdersBefore, Holders(0xBF01)) << c.pszName << ": relay 2 taken back";
    }
    EXPECT_EQ(0, EnableOf(kE1, kHigh)) << "the enables as they were";
    EXPECT_EQ(1, EnableOf(kE2, kHigh));
    EXPECT_EQ(Relay(1), RelationsOf(kE1, kHigh));
    EXPECT_EQ("", RelationsOf(kE1, kVeryHigh));

    /* a sound import passes, and the relation file object is the live one again afterwards */
    Import(RelationFile(1, relayRecord));
    EXPECT_EQ(0, m_pDefs->CheckImportRelationFile(kImport));
    // The check reads the import through the relation file object. A change made afterwards has to
    // land in the live file, and the import must keep its bytes.
    ASSERT_EQ(0, SetRelations(kE2, kOwn, Relay(2)));
    EXPECT_EQ(RelationFile(1, relayRecord), zevtest::ReadBoardFile(kImport));
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile(kRelationFile).find(Relation(2, kOwn, kE2, Relay(2))));
}

TEST_F(AlarmTest, DamagedAlarmFilesFoundAtStartAreRenewedEmpty)
{
    struct Case {
        const char *pszName;
        const char *pszPath;
        std::string damaged;
        std::string renewed;
    };
    // The delay 44 occurs in no definition. If a part of a damaged file were taken over, the
    // generate delay would read 44 below instead of 5.
    const std::string highRecord = Param(kHigh, 0, 44, 44, 0, 0, 0);
    const Case astCases[] = {
        {"alarm file of another type", kAlarmFile, U32(2) + U16s({0x8005, 0, 1}) + highRecord, AlarmFile(0)},
        {"alarm file cut in its head", kAlarmFile, U32(2) + "\x3c", AlarmFile(0)},
        {"enable file of the wrong version", kEnableFile, U32(2) + U16s({1}) + Enable(1, kE1, kHigh, 0), EnableFile(0)},
        {"relation file walking past its end", kRelationFile,
         U32(2) + U32(0) + U32(2) + U32(30) + Relation(0, kHigh, 0, Relay(1)), RelationFile(0, "")},
        {"relation file of another head", kRelationFile, U32(1) + U32(0) + U32(0) + U32(16), RelationFile(0, "")},
    };
    // Power is switched off first and the files are removed, so a case does not see what the one
    // before left behind. The damaged file is written before the equipment is added, because the
    // files are read at that point.
    for (const Case &c : astCases) {
        StopEquipment();
        CTypeEquipAlarm::DropInstance();
        for (const char *pszPath : {kAlarmFile, kEnableFile, kRelationFile}) {
            (void)BRD_Unlink(pszPath);
        }
        zevtest::WriteBoardFile(c.pszPath, c.damaged);
        StartDefinitions();
        (void)Add(kE1);
        EXPECT_EQ(c.renewed, zevtest::ReadBoardFile(c.pszPath)) << c.pszName;
        /* the definitions' values apply */
        EXPECT_EQ(5, ParamOf(kHigh).u16GenerateDelay) << c.pszName;
        EXPECT_EQ(1, EnableOf(kE1, kHigh)) << c.pszName;
        EXPECT_EQ("", RelationsOf(kE1, kHigh)) << c.pszName;
        EXPECT_EQ(IORES_MODE_FREE, Mode(0xBF00)) << c.pszName;
    }
    // A renewed file is noted in the run log by an exclamation mark before its path. The next test
    // relies on the same mark to show that cutting a tail is not a renewal.
    EXPECT_NE(std::string::npos, RunLog().find("!/home/sys_cfg/eqmg_equip_almv2_803c.ivra"));
}

TEST_F(AlarmTest, ATailCutShortAtStartIsCutAndTheCountedRecordsStay)
{
    const std::string highRecord = Param(kHigh, 0, 44, 44, 0, 0, 0);
    struct Case {
        const char *pszName;
        const char *pszPath;
        std::string cut;
        std::string repaired;
    };
    const Case astCases[] = {
        /* an append cut after its record, before its count */
        {"alarm file longer than its count", kAlarmFile, AlarmFile(1) + highRecord + "x", AlarmFile(1) + highRecord},
        /* a count that claims a record that is not all there */
        {"enable file short of a record", kEnableFile, EnableFile(2) + Enable(1, kE1, kHigh, 0) + "\x01",
         EnableFile(1) + Enable(1, kE1, kHigh, 0)},
        {"relation file with bytes after its end", kRelationFile, RelationFile(0, "") + "uncounted",
         RelationFile(0, "")},
    };
    for (const Case &c : astCases) {
        StopEquipment();
        CTypeEquipAlarm::DropInstance();
        for (const char *pszPath : {kAlarmFile, kEnableFile, kRelationFile}) {
            (void)BRD_Unlink(pszPath);
        }
        zevtest::WriteBoardFile(c.pszPath, c.cut);
        StartDefinitions();
        (void)Add(kE1);
        // In the enable case the count goes from 2 to 1 because a single byte of the second record
        // is there. In the other two the count already fits, and the bytes behind the counted
        // records go.
        EXPECT_EQ(c.repaired, zevtest::ReadBoardFile(c.pszPath)) << c.pszName;
        // Comparing the pointers is enough, since the table holds the very pointer kAlarmFile. The
        // parameter check makes sense for that case alone.
        if (c.pszPath == kAlarmFile) {
            EXPECT_EQ(44, ParamOf(kHigh).u16GenerateDelay) << "the customised parameter survives";
        }
    }
    EXPECT_EQ(std::string::npos, RunLog().find("!/home/sys_cfg/")) << "nothing was renewed";
}

TEST_F(AlarmTest, APowerCutInTheConversionOfAnOlderFileLeavesNoHalfMadeNewerOne)
{
    const std::string old = U32(1) + U16s({kAlmType, 3, kHigh, 0xBF00, 12, 13, 2, kVeryHigh, 0, 4, 5, 1, kOwn, 0, 3, 3, 3});
    const std::string converted =
        AlarmFile(3) + Param(kHigh, 0xBF00, 12, 13, 2, 0, 0) + Param(kVeryHigh, 0, 4, 5, 1, 0, 0) + Param(kOwn, 0, 3, 3, 3, 0, 0);
    // Runs before each attempt and restores the starting point: the older file is there and the
    // newer one is not. Without the unlink a file finished in an earlier round would hide an
    // interrupted conversion.
    auto Prepare = [&] {
        (void)BRD_Unlink(kAlarmFile);
        zevtest::WriteBoardFile(kOldFile, old);
    };
    u32 u32Absent = 0;
    // The conversion is repeated and killed at another point each time, and the last function
    // looks at the board after each kill. The result is the number of points, 0 where processes
    // cannot be traced.
    const u32 u32Points = zevtest::ForEachKillPoint(
        Prepare, [&] { (void)m_pDefs->ConvertOldAlarmFile(kAlmType, kOldFile, kAlarmFile); },
        [&](u32 u32Point) {
            /* the newer file is there whole or not at all: then the next start converts again */
            if (!zevtest::BoardFileExists(kAlarmFile)) {
                ++u32Absent;
                // Where the newer file is missing, the conversion is run again as the next start
                // would do. Both branches then meet the same comparison, so an incomplete file
                // under the final name would fail it.
                ASSERT_EQ(0, m_pDefs->ConvertOldAlarmFile(kAlmType, kOldFile, kAlarmFile));
            }
            EXPECT_EQ(converted, zevtest::ReadBoardFile(kAlarmFile)) << "kill point " << u32Point;
            EXPECT_EQ(old, zevtest::ReadBoardFile(kOldFile)) << "kill point " << u32Point;
        });
    if (u32Points == 0) {
        GTEST_SKIP() << "no process tracing here";
    }
    EXPECT_GT(u32Absent, 2u) << "the records are written one by one before the rename";
}

TEST_F(AlarmTest, APowerCutInTheStartsConversionLeavesTheOlderFileOrTheWholeNewerOne)
{
    /* three alarms, each with its own relay output and level */
    const std::string old =
        U32(1) + U16s({kAlmType, 3, kHigh, 0xBF00, 12, 13, 1, kVeryHigh, 0xBF01, 4, 5, 2, kOwn, 0xBF02, 3, 3, 3});
    const std::string converted = AlarmFile(3) + Param(kHigh, 0xBF00, 12, 13, 1, 0, 0) +
                                  Param(kVeryHigh, 0xBF01, 4, 5, 2, 0, 0) + Param(kOwn, 0xBF02, 3, 3, 3, 0, 0);
    struct Expected {
        u16 u16Alarm;
        u16 u16Relay;
        u16 u16RelayNumber;
        u16 u16Level;
    };
    // Each alarm has its own relay and level, so values that moved from one alarm to another are
    // noticed. The relay appears as resource id for the parameter entry and as number for the
    // relation entry.
    const Expected astExpected[] = {
        {kHigh, 0xBF00, 1, 1},
        {kVeryHigh, 0xBF01, 2, 2},
        {kOwn, 0xBF02, 3, 3},
    };
    auto PowerOff = [&] {
        StopEquipment();
        CTypeEquipAlarm::DropInstance();
    };
    // Equipment and definitions go before the files are removed, so that no live object works on
    // files that are replaced beneath it.
    auto Prepare = [&] {
        PowerOff();
        for (const char *pszPath : {kAlarmFile, kEnableFile, kRelationFile}) {
            (void)BRD_Unlink(pszPath);
        }
        zevtest::WriteBoardFile(kOldFile, old);
    };
    auto Start = [&] {
        StartDefinitions();
        (void)Add(kE1);
    };
    u32 u32Absent = 0;
    // Here the whole start is interrupted, with the enable and relation files being made too, and
    // not just the conversion call.
    const u32 u32Points = zevtest::ForEachKillPoint(Prepare, Start, [&](u32 u32Point) {
        if (!zevtest::BoardFileExists(kAlarmFile)) {
            // Counted before Start runs, because a completed start makes the newer file and the
            // difference would be lost.
            ++u32Absent;
        }
        Start();
        EXPECT_EQ(converted, zevtest::ReadBoardFile(kAlarmFile)) << "kill point " << u32Point;
        EXPECT_EQ(old, zevtest::ReadBoardFile(kOldFile)) << "kill point " << u32Point;
        // Parameters and relations are checked besides the file, since the relations are built
        // from the relays of the alarm files. A start that was cut between the two files must
        // still end with the relation of each alarm.
        for (const Expected &e : astExpected) {
            EXPECT_EQ(e.u16Relay, ParamOf(e.u16Alarm).u16Relay) << "kill point " << u32Point;
            EXPECT_EQ(e.u16Level, ParamOf(e.u16Alarm).u16Level) << "kill point " << u32Point;
            EXPECT_EQ(Relay(e.u16RelayNumber), RelationsOf(kE1, e.u16Alarm)) << "kill point " << u32Point;
        }
        // Takes down what Start built for this check, so that the next round begins without
        // equipment or definitions.
        PowerOff();
    });
    if (u32Points == 0) {
        GTEST_SKIP() << "no process tracing here";
    }
    EXPECT_GT(u32Absent, 0u) << "some kill points fall before the newer file takes its name";
    EXPECT_LT(u32Absent, u32Points) << "and some after";
}

}  // namespace
}  // namespace eqmtest
