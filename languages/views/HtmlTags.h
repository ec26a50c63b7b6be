// The tags of HTML pages and every type edited as HTML (XML, JSP, ASP, PHP,
// Velocity and Freemarker templates): the page tag, element start and end
// tags, attribute strings, the markup dispatcher; the wrappers of embedded
// script and style blocks and server markers; comment-like constructs; and
// Velocity directives and references.
#pragma once

#include "languages/tags/CLangTag.h"
#include "languages/tags/GenericTags.h"

class CMapStringToPtr;
class CSyntaxColorItem;

// Flag word of HTML tags.
enum : DWORD {
    // The page, element and end tags answer IsMarked from this bit alone. The constructors receive
    // the flags as one DWORD, so a further flag needs a bit of its own to be testable apart from
    // the rest.
    HTML_XML_RULES = 0x1,
    HTML_KEEP_CASE = 0x2,
    HTML_PREFIX_LOOKUP = 0x4,
};

// The constructor receives no line or column, while the element and end tags are given theirs. It
// takes the quoting rules, the special characters and the background mode instead, which stay
// readable as public fields.
class CHtmlPageTag : public CLangTag {
public:
    CHtmlPageTag(BOOL singleQuoteStrings, BOOL doubleQuoteStrings, DWORD flags, LPCTSTR specialChars, int backgroundMode);
    ~CHtmlPageTag() override;
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR at, TCHAR key) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    BOOL SetAttribute(ITagView* view, const CString& name, const CString& value) override;
    BOOL IsMarked() override { return (m_nFlags & HTML_XML_RULES) != 0; }
    // Returns the special characters, not an element name; CHtmlTag does the same. Callers must
    // not compare this result with element names.
    CString GetName() override { return m_strSpecialChars; }
    BOOL IsOutsideOwnText(CLineData*, int) const override { return FALSE; }
    // The Java scanner asks the view's root tag for this colour with a null language, so the
    // parameter can be null when the page tag is that root.
    CSyntaxColorItem* GetBackgroundColor(LPCTSTR language) override;
    // Records an element start tag scanned at page level.
    void NoteElement(CLangTag* element);

    BOOL m_bSingleQuoteStrings;
    BOOL m_bDoubleQuoteStrings;
    CString m_strSpecialChars;
    int m_nBackgroundMode;
    // Null until a first handle is stored, so readers must test it.
    CTagHandle* m_pFirstElementHandle = nullptr;
};

// Base of the element start tag and of the script, style, server and preformatted wrappers. A
// start tag weighs 1 by default and an end tag -1, so a balanced pair adds nothing to a sum of
// weights.
class CHtmlTag : public CLangTag {
public:
    CHtmlTag(CLineData* line, int column, int extent, CMapStringToPtr* keywords, int serverLanguage, DWORD flags, LPCTSTR specialChars);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    BOOL SetAttribute(ITagView* view, const CString& name, const CString& value) override;
    int GetIndentWeight() override { return m_nWeight; }
    // Packs the weight plus one into the low bits and the presence of a name colour into bit
    // 0x100. Weight 1 with a colour gives 0x102, and weight 0 without one gives 1. Weights must
    // stay between -1 and 254: 255 would carry into the colour bit, and anything below -1 would
    // wrap around.
    DWORD ScanState() const override { return static_cast<DWORD>(m_nWeight + 1) | (m_pNameColor ? 0x100 : 0); }
    BOOL IsElement() override { return TRUE; }
    BOOL IsMarked() override { return (m_nFlags & HTML_XML_RULES) != 0; }
    CString GetName() override { return m_strSpecialChars; }
    BOOL IsOutsideOwnText(CLineData*, int) const override { return FALSE; }

    int m_nWeight = 1;
    CString m_strSpecialChars;
    // ScanState records just whether this is set. Replacing one colour with another leaves the
    // state unchanged, so such a change can't be detected through it.
    CSyntaxColorItem* m_pNameColor = nullptr;
};

class CHtmlEndTag : public CLangTag {
public:
    CHtmlEndTag(CLineData* line, int column, CMapStringToPtr* keywords, DWORD flags);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    int GetIndentWeight() override { return m_nWeight; }
    BOOL IsEndElement() override { return TRUE; }
    BOOL IsMarked() override { return (m_nFlags & HTML_XML_RULES) != 0; }
    // Replaces the default of -1. If the matching start tag weighs 0, the end tag needs 0 here as
    // well for the pair to cancel out.
    virtual void SetIndentWeight(int weight) { m_nWeight = weight; }

    int m_nWeight = -1;
    CSyntaxColorItem* m_pColor = nullptr;
};

// An end tag built with its own end text in place of the flag word. It also replaces
// FindNextCloser, so the search for a closer does not follow CHtmlEndTag.
class CHtmlSpecialEndTag : public CHtmlEndTag {
public:
    CHtmlSpecialEndTag(CLineData* line, int column, CMapStringToPtr* keywords, LPCTSTR endText);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int GetIndentWeight() override { return m_nWeight; }
    CLangTag* FindNextCloser() const override;
    // Points into m_strText, so the pointer must not be kept across a change to that string.
    LPCTSTR GetTextPtr() const override { return m_strText; }
    virtual void ScanWithColor(ScanContext& context, BOOL atOwnStart, CSyntaxColorItem* element);
};

class CHtmlStringTag : public CStringTag {
public:
    CHtmlStringTag(CLineData* line, int column, TCHAR quote, CLangTag* owner, int serverLanguage);
    BOOL IsOutsideOwnText(CLineData* line, int) const override { return line != m_pLine; }
    void ScanPlain(ScanContext& context, LPCTSTR start) override;
    virtual int GetContinuationIndent(ITagView* view, int reserved, CLineData* line);
    int m_nServerLanguage;
};

// --- Embedded blocks -------------------------------------------------------------------

class CHtmlWrapperScriptTag : public CHtmlTag {
public:
    // The end text is passed in by the creator, whereas the style wrapper's constructor has no
    // such parameter.
    CHtmlWrapperScriptTag(CMapStringToPtr* keywords, int extent, LPCTSTR endText, CLineData* line, int column, DWORD flags);
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    // Attribute values reach the script wrapper through this method and SetAttribute, both with
    // code of their own; the style wrapper answers the same two calls with nothing.
    void OnAttributeValue(ITagView* view, CLangTag* valueTag) override;
    BOOL SetAttribute(ITagView* view, const CString& name, const CString& value) override;
    CString m_strEndText;
    int m_nScriptLanguage = 0;
};

// Attributes cannot change a style block through the two attribute hooks: OnAttributeValue does
// nothing and SetAttribute refuses each name with FALSE.
class CHtmlWrapperStyleTag : public CHtmlTag {
public:
    CHtmlWrapperStyleTag(CMapStringToPtr* keywords, CLineData* line, int column, DWORD flags);
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    void OnAttributeValue(ITagView*, CLangTag*) override {}
    BOOL SetAttribute(ITagView*, const CString&, const CString&) override { return FALSE; }
    CString m_strEndText;
};

class CHtmlWrapperASPScriptTag : public CHtmlTag {
public:
    CHtmlWrapperASPScriptTag(int extent, CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords, int serverLanguage);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR GetTextPtr() const override { return m_strText; }
    int m_nServerLanguage;
    // Null by default. The class declares no destructor, so whoever sets this raw pointer remains
    // responsible for the map's lifetime.
    CMapStringToPtr* m_pCodeKeywords = nullptr;
};

// Keeps the opening text in m_strOpenText, separate from the text that GetTextPtr returns, so
// neither overwrites the other.
class CHtmlWrapperPHPScriptTag : public CHtmlTag {
public:
    CHtmlWrapperPHPScriptTag(int extent, CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords, LPCTSTR openText);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR GetTextPtr() const override { return m_strText; }
    CString m_strOpenText;
};

// Takes no keyword map, end text or flags from its creator, so its constructor has to supply the
// values that CHtmlTag's constructor requires.
class CHtmlWrapperJavaTag : public CHtmlTag {
public:
    CHtmlWrapperJavaTag(int column, CLineData* line);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR GetTextPtr() const override { return m_strText; }
};

// --- Comments, declarations, directives, preformatted text --------------------------------

// The common scan of the comment-like constructs.
class CHtmlCommentLikeTag : public CLangTag {
public:
    // The extent and the opener's length are separate values and need not agree: the document type
    // tag passes 4 and 2, the JSP comment 0 and 4, and the CDATA tag 9 for both.
    CHtmlCommentLikeTag(CLineData* line, int column, DWORD type, int extent, int openLength);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL SetAttribute(ITagView* view, const CString& name, const CString& value) override;
    BOOL IsOutsideOwnText(CLineData*, int) const override { return FALSE; }

protected:
    // Off by default. The HTML comment and CHtmlMetaTag turn it on; a new comment-like tag stays
    // off unless it overrides this too.
    virtual bool PassesAttributes() const { return false; }
    // An empty hook that lets a derived tag act on its closer without replacing Scan. CHtmlMetaTag
    // is the one that uses it here.
    virtual void AfterScan(ScanContext&, CLangTag*) {}
    int m_nOpenLength;
};

class CHtmlMultilineCommentTag : public CHtmlCommentLikeTag {
public:
    CHtmlMultilineCommentTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 4, 4) {}
    LPCTSTR MatchEnd(ScanContext& context) override;
    // Compares text at the scan position and ignores the integer argument, so the caller must have
    // placed the position at the possible opener.
    BOOL MatchesStart(ScanContext& context, int) override { return scan::Is(context, u"<!--"); }

protected:
    bool PassesAttributes() const override { return true; }
};

class CXMLCdataTag : public CHtmlCommentLikeTag {
public:
    CXMLCdataTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 9, 9) {}
    LPCTSTR MatchEnd(ScanContext& context) override;
    // Gives -1 for each position and key in place of a computed level, because blanks inside a
    // CDATA section belong to its content.
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
};

class CXMLMetaTag : public CHtmlCommentLikeTag {
public:
    CXMLMetaTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 3, 3) {}
    LPCTSTR MatchEnd(ScanContext& context) override;
};

class CHtmlDocTypeTag : public CHtmlCommentLikeTag {
public:
    CHtmlDocTypeTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 4, 2) {}
    LPCTSTR MatchEnd(ScanContext& context) override;
};

class CFreemarkerMultilineCommentTag : public CHtmlCommentLikeTag {
public:
    CFreemarkerMultilineCommentTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 4, 4) {}
    LPCTSTR MatchEnd(ScanContext& context) override;
    BOOL MatchesStart(ScanContext& context, int) override { return scan::Is(context, m_strOpenText); }
    // MatchesStart reads this string, so assigning another opener changes what is recognised. The
    // lengths given to the base stay 4, so a replacement must also have four characters or the
    // stored length no longer fits.
    CString m_strOpenText = u"<#--";
    // Mirrors the bracket that begins m_strOpenText; change the two together.
    TCHAR m_chClose = '>';
};

// Replaces Scan and CreateCloser as well as MatchEnd, so a change to the common scan does not
// automatically apply to JSP comments.
class CHtmlJspCommentTag : public CHtmlCommentLikeTag {
public:
    CHtmlJspCommentTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 0, 4) {}
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    LPCTSTR MatchEnd(ScanContext& context) override;
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
};

class CHtmlMetaTag : public CHtmlCommentLikeTag {
public:
    CHtmlMetaTag(CLineData* line, int column, int extent, LPCTSTR openText);
    LPCTSTR MatchEnd(ScanContext& context) override;
    // A default that can be assigned after construction, while the opening text is a constructor
    // argument.
    CString m_strEndText = u"%>";
    CString m_strOpenText;

protected:
    bool PassesAttributes() const override { return true; }
    void AfterScan(ScanContext& context, CLangTag* closer) override;
};

// Treats each key as an indent key and then answers -1 from ComputeIndent, so no key pressed here
// yields a computed level.
class CHtmlPreTag : public CHtmlTag {
public:
    CHtmlPreTag(CLineData* line, int column, CMapStringToPtr* keywords);
    BOOL IsIndentKey(LPCTSTR, LPCTSTR, TCHAR) override { return TRUE; }
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    LPCTSTR GetTextPtr() const override { return m_strText; }
};

// --- Velocity --------------------------------------------------------------------------------

class CVelocityStatementTag : public CLangTag {
public:
    CVelocityStatementTag(int column, CLineData* line, int extent, LPCTSTR directive);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    // The step in which directives differ. The begin-block, simple, else and end directives
    // override it to close at once; the block and else-if directives inherit this version, which
    // reads arguments.
    virtual void ScanArguments(ScanContext& context);
    // Puts the open count in the low 16 bits and the close count in the high 16. Two opened and
    // one closed give 0x00010002. Beyond 65535 the open count would spill into the other half.
    DWORD ScanState() const override { return static_cast<DWORD>(m_nOpenParens) | (static_cast<DWORD>(m_nCloseParens) << 16); }
    int m_nOpenParens = 0;
    int m_nCloseParens = 0;
    CString m_strDirective;

protected:
    void CloseAtOnce(ScanContext& context);
    BOOL KeyStartsDirective(LPCTSTR at) const;
};

// Takes the type TAG_HTML after the base constructor has run, so type tests see it as an element
// start. The end directive takes TAG_HTMLEND in the same way, and their weights of 1 and -1 cancel
// out.
class CVelocityBlockStatementTag : public CVelocityStatementTag {
public:
    CVelocityBlockStatementTag(int column, CLineData* line, int extent, LPCTSTR directive) : CVelocityStatementTag(column, line, extent, directive) { m_dwType = TAG_HTML; }
    int GetIndentWeight() override { return 1; }
};

class CVelocityBeginBlockStatementTag : public CVelocityBlockStatementTag {
public:
    using CVelocityBlockStatementTag::CVelocityBlockStatementTag;
    void ScanArguments(ScanContext& context) override { CloseAtOnce(context); }
};

class CVelocitySimpleStatementTag : public CVelocityStatementTag {
public:
    using CVelocityStatementTag::CVelocityStatementTag;
    int GetIndentWeight() override { return 0; }
    void ScanArguments(ScanContext& context) override { CloseAtOnce(context); }
};

// Weighs 1 like the directive that opens the block but keeps the base type. Opener, else-if and
// end sum to 1 + 1 - 1 = 1, so a plain sum of weights does not give the nesting.
class CVelocityElseIfStatementTag : public CVelocityStatementTag {
public:
    using CVelocityStatementTag::CVelocityStatementTag;
    BOOL IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR) override { return KeyStartsDirective(at); }
    int GetIndentWeight() override { return 1; }
};

class CVelocityElseStatementTag : public CVelocityStatementTag {
public:
    using CVelocityStatementTag::CVelocityStatementTag;
    BOOL IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR) override { return KeyStartsDirective(at); }
    int GetIndentWeight() override { return 1; }
    void ScanArguments(ScanContext& context) override { CloseAtOnce(context); }
};

// Being an indent key as well as weighing -1, the directive can have its line's indent recomputed
// as it is typed.
class CVelocityEndStatementTag : public CVelocityStatementTag {
public:
    CVelocityEndStatementTag(int column, CLineData* line, int extent, LPCTSTR directive) : CVelocityStatementTag(column, line, extent, directive) { m_dwType = TAG_HTMLEND; }
    BOOL IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR) override { return KeyStartsDirective(at); }
    int GetIndentWeight() override { return -1; }
    void ScanArguments(ScanContext& context) override { CloseAtOnce(context); }
};

class CSimpleDataTag : public CLangTag {
public:
    CSimpleDataTag(int column, CLineData* line, TextPosition end);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsOutsideOwnText(CLineData*, int) const override { return FALSE; }
    DWORD ScanState() const override { return static_cast<DWORD>(m_nEndLine) * 131u + static_cast<DWORD>(m_nEndColumn); }
    int m_nEndLine = -1;
    int m_nEndColumn = -1;
};

// The markup dispatcher at a '<' of page text.
void ScanHtmlMarkup(CHtmlPageTag* page, ScanContext& context);
// A Velocity directive or reference at one of the tag's special characters.
void ScanTemplateMarker(CLangTag* tag, ScanContext& context);
// The element nesting in effect at a tag.
int GetNestingLevel(CLangTag* tag);
