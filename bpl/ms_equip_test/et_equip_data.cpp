/*
 * The test mode's equipment data: every 5 periods the equipment manager is
 * asked for the rectifier, TCU and TCUC ids and their signals and for 11
 * system configuration values; the answers (routed by the key the request
 * carried in the sequence field) are kept for the test commands. Command
 * 0xF8 reports the rectifiers' outputs.
 */
#include <cmath>
#include <cstring>

#include "et_answer.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_ms_et_comm.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"

namespace {

constexpr u16 kTypePsu = 0x8002;
constexpr u16 kTypeTcu = 0x800F;
constexpr u16 kTypeTcuc = 0x8023;
constexpr u8 kKindInt = 2;
constexpr u8 kKindFloat = 3;

const u16 kPsuSigs[4] = {0x1002, 0x1011, 0x1003, 0x1008};
const u16 kTcuSigs[ET_TCU_SIGS] = {0x1017, 0x1015, 0x1008, 0x1009, 0x100C, 0x100D,
                                   0x1010, 0x1011, 0x1012, 0x1013, 0x1014, 0x1019};
const u16 kTcucSigs[ET_TCUC_SIGS] = {0x1080, 0x1007, 0x1006, 0x1010, 0x1012, 0x1013, 0x1030, 0x1031,
                                     0x1032, 0x1033, 0x1034, 0x1035, 0x1036, 0x1081, 0x1082, 0x2140};

struct EtSysCfgSig {
    u16 u16EquipId;
    u16 u16SigId;
    u8 u8Kind;
};
const EtSysCfgSig kSysCfg[ET_SYSCFG_NUM] = {
    {4, 0x2032, kKindFloat}, {4, 0x2033, kKindFloat}, {1, 0x1102, kKindFloat}, {1, 0x1103, kKindFloat},
    {1, 0x1133, kKindFloat}, {1, 0x1134, kKindFloat}, {1, 0x1135, kKindFloat}, {1, 0x2448, kKindFloat},
    {1, 0x2449, kKindFloat}, {1, 0x2021, kKindInt},   {1, 0x244A, kKindInt},
};

u16 PostToModule(MsgHead *pstMsg, u16 u16Dst)
{
    const u16 u16Ret = IVRA_MsgPost(u16Dst, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

}  // namespace

/* Requests; 1 when the message cannot be had, else the post result. */
static u16 SendIdRequest(u16 u16Type, u16 u16Key)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_GET_TYPE_EQUIPS, u16Key, 2);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16Type, &pu8);
    return PostToModule(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
}

static u16 SendSigRequest(u16 u16Key, const u16 *pu16Ids, u16 u16Count, const u16 *pu16Sigs, u16 u16SigNum)
{
    const u32 u32Pairs = static_cast<u32>(u16Count) * u16SigNum;
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_GET_SIG_VALUES, u16Key,
                                    static_cast<u16>(2 + 4 * u32Pairs));
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(static_cast<u16>(u32Pairs), &pu8);
    for (u16 i = 0; i < u16Count; ++i) {
        for (u16 j = 0; j < u16SigNum; ++j) {
            IVRA_PutU16LE(pu16Ids[i], &pu8);
            IVRA_PutU16LE(pu16Sigs[j], &pu8);
        }
    }
    return PostToModule(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
}

void CMsEtComm::SetPsuGroupDefaults()
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_SET_SIG, 0, 28);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(3, &pu8);   /* the rectifier group */
    IVRA_PutU16LE(3, &pu8);
    const float fVolt = 53.5f;
    const float fLimit = 121.0f;
    const u32 u32On = 1;
    IVRA_PutU16LE(0x2001, &pu8);
    IVRA_PutU16LE(4, &pu8);
    memcpy(pu8, &fVolt, 4);
    pu8 += 4;
    IVRA_PutU16LE(0x2003, &pu8);
    IVRA_PutU16LE(4, &pu8);
    memcpy(pu8, &fLimit, 4);
    pu8 += 4;
    IVRA_PutU16LE(0x2024, &pu8);
    IVRA_PutU16LE(4, &pu8);
    memcpy(pu8, &u32On, 4);
    (void)PostToModule(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
}

u16 CMsEtComm::RegEquipChange()
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, 0);
    if (pstMsg == nullptr) {
        return 1;
    }
    (void)PostToModule(pstMsg, IVRA_MODULE_EQUIP_MANAGER);   /* a failed post counts as done */
    return 0;
}

u16 CMsEtComm::GetSysConfigSigValue()
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_GET_SIG_VALUES, 4, 2 + 4 * ET_SYSCFG_NUM);
    if (pstMsg == nullptr) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "IN GetSysConfigSigValue IVRA_MsgAlloc Fail");
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(ET_SYSCFG_NUM, &pu8);
    for (const EtSysCfgSig &row : kSysCfg) {
        IVRA_PutU16LE(row.u16EquipId, &pu8);
        IVRA_PutU16LE(row.u16SigId, &pu8);
    }
    const u16 u16Ret = PostToModule(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "IN GetSysConfigSigValue IVRA_MsgPost Fail");
    }
    return u16Ret;
}

void CMsEtComm::RefreshEquipData()
{
    if (m_u32Ready != 1) {
        return;
    }
    SetPsuGroupDefaults();
    if (SendIdRequest(kTypePsu, 1) != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Get Psu EquipIdByEquipType ERR");
        return;
    }
    if (SendIdRequest(kTypeTcu, 5) != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Get TCU EquipIdByEquipType ERR");
        return;
    }
    if (SendIdRequest(kTypeTcuc, 11) != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Get Tcuc EquipIdByEquipType ERR");
        return;
    }
    if (GetSysConfigSigValue() != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Get EquipSigValue ERR");
    }
}

void CMsEtComm::ProcMclMsg(const MsgHead *pstMsg)
{
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_EQUIP_CHANGE) {
        SetPsuGroupDefaults();
        return;
    }
    CPayloadReader r(pstMsg);
    switch (pstMsg->u16Sequence) {
        case 1: {   /* rectifier ids */
            r.Skip(2);
            u16 n = r.U16();
            n = (n > ET_PSU_MAX) ? static_cast<u16>(ET_PSU_MAX) : n;
            m_u16PsuCount = n;
            for (u16 i = 0; i < n; ++i) {
                m_au16PsuIds[i] = r.U16();
            }
            if (n != 0 && SendSigRequest(3, m_au16PsuIds, n, kPsuSigs, 4) != 0) {
                IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_INF, "Send To Mcl GetPsuOutput ERR");
            }
            IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "PSU FIND NUM  = %x", n);
            break;
        }
        case 3: {   /* rectifier signals */
            if (r.U16() != 0) {
                IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Recev PsuSig uRespCode Err");
                break;
            }
            const u16 n = r.U16();
            if (n != 4u * m_u16PsuCount) {
                IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Recev Psu Equip Sig NUM Err,FACT_NUM= %d", n);
                break;
            }
            for (u16 i = 0; i < m_u16PsuCount; ++i) {
                r.Skip(6);
                m_au8PsuAddr[i] = static_cast<u8>(r.U32());
                for (u32 j = 0; j < ET_PSU_VALUES; ++j) {
                    r.Skip(6);
                    m_au32PsuValues[j][i] = r.U32();
                }
            }
            break;
        }
        case 4: {   /* system configuration */
            const u16 u16Resp = r.U16();
            if (u16Resp != 0) {
                IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR,
                         "IN SaveSysConfigSigValue u16RespCode ERR u16RespCode =%d", u16Resp);
                break;
            }
            const u16 n = r.U16();
            if (n != ET_SYSCFG_NUM) {
                IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Rece recev Equip Sig NUM Err ,TOTAL_NUM= %d", n);
                break;
            }
            u32 u32Float = 0;
            u32 u32Int = 0;
            for (u16 i = 0; i < ET_SYSCFG_NUM; ++i) {
                const u16 u16Equip = r.U16();
                const u16 u16Sig = r.U16();
                if (u16Equip != kSysCfg[i].u16EquipId || u16Sig != kSysCfg[i].u16SigId) {
                    IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR,
                             "Equip SigId Err ,SigIndex = %d, u16EquipId = %x, u16SigId = %x", i, u16Equip, u16Sig);
                    break;
                }
                r.Skip(2);
                const u32 u32Bits = r.U32();
                if (kSysCfg[i].u8Kind == kKindFloat) {
                    memcpy(&m_afSysCfg[u32Float++], &u32Bits, 4);
                } else {
                    m_au32SysCfg[u32Int++] = u32Bits;
                }
            }
            break;
        }
        case 5: {   /* TCU ids */
            r.Skip(2);
            u16 n = r.U16();
            n = (n > ET_TCU_MAX) ? static_cast<u16>(ET_TCU_MAX) : n;
            m_u16TcuCount = n;
            for (u16 i = 0; i < n; ++i) {
                m_au16TcuIds[i] = r.U16();
            }
            if (n != 0) {
                (void)SendSigRequest(6, m_au16TcuIds, n, kTcuSigs, ET_TCU_SIGS);
            }
            IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "TCU FIND NUM  = %x", n);
            break;
        }
        case 6: {   /* TCU signals */
            if (r.U16() != 0) {
                IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Recev PsuSig uRespCode Err");
                break;
            }
            r.Skip(2);
            for (u16 i = 0; i < m_u16TcuCount; ++i) {
                for (u32 j = 0; j < ET_TCU_SIGS; ++j) {
                    r.Skip(6);
                    m_au32Tcu[i][j] = r.U32();
                }
            }
            break;
        }
        case 7:   /* rectifier-group signal reset */
            m_u16PsuGroupReset = r.U16();
            if (m_u16PsuGroupReset != 0) {
                IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Recev PsuSig uRespCode Err");
                break;
            }
            r.Skip(6);
            m_u16PsuGroupResetSig = r.U16();
            break;
        case 8:   /* configuration reset */
            m_u16ResumeResult = r.U16();
            if (m_u16ResumeResult != 0) {
                IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_INF, "Recev Resume Default Cfg Err");
            }
            break;
        case 9: {
            const u16 a = r.U16();
            const u16 b = r.U16();
            IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "EQ_SYS: Set north pro result %x %x", a, b);
            break;
        }
        case 10: {
            const u16 a = r.U16();
            const u16 b = r.U16();
            IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "EQ_SYS: Set north com mode result %x %x", a, b);
            break;
        }
        case 11: {   /* TCUC ids */
            r.Skip(2);
            u16 n = r.U16();
            n = (n > ET_TCUC_MAX) ? static_cast<u16>(ET_TCUC_MAX) : n;
            m_u16TcucCount = n;
            for (u16 i = 0; i < n; ++i) {
                m_au16TcucIds[i] = r.U16();
            }
            if (n >= 1) {
                (void)SendSigRequest(12, m_au16TcucIds, n, kTcucSigs, ET_TCUC_SIGS);
            }
            break;
        }
        case 12: {   /* TCUC signals */
            if (r.U16() != 0) {
                IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_INF, "Tcuc ET Err");
                break;
            }
            r.Skip(2);
            for (u16 i = 0; i < m_u16TcucCount; ++i) {
                for (u32 j = 0; j < ET_TCUC_SIGS; ++j) {
                    r.Skip(4);
                    const u16 u16Len = r.U16();
                    if (u16Len == 2) {
                        m_au16Tcuc[i][j] = r.U16();
                    } else if (u16Len == 4 && (kTcucSigs[j] == 0x1012 || kTcucSigs[j] == 0x1013)) {
                        const u32 u32Bits = r.U32();
                        float f = 0;
                        memcpy(&f, &u32Bits, 4);
                        if (IVRA_IsValidValue(8, &f) == 0) {
                            m_au16Tcuc[i][j] = static_cast<u16>(u32Bits);
                        } else if (f < 0) {
                            /* sign and magnitude; a magnitude beyond 15 bits is cut to them */
                            const float fMag = std::fabs(f);
                            const u32 u32Mag = (fMag < 65536.0f) ? static_cast<u32>(fMag) : 0x7FFFu;
                            m_au16Tcuc[i][j] = static_cast<u16>(0x8000u | (u32Mag & 0x7FFFu));
                        } else {
                            m_au16Tcuc[i][j] = (f < 4294967296.0f) ? static_cast<u16>(static_cast<u32>(f)) : 0xFFFF;
                        }
                    } else if (u16Len == 4) {
                        m_au16Tcuc[i][j] = static_cast<u16>(r.U32());
                    }
                }
            }
            break;
        }
        default:
            break;
    }
}

u16 CMsEtComm::FindPsuByAddr(u8 u8Addr, u8 *pu8Index) const
{
    for (u16 i = 0; i < m_u16PsuCount; ++i) {
        if (m_au8PsuAddr[i] == u8Addr) {
            *pu8Index = static_cast<u8>(i);
            return 1;
        }
    }
    return 0;
}

void CMsEtComm::AnswerPsuOutput(const MsgHead *pstMsg)
{
    (void)pstMsg;
    MsgHead *pstAns = EtAllocAnswer(157);
    if (pstAns == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    EtPackFrameHead(&pu8, ET_DEV_TYPE_UNIT, 0xF8, 157);
    for (u8 a = 1; a <= ET_PSU_MAX; ++a) {
        u8 u8Index = 0;
        const bool bFound = FindPsuByAddr(a, &u8Index) == 1;
        *pu8++ = bFound ? a : 0xAA;
        for (u32 j = 0; j < ET_PSU_VALUES; ++j) {
            const u32 v = bFound ? m_au32PsuValues[j][u8Index] : 0xFFFFFFFFu;
            *pu8++ = static_cast<u8>(v >> 24);
            *pu8++ = static_cast<u8>(v >> 16);
            *pu8++ = static_cast<u8>(v >> 8);
            *pu8++ = static_cast<u8>(v);
        }
    }
    if (EtPostAnswer(pstAns) != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_INF, "IN Get PsuEquip Output Info IVRA_MsgPost Fail");
    }
}
