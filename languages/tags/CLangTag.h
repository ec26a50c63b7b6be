// The tag model: one recognised opening or closing point of a construct on a
// line. The line store's part of a tag (line, column, chain links, handle,
// type bits, opener flag, cache word) is the editor's CTag; this class adds
// what the languages need: scanning, nesting, matching, indentation and the
// colour-range writer, with the default behaviour every language tag starts
// from.
//
// Field names of the model map onto the editor's: m_dwType holds the type
// bits, m_bStart the opener flag and m_nObjectLink the per-tag cache.
#pragma once

#include "editor/lines/TagScanContext.h"
#include "editor/lines/TextPosition.h"
#include "editor/seams/CTag.h"
#include "platform/base/CString.h"

class CLineData;
class CSyntaxColorItem;
class CTagHandle;
class ITagView;

using ScanContext = TagScanContext;

// Type bits of tags.
enum : DWORD {
    TAG_GENERIC = 0x1,
    TAG_VRML = 0x2,
    TAG_HTMLPAGE = 0x4,
    TAG_UNFORMATTED = 0x10,
    TAG_STRING = 0x20,
    TAG_MULTILINECOMMENT = 0x40,
    TAG_EOLCOMMENT = 0x80,
    TAG_JAVASCRIPT = 0x100,
    TAG_VBSCRIPT = 0x200,
    TAG_ASPSCRIPT = 0x400,
    TAG_PHPSCRIPT = 0x800,
    TAG_HTML = 0x10000,
    TAG_HTMLEND = 0x20000,
    TAG_JAVA = 0x100000,
    TAG_JAVATRYCATCH = 0x200000,
    TAG_JAVAIFELSE = 0x400000,
    TAG_JAVAGROUP = 0x800000,
    TAG_CASEGROUP = 0x900000,
    TAG_JAVACASE = 0x1000000,
    TAG_JAVAEND = 0x2000000,
    TAG_SWITCH = 0x20000000,
    TAG_CUSTOMSCRIPT = 0x80000000,
};

// The partner line a construct reports when its partner is the end of the
// document (no partner, or a symmetric closer); callers clamp it.
constexpr int kPartnerIsLastLine = 0x7fffffff;

class CLangTag : public CTag {
public:
    CLangTag(CLineData* line, int column, DWORD type, int extent);
    ~CLangTag() override;

    // Tags come and go with every re-scan: they are kept in free lists by size.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // --- Line store part (editor's CTag) ---------------------------------------
    BOOL AdjustColumn(int position, int delta) override { return ShiftColumn(position, delta); }
    CTag* GetContext(int lineNumber, int column) override { return GetTagAt(lineNumber, column); }
    bool IsClosingTag() const override { return !m_bStart; }
    int GetPartnerLine() const override;

    // --- Model operations ----------------------------------------------------------
    virtual void Scan(ScanContext& context, BOOL atOwnStart);
    virtual BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR firstNonBlank, TCHAR key);
    // -1: the indentation stays.
    virtual int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key);
    // Just past the construct's end text when the cursor stands at it.
    virtual LPCTSTR MatchEnd(ScanContext& context);
    virtual CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser);
    virtual CLangTag* CreateSymmetricCloser(ScanContext& context);
    virtual BOOL GetText(ITagView* view, CString& text, BOOL requireEnd);
    virtual void OnAttributeValue(ITagView* view, CLangTag* valueTag);
    virtual BOOL SetAttribute(ITagView* view, const CString& name, const CString& value);
    virtual void SetCache(int value) { m_nObjectLink = value; }
    virtual int GetCache() const { return m_nObjectLink; }
    virtual BOOL DefersIndentToParent() { return TRUE; }
    virtual BOOL RescansWholeLine() { return *GetTextPtr() != 0; }
    virtual int GetIndentWeight() { return 0; }
    virtual BOOL IsActive() { return TRUE; }
    virtual BOOL RestartsAtLineStart() { return FALSE; }
    virtual BOOL IsSymmetric() const { return FALSE; }
    virtual BOOL IsElement() { return FALSE; }
    virtual BOOL IsEndElement() { return FALSE; }
    virtual BOOL IsMarked() { return FALSE; }
    virtual CLangTag* GetPartner() const;
    virtual BOOL Dump() { return TRUE; }
    virtual BOOL IsValidAt(int, int) { return TRUE; }
    virtual CLangTag* FindMatch() const;
    virtual CLangTag* FindNextOpener() const;
    virtual CLangTag* FindNextCloser() const;
    virtual void* GetDefinition(int) { return nullptr; }
    virtual CString GetName() { return CString(); }
    virtual int GetSubtype() const { return 0; }
    virtual DWORD GetFlags() const { return 0; }
    virtual BOOL MatchesStart(ScanContext&, int) { return TRUE; }
    virtual CLangTag* GetParent(BOOL includeSelf);
    virtual BOOL EndsBefore(int column) const;
    virtual BOOL IsOutsideOwnText(CLineData* line, int column) const;
    virtual int GetStatement() { return 0; }
    virtual BOOL AcceptIndentChange(int, int, ITagView*) { return TRUE; }
    virtual void OnChildStatement(CLangTag* child, ScanContext& context, BOOL flag);
    virtual CSyntaxColorItem* GetBackgroundColor(LPCTSTR language);
    virtual CLangTag* GetTagAt(int lineNumber, int column);
    virtual BOOL ShiftColumn(int column, int delta);
    // The text that ends the construct ("" for none).
    virtual LPCTSTR GetTextPtr() const { return u""; }
    virtual BOOL AcceptsMask(DWORD) { return FALSE; }
    virtual BOOL ScanTemplateDirective(ScanContext& context);
    virtual CLangTag* CopyTextInRange(ITagView* view, CString& out, DWORD kinds, TextPosition from, TextPosition to);

    // State a construct carries from one line to the next beyond its kind and
    // position (a quote, an argument count): lines after an open construct
    // are scanned again when it changes.
    virtual DWORD ScanState() const { return 0; }

    // --- Helpers ---------------------------------------------------------------------
    CLangTag* Next() const { return static_cast<CLangTag*>(m_pNext); }
    CLangTag* Prev() const { return static_cast<CLangTag*>(m_pPrev); }
    BOOL IsOpener() const { return m_bStart; }
    DWORD GetType() const { return m_dwType; }
    // Pointer to the line's characters at the tag's column ("" without a line).
    LPCTSTR GetTextAt() const;
    BOOL StartsWith(LPCTSTR text) const;
    // Ordering by (line number, column).
    bool IsBeforePos(int line, int column) const;
    bool IsAfterPos(int line, int column) const;
    // The indentation level of the tag's own line with the view's settings.
    int LineIndentLevel(ITagView* view) const;

    // In this order the fields leave no holes (the first ones fill the end of
    // the editor's part): a document holds hundreds of thousands of tags.
    // What only markup and script-block tags carry is in CKeywordTag.
    bool m_bMultiLine = false;
    SHORT m_nExtent;
    TagHandleLink m_pParentHandle;
};

inline CLangTag* AsLangTag(CTag* tag) { return static_cast<CLangTag*>(tag); }

// A slot that holds a tag without a handle (a view's last-linked tag): the
// tag's destruction clears it. Slots register while they live.
void RegisterTagSlot(CLangTag** slot);
void UnregisterTagSlot(CLangTag** slot);

// Inserts a new tag into the chain after every tag at or before its position
// and makes it the view's last-linked tag.
void LinkTag(CLangTag* tag, CLangTag* hint, ScanContext& context);
// Links a new tag and scans it from its start at once.
void LinkAndScan(CLangTag* tag, CLangTag* hint, ScanContext& context);
// The innermost construct still open at (line, column); null when none.
CLangTag* FindOpenTagBefore(CLineData* line, int column, CLangTag* fallback);
LPCTSTR TagTypeName(DWORD type);
// Paints the background ranges of the context's line for an embedded block.
void FillBlockBackground(ScanContext& context, CSyntaxColorItem* element, CLangTag* closer, CLangTag* blockTag);
// The words before and after an '=' (attribute scanners of the HTML tags).
BOOL GetAttributeName(ITagView* view, CLineData* line, int column, LPCTSTR delimiters, CString& name, TextPosition* start);
BOOL GetAttributeValue(ITagView* view, CString& value, CLineData* line, int column, LPCTSTR delimiters);
