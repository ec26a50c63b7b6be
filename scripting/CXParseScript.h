#pragma once

#include "platform/mfc/afxdisp.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CXScript;

// One script file: its tag lines, its script text and the files it includes.
class CXParseScript : public CCmdTarget {
    DECLARE_DYNAMIC(CXParseScript)
public:
    CXParseScript();
    // Automation: the read-only `type`, "ParseScript".
    BSTR GetType();
    DECLARE_DISPATCH_MAP()

public:
    static constexpr std::size_t kMaxLine = 4095;

    bool Parse(const std::u16string& path, CXScript* script);
    bool AddToEngine(CXScript* script);

    std::vector<std::unique_ptr<CXParseScript>> Includes;
    int StartLine = 0;
    std::u16string Path;
    std::u16string Language;
    std::u16string ScriptText;
    std::map<std::u16string, std::u16string> Params;
    std::map<std::u16string, std::u16string> Data;

private:
    bool ParseNested(const std::u16string& path, CXScript* script, std::vector<std::u16string>& chain);
    void Report(int line, const std::u16string& text);
    bool failed_ = false;
};

// A script file's text: UTF-8 when it has the BOM or is valid UTF-8, else the
// system code page. Exposed for tests.
std::u16string DecodeScriptBytes(const std::string& bytes);
