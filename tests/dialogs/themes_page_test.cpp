// The Themes page in a sheet on real text view controls: the combo box over the
// page's own copy of the themes, New, Edit and Delete through the Edit Theme
// dialog, the sample drawn from the current theme and the sheet's options, and
// what Apply and Cancel do to the application's themes and themes.xml.

#include <windows.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appearance/themes_file.h"
#include "appearance_fixtures.h"
#include "dialog_fixture.h"
#include "dialog_test_resources.h"
#include "dialogs/themes_page.h"
#include "foundation/text_conversion.h"
#include "modal_script.h"
#include "model/settings.h"
#include "res/appearance_ids.h"
#include "support/png_fixtures.h"
#include "support/temp_folder.h"
#include "vellix/harness.h"
#include "vellix_message_log.h"

namespace {

using namespace dialog_test;

constexpr int apply_button = 0x3021;

// Records what the application's theme manager announces. Additions, changes and removals are
// counted, while current themes are kept by name, so that a test can check both how often and to
// which theme the choice moved.
struct counting_observer final : theme_observer {
    void theme_added(const theme&) override { ++added; }
    void theme_changed(const theme&) override { ++changed; }
    void theme_removed(const theme&) override { ++removed; }
    void current_theme_changed(const theme& t) override { current.push_back(t.name); }
    int added = 0, changed = 0, removed = 0;
    std::vector<std::string> current;
};

// Apart from the name and the Normal colour the theme keeps its defaults, so a second call with
// the same arguments describes the same look and can serve as the expected value.
theme named(const std::string& name, colour_ref normal)
{
    theme t;
    t.name = name;
    t.category_styles[category_normal].text_colour = normal;
    return t;
}

// Sets up four themes in the application's manager and opens the page in a real sheet beside a
// second, empty page. Tests drive the page through window messages, then compare three things: the
// page's own copy, the application's list, and the messages logged from the sample.
class ThemesPage : public DialogTest {
protected:
    ThemesPage()
    {
        env.shell.core().data_folder = utf16_to_utf8(data.path());
        // Default, Birch, Dusk (current), Amber.
        theme_manager& themes = env.shell.themes();
        // The reset leaves the built-in Default as the first entry; the flag passed with the
        // second added theme makes Dusk the current one.
        themes.reset();
        themes.add_theme(named("Birch", make_colour(10, 20, 30)), false);
        themes.add_theme(distinct_theme(), true);
        themes.add_theme(named("Amber", make_colour(200, 120, 0)), false);
        themes.add_observer(&application);
    }
    ~ThemesPage() override
    {
        // The observer is a member of this fixture and dies before the manager does, so it has to
        // be taken off the manager's list here.
        env.shell.themes().remove_observer(&application);
        sheet.reset();
    }

    void SetUp() override { ASSERT_TRUE(load_vellix()); }

    // A test that opens twice resets the sheet first: assigning the new page deletes the old one,
    // which the old sheet would still refer to. The changed flag is not cleared here and carries
    // over from one opening to the next.
    void open()
    {
        page = std::make_unique<CThemesPage>(&options, &changed);
        other = std::make_unique<CPropertyPage>(IDD_TEST_PAGE);
        sheet = std::make_unique<CPropertySheet>(L"Options", &env.main());
        sheet->AddPage(page.get());
        sheet->AddPage(other.get());
        // Drops what the set-up was announced with, so that the counts cover the time from the
        // sheet's creation on. The object stays the same one, hence it remains registered.
        application = {};
        ASSERT_TRUE(sheet->Create(&env.main()));
        ShowWindow(sheet->m_hWnd, SW_SHOWNORMAL);
    }
    HWND page_window() const { return page->m_hWnd; }
    HWND combo() const { return GetDlgItem(page_window(), IDC_THEME_LIST); }
    HWND sample() const { return GetDlgItem(page_window(), IDC_THEME_SAMPLE); }

    std::vector<std::wstring> items() const
    {
        std::vector<std::wstring> names;
        const int count = static_cast<int>(SendMessageW(combo(), CB_GETCOUNT, 0, 0));
        for (int item = 0; item < count; ++item) {
            // Theme names used with this reader have to stay below 128 characters, since
            // CB_GETLBTEXT takes no buffer size.
            wchar_t text[128] = {};
            SendMessageW(combo(), CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
            names.emplace_back(text);
        }
        return names;
    }
    std::wstring selected() const { return text_of(combo()); }
    int selected_index() const { return static_cast<int>(SendMessageW(combo(), CB_GETCURSEL, 0, 0)); }
    // Refers into the page's copy, so its address can be compared with the item data of the combo
    // box. It is valid only until the copy changes or the page goes.
    const theme& current() const { return page->theme_copy().current_theme(); }
    std::vector<std::string> copy_names() const
    {
        std::vector<std::string> names;
        for (const theme& t : page->theme_copy().theme_list()) names.push_back(t.name);
        return names;
    }
    // In the order of the manager's list, which is not the sorted order of the combo box.
    std::vector<std::string> application_names()
    {
        std::vector<std::string> names;
        for (const theme& t : env.shell.themes().theme_list()) names.push_back(t.name);
        return names;
    }
    bool apply_enabled() const { return IsWindowEnabled(GetDlgItem(sheet->m_hWnd, apply_button)) != FALSE; }

    // The sample's text after the last refresh: the appends after the last
    // emptying.
    std::vector<vellix_message> sample_paragraphs() const
    {
        std::vector<vellix_message> paragraphs;
        for (const vellix_message& m : log.all()) {
            if (m.id != IDC_THEME_SAMPLE) continue;
            // A refresh empties the control before it appends, so this keeps the latest one alone;
            // two refreshes of eight paragraphs would otherwise add up to sixteen.
            if (m.message == WM_SETTEXT) paragraphs.clear();
            if (m.message == VXM_APPENDPARAGRAPH) paragraphs.push_back(m);
        }
        return paragraphs;
    }

    // The sample is drawn in the theme: the categories' colours and styles,
    // its font, effects and brush.
    void expect_sample_in(const theme& t) const
    {
        const std::vector<vellix_message> paragraphs = sample_paragraphs();
        // The expected category of each paragraph, in the order they are appended.
        const int categories[] = {category_join,  category_other, category_normal, category_normal,
                                  category_quit,  category_join,  category_normal, category_normal};
        // Guards the indexing below. A failed ASSERT leaves this helper but not the calling test,
        // which goes on with its next check.
        ASSERT_EQ(paragraphs.size(), 8u);
        for (std::size_t index = 0; index < paragraphs.size(); ++index) {
            SCOPED_TRACE(index + 1);
            const vellix_message& p = paragraphs[index];
            // One run has to cover the whole paragraph, line break included, with the colours and
            // style of its category.
            ASSERT_EQ(p.runs.size(), 1u);
            const text_style_run& run = p.runs[0];
            const category_style& look = t.category_styles[categories[index]];
            EXPECT_EQ(run.begin, 0);
            EXPECT_EQ(run.end, static_cast<std::int32_t>(p.text.size()));
            EXPECT_EQ(run.category, categories[index]);
            EXPECT_EQ(run.font_style, static_cast<std::uint32_t>(look.font_style));
            EXPECT_EQ(run.text_colour, look.text_colour);
            EXPECT_EQ(run.has_background, 0);
            // The first seven paragraphs end in a line break. The last does not, so that no empty
            // line follows it.
            const bool ends_line = p.text.size() >= 2 && p.text.substr(p.text.size() - 2) == L"\r\n";
            EXPECT_EQ(ends_line, index != 7);
        }
        // Starting the backward search at size - 3 skips the closing break. For "a\r\nb\r\n", of
        // size 6, both searches give 1; with no inner break the backward one finds nothing, and
        // with two inner breaks the positions differ.
        EXPECT_EQ(paragraphs[1].text.find(L"\r\n"), paragraphs[1].text.rfind(L"\r\n", paragraphs[1].text.size() - 3))
            << "the topic takes two lines";

        const vellix_message font = log.last(WM_SETFONT, IDC_THEME_SAMPLE);
        // The control's own font takes its weight and slant from the Normal category; the other
        // categories' styles travel in the runs.
        const std::int32_t normal = t.category_styles[category_normal].font_style;
        EXPECT_EQ(font.font.lfWeight, (normal & font_style_bold) ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(font.font.lfItalic != 0, (normal & font_style_italic) != 0);
        EXPECT_EQ(font.font.lfHeight, t.font_height);
        EXPECT_EQ(log.last(VXM_SETOUTLINE, IDC_THEME_SAMPLE).effect.enabled, t.outline ? 1 : 0);
        EXPECT_EQ(log.last(VXM_SETOUTLINE, IDC_THEME_SAMPLE).effect.colour, t.outline_colour);
        EXPECT_EQ(log.last(VXM_SETSHADOW, IDC_THEME_SAMPLE).effect.enabled, t.shadow ? 1 : 0);
        EXPECT_EQ(log.last(VXM_SETBACKGROUNDIMAGE, IDC_THEME_SAMPLE).background.placement,
                  t.background_image_position);

        const HDC dc = GetDC(sample());
        // Asks the page the way an edit control does before painting: the page sets the text
        // colour in the device context and returns the background brush.
        const auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(page_window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(sample())));
        // Read while the device context is still held, as its settings need not survive the
        // release.
        EXPECT_EQ(GetTextColor(dc), t.category_styles[category_normal].text_colour);
        ReleaseDC(sample(), dc);
        LOGBRUSH solid{};
        EXPECT_TRUE(GetObjectW(brush, sizeof solid, &solid));
        EXPECT_EQ(solid.lbColor, t.background_colour);
    }

    // Members are destroyed from the bottom up, so the sheet goes before the pages it shows, and
    // the page before the options and the flag it was given pointers to. Keep this order when
    // adding members.
    temp_folder data;
    vellix_message_log log;
    settings options;
    bool changed = false;
    counting_observer application;
    std::unique_ptr<CThemesPage> page;
    std::unique_ptr<CPropertyPage> other;
    std::unique_ptr<CPropertySheet> sheet;
};

// The common part of the scripted Edit Theme dialogs. The name has to be typed before OK, which
// takes the dialog's fields as they stand.
INT_PTR name_and_ok(CWnd& dialog, const wchar_t* name)
{
    type_text(dialog, IDC_THEME_NAME, name);
    click(dialog, IDOK);
    return 0;
}

TEST_F(ThemesPage, OpensOnTheCurrentThemeWithItsSampleAndApplyOn)
{
    theme dusk = distinct_theme();
    dusk.background_image = write_checker_png(data.path(), L"checker.png");
    // The image is put into the application's theme before the page opens, because the page works
    // on a copy of its own.
    env.shell.themes().change_theme(*env.shell.themes().find_theme(dusk), dusk);
    open();

    EXPECT_EQ(items(), (std::vector<std::wstring>{L"Amber", L"Birch", L"Default", L"Dusk"}));
    EXPECT_EQ(selected(), L"Dusk");
    for (int item = 0; item < 4; ++item) {
        // The item data is compared by address: a theme of the application's list would have equal
        // contents but would not be found in the copy.
        const auto* t = reinterpret_cast<const theme*>(SendMessageW(combo(), CB_GETITEMDATA, item, 0));
        bool in_copy = false;
        for (const theme& listed : page->theme_copy().theme_list()) in_copy |= &listed == t;
        EXPECT_TRUE(in_copy) << item;
    }
    EXPECT_TRUE(apply_enabled());
    expect_sample_in(dusk);
    EXPECT_NE(log.last(VXM_SETBACKGROUNDIMAGE, IDC_THEME_SAMPLE).background.bitmap, nullptr);

    // The long message wraps in the sample's width.
    const std::wstring long_message = sample_paragraphs()[6].text;
    const vellix_message font = log.last(WM_SETFONT, IDC_THEME_SAMPLE);
    const HFONT measured = CreateFontIndirectW(&font.font);
    const HDC dc = GetDC(sample());
    const HGDIOBJ old = SelectObject(dc, measured);
    SIZE extent{};
    // The closing line break, two characters, is left out of the measurement, which uses the very
    // font the sample was given. A width beyond the client area means the text cannot fit on one
    // line.
    GetTextExtentPoint32W(dc, long_message.c_str(), static_cast<int>(long_message.size()) - 2, &extent);
    SelectObject(dc, old);
    ReleaseDC(sample(), dc);
    DeleteObject(measured);
    RECT client;
    GetClientRect(sample(), &client);
    EXPECT_GT(extent.cx, client.right);

    // Drawn: the theme's background and Normal colour at the bottom of the sample.
    RECT area;
    GetWindowRect(sample(), &area);
    // Converts the screen rectangle to the page's client coordinates, which the capture is read
    // in; the rectangle is passed as its two corner points.
    MapWindowPoints(nullptr, page_window(), reinterpret_cast<POINT*>(&area), 2);
    const vellix_test::pixel_capture shot = vellix_test::capture(page_window());
    int normal_pixels = 0;
    for (int y = area.top + 2; y < area.bottom - 2; ++y)
        for (int x = area.left + 2; x < area.right - 20; ++x)
            normal_pixels += shot.client_at(x, y) == dusk.category_styles[category_normal].text_colour;
    // One exact match is enough: font smoothing blends many of the pixels at the edges of letters
    // with the background.
    EXPECT_GT(normal_pixels, 0);

    // Opening alone announces no current theme and leaves the flag untouched, although Apply is
    // already enabled.
    EXPECT_TRUE(application.current.empty());
    EXPECT_FALSE(changed);
}

// A taken name does not stop the addition: the list then holds two Ambers. The selection falls on
// the older one, at position 3 behind Default, Birch and Dusk, whereas the new Zed is selected at
// position 4.
TEST_F(ThemesPage, NewAddsAThemeAndSelectsItUnlessItsNameIsTaken)
{
    struct new_case {
        const wchar_t* name;
        std::vector<std::wstring> items;
        std::wstring selected;
        int current_position;  // in the copy's list
    };
    const new_case cases[] = {
        {L"Zed", {L"Amber", L"Birch", L"Default", L"Dusk", L"Zed"}, L"Zed", 4},  // appended
        {L"Amber", {L"Amber", L"Amber", L"Birch", L"Default", L"Dusk"}, L"Amber", 3},  // the older one
    };
    for (const new_case& c : cases) {
        SCOPED_TRACE(to_narrow(c.name));
        open();
        HWND owner = nullptr;
        std::wstring caption;
        // Owner and caption are read inside the handler, since the dialog window is gone once the
        // click returns.
        modal_script script({[&](CWnd& d) {
            owner = GetWindow(d.m_hWnd, GW_OWNER);
            caption = text_of(d.m_hWnd);
            return name_and_ok(d, c.name);
        }});
        click(page_window(), IDC_NEW_THEME);
        EXPECT_EQ(script.opened, std::vector<UINT>{IDD_EDIT_THEME});
        EXPECT_EQ(owner, sheet->m_hWnd);
        EXPECT_EQ(caption, L"New Theme");
        EXPECT_EQ(items(), c.items);
        const auto& list = page->theme_copy().theme_list();
        int position = 0;
        // Counts by address, because two themes of the same name could not be told apart by it.
        for (auto t = list.begin(); t != list.end() && &*t != &current(); ++t) ++position;
        EXPECT_EQ(position, c.current_position);
        EXPECT_EQ(selected(), c.selected);
        // With two equal texts in the box, the item data shows which of the two Ambers is
        // selected.
        EXPECT_EQ(reinterpret_cast<const theme*>(SendMessageW(combo(), CB_GETITEMDATA, selected_index(), 0)),
                  &current());
        EXPECT_EQ(utf8_to_utf16(current().name), c.selected);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_THEME_LIST);
        expect_sample_in(current());
        EXPECT_EQ(application_names(), (std::vector<std::string>{"Default", "Birch", "Dusk", "Amber"}));
        // Destroying the sheet discards the copy, so the next case starts from the same four
        // themes; the emptied log keeps this case's messages out of it.
        sheet.reset();
        log.clear();
    }
}

TEST_F(ThemesPage, EditRenamesTheCurrentThemeInItsSortedPlaceAlsoFromAClickInTheSample)
{
    open();
    // The handlers run in the order given: the first answers the Edit button, the second the click
    // in the sample, which must already find the new name.
    modal_script script({[&](CWnd& d) {
                             EXPECT_EQ(text_of(d.m_hWnd), L"Edit Theme");
                             EXPECT_EQ(GetWindow(d.m_hWnd, GW_OWNER), sheet->m_hWnd);
                             EXPECT_EQ(item_text(d, IDC_THEME_NAME), L"Dusk");
                             return name_and_ok(d, L"Aspen");
                         },
                         [&](CWnd& d) {
                             EXPECT_EQ(item_text(d, IDC_THEME_NAME), L"Aspen");
                             return name_and_ok(d, L"Zinc");
                         }});
    click(page_window(), IDC_EDIT_THEME);
    EXPECT_EQ(items(), (std::vector<std::wstring>{L"Amber", L"Aspen", L"Birch", L"Default"}));
    EXPECT_EQ(selected(), L"Aspen");
    EXPECT_EQ(current().name, "Aspen");
    // Renaming keeps the theme's place in the copy, the third, while the sorted combo box moves it
    // to the second.
    EXPECT_EQ(copy_names(), (std::vector<std::string>{"Default", "Birch", "Aspen", "Amber"}));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_THEME_LIST);

    // A click into the sample edits the current theme, once.
    SendMessageW(sample(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(sample(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    // One dialog from the button and one from the click. If both the press and the release opened
    // it, there would be three.
    EXPECT_EQ(script.opened.size(), 2u);
    EXPECT_EQ(selected(), L"Zinc");
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_THEME_LIST);
    EXPECT_EQ(application_names(), (std::vector<std::string>{"Default", "Birch", "Dusk", "Amber"}));
}

TEST_F(ThemesPage, DeleteMakesTheFirstThemeCurrentOrBringsTheBuiltInOneBack)
{
    open();
    SendMessageW(combo(), CB_SETCURSEL, 1, 0);  // Birch
    // CB_SETCURSEL does not notify the parent, so the test sends the selection change that a
    // user's choice would cause.
    SendMessageW(page_window(), WM_COMMAND, MAKEWPARAM(IDC_THEME_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo()));
    EXPECT_EQ(current().name, "Birch");
    expect_sample_in(current());

    click(page_window(), IDC_DELETE_THEME);
    EXPECT_EQ(items(), (std::vector<std::wstring>{L"Amber", L"Default", L"Dusk"}));
    EXPECT_EQ(selected(), L"Default");
    EXPECT_EQ(current().name, "Default");
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_THEME_LIST);
    // The theme list runs Default, Dusk, Amber at this point. Deleting Default makes Dusk current
    // as the new first one, and deleting Dusk leaves Amber, although Amber came first in the combo
    // box all along.
    click(page_window(), IDC_DELETE_THEME);
    click(page_window(), IDC_DELETE_THEME);
    EXPECT_EQ(items(), std::vector<std::wstring>{L"Amber"});
    EXPECT_EQ(selected(), L"Amber");
    expect_sample_in(named("Amber", make_colour(200, 120, 0)));

    // The last one goes: the built-in theme is back, and selected.
    click(page_window(), IDC_DELETE_THEME);
    EXPECT_EQ(items(), std::vector<std::wstring>{L"Default"});
    EXPECT_EQ(selected(), L"Default");
    expect_sample_in(theme{});
    // The application still has its four themes, as nothing was applied.
    EXPECT_EQ(application_names().size(), 4u);
}

TEST_F(ThemesPage, ApplyCommitsTheCopyAndRewritesTheFileWhileCancelDropsIt)
{
    // Cancel comes first because it must leave the application's themes as they were; OK changes
    // them for good within the test.
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "apply" : "cancel");
        open();
        modal_script script({[&](CWnd& d) { return name_and_ok(d, L"Zed"); }});
        click(page_window(), IDC_NEW_THEME);
        click(page_window(), IDC_DELETE_THEME);  // Zed was current: Default is now
        // The message queue is drained before the results are read, so that the sheet has finished
        // closing.
        sheet->PressButton(apply ? PSBTN_OK : PSBTN_CANCEL);
        pump_messages();

        const std::wstring file = data.path() + L"themes.xml";
        if (!apply) {
            EXPECT_EQ(application_names(), (std::vector<std::string>{"Default", "Birch", "Dusk", "Amber"}));
            EXPECT_EQ(env.shell.themes().current_theme().name, "Dusk");
            EXPECT_TRUE(application.current.empty());
            EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
            EXPECT_FALSE(changed);
            sheet.reset();
            continue;
        }
        // The page object outlives its window, so its copy can still be compared after the sheet
        // has closed.
        EXPECT_EQ(env.shell.themes().theme_list(), page->theme_copy().theme_list());
        // Zed was added and deleted again, so the list holds the same four themes as before; what
        // the commit changes is the current one, from Dusk to Default.
        EXPECT_EQ(env.shell.themes().current_theme().name, "Default");
        EXPECT_EQ(application.current, std::vector<std::string>{"Default"});
        // The copy is taken over as a whole: observers hear of the new current theme once and of
        // no single addition, change or removal.
        EXPECT_EQ(application.added + application.changed + application.removed, 0);
        EXPECT_TRUE(changed);
        // Reading the file into a separate manager shows that it holds the whole list and the
        // current theme, without touching the application's.
        theme_manager saved;
        EXPECT_EQ(load_themes_xml(utf16_to_utf8(data.path()), saved, {}, 0), list_load_result::loaded);
        EXPECT_EQ(saved.theme_list(), page->theme_copy().theme_list());
        EXPECT_EQ(saved.current_theme().name, "Default");
    }
}

TEST_F(ThemesPage, OkWithoutAChangeOrWithoutADataFolderWritesNothing)
{
    const std::wstring file = data.path() + L"themes.xml";
    open();  // Apply is on as the page opens
    sheet->PressButton(PSBTN_OK);
    pump_messages();
    // The flag is set even though no theme was changed, but the file is not created.
    EXPECT_TRUE(changed);
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    sheet.reset();

    // A change, but nowhere to keep it: not the current directory either.
    env.shell.core().data_folder.clear();
    const std::wstring before = folder_listing(data.path());
    wchar_t current_directory[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current_directory);
    // A file written under a bare relative name would now land in the watched folder and show up
    // in its listing.
    SetCurrentDirectoryW(data.path().c_str());
    open();
    modal_script script({[&](CWnd& d) { return name_and_ok(d, L"Zed"); }});
    click(page_window(), IDC_NEW_THEME);
    sheet->PressButton(PSBTN_OK);
    pump_messages();
    // Restored before the checks, and before the temporary folder goes: Windows does not remove a
    // directory that is a process's current one.
    SetCurrentDirectoryW(current_directory);
    EXPECT_EQ(env.shell.themes().current_theme().name, "Zed");
    EXPECT_EQ(folder_listing(data.path()), before);
    EXPECT_TRUE(env.shell.unsaved.empty());
}

TEST_F(ThemesPage, TheSampleFollowsTheSheetsAlignmentAndSpacingWhenThePageComesBack)
{
    struct format_case {
        std::int32_t alignment;
        LONG style_bits;
        std::int32_t before, after;
        std::int32_t sent_before, sent_after;
        bool same_style;
    };
    // Spacing of 4 and 0 is sent as it is, but 0 and 5 as well as 7 and -1 arrive as 0 and 0.
    // Alignment 9 is outside the known values and must give no style bits; merely masked with 3 it
    // would become 1, which is ES_CENTER.
    const format_case cases[] = {
        {1, ES_CENTER, 1, 2, 1, 2, false}, {2, ES_RIGHT, 4, 0, 4, 0, true}, {3, VXS_JUSTIFY, 7, -1, 0, 0, false},
        {9, 0, 3, 3, 3, 3, true},          {0, 0, 0, 5, 0, 0, false},
    };
    open();
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.alignment);
        // The options are changed while the other page is shown, so the sample can pick them up
        // only on the way back.
        sheet->SetActivePage(1);
        options.FormatAlignment = c.alignment;
        options.FormatParagraphSpacingBefore = c.before;
        options.FormatParagraphSpacingAfter = c.after;
        options.FormatParagraphSameStyleNoSpace = c.same_style;
        // Cleared after leaving the page: the checks below then need text, font, effects and
        // spacing all sent again on the return.
        log.clear();
        sheet->SetActivePage(0);
        EXPECT_EQ(GetWindowLongW(sample(), GWL_STYLE) & 3, c.style_bits);
        // Changing the alignment must not lose the other style bits, or the sample would vanish.
        EXPECT_TRUE(GetWindowLongW(sample(), GWL_STYLE) & WS_VISIBLE);
        const vx_paragraph_spacing spacing = log.last(VXM_SETPARAGRAPHSPACING, IDC_THEME_SAMPLE).spacing;
        EXPECT_EQ(spacing.before, c.sent_before);
        EXPECT_EQ(spacing.after, c.sent_after);
        EXPECT_EQ(spacing.same_category_no_space != 0, c.same_style);
        expect_sample_in(distinct_theme());
    }
}

TEST_F(ThemesPage, HostileThemesOpenDrawAndClose)
{
    const std::vector<png_test::hostile_case> pngs = png_test::hostile_cases();
    const std::string png = write_file(data.path(), L"hostile.png", pngs.front().file);
    // Each change is made to a fresh theme, so they do not add up. INT_MIN has no positive
    // counterpart in an int, 300 letters exceed the 32 characters of a LOGFONT face name, and a
    // font style of -1 sets every bit.
    const std::vector<std::function<void(theme&)>> changes = {
        [](theme& t) { t.font_height = INT_MIN; },
        [](theme& t) { t.font_height = INT_MAX; },
        [](theme& t) { t.font_charset = 255; },
        [](theme& t) { t.font_face = std::string(300, 'W'); },
        [](theme& t) { t.category_styles[category_normal].font_style = -1; },
        [](theme& t) { t.category_styles[category_quit].font_style = -1; },
        [](theme& t) { t.background_image_position = 9; },
        [png](theme& t) { t.background_image = png; },
    };
    for (std::size_t index = 0; index < changes.size(); ++index) {
        SCOPED_TRACE(index);
        theme hostile = distinct_theme();
        changes[index](hostile);
        // The changes leave the name alone, and the lookup has to succeed because its result is
        // dereferenced.
        env.shell.themes().change_theme(*env.shell.themes().find_theme(hostile), hostile);
        open();
        // Makes the sheet paint itself; the picture is not examined, since the point is that
        // drawing completes.
        vellix_test::capture(sheet->m_hWnd);
        // The log is not cleared between the rounds, but the last emptying of the sample separates
        // them, so the count stays at eight.
        EXPECT_EQ(sample_paragraphs().size(), 8u);
        sheet.reset();
    }
}

}  // namespace
