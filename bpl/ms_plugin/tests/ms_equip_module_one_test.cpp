/*
 * The master/slave plug-in's set command against the equipment manager
 * itself (module 1 of the module-one fixture, with its test model as the
 * system, equipment 1): the settings go through module 1's checked set path
 * (limits, check expressions), land in the equipment or are refused, and the
 * master's answer says which. The test plays the port task (module 10) and
 * reads the operation-log records (module 4); module 1's answers to module
 * 24 are handed to the plug-in's message processor as its task would.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "mcl_manager.h"
#include "module_one_fixture.h"
#include "msg_result.h"
#include "ms_equip_msg.h"
#include "ms_equip_records.h"
#include "ms_inproc_fixture.h"
#include "ms_plugin.h"
#include "ms_plugin_cmd_list.h"
#include "ms_plugin_msg_process.h"
#include "ms_test_frames.h"
#include "ms_test_records.h"

namespace {

using mstest::Answer;
using mstest::Bytes;
using mstest::Frame;
using mstest::Hex;

constexpr u16 kSystemType = 0x8001;

std::string Be32(u32 v)
{
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

class MsEquipModuleOneTest : public eqmtest::ModuleOneTest {
protected:
    void SetUp() override
    {
        eqmtest::ModuleOneTest::SetUp();
        const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
        ASSERT_EQ(0, IVRA_MsgModuleReg(mstest::kPort, u32Task, eqmtest::kClientEvent, 64));
        /* the user manager's queue may be the fixture's already: its records are read from it either way */
        const u16 u16User = IVRA_MsgModuleReg(IVRA_MODULE_USER, u32Task, eqmtest::kClientEvent, 64);
        ASSERT_TRUE(u16User == 0 || u16User == IVRA_MSG_ERR_REGISTERED) << u16User;
        m_pPlugin = CMsPlugin::GetInstance();
        ASSERT_NE(nullptr, m_pPlugin);
        m_pPlugin->SetRecords(mseqtest::kCmds, &mseqtest::kPortCfg, &mstest::kEquipCfg);
        m_pProc = CMsMessageProcessor::GetInstance();
        m_pProc->BindForTest(m_pPlugin);
        CEquipMsgProcess::GetInstance()->ResetForTest();
        CMsPluginCmdList::GetInstance()->Reset();
        m_pModel = AddSetModel(1, kSystemType);
        ToProcessor(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0,
                    mstest::EquipList({{kSystemType, {1}}}));
        ToProcessor(mstest::kPort, IVRA_MSG_PORT_SEND, 0, Bytes({0, 0, 9}));
        (void)RecvAll(IVRA_MODULE_EQUIP_MANAGER);
    }
    void TearDown() override
    {
        CMsPluginCmdList::GetInstance()->Reset();
        (void)RecvAll(mstest::kPort);
        (void)RecvAll(IVRA_MODULE_USER);
        eqmtest::ModuleOneTest::TearDown();
    }

    void ToProcessor(u16 u16From, u16 u16Type, u16 u16Seq, const std::string &payload)
    {
        mstest::ToProcessor(m_pProc, u16From, u16Type, u16Seq, payload);
    }

    /* The master's frame, then module 1 and the plug-in take turns until neither has anything left;
     * the answer frames the port got. */
    std::vector<std::string> Ask(u8 u8Code, u16 u16Value, const std::string &data)
    {
        ToProcessor(mstest::kPort, IVRA_MSG_PORT_SEND, 0, Frame(u8Code, u16Value, data));
        for (int round = 0; round < 8; round++) {
            EXPECT_EQ(0, m_pManager->ProcMsgQueue());
            std::vector<zevtest::Reply> back = RecvAll(IVRA_MODULE_MS_PLUGIN);
            if (back.empty()) {
                break;
            }
            for (const zevtest::Reply &r : back) {
                ToProcessor(r.src, r.type, r.seq, r.payload);
            }
        }
        std::vector<std::string> out;
        for (const zevtest::Reply &r : RecvAll(mstest::kPort)) {
            out.push_back(Hex(r.payload));
        }
        return out;
    }

    CMsPlugin *m_pPlugin = nullptr;
    CMsMessageProcessor *m_pProc = nullptr;
    eqmtest::CSetModel *m_pModel = nullptr;
};

TEST_F(MsEquipModuleOneTest, SettingsWithinTheirLimitsLandAndOthersAreRefusedToTheMaster)
{
    using eqmtest::kBaseSet;
    using eqmtest::kChecked;
    using eqmtest::kPlainSet;
    using eqmtest::ValueOf;
    const std::vector<std::string> ok = {Hex(Answer(0xC9, 0x0101, Bytes({0})))};
    EXPECT_EQ(ok, Ask(0xC9, 0x0101, Be32(30) + Be32(500) + Be32(20)));
    EXPECT_EQ(30u, ValueOf(m_pModel, kBaseSet));
    EXPECT_EQ(500u, ValueOf(m_pModel, kPlainSet));
    EXPECT_EQ(20u, ValueOf(m_pModel, kChecked));
    std::vector<zevtest::Reply> log = RecvAll(IVRA_MODULE_USER);
    ASSERT_EQ(3u, log.size());
    const u32 au32Set[3] = {30, 500, 20};
    const u16 au16Sig[3] = {kBaseSet, kPlainSet, kChecked};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(IVRA_MSG_USR_OPER_LOG, log[i].type);
        EXPECT_EQ("MsPlugin", std::string(log[i].payload.c_str()));
        EXPECT_EQ(4, log[i].payload[24]) << "access channel";
        EXPECT_EQ(Hex(Bytes({0}) + mstest::Le16(kSystemType) + mstest::Le16(1) + mstest::Le16(au16Sig[i]) +
                      mstest::Le32(au32Set[i])),
                  Hex(log[i].payload.substr(25, 11)))
            << i;
    }

    /* beyond the setting's limit of 100: refused, the value kept */
    EXPECT_EQ(std::vector<std::string>{Hex(Answer(0xC9, 0x0102, Bytes({1})))}, Ask(0xC9, 0x0102, Be32(150)));
    EXPECT_EQ(30u, ValueOf(m_pModel, kBaseSet));
    /* the checked setting above the base setting: refused by its check */
    EXPECT_EQ(std::vector<std::string>{Hex(Answer(0xC9, 0x0103, Bytes({1})))},
              Ask(0xC9, 0x0103, Be32(30) + Be32(500) + Be32(40)));
    EXPECT_EQ(20u, ValueOf(m_pModel, kChecked));
    EXPECT_EQ(0u, CMsPluginCmdList::GetInstance()->Count());
}

}  // namespace
