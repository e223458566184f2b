/*
 * The maintenance manager as the equipment models see it (stand-in).
 *
 * Equipment registers itself as a maintained object when it is created; for
 * the unit itself (equipment id 1) a file upload reads an electronic label
 * of the board: the file type is the index of the system equipment's
 * information item that names the label's EEPROM area (kind 171, data
 * {u8; u8; u16 device id; u16 offset; ...}). The label is a 16-byte head
 * ('a', 'A', u16 big-endian text length, 11 x 0xFF, 8-bit sum of bytes 0..14)
 * followed by the text. The uploads of the south devices' labels are not
 * built yet: for another maintained equipment an upload of the label (file 0)
 * starts, yet never delivers a length or data, and storing it fails, unless
 * a test planted a label for that equipment: then the upload delivers it (a
 * caller may take fewer bytes than it has) and storing it stores it. An
 * upload of another file type of a south device (the TCUC's labels 0xB8 to
 * 0xBA) has no protocol yet and is refused, unless a test placed a finished
 * upload for that equipment and file type: then it is done at once with
 * that file. Everything runs in "EQMTASK".
 */
#ifndef IVRA_SYS_MAINTAIN_MGR_H
#define IVRA_SYS_MAINTAIN_MGR_H

#include "qta_types.h"

#define SYS_MAINTAIN_MAX_EQUIPS    80u
#define SYS_MAINTAIN_MAX_FILE_LEN  4096u
#define SYS_MAINTAIN_ITEM_ELABEL   171u
#define SYS_MAINTAIN_LABEL_HEAD    16u
#define SYS_MAINTAIN_PLANTED_UPLOADS 3u

class CSysMaintainManager {
public:
    /* 0, or 1 when the table is full; an equipment already known is accepted again. */
    u16 AddEquip(u16 u16EquipId);
    bool HasEquip(u16 u16EquipId) const;
    /* 0, or 1 when the equipment is not maintained. */
    u16 DelEquip(u16 u16EquipId);
    /* 0 started (for equipment 1: the label was read), 1 failed or unknown equipment. */
    u16 StartUpload(u16 u16EquipId, u16 u16FileType);
    /* 0 with the length when done, 1 while running (length 0xFFFF), 2 failed or unknown. */
    u16 GetUploadLen(u16 u16EquipId, u16 u16FileType, u16 *pu16Length);
    /* Copies the file when the length is the received one and releases it: 0, 1 no data, 2 failed. */
    u16 GetUploadData(u16 u16EquipId, u16 u16FileType, u16 u16Length, u8 *pu8Dest);
    /* Stores the uploaded label of a south device in the label store under its type and id:
     * 0 stored, 1 not received yet, 2 failed (always, unless a label was planted). */
    u16 SaveElabel(u16 u16EquipId, u16 u16FileType);
    /* Tests: the label the next upload of that equipment delivers (empty: none). */
    void PlantLabelForTest(u16 u16EquipId, const u8 *pu8Text, u16 u16Length);
    /* Tests: a finished upload of that equipment and file type (not 0); empty removes it. */
    void PlantUploadForTest(u16 u16EquipId, u16 u16FileType, const u8 *pu8Data, u16 u16Length);

private:
    u16 ReadBoardElabel(const u8 *pu8ItemData);
    void ClearUpload();

    u16 m_au16Equips[SYS_MAINTAIN_MAX_EQUIPS] = {};
    u16 m_u16EquipNum = 0;
    bool m_bFailed = false;
    u16 m_u16UploadLen = 0xFFFF;
    u8 m_au8Upload[SYS_MAINTAIN_MAX_FILE_LEN + 1] = {};
    u16 m_u16SouthUpload = 0;           /* equipment whose label upload was started, 0 none */
    u16 m_u16PlantedId = 0;
    u16 m_u16PlantedLen = 0;
    u8 m_au8Planted[SYS_MAINTAIN_MAX_FILE_LEN] = {};
    struct PlantedUpload {
        u16 u16EquipId;             /* 0: free */
        u16 u16FileType;
        u16 u16Length;
        u8 au8Data[SYS_MAINTAIN_MAX_FILE_LEN];
    };
    PlantedUpload m_astUploads[SYS_MAINTAIN_PLANTED_UPLOADS] = {};
};

/* The singleton, created on first use; null when it cannot be had. */
CSysMaintainManager *SysMaintain_GetManager(void);
/* Registers a newly created equipment: 0, or 1 on failure. */
u16 SysMaintain_AddEquip(u16 u16EquipId);
/* Removes a maintained equipment before it is deleted: 0, or 1 when it does not exist. */
u16 SysMaintain_DelEquip(u16 u16EquipId);

#endif
