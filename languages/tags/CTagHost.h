// A document's lines with the colouring state and the view answers the tags
// need, without a window: the colouring bridge between lines and tags (lazy
// colouring in document order, the pending re-colour range, re-scans after
// edits) over a CLineDataArray. The source editor view carries the same
// protocol; the language tests and benchmarks drive documents through this.
#pragma once

#include "editor/lines/CLineDataArray.h"
#include "languages/tags/ITagSearches.h"
#include "languages/tags/ITagView.h"
#include "platform/base/CString.h"
#include "platform/base/collections.h"

#include <string>
#include <unordered_map>
#include <vector>

class CLangTag;
class CTagHandle;

struct LanguageSettings;

class CTagHost : public ITagView, public ILineDocument {
public:
    CTagHost();
    // A host over a document's own lines (an editor view's colouring): the
    // lines stay the document's.
    explicit CTagHost(CLineDataArray& lines);
    ~CTagHost() override;
    CTagHost(const CTagHost&) = delete;
    CTagHost& operator=(const CTagHost&) = delete;

    // Text with "\n" (or "\r\n") line ends replaces the document.
    void LoadText(const std::u16string& text);
    // The document's head tag; the host takes it over.
    void SetHeadTag(CLangTag* tag);

    // --- Colouring bridge ---------------------------------------------------------
    // Brings a line's colours up to date, colouring the uncoloured or pending
    // lines before it first.
    void ColorLine(CLineData* line, int column) override;
    // One scan of one line from a column.
    void ColorLineFrom(CLineData* line, int column);
    // After a scan whose construct changes reach line `lastAffected`.
    void PropagateRecolour(CLineData* line, int lastAffected);
    void MarkLinesForRecolour(int first, int last);
    void ColorAll();
    void MarkLineColored(int lineNumber);
    int m_nHighestColored = -1;
    int m_nPendingFirst = kNoPending;
    int m_nPendingLast = -1;
    static constexpr int kNoPending = 2147483646;

    // --- Edits (the line store's own operations, re-colouring at once) --------------
    void InsertText(int line, int column, const std::u16string& text);
    void DeleteText(int line, int from, int to);
    // A new line before `line` (or at the end).
    void InsertLine(int line, const std::u16string& text);

    // --- Inspection ---------------------------------------------------------------
    std::u16string LineText(int line) const;
    int LineCount() const { return m_lines.GetLineCount(); }
    // The element name of each character of a line ("" for none).
    std::vector<CString> ElementsOf(int line) const;
    // A compact form "element:length,…" of a line's colour ranges.
    std::string RangesOf(int line) const;
    // Smart indentation of a line as the view's indenter asks the tags; -1
    // when the line keeps its indentation.
    int SmartIndentLevel(int line, TCHAR key = 0);

    // --- ILineView ------------------------------------------------------------------------
    int GetTabSize() const override { return m_nTabSize; }
    int GetIndentSize() const override { return m_nIndentSize; }
    bool IsTabsAsSpaces() const override { return false; }
    bool IsIndentSpaceOption() const override { return m_bIndentSpaces; }
    ILineDocument* GetLineDocument() const override { return const_cast<CTagHost*>(this); }
    void ColorLinesThrough(CLineData* line, int lastLine) override { PropagateRecolour(line, lastLine); }
    void InvalidateLine(CLineData*) override {}

    // --- ILineDocument ----------------------------------------------------------------
    void UpdateMaxLineLength(int) override {}
    int GetHighestColoredLine() const override { return m_nHighestColored; }
    void AddPendingRecolor(int lineNumber) override { MarkLinesForRecolour(lineNumber, lineNumber); }
    bool IsRecolorPending(int lineNumber) const override { return lineNumber >= m_nPendingFirst && lineNumber <= m_nPendingLast; }
    CTag* GetHeadTag() const override;
    int GetBookmarkLine(const CBookmark*) const override { return -1; }

    // --- ITagView -----------------------------------------------------------------------
    CLangTag* GetLastLinkedTag() const override;
    void SetLastLinkedTag(CLangTag* tag) override;
    CLangTag* GetRootTag() const override;
    CLineData* GetLineData(int lineNumber) const override { return m_lines.GetLine(lineNumber); }
    int GetLastLineNumber() const override { return m_lines.GetLastLineNumber(); }
    CPtrList* GetScriptBlockList() override { return &m_scriptBlocks; }
    bool IsForceRescan() const override { return m_bForceRescan; }
    int GetAutoIndentOption() const override { return m_nAutoIndent; }
    bool IndentOpenBrace() const override { return m_bIndentOpenBrace; }
    bool IndentCloseBrace() const override { return m_bIndentCloseBrace; }
    bool IndentComment() const override { return m_bIndentComment; }
    bool IndentCaseLabel() const override { return m_bIndentCaseLabel; }
    bool IndentsWithSpaces() const override { return m_bIndentSpaces; }
    TCHAR GetStringEscapeChar() const override { return m_chEscape; }
    const LanguageSettings* GetLanguage() const override { return m_pLanguage; }
    bool IsTemplateView() const override { return m_bTemplateView; }
    int GetServerLanguage() const override { return m_nServerLanguage; }
    void SetServerLanguage(int language) override { m_nServerLanguage = language; }
    bool IsUnpairedOpenTag(LPCTSTR text) const override;
    bool IsUnpairedEndTag(LPCTSTR text) const override;
    void PostTabWidth(int tabWidth) override { m_nPostedTabWidth = tabWidth; }
    void SetDocTypeTag(CLangTag* tag) override;
    BOOL FindMatchingBracket(TCHAR bracket, TextPosition from, TextPosition* to, BOOL forward) override;
    BOOL FindReferenceEnd(TextPosition from, TextPosition* to, LPCTSTR specialChars) override;
    BOOL FindOpenBracket(LPCTSTR openers, LPCTSTR closers, TextPosition* found, TextPosition start, int* counter) override;
    BOOL FindMatchingOpener(LPCTSTR opener, LPCTSTR closer, TextPosition* found, TextPosition closerPos) override;
    int ComputeLineIndent(CLineData* line) override;
    void RecolorLines(int first, int last) override;
    ILineView* GetScannedView() override { return m_pColoringFor ? m_pColoringFor : this; }

    // Settings (per file type in the program).
    int m_nTabSize = 4;
    int m_nIndentSize = 4;
    bool m_bIndentSpaces = false;
    int m_nAutoIndent = 3;
    bool m_bIndentOpenBrace = false;
    bool m_bIndentCloseBrace = false;
    bool m_bIndentComment = true;
    bool m_bIndentCaseLabel = false;
    bool m_bForceRescan = false;
    bool m_bTemplateView = false;
    TCHAR m_chEscape = '\\';
    int m_nServerLanguage = 1;
    int m_nPostedTabWidth = 0;
    const LanguageSettings* m_pLanguage = nullptr;
    // Element texts ("<BR", "</BR>") that the HTML view lists as unpaired.
    std::vector<CString> m_unpairedOpen;
    std::vector<CString> m_unpairedEnd;
    // HTML views
    // The document type's HTML flag word (0x1: XML rules), which the
    // unpaired tests read with the two lists.
    DWORD m_nHtmlFlags = 0;
    // HTML views end
    // The bracket characters of the language view.
    CString m_strOpenBrackets;
    CString m_strCloseBrackets;
    CTagHandle* m_pDocTypeHandle = nullptr;
    // Scans run so far (a measure of the work an edit caused).
    long m_nScans = 0;
    // Bracket searches
    // The editor view that answers the bracket and reference searches while
    // it shows the document; the host's own walks answer without one.
    ITagSearches* m_pSearches = nullptr;
    // Bracket searches end
    // The editor view whose colouring the host is doing now: the views of a
    // document share one host, and a colouring script works on the view that
    // asked. Null while the host colours on its own.
    ILineView* m_pColoringFor = nullptr;

private:
    CLineDataArray m_ownLines;
    bool m_bOwnsLines = true;

public:
    CLineDataArray& m_lines;

private:
    void FreeLines();
    void EnsureColored(CLineData* line);
    std::vector<TCHAR*> m_buffers;
    // The open constructs each line was last scanned in (a signature), by
    // line number with the record it was taken for; a line whose predecessor
    // now ends in other constructs is scanned again.
    struct EntryState {
        const CLineData* line = nullptr;
        unsigned long long signature = 0;
    };
    std::vector<EntryState> m_entryState;
    bool SameEntry(const CLineData* line, unsigned long long signature) const;
    void SetEntry(const CLineData* line, unsigned long long signature);
    // The last-linked tag: cleared by the tag's destruction (a registered slot).
    CLangTag* m_pLastLinked = nullptr;
    CPtrList m_scriptBlocks;
};
