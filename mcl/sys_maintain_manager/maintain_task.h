/*
 * Task records of the maintenance manager: the update task that one
 * maintenance request creates (which equipment, which files as pairs of file
 * type and version), the job record of each maintained object (its update
 * state and progress units) and the plain system task records.
 */
#ifndef MAINTAIN_TASK_H
#define MAINTAIN_TASK_H

#include "maintain_list.h"
#include "qta_types.h"

/* Update states of a maintained object (the job record's state). */
#define MAINTAIN_STATE_DONE     0u
#define MAINTAIN_STATE_RUNNING  1u
#define MAINTAIN_STATE_FAILED   2u
#define MAINTAIN_STATE_WAITING  6u
#define MAINTAIN_STATE_IDLE     7u

#define UPDATE_TASK_TARGETS      20u
#define UPDATE_TASK_VERSION_LEN  32u

class CTask {
public:
    CTask() = default;
    virtual ~CTask() = default;

    u16 GetTaskId() const { return m_u16TaskId; }
    void SetTaskId(u16 u16Value) { m_u16TaskId = u16Value; }
    u8 GetKind() const { return m_u8Kind; }
    void SetKind(u8 u8Value) { m_u8Kind = u8Value; }
    u8 GetState() const { return m_u8State; }
    void SetState(u8 u8Value) { m_u8State = u8Value; }

private:
    u16 m_u16TaskId = 0;
    u8 m_u8Kind = 0;
    u8 m_u8Spare = 0;
    u8 m_u8State = 0;
    u8 m_au8Spare[3] = {};
};

/* Held by the manager and by every maintained object; nothing uses it beyond that. */
class CSysMaintainTask : public CTask {
public:
    ~CSysMaintainTask() override = default;

private:
    u16 m_u16A = 0;
    u16 m_u16B = 0;
    u32 m_u32C = 4;
    u16 m_u16D = 0;
};

/* The job record of a maintained object: its update state and progress units. */
class CUpdateEquipTask : public CTask {
public:
    ~CUpdateEquipTask() override = default;
    u32 GetTotalLen() const { return m_u32TotalLen; }
    void SetTotalLen(u32 u32Value) { m_u32TotalLen = u32Value; }
    u32 GetDoneLen() const { return m_u32DoneLen; }
    void SetDoneLen(u32 u32Value) { m_u32DoneLen = u32Value; }

private:
    u16 m_u16A = 0;
    u16 m_u16B = 0;
    u32 m_u32TotalLen = 0;
    u32 m_u32DoneLen = 0;
    u8 m_u8C = 0;
    u8 m_u8D = 0;
};

/* One update request: up to 20 targets {file type, version of at most 32 bytes}. */
class CUpdateTask : public CTask {
public:
    CUpdateTask();
    ~CUpdateTask() override;

    /* The first free entry: 0; 1 when all are used or the version is longer than an entry holds. */
    u16 AddTarget(u8 u8FileType, const u8 *pu8Version, u8 u8VersionLen);
    /* 1 when the entry is free (or beyond the table). */
    u16 GetTargetFileType(u8 u8Index, u8 *pu8FileType) const;
    /* 1 when the entry is free or the capacity is below its version length; else the version
     * (stopping early at a zero byte) and its length. */
    u16 GetTargetVersion(u8 u8Index, char *pszDest, u8 u8Capacity, u8 *pu8Length) const;

    u16 GetEquipTypeId() const { return m_u16EquipTypeId; }
    void SetEquipTypeId(u16 u16Value) { m_u16EquipTypeId = u16Value; }
    u16 GetEquipId() const { return m_u16EquipId; }
    void SetEquipId(u16 u16Value) { m_u16EquipId = u16Value; }
    u8 GetOperation() const { return m_u8Operation; }
    void SetOperation(u8 u8Value) { m_u8Operation = u8Value; }
    u8 GetSource() const { return m_u8Source; }
    void SetSource(u8 u8Value) { m_u8Source = u8Value; }

private:
    struct Target {
        u8 u8Used;
        u8 u8FileType;
        u8 u8VersionLen;
        char acVersion[UPDATE_TASK_VERSION_LEN];
    };
    u16 m_u16EquipTypeId = 0;
    u16 m_u16EquipId = 0;
    u32 m_u32SpareA = 0;
    u32 m_u32SpareB = 0;
    u8 m_u8Operation = 0;
    u8 m_u8Source = 0;
    Target m_astTargets[UPDATE_TASK_TARGETS];
};

template <>
void MaintainList_Destroy<CTask>(CTask *pElement);
typedef CMaintainList<CTask> CTaskList;

#endif
