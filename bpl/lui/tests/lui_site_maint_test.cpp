/*
 * The site-maintenance menu on the test frame and panel, with a stick that is
 * a board folder: the package filters, 255 and 256 packages, no stick, the
 * upgrade's answers, the export onto the stick (read back with GNU tar), and
 * the site configuration with packages GNU tar makes (a good one, a name
 * with a space, ';' and a quote, and hostile ones refused with nothing
 * written outside the work folder), its countdown and the reboot.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "equip_import_config.h"
#include "child_process.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_site_maint.h"
#include "lui_test_panel.h"
#include "messages.h"
#include "temp_dir.h"

namespace {

using zevtest::HostPath;

// What StickState() reports: 1 for a stick in place, 0 for none. SetUp() sets it back to 1, so a
// test that clears it does not affect the next.
u32 g_u32Stick = 1;
u32 StickState() { return g_u32Stick; }
// A board path. The tests reach the same folder through HostPath() or the board file helpers.
const char *StickPath() { return "/mnt/usb/sda1"; }
// Counts calls of the reboot hook, so a test can see both that a restart was asked for and that it
// was asked for once.
int g_iReboots = 0;
void CountReboot() { ++g_iReboots; }

// True only if the program started, ended by itself and returned 0. A failed start, a failed wait
// or an end by a signal all give false.
bool RunTool(const std::vector<std::string> &args)
{
    const pid_t pid = zevtest::SpawnChild(args[0], args);
    const int iStatus = pid > 0 ? zevtest::WaitChild(pid, 60000) : -1;
    return iStatus >= 0 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

// Low byte first: 0x2180 becomes the bytes 80 21.
std::string Le16(u16 u16Value) { return std::string{static_cast<char>(u16Value & 0xFF), static_cast<char>(u16Value >> 8)}; }

// The entries of a board folder without "." and "..". A set compares equal whatever order
// readdir() gives, and a folder that cannot be opened gives an empty set.
std::set<std::string> Names(const std::string &boardFolder)
{
    std::set<std::string> names;
    DIR *pDir = opendir(HostPath(boardFolder).c_str());
    for (struct dirent *pEnt = pDir != nullptr ? readdir(pDir) : nullptr; pEnt != nullptr; pEnt = readdir(pDir)) {
        if (strcmp(pEnt->d_name, ".") != 0 && strcmp(pEnt->d_name, "..") != 0) {
            names.insert(pEnt->d_name);
        }
    }
    if (pDir != nullptr) {
        closedir(pDir);
    }
    return names;
}

// Drives the menu without the frame's own loop: Event() calls OnEvent() directly, Sent() takes the
// request the menu queued for a module, and Reply() hands it an answer made by the test. Nothing
// answers by itself, so a test plays the other modules step by step.
class SiteMaintTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        for (u16 u16Module : {IVRA_MODULE_SYS_MAINTAIN, IVRA_MODULE_FAULT}) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Idle, 0x1, 64));
        }
        Start();
        // These globals outlive a test, so they are set anew before the menu can read them.
        g_u32Stick = 1;
        g_iReboots = 0;
        SiteMaint_SetUsbSource(StickState, StickPath);
        SiteMaint_SetRebootHook(CountReboot);
        // The stick and the parent of the work folders are plain folders on the test board;
        // without them the menu would have nothing to list or to unpack into.
        ASSERT_EQ(0, BRD_MkdirAll("/mnt/usb/sda1", 0755));
        ASSERT_EQ(0, BRD_MkdirAll("/tmp", 0755));
    }
    void TearDown() override
    {
        // The menu goes first, while the stick source, the reboot hook and the panel are still in
        // place.
        m_menu.reset();
        SiteMaint_SetUsbSource(nullptr, nullptr);
        SiteMaint_SetRebootHook(nullptr);
        PanelTest::TearDown();
    }
    // Replaces the previous menu, so pointers from an earlier call are no longer valid. The
    // fixture keeps ownership of the returned one.
    CSiteMaintainMenu *Menu(u8 u8Kind)
    {
        m_menu.reset(static_cast<CSiteMaintainMenu *>(CSiteMaintainMenu::NewMenu(&u8Kind)));
        return m_menu.get();
    }
    void Event(u8 u8Event, void *pParam = nullptr)
    {
        // OnEvent() may change the menu pointer it is given. This is a local copy, so such a
        // change is dropped and the test stays with m_menu.
        CIvraMenuBase *p = m_menu.get();
        (void)m_menu->OnEvent(u8Event, pParam, &p);
    }
    void Key(u8 u8Key)
    {
        LuiKeyEvent stKey = {};
        stKey.u8Key = u8Key;
        Event(LUI_EVT_KEY, &stKey);
    }
    /* The one request the menu sent to the module, its type checked. */
    zevtest::Reply Sent(u16 u16Module, u16 u16Type)
    {
        // This empties the module's queue, so a request left over from an earlier step makes the
        // count wrong here. Any count but one returns an empty reply instead of indexing the list.
        const auto sent = zevtest::DrainMessages(u16Module, 0);
        EXPECT_EQ(1u, sent.size());
        if (sent.size() != 1) {
            return {};
        }
        EXPECT_EQ(u16Type, sent[0].type);
        return sent[0];
    }
    void Reply(u16 u16Type, const std::string &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        // The message lives only for this call; it is freed right after the event.
        Event(LUI_EVT_REPLY, pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    void Stick(const std::vector<std::string> &names)
    {
        // The content does not matter for the list tests, which look at names only.
        for (const std::string &name : names) {
            zevtest::WriteBoardFile("/mnt/usb/sda1/" + name, "x");
        }
    }
    /* A gzip tar of the host folder's contents (or the given members), made by GNU tar, onto the stick. */
    void Package(const std::string &name, const std::vector<std::string> &tarArgs)
    {
        // The caller's arguments come after the archive name, so options such as -C and -P can
        // stand in front of the members they apply to.
        std::vector<std::string> args = {"/usr/bin/tar", "-czf", HostPath("/mnt/usb/sda1/" + name)};
        args.insert(args.end(), tarArgs.begin(), tarArgs.end());
        ASSERT_TRUE(RunTool(args)) << name;
    }
    /* Opens the site configuration with the stick's one package, confirms it and answers nothing yet. */
    void ConfirmImport()
    {
        Menu(SITE_MAINT_KIND_CONFIG);
        Event(LUI_EVT_ENTER);
        // Step 1 is the package list and step 2 the confirmation, which starts on YES. After the
        // last Enter the menu is either at step 7 with the import request queued, or at step 12 if
        // the package was refused.
        ASSERT_EQ(1u, m_menu->Step());
        Key(LUI_KEY_ENTER);
        ASSERT_EQ(2u, m_menu->Step());
        Key(LUI_KEY_ENTER);
    }
    std::unique_ptr<CSiteMaintainMenu> m_menu;
    // Host folder outside the stick where package contents are prepared, so that half-made files
    // never appear in the menu's list.
    zevtest::TempDir m_src{"sitesrc"};
};

TEST(SiteMaintFilterTest, TheFiltersOfThePart)
{
    // The exact prefix "Config" makes a site configuration, with or without an underscore;
    // "fault_" is neither kind, and other names ending in ".tar.gz" are upgrades. Case counts, so
    // "config_a.tar.gz" is an upgrade, and so is ".tar.gz" alone.
    const struct {
        const char *pszName;
        bool bUpgrade;
        bool bConfig;
    } cases[] = {
        {"Config_a.tar.gz", false, true}, {"fault_x.tar.gz", false, false}, {"Config.tar.gz", false, true},
        {"abc.zip", false, false},        {".tar.gz", true, false},         {"app.tar.gz", true, false},
        {"Config_a.tar", false, false},   {"config_a.tar.gz", true, false}, {"Confi.tar.gz", true, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.bUpgrade, SiteMaint_IsUpgradePackage(c.pszName)) << c.pszName;
        EXPECT_EQ(c.bConfig, SiteMaint_IsConfigPackage(c.pszName)) << c.pszName;
    }
    EXPECT_TRUE(SiteMaint_IsUpgradePackage((std::string(72, 'a') + ".tar.gz").c_str()));    /* 79 */
    EXPECT_FALSE(SiteMaint_IsUpgradePackage((std::string(73, 'a') + ".tar.gz").c_str()));   /* 80 */
}

TEST(SiteMaintFilterTest, TheSiteIdInFileNames)
{
    // Letters, digits, '-' and '_' stay, other characters become '_', and the result is cut to 8:
    // "site 7;'x" turns into "site_7__x" and loses its last character. An empty value or one that
    // starts with a zero byte gives "NULL".
    const struct {
        std::string value;
        std::string id;
    } cases[] = {
        {"A1", "A1"}, {"", "NULL"}, {std::string("\0x", 2), "NULL"}, {"site 7;'x", "site_7__"}, {"../etc/x", "___etc_x"},
        {"ABCDEFGHIJ", "ABCDEFGH"}, {"a-b_c", "a-b_c"},
    };
    for (const auto &c : cases) {
        // The length is passed along because a value may hold zero bytes, as the third case does.
        EXPECT_EQ(c.id, SiteMaint_FileSiteId(reinterpret_cast<const u8 *>(c.value.data()), static_cast<u16>(c.value.size())))
            << c.value;
    }
}

TEST_F(SiteMaintTest, WithoutAStickTheKindsTitleOverUDiskNotFind)
{
    g_u32Stick = 0;
    // The kinds also serve as indexes into the titles below, so the two orders must agree.
    for (u8 u8Kind : {SITE_MAINT_KIND_UPGRADE, SITE_MAINT_KIND_EXPORT, SITE_MAINT_KIND_CONFIG}) {
        Menu(u8Kind);
        Event(LUI_EVT_ENTER);
        // Step 12 is the result screen: the title in row 0 and the outcome in row 1.
        EXPECT_EQ(12u, m_menu->Step());
        const char *apszTitle[] = {"U Disk Upgrade", "U Disk Export", "U Disk Site Config"};
        EXPECT_EQ(apszTitle[u8Kind], luitest::ScreenRowText(0));
        EXPECT_EQ("U Disk Not Find", luitest::ScreenRowText(1));
    }
}

TEST_F(SiteMaintTest, TheListTakes255PackagesAndRefuses256)
{
    std::vector<std::string> names;
    for (int i = 0; i < 255; ++i) {
        // The numbers run from 1000 to 1254. With four digits throughout, text order is number
        // order, so p1000 must come first.
        names.push_back("p" + std::to_string(1000 + i) + ".tar.gz");
    }
    Stick(names);
    // Three names the upgrade filter drops; they must not count towards the limit.
    Stick({"Config_x.tar.gz", "fault_y.tar.gz", "z.zip"});
    Menu(SITE_MAINT_KIND_UPGRADE);
    Event(LUI_EVT_ENTER);
    ASSERT_EQ(1u, m_menu->Step());
    ASSERT_EQ(255u, m_menu->Packages().size());
    EXPECT_EQ("p1000.tar.gz", m_menu->Packages().front());
    // The 256th upgrade package. Leaving with ESC and entering again makes the menu read the stick
    // anew.
    Stick({"p9999.tar.gz"});
    Key(LUI_KEY_ESC);
    Event(LUI_EVT_ENTER);
    EXPECT_EQ(12u, m_menu->Step());
    EXPECT_EQ("Too Many Packages", luitest::ScreenRowText(1));
}

TEST_F(SiteMaintTest, TheCursorStaysWithinTheListAndTheWindowFollowsIt)
{
    Stick({"a.tar.gz", "b.tar.gz", "c.tar.gz"});
    Menu(SITE_MAINT_KIND_UPGRADE);
    Event(LUI_EVT_ENTER);
    // Up on the first entry stays there, and so does Down on the last: the cursor does not wrap.
    Key(LUI_KEY_UP);
    EXPECT_EQ(0u, m_menu->Cursor());
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(2u, m_menu->Cursor());
    // Two entries fit below the title. With the cursor on entry 2 the window starts at entry 1, so
    // row 1 shows b and the inverted row 2 shows c.
    EXPECT_EQ(1u, m_menu->WindowTop());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(2u, m_menu->Cursor());
    Event(LUI_EVT_TICK);
    EXPECT_EQ("b.tar.gz", luitest::ScreenRowText(1));
    EXPECT_EQ("c.tar.gz", luitest::ScreenRowText(2));
    EXPECT_TRUE(luitest::RowInverted(2));
}

TEST_F(SiteMaintTest, TheUpgradeAsksTheMaintenanceManagerAndFollowsItsAnswers)
{
    Stick({"app.tar.gz"});
    // Each row stops the upgrade one stage later than the kind before it. A nonzero verify answer
    // ends it at once, with 20 and 19 giving different texts; a nonzero start answer fails it;
    // after that the first byte of the state decides, 3 for nothing to do, 2 for failure and 1 for
    // success.
    const struct {
        std::string verify;   /* answer to 0x702 */
        std::string start;    /* answer to 0x722, empty: not asked */
        std::string state;    /* answer to 0x71C, empty: not asked */
        const char *pszLine1;
    } cases[] = {
        {Le16(20) + '\0', "", "", "System Busy"},
        {Le16(19) + '\0', "", "", "Software Abnormal"},
        {Le16(0) + '\0', Le16(1), "", "Upgrade Failed"},
        {Le16(0) + '\0', Le16(0), std::string{3, 0, 0}, "No Need to Upgrade"},
        {Le16(0) + '\0', Le16(0), std::string{2, 0, 0}, "Upgrade Failed"},
        {Le16(0) + '\0', Le16(0), std::string{1, 100, 0}, "Upgrade Successful"},
    };
    for (const auto &c : cases) {
        Menu(SITE_MAINT_KIND_UPGRADE);
        Event(LUI_EVT_ENTER);
        Key(LUI_KEY_ENTER);
        Key(LUI_KEY_ENTER);   /* YES before any other key */
        ASSERT_EQ(9u, m_menu->Step());
        const auto ask = Sent(IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_USB_START);
        // Two strings, each after its length byte: 0x0D is 13 for the folder and 0x0A is 10 for
        // the package. The literal is split because the 'a' of "app" would otherwise be read as
        // part of the hex escape.
        EXPECT_EQ(std::string("\x0D/mnt/usb/sda1\x0A" "app.tar.gz"), ask.payload);
        Reply(IVRA_MSG_UPD_USB_START, c.verify);
        // Le16(0) is two zero bytes and not an empty string, so a good start answer does enter
        // this branch.
        if (!c.start.empty()) {
            EXPECT_EQ(std::string({0, 0, '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'}),
                      Sent(IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_MAINTAIN_REQ).payload);
            Reply(IVRA_MSG_UPD_MAINTAIN_REQ, c.start);
        }
        if (!c.state.empty()) {
            // The state is asked for on a tick and not straight after the start answer.
            Event(LUI_EVT_TICK);
            (void)Sent(IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_GET_STATE);
            Reply(IVRA_MSG_UPD_GET_STATE, c.state);
        }
        EXPECT_EQ(12u, m_menu->Step()) << c.pszLine1;
        EXPECT_EQ(c.pszLine1, luitest::ScreenRowText(1));
        (void)zevtest::DrainMessages(IVRA_MODULE_SYS_MAINTAIN, 0);
    }
}

TEST_F(SiteMaintTest, NoOnTheConfirmationLeavesAndTheNextVisitStartsWithYes)
{
    Stick({"app.tar.gz"});
    Menu(SITE_MAINT_KIND_UPGRADE);
    Event(LUI_EVT_ENTER);
    Key(LUI_KEY_ENTER);
    // Moves the choice from YES to NO, so the next Enter goes back to step 0 without a request.
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(0u, m_menu->Step());
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_SYS_MAINTAIN, 0).empty());
    // The same menu object is entered again. Had it kept NO, the second Enter would leave instead
    // of reaching step 9.
    Event(LUI_EVT_ENTER);
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(9u, m_menu->Step());
}

TEST_F(SiteMaintTest, TheExportPutsBothArchivesOnTheStick)
{
    Menu(SITE_MAINT_KIND_EXPORT);
    Event(LUI_EVT_ENTER);
    // An export has no package to choose, so entering leads straight to the confirmation.
    ASSERT_EQ(2u, m_menu->Step());
    EXPECT_EQ("Confirm Export", luitest::ScreenRowText(1));
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(Le16(1) + Le16(1) + Le16(0x2180), Sent(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES).payload);
    const std::string site = "s;'x 7";
    // The value is 8 bytes long: the 6 characters of the site ID and 2 zero bytes of padding,
    // which must not reach the file name.
    Reply(IVRA_MSG_EQ_GET_SIG_VALUES, Le16(0) + Le16(1) + Le16(1) + Le16(0x2180) + Le16(8) + site + std::string(2, '\0'));
    ASSERT_EQ(5u, m_menu->Step());
    const std::string name = m_menu->ExportName();
    EXPECT_EQ(0u, name.find("s__x_7_")) << name;
    // "s__x_7_" is 7 characters, and 14 more follow it.
    EXPECT_EQ(name.size(), 7u + 14u) << name;
    const auto fault = Sent(IVRA_MODULE_FAULT, IVRA_MSG_FAULT_EXPORT);
    const std::string archive = "fault_" + name + ".tar.gz";
    // Checked first, because the lines below read at fixed places and one byte past the archive
    // name.
    ASSERT_GT(fault.payload.size(), 4u + archive.size());
    EXPECT_EQ(Le16(114), fault.payload.substr(0, 2));
    EXPECT_EQ(archive, fault.payload.substr(4, archive.size()));
    EXPECT_EQ('\x01', fault.payload[4 + archive.size()]) << "the fault-file hook";
    EXPECT_NE(std::string::npos, fault.payload.find("/mnt/log/kernel_messages.5"));
    // The 7 is the job number. The query after the next tick must carry it, and only an answer
    // with this number moves the export on.
    Reply(IVRA_MSG_FAULT_EXPORT, Le16(0) + Le16(7));
    ASSERT_EQ(6u, m_menu->Step());
    Event(LUI_EVT_TICK);
    EXPECT_EQ(Le16(7), Sent(IVRA_MODULE_FAULT, IVRA_MSG_FAULT_QUERY).payload);
    /* the fault manager's archive, then another job's answer ignored */
    ASSERT_EQ(0, BRD_MkdirAll(SITE_MAINT_FAULT_DIR, 0700));
    // Must be there before the matching answer below, since the menu copies the archive to the
    // stick while it handles that answer.
    zevtest::WriteBoardFile(std::string(SITE_MAINT_FAULT_DIR "/") + archive, "fault archive");
    Reply(IVRA_MSG_FAULT_QUERY, Le16(0) + Le16(8));
    EXPECT_EQ(6u, m_menu->Step());
    Reply(IVRA_MSG_FAULT_QUERY, Le16(0) + Le16(7));
    ASSERT_EQ(4u, m_menu->Step());
    EXPECT_EQ("fault archive", zevtest::ReadBoardFile("/mnt/usb/sda1/" + archive));
    const auto cfg = Sent(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_CFG_EXPORT);
    const std::string folder = m_menu->WorkFolder() + "/Config_" + name + "/";
    // The folder goes out behind a single length byte and ends in '/', so a file name can be
    // appended to it directly.
    EXPECT_EQ(std::string(1, static_cast<char>(folder.size())) + folder + "\x01\xA4", cfg.payload);
    EXPECT_EQ(0u, folder.find("/tmp/site_maint_"));
    struct stat st;
    ASSERT_EQ(0, stat(HostPath(m_menu->WorkFolder()).c_str(), &st));
    // Only the owner may enter the work folder or list it.
    EXPECT_EQ(0700u, st.st_mode & 0777u);
    /* the equipment manager's files */
    zevtest::WriteBoardFile(folder + "eqmg_a.ivra", "A");
    // Both files must exist before the answer below: on that answer the menu packs the folder and
    // puts the archive on the stick within the one event.
    zevtest::WriteBoardFile(folder + "eqmg_b.ivra", "BB");
    Reply(IVRA_MSG_EQ_CFG_EXPORT, Le16(0));
    EXPECT_EQ(12u, m_menu->Step());
    EXPECT_EQ("Export Successful", luitest::ScreenRowText(1));
    const std::string stick = HostPath("/mnt/usb/sda1/Config_" + name + ".tar.gz");
    const std::string out = m_src.Path() + "/list";
    // The paths are passed as $0 and $1 and are not part of the script text, so the shell does not
    // parse them. The listing goes to a file because RunTool() gives back nothing but success or
    // failure.
    ASSERT_TRUE(RunTool({"/bin/sh", "-c", "tar -tzf \"$0\" > \"$1\"", stick, out}));
    FILE *pFile = fopen(out.c_str(), "r");
    ASSERT_NE(nullptr, pFile);
    // Zero-filled and read one byte short of its size, so the text is terminated.
    char acList[256] = {};
    (void)fread(acList, 1, sizeof(acList) - 1, pFile);
    fclose(pFile);
    EXPECT_EQ("eqmg_a.ivra\neqmg_b.ivra\n", std::string(acList)) << "the exported files at the archive's top level";
    /* the result screen removes the work folder */
    const std::string work = m_menu->WorkFolder();
    Event(LUI_EVT_TICK);
    EXPECT_FALSE(zevtest::BoardFileExists(work));
}

TEST_F(SiteMaintTest, ASiteConfigurationIsUnpackedImportedAndTheUnitRestarts)
{
    /* the longest name of a settings file the equipment manager exports: "eqmg_equip_", type and rank,
     * "_" and the 20-character name part, "_MMDDhhmmss", ".ivra" */
    const std::string file = "eqmg_equip_T8001N0001_" + std::string(20, 'n') + "_1214223015.ivra";
    ASSERT_EQ(0, mkdir((m_src.Path() + "/c").c_str(), 0700));
    FILE *pFile = fopen((m_src.Path() + "/c/" + file).c_str(), "w");
    ASSERT_NE(nullptr, pFile);
    fputs("A", pFile);
    fclose(pFile);
    /* a name with a space, ';' and a quote, and one of the 79 characters the filter allows */
    for (const std::string &name : {std::string("Config_a b;'c.tar.gz"), "Config_" + std::string(65, 'x') + ".tar.gz"}) {
        SCOPED_TRACE(name);
        // The package of the previous round must go, or the list would hold two and
        // ConfirmImport() would take whichever comes first.
        for (const std::string &old : Names("/mnt/usb/sda1")) {
            ASSERT_EQ(0, BRD_Unlink(("/mnt/usb/sda1/" + old).c_str()));
        }
        // Packing "." stores the members as "./" and "./name", so the unpacking has to accept a
        // leading "./" and the entry of the folder itself.
        Package(name, {"-C", m_src.Path() + "/c", "."});
        g_iReboots = 0;
        ConfirmImport();
        ASSERT_EQ(7u, m_menu->Step()) << luitest::ScreenRowText(1);
        const auto import = Sent(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_CFG_IMPORT);
        ASSERT_FALSE(import.payload.empty());
        const std::string folder = import.payload.substr(1);
        // Goes through u8 because char may be signed: a length above 127 would otherwise turn
        // negative and then into a huge size.
        EXPECT_EQ(static_cast<size_t>(static_cast<u8>(import.payload[0])), folder.size());
        EXPECT_EQ(0u, folder.find(m_menu->WorkFolder() + "/")) << folder;
        // The folder in the request ends in '/', and the file lies directly in it under its full
        // name.
        EXPECT_EQ("A", zevtest::ReadBoardFile(folder + file));
        // The file name alone is 58 characters, which leaves the rest of EQM_IMPORT_NAME_MAX for
        // the work folder's path.
        EXPECT_LE(folder.size() + file.size(), static_cast<size_t>(EQM_IMPORT_NAME_MAX))
            << "the equipment manager's import takes the folder and the file as one path";
        Reply(IVRA_MSG_EQ_CFG_IMPORT, Le16(0));
        ASSERT_EQ(8u, m_menu->Step());
        EXPECT_EQ("Config Successful", luitest::ScreenRowText(1));
        std::vector<std::string> shown;
        // Ends at the hook call or after 75 ticks, whichever is first. Only changes of the line
        // are kept, so 15 different lines in 75 ticks means each second stands for 5 ticks.
        for (int i = 0; i < 75 && g_iReboots == 0; ++i) {
            Event(LUI_EVT_TICK);
            const std::string line = luitest::ScreenRowText(2);
            if (shown.empty() || shown.back() != line) {
                shown.push_back(line);
            }
        }
        EXPECT_EQ(1, g_iReboots) << "the logged reboot after 75 events";
        ASSERT_EQ(15u, shown.size());
        EXPECT_EQ("Rebooting in 15s", shown.front());
        EXPECT_EQ("Rebooting in 01s", shown.back());
        const std::string work = m_menu->WorkFolder();
        Event(LUI_EVT_TICK);
        EXPECT_FALSE(zevtest::BoardFileExists(work)) << "removed on the result screen";
    }
}

TEST_F(SiteMaintTest, AHostilePackageIsRefusedWithNothingWritten)
{
    const std::string src = m_src.Path();
    ASSERT_EQ(0, mkdir((src + "/d").c_str(), 0700));
    // Makes a plain file, a link that leads out of the folder, a character device and a 17 MB
    // file. mknod needs the right to create devices, so without it this check fails before any
    // package is tried. truncate leaves the big file sparse, which keeps it cheap to make.
    ASSERT_TRUE(RunTool({"/bin/sh", "-c", "echo x > \"$0/d/f\" && ln -s /etc/passwd \"$0/d/l\" && "
                                      "mknod \"$0/d/n\" c 1 3 && truncate -s 17M \"$0/d/big\"",
                     src}));
    // In the link and device packages the plain file f comes before the entry to be refused. The
    // package must be turned down as a whole, so f may not be left behind either.
    const struct {
        const char *pszName;
        std::vector<std::string> args;
    } cases[] = {
        {"absolute", {"-P", HostPath("/mnt/usb/sda1/keep")}},   /* -P keeps the leading '/' and ".." */
        {"parent", {"-P", "-C", src + "/d", "../d/f"}},
        {"link", {"-C", src + "/d", "f", "l"}},
        {"device", {"-C", src + "/d", "f", "n"}},
        {"oversized", {"-C", src + "/d", "big"}},
    };
    zevtest::WriteBoardFile("/mnt/usb/sda1/keep", "k");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pszName);
        for (const std::string &old : Names("/mnt/usb/sda1")) {
            // "keep" stays for the whole loop: the first package is made from it, and its content
            // is compared after each round.
            if (old != "keep") {
                ASSERT_EQ(0, BRD_Unlink(("/mnt/usb/sda1/" + old).c_str()));
            }
        }
        Package(std::string("Config_") + c.pszName + ".tar.gz", c.args);
        const std::set<std::string> before = Names("/tmp");
        ConfirmImport();
        // No reply was given, so the refusal came from the menu's own handling of the package,
        // before any import request.
        EXPECT_EQ(12u, m_menu->Step());
        EXPECT_EQ("Config Failed", luitest::ScreenRowText(1));
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty()) << "nothing imported";
        const std::string work = m_menu->WorkFolder();
        // Needed before the name is used: substr(5) below throws on a shorter string, and Names()
        // with an empty path would list the wrong folder.
        ASSERT_FALSE(work.empty());
        EXPECT_EQ((std::set<std::string>{std::string("Config_") + c.pszName + ".tar.gz"}), Names(work))
            << "only the copied package in the work folder";
        std::set<std::string> after = Names("/tmp");
        // Takes off the 5 characters of "/tmp/" to get the bare entry name. The work folder is the
        // one addition allowed in /tmp.
        after.erase(work.substr(5));
        EXPECT_EQ(before, after);
        EXPECT_EQ("k", zevtest::ReadBoardFile("/mnt/usb/sda1/keep"));
        // A refused import cleans up in the same way as a finished one, on the first tick of the
        // result screen.
        Event(LUI_EVT_TICK);
        EXPECT_FALSE(zevtest::BoardFileExists(work));
    }
}

}  // namespace
