// View/Choose Font: the editor, printer and output-panel fonts of the colour
// scheme, chosen in the editor's font dialog from their character formats.
#include "mainframe/CMainFrame.h"

#include "editor/dialogs/CEditorsFontDialog.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/view/CSourceEdit.h"
#include "platform/base/collections.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CWinApp.h"

#include <cstring>

namespace {

static_assert(sizeof(EditorCharFormat) == sizeof(CHARFORMAT), "the scheme keeps the dialog's character format");

bool SameFont(const LOGFONTW& a, const LOGFONTW& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The scheme's elements drawn in the editor font follow it to the new one;
// an element given a font of its own in the colour dialog keeps that.
void MoveElementsToFont(const LOGFONTW& old, const LOGFONTW& chosen)
{
    CMapStringToPtr& map = SyntaxColorMap();
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString name;
        void* value = nullptr;
        map.GetNextAssoc(pos, name, value);
        auto* element = static_cast<CSyntaxColorItem*>(value);
        if (element && SameFont(element->m_logFont, old)) element->m_logFont = chosen;
    }
    if (CSyntaxColorItem* plain = SyntaxPlainText()) plain->m_logFont = chosen;
}

} // namespace

void CMainFrame::ForEachEditorView(void (*fn)(CSourceEdit& view))
{
    CWinApp* app = AfxGetApp();
    for (POSITION tp = app ? app->GetFirstDocTemplatePosition() : nullptr; tp;) {
        CDocTemplate* type = app->GetNextDocTemplate(tp);
        for (POSITION dp = type ? type->GetFirstDocPosition() : nullptr; dp;) {
            CDocument* doc = type->GetNextDoc(dp);
            for (POSITION vp = doc ? doc->GetFirstViewPosition() : nullptr; vp;)
                if (auto* view = dynamic_cast<CSourceEdit*>(doc->GetNextView(vp)); view && view->m_hWnd) fn(*view);
        }
    }
}

BOOL CMainFrame::OnChooseFont(UINT id)
{
    EditorCharFormat& record = id == kCmdFontPrinter  ? g_printerCharFormat
                               : id == kCmdFontOutput ? g_outputCharFormat
                                                      : g_editorCharFormat;
    CHARFORMAT start{};
    std::memcpy(&start, &record, sizeof start);
    start.cbSize = sizeof start;
    CEditorsFontDialog dialog(start, CF_SCREENFONTS, nullptr, this);
    if (dialog.DoModal() != IDOK) return TRUE;
    CHARFORMAT chosen{};
    dialog.GetCharFormat(chosen);
    // The dialog answers in its own terms; the record keeps which of its
    // parts it describes.
    const DWORD mask = record.dwMask;
    std::memcpy(&record, &chosen, sizeof record);
    record.dwMask = mask;
    record.cbSize = sizeof record;
    const LOGFONTW font = LogFontFromCharFormat(record);
    switch (id) {
    case kCmdFontPrinter:
        g_printerLogFont = font;
        return TRUE;
    case kCmdFontOutput:
        g_outputLogFont = font;
        if (m_wndOutputPanel.m_hWnd) m_wndOutputPanel.UpdateFonts();
        return TRUE;
    case kCmdFontAll:
        g_outputCharFormat = g_printerCharFormat = record;
        g_outputLogFont = g_printerLogFont = font;
        [[fallthrough]];
    default: {
        const LOGFONTW old = g_editorLogFont;
        g_editorLogFont = font;
        MoveElementsToFont(old, font);
        ForEachEditorView([](CSourceEdit& view) {
            view.ApplyFont();
            view.RefreshAll();
        });
        if (m_wndOutputPanel.m_hWnd) m_wndOutputPanel.UpdateFonts();
        return TRUE;
    }
    }
}
