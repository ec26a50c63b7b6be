// The script object every script sees as "XML": answers, for HTML and XML
// editors, which child elements and attributes an element may take, from a
// DTD file a script names or from the DTD the editor's document declares in
// its DOCTYPE. It has no state; the DTD files it reads stay cached for the
// rest of the program's run.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <string>

class CXList;

// What a DOCTYPE declaration names: the system literal of its external DTD
// (empty when none) and its internal subset (the text between '[' and ']').
struct DoctypeParts {
    std::u16string systemLiteral;
    std::u16string internalSubset;
    bool hasSubset = false;
};

class CXHtmlUtilities : public CCmdTarget {
    DECLARE_DYNCREATE(CXHtmlUtilities)
public:
    // One reference, held by the creator.
    CXHtmlUtilities();

    // The "<!DOCTYPE" declaration in a document's text, up to its closing
    // '>' (quoted literals and the internal subset may hold '>'); empty when
    // the text has none or it does not close.
    static std::u16string FindDoctype(const std::u16string& text);
    // Reads a DOCTYPE declaration's text into its parts.
    static DoctypeParts ParseDoctype(const std::u16string& doctype);
    // The list under the key in a document's external DTD file (resolved
    // path), with a reference for the caller: the file is read again when
    // it was written after the cached reading. Null when the file cannot be
    // read or declares nothing under the key.
    static CXList* DocumentDeclaration(const CString& path, const std::u16string& key);

    // The name of a tag from its text: "%" and any of "=?@" after "<%",
    // "?" and a word after "<?", "!" and a word (with '!' and '-') after
    // "<!", else an optional "/" and a name; empty without a leading '<'.
    static std::u16string TagName(const std::u16string& tagText);

    VARIANT GetTagContainer(const VARIANT& editor, const VARIANT& range);
    VARIANT GetTagAttributes(const VARIANT& editor, LPCTSTR tagName, const VARIANT& dtdPath);
    VARIANT GetChildTags(const VARIANT& editor, LPCTSTR tagName, const VARIANT& dtdPath);
    VARIANT GetTags(const VARIANT& editor, const VARIANT& pattern);

    DECLARE_DISPATCH_MAP()

private:
    VARIANT Lookup(const VARIANT& editor, const char16_t* member, const std::u16string& key, const VARIANT& dtdPath,
                   bool subsetFirst);
};
