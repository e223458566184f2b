/*
 * Three maintenance pages of the LCD: the LCD contrast (0..10, tried on the
 * panel at once while editing, stored in the private settings on Enter), the
 * restore of the factory settings (the port manager's, then the equipment
 * manager's defaults, then the unit restarts) and the change of the "admin"
 * password at the user manager (old password verified by a login, the new
 * one typed twice). Every change goes to the operation log. Run only in
 * "LUI_TASK".
 */
#ifndef LUI_MENU_LOCAL_H
#define LUI_MENU_LOCAL_H

#include "lui_menu_base.h"
#include "lui_types.h"

#define LUI_CONTRAST_MAX 10u
/* Ticks each answer of the restore may take. */
#define LUI_RESTORE_REPLY_TICKS 60

class CBarMenuContrast : public CIvraBaseMenuSetSig {
public:
    static CIvraMenuBase *Create(const void *pParam);
    CBarMenuContrast();
    ~CBarMenuContrast() override = default;

    CIvraMenuBase *CreatePasswordMenu() override;
    void Show(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnLeave(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyUpState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyDownState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot) override;

    u32 GetCurrent() const { return m_u32Current; }
    u32 GetSaved() const { return m_u32Saved; }

private:
    void Draw();

    u32 m_u32Current = 0;
    u32 m_u32Saved = 0;
};

class CBarMenuResumeCfg : public CIvraBaseMenuSetSig {
public:
    /* The access level is the parameter's first byte, 1 without parameter. */
    static CIvraMenuBase *Create(const void *pParam);
    ~CBarMenuResumeCfg() override = default;

    CIvraMenuBase *CreatePasswordMenu() override;
    void Show(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnLeave(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetTimeout(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetReply(void *pParam, CIvraMenuBase **ppSlot) override;

private:
    void Draw();
    u16 SendEquipRestore();
};

/* The hook that restores the configuration and restarts the unit (IVRA_CfgResumeAndReboot unless a
 * test sets another; null restores the default). */
typedef u16 (*LuiResumeHook)(u16 u16Module, const char *pszUser);
void LUI_SetResumeHookForTest(LuiResumeHook pfnHook);
/* Restores the system's own defaults and restarts the unit through the hook. */
u16 LUI_ResumeAndReboot(u16 u16Module, const char *pszUser);

/* States: 0 idle, 1 old password, 2 new password, 3 confirmation, 4 waiting for the change's answer. */
class CBarMenuChangePassword : public CIvraMenuBase {
public:
    static CIvraMenuBase *Create(const void *pParam);
    ~CBarMenuChangePassword() override;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    /* The buffers, for tests. */
    static const char *GetInput();
    static const char *GetOldPassword();
    static const char *GetNewPassword();

private:
    void Reset();
    void Open();
    void OnOld(u8 u8Event, void *pParam);
    void OnNew(u8 u8Event, void *pParam);
    void OnConfirm(u8 u8Event, void *pParam);
    void OnWaiting(u8 u8Event, void *pParam);
    /* Prompt (a common text as the title), input cleared, the item entered anew. */
    void Ask(u32 u32Prompt);
    void LeaveToParent();
    u16 SendModify();
};

#endif
