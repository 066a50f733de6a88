/*
 * Implements a small MDI program that tests can drive: a main frame that builds its five bars
 * while it is being created, and chat windows made of a document, a child frame and a form view.
 * start registers the chat template, then creates and shows the frame; open_chat uses that
 * template, so start has to come first. Several command handlers and the document's constructor
 * and destructor append strings to one shared event list, from which a test learns what ran and in
 * which order.
 */
#include "framework/test_mdi_frame.h"

#include "framework/frame_test_resources.h"

namespace fw_test {

std::vector<std::string>& frame_events()
{
    // Built on the first call and kept for the rest of the process, so entries from an earlier
    // test stay until someone clears them.
    static std::vector<std::string> events;
    return events;
}

// fixed_bar

fixed_bar::fixed_bar(int thickness, COLORREF colour, const wchar_t* label)
    : thickness(thickness), colour_(colour), label_(label)
{
    SetBorders(0, 0, 0, 0);
}

BOOL fixed_bar::Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(nullptr, style, parent, id); }

SIZE fixed_bar::CalcFixedLayout(BOOL, BOOL horizontal)
{
    // 32768 is the length asked for along the side, and thickness the other dimension. A thickness
    // of 28 gives 32768 by 28 for a top bar; 120 gives 120 by 32768 for a left one.
    return horizontal ? SIZE{32768, thickness} : SIZE{thickness, 32768};
}

void fixed_bar::DoPaint(HDC dc)
{
    RECT client;
    GetClientRect(&client);
    const HBRUSH brush = CreateSolidBrush(colour_);
    FillRect(dc, &client, brush);
    // FillRect does not take the brush over, so without this each paint would leak a GDI object.
    DeleteObject(brush);
    DrawBorders(dc, client);
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(dc, label_, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
}

// test_mdi_frame

constinit const fw::message_entry test_mdi_frame::message_entries[] = {
    fw::on_message<&test_mdi_frame::OnCreate>(WM_CREATE),
    fw::on_command<&test_mdi_frame::OnFrameCommand>(ID_TEST_FRAME_COMMAND),
    fw::on_command<&test_mdi_frame::OnChecked>(ID_TEST_CHECKED),
    fw::on_update<&test_mdi_frame::OnUpdateChecked>(ID_TEST_CHECKED),
    fw::on_command<&test_mdi_frame::OnDisabled>(ID_TEST_DISABLED),
    fw::on_update<&test_mdi_frame::OnUpdateDisabled>(ID_TEST_DISABLED),
};
constinit const fw::message_map test_mdi_frame::messages{&CMDIFrameWnd::messages, test_mdi_frame::message_entries};

LRESULT test_mdi_frame::OnCreate(WPARAM wparam, LPARAM lparam)
{
    // The bars become children of this window, so the base part must succeed first. Returning -1
    // from WM_CREATE makes Windows destroy the frame and fail its creation.
    if (CFrameWnd::OnCreate(wparam, lparam) == -1) return -1;

    // The count 4 passed to SetIndicators below must change together with this array.
    static constexpr UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!tool_bar.CreateEx(this, TBSTYLE_FLAT,
                           WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY |
                               CBRS_SIZE_DYNAMIC) ||
        !tool_bar.LoadToolBar(IDR_MDI_FRAME))
        return -1;
    if (!status_bar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP) ||
        !status_bar.SetIndicators(indicators, 4))
        return -1;
    tool_bar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&tool_bar);

    if (!top_bar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_TEST_TOP_BAR) ||
        !bottom_bar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, ID_TEST_BOTTOM_BAR) ||
        !left_bar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_LEFT, ID_TEST_LEFT_BAR))
        return -1;
    // Runs after the last bar exists, so one layout takes account of them all.
    RecalcLayout();
    return 0;
}

void test_mdi_frame::OnFrameCommand() { frame_events().push_back("frame command"); }

void test_mdi_frame::OnChecked() { checked = !checked; }

void test_mdi_frame::OnUpdateChecked(CCmdUI* cmd_ui) { cmd_ui->SetCheck(checked ? 1 : 0); }

// The handler logs so that a run in spite of OnUpdateDisabled shows up in the event list.
void test_mdi_frame::OnDisabled() { frame_events().push_back("disabled command ran"); }

void test_mdi_frame::OnUpdateDisabled(CCmdUI* cmd_ui) { cmd_ui->Enable(FALSE); }

// test_document

test_document::test_document() { frame_events().push_back("document"); }

test_document::~test_document() { frame_events().push_back("document gone"); }

// test_child_frame

void test_child_frame::ActivateFrame(int show)
{
    // With forced_show at -1 the caller's value passes through; with SW_HIDE, which is 0, even a
    // call with SW_SHOW passes 0 on.
    CMDIChildWnd::ActivateFrame(forced_show == -1 ? show : forced_show);
}

// test_view

constinit const fw::message_entry test_view::message_entries[] = {
    fw::on_command<&test_view::OnChildOnly>(ID_TEST_CHILD_ONLY),
    fw::on_command<&test_view::OnCloseChat>(ID_TEST_CLOSE_CHAT),
    fw::on_message<&test_view::OnPaint>(WM_PAINT),
};
constinit const fw::message_map test_view::messages{&CFormView::messages, test_view::message_entries};

test_view::test_view() : CFormView(IDD_CHILD_FORM) {}

void test_view::OnChildOnly()
{
    CDocument* document = GetDocument();
    CString title = document ? document->GetTitle() : CString();
    // Each wide character is narrowed to one char, so the logged title matches the real one for
    // ASCII titles.
    frame_events().push_back("child command in " + std::string(title.view().begin(), title.view().end()));
}

void test_view::OnCloseChat()
{
    // After the close, the code reads just static counters and locals, so the comparison works
    // even if this view has been deleted by then.
    const int views_before = deleted;
    const int frames_before = test_child_frame::deleted;
    GetDocument()->OnCloseDocument();
    const bool kept = deleted == views_before && test_child_frame::deleted == frames_before;
    frame_events().push_back(kept ? "close handler ends" : "deleted inside the close handler");
}

LRESULT test_view::OnPaint(WPARAM, LPARAM)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc && GetDocument()) {
        RECT client;
        GetClientRect(&client);
        client.top += 40;
        SetBkMode(dc, TRANSPARENT);
        const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        DrawTextW(dc, GetDocument()->GetTitle(), -1, &client, DT_CENTER | DT_TOP | DT_SINGLELINE);
        SelectObject(dc, old);
    }
    // Must run even when nothing was drawn: it ends the BeginPaint above.
    EndPaint(m_hWnd, &paint);
    return 0;
}

// test_mdi_app

constinit const fw::message_entry test_mdi_app::message_entries[] = {
    fw::on_command<&test_mdi_app::OnFileNew>(ID_FILE_NEW),
};
constinit const fw::message_map test_mdi_app::messages{&CWinApp::messages, test_mdi_app::message_entries};

bool test_mdi_app::start(int show)
{
    auto made = std::make_unique<CMultiDocTemplate>(IDR_MDI_CHILD, fw::make_document<test_document>(),
                                                    fw::make_frame<test_child_frame>(), fw::make_view<test_view>());
    // The pointer is taken before the move, which leaves made empty. It does not own the template.
    chat_template = made.get();
    AddDocTemplate(std::move(made));

    frame = new test_mdi_frame;
    if (!frame->LoadFrame(IDR_MDI_FRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        frame = nullptr;
        return false;
    }
    m_pMainWnd = frame;
    frame->ShowWindow(show);
    frame->UpdateWindow();
    return true;
}

test_document* test_mdi_app::open_chat(const wchar_t* title)
{
    // The cast gives null for a failed open as well as for a document of another type, and the
    // title is then left alone.
    auto* document = dynamic_cast<test_document*>(chat_template->OpenDocumentFile(nullptr));
    if (document && title) document->SetTitle(title);
    return document;
}

} // namespace fw_test
