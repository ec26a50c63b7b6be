// The Dash types of content templates. Every editor type (".java") has two
// companions, made the first time a file asks for one: the type of its
// content-template files (".java-template") and the type of the documents a
// template produces (".java-document"). Both edit like their base type, are
// not offered to the user, and let the tag model recognise Dash markup.
//
// User-interface thread only.
#pragma once

#include "platform/base/CString.h"

#include <functional>

class CDocTemplate;
class CExpressDocManager;
class CMapStringToPtr;

// True when the first "-template" in the text ends it (".java-template";
// not ".a-template-template").
bool EndsWithTemplateSuffix(LPCTSTR text);
// The text before a "-template" that ends it (first occurrence), or else
// before a "-document" that ends it. False, `base` unchanged, otherwise.
bool GetBaseTypeName(CString& base, LPCTSTR text);

// The Dash template (or Dash document) type of a base type: the type the
// manager knows for the base's extension + "-template" ("-document"), else a
// new one, registered with the manager, that takes the base's settings and
// keywords plus the "Dash" keywords. A base that is not an editor type is
// its own answer. `manager` null: the application's document manager.
CDocTemplate* GetDashTemplateDocTemplate(CDocTemplate* base, CExpressDocManager* manager = nullptr);
CDocTemplate* GetDashDocumentDocTemplate(CDocTemplate* base, CExpressDocManager* manager = nullptr);

// Adds the keywords of the "Dash" keyword folder to a new Dash type's map.
// The editor installs it (its keyword files); without it a Dash type has
// only its base type's keywords.
using DashKeywordLoader = std::function<void(CMapStringToPtr& keywords)>;
void SetDashKeywordLoader(DashKeywordLoader loader);
