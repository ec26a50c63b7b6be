// The text document behind an editor window: the file's lines in a line
// store, the code page they were read in and are written back in, and the
// line-end style of the file.
#pragma once

#include "editor/lines/CLineDataArray.h"
#include "editor/lines/LargeMemory.h"
#include "editor/lines/LineEnds.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/lines/TextPosition.h"
#include "editor/seams/ILineView.h"

#include <memory>
#include <vector>

class CBookmark;
class CLineData;
class CLinesPromotedList;
class CTag;
struct DecodedText;
class CLoadProgress;
class FileReader;


// Commands of the editor's context and main menus.
constexpr UINT ID_EDITOR_READ_ONLY = 346;
constexpr UINT ID_EDITOR_ENABLE_EDIT = 40339;
constexpr UINT ID_EDITOR_LOCK_FILE = 40340;
constexpr UINT ID_EDITOR_AUTO_RELOAD = 40341;
constexpr UINT ID_EDITOR_AUTO_SAVE = 40623;
constexpr UINT ID_EDITOR_LINE_END_WINDOWS = 40665;
constexpr UINT ID_EDITOR_LINE_END_MAC = 40666;
constexpr UINT ID_EDITOR_LINE_END_UNIX = 40667;
constexpr UINT ID_EDITOR_SEND_MAIL = 57612;

class CCmdUI;

class CSourceDoc : public CEditorsDoc, public ILineDocument {
    DECLARE_DYNCREATE(CSourceDoc)
public:
    CSourceDoc();
    ~CSourceDoc() override;

    int GetLineEndType() const override { return m_nLineEndType; }
    void SetLineEndType(int type) override;
    // The OS File Type commands: a new line-end type for the whole document,
    // written by the next save (every line takes it, whatever it was read
    // with); choosing the current type does nothing.
    void ChooseLineEndType(int type);
    // "WIN", "UNIX", "MAC", or empty for an unknown type.
    CString LineEndStatusText() const;
    // The line-end, read-only and code-page panes of the main window's status
    // bar; with `onlyIfActive` only for the active editor's document.
    void ShowLineEndMode(bool onlyIfActive);
    void UpdateStatusOnActivate();

    // --- Framework ----------------------------------------------------------
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // Keeps the folding shape and the bookmarks in the auxiliary files; a
    // busy document is not closed.
    void OnCloseDocument() override;
    // The save prompt; after an automatic save, No puts the backup back.
    BOOL SaveModified() override;
    // Writes the text, in the document's code page and line ends, to `file`.
    BOOL SaveAuxFiles(LPCTSTR file) override;
    // Clearing the flag records the text as the one on disk (for the views'
    // undo histories).
    void SetModifiedFlag(BOOL modified = TRUE) override;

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
    // Asks whether a modified document is to be reloaded from its file that
    // changed outside (the change at `fileTime` is then not asked again).
    bool AskReloadModified(const CString& path, ULONGLONG fileTime);
    // 1 reload, 2 keep the editor's text and mark it modified, 3 no change.
    BOOL ApplyReloadChoice(BOOL wasReadOnly, int choice, const CString& path);
    // Re-reads the file; the document is unchanged when it cannot be read.
    BOOL ReloadFromDisk(const CString& path);
    // Remembers the file's current last-write time.
    void RecordFileTime(const CString& path);
    // Whether the file at the document's own path was written by someone
    // else since the document read or saved it (a newer last-write time).
    bool ChangedOnDiskSinceRead(const CString& path) const;

    CLineData* GetLine(int lineNumber) const;
    CLineData* GetRowLine(int row) const;
    void AddInitialLine();
    // Splits decoded text into lines and appends them; the text stays the
    // document's and the lines point into it. With `check`, zero characters
    // (and control characters when they are looked for) are replaced; the
    // count replaced is returned. Each line keeps its own line end.
    int BuildLinesFromText(TCHAR* text, int length, bool check);
    // The same for text of one byte per character (all below 256): the lines
    // are narrow and point into it.
    int BuildLinesFromText(unsigned char* text, int length, bool check);
    // The document's text as saved: its lines with the document's line ends,
    // a final line end only when the file had one.
    std::u16string GetSaveText() const;

    // --- Text services ---------------------------------------------------------------
    // The text from `from` to `to` (line numbers) with CR LF between lines,
    // folded lines included; writes what fits in `capacity` characters and a
    // zero, returns the whole count. With `outline`, the outline entry of
    // every line but the last.
    int CopyTextRange(TCHAR* buffer, int capacity, TextPosition from, TextPosition to,
                      LineOutlineInfo* outline) const;
    // The same with every character that is not white space as a space.
    int CopyTextRangeMasked(TCHAR* buffer, int capacity, TextPosition from, TextPosition to) const;
    // A new buffer with the text from `from` to `to`.
    std::unique_ptr<TCHAR[]> GetTextRange(TextPosition from, TextPosition to, LineOutlineInfo* outline) const;
    // The same between (display row, character) positions: the lines folded
    // under each row come with it; a row past the last copies to the end.
    int CopyRowRange(TCHAR* buffer, int capacity, TextPosition from, TextPosition to,
                     LineOutlineInfo* outline) const;
    std::unique_ptr<TCHAR[]> CopyTextBetween(TextPosition from, TextPosition to, LineOutlineInfo* outline) const;
    void CollectOutlineInfo(int fromLine, int toLine, LineOutlineInfo& outline) const;
    // CRC-32 over every line: a line feed byte, then the UTF-16LE bytes.
    DWORD ComputeContentCrc() const;

    // Colouring bookkeeping: the highest line coloured and a pending range.
    void MarkLineColored(int line);
    int GetPendingFirst() const { return m_nPendingFirst; }
    int GetPendingLast() const { return m_nPendingLast; }
    void SetPendingFirst(int line);
    void SetPendingLast(int line);
    void ClearPendingRecolor();
    // ILineDocument
    void UpdateMaxLineLength(int length) override;
    int GetHighestColoredLine() const override { return m_nHighestColored; }
    void AddPendingRecolor(int lineNumber) override;
    bool IsRecolorPending(int lineNumber) const override;
    CTag* GetHeadTag() const override;
    int GetBookmarkLine(const CBookmark* bookmark) const override;

    // Line insertion and deletion keeping bookmarks and colouring in step.
    void InsertLineAtRow(int row, CLineData* record);
    void InsertLineAtNumber(int lineNumber, CLineData* record);
    // The promoted-line list of the store (the caller's), or null.
    CLinesPromotedList* DeleteLines(int first, int last);
    // Empties the document to one empty line for a rewrite of its text.
    void ClearForRewrite();

    // --- Bookmarks and marked blocks --------------------------------------------------
    // Attaches the bookmark to its line (the document owns it then): 1, or 0
    // when the line does not exist or has a bookmark of that name.
    int PlaceBookmark(CBookmark* bookmark);
    void RemoveBookmark(LPCTSTR name, bool repaint = true);
    // The line of the named bookmark, -1 when there is none.
    int GetBookmarkLine(LPCTSTR name);
    CBookmark* FindBookmarkByName(LPCTSTR name);
    bool GetBookmarkFromMaps(CBookmark& out, LPCTSTR name);
    int BookmarkLineNumber(const CBookmark* bookmark);
    // Takes the named bookmark off its line and out of the maps; the caller
    // owns it then.
    CBookmark* DetachBookmarkByName(LPCTSTR name);
    void AddLineMarker(LPCTSTR name, int lineNumber);
    // Persistent bookmarks, not counting the two ends of each block.
    int GetBookmarkCount() const;
    int GetBlockCount() const { return int(m_blocks.GetSize()); }
    // 1 when a block from start to end may be added (blocks wholly inside
    // it are removed), 0 when it would overlap one partly or is empty.
    int CheckNewBlock(int startLine, int startColumn, int endLine, int endColumn);
    CBookmark* FindBlockAt(int line, int column);
    void InsertBlock(CBookmark* start);
    void RemoveBlock(CBookmark* start);
    void RemoveAllBlocks();
    // The persistent bookmarks, each with its line's current number.
    void CollectPersistentBookmarks(std::vector<CBookmark*>& out);

    CLineDataArray m_lines;
    TextBuffer m_pDecodedText;
    // The read text when it is narrow (then m_pDecodedText is empty).
    NarrowTextBuffer m_pNarrowText;
    // The progress of the load running, while one runs.
    CLoadProgress* m_pLoadProgress = nullptr;
    LineOutlineInfo m_foldingShape;
    BOOL m_bAutoReload = FALSE;
    BOOL m_bEndsWithLineEnd = FALSE;
    int m_nCodePage;
    // The text in memory is not the whole file as it is on disk (invalid
    // bytes or replaced characters): saving is put to the user first.
    BOOL m_bTextDiffersFromFile = FALSE;
    // The file's last-write time of an outside change the user chose not to
    // reload into a modified document: not asked again, but still put to the
    // user before a save writes over it.
    ULONGLONG m_ftDeclinedChange = 0;
    // The last warning of a load, as written to the output panel.
    CString m_strLoadWarning;
    BOOL m_bBookmarksChanged = FALSE;
    CMapStringToPtr m_persistentBookmarks; // name -> CLineData*
    CMapStringToPtr m_transientBookmarks;  // name -> CLineData*
    CPtrArray m_blocks;                    // block starts in position order
    int m_nHighestColored = -1;
    int m_nPendingFirst = 0x7ffffffe;
    int m_nPendingLast = -1;
    // The text as last loaded or saved, as a point of an editor view's undo
    // history: the view and its undo stack's top then. A null view means
    // that the current text is that text and no history leads back to it;
    // unreachable when edits left it behind for good. Kept by the views.
    const void* m_pSavedStateView = nullptr;
    const void* m_pSavedStateTop = nullptr;
    bool m_bSavedStateReachable = true;

protected:
    void OnEnableEdit();
    void OnUpdateEnableEdit(CCmdUI* cmdUI);
    void OnAutoSave();
    void OnUpdateAutoSave(CCmdUI* cmdUI);
    void OnLockFile();
    void OnUpdateLockFile(CCmdUI* cmdUI);
    void OnAutoReload();
    void OnUpdateAutoReload(CCmdUI* cmdUI);
    void OnReadOnly();
    void OnUpdateReadOnly(CCmdUI* cmdUI);
    void OnLineEndType(UINT id);
    void OnUpdateLineEndType(CCmdUI* cmdUI);
    void OnUpdateSendMail(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // The save itself, for OnSaveDocument; tells the save handlers with
    // `editor` (may be null) once the save goes ahead.
    BOOL WriteDocument(LPCTSTR path, IDispatch* editor);
    // "Save changes to <path>?" with Yes, No and Cancel.
    int AskSaveChanges();
    // The code page to read a file in, from its first bytes (`head`, two zero
    // bytes after them): the byte-order mark, the recorded one or the
    // default, the event script and UTF-16 detection. False when the file is
    // refused (the user has been told).
    bool ChooseCodePage(LPCTSTR path, const BYTE* head, size_t headLength, int* markLength);
    // Decodes the file whose first bytes are in `chunk` (room for a whole
    // piece), reading the rest; false with a message shown when it cannot.
    template <class Char> int BuildLines(Char* text, int length, bool check);
    bool ReadFileText(FileReader& file, BYTE* chunk, size_t got, DecodedText& out);
    int CopyRange(TCHAR* buffer, int capacity, TextPosition from, TextPosition to, LineOutlineInfo* outline,
                  bool masked) const;
    void AfterLineInserted(const CLineData* record);
    CMapStringToPtr& MapForKind(int kind);
    CBookmark* MappedBookmark(CMapStringToPtr& map, LPCTSTR name, CLineData** line);
    CBookmark* BlockEnd(CBookmark* start);
    CBookmark* BlockAt(int index);
    int FirstBlockAtOrAfter(int line, int column);
    bool BlockContains(CBookmark* start, int line, int column);
    void ForgetBookmarksOfLines(int first, int last);
    void ForgetAllBookmarks();
    void RepaintLine(const CLineData* line);
    // Some line keeps a line end other than the document's type.
    bool HasKeptLineEnds() const;
    bool WriteTo(const CString& path, int codePage, bool refuseUnrepresentable, bool& unrepresentable,
                 CString& error);
};
