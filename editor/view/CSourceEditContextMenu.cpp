// New Window and the context menu of the view.
#include "editor/view/CSourceEdit.h"

#include "app/shared/AppServices.h"
#include "app/shared/EventScripts.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/KeywordFiles.h"
#include "editor/view/EditorContextMenu.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/menus/menus.h"
#include "platform/win/winuser.h"

// Opens a further frame on the document this view already shows, instead of loading the file
// again, and then has the template run the frame's first update.
void CSourceEdit::OnWindowNew()
{
    CDocument* doc = GetDocument();
    CEditorMultiDocTemplate* docTemplate = GetEditorTemplate();
    if (!doc || !docTemplate) return;
    // Neither the document nor the template may go away while the new frame
    // is made.
    const BOOL docAutoDelete = doc->m_bAutoDelete;
    const BOOL templateAutoDelete = docTemplate->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    docTemplate->m_bAutoDelete = FALSE;
    CFrameWnd* frame = docTemplate->CreateFrameForDocument(doc, GetParentFrame(), doc->GetPathName(), TRUE, TRUE, 0);
    // Both flags go back before the result is looked at, so a failed creation restores them too.
    doc->m_bAutoDelete = docAutoDelete;
    docTemplate->m_bAutoDelete = templateAutoDelete;
    if (!frame) {
        AppServices::MessageBox(u"Failed to create empty document.", MB_OK);
        return;
    }
    docTemplate->InitialUpdateFrame(frame, doc, TRUE);
}

// The word under the point comes first: if it lies in a colored range and the keyword script
// handles it, no menu opens. Otherwise the menu of the document type is filled by a script and
// shown.
void CSourceEdit::OnContextMenu(CWnd*, CPoint point)
{
    TextPosition pos;
    // Windows sends -1, -1 when the menu is asked for by key. The point is then computed in client
    // coordinates and turned into screen coordinates, which TrackPopupMenu expects.
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the selection end.
        pos = m_selEnd;
        point = PositionToPoint(pos);
        ClientToScreen(&point);
    } else {
        CPoint client = point;
        ScreenToClient(&client);
        pos = PointToPosition(client);
    }
    if (CLineData* line = GetRowData(pos.line)) {
        const TextPosition wordStart = PrevWordStart(pos);
        TextPosition wordEnd = WordEndOrNextStart(pos, 0);
        // A word end found on a later line is pulled back to the end of the line where the word
        // starts, so the length below stays within one line.
        if (wordEnd.line != wordStart.line) wordEnd = {wordStart.line, RowLength(wordStart.line)};
        CLineData* wordLine = GetRowData(wordStart.line);
        if (wordLine && wordEnd.character > wordStart.character) {
            int rangeStart = 0;
            const ColorRange* range = line->FindColorRangeAt(pos.character, &rangeStart);
            const CString word(wordLine->m_pText + wordStart.character, wordEnd.character - wordStart.character);
            if (range && range->pColor && RunKeywordContextScript(word, range->pColor)) return;
        }
    }
    CEditorMultiDocTemplate* docTemplate = GetEditorTemplate();
    if (!docTemplate) return;
    RegisterEditorContextMenu();
    HMENU menu = docTemplate->LoadTypeContextMenu();
    if (!menu) {
        AppServices::MessageBox(u"Popup not defined", MB_OK);
        return;
    }
    CString extension;
    docTemplate->GetDocString(extension, CDocTemplate::filterExt);
    // The script gets the extension without its dot, "cpp" for ".cpp".
    extension.TrimLeft(u'.');
    int itemCount = 0;
    if (RunContextMenuScript(menu, extension, nullptr, &itemCount)) {
        CWnd* owner = AfxGetMainWnd();
        ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, owner ? owner->m_hWnd : m_hWnd, nullptr);
    }
    // Runs whether or not the menu was shown. TrackPopupMenu returns only after the menu has
    // closed, so the items are not reset while it is open.
    ResetContextMenu(menu, itemCount);
}
