// What the tags of a document ask of the editor view that scans them, beyond
// the line store's own needs (ILineView): the view's last-linked tag, its
// indentation settings, the server-script language of HTML pages, bracket and
// reference searches, and the document's colouring state. The source editor
// view implements it; CTagHost is a complete headless implementation.
#pragma once

#include "editor/lines/TextPosition.h"
#include "editor/seams/ILineView.h"
#include "platform/base/windef.h"

class CLangTag;
class CLineData;
class CMapStringToPtr;
class CPtrList;
class CString;
class CTagHandle;
struct LanguageSettings;

class ITagView : public ILineView {
public:
    // --- The tag chain ------------------------------------------------------
    virtual CLangTag* GetLastLinkedTag() const = 0;
    virtual void SetLastLinkedTag(CLangTag* tag) = 0;
    virtual CLangTag* GetRootTag() const = 0;
    virtual CLineData* GetLineData(int lineNumber) const = 0;
    virtual int GetLastLineNumber() const = 0;
    // The handles of the server-side block tags (ASP, PHP, JSP), in chain order.
    virtual CPtrList* GetScriptBlockList() = 0;
    // Re-scans start before the context tag (pattern-driven languages).
    virtual bool IsForceRescan() const = 0;

    // --- Settings -------------------------------------------------------------
    // AutoIndentOption: 0 none, 1 simple, 2 smart (relative), 3 smart (absolute).
    virtual int GetAutoIndentOption() const = 0;
    virtual bool IndentOpenBrace() const = 0;
    virtual bool IndentCloseBrace() const = 0;
    virtual bool IndentComment() const = 0;
    virtual bool IndentCaseLabel() const = 0;
    // Either spaces setting on: indentation is measured and written in spaces.
    virtual bool IndentsWithSpaces() const = 0;
    virtual TCHAR GetStringEscapeChar() const = 0;
    // The language definition of the document type (generic languages, Dash flag).
    virtual const LanguageSettings* GetLanguage() const = 0;
    // A view of a Dash template or Dash document type.
    virtual bool IsTemplateView() const = 0;

    // --- HTML -------------------------------------------------------------------
    virtual int GetServerLanguage() const = 0;
    virtual void SetServerLanguage(int language) = 0;
    virtual bool IsUnpairedOpenTag(LPCTSTR text) const = 0;
    virtual bool IsUnpairedEndTag(LPCTSTR text) const = 0;
    // A page attribute "tabwidth" (posted as UM_EDITOR_SET_TAB_WIDTHS).
    virtual void PostTabWidth(int tabWidth) = 0;
    virtual void SetDocTypeTag(CLangTag* tag) = 0;

    // --- Searches ---------------------------------------------------------------
    virtual BOOL FindMatchingBracket(TCHAR bracket, TextPosition from, TextPosition* to, BOOL forward) = 0;
    virtual BOOL FindReferenceEnd(TextPosition from, TextPosition* to, LPCTSTR specialChars) = 0;
    virtual BOOL FindOpenBracket(LPCTSTR openers, LPCTSTR closers, TextPosition* found, TextPosition start, int* counter) = 0;
    virtual BOOL FindMatchingOpener(LPCTSTR opener, LPCTSTR closer, TextPosition* found, TextPosition closerPos) = 0;
    // The view's own indentation for a line when no tag decides.
    virtual int ComputeLineIndent(CLineData* line) = 0;

    // --- Colouring state ----------------------------------------------------------
    virtual void RecolorLines(int first, int last) = 0;
    // The view whose lines the scan colours, which the colouring scripts are
    // handed: the editor view that asked for the colouring, or this view
    // itself when it colours on its own.
    virtual ILineView* GetScannedView() = 0;
};
