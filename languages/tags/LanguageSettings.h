/*
 * Describes a document type's language as plain data that generic tags are built from and scans
 * read through their context. Copying the struct is shallow for its keyword map and colour
 * expressions.
 */
#pragma once

#include "editor/lines/TagScanContext.h"
#include "platform/base/CString.h"

#include <memory>
#include <vector>

class CMapStringToPtr;
struct SyntaxColorExpression;

// The language settings of a document type (set by scripts on its template).
struct LanguageSettings {
    CString blockCommentOpen, blockCommentClose;
    bool nestedComments = false;
    CString lineComment;
    CString startDelimiters, endDelimiters;
    bool lispIndent = false;
    bool doubleQuotes = true;
    bool singleQuotes = false;
    bool multiLineStrings = false;
    TCHAR escapeChar = 0;
    CString extraKeywordChars;
    // Not freed here, as the struct has no destructor: the map must outlive its users.
    CMapStringToPtr* keywords = nullptr;
    CString expression1, expression2;
    bool anchored1 = false, anchored2 = false;
    std::vector<std::shared_ptr<SyntaxColorExpression>> colorExpressions;
    bool spellcheckAll = false;
    bool dash = false;
    CString eventFolder;
};

bool IsDashScan(const TagScanContext& context);
