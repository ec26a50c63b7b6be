/*
 * Gives scripts the output pane, one of its tabs or an ordinary editor under the same members.
 * AttachToTab chooses the target and Bind keeps an editor object for it in m_pEditor; without one,
 * writing, clearing and going to an error are asked for with no particular editor. Bound calls
 * pass through EditorWindow, which may reopen the window, and mostly through WithOutputEditor,
 * which runs the work on the user-interface thread and only for a COutputEdit. For another kind of
 * editor the writing members append text by message, while output-only members do nothing or
 * answer a default.
 */
#include "scriptobjects/ui/CXOutput.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/output/COutputEdit.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/data/CXEditor.h"

#include <functional>

IMPLEMENT_DYNAMIC(CXOutput, CCmdTarget)

BEGIN_DISPATCH_MAP(CXOutput, CCmdTarget)
    DISP_PROPERTY_EX(CXOutput, "processLines", GetProcessLines, SetProcessLines, VT_BOOL)
    DISP_PROPERTY_EX(CXOutput, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXOutput, "count", GetCount, SetNotSupported, VT_I4)
    DISP_PROPERTY_EX(CXOutput, "autoActivate", GetAutoActivate, SetAutoActivate, VT_BOOL)
    DISP_PROPERTY_EX(CXOutput, "autoShow", GetAutoShow, SetAutoShow, VT_BOOL)
    DISP_FUNCTION(CXOutput, "writeLine", WriteLine, VT_EMPTY, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXOutput, "write", Write, VT_EMPTY, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXOutput, "writeMessage", WriteMessage, VT_EMPTY, VTS_BSTR VTS_I4 VTS_BSTR)
    DISP_FUNCTION(CXOutput, "setOnClickHandler", SetOnClickHandler, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXOutput, "getEditor", GetEditor, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXOutput, "setActive", SetActive, VT_EMPTY, VTS_VARIANT)
    DISP_FUNCTION(CXOutput, "goToError", GoToError, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXOutput, "getClientData", GetClientData, VT_VARIANT, VTS_I4)
    DISP_FUNCTION(CXOutput, "clear", Clear, VT_EMPTY, VTS_VARIANT)
    DISP_FUNCTION(CXOutput, "openLog", OpenLog, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXOutput, "closeLog", CloseLog, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CXOutput, "writeLog", WriteLog, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CXOutput, "countEvents", CountEvents, VT_EMPTY, VTS_BSTR VTS_I4)
    DISP_FUNCTION(CXOutput, "eventCount", EventCount, VT_I4, VTS_BSTR)
    DISP_FUNCTION(CXOutput, "enableEventCounts", EnableEventCounts, VT_BOOL, VTS_BOOL)
    DISP_FUNCTION(CXOutput, "removeAllEventCounts", RemoveAllEventCounts, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

namespace {

// The variable exists for its initializer, which registers the target while the program's statics
// are set up; removed as unused, it would take the registration with it.
const bool kRegistered = (RegisterHostTarget(u"Output"), true);

// A left-out or empty optional flag takes its default.
bool FlagOr(const VARIANT& value, bool fallback) { return OptionalBoolParam(value, fallback); }

bool IsExistingFile(const CString& path)
{
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(path.GetString());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool StartsWithTwoSlashes(const CString& name)
{
    return name.GetLength() >= 2 && (name[0] == u'\\' || name[0] == u'/') && (name[1] == u'\\' || name[1] == u'/');
}

// A tab name the panel refuses (it would lead out of the tabs' folder or
// holds control characters) is no document name either.
bool IsUnsafeTabName(const CString& name)
{
    if (name.Find(u"..") >= 0) return true;
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] < 0x20 || name[i] == 0x7F) return true;
    return false;
}

// The object stays unbound: while tracing, the output says why.
void TraceInvalidPath(const CString& name)
{
    if (g_bTraceScripts)
        WriteOutput(CString(u"Trace: Host::openEditor(\"") + name + u"\") - invalid path\r\n", -1, nullptr, 1, 1);
}

HWND PanelWindow()
{
    COutputTabPanel* panel = g_pOutputTabPanel;
    return panel ? panel->GetSafeHwnd() : nullptr;
}

} // namespace

const CLSID& CXOutput::ClassId()
{
    static const CLSID id = {0xDFC4DB25, 0x130C, 0x11D0, {0xA7, 0x74, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    return id;
}

CXOutput::CXOutput() { EnableAutomation(); }

CXOutput::~CXOutput()
{
    if (m_pEditor) m_pEditor->ExternalRelease();
}

// A CR with its LF counts as one line end, while a lone CR or LF becomes a pair: "a\rb\nc" turns
// into "a\r\nb\r\nc". The reverse order, LF then CR, gives two line ends. Each call sees only its
// own text, so a pair split over two writes also gives two.
CString CXOutput::NormalizeLineEnds(const CString& text)
{
    const std::u16string_view in = text.View();
    std::u16string out;
    out.reserve(in.size() + 8);
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (c == u'\r') {
            if (i + 1 < in.size() && in[i + 1] == u'\n') ++i;
            out += u"\r\n";
        } else if (c == u'\n') {
            out += u"\r\n";
        } else {
            out.push_back(c);
        }
    }
    return CString(out.c_str(), static_cast<int>(out.size()));
}

// --- Binding -------------------------------------------------------------------------------

void CXOutput::Bind(CSourceEdit* view)
{
    // On a second binding the old editor object is given up first; m_pEditor then owns the new
    // one. It has to be set before WithOutputEditor runs, as that finds the window through it.
    if (m_pEditor) m_pEditor->ExternalRelease();
    m_pEditor = new CXEditor;
    m_pEditor->SetEditWindow(view);
    // The editor takes over the object's stored auto-activate value.
    const int autoActivate = m_nAutoActivate;
    WithOutputEditor([autoActivate](COutputEdit& edit) { edit.m_bAutoActivate = autoActivate; });
}

void CXOutput::AttachToTab(LPCTSTR nameText, bool activate, bool note)
{
    m_nWriteActivates = activate ? 1 : 0;
    CString name = nameText ? nameText : u"";
    if (StartsWithTwoSlashes(name)) {
        CString mapped;
        if (MapToDriveBasedPath(name, mapped)) name = mapped;
    }
    if (name.IsEmpty()) name = note ? u"Notes" : u"Results";
    // A colon or slash marks a path, so "Build" may become a tab, while "C:\log.txt" goes straight
    // to the document editor below.
    const bool tabName = name.FindOneOf(u":\\/") < 0;
    if (tabName && IsUnsafeTabName(name)) {
        TraceInvalidPath(name);
        return;
    }
    const HWND panel = PanelWindow();
    if (panel && tabName) {
        // A tab's own writes do not bring it forward unless its flag says so.
        m_nWriteActivates = 0;
        const LRESULT editor = ::SendMessage(panel, note ? UM_GET_NOTE_TAB : UM_GET_OUTPUT_TAB, 0,
                                             reinterpret_cast<LPARAM>(name.GetString()));
        if (editor) {
            Bind(reinterpret_cast<COutputEdit*>(editor));
            return;
        }
    }
    // Reached by paths, and by tab names when there is no panel or it gives no tab. Only a view
    // that is a CSourceEdit is bound; with no document, no view or another class the object stays
    // unbound.
    if (const LRESULT document = SendToMainFrame(UM_OPEN_EDITOR, 1, reinterpret_cast<LPARAM>(name.GetString()))) {
        if (auto* view = reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document))) {
            if (auto* edit = dynamic_cast<CSourceEdit*>(view)) {
                Bind(edit);
                return;
            }
        }
    }
    TraceInvalidPath(name);
}

HWND CXOutput::EditorWindow() const
{
    if (!m_pEditor) return nullptr;
    // A bound object whose window went opens its editor object again first.
    if (!m_pEditor->Window()) {
        try {
            m_pEditor->Open();
        } catch (...) {
            // No window to act on: the member answers its default.
        }
    }
    return m_pEditor->Window();
}

bool CXOutput::WithOutputEditor(const std::function<void(COutputEdit&)>& work) const
{
    const HWND window = EditorWindow();
    if (!window) return false;
    bool done = false;
    // RunOnMainThread has to wait for the work, since `done` and the callers' variables are
    // captured by reference from the stack. The window may close before the main thread gets to
    // it, so it is checked again there. Finding the COutputEdit belongs on that thread too,
    // because MFC keeps its permanent window objects in a map per thread.
    RunOnMainThread([&] {
        if (!::IsWindow(window)) return;
        auto* edit = dynamic_cast<COutputEdit*>(CWnd::FromHandlePermanent(window));
        if (!edit) return;
        work(*edit);
        done = true;
    });
    return done;
}

bool CXOutput::IsBoundToOutput() const
{
    // The empty work makes this a mere test, though EditorWindow may open the editor again on the
    // way.
    return WithOutputEditor([](COutputEdit&) {});
}

COutputEdit* CXOutput::OutputEditor() const
{
    // The pointer is valid only while the editor's window stays open, and the editor belongs to
    // the user-interface thread; the script members do their work inside WithOutputEditor instead.
    COutputEdit* found = nullptr;
    WithOutputEditor([&found](COutputEdit& edit) { found = &edit; });
    return found;
}

// --- Members -------------------------------------------------------------------------------

BSTR CXOutput::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Output");
}

BOOL CXOutput::GetProcessLines() { return m_bProcessLines; }

void CXOutput::SetProcessLines(BOOL on)
{
    m_bProcessLines = on ? TRUE : FALSE;
    // Sent to whatever editor is bound, not only an output editor; unbound, the flag is merely
    // kept in the object.
    if (const HWND window = EditorWindow())
        ::SendMessage(window, COutputEdit::kSetOutputCallback, 0, static_cast<LPARAM>(m_bProcessLines));
}

long CXOutput::GetCount()
{
    if (!m_pEditor) return GetLineCountOnUiThread(nullptr);
    long count = 0;
    WithOutputEditor([&count](COutputEdit& edit) { count = GetLineCountOnUiThread(&edit); });
    return count;
}

BOOL CXOutput::GetAutoActivate()
{
    // Unbound, the stored value answers; bound, the editor's own flag does, which may have changed
    // since Bind passed the stored value on.
    if (!m_pEditor) return m_nAutoActivate != 0;
    BOOL on = FALSE;
    WithOutputEditor([&on](COutputEdit& edit) { on = edit.m_bAutoActivate != 0; });
    return on;
}

void CXOutput::SetAutoActivate(BOOL on)
{
    m_nAutoActivate = on ? 1 : 0;
    const int value = m_nAutoActivate;
    // The value is stored as well as passed on, so one set before binding still reaches the editor
    // in Bind.
    WithOutputEditor([value](COutputEdit& edit) { edit.m_bAutoActivate = value; });
}

// This flag has no copy in the object: unbound, reading gives FALSE and setting has no effect.
BOOL CXOutput::GetAutoShow()
{
    BOOL on = FALSE;
    WithOutputEditor([&on](COutputEdit& edit) { on = edit.m_bAutoShow != 0; });
    return on;
}

void CXOutput::SetAutoShow(BOOL on)
{
    const int value = on ? 1 : 0;
    WithOutputEditor([value](COutputEdit& edit) { edit.m_bAutoShow = value; });
}

void CXOutput::WriteText(const CString& text, const VARIANT& namedForm)
{
    const int named = FlagOr(namedForm, true) ? 1 : 0;
    if (!m_pEditor) {
        WriteOutput(text, -1, nullptr, 1, named);
        return;
    }
    // Written on the user-interface thread while the editor is known to be there.
    const int activate = m_nWriteActivates;
    // False here means the target is not an output editor, or is gone, so the text takes the
    // append route. WriteOutput gets the naming flag itself; for an ordinary editor the paths are
    // translated beforehand.
    if (WithOutputEditor([&](COutputEdit& edit) { WriteOutput(text, -1, &edit, activate, named); })) return;
    AppendToEditor(named ? TranslateOutputPaths(text) : text);
}

bool CXOutput::AppendToEditor(const CString& text) const
{
    const HWND window = EditorWindow();
    if (!window || text.IsEmpty()) return false;
    // The editor's own append: at the end of its text, one undo step, and
    // refused (nothing written) while its document is not open for editing.
    ScriptEditRequest request;
    request.kind = ScriptEditRequest::Append;
    request.text = &text;
    // SendMessage returns only after the editor has handled the request, so the pointers to the
    // local request and the caller's text stay valid throughout. A posted message would outlive
    // them.
    return ::SendMessage(window, UM_EDITOR_SCRIPT_EDIT, 0, reinterpret_cast<LPARAM>(&request)) != 0;
}

void CXOutput::WriteLine(LPCTSTR text, const VARIANT& namedForm)
{
    // The closing line end is added after normalizing, so a text that already ends in one leaves
    // an empty line behind.
    WriteText(NormalizeLineEnds(text ? text : u"") + u"\r\n", namedForm);
}

void CXOutput::Write(LPCTSTR text, const VARIANT& namedForm)
{
    WriteText(NormalizeLineEnds(text ? text : u""), namedForm);
}

void CXOutput::WriteMessage(LPCTSTR file, long line, LPCTSTR message)
{
    if (!m_pEditor) {
        WriteLocatedMessage(line + 1, message ? message : u"", file ? file : u"", -2, nullptr, 1);
        return;
    }
    const int activate = m_nWriteActivates;
    if (WithOutputEditor([&](COutputEdit& edit) {
            WriteLocatedMessage(line + 1, message ? message : u"", file ? file : u"", -2, &edit, activate);
        }))
        return;
    // Another editor takes the same line, ended as a result line is.
    AppendToEditor(LocatedMessageText(line + 1, message ? message : u"", file ? file : u"") + u"\r\n");
}

BOOL CXOutput::SetOnClickHandler(LPCTSTR pathText)
{
    CString path = pathText ? pathText : u"";
    // An existing file is taken as given; otherwise the tools folder is tried. "click.js" gets a
    // backslash put before it, "\click.js" does not. An empty path skips the check and is passed
    // on empty.
    if (!path.IsEmpty() && !IsExistingFile(path)) {
        const CString inTools = g_toolsPath + (path[0] == u'\\' ? u"" : u"\\") + path;
        if (!IsExistingFile(inTools)) return FALSE;
        path = inTools;
    }
    WithOutputEditor([&path](COutputEdit& edit) { edit.SetClickHandlerScript(path); });
    // The main window is told even when a bound editor has already taken the path.
    SendToMainFrame(UM_SET_OUTPUT_CLICK_HANDLER, 0, reinterpret_cast<LPARAM>(path.GetString()));
    return TRUE;
}

VARIANT CXOutput::GetEditor()
{
    VARIANT result;
    VariantInit(&result);
    if (m_pEditor) {
        V_VT(&result) = VT_DISPATCH;
        // TRUE adds a reference for the script, since this object goes on holding its own.
        V_DISPATCH(&result) = m_pEditor->GetIDispatch(TRUE);
        return result;
    }
    // The current tab's editor, through the view's own Editor object.
    const HWND panel = PanelWindow();
    const auto* editor =
        panel ? reinterpret_cast<CWnd*>(::SendMessage(panel, UM_GET_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(u"$Active")))
              : nullptr;
    const HWND window = editor ? editor->GetSafeHwnd() : nullptr;
    IDispatch* dispatch = nullptr;
    // A non-zero answer and a pointer are both required. The interface goes to the script as
    // received, with no further reference added here.
    if (window && ::SendMessage(window, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&dispatch)) &&
        dispatch) {
        V_VT(&result) = VT_DISPATCH;
        V_DISPATCH(&result) = dispatch;
    }
    return result;
}

void CXOutput::SetActive(const VARIANT& waitFlag)
{
    const bool wait = FlagOr(waitFlag, false);
    if (!m_pEditor) {
        SendToMainFrame(UM_ACTIVATE_OUTPUT, 0, 0);
        return;
    }
    if (wait) {
        WithOutputEditor([](COutputEdit& edit) {
            SendToMainFrame(UM_ACTIVATE_OUTPUT, 0, reinterpret_cast<LPARAM>(&edit));
        });
        return;
    }
    // Not waiting: the request goes to the editor's own window, where it is
    // dropped should the editor close before it is served.
    if (!IsBoundToOutput()) return;
    // Posted only to a bound output editor; the message carries no pointers, so nothing can go
    // stale while it waits.
    if (const HWND window = EditorWindow()) ::PostMessage(window, COutputEdit::ActivateMessage(), 0, 0);
}

BOOL CXOutput::GoToError(const VARIANT& nextFlag)
{
    const WPARAM next = FlagOr(nextFlag, true) ? 1 : 0;
    if (!m_pEditor) return SendToMainFrame(UM_OUTPUT_GO_TO_ERROR, next, 0) != 0;
    BOOL reached = FALSE;
    WithOutputEditor([&](COutputEdit& edit) {
        reached = SendToMainFrame(UM_OUTPUT_GO_TO_ERROR, next, reinterpret_cast<LPARAM>(&edit)) != 0;
    });
    return reached;
}

VARIANT CXOutput::GetClientData(long line)
{
    VARIANT result;
    VariantInit(&result);
    HWND window = nullptr;
    if (m_pEditor) {
        window = EditorWindow();
    } else if (const HWND panel = PanelWindow()) {
        const auto* editor =
            reinterpret_cast<CWnd*>(::SendMessage(panel, UM_GET_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(u"$Active")));
        window = editor ? editor->GetSafeHwnd() : nullptr;
    }
    CString data;
    // A negative line is refused before it could turn into a huge unsigned WPARAM. The line goes
    // out unchanged, unlike in WriteMessage, and the receiver fills the local string before
    // SendMessage returns.
    if (window && line >= 0 &&
        ::SendMessage(window, UM_EDITOR_GET_CLIENT_DATA, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&data)))
        SetVariantString(result, std::u16string(data.View()));
    return result;
}

void CXOutput::Clear(const VARIANT& flag)
{
    const int keep = FlagOr(flag, true) ? 1 : 0;
    if (!m_pEditor) {
        ClearOutput(nullptr, keep);
        return;
    }
    WithOutputEditor([keep](COutputEdit& edit) { ClearOutput(&edit, keep); });
}

BOOL CXOutput::OpenLog(LPCTSTR path)
{
    // The log and event count members need a bound output editor. Without one, opening a log
    // answers FALSE, asking for a count answers -1 and the writing members do nothing.
    BOOL open = FALSE;
    WithOutputEditor([&](COutputEdit& edit) { open = edit.OpenLog(path) ? TRUE : FALSE; });
    return open;
}

void CXOutput::CloseLog()
{
    WithOutputEditor([](COutputEdit& edit) { edit.CloseLog(); });
}

void CXOutput::WriteLog(LPCTSTR text)
{
    WithOutputEditor([text](COutputEdit& edit) { edit.WriteLog(text); });
}

void CXOutput::CountEvents(LPCTSTR text, long count)
{
    WithOutputEditor([&](COutputEdit& edit) { edit.SetEventCount(text, static_cast<int>(count)); });
}

long CXOutput::EventCount(LPCTSTR text)
{
    long count = -1;
    WithOutputEditor([&](COutputEdit& edit) { count = edit.GetEventCount(text); });
    return count;
}

BOOL CXOutput::EnableEventCounts(BOOL on)
{
    BOOL was = FALSE;
    WithOutputEditor([&](COutputEdit& edit) {
        // Read before the change, so a script can put the former setting back later.
        was = edit.AreEventCountsEnabled() ? TRUE : FALSE;
        edit.EnableEventCounts(on != FALSE);
    });
    return was;
}

void CXOutput::RemoveAllEventCounts()
{
    WithOutputEditor([](COutputEdit& edit) {
        edit.RemoveAllEventCounts();
        // Removing the counts also switches counting off; enableEventCounts turns it on again.
        edit.EnableEventCounts(false);
    });
}
