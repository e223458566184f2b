/*
 * The maintained object of the unit itself (equipment id 1): its own update
 * from a package, the electronic labels of its board and its versions.
 *
 * Its own update runs on the manager's 200 ms tick through the object's soft
 * timer: five progress steps (0, 10, 20, 30, 40 % of the unit's files, every
 * 7 ticks), then the package's "bsp_update.sh" for the board-support file
 * (type 160) in the task "BspScritpTask", polled every 7 ticks; 31 ticks
 * later "update.sh" for the application file (type 180) in the task
 * "ExeScritpTask", polled the same way; after it the update attribute log is
 * written, the unit's part ends done and 46 ticks later, then every 46, "R!"
 * is logged and the unit restarts when its reboot flag is 1 (the binary
 * protocol may set it to 0). From then until the restart no update starts.
 * A script gets the whole path of its file as its one argument. The program
 * copies nothing into a bank and switches no bank itself: the package's
 * scripts do, and a script succeeds by its output (update_script.h). A
 * failed step ends the unit's part, and with it the update, as failed; so
 * does a start without a board-support or application file.
 */
#ifndef MONITOR_MAINTAIN_H
#define MONITOR_MAINTAIN_H

#include "maintain_equip.h"

#define UNIT_PROGRESS_TICKS    6u     /* the progress steps and the polls of a running script */
#define UNIT_APP_DELAY_TICKS   30u    /* from the board-support step to the application's */
#define UNIT_REBOOT_TICKS      45u    /* from the end of the update to the restart */
#define UNIT_PROGRESS_STEPS    5u
#define UNIT_BSP_SCRIPT        "bsp_update.sh"
#define UNIT_APP_SCRIPT        "update.sh"
#define UNIT_BSP_TASK          "BspScritpTask"
#define UNIT_APP_TASK          "ExeScritpTask"

class CMonitorMaintain : public CMaintainEquipBase {
public:
    explicit CMonitorMaintain(u16 u16EquipId);
    ~CMonitorMaintain() override = default;

    void Start() override;
    /* A running script is not interrupted. */
    void Stop() override {}
    u8 GetState() override { return m_clJob.GetState(); }
    u16 SetState(u8 u8State) override
    {
        m_clJob.SetState(u8State);
        return 0;
    }
    /* done / total as a whole number: 0 while running, 1 once complete (0 without a total). */
    u8 GetProgress() override;
    /* (length of the board-support file + length of the application file) / 50, stored and answered. */
    u32 GetTotalLen() override;
    u32 GetDoneLen() override { return m_clJob.GetDoneLen(); }
    /* The unit reports the end of its part itself. */
    void FileFinished(u16 u16Result) override { (void)u16Result; }
    u16 StartUpload(u8 u8FileType) override;
    u16 GetCurrentVersion(u8 u8FileType, char *pszBuffer, u8 u8Capacity, u8 *pu8Length) override;
    u16 SetDoneLen(u32 u32Done) override
    {
        m_clJob.SetDoneLen(u32Done);
        return 0;
    }

    /* 1 from a successful own update until the restart: no new task starts meanwhile. */
    u16 IsRestartPending() const { return m_u16RebootPending; }
    void SetRebootAfterUpdate(u8 u8Value) { m_u8RebootAfterUpdate = u8Value; }
    u8 GetRebootAfterUpdate() const { return m_u8RebootAfterUpdate; }

private:
    static void BspStep(CMaintainObjectBase *pObject);
    static void BspWait(CMaintainObjectBase *pObject);
    static void AppStart(CMaintainObjectBase *pObject);
    static void AppWait(CMaintainObjectBase *pObject);
    static void RebootStep(CMaintainObjectBase *pObject);
    void Finish();
    void EndPart(u16 u16Result);
    /* Starts the package's script beside the descriptor's file in a task of its own: 0, or 1. */
    u16 StartScript(const SubFileDescriptor *pstFile, const char *pszScript, const char *pszTask);
    u16 ReadBoardElabel(const u8 *pu8ItemData, u16 u16ItemLen);

    u16 m_u16RebootPending = 0;
    u8 m_u8BspPending = 0;
    u8 m_u8AppPending = 0;
    u8 m_u8RebootAfterUpdate = 1;
    u16 m_u16ProgressStep = 0;
};

#endif
