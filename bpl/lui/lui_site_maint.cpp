/*
 * The site-maintenance menu (see lui_site_maint.h): its tables and texts,
 * the drawing, the state machine, the package list, the confirmation and
 * the USB upgrade. The export and import steps are in
 * lui_site_maint_files.cpp.
 */
#include "lui_site_maint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include <dirent.h>

#include "board.h"
#include "drv_usb.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_pdu_helpers.h"
#include "lui_public.h"
#include "qta.h"

namespace {

// All messages go out at error level, normal step changes and package counts included.
#define SM_LOG(...) LUI_LOG(IVRA_LOG_ERR, __VA_ARGS__)

// The number of columns in kTexts; Language() and SiteMaint_Text check against it.
constexpr u8 kLanguages = 9;
// Lies beyond the text table, so drawing it gives an empty text; it fills the success column of
// the upgrade, which draws its own text.
constexpr u8 kNoText = 255;
// Counted in bytes, not letters: in UTF-8 a Cyrillic letter takes two and a Chinese character
// three.
constexpr size_t kDrawnMax = 49;
constexpr u8 kScrollFrom = 19;   /* names longer than this scroll */

/* 0..28 in the display's language order: English, Chinese, Russian, Spanish, Portuguese, French,
 * Italian, German, Turkish. */
const char *const kTexts[SITE_MAINT_TEXTS][kLanguages] = {
    {"U Disk Upgrade", "U 盘升级", "Обновление U-диска", "Actualiz disco U", "Actualização disco U",
     "MAJ Disque\xC2\xA0U", "Aggiorn disco U", "Aktual. Disk Aktual.", "U Disk Yükseltme"},
    {"No Software Package", "未发现升级包", "Нет пакета ПО", "Sin paquete de SW", "S/pacote de software",
     "Pas de pack logiciel", "Nessun pacch sw", "Kein Softw.Paket", "Yazılım Paketi Yok"},
    {"Confirm Upgrade", "确认升级", "Подтверд. обновление", "Confirmar actualiz", "Confirmar actualiz.",
     "Confirmer MAJ", "Confer aggiorn", "Aktual. bestätig.", "Yükseltmeyi Onayla"},
    {"Software Abnormal", "升级包异常", "Сбой ПО", "SW anormal", "Soaftware anormal", "Logiciel anormal",
     "Anomalia software", "Software abnormal", "Yazılım Anormal"},
    {"Software Verifying", "升级包校验中", "Проверка ПО", "Verificación de SW", "Software a verificar",
     "Vérif. logiciel", "Verifica software", "Software verifiz.", "Yazılım Doğrulama"},
    {"No Need to Upgrade", "无需升级", "Это последняя версия", "No hay que actualiz", "N/precisa actualizar",
     "MAJ non requise", "Ness necess aggiorn", "Aktual. nicht notw.", "Yükseltme Gereksiz"},
    {"Upgrading", "升级中", "Обновление", "Actualizando", "A actualizar", "Mise à niveau", "Aggiornamento",
     "Aktualisieren", "Yükseltiliyor"},
    {"Percent", "百分比", "Процент", "Por ciento", "Percentagem", "Pourcentage", "Percentuale", "Prozent", "Yüzde"},
    {"Upgrade Successful", "升级成功", "Обновление завершено", "Se actualizó", "Actualiz. c/successo",
     "MAJ réussie", "Aggiorn riuscito", "Aktual. erfolgreich", "Yükseltme Başarılı"},
    {"Upgrade Failed", "升级失败", "Сбой обновления", "Error al actualizar", "Actualização falhou",
     "Échec de la MAJ", "Imposs aggiornare", "Aktual. fehlgeschl.", "Yükseltme Başarısız"},
    {"System Busy", "系统忙碌", "Система занята", "Sistema ocupado", "Sistema ocupado", "Système occupé",
     "Sistema occupato", "System beschäftigt", "Sistem Meşgul"},
    {"U Disk Site Config", "U 盘配置", "Настройка U-диска", "Config sitio disco U", "Config local disc U",
     "Config. site Disq\xC2\xA0U", "Conf sito disco U", "Akt.Disk Stand.Konf.", "U Disk Site Yapıland"},
    {"No Config Package", "未发现配置包", "Нет конфиг. пакета", "Sin paquete de conf", "S/pacote de config",
     "Pas de pack config.", "Nessun pacch config", "Kein Konfig.Paket", "Yapıland Paketi Yok"},
    {"Confirm Site Config", "确认配置", "Подтверд. настройку", "Confirmar conf sitio", "Confirm config local",
     "Confirm config site", "Conferma config sito", "Stand.Konfig.bestät.", "Site Yapıland Onayla"},
    {"Config Processing", "配置中", "Идет настройка", "Procesando config", "A processar config",
     "Traitement config.", "Elabor config", "Konfig. läuft", "Yapıland Sürüyor"},
    {"Config Successful", "配置成功", "Настройка завершена", "Se configuró", "Config c/sucesso",
     "Config. réussie", "Config riuscita", "Konfig. erfolgreich", "Yapıland Başarılı"},
    {"Config Failed", "配置失败", "Сбой настройки", "Error al configurar", "Config falhou", "Échec config.",
     "Config non riuscita", "Konfig. fehlgeschl.", "Yapılan Başarısız"},
    {"Rebooting in ", "即将重启", "", "", "", "", "", "", ""},
    {"U Disk Export", "U 盘导出", "Экспорт U-диска", "Exportación disco U", "Exportar disco U",
     "Export Disque\xC2\xA0U", "Esportazione disco U", "Aktual. Disk Export", "U Disk Dışarı Verme"},
    {"Confirm Export", "确认导出", "Подтвердите экспорт", "Confirmar exportar", "Confirmar export.",
     "Confirmer export", "Conferma esport", "Export bestät.", "Dışa Aktarımı Onayla"},
    {"Exporting", "导出中", "Экспорт", "Exportando", "A exportar", "Exportation", "Esportazione", "Exportieren",
     "Dışa Aktarıyor"},
    {"Export Successful", "导出成功", "Экспорт завершен", "Se exportó", "Export c/sucesso", "Export réussi",
     "Esportaz riuscita", "Export erfolgreich", "Dışa Aktarım Bşrl"},
    {"Export Failed", "导出失败", "Сбой экспорта", "Error al exportar", "Exportação falhou", "Échec export",
     "Esportaz non riusc", "Export fehlgeschl.", "Dışa Aktarım Bşrsz"},
    {"YES", "是", "Да", "Sí", "Sim", "Oui", "Sì", "Ja", "Evet"},
    {"NO", "否", "Нет", "No", "Não", "Non", "No", "Nein", "Hayır"},
    {"U Disk Not Find", "未发现U盘", "U-диск не найден", "Disco U no encont", "Disco U n/encontr",
     "Disque U non trouvé", "Disco U non trovato", "Akt.Disk n. gefund.", "U Disk Bulunamadı"},
    {"Processing Timeout", "处理超时", "Тайм-аут обработки", "Fin tiempo procesam", "Timeout processam.",
     "Traitement expiré", "Timeout elaborazione", "Prozess unterbr.", "İşlem Zaman Aşımı"},
    {"Too Many Packages", "配置包过多", "", "", "", "", "", "", ""},
    {"Too Many Packages", "升级包过多", "", "", "", "", "", "", ""},
};

// All seven frames are six characters wide, so a frame with fewer dots also overwrites the dots of
// the one before.
const char *const kDots[7] = {"      ", ".     ", "..    ", "...   ", "....  ", "..... ", "......"};
u8 g_u8DotStep = 0;   /* one for the program: only one of these menus runs at a time */

// Mixes two kinds of numbers: title, success and confirm are text ids, while u8AfterUsb and
// u8AfterYes are steps of the state machine.
struct KindRow {
    u8 u8Title;
    u8 u8AfterUsb;
    u8 u8Success;
    u8 u8Confirm;
    u8 u8AfterYes;
};
// Indexed by the menu kind. Upgrade (0) and config (2) go from the stick check to the package list
// in step 1; export (1) has nothing to choose and goes straight to the confirmation in step 2.
const KindRow kKinds[3] = {{0, 1, kNoText, 2, 9}, {18, 2, 21, 19, 3}, {11, 1, 15, 13, 7}};

// Lies outside the real kinds 0 to 2, so a row with it can't be taken for one of them.
constexpr u8 kEveryKind = 3;
// Names a step that a kind may be in and how long it may stay there; OnEvent ignores events in a
// step that has no row for its kind.
struct StateRow {
    u8 u8Kind;
    u8 u8State;
    i32 i32Limit;   /* 0.4-s units of the millisecond clock; -1 none */
};
// A limit of 10 is 4 s, 600 is 240 s and 3600 is 24 minutes. Steps that wait for the user, such as
// the list, the confirmation and the result, have no limit.
const StateRow kStates[] = {
    {kEveryKind, 0, 10}, {kEveryKind, 2, -1}, {kEveryKind, 12, -1}, {0, 1, -1},    {0, 9, 600},
    {0, 10, 600},        {0, 11, 3600},       {1, 3, 80},          {1, 4, 600},     {1, 5, 600},
    {1, 6, 5400},        {2, 1, -1},          {2, 7, 1200},        {2, 8, 600},
};

// Maps a failure code of one kind to the two texts shown; the same code can have a different
// message per kind, as code 1 does for upgrade and config.
struct FailRow {
    u8 u8Kind;
    u8 u8Code;
    u8 u8Title;
    u8 u8Message;
};
// A new code passed to ShowFailure needs a row here for each kind that can raise it, or the screen
// keeps its old text.
const FailRow kFailures[] = {
    {0, 0, 0, 25},  {1, 0, 18, 25}, {2, 0, 11, 25}, {0, 1, 0, 1},   {0, 3, 0, 5},    {0, 4, 0, 9},
    {0, 5, 0, 26},  {1, 5, 18, 26}, {2, 5, 11, 26}, {2, 1, 11, 12}, {1, 6, 18, 22},  {2, 7, 11, 16},
    {0, 2, 0, 3},   {0, 8, 0, 10},  {2, 10, 11, 27}, {0, 11, 0, 28},
};

// The state source until another is set: it never returns 1, so the menu reports a missing stick.
u32 NoStick() { return 0; }
const char *DriverPath() { return DRV_UsbGetPath(); }
u32 (*g_pfnUsbState)(void) = NoStick;
const char *(*g_pfnUsbPath)(void) = DriverPath;

// Falls back to column 0, English, when there is no frame or its language has no column.
u8 Language()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const u8 u8Language = (pFrame != nullptr) ? pFrame->GetLanguage() : 0;
    return (u8Language < kLanguages) ? u8Language : 0;
}

/* Text id (29 and above: none) and an extra text, cut to 49 bytes. */
std::string Compose(u8 u8Id, const char *pszExtra)
{
    std::string text = (u8Id < SITE_MAINT_TEXTS) ? SiteMaint_Text(u8Id, Language()) : "";
    if (pszExtra != nullptr) {
        text += pszExtra;
    }
    if (text.size() > kDrawnMax) {
        text.resize(kDrawnMax);
    }
    return text;
}

void DrawText(u8 u8Line, u8 u8Id, const char *pszExtra = nullptr, u8 u8Inverse = 0, u8 u8Align = 0)
{
    const std::string text = Compose(u8Id, pszExtra);
    if (u8Line == 0) {
        PDU_LUI_DrawTitleText(text.c_str());
    } else {
        PDU_LUI_DrawRowText(text.c_str(), u8Inverse, 0, u8Line, u8Align, 2);
    }
}

// Long jobs run without key presses; restarting both counters keeps the backlight on and the menu
// from being left meanwhile.
void RestartScreenTimeouts()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->ResetTimeoutCounter(LUI_TO_BACKLIGHT);
        pFrame->ResetTimeoutCounter(LUI_TO_RETURN);
    }
}

void DrawPercent(u8 u8Line, u8 u8Percent)
{
    // Holds the longest result, ":255%" with its terminator.
    char szPercent[8];
    snprintf(szPercent, sizeof(szPercent), ":%d%%", u8Percent);
    DrawText(1, 7, szPercent);
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr) {
        return;
    }
    const u16 u16Top = static_cast<u16>(16 * u8Line);
    const LuiLineStyle stLine = {0, LUI_LINE_SOLID, 1};
    const LuiCornerRect stBox = {14, u16Top, 113, static_cast<u16>(u16Top + 10)};
    const LuiFillStyle stEmpty = {1, 0xFF};
    (void)pDisplay->DrawBox(&stBox, &stLine, &stEmpty);
    (void)pDisplay->DrawBox(&stBox, &stLine, nullptr);
    // One pixel per percent from x = 14, so 40 % fills up to x = 54; values above 100 are capped
    // to keep the bar from growing further.
    const LuiCornerRect stFill = {14, u16Top, static_cast<u16>(14 + std::min<u8>(u8Percent, 100)),
                                  static_cast<u16>(u16Top + 10)};
    const LuiFillStyle stInk = {1, 0};
    (void)pDisplay->DrawBox(&stFill, &stLine, &stInk);
}

/* One line of the package list: the cursor's inverse; text from x (0 or 8), room for the scroll bar. */
void DrawListLine(u8 u8Line, const char *pszText, u8 u8Inverse, u16 u16X)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    // 0xFFFF means there is no such row, and nothing is drawn.
    const u16 u16Y = PDU_LUI_RowY(u8Line, 2);
    if (pDisplay == nullptr || u16Y == 0xFFFFu) {
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    // The upper byte of the cell key serves as the character height; adding the line gap makes the
    // inverse bar cover the full row.
    const u16 u16H = static_cast<u16>((stM.u16CellKey >> 8) + pDisplay->GetLineGap());
    const u16 u16Right = static_cast<u16>(stM.u16Width - LUI_SCROLL_BAR_WIDTH - 1);
    // With text from x = 8, the strip from 0 to 7 is filled in the row's background. This extends
    // the cursor's bar to the edge and wipes what a scrolling name, drawn from x = 0, left there.
    if (u16X > 0) {
        const LuiCornerRect stLead = {0, u16Y, static_cast<u16>(u16X - 1), static_cast<u16>(u16Y + u16H - 1)};
        const LuiLineStyle stLine = {0, LUI_LINE_SOLID, 1};
        const LuiFillStyle stFill = {1, static_cast<u8>((u8Inverse != 0) ? 0 : 0xFF)};
        (void)pDisplay->DrawBox(&stLead, &stLine, &stFill);
    }
    LuiRect stRect = {u16X, u16Y, static_cast<u16>(u16Right + 1 - u16X), u16H};
    LuiTextStyle stStyle = {LUI_STYLE_FLAGS(0), static_cast<u8>((u8Inverse != 0) ? 0xFF : 0),
                            static_cast<u8>((u8Inverse != 0) ? 0 : 0xFF), stM.u16FontKey};
    (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
}

// The choice is itself a text id, so comparing it with the two ids decides which word is inverse.
// Both words share row 2 and differ in alignment.
void DrawYesNo(u8 u8Choice)
{
    PDU_LUI_DrawRowText(Compose(SITE_MAINT_TEXT_YES, nullptr).c_str(), u8Choice == SITE_MAINT_TEXT_YES ? 1 : 0, 0, 2,
                        0, 2);
    PDU_LUI_DrawRowText(Compose(SITE_MAINT_TEXT_NO, nullptr).c_str(), u8Choice == SITE_MAINT_TEXT_NO ? 1 : 0, 0, 2, 2,
                        2);
}

bool EndsWith(const std::string &s, const char *pszEnd)
{
    const size_t uLen = strlen(pszEnd);
    return s.size() >= uLen && s.compare(s.size() - uLen, uLen, pszEnd) == 0;
}

// Lets a step react to its own answer only: other events, and replies of another message type,
// come back as null.
const MsgHead *Answer(u8 u8Event, void *pParam, u16 u16Type)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    return (u8Event == LUI_EVT_REPLY && pstMsg != nullptr && pstMsg->u16MsgType == u16Type) ? pstMsg : nullptr;
}

// Gives 0xFFFF for events that aren't keys, so callers can compare the result without looking at
// the event first.
u16 Key(u8 u8Event, void *pParam)
{
    return (u8Event == LUI_EVT_KEY && pParam != nullptr) ? static_cast<const LuiKeyEvent *>(pParam)->u8Key : 0xFFFFu;
}

}  // namespace

/* ---- free functions ---- */

bool SiteMaint_IsUpgradePackage(const char *pszName)
{
    const std::string name = (pszName != nullptr) ? pszName : "";
    // 7 is the length of ".tar.gz" alone. Names starting with "Config" or "fault" are kept out, so
    // configuration packages aren't offered as upgrades. The comparison is case-sensitive.
    return name.size() >= 7 && name.size() <= 79 && name.compare(0, 6, "Config") != 0 &&
           name.compare(0, 5, "fault") != 0 && EndsWith(name, ".tar.gz");
}

bool SiteMaint_IsConfigPackage(const char *pszName)
{
    const std::string name = (pszName != nullptr) ? pszName : "";
    // 13 is "Config" plus ".tar.gz", so "Config.tar.gz" is the shortest name accepted.
    const bool bOk = name.size() >= 13 && name.size() <= 79 && name.compare(0, 6, "Config") == 0 &&
                     EndsWith(name, ".tar.gz");
    if (bOk) {
        LUI_LOG(IVRA_LOG_DBG, "Package name: %s", name.c_str());
    }
    return bOk;
}

std::string SiteMaint_TimeStamp(void)
{
    SysTime stNow = {};
    // Without a valid local time the result is empty, which callers must expect when they build a
    // name from it.
    if (IVRA_GetLocalTime(&stNow) != 0) {
        return std::string();
    }
    char sz[32];
    // All fields but the year are padded to two digits, so stamps with four-digit years sort as
    // text in order of time.
    snprintf(sz, sizeof(sz), "%d%02d%02d%02d%02d%02d", stNow.u16Year, stNow.u8Month, stNow.u8Day, stNow.u8Hour,
             stNow.u8Minute, stNow.u8Second);
    return sz;
}

std::string SiteMaint_FileSiteId(const u8 *pu8Value, u16 u16Len)
{
    std::string id;
    // Ends at the given length, at a zero byte or at the maximum, whichever comes first, so the
    // value needs no terminator.
    for (u16 i = 0; pu8Value != nullptr && i < u16Len && id.size() < SITE_MAINT_SITE_ID_MAX && pu8Value[i] != 0; ++i) {
        const char c = static_cast<char>(pu8Value[i]);
        const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                            c == '-';
        // Characters that could disturb a file name are replaced one for one: "A/B 1" becomes
        // "A_B_1".
        id.push_back(bPlain ? c : '_');
    }
    // A null or empty value still gives a usable part of a name.
    return id.empty() ? "NULL" : id;
}

const char *SiteMaint_Text(u8 u8Id, u8 u8Language)
{
    // An id or language outside the table gives an empty text, never null.
    return (u8Id < SITE_MAINT_TEXTS && u8Language < kLanguages) ? kTexts[u8Id][u8Language] : "";
}

void SiteMaint_DrawText(u8 u8Line, u8 u8Id, const char *pszExtra) { DrawText(u8Line, u8Id, pszExtra); }

void SiteMaint_DrawProgressDots(u8 u8Line, u8 u8Id)
{
    // Draws the current frame and then moves on, so the animation runs as fast as this is called
    // and starts over after seven calls.
    DrawText(u8Line, u8Id, kDots[g_u8DotStep]);
    g_u8DotStep = static_cast<u8>((g_u8DotStep + 1) % 7);
    RestartScreenTimeouts();
}

void SiteMaint_SetUsbSource(u32 (*pfnState)(void), const char *(*pfnPath)(void))
{
    // Null puts back the default of that function; the two are set independently.
    g_pfnUsbState = (pfnState != nullptr) ? pfnState : NoStick;
    g_pfnUsbPath = (pfnPath != nullptr) ? pfnPath : DriverPath;
}

/* ---- the menu ---- */

CIvraMenuBase *CSiteMaintainMenu::NewMenu(const void *pParam)
{
    // The kind isn't checked here: OnEvent runs no step for a kind above config, and that keeps
    // the index into kKinds in range.
    const u8 u8Kind = (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : SITE_MAINT_KIND_UPGRADE;
    return new (std::nothrow) CSiteMaintainMenu(u8Kind);
}

// Catches temporary files that are left when the menu is destroyed before OnResult could remove
// them.
CSiteMaintainMenu::~CSiteMaintainMenu() { (void)RemoveTemporaryFiles(); }

std::string CSiteMaintainMenu::MountPath() const
{
    // Gives the path only if it names something below the mount directory: "/mnt/usb/sda1" is
    // returned as it is, other paths give an empty string.
    const char *pszPath = g_pfnUsbPath();
    std::string path = (pszPath != nullptr) ? pszPath : "";
    /* a driver path without a device name ("/mnt/usb/") is no stick */
    return (path.size() > strlen(DRV_USB_MOUNT_DIR) && path.compare(0, strlen(DRV_USB_MOUNT_DIR), DRV_USB_MOUNT_DIR) == 0)
               ? path
               : std::string();
}

// Drives the menu for all events. The order matters: leaving comes first, then the stick check,
// which may change the step, then the lookup of the step's row, the step itself and last its time
// limit.
u16 CSiteMaintainMenu::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot)
{
    (void)ppSlot;
    if (u8Event == LUI_EVT_LEAVE) {
        Reset();
        return 0;
    }
    // While the watch is on, pulling the stick ends any step with the failure screen. Switching
    // the watch off here makes that screen appear once and not again on each event.
    if (m_u32UsbWatchOff == 0 && g_pfnUsbState() != 1) {
        m_u32UsbWatchOff = 1;
        ShowFailure(0);
    }
    const StateRow *pstRow = nullptr;
    for (const StateRow &stRow : kStates) {
        if ((stRow.u8Kind == m_u8Kind || stRow.u8Kind == kEveryKind) && stRow.u8State == m_u8Step) {
            pstRow = &stRow;
            break;
        }
    }
    // Also stops an unknown kind before a step can use it as a table index.
    if (pstRow == nullptr || m_u8Kind > SITE_MAINT_KIND_CONFIG) {
        return 0;
    }
    RunStep(u8Event, pParam);
    // The limit is that of the step the event began in. If the step has changed meanwhile, SetStep
    // has cleared the clock, so the check merely records the new step's start time.
    if (pstRow->i32Limit != -1) {
        CheckStateTime(pstRow->i32Limit);
    }
    return 0;
}

// An upgrade runs through steps 0, 1, 2, 9, 10, 11 and 12. Export enters its own steps at 3 and
// config at 7, as kKinds says.
void CSiteMaintainMenu::RunStep(u8 u8Event, void *pParam)
{
    switch (m_u8Step) {
    case 0: ListPackages(); break;
    case 1: OnList(u8Event, pParam); break;
    case 2: OnConfirm(u8Event, pParam); break;
    case 3: OnSiteId(u8Event, pParam); break;
    case 4: OnConfigExport(u8Event, pParam); break;
    case 5: OnFaultAccepted(u8Event, pParam); break;
    case 6: OnFaultProgress(u8Event, pParam); break;
    case 7: OnImport(u8Event, pParam); break;
    case 8: OnCountdown(u8Event, pParam); break;
    case 9: OnUpgradeVerify(u8Event, pParam); break;
    case 10: OnUpgradeStart(u8Event, pParam); break;
    case 11: OnUpgradeProgress(u8Event, pParam); break;
    case 12: OnResult(u8Event, pParam); break;
    default: break;
    }
}

void CSiteMaintainMenu::SetStep(u8 u8Step)
{
    SM_LOG("src[%d]->dst[%d]", m_u8Step, u8Step);
    m_u8Step = u8Step;
    // Zero in both words means the clock isn't running; the next CheckStateTime takes the current
    // time as the start.
    m_u32ClockHigh = 0;
    m_u32ClockLow = 0;
}

void CSiteMaintainMenu::CheckStateTime(i32 i32Limit)
{
    u32 u32High = 0;
    u32 u32Low = 0;
    (void)QTA_MillSecNow(&u32High, &u32Low);
    if (m_u32ClockHigh == 0 && m_u32ClockLow == 0) {
        m_u32ClockHigh = u32High;
        m_u32ClockLow = u32Low;
        return;
    }
    // Stays true when the upper word has moved by more than one or backwards, where the difference
    // can't be formed in 32 bits.
    bool bOver = true;
    if (u32High == m_u32ClockHigh || u32High == m_u32ClockHigh + 1) {
        // Across one carry of the lower word the sum is the elapsed time less 1 ms: from
        // 0xFFFFFF00 to 0x100 it gives 511 instead of 512.
        const u32 u32Elapsed = (u32High == m_u32ClockHigh) ? u32Low - m_u32ClockLow : u32Low + ~m_u32ClockLow;
        // Equals elapsed >= 400 ms times the limit, so a limit of 10 expires at 4000 ms.
        bOver = u32Elapsed / 2 >= 200u * static_cast<u32>(i32Limit);
    }
    if (bOver) {
        SM_LOG("state over time");
        ShowFailure(5);
    }
}

// Shows the two texts for this kind and code and goes to the result step, where Escape leaves.
// Callers must return afterwards, or a later SetStep would take the menu out of the result step
// again.
void CSiteMaintainMenu::ShowFailure(u8 u8Code)
{
    for (const FailRow &stRow : kFailures) {
        if (stRow.u8Kind == m_u8Kind && stRow.u8Code == u8Code) {
            DrawText(0, stRow.u8Title);
            DrawText(1, stRow.u8Message);
            break;
        }
    }
    // Reached without a matching row too, so a failure always ends the operation.
    SetStep(12);
}

// Brings the menu back to step 0, so the next event looks at the stick and reads the packages
// afresh. The confirmation choice isn't touched; the paths that leave the confirmation set it back
// themselves.
void CSiteMaintainMenu::Reset()
{
    if (m_u8Kind != SITE_MAINT_KIND_EXPORT) {
        m_packages.clear();
        // clear() alone keeps the capacity; this asks for the list's memory to be returned while
        // the menu isn't in use.
        m_packages.shrink_to_fit();
    }
    m_u8Cursor = 0;
    m_u8Top = 0;
    m_u8Step = 0;
}

void CSiteMaintainMenu::LeaveToParent()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pParent = GetParent();
    if (pFrame != nullptr && pParent != nullptr) {
        pFrame->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
    }
    // Runs even without a frame or parent, so the menu starts over either way.
    Reset();
}

// Step 0: checks the stick, reads and sorts the packages and goes on to the list or, for export,
// to the confirmation. Each way out sets a step, so it runs once per visit.
void CSiteMaintainMenu::ListPackages()
{
    // Turns the watch on again, which an earlier operation or failure may have switched off.
    m_u32UsbWatchOff = 0;
    // No temporary files are expected yet, so a failure from here on needs no cleanup in OnResult.
    m_u32CleanupDone = 1;
    const std::string mount = MountPath();
    if (g_pfnUsbState() != 1 || mount.empty()) {
        SM_LOG("NO USB PLUG");
        ShowFailure(0);
        return;
    }
    if (m_u8Kind != SITE_MAINT_KIND_EXPORT) {
        // Each kind has its own code, as the messages differ between upgrade and configuration
        // packages.
        const u8 u8TooMany = (m_u8Kind == SITE_MAINT_KIND_UPGRADE) ? 11 : 10;
        bool (*pfnAccept)(const char *) =
            (m_u8Kind == SITE_MAINT_KIND_UPGRADE) ? SiteMaint_IsUpgradePackage : SiteMaint_IsConfigPackage;
        DIR *pDir = BRD_OpenDir(mount.c_str());
        if (pDir == nullptr) {
            SM_LOG("CSiteMaintainMenu: opendir error");
            ShowFailure(u8TooMany);
            return;
        }
        m_packages.clear();
        bool bTooMany = false;
        for (struct dirent *pEnt = readdir(pDir); pEnt != nullptr && !bTooMany; pEnt = readdir(pDir)) {
            if (pfnAccept(pEnt->d_name)) {
                m_packages.push_back(pEnt->d_name);
                // Reading stops at the first package over the maximum, so a full stick can't make
                // the list grow without bound.
                bTooMany = m_packages.size() > SITE_MAINT_PACKAGES_MAX;
            }
        }
        closedir(pDir);
        if (bTooMany) {
            SM_LOG("! %d: too many packages in U Disk", static_cast<int>(m_packages.size()));
            // A shortened list isn't offered: which packages it held would depend on the order of
            // the directory.
            m_packages.clear();
            ShowFailure(u8TooMany);
            return;
        }
        // readdir returns names in no particular order; sorting keeps the list the same from visit
        // to visit.
        std::sort(m_packages.begin(), m_packages.end());
        if (m_packages.empty()) {
            SM_LOG("NO VALID SOFT PACK");
            ShowFailure(1);
            return;
        }
        SM_LOG("Package: %d", static_cast<int>(m_packages.size()));
        m_u8Cursor = 0;
        m_u8Top = 0;
        // Takes the name under the cursor, so the list must be filled and the cursor set before
        // this.
        PrepareScroll();
    }
    DrawText(0, kKinds[m_u8Kind].u8Title);
    if (m_u8Kind == SITE_MAINT_KIND_EXPORT) {
        DrawText(1, kKinds[m_u8Kind].u8Confirm);
    }
    SetStep(kKinds[m_u8Kind].u8AfterUsb);
}

// Prepares the moving text of the name under the cursor; it has to follow each cursor move, or the
// old name would go on scrolling in the new line. The list must not be empty.
void CSiteMaintainMenu::PrepareScroll()
{
    const std::string &name = m_packages[m_u8Cursor];
    m_u8SelectedLen = static_cast<u8>(std::min<size_t>(name.size(), 0xFF));
    m_u8ScrollAt = 0;
    // The 18 leading blanks let the name come in from the right edge.
    m_strScroll = std::string(18, ' ') + name;
    if (m_strScroll.size() > 99) {
        m_strScroll.resize(99);
    }
}

void CSiteMaintainMenu::OnList(u8 u8Event, void *pParam)
{
    const u16 u16Key = Key(u8Event, pParam);
    const u8 u8Last = static_cast<u8>(m_packages.empty() ? 0 : m_packages.size() - 1);
    if (u16Key == LUI_KEY_UP) {
        if (m_u8Cursor > 0) {
            --m_u8Cursor;
            PrepareScroll();
        }
        // Two lines are visible, so the cursor must be at the top line or the one below it; here
        // the window follows it upwards.
        if (m_u8Cursor < m_u8Top) {
            --m_u8Top;
        }
    } else if (u16Key == LUI_KEY_DOWN) {
        if (m_u8Cursor < u8Last) {
            ++m_u8Cursor;
            PrepareScroll();
        }
        // Follows downwards: with top 0 and the cursor moved to 2, 0 + 1 < 2 shifts the top to 1
        // and shows packages 1 and 2.
        if (m_u8Top + 1 < m_u8Cursor) {
            ++m_u8Top;
        }
    } else if (u16Key == LUI_KEY_ENTER) {
        DrawText(0, kKinds[m_u8Kind].u8Title);
        DrawText(1, kKinds[m_u8Kind].u8Confirm);
        SetStep(2);
        // Returns before the redraw below, which would paint the list over the confirmation.
        return;
    } else if (u16Key == LUI_KEY_ESC) {
        LeaveToParent();
        return;
    }
    // Redraws on every second event of whatever type, which also sets the pace at which a long
    // name scrolls.
    if (m_u8Events % 2 == 0) {
        DrawList();
    }
    ++m_u8Events;
}

void CSiteMaintainMenu::DrawList()
{
    for (u8 u8Line = 1; u8Line <= 2; ++u8Line) {
        const size_t uIndex = m_u8Top + u8Line - 1u;
        // With a single package the second line has nothing to show.
        if (uIndex >= m_packages.size()) {
            continue;
        }
        const bool bCursor = uIndex == m_u8Cursor;
        if (bCursor && m_u8SelectedLen > kScrollFrom) {
            // substr throws for a start beyond the end, so the offset is held to the text's size.
            const std::string part = m_strScroll.substr(std::min<size_t>(m_u8ScrollAt, m_strScroll.size()));
            DrawListLine(u8Line, part.c_str(), 1, 0);
            // A name of 25 bytes cycles through 44 offsets, 0 to 43. Its text with the blanks is
            // 43 long, so the last offset shows an empty line before the name comes in again.
            m_u8ScrollAt = static_cast<u8>((m_u8ScrollAt + 1) % (m_u8SelectedLen + kScrollFrom));
        } else {
            DrawListLine(u8Line, m_packages[uIndex].c_str(), bCursor ? 1 : 0, 8);
        }
    }
    LUI_DrawScrollBar(0, m_u8Top, static_cast<u16>(m_packages.size()), 1);
}

void CSiteMaintainMenu::OnConfirm(u8 u8Event, void *pParam)
{
    const u16 u16Key = Key(u8Event, pParam);
    if (u16Key == 0xFFFFu) {
        return;
    }
    if (u16Key == LUI_KEY_UP || u16Key == LUI_KEY_DOWN) {
        // With two answers, Up and Down do the same: they switch to the other one.
        m_u8Choice = (m_u8Choice == SITE_MAINT_TEXT_YES) ? SITE_MAINT_TEXT_NO : SITE_MAINT_TEXT_YES;
        DrawYesNo(m_u8Choice);
    } else if (u16Key == LUI_KEY_ENTER) {
        StartOperation();
    } else if (u16Key == LUI_KEY_ESC) {
        // Yes is the preselected answer again at the next visit, as Reset doesn't restore it.
        m_u8Choice = SITE_MAINT_TEXT_YES;
        LeaveToParent();
    } else {
        DrawYesNo(m_u8Choice);
    }
}

void CSiteMaintainMenu::StartOperation()
{
    // No works like Escape and goes back to the parent, not to the package list.
    if (m_u8Choice == SITE_MAINT_TEXT_NO) {
        m_u8Choice = SITE_MAINT_TEXT_YES;
        LeaveToParent();
        return;
    }
    // From here the operation's own answers and time limits decide its end, and pulling the stick
    // no longer brings up the missing-stick screen.
    m_u32UsbWatchOff = 1;
    DrawText(0, kKinds[m_u8Kind].u8Title);
    if (m_u8Kind == SITE_MAINT_KIND_EXPORT) {
        if (SendSiteIdQuery() != 0) {
            ShowFailure(6);
            return;
        }
    } else if (m_u8Kind == SITE_MAINT_KIND_CONFIG) {
        if (ImportConfig() != 0) {
            ShowFailure(7);
            return;
        }
    } else {
        if (SendUpgradeRequest() != 0) {
            ShowFailure(4);
            return;
        }
        // Replaces the title drawn above: the request has been accepted for sending and the
        // package is being verified.
        DrawText(0, 6);
        DrawText(1, 4);
    }
    // Reached only if the operation has started; the failures above return first because
    // ShowFailure has already set step 12.
    SetStep(kKinds[m_u8Kind].u8AfterYes);
}

// Sends a payload as the current menu, so that the reply comes back to it, and sets the reply
// time-out. A non-zero result means nothing was sent, and the message has been freed here if there
// was one.
u16 CSiteMaintainMenu::Send(u16 u16Module, u16 u16Type, const std::string &payload, i32 i32Ticks)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr || payload.size() > 0xFFFFu) {
        return 1;
    }
    MsgHead *pstMsg = pFrame->AllocMsg(u16Type, static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return 1;
    }
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    pFrame->SetTimeout(LUI_TO_REPLY, i32Ticks);
    const u16 u16Ret = pFrame->SendMsg(u16Module, pstMsg, LUI_OWNER_CURRENT);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 CSiteMaintainMenu::SendUpgradeRequest()
{
    const std::string mount = MountPath();
    // Both lengths travel in one byte each, hence the limit of 255; the cursor check protects the
    // access to the list.
    if (mount.empty() || m_u8Cursor >= m_packages.size() || mount.size() > 0xFF || m_packages[m_u8Cursor].size() > 0xFF) {
        SM_LOG("Get usb path null.");
        return 1;
    }
    const std::string &name = m_packages[m_u8Cursor];
    // Length and path, then length and name: "/mnt/usb/sda1" with "app.tar.gz" gives 1 + 13 + 1 +
    // 10 = 25 bytes, without terminators.
    std::string payload(1, static_cast<char>(mount.size()));
    payload += mount;
    payload.push_back(static_cast<char>(name.size()));
    payload += name;
    return Send(IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_USB_START, payload, 600);
}

void CSiteMaintainMenu::OnUpgradeVerify(u8 u8Event, void *pParam)
{
    const MsgHead *pstMsg = Answer(u8Event, pParam, IVRA_MSG_UPD_USB_START);
    if (pstMsg == nullptr) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    // Result in two bytes, low byte first; an answer too short to hold it counts as 0xFFFF and so
    // as a failure.
    const u16 u16Ret = (pstMsg->u16PayloadLen >= 2) ? static_cast<u16>(pu8[0] | (pu8[1] << 8)) : 0xFFFFu;
    const u8 u8Files = (pstMsg->u16PayloadLen >= 3) ? pu8[2] : 0;
    SM_LOG("u16Ret = %d,u16FileNum = %d", u16Ret, u8Files);
    // This result gets its own message, system busy, and must be tested before the general
    // failure.
    if (u16Ret == 20) {
        ShowFailure(8);
        return;
    }
    if (u16Ret != 0) {
        ShowFailure(2);
        return;
    }
    // Built from a list of bytes because the zeros at the front would end a C string at once. The
    // size of 7 goes into the message as it is.
    const std::string start = {0, 0, '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'};
    (void)Send(IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_MAINTAIN_REQ, start, 600);
    SetStep(10);
}

void CSiteMaintainMenu::OnUpgradeStart(u8 u8Event, void *pParam)
{
    const MsgHead *pstMsg = Answer(u8Event, pParam, IVRA_MSG_UPD_MAINTAIN_REQ);
    if (pstMsg == nullptr) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Ret = (pstMsg->u16PayloadLen >= 2) ? static_cast<u16>(pu8[0] | (pu8[1] << 8)) : 0xFFFFu;
    if (u16Ret != 0) {
        SM_LOG("!!!!!%d", u16Ret);
        ShowFailure(4);
        return;
    }
    // The progress starts at 0, so the first percentage received is drawn whatever an earlier run
    // reached.
    m_u8LastPercent = 0;
    SetStep(11);
}

void CSiteMaintainMenu::OnUpgradeProgress(u8 u8Event, void *pParam)
{
    // Asks for the state on every tenth event. The counter is a byte, so after 250 the next
    // request comes at 0, six events later.
    if (m_u8Events % 10 == 0) {
        (void)Send(IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_GET_STATE, std::string(), 80);
        RestartScreenTimeouts();
    }
    ++m_u8Events;
    const MsgHead *pstMsg = Answer(u8Event, pParam, IVRA_MSG_UPD_GET_STATE);
    if (pstMsg == nullptr || pstMsg->u16PayloadLen < 2) {
        return;
    }
    const u8 u8State = IVRA_MsgPayload(pstMsg)[0];
    const u8 u8Percent = IVRA_MsgPayload(pstMsg)[1];
    // Tested first, so 100 % counts as success whatever state comes with it.
    if (u8State == 0 || u8State == 5 || u8Percent == 100) {
        DrawText(0, 0);
        DrawText(1, 8);
        SetStep(12);
    } else if (u8State == 2) {
        ShowFailure(4);
    } else if (u8State == 3) {
        ShowFailure(3);
    } else if (u8Percent == 0 || u8Percent > m_u8LastPercent) {
        // Progress restarts the step's clock, so the 24 minutes limit a standstill and not the
        // whole upgrade. A repeated percentage other than 0 doesn't restart it.
        m_u32ClockHigh = 0;
        m_u32ClockLow = 0;
        m_u8LastPercent = u8Percent;
        DrawPercent(2, u8Percent);
    }
}

void CSiteMaintainMenu::OnResult(u8 u8Event, void *pParam)
{
    // Done once per operation, on the first event in the result step, with up to three attempts.
    if (m_u32CleanupDone == 0) {
        bool bDone = false;
        for (int i = 0; i < 3 && !bDone; ++i) {
            bDone = RemoveTemporaryFiles() == 0;
        }
        if (!bDone) {
            SM_LOG("!!!!: system delete tmp saving file path fail agian");
        }
        // Set even after three failed attempts, so the result screen doesn't retry on each event;
        // the destructor tries once more.
        m_u32CleanupDone = 1;
    }
    if (Key(u8Event, pParam) == LUI_KEY_ESC) {
        LeaveToParent();
    }
}
