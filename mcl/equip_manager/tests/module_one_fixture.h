/*
 * Fixture of the tests that talk to module 1 by message: a fresh board, the
 * log, the message manager, an initialised equipment manager with the
 * registration objects of the start-up and the IO-resource manager, and a
 * set of client modules whose queues the test reads. "EQMTASK" holds its
 * events (the start flag is never set), so the test thread itself drains
 * module 1 and every answer is in the client's queue when a send returns.
 *
 * Also a model whose settings the model applies (asynchronously or at
 * once) and whose checks and veto the test decides.
 */
#ifndef EQM_MODULE_ONE_FIXTURE_H
#define EQM_MODULE_ONE_FIXTURE_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "messages.h"
#include "run_log.h"
#include "test_model.h"

namespace eqmtest {

/* Little-endian u16 fields, as a payload carries them. */
inline std::string U16s(std::initializer_list<unsigned> values)
{
    std::string out;
    for (unsigned v : values) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    return out;
}

inline std::string U32(u32 v) { return U16s({v & 0xFFFFu, v >> 16}); }

using Reply = zevtest::Reply;

constexpr u16 kSetType = 0x8007;
constexpr u32 kClientEvent = 0x40000000u;   /* a bit "EQMTASK" has no handler for */

/* Signals of the model with model-applied settings. */
enum : u16 {
    kModelAsync = 0x3001,   /* u32 [0, 100], persistent, applied by the model later */
    kModelSync = 0x3002,    /* u32 [0, 100], persistent, applied by the model at once */
    kBaseSet = 0x3003,      /* u32 [0, 100], persistent, applied by the base */
    kLimA = 0x3004,         /* s32, limits [-100, B] by expression */
    kLimB = 0x3005,         /* s32, limits [A, 100] by expression */
    kChecked = 0x3006,      /* u32 without limits, check expression "value <= kBaseSet" */
    kPlainSet = 0x3007,     /* u32 [0, 1000], not persistent */
    kSample = 0x1001,       /* sampled u32 [0, 100000] */
    kRawSet = 0x3008,       /* 6-byte setting of type 15 */
};

class CSetModel : public CIvraEquipmentBase {
public:
    CSetModel(u16 u16EquipId, u32 u32Handle, u16 u16TypeId = kSetType);
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 CheckSetSigs(const void *pBlocks, u16 u16Count) override;
    u16 OnSetSigResult(u16 u16EquipId, u16 u16SigId, u8 *pu8Result) override;
    u16 ResumeDefault() override
    {
        ++m_u32Resumes;
        return m_u16ResumeResult;
    }

    u16 m_u16InitResult = 0;
    u16 m_u16SetSigResult = 0;       /* what SetSig answers */
    bool m_bFinishInSetSig = false;   /* an asynchronous model that finishes within SetSig */
    u16 m_u16CheckResult = 0;
    u16 m_u16PortResult = 0x66;
    u16 m_u16ResumeResult = 0;
    u32 m_u32Resumes = 0;
    u32 m_u32PortMsgs = 0;
    std::vector<u16> m_setSigCalls;
    /* values in memory while the model's check ran */
    std::vector<u32> m_baseSetAtCheck;
    struct Told {
        u16 u16EquipId;
        u16 u16SigId;
        u8 u8Result;
    };
    std::vector<Told> m_told;
};

class ModuleOneTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    static constexpr u16 kClients[] = {20, 21, 22, 24, 26, 27, 28, 29, 30, 31, 32, 41, 54};

    void SetUp() override;
    void TearDown() override;

    /* Through the message processor, with its result. */
    u16 Dispatch(u16 u16Src, u16 u16Type, const std::string &payload, u16 u16Sequence = 7);
    /* Posted to module 1 and drained from its queue, as "EQMTASK" does. */
    void Post(u16 u16Src, u16 u16Type, const std::string &payload, u16 u16Sequence = 7);
    /* Every message waiting for a module; module 1 has answered when a send returns. */
    static std::vector<Reply> RecvAll(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    /* The one reply a request got, or an empty payload of type 0 when there was none or more than one. */
    Reply Only(u16 u16Module);

    CTestEquip *AddTestEquip(u16 u16EquipId, u16 u16TypeId = kType);
    CSetModel *AddSetModel(u16 u16EquipId, u16 u16TypeId = kSetType);
    CTestFactory *AddFactory(std::vector<u16> types);
    void RemoveEquip(CIvraEquipmentBase *pEquip);
    /* Runs the data-block ticks of one equipment (as the periodic step does before its run). */
    static void Ticks(CIvraEquipmentBase *pEquip, u32 u32Count);

    CIvraEquipManager *m_pManager = nullptr;
    std::vector<std::unique_ptr<CIvraEquipmentBase>> m_equips;
    std::vector<std::unique_ptr<CTestFactory>> m_factories;
};

template <typename T>
std::string Bytes(T value)
{
    return std::string(reinterpret_cast<const char *>(&value), sizeof(T));
}

u32 ValueOf(CIvraEquipmentBase *pEquip, u16 u16SigId);

}  // namespace eqmtest

#endif
