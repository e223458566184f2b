/*
 * Fuzz target: the board's A/D block (224 bytes of device 0xC401) as the
 * battery group's sampler, the system equipment's bus-voltage step, the
 * LLVD-circuit shunt and the sense inputs read it. The first four bytes
 * choose the group's detection mode, shunt count, board string count and
 * the LLVD shunt; the rest is the block (zero-padded). Runs on a temporary
 * board root, removed at exit.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>

#include "alarm_manager.h"
#include "batt_equip_factory.h"
#include "batt_group_sampler.h"
#include "board.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "equip_sig_access.h"
#include "fuzz_board.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_flex_channel.h"
#include "ivra_log.h"
#include "ivra_perf_mgr.h"
#include "msg_manager.h"
#include "system_board_inputs.h"
#include "system_bus_voltage.h"
#include "system_equip_factory.h"
#include "system_load_current.h"

namespace {

// Head and block together bound the input at 4 + 224 = 228 bytes; a longer one is turned away
// before the block file is written.
constexpr size_t kBlock = 224;
constexpr size_t kHead = 4;
const u32 kCfg[BATT_FACTORY_CFG_WORDS] = {0x8001, 0x2101, 0x1184, 0x1181, 0x2061, 0x2060,
                                          0x1185, 0x1183, 0x800F, 0x100B, 0x8022, 0x1003};

// Filled by the Site constructor, so s_site has to exist before the block file is opened.
std::string g_adcPath;

// Lives as long as the process: signal values and counters that one input does not overwrite carry
// over to the next.
struct Site {
    CSystemEquipFactory sysFactory;
    CBattEquipFactory battFactory{kCfg};
    Site()
    {
        static const u32 s_au32Caps[IVRA_PERF_PARAM_COUNT] = {10000, 120000, 0, 10000, 10000, 0, 99000, 24800,
                                                               0, 0, 0, 12400, 0, 0, 0, 2480, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 0, 30000, 1240, 10};
        CIvraEquipManager *pManager = GetEquipManager();
        CAlarmManager *pAlarm = CAlarmManager::GetInstance();
        // The chain stops at the first failure and its order matters: the managers are up before a
        // factory creates equipment, and the system equipment exists before the battery group. A
        // failed start aborts, so no input runs on a half-built site.
        if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x100000) != 0 ||
            IVRA_MsgManagerInit() != 0 || pManager == nullptr || pManager->Init() != 0 ||
            GetTypeEquipAlarm() == nullptr || pAlarm == nullptr || pAlarm->Init(100, 100, 100, 100, 1) != 0 ||
            CPerformanceMgr::GetInstance()->Init(s_au32Caps, 1) != 0 || SystemEquip_BuildSysTypeDesc(4) != 0 ||
            sysFactory.CreateEquip() != 0 || battFactory.CreateEquip() != 0 || battFactory.GetGroup() == nullptr) {
            abort();
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        (void)DRV_CfgInit();
        FlexLoadChannelCfg();
        char szPath[BRD_PATH_MAX];
        if (BRD_MapPath(DRV_ADC_BLOCK_PATH, szPath, sizeof(szPath)) != 0) {
            abort();
        }
        g_adcPath = szPath;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Site s_site;
    if (uSize < kHead || uSize > kHead + kBlock) {
        return 0;
    }
    std::string block(reinterpret_cast<const char *>(pData + kHead), uSize - kHead);
    // An input of 10 bytes gives 6 block bytes and 218 zeros.
    block.resize(kBlock, '\0');
    // The temporary stream is closed at the end of this statement, so the whole block is in the
    // file before DRV_AdcInit runs.
    std::ofstream(g_adcPath, std::ios::binary | std::ios::trunc) << block;
    (void)DRV_AdcInit(ADC1_ID);
    // Masks and remainders keep the head bytes in range: 0-1, 0-6, 0-12 and 0-1. A second byte of
    // 16, for example, sets 16 % 7 = 2 shunts.
    CBattGroupEquipment *pGroup = s_site.battFactory.GetGroup();
    CSystemEquipment *pSystem = s_site.sysFactory.GetEquip();
    (void)EquipSetU32(pGroup, 0x208F, pData[0] & 1u);
    (void)EquipSetU32(pGroup, 0x2100, pData[1] % 7u);
    (void)EquipSetFloat(pGroup, 0x2120, static_cast<float>(pData[2] % 13u));
    (void)EquipSetU32(pSystem, 0x244A, pData[3] & 1u);
    // Each round samples first and then updates the string states, so a state that needs several
    // samples in a row can move on.
    for (int i = 0; i < 10; ++i) {
        SampleBattAd(pGroup);
        UpdateBattStringStates(pGroup);
    }
    SysAdBlockStep(pSystem);
    SysLlvdCurrentStep(pSystem);
    SysLoadFuseStep(pSystem);
    SysBreakerSenseStep(pSystem, 4, 0x1241, 0x1242);
    return 0;
}
