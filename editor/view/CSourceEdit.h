// The source editor view: shows its document's lines in the editor font,
// coloured by the type's syntax-colour expressions, and keeps the state a
// view is saved and restored with (the frame's placement, the scroll
// position, the caret and the selection).
//
// Typing, the caret's drawing and the colouring of the languages are the
// editing view's; this view shows the text and keeps that state.
#pragma once

#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/lines/TextPosition.h"
#include "editor/view/CEditorsView.h"
#include "platform/mfc/CGdiObject.h"

class CArchive;
class CSourceDoc;

// The 64 bytes of a saved view: the placement of the view's frame (flags,
// show command, minimised and maximised positions, normal rectangle), then
// the first line shown, the first column shown, the caret's line and column
// and the selection anchor's line and column (0-based). Little-endian int32
// fields in that order.
struct EditorViewState {
    int32_t flags = 0;
    int32_t showCmd = 0;
    int32_t minPosition[2] = {};
    int32_t maxPosition[2] = {};
    int32_t normalRect[4] = {};
    int32_t topLine = 0;
    int32_t leftColumn = 0;
    int32_t caretLine = 0;
    int32_t caretColumn = 0;
    int32_t anchorLine = 0;
    int32_t anchorColumn = 0;

    static constexpr int kSize = 64;
    // A record a view could have written: a known show command and a
    // rectangle that is not inside out.
    bool IsValid() const;
};

class CSourceEdit : public CEditorsView {
    DECLARE_DYNCREATE(CSourceEdit)
public:
    CSourceEdit();
    ~CSourceEdit() override;

    CSourceDoc* GetSourceDocument() const;
    CEditorMultiDocTemplate* GetEditorTemplate() const;

    // Takes the type's tab settings and the editor font.
    void SetUpForType() override;
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    virtual void RecalcMargin();
    virtual void RefreshFont();
    // Takes the ten tab settings of the document's type again and repaints.
    void RefreshTabSettings();
    void SetTabSettings(const EditorTabSettings& settings);
    const EditorTabSettings& GetTabSettings() const { return m_tabSettings; }

    // Selects from (startLine, startColumn) to (endLine, endColumn), lines
    // from 1 and display columns from 0, clamped to the text, and scrolls the
    // start into view; equal pairs only place the caret.
    void SelectByLineColumn(int startLine, int startColumn, int endLine, int endColumn);
    // Brings a 0-based line into the lines shown.
    void ScrollToLine(int line);
    // The caret to the start of a line counted from 1, scrolled into view.
    void GoToLine(int line);
    // Selects from one document position to another (0-based); when the
    // second is not after the first only the caret goes to the first.
    void SetSelection(TextPosition from, TextPosition to);

    EditorViewState GetViewState() const;
    // The record's validity first; then the frame's placement (maximised
    // while a project restores maximised windows) and the view's position,
    // caret and selection clamped to the text.
    BOOL ApplyViewState(const EditorViewState& state);
    // The 64 bytes of the view's state; a maximised active child writes
    // flags 2 and show command 3. Archive errors propagate.
    void SaveViewState(CArchive& ar) const;
    // Reads 64 bytes and applies them; a short archive raises the
    // framework's end-of-file archive error.
    void LoadViewState(CArchive& ar);

    int GetTopLine() const { return m_nTopLine; }
    int GetCaretLine() const { return m_nCaretLine; }
    int GetCaretColumn() const { return m_nCaretColumn; }
    int GetAnchorLine() const { return m_nAnchorLine; }
    int GetAnchorColumn() const { return m_nAnchorColumn; }
    int GetLineHeight() const { return m_cyLine; }
    int GetCharWidth() const { return m_cxChar; }
    int GetMargin() const { return m_nMargin; }

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    int LineCount() const;
    int LineLength(int line) const;
    int VisibleLines() const;
    void ClampPositions();
    void UpdateScrollBar();

    EditorTabSettings m_tabSettings;
    CFont m_font;
    int m_cxChar = 8;
    int m_cyLine = 16;
    int m_nMargin = 4;
    int m_nTopLine = 0;
    int m_nLeftColumn = 0;
    int m_nCaretLine = 0;
    int m_nCaretColumn = 0;
    int m_nAnchorLine = 0;
    int m_nAnchorColumn = 0;
};
