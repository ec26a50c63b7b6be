/*
 * Displays the lines of a source document and keeps this view's own scroll position, selection,
 * font metrics and system caret. Text is read from the document's line store by row, the index
 * among the shown lines, while a line number counts in the document; FindRow and RowUnfolding lead
 * from one to the other. ApplyFont measures the font, and PositionToPoint, PointToPosition and
 * InvalidateRows convert with the results. Changes from outside come in through OnUpdate, which
 * brings positions back into the text before layout and painting use them. The selection runs from
 * m_selStart to m_selEnd, and m_bEndActive tells which end the caret is at.
 */
#include "editor/view/CSourceEdit.h"
// Completion popup
#include "editor/view/CAutoCompletePopup.h"
// Completion popup end
#include "editor/view/CSourceEditUpdate.h"
#include "editor/view/EditorMessages.h"
// Editor object
#include "editor/view/ScriptEditRequest.h"
// HTML utilities
#include "editor/view/TagContainerRequest.h"
#include "editor/view/TagListRequest.h"
// Editor object end

#include "app/shared/MainWndMessaging.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LineDrawing.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/lines/ShownText.h"
#include "editor/lines/TabText.h"
#include "editor/seams/MainWindowMessages.h"
#include "editor/view/ExpressionColoring.h"
// Rulers
#include "app/shell/AppSettings.h"
// Rulers end

#include "platform/base/wstring.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/afxmsg.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CSourceEdit, CEditorsView)

BEGIN_MESSAGE_MAP(CSourceEdit, CEditorsView)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_DESTROY()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_COMMAND(40430, OnZoomIn)
    ON_COMMAND(58117, OnZoomIn)
    ON_COMMAND(40431, OnZoomOut)
    ON_COMMAND(58118, OnZoomOut)
    ON_COMMAND(40626, OnZoomNormal)
    ON_COMMAND(40625, OnZoomByShiftKey)
    ON_UPDATE_COMMAND_UI(40430, OnUpdateZoomIn)
    ON_UPDATE_COMMAND_UI(40431, OnUpdateZoomOut)
    ON_UPDATE_COMMAND_UI(40626, OnUpdateZoomNormal)
    ON_UPDATE_COMMAND_UI(40625, OnUpdateZoomByShiftKey)
    // Undo, copy and select all
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
    ON_COMMAND(ID_EDIT_REPEAT, OnEditRepeat)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REPEAT, OnUpdateEditRepeat)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
    ON_MESSAGE(UM_EDITOR_ADD_UNDO_COMMAND, OnAddUndoCommand)
    ON_MESSAGE(UM_EDITOR_END_GROUP, OnEndGroup)
    // Delete and cut
    ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateEditClear)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditClear)
    ON_WM_CHAR()
    ON_MESSAGE(UM_EDITOR_DEFER_CHARS, OnDeferChars)
    ON_MESSAGE(UM_EDITOR_DEFERRED_CHAR, OnDeferredChar)
    ON_MESSAGE(UM_EDITOR_KEY_DOWN, OnEditorKeyDown)
    // Paste, drop, special paste, new window and context menu
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
    ON_COMMAND(CSourceEdit::kCmdPasteIndent, OnPasteIndent)
    ON_UPDATE_COMMAND_UI(CSourceEdit::kCmdPasteIndent, OnUpdatePasteIndent)
    ON_COMMAND(CSourceEdit::kCmdPasteHtml, OnPasteHtmlDocument)
    ON_COMMAND(CSourceEdit::kCmdPasteHtmlDocument, OnPasteHtmlDocument)
    ON_COMMAND(CSourceEdit::kCmdPasteHtmlFragment, OnPasteHtmlFragment)
    ON_UPDATE_COMMAND_UI(CSourceEdit::kCmdPasteHtml, OnUpdatePasteHtml)
    ON_UPDATE_COMMAND_UI(CSourceEdit::kCmdPasteHtmlDocument, OnUpdatePasteHtml)
    ON_UPDATE_COMMAND_UI(CSourceEdit::kCmdPasteHtmlFragment, OnUpdatePasteHtml)
    ON_COMMAND(CSourceEdit::kCmdWindowNew, OnWindowNew)
    ON_WM_CONTEXTMENU()
    // Line structure, indentation, folding and smart indentation
    ON_COMMAND(32840, OnEditIndent)
    ON_COMMAND(32841, OnEditUnindent)
    ON_UPDATE_COMMAND_UI(32840, OnUpdateEditIndent)
    ON_UPDATE_COMMAND_UI(32841, OnUpdateEditIndent)
    ON_COMMAND(32900, OnReformat)
    ON_COMMAND(32901, OnReindent)
    ON_UPDATE_COMMAND_UI(32900, OnUpdateReindent)
    ON_UPDATE_COMMAND_UI(32901, OnUpdateReindent)
    ON_COMMAND(338, OnAutoIndent)
    ON_UPDATE_COMMAND_UI(338, OnUpdateAutoIndent)
    ON_COMMAND(40265, OnRefreshFolding)
    ON_UPDATE_COMMAND_UI(40265, OnUpdateRefreshFolding)
    ON_COMMAND(40267, OnRemoveFolding)
    ON_UPDATE_COMMAND_UI(40267, OnUpdateRemoveFolding)
    ON_COMMAND(40691, OnFocusOnCode)
    ON_UPDATE_COMMAND_UI(40691, OnUpdateFocusOnCode)
    ON_COMMAND(40693, OnFocusOnContent)
    ON_UPDATE_COMMAND_UI(40693, OnUpdateFocusOnContent)
    ON_COMMAND_RANGE(40254, 40259, OnDebuggerCommand)
    ON_COMMAND_RANGE(40262, 40264, OnDebuggerCommand)
    ON_UPDATE_COMMAND_UI_RANGE(40254, 40259, OnUpdateDebuggerCommand)
    ON_UPDATE_COMMAND_UI_RANGE(40262, 40264, OnUpdateDebuggerCommand)
    ON_UPDATE_COMMAND_UI(40275, OnUpdateBlockCommand)
    ON_UPDATE_COMMAND_UI_RANGE(40279, 40282, OnUpdateBlockCommand)
    ON_MESSAGE(UM_EDITOR_SET_MODIFIED, OnSetModified)

    // Printing, update hints and preview
    ON_MESSAGE(UM_EDITOR_UPDATE, OnEditorUpdate)
    ON_MESSAGE(UM_EDITOR_UPDATE_PREVIEW, OnUpdatePreview)
    ON_MESSAGE(UM_EDITOR_SAVE_PREVIEW, OnSavePreview)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnPrintUpdate)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_SETUP, OnPrintUpdate)
    ON_MESSAGE(UM_EDITOR_PRINT, OnEditorPrint)

    // Editor messages
    ON_MESSAGE(UM_EDITOR_GET_TEXT, OnMsgGetText)
    ON_MESSAGE(UM_EDITOR_GET_KEYWORD_LIST, OnMsgGetKeywordList)
    ON_MESSAGE(UM_EDITOR_REPLACE_TEXT, OnMsgReplaceText)
    ON_MESSAGE(UM_EDITOR_DELETE_TEXT, OnMsgDeleteText)
    ON_MESSAGE(UM_EDITOR_INSERT_LINES, OnMsgInsertLines)
    ON_MESSAGE(UM_EDITOR_WRITE_TEXT, OnMsgWriteText)
    ON_MESSAGE(UM_EDITOR_GET_LINE_COUNT, OnMsgGetLineCount)
    ON_MESSAGE(UM_EDITOR_GET_LINE_LENGTH, OnMsgGetLineLength)
    ON_MESSAGE(UM_EDITOR_GET_INDENT_LEVEL, OnMsgGetIndentLevel)
    ON_MESSAGE(UM_EDITOR_SET_LINE_INDENT, OnMsgSetLineIndent)
    ON_MESSAGE(UM_EDITOR_SHOW_SELECTION, OnMsgShowSelection)
    ON_MESSAGE(UM_EDITOR_GET_SELECTION, OnMsgGetSelection)
    ON_MESSAGE(UM_EDITOR_SET_SELECTION, OnMsgSetSelection)
    ON_MESSAGE(UM_EDITOR_STORE_VIEW_STATE, OnMsgStoreViewState)
    ON_MESSAGE(UM_EDITOR_RESTORE_VIEW_STATE, OnMsgRestoreViewState)
    ON_MESSAGE(UM_EDITOR_GET_NEXT_WORD, OnMsgGetNextWord)
    ON_MESSAGE(UM_EDITOR_FOLD_LINE, OnMsgFoldLine)
    ON_MESSAGE(UM_EDITOR_UNFOLD_LINE, OnMsgUnfoldLine)
    ON_MESSAGE(UM_EDITOR_GET_PARENT_LINE, OnMsgGetParentLine)
    ON_MESSAGE(UM_EDITOR_GET_FIRST_CHILD_LINE, OnMsgGetFirstChildLine)
    ON_MESSAGE(UM_EDITOR_GET_PREV_SIBLING_LINE, OnMsgGetPrevSiblingLine)
    ON_MESSAGE(UM_EDITOR_GET_NEXT_SIBLING_LINE, OnMsgGetNextSiblingLine)
    ON_MESSAGE(UM_EDITOR_CHILDREN_VISIBLE, OnMsgChildrenVisible)
    ON_MESSAGE(UM_EDITOR_IS_LINE_VISIBLE, OnMsgIsLineVisible)
    ON_MESSAGE(UM_EDITOR_ANY_CHILD_LINES, OnMsgAnyChildLines)
    ON_MESSAGE(UM_EDITOR_CHECK_LINES, OnMsgCheckLines)
    ON_MESSAGE(UM_EDITOR_GET_PATH, OnMsgGetPath)
    ON_MESSAGE(UM_EDITOR_SET_PATH, OnMsgSetPath)
    ON_MESSAGE(UM_EDITOR_IS_MODIFIED, OnMsgIsModified)
    ON_MESSAGE(UM_EDITOR_LOCK_FILE, OnMsgLockFile)
    ON_MESSAGE(UM_EDITOR_UNLOCK_FILE, OnMsgUnlockFile)
    ON_MESSAGE(UM_EDITOR_GET_SYNTAX_COLOR_STYLE, OnMsgGetSyntaxColorStyle)
    ON_MESSAGE(UM_EDITOR_SET_TAB_WIDTHS, OnMsgSetTabWidths)
    ON_MESSAGE(UM_EDITOR_REFORMAT_ON_LOAD, OnMsgReformatOnLoad)
    ON_MESSAGE(UM_EDITOR_REINDENT_ON_LOAD, OnMsgReindentOnLoad)
    ON_MESSAGE(UM_EDITOR_SCROLL_TO, OnMsgScrollTo)
    ON_MESSAGE(UM_EDITOR_GET_SCROLL_POS, OnMsgGetScrollPos)
    ON_MESSAGE(UM_EDITOR_SHOW_POPUP_LIST, OnMsgShowPopupList)
    ON_MESSAGE(UM_EDITOR_FIND_FIRST, OnMsgStepPosition)
    ON_MESSAGE(UM_EDITOR_IS_LINE_ON_SCREEN, OnMsgIsLineOnScreen)
    ON_MESSAGE(UM_EDITOR_POINT_TO_POSITION, OnMsgPointToPosition)
    ON_MESSAGE(UM_EDITOR_GET_LINE_METADATA, OnMsgGetLineMetadata)
    ON_MESSAGE(UM_EDITOR_TRIM_LINES, OnMsgTrimLines)
    ON_MESSAGE(UM_EDITOR_DEMOTE_LINES, OnMsgDemoteLines)
    ON_MESSAGE(UM_EDITOR_PROMOTE_LINE, OnMsgPromoteLine)
    ON_MESSAGE(UM_EDITOR_PROMOTE_ALL, OnMsgPromoteAll)
    ON_MESSAGE(UM_EDITOR_RELINK_LINES, OnMsgRelinkLines)
    ON_MESSAGE(UM_EDITOR_SET_SYNTAX_COLOR_FLAG, OnMsgSetSyntaxColorFlag)
    ON_MESSAGE(UM_EDITOR_SET_LINE_METADATA, OnMsgSetLineMetadata)
    ON_MESSAGE(UM_EDITOR_GET_CLIENT_DATA, OnMsgGetClientData)
    ON_MESSAGE(UM_EDITOR_ATTACH_CLIENT, OnMsgAttachClient)
    ON_MESSAGE(UM_EDITOR_DETACH_CLIENT, OnMsgDetachClient)
    ON_MESSAGE(UM_RELOAD_DOCUMENT, OnMsgReloadDocument)
    // Editor object
    ON_MESSAGE(UM_EDITOR_GET_SCRIPT_EDITOR, OnMsgGetScriptEditor)
    ON_MESSAGE(UM_EDITOR_SCRIPT_EDIT, OnMsgScriptEdit)
    ON_MESSAGE(UM_EDITOR_GET_LAST_COMMAND_NAME, OnMsgGetLastCommandName)
    ON_MESSAGE(UM_EDITOR_SCRIPT_EDITABLE, OnMsgScriptEditable)
    ON_MESSAGE(UM_EDITOR_SCRIPT_DOCUMENT_VALUE, OnMsgScriptDocumentValue)
    ON_MESSAGE(UM_EDITOR_FIND, OnMsgScriptFind)
    ON_MESSAGE(UM_EDITOR_SCRIPT_OUTLINE, OnMsgScriptOutline)
    ON_MESSAGE(UM_EDITOR_SCRIPT_LINE_METADATA, OnMsgScriptLineMetadata)
    ON_MESSAGE(UM_EDITOR_GET_SMART_INDENT_LEVEL, OnMsgGetSmartIndentLevel)
    ON_MESSAGE(UM_EDITOR_FIND_NEXT_DELIMITERS, OnMsgFindNextDelimiters)
    ON_MESSAGE(UM_EDITOR_EXPORT_LINES, OnMsgExportLines)
    ON_MESSAGE(UM_EDITOR_SCRIPT_DOCUMENT_TEXT, OnMsgScriptDocumentText)
    ON_MESSAGE(UM_EDITOR_SCRIPT_VIEW_METRICS, OnMsgScriptViewMetrics)
    ON_MESSAGE(UM_EDITOR_SCRIPT_DOCUMENT_TEMPLATE, OnMsgScriptDocumentTemplate)
    ON_MESSAGE(UM_EDITOR_SCRIPT_XML_NODE_RANGE, OnMsgScriptXmlNodeRange)
    // Editor object end
    // HTML utilities
    ON_MESSAGE(UM_EDITOR_LIST_TAGS, OnMsgListTags)
    ON_MESSAGE(UM_EDITOR_TAG_CONTAINER, OnMsgTagContainer)
    // HTML utilities end

    // Go to and delimiters
    ON_COMMAND(40068, OnGoTo)
    ON_COMMAND(40161, OnGoToDelimiter)
    ON_COMMAND(40160, OnSelectToDelimiter)
    ON_UPDATE_COMMAND_UI(40161, OnUpdateGoToDelimiter)
    ON_UPDATE_COMMAND_UI(40160, OnUpdateGoToDelimiter)
    ON_MESSAGE(UM_EDITOR_FIND_MATCHING_DELIMITER, OnMsgFindMatchingDelimiter)
    // Go to and delimiters end

    // Completion popup
    ON_MESSAGE(UM_EDITOR_SHOW_COMPLETION_POPUP, OnMsgShowCompletionPopup)
    // Completion popup end

    // Spelling
    ON_COMMAND(40353, OnSpellCheck)
    ON_UPDATE_COMMAND_UI(40353, OnUpdateSpellCheck)
    // Spelling end

    // Splitter panes, event scripts, help and the Ctrl chord
    ON_COMMAND(40180, OnEditorHelp)
    ON_COMMAND(40228, OnSmartKeysPreferences)
    ON_UPDATE_COMMAND_UI(40228, OnUpdateSmartKeysPreferences)
    ON_MESSAGE(WM_HELP, OnHelpMessage)
    ON_WM_KEYUP()

    // Find and replace
    ON_COMMAND(ID_EDIT_FIND, OnEditFind)
    ON_COMMAND(ID_EDIT_REPLACE, OnEditReplace)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REPLACE, OnUpdateEditReplace)
    ON_COMMAND(40066, OnFindNext)
    ON_UPDATE_COMMAND_UI(40066, OnUpdateFindNext)
    ON_COMMAND(40067, OnFindPrevious)
    ON_UPDATE_COMMAND_UI(40067, OnUpdateFindNext)
    ON_COMMAND(40380, OnActivateFindNext)
    ON_UPDATE_COMMAND_UI(40380, OnUpdateFindNext)
    ON_COMMAND(40381, OnActivateFindPrevious)
    ON_UPDATE_COMMAND_UI(40381, OnUpdateFindNext)
    ON_COMMAND(40215, OnReplaceNext)
    ON_UPDATE_COMMAND_UI(40215, OnUpdateReplace)
    ON_COMMAND(40382, OnActivateReplaceNext)
    ON_UPDATE_COMMAND_UI(40382, OnUpdateReplace)
    ON_COMMAND(40216, OnReplaceAllCommand)
    ON_UPDATE_COMMAND_UI(40216, OnUpdateReplace)
    ON_REGISTERED_MESSAGE(CSourceEdit::s_findReplaceMessage, OnFindReplaceMessage)
    ON_MESSAGE(UM_EDITOR_FIND_NEXT, OnMsgFindNext)
    // Find and replace end
END_MESSAGE_MAP()

CSourceEdit* g_pCurrentEditor = nullptr;

namespace {

// The editor font of the colour scheme, or a fixed-pitch default.
LOGFONTW EditorFont()
{
    // An item without a face name does not count as a font. The default's negative height asks
    // Windows for a character height of 13, not a cell height.
    if (CSyntaxColorItem* plain = SyntaxPlainText(); plain && plain->m_logFont.lfFaceName[0])
        return plain->m_logFont;
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    ::lstrcpyn(lf.lfFaceName, u"Monospace", LF_FACESIZE);
    return lf;
}

// Whether the active MDI child of the main window is maximised.
bool IsActiveChildMaximized()
{
    auto* mdi = dynamic_cast<CMDIFrameWnd*>(g_pMainFrame);
    if (!mdi || !::IsWindow(mdi->m_hWnd)) return false;
    BOOL maximized = FALSE;
    // Both parts are needed: without an active child there is nothing maximised, whatever the flag
    // holds.
    return mdi->MDIGetActive(&maximized) && maximized;
}

} // namespace

CSourceEdit::CSourceEdit()
{
    SetTabSettings(ReadDefaultTabSettings());
    m_pScreenFont = new CFont;
    // Provisional metrics from the editor font's size in tenths of a point,
    // replaced as soon as ApplyFont measures the font.
    const LOGFONTW lf = EditorFont();
    // With the default height of -13 this gives 13 * 720 / 96 = 97, hence a line height of 97 / 10
    // - 3 = 6 and a character width of 97 / 20 = 4. The lower bound of 1 keeps later divisions by
    // these values valid for tiny fonts.
    const int tenths = std::abs(lf.lfHeight) * 720 / 96;
    m_nLineHeight = std::max(1, tenths / 10 - 3);
    m_nCharWidth = std::max(1, tenths / 20);
    // SetTabSettings computed this above from the earlier character width, so it is done again.
    m_nTabWidthPixels = m_nCharWidth * m_nTabSize;
}

CSourceEdit::~CSourceEdit()
{
    // Repeated from DestroyWindow, for a view that is deleted without passing through it.
    if (g_pCurrentEditor == this) g_pCurrentEditor = nullptr;
    // The last editor view going clears the caret pane.
    if (GetMainFrameWindow() && EditorViewList().GetCount() <= 1) SendToMainFrame(UM_SET_CARET_POSITION_TEXT, 0, 0);
    delete m_pPanMarker;
    delete m_pScreenFont;
    // The pending selection change, then the redo and the undo stack.
    ClearHistory();
}

// Null without a document and also for a document of another class, so callers test the result.
CSourceDoc* CSourceEdit::GetSourceDocument() const { return dynamic_cast<CSourceDoc*>(GetDocument()); }

CEditorMultiDocTemplate* CSourceEdit::GetEditorTemplate() const
{
    CDocument* doc = GetDocument();
    return doc ? dynamic_cast<CEditorMultiDocTemplate*>(doc->GetDocTemplate()) : nullptr;
}

ILineDocument* CSourceEdit::GetLineDocument() const { return GetSourceDocument(); }

// --- Settings ------------------------------------------------------------------------

void CSourceEdit::SetTabSettings(const EditorTabSettings& s)
{
    // The type's record keeps its own order; each value goes by its name.
    m_nTabSize = std::max(1, s[EditorTabSettings::tabWidth]);
    m_nIndentSize = s[EditorTabSettings::indentWidth];
    m_nAutoIndentOption = s[EditorTabSettings::autoIndentOption];
    m_bTabsAsSpaces = s[EditorTabSettings::useSpacesForTab];
    m_nIndentSpaceOption = s[EditorTabSettings::useSpacesForIndent];
    m_nIndentOpenBrace = s[EditorTabSettings::indentOpenBrace];
    m_nIndentCloseBrace = s[EditorTabSettings::indentCloseBrace];
    m_nIndentComment = s[EditorTabSettings::indentComment];
    m_nIndentCaseLabel = s[EditorTabSettings::indentCaseLabels];
    m_nIndentStyle = s[EditorTabSettings::indentStyle];
    // Depends on both the character width and the tab size, so ApplyFont repeats it when the width
    // changes.
    m_nTabWidthPixels = m_nCharWidth * m_nTabSize;
    // The constructor calls this before there is a window; then only the values are stored.
    if (m_hWnd) {
        ClampCaretAndSelection();
        Invalidate();
    }
}

// The mirror of SetTabSettings. CopyPaneSettings goes through this record, so a setting added to
// one of the two methods must be added to the other or a new pane loses it.
EditorTabSettings CSourceEdit::GetTabSettings() const
{
    EditorTabSettings s;
    s[EditorTabSettings::tabWidth] = m_nTabSize;
    s[EditorTabSettings::indentWidth] = m_nIndentSize;
    s[EditorTabSettings::autoIndentOption] = m_nAutoIndentOption;
    s[EditorTabSettings::useSpacesForTab] = m_bTabsAsSpaces;
    s[EditorTabSettings::useSpacesForIndent] = m_nIndentSpaceOption;
    s[EditorTabSettings::indentOpenBrace] = m_nIndentOpenBrace;
    s[EditorTabSettings::indentCloseBrace] = m_nIndentCloseBrace;
    s[EditorTabSettings::indentComment] = m_nIndentComment;
    s[EditorTabSettings::indentCaseLabels] = m_nIndentCaseLabel;
    s[EditorTabSettings::indentStyle] = m_nIndentStyle;
    return s;
}

void CSourceEdit::LoadLanguageSettings()
{
    // A document whose template is of another kind leaves the default settings from the
    // constructor in force.
    if (CEditorMultiDocTemplate* tpl = GetEditorTemplate()) SetTabSettings(tpl->m_tabSettings);
}

void CSourceEdit::CopyPaneSettings(const CSourceEdit* source)
{
    if (source) SetTabSettings(source->GetTabSettings());
}

// --- Creation ------------------------------------------------------------------------

int CSourceEdit::OnCreate(LPCREATESTRUCT lpcs)
{
    // The zoom is reset before ApplyFont, which adds it to the font height. ApplyFont in turn runs
    // after the base call because it can measure the font only once the window exists.
    m_nZoomDelta = 0;
    if (CEditorsView::OnCreate(lpcs) == -1) return -1;
    ApplyFont();
    UpdateMarginWidth();
    return 0;
}

void CSourceEdit::OnInitialUpdate()
{
    // The base call fills in the script and template flags. The document type's tab settings then
    // replace the defaults, positions are clamped, and only after that are margin and layout
    // computed and the top line anchored.
    m_bCreated = true;
    CEditorsView::OnInitialUpdate();
    FindMouseMoveScript();
    LoadLanguageSettings();
    AttachColoring();
    ClampCaretAndSelection();
    UpdateMarginWidth();
    UpdateLayout();
    AnchorTopLinesOfDocument();
}

// Adds no text for this kind of view; it only sets the flag that OnInitialUpdate sets as well.
void CSourceEdit::CreateRootTag() { m_bCreated = true; }

void CSourceEdit::OnUpdate(CView* pSender, LPARAM, CObject* pHint)
{
    // Another view changed the text: the line that was at the top went where
    // the marker on it went, so the same text stays at the top. When the top
    // line itself went, the first line after the change comes up.
    if (pSender) {
        // If the marker was on row 40 and another pane inserted three lines above it, the marker
        // is now on row 43 and the top row follows it there.
        if (const int row = TopLineMarkerRow(); row >= 0) m_nTopRow = row;
        else if (auto* update = dynamic_cast<CSourceEditUpdate*>(pHint);
                 update && !m_strTopLineMarker.IsEmpty() && update->m_nStartRow >= 0)
            m_nTopRow = std::min(m_nTopRow, static_cast<int>(update->m_nStartRow));
    }
    // Lines may have gone elsewhere: the positions are brought back into the text.
    if (m_nTopRow > GetLastRow()) m_nTopRow = std::max(0, GetLastRow());
    // A top line folded away stays pinned, so that unfolding brings it back.
    if (pSender && TopLineMarkerRow() == m_nTopRow) {
        const int markerLine = GetSourceDocument()->GetBookmarkLine(m_strTopLineMarker);
        // The marker moves only when its line is gone or has a row. A negative row for an existing
        // line means it is inside a fold, and anchoring again would lose the place to return to.
        if (markerLine < 0 || FindRow(markerLine) >= 0) AnchorTopLine();
    } else if (pSender) {
        AnchorTopLine();
    }
    // Lines may have become shorter or disappeared, so the caret and selection are corrected
    // before the layout and the repaint read them.
    ClampCaretAndSelection();
    UpdateMarginWidth();
    UpdateLayout();
    if (!m_hWnd) return;
    Invalidate();
    // Paints at once instead of waiting for the message queue, so panes on the same document
    // change together.
    if (pSender) UpdateWindow();
}

// Rebuilds the screen font from the scheme font and the zoom, measures it, and then refreshes what
// depends on the metrics: tab width, margin, column origin, layout, rulers and the caret. Without
// a window the previous line height and character width stay.
void CSourceEdit::ApplyFont()
{
    LOGFONTW lf = EditorFont();
    // The zoom is corrected against this height: 8 with a zoom of -6 would give 2, so one step
    // raises the zoom to -4 and the font is 4 high.
    const int height = std::abs(lf.lfHeight);
    // A smaller editor font may leave a zoomed-out view without a readable
    // height: the zoom gives back steps of 2 until the font is 4 high.
    while (m_nZoomDelta < 0 && height + m_nZoomDelta < 4) m_nZoomDelta += 2;
    // The sign stays negative to keep asking for a character height: 13 with a zoom of 4 gives
    // -17.
    if (m_nZoomDelta != 0) lf.lfHeight = -(m_nZoomDelta + height);
    // A CFont holds one handle, so the old font is deleted before a new one is created in the same
    // object.
    m_pScreenFont->DeleteObject();
    m_pScreenFont->CreateFontIndirect(&lf);
    if (m_hWnd) {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(m_pScreenFont);
        TEXTMETRICW tm{};
        ::GetTextMetrics(dc.m_hDC, &tm);
        // The screen font must not stay selected in a device context that is about to be released.
        dc.SelectObject(old);
        // At least 1, because PointToPosition divides by the line height.
        m_nLineHeight = std::max<int>(1, m_nExtraLineSpacing + tm.tmHeight);
        m_nCharWidth = std::max<int>(1, tm.tmAveCharWidth);
    }
    m_nTabWidthPixels = m_nCharWidth * m_nTabSize;
    UpdateMarginWidth();
    // The x position of column 0, which goes left of the window as the text scrolls: margin 40,
    // width 8 and first column 10 give -40.
    m_nColumn0X = m_nLeftMargin - m_nCharWidth * m_nFirstColumn;
    UpdateLayout();
    // Rulers
    if (g_bShowRuler) UpdateRulers();
    // Rulers end
    if (!m_hWnd) return;
    Invalidate();
    // The system caret has the line height fixed at its creation, so a new font needs a new caret.
    // With a selection it is created but stays hidden.
    if (HasFocusOrDrawsFocused()) {
        ClampCaretAndSelection();
        DestroySystemCaret();
        CreateSystemCaret();
        if (!HasSelection()) {
            PlaceSystemCaret();
            ShowSystemCaret();
        }
    }
}

// Rulers
// --- Rulers ----------------------------------------------------------------------------

void CSourceEdit::UpdateRulers()
{
    // Output views keep their text flush under their tabs.
    if (!m_bRulersAllowed || !m_hWnd || IsOutputView()) return;
    LOGFONTW lf{};
    // A font that was not created or cannot be described is replaced by the scheme's font, so the
    // ruler still has a usable size.
    if (!m_pScreenFont->m_hObject || !m_pScreenFont->GetLogFont(&lf)) lf = EditorFont();
    // The screen font already carries the zoom.
    const bool readable = std::abs(static_cast<int>(lf.lfHeight)) > 4;
    // The ruler is hidden but stays attached, so showing it again takes the short branch below.
    if (!g_bShowRuler || !readable) {
        if (m_rulers.IsAttached()) m_rulers.ShowHorizontalRuler(FALSE);
        return;
    }
    if (!m_rulers.IsAttached()) {
        if (!m_rulers.Attach(this, FALSE)) return;
    } else {
        m_rulers.ShowHorizontalRuler(TRUE);
    }
    COXRulerBar& ruler = m_rulers.m_horzRuler;
    // The scheme's colour counts only while g_bStyleOn is set and the named item exists; otherwise
    // the fallback is used.
    const auto colour = [](LPCTSTR name, COLORREF fallback) {
        CSyntaxColorItem* item = FindSyntaxColor(name);
        return g_bStyleOn && item ? item->m_color : fallback;
    };
    // The old look is remembered here and compared after the update, so the frame is repainted
    // only when something visible changed.
    const int origin = ruler.GetOrigin();
    const int checksum = ruler.GetFontChecksum();
    const COLORREF back = ruler.m_clrBackground;
    const COLORREF text = ruler.m_clrText;
    const int units = ruler.GetUnits();
    ruler.SetScaleAndFont(m_nLeftMargin, &lf, colour(u"background margin", RGB(240, 240, 240)),
                          colour(u"line numbers", RGB(128, 128, 128)));
    // One ruler unit is one character width, so the marks fall on text columns and follow the
    // zoom.
    ruler.m_nUnits = m_nCharWidth;
    // The ruler window itself is never shown: the strip in the frame is what
    // must be painted again when the ruler's look changed.
    if (origin != ruler.GetOrigin() || checksum != ruler.GetFontChecksum() || back != ruler.m_clrBackground ||
        text != ruler.m_clrText || units != ruler.GetUnits())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
    RefreshRulers();
}

void CSourceEdit::RefreshRulers()
{
    // The refresh goes through the message queue under the organizer's timer id, so it runs after
    // the current work has returned, not in the middle of it.
    if (m_hWnd && m_rulers.IsAttached()) PostMessage(WM_TIMER, COXRulerOrganizer::kRefreshTimerId, 0);
}
// Rulers end

// --- Destruction ---------------------------------------------------------------------

BOOL CSourceEdit::DestroyWindow()
{
    // Cleared before the window goes, so that code run during the destruction does not reach a
    // dying editor through the global.
    if (g_pCurrentEditor == this) g_pCurrentEditor = nullptr;
    return CEditorsView::DestroyWindow();
}

void CSourceEdit::OnDestroy()
{
    // The frame must forget this view first, or it would go on treating a destroyed window as its
    // active view.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr);
    EndPan();
    HandOverPane();
    // Completion popup
    CAutoCompletePopup::CloseForView(this);
    // Completion popup end
    DestroySystemCaret();
    // The colouring and the top-line marker are tied to the document, so they are given up here,
    // before the base class finishes the destruction.
    ReleaseColoring();
    ForgetTopLineMarker();
    // Editor object
    ReleaseScriptClients();
    // Editor object end
    CEditorsView::OnDestroy();
}

// --- Line store access ---------------------------------------------------------------

int CSourceEdit::FindRow(int line) const
{
    // Gives -1 without a document, which callers treat like a line that has no row.
    CSourceDoc* doc = GetSourceDocument();
    return doc ? doc->m_lines.FindRow(line) : -1;
}

CLineData* CSourceEdit::GetLineData(int line, bool lastWhenPast) const
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return nullptr;
    // With lastWhenPast a line number beyond the end means the last line: 120 in a text whose last
    // line is 99 becomes 99. Otherwise it is passed on unchanged.
    if (lastWhenPast && line > doc->m_lines.GetLastLineNumber()) line = doc->m_lines.GetLastLineNumber();
    return doc->m_lines.GetLine(line);
}

// Takes a row, not a line number. Callers test for null both for a missing document and to find
// out whether a row still exists.
CLineData* CSourceEdit::GetRowData(int row) const
{
    CSourceDoc* doc = GetSourceDocument();
    return doc ? doc->m_lines.GetAt(row) : nullptr;
}

int CSourceEdit::GetLastRow() const
{
    CSourceDoc* doc = GetSourceDocument();
    // -1 stands for no document, so callers that need a usable row raise the result to 0.
    return doc ? doc->m_lines.GetLastRow() : -1;
}

int CSourceEdit::RowLength(int row) const
{
    CLineData* data = GetRowData(row);
    // A missing row has length 0, which lets callers clamp a character index without a separate
    // test.
    return data ? data->m_nLength : 0;
}

int CSourceEdit::CharIndexToColumn(const CLineData* line, int index) const
{
    return ShownTextColumn(line, index, m_nTabSize);
}

// The way back from a column to a character. With tab size 4 and the text "a", tab, "b", column 4
// gives index 2; column 2 lies inside the tab and also gives 2, the character after it.
int CSourceEdit::ColumnToCharIndex(const CLineData* line, int column) const
{
    if (!line) return 0;
    int at = 0;
    int i = 0;
    while (i < line->m_nLength && at < column) {
        // A tab advances to the next multiple of the tab size: from column 1 it adds 4 - 1 = 3.
        // SetTabSettings keeps the size at 1 or more, so the remainder is defined.
        at += line->m_pText.At(size_t(i)) == u'\t' ? m_nTabSize - at % m_nTabSize : 1;
        ++i;
    }
    return i;
}

// The caller must have selected the screen font into the device context, since the measuring uses
// whatever font is there.
int CSourceEdit::TextExtent(CDC* dc, const CLineData* line, int count) const
{
    if (!line || count <= 0) return 0;
    return ShownTextExtent(dc->m_hDC, line, count, m_nTabSize);
}

// Client coordinates of the top left corner of a character. The result may lie outside the window,
// even at negative values, when the position is scrolled out of view.
CPoint CSourceEdit::PositionToPoint(TextPosition rowPos)
{
    CLineData* line = GetRowData(rowPos.line);
    if (!line || !m_hWnd) return CPoint(m_nLeftMargin, m_nTopMargin);
    // An index past the end is measured at the end of the line.
    const int c = std::clamp(rowPos.character, 0, line->m_nLength);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(m_pScreenFont);
    const int extent = TextExtent(&dc, line, c);
    dc.SelectObject(old);
    // With margin 30, extent 48, first column 2 and width 8, x is 30 + 48 - 16 = 62. Row 12 under
    // top row 10 lies two line heights below the top margin.
    return CPoint(m_nLeftMargin + extent - m_nFirstColumn * m_nCharWidth,
                  m_nTopMargin + (rowPos.line - m_nTopRow) * m_nLineHeight);
}

// The reverse of PositionToPoint, giving a position inside the text for points outside it too:
// above the first row it is the start of the text, below the last row its end, left of the text
// the start of the row.
TextPosition CSourceEdit::PointToPosition(CPoint point)
{
    const int lastRow = GetLastRow();
    // With line height 16, a point one pixel above the text must give the row before the top one:
    // -((1 + 15) / 16) = -1, where plain division would give 0.
    const int dy = point.y - m_nTopMargin;
    // Rows above the text round towards minus infinity.
    const int row = m_nTopRow + (dy >= 0 ? dy / m_nLineHeight : -((-dy + m_nLineHeight - 1) / m_nLineHeight));
    if (row < 0 || lastRow < 0) return {0, 0};
    if (row > lastRow) return {lastRow, RowLength(lastRow)};
    CLineData* line = GetRowData(row);
    // The distance from the start of the line's text, with the horizontal scrolling added back.
    const int x = point.x + m_nFirstColumn * m_nCharWidth - m_nLeftMargin;
    if (x <= 0 || !line || line->m_nLength == 0) return {row, 0};
    CClientDC dc(this);
    CFont* old = dc.SelectObject(m_pScreenFont);
    const int hit = ShownTextHit(dc.m_hDC, line, m_nTabSize, x);
    dc.SelectObject(old);
    return {row, hit};
}

// --- Caret ---------------------------------------------------------------------------

bool CSourceEdit::HasFocusOrDrawsFocused() const
{
    // m_bDrawAsFocused lets a view count as focused while another window holds the keyboard.
    return m_hWnd && (::GetFocus() == m_hWnd || m_bDrawAsFocused);
}

void CSourceEdit::CreateSystemCaret()
{
    if (!m_hWnd) return;
    ::CreateCaret(m_hWnd, nullptr, 2, m_nLineHeight);
    m_bCaretExists = true;
    // A new system caret is hidden, and -1 records that; 0 means shown. The show and hide methods
    // below keep to these two values.
    m_nCaretShowCount = -1;
}

void CSourceEdit::DestroySystemCaret()
{
    if (!m_bCaretExists) return;
    // The caret is hidden through the counter before it is destroyed, so both flags are back at
    // their starting values for the next CreateSystemCaret.
    if (m_nCaretShowCount >= 0) HideSystemCaret();
    ::DestroyCaret();
    m_bCaretExists = false;
    m_nCaretShowCount = -1;
}

void CSourceEdit::ShowSystemCaret()
{
    // Windows adds up hide calls and needs as many show calls to undo them. Ignoring a second call
    // in the same direction keeps the pairs balanced.
    if (!m_bCaretExists || m_nCaretShowCount >= 0) return;
    ::ShowCaret(m_hWnd);
    ++m_nCaretShowCount;
}

void CSourceEdit::HideSystemCaret()
{
    if (!m_bCaretExists || m_nCaretShowCount < 0) return;
    ::HideCaret(m_hWnd);
    --m_nCaretShowCount;
}

void CSourceEdit::PlaceSystemCaret()
{
    if (!m_bCaretExists) return;
    // The start serves for the caret because both ends are equal when nothing is selected, and
    // with a selection the caret is kept hidden.
    const CPoint pt = PositionToPoint(m_selStart);
    ::SetCaretPos(pt.x, pt.y);
}

void CSourceEdit::FollowCurrentLine(int row)
{
    // The same row needs no repaint. Otherwise the old row is redrawn without the highlight and
    // the new one with it; a negative old row is ignored by InvalidateRows.
    if (!g_bHighlightCurrentLine || IsOutputView() || row == m_nCurrentLineRow) return;
    InvalidateRow(m_nCurrentLineRow);
    InvalidateRow(row);
    m_nCurrentLineRow = row;
}

// Moves the caret to a row and character and drops the selection. Values outside the text are
// accepted and clamped: row 80 in a text whose last row is 49 becomes 49, and the index is limited
// to that row's length.
void CSourceEdit::SetCaretLineChar(int row, int character, bool scroll)
{
    const int lastRow = GetLastRow();
    row = std::clamp(row, 0, std::max(0, lastRow));
    // In an empty text the last row is -1 and row becomes 0, so there is no length to limit the
    // index by.
    if (row <= lastRow) character = std::min(character, RowLength(row));
    character = std::max(0, character);
    FollowCurrentLine(row);
    // Has to run while the old ends are still stored; they are overwritten on the next line.
    if (HasSelection()) PaintRange(m_selStart, m_selEnd);
    m_selStart = m_selEnd = TextPosition{row, character};
    m_bEndActive = true;
    m_nLineSelOrigin = -1;
    if (m_bCaretExists && ::IsWindowVisible(m_hWnd)) {
        // The caret is hidden while the text scrolls and shown again at its new place, so that no
        // image of it is left behind in the scrolled text.
        HideSystemCaret();
        if (scroll) EnsureLineVisible(m_selStart);
        PlaceSystemCaret();
        UpdateCaretStatus(true);
        ShowSystemCaret();
    } else if (scroll && m_hWnd) {
        // Without a visible caret the view still scrolls to the new position; placing the caret is
        // left to whoever creates it.
        EnsureLineVisible(m_selStart);
    }
}

void CSourceEdit::GoToPosition(int line, int character, bool scroll)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    // The argument is a line number of the document. A line inside a fold has no row until the
    // fold is opened, and a negative result leaves caret and selection as they were.
    const int row = RowUnfolding(line);
    if (row < 0) return;
    if (HasSelection()) CollapseSelection();
    SetCaretLineChar(row, character, scroll);
}

void CSourceEdit::RepositionCaret()
{
    ClampCaretAndSelection();
    // A hidden caret is not moved here; the callers that show it place it first.
    if (m_nCaretShowCount >= 0) PlaceSystemCaret();
}

// Lets another window show this view's caret while it holds the focus itself. The completion popup
// needs this, because the view destroyed its caret on losing the focus.
void CSourceEdit::SetCaretVisible(bool on)
{
    if (on) {
        if (!m_bCaretExists) CreateSystemCaret();
        PlaceSystemCaret();
        ShowSystemCaret();
    } else {
        DestroySystemCaret();
    }
}

void CSourceEdit::UpdateCaretStatus(bool force)
{
    // force replaces only the need for a caret; a hidden window does not report in either case.
    if (!m_hWnd || !::IsWindowVisible(m_hWnd) || !(m_bCaretExists || force)) return;
    // The pane follows the editor that has the keyboard: while another
    // editor has it (a double click on an output line has just opened its
    // place in a document), this one's moves do not overwrite its position.
    if (const HWND focus = ::GetFocus(); focus && focus != m_hWnd)
        if (dynamic_cast<CSourceEdit*>(CWnd::FromHandlePermanent(focus))) return;
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    // The row is turned into a line number, so that lines folded away above the caret are counted.
    const int line = doc->m_lines.GetLineNumber(m_selStart.line);
    const int column = CharIndexToColumn(GetRowData(m_selStart.line), m_selStart.character);
    PostToMainFrame(UM_SET_CARET_POSITION_TEXT, static_cast<WPARAM>(column + 1), static_cast<LPARAM>(line + 1));
}

// --- Focus and activation ------------------------------------------------------------

void CSourceEdit::OnSetFocus(CWnd* pOldWnd)
{
    CEditorsView::OnSetFocus(pOldWnd);
    if (CSourceDoc* doc = GetSourceDocument()) {
        doc->ShowLineEndMode(false);
        if (HWND main = GetMainFrameWindow()) ::SendMessage(main, UM_SET_ENCODING_PANE, WPARAM(doc->m_nCodePage), 0);
    }
    m_bMouseSelecting = false;
    // A caret may still exist if another window asked for it through SetCaretVisible. Starting
    // afresh gives it the current line height and a known show count.
    DestroySystemCaret();
    CreateSystemCaret();
    if (!HasSelection()) {
        PlaceSystemCaret();
        ShowSystemCaret();
    } else {
        // Selected rows are repainted because they look different with and without the focus;
        // OnKillFocus does the same on the way out.
        InvalidateRows(m_selStart.line, m_selEnd.line);
    }
    UpdateCaretStatus(true);
    // OnKillFocus does not clear this, so it goes on naming the editor that last had the focus
    // until another takes over or this one is destroyed.
    g_pCurrentEditor = this;
}

void CSourceEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEditorsView::OnKillFocus(pNewWnd);
    // No caret means the focus state was already undone, so there is nothing to repaint or
    // destroy.
    if (!m_bCaretExists) return;
    if (HasSelection()) InvalidateRows(m_selStart.line, m_selEnd.line);
    DestroySystemCaret();
}

void CSourceEdit::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    if (m_hWnd) {
        CSourceDoc* doc = GetSourceDocument();
        // An empty line store is given the content of a new document first, because the caret
        // needs a row to stand on.
        if (doc && doc->m_lines.GetCount() == 0) doc->OnNewDocument();
        // Panning must not continue in a view that is no longer active.
        if (!bActivate && pDeactiveView == this) EndPan();
        if (bActivate && doc) {
            doc->UpdateStatusOnActivate();
            // The caret may still point at a row that has gone; then there is no position to
            // report.
            if (GetRowData(m_selStart.line)) UpdateCaretStatus(true);
        }
    }
    CEditorsView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// --- ILineView -----------------------------------------------------------------------

void CSourceEdit::ColorLinesThrough(CLineData* line, int lastLine)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || !line) return;
    const int first = doc->m_lines.RowOfLine(line);
    // The last line may be folded away, so the nearest shown row before it is taken. With no such
    // row the repaint runs to the end of the text.
    const int lastRow = doc->m_lines.FindRowOrPrevious(lastLine);
    if (first >= 0) InvalidateRows(first, lastRow < 0 ? GetLastRow() : lastRow);
}

void CSourceEdit::InvalidateLine(CLineData* line)
{
    CSourceDoc* doc = GetSourceDocument();
    if (doc && line) InvalidateRow(doc->m_lines.RowOfLine(line));
}

void CSourceEdit::InvalidateRow(int row) { InvalidateRows(row, row); }

void CSourceEdit::InvalidateRows(int first, int last)
{
    // A negative first row means that a line has no row, so callers can pass on a failed search
    // without testing it.
    if (!m_hWnd || first < 0) return;
    if (last < first) std::swap(first, last);
    // Cuts the range to the rows on screen: with top row 10, rows 5 to 12 become 10 to 12, which
    // is three line heights from the top margin. The lower limit goes beyond the page to take in a
    // partly visible row.
    first = std::max(first, m_nTopRow);
    last = std::min(last, m_nTopRow + m_nRowsPerPage + 1);
    if (last < first) return;
    CRect client;
    GetClientRect(&client);
    CRect rc(0, m_nTopMargin + (first - m_nTopRow) * m_nLineHeight, client.right,
             m_nTopMargin + (last - m_nTopRow + 1) * m_nLineHeight);
    InvalidateRect(&rc, FALSE);
}

// --- Words ---------------------------------------------------------------------------

bool CSourceEdit::IsWordBreakChar(TCHAR ch)
{
    // Identifiers are kept whole: "my_var$1" is a single word, while "a-b" breaks at the hyphen.
    // Beyond ASCII, Windows decides what is a letter or digit.
    if (ch == u'_' || ch == u'$') return false;
    if (ch < 128) return !((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9'));
    return !::IsCharAlphaNumeric(ch);
}

bool CSourceEdit::IsWordBreakCharAt(CLineData*, int, TCHAR ch) { return IsWordBreakChar(ch); }

bool CSourceEdit::IsWordBreakAt(CLineData* line, int index)
{
    // Places outside the line count as breaks, so a word ends at the line's edges without extra
    // tests.
    if (!line || index < 0 || index >= line->m_nLength) return true;
    return IsWordBreakCharAt(line, index, line->m_pText.At(size_t(index)));
}

// Looks forward from p for the next stop: the start of a word, or a break character that is not
// white space. In "foo bar+1" position 0 gives 4, the "b"; with mode 0 it gives 3, the end of
// "foo". From 4 both give 7, the plus sign.
TextPosition CSourceEdit::WordEndOrNextStart(TextPosition p, int mode)
{
    CLineData* line = GetRowData(p.line);
    if (line && p.character < line->m_nLength) {
        // Starts one further on, so that a position already at a stop does not find itself again.
        int i = p.character + 1;
        auto space = [&](int k) { return IsLineWhitespace(line->m_pText.At(size_t(k))); };
        while (i < line->m_nLength) {
            const bool beforeBreaks = IsWordBreakAt(line, i - 1);
            const bool atBreaks = IsWordBreakAt(line, i);
            if ((beforeBreaks && !atBreaks) || (atBreaks && !space(i))) break;
            ++i;
        }
        // The end of the word: back over the break characters, never before the start.
        if (mode == 0)
            while (i > p.character && IsWordBreakAt(line, i - 1)) --i;
        return {p.line, i};
    }
    // From the end of a row the next stop is the start of the following one; at the end of the
    // text p comes back unchanged.
    if (line && p.line < GetLastRow()) return {p.line + 1, 0};
    return p;
}

// The backward search with the same stops: in "foo bar" position 7 gives 4 and position 4 gives 0,
// because the blank at 3 is not a stop.
TextPosition CSourceEdit::PrevWordStart(TextPosition p)
{
    CLineData* line = GetRowData(p.line);
    if (line && p.character > 0) {
        // A character index beyond the line is first brought back to its end; the search then
        // starts one before it.
        int i = std::min(p.character, line->m_nLength) - 1;
        while (i > 0) {
            const bool beforeBreaks = IsWordBreakAt(line, i - 1);
            const bool atBreaks = IsWordBreakAt(line, i);
            if ((beforeBreaks && !atBreaks) || (atBreaks && !IsLineWhitespace(line->m_pText.At(size_t(i))))) break;
            --i;
        }
        return {p.line, i};
    }
    // From the start of a row it goes to the end of the previous row, not to its last word.
    if (p.character == 0 && p.line > 0) return {p.line - 1, RowLength(p.line - 1)};
    return p;
}

// --- View state ----------------------------------------------------------------------

EditorViewState CSourceEdit::GetViewState()
{
    ClampCaretAndSelection();
    // A top row that no longer exists resets the horizontal scrolling along with it, so the saved
    // state describes a real place.
    if (!GetRowData(m_nTopRow)) m_nTopRow = m_nFirstColumn = 0;
    EditorViewState state;
    CFrameWnd* frame = m_hWnd ? GetParentFrame() : nullptr;
    WINDOWPLACEMENT wp{};
    // Windows requires the structure's size to be filled in before the call.
    wp.length = sizeof wp;
    if (frame && frame->GetWindowPlacement(&wp)) {
        state.SetPlacement(wp);
        // A maximised active child is saved maximised whatever its own placement says.
        if (IsActiveChildMaximized()) {
            state.flags = WPF_RESTORETOMAXIMIZED;
            state.showCmd = SW_SHOWMAXIMIZED;
        }
    }
    state.topRow = m_nTopRow;
    state.firstColumn = m_nFirstColumn;
    // Stored by role, not by order: a selection from (2,3) to (5,0) with the start active is saved
    // with anchor (5,0) and caret (2,3), so the active end survives.
    const TextPosition anchor = m_bEndActive ? m_selStart : m_selEnd;
    const TextPosition caret = m_bEndActive ? m_selEnd : m_selStart;
    state.anchorRow = anchor.line;
    state.anchorChar = anchor.character;
    state.caretRow = caret.line;
    state.caretChar = caret.character;
    return state;
}

// Restores window placement, scrolling and selection, in that order, because placing the frame may
// resize this view at once. The record may come from an older state of the text, so its rows and
// characters are checked against the present lines.
void CSourceEdit::ApplySelectionRecord(const EditorViewState& s)
{
    TextPosition start{std::max(0, s.anchorRow), std::max(0, s.anchorChar)};
    TextPosition end{std::max(0, s.caretRow), std::max(0, s.caretChar)};
    if (CFrameWnd* frame = m_hWnd ? GetParentFrame() : nullptr) {
        WINDOWPLACEMENT wp = s.Placement();
        // The program-wide setting overrides the record: the frame is then shown maximised
        // whatever was saved.
        if (g_restoreMaximized != 0) {
            wp.flags = WPF_RESTORETOMAXIMIZED;
            wp.showCmd = SW_SHOWMAXIMIZED;
        }
        frame->SetWindowPlacement(&wp);
    }
    m_nTopRow = s.topRow;
    m_nFirstColumn = std::max(0, s.firstColumn);
    // Both rows must still exist; if either is gone, the caret goes to the start of the text
    // instead of to a guessed selection.
    if (GetRowData(start.line) && GetRowData(end.line)) {
        start.character = std::min(start.character, RowLength(start.line));
        end.character = std::min(end.character, RowLength(end.line));
        // A caret before its anchor: the selection's start is the active end.
        const bool caretFirst = TextPosIsAfter(start, end);
        // An anchor at (5,0) with the caret at (2,3) is swapped, because m_selStart must come
        // first in the text; m_bEndActive is then false and keeps the caret's end.
        if (caretFirst) std::swap(start, end);
        if (TextPosIsEqual(start, end)) {
            SetCaretLineChar(start.line, start.character, false);
        } else {
            // A selection is shown without the caret, unlike the empty case above, where
            // SetCaretLineChar takes care of it.
            HideSystemCaret();
            m_selStart = start;
            m_selEnd = end;
            m_bEndActive = !caretFirst;
        }
    } else {
        SetCaretLineChar(0, 0, false);
    }
    // Tested again after the assignment, since the recorded top row may lie beyond the present
    // text.
    if (!GetRowData(m_nTopRow)) m_nTopRow = m_nFirstColumn = 0;
    // The same formula as in ApplyFont; it must follow a change of the first column.
    m_nColumn0X = m_nLeftMargin - m_nCharWidth * m_nFirstColumn;
    ClampCaretAndSelection();
    if (m_hWnd) Invalidate();
    UpdateLayout();
}

void CSourceEdit::ApplyViewState(const EditorViewState& state)
{
    // A record that is not present leaves the view as it is.
    if (state.IsPresent()) ApplySelectionRecord(state);
}

void CSourceEdit::SaveViewState(CArchive& ar) { GetViewState().Store(ar); }

// Reads the record that SaveViewState stored and applies it without the presence test that
// ApplyViewState makes.
void CSourceEdit::LoadViewState(CArchive& ar)
{
    EditorViewState s;
    s.Load(ar);
    ApplySelectionRecord(s);
}
