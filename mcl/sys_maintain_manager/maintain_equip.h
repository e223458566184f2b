/*
 * Maintained objects: one per equipment that an equipment factory registered
 * with the maintenance manager, the unit itself (equipment id 1,
 * CMonitorMaintain) or a south device (CSouthMaintainEquip). Each knows its
 * equipment's type, link type, port, address, protocol number and update
 * rank and its equipment file records, which it loads from the equipment's
 * information items; it holds the sub files an update task assigned to it
 * with its job state and progress, and the file last read back from the
 * equipment until the manager takes it or stores it. The south devices'
 * objects are in south_maintain_equip.h.
 *
 * An information item as the equipment models fill it: an 8-byte head
 * {u16 equipment id; u8 file type; u8 index; u8 kind; u8; u16 model's own},
 * then the item's data block of the length the model reports. The object
 * keeps the head's fields in its file record and the block in a zeroed
 * buffer of length + 1 of its own. The block of kind 0 describes the
 * equipment's own software and link:
 *   0 u16 port module | 2 u16 link type | 4 u8 address | 5 u8 version length
 *   6 u16 protocol number | 8 char[32] version | 40 u16 signal set on a failed download
 *   42 u16 | 44 u32 feature code                       (48 bytes, as the rectifiers report)
 * and a shorter block reads as if padded with zeros, never past its end.
 */
#ifndef MAINTAIN_EQUIP_H
#define MAINTAIN_EQUIP_H

#include "maintain_object.h"
#include "maintain_task.h"
#include "package_description.h"

#define MAINTAIN_ITEM_HEAD      8u
#define MAINTAIN_ITEM_SLACK     64u        /* room beyond an item's reported length, for a model that writes more */
#define MAINTAIN_KIND0_LEN      48u
#define MAINTAIN_RANK_NEVER     4u
#define MAINTAIN_RANK_UNIT      3u
#define MAINTAIN_UNIT_ID        1u
#define MAINTAIN_GUARD_TICKS    36000u
#define MAINTAIN_NO_UPLOAD      0xFFFFu

struct MaintainFileRecord {
    u16 u16EquipId;
    u8 u8FileType;
    u8 u8Model;
    u8 u8Kind;             /* 0: the equipment's own software and link */
    u8 *pu8Data;           /* u16DataLen + 1 zeroed bytes, or none */
    u16 u16DataLen;
    u16 u16FileEquipType;  /* an equipment type id of this file (the models leave it 0) */
    u16 u16ModelWord;
};

struct MaintainKind0 {
    u16 u16Port;
    u16 u16LinkType;
    u8 u8Address;
    u8 u8VersionLen;
    u16 u16ProtocolNo;
    char acVersion[32];
    u16 u16FailSigId;
    u32 u32FeatureCode;
};

/* The kind-0 fields of a record's block; false for another kind or a record without data. */
bool MaintainRecord_Kind0(const MaintainFileRecord *pstRecord, MaintainKind0 *pstOut);

template <>
void MaintainList_Destroy<MaintainFileRecord>(MaintainFileRecord *pElement);
typedef CMaintainList<MaintainFileRecord> CEquipFileList;

class CSysMaintainManager;

class CMaintainEquipBase : public CMaintainObjectBase {
public:
    explicit CMaintainEquipBase(u16 u16EquipId);
    ~CMaintainEquipBase() override;

    virtual void Start() {}
    virtual void Stop() {}
    virtual void BeginTransfer(u32 u32Arg) { (void)u32Arg; }
    virtual u8 GetState() { return 1; }
    virtual u16 SetState(u8 u8State)
    {
        (void)u8State;
        return 1;
    }
    virtual u8 GetProgress() { return 1; }
    virtual u16 ReservedA() { return 1; }
    virtual u32 GetTotalLen() { return 1; }
    virtual u32 GetDoneLen() { return 1; }
    virtual u16 Reset();
    virtual u16 ClearFileRecords();
    virtual u16 HasFileType(u8 u8FileType);
    virtual void FileFinished(u16 u16Result);
    virtual void ReservedB() {}
    virtual u16 StartUpload(u8 u8FileType);
    virtual void StopUpload() {}
    virtual u16 UploadFinished(u16 u16Result)
    {
        (void)u16Result;
        return 0;
    }
    virtual u16 GetFailSigId(u8 u8FileType, u16 *pu16SigId);
    virtual u16 GetFileEquipType(u8 u8FileType, u16 *pu16Type);
    virtual void StartNextFile() {}
    virtual u16 LoadEquipInfo();
    virtual u16 GetCurrentVersion(u8 u8FileType, char *pszBuffer, u8 u8Capacity, u8 *pu8Length)
    {
        (void)u8FileType;
        (void)pszBuffer;
        (void)u8Capacity;
        (void)pu8Length;
        return 1;
    }
    virtual u16 SetDoneLen(u32 u32Done)
    {
        (void)u32Done;
        return 0;
    }

    /* 0 with 0xFFFFFFFF, or the feature code of the first kind-0 record of that file type (not for the unit). */
    u16 GetFeatureCode(u8 u8FileType, u32 *pu32Code);
    /* 1 when a kind-0 record names that port. */
    u16 IsOnPort(u16 u16Port) const;
    /* 0 with the received length (0xFFFF: none yet); 1 once after a failed read. */
    u16 GetUploadLen(u16 *pu16Length);
    /* 0 handing out the received buffer (the caller frees it on the memory handle; null when
     * none); 1 once after a failed read. */
    u16 GetUploadData(void **ppData);
    /* Stores the received file as the equipment's electronic label: 0, 1 nothing received, 2 failed. */
    u16 SaveElabel(u16 u16EquipId);
    void DumpFileRecords() const;
    SubFileDescriptor *FindByFileType(u8 u8FileType) const;

    u16 GetEquipTypeId() const { return m_u16EquipTypeId; }
    u16 GetEquipId() const { return m_u16EquipId; }
    u16 GetLinkType() const { return m_u16LinkType; }
    u16 GetProtocolNo() const { return m_u16ProtocolNo; }
    u16 GetPort() const { return m_u16Port; }
    u8 GetDeviceKind() const { return m_u8DeviceKind; }
    u8 GetAddress() const { return m_u8Address; }
    u8 GetUpdateRank() const { return m_u8UpdateRank; }
    CSysMaintainManager *GetOwner() const { return m_pOwner; }
    void SetOwner(CSysMaintainManager *pOwner) { m_pOwner = pOwner; }
    CFileDescriptorList &FileList() { return m_clFileList; }
    CEquipFileList &FileRecords() { return m_clFileRecords; }
    CUpdateEquipTask &Job() { return m_clJob; }
    /* What the upload protocols deliver: the buffer (on the memory handle, taken over) and its length. */
    void SetUpload(u8 *pu8Data, u16 u16Length);
    /* The length a read announced before its data has arrived (the data stays none). */
    void SetUploadLen(u16 u16Length) { m_u16UploadLen = u16Length; }
    void SetUploadFailed(u8 u8Failed) { m_u8UploadFailed = u8Failed; }
    u8 GetUploadFailed() const { return m_u8UploadFailed; }

protected:
    void FreeUpload();
    /* The first record of that file type that has a data block. */
    MaintainFileRecord *FindRecordWithData(u8 u8FileType) const;

    u16 m_u16EquipTypeId = 0;
    u16 m_u16EquipId = 0;
    u16 m_u16LinkType = 0;
    u16 m_u16ProtocolNo = 0;
    u16 m_u16Port = 0;
    u8 m_u8Spare = 0;
    u8 m_u8DeviceKind = 0;
    u8 m_u8Address = 0;
    u8 m_u8UpdateRank = 0;
    u8 *m_pu8UploadData = nullptr;
    u16 m_u16UploadLen = MAINTAIN_NO_UPLOAD;
    u8 m_u8UploadFailed = 0;
    CFileDescriptorList m_clFileList;
    CUpdateEquipTask m_clJob;
    CSysMaintainTask m_clSysTask;
    CEquipFileList m_clFileRecords;
    CSysMaintainManager *m_pOwner = nullptr;
};

template <>
void MaintainList_Destroy<CMaintainEquipBase>(CMaintainEquipBase *pElement);
typedef CMaintainList<CMaintainEquipBase> CMaintainEquipBaseList;

#endif
