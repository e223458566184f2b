/*
 * The output relay test of the three-line menu set. A logged-in operator
 * enables the test (the runtime's relay test mode 1: normal control of the
 * relays is refused, only this menu writes them), chooses how long the page
 * may stay open without keys (1..15 minutes) and closes or opens each relay
 * output of the registry's relay table by hand. Disabling the test or
 * leaving the page sets the mode back to 0; the outputs keep the states the
 * test gave them until normal control writes them again. Each step goes to
 * the operation log. Runs only in "LUI_TASK".
 */
#ifndef LUI_MENU_DO_TEST_H
#define LUI_MENU_DO_TEST_H

#include "lui_menu_base.h"

/* Ticks of one minute of test duration. */
#define LUI_DO_TEST_TICKS_PER_MIN 300u
#define LUI_DO_TEST_MAX_MIN 15u

class CBarMenuDoTest : public CIvraBaseMenuSetSig {
public:
    explicit CBarMenuDoTest(u8 u8AccessLevel);
    ~CBarMenuDoTest() override;
    /* The factory of a row: the parameter's first byte is the access level (null: 1). */
    static CIvraMenuBase *Create(const void *pParam);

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
    void OnTickState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEventState4(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    u32 GetRemainingTicks() const { return m_u32Remaining; }
    u8 GetShownCount() const { return m_u8Shown; }
    u8 GetItem() const { return m_u8Item; }
    /* The value of an item ([0] enable, [1] minutes, [k] output row k - 1); 0 without values. */
    u8 GetValue(u8 u8Index) const { return (m_pu8Values != nullptr && u8Index <= m_u16Rows) ? m_pu8Values[u8Index] : 0; }
    /* Answers still awaited of the output-state queries. */
    u8 GetOutstanding() const { return m_u8Outstanding; }

protected:
    /* What a menu set of another layout draws and logs in its own way. */
    virtual void DrawTitle();
    virtual void DrawLabel(const char *pszText, u8 u8ScrollBar);
    virtual void DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar);
    virtual u16 BottomY() const;
    virtual const char *RelayName(u16 u16DevId, u8 u8Language) const;
    /* The operation log of a step: enable, duration (bRelay false) or a relay write (true). */
    virtual void LogStep(const char *pszText, bool bRelay);

private:
    void Draw();
    void QueryOutputs();
    void ApplyEnable();
    void ApplyDuration();
    void WriteOutput();
    void Countdown();
    void FreeValues();

    u32 m_u32Remaining = 0;
    u8 *m_pu8Values = nullptr;
    u8 m_u8Saved = 0;
    u8 m_u8Shown = 1;
    u8 m_u8Item = 0;
    u16 m_u16Rows = 0;       /* n, the relay table's rows when the values were made */
    u8 m_u8Outstanding = 0;
};

#endif
