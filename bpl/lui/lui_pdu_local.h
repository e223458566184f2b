/*
 * The small set menus of the four-line set, one operator action each: the
 * LCD contrast (0..10, each step shown at once, stored only on Enter), the
 * restore of the factory settings (port manager, equipment manager, then the
 * system's own defaults and a restart), the deletion of the history alarms,
 * and the change of the "admin" password (old password checked by a login,
 * the new one typed twice). Successes go to the short operation log. Runs
 * only in "LUI_TASK".
 */
#ifndef LUI_PDU_LOCAL_H
#define LUI_PDU_LOCAL_H

#include "lui_menu_base.h"
#include "lui_types.h"

#define PDU_CONTRAST_MAX 10u
/* Ticks each answer of the restore may take (12 s). */
#define PDU_RESTORE_REPLY_TICKS 60

class CPduBarMenuContrast : public CIvraBaseMenuSetSig {
public:
    static CIvraMenuBase *Create(const void *pParam);
    /* Reads the stored contrast and applies it: the display gets it at every start. */
    CPduBarMenuContrast();

    CIvraMenuBase *CreatePasswordMenu() override;
    void Show(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnLeave(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyUpState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyDownState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot) override;

    u32 GetValue() const { return m_u32Value; }
    u32 GetSaved() const { return m_u32Saved; }

private:
    void Draw();

    u32 m_u32Value = 0;
    u32 m_u32Saved = 0;
};

/* The confirm pattern of the restore and delete menus: prompt, "Yes", Enter twice sends. */
class CPduBarMenuConfirm : public CIvraBaseMenuSetSig {
public:
    CIvraMenuBase *CreatePasswordMenu() override;
    void Show(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnLeave(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetTimeout(void *pParam, CIvraMenuBase **ppSlot) override;

protected:
    explicit CPduBarMenuConfirm(u32 u32Prompt) : m_u32Prompt(u32Prompt) {}
    void Draw();

private:
    u32 m_u32Prompt;
};

class CPduBarMenuResumeCfg : public CPduBarMenuConfirm {
public:
    /* The access level is the parameter's first byte, 1 without parameter. */
    static CIvraMenuBase *Create(const void *pParam);
    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetReply(void *pParam, CIvraMenuBase **ppSlot) override;

private:
    CPduBarMenuResumeCfg();
};

class CPduBarMenuDelHistAlarm : public CPduBarMenuConfirm {
public:
    /* The access level is the parameter's first byte, 1 without parameter. */
    static CIvraMenuBase *Create(const void *pParam);
    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetReply(void *pParam, CIvraMenuBase **ppSlot) override;

private:
    CPduBarMenuDelHistAlarm();
};

/* States: 0 idle, 1 old password, 2 new password, 3 confirmation, 4 waiting for the change. */
class CPduBarMenuChangePassword : public CIvraMenuBase {
public:
    static CIvraMenuBase *Create(const void *pParam);
    ~CPduBarMenuChangePassword() override;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    static const char *GetEntry();
    static const char *GetOldPassword();
    static const char *GetNewPassword();

private:
    void CleanUp();
    void Open();
    void OnOld(u8 u8Event, void *pParam);
    void OnNew(u8 u8Event, void *pParam);
    void OnConfirm(u8 u8Event, void *pParam);
    void OnWaiting(u8 u8Event, void *pParam);
    void Ask(u32 u32Prompt);
    void LeaveToParent();
    u16 SendModify();
};

#endif
