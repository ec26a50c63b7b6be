// The script object "Output": a script's handle on one output tab, one note
// tab or an editor opened from a path. Through it a script writes lines and
// clickable file places, keeps a log file, counts texts in what is written
// and walks the error lines. It never touches a window itself: every member
// sends to the main window, the output panel or the output editor, which do
// the work on the user-interface thread, so scripts on worker threads use it
// freely.
//
// Bound (to an editor object whose window is an output editor) the members
// act on that editor; unbound they act on the output panel's current tab.
// Bound to another kind of editor (a file opened by its path), the writing
// members append to that editor's text as its own edits do; the members
// that need an output editor answer their default.
#pragma once

#include "app/shared/ArchiveStreamPersist.h"
#include "platform/mfc/afxdisp.h"

#include <functional>

class COutputEdit;
class CSourceEdit;
class CXEditor;

class CXOutput : public CCmdTarget {
    DECLARE_DYNAMIC(CXOutput)
public:
    // One reference, held by the creator; unbound.
    CXOutput();
    ~CXOutput() override;
    CXOutput(const CXOutput&) = delete;
    CXOutput& operator=(const CXOutput&) = delete;

    // Binds the object to the tab or file `name` (empty: "Notes" for a note
    // tab, else "Results"). A name without ':', '\' and '/' names a tab of
    // the output panel; a path, or a tab name the panel refuses, is opened
    // (or created) as a document whose editor is bound. Without such an
    // editor the object stays unbound (a trace line says so while tracing).
    void AttachToTab(LPCTSTR name, bool activate = true, bool note = false);

    // The bound editor's window; null when unbound or gone.
    HWND EditorWindow() const;
    // Whether the bound editor is an output editor (user-interface thread
    // or not: it asks the window's thread).
    bool IsBoundToOutput() const;
    // The bound output editor, for the output routines that append to it on
    // the user-interface thread; null when unbound (the current output tab)
    // or bound to an editor of another kind.
    COutputEdit* OutputEditor() const;

    // Script members.
    BOOL GetProcessLines();
    void SetProcessLines(BOOL on);
    BSTR GetType();
    long GetCount();
    BOOL GetAutoActivate();
    void SetAutoActivate(BOOL on);
    BOOL GetAutoShow();
    void SetAutoShow(BOOL on);
    void WriteLine(LPCTSTR text, const VARIANT& namedForm);
    void Write(LPCTSTR text, const VARIANT& namedForm);
    void WriteMessage(LPCTSTR file, long line, LPCTSTR message);
    BOOL SetOnClickHandler(LPCTSTR path);
    VARIANT GetEditor();
    void SetActive(const VARIANT& wait);
    BOOL GoToError(const VARIANT& next);
    VARIANT GetClientData(long line);
    void Clear(const VARIANT& flag);
    BOOL OpenLog(LPCTSTR path);
    void CloseLog();
    void WriteLog(LPCTSTR text);
    void CountEvents(LPCTSTR text, long count);
    long EventCount(LPCTSTR text);
    BOOL EnableEventCounts(BOOL on);
    void RemoveAllEventCounts();

    // Every line end of `text` (CR LF, lone CR, lone LF) as CR LF.
    static CString NormalizeLineEnds(const CString& text);

    static const CLSID& ClassId();
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    // Nothing is stored.
    void Serialize(CArchive&) override {}

    DECLARE_DISPATCH_MAP()

private:
    // Runs `work` on the user-interface thread with the bound output editor;
    // false when there is none.
    bool WithOutputEditor(const std::function<void(COutputEdit&)>& work) const;
    void Bind(CSourceEdit* view);
    void WriteText(const CString& text, const VARIANT& namedForm);
    // Appends to the end of a bound editor's text; false when nothing was written.
    bool AppendToEditor(const CString& text) const;

    CXEditor* m_pEditor = nullptr;
    int m_nWriteActivates = 1;
    int m_nAutoActivate = 0;
    BOOL m_bProcessLines = FALSE;
    ArchiveStreamPersist m_persist{*this, ClassId()};
};
