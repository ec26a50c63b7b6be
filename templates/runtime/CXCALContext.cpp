/*
 * Gives scripts a context object that compiles content templates to script files, runs their
 * Generate function and delivers what they write. A run goes from TemplateList through
 * CompileTemplate to CallGenerate, and the script can call back into the same context to append
 * output, set values and mark its source. State is kept in stacks, namely outputs_, locations_,
 * sourceFolders_ and the chains runtime_ and libraries_, so opening and closing calls must nest.
 * data_ is the object tree the values live in. StartPreview builds a separate context and runs it
 * asynchronously.
 */
#include "templates/runtime/CXCALContext.h"

#include "app/shared/CXList.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/CPropertyValue.h"
#include "app/templates/ContentTemplateTypes.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/output/COutputEdit.h"
#include "mainframe/output/COutputTabPanel.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "scriptobjects/data/CXEditor.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/base/file.h"
#include "projects/CSolutionDoc.h"
#include "projects/DefaultSolutionMap.h"
#include "scriptobjects/ui/CXOutput.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/wintime.h"
#include "platform/base/utf.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/HostMemberTable.h"
#include "templates/compiler/CContentTemplate.h"
#include "templates/runtime/CCALGetPropertiesRuntime.h"
#include "templates/runtime/CCALOutput.h"
#include "templates/runtime/CCALRuntime.h"
#include "templates/runtime/IDispatchExImpl.h"
#include "templates/runtime/MemberAccess.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>

IMPLEMENT_DYNAMIC(CXCALContext, CCmdTarget)

BEGIN_DISPATCH_MAP(CXCALContext, CCmdTarget)
    DISP_FUNCTION_ID(CXCALContext, "openOutput", 1, OpenOutput, VT_VARIANT, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "closeOutput", 2, CloseOutput, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION_ID(CXCALContext, "appendOutput", 3, AppendOutput, VT_EMPTY, VTS_BSTR VTS_I4)
    DISP_FUNCTION_ID(CXCALContext, "parse", 4, Parse, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION_ID(CXCALContext, "loadLibrary", 5, LoadLibrary, VT_VARIANT, VTS_BSTR VTS_BSTR)
    DISP_FUNCTION_ID(CXCALContext, "unloadLibrary", 6, UnloadLibrary, VT_EMPTY, VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "apply", 7, Apply, VT_BOOL, VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "setSourcePath", 8, SetSourcePath, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION_ID(CXCALContext, "clearSourcePath", 9, ClearSourcePath, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CXCALContext, "getSourcePath", 10, GetSourcePath, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION_ID(CXCALContext, "setSourceLineNumber", 11, SetSourceLineNumber, VT_EMPTY, VTS_I4)
    DISP_PROPERTY_EX_ID(CXCALContext, "data", 12, GetData, SetData, VT_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "compile", 13, Compile, VT_BOOL, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "trace", 14, Trace, VT_I4, VTS_I4)
    DISP_FUNCTION_ID(CXCALContext, "loadRuntime", 15, LoadRuntime, VT_VARIANT, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "unloadRuntime", 16, UnloadRuntime, VT_EMPTY, VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "setValueEx", 17, SetValueEx, VT_EMPTY, VTS_BSTR VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "getProperties", 18, GetProperties, VT_VARIANT, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "dependsOn", 19, DependsOn, VT_BOOL, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "log", 20, Log, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION_ID(CXCALContext, "newTemplateFile", 21, NewTemplateFile, VT_VARIANT, VTS_BSTR VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "loadProperties", 22, LoadProperties, VT_VARIANT, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "insert", 23, Insert, VT_BOOL, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "generate", 24, Generate, VT_BOOL, VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION_ID(CXCALContext, "getTargetPath", 25, GetTargetPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION_ID(CXCALContext, "getTargetRelativePath", 26, GetTargetRelativePath, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION_ID(CXCALContext, "getGeneratedProperties", 27, GetGeneratedProperties, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION_ID(CXCALContext, "valueDefined", 28, ValueDefined, VT_BOOL, VTS_BSTR VTS_VARIANT)
END_DISPATCH_MAP()

namespace {

// The comma expression runs the registration during static initialisation and yields true; the
// constructor names the constant so that it counts as used.
const bool kRegistered = (RegisterHostTarget(u"Generators"), true);

VARIANT Empty()
{
    VARIANT v;
    VariantInit(&v);
    return v;
}

// An optional argument that a script leaves out arrives as VT_ERROR, so it counts as absent like
// VT_EMPTY. One level of by-reference VARIANT is looked through first. VT_NULL is not absent here,
// which is why some callers test for it separately.
bool Absent(const VARIANT& v)
{
    const VARIANT* p = &v;
    if (p->vt == (VT_VARIANT | VT_BYREF) && p->pvarVal) p = p->pvarVal;
    return p->vt == VT_EMPTY || p->vt == VT_ERROR;
}

long Flags(const VARIANT& v) { return Absent(v) ? 0 : VariantToInt(v, 0); }

std::u16string Text(LPCTSTR text) { return text ? std::u16string(text) : std::u16string(); }

// True for folders as well as files; LoadProperties therefore tests the directory attribute
// itself.
bool Exists(const std::u16string& path)
{
    return !path.empty() && ::GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::u16string FolderOf(const std::u16string& path)
{
    CString out;
    GetFolderPart(path.c_str(), out);
    return std::u16string(out.View());
}

// Gives an empty string when the path cannot be built, which Exists then rejects.
std::u16string FullPath(const std::u16string& relative, const std::u16string& base)
{
    CString out;
    if (!GetFullPath(relative.c_str(), out, base.c_str())) return {};
    return std::u16string(out.View());
}

// Only a path that begins with @ goes through ExpandNamedPath; any other, the empty one included,
// comes back as it was.
std::u16string Expanded(const std::u16string& path)
{
    if (path.empty() || path[0] != u'@') return path;
    return std::u16string(ExpandNamedPath(path.c_str(), 0).View());
}

bool WriteTime(const std::u16string& path, FILETIME& time)
{
    WIN32_FIND_DATA data{};
    const HANDLE find = ::FindFirstFile(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    ::FindClose(find);
    time = data.ftLastWriteTime;
    return true;
}

// Joins the two 32-bit halves so that times compare as one number: high 1 and low 5 give
// 4294967296 + 5 = 4294967301.
unsigned long long Ticks(const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// The steady clock is not moved by changes to the system time and has no fixed starting date, so
// only the difference of two readings means anything.
unsigned long Milliseconds()
{
    using namespace std::chrono;
    return static_cast<unsigned long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::u16string Number(long n) { return vesk::Utf8ToUtf16(std::to_string(n)); }

// The non-empty items, as text, of a script array (an object with "length"
// and the members "0" ... length-1); nothing for any other object.
void ArrayTexts(IDispatch* object, std::vector<std::u16string>& out)
{
    // QueryInterface adds a reference to the array, which the Release at the end gives back.
    IDispatchEx* array = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&array))) || !array) return;
    long length = 0;
    GetIntMember(u"length", array, 1, length);
    // The members are named by decimal text, "0", "1" and so on. The bound of 100000 ends the loop
    // when an object reports an absurdly large length.
    for (long i = 0; i < length && i < 100000; ++i) {
        std::u16string item;
        if (GetStringMember(Number(i), array, 1, item) && !item.empty()) out.push_back(item);
    }
    array->Release();
}

} // namespace

const IID& CXCALContext::InterfaceId()
{
    static const IID id = {0x0270F999, 0xF00F, 0x46F7, {0x9A, 0x57, 0x7A, 0x57, 0xE4, 0x49, 0xC3, 0x33}};
    return id;
}

// Sets up the data tree with __global and __this, the members that names with two and three
// leading dots lead to, and puts the first entries on the folder and runtime stacks.
CXCALContext::CXCALContext(const std::u16string& path, COutputEdit* output)
{
    (void)kRegistered;
    EnableAutomation();
    data_ = new IDispatchExImpl();
    auto* global = new IDispatchExImpl();
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = global;
    SetMember(u"__global", data_, v, 1);
    // The local reference is given up once the object hangs in data_; the pointer must not be used
    // after this.
    global->Release();
    SetMember(u"__this", data_, Empty(), 1);
    // The folder of the given path is the first place FindTemplateFile looks, until a compile or
    // SetSourcePath pushes another.
    sourceFolders_.push_back(FolderOf(path));
    output_ = output;
    // With no output given, the Build tab is asked for through its panel window; output_ stays
    // null when there is no panel.
    if (!output_) {
        COutputTabPanel* panel = g_pOutputTabPanel;
        if (const HWND window = panel ? panel->GetSafeHwnd() : nullptr)
            output_ = reinterpret_cast<COutputEdit*>(
                ::SendMessage(window, UM_GET_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(u"Build")));
    }
    // This bottom runtime has nothing below it and PopRuntime refuses to take it off, so values
    // set directly on it stay in data_.
    runtime_ = new CCALRuntime(output_, nullptr);
}

// Frees what is still on the stacks. The runtimes are deleted without restoring their values,
// since data_ itself is released right after them.
CXCALContext::~CXCALContext()
{
    delete libraries_;
    for (CCALOutput* output : outputs_) delete output;
    outputs_.clear();
    while (runtime_) {
        CCALRuntime* below = runtime_->below;
        delete runtime_;
        runtime_ = below;
    }
    if (names_) names_->GetIDispatch(FALSE)->Release();
    if (data_) data_->Release();
}

void CXCALContext::Message(const std::u16string& text)
{
    messages_.push_back(text);
    WriteOutput(text.c_str(), -1, output_, 1);
}

// The pointer is borrowed: the callers here use it at once and do not release it.
IDispatchEx* CXCALContext::SystemObject() { return GetObjectMember(u"system", data_, 3, u"system", output_); }

// ---- Services to the compiler ---------------------------------------------------------

std::vector<std::u16string> CXCALContext::GetSearchDirectories()
{
    // Reads system.directories, which must be an object with length and numbered members; a
    // missing system object or a plain string gives an empty list.
    std::vector<std::u16string> result;
    IDispatchEx* system = SystemObject();
    if (!system) return result;
    VARIANT v;
    VariantInit(&v);
    if (!GetMember(u"directories", system, &v, 1)) return result;
    if (v.vt == VT_DISPATCH) ArrayTexts(v.pdispVal, result);
    VariantClear(&v);
    return result;
}

std::u16string CXCALContext::GetStandardFunctions()
{
    std::u16string text;
    if (IDispatchEx* system = SystemObject()) GetStringMember(u"standardFunctions", system, 3, text);
    return text;
}

// Reports the innermost source set by SetSourcePath. With none set it returns false and leaves
// both arguments unchanged.
bool CXCALContext::GetSourceLocation(std::u16string& path, int& line) const
{
    if (locations_.empty()) return false;
    path = locations_.back().path;
    line = static_cast<int>(locations_.back().line);
    return true;
}

// The name is walked as it stands, so the leading-dot forms that SetValueEx and ValueDefined
// accept are not translated here.
bool CXCALContext::GetValueText(const std::u16string& name, std::u16string& text)
{
    // Receives the final part of the path: for page.title the holder is the object page and last
    // is title, the member to read there.
    std::u16string last;
    IDispatchEx* holder = WalkMemberPath(name, data_, 1, output_, last);
    if (!holder) return false;
    return GetStringMember(last, holder, 1, text);
}

// ---- Compiling -----------------------------------------------------------------------

std::u16string CXCALContext::GetCompiledScriptPath(const std::u16string& templatePath)
{
    // Keeps the template's place relative to the source folder and repeats it below the
    // intermediate folder, so templates of the same name in different folders get different
    // scripts. Without an intermediate folder the script lies beside the template: a/page.x gives
    // a/page.x.script.
    std::u16string intermediate, source;
    if (IDispatchEx* system = SystemObject()) {
        GetStringMember(u"intermediateDirectory", system, 3, intermediate);
        GetStringMember(u"sourceDirectory", system, 3, source);
    }
    if (intermediate.empty()) return templatePath + u".script";
    // The template's own folder stands in for a missing source folder, so the script then lands
    // directly in the intermediate folder.
    if (source.empty()) source = FolderOf(templatePath);
    CString relative;
    GetRelativePath(source.c_str(), templatePath.c_str(), relative);
    return FullPath(std::u16string(relative.View()), intermediate) + u".script";
}

// The path is both input and result. The newest source folder is tried first, then the search
// directories in their order, and the first existing match wins. Even when nothing is found the
// path comes back expanded and with forward slashes.
bool CXCALContext::FindTemplateFile(std::u16string& path)
{
    path = Expanded(path);
    bool found = false;
    if (!sourceFolders_.empty() && !sourceFolders_.back().empty()) {
        const std::u16string candidate = FullPath(path, sourceFolders_.back());
        if (Exists(candidate)) {
            path = candidate;
            found = true;
        }
    }
    if (!found)
        for (const std::u16string& folder : GetSearchDirectories()) {
            const std::u16string candidate = FullPath(path, folder);
            if (Exists(candidate)) {
                path = candidate;
                found = true;
                break;
            }
        }
    for (char16_t& c : path)
        if (c == u'\\') c = u'/';
    return found;
}

// Brings the script of a template up to date and gives its path. With force set, neither the file
// times nor NeedsCompiling are consulted. An empty name is no error: the result is true and
// scriptPath is left alone, so callers test the script path for emptiness before running it.
bool CXCALContext::CompileTemplate(const std::u16string& given, std::u16string& scriptPath, bool force, bool names)
{
    if (given.empty()) return true;
    std::u16string path = Expanded(given);
    // A path that exists as given wins over the source folders and search directories;
    // FindTemplateFile is called only when that test fails.
    if (!Exists(path) && !FindTemplateFile(path)) {
        Message(u"Cannot find the file \"" + given + u"\" to compile\n");
        return false;
    }
    scriptPath = GetCompiledScriptPath(path);
    if (!force && Exists(scriptPath)) {
        FILETIME templateTime{}, scriptTime{};
        // Starts out true so that a failure on the way, such as a write time that cannot be read
        // or a script call that does not run, leads to compiling again.
        bool needed = true;
        // The cheap test comes first: a template newer than its script is compiled without asking.
        // Otherwise the script itself is asked, since the template's own time says nothing about
        // the files it includes.
        if (WriteTime(path, templateTime) && WriteTime(scriptPath, scriptTime) &&
            Ticks(templateTime) <= Ticks(scriptTime)) {
            // The script's time in the basis of File.lastModified, which the
            // generated NeedsCompiling compares it with.
            VARIANT time = Empty();
            SYSTEMTIME st{};
            double date = 0;
            if (::FileTimeToSystemTime(&scriptTime, &st) && SystemTimeToVariantTime(&st, &date)) {
                // Dates keep whole seconds only: an include saved in the
                // second the script was written would look no newer than it
                // and its change would be lost. One second earlier, such an
                // include is compiled in (at worst once more than needed).
                time.vt = VT_DATE;
                // A DATE counts days, so one second is 1/86400 of a day; 2.5, which is noon,
                // becomes 11:59:59 of the same day.
                time.date = date - 1.0 / 86400.0;
            }
            VARIANT context = ContextArgument(), result = Empty();
            const CString script(scriptPath.c_str());
            if (CallScriptFunctionChecked(script, &result, u"NeedsCompiling", &context, &time)) {
                VARIANT flag = Empty();
                // Only a result that converts to false lets the compile be skipped; no result, or
                // one that cannot be converted, counts as needed.
                needed = Absent(result) || FAILED(VariantChangeType(&flag, &result, 0, VT_BOOL)) ||
                         flag.boolVal != VARIANT_FALSE;
            }
            VariantClear(&result);
            VariantClear(&context);
        }
        if (!needed) return true;
    }
    if (trace_ >= 1) Message(u"Compiling: " + path + u"\n");
    const std::u16string standard = GetStandardFunctions();
    // The new compiler takes the current chain as its parent and becomes its head, so libraries
    // loaded earlier stay reachable through it during the compile.
    auto* compiler = new CContentTemplate(libraries_, output_, trace_ >= 2 ? 2 : 0);
    compiler->SetContext(this);
    libraries_ = compiler;
    // As long as this entry is on the stack, FindTemplateFile looks for relative names beside the
    // template first.
    sourceFolders_.push_back(FolderOf(path));
    const bool result = compiler->CompileTemplateFile(path, scriptPath, standard, names);
    // Copied now because the compiler, which holds these lines, is deleted below.
    for (const std::u16string& line : compiler->Messages()) messages_.push_back(line);
    sourceFolders_.pop_back();
    // The script file may just have been rewritten; a copy kept from before could otherwise be the
    // one that runs next.
    ReleaseCachedScript(scriptPath);
    if (names) {
        if (!names_) names_ = new CXList();
        // The same list object is refilled, so a script that got it from GetGeneratedProperties
        // sees its names change with the next compile that records them.
        names_->RemoveAll();
        for (const auto& [name, prefix] : compiler->RecordedReferences()) names_->AddStringHead(name.c_str());
        if (names_->GetCount() > 1) names_->Sort();
    }
    // DetachParent must come before the delete: it takes the earlier chain out of the compiler,
    // and that chain becomes current again.
    libraries_ = compiler->DetachParent();
    delete compiler;
    return result;
}

// Undoes the newest runtime's values, then unlinks it and hands it to the caller, who has to
// delete it. The bottom runtime is not popped; the result is null then.
CCALRuntime* CXCALContext::PopRuntime()
{
    if (!runtime_ || !runtime_->below) return nullptr;
    CCALRuntime* popped = runtime_;
    popped->RestoreValues(data_);
    runtime_ = popped->below;
    popped->below = nullptr;
    return popped;
}

// GetIDispatch(TRUE) adds a reference that belongs to the VARIANT, so each caller has to clear it
// after the call.
VARIANT CXCALContext::ContextArgument()
{
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = GetIDispatch(TRUE);
    return v;
}

// Runs the script's Generate with this context as its argument. Script errors go to this context's
// output for the time of the call, and the earlier target is put back afterwards, so an outer run
// gets its own target again.
bool CXCALContext::CallGenerate(const std::u16string& script, VARIANT* result)
{
    VARIANT context = ContextArgument();
    COutputEdit* before = g_scriptErrorOutput.exchange(output_);
    const bool ran = CallScriptFunctionChecked(CString(script.c_str()), result, u"Generate", &context, nullptr);
    g_scriptErrorOutput.store(before);
    VariantClear(&context);
    return ran;
}

// Runs on the current runtime without pushing a new one, so the values set outlast this call until
// that runtime is popped. The result tells whether there was a script to run, not how Generate
// ended.
bool CXCALContext::RunTemplateGenerate(const std::u16string& path, bool force)
{
    std::u16string script;
    if (!CompileTemplate(path, script, force, false) || script.empty()) return false;
    CallGenerate(script, nullptr);
    return true;
}

std::vector<std::u16string> CXCALContext::TemplateList(const VARIANT& given, bool allowList)
{
    // Turns the argument into names; it may be a CXList, a script array or a single text. Empty
    // array items and an empty text are left out.
    std::vector<std::u16string> list;
    const VARIANT* v = &given;
    if (v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    if (v->vt == VT_DISPATCH) {
        if (!v->pdispVal) return list;
        // A CXList also arrives as VT_DISPATCH, so it has to be recognised before the script-array
        // reading; with allowList false it yields no names.
        if (auto* xlist = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(v->pdispVal))) {
            if (!allowList) return list;
            CStringList items;
            CXList::ToStringList(xlist, items);
            for (POSITION p = items.GetHeadPosition(); p;) list.emplace_back(items.GetNext(p).View());
            return list;
        }
        ArrayTexts(v->pdispVal, list);
        return list;
    }
    // VT_NULL is tested beside Absent so that it does not reach the conversion to text and come
    // out as a template name.
    if (Absent(*v) || v->vt == VT_NULL) return list;
    const std::u16string text = StringFromVariant(*v, u"");
    if (!text.empty()) list.push_back(text);
    return list;
}

// ---- Outputs ----------------------------------------------------------------------------

VARIANT CXCALContext::OpenOutput(const VARIANT& target, const VARIANT& flagsArg)
{
    appendTime_ = 0;
    long flags = Flags(flagsArg);
    // system.defaultEOL is added only when the caller named none of the three line endings, so an
    // explicit choice wins.
    if (!(flags & (CCALOutput::EolCrLf | CCALOutput::EolLf | CCALOutput::EolCr))) {
        long eol = 0;
        if (IDispatchEx* system = SystemObject(); system && GetIntMember(u"defaultEOL", system, 1, eol)) flags |= eol;
    }
    const VARIANT* t = &target;
    if (t->vt == (VT_VARIANT | VT_BYREF) && t->pvarVal) t = t->pvarVal;
    // An editor is recognised by its runtime class name and gets an output bound to it instead of
    // to a path. Text gives an output with that path, and no target gives one without a path.
    if (t->vt == VT_DISPATCH && t->pdispVal && CCmdTarget::FromIDispatch(t->pdispVal) &&
        std::string(CCmdTarget::FromIDispatch(t->pdispVal)->GetRuntimeClass()->m_lpszClassName) == "CXEditor") {
        AddEditorOutput(t->pdispVal, static_cast<int>(flags));
    } else if (!Absent(*t) && t->vt != VT_NULL) {
        outputs_.push_back(new CCALOutput(StringFromVariant(*t, u""), static_cast<int>(flags), nullptr));
    } else {
        // Without a target there is no existing content to add to, so the Append bit is masked
        // out.
        outputs_.push_back(new CCALOutput(u"", static_cast<int>(flags & ~CCALOutput::Append), nullptr));
    }
    return Empty();
}

void CXCALContext::AddEditorOutput(IDispatch* editor, int flags)
{
    outputs_.push_back(new CCALOutput(u"", flags, editor));
}

// Kinds -6 to -9 steer the indentation and trimming of the newest output; any other kind is passed
// on with the text as a segment. With no output open the text is dropped.
void CXCALContext::AppendOutput(LPCTSTR textArg, long kind)
{
    const unsigned long start = Milliseconds();
    if (outputs_.empty()) return;
    CCALOutput* output = outputs_.back();
    const std::u16string text = Text(textArg);
    switch (kind) {
    case -6: output->PushIndent(text); break;
    case -7: output->PopIndent(); break;
    case -8: output->SetIndent(text); break;
    case -9: output->TrimEnd(text); break;
    default: output->AppendSegment(text, static_cast<int>(kind)); break;
    }
    appendTime_ += Milliseconds() - start;
}

// Takes off the newest output and delivers its text by its target: a member of data_, the return
// value, or a file. The result is non-empty only in the second case.
VARIANT CXCALContext::CloseOutput()
{
    VARIANT result = Empty();
    const unsigned long start = Milliseconds();
    if (!outputs_.empty()) {
        CCALOutput* output = outputs_.back();
        outputs_.pop_back();
        if (output->IsToData() && !output->Path().empty()) {
            std::u16string last;
            if (IDispatchEx* holder = WalkMemberPath(output->Path(), data_, 3, output_, last))
                SetStringMember(last, holder, output->GetText(), 3);
        } else if (output->IsToData()) {
            const std::u16string text = output->GetText();
            result.vt = VT_BSTR;
            result.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        } else if (!output->IsEditor() && !output->Path().empty()) {
            // A failed write is reported and nothing more; the result stays empty and the output
            // is deleted all the same.
            std::u16string error;
            if (!output->WriteFile(error)) {
                Message(error);
            } else if (const LRESULT document =
                           SendToMainFrame(UM_FIND_OPEN_DOCUMENT, 0, reinterpret_cast<LPARAM>(output->Path().c_str()))) {
                // An open document of the file shows what was written.
                SendToMainFrame(UM_RELOAD_DOCUMENT, static_cast<WPARAM>(document), 1);
            }
        }
        delete output;
    }
    // The time spent closing is added to what the appends took since the latest OpenOutput.
    if (trace_ >= 1) Message(u"Output time \"" + Number(static_cast<long>(Milliseconds() - start + appendTime_)) + u"\"\r\n");
    return result;
}

// ---- Running templates --------------------------------------------------------------------

// The Output object named "buildlog" by the open solution, else by the
// default solution map; one reference for the caller, or null.
CXOutput* CXCALContext::FindBuildLog()
{
    VARIANT value = Empty();
    bool found = false;
    // The code below relies on this call having finished, because found and value are captured by
    // reference.
    RunOnMainThread([&] {
        if (CSolutionDoc* solution = g_currentSolution) {
            CPropertyValue request(u"buildlog");
            if (solution->GetProperty(request)) {
                found = true;
                // request goes away with the lambda, so the value is copied out with a reference
                // of its own.
                VariantCopy(&value, &request.m_value);
            }
        }
    });
    if (!found)
        if (CXMapFile* map = GetDefaultSolutionMap()) {
            map->GetValue(u"buildlog", value);
            map->Release();
        }
    CXOutput* log = nullptr;
    // The log gets its own reference before VariantClear drops the one held by value; the other
    // way round the object could already be gone.
    if (value.vt == VT_DISPATCH && value.pdispVal)
        if ((log = dynamic_cast<CXOutput*>(CCmdTarget::FromIDispatch(value.pdispVal)))) log->GetIDispatch(TRUE);
    VariantClear(&value);
    return log;
}

// Compiles the listed templates, then runs their scripts in order on a runtime of their own, whose
// values are undone at the end. Flag value 1 forces compiling and 2 records the referenced names.
// The result is that of the last script run, or false when there was none.
BOOL CXCALContext::Apply(const VARIANT& templates, const VARIANT& output, const VARIANT& flagsArg,
                         const VARIANT& outputFlags)
{
    const long flags = Flags(flagsArg);
    propertiesTime_ = 0;
    const VARIANT* o = &output;
    if (o->vt == (VT_VARIANT | VT_BYREF) && o->pvarVal) o = o->pvarVal;
    bool openedFile = false;
    CCALOutput* editorOutput = nullptr;
    if (o->vt == VT_DISPATCH && o->pdispVal && CCmdTarget::FromIDispatch(o->pdispVal) &&
        std::string(CCmdTarget::FromIDispatch(o->pdispVal)->GetRuntimeClass()->m_lpszClassName) == "CXEditor") {
        AddEditorOutput(o->pdispVal, static_cast<int>(Flags(outputFlags)));
        // Kept for comparing after the run: a template may have closed this output, which deletes
        // it, so the pointer is used only if it is still the newest one.
        editorOutput = outputs_.back();
    } else if (o->vt != VT_DISPATCH && !Absent(*o) && o->vt != VT_NULL && !StringFromVariant(*o, u"").empty()) {
        OpenOutput(*o, outputFlags);
        // An output opened here from a path is closed again after the run, whereas an editor
        // output stays on the stack.
        openedFile = true;
    }
    const std::vector<std::u16string> list = TemplateList(templates, true);
    if (list.empty()) {
        if (trace_ >= 1) Message(u"GetProperties time \"0\"\r\n");
        return FALSE;
    }
    // Compiling is finished for the whole list before the first script runs, so a compile failure
    // ends the call with nothing generated.
    std::vector<std::u16string> scripts;
    CXOutput* buildLog = FindBuildLog();
    for (const std::u16string& path : list) {
        std::u16string script;
        if (!CompileTemplate(path, script, flags & 1, flags & 2)) {
            if (buildLog) buildLog->GetIDispatch(FALSE)->Release();
            return FALSE;
        }
        if (buildLog && !script.empty()) {
            const std::u16string line =
                u"\tFile: \"" + std::u16string(ToNamedPath(script.c_str()).View()) + u"\" Line 1 updated\r\n";
            // The handle is fetched here but looked up on the main thread, because MFC keeps a
            // separate handle map for each thread. It is tested again there, as the window may
            // have been closed meanwhile.
            const HWND window = buildLog->EditorWindow();
            RunOnMainThread([&] {
                auto* edit = window && ::IsWindow(window)
                                 ? dynamic_cast<COutputEdit*>(CWnd::FromHandlePermanent(window))
                                 : nullptr;
                if (edit && edit->IsLogOpen()) edit->WriteLog(line.c_str());
            });
        }
        if (!script.empty()) scripts.push_back(script);
    }
    if (buildLog) buildLog->GetIDispatch(FALSE)->Release();
    // Pushed only after compiling succeeded, so the early returns above have no runtime to pop.
    runtime_ = new CCALRuntime(output_, runtime_);
    bool ran = false;
    for (const std::u16string& script : scripts) ran = CallGenerate(script, nullptr);
    // Closing delivers the output while the run's values are still in data_; they are undone only
    // by the pop below.
    if (openedFile) CloseOutput();
    // The editor output stays the current one, but what the run wrote is in
    // the editor when apply returns.
    if (editorOutput && !outputs_.empty() && outputs_.back() == editorOutput) editorOutput->FlushToEditor();
    if (CCALRuntime* popped = PopRuntime()) delete popped;
    if (trace_ >= 1) Message(u"GetProperties time \"" + Number(static_cast<long>(propertiesTime_)) + u"\"\r\n");
    return ran;
}

// The same work as Apply, offered to scripts under a second name.
BOOL CXCALContext::Generate(const VARIANT& templates, const VARIANT& output, const VARIANT& flags,
                            const VARIANT& outputFlags)
{
    return Apply(templates, output, flags, outputFlags);
}

// With no output given, Apply opens none, and what the templates append goes to the output that is
// already the newest.
BOOL CXCALContext::Insert(const VARIANT& templates, const VARIANT& flags)
{
    const VARIANT none = Empty();
    return Apply(templates, none, flags, none);
}

// Only the success of compiling is of interest here, so the script path is dropped. An empty path
// counts as success.
BOOL CXCALContext::Compile(LPCTSTR path, const VARIANT& flagsArg)
{
    const long flags = Flags(flagsArg);
    std::u16string script;
    return CompileTemplate(Text(path), script, flags & 1, flags & 2);
}

// Runs the templates on a CCALGetPropertiesRuntime, which is given the new properties object, and
// returns that object. Nothing is pushed until the whole list is compiled, so a compile failure
// returns an empty value with the runtime stack unchanged.
VARIANT CXCALContext::GetProperties(const VARIANT& templates, const VARIANT& flagsArg)
{
    const unsigned long start = Milliseconds();
    const long flags = Flags(flagsArg);
    std::vector<std::u16string> scripts;
    // A CXList is not taken here and yields no names; the result is then a properties object that
    // no script has touched.
    for (const std::u16string& path : TemplateList(templates, false)) {
        std::u16string script;
        if (!CompileTemplate(path, script, flags & 1, false)) return Empty();
        if (!script.empty()) scripts.push_back(script);
    }
    auto* properties = new IDispatchExImpl();
    runtime_ = new CCALGetPropertiesRuntime(output_, runtime_, properties);
    for (const std::u16string& script : scripts) CallGenerate(script, nullptr);
    VARIANT result;
    result.vt = VT_DISPATCH;
    result.pdispVal = properties; // the creator's reference goes to the script
    if (CCALRuntime* popped = PopRuntime()) delete popped;
    // Adds up over several calls; Apply sets the sum to 0 at its start and reports it at its end.
    propertiesTime_ += Milliseconds() - start;
    return result;
}

// Puts the question to the compiled script's own DependsOn. A template that does not compile gives
// false. An empty path gives true, and so does a script that returns nothing usable.
BOOL CXCALContext::DependsOn(LPCTSTR path, const VARIANT& flagsArg)
{
    std::u16string script;
    if (!CompileTemplate(Text(path), script, Flags(flagsArg) & 1, false)) return FALSE;
    if (script.empty()) return TRUE;
    VARIANT context = ContextArgument(), result = Empty();
    CallScriptFunctionChecked(CString(script.c_str()), &result, u"DependsOn", &context, nullptr);
    VariantClear(&context);
    bool answer = true;
    if (!Absent(result)) {
        VARIANT flag = Empty();
        if (SUCCEEDED(VariantChangeType(&flag, &result, 0, VT_BOOL))) answer = flag.boolVal != VARIANT_FALSE;
    }
    VariantClear(&result);
    return answer;
}

// Runs a template on a new runtime that stays on the stack after the return, so its values last
// until UnloadRuntime. The handle is the depth of the chain: the constructor's runtime counts as
// 1, so the first one loaded directly above it gets 2.
VARIANT CXCALContext::LoadRuntime(LPCTSTR pathArg, const VARIANT& flagsArg)
{
    const long flags = Flags(flagsArg);
    std::u16string path = Expanded(Text(pathArg));
    if (!Exists(path) && !FindTemplateFile(path)) {
        // This message needs trace level 4, unlike the one in CompileTemplate, which is written at
        // any level.
        if (trace_ >= 4) Message(u"Cannot find the path \"" + Text(pathArg) + u"\" in loadRuntime\r\n");
        return Empty();
    }
    std::u16string script;
    if (!CompileTemplate(path, script, flags & 1, flags & 2)) return Empty();
    // Pushed even when there is no script to run, so that each handle given out stands for one
    // runtime to unload.
    runtime_ = new CCALRuntime(output_, runtime_);
    if (!script.empty()) CallGenerate(script, nullptr);
    VARIANT handle;
    handle.vt = VT_I4;
    long depth = 0;
    for (CCALRuntime* r = runtime_; r; r = r->below) ++depth;
    handle.lVal = depth;
    return handle;
}

// The handle is not read. The newest runtime goes, so loads and unloads have to be nested; with
// only the bottom runtime left nothing happens.
void CXCALContext::UnloadRuntime(const VARIANT&)
{
    if (CCALRuntime* popped = PopRuntime()) delete popped;
}

VARIANT CXCALContext::LoadProperties(LPCTSTR pathArg, const VARIANT& flagsArg)
{
    // The template runs on the current runtime, not on one of its own, so what it sets is still
    // there for the templates that follow on that runtime. The script gets data_ itself as the
    // result.
    std::u16string path = Expanded(Text(pathArg));
    const DWORD attributes = ::GetFileAttributes(path.c_str());
    const bool isFile = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A name that is not an existing file gets the extension: base becomes base.dash-properties. A
    // folder called base does not count as a file, and a name that already contains the extension
    // is left alone.
    if (!isFile && path.find(u".dash-properties") == std::u16string::npos) path += u".dash-properties";
    if (Exists(path) || FindTemplateFile(path)) {
        if (!RunTemplateGenerate(path, Flags(flagsArg) & 1)) return Empty();
        VARIANT v;
        v.vt = VT_DISPATCH;
        v.pdispVal = data_;
        data_->AddRef();
        return v;
    }
    if (trace_ >= 4) Message(u"Cannot find the path \"" + Text(pathArg) + u"\"\r\n");
    return Empty();
}

// ---- Data, locations, libraries --------------------------------------------------------------

VARIANT CXCALContext::GetData()
{
    // The script gets the object itself, not a copy, and AddRef gives it a reference of its own.
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = data_;
    data_->AddRef();
    return v;
}

// Returns the old level so that a script can put it back. Level 1 and up reports compiling and
// times, 2 and up also passes 2 to the compiler, and 4 and up reports paths that LoadRuntime and
// LoadProperties cannot find.
long CXCALContext::Trace(long level)
{
    const long before = trace_;
    trace_ = level;
    return before;
}

void CXCALContext::Log(LPCTSTR text)
{
    messages_.push_back(Text(text));
    WriteOutput(text ? text : u"", -1, output_, 0);
}

// Sets a value through the current runtime, which decides how it is stored and remembered, and
// puts any attributes into a parallel tree under __attributes.
void CXCALContext::SetValueEx(LPCTSTR nameArg, const VARIANT& value, const VARIANT& attributes)
{
    if (!runtime_) return;
    const std::u16string name = Text(nameArg);
    const VARIANT* v = &value;
    if (v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    runtime_->SetValue(data_, name, *v);
    // A name that already lies under __attributes gets no attributes of its own. For form.title
    // they go to __attributes.form.title; .title brings its own dot and gives __attributes.title.
    if (name.rfind(u"__attributes", 0) != 0 && !Absent(attributes)) {
        const std::u16string attributeName = u"__attributes" + std::u16string(name.rfind(u".", 0) == 0 ? u"" : u".") + name;
        runtime_->SetValue(data_, attributeName, attributes);
    }
}

// Tells whether a member exists, whatever its value, so one that holds an empty value is defined.
// Leading dots are translated as in CCALRuntime::PathOf: ..x becomes __global.x and ...x becomes
// __this.x.
BOOL CXCALContext::ValueDefined(LPCTSTR nameArg, const VARIANT& object)
{
    if (!runtime_) return FALSE;
    std::u16string name = Text(nameArg);
    // The longest run of dots is tested first, because a name with three dots also begins with two
    // and with one.
    if (name.rfind(u"...", 0) == 0) name = u"__this." + name.substr(3);
    else if (name.rfind(u"..", 0) == 0) name = u"__global." + name.substr(2);
    else if (name.rfind(u".", 0) == 0) name = name.substr(1);
    IDispatchEx* start = data_;
    IDispatchEx* given = nullptr;
    // A successful QueryInterface leaves a reference in given, which is released below; without a
    // usable object the search starts at data_.
    if (object.vt == VT_DISPATCH && object.pdispVal &&
        SUCCEEDED(object.pdispVal->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&given))) && given)
        start = given;
    std::u16string last;
    IDispatchEx* holder = WalkMemberPath(name, start, 1, output_, last);
    bool defined = false;
    if (holder && !last.empty()) {
        BSTR text = SysAllocStringLen(last.data(), static_cast<UINT>(last.size()));
        DISPID id;
        // Called without the flag that creates missing members, GetDispID only looks the name up
        // and leaves the object unchanged.
        defined = SUCCEEDED(holder->GetDispID(text, fdexNameCaseSensitive, &id));
        SysFreeString(text);
    }
    if (given) given->Release();
    return defined;
}

// Pushes onto both stacks: the location serves GetSourceLocation and the folder serves
// FindTemplateFile. The line is 0 until SetSourceLineNumber is called.
void CXCALContext::SetSourcePath(LPCTSTR path)
{
    locations_.push_back({Text(path), 0});
    sourceFolders_.push_back(FolderOf(Text(path)));
}

// Each call has to match an earlier SetSourcePath. sourceFolders_ also holds the constructor's
// folder at its bottom, which one call too many would remove.
void CXCALContext::ClearSourcePath()
{
    if (!locations_.empty()) locations_.pop_back();
    if (!sourceFolders_.empty()) sourceFolders_.pop_back();
}

// Without a current source the script gets an empty value, not an empty text.
VARIANT CXCALContext::GetSourcePath()
{
    VARIANT v = Empty();
    if (locations_.empty()) return v;
    const std::u16string& path = locations_.back().path;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    return v;
}

// Changes only the innermost source; an outer one keeps its line for when the inner one is
// cleared.
void CXCALContext::SetSourceLineNumber(long line)
{
    if (!locations_.empty()) locations_.back().line = line;
}

VARIANT CXCALContext::Parse(LPCTSTR)
{
    Message(u"Warning: parse() needs a running generator preview\n");
    return Empty();
}

// Compiles a library on top of the chain. It stays there even when compiling throws and the error
// has been reported, so each load has an UnloadLibrary to match. The handle is the depth of the
// chain, 1 for a library loaded onto an empty one.
VARIANT CXCALContext::LoadLibrary(LPCTSTR path, LPCTSTR name)
{
    auto* library = new CContentTemplate(libraries_, output_, trace_ >= 2 ? 2 : 0);
    library->SetContext(this);
    libraries_ = library;
    try {
        library->CompileLibrary(Text(name), Text(path));
    } catch (const TemplateCompileError& error) {
        Message(error.text + u"\n");
    }
    VARIANT handle;
    handle.vt = VT_I4;
    long depth = 0;
    for (CContentTemplate* l = libraries_; l; l = l->Parent()) ++depth;
    handle.lVal = depth;
    return handle;
}

// Removes the newest library whatever handle is given, so libraries go in the reverse order of
// loading. The rest of the chain is detached first, because the newest one is then deleted.
void CXCALContext::UnloadLibrary(const VARIANT&)
{
    if (!libraries_) return;
    CContentTemplate* newest = libraries_;
    libraries_ = newest->DetachParent();
    delete newest;
}

// Goes from the newest output to the oldest and passes over those made without a path, for an
// editor or for returned text. The caller owns the result, which is an empty text when no output
// has a path.
BSTR CXCALContext::GetTargetPath()
{
    for (auto it = outputs_.rbegin(); it != outputs_.rend(); ++it)
        if (!(*it)->Path().empty()) return SysAllocString((*it)->Path().c_str());
    return SysAllocString(u"");
}

BSTR CXCALContext::GetTargetRelativePath(LPCTSTR path)
{
    BSTR target = GetTargetPath();
    // Copied so that the BSTR can be freed at once and neither way out below has to do it.
    const std::u16string base(target);
    SysFreeString(target);
    if (base.empty()) return SysAllocString(u"");
    CString relative;
    GetRelativePath(base.c_str(), path ? path : u"", relative);
    return SysAllocString(relative.GetString());
}

VARIANT CXCALContext::GetGeneratedProperties()
{
    // Stays null until a compile with flag value 2 has recorded names.
    if (!names_) return Empty();
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = names_->GetIDispatch(TRUE);
    return v;
}

// A new template document of a document type (its Dash template type). The
// document types belong to the user-interface thread: the type is looked up
// and made there; opening goes through the main window.
VARIANT CXCALContext::NewTemplateFile(LPCTSTR typeArg, const VARIANT& folderArg, const VARIANT& nameArg)
{
    const std::u16string type = Text(typeArg);
    CString extension;
    const bool found = RunOnMainThread([&] {
        auto* base = reinterpret_cast<CDocTemplate*>(
            SendToMainFrame(UM_GET_DOCUMENT_TEMPLATE, 0, reinterpret_cast<LPARAM>(type.c_str())));
        // Without a Dash type (closing, or a base that cannot have one) the
        // base type comes back: a plain file of it is no template.
        auto* dash = dynamic_cast<CUserMultiDocTemplate*>(base ? GetDashTemplateDocTemplate(base) : nullptr);
        if (dash && dash->IsDashType()) dash->GetDocString(extension, CDocTemplate::filterExt);
    });
    // An unsuitable type, or one without an extension, ends the call before a document is opened.
    if (!found || extension.IsEmpty()) return Empty();
    const std::u16string folder = Absent(folderArg) ? u"" : StringFromVariant(folderArg, u"");
    const std::u16string name = Absent(nameArg) ? u"" : StringFromVariant(nameArg, u"");
    std::u16string path;
    // Folder and name are used only together: folder C:/t, name special/test and extension .x give
    // C:/t/special/test.x. Otherwise the path is the extension alone.
    if (!folder.empty() && !name.empty()) {
        path = folder;
        if (path.back() != u'\\' && path.back() != u'/') path += u'/';
        path += name;
        // A name with subfolders ("special/test") is saved where it was named.
        CString parent;
        if (GetFolderPart((path + u"x").c_str(), parent) && ::GetFileAttributes(parent) == INVALID_FILE_ATTRIBUTES)
            CreateDirectoryPath(parent);
    }
    path += std::u16string(extension.View());
    const LRESULT document = SendToMainFrame(UM_OPEN_EDITOR, 1, reinterpret_cast<LPARAM>(path.c_str()));
    if (!document) return Empty();
    if (folder.empty()) {
        // The title drops the first character of the type, so .abc gives "abc Template". The test
        // for an empty type is needed because substr(1) throws on an empty string.
        const std::u16string title = (type.empty() ? type : type.substr(1)) + u" Template";
        SendToMainFrame(UM_SET_DOCUMENT_TITLE, reinterpret_cast<WPARAM>(title.c_str()), document);
    }
    auto* view = reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document));
    IDispatch* editor = nullptr;
    // The window is asked for its script object and stores it in editor. A missing view, window or
    // object gives an empty result, though the document stays open.
    const HWND window = view ? view->GetSafeHwnd() : nullptr;
    if (!window || !::SendMessage(window, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor)) || !editor)
        return Empty();
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = editor;
    return v;
}

// ---- Preview ----------------------------------------------------------------------------------

namespace {

// An editor window's whole text and its file's path.
bool EditorTextAndPath(HWND window, std::u16string& text, std::u16string& path)
{
    // Lines count from 0, so with 10 lines the last is 9. INT32_MAX as the end character stands
    // for the end of that line, whatever its length.
    const LRESULT lines = ::SendMessage(window, UM_EDITOR_GET_LINE_COUNT, 0, 0);
    if (lines <= 0) return false;
    TextRangeRequest request;
    request.startLine = 0;
    request.startChar = 0;
    request.endLine = static_cast<int32_t>(lines - 1);
    request.endChar = INT32_MAX;
    if (!::SendMessage(window, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&request))) return false;
    text = std::u16string(request.text.View());
    // The path is optional: if the editor gives none, path stays as the caller passed it and
    // having the text is enough for success.
    char16_t buffer[MAX_PATH + 1] = {};
    if (::SendMessage(window, UM_EDITOR_GET_PATH, 0, reinterpret_cast<LPARAM>(buffer))) path = buffer;
    return true;
}

// Null for a missing object and for one that is not a CXEditor.
HWND EditorWindowOf(IDispatch* object)
{
    auto* editor = object ? dynamic_cast<CXEditor*>(CCmdTarget::FromIDispatch(object)) : nullptr;
    return editor ? editor->Window() : nullptr;
}

} // namespace

// Compiles a template editor's current text and runs it in the background with its output going to
// another editor. Both objects must be editors with a window. The result tells whether the run was
// started, not how it ended.
bool CXCALContext::StartPreview(IDispatch* templateEditor, IDispatch* outputEditor)
{
    const HWND source = EditorWindowOf(templateEditor);
    if (!source || !EditorWindowOf(outputEditor)) return false;
    std::u16string text, templatePath;
    if (!EditorTextAndPath(source, text, templatePath)) return false;

    // The preview has its own context and data tree, so the values it sets do not go into this
    // context's data_.
    auto* context = new CXCALContext(templatePath, nullptr);
    // This compiler has no parent, so the libraries loaded in this context are not part of its
    // chain.
    CContentTemplate compiler(nullptr, context->output_, 0);
    compiler.SetContext(context);
    std::u16string script = compiler.CompileTemplateText(text, templatePath, context->GetStandardFunctions());
    // The worker calls its function with (number, value): this one hands the
    // value, the context, to Generate.
    const size_t end = script.rfind(u"!!/Script");
    // The function goes in front of the last end mark of the script, or at the very end when there
    // is none.
    script.insert(end == std::u16string::npos ? script.size() : end,
                  u"function PreviewGenerate(id, context)\r\n{\r\n\tGenerate(context);\r\n}\r\n");

    // The host reads a script from a file; the copy goes once it is read.
    static std::atomic<unsigned> counter{0};
    char16_t folder[MAX_PATH + 1] = {};
    ::GetTempPath(MAX_PATH, folder);
    std::u16string scriptPath = std::u16string(folder);
    if (!scriptPath.empty() && scriptPath.back() != u'/') scriptPath += u'/';
    // Process id and counter keep the names apart: the second preview of process 1200 uses
    // veskpro-preview-1200-2.script. The counter is atomic, so calls from several threads get
    // different numbers.
    scriptPath += u"veskpro-preview-" + Number(static_cast<long>(::GetCurrentProcessId())) + u"-" +
                  Number(static_cast<long>(++counter)) + u".script";
    bool written = false;
    if (FILE* file = std::fopen(vesk::Utf16ToUtf8(scriptPath).c_str(), "wb")) {
        const std::string bytes = vesk::Utf16ToUtf8(script);
        written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose stands first in the condition, so the file is closed even after a short write.
        // Its result counts too, since buffered bytes may fail to reach the disk only then.
        written = std::fclose(file) == 0 && written;
    }
    CXScriptPtr host = NewScript();
    // The && skips loading when the file was not completely written, so a truncated script is not
    // run.
    const bool loaded = written && host->Load(scriptPath);
    ::DeleteFile(scriptPath.c_str());
    if (!loaded) {
        context->Message(u"Error: the preview script could not be loaded\n");
        context->GetIDispatch(FALSE)->Release();
        return false;
    }
    // The output has to be on the stack before the run starts, because AppendOutput drops text
    // when none is open.
    context->AddEditorOutput(outputEditor, 0);
    VARIANT argument = context->ContextArgument();
    // The run holds its own reference to the context; the creator's goes.
    const bool started = CXScript::RunAsync(std::move(host), u"PreviewGenerate", 0, &argument);
    VariantClear(&argument);
    context->GetIDispatch(FALSE)->Release();
    return started;
}
