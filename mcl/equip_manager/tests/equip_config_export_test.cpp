/*
 * Configuration export 0x0131 and import 0x0132 as the LCD's maintenance
 * menus use them: a unit with settings, alarm parameters, enables and a
 * relation to a relay exports its equipment configuration to a folder, and
 * a second, fresh board takes it back; a damaged, foreign or incomplete set
 * is refused and leaves the running configuration as it was; the other
 * export items, their stamped names and the folders an export may not use.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "equip_alarm.h"
#include "equip_config.h"
#include "equip_import_config.h"
#include "equip_result.h"
#include "io_resource_mgr.h"
#include "ivra_usr_mgr.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "kill_at_write.h"
#include "mcl_manager.h"
#include "module_one_fixture.h"
#include "msg_manager.h"
#include "run_log.h"
#include "test_model.h"
#include "text_pattern.h"

namespace eqmtest {

using zevtest::RunLog;
namespace {

constexpr u16 kLcd = 20;
constexpr u16 kSysType = 0x8001;
constexpr u16 kTypeA = 0x8030;
constexpr u16 kTypeB = 0x8031;
constexpr u16 kRelay = 0xBF00;                     /* relay 1 */
// The signal of system equipment 1 that CTestRelays maps to kRelay. ConfigureSource relates an
// alarm to this signal and never names the relay itself, so a relay that shows up in the alarm
// parameters has come through this mapping.
constexpr AlarmSigRef kRelaySig = {kSysType, 1, 0x3001};
const char kSite[] = "SITE0123456789ABCDEF";    /* 20 letters and digits */

/* Signals and alarms of the model every equipment here runs. */
enum : u16 { kLevel = 0x2001, kTag = 0x2002, kRatio = 0x2003, kVolatile = 0x2004 };
enum : u16 { kAlarmLow = 0x0001, kAlarmHigh = 0x0002 };

// The limits 0 to 100 bind the figures in kSource: a site level must fit, and so must that level
// plus one, because ImportSetTest raises each by one. The default 10 must differ from every site
// level, or an import that did nothing could not be told from one that worked.
const u32 kLevelMax = 100, kLevelMin = 0, kLevelDef = 10;
const float kRatioMax = 100.0f, kRatioMin = 0.0f;
/*                                 id         flags             default     max         min         maxexpr  minexpr  check */
const EquipSigSetAttr kAttrLevel = {kLevel,    SIG_ATTR_PERSIST, &kLevelDef, &kLevelMax, &kLevelMin, nullptr, nullptr, nullptr};
// The tag has neither default nor limits, so its value comes solely from SetSigValue and is
// compared as eight raw bytes.
const EquipSigSetAttr kAttrTag =   {kTag,      SIG_ATTR_PERSIST, nullptr,    nullptr,    nullptr,    nullptr, nullptr, nullptr};
const EquipSigSetAttr kAttrRatio = {kRatio,    SIG_ATTR_PERSIST, nullptr,    &kRatioMax, &kRatioMin, nullptr, nullptr, nullptr};
// The one signal without the persist flag. It gives the model a setting outside the persistent
// ones; no value is ever set for it here.
const EquipSigSetAttr kAttrVol =   {kVolatile, 0,                &kLevelDef, nullptr,    nullptr,    nullptr, nullptr, nullptr};

const EquipSigDesc kSigs[] = {
    /* id        kind              type             length  attribute */
    {kLevel,     SIG_KIND_SETTING, IVRA_TYPE_U32,   4,      &kAttrLevel},
    {kTag,       SIG_KIND_SETTING, IVRA_TYPE_RAW,   8,      &kAttrTag},
    {kRatio,     SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4,      &kAttrRatio},
    {kVolatile,  SIG_KIND_SETTING, IVRA_TYPE_U32,   4,      &kAttrVol},
};

// Both alarms start enabled, and their delays of 10/20 and 30/40 differ from the 55/66 and 5/6
// that ConfigureSource sets. Keep them apart, since the import checks rely on defaults and site
// values being distinguishable.
const EquipAlarmDesc kAlarms[] = {
    /* id         flags                                  generate clear expressions */
    {kAlarmLow,   0x1 | EQUIP_ALARM_FLAG_DEFAULT_ENABLE, 10,      20,   nullptr, nullptr},
    {kAlarmHigh,  0x2 | EQUIP_ALARM_FLAG_DEFAULT_ENABLE, 30,      40,   nullptr, nullptr},
};

// The equipment model behind each instance. It does no work of its own: the base class holds
// signals and alarms from the two tables above, and the overrides merely report success, except
// that ImportSigValue counts its calls so a test can tell which instances an import reached.
class CCfgModel : public CIvraEquipmentBase {
public:
    CCfgModel(u16 u16EquipId, u16 u16TypeId, const std::string &name) : CIvraEquipmentBase(nullptr, TestHandle())
    {
        EquipInfo stInfo = {u16EquipId, u16TypeId, 1, {}};
        // Copies at most the size of the name field. A shorter name such as "alpha" leaves zero
        // bytes behind it from the initializer, and a name that fills the field gets no
        // terminator, so it must be handled by length.
        memcpy(stInfo.au8Name, name.data(), std::min<size_t>(name.size(), sizeof(stInfo.au8Name)));
        if (GetData() != nullptr) {
            GetData()->StoreInfo(stInfo);
        }
        // A constructor cannot return a code, so the result is kept in a member and checked by
        // CTestUnit::Add. The alarm data is set up only after the signal data has succeeded, which
        // leaves the first failure visible.
        m_u16InitResult = InitEquipData(kSigs, sizeof(kSigs) / sizeof(kSigs[0]), 1, nullptr);
        if (m_u16InitResult == 0) {
            m_u16InitResult = InitEquipAlarmData(kAlarms, sizeof(kAlarms) / sizeof(kAlarms[0]), 0, nullptr);
        }
    }
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
    u16 ImportSigValue() override
    {
        // Lets the tests tell an instance that was told once of its new settings from one told
        // twice or not at all.
        ++m_u32Imports;
        return 0;
    }
    u16 m_u16InitResult = 0;
    u32 m_u32Imports = 0;
};

/* The relay table of the unit: relay 1 stands for a signal of the system equipment. */
class CTestRelays : public CIvraRelayRegistryIf {
public:
    u16 GetResourceCount() override { return 1; }
    u16 GetResourceByRow(u16 u16Row) override { return (u16Row == 0) ? kRelay : 0; }
    s32 GetResourceRow(u16 u16Resource) override { return (u16Resource == kRelay) ? 0 : -1; }
    u16 GetResourceOfSig(const AlarmSigRef *pstRef) override
    {
        return (pstRef->u16EquipTypeId == kRelaySig.u16EquipTypeId && pstRef->u16EquipId == kRelaySig.u16EquipId &&
                pstRef->u16SigId == kRelaySig.u16SigId)
                   ? kRelay
                   : 0;
    }
    u16 GetSigOfResource(AlarmSigRef *pstRef, u16 u16Resource) override
    {
        if (u16Resource != kRelay) {
            return 1;
        }
        *pstRef = kRelaySig;
        return 0;
    }
};

/* What the source unit's site has set. */
struct SettingsRow {
    u16 u16EquipId;
    u16 u16TypeId;
    const char *pszName;
    u32 u32Level;
    const char *pszTag;   /* 8 bytes */
    float fRatio;
};
// The order is relied upon: tests address rows by index, for example kSource[1] for 0x1002. The
// two instances of kTypeA are needed for ranks 1 and 2 in the exported names. "alpha" and "beta"
// are not twenty letters and digits and so export as zeros, while the name of 0x1004 is and
// appears as it stands.
const SettingsRow kSource[] = {
    /* id      type      name                    level  tag         ratio */
    {1,        kSysType, kSite,                  77,    "sitecfg1", 12.5f},
    {0x1002,   kTypeA,   "alpha",                21,    "ABCDEFGH", 2.5f},
    {0x1003,   kTypeA,   "beta",                 33,    "abcdefgh", 50.0f},
    {0x1004,   kTypeB,   "RECT0000000000000001", 44,    "12345678", 99.0f},
};

/* One unit on the current board: the log, messages, the equipment manager
 * with its export and import, the IO resources with relay 1, the alarm
 * definitions, and the LCD's module that sends the requests. */
class CTestUnit {
public:
    ~CTestUnit()
    {
        // The equipment is taken out of the manager before the vector frees it, since the manager
        // was handed plain pointers in Add. If Start failed before setting m_pManager, the vector
        // is empty and the null pointer is never used.
        for (auto &pEquip : m_equips) {
            (void)m_pManager->DeleteEquip(pEquip.get());
        }
    }
    void Start()
    {
        // Returns void because the ASSERT macros leave the function with a plain return. Callers
        // therefore have to wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a
        // half started unit.
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        m_pManager = GetEquipManager();
        ASSERT_NE(nullptr, m_pManager);
        ASSERT_EQ(0, m_pManager->Init());
        static CTestRelays s_relays;   /* the manager keeps it beyond this unit */
        m_pManager->SetRelayRegistry(&s_relays);
        // These two initializations are also the unit's start-up handling of what an earlier run
        // left in /home/sys_cfg. A test that needs leftovers has to write them before Start.
        ASSERT_EQ(0, EquipConfigInit());
        ASSERT_EQ(0, EquipImportConfigInit());
        ASSERT_EQ(0, IoResourceManagerInit());
        static const u16 kRelays[] = {kRelay};
        const IoResourceKind stKind = {IORES_KIND_DO, 1, kRelays};
        ASSERT_EQ(0, GetIoResource()->RegisterResources(1, &stKind));
        ASSERT_NE(nullptr, CTypeEquipAlarm::GetInstance());
        ASSERT_EQ(0, IVRA_MsgModuleReg(kLcd, CMclManager::GetInstance()->GetTaskId(), kClientEvent, 64));
    }
    CCfgModel *Add(u16 u16EquipId, u16 u16TypeId, const std::string &name)
    {
        m_equips.push_back(std::make_unique<CCfgModel>(u16EquipId, u16TypeId, name));
        // The pointer stays valid when the vector grows, because the vector moves the owning
        // pointers and not the objects. Failures are recorded with EXPECT, as ASSERT cannot be
        // used in a function that returns a value.
        CCfgModel *p = m_equips.back().get();
        EXPECT_EQ(0, p->m_u16InitResult);
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        return p;
    }
    /* The instances of kSource with their defaults. */
    void AddSourceEquipment()
    {
        for (const SettingsRow &row : kSource) {
            (void)Add(row.u16EquipId, row.u16TypeId, row.pszName);
        }
    }
    CCfgModel *Equip(u16 u16EquipId)
    {
        for (auto &p : m_equips) {
            if (p->GetEquipId() == u16EquipId) {
                return p.get();
            }
        }
        ADD_FAILURE() << "no equipment " << std::hex << u16EquipId;
        return nullptr;
    }
    /* A request from the LCD and its answer; an empty payload of type 0 when none came. */
    Reply Ask(u16 u16Type, const std::string &payload)
    {
        // 0x33 is an arbitrary sequence number, and the answer has to carry it back. The request
        // is handed straight to ProcMsg instead of being queued, so the answer is already waiting
        // when the call returns; the request remains this function's to free.
        MsgHead *pstMsg = IVRA_MsgAlloc(kLcd, u16Type, 0x33, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return Reply{};
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        (void)m_pManager->GetMsgProcess().ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        const std::vector<Reply> replies = zevtest::DrainMessages(kLcd, 0);
        // More than one answer is treated like none. A caller comparing the payload with its
        // expected bytes then fails in both cases, while a caller that expects silence compares
        // with an empty string.
        if (replies.size() != 1) {
            return Reply{};
        }
        EXPECT_EQ(u16Type, replies[0].type);
        EXPECT_EQ(0x33, replies[0].seq);
        return replies[0];
    }
    Reply Export(const std::string &dir, const std::string &items)
    {
        // The payload is a length byte, the folder, a count byte and one byte per item: "/tmp/"
        // with item 0xA9 becomes 05, the five characters, 01, A9. The folder must not exceed 255
        // bytes; the longest used here has 151.
        return Ask(IVRA_MSG_EQ_CFG_EXPORT, std::string(1, static_cast<char>(dir.size())) + dir +
                                               std::string(1, static_cast<char>(items.size())) + items);
    }
    Reply Import(const std::string &dir)
    {
        return Ask(IVRA_MSG_EQ_CFG_IMPORT, std::string(1, static_cast<char>(dir.size())) + dir);
    }

    CIvraEquipManager *m_pManager = nullptr;
    std::vector<std::unique_ptr<CCfgModel>> m_equips;
};

// An import answer is a 16 bit status followed by one byte with the number of files taken in. A
// refused set is therefore ImportAnswer(1, 0) and a full one ImportAnswer(0, 9).
std::string ImportAnswer(u16 u16Status, u8 u8Count) { return U16s({u16Status}) + std::string(1, static_cast<char>(u8Count)); }

const std::string kConfigItem(1, static_cast<char>(EQM_EXPORT_EQUIP_CONFIG));

// Takes exactly eight bytes, so the source needs no terminator. Tag returns the same shape, which
// makes the two comparable.
std::string Bytes8(const char *psz) { return std::string(psz, 8); }

/* Sets what kSource and the alarm side of the source site hold. */
void ConfigureSource(CTestUnit &unit)
{
    // The instances must already be in the manager: Equip only looks them up and gives null for an
    // unknown id. Afterwards each persistent signal differs from its default state.
    for (const SettingsRow &row : kSource) {
        CCfgModel *pEquip = unit.Equip(row.u16EquipId);
        ASSERT_NE(nullptr, pEquip);
        ASSERT_EQ(0, pEquip->SetSigValue(kLevel, &row.u32Level));
        ASSERT_EQ(0, pEquip->SetSigValue(kTag, row.pszTag));
        ASSERT_EQ(0, pEquip->SetSigValue(kRatio, &row.fRatio));
    }
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    ASSERT_NE(nullptr, pDefs);
    // EQUIP_ALARM_KEEP stands in the relay's place, so only delays and level are given: generate
    // 55, clear 66, level 3. The attributes expected later come from the separate SetAlarmAttr
    // call, not from the two zeros here.
    const EquipAlarmParam stLow = {EQUIP_ALARM_KEEP, 55, 66, 3, 0, 0};
    ASSERT_EQ(0, pDefs->SetAlarmParam(kTypeA, kAlarmLow, &stLow));
    ASSERT_EQ(0, pDefs->SetAlarmAttr(kTypeA, kAlarmLow, 0x12345u, 7u));
    const EquipAlarmParam stHigh = {EQUIP_ALARM_KEEP, 5, 6, 0, 0, 0};
    ASSERT_EQ(0, pDefs->SetAlarmParam(kTypeB, kAlarmHigh, &stHigh));
    // Enables belong to an instance, not to a type. Only 0x1003 is switched off, so 0x1002 of the
    // same type can show that the import did not spread the value.
    ASSERT_EQ(0, unit.Equip(0x1003)->GetData()->GetAlarmBlock().SetAlarmEnable(kAlarmLow, 0));
    // One relation entry is four 16 bit words: type, instance and signal of the target, then a
    // zero. The count of 1 in the call refers to this one entry, and the string has to outlive the
    // call because its bytes are passed by pointer.
    const std::string entry = U16s({kRelaySig.u16EquipTypeId, kRelaySig.u16EquipId, kRelaySig.u16SigId, 0});
    ASSERT_EQ(0, unit.Equip(0x1002)->GetData()->GetAlarmBlock().SetAlarmRelations(
                     0x1002, kAlarmHigh, 1, reinterpret_cast<const u8 *>(entry.data())));
}

std::string SettingsPath(u16 u16TypeId, u16 u16EquipId)
{
    // Both ids are four hex digits without a separator: type 0x8030 with instance 0x1002 gives
    // eqmg_equip_80301002.ivra. The live name carries the instance id, while the exported name
    // carries a rank within the type.
    char sz[64];
    snprintf(sz, sizeof(sz), "/home/sys_cfg/eqmg_equip_%04x%04x.ivra", u16TypeId, u16EquipId);
    return sz;
}

std::string AlarmPath(u16 u16TypeId)
{
    char sz[64];
    snprintf(sz, sizeof(sz), "/home/sys_cfg/eqmg_equip_almv2_%04x.ivra", u16TypeId);
    return sz;
}

/* The live files the equipment configuration consists of. */
std::vector<std::string> LiveFiles()
{
    // Gives nine paths: four settings files, three alarm files, the enables and the relations.
    // This is the 9 that the export and import answers are checked against, so another row or type
    // in kSource changes those answers too.
    std::vector<std::string> files;
    for (const SettingsRow &row : kSource) {
        files.push_back(SettingsPath(row.u16TypeId, row.u16EquipId));
    }
    for (u16 u16Type : {kSysType, kTypeA, kTypeB}) {
        files.push_back(AlarmPath(u16Type));
    }
    files.push_back(EQM_ALARM_ENABLE_PATH);
    files.push_back(EQM_ALARM_RELATION_PATH);
    return files;
}

/* Names and contents of the regular files of a board folder. */
std::map<std::string, std::string> Folder(const std::string &boardDir)
{
    std::map<std::string, std::string> files;
    DIR *pDir = opendir(zevtest::HostPath(boardDir).c_str());
    if (pDir == nullptr) {
        return files;
    }
    for (dirent *pstEntry = readdir(pDir); pstEntry != nullptr; pstEntry = readdir(pDir)) {
        struct stat st;
        const std::string name = pstEntry->d_name;
        // lstat does not follow links, so symbolic links and subfolders are left out and only
        // files really lying in the folder are compared.
        if (lstat(zevtest::HostPath(boardDir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            files[name] = zevtest::ReadBoardFile(boardDir + name);
        }
    }
    closedir(pDir);
    return files;
}

// Adds to the folder and overwrites equal names, but removes nothing. A caller needing exactly
// this set must use a new folder or clear the old one first. The path needs its closing slash here
// as well.
void WriteFolder(const std::string &boardDir, const std::map<std::string, std::string> &files)
{
    ASSERT_EQ(0, BRD_MkdirAll(boardDir.c_str(), 0755));
    for (const auto &file : files) {
        zevtest::WriteBoardFile(boardDir + file.first, file.second);
    }
}

/* The one name of a folder that begins with the prefix. */
std::string NameWith(const std::map<std::string, std::string> &files, const std::string &prefix)
{
    std::string found;
    for (const auto &file : files) {
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix. A second match is reported as a failure, and no match returns an empty
        // string.
        if (file.first.rfind(prefix, 0) == 0) {
            EXPECT_TRUE(found.empty()) << "two files begin with " << prefix;
            found = file.first;
        }
    }
    EXPECT_FALSE(found.empty()) << "no file begins with " << prefix;
    return found;
}

u32 Level(CCfgModel *pEquip)
{
    u32 u32Value = 0;
    EXPECT_EQ(0, pEquip->GetSigValue(kLevel, &u32Value));
    return u32Value;
}

std::string Tag(CCfgModel *pEquip)
{
    // The eight bytes may fill the buffer completely, so the string is built with an explicit
    // length and never read up to a terminator.
    char sz[8] = {0};
    EXPECT_EQ(0, pEquip->GetSigValue(kTag, sz));
    return std::string(sz, 8);
}

float Ratio(CCfgModel *pEquip)
{
    float f = 0;
    EXPECT_EQ(0, pEquip->GetSigValue(kRatio, &f));
    return f;
}

EquipAlarmParam Param(u16 u16TypeId, u16 u16AlarmId)
{
    EquipAlarmParam *pstParam = nullptr;
    EXPECT_EQ(0, CTypeEquipAlarm::GetExisting()->FindAlarm(u16TypeId, u16AlarmId, &pstParam, nullptr));
    // Returns a copy, so a value taken before an import can be compared after it even though the
    // definitions themselves have changed.
    return (pstParam != nullptr) ? *pstParam : EquipAlarmParam{};
}

u8 Enable(CCfgModel *pEquip, u16 u16AlarmId)
{
    // Starts at a value that is neither 0 nor 1, so a call that leaves the output untouched cannot
    // pass for a valid enable. RelayMode starts at 0xFFFF for the same reason.
    u8 u8Enable = 0xFF;
    EXPECT_EQ(0, pEquip->GetData()->GetAlarmBlock().GetAlarmEnable(u16AlarmId, &u8Enable));
    return u8Enable;
}

u16 RelationCount(CCfgModel *pEquip, u16 u16AlarmId)
{
    AlarmRelationHeadInfo stHead = {};
    EXPECT_EQ(0, pEquip->GetData()->GetAlarmBlock().GetAlarmRelationHead(pEquip->GetEquipId(), u16AlarmId, &stHead));
    return stHead.u16Count;
}

u16 RelayMode()
{
    u16 u16Mode = 0xFFFF;
    EXPECT_EQ(0, GetIoResource()->GetResourceMode(IORES_KIND_DO, kRelay, &u16Mode));
    return u16Mode;
}

std::vector<std::string> TempFiles()
{
    std::vector<std::string> temps;
    for (const auto &file : Folder("/home/sys_cfg/")) {
        // Matches the ending that staged files carry, as in eqmg_equip_almenable.ivratemp. Files
        // of other owners with this ending are listed too, which the start-up test depends on.
        if (file.first.size() > 4 && file.first.compare(file.first.size() - 4, 4, "temp") == 0) {
            temps.push_back(file.first);
        }
    }
    return temps;
}

class ConfigTransferTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        // The unit has to go first: its destructor still calls the equipment manager. Left to the
        // destruction of the fixture, that would happen only after BoardTest::TearDown has run.
        m_pUnit.reset();
        for (const std::string &root : m_otherRoots) {
            zevtest::RemoveTree(root);
        }
        BoardTest::TearDown();
    }
    /* A unit on this board with the source equipment and what the site set. */
    void StartSourceUnit()
    {
        m_pUnit = std::make_unique<CTestUnit>();
        ASSERT_NO_FATAL_FAILURE(m_pUnit->Start());
        m_pUnit->AddSourceEquipment();
        ASSERT_NO_FATAL_FAILURE(ConfigureSource(*m_pUnit));
    }
    /* The equipment configuration into a folder: every file copied. */
    void ExportTo(const std::string &dir)
    {
        // The export does not create its target: a folder that is missing is answered with code 4
        // for each file, so it is made beforehand.
        ASSERT_EQ(0, BRD_MkdirAll(dir.c_str(), 0755));
        const std::string answer = m_pUnit->Export(dir, kConfigItem).payload;
        /* status 0, one item of 4 instances + 3 alarm types + enables + relations, each copied */
        ASSERT_EQ(U16s({0}) + "\x01\x09" + std::string(9, '\x01'), answer);
    }

    // Null until a test starts a unit. A unit started inside RunInChild exists in the child alone,
    // and this pointer stays null in the test process.
    std::unique_ptr<CTestUnit> m_pUnit;
    // Roots of further boards made by a test itself; TearDown removes their trees.
    std::vector<std::string> m_otherRoots;
};

/* Runs part of a test in a child process of its own: true when the child
 * ended by itself with status 0. A child still running at the limit (host
 * time) is killed and reaped, so none outlives the test or holds it up. */
bool RunInChild(const std::function<bool()> &part, int iLimitMs = 60000)
{
    // Output still buffered at the fork would exist in both processes and be printed twice.
    fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == -1) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (pid == 0) {
        // The parent may have died between fork and prctl, in which case the signal would never be
        // sent. Comparing the parent's id after the request closes that gap.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(1);   /* ends with the test process */
        }
        const bool bOk = part();
        // _exit skips the exit handlers and static destructors, which belong to the test process,
        // but it also skips the flushing of streams, so the child's failure messages have to be
        // written out here.
        fflush(nullptr);
        _exit(bOk ? 0 : 1);
    }
    int iStatus = 0;
    // waitpid gives 0 while the child is running, so this polls in steps of 10 ms; the default
    // limit of 60000 allows 6000 steps. Only the sleeps are counted, which makes the real limit
    // slightly longer.
    for (int iWaitedMs = 0; waitpid(pid, &iStatus, WNOHANG) != pid; iWaitedMs += 10) {
        if (iWaitedMs >= iLimitMs) {
            ADD_FAILURE() << "the child still ran after " << iLimitMs << " ms";
            (void)kill(pid, SIGKILL);
            (void)waitpid(pid, &iStatus, 0);
            return false;
        }
        usleep(10000);
    }
    // A child ended by a signal counts as failed, even if no failure was printed. The exit status
    // is the one result that reaches the parent, as gtest failures recorded in the child stay in
    // its memory.
    return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

TEST_F(ConfigTransferTest, AnExportImportedOnASecondFreshBoardGivesTheSameConfiguration)
{
    /* the source unit runs in a process of its own, so the board that takes
     * the export starts as fresh as a second unit would */
    ASSERT_TRUE(RunInChild([this] {
        StartSourceUnit();
        // StartSourceUnit leaves by a plain return when an ASSERT fails, so the lambda has to ask
        // HasFailure before it exports from a unit that may not be there.
        if (!HasFailure()) {
            ExportTo("/mnt/usb/cfg/");
        }
        return !HasFailure();
    })) << "the source unit failed (see above)";
    // What the child wrote is still on the board, and it must be read now: once another root is
    // made, the same board paths lead to the second board.
    std::map<std::string, std::string> sourceLive;
    for (const std::string &path : LiveFiles()) {
        sourceLive[path] = zevtest::ReadBoardFile(path);
        EXPECT_FALSE(sourceLive[path].empty()) << path;
    }
    const std::map<std::string, std::string> exported = Folder("/mnt/usb/cfg/");

    /* the export's names: settings by type and rank with the equipment's own
     * name, the others with the site's name; every one stamped */
    const std::string stamp = R"(_\d{10}\.ivra)";
    // Stands in the name of equipment whose own name is not twenty letters and digits. Both
    // instances of kTypeA get it, so only the ranks N0001 and N0002 keep their files apart.
    const std::string zeros(20, '0');
    const struct {
        std::string prefix;
        std::string live;
    } kNames[] = {
        {"eqmg_equip_T8001N0001_" + std::string(kSite), SettingsPath(kSysType, 1)},
        {"eqmg_equip_T8030N0001_" + zeros, SettingsPath(kTypeA, 0x1002)},
        {"eqmg_equip_T8030N0002_" + zeros, SettingsPath(kTypeA, 0x1003)},
        {"eqmg_equip_T8031N0001_RECT0000000000000001", SettingsPath(kTypeB, 0x1004)},
        {"eqmg_equip_almv2_8001_" + std::string(kSite), AlarmPath(kSysType)},
        {"eqmg_equip_almv2_8030_" + std::string(kSite), AlarmPath(kTypeA)},
        {"eqmg_equip_almv2_8031_" + std::string(kSite), AlarmPath(kTypeB)},
        {"eqmg_equip_almenable_" + std::string(kSite), EQM_ALARM_ENABLE_PATH},
        {"eqmg_equip_almrelation_" + std::string(kSite), EQM_ALARM_RELATION_PATH},
    };
    ASSERT_EQ(9u, exported.size());
    for (const auto &name : kNames) {
        // The prefix first finds the file, then the full pattern checks that nothing but an
        // underscore, ten digits and the extension follows it. The names hold letters, digits and
        // underscores only, so they can be used inside a pattern unescaped.
        const std::string found = NameWith(exported, name.prefix);
        EXPECT_TRUE(zevtest::MatchesPattern(found, name.prefix + stamp)) << found;
        EXPECT_EQ(sourceLive[name.live], exported.at(found)) << found << " is not a copy of " << name.live;
    }

    /* the second board: the same equipment with its defaults, one instance more */
    m_otherRoots.push_back(zevtest::MakeBoardRoot());
    m_pUnit = std::make_unique<CTestUnit>();
    ASSERT_NO_FATAL_FAILURE(m_pUnit->Start());
    m_pUnit->AddSourceEquipment();
    // The third instance of kTypeA, for which the set holds no file. It comes after the two known
    // ranks; a gap below a rank that is present is refused in the damaged set cases.
    CCfgModel *pAdded = m_pUnit->Add(0x1005, kTypeA, "gamma");
    const std::string addedFile = zevtest::ReadBoardFile(SettingsPath(kTypeA, 0x1005));
    for (const SettingsRow &row : kSource) {
        EXPECT_EQ(kLevelDef, Level(m_pUnit->Equip(row.u16EquipId)));
    }
    // Without these checks of the starting state, the later comparisons could hold even though the
    // import had changed nothing.
    EXPECT_EQ(1, Enable(m_pUnit->Equip(0x1003), kAlarmLow));
    EXPECT_EQ(0, RelationCount(m_pUnit->Equip(0x1002), kAlarmHigh));
    ASSERT_NE(sourceLive[AlarmPath(kTypeA)], zevtest::ReadBoardFile(AlarmPath(kTypeA)));
    ASSERT_NO_FATAL_FAILURE(WriteFolder("/mnt/usb/cfg/", exported));

    /* every file of the set comes in: 4 settings, 3 alarm files, relations, enables */
    EXPECT_EQ(ImportAnswer(0, 9), m_pUnit->Import("/mnt/usb/cfg/").payload);

    for (const std::string &path : LiveFiles()) {
        EXPECT_EQ(sourceLive[path], zevtest::ReadBoardFile(path)) << path;
    }
    for (const SettingsRow &row : kSource) {
        SCOPED_TRACE(row.u16EquipId);
        CCfgModel *pEquip = m_pUnit->Equip(row.u16EquipId);
        EXPECT_EQ(row.u32Level, Level(pEquip));
        EXPECT_EQ(Bytes8(row.pszTag), Tag(pEquip));
        EXPECT_FLOAT_EQ(row.fRatio, Ratio(pEquip));
        // Exactly one call: the instance is told of its new settings, and not once more for the
        // alarm, enable or relation files.
        EXPECT_EQ(1u, pEquip->m_u32Imports);
    }
    const EquipAlarmParam stLow = Param(kTypeA, kAlarmLow);
    EXPECT_EQ(3, stLow.u16Level);
    EXPECT_EQ(55, stLow.u16GenerateDelay);
    EXPECT_EQ(66, stLow.u16ClearDelay);
    EXPECT_EQ(0x12345u, stLow.u32Attr1);
    EXPECT_EQ(7u, stLow.u32Attr2);
    const EquipAlarmParam stHigh = Param(kTypeB, kAlarmHigh);
    EXPECT_EQ(0, stHigh.u16Level);
    EXPECT_EQ(5, stHigh.u16GenerateDelay);
    EXPECT_EQ(6, stHigh.u16ClearDelay);
    // ConfigureSource gave this alarm no relay, only a relation to kRelaySig. The value shows that
    // the imported relation was resolved through the registry and entered in the type's
    // parameters.
    EXPECT_EQ(kRelay, Param(kTypeA, kAlarmHigh).u16Relay);
    EXPECT_EQ(0, Enable(m_pUnit->Equip(0x1003), kAlarmLow));
    EXPECT_EQ(1, Enable(m_pUnit->Equip(0x1002), kAlarmLow));
    EXPECT_EQ(1, RelationCount(m_pUnit->Equip(0x1002), kAlarmHigh));
    EXPECT_EQ(IORES_MODE_SHARED, RelayMode()) << "the imported relation holds its relay";
    /* the instance the export did not know keeps its own settings */
    EXPECT_EQ(addedFile, zevtest::ReadBoardFile(SettingsPath(kTypeA, 0x1005)));
    EXPECT_EQ(0u, pAdded->m_u32Imports);
    EXPECT_TRUE(TempFiles().empty());
}

/* ---- damaged, foreign and incomplete sets ---- */

using Files = std::map<std::string, std::string>;

// Gives a reference, so the damage functions change the content within the set itself. A missing
// prefix is recorded as a failure and yields a shared dummy string, because a reference needs
// something to refer to.
std::string &FileWith(Files &files, const std::string &prefix)
{
    static std::string none;
    for (auto &file : files) {
        if (file.first.rfind(prefix, 0) == 0) {
            return file.second;
        }
    }
    ADD_FAILURE() << "no file begins with " << prefix;
    return none;
}

void Remove(Files &files, const std::string &prefix)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it->first.rfind(prefix, 0) == 0) {
            // Erasing invalidates the iterator, so the function leaves at once and the loop never
            // advances it.
            files.erase(it);
            return;
        }
    }
    ADD_FAILURE() << "no file begins with " << prefix;
}

void Cut(Files &files, const std::string &prefix, size_t uBytes)
{
    std::string &content = FileWith(files, prefix);
    // Strictly greater, so at least one byte is left and the case remains a shortened file, not an
    // empty one. The same check keeps the subtraction from wrapping below zero.
    ASSERT_GT(content.size(), uBytes);
    content.resize(content.size() - uBytes);
}

void AddToByte(Files &files, const std::string &prefix, size_t uAt, int iDelta)
{
    std::string &content = FileWith(files, prefix);
    ASSERT_GT(content.size(), uAt);
    // The sum is cut back to one byte, so a change never carries into the neighbouring byte:
    // adding 0x40 to 0x02 gives 0x42, and adding 1 to 0xFF gives 0.
    content[uAt] = static_cast<char>(content[uAt] + iDelta);
}

/* What the running configuration consists of: its files and the values in memory. */
struct Running {
    Files files;
    std::vector<u32> levels;
    std::vector<u16> params;
    std::vector<u8> enables;
    u16 u16Relations = 0;
    u16 u16RelayMode = 0;
    bool operator==(const Running &o) const
    {
        return files == o.files && levels == o.levels && params == o.params && enables == o.enables &&
               u16Relations == o.u16Relations && u16RelayMode == o.u16RelayMode;
    }
};

// One unit plays both parts: it exports a good set, then its configuration is moved away from that
// set, and the tests import the set or a variation of it into the same unit.
class ImportSetTest : public ConfigTransferTest {
protected:
    void SetUp() override
    {
        ConfigTransferTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartSourceUnit());
        ASSERT_NO_FATAL_FAILURE(ExportTo("/mnt/usb/good/"));
        m_good = Folder("/mnt/usb/good/");
        /* the site has changed things since, so a wrongly installed file would show */
        for (const SettingsRow &row : kSource) {
            // Levels become 78, 22, 34 and 45. A level of 22 on 0x1002 therefore means not
            // imported and 21 means imported, and later checks read the outcome from this
            // difference.
            const u32 u32Level = row.u32Level + 1;
            ASSERT_EQ(0, m_pUnit->Equip(row.u16EquipId)->SetSigValue(kLevel, &u32Level));
        }
        const EquipAlarmParam stLow = {EQUIP_ALARM_KEEP, 1, 2, 1, 0, 0};
        ASSERT_EQ(0, CTypeEquipAlarm::GetExisting()->SetAlarmParam(kTypeA, kAlarmLow, &stLow));
        ASSERT_EQ(0, m_pUnit->Equip(0x1003)->GetData()->GetAlarmBlock().SetAlarmEnable(kAlarmLow, 1));
        // The opposite direction to the line above: here the set holds 1 and the running unit 0,
        // so an import must be able to switch an enable on as well as off.
        ASSERT_EQ(0, m_pUnit->Equip(0x1004)->GetData()->GetAlarmBlock().SetAlarmEnable(kAlarmHigh, 0));
    }
    Running Now()
    {
        Running st;
        st.files = Folder("/home/sys_cfg/");
        for (const SettingsRow &row : kSource) {
            st.levels.push_back(Level(m_pUnit->Equip(row.u16EquipId)));
            st.enables.push_back(Enable(m_pUnit->Equip(row.u16EquipId), kAlarmLow));
            st.enables.push_back(Enable(m_pUnit->Equip(row.u16EquipId), kAlarmHigh));
        }
        for (u16 u16Type : {kSysType, kTypeA, kTypeB}) {
            for (u16 u16Alarm : {kAlarmLow, kAlarmHigh}) {
                const EquipAlarmParam st16 = Param(u16Type, u16Alarm);
                // Four words for each of the six type and alarm pairs, always in this order, since
                // the vectors are compared element by element.
                st.params.insert(st.params.end(), {st16.u16Relay, st16.u16GenerateDelay, st16.u16ClearDelay, st16.u16Level});
            }
        }
        st.u16Relations = RelationCount(m_pUnit->Equip(0x1002), kAlarmHigh);
        st.u16RelayMode = RelayMode();
        return st;
    }
    Files m_good;
};

TEST_F(ImportSetTest, ADamagedForeignOrIncompleteSetIsRefusedAndNothingChanges)
{
    const std::string kSettingsA1 = "eqmg_equip_T8030N0001";
    const std::string kSettingsA2 = "eqmg_equip_T8030N0002";
    const std::string kSettingsB1 = "eqmg_equip_T8031N0001";
    const std::string kAlarmsA = "eqmg_equip_almv2_8030";
    const std::string kAlarmsB = "eqmg_equip_almv2_8031";
    const std::string kEnables = "eqmg_equip_almenable";
    const std::string kRelations = "eqmg_equip_almrelation";
    struct Case {
        const char *pszWhy;
        std::function<void(Files &)> damage;
    };
    // Each entry spoils one thing in an otherwise good set. The byte offsets belong to the file
    // formats and must follow them if a layout changes. For the unknown alarm, byte 16 + 4 is the
    // low byte of the alarm id in the first relation record: 0x0002 becomes 0x0042, which no type
    // here has.
    const Case kCases[] = {
        {"settings file cut inside its last value", [&](Files &f) { Cut(f, kSettingsA2, 2); }},
        {"settings file cut inside its head",       [&](Files &f) { Cut(f, kSettingsA2, FileWith(f, kSettingsA2).size() - 8); }},
        {"settings file of another version",        [&](Files &f) { AddToByte(f, kSettingsA2, 0, 1); }},
        {"settings file whose length is wrong",     [&](Files &f) { AddToByte(f, kSettingsA2, 10, 1); }},
        {"settings file of a foreign type",         [&](Files &f) { FileWith(f, kSettingsA1) = FileWith(f, kSettingsB1); }},
        {"alarm file cut",                          [&](Files &f) { Cut(f, kAlarmsA, 3); }},
        {"alarm file with another head",            [&](Files &f) { AddToByte(f, kAlarmsA, 0, 1); }},
        {"alarm file counting a record it lacks",   [&](Files &f) { AddToByte(f, kAlarmsA, 8, 1); }},
        {"alarm file of a foreign type",            [&](Files &f) { FileWith(f, kAlarmsA) = FileWith(f, kAlarmsB); }},
        {"enable file cut",                         [&](Files &f) { Cut(f, kEnables, 1); }},
        {"enable file with another head",           [&](Files &f) { AddToByte(f, kEnables, 0, 7); }},
        {"relation file cut inside its last record",[&](Files &f) { Cut(f, kRelations, 4); }},
        {"relation file with a wrong end",          [&](Files &f) { AddToByte(f, kRelations, 12, 2); }},
        {"relation file with another head",         [&](Files &f) { AddToByte(f, kRelations, 0, 1); }},
        {"relation of an alarm the type lacks",     [&](Files &f) { AddToByte(f, kRelations, 16 + 4, 0x40); }},
        {"settings file of a lower rank missing",   [&](Files &f) { Remove(f, kSettingsA1); }},
        {"alarm file of a type with settings missing", [&](Files &f) { Remove(f, kAlarmsB); }},
        {"enable file missing",                     [&](Files &f) { Remove(f, kEnables); }},
        {"relation file missing",                   [&](Files &f) { Remove(f, kRelations); }},
        {"a name too long for the folder",          [&](Files &f) {
             // The content stays good and the set complete; only the name grows. Without its five
             // byte extension it gets 40 more characters and the extension back, which takes it
             // from 57 to 97 bytes.
             const std::string name = NameWith(f, kEnables);
             f[name.substr(0, name.size() - 5) + std::string(40, 'x') + ".ivra"] = f[name];
             f.erase(name);
         }},
    };
    // Taken once for all cases. Every refusal must leave the unit as it was, so a change made by
    // one case also shows in those that follow.
    const Running before = Now();
    int iCase = 0;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // A new copy and a folder of its own for each case, so that no damage adds up and no file
        // of an earlier case completes a set with a missing one.
        Files set = m_good;
        c.damage(set);
        const std::string dir = "/mnt/usb/damaged" + std::to_string(iCase++) + "/";
        ASSERT_NO_FATAL_FAILURE(WriteFolder(dir, set));
        EXPECT_EQ(ImportAnswer(1, 0), m_pUnit->Import(dir).payload);
        EXPECT_TRUE(before == Now());
        EXPECT_TRUE(TempFiles().empty());
    }
    /* the good set itself comes in */
    EXPECT_EQ(ImportAnswer(0, 9), m_pUnit->Import("/mnt/usb/good/").payload);
    EXPECT_EQ(kSource[1].u32Level, Level(m_pUnit->Equip(0x1002)));
    EXPECT_EQ(55, Param(kTypeA, kAlarmLow).u16GenerateDelay);
    EXPECT_EQ(0, Enable(m_pUnit->Equip(0x1003), kAlarmLow));
    // Back to 1 from the 0 of SetUp. That the good set is accepted after twenty refusals shows
    // that these came from the damage and left nothing behind that blocks an import.
    EXPECT_EQ(1, Enable(m_pUnit->Equip(0x1004), kAlarmHigh));
}

TEST_F(ImportSetTest, APowerCutAtAnyWriteOfTheImportLeavesTheOldSetOrTheNewOne)
{
    const Files before = Folder("/home/sys_cfg/");
    // Removes everything before writing the old files back. Overwriting alone would leave behind
    // files that exist only after an import, such as staged ones or the marker, and the next cut
    // would not start from the old state.
    auto Restore = [&] {
        for (const auto &file : Folder("/home/sys_cfg/")) {
            (void)BRD_Unlink(("/home/sys_cfg/" + file.first).c_str());
        }
        WriteFolder("/home/sys_cfg/", before);
    };
    // An import without a cut gives the reference for the new state. It must differ from the old
    // one, or the two counters below could not tell the outcomes apart.
    ASSERT_EQ(ImportAnswer(0, 9), m_pUnit->Import("/mnt/usb/good/").payload);
    const Files after = Folder("/home/sys_cfg/");
    ASSERT_FALSE(before == after);
    /* The set's files as staged, taken from the first cut that finds them all
     * staged; the reloads after each rename may change other files, and a
     * start makes the same changes from the new set. */
    Files staged;
    u32 u32Old = 0;
    u32 u32New = 0;
    const u32 u32Points = zevtest::ForEachKillPoint(
        Restore, [&] { (void)m_pUnit->Import("/mnt/usb/good/"); },
        [&](u32 u32Point) {
            // The marker exists only once all files are staged, which the count of nine confirms.
            // It holds one live path per line, and the staged content lies beside it under the
            // same path with "temp" added. The first such cut fills the map and later ones leave
            // it alone.
            if (staged.empty() && zevtest::BoardFileExists(EQM_IMPORT_MARKER_PATH)) {
                std::stringstream marker(zevtest::ReadBoardFile(EQM_IMPORT_MARKER_PATH));
                for (std::string live; std::getline(marker, live);) {
                    const std::string name = live.substr(live.rfind('/') + 1);
                    staged[name] = zevtest::ReadBoardFile(live + "temp");
                }
                ASSERT_EQ(9u, staged.size());
            }
            /* the next start: an import with its marker is finished, one without it undone */
            (void)CEquipImportConfig::GetInstance()->Init();
            const Files now = Folder("/home/sys_cfg/");
            EXPECT_TRUE(TempFiles().empty()) << "kill point " << u32Point;
            // The usual outcomes are settled by comparing whole folders. What is left is a folder
            // that equals neither, and it is accepted only if each file of the set has its staged
            // content or the content after a complete import.
            if (now == before) {
                ++u32Old;
                return;
            }
            if (now == after) {
                ++u32New;
                return;
            }
            ASSERT_FALSE(staged.empty()) << "kill point " << u32Point << ": changed before the set was staged";
            std::string mixed;
            for (const auto &file : staged) {
                const auto it = now.find(file.first);
                const std::string got = (it != now.end()) ? it->second : "<none>";
                // Collects the misplaced files instead of stopping at the first, so a failure
                // message shows the whole mixture. An old file among new ones ends up here, as
                // does a missing one.
                if (got != file.second && got != after.at(file.first)) {
                    mixed += file.first + "; ";
                }
            }
            EXPECT_EQ("", mixed) << "kill point " << u32Point << ": files of the set not in place";
            ++u32New;
        });
    // No kill points means that processes cannot be traced on this host. The test is then skipped,
    // since the two counters would be 0 and prove nothing.
    if (u32Points == 0) {
        GTEST_SKIP() << "no process tracing here";
    }
    // Both outcomes must have occurred. If one counter stayed at 0, the cuts would have covered
    // only one side of the point at which the import becomes final.
    EXPECT_GT(u32Old, 0u);
    EXPECT_GT(u32New, 0u);
    EXPECT_FALSE(staged.empty()) << "some cut fell between the marker and the last rename";
    EXPECT_FALSE(zevtest::BoardFileExists(EQM_IMPORT_MARKER_PATH));
}

TEST_F(ImportSetTest, AStartFinishesAMarkedSetAndRemovesAnUnmarkedOne)
{
    const Files before = Folder("/home/sys_cfg/");
    const std::string live = "/home/sys_cfg/eqmg_equip_almenable.ivra";
    // Differs from the live content by its ending, so a finished rename is visible. It also shows
    // that the start completes a marked rename without judging the content again.
    const std::string staged = zevtest::ReadBoardFile(live) + "new";
    /* staged without its marker: the import never began to rename */
    zevtest::WriteBoardFile(live + "temp", staged);
    ASSERT_EQ(0, CEquipImportConfig::GetInstance()->Init());
    EXPECT_TRUE(before == Folder("/home/sys_cfg/"));
    /* staged with its marker, beside a name the marker may not name */
    zevtest::WriteBoardFile(live + "temp", staged);
    zevtest::WriteBoardFile("/home/sys_cfg/timemg_cfg.ivratemp", "not an import's");
    const std::string renamed = "/home/sys_cfg/eqmg_equip_almrelation.ivra";   /* renamed before the cut */
    ASSERT_TRUE(zevtest::BoardFileExists(renamed));
    // Three lines for three situations: a staged file to be renamed, a name that does not belong
    // to an import and must not be followed, and a file without a staged copy, which counts as
    // renamed already and must stay as it is.
    zevtest::WriteBoardFile(EQM_IMPORT_MARKER_PATH, live + "\n/home/sys_cfg/timemg_cfg.ivra\n" + renamed + "\n");
    ASSERT_EQ(0, CEquipImportConfig::GetInstance()->Init());
    EXPECT_EQ(staged, zevtest::ReadBoardFile(live)) << "the marked rename is finished";
    EXPECT_FALSE(zevtest::BoardFileExists(live + "temp"));
    EXPECT_FALSE(zevtest::BoardFileExists(EQM_IMPORT_MARKER_PATH));
    EXPECT_NE("not an import's", zevtest::ReadBoardFile("/home/sys_cfg/timemg_cfg.ivra"));
    EXPECT_EQ(before.at("eqmg_equip_almrelation.ivra"), zevtest::ReadBoardFile(renamed));
}

TEST_F(ImportSetTest, FoldersOutsideTheTransferAreasAreNotRead)
{
    // The good set goes to both places, so a refusal can only come from where the folder lies. The
    // copy under /tmp is accepted at the end.
    ASSERT_NO_FATAL_FAILURE(WriteFolder("/mnt/log/set/", m_good));
    ASSERT_NO_FATAL_FAILURE(WriteFolder("/tmp/good/", m_good));
    // The link points to a folder that is itself importable, so it is the link in the path that is
    // refused and not its target.
    ASSERT_EQ(0, symlink(zevtest::HostPath("/tmp/good").c_str(), zevtest::HostPath("/mnt/usb/link").c_str()));
    const Running before = Now();
    const std::string longDir = "/mnt/usb/" + std::string(90, 'd') + "/";   /* 100 bytes */
    for (const std::string &dir :
         std::vector<std::string>{"/mnt/log/set/", "/tmp/../mnt/log/set/", "/mnt/usb/link/", "/mnt/usb/nothing/", longDir}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(ImportAnswer(1, 0), m_pUnit->Import(dir).payload);
        EXPECT_TRUE(before == Now());
    }
    /* the same files in an area are taken */
    EXPECT_EQ(ImportAnswer(0, 9), m_pUnit->Import("/tmp/good/").payload);
}

TEST_F(ImportSetTest, AnAmbiguousInstanceIsLeftOutAndTheRestComesIn)
{
    Files set = m_good;
    const std::string name = NameWith(set, "eqmg_equip_T8030N0001");
    // A second file for rank 1 of type 0x8030, equal in content and different only in its stamp.
    // Neither is chosen, and the instance is left out altogether.
    set["eqmg_equip_T8030N0001_" + std::string(20, '0') + "_0101000000.ivra"] = set[name];
    ASSERT_NO_FATAL_FAILURE(WriteFolder("/mnt/usb/twice/", set));
    const std::string liveA1 = zevtest::ReadBoardFile(SettingsPath(kTypeA, 0x1002));

    // The folder holds ten files; the two for rank 1 are left out and eight come in. Unlike a
    // missing file, a doubled one does not refuse the whole set, but the status tells of it.
    EXPECT_EQ(ImportAnswer(EQM_ERR_IMPORT_AMBIGUOUS, 8), m_pUnit->Import("/mnt/usb/twice/").payload);
    EXPECT_EQ(liveA1, zevtest::ReadBoardFile(SettingsPath(kTypeA, 0x1002)));
    EXPECT_EQ(kSource[1].u32Level + 1, Level(m_pUnit->Equip(0x1002)));
    EXPECT_EQ(kSource[2].u32Level, Level(m_pUnit->Equip(0x1003)));
    EXPECT_EQ(55, Param(kTypeA, kAlarmLow).u16GenerateDelay);
}

TEST_F(ImportSetTest, AFileThatCannotBePutInPlaceFailsWithCopyErr)
{
    /* the live enable file cannot be replaced: a folder holding a file stands in its place */
    ASSERT_EQ(0, BRD_Unlink("/home/sys_cfg/eqmg_equip_almenable.ivra"));
    // A file cannot be renamed over a folder, so this fails at the last step, after the set has
    // been checked and accepted. That is why the count here is 8 and not the 0 of a refused set.
    ASSERT_EQ(0, BRD_MkdirAll("/home/sys_cfg/eqmg_equip_almenable.ivra", 0755));
    zevtest::WriteBoardFile("/home/sys_cfg/eqmg_equip_almenable.ivra/keep", "x");
    const std::string answer = m_pUnit->Import("/mnt/usb/good/").payload;
    EXPECT_EQ(ImportAnswer(1, 8), answer) << "every other file came in";
    EXPECT_NE(std::string::npos, RunLog().find("Copy err=ffff"))
        << RunLog();
    // The staged copy of the file that failed is cleaned up as well, so no later start finds it.
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ("x", zevtest::ReadBoardFile("/home/sys_cfg/eqmg_equip_almenable.ivra/keep"));
}

TEST_F(ImportSetTest, AnEmptyFolderImportsNothing)
{
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/usb/empty", 0755));
    const Running before = Now();
    EXPECT_EQ(ImportAnswer(1, 0), m_pUnit->Import("/mnt/usb/empty/").payload);
    EXPECT_TRUE(before == Now());
}

TEST_F(ImportSetTest, OlderAlarmFilesAreConvertedInTheFolderAndImported)
{
    /* an older unit's alarm file of type 0x8030: head {1; type}, records {alarm id; relay, delays, level} */
    const std::string old = std::string("\x01\x00\x00\x00", 4) + U16s({kTypeA}) + U16s({1}) +
                            U16s({kAlarmLow}) + U16s({0, 11, 12, 2});
    // The set consists of this file alone. No settings are present, and enables and relations are
    // not asked for as they are in a set with settings.
    ASSERT_NO_FATAL_FAILURE(WriteFolder("/mnt/usb/old/", {{"eqmg_equip_alm_8030_" + std::string(20, '0') + "_0101000000.ivra", old}}));

    // Two files come in although one was supplied: the conversion writes an alarm file in the
    // newer form and a relation file into the same folder, and these are imported. Their names
    // carry neither site nor stamp.
    EXPECT_EQ(ImportAnswer(0, 2), m_pUnit->Import("/mnt/usb/old/").payload);
    const Files folder = Folder("/mnt/usb/old/");
    EXPECT_EQ(1u, folder.count("eqmg_equip_almv2_8030.ivra"));
    EXPECT_EQ(1u, folder.count("eqmg_equip_almrelation.ivra"));
    EXPECT_EQ(folder.at("eqmg_equip_almv2_8030.ivra"), zevtest::ReadBoardFile(AlarmPath(kTypeA)));
    const EquipAlarmParam stLow = Param(kTypeA, kAlarmLow);
    EXPECT_EQ(2, stLow.u16Level);
    EXPECT_EQ(11, stLow.u16GenerateDelay);
    EXPECT_EQ(12, stLow.u16ClearDelay);
    /* the settings were not part of it */
    EXPECT_EQ(kSource[1].u32Level + 1, Level(m_pUnit->Equip(0x1002)));
}

TEST_F(ConfigTransferTest, LeftoverTemporaryFilesAreRemovedAtStart)
{
    for (const char *psz : {"/home/sys_cfg/eqmg_equip_80301002.ivratemp", "/home/sys_cfg/eqmg_equip_almv2_8030.ivratemp",
                            "/home/sys_cfg/eqmg_equip_almenable.ivratemp", "/home/sys_cfg/eqmg_equip_almrelation.ivratemp",
                            "/home/sys_cfg/eqmg_equip_80301002.ivra", "/home/sys_cfg/timemg_cfg.ivratemp"}) {
        // Written before Start, as the clean-up is part of the unit's initialization. Four are
        // temporary files of this configuration and must go; the live settings file stays, and so
        // does the temporary file of another owner.
        zevtest::WriteBoardFile(psz, "x");
    }
    m_pUnit = std::make_unique<CTestUnit>();
    ASSERT_NO_FATAL_FAILURE(m_pUnit->Start());
    EXPECT_EQ(std::vector<std::string>{"timemg_cfg.ivratemp"}, TempFiles());
    EXPECT_TRUE(zevtest::BoardFileExists("/home/sys_cfg/eqmg_equip_80301002.ivra"));
}

/* ---- the other export items and where an export may go ---- */

TEST_F(ConfigTransferTest, RecordItemsAreCopiedUnderTheSiteNameAndAStamp)
{
    ASSERT_NO_FATAL_FAILURE(StartSourceUnit());
    const char *const kHistory[] = {"/mnt/log/alarmg_critical.ivra", "/mnt/log/alarmg_minor.ivra",
                                    "/mnt/log/alarmg_warning.ivra"};
    for (const char *psz : kHistory) {
        zevtest::WriteBoardFile(psz, std::string("history of ") + psz);
    }
    zevtest::WriteBoardFile(IVRA_USER_LOG_PATH, "user log");
    // One entry before and one after the copy: the first must be in the exported run log, the
    // second in the log that goes on.
    IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "before the export");

    /* no major-alarm file: its byte says so and the item still succeeds */
    const std::string items = std::string(1, '\xA2') + '\xA8' + '\xA9';
    EXPECT_EQ(U16s({0}) + "\x03" + "\x04\x01\x02\x01\x01" + "\x01\x01" + "\x01\x01",
              m_pUnit->Export("/tmp/", items).payload);
    IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "after the export");

    const Files tmp = Folder("/tmp/");
    const std::string tail = "_" + std::string(kSite) + R"(_\d{10}\.ivra)";
    for (const char *psz : kHistory) {
        // Cuts the 9 characters of "/mnt/log/" and the 5 of ".ivra". The path of the critical
        // history has 29 characters, which leaves the 15 of "alarmg_critical".
        const std::string stem = std::string(psz).substr(9, strlen(psz) - 9 - 5);
        const std::string name = NameWith(tmp, stem + "_");
        EXPECT_TRUE(zevtest::MatchesPattern(name, stem + tail)) << name;
        EXPECT_EQ(std::string("history of ") + psz, tmp.at(name));
    }
    EXPECT_EQ(0u, tmp.count("alarmg_major"));
    EXPECT_EQ("user log", tmp.at(NameWith(tmp, "usrmg_user_c02_log_")));
    const std::string runLog = tmp.at(NameWith(tmp, "run_log_"));
    EXPECT_TRUE(zevtest::MatchesPattern(NameWith(tmp, "run_log_"), "run_log" + tail));
    EXPECT_NE(std::string::npos, runLog.find("before the export"));
    /* the log goes on in the run log once the copy is made */
    EXPECT_NE(std::string::npos, RunLog().find("after the export"));

    /* a folder with a name prefix puts it in front of every name */
    EXPECT_EQ(U16s({0}) + "\x01\x01\x01", m_pUnit->Export("/tmp/ms_", "\xA9").payload);
    EXPECT_EQ("user log", Folder("/tmp/").at(NameWith(Folder("/tmp/"), "ms_usrmg_user_c02_log_")));
}

TEST_F(ConfigTransferTest, AnUnknownItemGetsNoAnswerAndNoItemsAnEmptyOne)
{
    ASSERT_NO_FATAL_FAILURE(StartSourceUnit());
    // One known item does not save the request: the unknown one stops all of it before anything is
    // copied. Ask returns an empty payload when no answer came, whereas the request without items
    // below gets a status and a count of 0.
    EXPECT_EQ("", m_pUnit->Export("/tmp/", std::string(1, '\xA1') + '\xA5').payload);
    EXPECT_TRUE(Folder("/tmp/").empty()) << "nothing is copied for a request that names an unknown item";
    EXPECT_EQ(U16s({0}) + std::string(1, '\0'), m_pUnit->Export("/tmp/", "").payload);
}

TEST_F(ConfigTransferTest, AnExportOutsideTheTransferAreasCopiesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartSourceUnit());
    zevtest::WriteBoardFile("/mnt/log/alarmg_active.ivra", "active alarms");
    ASSERT_EQ(0, symlink(zevtest::HostPath("/home/sys_cfg").c_str(), zevtest::HostPath("/mnt/usb/cfg").c_str()));
    const Files before = Folder("/home/sys_cfg/");
    // The answer has one byte for the result of each file, so only the low byte of the error code
    // appears in it.
    const std::string refused(1, static_cast<char>(EQM_ERR_PATH_REFUSED & 0xFF));
    // The live folder itself, the same folder by way of "..", the same through a link, another
    // folder outside the areas, and a path that does not begin at the root.
    for (const std::string &dir :
         std::vector<std::string>{"/home/sys_cfg/", "/tmp/../home/sys_cfg/", "/mnt/usb/cfg/", "/mnt/log/", "tmp/"}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(U16s({1}) + "\x01\x01" + refused, m_pUnit->Export(dir, "\xA1").payload);
        EXPECT_EQ(U16s({1}) + "\x01\x09" + std::string(9, refused[0]), m_pUnit->Export(dir, kConfigItem).payload);
    }
    EXPECT_EQ(before, Folder("/home/sys_cfg/"));
    // Still just the file written above: the export into its own source folder has added no copy.
    EXPECT_EQ(1u, Folder("/mnt/log/").size());
    /* a folder that is not there, and one too long to take */
    EXPECT_EQ(U16s({1}) + "\x01\x01\x04", m_pUnit->Export("/tmp/nothing/", "\xA1").payload);
    // 5 + 145 + 1 gives 151 bytes. This gets a code of its own, distinct from the 4 for a folder
    // that does not exist.
    const std::string longDir = "/tmp/" + std::string(145, 'd') + "/";
    EXPECT_EQ(U16s({1}) + "\x01\x01" + std::string(1, static_cast<char>(EQM_ERR_EXPORT_DIR_LONG & 0xFF)),
              m_pUnit->Export(longDir, "\xA1").payload);
}

TEST(ExportNames, TheSiteNameIsUsedOnlyWhenItIsTwentyLettersAndDigits)
{
    const struct {
        const char *pszName;   /* 20 bytes, or null for no system equipment */
        const char *pszPart;
    } kCases[] = {
        {"SITE0123456789ABCDEF",      "_SITE0123456789ABCDEF"},
        {"site12\0\0\0\0\0\0\0\0\0\0\0\0\0", "_00000000000000000000"},
        {"SITE-123456789ABCDEF",      "_00000000000000000000"},
        {"SITE 123456789ABCDEF",      "_00000000000000000000"},
        {nullptr,                     "_00000000000000000000"},
    };
    for (const auto &c : kCases) {
        // Room for the underscore, twenty characters and the terminator. A name with a single
        // unfit character is replaced as a whole by zeros, never in part, so the length of this
        // name part is the same in each case.
        char sz[22] = {0};
        EquipExportNamePart(reinterpret_cast<const u8 *>(c.pszName), sz);
        EXPECT_STREQ(c.pszPart, sz) << (c.pszName != nullptr ? c.pszName : "(none)");
    }
}

}  // namespace
}  // namespace eqmtest
