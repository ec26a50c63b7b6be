// The document of the output type (".output" files) and of the output
// panel's tabs. Its modified flag is a plain flag; it does no idle work.
#pragma once

#include "editor/document/CSourceDoc.h"

class COutputDoc : public CSourceDoc {
    DECLARE_DYNCREATE(COutputDoc)
public:
    // Output/Auto Save and Output/Help.
    static constexpr UINT kCmdAutoSave = 40358;
    static constexpr UINT kCmdOutputHelp = 40627;

    COutputDoc() = default;
    explicit COutputDoc(int note) : m_bNote(note) {}

    void SetModifiedFlag(BOOL modified = TRUE) override;
    // A changed document shown in an editor marked Output/Default goes
    // straight to the save dialog; any other is asked about as usual.
    BOOL SaveModified() override;
    // Without a name: the dialog, proposing the path or "Output.output".
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    // An output document is never checked for outside changes.
    void OnIdle() override {}
    virtual int IsNote() const { return m_bNote; }

protected:
    afx_msg void OnAutoSave();
    afx_msg void OnUpdateAutoSave(CCmdUI* pCmdUI);
    afx_msg void OnOutputHelp();
    DECLARE_MESSAGE_MAP()

protected:
    int m_bNote = 0;
};

// The document of one tab of the output panel: a note tab (flag 1) keeps its
// text in its file always, an output tab only while its file exists. The
// file is written only when the document closes or is saved, through a
// temporary file beside it that then takes its place, so that a failed
// write never costs the text already there.
class COutputTabDoc : public COutputDoc {
    DECLARE_DYNCREATE(COutputTabDoc)
public:
    COutputTabDoc() = default;
    explicit COutputTabDoc(int note) : COutputDoc(note) {}

    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    void OnCloseDocument() override;
    BOOL SaveModified() override;

    // Reads the tab's file when it exists. A file too big for a tab is left
    // alone (and never written over); whether text was read.
    bool LoadTabFile();
    // Writes the text to the file; on failure the old file stays and the
    // failure goes to the log. Nothing for a file that was refused.
    bool WriteTabFile();
    static constexpr long long kMaxTabFileBytes = 16LL * 1024 * 1024;

private:
    bool m_bFileRefused = false;
};
