// Script engines by language name.
//
// "JScript" and "JavaScript" give the JScript engine, "VBScript" the VBScript
// one; names compare without regard to case. Further engines (or test
// doubles) are added with RegisterScriptEngine, which takes precedence over
// the built-in ones. Every engine also answers QueryInterface for
// IActiveScriptParse.
#pragma once

#include "platform/script/activscp.h"

#include <functional>
#include <string>
#include <string_view>

// Creates a new engine; the caller owns the reference.
using ScriptEngineFactory = std::function<HRESULT(IActiveScript** out)>;

// E_INVALIDARG for an empty name or factory. A name registered again is replaced.
HRESULT RegisterScriptEngine(LPCOLESTR language, ScriptEngineFactory factory);
HRESULT UnregisterScriptEngine(LPCOLESTR language);

// A new engine in the uninitialized state. CO_E_CLASSSTRING when no engine
// has the name, E_POINTER without out.
HRESULT CreateScriptEngine(LPCOLESTR language, IActiveScript** out);

// The built-in engines, each defined by its engine's folder.
HRESULT CreateJScriptEngine(IActiveScript** out);
HRESULT CreateVBScriptEngine(IActiveScript** out);

// The error record engines give the site: an EXCEPINFO (copied), the source
// cookie, 0-based line and column, and the text of the line.
HRESULT CreateScriptError(const EXCEPINFO& info, DWORD_PTR sourceContext, ULONG line, LONG column,
                          std::u16string_view lineText, IActiveScriptError** out);
