/*
 * Reads a script file line by line into script text, parameters, data blocks and included files,
 * and later hands the texts to an engine. Parse starts an empty chain of open files; ParseNested
 * splits the bytes, decodes each line and acts on its `!!` tags, calling itself on a new parser
 * for an include. Report prints a message and sets failed_, which ends the reading and makes Parse
 * return false. AddToEngine comes after a parse and walks the same tree, with included files ahead
 * of the file that names them.
 */
#include "scripting/CXParseScript.h"

#include "app/shell/AppFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/codepage.h"
#include "platform/base/utf.h"
#include "scripting/CXScript.h"

#include <algorithm>

using vesk::IsValidUtf8;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;
#include <fstream>
#include <sstream>

IMPLEMENT_DYNAMIC(CXParseScript, CCmdTarget)

BEGIN_DISPATCH_MAP(CXParseScript, CCmdTarget)
    DISP_PROPERTY_EX(CXParseScript, "type", GetType, SetNotSupported, VT_BSTR)
END_DISPATCH_MAP()

CXParseScript::CXParseScript() { EnableAutomation(); }

BSTR CXParseScript::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"ParseScript");
}

namespace {

// Changes A to Z only, so the result does not depend on the locale; accented letters stay as they
// are.
std::u16string Lower(std::u16string s)
{
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

void SkipSpace(const std::u16string& s, std::size_t& i)
{
    while (i < s.size() && IsSpace(s[i]))
        ++i;
}

// Gives an empty string at the end of the line. An equals sign does not end a word: `a=b` is one
// word, `a = b` starts with the word `a`.
std::u16string Word(const std::u16string& s, std::size_t& i)
{
    SkipSpace(s, i);
    std::size_t b = i;
    while (i < s.size() && !IsSpace(s[i]))
        ++i;
    return s.substr(b, i - b);
}

// A quoted string (quotes removed) or a word.
std::u16string QuotedOrWord(const std::u16string& s, std::size_t& i)
{
    SkipSpace(s, i);
    if (i < s.size() && (s[i] == u'"' || s[i] == u'\'')) {
        char16_t q = s[i++];
        std::size_t b = i;
        while (i < s.size() && s[i] != q) {
            // A backslash before the closing kind of quote, or before another backslash, keeps
            // that character from ending the string. The backslash itself stays in the result.
            if (s[i] == u'\\' && i + 1 < s.size() && (s[i + 1] == q || s[i + 1] == u'\\'))
                ++i;
            ++i;
        }
        std::u16string v = s.substr(b, i - b);
        // Steps over the closing quote; a string that is never closed runs to the end of the line.
        if (i < s.size())
            ++i;
        return v;
    }
    return Word(s, i);
}

// "= value": keeps `value` when there is no "=" or the quoted string is empty.
void AttributeValue(const std::u16string& s, std::size_t& i, std::u16string& value)
{
    SkipSpace(s, i);
    if (i >= s.size() || s[i] != u'=')
        return;
    ++i;
    std::u16string v = QuotedOrWord(s, i);
    if (!v.empty())
        value = v;
}

// Being known here does not mean that the language can run: "php" passes, but
// CXScript::CreateEngine has no engine for it.
bool LanguageKnown(const std::u16string& v)
{
    static const char16_t* known[] = {u"javascript", u"jscript", u"vbscript", u"python", u"perl", u"php"};
    auto l = Lower(v);
    return std::any_of(std::begin(known), std::end(known), [&](const char16_t* k) { return l == k; });
}

// Binary mode keeps CR and LF as they are, since ParseNested splits the lines itself. False means
// that the file could not be opened.
bool ReadFileBytes(const std::u16string& path, std::string& out)
{
    std::ifstream in(Utf16ToUtf8(path), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// `tail` must be given in lower case, because only the end of `s` is lowered.
bool EndsWithNoCase(const std::u16string& s, const std::u16string& tail)
{
    return s.size() >= tail.size() && Lower(s.substr(s.size() - tail.size())) == tail;
}

} // namespace

std::u16string DecodeScriptBytes(const std::string& bytes)
{
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return Utf8ToUtf16(std::string_view(bytes).substr(3));
    if (IsValidUtf8(bytes))
        return Utf8ToUtf16(bytes);
    if (bytes.empty())
        return {};
    // The first call measures and the second fills the buffer. A failed measurement gives 0, and
    // the result is then empty.
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

// Besides printing, this marks the parse as failed, so ParseNested stops after the line at hand.
void CXParseScript::Report(int line, const std::u16string& text)
{
    failed_ = true;
    WriteLocatedMessage(line, text.c_str(), Path.c_str(), -2, nullptr, 1);
}

bool CXParseScript::Parse(const std::u16string& path, CXScript* script)
{
    std::vector<std::u16string> chain;
    return ParseNested(path, script, chain);
}

bool CXParseScript::ParseNested(const std::u16string& path, CXScript* script, std::vector<std::u16string>& chain)
{
    Path = path;
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return true; // an unreadable file parses as empty
    // The chain holds the files being read at this moment and loses this one again at the end. A
    // file may therefore be included twice side by side, but not from within itself.
    chain.push_back(Lower(path));

    // Lines end at CR, LF or CR LF; at most kMaxLine bytes make one line.
    std::vector<std::string> lines;
    std::size_t p = 0;
    while (p < bytes.size()) {
        std::size_t e = p;
        // The limit also ends a line that has no break: 5000 bytes come out as pieces of 4095 and
        // 905.
        while (e < bytes.size() && bytes[e] != '\r' && bytes[e] != '\n' && e - p < kMaxLine)
            ++e;
        lines.push_back(bytes.substr(p, e - p));
        // Taking CR and then LF makes the pair one line end. With "a\r\nb" the first line is "a"
        // and the next starts at offset 3.
        if (e < bytes.size() && bytes[e] == '\r')
            ++e;
        if (e < bytes.size() && bytes[e] == '\n')
            ++e;
        p = e;
    }
    // A .js file is script text from its first line to its last, with no tags. Its Language stays
    // empty, which CreateEngine takes as JScript.
    const bool isJs = EndsWithNoCase(path, u".js");
    bool inScript = false, inData = false;
    std::u16string dataName, dataText;
    int lineNo = 0;
    for (const auto& raw : lines) {
        ++lineNo;
        // Decoding goes line by line, so a line that is not valid UTF-8 falls back to the system
        // code page without affecting the others.
        std::u16string line = DecodeScriptBytes(raw);
        if (isJs) {
            ScriptText += line;
            ScriptText += u"\r\n";
            continue;
        }
        if (line.size() + 1 >= kMaxLine)
            Report(lineNo, u"Line too long.  Maximum length is 4095 characters.");
        std::size_t i = 0;
        SkipSpace(line, i);
        if (i + 1 < line.size() && line[i] == u'!' && line[i + 1] == u'!') {
            i += 2;
            SkipSpace(line, i);
            std::size_t b = i;
            // The name ends at a blank or an equals sign, so `!!language="vbscript"` gives the tag
            // `language` and leaves the value to AttributeValue.
            while (i < line.size() && line[i] != u'=' && !IsSpace(line[i]))
                ++i;
            std::u16string tag = Lower(line.substr(b, i - b));
            if (tag == u"language" || tag == u"script") {
                // Starting from the present language means that a tag without a value changes
                // nothing.
                std::u16string lang = Language;
                if (tag == u"language") {
                    AttributeValue(line, i, lang);
                } else {
                    std::size_t save = i;
                    // Traced for `!!script language = "vbscript"`: the word is `language`, and
                    // AttributeValue then puts `vbscript` into lang.
                    if (Lower(Word(line, i)) == u"language")
                        AttributeValue(line, i, lang);
                    else
                        i = save;
                }
                if (lang != Language) {
                    if (!LanguageKnown(lang))
                        Report(lineNo, u"Language \"" + lang + u"\" not recognized");
                    else
                        Language = lang;
                }
                if (tag == u"script" && !failed_) {
                    if (inScript || inData)
                        Report(lineNo, u"Illegal 'script' tag.");
                    else if (!ScriptText.empty())
                        Report(lineNo, u"Only one 'script' tag per script file is allowed.");
                    else {
                        inScript = true;
                        StartLine = lineNo + 1;
                    }
                }
            } else if (tag == u"/script") {
                if (!inScript)
                    Report(lineNo, u"Missing 'script' tag.");
                inScript = false;
            } else if (tag == u"param") {
                // A parameter without a value is stored as an empty string, and a later one of the
                // same name replaces it.
                std::u16string name = Word(line, i), value;
                AttributeValue(line, i, value);
                Params[name] = value;
            } else if (tag == u"data") {
                if (inScript || inData) {
                    Report(lineNo, u"Illegal 'data' tag.");
                } else {
                    inData = true;
                    dataText.clear();
                    dataName = Word(line, i);
                    if (dataName.empty())
                        Report(lineNo, u"Data tag requires a name.");
                }
            } else if (tag == u"/data") {
                if (!inData)
                    Report(lineNo, u"Missing 'data' tag.");
                else {
                    inData = false;
                    // A later block of the same name replaces the earlier one.
                    Data[dataName] = dataText;
                }
            } else if (tag == u"include") {
                std::u16string written = QuotedOrWord(line, i);
                if (!EndsWithNoCase(written, u".script")) {
                    Report(lineNo, u"\"" + written + u"\" is not a valid script file");
                } else {
                    std::u16string full = written;
                    // A path that does not start with a slash is taken below g_toolsPath:
                    // `lib/a.script` becomes that folder followed by `/lib/a.script`. The suffix
                    // test above has already ruled out an empty name.
                    if (full.empty() || full[0] != u'/') {
                        std::u16string tools(static_cast<LPCTSTR>(g_toolsPath));
                        full = tools + (written[0] == u'/' || written[0] == u'\\' ? u"" : u"/") + written;
                    }
                    std::replace(full.begin(), full.end(), u'\\', u'/');
                    std::string probe;
                    // Tried here because ParseNested takes an unreadable file as empty and would
                    // report nothing.
                    if (!ReadFileBytes(full, probe)) {
                        Report(lineNo, u"\"" + full + u"\" is not a valid script file");
                    } else if (std::find(chain.begin(), chain.end(), Lower(full)) != chain.end()) {
                        // A file that includes itself, directly or further down,
                        // would be read without end.
                        Report(lineNo, u"\"" + full + u"\" includes itself");
                    } else {
                        auto inc = std::make_unique<CXParseScript>();
                        bool ok = inc->ParseNested(full, script, chain);
                        // Values of the included file replace those read so far, and lines after
                        // the include can replace them again. Its language is not taken over.
                        for (auto& [k, v] : inc->Params)
                            Params[k] = v;
                        for (auto& [k, v] : inc->Data)
                            Data[k] = v;
                        // The included script text is not merged in; it stays with its own parser
                        // for AddToEngine.
                        Includes.push_back(std::move(inc));
                        if (!ok)
                            failed_ = true;
                    }
                }
            }
        } else if (inScript) {
            ScriptText += line + u"\r\n";
        } else if (inData) {
            dataText += line + u"\r\n";
        }
        if (failed_)
            break;
    }
    if (!isJs) {
        if (inScript)
            Report(lineNo, u"Missing '/script' tag.");
        if (inData)
            Report(lineNo, u"Missing '/data' tag.");
    }
    chain.pop_back();
    return !failed_;
}

// Goes depth first, so what the included files define is there before the text of this file is
// added. The first text that the engine refuses stops the rest.
bool CXParseScript::AddToEngine(CXScript* script)
{
    for (auto& inc : Includes)
        if (!inc->AddToEngine(script))
            return false;
    return script->AddUnit(this);
}
