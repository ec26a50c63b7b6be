// The text document behind an editor window: the file's lines in a line
// store, the code page they were read in and are written back in, and the
// line-end style of the file.
#pragma once

#include "editor/lines/CLineDataArray.h"
#include "editor/lines/LargeMemory.h"
#include "editor/lines/LineEnds.h"
#include "editor/lines/LineOutlineInfo.h"
#include "platform/mfc/CDocument.h"

#include <memory>

class CLineData;
struct DecodedText;
class FileReader;


class CSourceDoc : public CDocument {
    DECLARE_DYNCREATE(CSourceDoc)
public:
    CSourceDoc();
    ~CSourceDoc() override;

    // --- What this document needs of the editor document base ----------------
    int m_nLineEndType = LINE_END_CRLF;
    BOOL m_bReadOnlyAttribute = FALSE;
    BOOL m_bEditable = TRUE;
    BOOL m_bLoading = FALSE;
    BOOL m_bSaving = FALSE;
    BOOL m_bClosing = FALSE;
    BOOL m_bCheckingOutsideChange = FALSE;
    BOOL m_bReady = TRUE;              // outside-change checks allowed
    ULONGLONG m_ftLastWrite = 0;       // the file's last-write time, 100 ns units; 0 before one is known
    DWORD m_dwLastChangeCheck = 0;     // tick count of the last check
    int GetLineEndType() const { return m_nLineEndType; }
    void SetLineEndType(int type) { m_nLineEndType = type; }
    bool IsBusy() const { return m_bLoading || m_bSaving || m_bClosing || m_bCheckingOutsideChange; }

    // --- Framework ----------------------------------------------------------
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;

    // Reads and decodes a file into the lines. `interactive` turns on the
    // character check (zero and control characters replaced in memory) and
    // lets the user be asked. False when the file could not be read or was
    // refused; the message has been shown then.
    BOOL OpenFile(LPCTSTR path, bool interactive);
    // Makes the named code page the document's; asks whether to reload.
    void ChangeCodePage(const CString& codePageText);

    // --- Outside changes ---------------------------------------------------------
    // Looks whether the file changed on disk since it was read or saved and
    // lets the user choose what to do; non-zero when a choice was applied.
    int CheckOutsideChange(BOOL force);
    // 1 reload, 2 keep the editor's text and mark it modified, 3 no change.
    BOOL ApplyReloadChoice(BOOL wasReadOnly, int choice, const CString& path);
    // Re-reads the file; the document is unchanged when it cannot be read.
    BOOL ReloadFromDisk(const CString& path);
    // Remembers the file's current last-write time.
    void RecordFileTime(const CString& path);

    CLineData* GetLine(int lineNumber) const;
    CLineData* GetRowLine(int row) const;
    void AddInitialLine();
    // Splits decoded text into lines and appends them; the text stays the
    // document's and the lines point into it. With `check`, zero characters
    // (and control characters when they are looked for) are replaced; the
    // count replaced is returned. Each line keeps its own line end.
    int BuildLinesFromText(TCHAR* text, int length, bool check);
    // The document's text as saved: its lines with the document's line ends,
    // a final line end only when the file had one.
    std::u16string GetSaveText() const;

    CLineDataArray m_lines;
    TextBuffer m_pDecodedText;
    LineOutlineInfo m_foldingShape;
    BOOL m_bAutoReload = FALSE;
    BOOL m_bEndsWithLineEnd = FALSE;
    int m_nCodePage;
    // The text in memory is not the whole file as it is on disk (invalid
    // bytes or replaced characters): saving is put to the user first.
    BOOL m_bTextDiffersFromFile = FALSE;
    // The last warning of a load, as written to the output panel.
    CString m_strLoadWarning;

private:
    // The code page to read a file in, from its first bytes (`head`, two zero
    // bytes after them): the byte-order mark, the recorded one or the
    // default, the event script and UTF-16 detection. False when the file is
    // refused (the user has been told).
    bool ChooseCodePage(LPCTSTR path, const BYTE* head, size_t headLength, int* markLength);
    // Decodes the file whose first bytes are in `chunk` (room for a whole
    // piece), reading the rest; false with a message shown when it cannot.
    bool ReadFileText(FileReader& file, BYTE* chunk, size_t got, DecodedText& out);
    bool WriteTo(const CString& path, int codePage, bool refuseUnrepresentable, bool& unrepresentable,
                 CString& error);
};
