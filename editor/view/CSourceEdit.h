// The source editor view: shows its document's lines, keeps one selection
// with a caret, and moves them with the mouse and the navigation keys.
//
// Coordinates: inside the view a TextPosition's line is a display row (an
// index into the lines the outline shows); operations that take document
// positions from outside (SetSelection, GoToPosition, ClampLinePosition)
// say so and convert with the line store. A character index counts UTF-16
// units; a display column expands tabs to the next multiple of TabSize.
//
// The selection is kept normalised (start never after end) with a flag
// naming the active end, the one that moves when it is extended; equal ends
// mean no selection and the caret stands there. The system caret exists
// while the view has the focus and shows only without a selection; the view
// counts its own ShowCaret/HideCaret calls and always pairs them.
//
// Language views derive from this class and override its virtual
// operations, so their order is fixed: the framework's, then CEditorsView's,
// then this class's own in the order declared below.
#pragma once

#include "editor/view/EditorViewState.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/lines/TextPosition.h"
#include "editor/seams/ILineDrawView.h"
#include "editor/view/CEditorsView.h"
// Go to and delimiters
#include "languages/tags/ITagSearches.h"
class ITagView;
// Go to and delimiters end
// Rulers
#include "framework/hooks/COXRulerOrganizer.h"
// Rulers end

class CArchive;
class CBookmark;
class CCmdUI;
class CDC;
class CEditorsDoc;
struct CPrintInfo;
class CFont;
class CLineData;
class CLinesPromotedList;
class CSourceDoc;
class CSourceEditCommand;
class CGroupCommand;
class CSelectCommand;
class CTypingCommand;
// Find and replace
class CRegexInfo;
// Find and replace end
class LineOutlineInfo;


// The view that last took the focus, a click or a double click; null after
// it is destroyed.
class CSourceEdit;
extern CSourceEdit* g_pCurrentEditor;

class CSourceEdit : public CEditorsView, public ILineDrawView {
    DECLARE_DYNCREATE(CSourceEdit)
public:
    CSourceEdit();
    ~CSourceEdit() override;

    // --- Framework operations ---------------------------------------------------
    BOOL DestroyWindow() override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // All painting is the paint handler's.
    void OnDraw(CDC*) override {}
    // --- CEditorsView operations ------------------------------------------------
    void ApplyFont() override;
    void CreateRootTag() override;

    // --- Own virtual operations, in slot order ----------------------------------
    // Output views never get the current-line highlight.
    virtual bool IsOutputView() const { return false; }
    // The scroll bars as the view sees them; output panels keep their own.
    virtual int SetViewScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw);
    virtual BOOL GetViewScrollInfo(int bar, LPSCROLLINFO info, UINT mask);
    virtual int SetViewScrollPos(int bar, int position, BOOL redraw);
    virtual int GetViewScrollPos(int bar);
    virtual int GetViewScrollLimit(int bar);
    // Nothing when the point of the (row, character) lies well inside the
    // text; otherwise scrolls to show it with five rows above it.
    virtual void RevealRow(TextPosition rowPos);
    // The same from a document line, unfolding the line's ancestors.
    virtual void RevealPosition(TextPosition linePos);
    // The least scroll that shows a (row, character) position.
    virtual void EnsureLineVisible(TextPosition rowPos);
    // Scrolls so that the position's row is the top row.
    virtual void ScrollToPosition(TextPosition rowPos);
    // The left margin from the margin digits; true when it changed.
    virtual bool UpdateMarginWidth();
    // Full repaint after fonts, colours or options changed.
    virtual void RefreshAll();
    // Rulers
    // Shows, hides and re-scales the column ruler above the text.
    virtual void UpdateRulers();
    // Rulers end
    // Preview pages: a view that follows another (linked) document.
    virtual void SetPreviewInfo(LPCTSTR tabName, LPCTSTR previewScript, bool editable, CEditorsDoc* linked,
                                LPCTSTR previewExtension);
    // Language views enter the keyword in their keyword map.
    virtual void AddKeyword(LPCTSTR /*keyword*/, LPCTSTR /*elementName*/) {}
    virtual bool IsWordBreakCharAt(CLineData* line, int index, TCHAR ch);
    virtual bool IsWordBreakAt(CLineData* line, int index);
    // White space, punctuation and every other ASCII character that is not
    // a letter or digit, except '_' and '$'.
    virtual bool IsWordBreakChar(TCHAR ch);
    // mode 0: the end of the word at or after the position; otherwise the
    // start of the next word (or punctuation). Over the line end to (r + 1, 0).
    virtual TextPosition WordEndOrNextStart(TextPosition rowPos, int mode);
    virtual TextPosition PrevWordStart(TextPosition rowPos);
    // Past a character entity ("&", an optional "#", letters or digits,
    // ";") at the text; the text itself when none starts there.
    virtual LPCTSTR SkipCharacterEntity(LPCTSTR text);
    // Whether the text at a position is spell-checked: by the colour element
    // there and the spelling options.
    virtual bool IsSpellCheckedAt(LPCTSTR text, CLineData* line, int position);
    // The next word from a document position (moved to the word's start);
    // its length, 0 at the end of the document.
    virtual int FindNextWord(TextPosition& linePos, CLineData** line, int mode);
    // Go to and delimiters
    // Delimiter matching. Positions are document (line, character) unless a
    // name says rows. The opening set is "<[{(" followed by the language's
    // start delimiters, the closing set ">]})" followed by its end
    // delimiters; equal places pair up. Comparisons of the texts ignore case.
    // Forward from the character after `start` (over quotes, regular
    // expression literals and comments) to the closing text that brings
    // `depth` to 0: `out` just after it.
    virtual bool FindMatchForward(LPCTSTR open, LPCTSTR close, TextPosition start, TextPosition* out, int depth);
    // The same counting only inside plain-text colour ranges, then the
    // forward match from where that left off.
    virtual bool FindMatchForwardInText(LPCTSTR open, LPCTSTR close, TextPosition start, TextPosition* out,
                                        int depth);
    // Backward from the character before `start`, strings and comments told
    // by the lines' colour ranges: the opening character that brings the
    // counter to 0 goes into `result`.
    virtual bool FindMatchBackward(LPCTSTR opens, LPCTSTR closes, TextPosition* result, TextPosition start,
                                   int* depth);
    // The backward match language views replace; the flag is theirs.
    virtual bool MatchBackward(LPCTSTR opens, LPCTSTR closes, TextPosition* result, TextPosition start, int* depth,
                               BOOL flag);
    // Backward over the raw text with whole texts compared exactly.
    virtual bool FindMatchBackwardPlain(LPCTSTR open, LPCTSTR close, TextPosition* out, TextPosition start,
                                        int* depth);
    // The first character of either set before `start`; 0 when none.
    virtual TCHAR FindNearestDelimiterBackward(LPCTSTR opens, LPCTSTR closes, TextPosition* out, TextPosition start);
    // The opening partner of closing character `ch` at `start`, into `first`.
    virtual bool FindMatchingOpenDelimiter(TCHAR ch, TextPosition* first, TextPosition start);
    virtual bool FindMatchingOpenDelimiterInRows(TCHAR ch, TextPosition* firstRow, TextPosition rowPos);
    virtual bool MatchBackwardFrom(LPCTSTR open, LPCTSTR close, TextPosition* result, TextPosition start);
    // The partner of the delimiter `ch`; the caller passes its position in
    // both arguments. An opening delimiter keeps `first` and gets `second`
    // just after its partner; a closing one keeps `second` and gets `first`
    // on its partner. False for 0, a character of neither set, a language
    // without delimiters and an unmatched delimiter.
    virtual bool FindMatchingDelimiter(TCHAR ch, TextPosition* first, TextPosition* second, int depth);
    virtual bool FindMatchingDelimiterInRows(TCHAR ch, TextPosition* firstRow, TextPosition* secondRow, int depth);
    // One of the language's own start or end delimiters (not the built-in
    // brackets); 0 never is.
    virtual bool IsDelimiter(TCHAR ch);
    // `count` plus the opening minus the closing characters of lines
    // first..end-1 outside strings and comments.
    virtual int CountDelimiterBalance(LPCTSTR opens, LPCTSTR closes, int firstLine, int endLine, int count);
    // Passes an identifier chain ('.', letters, digits, '_' and `extra`) or a
    // bracketed group from `position`; `out` gets the last character passed
    // (just after a group's partner). Reads nothing outside the line.
    virtual bool SkipExpression(TextPosition* position, TextPosition* out, LPCTSTR extra);
    // Go to and delimiters end
    virtual bool IsBlockDelimiter(TCHAR ch);
    // Two language hooks, false here.
    virtual bool LanguageHook1() { return false; }
    virtual bool LanguageHook2() { return false; }
    // Smart indentation of one line: level from the tag in effect at its
    // first non-blank character or from the type's "onSmartIndent.script";
    // a changed line becomes a pushed CSetLineIndentCommand.
    virtual void SmartIndent(int lineNumber, int column, CLineData* line, TCHAR typed, int typedFlag);
    virtual void SmartIndentRow(int row, int column, CLineData* line, TCHAR typed, int typedFlag);
    // The level SmartIndent would give, without changing anything: 0 below
    // smart indentation, -1 without a tag.
    virtual int GetSmartIndentLevel(int lineNumber, int column, CLineData* line, TCHAR typed, int typedFlag);
    // Offers a keystroke to the smart keys of the document's type; nonzero
    // when one took it.
    virtual int OnSmartKey(TCHAR ch, bool shift, bool ctrl);
    // (ColorLine, the next slot, is declared with ILineView below.)
    // Posts the caret's line and column (from 1) to the main window's status
    // bar while the caret exists or when forced.
    virtual void UpdateCaretStatus(bool force);
    // Inserts a file's lines at the caret, indented like the caret's line.
    virtual int InsertFile(LPCTSTR path);
    // Re-indent lines first..last (the selection or the whole document for
    // (-1, -1)) as one undo step; 1 when run.
    virtual int Reformat(int first, int last);
    virtual int PostReformat();
    virtual int Reindent(int first, int last);
    // Output views keep the text they are given; nothing here.
    virtual void StoreOutputText(LPCTSTR /*text*/) {}
    // Output views copy the text into their log first.
    virtual TextPosition InsertOutputText(LPCTSTR text, LineOutlineInfo* outline, CLinesPromotedList* demotions,
                                          bool repaint, TextPosition linePos);
    // Text rectangle, rows per page and scroll range.
    virtual void UpdateLayout();
    // The column marker while "Show Overlay" is on: at the OverlayCharOffset
    // column, moved with the text and hidden once that column is scrolled
    // out to the left; gone when the option is off.
    virtual void UpdateOverlay();
    // Output panels go without the column marker.
    virtual bool WantsOverlay() const { return true; }
    // One printed line at (x, y), wrapped at the printable width; the height used.
    virtual int DrawTextLine(CDC* dc, CLineData* line, int x, int y, int scaleX, int scaleY, int charWidth,
                             int lineHeight, int printableWidth, bool monochrome);
    virtual void ComputePrintMargins(CDC* dc);
    // The body lines one page holds below the header.
    virtual int GetPrintLinesPerPage(CDC* dc);
    virtual int CountPrintPages(CDC* dc, CPrintInfo* info);

    // --- ILineView ----------------------------------------------------------------
    int GetTabSize() const override { return m_nTabSize; }
    int GetIndentSize() const override { return m_nIndentSize; }
    bool IsTabsAsSpaces() const override { return m_bTabsAsSpaces != 0; }
    bool IsIndentSpaceOption() const override { return m_nIndentSpaceOption != 0; }
    ILineDocument* GetLineDocument() const override;
    void ColorLine(CLineData* line, int fromColumn) override;
    void ColorLinesThrough(CLineData* line, int lastLine) override;
    void InvalidateLine(CLineData* line) override;

    // --- Document and settings ----------------------------------------------------
    CSourceDoc* GetSourceDocument() const;
    CEditorMultiDocTemplate* GetEditorTemplate() const;
    // The ten settings of the document's type.
    void LoadLanguageSettings();
    void SetTabSettings(const EditorTabSettings& settings);
    EditorTabSettings GetTabSettings() const;
    void CopyPaneSettings(const CSourceEdit* source);

    // --- Coordinates --------------------------------------------------------------
    int FindRow(int line) const;
    CLineData* GetLineData(int line, bool lastWhenPast = false) const;
    CLineData* GetRowData(int row) const;
    int GetLastRow() const;
    int RowLength(int row) const;
    int CharIndexToColumn(const CLineData* line, int index) const;
    int ColumnToCharIndex(const CLineData* line, int column) const;
    CPoint PositionToPoint(TextPosition rowPos);
    TextPosition PointToPosition(CPoint point);

    // --- Caret ----------------------------------------------------------------------
    // Collapses the selection at (row, character), clamped; with scroll the
    // caret is brought into view.
    void SetCaretLineChar(int row, int character, bool scroll);
    // The same from a document line; unfolds the line's outline ancestors.
    void GoToPosition(int line, int character, bool scroll);
    void RepositionCaret();
    void SetCaretVisible(bool on);
    bool IsCaretCreated() const { return m_bCaretExists; }
    int GetCaretShowCount() const { return m_nCaretShowCount; }

    // --- Selection ----------------------------------------------------------------
    // Document positions; unfolds the lines' ancestors.
    void SetSelection(TextPosition from, TextPosition to);
    void SetSelectionRows(TextPosition p, TextPosition q);
    void CollapseSelection();
    void ExtendSelectionTo(TextPosition rowPos);
    bool ClampCaretAndSelection();
    CLineData* ClampRowPosition(TextPosition& rowPos);
    CLineData* ClampLinePosition(TextPosition& linePos);
    // Lines from 1, display columns from 0.
    void SelectByLineColumn(int startLine, int startColumn, int endLine, int endColumn);
    void SelectLine(int line);
    // A line from 0.
    void ScrollLineIntoView(int line);
    void ShowSelection();
    void HideSelection();
    void SuspendSelectionPainting(bool clamp);
    void ResumeSelectionPainting(bool clamp);
    bool IsRowVisible(int row) const;
    bool HasSelection() const { return TextPosIsNotEqual(m_selStart, m_selEnd); }
    TextPosition GetSelectionStart() const { return m_selStart; }
    TextPosition GetSelectionEnd() const { return m_selEnd; }
    bool IsEndActive() const { return m_bEndActive; }

    // --- Keys -----------------------------------------------------------------------
    // The navigation keys; nonzero when taken.
    BOOL HandleKey(UINT vk, bool shift, bool ctrl);

    // --- View state ---------------------------------------------------------------
    EditorViewState GetViewState();
    // Nothing for a record whose length is not 44 or whose placement is all 0.
    void ApplyViewState(const EditorViewState& state);
    void SaveViewState(CArchive& ar);
    // A short archive raises the framework's end-of-file archive error.
    void LoadViewState(CArchive& ar);

    int GetTopRow() const { return m_nTopRow; }
    int GetFirstColumn() const { return m_nFirstColumn; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetCharWidth() const { return m_nCharWidth; }
    int GetMargin() const { return m_nLeftMargin; }
    int GetTopMargin() const { return m_nTopMargin; }
    int GetRowsPerPage() const { return m_nRowsPerPage; }
    int GetCurrentLineRow() const { return m_nCurrentLineRow; }
    bool IsMarginShown() const { return m_bMarginShown; }
    // Find and replace paint the selection as if the view had the focus.
    void SetDrawAsFocused(bool on) { m_bDrawAsFocused = on; }


protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnDestroy();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

public:
    // Painting ---------------------------------------------------------------------
    // ILineDrawView
    int GetLeftMargin() const override { return m_nLeftMargin; }
    int GetColumnZeroX() const override { return m_nColumn0X; }
    int GetTabWidthPixels() const override { return m_nTabWidthPixels; }
    bool ShowsWhiteSpace() const override { return m_bShowWhiteSpace; }
    bool SuppressesCurrentLineHighlight() const override { return IsOutputView(); }
    bool DrawsBackgroundColors() const override { return m_bDrawBackgroundColors; }
    bool DrawsCommentsDeEmphasized() const override { return m_bDeEmphasizeComments; }
    // A DC of the view for drawing outside WM_PAINT: the window background
    // colour, transparent text, the screen font and the text rectangle as
    // its clip region. ReleaseEditDC gives the font back and frees it.
    CDC* GetEditDC();
    void ReleaseEditDC(CDC* dc);
    // The outline drawn around the selection while the view lacks the focus,
    // for the rows first..last that are shown.
    void DrawSelectionOutline(CDC* dc, int firstRow, int lastRow);
    // The characters the line-number column is wide (at least 3).
    int GetMarginDigits() const { return m_nMarginDigits; }
    int GetZoomDelta() const { return m_nZoomDelta; }
    const CRect& GetTextRect() const { return m_rcText; }
    void SetShowWhiteSpace(bool on);
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnZoomNormal();
    afx_msg void OnZoomByShiftKey();
    afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomNormal(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomByShiftKey(CCmdUI* pCmdUI);

    // Output panel
protected:
    // Lays the text out from a fixed left margin instead of the margin
    // column (the output panel's editors); whether the margin changed.
    bool SetFixedLeftMargin(int pixels)
    {
        m_nTopMargin = 2;
        const bool changed = pixels != m_nLeftMargin;
        m_nLeftMargin = pixels;
        m_nColumn0X = m_nLeftMargin - m_nCharWidth * m_nFirstColumn;
        m_nTabWidthPixels = m_nCharWidth * m_nTabSize;
        return changed;
    }
    // Output panel end

private:
    // The absolute height of the editor font before zooming.
    int BaseFontHeight() const;
    // The line number a row shows; rows past the last continue the count.
    int RowLineNumber(int row) const;
    void PaintMargin(CDC* dc, const CRect& update, int lastPaintedRow);
    void PaintRowText(CDC* dc, int row, int y, bool highlight, CBookmark** carriedBlock);
    // The language colouring of the document, shared by its views (null for
    // plain text); ColorLine works through it.
    void AttachColoring();
    void ReleaseColoring();
    void ApplyExpressionColors(CLineData* line);
    // Paints again the rows of lines coloured outside a paint, from the line
    // numbered `firstLineNumber` to `line`.
    void InvalidateColoredRows(int firstLineNumber, const CLineData* line);
    bool m_bShowWhiteSpace = false;
    bool m_bDrawBackgroundColors = true;
    bool m_bDeEmphasizeComments = false;
    bool m_bInPaint = false;
    CFont* m_pPreviousFont = nullptr;
    void* m_pColoring = nullptr;

private:
    bool HasFocusOrDrawsFocused() const;
    // The row of a document line, unfolding its folded ancestors; -1 for no line.
    int RowUnfolding(int line);
    void CreateSystemCaret();
    void DestroySystemCaret();
    void ShowSystemCaret();
    void HideSystemCaret();
    void PlaceSystemCaret();
    void ScrollTo(int topRow, int firstColumn);
    void UpdateScrollBars();
    void InvalidateRow(int row);
    void InvalidateRows(int first, int last);
    void PaintRange(TextPosition a, TextPosition b);
    void FollowCurrentLine(int row);
    void MoveActiveEnd(TextPosition p);
    int FirstNonBlank(int row) const;
    int CharAtColumn(int row, int column) const;
    int TextExtent(CDC* dc, const CLineData* line, int count) const;
    void ApplySelectionRecord(const EditorViewState& state);

    TextPosition m_selStart;
    TextPosition m_selEnd;
    int m_nLineSelOrigin = -1;
    int m_nCurrentLineRow = 0;
    bool m_bCaretExists = false;
    int m_nCaretShowCount = -1;
    int m_nRefusals = 0;
    int m_nLeftMargin = 22;
    int m_nTopMargin = 2;
    int m_nLineHeight = 16;
    int m_nCharWidth = 8;
    int m_nExtraLineSpacing = 0;
    CRect m_rcText{0, 0, 0, 0};
    int m_nRowsPerPage = 0;
    int m_nMarginDigits = 3;
    int m_nTabWidthPixels = 32;
    int m_nColumn0X = 22;
    // The ten language settings, in the order of the copy operations.
    int m_nTabSize = 4;
    int m_nIndentSize = 4;
    int m_nAutoIndentOption = 2;
    int m_bTabsAsSpaces = 0;
    int m_nIndentSpaceOption = 0;
    int m_nIndentOpenBrace = 0;
    int m_nIndentCloseBrace = 0;
    int m_nIndentComment = 1;
    int m_nIndentCaseLabel = 0;
    int m_nIndentStyle = 1;
    // The language's block delimiters; language views replace them.
    CString m_strBlockOpen = u"{";
    CString m_strBlockClose = u"}";
    CFont* m_pScreenFont = nullptr;
    int m_nPreferredColumn = -1;
    int m_nZoomDelta = 0;
    int m_nTopRow = 0;
    int m_nFirstColumn = 0;
    bool m_bSelectionHidden = false;
    bool m_bMouseSelecting = false;
    bool m_bEndActive = true;
    bool m_bWordSelecting = false;
    bool m_bMarginShown = true;
    bool m_bRulersAllowed = true;
    bool m_bDrawAsFocused = false;
    bool m_bSelectionPaintingSuspended = false;
    bool m_bCreated = false;

    // Mouse and scrolling ----------------------------------------------------------------
public:
    // Timers of the view.
    static constexpr UINT_PTR kShowSelectionTimer = 1012;
    static constexpr UINT_PTR kPanTimer = 1969;
    static constexpr UINT_PTR kDragScrollTimer = 99753;
    enum PanDirection { PanUp, PanDown, PanLeft, PanRight };
    // Scrolls by whole rows and columns, clamped to the text; moves the
    // pixels already drawn and repaints only what comes into view.
    void ScrollByLines(int rows, int columns);
    // Page up and down: scrolls and keeps the caret on the rows shown.
    void ScrollKeepingCaret(int rows);
    // The scroll-bar codes of WM_VSCROLL and WM_HSCROLL; with doScroll false
    // only whether they would move.
    bool ScrollVertical(UINT code, UINT position, bool doScroll);
    bool ScrollHorizontal(UINT code, UINT position, bool doScroll);
    // Drag scrolling: the high byte of the codes vertically, else the low
    // byte horizontally.
    BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    void ExtendSelectionToPoint(CPoint point);
    // Runs while a selecting drag is outside the text: scrolls on a timer
    // until the button goes up.
    void TrackDragOutside(CPoint point);
    void PanScroll(PanDirection direction, int distance);
    // Ends middle-button panning; whether it was on.
    bool EndPan();
    bool IsPanning() const { return m_bPanning; }
    CPoint GetPanOrigin() const { return m_ptPanOrigin; }
    // The notice of a search that found nothing.
    void ShowNotFound(LPCTSTR text);

protected:
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

private:
    // Middle-button panning: the origin in client coordinates and its marker.
    bool m_bPanning = false;
    CPoint m_ptPanOrigin{0, 0};
    CWnd* m_pPanMarker = nullptr;
    UINT_PTR m_nPanTimer = 0;
    // The last position under the pointer and whether it was over the text.
    TextPosition m_hoverPos{-1, -1};
    bool m_bMouseInside = false;
    // Line number of the last click in the margin.
    int m_nClickedLine = -1;
    void PanStep();
    // The margin's click rule for a row (fold box, breakpoints); true when it
    // took the click.
    bool ApplyMarginClick(int row, int x);
    // Folds or unfolds a line from its fold box; the selection keeps its lines.
    void FoldFromMargin(CLineData* line, bool fold);
    // The scroll-bar information with the view's pixel model.
    void SetBarsFromModel();

    // Editing core ----------------------------------------------------------------------
    // Every change of the text made through the view goes through these
    // operations. Positions are document (line, character); each converts to
    // rows itself where it paints. None records anything for undo: the
    // commands do. A document not enabled for editing refuses them all.
public:
    // Inserts text that may hold "\r\n", "\n\r", "\r" or "\n" breaks at the
    // position (clamped to the document); returns the position just after
    // it. New line records take their outline pairs from the info; the
    // demotion list re-links former children after the insertion.
    TextPosition InsertText(LPCTSTR text, LineOutlineInfo* outline, CLinesPromotedList* demotions, bool repaint,
                            TextPosition linePos);
    // The removed line records that had outline children, or null.
    CLinesPromotedList* DeleteText(bool repaint, TextPosition start, TextPosition end);
    CLinesPromotedList* DeleteLines(int firstLine, int lastLine, bool repaint);
    CLineData* InsertLineRecord(LineOutlineInfo* outline, int line, bool repaint);
    // Puts back text that a deletion took out, with the outline shape of
    // every line it touched (SavedText): whole lines go back in front of the
    // line that followed them, and every line, the last one included, gets
    // its depth and fold state back.
    TextPosition InsertSavedText(LPCTSTR text, LineOutlineInfo* shape, CLinesPromotedList* demotions, bool repaint,
                                 TextPosition linePos);
    TextPosition InsertInLine(bool repaint, int line, int character, LPCTSTR text);
    // Hide or show a row's outline children; the row after the changed block.
    int FoldRow(int row, bool repaint);
    int UnfoldRow(int row);
    // A tab or the spaces to the next stop; the number of characters inserted.
    int InsertTab(TextPosition linePos);
    void ColorRangeStartPoint(TextPosition rowPos, int* character, CPoint* point);
    void NotifyViewsOfRow(int row, bool markModified);
    void RepaintRowsInOtherViews(int firstRow, int lastRow);
    void MarkLineForRecolor(CLineData* line);
    // The document is enabled for editing.
    bool IsEditable() const;
    // The refusal of a change in a document not enabled for editing; true
    // when refused (first a beep and the status text, later a message box).
    bool RefuseIfReadOnly();
    int GetRefusalCount() const { return m_nRefusals; }

private:
    // Marks the document modified (once) and tells the undo model that this
    // view changes the text.
    void BeginTextChange();
    TextPosition InsertShapedText(LPCTSTR text, LineOutlineInfo* outline, CLinesPromotedList* demotions, bool repaint,
                                  TextPosition linePos, bool exact);
    void ShowFirstChild(CLineData* record);
    // Repaints a row from a character on, margin excluded.
    void InvalidateRowFrom(int row, int character);
    // From a row down to the text's bottom: the margin (x from 2) or the text.
    void InvalidateMarginFrom(int row);
    void InvalidateTextFrom(int row);
    bool IsShowing() const { return m_hWnd && IsWindowVisible(); }

    // Undo -------------------------------------------------------------------------------
public:
    // Puts a command on the undo stack, or into the open group while an edit
    // batch is open anywhere in the program.
    void PushEditCommand(CSourceEditCommand* command, bool clearRedo);
    // Completes a pending selection change as its own undo step.
    void FlushSelectCommand();
    // Opens a pending selection change while selections are undoable.
    void BeginSelectCommand();
    // Forgets both stacks after the document was reloaded.
    void ResetAfterReload();
    CSourceEditCommand* GetUndoTop() const { return m_pUndoTop; }
    CSourceEditCommand* GetRedoTop() const { return m_pRedoTop; }
    CGroupCommand* GetOpenGroup() const { return m_pOpenGroup; }
    CTypingCommand* GetOpenTyping() const { return m_pOpenTyping; }
    void SetOpenTyping(CTypingCommand* command) { m_pOpenTyping = command; }
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    afx_msg void OnEditRepeat();
    afx_msg void OnEditCopy();
    afx_msg void OnEditSelectAll();
    afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditRedo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditRepeat(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg LRESULT OnAddUndoCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEndGroup(WPARAM wParam, LPARAM lParam);
    // The pending selection change, null when none.
    CSelectCommand* GetPendingSelect() const { return m_pPendingSelect; }
    // Forgets the undo and redo stacks and the open typing, group and
    // selection commands.
    void ClearHistory();
    // Records the document's current text as the one on disk: later undo
    // and redo steps mark it unmodified exactly when they come back to it.
    static void NoteTextSaved(CSourceDoc* doc);
    // Puts the text between two (row, character) positions on the clipboard
    // as Unicode text with CR LF between lines, and the outline of its lines
    // as "ZV_LineState" when it has one; false when the clipboard could not
    // be opened or the memory not be had.
    bool CopyRowsToClipboard(TextPosition fromRow, TextPosition toRow);
    // A menu item's text becomes `text` followed by the accelerator part of
    // its current text (from its last tab on).
    static void AppendMenuShortcutText(CCmdUI* pCmdUI, LPCTSTR text);

private:
    void DeleteCommandChain(CSourceEditCommand*& top);
    // This view's edit makes the other views' histories of the document
    // invalid; the saved-text marker follows the history that holds it.
    void TakeOverHistory();
    // Sets the document's modified flag from the saved-text marker.
    void UpdateModifiedFromHistory();
    // Undo, Redo and Repeat first close a batch's group that is still open.
    void ForgetOpenGroup();
    CSourceEditCommand* m_pUndoTop = nullptr;
    CSourceEditCommand* m_pRedoTop = nullptr;
    CTypingCommand* m_pOpenTyping = nullptr;
    CGroupCommand* m_pOpenGroup = nullptr;
    CSelectCommand* m_pPendingSelect = nullptr;

    // Text edit commands and the editing keys ---------------------------------------------
public:
    afx_msg void OnEditClear();
    afx_msg void OnEditCut();
    afx_msg void OnUpdateEditClear(CCmdUI* pCmdUI);
    // Typing, Tab, Enter, Backspace and Escape.
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    // Alt with the numeric keypad enters a character by its code.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The caret (selection start) and the selection as document positions.
    TextPosition GetCaretLinePosition() const;
    TextRange GetSelectionLines() const;
    // Completes a pending selection change, pushes the command and executes
    // it; the command's result.
    int RunEditCommand(CSourceEditCommand* command);
    bool IsDeferringChars() const { return m_bDeferChars; }
    afx_msg LRESULT OnDeferChars(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeferredChar(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEditorKeyDown(WPARAM wParam, LPARAM lParam);

private:
    // One typed character: overwrite replaces, insert extends the open
    // typing command and puts the character straight into the line.
    void TypeChar(TCHAR ch);
    void DeleteKey();
    void BackspaceKey();
    // Ctrl+Backspace and Ctrl+Delete: the word before or after the caret.
    void DeleteWordKey(bool before);
    void OverwriteKey();
    // The refusal of a key in a document not enabled for editing: the first
    // offers the notice, each shows the message box.
    void RefuseKey();
    // The KeyPress line of a macro being recorded for a key that ran.
    void RecordKeyPress(UINT vk, bool shift, bool ctrl);
    bool m_bDeferChars = false;

    // Paste, drag and drop, special paste, new window and context menu ------------------
public:
    // The menu of the editor view's context menu.
    static constexpr UINT kContextMenuResource = 189;
    static constexpr UINT kCmdPasteIndent = 347;
    static constexpr UINT kCmdPasteHtml = 40405;
    static constexpr UINT kCmdPasteHtmlDocument = 40411;
    static constexpr UINT kCmdPasteHtmlFragment = 40410;
    static constexpr UINT kCmdWindowNew = 40316;
    afx_msg void OnEditPaste();
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    // Paste Indent: the paste and the re-indentation of its lines as one
    // undo step "Paste Indent".
    afx_msg void OnPasteIndent();
    afx_msg void OnUpdatePasteIndent(CCmdUI* pCmdUI);
    afx_msg void OnPasteHtmlDocument();
    afx_msg void OnPasteHtmlFragment();
    afx_msg void OnUpdatePasteHtml(CCmdUI* pCmdUI);
    // One more frame with a view on this view's document.
    afx_msg void OnWindowNew();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    // The drop target: text from anywhere (this view's own selection
    // included) and files, which are opened.
    DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave() override;
    DROPEFFECT OnDragScroll(DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    // A click inside the selection starts a drag of the selected text; true
    // when the click was taken for it.
    bool StartTextDrag(CPoint point);
    // The (row, character) the insertion marker of a drag over the view marks.
    TextPosition GetDropPosition() const { return m_dropPos; }
    bool IsDropMarkerShown() const { return m_bDropMarkerShown; }

private:
    void PasteAsHtml(int32_t fragment);
    // Inserts dropped text at the drop position as one undoable step and
    // selects it.
    void InsertDroppedText(LPCTSTR text);
    // The marker is drawn only over the text, and for a drag started here
    // only outside the dragged selection.
    bool DropMarkerAllowed() const;
    void InvertDropMarker();
    void EraseDropMarker();
    CPoint m_ptLastDrag{-1, -1};
    TextPosition m_dropPos{-1, -1};
    bool m_bDropMarkerShown = false;
    bool m_bDragSourceRunning = false;
    bool m_bDroppedHere = false;
    TextPosition m_dragOrigin{-1, -1};

    // Line structure, indentation, folding and smart indentation -----------------------
public:
    // Enter at the caret: a new line by the outline rules, then indentation.
    void InsertNewLineAtCaret();
    // Tab or Shift+Tab over the rows of a selection.
    void TabLines(bool left);
    // Pushes and runs the command that shifts the selected lines.
    void PushTabLinesCommand(bool left);
    // Backspace at the start of a line below a blank one; true when taken.
    bool DeleteBlankLineBefore(int line);
    // Hides or shows a line's outline children; the selection keeps its
    // lines (an end hidden in the fold goes to the folded line's end).
    void FoldLine(int line, bool fold);
    // Indentation is written with spaces (either spaces setting on).
    bool IndentsWithSpaces() const { return m_nIndentSpaceOption != 0 || m_bTabsAsSpaces != 0; }
    int GetAutoIndentOption() const { return m_nAutoIndentOption; }
    // The indentation level of a line by IndentSize; onStop tells whether its
    // white space lies exactly on a level (never for a line without text).
    int LineIndentLevel(const CLineData* line, bool* onStop) const;
    // After a line's leading white space of `oldLength` characters became
    // `newLength` long: the caret or the selection end on it moves with its
    // text; the line is repainted and the document marked modified.
    void AfterIndentChange(int line, int oldLength, int newLength);
    // One indentation step at the start of every line of the range (an end
    // at character 0 leaves its line out), then the lines are selected.
    void IndentLines(TextPosition start, TextPosition end);
    // Up to IndentSize characters of leading white space off every line of
    // the range (a tab ends a line's turn); `removed`, when given, gets what
    // each line lost, in order. Then the lines are selected.
    void UnindentLines(TextPosition start, TextPosition end, std::vector<CString>* removed = nullptr);
    // Gives each line of the range back the white space UnindentLines took.
    void RestoreUnindented(TextPosition start, const std::vector<CString>& removed);
    // The selection as document positions.
    TextPosition GetSelectionStartLine() const;
    TextPosition GetSelectionEndLine() const;
    // The type's event script of that name when the file exists, else empty.
    CString TypeEventScript(LPCTSTR name) const;
    bool HasFocusOnCode() const { return m_bDrawBackgroundColors; }
    bool HasFocusOnContent() const { return m_bDeEmphasizeComments; }
    afx_msg void OnEditIndent();
    afx_msg void OnEditUnindent();
    afx_msg void OnUpdateEditIndent(CCmdUI* pCmdUI);
    afx_msg void OnReformat();
    afx_msg void OnReindent();
    afx_msg void OnUpdateReindent(CCmdUI* pCmdUI);
    afx_msg void OnAutoIndent();
    afx_msg void OnUpdateAutoIndent(CCmdUI* pCmdUI);
    afx_msg void OnRefreshFolding();
    afx_msg void OnUpdateRefreshFolding(CCmdUI* pCmdUI);
    afx_msg void OnRemoveFolding();
    afx_msg void OnUpdateRemoveFolding(CCmdUI* pCmdUI);
    afx_msg void OnFocusOnCode();
    afx_msg void OnUpdateFocusOnCode(CCmdUI* pCmdUI);
    afx_msg void OnFocusOnContent();
    afx_msg void OnUpdateFocusOnContent(CCmdUI* pCmdUI);
    afx_msg void OnDebuggerCommand(UINT id);
    afx_msg void OnUpdateDebuggerCommand(CCmdUI* pCmdUI);
    afx_msg void OnUpdateBlockCommand(CCmdUI* pCmdUI);
    afx_msg LRESULT OnSetModified(WPARAM wParam, LPARAM lParam);

private:
    void ShiftSelectedLines(bool left);
    void SetFocusFlag(bool onCode, bool on);
    // The type's "onSetBreakpoint.script" for a Java type, else empty.
    CString SetBreakpointScript() const;
    // Selects the lines a shift covered: from the start line's beginning to
    // the end line's end (its beginning for an end at character 0).
    void SelectShiftedLines(TextPosition start, TextPosition end);
    // The reindent pass over lines first..last: script first, then each
    // line through SmartIndent.
    int ReindentPass(int first, int last);
    // Runs Reformat's and Reindent's work as one group named `name`.
    int RunIndentBatch(LPCTSTR name, int first, int last, bool reformat);
    // A script's OnEvent(editor) answer as a boolean; the caret is hidden meanwhile.
    bool RunEditorEventScript(const CString& path);
    // Lines SmartIndent changed since the last Reformat or Reindent began.
    int m_nIndentCommands = 0;

    // Printing, update hints and preview -------------------------------------------------
public:
    // The framework's print procedure: the document or the selection, with a
    // header on every page and long lines wrapped.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    // The first row a page prints.
    int FindPageStartLine(CDC* dc, CPrintInfo* info);
    // The header's lines, the gap and the rule: where the body starts below
    // the drawing rectangle's top.
    int GetPrintHeaderHeight(CDC* dc);
    int DrawPageHeader(const CString& text, CDC* dc, CPrintInfo* info);
    void DrawHeaderLine(CDC* dc, const CString& text, int y, const CRect& rect);
    void PrintPageBody(CDC* dc, const CRect& rect, bool monochrome);
    // The header text of the page being printed.
    CString GetPageHeaderText(CPrintInfo* info);
    bool IsPrintingSelection() const { return m_bPrintSelection; }
    int GetNextPrintRow() const { return m_nNextPrintRow; }
    afx_msg void OnPrintUpdate(CCmdUI* pCmdUI);
    // The print procedure with its dialog, for scripts and other windows.
    afx_msg LRESULT OnEditorPrint(WPARAM wParam, LPARAM lParam);
    // Update hints: the other views of the document hear of every change.
    afx_msg LRESULT OnEditorUpdate(WPARAM wParam, LPARAM lParam);
    // Keeps the view's marker on the line at its top while other views of
    // the document may move lines.
    void AnchorTopLine();
    // The row the top-line marker stands on (its nearest shown ancestor
    // when folded away); -1 without one.
    int TopLineMarkerRow();
    const CString& GetTopLineMarker() const { return m_strTopLineMarker; }
    // Takes the marker out of the document when the view goes.
    void ForgetTopLineMarker();
    // Every editor view of the document marks its top line: a view scrolled
    // before a second one opened keeps its place too.
    void AnchorTopLinesOfDocument();
    afx_msg LRESULT OnUpdatePreview(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSavePreview(WPARAM wParam, LPARAM lParam);
    const CString& GetPreviewScript() const { return m_strPreviewScript; }
    const CString& GetPreviewExtension() const { return m_strPreviewExtension; }
    // The checksum of the linked text at the last OnPreview call; -1 for none.
    int64_t GetPreviewChecksum() const { return m_nPreviewChecksum; }
    void ForgetPreviewChecksum() { m_nPreviewChecksum = -1; }

private:
    CString TopLineMarkerName() const;
    void SelectPrinterFont(CDC* dc);
    // Column-0 x and the tab width of the printer, or back to the screen's.
    void UsePrinterMetrics(CDC* dc, const CRect& rect);
    void UseScreenMetrics();
    // Whether the row is still inside the selection being printed.
    bool RowInPrintedSelection(int row) const;
    // The printed rows a line takes: one per printable width of its extent.
    int PrintedRowsOf(CDC* dc, CLineData* line);
    // Walks the rows into pages: the start row of `page`, or the page count
    // when `page` is 0.
    int WalkPrintPages(CDC* dc, int page);
    CString PreviewFileName() const;
    CString m_strTopLineMarker;
    bool m_bPrinting = false;
    bool m_bPrintSelection = false;
    int m_nPrintPages = 0;
    int m_nNextPrintRow = 0;
    int m_nPrintableWidth = 0;
    CRect m_rcDeviceMargins{0, 0, 0, 0};
    int m_nPageSetupMargins[4] = {1270, 1270, 1270, 1270};
    CFont* m_pPrinterFont = nullptr;
    HGDIOBJ m_hFontBeforePrint = nullptr;
    CString m_strTabName;
    CString m_strPreviewScript;
    CString m_strPreviewExtension;
    int64_t m_nPreviewChecksum = -1;
    bool m_bPreviewBusy = false;

    // Editor messages --------------------------------------------------------------------
public:
    // Where a position (document line, character) goes when the range s..e
    // is replaced by text that ends at n: before s it stays; from s up to e
    // it becomes n; at e or after, it moves with the text after the range.
    static TextPosition FollowEdit(TextPosition p, TextPosition s, TextPosition e, TextPosition n);
    afx_msg LRESULT OnMsgGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgReplaceText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgDeleteText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgInsertLines(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgWriteText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetLineCount(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetLineLength(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetIndentLevel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgSetLineIndent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgShowSelection(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetSelection(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgSetSelection(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgStoreViewState(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgRestoreViewState(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetNextWord(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgFoldLine(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgUnfoldLine(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetParentLine(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetFirstChildLine(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetPrevSiblingLine(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetNextSiblingLine(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgChildrenVisible(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgIsLineVisible(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgAnyChildLines(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgCheckLines(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetPath(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgSetPath(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgIsModified(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgLockFile(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgUnlockFile(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgReloadDocument(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetSyntaxColorStyle(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgSetTabWidths(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgReformatOnLoad(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgReindentOnLoad(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgScrollTo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetScrollPos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgShowPopupList(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgStepPosition(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgIsLineOnScreen(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgPointToPosition(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetLineMetadata(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgTrimLines(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgDemoteLines(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgPromoteLine(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgPromoteAll(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgRelinkLines(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgSetSyntaxColorFlag(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgSetLineMetadata(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGetClientData(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgAttachClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgDetachClient(WPARAM wParam, LPARAM lParam);
    // wParam a keyword map, lParam a script list: appends a Token for every
    // coloured keyword-kind word the map holds, in document order.
    afx_msg LRESULT OnMsgGetKeywordList(WPARAM wParam, LPARAM lParam);

    // Script objects attached to the view, each held with a reference of
    // its own until it is detached or the view goes.
    class AttachedClients {
    public:
        AttachedClients() = default;
        AttachedClients(const AttachedClients&) = delete;
        AttachedClients& operator=(const AttachedClients&) = delete;
        ~AttachedClients();
        // Nothing when the object is attached already.
        void Attach(IDispatch* client);
        void Detach(IDispatch* client);
        int GetCount() const;
        bool Holds(IDispatch* client) const;
        // Editor object
        IDispatch* GetAt(int index) const;
        // Editor object end

    private:
        class CPtrArray* m_pClients = nullptr;
    };
    const AttachedClients& GetAttachedClients() const { return m_attachedClients; }

private:
    // A line of the document, null when it does not exist.
    CLineData* MessageLine(LPARAM line) const;
    // The selection as document positions, taken before an edit.
    struct SelectionLines {
        TextPosition start;
        TextPosition end;
        bool empty = true;
    };
    SelectionLines SelectionAsLines() const;
    // After the range s..e was replaced by text ending at n: the selection
    // taken before follows by FollowEdit (nothing moves when s is at or
    // after its end); an empty selection moves the caret without scrolling.
    void FollowEditWithSelection(const SelectionLines& before, TextPosition s, TextPosition e, TextPosition n);
    // Sets the selection (or the caret, when empty) from document lines
    // without scrolling; a line hidden in a fold takes the row it is under.
    void RestoreSelectionLines(const SelectionLines& lines);
    AttachedClients m_attachedClients;
    // Clamps both characters of a range to their lines; false when a line
    // does not exist.
    bool ClampMessageRange(TextPosition& start, TextPosition& end) const;

    // Splitter panes, event scripts, help and the Ctrl chord ---------------------------
public:
    // A new pane of a splitter (the context names the view it was split
    // from) copies that view's settings and continues its text: a pane
    // below starts where the view's page ended, a pane on the right shows
    // no margin and starts at the left pane's place.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    // The splitter the view is a pane of and its row and column; null outside one.
    class CSplitterWnd* GetPaneSplitter(int* row = nullptr, int* col = nullptr) const;
    bool AreRulersAllowed() const { return m_bRulersAllowed; }
    // The event scripts of the document's type for a double click and for
    // a selection made with the mouse: OnNotify(editor) when the type has one.
    void RunDoubleClickScript();
    void RunSelectionChangeScript();
    // The type's mouse-down script (else the common one) with a range at the
    // clicked (line, character), the character -1 left of the text; true
    // when it took the click.
    bool RunMouseDownScript(TextPosition rowPos, bool leftOfText);
    // The type's mouse-move script, remembered at the initial update when
    // it exists, with a range at the hover position.
    void FindMouseMoveScript();
    void RunMouseMoveScript();
    // The letters and digits pressed while Ctrl is held, behind 0x11.
    const CString& GetCtrlChord() const { return m_strCtrlChord; }
    // A key pressed with Ctrl down joins the chord (first presses only).
    void AddToCtrlChord(UINT nChar, UINT nFlags);
    afx_msg void OnEditorHelp();
    afx_msg void OnSmartKeysPreferences();
    afx_msg void OnUpdateSmartKeysPreferences(CCmdUI* pCmdUI);
    afx_msg LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    CWnd* GetOverlay() const { return m_pOverlay; }

private:
    void DestroyOverlay();
    CWnd* m_pOverlay = nullptr;
    int m_nOverlayX = 0, m_nOverlayY = 0;
    // A view that goes takes its top-line marker and column marker with it;
    // in a splitter its neighbours take over the margin and the pane's place.
    void HandOverPane();
    CString m_strMouseMoveScript;
    CString m_strCtrlChord;

    // Find and replace
public:
    // Plain searches compare the text with or without case and, with
    // wholeWord, take only whole words; with an expression it searches
    // instead. Positions are document (line, character); folded lines are
    // searched too. Forward: the first match at or after start. Backward:
    // the nearest match before start (it may end exactly there).
    bool SearchForward(CRegexInfo* regex, LPCTSTR text, bool matchCase, bool wholeWord, TextPosition start,
                       TextPosition* matchStart, TextPosition* matchEnd);
    bool SearchBackward(CRegexInfo* regex, LPCTSTR text, bool matchCase, bool wholeWord, TextPosition start,
                        TextPosition* matchStart, TextPosition* matchEnd);
    // The shared find or replace dialog, owned by this view from now on.
    void OpenFindReplaceDialog(bool findOnly);
    // F3 and Shift+F3 with the program's search settings; each wraps once.
    void FindNext();
    void FindPrevious();
    // Selects the next match; replaces it when it was already the selection.
    void ReplaceNext();
    // Replaces the selection (the match just found) and selects the next match.
    void ReplaceSelection(LPCTSTR findText, LPCTSTR replaceText, bool matchCase, bool wholeWord, CRegexInfo* regex,
                          bool smartReplace);
    // Every match of the document, or of the selection when there is one, as
    // one "Replace All" undo step; Tools/Stop ends it between replacements.
    // The number replaced.
    int ReplaceAll(LPCTSTR findText, LPCTSTR replaceText, bool matchCase, bool wholeWord, CRegexInfo* regex,
                   bool smartReplace);
    // onReplace.script of the document type (or the common one) may change
    // the replacement of the text between the positions; true when it did.
    bool RunReplaceScript(TextPosition from, TextPosition to, CString& replacement);
    // The stop command's end of a running Replace All.
    void StopReplaceAll() { m_bReplaceAllPermit = 0; }
    bool IsReplaceAllPermitted() const { return m_bReplaceAllPermit != 0; }
    // A selection within one row becomes the find text while the preference
    // "Auto update Find What" is on (g_bAutoUpdateFindWhat).
    void AutoUpdateFindWhat(const CString& text);
    void OfferSelectionToFind();
    afx_msg void OnEditFind();
    afx_msg void OnEditReplace();
    afx_msg void OnUpdateEditReplace(CCmdUI* pCmdUI);
    afx_msg void OnFindNext();
    afx_msg void OnFindPrevious();
    afx_msg void OnUpdateFindNext(CCmdUI* pCmdUI);
    afx_msg void OnActivateFindNext();
    afx_msg void OnActivateFindPrevious();
    afx_msg void OnReplaceNext();
    afx_msg void OnActivateReplaceNext();
    afx_msg void OnReplaceAllCommand();
    afx_msg void OnUpdateReplace(CCmdUI* pCmdUI);
    // The find dialog's registered notification ("commdlg_FindReplace").
    static UINT s_findReplaceMessage;
    afx_msg LRESULT OnFindReplaceMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgFindNext(WPARAM wParam, LPARAM lParam);

private:
    // Find and replace paint the selection as if focused while the view is
    // the main window's find target.
    void SetFindTargetMark();
    void ClearFindTargetMark() { SetDrawAsFocused(false); }
    // The search of one direction with the settings, wrapping once.
    bool SearchWrapping(bool forward, CRegexInfo* regex, TextPosition start, TextPosition* matchStart,
                        TextPosition* matchEnd);
    void SelectMatch(TextPosition matchStart, TextPosition matchEnd);
    void FindInDirection(bool forward);
    // Brings this view up when the find target is another window.
    void ActivateForFind();
    BYTE m_bReplaceAllPermit = 1;
    // Find and replace end

    // Rulers
public:
    // The column ruler painted in the view's frame while "Show Ruler" is on.
    COXRulerOrganizer m_rulers;
    // Tells the ruler to read the scroll position again (a message, so that
    // several changes in one handler cost one repaint).
    void RefreshRulers();
    // Rulers end

    // Go to and delimiters
public:
    // The language's comment texts and string escape; language views replace them.
    CString m_strCommentOpen = u"/*";
    CString m_strCommentClose = u"*/";
    CString m_strLineComment = u"//";
    TCHAR m_chEscape = u'\\';
    // A language's own start and end delimiters (at most 15 each count;
    // equal places pair up).
    void SetLanguageDelimiters(LPCTSTR start, LPCTSTR end)
    {
        m_strBlockOpen = start;
        m_strBlockClose = end;
    }
    // A '/' at `index` opens a regular-expression literal: the nearest
    // character before it other than spaces and tabs is '(' or '='.
    static bool IsRegexLiteralStart(const CLineData* line, int index);
    // The opening partner of the first closing character of `closes` that
    // has one, into `result`.
    bool FindAnyMatchingOpen(LPCTSTR closes, TextPosition* result, TextPosition start);
    // Where a line's end-of-line comment really starts (quotes, escapes and
    // block comments before it passed over); the line's length when none.
    int LineCommentStart(const CLineData* line) const;
    // The Go To command's work after its dialog: the line of `text` read as
    // a decimal number (0 without digits) is selected.
    void GoToLineText(LPCTSTR text);
    // The matching delimiter of the selection's first character: the
    // partner alone, or with `span` everything between the two.
    void GoToDelimiter(bool span);
    afx_msg void OnGoTo();
    afx_msg void OnGoToDelimiter();
    afx_msg void OnSelectToDelimiter();
    afx_msg void OnUpdateGoToDelimiter(CCmdUI* pCmdUI);
    afx_msg LRESULT OnMsgFindMatchingDelimiter(WPARAM wParam, LPARAM lParam);
    // The tags' bracket and reference searches, answered by this view's
    // delimiter matching while the view colours its document.
    class TagSearches : public ITagSearches {
    public:
        explicit TagSearches(CSourceEdit* view) : m_pView(view) {}
        BOOL FindMatchingBracket(TCHAR bracket, TextPosition from, TextPosition* to, BOOL forward) override;
        BOOL FindReferenceEnd(TextPosition from, TextPosition* to, LPCTSTR specialChars) override;
        BOOL FindOpenBracket(LPCTSTR openers, LPCTSTR closers, TextPosition* found, TextPosition start,
                             int* counter) override;
        BOOL FindMatchingOpener(LPCTSTR opener, LPCTSTR closer, TextPosition* found, TextPosition closerPos) override;

    private:
        CSourceEdit* m_pView;
    };
    ITagSearches* GetTagSearches() { return &m_tagSearches; }
    // The colouring host the view shares with the other views of its
    // document; null without a language.
    ITagView* GetColoringTagView() const;

private:
    TagSearches m_tagSearches{this};
    // The backward scan of FindMatchBackward and FindNearestDelimiterBackward:
    // with `useColors` strings and comments are the colour ranges' word,
    // else their texts at face value. With `nearest` the first character of
    // either set ends it.
    bool ScanBackward(LPCTSTR opens, LPCTSTR closes, TextPosition* result, TextPosition start, int* depth,
                      bool useColors, bool nearest, TCHAR* found);
    // Go to and delimiters end

    // Word completion
public:
    // One step of word completion (Escape): the next word of the document
    // that the identifier before the caret begins.
    void CompleteWord();
    // Ends the running completion cycle.
    void EndCompletionCycle() { m_nCompletionCount = 0; }
    int GetCompletionCount() const { return m_nCompletionCount; }
    // Over display rows from `start` (row, character) to the last row:
    // with an expression its forward search, else a case-sensitive plain
    // search without the whole-word test.
    bool SearchForwardExact(class CRegexInfo* expression, LPCTSTR text, TextPosition start, TextPosition* matchStart,
                            TextPosition* matchEnd);

private:
    // Completions offered in the running cycle (0: none running), where it
    // began and where its search goes on, all as (row, character).
    int m_nCompletionCount = 0;
    TextPosition m_completionOrigin{0, 0};
    TextPosition m_completionSearch{0, 0};
    // Word completion end

    // Completion popup
public:
    // UM_EDITOR_SHOW_COMPLETION_POPUP: wParam the caption, lParam the
    // comma-separated entries; opens a completion popup for this view.
    afx_msg LRESULT OnMsgShowCompletionPopup(WPARAM wParam, LPARAM lParam);
    // Completion popup end

    // Spelling
public:
    // Spell Check (40353): the Spelling dialog over the selection or the
    // whole document.
    afx_msg void OnSpellCheck();
    afx_msg void OnUpdateSpellCheck(CCmdUI* pCmdUI);
    // Spelling end

    // Editor object
public:
    // UM_EDITOR_GET_SCRIPT_EDITOR: the view's own Editor object, made on first
    // use and attached to this view; the answer is an IDispatch* with a
    // reference for the caller.
    afx_msg LRESULT OnMsgGetScriptEditor(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_SCRIPT_EDIT: lParam a ScriptEditRequest; performs one script
    // edit as an undo unit on this view.
    afx_msg LRESULT OnMsgScriptEdit(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_GET_LAST_COMMAND_NAME: lParam a CString for the name of the
    // command on top of the undo stack.
    afx_msg LRESULT OnMsgGetLastCommandName(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_SCRIPT_EDITABLE: reads or sets the document's enabled-for-editing flag.
    afx_msg LRESULT OnMsgScriptEditable(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_SCRIPT_DOCUMENT_VALUE: reads or sets a code page, line-end type or width.
    afx_msg LRESULT OnMsgScriptDocumentValue(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_FIND: lParam a FindRequest; one search without wrapping.
    afx_msg LRESULT OnMsgScriptFind(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_SCRIPT_OUTLINE: lParam a ScriptOutlineRequest; one outline
    // step of a Lines object, added to its pending group.
    afx_msg LRESULT OnMsgScriptOutline(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_SCRIPT_LINE_METADATA: a copy of a line's kept value.
    afx_msg LRESULT OnMsgScriptLineMetadata(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_GET_SMART_INDENT_LEVEL: lParam a line; the level smart
    // indentation would give it, nothing changed; -1 for no such line.
    afx_msg LRESULT OnMsgGetSmartIndentLevel(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_FIND_NEXT_DELIMITERS: lParam a DelimiterScanRequest.
    afx_msg LRESULT OnMsgFindNextDelimiters(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_EXPORT_LINES: lParam a script path; the script's export
    // functions get every line's colour runs.
    afx_msg LRESULT OnMsgExportLines(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_SCRIPT_DOCUMENT_TEXT: reads or sets the previous path or the post-save action.
    afx_msg LRESULT OnMsgScriptDocumentText(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_SCRIPT_VIEW_METRICS: the text metrics and the frame window.
    afx_msg LRESULT OnMsgScriptViewMetrics(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_SCRIPT_DOCUMENT_TEMPLATE: a DocumentTemplate object for the document's type.
    afx_msg LRESULT OnMsgScriptDocumentTemplate(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_SCRIPT_XML_NODE_RANGE: the text range of an element of the tag model.
    afx_msg LRESULT OnMsgScriptXmlNodeRange(WPARAM wParam, LPARAM lParam);
    // The view's own Editor object with a reference for the caller (made on
    // first use), for the scripts the view hands it to; the plain automation
    // object when no Editor objects can be made.
    IDispatch* GetScriptEditor();
    // Every script the view hands itself to (its events, smart keys, type
    // scripts) gets the same Editor object the Host answers for the view;
    // the plain automation object only when there is none (no Editor
    // objects can be made, or the window has let its objects go).
    IDispatch* GetAutomationDispatch(BOOL bAddRef) override;
    bool IsOwnAutomation(IDispatch* object) const override;
    // Makes the Editor object of a view (the script objects set it).
    static IDispatch* (*s_makeScriptEditor)(CSourceEdit* view);
    // Tells every attached script object that the window goes, with the
    // document's path, and lets them all go.
    void ReleaseScriptClients();

private:
    IDispatch* m_pScriptEditor = nullptr;
    // Set once the window let its script objects go: none is made again.
    bool m_bScriptClientsReleased = false;
    // Editor object end

    // HTML utilities
public:
    // UM_EDITOR_LIST_TAGS: lParam a TagListRequest filled with the tags of
    // the whole document.
    afx_msg LRESULT OnMsgListTags(WPARAM wParam, LPARAM lParam);
    // UM_EDITOR_TAG_CONTAINER: lParam a TagContainerRequest; finds the
    // element that holds its position in the language's tag model.
    afx_msg LRESULT OnMsgTagContainer(WPARAM wParam, LPARAM lParam);
    // HTML utilities end

    // Language views
public:
    // The head tag of the view's language for a document that has none yet
    // (the document's first view makes it; later views share it); null for
    // a view without a language of its own.
    virtual class CLangTag* MakeLanguageHeadTag() { return nullptr; }
    // Makes or joins the document's shared colouring now, before the
    // initial update when painting comes first.
    void AttachLanguage() { AttachColoring(); }
    // Language views end
};
