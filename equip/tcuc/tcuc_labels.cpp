/* The TCUC's three electronic labels, read one after the other through the maintenance manager. */
#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_sys_maintain_mgr.h"
#include "tcuc_equip.h"

// Reads the labels as a state machine that LabelStep advances call by call: wait, start the
// upload, poll for the length, poll for the data, store the label in its signal. NextLabel then
// picks the label to go on with or switches the reading off. The progress sits in m_stLabel, and
// RestartLabels must run first, since LabelStep does nothing while u8Enabled is 0.
#define LOG_TL(level, ...) IVRA_LogPrint(IVRA_MODULE_NMODBUS, (level), "tcuc_labels", __LINE__, __VA_ARGS__)

namespace {
struct LabelRow {
    u16 u16FileType;
    u16 u16Sig;
};
constexpr LabelRow kLabels[TCUC_LABELS] = {
    {0xB8, 0x1114},   /* the unit */
    {0xB9, 0x1115},   /* the cabinet */
    {0xBA, 0x1122},   /* the battery */
};
constexpr u32 kMaxAttempts = 10;
constexpr u16 kMaxPolls = 100;
}  // namespace

void CTcuc::FreeLabelBuffer()
{
    // Deleting a null pointer does nothing, and clearing the pointer lets this run again without a
    // double free.
    delete[] m_stLabel.pu8Buffer;
    m_stLabel.pu8Buffer = nullptr;
}

void CTcuc::RestartLabels()
{
    // Must come before the assignment, which overwrites the buffer pointer and would leak the
    // buffer of a half-read label.
    FreeLabelBuffer();
    m_stLabel = TcucLabelState{};
    m_stLabel.u16State = TCUC_LBL_WAIT;
    m_stLabel.u8Enabled = 1;
}

void CTcuc::NextLabel()
{
    for (u16 i = 0; i < TCUC_LABELS; ++i) {
        // Marked before the search, so a label that has used up its attempts is not picked again;
        // one already read stays read.
        if (m_stLabel.au32Attempts[i] >= kMaxAttempts && m_stLabel.au8Status[i] != TCUC_LBL_READ) {
            m_stLabel.au8Status[i] = TCUC_LBL_GIVEN_UP;
        }
    }
    const u16 u16Cur = m_stLabel.u16Index;
    u16 u16Found = TCUC_LABELS;
    // With label 1 current the search goes 2, 0, 1, so a label that failed comes round again only
    // when no other is pending.
    for (u16 k = 1; k <= TCUC_LABELS && u16Found == TCUC_LABELS; ++k) {
        /* the later labels first, then the earlier ones, the current one last */
        const u16 i = static_cast<u16>((u16Cur + k) % TCUC_LABELS);
        if (m_stLabel.au8Status[i] == TCUC_LBL_PENDING) {
            u16Found = i;
        }
    }
    if (u16Found == TCUC_LABELS) {
        LOG_TL(IVRA_LOG_ERR, "Q[%#x] Elabel Stop", m_u8Address);
        m_stLabel.u8Enabled = 0;
        m_stLabel.u16State = TCUC_LBL_IDLE;
        return;
    }
    m_stLabel.u16Index = u16Found;
    m_stLabel.u16State = TCUC_LBL_WAIT;
    m_stLabel.u16Delay = 0;
}

void CTcuc::LabelStep()
{
    if (m_stLabel.u8Enabled == 0) {
        return;
    }
    bool bAllSpent = true;
    for (u16 i = 0; i < TCUC_LABELS; ++i) {
        bAllSpent = bAllSpent && m_stLabel.au32Attempts[i] >= kMaxAttempts;
    }
    if (bAllSpent) {
        m_stLabel.u8Enabled = 0;
        return;
    }
    CSysMaintainManager *pMaintain = SysMaintain_GetManager();
    const LabelRow &stRow = kLabels[m_stLabel.u16Index];
    switch (m_stLabel.u16State) {
    case TCUC_LBL_WAIT:
        // Spaces the units out: unit index 0 starts after 150 calls, index 1 after 450, index 2
        // after 750. The wait is repeated before each label.
        if (++m_stLabel.u16Delay >= m_u16UnitIndex * 300u + 150u) {
            m_stLabel.u16State = TCUC_LBL_START;
            m_stLabel.u16Delay = 0;
        }
        break;
    case TCUC_LBL_START: {
        /* a label refused ten times is given up, whatever the manager answers */
        if (m_stLabel.au32Attempts[m_stLabel.u16Index] >= kMaxAttempts) {
            NextLabel();
            break;
        }
        ++m_stLabel.au32Attempts[m_stLabel.u16Index];
        const u16 u16Ret = (pMaintain == nullptr) ? 1 : pMaintain->StartUpload(GetEquipId(), stRow.u16FileType);
        LOG_TL(IVRA_LOG_ERR, "Q[%#x] Elabel:%#x Begin", m_u8Address, stRow.u16FileType);
        // A 2 ends this turn and moves on; any other failure stays in this state, so the next call
        // uses another attempt.
        if (u16Ret == 0) {
            m_stLabel.u16State = TCUC_LBL_LENGTH;
        } else if (u16Ret == 2) {
            m_stLabel.u16State = TCUC_LBL_IDLE;
            NextLabel();
        }
        break;
    }
    case TCUC_LBL_LENGTH: {
        u16 u16Len = 0;
        u16 u16Ret = (pMaintain == nullptr) ? 2 : pMaintain->GetUploadLen(GetEquipId(), stRow.u16FileType, &u16Len);
        if (u16Ret == 0) {
            /* a label longer than its signal is no label of this unit: nothing of it is copied */
            FreeLabelBuffer();
            // The buffer has the full signal size whatever the length, because SetSigValue is
            // given no length; the zero fill covers what follows a shorter label.
            m_stLabel.pu8Buffer = (u16Len <= TCUC_LABEL_MAX) ? new (std::nothrow) u8[TCUC_LABEL_MAX]() : nullptr;
            u16Ret = (m_stLabel.pu8Buffer == nullptr) ? 2 : 0;
            m_stLabel.u16Length = u16Len;
        } else if (u16Ret == 1 && ++m_stLabel.u16LengthWait > kMaxPolls) {
            u16Ret = 2;
        }
        // A 1 means poll again: the first 100 such answers stay here, and the 101st has been
        // turned into a failure above.
        if (u16Ret == 1) {
            break;
        }
        m_stLabel.u16LengthWait = 0;
        if (u16Ret == 0) {
            m_stLabel.u16State = TCUC_LBL_DATA;
        } else {
            NextLabel();
        }
        break;
    }
    case TCUC_LBL_DATA: {
        u16 u16Ret = (pMaintain == nullptr || m_stLabel.pu8Buffer == nullptr)
                         ? 2
                         : pMaintain->GetUploadData(GetEquipId(), stRow.u16FileType, m_stLabel.u16Length,
                                                    m_stLabel.pu8Buffer);
        if (u16Ret == 1 && ++m_stLabel.u8DataWait > kMaxPolls) {
            u16Ret = 2;
        }
        if (u16Ret == 1) {
            break;
        }
        m_stLabel.u8DataWait = 0;
        if (u16Ret == 0) {
            (void)SetSigValue(stRow.u16Sig, m_stLabel.pu8Buffer);
            LOG_TL(IVRA_LOG_ERR, "Q[%#x] Elabel:%#x Ok", m_u8Address, stRow.u16FileType);
            m_stLabel.au8Status[m_stLabel.u16Index] = TCUC_LBL_READ;
        }
        // Freed after success and failure alike; a label still pending starts over with a new
        // upload.
        FreeLabelBuffer();
        NextLabel();
        break;
    }
    default:
        break;
    }
}
