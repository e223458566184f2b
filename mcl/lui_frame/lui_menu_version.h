/*
 * The version screen of the three-line menu set: the product word on the
 * middle line and the software release version on the bottom line, from the
 * row's 32-byte text (or, for a row without one, from the answer to 0x701).
 * Escape on the running screen opens it; Enter or Escape returns there.
 */
#ifndef LUI_MENU_VERSION_H
#define LUI_MENU_VERSION_H

#include "lui_menu_base.h"

#define LUI_VERSION_TEXT_LEN 32u

class CBarMenuVersion : public CIvraMenuBase {
public:
    explicit CBarMenuVersion(const char *pszSource) : m_pszSource(pszSource) {}
    ~CBarMenuVersion() override;
    /* The factory of a row: the parameter is the 32-byte zero-padded text, or null. */
    static CIvraMenuBase *Create(const void *pParam);
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

private:
    void Show();
    void OnReply(const void *pParam);
    void FreeText();

    char *m_pszText = nullptr;
    const char *m_pszSource;
};

#endif
