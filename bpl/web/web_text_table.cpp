/*
 * The web text-resource table: 601 rows of a text id and its texts in the
 * nine language columns (English, Chinese, Russian, Spanish, Portuguese,
 * French, Italian, German, Turkish). The command executor looks texts up by
 * id and column for the names and heads of its exports.
 *
 * Ids by area: 0x0001 the language names themselves; 0x1001-0x1024 login
 * and user (0x101F stands in two rows: the first wins); 0x2001-0x2026 alarms;
 * 0x3001-0x3069 records and battery tests; 0x4001-0x4116 settings and
 * values; 0x5001-0x505F equipment; 0x6001-0x602B table and time words;
 * 0x70A0-0x70F0 maintenance items and device models; 0x9000-0x9043 page
 * actions. Rows whose texts are product data not yet given are English
 * placeholders "Text <id>" in every column, as are the other languages of
 * every row but the language names, 0x2008 and the texts of the history
 * export (its column heads, severities, battery-test, period and operation
 * texts), which carry the developers' translations. The two device model
 * names (0x70B6, 0x70F0) are placeholders too.
 */
#include "ivra_web_product.h"

namespace {

// Only a text's position tells its language: index 0 is English, index 1 Chinese, and so on to
// index 8, Turkish. Every k array below keeps this order. Here each language is named in its own
// words, so entry i also labels column i of the other arrays: k0001[3] is "Español" and k1001[3]
// is the Spanish "Nombre de usuario". Moving one language here means moving it in all 601 arrays,
// or the label and the texts under it no longer agree.
const char *const k0001[] = {"English", "中文", "Русский", "Español", "Português", "Français", "Italiano", "Deutsch", "Türkçe"};
// Each array takes its length from its initialiser, and the row that uses it keeps just a pointer
// to the first text, so the length is lost to whoever reads the row. An array with eight texts
// would still compile, and a read of column 8 would then run past its end. Keep nine texts in
// each, and when a language is added, give every array its tenth text before the column count goes
// up.
const char *const k1001[] = {"User Name", "用户名", "Имя пользователя", "Nombre de usuario", "Nome de usuário", "Nom d'utilisateur", "Nome utente", "Benutzername", "Kullanıcı Adı"};
// The English word stands in all nine columns here, so each column still yields a readable text
// and not a null pointer. The next two rows, 0x2001, 0x2002 and 0x9043 are filled in the same way.
// To translate such a row, replace entries 1 to 8 in place; leaving an entry out would shift the
// later languages one column to the left.
const char *const k1002[] = {"Password", "Password", "Password", "Password", "Password", "Password", "Password", "Password", "Password"};
const char *const k1003[] = {"Language", "Language", "Language", "Language", "Language", "Language", "Language", "Language", "Language"};
const char *const k1004[] = {"Log In", "Log In", "Log In", "Log In", "Log In", "Log In", "Log In", "Log In", "Log In"};
// A placeholder is the word "Text", a space and the id as four upper-case hex digits, without the
// 0x. The id can therefore be read straight off any output: "Text 1005" comes from id 0x1005,
// array k1005. When real texts come in, just the strings change; the array name, the row and the
// id stay as they are.
const char *const k1005[] = {"Text 1005", "Text 1005", "Text 1005", "Text 1005", "Text 1005", "Text 1005", "Text 1005", "Text 1005", "Text 1005"};
const char *const k1006[] = {"Text 1006", "Text 1006", "Text 1006", "Text 1006", "Text 1006", "Text 1006", "Text 1006", "Text 1006", "Text 1006"};
const char *const k1007[] = {"Text 1007", "Text 1007", "Text 1007", "Text 1007", "Text 1007", "Text 1007", "Text 1007", "Text 1007", "Text 1007"};
const char *const k1008[] = {"Text 1008", "Text 1008", "Text 1008", "Text 1008", "Text 1008", "Text 1008", "Text 1008", "Text 1008", "Text 1008"};
const char *const k1009[] = {"Text 1009", "Text 1009", "Text 1009", "Text 1009", "Text 1009", "Text 1009", "Text 1009", "Text 1009", "Text 1009"};
// The names count in hex, so k100A follows k1009 and the next ten-step, k1010, is six arrays
// further on. The digits in the name, in the placeholder text and in the row's id are three
// separate copies of one number, and the compiler does not compare them. Check all three by eye
// when a row is copied to make a new one.
const char *const k100A[] = {"Text 100A", "Text 100A", "Text 100A", "Text 100A", "Text 100A", "Text 100A", "Text 100A", "Text 100A", "Text 100A"};
const char *const k100B[] = {"Text 100B", "Text 100B", "Text 100B", "Text 100B", "Text 100B", "Text 100B", "Text 100B", "Text 100B", "Text 100B"};
const char *const k100C[] = {"Text 100C", "Text 100C", "Text 100C", "Text 100C", "Text 100C", "Text 100C", "Text 100C", "Text 100C", "Text 100C"};
const char *const k100D[] = {"Text 100D", "Text 100D", "Text 100D", "Text 100D", "Text 100D", "Text 100D", "Text 100D", "Text 100D", "Text 100D"};
const char *const k100E[] = {"Text 100E", "Text 100E", "Text 100E", "Text 100E", "Text 100E", "Text 100E", "Text 100E", "Text 100E", "Text 100E"};
const char *const k100F[] = {"Text 100F", "Text 100F", "Text 100F", "Text 100F", "Text 100F", "Text 100F", "Text 100F", "Text 100F", "Text 100F"};
const char *const k1010[] = {"Text 1010", "Text 1010", "Text 1010", "Text 1010", "Text 1010", "Text 1010", "Text 1010", "Text 1010", "Text 1010"};
const char *const k1011[] = {"Text 1011", "Text 1011", "Text 1011", "Text 1011", "Text 1011", "Text 1011", "Text 1011", "Text 1011", "Text 1011"};
const char *const k1012[] = {"Text 1012", "Text 1012", "Text 1012", "Text 1012", "Text 1012", "Text 1012", "Text 1012", "Text 1012", "Text 1012"};
const char *const k1013[] = {"Text 1013", "Text 1013", "Text 1013", "Text 1013", "Text 1013", "Text 1013", "Text 1013", "Text 1013", "Text 1013"};
const char *const k1014[] = {"Text 1014", "Text 1014", "Text 1014", "Text 1014", "Text 1014", "Text 1014", "Text 1014", "Text 1014", "Text 1014"};
const char *const k1015[] = {"Text 1015", "Text 1015", "Text 1015", "Text 1015", "Text 1015", "Text 1015", "Text 1015", "Text 1015", "Text 1015"};
const char *const k1016[] = {"Text 1016", "Text 1016", "Text 1016", "Text 1016", "Text 1016", "Text 1016", "Text 1016", "Text 1016", "Text 1016"};
const char *const k1017[] = {"Text 1017", "Text 1017", "Text 1017", "Text 1017", "Text 1017", "Text 1017", "Text 1017", "Text 1017", "Text 1017"};
const char *const k1018[] = {"Text 1018", "Text 1018", "Text 1018", "Text 1018", "Text 1018", "Text 1018", "Text 1018", "Text 1018", "Text 1018"};
const char *const k1019[] = {"Text 1019", "Text 1019", "Text 1019", "Text 1019", "Text 1019", "Text 1019", "Text 1019", "Text 1019", "Text 1019"};
const char *const k101A[] = {"Text 101A", "Text 101A", "Text 101A", "Text 101A", "Text 101A", "Text 101A", "Text 101A", "Text 101A", "Text 101A"};
const char *const k101B[] = {"Text 101B", "Text 101B", "Text 101B", "Text 101B", "Text 101B", "Text 101B", "Text 101B", "Text 101B", "Text 101B"};
const char *const k101C[] = {"Text 101C", "Text 101C", "Text 101C", "Text 101C", "Text 101C", "Text 101C", "Text 101C", "Text 101C", "Text 101C"};
const char *const k101D[] = {"Text 101D", "Text 101D", "Text 101D", "Text 101D", "Text 101D", "Text 101D", "Text 101D", "Text 101D", "Text 101D"};
const char *const k101E[] = {"Text 101E", "Text 101E", "Text 101E", "Text 101E", "Text 101E", "Text 101E", "Text 101E", "Text 101E", "Text 101E"};
// This is the array that a first-match search by id 0x101F returns, because its row stands
// directly before the row of k101Fb. Swapping the two rows would change the text found for that id
// without any compile error.
const char *const k101F[] = {"Text 101F", "Text 101F", "Text 101F", "Text 101F", "Text 101F", "Text 101F", "Text 101F", "Text 101F", "Text 101F"};
// The b in the name is needed because two arrays in one namespace can't share a name, while two
// rows may share an id. The word "again" in the texts shows at once which of the two rows a lookup
// has hit. The row counts towards the 601, so taking it out alone makes the row check at the end
// of the table fail.
const char *const k101Fb[] = {"Text 101F again", "Text 101F again", "Text 101F again", "Text 101F again", "Text 101F again", "Text 101F again", "Text 101F again", "Text 101F again", "Text 101F again"};
// From here on the repeated id shifts the rows of this area by one. Up to 0x101F the row index
// equals the last two hex digits (0x101F is row 31), but 0x1020, whose last digits make 32, is row
// 33. An id can thus not be turned into an index by subtraction, even inside one unbroken run of
// ids.
const char *const k1020[] = {"Text 1020", "Text 1020", "Text 1020", "Text 1020", "Text 1020", "Text 1020", "Text 1020", "Text 1020", "Text 1020"};
const char *const k1021[] = {"Text 1021", "Text 1021", "Text 1021", "Text 1021", "Text 1021", "Text 1021", "Text 1021", "Text 1021", "Text 1021"};
const char *const k1022[] = {"Text 1022", "Text 1022", "Text 1022", "Text 1022", "Text 1022", "Text 1022", "Text 1022", "Text 1022", "Text 1022"};
const char *const k1023[] = {"Text 1023", "Text 1023", "Text 1023", "Text 1023", "Text 1023", "Text 1023", "Text 1023", "Text 1023", "Text 1023"};
const char *const k1024[] = {"Text 1024", "Text 1024", "Text 1024", "Text 1024", "Text 1024", "Text 1024", "Text 1024", "Text 1024", "Text 1024"};
// The words "Active Alarm" also head the array k70A1, there with a translation in each language
// column, while here all columns are English. The two are separate ids, so a change to one does
// not reach the other. Find out which id a page or export asks for before editing either.
const char *const k2001[] = {"Active Alarm", "Active Alarm", "Active Alarm", "Active Alarm", "Active Alarm", "Active Alarm", "Active Alarm", "Active Alarm", "Active Alarm"};
const char *const k2002[] = {"Running Information", "Running Information", "Running Information", "Running Information", "Running Information", "Running Information", "Running Information", "Running Information", "Running Information"};
const char *const k2003[] = {"Text 2003", "Text 2003", "Text 2003", "Text 2003", "Text 2003", "Text 2003", "Text 2003", "Text 2003", "Text 2003"};
const char *const k2004[] = {"Text 2004", "Text 2004", "Text 2004", "Text 2004", "Text 2004", "Text 2004", "Text 2004", "Text 2004", "Text 2004"};
const char *const k2005[] = {"Text 2005", "Text 2005", "Text 2005", "Text 2005", "Text 2005", "Text 2005", "Text 2005", "Text 2005", "Text 2005"};
// Equal texts in two columns are no proof of a missing translation: "Valor" is the right word in
// both Spanish and Portuguese here. A row is untranslated when its English text fills all the
// columns, and even then it may be a fixed name, such as BIOS further down.
const char *const k2006[] = {"Value", "值", "Значение", "Valor", "Valor", "Valeur", "Valore", "Wert", "Değer"};
// The heads in this table handle units in two ways. "Unit" is a head of its own, for a layout
// where the unit stands beside the value, while heads such as "End Voltage(V)" carry the unit
// inside the text. Adding a unit to a text of the first kind would show it twice.
const char *const k2007[] = {"Unit", "单位", "Ед. изм.", "Unidad", "Unidade", "Unité", "Unità", "Einheit", "Birim"};
// The Russian text is a shortened form ending in a full stop, "Серьезн.", whereas the other
// columns write the word out. The full stop is part of the text, so code that adds its own
// punctuation after a head gets two marks in that language.
const char *const k2008[] = {"Severity", "级别", "Серьезн.", "Severidad", "Gravidade", "Gravité", "Gravità", "Schweregrad", "Ciddiyet"};
const char *const k2009[] = {"Equipment", "设备", "Оборудование", "Equipo", "Equipamento", "Équipement", "Apparato", "Gerät", "Ekipman"};
// The Turkish text ends in the dotless letter ı, which is a different letter from i. Like the
// other accented and non-Latin texts it is a plain narrow literal, so its bytes follow the
// encoding in which the compiler reads this source and writes its strings. Saving the file in
// another encoding changes the texts that users see, without any error in the build.
const char *const k200A[] = {"Alarm Name", "告警名称", "Название аварии", "Nombre de alarma", "Nome do alarme", "Nom de l'alarme", "Nome allarme", "Alarmname", "Alarm Adı"};
// The letters ID stay as they are in all nine columns, but their place in the text moves with the
// grammar: last in English and Chinese, first in Russian and Spanish, and joined with a hyphen in
// German. A text like this can't be put together from a translated word plus a fixed "ID" at one
// end, which is why the whole phrase is stored for each language.
const char *const k200B[] = {"Reason ID", "原因ID", "ID причины", "ID de causa", "ID da causa", "ID de cause", "ID causa", "Ursachen-ID", "Neden ID"};
// Several heads name a moment in time, and they are kept apart: this one for when something arose,
// 0x3003 for an end, 0x300E for a start, 0x3008 for the start of a statistical period and 0x301A
// for an operation. They are close in meaning but not the same in any column, so one can't stand
// in for another.
const char *const k200C[] = {"Generation Time", "产生时间", "Время появления", "Hora de generación", "Hora de geração", "Heure d'apparition", "Ora di generazione", "Entstehungszeit", "Oluşma Zamanı"};
// This is the name of an action, clearing an alarm. Its counterpart, confirming an alarm, is not
// beside it but at 0x2026, after a gap in the ids. The French text holds an apostrophe, which
// needs no escape inside double quotes.
const char *const k200D[] = {"Clear Alarm", "清除告警", "Сброс аварии", "Borrar alarma", "Limpar alarme", "Effacer l'alarme", "Cancella allarme", "Alarm löschen", "Alarmı Temizle"};
// Two signs that look alike are used for "number". Spanish and Portuguese have the ordinal sign º
// after a full stop ("N.º"), while French has the degree sign ° without one ("N°"). The same split
// is found in k600A. A search for one sign does not find the other, so check both when these texts
// are edited.
const char *const k200E[] = {"SN", "流水号", "Сер. №", "N.º serie", "N.º série", "N° série", "N. serie", "Seriennr.", "Seri No"};
const char *const k200F[] = {"Text 200F", "Text 200F", "Text 200F", "Text 200F", "Text 200F", "Text 200F", "Text 200F", "Text 200F", "Text 200F"};
// The four severities take consecutive ids from the gravest to the mildest: 0x2010 critical,
// 0x2011 major, 0x2012 minor, 0x2013 warning. The adjectives agree in gender with the word for
// alarm in each language, so Spanish has "Crítica" for the feminine "alarma" and Portuguese has
// "Crítico" for the masculine "alarme". Reusing them next to another noun can give wrong grammar
// although the English still reads well.
const char *const k2010[] = {"Critical", "紧急", "Критическая", "Crítica", "Crítico", "Critique", "Critico", "Kritisch", "Kritik"};
// "Mayor" in Spanish, "Maior" in Portuguese and "Schwer" in German are words for the grade of an
// alarm and not plain translations of "bigger". They have to stay distinct from the neighbouring
// grades in the same column, because in an exported list the text is what tells the grades apart.
const char *const k2011[] = {"Major", "重要", "Важная", "Mayor", "Maior", "Majeure", "Maggiore", "Schwer", "Büyük"};
const char *const k2012[] = {"Minor", "次要", "Незначительная", "Menor", "Menor", "Mineure", "Minore", "Leicht", "Küçük"};
// The lowest grade is worded differently from language to language: the Chinese 提示 is closer to a
// hint or prompt, while the Spanish "Advertencia" and German "Warnung" are plain warnings. Take
// the grade from the id or from the value behind it and not from the strength of the word.
const char *const k2013[] = {"Warning", "提示", "Предупреждение", "Advertencia", "Aviso", "Avertissement", "Avviso", "Warnung", "Uyarı"};
// Ids 0x2014 to 0x2021 are placeholders without a break, 14 rows in all. They follow the
// severities directly in number but carry no sign of being further grades, so the run of
// severities ends at 0x2013.
const char *const k2014[] = {"Text 2014", "Text 2014", "Text 2014", "Text 2014", "Text 2014", "Text 2014", "Text 2014", "Text 2014", "Text 2014"};
const char *const k2015[] = {"Text 2015", "Text 2015", "Text 2015", "Text 2015", "Text 2015", "Text 2015", "Text 2015", "Text 2015", "Text 2015"};
const char *const k2016[] = {"Text 2016", "Text 2016", "Text 2016", "Text 2016", "Text 2016", "Text 2016", "Text 2016", "Text 2016", "Text 2016"};
const char *const k2017[] = {"Text 2017", "Text 2017", "Text 2017", "Text 2017", "Text 2017", "Text 2017", "Text 2017", "Text 2017", "Text 2017"};
const char *const k2018[] = {"Text 2018", "Text 2018", "Text 2018", "Text 2018", "Text 2018", "Text 2018", "Text 2018", "Text 2018", "Text 2018"};
const char *const k2019[] = {"Text 2019", "Text 2019", "Text 2019", "Text 2019", "Text 2019", "Text 2019", "Text 2019", "Text 2019", "Text 2019"};
const char *const k201A[] = {"Text 201A", "Text 201A", "Text 201A", "Text 201A", "Text 201A", "Text 201A", "Text 201A", "Text 201A", "Text 201A"};
const char *const k201B[] = {"Text 201B", "Text 201B", "Text 201B", "Text 201B", "Text 201B", "Text 201B", "Text 201B", "Text 201B", "Text 201B"};
const char *const k201C[] = {"Text 201C", "Text 201C", "Text 201C", "Text 201C", "Text 201C", "Text 201C", "Text 201C", "Text 201C", "Text 201C"};
const char *const k201D[] = {"Text 201D", "Text 201D", "Text 201D", "Text 201D", "Text 201D", "Text 201D", "Text 201D", "Text 201D", "Text 201D"};
const char *const k201E[] = {"Text 201E", "Text 201E", "Text 201E", "Text 201E", "Text 201E", "Text 201E", "Text 201E", "Text 201E", "Text 201E"};
const char *const k201F[] = {"Text 201F", "Text 201F", "Text 201F", "Text 201F", "Text 201F", "Text 201F", "Text 201F", "Text 201F", "Text 201F"};
const char *const k2020[] = {"Text 2020", "Text 2020", "Text 2020", "Text 2020", "Text 2020", "Text 2020", "Text 2020", "Text 2020", "Text 2020"};
const char *const k2021[] = {"Text 2021", "Text 2021", "Text 2021", "Text 2021", "Text 2021", "Text 2021", "Text 2021", "Text 2021", "Text 2021"};
// The verb here goes with the two states at 0x3017 and 0x3018 in most languages: German
// "quittieren" leads to "Quittiert", French "Acquitter" to "Acquittée", Chinese 确认 to 已确认. Change
// the verb and the states together, or a user will press one word and see another. English and
// Italian already use a different word for the action than for the state. Ids 0x2022 to 0x2025
// have no rows, so this one comes directly after 0x2021.
const char *const k2026[] = {"Confirm Alarm", "确认告警", "Квитировать аварию", "Reconocer alarma", "Reconhecer alarme", "Acquitter l'alarme", "Conferma allarme", "Alarm quittieren", "Alarmı Onayla"};
// The 84 rows from here to 0x3069 mix column heads with the values that stand under such heads,
// and numbers do not separate the two kinds. For example, 0x3011 is the head "Test Result", but
// the results themselves are at 0x3023 to 0x3026. Look at the text, not at the id range, to see
// what a row is.
const char *const k3001[] = {"Text 3001", "Text 3001", "Text 3001", "Text 3001", "Text 3001", "Text 3001", "Text 3001", "Text 3001", "Text 3001"};
const char *const k3002[] = {"Text 3002", "Text 3002", "Text 3002", "Text 3002", "Text 3002", "Text 3002", "Text 3002", "Text 3002", "Text 3002"};
// The end time stands well away from the start time, which is at 0x300E. The two belong together
// in meaning but not in number, so code that needs both has to name both ids and can't step from
// one to the next.
const char *const k3003[] = {"End Time", "结束时间", "Время окончания", "Hora de fin", "Hora de fim", "Heure de fin", "Ora di fine", "Endzeit", "Bitiş Zamanı"};
// This is the head of a column, not a value in it, although the English text is the same as that
// of 0x3017. The difference shows in three languages: Chinese 确认状态 against 已确认, Russian
// "Квитирование" against "Квитирована", and French "Acquittement" against "Acquittée". Merging the
// two ids would look harmless in English and spoil those three columns.
const char *const k3004[] = {"Acknowledged", "确认状态", "Квитирование", "Reconocida", "Reconhecido", "Acquittement", "Riconosciuto", "Quittiert", "Onaylandı"};
const char *const k3005[] = {"Text 3005", "Text 3005", "Text 3005", "Text 3005", "Text 3005", "Text 3005", "Text 3005", "Text 3005", "Text 3005"};
const char *const k3006[] = {"Text 3006", "Text 3006", "Text 3006", "Text 3006", "Text 3006", "Text 3006", "Text 3006", "Text 3006", "Text 3006"};
// The words for the periods that can stand under this head are in another area: hour at 0x6017,
// day, month and year at 0x601A to 0x601C, and week at 0x6029. The start of the period has its own
// head in the next row.
const char *const k3007[] = {"Statistical Period", "统计周期", "Период статистики", "Período estadístico", "Período estatístico", "Période statistique", "Periodo statistico", "Statistikzeitraum", "İstatistik Periyodu"};
const char *const k3008[] = {"Statistical Start Time", "统计开始时间", "Начало статистики", "Inicio estadístico", "Início estatístico", "Début statistique", "Inizio statistico", "Statistikbeginn", "İstatistik Başlangıcı"};
const char *const k3009[] = {"Text 3009", "Text 3009", "Text 3009", "Text 3009", "Text 3009", "Text 3009", "Text 3009", "Text 3009", "Text 3009"};
const char *const k300A[] = {"Text 300A", "Text 300A", "Text 300A", "Text 300A", "Text 300A", "Text 300A", "Text 300A", "Text 300A", "Text 300A"};
const char *const k300B[] = {"Text 300B", "Text 300B", "Text 300B", "Text 300B", "Text 300B", "Text 300B", "Text 300B", "Text 300B", "Text 300B"};
// "Operation" is meant in the sense of something that was done to the system: the German column
// has "Bedienquelle", from the word for operating a device. The related heads are the parameter in
// the next row and the operation time at 0x301A. The log they remind of is named at 0x70A9, with
// the same German stem, "Bedienprotokoll".
const char *const k300C[] = {"Operation Source", "操作来源", "Источник операции", "Origen de operación", "Origem da operação", "Source de l'opération", "Origine operazione", "Bedienquelle", "İşlem Kaynağı"};
const char *const k300D[] = {"Parameter", "参数", "Параметр", "Parámetro", "Parâmetro", "Paramètre", "Parametro", "Parameter", "Parametre"};
// From here to 0x3014 the ids run without a placeholder between them and give the heads of a
// battery test record: start, type, stop reason, result, end voltage, average current and
// capacity. The end time is the exception and is found at 0x3003.
const char *const k300E[] = {"Start Time", "开始时间", "Время начала", "Hora de inicio", "Hora de início", "Heure de début", "Ora di inizio", "Startzeit", "Başlama Zamanı"};
// The test types that fit this head are not one block. They are 0x301D manual, 0x301F AC fail,
// 0x3020 scheduled, 0x3021 short and 0x302F simplified, and the ids 0x301E and 0x302E beside them
// hold placeholders. Mapping a type number to an id by adding an offset would therefore land on a
// placeholder for some values.
const char *const k300F[] = {"Test Type", "测试类型", "Тип теста", "Tipo de prueba", "Tipo de teste", "Type de test", "Tipo di test", "Testart", "Test Tipi"};
// The texts for the reasons start at 0x3027 with low voltage and go on to 0x302D, low temperature.
// That block is unbroken and has seven entries. The French and Italian heads contain apostrophes,
// so an export that puts texts in single quotes has to escape them.
const char *const k3010[] = {"Stop Reason", "停止原因", "Причина остановки", "Motivo de parada", "Motivo da parada", "Raison de l'arrêt", "Motivo dell'arresto", "Stoppgrund", "Durma Nedeni"};
const char *const k3011[] = {"Test Result", "测试结果", "Результат теста", "Resultado de prueba", "Resultado do teste", "Résultat du test", "Risultato del test", "Testergebnis", "Test Sonucu"};
// The unit is part of the text and is the same in every column, written in plain ASCII brackets
// with no space before them, in Chinese too. Keep that form when a translation is changed. The
// values below have to be in volts already, since the head names the unit and the text table
// converts nothing.
const char *const k3012[] = {"End Voltage(V)", "结束电压(V)", "Конечное напряжение(V)", "Tensión final(V)", "Tensão final(V)", "Tension finale(V)", "Tensione finale(V)", "Endspannung(V)", "Bitiş Gerilimi(V)"};
const char *const k3013[] = {"Average Discharge Current(A)", "平均放电电流(A)", "Средний ток разряда(A)", "Corriente media de descarga(A)", "Corrente média de descarga(A)", "Courant moyen de décharge(A)", "Corrente media di scarica(A)", "Mittlerer Entladestrom(A)", "Ortalama Deşarj Akımı(A)"};
// Ah is amperes times hours, so it is not the unit of the head before it, which is in amperes: a
// steady 20 A for 3 hours makes 60 Ah. The two heads are easy to swap when they are edited,
// because both speak of discharge in every column.
const char *const k3014[] = {"Discharge Capacity(Ah)", "放电容量(Ah)", "Разрядная ёмкость(Ah)", "Capacidad descargada(Ah)", "Capacidade descarregada(Ah)", "Capacité déchargée(Ah)", "Capacità scaricata(Ah)", "Entladekapazität(Ah)", "Deşarj Kapasitesi(Ah)"};
const char *const k3015[] = {"Text 3015", "Text 3015", "Text 3015", "Text 3015", "Text 3015", "Text 3015", "Text 3015", "Text 3015", "Text 3015"};
const char *const k3016[] = {"Text 3016", "Text 3016", "Text 3016", "Text 3016", "Text 3016", "Text 3016", "Text 3016", "Text 3016", "Text 3016"};
// This is the value shown for an alarm that has been acknowledged. Its form follows the gender of
// the word for alarm, as in Spanish "Reconocida" but Italian "Riconosciuto". In six of the nine
// columns it equals the head at 0x3004, so a check that looks for duplicate texts will report the
// pair although both are needed.
const char *const k3017[] = {"Acknowledged", "已确认", "Квитирована", "Reconocida", "Reconhecido", "Acquittée", "Riconosciuto", "Quittiert", "Onaylandı"};
// The opposite of the row before, made by negation in each language: "No reconocida", "Nicht
// quittiert", 未确认 against 已确认. Change both rows at once. A search for the shorter text also finds
// this one in several columns, for example "reconocida" is contained in "No reconocida" once case
// is ignored, so compare whole texts.
const char *const k3018[] = {"Unacknowledged", "未确认", "Не квитирована", "No reconocida", "Não reconhecido", "Non acquittée", "Non riconosciuto", "Nicht quittiert", "Onaylanmadı"};
const char *const k3019[] = {"Text 3019", "Text 3019", "Text 3019", "Text 3019", "Text 3019", "Text 3019", "Text 3019", "Text 3019", "Text 3019"};
// The operation log heads are split: the source is at 0x300C, the parameter at 0x300D and the time
// here, with battery test heads and acknowledgement states between them.
const char *const k301A[] = {"Operation Time", "操作时间", "Время операции", "Hora de operación", "Hora da operação", "Heure de l'opération", "Ora operazione", "Bedienzeit", "İşlem Zamanı"};
const char *const k301B[] = {"Text 301B", "Text 301B", "Text 301B", "Text 301B", "Text 301B", "Text 301B", "Text 301B", "Text 301B", "Text 301B"};
const char *const k301C[] = {"Text 301C", "Text 301C", "Text 301C", "Text 301C", "Text 301C", "Text 301C", "Text 301C", "Text 301C", "Text 301C"};
// The first of the battery test types. It says how the test was started, by hand, as the scheduled
// test at 0x3020 says it was started by plan. The reason a test ended is a separate text, so a
// manual test can still end for any of the reasons at 0x3027 to 0x302D.
const char *const k301D[] = {"Manual test", "手动测试", "Ручной тест", "Prueba manual", "Teste manual", "Test manuel", "Test manuale", "Manueller Test", "Manuel Test"};
const char *const k301E[] = {"Text 301E", "Text 301E", "Text 301E", "Text 301E", "Text 301E", "Text 301E", "Text 301E", "Text 301E", "Text 301E"};
// The text is about the mains supply failing, which the French "coupure secteur" and German
// "Netzausfall" say more plainly than the English. The matching end of such an event, the return
// of the mains, is the stop reason at 0x3029, and there too French has "secteur" and German has
// "Netz". Keep the pairs in the same words.
const char *const k301F[] = {"AC fail test", "停电测试", "Тест при отказе сети", "Prueba por fallo de CA", "Teste de falha CA", "Test coupure secteur", "Test mancanza rete", "Netzausfalltest", "AC Kesinti Testi"};
const char *const k3020[] = {"Scheduled test", "定时测试", "Плановый тест", "Prueba programada", "Teste programado", "Test planifié", "Test programmato", "Geplanter Test", "Zamanlanmış Test"};
const char *const k3021[] = {"Short test", "短测试", "Короткий тест", "Prueba corta", "Teste curto", "Test court", "Test breve", "Kurztest", "Kısa Test"};
// "No test" and the next text, "No result", are different answers: the first says that nothing was
// tested (the Chinese 未测试 reads "not tested"), the second that there is no outcome to show. They
// must not be merged, even though both stand for an absent value.
const char *const k3022[] = {"No test", "未测试", "Нет теста", "Sin prueba", "Sem teste", "Pas de test", "Nessun test", "Kein Test", "Test Yok"};
// The four texts from here to 0x3026 are the outcomes of a test: none, normal, battery pre-alarm
// and abnormal. They fit the head at 0x3011. Their order does not run evenly from good to bad,
// because the case without an outcome comes first.
const char *const k3023[] = {"No result", "无结果", "Нет результата", "Sin resultado", "Sem resultado", "Pas de résultat", "Nessun risultato", "Kein Ergebnis", "Sonuç Yok"};
const char *const k3024[] = {"Test normal", "测试正常", "Тест в норме", "Prueba normal", "Teste normal", "Test normal", "Test normale", "Test normal", "Test Normal"};
// Length matters for whoever copies a text into a fixed buffer. The Russian entry has 31
// characters, but in UTF-8 each of its 29 Cyrillic letters takes two bytes, so with the two spaces
// it needs 58 + 2 = 60 bytes, plus one for the ending zero. The English text of the same row needs
// 17 bytes plus the zero. Size buffers by the bytes of the longest language and not by the English
// text.
const char *const k3025[] = {"Battery pre-alarm", "电池预告警", "Предаварийное состояние батареи", "Prealarma de batería", "Pré-alarme da bateria", "Pré-alarme batterie", "Preallarme batteria", "Batterie-Voralarm", "Akü Ön Alarmı"};
const char *const k3026[] = {"Test abnormal", "测试异常", "Тест не пройден", "Prueba anormal", "Teste anormal", "Test anormal", "Test anomalo", "Test fehlerhaft", "Test Anormal"};
// The stop reasons begin here. This one and the low capacity and low temperature texts further on
// use the same adjective in most columns, for example "baja" in Spanish and "Düşük" in Turkish,
// while German has a single compound, "Unterspannung". They name the condition that ended the test
// and do not give the limit that was crossed.
const char *const k3027[] = {"Low voltage", "电压低", "Низкое напряжение", "Tensión baja", "Tensão baixa", "Tension basse", "Tensione bassa", "Unterspannung", "Düşük Gerilim"};
const char *const k3028[] = {"Exceeded time limit", "超过测试时间", "Превышен лимит времени", "Tiempo límite superado", "Tempo limite excedido", "Durée limite dépassée", "Tempo limite superato", "Zeitlimit überschritten", "Süre Sınırı Aşıldı"};
const char *const k3029[] = {"Mains recovery", "市电恢复", "Восстановление сети", "Retorno de red", "Retorno da rede", "Retour secteur", "Ritorno rete", "Netzwiederkehr", "Şebeke Geri Geldi"};
// The English text reads like a command, but it is a reason: the Spanish, French and German
// columns say that the test was stopped by hand. Do not use this id as the label of a stop button,
// because in those languages it would state that the test has already ended.
const char *const k302A[] = {"Stop test manually", "手动停止测试", "Тест остановлен вручную", "Prueba detenida manualmente", "Teste parado manualmente", "Test arrêté manuellement", "Test fermato manualmente", "Test manuell gestoppt", "Test Manuel Durduruldu"};
const char *const k302B[] = {"Fault alarm", "故障告警", "Аварийный сигнал", "Alarma de fallo", "Alarme de falha", "Alarme de défaut", "Allarme guasto", "Störungsalarm", "Arıza Alarmı"};
const char *const k302C[] = {"Low capacity", "容量低", "Низкая ёмкость", "Capacidad baja", "Capacidade baixa", "Capacité faible", "Capacità bassa", "Geringe Kapazität", "Düşük Kapasite"};
const char *const k302D[] = {"Low temperature", "温度低", "Низкая температура", "Temperatura baja", "Temperatura baixa", "Température basse", "Temperatura bassa", "Niedrige Temperatur", "Düşük Sıcaklık"};
// A placeholder between the last stop reason and the simplified test. It parts two groups that
// otherwise look like one run, so neither group can be extended or looped over across this id.
const char *const k302E[] = {"Text 302E", "Text 302E", "Text 302E", "Text 302E", "Text 302E", "Text 302E", "Text 302E", "Text 302E", "Text 302E"};
// This test type stands apart from the others at 0x301D to 0x3021, behind the results and the stop
// reasons. A list of all the types has to name this id on its own.
const char *const k302F[] = {"Simplified test", "简易测试", "Упрощённый тест", "Prueba simplificada", "Teste simplificado", "Test simplifié", "Test semplificato", "Vereinfachter Test", "Basitleştirilmiş Test"};
const char *const k3030[] = {"Text 3030", "Text 3030", "Text 3030", "Text 3030", "Text 3030", "Text 3030", "Text 3030", "Text 3030", "Text 3030"};
const char *const k3031[] = {"Text 3031", "Text 3031", "Text 3031", "Text 3031", "Text 3031", "Text 3031", "Text 3031", "Text 3031", "Text 3031"};
const char *const k3032[] = {"Text 3032", "Text 3032", "Text 3032", "Text 3032", "Text 3032", "Text 3032", "Text 3032", "Text 3032", "Text 3032"};
const char *const k3033[] = {"Text 3033", "Text 3033", "Text 3033", "Text 3033", "Text 3033", "Text 3033", "Text 3033", "Text 3033", "Text 3033"};
// The unit is written "degC" and not with a degree sign, so the unit part of the head is plain
// ASCII in all nine columns, even where the word before it is not. The three heads from here to
// 0x3036 give temperature, voltage and current in that order, each with its unit in brackets.
const char *const k3034[] = {"Temperature(degC)", "温度(degC)", "Температура(degC)", "Temperatura(degC)", "Temperatura(degC)", "Température(degC)", "Temperatura(degC)", "Temperatur(degC)", "Sıcaklık(degC)"};
const char *const k3035[] = {"Voltage(V)", "电压(V)", "Напряжение(V)", "Tensión(V)", "Tensão(V)", "Tension(V)", "Tensione(V)", "Spannung(V)", "Gerilim(V)"};
const char *const k3036[] = {"Current(A)", "电流(A)", "Ток(A)", "Corriente(A)", "Corrente(A)", "Courant(A)", "Corrente(A)", "Strom(A)", "Akım(A)"};
// No unit here, since the text names the thing measured and not a quantity. The Turkish word "Akü"
// is also the first word of the temperature head at 0x303B, and the French and German "Batterie"
// comes back in the pre-alarm text, so a new word for battery has to be carried through these rows
// as well.
const char *const k3037[] = {"Battery", "电池", "Батарея", "Batería", "Bateria", "Batterie", "Batteria", "Batterie", "Akü"};
const char *const k3038[] = {"Text 3038", "Text 3038", "Text 3038", "Text 3038", "Text 3038", "Text 3038", "Text 3038", "Text 3038", "Text 3038"};
const char *const k3039[] = {"Text 3039", "Text 3039", "Text 3039", "Text 3039", "Text 3039", "Text 3039", "Text 3039", "Text 3039", "Text 3039"};
const char *const k303A[] = {"Text 303A", "Text 303A", "Text 303A", "Text 303A", "Text 303A", "Text 303A", "Text 303A", "Text 303A", "Text 303A"};
// This differs from 0x3034 by naming the battery as the place where the temperature was taken.
// Both heads use the same unit. With the shorter one a reader can't tell which temperature is
// meant if both appear in one export.
const char *const k303B[] = {"Battery Temperature(degC)", "电池温度(degC)", "Температура батареи(degC)", "Temperatura de batería(degC)", "Temperatura da bateria(degC)", "Température batterie(degC)", "Temperatura batteria(degC)", "Batterietemperatur(degC)", "Akü Sıcaklığı(degC)"};
// A text for the case where there is nothing to list. It is a message in its own right, unlike "No
// result" at 0x3023, which stands as a value in a test record.
const char *const k303C[] = {"No Data", "无数据", "Нет данных", "Sin datos", "Sem dados", "Pas de données", "Nessun dato", "Keine Daten", "Veri Yok"};
// Three identifier heads follow one another: equipment, alarm and performance value. They share
// "ID" in every column, and the word beside it is what tells them apart, so an export that shows
// more than one of them needs the full text and can't shorten it to "ID".
const char *const k303D[] = {"Equipment ID", "设备ID", "ID оборудования", "ID de equipo", "ID do equipamento", "ID équipement", "ID apparato", "Geräte-ID", "Ekipman ID"};
const char *const k303E[] = {"Alarm ID", "告警ID", "ID аварии", "ID de alarma", "ID do alarme", "ID alarme", "ID allarme", "Alarm-ID", "Alarm ID"};
const char *const k303F[] = {"Performance ID", "性能ID", "ID показателя", "ID de rendimiento", "ID de desempenho", "ID de performance", "ID prestazione", "Leistungs-ID", "Performans ID"};
const char *const k3040[] = {"Text 3040", "Text 3040", "Text 3040", "Text 3040", "Text 3040", "Text 3040", "Text 3040", "Text 3040", "Text 3040"};
const char *const k3041[] = {"Text 3041", "Text 3041", "Text 3041", "Text 3041", "Text 3041", "Text 3041", "Text 3041", "Text 3041", "Text 3041"};
// The text is a label for a count and holds neither the number nor a place to put it, so the
// number has to be added by the code that prints it. The German column says "Anzahl der
// Datensätze", the number of records, without a word for "total".
const char *const k3042[] = {"Number of Total Records", "总记录数", "Всего записей", "Número total de registros", "Número total de registros", "Nombre total d'enregistrements", "Numero totale di record", "Anzahl der Datensätze", "Toplam Kayıt Sayısı"};
// The rest of this area, 0x3043 to 0x3053 and then 0x3069, is placeholders: 17 rows in a run and
// one on its own.
const char *const k3043[] = {"Text 3043", "Text 3043", "Text 3043", "Text 3043", "Text 3043", "Text 3043", "Text 3043", "Text 3043", "Text 3043"};
const char *const k3044[] = {"Text 3044", "Text 3044", "Text 3044", "Text 3044", "Text 3044", "Text 3044", "Text 3044", "Text 3044", "Text 3044"};
const char *const k3045[] = {"Text 3045", "Text 3045", "Text 3045", "Text 3045", "Text 3045", "Text 3045", "Text 3045", "Text 3045", "Text 3045"};
const char *const k3046[] = {"Text 3046", "Text 3046", "Text 3046", "Text 3046", "Text 3046", "Text 3046", "Text 3046", "Text 3046", "Text 3046"};
const char *const k3047[] = {"Text 3047", "Text 3047", "Text 3047", "Text 3047", "Text 3047", "Text 3047", "Text 3047", "Text 3047", "Text 3047"};
const char *const k3048[] = {"Text 3048", "Text 3048", "Text 3048", "Text 3048", "Text 3048", "Text 3048", "Text 3048", "Text 3048", "Text 3048"};
const char *const k3049[] = {"Text 3049", "Text 3049", "Text 3049", "Text 3049", "Text 3049", "Text 3049", "Text 3049", "Text 3049", "Text 3049"};
const char *const k304A[] = {"Text 304A", "Text 304A", "Text 304A", "Text 304A", "Text 304A", "Text 304A", "Text 304A", "Text 304A", "Text 304A"};
const char *const k304B[] = {"Text 304B", "Text 304B", "Text 304B", "Text 304B", "Text 304B", "Text 304B", "Text 304B", "Text 304B", "Text 304B"};
const char *const k304C[] = {"Text 304C", "Text 304C", "Text 304C", "Text 304C", "Text 304C", "Text 304C", "Text 304C", "Text 304C", "Text 304C"};
const char *const k304D[] = {"Text 304D", "Text 304D", "Text 304D", "Text 304D", "Text 304D", "Text 304D", "Text 304D", "Text 304D", "Text 304D"};
const char *const k304E[] = {"Text 304E", "Text 304E", "Text 304E", "Text 304E", "Text 304E", "Text 304E", "Text 304E", "Text 304E", "Text 304E"};
const char *const k304F[] = {"Text 304F", "Text 304F", "Text 304F", "Text 304F", "Text 304F", "Text 304F", "Text 304F", "Text 304F", "Text 304F"};
const char *const k3050[] = {"Text 3050", "Text 3050", "Text 3050", "Text 3050", "Text 3050", "Text 3050", "Text 3050", "Text 3050", "Text 3050"};
const char *const k3051[] = {"Text 3051", "Text 3051", "Text 3051", "Text 3051", "Text 3051", "Text 3051", "Text 3051", "Text 3051", "Text 3051"};
const char *const k3052[] = {"Text 3052", "Text 3052", "Text 3052", "Text 3052", "Text 3052", "Text 3052", "Text 3052", "Text 3052", "Text 3052"};
const char *const k3053[] = {"Text 3053", "Text 3053", "Text 3053", "Text 3053", "Text 3053", "Text 3053", "Text 3053", "Text 3053", "Text 3053"};
// A lone id behind a gap: 0x3054 to 0x3068, 21 ids, have no rows. The table holds rows just for
// the ids in use, so a gap costs no memory, and a new id from the gap must be put in at its place
// in the order, with the row count raised by one.
const char *const k3069[] = {"Text 3069", "Text 3069", "Text 3069", "Text 3069", "Text 3069", "Text 3069", "Text 3069", "Text 3069", "Text 3069"};
// The largest area starts here, with 215 rows. Fifteen of them carry words of their own: enable
// and disable at 0x4037 and 0x4038, and the 13 rows from 0x4050 to 0x405C. The other 200 are
// placeholders, so most of what a settings page could ask for from this area comes out as "Text"
// and a number in every language.
const char *const k4001[] = {"Text 4001", "Text 4001", "Text 4001", "Text 4001", "Text 4001", "Text 4001", "Text 4001", "Text 4001", "Text 4001"};
const char *const k4002[] = {"Text 4002", "Text 4002", "Text 4002", "Text 4002", "Text 4002", "Text 4002", "Text 4002", "Text 4002", "Text 4002"};
const char *const k4003[] = {"Text 4003", "Text 4003", "Text 4003", "Text 4003", "Text 4003", "Text 4003", "Text 4003", "Text 4003", "Text 4003"};
const char *const k4004[] = {"Text 4004", "Text 4004", "Text 4004", "Text 4004", "Text 4004", "Text 4004", "Text 4004", "Text 4004", "Text 4004"};
const char *const k4005[] = {"Text 4005", "Text 4005", "Text 4005", "Text 4005", "Text 4005", "Text 4005", "Text 4005", "Text 4005", "Text 4005"};
const char *const k4006[] = {"Text 4006", "Text 4006", "Text 4006", "Text 4006", "Text 4006", "Text 4006", "Text 4006", "Text 4006", "Text 4006"};
const char *const k4007[] = {"Text 4007", "Text 4007", "Text 4007", "Text 4007", "Text 4007", "Text 4007", "Text 4007", "Text 4007", "Text 4007"};
const char *const k4008[] = {"Text 4008", "Text 4008", "Text 4008", "Text 4008", "Text 4008", "Text 4008", "Text 4008", "Text 4008", "Text 4008"};
const char *const k4009[] = {"Text 4009", "Text 4009", "Text 4009", "Text 4009", "Text 4009", "Text 4009", "Text 4009", "Text 4009", "Text 4009"};
const char *const k400A[] = {"Text 400A", "Text 400A", "Text 400A", "Text 400A", "Text 400A", "Text 400A", "Text 400A", "Text 400A", "Text 400A"};
const char *const k400B[] = {"Text 400B", "Text 400B", "Text 400B", "Text 400B", "Text 400B", "Text 400B", "Text 400B", "Text 400B", "Text 400B"};
const char *const k400C[] = {"Text 400C", "Text 400C", "Text 400C", "Text 400C", "Text 400C", "Text 400C", "Text 400C", "Text 400C", "Text 400C"};
const char *const k400D[] = {"Text 400D", "Text 400D", "Text 400D", "Text 400D", "Text 400D", "Text 400D", "Text 400D", "Text 400D", "Text 400D"};
const char *const k400E[] = {"Text 400E", "Text 400E", "Text 400E", "Text 400E", "Text 400E", "Text 400E", "Text 400E", "Text 400E", "Text 400E"};
const char *const k400F[] = {"Text 400F", "Text 400F", "Text 400F", "Text 400F", "Text 400F", "Text 400F", "Text 400F", "Text 400F", "Text 400F"};
const char *const k4010[] = {"Text 4010", "Text 4010", "Text 4010", "Text 4010", "Text 4010", "Text 4010", "Text 4010", "Text 4010", "Text 4010"};
const char *const k4011[] = {"Text 4011", "Text 4011", "Text 4011", "Text 4011", "Text 4011", "Text 4011", "Text 4011", "Text 4011", "Text 4011"};
const char *const k4012[] = {"Text 4012", "Text 4012", "Text 4012", "Text 4012", "Text 4012", "Text 4012", "Text 4012", "Text 4012", "Text 4012"};
const char *const k4013[] = {"Text 4013", "Text 4013", "Text 4013", "Text 4013", "Text 4013", "Text 4013", "Text 4013", "Text 4013", "Text 4013"};
const char *const k4014[] = {"Text 4014", "Text 4014", "Text 4014", "Text 4014", "Text 4014", "Text 4014", "Text 4014", "Text 4014", "Text 4014"};
const char *const k4015[] = {"Text 4015", "Text 4015", "Text 4015", "Text 4015", "Text 4015", "Text 4015", "Text 4015", "Text 4015", "Text 4015"};
const char *const k4016[] = {"Text 4016", "Text 4016", "Text 4016", "Text 4016", "Text 4016", "Text 4016", "Text 4016", "Text 4016", "Text 4016"};
const char *const k4017[] = {"Text 4017", "Text 4017", "Text 4017", "Text 4017", "Text 4017", "Text 4017", "Text 4017", "Text 4017", "Text 4017"};
const char *const k4018[] = {"Text 4018", "Text 4018", "Text 4018", "Text 4018", "Text 4018", "Text 4018", "Text 4018", "Text 4018", "Text 4018"};
const char *const k4019[] = {"Text 4019", "Text 4019", "Text 4019", "Text 4019", "Text 4019", "Text 4019", "Text 4019", "Text 4019", "Text 4019"};
const char *const k401A[] = {"Text 401A", "Text 401A", "Text 401A", "Text 401A", "Text 401A", "Text 401A", "Text 401A", "Text 401A", "Text 401A"};
const char *const k401B[] = {"Text 401B", "Text 401B", "Text 401B", "Text 401B", "Text 401B", "Text 401B", "Text 401B", "Text 401B", "Text 401B"};
const char *const k401C[] = {"Text 401C", "Text 401C", "Text 401C", "Text 401C", "Text 401C", "Text 401C", "Text 401C", "Text 401C", "Text 401C"};
const char *const k401D[] = {"Text 401D", "Text 401D", "Text 401D", "Text 401D", "Text 401D", "Text 401D", "Text 401D", "Text 401D", "Text 401D"};
const char *const k401E[] = {"Text 401E", "Text 401E", "Text 401E", "Text 401E", "Text 401E", "Text 401E", "Text 401E", "Text 401E", "Text 401E"};
const char *const k401F[] = {"Text 401F", "Text 401F", "Text 401F", "Text 401F", "Text 401F", "Text 401F", "Text 401F", "Text 401F", "Text 401F"};
const char *const k4020[] = {"Text 4020", "Text 4020", "Text 4020", "Text 4020", "Text 4020", "Text 4020", "Text 4020", "Text 4020", "Text 4020"};
const char *const k4021[] = {"Text 4021", "Text 4021", "Text 4021", "Text 4021", "Text 4021", "Text 4021", "Text 4021", "Text 4021", "Text 4021"};
const char *const k4022[] = {"Text 4022", "Text 4022", "Text 4022", "Text 4022", "Text 4022", "Text 4022", "Text 4022", "Text 4022", "Text 4022"};
const char *const k4023[] = {"Text 4023", "Text 4023", "Text 4023", "Text 4023", "Text 4023", "Text 4023", "Text 4023", "Text 4023", "Text 4023"};
const char *const k4024[] = {"Text 4024", "Text 4024", "Text 4024", "Text 4024", "Text 4024", "Text 4024", "Text 4024", "Text 4024", "Text 4024"};
const char *const k4025[] = {"Text 4025", "Text 4025", "Text 4025", "Text 4025", "Text 4025", "Text 4025", "Text 4025", "Text 4025", "Text 4025"};
const char *const k4026[] = {"Text 4026", "Text 4026", "Text 4026", "Text 4026", "Text 4026", "Text 4026", "Text 4026", "Text 4026", "Text 4026"};
const char *const k4027[] = {"Text 4027", "Text 4027", "Text 4027", "Text 4027", "Text 4027", "Text 4027", "Text 4027", "Text 4027", "Text 4027"};
const char *const k4028[] = {"Text 4028", "Text 4028", "Text 4028", "Text 4028", "Text 4028", "Text 4028", "Text 4028", "Text 4028", "Text 4028"};
const char *const k4029[] = {"Text 4029", "Text 4029", "Text 4029", "Text 4029", "Text 4029", "Text 4029", "Text 4029", "Text 4029", "Text 4029"};
const char *const k402A[] = {"Text 402A", "Text 402A", "Text 402A", "Text 402A", "Text 402A", "Text 402A", "Text 402A", "Text 402A", "Text 402A"};
const char *const k402B[] = {"Text 402B", "Text 402B", "Text 402B", "Text 402B", "Text 402B", "Text 402B", "Text 402B", "Text 402B", "Text 402B"};
const char *const k402C[] = {"Text 402C", "Text 402C", "Text 402C", "Text 402C", "Text 402C", "Text 402C", "Text 402C", "Text 402C", "Text 402C"};
const char *const k402D[] = {"Text 402D", "Text 402D", "Text 402D", "Text 402D", "Text 402D", "Text 402D", "Text 402D", "Text 402D", "Text 402D"};
const char *const k402E[] = {"Text 402E", "Text 402E", "Text 402E", "Text 402E", "Text 402E", "Text 402E", "Text 402E", "Text 402E", "Text 402E"};
const char *const k402F[] = {"Text 402F", "Text 402F", "Text 402F", "Text 402F", "Text 402F", "Text 402F", "Text 402F", "Text 402F", "Text 402F"};
const char *const k4030[] = {"Text 4030", "Text 4030", "Text 4030", "Text 4030", "Text 4030", "Text 4030", "Text 4030", "Text 4030", "Text 4030"};
const char *const k4031[] = {"Text 4031", "Text 4031", "Text 4031", "Text 4031", "Text 4031", "Text 4031", "Text 4031", "Text 4031", "Text 4031"};
const char *const k4032[] = {"Text 4032", "Text 4032", "Text 4032", "Text 4032", "Text 4032", "Text 4032", "Text 4032", "Text 4032", "Text 4032"};
const char *const k4033[] = {"Text 4033", "Text 4033", "Text 4033", "Text 4033", "Text 4033", "Text 4033", "Text 4033", "Text 4033", "Text 4033"};
const char *const k4034[] = {"Text 4034", "Text 4034", "Text 4034", "Text 4034", "Text 4034", "Text 4034", "Text 4034", "Text 4034", "Text 4034"};
const char *const k4035[] = {"Text 4035", "Text 4035", "Text 4035", "Text 4035", "Text 4035", "Text 4035", "Text 4035", "Text 4035", "Text 4035"};
const char *const k4036[] = {"Text 4036", "Text 4036", "Text 4036", "Text 4036", "Text 4036", "Text 4036", "Text 4036", "Text 4036", "Text 4036"};
// Enable and disable are a pair, this row and the next. The wording differs in kind between
// languages: Spanish and French have verbs ("Habilitar", "Activer"), while Russian "Включено" and
// Turkish "Etkin" describe a state. Change the two rows together so that both sides of a choice
// keep the same form.
const char *const k4037[] = {"Enable", "使能", "Включено", "Habilitar", "Ativar", "Activer", "Abilita", "Aktivieren", "Etkin"};
// The Turkish text is two words, "Devre Dışı", while its partner "Etkin" is one. A reader that
// splits exported lines at spaces would see one value as two, so the texts have to be treated as
// whole fields.
const char *const k4038[] = {"Disable", "禁止", "Отключено", "Deshabilitar", "Desativar", "Désactiver", "Disabilita", "Deaktivieren", "Devre Dışı"};
const char *const k4039[] = {"Text 4039", "Text 4039", "Text 4039", "Text 4039", "Text 4039", "Text 4039", "Text 4039", "Text 4039", "Text 4039"};
const char *const k403A[] = {"Text 403A", "Text 403A", "Text 403A", "Text 403A", "Text 403A", "Text 403A", "Text 403A", "Text 403A", "Text 403A"};
const char *const k403B[] = {"Text 403B", "Text 403B", "Text 403B", "Text 403B", "Text 403B", "Text 403B", "Text 403B", "Text 403B", "Text 403B"};
const char *const k403C[] = {"Text 403C", "Text 403C", "Text 403C", "Text 403C", "Text 403C", "Text 403C", "Text 403C", "Text 403C", "Text 403C"};
const char *const k403D[] = {"Text 403D", "Text 403D", "Text 403D", "Text 403D", "Text 403D", "Text 403D", "Text 403D", "Text 403D", "Text 403D"};
const char *const k403E[] = {"Text 403E", "Text 403E", "Text 403E", "Text 403E", "Text 403E", "Text 403E", "Text 403E", "Text 403E", "Text 403E"};
const char *const k403F[] = {"Text 403F", "Text 403F", "Text 403F", "Text 403F", "Text 403F", "Text 403F", "Text 403F", "Text 403F", "Text 403F"};
const char *const k4040[] = {"Text 4040", "Text 4040", "Text 4040", "Text 4040", "Text 4040", "Text 4040", "Text 4040", "Text 4040", "Text 4040"};
const char *const k4041[] = {"Text 4041", "Text 4041", "Text 4041", "Text 4041", "Text 4041", "Text 4041", "Text 4041", "Text 4041", "Text 4041"};
const char *const k4042[] = {"Text 4042", "Text 4042", "Text 4042", "Text 4042", "Text 4042", "Text 4042", "Text 4042", "Text 4042", "Text 4042"};
const char *const k4043[] = {"Text 4043", "Text 4043", "Text 4043", "Text 4043", "Text 4043", "Text 4043", "Text 4043", "Text 4043", "Text 4043"};
const char *const k4044[] = {"Text 4044", "Text 4044", "Text 4044", "Text 4044", "Text 4044", "Text 4044", "Text 4044", "Text 4044", "Text 4044"};
const char *const k4045[] = {"Text 4045", "Text 4045", "Text 4045", "Text 4045", "Text 4045", "Text 4045", "Text 4045", "Text 4045", "Text 4045"};
const char *const k4046[] = {"Text 4046", "Text 4046", "Text 4046", "Text 4046", "Text 4046", "Text 4046", "Text 4046", "Text 4046", "Text 4046"};
const char *const k4047[] = {"Text 4047", "Text 4047", "Text 4047", "Text 4047", "Text 4047", "Text 4047", "Text 4047", "Text 4047", "Text 4047"};
const char *const k4048[] = {"Text 4048", "Text 4048", "Text 4048", "Text 4048", "Text 4048", "Text 4048", "Text 4048", "Text 4048", "Text 4048"};
const char *const k4049[] = {"Text 4049", "Text 4049", "Text 4049", "Text 4049", "Text 4049", "Text 4049", "Text 4049", "Text 4049", "Text 4049"};
const char *const k404A[] = {"Text 404A", "Text 404A", "Text 404A", "Text 404A", "Text 404A", "Text 404A", "Text 404A", "Text 404A", "Text 404A"};
const char *const k404B[] = {"Text 404B", "Text 404B", "Text 404B", "Text 404B", "Text 404B", "Text 404B", "Text 404B", "Text 404B", "Text 404B"};
const char *const k404C[] = {"Text 404C", "Text 404C", "Text 404C", "Text 404C", "Text 404C", "Text 404C", "Text 404C", "Text 404C", "Text 404C"};
const char *const k404D[] = {"Text 404D", "Text 404D", "Text 404D", "Text 404D", "Text 404D", "Text 404D", "Text 404D", "Text 404D", "Text 404D"};
const char *const k404E[] = {"Text 404E", "Text 404E", "Text 404E", "Text 404E", "Text 404E", "Text 404E", "Text 404E", "Text 404E", "Text 404E"};
const char *const k404F[] = {"Text 404F", "Text 404F", "Text 404F", "Text 404F", "Text 404F", "Text 404F", "Text 404F", "Text 404F", "Text 404F"};
// "No" here means "none" and not the answer to a question: the Chinese 无 and the Turkish "Yok"
// both say that something is absent. It stands directly before the ALM texts and so takes the
// place of number 0 in that series. Don't use it for a yes or no choice, where those two languages
// need another word.
const char *const k4050[] = {"No", "无", "Нет", "No", "Não", "Non", "No", "Nein", "Yok"};
// The twelve ALM texts keep a fixed step between number and id: ALM n is at 0x4050 + n. ALM1 is at
// 0x4051, and ALM12 is at 0x4050 + 12 = 0x405C. With "No" at 0x4050 the run covers 0 to 12 without
// a gap. They are names and not words, so all nine columns are equal and need no translation.
const char *const k4051[] = {"ALM1", "ALM1", "ALM1", "ALM1", "ALM1", "ALM1", "ALM1", "ALM1", "ALM1"};
const char *const k4052[] = {"ALM2", "ALM2", "ALM2", "ALM2", "ALM2", "ALM2", "ALM2", "ALM2", "ALM2"};
const char *const k4053[] = {"ALM3", "ALM3", "ALM3", "ALM3", "ALM3", "ALM3", "ALM3", "ALM3", "ALM3"};
const char *const k4054[] = {"ALM4", "ALM4", "ALM4", "ALM4", "ALM4", "ALM4", "ALM4", "ALM4", "ALM4"};
const char *const k4055[] = {"ALM5", "ALM5", "ALM5", "ALM5", "ALM5", "ALM5", "ALM5", "ALM5", "ALM5"};
const char *const k4056[] = {"ALM6", "ALM6", "ALM6", "ALM6", "ALM6", "ALM6", "ALM6", "ALM6", "ALM6"};
const char *const k4057[] = {"ALM7", "ALM7", "ALM7", "ALM7", "ALM7", "ALM7", "ALM7", "ALM7", "ALM7"};
const char *const k4058[] = {"ALM8", "ALM8", "ALM8", "ALM8", "ALM8", "ALM8", "ALM8", "ALM8", "ALM8"};
const char *const k4059[] = {"ALM9", "ALM9", "ALM9", "ALM9", "ALM9", "ALM9", "ALM9", "ALM9", "ALM9"};
// Here the id and the number part ways for the eye: the id goes on in hex while the text counts in
// decimal, so 0x405A belongs to ALM10 and not to a text with an A in it. The next round hex id,
// 0x4060, would be number 16 and lies outside the series.
const char *const k405A[] = {"ALM10", "ALM10", "ALM10", "ALM10", "ALM10", "ALM10", "ALM10", "ALM10", "ALM10"};
const char *const k405B[] = {"ALM11", "ALM11", "ALM11", "ALM11", "ALM11", "ALM11", "ALM11", "ALM11", "ALM11"};
const char *const k405C[] = {"ALM12", "ALM12", "ALM12", "ALM12", "ALM12", "ALM12", "ALM12", "ALM12", "ALM12"};
// The ALM series ends with the row before. This id is taken by a placeholder, so a thirteenth ALM
// text can't follow the rule of 0x4050 + n unless this row is given a new meaning wherever its id
// is used.
const char *const k405D[] = {"Text 405D", "Text 405D", "Text 405D", "Text 405D", "Text 405D", "Text 405D", "Text 405D", "Text 405D", "Text 405D"};
const char *const k405E[] = {"Text 405E", "Text 405E", "Text 405E", "Text 405E", "Text 405E", "Text 405E", "Text 405E", "Text 405E", "Text 405E"};
const char *const k405F[] = {"Text 405F", "Text 405F", "Text 405F", "Text 405F", "Text 405F", "Text 405F", "Text 405F", "Text 405F", "Text 405F"};
const char *const k4060[] = {"Text 4060", "Text 4060", "Text 4060", "Text 4060", "Text 4060", "Text 4060", "Text 4060", "Text 4060", "Text 4060"};
const char *const k4061[] = {"Text 4061", "Text 4061", "Text 4061", "Text 4061", "Text 4061", "Text 4061", "Text 4061", "Text 4061", "Text 4061"};
const char *const k4062[] = {"Text 4062", "Text 4062", "Text 4062", "Text 4062", "Text 4062", "Text 4062", "Text 4062", "Text 4062", "Text 4062"};
const char *const k4063[] = {"Text 4063", "Text 4063", "Text 4063", "Text 4063", "Text 4063", "Text 4063", "Text 4063", "Text 4063", "Text 4063"};
const char *const k4064[] = {"Text 4064", "Text 4064", "Text 4064", "Text 4064", "Text 4064", "Text 4064", "Text 4064", "Text 4064", "Text 4064"};
const char *const k4065[] = {"Text 4065", "Text 4065", "Text 4065", "Text 4065", "Text 4065", "Text 4065", "Text 4065", "Text 4065", "Text 4065"};
const char *const k4066[] = {"Text 4066", "Text 4066", "Text 4066", "Text 4066", "Text 4066", "Text 4066", "Text 4066", "Text 4066", "Text 4066"};
const char *const k4067[] = {"Text 4067", "Text 4067", "Text 4067", "Text 4067", "Text 4067", "Text 4067", "Text 4067", "Text 4067", "Text 4067"};
const char *const k4068[] = {"Text 4068", "Text 4068", "Text 4068", "Text 4068", "Text 4068", "Text 4068", "Text 4068", "Text 4068", "Text 4068"};
const char *const k4069[] = {"Text 4069", "Text 4069", "Text 4069", "Text 4069", "Text 4069", "Text 4069", "Text 4069", "Text 4069", "Text 4069"};
const char *const k406A[] = {"Text 406A", "Text 406A", "Text 406A", "Text 406A", "Text 406A", "Text 406A", "Text 406A", "Text 406A", "Text 406A"};
const char *const k406B[] = {"Text 406B", "Text 406B", "Text 406B", "Text 406B", "Text 406B", "Text 406B", "Text 406B", "Text 406B", "Text 406B"};
const char *const k406C[] = {"Text 406C", "Text 406C", "Text 406C", "Text 406C", "Text 406C", "Text 406C", "Text 406C", "Text 406C", "Text 406C"};
const char *const k406D[] = {"Text 406D", "Text 406D", "Text 406D", "Text 406D", "Text 406D", "Text 406D", "Text 406D", "Text 406D", "Text 406D"};
const char *const k406E[] = {"Text 406E", "Text 406E", "Text 406E", "Text 406E", "Text 406E", "Text 406E", "Text 406E", "Text 406E", "Text 406E"};
const char *const k406F[] = {"Text 406F", "Text 406F", "Text 406F", "Text 406F", "Text 406F", "Text 406F", "Text 406F", "Text 406F", "Text 406F"};
const char *const k4070[] = {"Text 4070", "Text 4070", "Text 4070", "Text 4070", "Text 4070", "Text 4070", "Text 4070", "Text 4070", "Text 4070"};
const char *const k4071[] = {"Text 4071", "Text 4071", "Text 4071", "Text 4071", "Text 4071", "Text 4071", "Text 4071", "Text 4071", "Text 4071"};
const char *const k4072[] = {"Text 4072", "Text 4072", "Text 4072", "Text 4072", "Text 4072", "Text 4072", "Text 4072", "Text 4072", "Text 4072"};
const char *const k4073[] = {"Text 4073", "Text 4073", "Text 4073", "Text 4073", "Text 4073", "Text 4073", "Text 4073", "Text 4073", "Text 4073"};
const char *const k4074[] = {"Text 4074", "Text 4074", "Text 4074", "Text 4074", "Text 4074", "Text 4074", "Text 4074", "Text 4074", "Text 4074"};
const char *const k4075[] = {"Text 4075", "Text 4075", "Text 4075", "Text 4075", "Text 4075", "Text 4075", "Text 4075", "Text 4075", "Text 4075"};
const char *const k4076[] = {"Text 4076", "Text 4076", "Text 4076", "Text 4076", "Text 4076", "Text 4076", "Text 4076", "Text 4076", "Text 4076"};
const char *const k4077[] = {"Text 4077", "Text 4077", "Text 4077", "Text 4077", "Text 4077", "Text 4077", "Text 4077", "Text 4077", "Text 4077"};
const char *const k4078[] = {"Text 4078", "Text 4078", "Text 4078", "Text 4078", "Text 4078", "Text 4078", "Text 4078", "Text 4078", "Text 4078"};
const char *const k4079[] = {"Text 4079", "Text 4079", "Text 4079", "Text 4079", "Text 4079", "Text 4079", "Text 4079", "Text 4079", "Text 4079"};
const char *const k407A[] = {"Text 407A", "Text 407A", "Text 407A", "Text 407A", "Text 407A", "Text 407A", "Text 407A", "Text 407A", "Text 407A"};
const char *const k407B[] = {"Text 407B", "Text 407B", "Text 407B", "Text 407B", "Text 407B", "Text 407B", "Text 407B", "Text 407B", "Text 407B"};
const char *const k407C[] = {"Text 407C", "Text 407C", "Text 407C", "Text 407C", "Text 407C", "Text 407C", "Text 407C", "Text 407C", "Text 407C"};
const char *const k407D[] = {"Text 407D", "Text 407D", "Text 407D", "Text 407D", "Text 407D", "Text 407D", "Text 407D", "Text 407D", "Text 407D"};
const char *const k407E[] = {"Text 407E", "Text 407E", "Text 407E", "Text 407E", "Text 407E", "Text 407E", "Text 407E", "Text 407E", "Text 407E"};
const char *const k407F[] = {"Text 407F", "Text 407F", "Text 407F", "Text 407F", "Text 407F", "Text 407F", "Text 407F", "Text 407F", "Text 407F"};
const char *const k4080[] = {"Text 4080", "Text 4080", "Text 4080", "Text 4080", "Text 4080", "Text 4080", "Text 4080", "Text 4080", "Text 4080"};
const char *const k4081[] = {"Text 4081", "Text 4081", "Text 4081", "Text 4081", "Text 4081", "Text 4081", "Text 4081", "Text 4081", "Text 4081"};
const char *const k4082[] = {"Text 4082", "Text 4082", "Text 4082", "Text 4082", "Text 4082", "Text 4082", "Text 4082", "Text 4082", "Text 4082"};
const char *const k4083[] = {"Text 4083", "Text 4083", "Text 4083", "Text 4083", "Text 4083", "Text 4083", "Text 4083", "Text 4083", "Text 4083"};
const char *const k4084[] = {"Text 4084", "Text 4084", "Text 4084", "Text 4084", "Text 4084", "Text 4084", "Text 4084", "Text 4084", "Text 4084"};
const char *const k4085[] = {"Text 4085", "Text 4085", "Text 4085", "Text 4085", "Text 4085", "Text 4085", "Text 4085", "Text 4085", "Text 4085"};
const char *const k4086[] = {"Text 4086", "Text 4086", "Text 4086", "Text 4086", "Text 4086", "Text 4086", "Text 4086", "Text 4086", "Text 4086"};
const char *const k4087[] = {"Text 4087", "Text 4087", "Text 4087", "Text 4087", "Text 4087", "Text 4087", "Text 4087", "Text 4087", "Text 4087"};
const char *const k4088[] = {"Text 4088", "Text 4088", "Text 4088", "Text 4088", "Text 4088", "Text 4088", "Text 4088", "Text 4088", "Text 4088"};
const char *const k4089[] = {"Text 4089", "Text 4089", "Text 4089", "Text 4089", "Text 4089", "Text 4089", "Text 4089", "Text 4089", "Text 4089"};
const char *const k408A[] = {"Text 408A", "Text 408A", "Text 408A", "Text 408A", "Text 408A", "Text 408A", "Text 408A", "Text 408A", "Text 408A"};
const char *const k408B[] = {"Text 408B", "Text 408B", "Text 408B", "Text 408B", "Text 408B", "Text 408B", "Text 408B", "Text 408B", "Text 408B"};
const char *const k408C[] = {"Text 408C", "Text 408C", "Text 408C", "Text 408C", "Text 408C", "Text 408C", "Text 408C", "Text 408C", "Text 408C"};
const char *const k408D[] = {"Text 408D", "Text 408D", "Text 408D", "Text 408D", "Text 408D", "Text 408D", "Text 408D", "Text 408D", "Text 408D"};
const char *const k408E[] = {"Text 408E", "Text 408E", "Text 408E", "Text 408E", "Text 408E", "Text 408E", "Text 408E", "Text 408E", "Text 408E"};
const char *const k408F[] = {"Text 408F", "Text 408F", "Text 408F", "Text 408F", "Text 408F", "Text 408F", "Text 408F", "Text 408F", "Text 408F"};
const char *const k4090[] = {"Text 4090", "Text 4090", "Text 4090", "Text 4090", "Text 4090", "Text 4090", "Text 4090", "Text 4090", "Text 4090"};
const char *const k4091[] = {"Text 4091", "Text 4091", "Text 4091", "Text 4091", "Text 4091", "Text 4091", "Text 4091", "Text 4091", "Text 4091"};
const char *const k4092[] = {"Text 4092", "Text 4092", "Text 4092", "Text 4092", "Text 4092", "Text 4092", "Text 4092", "Text 4092", "Text 4092"};
const char *const k4093[] = {"Text 4093", "Text 4093", "Text 4093", "Text 4093", "Text 4093", "Text 4093", "Text 4093", "Text 4093", "Text 4093"};
const char *const k4094[] = {"Text 4094", "Text 4094", "Text 4094", "Text 4094", "Text 4094", "Text 4094", "Text 4094", "Text 4094", "Text 4094"};
const char *const k4095[] = {"Text 4095", "Text 4095", "Text 4095", "Text 4095", "Text 4095", "Text 4095", "Text 4095", "Text 4095", "Text 4095"};
const char *const k4096[] = {"Text 4096", "Text 4096", "Text 4096", "Text 4096", "Text 4096", "Text 4096", "Text 4096", "Text 4096", "Text 4096"};
const char *const k4097[] = {"Text 4097", "Text 4097", "Text 4097", "Text 4097", "Text 4097", "Text 4097", "Text 4097", "Text 4097", "Text 4097"};
const char *const k4098[] = {"Text 4098", "Text 4098", "Text 4098", "Text 4098", "Text 4098", "Text 4098", "Text 4098", "Text 4098", "Text 4098"};
const char *const k4099[] = {"Text 4099", "Text 4099", "Text 4099", "Text 4099", "Text 4099", "Text 4099", "Text 4099", "Text 4099", "Text 4099"};
const char *const k409A[] = {"Text 409A", "Text 409A", "Text 409A", "Text 409A", "Text 409A", "Text 409A", "Text 409A", "Text 409A", "Text 409A"};
const char *const k409B[] = {"Text 409B", "Text 409B", "Text 409B", "Text 409B", "Text 409B", "Text 409B", "Text 409B", "Text 409B", "Text 409B"};
const char *const k409C[] = {"Text 409C", "Text 409C", "Text 409C", "Text 409C", "Text 409C", "Text 409C", "Text 409C", "Text 409C", "Text 409C"};
const char *const k409D[] = {"Text 409D", "Text 409D", "Text 409D", "Text 409D", "Text 409D", "Text 409D", "Text 409D", "Text 409D", "Text 409D"};
const char *const k409E[] = {"Text 409E", "Text 409E", "Text 409E", "Text 409E", "Text 409E", "Text 409E", "Text 409E", "Text 409E", "Text 409E"};
const char *const k409F[] = {"Text 409F", "Text 409F", "Text 409F", "Text 409F", "Text 409F", "Text 409F", "Text 409F", "Text 409F", "Text 409F"};
// The ids 0x4001 to 0x40D6 have no gap, so inside this run the row index can be worked out to
// check an edit: 0x4001 is row 156, and 0x40A0 lies 0x9F = 159 further on, which makes row 315. If
// an array and its row are added at different places in the run, both still compile, but the two
// lists no longer read side by side.
const char *const k40A0[] = {"Text 40A0", "Text 40A0", "Text 40A0", "Text 40A0", "Text 40A0", "Text 40A0", "Text 40A0", "Text 40A0", "Text 40A0"};
const char *const k40A1[] = {"Text 40A1", "Text 40A1", "Text 40A1", "Text 40A1", "Text 40A1", "Text 40A1", "Text 40A1", "Text 40A1", "Text 40A1"};
const char *const k40A2[] = {"Text 40A2", "Text 40A2", "Text 40A2", "Text 40A2", "Text 40A2", "Text 40A2", "Text 40A2", "Text 40A2", "Text 40A2"};
const char *const k40A3[] = {"Text 40A3", "Text 40A3", "Text 40A3", "Text 40A3", "Text 40A3", "Text 40A3", "Text 40A3", "Text 40A3", "Text 40A3"};
const char *const k40A4[] = {"Text 40A4", "Text 40A4", "Text 40A4", "Text 40A4", "Text 40A4", "Text 40A4", "Text 40A4", "Text 40A4", "Text 40A4"};
const char *const k40A5[] = {"Text 40A5", "Text 40A5", "Text 40A5", "Text 40A5", "Text 40A5", "Text 40A5", "Text 40A5", "Text 40A5", "Text 40A5"};
const char *const k40A6[] = {"Text 40A6", "Text 40A6", "Text 40A6", "Text 40A6", "Text 40A6", "Text 40A6", "Text 40A6", "Text 40A6", "Text 40A6"};
const char *const k40A7[] = {"Text 40A7", "Text 40A7", "Text 40A7", "Text 40A7", "Text 40A7", "Text 40A7", "Text 40A7", "Text 40A7", "Text 40A7"};
const char *const k40A8[] = {"Text 40A8", "Text 40A8", "Text 40A8", "Text 40A8", "Text 40A8", "Text 40A8", "Text 40A8", "Text 40A8", "Text 40A8"};
const char *const k40A9[] = {"Text 40A9", "Text 40A9", "Text 40A9", "Text 40A9", "Text 40A9", "Text 40A9", "Text 40A9", "Text 40A9", "Text 40A9"};
const char *const k40AA[] = {"Text 40AA", "Text 40AA", "Text 40AA", "Text 40AA", "Text 40AA", "Text 40AA", "Text 40AA", "Text 40AA", "Text 40AA"};
const char *const k40AB[] = {"Text 40AB", "Text 40AB", "Text 40AB", "Text 40AB", "Text 40AB", "Text 40AB", "Text 40AB", "Text 40AB", "Text 40AB"};
const char *const k40AC[] = {"Text 40AC", "Text 40AC", "Text 40AC", "Text 40AC", "Text 40AC", "Text 40AC", "Text 40AC", "Text 40AC", "Text 40AC"};
const char *const k40AD[] = {"Text 40AD", "Text 40AD", "Text 40AD", "Text 40AD", "Text 40AD", "Text 40AD", "Text 40AD", "Text 40AD", "Text 40AD"};
const char *const k40AE[] = {"Text 40AE", "Text 40AE", "Text 40AE", "Text 40AE", "Text 40AE", "Text 40AE", "Text 40AE", "Text 40AE", "Text 40AE"};
const char *const k40AF[] = {"Text 40AF", "Text 40AF", "Text 40AF", "Text 40AF", "Text 40AF", "Text 40AF", "Text 40AF", "Text 40AF", "Text 40AF"};
const char *const k40B0[] = {"Text 40B0", "Text 40B0", "Text 40B0", "Text 40B0", "Text 40B0", "Text 40B0", "Text 40B0", "Text 40B0", "Text 40B0"};
const char *const k40B1[] = {"Text 40B1", "Text 40B1", "Text 40B1", "Text 40B1", "Text 40B1", "Text 40B1", "Text 40B1", "Text 40B1", "Text 40B1"};
const char *const k40B2[] = {"Text 40B2", "Text 40B2", "Text 40B2", "Text 40B2", "Text 40B2", "Text 40B2", "Text 40B2", "Text 40B2", "Text 40B2"};
const char *const k40B3[] = {"Text 40B3", "Text 40B3", "Text 40B3", "Text 40B3", "Text 40B3", "Text 40B3", "Text 40B3", "Text 40B3", "Text 40B3"};
const char *const k40B4[] = {"Text 40B4", "Text 40B4", "Text 40B4", "Text 40B4", "Text 40B4", "Text 40B4", "Text 40B4", "Text 40B4", "Text 40B4"};
const char *const k40B5[] = {"Text 40B5", "Text 40B5", "Text 40B5", "Text 40B5", "Text 40B5", "Text 40B5", "Text 40B5", "Text 40B5", "Text 40B5"};
const char *const k40B6[] = {"Text 40B6", "Text 40B6", "Text 40B6", "Text 40B6", "Text 40B6", "Text 40B6", "Text 40B6", "Text 40B6", "Text 40B6"};
const char *const k40B7[] = {"Text 40B7", "Text 40B7", "Text 40B7", "Text 40B7", "Text 40B7", "Text 40B7", "Text 40B7", "Text 40B7", "Text 40B7"};
const char *const k40B8[] = {"Text 40B8", "Text 40B8", "Text 40B8", "Text 40B8", "Text 40B8", "Text 40B8", "Text 40B8", "Text 40B8", "Text 40B8"};
const char *const k40B9[] = {"Text 40B9", "Text 40B9", "Text 40B9", "Text 40B9", "Text 40B9", "Text 40B9", "Text 40B9", "Text 40B9", "Text 40B9"};
const char *const k40BA[] = {"Text 40BA", "Text 40BA", "Text 40BA", "Text 40BA", "Text 40BA", "Text 40BA", "Text 40BA", "Text 40BA", "Text 40BA"};
const char *const k40BB[] = {"Text 40BB", "Text 40BB", "Text 40BB", "Text 40BB", "Text 40BB", "Text 40BB", "Text 40BB", "Text 40BB", "Text 40BB"};
const char *const k40BC[] = {"Text 40BC", "Text 40BC", "Text 40BC", "Text 40BC", "Text 40BC", "Text 40BC", "Text 40BC", "Text 40BC", "Text 40BC"};
const char *const k40BD[] = {"Text 40BD", "Text 40BD", "Text 40BD", "Text 40BD", "Text 40BD", "Text 40BD", "Text 40BD", "Text 40BD", "Text 40BD"};
const char *const k40BE[] = {"Text 40BE", "Text 40BE", "Text 40BE", "Text 40BE", "Text 40BE", "Text 40BE", "Text 40BE", "Text 40BE", "Text 40BE"};
const char *const k40BF[] = {"Text 40BF", "Text 40BF", "Text 40BF", "Text 40BF", "Text 40BF", "Text 40BF", "Text 40BF", "Text 40BF", "Text 40BF"};
const char *const k40C0[] = {"Text 40C0", "Text 40C0", "Text 40C0", "Text 40C0", "Text 40C0", "Text 40C0", "Text 40C0", "Text 40C0", "Text 40C0"};
const char *const k40C1[] = {"Text 40C1", "Text 40C1", "Text 40C1", "Text 40C1", "Text 40C1", "Text 40C1", "Text 40C1", "Text 40C1", "Text 40C1"};
const char *const k40C2[] = {"Text 40C2", "Text 40C2", "Text 40C2", "Text 40C2", "Text 40C2", "Text 40C2", "Text 40C2", "Text 40C2", "Text 40C2"};
const char *const k40C3[] = {"Text 40C3", "Text 40C3", "Text 40C3", "Text 40C3", "Text 40C3", "Text 40C3", "Text 40C3", "Text 40C3", "Text 40C3"};
const char *const k40C4[] = {"Text 40C4", "Text 40C4", "Text 40C4", "Text 40C4", "Text 40C4", "Text 40C4", "Text 40C4", "Text 40C4", "Text 40C4"};
const char *const k40C5[] = {"Text 40C5", "Text 40C5", "Text 40C5", "Text 40C5", "Text 40C5", "Text 40C5", "Text 40C5", "Text 40C5", "Text 40C5"};
const char *const k40C6[] = {"Text 40C6", "Text 40C6", "Text 40C6", "Text 40C6", "Text 40C6", "Text 40C6", "Text 40C6", "Text 40C6", "Text 40C6"};
const char *const k40C7[] = {"Text 40C7", "Text 40C7", "Text 40C7", "Text 40C7", "Text 40C7", "Text 40C7", "Text 40C7", "Text 40C7", "Text 40C7"};
const char *const k40C8[] = {"Text 40C8", "Text 40C8", "Text 40C8", "Text 40C8", "Text 40C8", "Text 40C8", "Text 40C8", "Text 40C8", "Text 40C8"};
const char *const k40C9[] = {"Text 40C9", "Text 40C9", "Text 40C9", "Text 40C9", "Text 40C9", "Text 40C9", "Text 40C9", "Text 40C9", "Text 40C9"};
const char *const k40CA[] = {"Text 40CA", "Text 40CA", "Text 40CA", "Text 40CA", "Text 40CA", "Text 40CA", "Text 40CA", "Text 40CA", "Text 40CA"};
const char *const k40CB[] = {"Text 40CB", "Text 40CB", "Text 40CB", "Text 40CB", "Text 40CB", "Text 40CB", "Text 40CB", "Text 40CB", "Text 40CB"};
const char *const k40CC[] = {"Text 40CC", "Text 40CC", "Text 40CC", "Text 40CC", "Text 40CC", "Text 40CC", "Text 40CC", "Text 40CC", "Text 40CC"};
const char *const k40CD[] = {"Text 40CD", "Text 40CD", "Text 40CD", "Text 40CD", "Text 40CD", "Text 40CD", "Text 40CD", "Text 40CD", "Text 40CD"};
const char *const k40CE[] = {"Text 40CE", "Text 40CE", "Text 40CE", "Text 40CE", "Text 40CE", "Text 40CE", "Text 40CE", "Text 40CE", "Text 40CE"};
const char *const k40CF[] = {"Text 40CF", "Text 40CF", "Text 40CF", "Text 40CF", "Text 40CF", "Text 40CF", "Text 40CF", "Text 40CF", "Text 40CF"};
const char *const k40D0[] = {"Text 40D0", "Text 40D0", "Text 40D0", "Text 40D0", "Text 40D0", "Text 40D0", "Text 40D0", "Text 40D0", "Text 40D0"};
const char *const k40D1[] = {"Text 40D1", "Text 40D1", "Text 40D1", "Text 40D1", "Text 40D1", "Text 40D1", "Text 40D1", "Text 40D1", "Text 40D1"};
const char *const k40D2[] = {"Text 40D2", "Text 40D2", "Text 40D2", "Text 40D2", "Text 40D2", "Text 40D2", "Text 40D2", "Text 40D2", "Text 40D2"};
const char *const k40D3[] = {"Text 40D3", "Text 40D3", "Text 40D3", "Text 40D3", "Text 40D3", "Text 40D3", "Text 40D3", "Text 40D3", "Text 40D3"};
const char *const k40D4[] = {"Text 40D4", "Text 40D4", "Text 40D4", "Text 40D4", "Text 40D4", "Text 40D4", "Text 40D4", "Text 40D4", "Text 40D4"};
const char *const k40D5[] = {"Text 40D5", "Text 40D5", "Text 40D5", "Text 40D5", "Text 40D5", "Text 40D5", "Text 40D5", "Text 40D5", "Text 40D5"};
const char *const k40D6[] = {"Text 40D6", "Text 40D6", "Text 40D6", "Text 40D6", "Text 40D6", "Text 40D6", "Text 40D6", "Text 40D6", "Text 40D6"};
// The last id of this area comes after a gap of 63 ids, 0x40D7 to 0x4115. The jump is in the ids
// alone; in the table this row directly follows 0x40D6.
const char *const k4116[] = {"Text 4116", "Text 4116", "Text 4116", "Text 4116", "Text 4116", "Text 4116", "Text 4116", "Text 4116", "Text 4116"};
// The equipment area has 94 rows, and 0x500A is the one among them with real texts. Its texts
// exist in all the languages, while the rows around it show their ids.
const char *const k5001[] = {"Text 5001", "Text 5001", "Text 5001", "Text 5001", "Text 5001", "Text 5001", "Text 5001", "Text 5001", "Text 5001"};
const char *const k5002[] = {"Text 5002", "Text 5002", "Text 5002", "Text 5002", "Text 5002", "Text 5002", "Text 5002", "Text 5002", "Text 5002"};
const char *const k5003[] = {"Text 5003", "Text 5003", "Text 5003", "Text 5003", "Text 5003", "Text 5003", "Text 5003", "Text 5003", "Text 5003"};
const char *const k5004[] = {"Text 5004", "Text 5004", "Text 5004", "Text 5004", "Text 5004", "Text 5004", "Text 5004", "Text 5004", "Text 5004"};
const char *const k5005[] = {"Text 5005", "Text 5005", "Text 5005", "Text 5005", "Text 5005", "Text 5005", "Text 5005", "Text 5005", "Text 5005"};
const char *const k5006[] = {"Text 5006", "Text 5006", "Text 5006", "Text 5006", "Text 5006", "Text 5006", "Text 5006", "Text 5006", "Text 5006"};
const char *const k5007[] = {"Text 5007", "Text 5007", "Text 5007", "Text 5007", "Text 5007", "Text 5007", "Text 5007", "Text 5007", "Text 5007"};
const char *const k5008[] = {"Text 5008", "Text 5008", "Text 5008", "Text 5008", "Text 5008", "Text 5008", "Text 5008", "Text 5008", "Text 5008"};
const char *const k5009[] = {"Text 5009", "Text 5009", "Text 5009", "Text 5009", "Text 5009", "Text 5009", "Text 5009", "Text 5009", "Text 5009"};
// The same name varies a good deal in size: four characters in Chinese, 22 letters without a space
// in German. A column or a buffer laid out for the English "Power system" is too narrow for the
// German text, and a line break can't be made at a space because there is none.
const char *const k500A[] = {"Power system", "电源系统", "Система питания", "Sistema de energía", "Sistema de energia", "Système d'alimentation", "Sistema di alimentazione", "Stromversorgungssystem", "Güç Sistemi"};
const char *const k500B[] = {"Text 500B", "Text 500B", "Text 500B", "Text 500B", "Text 500B", "Text 500B", "Text 500B", "Text 500B", "Text 500B"};
const char *const k500C[] = {"Text 500C", "Text 500C", "Text 500C", "Text 500C", "Text 500C", "Text 500C", "Text 500C", "Text 500C", "Text 500C"};
const char *const k500D[] = {"Text 500D", "Text 500D", "Text 500D", "Text 500D", "Text 500D", "Text 500D", "Text 500D", "Text 500D", "Text 500D"};
const char *const k500E[] = {"Text 500E", "Text 500E", "Text 500E", "Text 500E", "Text 500E", "Text 500E", "Text 500E", "Text 500E", "Text 500E"};
const char *const k500F[] = {"Text 500F", "Text 500F", "Text 500F", "Text 500F", "Text 500F", "Text 500F", "Text 500F", "Text 500F", "Text 500F"};
const char *const k5010[] = {"Text 5010", "Text 5010", "Text 5010", "Text 5010", "Text 5010", "Text 5010", "Text 5010", "Text 5010", "Text 5010"};
const char *const k5011[] = {"Text 5011", "Text 5011", "Text 5011", "Text 5011", "Text 5011", "Text 5011", "Text 5011", "Text 5011", "Text 5011"};
const char *const k5012[] = {"Text 5012", "Text 5012", "Text 5012", "Text 5012", "Text 5012", "Text 5012", "Text 5012", "Text 5012", "Text 5012"};
const char *const k5013[] = {"Text 5013", "Text 5013", "Text 5013", "Text 5013", "Text 5013", "Text 5013", "Text 5013", "Text 5013", "Text 5013"};
const char *const k5014[] = {"Text 5014", "Text 5014", "Text 5014", "Text 5014", "Text 5014", "Text 5014", "Text 5014", "Text 5014", "Text 5014"};
const char *const k5015[] = {"Text 5015", "Text 5015", "Text 5015", "Text 5015", "Text 5015", "Text 5015", "Text 5015", "Text 5015", "Text 5015"};
const char *const k5016[] = {"Text 5016", "Text 5016", "Text 5016", "Text 5016", "Text 5016", "Text 5016", "Text 5016", "Text 5016", "Text 5016"};
const char *const k5017[] = {"Text 5017", "Text 5017", "Text 5017", "Text 5017", "Text 5017", "Text 5017", "Text 5017", "Text 5017", "Text 5017"};
const char *const k5018[] = {"Text 5018", "Text 5018", "Text 5018", "Text 5018", "Text 5018", "Text 5018", "Text 5018", "Text 5018", "Text 5018"};
const char *const k5019[] = {"Text 5019", "Text 5019", "Text 5019", "Text 5019", "Text 5019", "Text 5019", "Text 5019", "Text 5019", "Text 5019"};
const char *const k501A[] = {"Text 501A", "Text 501A", "Text 501A", "Text 501A", "Text 501A", "Text 501A", "Text 501A", "Text 501A", "Text 501A"};
const char *const k501B[] = {"Text 501B", "Text 501B", "Text 501B", "Text 501B", "Text 501B", "Text 501B", "Text 501B", "Text 501B", "Text 501B"};
const char *const k501C[] = {"Text 501C", "Text 501C", "Text 501C", "Text 501C", "Text 501C", "Text 501C", "Text 501C", "Text 501C", "Text 501C"};
const char *const k501D[] = {"Text 501D", "Text 501D", "Text 501D", "Text 501D", "Text 501D", "Text 501D", "Text 501D", "Text 501D", "Text 501D"};
const char *const k501E[] = {"Text 501E", "Text 501E", "Text 501E", "Text 501E", "Text 501E", "Text 501E", "Text 501E", "Text 501E", "Text 501E"};
const char *const k501F[] = {"Text 501F", "Text 501F", "Text 501F", "Text 501F", "Text 501F", "Text 501F", "Text 501F", "Text 501F", "Text 501F"};
const char *const k5020[] = {"Text 5020", "Text 5020", "Text 5020", "Text 5020", "Text 5020", "Text 5020", "Text 5020", "Text 5020", "Text 5020"};
const char *const k5021[] = {"Text 5021", "Text 5021", "Text 5021", "Text 5021", "Text 5021", "Text 5021", "Text 5021", "Text 5021", "Text 5021"};
const char *const k5022[] = {"Text 5022", "Text 5022", "Text 5022", "Text 5022", "Text 5022", "Text 5022", "Text 5022", "Text 5022", "Text 5022"};
const char *const k5023[] = {"Text 5023", "Text 5023", "Text 5023", "Text 5023", "Text 5023", "Text 5023", "Text 5023", "Text 5023", "Text 5023"};
const char *const k5024[] = {"Text 5024", "Text 5024", "Text 5024", "Text 5024", "Text 5024", "Text 5024", "Text 5024", "Text 5024", "Text 5024"};
const char *const k5025[] = {"Text 5025", "Text 5025", "Text 5025", "Text 5025", "Text 5025", "Text 5025", "Text 5025", "Text 5025", "Text 5025"};
const char *const k5026[] = {"Text 5026", "Text 5026", "Text 5026", "Text 5026", "Text 5026", "Text 5026", "Text 5026", "Text 5026", "Text 5026"};
const char *const k5027[] = {"Text 5027", "Text 5027", "Text 5027", "Text 5027", "Text 5027", "Text 5027", "Text 5027", "Text 5027", "Text 5027"};
const char *const k5028[] = {"Text 5028", "Text 5028", "Text 5028", "Text 5028", "Text 5028", "Text 5028", "Text 5028", "Text 5028", "Text 5028"};
const char *const k5029[] = {"Text 5029", "Text 5029", "Text 5029", "Text 5029", "Text 5029", "Text 5029", "Text 5029", "Text 5029", "Text 5029"};
const char *const k502A[] = {"Text 502A", "Text 502A", "Text 502A", "Text 502A", "Text 502A", "Text 502A", "Text 502A", "Text 502A", "Text 502A"};
const char *const k502B[] = {"Text 502B", "Text 502B", "Text 502B", "Text 502B", "Text 502B", "Text 502B", "Text 502B", "Text 502B", "Text 502B"};
const char *const k502C[] = {"Text 502C", "Text 502C", "Text 502C", "Text 502C", "Text 502C", "Text 502C", "Text 502C", "Text 502C", "Text 502C"};
const char *const k502D[] = {"Text 502D", "Text 502D", "Text 502D", "Text 502D", "Text 502D", "Text 502D", "Text 502D", "Text 502D", "Text 502D"};
const char *const k502E[] = {"Text 502E", "Text 502E", "Text 502E", "Text 502E", "Text 502E", "Text 502E", "Text 502E", "Text 502E", "Text 502E"};
const char *const k502F[] = {"Text 502F", "Text 502F", "Text 502F", "Text 502F", "Text 502F", "Text 502F", "Text 502F", "Text 502F", "Text 502F"};
const char *const k5030[] = {"Text 5030", "Text 5030", "Text 5030", "Text 5030", "Text 5030", "Text 5030", "Text 5030", "Text 5030", "Text 5030"};
const char *const k5031[] = {"Text 5031", "Text 5031", "Text 5031", "Text 5031", "Text 5031", "Text 5031", "Text 5031", "Text 5031", "Text 5031"};
const char *const k5032[] = {"Text 5032", "Text 5032", "Text 5032", "Text 5032", "Text 5032", "Text 5032", "Text 5032", "Text 5032", "Text 5032"};
const char *const k5033[] = {"Text 5033", "Text 5033", "Text 5033", "Text 5033", "Text 5033", "Text 5033", "Text 5033", "Text 5033", "Text 5033"};
const char *const k5034[] = {"Text 5034", "Text 5034", "Text 5034", "Text 5034", "Text 5034", "Text 5034", "Text 5034", "Text 5034", "Text 5034"};
const char *const k5035[] = {"Text 5035", "Text 5035", "Text 5035", "Text 5035", "Text 5035", "Text 5035", "Text 5035", "Text 5035", "Text 5035"};
const char *const k5036[] = {"Text 5036", "Text 5036", "Text 5036", "Text 5036", "Text 5036", "Text 5036", "Text 5036", "Text 5036", "Text 5036"};
const char *const k5037[] = {"Text 5037", "Text 5037", "Text 5037", "Text 5037", "Text 5037", "Text 5037", "Text 5037", "Text 5037", "Text 5037"};
const char *const k5038[] = {"Text 5038", "Text 5038", "Text 5038", "Text 5038", "Text 5038", "Text 5038", "Text 5038", "Text 5038", "Text 5038"};
const char *const k5039[] = {"Text 5039", "Text 5039", "Text 5039", "Text 5039", "Text 5039", "Text 5039", "Text 5039", "Text 5039", "Text 5039"};
const char *const k503A[] = {"Text 503A", "Text 503A", "Text 503A", "Text 503A", "Text 503A", "Text 503A", "Text 503A", "Text 503A", "Text 503A"};
const char *const k503B[] = {"Text 503B", "Text 503B", "Text 503B", "Text 503B", "Text 503B", "Text 503B", "Text 503B", "Text 503B", "Text 503B"};
const char *const k503C[] = {"Text 503C", "Text 503C", "Text 503C", "Text 503C", "Text 503C", "Text 503C", "Text 503C", "Text 503C", "Text 503C"};
const char *const k503D[] = {"Text 503D", "Text 503D", "Text 503D", "Text 503D", "Text 503D", "Text 503D", "Text 503D", "Text 503D", "Text 503D"};
const char *const k503E[] = {"Text 503E", "Text 503E", "Text 503E", "Text 503E", "Text 503E", "Text 503E", "Text 503E", "Text 503E", "Text 503E"};
const char *const k503F[] = {"Text 503F", "Text 503F", "Text 503F", "Text 503F", "Text 503F", "Text 503F", "Text 503F", "Text 503F", "Text 503F"};
const char *const k5040[] = {"Text 5040", "Text 5040", "Text 5040", "Text 5040", "Text 5040", "Text 5040", "Text 5040", "Text 5040", "Text 5040"};
const char *const k5041[] = {"Text 5041", "Text 5041", "Text 5041", "Text 5041", "Text 5041", "Text 5041", "Text 5041", "Text 5041", "Text 5041"};
const char *const k5042[] = {"Text 5042", "Text 5042", "Text 5042", "Text 5042", "Text 5042", "Text 5042", "Text 5042", "Text 5042", "Text 5042"};
const char *const k5043[] = {"Text 5043", "Text 5043", "Text 5043", "Text 5043", "Text 5043", "Text 5043", "Text 5043", "Text 5043", "Text 5043"};
const char *const k5044[] = {"Text 5044", "Text 5044", "Text 5044", "Text 5044", "Text 5044", "Text 5044", "Text 5044", "Text 5044", "Text 5044"};
const char *const k5045[] = {"Text 5045", "Text 5045", "Text 5045", "Text 5045", "Text 5045", "Text 5045", "Text 5045", "Text 5045", "Text 5045"};
const char *const k5046[] = {"Text 5046", "Text 5046", "Text 5046", "Text 5046", "Text 5046", "Text 5046", "Text 5046", "Text 5046", "Text 5046"};
const char *const k5047[] = {"Text 5047", "Text 5047", "Text 5047", "Text 5047", "Text 5047", "Text 5047", "Text 5047", "Text 5047", "Text 5047"};
const char *const k5048[] = {"Text 5048", "Text 5048", "Text 5048", "Text 5048", "Text 5048", "Text 5048", "Text 5048", "Text 5048", "Text 5048"};
const char *const k5049[] = {"Text 5049", "Text 5049", "Text 5049", "Text 5049", "Text 5049", "Text 5049", "Text 5049", "Text 5049", "Text 5049"};
const char *const k504A[] = {"Text 504A", "Text 504A", "Text 504A", "Text 504A", "Text 504A", "Text 504A", "Text 504A", "Text 504A", "Text 504A"};
const char *const k504B[] = {"Text 504B", "Text 504B", "Text 504B", "Text 504B", "Text 504B", "Text 504B", "Text 504B", "Text 504B", "Text 504B"};
const char *const k504C[] = {"Text 504C", "Text 504C", "Text 504C", "Text 504C", "Text 504C", "Text 504C", "Text 504C", "Text 504C", "Text 504C"};
const char *const k504D[] = {"Text 504D", "Text 504D", "Text 504D", "Text 504D", "Text 504D", "Text 504D", "Text 504D", "Text 504D", "Text 504D"};
const char *const k504E[] = {"Text 504E", "Text 504E", "Text 504E", "Text 504E", "Text 504E", "Text 504E", "Text 504E", "Text 504E", "Text 504E"};
const char *const k504F[] = {"Text 504F", "Text 504F", "Text 504F", "Text 504F", "Text 504F", "Text 504F", "Text 504F", "Text 504F", "Text 504F"};
const char *const k5050[] = {"Text 5050", "Text 5050", "Text 5050", "Text 5050", "Text 5050", "Text 5050", "Text 5050", "Text 5050", "Text 5050"};
const char *const k5051[] = {"Text 5051", "Text 5051", "Text 5051", "Text 5051", "Text 5051", "Text 5051", "Text 5051", "Text 5051", "Text 5051"};
const char *const k5052[] = {"Text 5052", "Text 5052", "Text 5052", "Text 5052", "Text 5052", "Text 5052", "Text 5052", "Text 5052", "Text 5052"};
const char *const k5053[] = {"Text 5053", "Text 5053", "Text 5053", "Text 5053", "Text 5053", "Text 5053", "Text 5053", "Text 5053", "Text 5053"};
const char *const k5054[] = {"Text 5054", "Text 5054", "Text 5054", "Text 5054", "Text 5054", "Text 5054", "Text 5054", "Text 5054", "Text 5054"};
const char *const k5055[] = {"Text 5055", "Text 5055", "Text 5055", "Text 5055", "Text 5055", "Text 5055", "Text 5055", "Text 5055", "Text 5055"};
const char *const k5056[] = {"Text 5056", "Text 5056", "Text 5056", "Text 5056", "Text 5056", "Text 5056", "Text 5056", "Text 5056", "Text 5056"};
const char *const k5057[] = {"Text 5057", "Text 5057", "Text 5057", "Text 5057", "Text 5057", "Text 5057", "Text 5057", "Text 5057", "Text 5057"};
const char *const k5058[] = {"Text 5058", "Text 5058", "Text 5058", "Text 5058", "Text 5058", "Text 5058", "Text 5058", "Text 5058", "Text 5058"};
const char *const k5059[] = {"Text 5059", "Text 5059", "Text 5059", "Text 5059", "Text 5059", "Text 5059", "Text 5059", "Text 5059", "Text 5059"};
const char *const k505A[] = {"Text 505A", "Text 505A", "Text 505A", "Text 505A", "Text 505A", "Text 505A", "Text 505A", "Text 505A", "Text 505A"};
const char *const k505B[] = {"Text 505B", "Text 505B", "Text 505B", "Text 505B", "Text 505B", "Text 505B", "Text 505B", "Text 505B", "Text 505B"};
const char *const k505C[] = {"Text 505C", "Text 505C", "Text 505C", "Text 505C", "Text 505C", "Text 505C", "Text 505C", "Text 505C", "Text 505C"};
const char *const k505D[] = {"Text 505D", "Text 505D", "Text 505D", "Text 505D", "Text 505D", "Text 505D", "Text 505D", "Text 505D", "Text 505D"};
// The id 0x505E has no row: the run goes from 0x505D straight to this one. Counting rows from the
// start of the area therefore gives a result one too low for this last id.
const char *const k505F[] = {"Text 505F", "Text 505F", "Text 505F", "Text 505F", "Text 505F", "Text 505F", "Text 505F", "Text 505F", "Text 505F"};
// This area has 43 rows and no gaps, 0x6001 to 0x602B. Those with texts of their own are the row
// number head at 0x600A, the time words at 0x6017, 0x6018, 0x601A to 0x601C and 0x6029, and the
// status change at 0x602A.
const char *const k6001[] = {"Text 6001", "Text 6001", "Text 6001", "Text 6001", "Text 6001", "Text 6001", "Text 6001", "Text 6001", "Text 6001"};
const char *const k6002[] = {"Text 6002", "Text 6002", "Text 6002", "Text 6002", "Text 6002", "Text 6002", "Text 6002", "Text 6002", "Text 6002"};
const char *const k6003[] = {"Text 6003", "Text 6003", "Text 6003", "Text 6003", "Text 6003", "Text 6003", "Text 6003", "Text 6003", "Text 6003"};
const char *const k6004[] = {"Text 6004", "Text 6004", "Text 6004", "Text 6004", "Text 6004", "Text 6004", "Text 6004", "Text 6004", "Text 6004"};
const char *const k6005[] = {"Text 6005", "Text 6005", "Text 6005", "Text 6005", "Text 6005", "Text 6005", "Text 6005", "Text 6005", "Text 6005"};
const char *const k6006[] = {"Text 6006", "Text 6006", "Text 6006", "Text 6006", "Text 6006", "Text 6006", "Text 6006", "Text 6006", "Text 6006"};
const char *const k6007[] = {"Text 6007", "Text 6007", "Text 6007", "Text 6007", "Text 6007", "Text 6007", "Text 6007", "Text 6007", "Text 6007"};
const char *const k6008[] = {"Text 6008", "Text 6008", "Text 6008", "Text 6008", "Text 6008", "Text 6008", "Text 6008", "Text 6008", "Text 6008"};
const char *const k6009[] = {"Text 6009", "Text 6009", "Text 6009", "Text 6009", "Text 6009", "Text 6009", "Text 6009", "Text 6009", "Text 6009"};
// The head for a running line number is short in every language and mostly made of signs, such as
// the Russian №, a single character outside ASCII. It is a different text from 0x200E, "SN", in
// all nine columns. The full stop in "No." and "Nr." belongs to the text.
const char *const k600A[] = {"No.", "序号", "№", "N.º", "N.º", "N°", "N.", "Nr.", "No."};
const char *const k600B[] = {"Text 600B", "Text 600B", "Text 600B", "Text 600B", "Text 600B", "Text 600B", "Text 600B", "Text 600B", "Text 600B"};
const char *const k600C[] = {"Text 600C", "Text 600C", "Text 600C", "Text 600C", "Text 600C", "Text 600C", "Text 600C", "Text 600C", "Text 600C"};
const char *const k600D[] = {"Text 600D", "Text 600D", "Text 600D", "Text 600D", "Text 600D", "Text 600D", "Text 600D", "Text 600D", "Text 600D"};
const char *const k600E[] = {"Text 600E", "Text 600E", "Text 600E", "Text 600E", "Text 600E", "Text 600E", "Text 600E", "Text 600E", "Text 600E"};
const char *const k600F[] = {"Text 600F", "Text 600F", "Text 600F", "Text 600F", "Text 600F", "Text 600F", "Text 600F", "Text 600F", "Text 600F"};
const char *const k6010[] = {"Text 6010", "Text 6010", "Text 6010", "Text 6010", "Text 6010", "Text 6010", "Text 6010", "Text 6010", "Text 6010"};
const char *const k6011[] = {"Text 6011", "Text 6011", "Text 6011", "Text 6011", "Text 6011", "Text 6011", "Text 6011", "Text 6011", "Text 6011"};
const char *const k6012[] = {"Text 6012", "Text 6012", "Text 6012", "Text 6012", "Text 6012", "Text 6012", "Text 6012", "Text 6012", "Text 6012"};
const char *const k6013[] = {"Text 6013", "Text 6013", "Text 6013", "Text 6013", "Text 6013", "Text 6013", "Text 6013", "Text 6013", "Text 6013"};
const char *const k6014[] = {"Text 6014", "Text 6014", "Text 6014", "Text 6014", "Text 6014", "Text 6014", "Text 6014", "Text 6014", "Text 6014"};
const char *const k6015[] = {"Text 6015", "Text 6015", "Text 6015", "Text 6015", "Text 6015", "Text 6015", "Text 6015", "Text 6015", "Text 6015"};
const char *const k6016[] = {"Text 6016", "Text 6016", "Text 6016", "Text 6016", "Text 6016", "Text 6016", "Text 6016", "Text 6016", "Text 6016"};
// The time words are in the singular, and the table gives no plural forms, so they fit as the name
// of a period but not behind a count: "3" followed by the German text would read "3 Stunde". The
// German noun is written with a capital as that language requires, so don't bring the columns to
// one case.
const char *const k6017[] = {"Hour", "小时", "ч", "hora", "hora", "heure", "ora", "Stunde", "saat"};
// This is an abbreviation in every column but the Chinese one, which writes 分钟 in full. Turkish
// has "dk" and not a form of "min", so the text can't be recognised by its first letters. It also
// sorts after the hour by id although it is the smaller unit.
const char *const k6018[] = {"Min", "分钟", "мин", "min", "min", "min", "min", "Min", "dk"};
const char *const k6019[] = {"Text 6019", "Text 6019", "Text 6019", "Text 6019", "Text 6019", "Text 6019", "Text 6019", "Text 6019", "Text 6019"};
// The day follows the hour and the minute after a placeholder at 0x6019. The ids of the time words
// do not follow the length of the period, so comparing ids does not tell which of two periods is
// longer.
const char *const k601A[] = {"Day", "天", "день", "día", "dia", "jour", "giorno", "Tag", "gün"};
const char *const k601B[] = {"Month", "月", "месяц", "mes", "mês", "mois", "mese", "Monat", "ay"};
const char *const k601C[] = {"Year", "年", "год", "año", "ano", "an", "anno", "Jahr", "yıl"};
const char *const k601D[] = {"Text 601D", "Text 601D", "Text 601D", "Text 601D", "Text 601D", "Text 601D", "Text 601D", "Text 601D", "Text 601D"};
const char *const k601E[] = {"Text 601E", "Text 601E", "Text 601E", "Text 601E", "Text 601E", "Text 601E", "Text 601E", "Text 601E", "Text 601E"};
const char *const k601F[] = {"Text 601F", "Text 601F", "Text 601F", "Text 601F", "Text 601F", "Text 601F", "Text 601F", "Text 601F", "Text 601F"};
const char *const k6020[] = {"Text 6020", "Text 6020", "Text 6020", "Text 6020", "Text 6020", "Text 6020", "Text 6020", "Text 6020", "Text 6020"};
const char *const k6021[] = {"Text 6021", "Text 6021", "Text 6021", "Text 6021", "Text 6021", "Text 6021", "Text 6021", "Text 6021", "Text 6021"};
const char *const k6022[] = {"Text 6022", "Text 6022", "Text 6022", "Text 6022", "Text 6022", "Text 6022", "Text 6022", "Text 6022", "Text 6022"};
const char *const k6023[] = {"Text 6023", "Text 6023", "Text 6023", "Text 6023", "Text 6023", "Text 6023", "Text 6023", "Text 6023", "Text 6023"};
const char *const k6024[] = {"Text 6024", "Text 6024", "Text 6024", "Text 6024", "Text 6024", "Text 6024", "Text 6024", "Text 6024", "Text 6024"};
const char *const k6025[] = {"Text 6025", "Text 6025", "Text 6025", "Text 6025", "Text 6025", "Text 6025", "Text 6025", "Text 6025", "Text 6025"};
const char *const k6026[] = {"Text 6026", "Text 6026", "Text 6026", "Text 6026", "Text 6026", "Text 6026", "Text 6026", "Text 6026", "Text 6026"};
const char *const k6027[] = {"Text 6027", "Text 6027", "Text 6027", "Text 6027", "Text 6027", "Text 6027", "Text 6027", "Text 6027", "Text 6027"};
const char *const k6028[] = {"Text 6028", "Text 6028", "Text 6028", "Text 6028", "Text 6028", "Text 6028", "Text 6028", "Text 6028", "Text 6028"};
// The week stands 13 ids behind the year and not between day and month. A list of periods built by
// walking from 0x6017 to 0x601C would leave it out and would take in the placeholder at 0x6019.
const char *const k6029[] = {"Week", "周", "неделя", "semana", "semana", "semaine", "settimana", "Woche", "hafta"};
// Although it follows the week, this is not a length of time but the name of an event. Code that
// treats the neighbouring ids as units of time has to stop before it.
const char *const k602A[] = {"Status Change", "状态变化", "Изменение состояния", "Cambio de estado", "Mudança de estado", "Changement d'état", "Cambio di stato", "Statusänderung", "Durum Değişikliği"};
const char *const k602B[] = {"Text 602B", "Text 602B", "Text 602B", "Text 602B", "Text 602B", "Text 602B", "Text 602B", "Text 602B", "Text 602B"};
// The ids jump from 0x602B to 0x70A0, and the kind of text changes with them: from here to 0x70F0
// the rows name programs, logs, files and packages. Twenty of these 25 rows have a wording for
// each language; the other five are three fixed chip or firmware names and the two device models.
const char *const k70A0[] = {"BSP Program", "BSP程序", "Программа BSP", "Programa BSP", "Programa BSP", "Programme BSP", "Programma BSP", "BSP-Programm", "BSP Programı"};
// Paired with the historical alarm in the next row. The adjective is what separates the two, so
// shortening either to the bare word for alarm would make two different items look the same.
const char *const k70A1[] = {"Active Alarm", "活动告警", "Активные аварии", "Alarma activa", "Alarme ativo", "Alarme active", "Allarme attivo", "Aktiver Alarm", "Aktif Alarm"};
const char *const k70A2[] = {"Historical Alarm", "历史告警", "История аварий", "Alarma histórica", "Alarme histórico", "Alarme historique", "Allarme storico", "Alarmhistorie", "Geçmiş Alarm"};
const char *const k70A3[] = {"Performance Data", "性能数据", "Данные производительности", "Datos de rendimiento", "Dados de desempenho", "Données de performance", "Dati di prestazione", "Leistungsdaten", "Performans Verisi"};
// "Configuration File" and the next entry, "Configuration data", are two ids with texts that
// differ by one word in every column, for example 配置文件 and 配置数据. Take care not to swap them when
// editing, since either would look right in both places.
const char *const k70A4[] = {"Configuration File", "配置文件", "Файл конфигурации", "Archivo de configuración", "Arquivo de configuração", "Fichier de configuration", "File di configurazione", "Konfigurationsdatei", "Yapılandırma Dosyası"};
const char *const k70A5[] = {"Configuration data", "配置数据", "Данные конфигурации", "Datos de configuración", "Dados de configuração", "Données de configuration", "Dati di configurazione", "Konfigurationsdaten", "Yapılandırma Verisi"};
// The phrase is an item name that stands among the logs, beside the OS log and the debug log, and
// is not a stray sentence. Most columns carry it over word for word, as in German "Letzte Worte",
// while the Russian one says "last records".
const char *const k70A6[] = {"Last words", "临终遗言", "Последние записи", "Últimas palabras", "Últimas palavras", "Derniers mots", "Ultime parole", "Letzte Worte", "Son Sözler"};
// The abbreviation is translated along with the word: SO in Spanish, Portuguese and Italian, SE in
// French, BS in German and İS in Turkish. The Turkish İ is a capital with a dot and lies outside
// ASCII, so changing the case of these texts byte by byte would not work on it. The Chinese text
// differs from that of the operation log, 0x70A9, by just the two characters 系统, which makes the
// two easy to mix up.
const char *const k70A7[] = {"OS Log", "操作系统日志", "Журнал ОС", "Registro del SO", "Registro do SO", "Journal du SE", "Log del SO", "BS-Protokoll", "İS Günlüğü"};
const char *const k70A8[] = {"Debug Log", "调试日志", "Журнал отладки", "Registro de depuración", "Registro de depuração", "Journal de débogage", "Log di debug", "Debug-Protokoll", "Hata Ayıklama Günlüğü"};
// This is the log of what users and programs did, as its heads at 0x300C, 0x300D and 0x301A
// suggest: they ask for source, parameter and time of an operation. The words used for "operation"
// there and here match in most columns and are best changed together.
const char *const k70A9[] = {"Operation Log", "操作日志", "Журнал операций", "Registro de operaciones", "Registro de operações", "Journal des opérations", "Registro operazioni", "Bedienprotokoll", "İşlem Günlüğü"};
const char *const k70AA[] = {"Eeprom Log", "EEPROM日志", "Журнал EEPROM", "Registro de EEPROM", "Registro de EEPROM", "Journal EEPROM", "Log EEPROM", "EEPROM-Protokoll", "EEPROM Günlüğü"};
// The electronic label and the list of such labels at 0x70AE are separate items, just as the log
// file at 0x70AC has its list at 0x70AD. The single item comes before its list in both cases, but
// the two pairs are interleaved, so the id after this one is not its list.
const char *const k70AB[] = {"E-Label", "电子标签", "Эл. этикетка", "Etiqueta electrónica", "Etiqueta eletrônica", "Étiquette électronique", "Etichetta elettronica", "E-Label", "E-Etiket"};
const char *const k70AC[] = {"Log File", "日志文件", "Файл журнала", "Archivo de registro", "Arquivo de registro", "Fichier journal", "File di log", "Protokolldatei", "Günlük Dosyası"};
const char *const k70AD[] = {"Log File List", "日志文件列表", "Список файлов журнала", "Lista de archivos de registro", "Lista de arquivos de registro", "Liste des fichiers journaux", "Elenco file di log", "Protokolldateiliste", "Günlük Dosyası Listesi"};
const char *const k70AE[] = {"E-Label List", "电子标签列表", "Список эл. этикеток", "Lista de etiquetas electrónicas", "Lista de etiquetas eletrônicas", "Liste des étiquettes électroniques", "Elenco etichette elettroniche", "E-Label-Liste", "E-Etiket Listesi"};
// A fixed name, the same in every language, as are CPLD and FPGA a few rows on. Here nine equal
// texts are the finished state and not a missing translation. Equal literals may or may not share
// one address, so compare such texts by content and not by pointer.
const char *const k70AF[] = {"BIOS", "BIOS", "BIOS", "BIOS", "BIOS", "BIOS", "BIOS", "BIOS", "BIOS"};
// The master and the slave DSP are a pair on neighbouring ids, and the short word before or after
// "DSP" is all that tells them apart. It comes first in English and German and last in Spanish,
// French and Italian, so cutting the text at a fixed width can remove the part that matters in
// some languages.
const char *const k70B0[] = {"Master DSP", "主DSP", "Ведущий DSP", "DSP maestro", "DSP mestre", "DSP maître", "DSP master", "Master-DSP", "Ana DSP"};
const char *const k70B1[] = {"Slave DSP", "从DSP", "Ведомый DSP", "DSP esclavo", "DSP escravo", "DSP esclave", "DSP slave", "Slave-DSP", "Yardımcı DSP"};
const char *const k70B2[] = {"CPLD", "CPLD", "CPLD", "CPLD", "CPLD", "CPLD", "CPLD", "CPLD", "CPLD"};
const char *const k70B3[] = {"FPGA", "FPGA", "FPGA", "FPGA", "FPGA", "FPGA", "FPGA", "FPGA", "FPGA"};
// The next id, 0x70B5, has no row, so the run that began at 0x70A0 ends here after 21 rows without
// a gap. The last four rows of the area are scattered behind it.
const char *const k70B4[] = {"Monitoring Program", "监控程序", "Программа мониторинга", "Programa de supervisión", "Programa de supervisão", "Programme de supervision", "Programma di monitoraggio", "Überwachungsprogramm", "İzleme Programı"};
// The number in the text is a plain counter and is not derived from the id: model 1 is at 0x70B6
// and model 2 at 0x70F0, with the two packages between them. There is no step that leads from one
// model to the next.
const char *const k70B6[] = {"Device model 1", "Device model 1", "Device model 1", "Device model 1", "Device model 1", "Device model 1", "Device model 1", "Device model 1", "Device model 1"};
// The upgrade package and the patch package in the next row are separate kinds of file with ids
// one apart. The French "Paquet de mise à jour logicielle" and the Russian "Пакет обновления ПО"
// both start with the word for package, as do their partners, so the end of the text carries the
// difference.
const char *const k70E0[] = {"Software upgrade package", "软件升级包", "Пакет обновления ПО", "Paquete de actualización de software", "Pacote de atualização de software", "Paquet de mise à jour logicielle", "Pacchetto di aggiornamento software", "Software-Aktualisierungspaket", "Yazılım Güncelleme Paketi"};
const char *const k70E1[] = {"Patch package", "补丁包", "Пакет исправлений", "Paquete de parches", "Pacote de correções", "Paquet de correctifs", "Pacchetto patch", "Patch-Paket", "Yama Paketi"};
const char *const k70F0[] = {"Device model 2", "Device model 2", "Device model 2", "Device model 2", "Device model 2", "Device model 2", "Device model 2", "Device model 2", "Device model 2"};
// This area starts at 0x9000 itself and not at a number ending in 01 as most of the others do. Its
// ids run to 0x9043 without a gap, which makes 0x43 + 1 = 68 rows, the first 67 of them
// placeholders.
const char *const k9000[] = {"Text 9000", "Text 9000", "Text 9000", "Text 9000", "Text 9000", "Text 9000", "Text 9000", "Text 9000", "Text 9000"};
const char *const k9001[] = {"Text 9001", "Text 9001", "Text 9001", "Text 9001", "Text 9001", "Text 9001", "Text 9001", "Text 9001", "Text 9001"};
const char *const k9002[] = {"Text 9002", "Text 9002", "Text 9002", "Text 9002", "Text 9002", "Text 9002", "Text 9002", "Text 9002", "Text 9002"};
const char *const k9003[] = {"Text 9003", "Text 9003", "Text 9003", "Text 9003", "Text 9003", "Text 9003", "Text 9003", "Text 9003", "Text 9003"};
const char *const k9004[] = {"Text 9004", "Text 9004", "Text 9004", "Text 9004", "Text 9004", "Text 9004", "Text 9004", "Text 9004", "Text 9004"};
const char *const k9005[] = {"Text 9005", "Text 9005", "Text 9005", "Text 9005", "Text 9005", "Text 9005", "Text 9005", "Text 9005", "Text 9005"};
const char *const k9006[] = {"Text 9006", "Text 9006", "Text 9006", "Text 9006", "Text 9006", "Text 9006", "Text 9006", "Text 9006", "Text 9006"};
const char *const k9007[] = {"Text 9007", "Text 9007", "Text 9007", "Text 9007", "Text 9007", "Text 9007", "Text 9007", "Text 9007", "Text 9007"};
const char *const k9008[] = {"Text 9008", "Text 9008", "Text 9008", "Text 9008", "Text 9008", "Text 9008", "Text 9008", "Text 9008", "Text 9008"};
const char *const k9009[] = {"Text 9009", "Text 9009", "Text 9009", "Text 9009", "Text 9009", "Text 9009", "Text 9009", "Text 9009", "Text 9009"};
const char *const k900A[] = {"Text 900A", "Text 900A", "Text 900A", "Text 900A", "Text 900A", "Text 900A", "Text 900A", "Text 900A", "Text 900A"};
const char *const k900B[] = {"Text 900B", "Text 900B", "Text 900B", "Text 900B", "Text 900B", "Text 900B", "Text 900B", "Text 900B", "Text 900B"};
const char *const k900C[] = {"Text 900C", "Text 900C", "Text 900C", "Text 900C", "Text 900C", "Text 900C", "Text 900C", "Text 900C", "Text 900C"};
const char *const k900D[] = {"Text 900D", "Text 900D", "Text 900D", "Text 900D", "Text 900D", "Text 900D", "Text 900D", "Text 900D", "Text 900D"};
const char *const k900E[] = {"Text 900E", "Text 900E", "Text 900E", "Text 900E", "Text 900E", "Text 900E", "Text 900E", "Text 900E", "Text 900E"};
const char *const k900F[] = {"Text 900F", "Text 900F", "Text 900F", "Text 900F", "Text 900F", "Text 900F", "Text 900F", "Text 900F", "Text 900F"};
const char *const k9010[] = {"Text 9010", "Text 9010", "Text 9010", "Text 9010", "Text 9010", "Text 9010", "Text 9010", "Text 9010", "Text 9010"};
const char *const k9011[] = {"Text 9011", "Text 9011", "Text 9011", "Text 9011", "Text 9011", "Text 9011", "Text 9011", "Text 9011", "Text 9011"};
const char *const k9012[] = {"Text 9012", "Text 9012", "Text 9012", "Text 9012", "Text 9012", "Text 9012", "Text 9012", "Text 9012", "Text 9012"};
const char *const k9013[] = {"Text 9013", "Text 9013", "Text 9013", "Text 9013", "Text 9013", "Text 9013", "Text 9013", "Text 9013", "Text 9013"};
const char *const k9014[] = {"Text 9014", "Text 9014", "Text 9014", "Text 9014", "Text 9014", "Text 9014", "Text 9014", "Text 9014", "Text 9014"};
const char *const k9015[] = {"Text 9015", "Text 9015", "Text 9015", "Text 9015", "Text 9015", "Text 9015", "Text 9015", "Text 9015", "Text 9015"};
const char *const k9016[] = {"Text 9016", "Text 9016", "Text 9016", "Text 9016", "Text 9016", "Text 9016", "Text 9016", "Text 9016", "Text 9016"};
const char *const k9017[] = {"Text 9017", "Text 9017", "Text 9017", "Text 9017", "Text 9017", "Text 9017", "Text 9017", "Text 9017", "Text 9017"};
const char *const k9018[] = {"Text 9018", "Text 9018", "Text 9018", "Text 9018", "Text 9018", "Text 9018", "Text 9018", "Text 9018", "Text 9018"};
const char *const k9019[] = {"Text 9019", "Text 9019", "Text 9019", "Text 9019", "Text 9019", "Text 9019", "Text 9019", "Text 9019", "Text 9019"};
const char *const k901A[] = {"Text 901A", "Text 901A", "Text 901A", "Text 901A", "Text 901A", "Text 901A", "Text 901A", "Text 901A", "Text 901A"};
const char *const k901B[] = {"Text 901B", "Text 901B", "Text 901B", "Text 901B", "Text 901B", "Text 901B", "Text 901B", "Text 901B", "Text 901B"};
const char *const k901C[] = {"Text 901C", "Text 901C", "Text 901C", "Text 901C", "Text 901C", "Text 901C", "Text 901C", "Text 901C", "Text 901C"};
const char *const k901D[] = {"Text 901D", "Text 901D", "Text 901D", "Text 901D", "Text 901D", "Text 901D", "Text 901D", "Text 901D", "Text 901D"};
const char *const k901E[] = {"Text 901E", "Text 901E", "Text 901E", "Text 901E", "Text 901E", "Text 901E", "Text 901E", "Text 901E", "Text 901E"};
const char *const k901F[] = {"Text 901F", "Text 901F", "Text 901F", "Text 901F", "Text 901F", "Text 901F", "Text 901F", "Text 901F", "Text 901F"};
const char *const k9020[] = {"Text 9020", "Text 9020", "Text 9020", "Text 9020", "Text 9020", "Text 9020", "Text 9020", "Text 9020", "Text 9020"};
const char *const k9021[] = {"Text 9021", "Text 9021", "Text 9021", "Text 9021", "Text 9021", "Text 9021", "Text 9021", "Text 9021", "Text 9021"};
const char *const k9022[] = {"Text 9022", "Text 9022", "Text 9022", "Text 9022", "Text 9022", "Text 9022", "Text 9022", "Text 9022", "Text 9022"};
const char *const k9023[] = {"Text 9023", "Text 9023", "Text 9023", "Text 9023", "Text 9023", "Text 9023", "Text 9023", "Text 9023", "Text 9023"};
const char *const k9024[] = {"Text 9024", "Text 9024", "Text 9024", "Text 9024", "Text 9024", "Text 9024", "Text 9024", "Text 9024", "Text 9024"};
const char *const k9025[] = {"Text 9025", "Text 9025", "Text 9025", "Text 9025", "Text 9025", "Text 9025", "Text 9025", "Text 9025", "Text 9025"};
const char *const k9026[] = {"Text 9026", "Text 9026", "Text 9026", "Text 9026", "Text 9026", "Text 9026", "Text 9026", "Text 9026", "Text 9026"};
const char *const k9027[] = {"Text 9027", "Text 9027", "Text 9027", "Text 9027", "Text 9027", "Text 9027", "Text 9027", "Text 9027", "Text 9027"};
const char *const k9028[] = {"Text 9028", "Text 9028", "Text 9028", "Text 9028", "Text 9028", "Text 9028", "Text 9028", "Text 9028", "Text 9028"};
const char *const k9029[] = {"Text 9029", "Text 9029", "Text 9029", "Text 9029", "Text 9029", "Text 9029", "Text 9029", "Text 9029", "Text 9029"};
const char *const k902A[] = {"Text 902A", "Text 902A", "Text 902A", "Text 902A", "Text 902A", "Text 902A", "Text 902A", "Text 902A", "Text 902A"};
const char *const k902B[] = {"Text 902B", "Text 902B", "Text 902B", "Text 902B", "Text 902B", "Text 902B", "Text 902B", "Text 902B", "Text 902B"};
const char *const k902C[] = {"Text 902C", "Text 902C", "Text 902C", "Text 902C", "Text 902C", "Text 902C", "Text 902C", "Text 902C", "Text 902C"};
const char *const k902D[] = {"Text 902D", "Text 902D", "Text 902D", "Text 902D", "Text 902D", "Text 902D", "Text 902D", "Text 902D", "Text 902D"};
const char *const k902E[] = {"Text 902E", "Text 902E", "Text 902E", "Text 902E", "Text 902E", "Text 902E", "Text 902E", "Text 902E", "Text 902E"};
const char *const k902F[] = {"Text 902F", "Text 902F", "Text 902F", "Text 902F", "Text 902F", "Text 902F", "Text 902F", "Text 902F", "Text 902F"};
const char *const k9030[] = {"Text 9030", "Text 9030", "Text 9030", "Text 9030", "Text 9030", "Text 9030", "Text 9030", "Text 9030", "Text 9030"};
const char *const k9031[] = {"Text 9031", "Text 9031", "Text 9031", "Text 9031", "Text 9031", "Text 9031", "Text 9031", "Text 9031", "Text 9031"};
const char *const k9032[] = {"Text 9032", "Text 9032", "Text 9032", "Text 9032", "Text 9032", "Text 9032", "Text 9032", "Text 9032", "Text 9032"};
const char *const k9033[] = {"Text 9033", "Text 9033", "Text 9033", "Text 9033", "Text 9033", "Text 9033", "Text 9033", "Text 9033", "Text 9033"};
const char *const k9034[] = {"Text 9034", "Text 9034", "Text 9034", "Text 9034", "Text 9034", "Text 9034", "Text 9034", "Text 9034", "Text 9034"};
const char *const k9035[] = {"Text 9035", "Text 9035", "Text 9035", "Text 9035", "Text 9035", "Text 9035", "Text 9035", "Text 9035", "Text 9035"};
const char *const k9036[] = {"Text 9036", "Text 9036", "Text 9036", "Text 9036", "Text 9036", "Text 9036", "Text 9036", "Text 9036", "Text 9036"};
const char *const k9037[] = {"Text 9037", "Text 9037", "Text 9037", "Text 9037", "Text 9037", "Text 9037", "Text 9037", "Text 9037", "Text 9037"};
const char *const k9038[] = {"Text 9038", "Text 9038", "Text 9038", "Text 9038", "Text 9038", "Text 9038", "Text 9038", "Text 9038", "Text 9038"};
const char *const k9039[] = {"Text 9039", "Text 9039", "Text 9039", "Text 9039", "Text 9039", "Text 9039", "Text 9039", "Text 9039", "Text 9039"};
const char *const k903A[] = {"Text 903A", "Text 903A", "Text 903A", "Text 903A", "Text 903A", "Text 903A", "Text 903A", "Text 903A", "Text 903A"};
const char *const k903B[] = {"Text 903B", "Text 903B", "Text 903B", "Text 903B", "Text 903B", "Text 903B", "Text 903B", "Text 903B", "Text 903B"};
const char *const k903C[] = {"Text 903C", "Text 903C", "Text 903C", "Text 903C", "Text 903C", "Text 903C", "Text 903C", "Text 903C", "Text 903C"};
const char *const k903D[] = {"Text 903D", "Text 903D", "Text 903D", "Text 903D", "Text 903D", "Text 903D", "Text 903D", "Text 903D", "Text 903D"};
const char *const k903E[] = {"Text 903E", "Text 903E", "Text 903E", "Text 903E", "Text 903E", "Text 903E", "Text 903E", "Text 903E", "Text 903E"};
const char *const k903F[] = {"Text 903F", "Text 903F", "Text 903F", "Text 903F", "Text 903F", "Text 903F", "Text 903F", "Text 903F", "Text 903F"};
const char *const k9040[] = {"Text 9040", "Text 9040", "Text 9040", "Text 9040", "Text 9040", "Text 9040", "Text 9040", "Text 9040", "Text 9040"};
const char *const k9041[] = {"Text 9041", "Text 9041", "Text 9041", "Text 9041", "Text 9041", "Text 9041", "Text 9041", "Text 9041", "Text 9041"};
const char *const k9042[] = {"Text 9042", "Text 9042", "Text 9042", "Text 9042", "Text 9042", "Text 9042", "Text 9042", "Text 9042", "Text 9042"};
// The one row of this area with words of its own, in English for all nine columns. It is also the
// last row, index 600. A row added behind it has to have a higher id if the order of the table is
// to hold, and the row count has to be raised with it.
const char *const k9043[] = {"Delete All", "Delete All", "Delete All", "Delete All", "Delete All", "Delete All", "Delete All", "Delete All", "Delete All"};

}  // namespace

// Each row joins an id to its text array by pointer, so nothing is copied, and the pointers stay
// valid for the whole run because the arrays are static. Ids rise from row to row, with 0x101F
// standing twice. An id is not an index: 0x2001 is row 38 and 0x9043 is row 600. The compiler does
// not check that an id matches its array's name. A const at namespace scope is private to its
// source unless an earlier declaration says extern, so other sources can link to this table only
// through such a declaration.
const ResTextRow WebTextTable[] = {
    {0x0001, k0001, 0},
    {0x1001, k1001, 0},
    {0x1002, k1002, 0},
    {0x1003, k1003, 0},
    {0x1004, k1004, 0},
    {0x1005, k1005, 0},
    {0x1006, k1006, 0},
    {0x1007, k1007, 0},
    {0x1008, k1008, 0},
    {0x1009, k1009, 0},
    {0x100A, k100A, 0},
    {0x100B, k100B, 0},
    {0x100C, k100C, 0},
    {0x100D, k100D, 0},
    {0x100E, k100E, 0},
    {0x100F, k100F, 0},
    {0x1010, k1010, 0},
    {0x1011, k1011, 0},
    {0x1012, k1012, 0},
    {0x1013, k1013, 0},
    {0x1014, k1014, 0},
    {0x1015, k1015, 0},
    {0x1016, k1016, 0},
    {0x1017, k1017, 0},
    {0x1018, k1018, 0},
    {0x1019, k1019, 0},
    {0x101A, k101A, 0},
    {0x101B, k101B, 0},
    {0x101C, k101C, 0},
    {0x101D, k101D, 0},
    {0x101E, k101E, 0},
    {0x101F, k101F, 0},
    {0x101F, k101Fb, 0},
    {0x1020, k1020, 0},
    {0x1021, k1021, 0},
    {0x1022, k1022, 0},
    {0x1023, k1023, 0},
    {0x1024, k1024, 0},
    {0x2001, k2001, 0},
    {0x2002, k2002, 0},
    {0x2003, k2003, 0},
    {0x2004, k2004, 0},
    {0x2005, k2005, 0},
    {0x2006, k2006, 0},
    {0x2007, k2007, 0},
    {0x2008, k2008, 0},
    {0x2009, k2009, 0},
    {0x200A, k200A, 0},
    {0x200B, k200B, 0},
    {0x200C, k200C, 0},
    {0x200D, k200D, 0},
    {0x200E, k200E, 0},
    {0x200F, k200F, 0},
    {0x2010, k2010, 0},
    {0x2011, k2011, 0},
    {0x2012, k2012, 0},
    {0x2013, k2013, 0},
    {0x2014, k2014, 0},
    {0x2015, k2015, 0},
    {0x2016, k2016, 0},
    {0x2017, k2017, 0},
    {0x2018, k2018, 0},
    {0x2019, k2019, 0},
    {0x201A, k201A, 0},
    {0x201B, k201B, 0},
    {0x201C, k201C, 0},
    {0x201D, k201D, 0},
    {0x201E, k201E, 0},
    {0x201F, k201F, 0},
    {0x2020, k2020, 0},
    {0x2021, k2021, 0},
    {0x2026, k2026, 0},
    {0x3001, k3001, 0},
    {0x3002, k3002, 0},
    {0x3003, k3003, 0},
    {0x3004, k3004, 0},
    {0x3005, k3005, 0},
    {0x3006, k3006, 0},
    {0x3007, k3007, 0},
    {0x3008, k3008, 0},
    {0x3009, k3009, 0},
    {0x300A, k300A, 0},
    {0x300B, k300B, 0},
    {0x300C, k300C, 0},
    {0x300D, k300D, 0},
    {0x300E, k300E, 0},
    {0x300F, k300F, 0},
    {0x3010, k3010, 0},
    {0x3011, k3011, 0},
    {0x3012, k3012, 0},
    {0x3013, k3013, 0},
    {0x3014, k3014, 0},
    {0x3015, k3015, 0},
    {0x3016, k3016, 0},
    {0x3017, k3017, 0},
    {0x3018, k3018, 0},
    {0x3019, k3019, 0},
    {0x301A, k301A, 0},
    {0x301B, k301B, 0},
    {0x301C, k301C, 0},
    {0x301D, k301D, 0},
    {0x301E, k301E, 0},
    {0x301F, k301F, 0},
    {0x3020, k3020, 0},
    {0x3021, k3021, 0},
    {0x3022, k3022, 0},
    {0x3023, k3023, 0},
    {0x3024, k3024, 0},
    {0x3025, k3025, 0},
    {0x3026, k3026, 0},
    {0x3027, k3027, 0},
    {0x3028, k3028, 0},
    {0x3029, k3029, 0},
    {0x302A, k302A, 0},
    {0x302B, k302B, 0},
    {0x302C, k302C, 0},
    {0x302D, k302D, 0},
    {0x302E, k302E, 0},
    {0x302F, k302F, 0},
    {0x3030, k3030, 0},
    {0x3031, k3031, 0},
    {0x3032, k3032, 0},
    {0x3033, k3033, 0},
    {0x3034, k3034, 0},
    {0x3035, k3035, 0},
    {0x3036, k3036, 0},
    {0x3037, k3037, 0},
    {0x3038, k3038, 0},
    {0x3039, k3039, 0},
    {0x303A, k303A, 0},
    {0x303B, k303B, 0},
    {0x303C, k303C, 0},
    {0x303D, k303D, 0},
    {0x303E, k303E, 0},
    {0x303F, k303F, 0},
    {0x3040, k3040, 0},
    {0x3041, k3041, 0},
    {0x3042, k3042, 0},
    {0x3043, k3043, 0},
    {0x3044, k3044, 0},
    {0x3045, k3045, 0},
    {0x3046, k3046, 0},
    {0x3047, k3047, 0},
    {0x3048, k3048, 0},
    {0x3049, k3049, 0},
    {0x304A, k304A, 0},
    {0x304B, k304B, 0},
    {0x304C, k304C, 0},
    {0x304D, k304D, 0},
    {0x304E, k304E, 0},
    {0x304F, k304F, 0},
    {0x3050, k3050, 0},
    {0x3051, k3051, 0},
    {0x3052, k3052, 0},
    {0x3053, k3053, 0},
    {0x3069, k3069, 0},
    {0x4001, k4001, 0},
    {0x4002, k4002, 0},
    {0x4003, k4003, 0},
    {0x4004, k4004, 0},
    {0x4005, k4005, 0},
    {0x4006, k4006, 0},
    {0x4007, k4007, 0},
    {0x4008, k4008, 0},
    {0x4009, k4009, 0},
    {0x400A, k400A, 0},
    {0x400B, k400B, 0},
    {0x400C, k400C, 0},
    {0x400D, k400D, 0},
    {0x400E, k400E, 0},
    {0x400F, k400F, 0},
    {0x4010, k4010, 0},
    {0x4011, k4011, 0},
    {0x4012, k4012, 0},
    {0x4013, k4013, 0},
    {0x4014, k4014, 0},
    {0x4015, k4015, 0},
    {0x4016, k4016, 0},
    {0x4017, k4017, 0},
    {0x4018, k4018, 0},
    {0x4019, k4019, 0},
    {0x401A, k401A, 0},
    {0x401B, k401B, 0},
    {0x401C, k401C, 0},
    {0x401D, k401D, 0},
    {0x401E, k401E, 0},
    {0x401F, k401F, 0},
    {0x4020, k4020, 0},
    {0x4021, k4021, 0},
    {0x4022, k4022, 0},
    {0x4023, k4023, 0},
    {0x4024, k4024, 0},
    {0x4025, k4025, 0},
    {0x4026, k4026, 0},
    {0x4027, k4027, 0},
    {0x4028, k4028, 0},
    {0x4029, k4029, 0},
    {0x402A, k402A, 0},
    {0x402B, k402B, 0},
    {0x402C, k402C, 0},
    {0x402D, k402D, 0},
    {0x402E, k402E, 0},
    {0x402F, k402F, 0},
    {0x4030, k4030, 0},
    {0x4031, k4031, 0},
    {0x4032, k4032, 0},
    {0x4033, k4033, 0},
    {0x4034, k4034, 0},
    {0x4035, k4035, 0},
    {0x4036, k4036, 0},
    {0x4037, k4037, 0},
    {0x4038, k4038, 0},
    {0x4039, k4039, 0},
    {0x403A, k403A, 0},
    {0x403B, k403B, 0},
    {0x403C, k403C, 0},
    {0x403D, k403D, 0},
    {0x403E, k403E, 0},
    {0x403F, k403F, 0},
    {0x4040, k4040, 0},
    {0x4041, k4041, 0},
    {0x4042, k4042, 0},
    {0x4043, k4043, 0},
    {0x4044, k4044, 0},
    {0x4045, k4045, 0},
    {0x4046, k4046, 0},
    {0x4047, k4047, 0},
    {0x4048, k4048, 0},
    {0x4049, k4049, 0},
    {0x404A, k404A, 0},
    {0x404B, k404B, 0},
    {0x404C, k404C, 0},
    {0x404D, k404D, 0},
    {0x404E, k404E, 0},
    {0x404F, k404F, 0},
    {0x4050, k4050, 0},
    {0x4051, k4051, 0},
    {0x4052, k4052, 0},
    {0x4053, k4053, 0},
    {0x4054, k4054, 0},
    {0x4055, k4055, 0},
    {0x4056, k4056, 0},
    {0x4057, k4057, 0},
    {0x4058, k4058, 0},
    {0x4059, k4059, 0},
    {0x405A, k405A, 0},
    {0x405B, k405B, 0},
    {0x405C, k405C, 0},
    {0x405D, k405D, 0},
    {0x405E, k405E, 0},
    {0x405F, k405F, 0},
    {0x4060, k4060, 0},
    {0x4061, k4061, 0},
    {0x4062, k4062, 0},
    {0x4063, k4063, 0},
    {0x4064, k4064, 0},
    {0x4065, k4065, 0},
    {0x4066, k4066, 0},
    {0x4067, k4067, 0},
    {0x4068, k4068, 0},
    {0x4069, k4069, 0},
    {0x406A, k406A, 0},
    {0x406B, k406B, 0},
    {0x406C, k406C, 0},
    {0x406D, k406D, 0},
    {0x406E, k406E, 0},
    {0x406F, k406F, 0},
    {0x4070, k4070, 0},
    {0x4071, k4071, 0},
    {0x4072, k4072, 0},
    {0x4073, k4073, 0},
    {0x4074, k4074, 0},
    {0x4075, k4075, 0},
    {0x4076, k4076, 0},
    {0x4077, k4077, 0},
    {0x4078, k4078, 0},
    {0x4079, k4079, 0},
    {0x407A, k407A, 0},
    {0x407B, k407B, 0},
    {0x407C, k407C, 0},
    {0x407D, k407D, 0},
    {0x407E, k407E, 0},
    {0x407F, k407F, 0},
    {0x4080, k4080, 0},
    {0x4081, k4081, 0},
    {0x4082, k4082, 0},
    {0x4083, k4083, 0},
    {0x4084, k4084, 0},
    {0x4085, k4085, 0},
    {0x4086, k4086, 0},
    {0x4087, k4087, 0},
    {0x4088, k4088, 0},
    {0x4089, k4089, 0},
    {0x408A, k408A, 0},
    {0x408B, k408B, 0},
    {0x408C, k408C, 0},
    {0x408D, k408D, 0},
    {0x408E, k408E, 0},
    {0x408F, k408F, 0},
    {0x4090, k4090, 0},
    {0x4091, k4091, 0},
    {0x4092, k4092, 0},
    {0x4093, k4093, 0},
    {0x4094, k4094, 0},
    {0x4095, k4095, 0},
    {0x4096, k4096, 0},
    {0x4097, k4097, 0},
    {0x4098, k4098, 0},
    {0x4099, k4099, 0},
    {0x409A, k409A, 0},
    {0x409B, k409B, 0},
    {0x409C, k409C, 0},
    {0x409D, k409D, 0},
    {0x409E, k409E, 0},
    {0x409F, k409F, 0},
    {0x40A0, k40A0, 0},
    {0x40A1, k40A1, 0},
    {0x40A2, k40A2, 0},
    {0x40A3, k40A3, 0},
    {0x40A4, k40A4, 0},
    {0x40A5, k40A5, 0},
    {0x40A6, k40A6, 0},
    {0x40A7, k40A7, 0},
    {0x40A8, k40A8, 0},
    {0x40A9, k40A9, 0},
    {0x40AA, k40AA, 0},
    {0x40AB, k40AB, 0},
    {0x40AC, k40AC, 0},
    {0x40AD, k40AD, 0},
    {0x40AE, k40AE, 0},
    {0x40AF, k40AF, 0},
    {0x40B0, k40B0, 0},
    {0x40B1, k40B1, 0},
    {0x40B2, k40B2, 0},
    {0x40B3, k40B3, 0},
    {0x40B4, k40B4, 0},
    {0x40B5, k40B5, 0},
    {0x40B6, k40B6, 0},
    {0x40B7, k40B7, 0},
    {0x40B8, k40B8, 0},
    {0x40B9, k40B9, 0},
    {0x40BA, k40BA, 0},
    {0x40BB, k40BB, 0},
    {0x40BC, k40BC, 0},
    {0x40BD, k40BD, 0},
    {0x40BE, k40BE, 0},
    {0x40BF, k40BF, 0},
    {0x40C0, k40C0, 0},
    {0x40C1, k40C1, 0},
    {0x40C2, k40C2, 0},
    {0x40C3, k40C3, 0},
    {0x40C4, k40C4, 0},
    {0x40C5, k40C5, 0},
    {0x40C6, k40C6, 0},
    {0x40C7, k40C7, 0},
    {0x40C8, k40C8, 0},
    {0x40C9, k40C9, 0},
    {0x40CA, k40CA, 0},
    {0x40CB, k40CB, 0},
    {0x40CC, k40CC, 0},
    {0x40CD, k40CD, 0},
    {0x40CE, k40CE, 0},
    {0x40CF, k40CF, 0},
    {0x40D0, k40D0, 0},
    {0x40D1, k40D1, 0},
    {0x40D2, k40D2, 0},
    {0x40D3, k40D3, 0},
    {0x40D4, k40D4, 0},
    {0x40D5, k40D5, 0},
    {0x40D6, k40D6, 0},
    {0x4116, k4116, 0},
    {0x5001, k5001, 0},
    {0x5002, k5002, 0},
    {0x5003, k5003, 0},
    {0x5004, k5004, 0},
    {0x5005, k5005, 0},
    {0x5006, k5006, 0},
    {0x5007, k5007, 0},
    {0x5008, k5008, 0},
    {0x5009, k5009, 0},
    {0x500A, k500A, 0},
    {0x500B, k500B, 0},
    {0x500C, k500C, 0},
    {0x500D, k500D, 0},
    {0x500E, k500E, 0},
    {0x500F, k500F, 0},
    {0x5010, k5010, 0},
    {0x5011, k5011, 0},
    {0x5012, k5012, 0},
    {0x5013, k5013, 0},
    {0x5014, k5014, 0},
    {0x5015, k5015, 0},
    {0x5016, k5016, 0},
    {0x5017, k5017, 0},
    {0x5018, k5018, 0},
    {0x5019, k5019, 0},
    {0x501A, k501A, 0},
    {0x501B, k501B, 0},
    {0x501C, k501C, 0},
    {0x501D, k501D, 0},
    {0x501E, k501E, 0},
    {0x501F, k501F, 0},
    {0x5020, k5020, 0},
    {0x5021, k5021, 0},
    {0x5022, k5022, 0},
    {0x5023, k5023, 0},
    {0x5024, k5024, 0},
    {0x5025, k5025, 0},
    {0x5026, k5026, 0},
    {0x5027, k5027, 0},
    {0x5028, k5028, 0},
    {0x5029, k5029, 0},
    {0x502A, k502A, 0},
    {0x502B, k502B, 0},
    {0x502C, k502C, 0},
    {0x502D, k502D, 0},
    {0x502E, k502E, 0},
    {0x502F, k502F, 0},
    {0x5030, k5030, 0},
    {0x5031, k5031, 0},
    {0x5032, k5032, 0},
    {0x5033, k5033, 0},
    {0x5034, k5034, 0},
    {0x5035, k5035, 0},
    {0x5036, k5036, 0},
    {0x5037, k5037, 0},
    {0x5038, k5038, 0},
    {0x5039, k5039, 0},
    {0x503A, k503A, 0},
    {0x503B, k503B, 0},
    {0x503C, k503C, 0},
    {0x503D, k503D, 0},
    {0x503E, k503E, 0},
    {0x503F, k503F, 0},
    {0x5040, k5040, 0},
    {0x5041, k5041, 0},
    {0x5042, k5042, 0},
    {0x5043, k5043, 0},
    {0x5044, k5044, 0},
    {0x5045, k5045, 0},
    {0x5046, k5046, 0},
    {0x5047, k5047, 0},
    {0x5048, k5048, 0},
    {0x5049, k5049, 0},
    {0x504A, k504A, 0},
    {0x504B, k504B, 0},
    {0x504C, k504C, 0},
    {0x504D, k504D, 0},
    {0x504E, k504E, 0},
    {0x504F, k504F, 0},
    {0x5050, k5050, 0},
    {0x5051, k5051, 0},
    {0x5052, k5052, 0},
    {0x5053, k5053, 0},
    {0x5054, k5054, 0},
    {0x5055, k5055, 0},
    {0x5056, k5056, 0},
    {0x5057, k5057, 0},
    {0x5058, k5058, 0},
    {0x5059, k5059, 0},
    {0x505A, k505A, 0},
    {0x505B, k505B, 0},
    {0x505C, k505C, 0},
    {0x505D, k505D, 0},
    {0x505F, k505F, 0},
    {0x6001, k6001, 0},
    {0x6002, k6002, 0},
    {0x6003, k6003, 0},
    {0x6004, k6004, 0},
    {0x6005, k6005, 0},
    {0x6006, k6006, 0},
    {0x6007, k6007, 0},
    {0x6008, k6008, 0},
    {0x6009, k6009, 0},
    {0x600A, k600A, 0},
    {0x600B, k600B, 0},
    {0x600C, k600C, 0},
    {0x600D, k600D, 0},
    {0x600E, k600E, 0},
    {0x600F, k600F, 0},
    {0x6010, k6010, 0},
    {0x6011, k6011, 0},
    {0x6012, k6012, 0},
    {0x6013, k6013, 0},
    {0x6014, k6014, 0},
    {0x6015, k6015, 0},
    {0x6016, k6016, 0},
    {0x6017, k6017, 0},
    {0x6018, k6018, 0},
    {0x6019, k6019, 0},
    {0x601A, k601A, 0},
    {0x601B, k601B, 0},
    {0x601C, k601C, 0},
    {0x601D, k601D, 0},
    {0x601E, k601E, 0},
    {0x601F, k601F, 0},
    {0x6020, k6020, 0},
    {0x6021, k6021, 0},
    {0x6022, k6022, 0},
    {0x6023, k6023, 0},
    {0x6024, k6024, 0},
    {0x6025, k6025, 0},
    {0x6026, k6026, 0},
    {0x6027, k6027, 0},
    {0x6028, k6028, 0},
    {0x6029, k6029, 0},
    {0x602A, k602A, 0},
    {0x602B, k602B, 0},
    {0x70A0, k70A0, 0},
    {0x70A1, k70A1, 0},
    {0x70A2, k70A2, 0},
    {0x70A3, k70A3, 0},
    {0x70A4, k70A4, 0},
    {0x70A5, k70A5, 0},
    {0x70A6, k70A6, 0},
    {0x70A7, k70A7, 0},
    {0x70A8, k70A8, 0},
    {0x70A9, k70A9, 0},
    {0x70AA, k70AA, 0},
    {0x70AB, k70AB, 0},
    {0x70AC, k70AC, 0},
    {0x70AD, k70AD, 0},
    {0x70AE, k70AE, 0},
    {0x70AF, k70AF, 0},
    {0x70B0, k70B0, 0},
    {0x70B1, k70B1, 0},
    {0x70B2, k70B2, 0},
    {0x70B3, k70B3, 0},
    {0x70B4, k70B4, 0},
    {0x70B6, k70B6, 0},
    {0x70E0, k70E0, 0},
    {0x70E1, k70E1, 0},
    {0x70F0, k70F0, 0},
    {0x9000, k9000, 0},
    {0x9001, k9001, 0},
    {0x9002, k9002, 0},
    {0x9003, k9003, 0},
    {0x9004, k9004, 0},
    {0x9005, k9005, 0},
    {0x9006, k9006, 0},
    {0x9007, k9007, 0},
    {0x9008, k9008, 0},
    {0x9009, k9009, 0},
    {0x900A, k900A, 0},
    {0x900B, k900B, 0},
    {0x900C, k900C, 0},
    {0x900D, k900D, 0},
    {0x900E, k900E, 0},
    {0x900F, k900F, 0},
    {0x9010, k9010, 0},
    {0x9011, k9011, 0},
    {0x9012, k9012, 0},
    {0x9013, k9013, 0},
    {0x9014, k9014, 0},
    {0x9015, k9015, 0},
    {0x9016, k9016, 0},
    {0x9017, k9017, 0},
    {0x9018, k9018, 0},
    {0x9019, k9019, 0},
    {0x901A, k901A, 0},
    {0x901B, k901B, 0},
    {0x901C, k901C, 0},
    {0x901D, k901D, 0},
    {0x901E, k901E, 0},
    {0x901F, k901F, 0},
    {0x9020, k9020, 0},
    {0x9021, k9021, 0},
    {0x9022, k9022, 0},
    {0x9023, k9023, 0},
    {0x9024, k9024, 0},
    {0x9025, k9025, 0},
    {0x9026, k9026, 0},
    {0x9027, k9027, 0},
    {0x9028, k9028, 0},
    {0x9029, k9029, 0},
    {0x902A, k902A, 0},
    {0x902B, k902B, 0},
    {0x902C, k902C, 0},
    {0x902D, k902D, 0},
    {0x902E, k902E, 0},
    {0x902F, k902F, 0},
    {0x9030, k9030, 0},
    {0x9031, k9031, 0},
    {0x9032, k9032, 0},
    {0x9033, k9033, 0},
    {0x9034, k9034, 0},
    {0x9035, k9035, 0},
    {0x9036, k9036, 0},
    {0x9037, k9037, 0},
    {0x9038, k9038, 0},
    {0x9039, k9039, 0},
    {0x903A, k903A, 0},
    {0x903B, k903B, 0},
    {0x903C, k903C, 0},
    {0x903D, k903D, 0},
    {0x903E, k903E, 0},
    {0x903F, k903F, 0},
    {0x9040, k9040, 0},
    {0x9041, k9041, 0},
    {0x9042, k9042, 0},
    {0x9043, k9043, 0},
};

namespace {
/* the counts the descriptor takes when the program is loaded */
const u16 g_u16WebTextLanguages = WEB_TEXT_LANGUAGES;
// The count comes from the table itself: its size in bytes divided by that of one row gives 601.
// This works because the array is in view here; on a pointer, such as the one the descriptor
// holds, sizeof would give the size of the pointer. The cast states the step from size_t to u16
// openly, and 601 is far below the 65535 that 16 bits can hold.
const u16 g_u16WebTextRows = static_cast<u16>(sizeof(WebTextTable) / sizeof(WebTextTable[0]));
// Adding or removing a row stops the build here until WEB_TEXT_ROWS is changed to match, so code
// that relies on that constant can't drift away from the table. The comparison uses the full
// quotient and not the u16 value, so a count too large for 16 bits could not slip through by
// wrapping round. The number in the message is plain text and has to be edited by hand. Rows are
// all that is counted: neither the nine texts of an array nor repeated ids are checked.
static_assert(sizeof(WebTextTable) / sizeof(WebTextTable[0]) == WEB_TEXT_ROWS, "the web text table has 601 rows");
}  // namespace

// Everything a lookup needs is gathered here: the number of columns, the number of rows and the
// table itself, in that order. The values are matched by position, and the two counts have the
// same type, so the compiler can't notice by type if they are swapped. Both limits matter to a
// reader, because neither the table nor its arrays hold an end mark. The counts are defined above
// this object, so they have their values before it takes them.
const ResTextTable WebTextTableDesc = {g_u16WebTextLanguages, g_u16WebTextRows, WebTextTable};
