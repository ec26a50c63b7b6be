// The template context script object: what a compiled template talks to
// while it runs (its data, its outputs, its source locations), and how
// scripts compile templates into generator scripts and apply them.
//
// A context holds the data object (an expando object with "__global",
// "__this", "__attributes" and "system"), a stack of evaluators (values a
// template stores during one apply are taken back afterwards), a stack of
// open outputs, the chain of loaded libraries and the source locations.
// No member raises a script error: failures are false, empty or "" and a
// line in the context's output tab.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <string>
#include <vector>

class CCALOutput;
class CCALRuntime;
class CContentTemplate;
class COutputEdit;
class CXList;
class CXOutput;
struct IDispatchEx;

class CXCALContext : public CCmdTarget {
    DECLARE_DYNAMIC(CXCALContext)
public:
    // One reference, held by the creator. `output`: the tab that receives
    // messages; null takes the "Build" tab.
    CXCALContext(const std::u16string& path, COutputEdit* output);
    ~CXCALContext() override;

    // ---- Services to the compiler ----
    std::vector<std::u16string> GetSearchDirectories();
    std::u16string GetStandardFunctions();
    bool GetSourceLocation(std::u16string& path, int& line) const;
    bool GetValueText(const std::u16string& name, std::u16string& text);
    bool RunTemplateGenerate(const std::u16string& path, bool force);
    // Compiles the template editor's text (saved or not) and runs it on a
    // worker thread into the output editor, which fills line by line; false
    // when either is no editor or the run cannot start.
    static bool StartPreview(IDispatch* templateEditor, IDispatch* outputEditor);
    // Opens an output into an Editor object (flags as openOutput's).
    void AddEditorOutput(IDispatch* editor, int flags);

    // ---- Compiling ----
    std::u16string GetCompiledScriptPath(const std::u16string& templatePath);
    bool FindTemplateFile(std::u16string& path);
    bool CompileTemplate(const std::u16string& templatePath, std::u16string& scriptPath, bool force, bool names);
    CCALRuntime* PopRuntime();

    IDispatchEx* Data() const { return data_; }
    COutputEdit* OutputTab() const { return output_; }
    // Lines this context wrote to its tab (kept for whoever drives it).
    const std::vector<std::u16string>& Messages() const { return messages_; }
    void Message(const std::u16string& text);
    // The text of the current output (tests, previews).
    CCALOutput* CurrentOutput() const { return outputs_.empty() ? nullptr : outputs_.back(); }

    // ---- Script members ----
    VARIANT OpenOutput(const VARIANT& target, const VARIANT& flags);
    VARIANT CloseOutput();
    void AppendOutput(LPCTSTR text, long kind);
    VARIANT Parse(LPCTSTR text);
    VARIANT LoadLibrary(LPCTSTR path, LPCTSTR name);
    void UnloadLibrary(const VARIANT& library);
    BOOL Apply(const VARIANT& templates, const VARIANT& output, const VARIANT& flags, const VARIANT& outputFlags);
    void SetSourcePath(LPCTSTR path);
    void ClearSourcePath();
    VARIANT GetSourcePath();
    void SetSourceLineNumber(long line);
    VARIANT GetData();
    void SetData(const VARIANT&) {}
    BOOL Compile(LPCTSTR path, const VARIANT& flags);
    long Trace(long level);
    VARIANT LoadRuntime(LPCTSTR path, const VARIANT& flags);
    void UnloadRuntime(const VARIANT& runtime);
    void SetValueEx(LPCTSTR name, const VARIANT& value, const VARIANT& attributes);
    VARIANT GetProperties(const VARIANT& templates, const VARIANT& flags);
    BOOL DependsOn(LPCTSTR path, const VARIANT& flags);
    void Log(LPCTSTR text);
    VARIANT NewTemplateFile(LPCTSTR type, const VARIANT& folder, const VARIANT& name);
    VARIANT LoadProperties(LPCTSTR path, const VARIANT& flags);
    BOOL Insert(const VARIANT& templates, const VARIANT& flags);
    BOOL Generate(const VARIANT& templates, const VARIANT& output, const VARIANT& flags, const VARIANT& outputFlags);
    BSTR GetTargetPath();
    BSTR GetTargetRelativePath(LPCTSTR path);
    VARIANT GetGeneratedProperties();
    BOOL ValueDefined(LPCTSTR name, const VARIANT& object);

    static const IID& InterfaceId();

    DECLARE_DISPATCH_MAP()

private:
    std::vector<std::u16string> TemplateList(const VARIANT& templates, bool allowList);
    IDispatchEx* SystemObject();
    bool CallGenerate(const std::u16string& script, VARIANT* result);
    VARIANT ContextArgument();
    CXOutput* FindBuildLog();

    IDispatchEx* data_ = nullptr;
    CCALRuntime* runtime_ = nullptr; // newest first, linked below
    std::vector<CCALOutput*> outputs_;
    CContentTemplate* libraries_ = nullptr; // newest; linked through its parent
    std::vector<std::u16string> sourceFolders_;
    struct Location {
        std::u16string path;
        long line;
    };
    std::vector<Location> locations_;
    long trace_ = 0;
    unsigned long appendTime_ = 0;
    unsigned long propertiesTime_ = 0;
    COutputEdit* output_ = nullptr;
    CXList* names_ = nullptr;
    std::vector<std::u16string> messages_;
};
