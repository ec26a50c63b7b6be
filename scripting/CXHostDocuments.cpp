// The Host members that open and save documents. Editor windows belong to
// the user-interface thread: each step is a request to the main window.
#include "scripting/CXHost.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "platform/com/oleauto.h"

namespace {

// What the main window is asked to open for a name: a bare name with an
// extension gives a new document of that type titled with the name, a bare
// name without one a new document of the default type, anything else is a
// path.
void SplitEditorName(const CString& name, CString& path, CString& title)
{
    path.Empty();
    title.Empty();
    const bool bare = name.FindOneOf(u"/\\") < 0 && name.Left(1) != u"@";
    if (!bare) {
        path = name;
        return;
    }
    const int dot = name.ReverseFind(u'.');
    if (dot >= 0) {
        path = name.Mid(dot);
        if (dot > 0) GetFileTitlePart(name, title);
    } else {
        title = name;
    }
}

} // namespace

CWnd* CXHost::NewEditorView(LPCTSTR name, BOOL options)
{
    CString path, title;
    SplitEditorName(name ? name : u"", path, title);
    const LRESULT document = SendToMainFrame(UM_OPEN_EDITOR, options ? 1 : 0,
                                             reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(path)));
    if (!document) return nullptr;
    if (!title.IsEmpty())
        SendToMainFrame(UM_SET_DOCUMENT_TITLE, reinterpret_cast<WPARAM>(static_cast<LPCTSTR>(title)), document);
    return reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document));
}

BOOL CXHost::SaveAll(BOOL ask)
{
    SendToMainFrame(UM_AUTO_SAVE, 0, ask ? 1 : 0);
    return TRUE;
}
