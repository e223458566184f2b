/*
 * The maintained objects of south devices. An ordinary device
 * (CSouthMaintainEquip) gets the files an update task assigned to it one
 * after the other, each through the download protocol of its link type and
 * port, and reads files back through the upload protocol of its port. A
 * south monitoring device (CSouthMaintaimMonitorEquip, for an equipment
 * whose model answers 1 to the monitoring-device query) gets one archive
 * instead: "/tmp/update/ivrasouth.tar.gz" packed from the package's
 * "config.txt", "update.sh", "bsp_update.sh" and its assigned files. Both
 * guard a running update with 36000 ticks (two hours); the guard ends it as
 * failed. A failed file of an ordinary device sets the equipment's failure
 * signal of that file type to 1, and the files after it are not sent.
 */
#ifndef SOUTH_MAINTAIN_EQUIP_H
#define SOUTH_MAINTAIN_EQUIP_H

#include "maintain_equip.h"

#define SOUTH_ARCHIVE_NAME "ivrasouth.tar.gz"
#define SOUTH_ARCHIVE_PATH PACKAGE_WORK_DIR "/" SOUTH_ARCHIVE_NAME

/* An ordinary south device: its assigned files one after the other through its port's download protocol. */
class CSouthMaintainEquip : public CMaintainEquipBase {
public:
    explicit CSouthMaintainEquip(u16 u16EquipId);
    ~CSouthMaintainEquip() override;

    void Start() override;
    void Stop() override;
    u8 GetState() override { return m_clJob.GetState(); }
    u16 SetState(u8 u8State) override
    {
        m_clJob.SetState(u8State);
        return 0;
    }
    u8 GetProgress() override { return 0; }
    u32 GetTotalLen() override;
    u32 GetDoneLen() override;
    void FileFinished(u16 u16Result) override;
    void StopUpload() override;
    u16 UploadFinished(u16 u16Result) override;
    void StartNextFile() override;
    u16 GetCurrentVersion(u8 u8FileType, char *pszBuffer, u8 u8Capacity, u8 *pu8Length) override;

private:
    void SumFiles();

    u32 m_u32TotalSum = 0;
    u32 m_u32DoneSum = 0;
    CFileDescriptorList::Node *m_pstCursor = nullptr;
};

/* A south monitoring device: the package's descriptor, scripts and assigned files as one archive. */
class CSouthMaintaimMonitorEquip : public CMaintainEquipBase {
public:
    explicit CSouthMaintaimMonitorEquip(u16 u16EquipId);
    ~CSouthMaintaimMonitorEquip() override;

    void Start() override;
    void Stop() override;
    u8 GetState() override { return m_clJob.GetState(); }
    u16 SetState(u8 u8State) override
    {
        m_clJob.SetState(u8State);
        return 0;
    }
    u8 GetProgress() override { return 0; }
    u32 GetTotalLen() override;
    u32 GetDoneLen() override;
    u16 HasFileType(u8 u8FileType) override;
    void FileFinished(u16 u16Result) override;
    void StartNextFile() override;
    /* Writes nothing: the current version reads as empty, so every requested version is a change. */
    u16 GetCurrentVersion(u8 u8FileType, char *pszBuffer, u8 u8Capacity, u8 *pu8Length) override;

    /* 0 packed (its size in the archive's descriptor), 1 the archive cannot be read after packing. */
    u16 PackArchive();
    const SubFileDescriptor &Archive() const { return m_stArchive; }
    u32 GetPackedLen() const { return m_u32PackedLen; }

private:
    void ClearArchive();

    u32 m_u32PackedLen = 0;
    u32 m_u32ArchiveDone = 0;
    CFileDescriptorList::Node *m_pstCursor = nullptr;
    SubFileDescriptor m_stArchive;
};

#endif
