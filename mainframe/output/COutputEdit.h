// The output editor: a read-mostly source editor that appends text by kind,
// counts named events in what it is given, copies every inserted piece to
// an optional log file, and opens the file place that a line of its text
// names (on a double click and for Next and Previous Error).
//
// Kinds of AppendText:
//   1, -2  the text and a line end
//   0      the text and a line end, counted as a typed insertion
//   -1     the text as it is
//   -3     on a line of its own (a line end first when the last line is not
//          empty); the caret follows while the editor has the focus
//   -4     the text as it is; the caret follows while the editor has the focus
//   other  nothing
// An output scrolled up by the user stays where it is unless "Always Auto
// Scroll Output" is on or the kind is -3 or -4.
#pragma once

#include "editor/view/CSourceEdit.h"

#include <cstdio>
#include <map>
#include <vector>

class COutputEdit : public CSourceEdit {
    DECLARE_DYNCREATE(COutputEdit)
public:
    // Output/Copy, Output/Default, Output/Mirror and the line processor.
    static constexpr UINT kCmdOutputCopy = 40243;
    static constexpr UINT kCmdOutputDefault = 40242;
    static constexpr UINT kCmdOutputMirror = 40244;
    static constexpr UINT kSetOutputCallback = 0x8000 + 2426;
    // Help on the output (the tools' output help script).
    static constexpr UINT kCmdHelp = 40180;
    // The output type's context menu: New Window, Cut, Copy, Paste, Auto
    // Save and Help.
    static constexpr UINT kContextMenuResource = 310;
    static void RegisterContextMenu();

    COutputEdit();
    ~COutputEdit() override;

    bool IsOutputView() const override { return true; }
    bool WantsOverlay() const override { return false; }
    // Every piece goes to the log file first.
    TextPosition InsertOutputText(LPCTSTR text, LineOutlineInfo* outline, CLinesPromotedList* demotions, bool repaint,
                                  TextPosition linePos) override;

    // --- Own operations -------------------------------------------------------------
    virtual void OnOutputHook(WPARAM, LPARAM, WPARAM, LPARAM) {}
    virtual BOOL GoToNextError();
    virtual BOOL GoToPrevError();
    virtual void AppendText(LPCTSTR text, int kind);
    // 'File "path" Line n: ' and the text; a text of 1000 characters or more
    // is dropped.
    virtual void AppendLocatedText(LPCTSTR path, int line, LPCTSTR text, int kind);
    // Empties the text for good (no undo step) and resets both counts.
    virtual void ClearText();
    virtual int GetWriteCount() const { return m_nWriteCount; }

    int GetTypedInsertCount() const { return m_nTypedCount; }
    void SetClickHandlerScript(LPCTSTR path) { m_strClickHandler = path ? path : u""; }
    const CString& GetClickHandlerScript() const { return m_strClickHandler; }

    // Opens the place the text of document line `line` names; on success the
    // line is selected here. Whether a place was opened.
    bool OpenLocationAtLine(const CString& lineText, int line);
    // The text of a document line; "" past the end.
    CString LineText(int line) const;
    int LineCount() const;
    // The whole text, lines joined by CR LF.
    CString GetText() const;

    // --- Log file, event counts and flags (the script Output object's) ----------------
    // A new log file: the byte-order mark, then every inserted piece in
    // UTF-16LE. False when it cannot be created (the old one stays closed).
    bool OpenLog(LPCTSTR path);
    void CloseLog();
    bool IsLogOpen() const { return m_pLog != nullptr; }
    void WriteLog(LPCTSTR text);
    void CountEvent(LPCTSTR name);
    // Sets a name's count (adding the name) and turns counting on.
    void SetEventCount(LPCTSTR name, int count);
    // The name's count; -1 when the name is not counted.
    int GetEventCount(LPCTSTR name) const;
    void EnableEventCounts(bool on) { m_bCountEvents = on ? 1 : 0; }
    bool AreEventCountsEnabled() const { return m_bCountEvents != 0; }
    void RemoveAllEventCounts() { m_eventCounts.clear(); }

    int m_nProcessLines = 0;
    int m_bMirror = 0;
    int m_bAutoActivate = 0;
    int m_bAutoShow = 0;

    // The editors marked Output/Default: untargeted output goes to all of them.
    static std::vector<COutputEdit*>& Defaults();
    bool IsDefault() const;

    // The insertion that AppendText and the Results writer share. Counts go
    // to the given places; `caretAlways` moves the caret for kinds -3 and -4
    // whatever the focus. False for a kind that inserts nothing.
    bool InsertByKind(LPCTSTR text, int kind, int& writeCount, int& typedCount, bool caretAlways);

    // Posted to an output editor: it asks the main window to bring it
    // forward. A post to a window that has gone is dropped, so a caller that
    // does not wait never names an editor that may be gone by then.
    static UINT ActivateMessage();

    // Scrolls the end of the text into view (after a posted wait, or now).
    void FollowEnd();
    // The shortest time between two follow-ups of a flood of output (ms).
    static constexpr ULONGLONG kFollowInterval = 30;
    bool IsFollowPending() const { return m_bFollowPosted; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    static UINT FollowMessage();
    static constexpr UINT_PTR kFollowTimer = 35300;
    // Asks for a follow-up: posted when the last one is long enough ago,
    // else on a timer at the end of the interval.
    void ScheduleFollow();
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    // The output type's menu, its items brought up to date through this
    // view's command routing; the chosen command goes to this view.
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    // Enter asks the output type's line processor first; F1 over a selection
    // and the Help command run the output help script when there is one.
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnOutputHelp();
    bool RunContextHelp();
    afx_msg void OnOutputCopy();
    afx_msg void OnOutputDefault();
    afx_msg void OnUpdateOutputDefault(CCmdUI* pCmdUI);
    afx_msg void OnOutputMirror();
    afx_msg void OnUpdateOutputMirror(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    afx_msg LRESULT OnSetOutputCallback(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Past the first or last located line: the notice, a beep, the status
    // text, the caret at the top (next) or at the last line (previous).
    void WrapAround(bool next);
    void SelectLineRange(int line);

private:
    int m_bCountEvents = 1;
    std::map<CString, int> m_eventCounts;
    std::FILE* m_pLog = nullptr;
    int m_nWriteCount = 0;
    int m_nTypedCount = 0;
    CString m_strClickHandler;
    bool m_bFollowPosted = false;
    bool m_bCaretBackAfterScroll = false;
    ULONGLONG m_lastFollowTick = 0;
    // Whether a waiting follow-up scrolls whatever the user did meanwhile
    // ("Always Auto Scroll Output", kinds -3 and -4), and the top row when
    // it was asked for.
    bool m_bFollowForced = false;
    int m_nFollowFromTop = 0;
};
