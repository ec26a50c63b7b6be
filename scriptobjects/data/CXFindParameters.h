// The program's one set of search settings: what the find and replace
// commands of every editor read and write, so that a find started in one
// editor goes on in whichever editor the user works in. Scripts see the same
// object as "FindParameters" (the script global of that name). At most one
// find or replace dialog exists; the settings point to it while it lives.
//
// The user-interface thread and script threads share it: the setters, the
// histories and the compiled expression are guarded by one lock, which is
// never held while an update script runs. A search holds its own share of
// the compiled expression, so a script that changes the find text never
// frees an expression under a running search.
#pragma once

#include "editor/lines/TextPosition.h"
#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CEditorsFindReplaceDialog;
class CRegexInfo;

class CXFindParameters : public CCmdTarget {
    DECLARE_DYNAMIC(CXFindParameters)
public:
    CXFindParameters();
    ~CXFindParameters() override;
    CXFindParameters(const CXFindParameters&) = delete;
    CXFindParameters& operator=(const CXFindParameters&) = delete;

    // The compiled expression of findWhat with caseSensitive and wholeWord;
    // null while regularExpression is off or when the pattern does not
    // compile (the user has then been told why). Kept until the pattern or
    // an option it was built with changes. The calling thread keeps a share
    // of the answer until its next call, so a search that asks for it on
    // the user-interface thread may use it to the end.
    CRegexInfo* GetRegex();
    // The same expression with a share of its own.
    std::shared_ptr<CRegexInfo> GetRegexShared();
    // Whether an expression is held now (none is built).
    bool HasRegex() const;
    // Drops the compiled expression (the next GetRegex builds it again).
    void DropRegex();

    // The longest text the Find dialog's field holds (a buffer of 128
    // characters with its terminating zero): what a history keeps of an item
    // and what a selection offers as the find text.
    static constexpr int kFieldLength = 127;
    // `text` cut to kFieldLength characters, never between the halves of a
    // surrogate pair.
    static CString FieldText(const CString& text);

    // An empty or unchanged text is ignored; otherwise the text is stored,
    // the find-text update script is told and the expression dropped.
    void SetFindWhat(const CString& text);
    // A changed text is stored, the replace-text update script told and
    // replaceValue recomputed.
    void SetReplaceWith(const CString& text);
    // A non-empty changed text is stored and its update script told.
    void SetFileTypes(const CString& text);
    void SetSearchPlaces(const CString& text);
    void SetMatchCase(bool on);
    void SetRegularExpression(bool on);
    // Stores the flags of the last search and moves the find text (when not
    // empty), the replace text and the file types (when not empty) to the
    // front of their histories, each then cut to its limit.
    void AddToHistories(unsigned long findFlags);
    // The history cut to `limit` items from the back (a limit below 4 counts as 4).
    static void TrimHistory(std::vector<CString>& history, int limit);

    // replaceWith with \\, \n, \t and \{hex} expanded.
    static CString ExpandEscapes(const CString& text);

    // FindParameters.bin: the settings, limits, four histories and the named
    // folders. Store writes version 5; Load takes versions 5 and older and
    // keeps what it read when the bytes end or are damaged (false then).
    std::vector<uint8_t> Store() const;
    bool Load(const uint8_t* data, size_t size);
    // Reads the file when there is one; without one (false) the settings
    // kept by older versions in the profile, or their defaults.
    bool LoadFromFile(const CString& path);
    void LoadFromProfile();
    // Writes a temporary file beside it and puts it in the file's place;
    // a failure leaves the old file and is written to the log.
    bool SaveToFile(const CString& path) const;

    CString findWhat;
    CString replaceWith;
    // Read-only for everyone else: recomputed whenever replaceWith changes.
    CString replaceValue;
    bool caseSensitive = false;
    bool wholeWord = false;
    bool regularExpression = false;
    bool searchDown = true;
    bool smartReplace = false;
    unsigned long findFlags = 0;
    std::vector<CString> findHistory;
    std::vector<CString> replaceHistory;
    // The format version of the last file read.
    int version = 5;
    int maxFindHistoryCount = 20;
    int maxReplaceHistoryCount = 20;
    int maxFileTypeHistoryCount = 20;
    int maxSearchPathHistoryCount = 20;
    // The last match of the editor's find commands (-1 none).
    TextPosition lastMatchStart{-1, -1};
    TextPosition lastMatchEnd{-1, -1};
    bool lastFound = false;

    // Find in files
    CString fileTypes;
    // The place searched last; the places offered are the search places
    // (app/shared/SearchPlaces.h).
    CString searchPath;
    std::vector<CString> fileTypeHistory;
    std::vector<CString> searchPathHistory;
    bool searchSubFolders = false;
    bool searchInProject = false;
    bool fileNamesOnly = false;
    // The output tab of the last search, "Find In Files 1" to "Find In Files 4".
    CString output;
    // Find in files end

    // The open find or replace dialog (none when closed) and its kind.
    CEditorsFindReplaceDialog* dialog = nullptr;
    bool dialogIsFindOnly = true;

    // Script members.
    BSTR GetType();
    BSTR GetFindWhat();
    void SetFindWhatMember(LPCTSTR text);
    BSTR GetReplaceWith();
    void SetReplaceWithMember(LPCTSTR text);
    BSTR GetReplaceValue();
    BSTR GetSearchPath();
    void SetSearchPath(LPCTSTR text);
    BSTR GetFileTypes();
    void SetFileTypesMember(LPCTSTR text);
    BSTR GetOutput();
    void SetOutput(LPCTSTR text);
    long GetMaxFindHistoryCount() { return maxFindHistoryCount; }
    void SetMaxFindHistoryCount(long count);
    long GetMaxReplaceHistoryCount() { return maxReplaceHistoryCount; }
    void SetMaxReplaceHistoryCount(long count);
    long GetMaxFileTypeHistoryCount() { return maxFileTypeHistoryCount; }
    void SetMaxFileTypeHistoryCount(long count);
    long GetMaxSearchPathHistoryCount() { return maxSearchPathHistoryCount; }
    void SetMaxSearchPathHistoryCount(long count) { maxSearchPathHistoryCount = static_cast<int>(count); }
    BOOL GetWholeWord() { return wholeWord; }
    void SetWholeWord(BOOL on) { wholeWord = on != FALSE; }
    BOOL GetRegularExpression() { return regularExpression; }
    void SetRegularExpressionMember(BOOL on) { SetRegularExpression(on != FALSE); }
    BOOL GetCaseSensitive() { return caseSensitive; }
    void SetCaseSensitive(BOOL on) { SetMatchCase(on != FALSE); }
    BOOL GetSearchSubFolders() { return searchSubFolders; }
    void SetSearchSubFolders(BOOL on) { searchSubFolders = on != FALSE; }
    BOOL GetSearchDown() { return searchDown; }
    void SetSearchDown(BOOL on) { searchDown = on != FALSE; }
    BOOL GetSearchInProject() { return searchInProject; }
    void SetSearchInProject(BOOL on) { searchInProject = on != FALSE; }
    BOOL GetSmartReplace() { return smartReplace; }
    void SetSmartReplace(BOOL on) { smartReplace = on != FALSE; }
    BOOL GetFileNamesOnly() { return fileNamesOnly; }
    void SetFileNamesOnly(BOOL on) { fileNamesOnly = on != FALSE; }
    VARIANT GetFindHistoryList();
    VARIANT GetReplaceHistoryList();
    VARIANT GetFileTypeHistoryList();
    VARIANT GetSearchPathHistoryList();
    void UpdateHistory();
    void UpdateFindWhat(LPCTSTR text);
    void UpdateReplaceWith(LPCTSTR text);
    VARIANT GetFindData();
    DECLARE_DISPATCH_MAP()

protected:
    // The program's object lives as long as the process.
    void OnFinalRelease() override;

private:
    VARIANT HistoryList(const std::vector<CString>& history);
    // After an older file or none: the places stored in named form, and
    // every named folder offered first.
    void AddNamedFoldersToPlaces();
    mutable std::recursive_mutex m_lock;
    std::shared_ptr<CRegexInfo> m_regex;
};

// The program's settings object, made on first use.
CXFindParameters* GetFindParameters();

// The preference "Auto update Find What": a selection within one row of an
// editor becomes the find text (on by default).
extern bool g_bAutoUpdateFindWhat;
// The script host's start and shut-down: the settings become the script
// global "FindParameters" and are read from FindParameters.bin in the data
// folder; at shut-down they are written there.
void StartFindParameters();
void SaveFindParameters();
