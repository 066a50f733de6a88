/*
 * Follows documents, frames and views from opening to closing and checks the route a command takes
 * between them. The small classes here write what happens to them into one shared log, and the
 * tests compare it with the expected order, usually clearing it first to drop the events of
 * opening. The fixture registers a template that makes a document, then its frame, then its view.
 * Closing may delete all three objects, so tests keep window handles and static counters for what
 * they check afterwards.
 */
#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/frame_wnd.h"
#include "framework/view.h"
#include "framework/win_app.h"

#include "framework/app_test_resources.h"
#include "framework/app_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the document, frame and view classes of these tests did, in order.
std::vector<std::string> events;
// The document under construction, as the program hands it to its frames and views.
class chat_doc* creating_document = nullptr;

// Announces itself through creating_document in its constructor, so the frame and view made after
// it can record whether a document already existed. Its destructor clears the pointer only if it
// still refers to this object, so a newer document is not forgotten and no dangling pointer is
// left.
class chat_doc : public CDocument {
public:
    chat_doc()
    {
        events.push_back("document");
        creating_document = this;
    }
    ~chat_doc() override
    {
        events.push_back("document gone");
        if (creating_document == this) creating_document = nullptr;
    }

    void OnCloseDocument() override
    {
        // Logged before the base class runs, because that call may delete the document. For the
        // same reason nothing may follow it.
        events.push_back("close document");
        CDocument::OnCloseDocument();
    }

protected:
    void OnDocOnly() { events.push_back("doc command"); }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

// This command also has an entry in the application's map, so the log shows which of the two was
// asked first.
constinit const fw::message_entry chat_doc::message_entries[] = {
    fw::on_command<&chat_doc::OnDocOnly>(ID_TEST_DOC_ONLY),
};
// Commands that are not found here are looked up in the map of CDocument.
constinit const fw::message_map chat_doc::messages{&CDocument::messages, chat_doc::message_entries};

class chat_frame : public CFrameWnd {
public:
    // Shows in the log whether the frame was made as part of opening a document or on its own.
    chat_frame() { events.push_back(creating_document ? "frame with document" : "frame without document"); }

protected:
    void OnFrameOnly() { events.push_back("frame command"); }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry chat_frame::message_entries[] = {
    fw::on_command<&chat_frame::OnFrameOnly>(ID_TEST_FRAME_ONLY),
};
constinit const fw::message_map chat_frame::messages{&CFrameWnd::messages, chat_frame::message_entries};

class chat_view : public CFormView {
public:
    // The hint and hint object of each update in order of arrival, so a test sees both how many
    // came and which were left out.
    std::vector<std::pair<LPARAM, LPARAM>> updates;
    int activations = 0;
    int deactivations = 0;

    // Static, so it can still be read when the view it counted no longer exists.
    static inline int deleted = 0;

    chat_view() : CFormView(IDD_FORM) { events.push_back(creating_document ? "view with document" : "view without document"); }
    ~chat_view() override { ++deleted; }

    void OnUpdate(CView* sender, LPARAM hint, LPARAM hint_object) override
    {
        updates.emplace_back(hint, hint_object);
        CFormView::OnUpdate(sender, hint, hint_object);
    }

    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override
    {
        // The conditional picks one of the two counters itself, not a copy of its value, so the
        // increment changes the member.
        ++(activate ? activations : deactivations);
        CFormView::OnActivateView(activate, activated, deactivated);
    }

protected:
    void OnOk() { events.push_back("view ok"); }
    void OnCopy() { events.push_back("view copy"); }
    // Closes the document, and with it this view's own window, from inside a command of the view.
    // Afterwards it touches just a local value and static data, so the check is valid even if the
    // view has already been deleted, which is the very thing it reports.
    void OnCloseDoc()
    {
        const int deleted_before = deleted;
        GetDocument()->OnCloseDocument();
        events.push_back(deleted == deleted_before ? "handler ends" : "view deleted inside its handler");
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

// IDOK stands here as an ordinary command, since Enter in a form is expected to arrive as one.
constinit const fw::message_entry chat_view::message_entries[] = {
    fw::on_command<&chat_view::OnOk>(IDOK),
    fw::on_command<&chat_view::OnCopy>(ID_EDIT_COPY),
    fw::on_command<&chat_view::OnCloseDoc>(ID_TEST_CLOSE_DOC),
};
constinit const fw::message_map chat_view::messages{&CFormView::messages, chat_view::message_entries};

class docview_app : public CWinApp {
protected:
    void OnAppOnly() { events.push_back("app command"); }
    void OnFileNewCommand() { events.push_back("app file new"); }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

// The document's command is listed here too, with a handler that logs "app command". If routing
// asked the application before the document, the log would give it away.
constinit const fw::message_entry docview_app::message_entries[] = {
    fw::on_command<&docview_app::OnAppOnly>(ID_TEST_APP_ONLY),
    fw::on_command<&docview_app::OnFileNewCommand>(ID_FILE_NEW),
    fw::on_command<&docview_app::OnAppOnly>(ID_TEST_DOC_ONLY),
};
// Entries of this class are found before those of CWinApp, which is how the handler for
// ID_FILE_NEW above takes the place of one in the base class.
constinit const fw::message_map docview_app::messages{&CWinApp::messages, docview_app::message_entries};

CString title_of(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

class DocView : public testing::Test {
protected:
    docview_app app;
    // Does not own the template: SetUp hands that to the application, which the fixture holds as
    // well, so the pointer lasts as long as the test.
    CMultiDocTemplate* chat_template = nullptr;

    void SetUp() override
    {
        // The log is global, so without this a test would begin with the events of the one before.
        events.clear();
        app.m_nCmdShow = SW_SHOWNORMAL;
        // The template receives a factory for each of the three classes and uses them whenever a
        // document or another frame is opened.
        auto made = std::make_unique<CMultiDocTemplate>(IDR_CHAT, fw::make_document<chat_doc>(),
                                                        fw::make_frame<chat_frame>(), fw::make_view<chat_view>());
        // Taken before the move below, which leaves the unique_ptr empty.
        chat_template = made.get();
        app.AddDocTemplate(std::move(made));
    }

    void TearDown() override
    {
        // Closes what the test left open while the application and its template still exist.
        app.CloseAllDocuments(FALSE);
        // Closing the main frame posts a quit message, which must not reach the message loop of
        // the next test.
        fw_test::take_quit_message();
    }

    chat_doc* open()
    {
        // A null path asks for a new, untitled document. The cast gives null both when opening
        // fails and when the class is not the expected one.
        auto* document = dynamic_cast<chat_doc*>(chat_template->OpenDocumentFile(nullptr));
        // Construction is over, so frames and views made later do not count as part of opening
        // this document.
        creating_document = nullptr;
        return document;
    }

    static CFrameWnd* frame_of(CDocument* document, std::size_t index = 0)
    {
        // at() throws for a missing view, which makes the test fail at this spot instead of
        // reading past the end.
        return document->GetViews().at(index)->GetParentFrame();
    }

    static chat_view* view_of(CDocument* document, std::size_t index = 0)
    {
        return dynamic_cast<chat_view*>(document->GetViews().at(index));
    }

    // Pumps what is waiting through the application's loop functions.
    void pump()
    {
        MSG message;
        // PM_NOREMOVE leaves the message for PumpMessage to fetch and translate. Peeking first
        // avoids blocking on an empty queue, and the limit of 50 stops messages that keep
        // producing new ones.
        for (int step = 0; step < 50 && PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); ++step) {
            // Stays in the queue, where TearDown takes it out.
            if (message.message == WM_QUIT) break;
            app.PumpMessage();
        }
    }
};

TEST_F(DocView, DocumentIsMadeBeforeItsFrameAndView)
{
    chat_doc* document = open();
    ASSERT_NE(document, nullptr);
    // A frame or view made too early would have logged "without document" instead.
    const std::vector<std::string> expected{"document", "frame with document", "view with document"};
    EXPECT_EQ(events, expected);
    ASSERT_EQ(document->GetViews().size(), 1u);
    CFrameWnd* frame = frame_of(document);
    EXPECT_EQ(frame->GetActiveView(), document->GetFirstView());
    EXPECT_EQ(frame->GetActiveDocument(), document);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(document->GetFirstView()->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(title_of(*frame), L"Chat1 - Test Frame");
    EXPECT_EQ(chat_template->GetDocuments().size(), 1u);
}

// The number after the colon appears only while a document has more than one frame. A second frame
// therefore has to rename the first as well, and closing it takes the number away again.
TEST_F(DocView, FramesOfOneDocumentAreNumberedAndFollowItsTitle)
{
    chat_doc* document = open();
    CFrameWnd* first = frame_of(document);
    CFrameWnd* second = chat_template->CreateNewFrame(document, first);
    ASSERT_NE(second, nullptr);
    // Creating the frame does not finish it: this step gives the new view its first update and
    // brings the frame into use.
    chat_template->InitialUpdateFrame(second, document);

    EXPECT_EQ(title_of(*first), L"Chat1:1 - Test Frame");
    EXPECT_EQ(title_of(*second), L"Chat1:2 - Test Frame");
    // One call on the document has to reach the titles of both frames, each keeping its own
    // number.
    document->SetTitle(L"#quillmere");
    EXPECT_EQ(title_of(*first), L"#quillmere:1 - Test Frame");
    EXPECT_EQ(title_of(*second), L"#quillmere:2 - Test Frame");

    // Closing one of two frames closes only that frame.
    second->SendMessage(WM_CLOSE);
    ASSERT_EQ(document->GetViews().size(), 1u);
    EXPECT_EQ(title_of(*first), L"#quillmere - Test Frame");
    // A view is left, so the document must not have begun to close.
    EXPECT_EQ(std::count(events.begin(), events.end(), "close document"), 0);
}

// The close message goes to the frame, yet the document has to go too, as no view of it would be
// left.
TEST_F(DocView, ClosingTheLastFrameClosesTheDocument)
{
    chat_doc* document = open();
    // The frame object does not survive the close, so the handle is kept to ask Windows about it.
    const HWND frame = frame_of(document)->GetSafeHwnd();
    events.clear();
    SendMessageW(frame, WM_CLOSE, 0, 0);
    const std::vector<std::string> expected{"close document", "document gone"};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_TRUE(chat_template->GetDocuments().empty());
}

TEST_F(DocView, ClosedFramesLeaveNoAcceleratorTablesBehind)
{
    chat_doc* first = open();
    const HACCEL table = frame_of(first)->m_hAccelTable;
    ASSERT_NE(table, nullptr);
    frame_of(first)->SendMessage(WM_CLOSE);

    // A second frame from the same resource may be given the same table again, so the first handle
    // staying valid is no fault in that case. Otherwise CopyAcceleratorTableW, which returns the
    // number of entries when it has no buffer, gives 0 for a table already destroyed.
    chat_doc* second = open();
    // The table went with its frame, or the next frame of the resource shares it.
    EXPECT_TRUE(frame_of(second)->m_hAccelTable == table || CopyAcceleratorTableW(table, nullptr, 0) == 0);
}

TEST_F(DocView, DocumentGoesWithItsLastViewEvenWithoutOnCloseDocument)
{
    chat_doc* document = open();
    events.clear();
    // Destroys the window without WM_CLOSE, so the frame is never asked to close. The document has
    // to notice by itself that its last view has gone, and the log must look the same as for a
    // normal close.
    frame_of(document)->DestroyWindow();
    const std::vector<std::string> expected{"close document", "document gone"};
    EXPECT_EQ(events, expected);
}

TEST_F(DocView, UpdatesReachEveryViewButTheSender)
{
    chat_doc* document = open();
    CFrameWnd* second = chat_template->CreateNewFrame(document, frame_of(document));
    chat_template->InitialUpdateFrame(second, document);
    chat_view* first_view = view_of(document, 0);
    chat_view* second_view = view_of(document, 1);
    // The initial update asked each view to fill itself once.
    EXPECT_EQ(first_view->updates.size(), 1u);
    EXPECT_EQ(second_view->updates.size(), 1u);

    // The sender is skipped because it already knows of its own change. So {0, 2} is missing from
    // the first view's list and present in the second's.
    document->UpdateAllViews(first_view, 0, 2);
    // With no sender nobody is skipped, and both lists end with {77, 1}.
    document->UpdateAllViews(nullptr, 77, 1);
    const std::vector<std::pair<LPARAM, LPARAM>> first_expected{{0, 0}, {77, 1}};
    const std::vector<std::pair<LPARAM, LPARAM>> second_expected{{0, 0}, {0, 2}, {77, 1}};
    EXPECT_EQ(first_view->updates, first_expected);
    EXPECT_EQ(second_view->updates, second_expected);
}

// A command sent to the frame is offered to the active view, its document, the frame and then the
// application until one handles it.
TEST_F(DocView, CommandsRouteFromTheFrameThroughViewDocumentFrameAndApplication)
{
    chat_doc* document = open();
    CFrameWnd* frame = frame_of(document);
    CView* view = document->GetFirstView();
    events.clear();

    frame->SendMessage(WM_COMMAND, ID_TEST_DOC_ONLY);     // the document comes before the application
    frame->SendMessage(WM_COMMAND, ID_TEST_FRAME_ONLY);
    frame->SendMessage(WM_COMMAND, ID_TEST_APP_ONLY);
    frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    // Sent to the view, a command reaches the view and its document only.
    view->SendMessage(WM_COMMAND, ID_TEST_FRAME_ONLY);
    view->SendMessage(WM_COMMAND, ID_TEST_APP_ONLY);
    view->SendMessage(WM_COMMAND, ID_TEST_DOC_ONLY);

    // Seven commands are sent and five are logged. The frame's and the application's commands
    // leave no trace when sent to the view, as its route stops at the document.
    const std::vector<std::string> expected{"doc command", "frame command", "app command", "app file new",
                                            "doc command"};
    EXPECT_EQ(events, expected);
}

// The view's window is destroyed while one of its member functions is still running. Deleting the
// object at that moment would leave the handler with a dead this pointer, so the deletion has to
// wait until the handler returns.
TEST_F(DocView, AViewThatClosesItsDocumentInACommandIsDeletedAfterTheHandler)
{
    // The command reaches the view through its frame's routing or through its own window.
    for (const bool through_frame : {true, false}) {
        SCOPED_TRACE(through_frame ? "through the frame" : "to the view");
        chat_doc* document = open();
        CView* view = document->GetFirstView();
        // Fetched before the command, which destroys the frame as well as the view.
        const HWND frame = frame_of(document)->GetSafeHwnd();
        const HWND target = through_frame ? frame : view->GetSafeHwnd();
        const int deleted_before = chat_view::deleted;
        events.clear();

        // Sent, not posted, so the handler and the delayed deletion are both over when the call
        // returns.
        SendMessageW(target, WM_COMMAND, ID_TEST_CLOSE_DOC, 0);
        const std::vector<std::string> expected{"close document", "document gone", "handler ends"};
        EXPECT_EQ(events, expected);
        // "handler ends" in the log proves the view was alive inside its handler. This proves it
        // is gone now, and was deleted once, not twice.
        EXPECT_EQ(chat_view::deleted, deleted_before + 1);
        EXPECT_FALSE(IsWindow(frame));
    }
}

TEST_F(DocView, EnterInTheFormReachesIdOkAndEscapeLeavesItOpen)
{
    chat_doc* document = open();
    CView* view = document->GetFirstView();
    const HWND input = view->GetDlgItem(IDC_FORM_INPUT);
    SetFocus(input);
    ASSERT_EQ(GetFocus(), input);
    events.clear();

    // Posted to the edit control, so the key has to pass through the loop's translation, where a
    // form treats Enter like a dialog does. A sent message would go round that step.
    PostMessageW(input, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(input, WM_KEYUP, VK_RETURN, 0);
    pump();
    EXPECT_EQ(std::count(events.begin(), events.end(), "view ok"), 1);

    // Fetched before Escape is pressed, so the checks stay valid even if the key were to close the
    // frame.
    const HWND frame = frame_of(document)->GetSafeHwnd();
    // The Enter handling may have moved the focus, so it is put back before the second key.
    SetFocus(input);
    PostMessageW(input, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(input, WM_KEYUP, VK_ESCAPE, 0);
    pump();
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_TRUE(IsWindow(input));
    EXPECT_EQ(std::count(events.begin(), events.end(), "close document"), 0);
}

TEST_F(DocView, FrameAcceleratorReachesTheViewWhileAnEditOfTheFormHasTheFocus)
{
    chat_doc* document = open();
    CView* view = document->GetFirstView();
    const HWND input = view->GetDlgItem(IDC_FORM_INPUT);
    SetFocus(input);
    ASSERT_EQ(GetFocus(), input);
    events.clear();

    {
        // Accelerators are matched against the thread's keyboard state, which a posted message
        // does not change. Control therefore has to be marked as down there, or this would be a
        // plain C. The block ends before the checks, so the state is held only while pumping.
        const fw_test::scoped_keyboard_state keys;
        keys.set(VK_CONTROL, keys.down);
        PostMessageW(input, WM_KEYDOWN, 'C', 0);
        pump();
    }

    // Exactly one entry: the accelerator of the frame was tried before the edit control could use
    // the key itself, and its command went on to the view.
    const std::vector<std::string> expected{"view copy"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(GetFocus(), input);
}

TEST_F(DocView, FormKeepsItsFocusControlAcrossDeactivation)
{
    chat_doc* document = open();
    CFrameWnd* frame = frame_of(document);
    CView* view = document->GetFirstView();
    const HWND input = view->GetDlgItem(IDC_FORM_INPUT);
    SetFocus(input);

    frame->SetActiveView(nullptr);   // the form remembers the control
    // Takes the focus away, so the result at the end can only come from the form restoring it.
    SetFocus(nullptr);
    frame->SetActiveView(view);
    // The frame does not keep the focus itself but passes it to the active view, and the form then
    // passes it to the control it remembered.
    frame->SendMessage(WM_SETFOCUS);
    EXPECT_EQ(GetFocus(), input);
}

TEST_F(DocView, ActivationNotifiesTheOldViewAndReactivatesTheActiveOne)
{
    chat_doc* document = open();
    CFrameWnd* frame = frame_of(document);
    chat_view* view = view_of(document);
    // Opening the document may have activated the view already, so the test counts from here and
    // not from zero.
    const int activations = view->activations;

    frame->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(view->activations, activations + 1);
    // The high word of wParam is nonzero for a minimised window, and activating one of those must
    // not reach the view.
    frame->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);   // minimised: no
    EXPECT_EQ(view->activations, activations + 1);

    // Clearing the active view has to tell the old one that it is no longer active, once.
    frame->SetActiveView(nullptr);
    EXPECT_EQ(view->deactivations, 1);
    EXPECT_EQ(frame->GetActiveView(), nullptr);
}

// The frame of the first document doubles as the main window. Closing it ends the program, so the
// second document has to close as well, though its own frame received no message.
TEST_F(DocView, MainFrameCloseClosesAllDocumentsAndEndsTheLoop)
{
    chat_doc* first = open();
    chat_doc* second = open();
    CFrameWnd* main = frame_of(first);
    // Both frame objects are deleted by the close, so only their handles can be asked about
    // afterwards.
    const HWND main_window = main->GetSafeHwnd();
    const HWND other_window = frame_of(second)->GetSafeHwnd();
    app.m_pMainWnd = main;
    events.clear();

    main->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(main_window));
    EXPECT_FALSE(IsWindow(other_window));
    EXPECT_EQ(std::count(events.begin(), events.end(), "document gone"), 2);
    // A pointer left behind would dangle, since the frame it named has been deleted.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(fw_test::take_quit_message(), 0);
}

TEST_F(DocView, HideApplicationHidesOtherTopLevelFrames)
{
    chat_doc* first = open();
    chat_doc* second = open();
    // Only one frame is the main window. The other is an independent top-level window, which would
    // stay on the screen if hiding stopped at the main one.
    app.m_pMainWnd = frame_of(first);
    CFrameWnd* detached = frame_of(second);
    ASSERT_TRUE(detached->IsWindowVisible());
    app.HideApplication();
    EXPECT_FALSE(frame_of(first)->IsWindowVisible());
    EXPECT_FALSE(detached->IsWindowVisible());
    // TearDown then closes this frame like any other and not as the main window.
    app.m_pMainWnd = nullptr;
}

TEST_F(DocView, MenuUpdateRoutesPopupsThroughTheirFirstItemAndSkipsTheSystemMenu)
{
    auto* frame = new chat_frame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW));
    const HMENU edit = GetSubMenu(frame->GetMenu(), 1);
    // Grays the item by hand first, so the test can tell an update that was skipped from one that
    // ran and enabled it.
    EnableMenuItem(edit, 2, MF_BYPOSITION | MF_GRAYED);

    // The high word of lParam says that the popup is the system menu. Its items are not commands
    // of the program, so the update has to leave the menu alone.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), MAKELPARAM(1, TRUE));
    EXPECT_NE(GetMenuState(edit, ID_TEST_FRAME_ONLY, MF_BYCOMMAND) & MF_GRAYED, 0u);   // untouched

    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), MAKELPARAM(1, FALSE));
    // The frame's map has a handler for this command, which is enough to enable the item again.
    EXPECT_EQ(GetMenuState(edit, ID_TEST_FRAME_ONLY, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(edit, 32899, MF_BYCOMMAND) & MF_GRAYED, 0u);   // nobody handles it
    // The popup is never grayed for want of a handler of its first item.
    EXPECT_EQ(GetMenuState(edit, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
    // This frame was made without the template and belongs to no document, so closing all
    // documents in TearDown would not reach it.
    frame->DestroyWindow();
}

TEST_F(DocView, IdleUpdateRenamesAFrameThatAskedForIt)
{
    chat_doc* document = open();
    CFrameWnd* frame = frame_of(document);
    app.m_pMainWnd = frame;
    // Writes the member directly and not through SetTitle, so the frames are not told and the
    // caption stays as it was.
    document->m_strTitle = L"renamed";
    // Only marks the title as out of date. The caption is rebuilt in the idle call that follows,
    // so several requests can share one update.
    frame->DelayUpdateFrameTitle();
    app.OnIdle(0);
    EXPECT_EQ(title_of(*frame), L"renamed - Test Frame");
    app.m_pMainWnd = nullptr;
}

} // namespace
