// CDialogBase: one class, modal on the stack or modeless on the heap, ends the
// same way either way; and the dialog font.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "dialog_fixture.h"
#include "scripted_dialog.h"
#include "dialogs/dialog_base.h"
#include "dialogs/dialog_font.h"
#include "framework/data_exchange.h"
#include "tests/dialogs/dialog_test_resources.h"

namespace {

using namespace dialog_test;

// A number from 1 to 10.
class form_dialog : public scripted_dialog<CDialogBase> {
public:
    form_dialog(int& destructions, UINT template_id, CWnd* parent)
        : scripted_dialog<CDialogBase>(destructions, template_id, parent)
    {
    }

    // The default lies inside the 1 to 10 that DoDataExchange accepts, so a refusal in these tests
    // comes from the text they type.
    int number = 5;

    void DoDataExchange(CDataExchange* dx) override
    {
        // The order matters: DDX_Text first reads the edit into number, then the range check tests
        // that fresh value and refuses for the same control, which is where the focus is expected
        // afterwards.
        DDX_Text(dx, IDC_TEST_NUMBER, number);
        DDV_MinMaxInt(dx, number, 1, 10);
    }
};

// BM_CLICK is sent, not posted, so validation and any message box have run by the time this
// returns. A valid number may have ended the dialog by then, so callers should not count on the
// reference afterwards.
void press_ok_with(CDialog& dialog, const wchar_t* number)
{
    type_text(dialog.m_hWnd, IDC_TEST_NUMBER, number);
    click(dialog.m_hWnd, IDOK);
}

struct ending {
    const char* name;
    UINT template_id;
    // Run once on the modal and once on the modeless dialog. It is empty for the missing template,
    // where no window opens to act on.
    std::function<void(CDialog&, environment&)> act;
    INT_PTR modal_result;    // 0: the dialog stays open
    bool modeless_created;
    bool modeless_ends;      // destroyed and deleted by the action
    bool focus_on_number;    // where the focus is while the dialog stays
};

class Bases : public DialogTest {};

TEST_F(Bases, ModalAndModelessEndAlike)
{
    // The form accepts 1 to 10, so "7" passes while "42" and "0" bring up the message box. The
    // last row uses that box to destroy the dialog from inside its own OK handling.
    const ending endings[] = {
        {"valid OK", IDD_TEST_FORM, [](CDialog& d, environment&) { press_ok_with(d, L"7"); }, IDOK, true, true,
         false},
        {"invalid OK", IDD_TEST_FORM, [](CDialog& d, environment&) { press_ok_with(d, L"42"); }, 0, true, false,
         true},
        {"Cancel", IDD_TEST_FORM, [](CDialog& d, environment&) { click(d.m_hWnd, IDCANCEL); }, IDCANCEL, true,
         true, false},
        {"Escape", IDD_TEST_FORM,
         [](CDialog& d, environment&) {
             const HWND edit = d.GetDlgItem(IDC_TEST_NAME);
             SetFocus(edit);
             // The key is posted because Escape becomes Cancel in the message loop's dialog key
             // handling; a message sent straight to the edit would bypass the loop.
             PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
             PostMessageW(edit, WM_KEYUP, VK_ESCAPE, 0xC0000001);
         },
         IDCANCEL, true, true, false},
        {"missing template", IDD_TEST_MISSING, nullptr, -1, false, true, false},
        {"destroyed in a box of its own OK", IDD_TEST_FORM,
         [](CDialog& d, environment& env) {
             const HWND window = d.m_hWnd;
             // The handle is captured by value because this answer stays in env after the action
             // has returned and its local variable is gone.
             env.answer_box = [window](const shown_box&) {
                 DestroyWindow(window);
                 return IDOK;
             };
             press_ok_with(d, L"0");
         },
         -1, true, true, false},
    };

    for (const ending& e : endings) {
        SCOPED_TRACE(e.name);
        // Recorded boxes and the answer belong to the shared environment, so they are cleared lest
        // one row's answer act on the next row's dialog.
        env.boxes.clear();
        env.answer_box = nullptr;

        // Modal, on the stack, in the real loop.
        int destructions = 0;
        {
            form_dialog dialog(destructions, e.template_id, &env.main());
            bool stayed = false;
            int focus_inside = 0;
            dialog.script = [&](scripted_dialog<CDialogBase>& d) { e.act(d, env); };
            // Expected to run just where the action left the dialog open. The focus is read before
            // EndDialog(0), which supplies the 0 that the row lists as its modal result.
            dialog.then = [&](scripted_dialog<CDialogBase>& d) {
                focus_inside = GetDlgCtrlID(GetFocus());
                stayed = true;
                d.EndDialog(0);
            };
            EXPECT_EQ(dialog.DoModal(), e.modal_result);
            EXPECT_EQ(stayed, e.modal_result == 0);
            if (e.focus_on_number) {
                EXPECT_EQ(focus_inside, IDC_TEST_NUMBER);
            }
            EXPECT_EQ(dialog.m_hWnd, nullptr);
            // The window is gone but the object must still exist: a stack dialog that deleted
            // itself would be destroyed a second time at the end of this scope.
            EXPECT_EQ(destructions, 0);
        }
        EXPECT_EQ(destructions, 1);
        EXPECT_TRUE(env.main().IsWindowEnabled());
        // In the last row the answer still holds the handle of the modal dialog just destroyed, so
        // it is dropped before the modeless half installs its own.
        env.answer_box = nullptr;

        // Modeless, on the heap, in the program's loop.
        destructions = 0;
        // Nothing here deletes the object: a modeless dialog deletes itself when it ends, and the
        // count at the end of the loop checks that this happens exactly once.
        auto* dialog = new form_dialog(destructions, e.template_id, &env.main());
        HWND window = nullptr;
        dialog->script = [&](scripted_dialog<CDialogBase>& d) {
            // The handle is kept apart from the object, because after a successful action the
            // pointer may refer to a deleted dialog and IsWindow needs the bare handle.
            window = d.m_hWnd;
            d.ShowWindow(SW_SHOW);
            e.act(d, env);
        };
        // When creation fails the dialog must already have deleted itself: the missing template
        // expects one destruction without any further call, so the pointer is dead after false.
        EXPECT_EQ(dialog->CreateModeless(e.template_id, &env.main()), e.modeless_created);
        if (e.modeless_created) {
            // The condition is never true, so this pumps for the full 50 ms, which gives the
            // posted Escape keys time to pass through the loop.
            pump_until([&] { return false; }, std::chrono::milliseconds(50));
            EXPECT_EQ(IsWindow(window) != FALSE, !e.modeless_ends);
            if (e.focus_on_number) {
                EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_TEST_NUMBER);
            }
            if (!e.modeless_ends) {
                EXPECT_EQ(destructions, 0);
                dialog->DestroyWindow();
            }
        }
        EXPECT_EQ(destructions, 1);
    }
}

TEST_F(Bases, AFailedValidationOfAModelessDialogKeepsWhatWasTyped)
{
    int destructions = 0;
    auto* dialog = new form_dialog(destructions, IDD_TEST_FORM, &env.main());
    ASSERT_TRUE(dialog->CreateModeless(IDD_TEST_FORM, &env.main()));
    type_text(dialog->m_hWnd, IDC_TEST_NAME, L"kept");
    // "abc" already fails as an integer, so the complaint is the conversion's and not the range
    // check's. Both edits must keep their text, since a failed OK may not write the members back
    // to the controls.
    press_ok_with(*dialog, L"abc");
    ASSERT_EQ(env.boxes.size(), 1u);
    EXPECT_EQ(env.boxes[0].text, L"Please enter an integer.");
    EXPECT_EQ(item_text(dialog->m_hWnd, IDC_TEST_NUMBER), L"abc");
    EXPECT_EQ(item_text(dialog->m_hWnd, IDC_TEST_NAME), L"kept");
    dialog->DestroyWindow();
    EXPECT_EQ(destructions, 1);
}

// A prompt on the test form, opened by the network or by the user's command.
class test_prompt : public scripted_dialog<CDialogBase> {
public:
    using CDialogBase::prompt_cause;

    test_prompt(int& destructions, prompt_cause cause, CWnd* parent)
        : scripted_dialog<CDialogBase>(destructions, IDD_TEST_FORM, parent)
    {
        // The cause is set in the constructor, before any window exists, so that show_prompt finds
        // it when OnInitDialog runs.
        open_as_prompt(cause);
    }

    BOOL OnInitDialog() override
    {
        scripted_dialog<CDialogBase>::OnInitDialog();
        // The result goes back to the system as OnInitDialog's answer: FALSE stops it from moving
        // the focus into the dialog, which a prompt that waits depends on.
        return show_prompt();
    }
};

// Where the keyboard is and what is disabled while a prompt is open.
struct prompt_sight {
    bool prompt_active;
    bool focus_in_prompt;
    bool main_enabled;
    // Lets a whole sight be compared at once, including against an empty optional, which equals no
    // sight.
    bool operator==(const prompt_sight&) const = default;
};

// The user types in an edit of the main window when the prompt opens. A prompt
// that waits for the user leaves the keyboard there and disables nothing, modal
// or modeless; one that disables the main window has the keyboard.
TEST_F(Bases, APromptThatWaitsDisablesNothingAndOneThatDisablesHasTheKeyboard)
{
    const HWND typing = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, env.main().m_hWnd,
                                        nullptr, nullptr, nullptr);
    struct prompt_case {
        const char* name;
        test_prompt::prompt_cause cause;
        bool user_typing;
        prompt_sight modal, modeless;
    };
    // Modal and modeless differ in the last value alone, and only when the prompt takes the
    // keyboard: a modal one then disables the main window, a modeless one leaves it enabled.
    const prompt_case cases[] = {
        {"the network's while the user types", test_prompt::prompt_cause::network, true, {false, false, true},
         {false, false, true}},
        {"the network's while the user types nowhere", test_prompt::prompt_cause::network, false,
         {true, true, false}, {true, true, true}},
        {"the user's command", test_prompt::prompt_cause::users_command, true, {true, true, false},
         {true, true, true}},
    };
    const auto sight = [&](HWND prompt) {
        return prompt_sight{GetActiveWindow() == prompt, IsChild(prompt, GetFocus()) != FALSE,
                            env.main().IsWindowEnabled() != FALSE};
    };
    for (const prompt_case& c : cases) {
        SCOPED_TRACE(c.name);
        env.shell.typing = c.user_typing;
        env.main().SetForegroundWindow();
        SetFocus(typing);

        int destructions = 0;
        // Stays empty if the script never runs, so a prompt that failed to open cannot pass the
        // comparison below.
        std::optional<prompt_sight> modal;
        {
            test_prompt prompt(destructions, c.cause, &env.main());
            prompt.script = [&](scripted_dialog<CDialogBase>& d) {
                modal = sight(d.m_hWnd);
                EXPECT_TRUE(d.IsWindowVisible());
                EXPECT_EQ(GetWindow(d.m_hWnd, GW_OWNER), nullptr) << "a window of its own";
                EXPECT_NE(GetWindowLongW(d.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
                d.EndDialog(IDCANCEL);
            };
            EXPECT_EQ(prompt.DoModal(), IDCANCEL);
        }
        EXPECT_EQ(modal, c.modal);
        EXPECT_TRUE(env.main().IsWindowEnabled());
        if (!c.modal.prompt_active) {
            EXPECT_EQ(GetFocus(), typing);
        }

        // The modal half may have moved activation and focus, so the modeless half sets up the
        // same starting point again.
        env.main().SetForegroundWindow();
        SetFocus(typing);
        auto* prompt = new test_prompt(destructions, c.cause, &env.main());
        ASSERT_TRUE(prompt->CreateModeless(IDD_TEST_FORM, &env.main()));
        EXPECT_EQ(sight(prompt->m_hWnd), c.modeless);
        prompt->DestroyWindow();
        // One counter serves both halves: the stack prompt made it 1, the heap prompt makes it 2.
        EXPECT_EQ(destructions, 2);
    }
    DestroyWindow(typing);
}

// The dialog font.

std::wstring face_of(HWND window)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    // A control that was never given a font answers WM_GETFONT with null and draws in the system
    // font.
    if (!font) return L"(none)";
    LOGFONTW description{};
    GetObjectW(font, sizeof description, &description);
    return description.lfFaceName;
}

// A form with one child in Arial and one without a font, as a dialog that
// sets fonts of its own has them before the substitution.
class font_dialog : public CDialogBase {
public:
    explicit font_dialog(UINT template_id, CWnd* parent) : CDialogBase(template_id, parent) {}

    // A member because WM_SETFONT does not hand over the font: it has to live as long as the
    // control that draws with it.
    CFont arial;
    HWND bare_child = nullptr;

    BOOL OnInitDialog() override
    {
        if (HWND name = GetDlgItem(IDC_TEST_NAME)) {
            arial.CreatePointFont(90, L"Arial");
            ::SendMessageW(name, WM_SETFONT, reinterpret_cast<WPARAM>(arial.GetSafeHandle()), FALSE);
            bare_child = CreateWindowExW(0, L"STATIC", L"bare", WS_CHILD, 0, 0, 10, 10, m_hWnd, nullptr, nullptr,
                                         nullptr);
        }
        // Called last so that both children are there when the base class runs; a bare child
        // created after it would miss the substitute that the test expects on it.
        return CDialogBase::OnInitDialog();
    }
};

// What a dialog's controls show. (The dialog's own font is only what it
// reports: the system's dialog procedure keeps the template's.)
struct font_look {
    std::wstring template_child, arial_child, bare_child;
    HFONT font;   // of the template child
};

font_look open_and_look(environment& env, UINT template_id)
{
    auto* dialog = new font_dialog(template_id, &env.main());
    if (!dialog->CreateModeless(template_id, &env.main())) return {};
    const HWND template_child = dialog->GetDlgItem(IDC_TEST_NUMBER);
    // Everything is read before DestroyWindow, which also ends the dialog object. The HFONT is
    // kept for comparing handles, not for drawing.
    font_look look{face_of(template_child), face_of(dialog->GetDlgItem(IDC_TEST_NAME)), face_of(dialog->bare_child),
                   reinterpret_cast<HFONT>(SendMessageW(template_child, WM_GETFONT, 0, 0))};
    dialog->DestroyWindow();
    return look;
}

TEST(DialogFont, TheSubstituteReplacesTheTemplateFaceOnlyAndIsReadOnce)
{
    struct font_case {
        const char* name;
        std::optional<std::wstring> substitute;
        const wchar_t* expected;   // the face of the controls in the template's font
    };
    // A LOGFONT face name holds 32 characters including the terminator, so 31 is the longest that
    // fits and 32 must be turned down. A null expectation stands for the substitute itself.
    const font_case cases[] = {
        {"a substitute", L"Tahoma", L"Tahoma"},
        {"none registered", std::nullopt, L"MS Shell Dlg"},
        {"empty", L"", L"MS Shell Dlg"},
        {"too long for a face name", std::wstring(32, L'x'), L"MS Shell Dlg"},
        {"the longest face name", std::wstring(31, L'x'), nullptr},
    };
    for (const font_case& c : cases) {
        SCOPED_TRACE(c.name);
        int reads = 0;
        // Each case needs an environment with its own reader, so the test does without the fixture
        // and checks the warnings itself at the end.
        environment env(L"Quillmere Dialog Tests", [&] {
            ++reads;
            return c.substitute;
        });
        const std::wstring expected = c.expected ? c.expected : *c.substitute;

        const font_look first = open_and_look(env, IDD_TEST_FORM);
        EXPECT_EQ(first.template_child, expected);
        // The bare child follows the substitution: with Tahoma it shows Tahoma, with no usable
        // substitute it keeps no font and reports "(none)".
        EXPECT_EQ(first.bare_child, expected == L"MS Shell Dlg" ? L"(none)" : expected);
        EXPECT_EQ(first.arial_child, L"Arial");

        const font_look arial = open_and_look(env, IDD_TEST_ARIAL);
        EXPECT_EQ(arial.template_child, L"Arial");

        const font_look second = open_and_look(env, IDD_TEST_FORM);
        EXPECT_EQ(second.template_child, expected);
        // Without a substitute each dialog has the font the system made for it from the template,
        // so equal handles can be expected only when one was applied.
        if (expected != L"MS Shell Dlg") {
            EXPECT_EQ(second.font, first.font) << "one font for every dialog";
        }
        // Three dialogs have opened by now, yet the reader may have run only once.
        EXPECT_EQ(reads, 1);
        EXPECT_TRUE(env.warnings.empty());
    }
}

}  // namespace
