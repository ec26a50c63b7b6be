// A source file shown in an editor view on the headless display, its
// Editor object, and short JScript or VBScript texts run against it with
// named objects: what the code-insight objects' tests share.
#pragma once

#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "editor/view/ScriptEditRequest.h"
#include "platform/base/utf.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class EditorScriptFixture : public SourceEditFixture {
protected:
    void TearDown() override
    {
        if (editor_) editor_->Release();
        editor_ = nullptr;
        SourceEditFixture::TearDown();
    }
    // The file (below the test's folder) holding the text, shown in a view;
    // editor_ becomes the view's Editor object.
    bool Open(const std::string& name, const std::string& text)
    {
        if (editor_) editor_->Release();
        editor_ = nullptr;
        CloseFrame();
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        if (!ShowFile(name, text, RUNTIME_CLASS(CSourceEdit))) return false;
        doc_->SetPathName(WidePath(name), FALSE);
        return ::SendMessage(view_->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor_)) && editor_;
    }
    // Runs the script with the named object, "editor" and a List "out"; the
    // texts the script added to out, joined by "|", or the script's errors.
    std::string Run(const char16_t* language, const char16_t* name, IDispatch* object, const std::u16string& code)
    {
        auto* out = new CXList;
        std::string result;
        bool ran = false;
        {
            script_values::ScriptRun run(language);
            run.Add(name, object);
            run.Add(u"editor", editor_);
            run.Add(u"out", out->GetIDispatch(FALSE));
            ran = run.Run(code);
            for (const auto& e : run.errors) result += "error: " + vesk::Utf16ToUtf8(e) + "\n";
        }
        if (ran)
            for (int i = 0; i < out->GetCount(); ++i)
                result += (i ? "|" : "") + vesk::Utf16ToUtf8(StringFromVariant(*out->GetAt(i), u""));
        out->ExternalRelease();
        return result;
    }

    IDispatch* editor_ = nullptr;
};

// A JScript function that writes a token tree one token a line,
// "type 'string' line [attributes]" (with ":column" after the line when
// asked), children indented.
inline std::u16string JScriptOutlineFunction(bool columns)
{
    return std::u16string(u"function Outline(t, indent) {\n"
                          u"  var s = '', kids = t.childList;\n"
                          u"  for (var i = 0; kids && i < kids.count; i++) {\n"
                          u"    var c = kids.item(i);\n"
                          u"    s += indent + c.tokenType + \" '\" + c.string + \"' \" + c.lineIndex") +
           (columns ? u" + ':' + c.charIndex" : u"") +
           u" + ' [' + c.attributes + ']\\n';\n"
           u"    s += Outline(c, indent + '  ');\n"
           u"  }\n"
           u"  return s;\n"
           u"}\n";
}
