/*
 * The settings menu of the LCD: the settings of one equipment instance, one
 * per screen (title, the setting's name in the middle line, its value, unit
 * and allowed range "(lower~upper)" in the bottom line). Up and Down choose
 * the setting, Enter starts editing, Up and Down then step the value within
 * its limits (numbers and enumerations) or an edit item takes the keys
 * (times and dates, IP addresses, texts); Enter sends the value to the
 * equipment manager (514, which checks it), Escape cancels. A set that the
 * manager accepts goes to the operation log. The password gate comes first
 * when the user's level is below the menu's.
 *
 * Built from a menu-tree row (Create, a LuiSigList) or by the dynamic
 * equipment menus, which set the equipment id and the number in the title.
 * Runs only in "LUI_TASK"; the storage of the values is shared by all
 * settings menus, since only the current one uses it.
 */
#ifndef LUI_MENU_SETSIG_H
#define LUI_MENU_SETSIG_H

#include "lui_frame.h"
#include "lui_menu_base.h"
#include "lui_types.h"
#include "msg_manager.h"

/* Ticks the answer to a set request may take. */
#define LUI_SET_REPLY_TICKS 25
/* Ticks between two readings of the values while choosing. */
#define LUI_SET_REFRESH_TICKS 10
/* The equipment manager's result of a signal in its 514 answer when it handled and set it (else 0). */
#define LUI_SET_SUCCEEDED 1u

class CBarMenuSetSig : public CIvraBaseMenuSetSig {
public:
    static CIvraMenuBase *Create(const void *pParam);
    explicit CBarMenuSetSig(const LuiSigList *pstList);
    ~CBarMenuSetSig() override;

    u16 GetEquipId() const { return m_u16EquipId; }
    void SetEquipId(u16 u16EquipId) { m_u16EquipId = u16EquipId; }
    u16 GetNumber() const { return m_u16Number; }
    void SetNumber(u16 u16Number) { m_u16Number = u16Number; }

    CIvraMenuBase *CreatePasswordMenu() override;
    void Show(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnLeave(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnQueryTimeout(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnQueryReply(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyUpState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyDownState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyUpState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyDownState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetTimeout(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetReply(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnMenuTimeoutState3(void *pParam, CIvraMenuBase **ppSlot) override;
    /* The edit item is this menu's own child: freed here, before the tree frees the children. */
    void RestoreChildren() override { DeleteEditItem(); }

    /* What the screen stands on, for tests. */
    u16 GetCurrentIndex() const { return m_u16Current; }
    u16 GetScrollOffset() const { return m_u16ScrollOffset; }
    u8 GetScrollFlag() const { return m_u8ScrollFlag; }
    u16 GetVisibleCount() const { return m_u16VisibleCount; }
    /* The signal id of the current setting; 0 without one. */
    u16 GetCurrentSigId() const;
    /* The working value of the current setting: its length, the bytes copied up to the size; 0 without. */
    u16 GetWorkingValue(u8 *pu8Out, u16 u16Size) const;

protected:
    /* Sends the operation-log record of an accepted set. */
    virtual void SendOperLog(const LuiOperLogRecord &stRecord);
    /* An edited date or time that gives no seconds since 1970 (the value sent is then the conversion's). */
    virtual void OnTimeNotConverted();

private:
    void SendValueQuery();
    void RebuildVisible(const MsgHead *pstExprReply);
    void Draw();
    u16 DrawValueLine(u16 u16AvailWidth, u16 u16Y, u16 u16LineH);
    void CreateEditItem(u16 u16AvailWidth, u16 u16Y, u16 u16LineH);
    void DeleteEditItem();
    void RestoreSaved();
    void ReturnToEditing();
    void Step(bool bUp);
    void OnEquipInfo(const MsgHead *pstMsg);
    void LogOperation();
    /* The working value entry {u16 id; u16 length; value} of the current setting, or null. */
    u8 *CurrentEntry() const;
    const LuiSigRef *CurrentRef() const;
    void FullName(char *pszBuf, u16 u16Size) const;

    u16 m_u16Current = 0;
    u16 m_u16ScrollOffset = 0;
    u16 m_u16EquipId = 0;
    u8 m_u8ScrollFlag = 0;
    u8 m_u8DataType = 0;
    u16 *m_pu16Visible = nullptr;
    u16 m_u16VisibleCount = 0;
    const LuiSigList *m_pstList = nullptr;
    u16 m_u16Number = 0;
    u16 m_u16EquipTypeId = 0;
    u16 m_u16Ordinal = 0;
};

#endif
