/*
 * The protocol-parameter menu of the three-line menu set: the link
 * parameters of one protocol port (baud rate and address of an M/S, YDN or
 * Modbus port; parity, baud rate and phone numbers, or address and port, of
 * an EOC link). The menu is generic; a strategy chosen by the protocol type
 * says what the items are, how they are shown and stepped, and how they are
 * read from the port task's answer to 0x617 and sent back with 0x61A. The
 * port task applies and stores them. A change sends only the item being
 * changed; the others of the same request go as 0xFFFF, "keep", so values
 * the menu never read (a lost answer) or could not place in a list are not
 * written back over the port's own. Runs only in "LUI_TASK".
 */
#ifndef LUI_MENU_PROTOCOL_H
#define LUI_MENU_PROTOCOL_H

#include "lui_menu_base.h"
#include "msg_manager.h"

/* The parameter of a protocol row. */
typedef struct {
    u8 u8AccessLevel;
    u8 u8ProtocolType;
    u16 u16Module;      /* the port task serving the protocol */
    u16 u16UartId;      /* its serial port's device id */
    const u8 *pu8Option; /* may be null */
} LuiProtocolMenuParam;

/* Item kinds of a strategy's fields. */
#define LUI_PROTO_KIND_U16    3u
#define LUI_PROTO_KIND_NUMBER 5u
#define LUI_PROTO_KIND_CHOICE 6u
#define LUI_PROTO_KIND_IPV4   13u
#define LUI_PROTO_KIND_TEXT   14u

/* Protocol types with a strategy beside Modbus, M/S and YDN. */
#define LUI_PROTO_EOC_TPE   13u
#define LUI_PROTO_EOC_TCP   14u
#define LUI_PROTO_EOC_MODEM 15u

/* The tag of the port tasks' own requests. */
#define LUI_PROTO_QUERY_TAG 20u
/* The value a set request carries for a parameter the port keeps as it is. */
#define LUI_PROTO_KEEP 0xFFFFu
/* Ticks a port task may take to answer a change. */
#define LUI_PROTO_SET_REPLY_TICKS 25
#define LUI_PROTO_PHONES   10u
#define LUI_PROTO_PHONE_LEN 20u

/* The parameters of one protocol: current and saved values, all zero at first. */
class CLuiPortocolSet {
public:
    CLuiPortocolSet() = default;
    virtual ~CLuiPortocolSet() = default;
    CLuiPortocolSet(const CLuiPortocolSet &) = delete;
    CLuiPortocolSet &operator=(const CLuiPortocolSet &) = delete;
    virtual void ParseQueryReply(const MsgHead *pstReply);
    /* Sends the change of the item; 0, or the error of the send. */
    virtual u16 SendSetRequest(u16 u16Module, u16 u16Tag, u8 u8Item);
    virtual void LogChange(u8 u8Item);
    virtual void RestoreValues();
    virtual void SaveValues();
    /* 0 with the item's kind, width in bytes and value; 1 for no such item. */
    virtual u16 GetItemField(u8 u8Item, u8 *pu8Kind, u8 *pu8Width, void **ppValue);
    /* 0 with the item's range; 1 when it has none. */
    virtual u16 GetItemRange(u8 u8Item, u32 *pu32Max, u32 *pu32Min);
    virtual const char *GetValueText(u8 u8Item, u32 u32Value);
    virtual const char *GetExtraText();
    virtual void GetFieldTitle(u8 u8Item, char *pszBuf, u16 u16Size);

    /* The operation log's sender of the menu set (LUI_SendOperLogText unless set). */
    typedef u16 (*OperLogSender)(const char *pszText, u16 u16Owner);
    void SetOperLogSender(OperLogSender pfnSend) { m_pfnOperLog = pfnSend; }

protected:
    OperLogSender m_pfnOperLog = nullptr;
};

/* Modbus, M/S and YDN: baud rate and address. */
class CLuiPortocolNormal : public CLuiPortocolSet {
public:
    explicit CLuiPortocolNormal(u8 u8Protocol) : m_u16Protocol(u8Protocol) {}
    void ParseQueryReply(const MsgHead *pstReply) override;
    u16 SendSetRequest(u16 u16Module, u16 u16Tag, u8 u8Item) override;
    void LogChange(u8 u8Item) override;
    void RestoreValues() override;
    void SaveValues() override;
    u16 GetItemField(u8 u8Item, u8 *pu8Kind, u8 *pu8Width, void **ppValue) override;
    u16 GetItemRange(u8 u8Item, u32 *pu32Max, u32 *pu32Min) override;
    const char *GetValueText(u8 u8Item, u32 u32Value) override;
    void GetFieldTitle(u8 u8Item, char *pszBuf, u16 u16Size) override;

    u16 GetBaudIndex() const { return m_u16Baud; }
    u16 GetAddress() const { return m_u16Address; }

private:
    u16 m_u16Baud = 0;
    u16 m_u16Address = 0;
    u16 m_u16SavedBaud = 0;
    u16 m_u16SavedAddress = 0;
    u16 m_u16Protocol;
};

/* An EOC serial link: parity and baud rate. */
class CLuiPortocolEocTpe : public CLuiPortocolSet {
public:
    void ParseQueryReply(const MsgHead *pstReply) override;
    u16 SendSetRequest(u16 u16Module, u16 u16Tag, u8 u8Item) override;
    void LogChange(u8 u8Item) override;
    void RestoreValues() override;
    void SaveValues() override;
    u16 GetItemField(u8 u8Item, u8 *pu8Kind, u8 *pu8Width, void **ppValue) override;
    u16 GetItemRange(u8 u8Item, u32 *pu32Max, u32 *pu32Min) override;
    const char *GetValueText(u8 u8Item, u32 u32Value) override;
    void GetFieldTitle(u8 u8Item, char *pszBuf, u16 u16Size) override;

protected:
    /* The payload of a set request: 20, the parity and baud codes of the send type's lists. */
    u16 SendCodes(u16 u16Module, u8 u8Item, u8 u8SendType, const u8 *pu8Extra, u16 u16ExtraLen);

    u16 m_u16Parity = 0;
    u16 m_u16Baud = 0;
    u16 m_u16SavedParity = 0;
    u16 m_u16SavedBaud = 0;
};

/* An EOC modem link: as the serial one, and ten phone numbers. */
class CLuiPortocolEocModem : public CLuiPortocolEocTpe {
public:
    void ParseQueryReply(const MsgHead *pstReply) override;
    u16 SendSetRequest(u16 u16Module, u16 u16Tag, u8 u8Item) override;
    void LogChange(u8 u8Item) override;
    void RestoreValues() override;
    void SaveValues() override;
    u16 GetItemField(u8 u8Item, u8 *pu8Kind, u8 *pu8Width, void **ppValue) override;
    void GetFieldTitle(u8 u8Item, char *pszBuf, u16 u16Size) override;

    const char *GetPhone(u8 u8Index) const { return m_aszPhones[u8Index % LUI_PROTO_PHONES]; }

private:
    char m_aszPhones[LUI_PROTO_PHONES][LUI_PROTO_PHONE_LEN] = {};
    char m_aszSavedPhones[LUI_PROTO_PHONES][LUI_PROTO_PHONE_LEN] = {};
};

/* An EOC TCP link: IPv4 address and port. */
class CLuiPortocolEocTcp : public CLuiPortocolSet {
public:
    void ParseQueryReply(const MsgHead *pstReply) override;
    u16 SendSetRequest(u16 u16Module, u16 u16Tag, u8 u8Item) override;
    void LogChange(u8 u8Item) override;
    void RestoreValues() override;
    void SaveValues() override;
    u16 GetItemField(u8 u8Item, u8 *pu8Kind, u8 *pu8Width, void **ppValue) override;
    u16 GetItemRange(u8 u8Item, u32 *pu32Max, u32 *pu32Min) override;
    void GetFieldTitle(u8 u8Item, char *pszBuf, u16 u16Size) override;

private:
    u32 m_u32Address = 0;
    u16 m_u16Port = 0;
    u32 m_u32SavedAddress = 0;
    u16 m_u16SavedPort = 0;
};

class CBarMenuPortocolSet : public CIvraBaseMenuSetSig {
public:
    explicit CBarMenuPortocolSet(const LuiProtocolMenuParam *pstParam);
    ~CBarMenuPortocolSet() override;
    /* The factory of a row: the parameter is a LuiProtocolMenuParam (null: a menu without items). */
    static CIvraMenuBase *Create(const void *pParam);
    void RestoreChildren() override { DeleteEditItem(); }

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

    u8 GetItemCount() const { return m_u8Items; }
    u8 GetCursor() const { return m_u8Cursor; }
    CLuiPortocolSet *GetStrategy() const { return m_pStrategy; }
    /* The edit item of the current item while one exists. */
    CIvraMenuBase *GetEditItem() const { return m_pEdit; }

protected:
    /* What a menu set of another layout draws in its own way. */
    virtual void DrawMenuTitle();
    virtual void DrawLabel(const char *pszText, u8 u8ScrollBar);
    virtual u16 ValueY() const;

private:
    void Draw();
    void DrawValue(u8 u8Kind, u8 u8Width, void *pValue, u8 u8Bar);
    void Step(bool bUp, const LuiKeyEvent *pstKey);
    void DeleteEditItem();
    void Failed(u16 u16Result);

    u16 m_u16UartId;
    u16 m_u16Module;
    u8 m_u8Protocol;
    u8 m_u8Items = 0;
    u8 m_u8Cursor = 0;
    CLuiPortocolSet *m_pStrategy = nullptr;
    CIvraMenuBase *m_pEdit = nullptr;
};

#endif
