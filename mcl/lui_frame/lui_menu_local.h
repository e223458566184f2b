/*
 * Three maintenance pages of the LCD: the LCD contrast (0..10, tried on the
 * panel at once while editing, stored in the private settings on Enter), the
 * restore of the factory settings (the port manager's, then the equipment
 * manager's defaults, then the unit restarts) and the change of the "admin"
 * password at the user manager (old password verified by a login, the new
 * one typed twice); and the confirmation page that the restore and the
 * deletion of the history alarms share. Every change goes to the operation
 * log. Both menu sets use them, the four-line set through the hooks of its
 * own layout and operation log. Run only in "LUI_TASK".
 */
#ifndef LUI_MENU_LOCAL_H
#define LUI_MENU_LOCAL_H

#include "lui_menu_base.h"
#include "lui_types.h"

#define LUI_CONTRAST_MAX 10u
/* Ticks each answer of the restore may take. */
#define LUI_RESTORE_REPLY_TICKS 60

/* A page of one label and one value: the label in the middle, the value at the right of the bottom
 * line, inverted while it is edited or confirmed (any state but 3). What another menu set draws and
 * logs in its own way are its hooks. */
class CBarMenuLocalPage : public CIvraBaseMenuSetSig {
public:
    CIvraMenuBase *CreatePasswordMenu() override;

protected:
    virtual void DrawLabel(const char *pszText);
    virtual u16 SendOperLogText(const char *pszText);
    void DrawLabelAndValue(u32 u32Label, const char *pszValue);
};

class CBarMenuContrast : public CBarMenuLocalPage {
public:
    static CIvraMenuBase *Create(const void *pParam);
    /* Reads the stored contrast and applies it: the display gets it at every start. */
    CBarMenuContrast();
    ~CBarMenuContrast() override = default;

    void Show(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnLeave(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyUpState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyDownState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot) override;

    u32 GetCurrent() const { return m_u32Current; }
    u32 GetSaved() const { return m_u32Saved; }

protected:
    /* The operation log of a stored contrast. */
    virtual void LogStored(u32 u32Old, u32 u32New);

private:
    void Draw();

    u32 m_u32Current = 0;
    u32 m_u32Saved = 0;
};

/* A confirmation: the prompt and "Yes"; Enter highlights "Yes", Enter again sends the action
 * (state 5 until its answer), Escape takes the highlight back. No answer in time: "Yes" stays
 * highlighted and the next Enter sends again. */
class CBarMenuConfirm : public CBarMenuLocalPage {
public:
    void Show(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnLeave(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetTimeout(void *pParam, CIvraMenuBase **ppSlot) override;

protected:
    /* The prompt's common text and the line logged when the action's answer does not come. */
    CBarMenuConfirm(u32 u32Prompt, const char *pszTimeoutLog) : m_u32Prompt(u32Prompt), m_pszTimeoutLog(pszTimeoutLog) {}
    void Draw();

private:
    u32 m_u32Prompt;
    const char *m_pszTimeoutLog;
};

/* The port settings, the equipment configuration, then the system's own defaults and a restart: a
 * failed port reset is only logged, a refused equipment reset stops before the system's. */
class CBarMenuResumeCfg : public CBarMenuConfirm {
public:
    /* The access level is the parameter's first byte, 1 without parameter. */
    static CIvraMenuBase *Create(const void *pParam);
    CBarMenuResumeCfg();
    ~CBarMenuResumeCfg() override = default;

    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetReply(void *pParam, CIvraMenuBase **ppSlot) override;

protected:
    /* What is recorded when the equipment manager refuses its reset. */
    virtual void OnEquipRestoreRefused(u16 u16Result);

private:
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

protected:
    /* A prompt as the title row. */
    virtual void DrawPrompt(const char *pszText);
    virtual u16 SendOperLogText(const char *pszText);
    /* The answer time-out of the login (ticks; 0 the frame's default). */
    virtual i32 LoginReplyTicks() const;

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
