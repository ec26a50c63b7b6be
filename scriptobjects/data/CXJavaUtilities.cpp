/*
 * Gives scripts an automation object that answers questions about Java code and opens or creates
 * Java files. A call comes in through the dispatch map, its arguments are turned into paths,
 * folder lists or a live editor, and the answer goes back as text, an object or an association
 * that pairs a name with a kind. Lookups gather candidate folders in an order that decides which
 * match wins. The code insight methods hand text to a parser sink, run ParseJavaSource over it and
 * read the outcome from the sink or a token tree. Depending on the method, failure shows as an
 * empty value, an empty string, an error association or a thrown script error.
 */
#include "scriptobjects/data/CXJavaUtilities.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/CXRange.h"
#include "app/shared/CXToken.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/ScriptEditRequest.h"
#include "java/dialogs/CInsertJavaPackage.h"
#include "java/jdwp/CXJDKDebugger.h"
#include "languages/java/ArchiveClasses.h"
#include "languages/java/CClassFile.h"
#include "languages/java/CManageZipCache.h"
#include "languages/java/JavaParseClassData.h"
#include "languages/java/JavaParseForMembers.h"
#include "languages/java/JavaParseForStats.h"
#include "languages/java/JavaParseForVariable.h"
#include "languages/java/Zip.h"
#include "projects/CNewJavaFileDialog.h"
#include "platform/base/file.h"
#include "platform/base/findfile.h"
#include "platform/base/fileops.h"
#include "platform/base/utf.h"
#include "platform/com/DispatchTable.h"
#include "platform/win/winuser.h"
#include "java/CXMSJDebug.h"
#include "scriptobjects/data/CXEditor.h"
#include "scriptobjects/data/CXFile.h"
#include "scriptobjects/data/EditorSourceText.h"
#include "scriptobjects/data/JavaClassLookup.h"
#include "scriptobjects/data/JavaExpressionChain.h"
#include "scriptobjects/data/ScriptResultVariants.h"
#include "scriptobjects/data/ScriptTokenTree.h"

#include <algorithm>
#include <climits>
#include <map>

IMPLEMENT_DYNCREATE(CXJavaUtilities, CCmdTarget)

namespace {

// Ends the call with a script error instead of returning. Being noreturn, it can be the whole body
// of the methods that need the internal VM.
[[noreturn]] void InternalVmNotStarted()
{
    throw DispatchException(1000, u"Internal Java VM for scripting not started. To start set [Java] AllowJavaScripts=1 in the .ini file.");
}

VARIANT StringResult(const std::u16string& text)
{
    // A fresh VARIANT holds stack garbage, so it is initialised before the setter touches it.
    VARIANT v;
    VariantInit(&v);
    SetVariantString(v, text);
    return v;
}

// A file argument: a File object's path or any value that reads as text.
std::u16string FileArgument(const VARIANT& value, const char16_t* label)
{
    if (CXFile* file = CXFile::FromVariant(value)) return std::u16string(file->m_strPath.View());
    return GetStringParam(value, u"1", label);
}

// The items of a List argument as texts; nothing for any other value.
JavaFolderList ListItems(const VARIANT& value)
{
    JavaFolderList out;
    auto* list = dynamic_cast<CXList*>(VariantToObject(value, RUNTIME_CLASS(CXList)));
    if (!list) return out;
    // Items are taken in list order and none is skipped, so positions in the result match
    // positions in the List. Callers rely on the order, because earlier folders are searched
    // first.
    for (int i = 0; i < list->GetCount(); ++i) out.push_back(StringFromVariant(*list->GetAt(i), u""));
    return out;
}

bool IsList(const VARIANT& value) { return VariantToObject(value, RUNTIME_CLASS(CXList)) != nullptr; }

// A non-empty string stands for one folder, a List for its items.
JavaFolderList StringOrList(const VARIANT& value)
{
    // Any object goes to ListItems, so an object that is not a List gives no folders at all; it is
    // never read as text.
    if (VariantToDispatch(value)) return ListItems(value);
    const std::u16string text = StringFromVariant(value, u"");
    return text.empty() ? JavaFolderList{} : JavaFolderList{text};
}

void Append(JavaFolderList& to, const JavaFolderList& more) { to.insert(to.end(), more.begin(), more.end()); }

// Puts a semicolon between the items only: {"a", "b"} becomes "a;b", and an empty list gives an
// empty string.
std::u16string Joined(const JavaFolderList& list)
{
    std::u16string out;
    for (size_t i = 0; i < list.size(); ++i) out += (i ? u";" : u"") + list[i];
    return out;
}

void TraceWithPaths(const std::u16string& text, const JavaFolderList& sources, const JavaFolderList& classes)
{
    // Tested first so that the joined path texts are not built when tracing is off.
    if (!g_bTraceScripts) return;
    WriteTrace((text + u"\r\nSourcepaths: " + Joined(sources) + u"\r\nClasspaths: " + Joined(classes)).c_str());
}

// Turns a path-like name into a Java one: "java/util/Map" becomes "java.util.Map". A '$' before an
// inner class name is kept.
std::u16string Dotted(std::u16string name)
{
    for (char16_t& c : name)
        if (c == u'/' || c == u'\\') c = u'.';
    return name;
}

// Gives the folder without its trailing separator: "C:/a/B.java" yields "C:/a". A bare file name
// yields an empty string, and so does a file directly under "/", so callers cannot tell those two
// apart.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// Cuts the folder off before looking for the dot, so a dot in a folder name does no harm. Only the
// last extension goes: "a.b/Foo.x.java" gives "Foo.x".
std::u16string TitleOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

// Compares exactly, case included, so ".JAR" does not end with ".jar". The size test comes first
// because the subtraction would wrap for a text shorter than the ending.
bool EndsWith(const std::u16string& s, const std::u16string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::u16string LowerExtension(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    const size_t dot = path.rfind(u'.');
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension. Otherwise the
    // dot is part of the result, so "Foo.JAVA" gives ".java". Only the letters A to Z are folded.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
    std::u16string ext = path.substr(dot);
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return ext;
}

// The Editor object of the source view showing the file, opening it when
// needed; null when it does not open as a source view.
IDispatch* OpenInEditor(const std::u16string& path, bool activate)
{
    // The path travels as a raw pointer, which is sound because SendMessage-style calls return
    // only after the receiver is done with it. The result is the document handle that the next
    // request needs.
    const LRESULT document = SendToMainFrame(UM_OPEN_EDITOR, activate ? 1 : 0, reinterpret_cast<LPARAM>(path.c_str()));
    if (!document) return nullptr;
    auto* view = dynamic_cast<CSourceEdit*>(reinterpret_cast<CView*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document)));
    IDispatch* editor = nullptr;
    // The editor comes back through the pointer in the last argument, while the message result
    // only says whether it was delivered. The view test must come first, as the cast gives null
    // for a view that is not a source editor.
    if (!view || !::SendMessage(view->GetSafeHwnd(), UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor))) return nullptr;
    return editor;
}

// What a package holds (a path such as "java/util"): its classes and
// sub-packages on the source folders and the class path.
void CollectClassesInDir(std::map<std::u16string, int>& names, const std::u16string& folder)
{
    // Fills the map with 0 for a package and 1 for a class. Several folders can be collected into
    // the same map, which is how CompletePackage merges its sources.
    WIN32_FIND_DATA data{};
    const std::u16string pattern = folder + (EndsWith(folder, u"/") || EndsWith(folder, u"\\") ? u"*" : u"/*");
    HANDLE find = ::FindFirstFile(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::u16string name(data.cFileName);
        // The continue still runs the loop condition, so the search moves on to the next entry.
        if (name == u"." || name == u"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            names.emplace(name, 0);
        else if (EndsWith(name, u".java") || EndsWith(name, u".class"))
            names[ClassNameFromPath(name)] = 1;
    } while (::FindNextFile(find, &data));
    ::FindClose(find);
}

IDispatch* CompletePackage(const JavaFolderList& sources, const JavaFolderList& classes, const std::u16string& packagePath)
{
    // The map removes duplicates and sorts by name: a class present as source, as class file and
    // in an archive becomes one token, and the tokens come out in name order.
    std::map<std::u16string, int> names;
    auto joined = [&](const std::u16string& folder) {
        return folder + (EndsWith(folder, u"/") || EndsWith(folder, u"\\") ? u"" : u"/") + packagePath;
    };
    for (const std::u16string& folder : sources)
        if (!folder.empty()) CollectClassesInDir(names, joined(folder));
    for (const std::u16string& entry : classes) {
        if (EndsWith(entry, u".jar") || EndsWith(entry, u".zip")) {
            // Archive entries are named with forward slashes whatever the platform, so the package
            // path is normalised before it is matched against them. The folder branch uses it as
            // it was passed in.
            std::u16string prefix = packagePath;
            for (char16_t& c : prefix)
                if (c == u'.' || c == u'\\') c = u'/';
            if (Zip* archive = CManageZipCache::GetArchive(CString(entry.c_str()))) GetMatchedClasses(*archive, prefix, names, false);
        } else if (!entry.empty()) {
            CollectClassesInDir(names, joined(entry));
        }
    }
    auto* list = new CXList;
    for (const auto& [name, isClass] : names) {
        // A '$' marks the class file of an inner or anonymous class, which is not offered as a
        // member of the package.
        if (name.find(u'$') != std::u16string::npos) continue;
        auto* token = new CXToken;
        token->Init(name.c_str(), u"", 0, 0, isClass ? u"class" : u"package");
        token->SetAttributes(0);
        list->AddObject(token->GetIDispatch(FALSE), false);
    }
    if (list->GetCount() == 0) {
        // Returning null instead of an empty list lets GetVariableType tell an unknown package
        // from a known one. The list is released here because nobody else holds it yet.
        list->ExternalRelease();
        return nullptr;
    }
    // FALSE adds no reference, so the one made by new passes to the caller, who has to release it.
    return list->GetIDispatch(FALSE);
}

} // namespace

// Without this call the object has no IDispatch and the map below would never be reached.
CXJavaUtilities::CXJavaUtilities() { EnableAutomation(); }

// Binds the script names to the methods. The VTS list of an entry decides how the script's
// arguments are converted and passed, so it has to match the C++ parameters in number, order and
// type, and the VT value has to match the return type. Change an entry and its method together.
BEGIN_DISPATCH_MAP(CXJavaUtilities, CCmdTarget)
    DISP_PROPERTY_EX(CXJavaUtilities, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXJavaUtilities, "getClassName", GetClassName, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "createJavaPackage", CreateJavaPackage, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXJavaUtilities, "setMSJDebugMode", SetMSJDebugMode, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXJavaUtilities, "clearMSJDebugMode", ClearMSJDebugMode, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXJavaUtilities, "createJavaFile", CreateJavaFile, VT_VARIANT, VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "getClassPath", GetClassPath, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "openClassSource", OpenClassSource, VT_VARIANT, VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "getClassSourcePath", GetClassSourcePath, VT_VARIANT, VTS_BSTR VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "getPackageName", GetPackageName, VT_BSTR, VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "loadClass", LoadClass, VT_EMPTY, VTS_BSTR VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "unloadClass", UnloadClass, VT_EMPTY, VTS_BSTR VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "runJDKStaticObjectMethod", RunJDKStaticObjectMethod, VT_EMPTY,
                  VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "runJDKStaticMainMethod", RunJDKStaticMainMethod, VT_EMPTY, VTS_BSTR VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "parse", Parse, VT_VARIANT, VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "getClassMembers", GetClassMembers, VT_VARIANT,
                  VTS_VARIANT VTS_BSTR VTS_I4 VTS_I4 VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "getVariableType", GetVariableType, VT_VARIANT,
                  VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "getClassnameForSource", GetClassnameForSource, VT_VARIANT, VTS_I4 VTS_BSTR VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "getSourcefileName", GetSourcefileName, VT_BSTR, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "newJDKDebugger", NewJDKDebugger, VT_VARIANT,
                  VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXJavaUtilities, "getFactors", GetFactors, VT_VARIANT, VTS_VARIANT VTS_VARIANT VTS_VARIANT)
END_DISPATCH_MAP()

BSTR CXJavaUtilities::GetType()
{
    // Reading this property has a side effect: the object is remembered globally as the last one
    // asked for its type.
    g_pLastTypedObject = this;
    return AllocBstr(u"JavaUtilities");
}

// --- Files and classes ------------------------------------------------------------------

VARIANT CXJavaUtilities::GetClassName(const VARIANT& fileArg)
{
    // A class file states its own full name, so that is read from it. For source the name is put
    // together from the package statement and the file title: Foo.java in package a.b gives
    // "a.b.Foo", and without a package just "Foo". A missing file, another extension or an
    // unreadable class file gives an empty value.
    const std::u16string file = FileArgument(fileArg, u"Java.getClassName()");
    if (!FileExists(file)) return EmptyVariant();
    if (EndsWith(file, u".class")) {
        CClassFile classFile;
        if (classFile.LoadFromFile(file.c_str())) return StringResult(classFile.GetClassName());
    } else if (EndsWith(file, u".java")) {
        std::u16string package;
        const std::u16string title = TitleOf(file);
        return StringResult(ReadJavaPackageName(file, package) ? package + u"." + title : title);
    }
    return EmptyVariant();
}

BSTR CXJavaUtilities::GetPackageName(const VARIANT& fileArg)
{
    // The script always gets a string here, since the return type is BSTR: an empty one stands for
    // no package as well as for a missing or unreadable file.
    const std::u16string file = FileArgument(fileArg, u"JavaUtilities.getpackageName()");
    std::u16string package;
    if (FileExists(file)) {
        if (EndsWith(file, u".class")) {
            CClassFile classFile;
            if (classFile.LoadFromFile(file.c_str())) {
                // The whole package: the class's name without its last part
                // (a class in no package has none).
                const std::u16string name = classFile.GetClassName();
                const size_t dot = name.rfind(u'.');
                if (dot != std::u16string::npos) package = name.substr(0, dot);
            }
        } else if (EndsWith(file, u".java")) {
            ReadJavaPackageName(file, package);
        }
    }
    return AllocBstr(package);
}

VARIANT CXJavaUtilities::GetClassPath(const VARIANT& fileArg)
{
    const std::u16string file = FileArgument(fileArg, u"Java.getClassPath()");
    std::u16string result;
    // The extension is folded to lower case, so "Foo.CLASS" is accepted here.
    const std::u16string extension = LowerExtension(file);
    if (FileExists(file) && extension == u".class") {
        CClassFile classFile;
        if (classFile.LoadFromFile(file.c_str())) {
            std::u16string classPath = classFile.GetClassName();
            for (char16_t& c : classPath)
                if (c == u'.') c = u'/';
            const size_t last = file.find_last_of(u"\\/");
            if (last != std::u16string::npos) {
                const std::u16string folder = file.substr(0, last + 1);
                // Compares part of the folder with the start of the class path, treating both
                // slashes as equal and ignoring the case of A to Z. The caller must make sure that
                // length does not exceed the class path, because classPath is indexed without a
                // check.
                auto same = [&](size_t at, size_t length) {
                    for (size_t i = 0; i < length; ++i) {
                        char16_t a = folder[at + i], b = classPath[i];
                        if (a == u'\\') a = u'/';
                        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
                        if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
                        if (a != b) return false;
                    }
                    return true;
                };
                // The class's package folders end the folder: what comes before them is the root.
                for (size_t sep = folder.find_first_of(u"\\/"); sep != std::u16string::npos; sep = folder.find_first_of(u"\\/", sep + 1)) {
                    const size_t length = folder.size() - sep - 1;
                    // A length of 0 or 1 means that at most a lone separator is left. The search
                    // then ends with the file's own folder as the root, which covers a class in no
                    // package and a class that lies outside its package folders. Going from left
                    // to right makes the longest matching package tail win.
                    if (length <= 1 || (length <= classPath.size() && same(sep + 1, length))) {
                        result = folder.substr(0, sep);
                        // The root folder of the file system keeps its separator.
                        if (result.empty()) result = folder.substr(0, 1);
                        break;
                    }
                }
            }
        }
    } else if (FileExists(file) && extension == u".java") {
        std::u16string package;
        const std::u16string folder = FolderOf(file);
        // The title is appended because SourceRootFromPackage is given a full class name, not a
        // bare package. If there is no package, or the folder does not fit it, the file's own
        // folder serves as the root.
        if (!ReadJavaPackageName(file, package) || !SourceRootFromPackage(package + u"." + TitleOf(file), folder, result)) result = folder;
    }
    // "C:" alone means the current folder of that drive, so a class in the drive's root must be
    // reported as "C:/".
    if (result.size() == 2 && result[1] == u':') result += u'/';
    return StringResult(result);
}

VARIANT CXJavaUtilities::OpenClassSource(LPCTSTR classNameText, LPCTSTR folderText, const VARIANT& folderList, const VARIANT& activateArg)
{
    const std::u16string className = classNameText ? classNameText : u"";
    const std::u16string relative = ClassSourcePath(className, true);
    const bool activate = VariantToBool(activateArg, true);
    const std::u16string current = CurrentFolder();
    // Stays empty if no source root can be derived from the current folder and the package.
    std::u16string root;
    SourceRootFromPackage(className, current, root);
    // The order is the priority: the current folder, the source root derived from it, the open
    // projects' folders, the script's list and last the single folder argument.
    JavaFolderList candidates{current, root};
    for (const ProjectPackagePaths& package : OpenProjectPackagePaths()) {
        candidates.push_back(package.subdirectory);
        candidates.push_back(package.source);
    }
    Append(candidates, ListItems(folderList));
    candidates.push_back(folderText ? folderText : u"");
    for (const std::u16string& folder : candidates) {
        std::u16string path;
        if (!IsFileUnder(folder, relative, &path)) continue;
        // A file that exists but does not open in a source view does not end the search; the next
        // folder is tried.
        if (IDispatch* editor = OpenInEditor(path, activate)) return DispatchVariant(editor);
    }
    return EmptyVariant();
}

VARIANT CXJavaUtilities::GetClassSourcePath(LPCTSTR classNameText, LPCTSTR folderText, const VARIANT& folderList)
{
    const std::u16string relative = ClassSourcePath(classNameText ? classNameText : u"", false);
    // The order differs from openClassSource: here the single folder argument comes right after
    // the current folder, ahead of the projects and the list.
    JavaFolderList candidates{CurrentFolder(), folderText ? folderText : u""};
    for (const ProjectPackagePaths& package : OpenProjectPackagePaths()) candidates.push_back(package.subdirectory);
    Append(candidates, ListItems(folderList));
    for (const std::u16string& folder : candidates) {
        std::u16string path;
        // Only the first file found is reported, as a File object, and nothing is opened. FALSE
        // hands the new object's only reference to the script.
        if (IsFileUnder(folder, relative, &path)) return DispatchVariant((new CXFile(path.c_str()))->GetIDispatch(FALSE));
    }
    return EmptyVariant();
}

BSTR CXJavaUtilities::GetSourcefileName(LPCTSTR className, const VARIANT& classPathList)
{
    FoundClassFile found;
    CClassFile classFile;
    // The tests depend on their order: found is filled by FindClassFile and only then can Load use
    // it. A failure at any of them gives an empty string. The name returned is the one recorded in
    // the class file, not one derived from the class name.
    if (!IsList(classPathList) || !FindClassFile(className ? className : u"", ListItems(classPathList), u"", found) || !found.Load(classFile))
        return AllocBstr(u"");
    return AllocBstr(classFile.GetSourceFile());
}

VARIANT CXJavaUtilities::GetClassnameForSource(long line, LPCTSTR sourceFileText, LPCTSTR packageText, const VARIANT& classPathList)
{
    // The variant takes over the association's reference at once, so the returns below can hand it
    // out without further cleanup.
    auto* association = new CXAssociation;
    VARIANT result = DispatchVariant(association->GetIDispatch(FALSE));
    if (!IsList(classPathList)) {
        association->SetBool(u"", false);
        return result;
    }
    const std::u16string sourceFile = sourceFileText ? sourceFileText : u"";
    const std::u16string package = packageText ? packageText : u"";
    const std::u16string title = TitleOf(sourceFile);
    // Builds the class file path without its extension: package "java.util" and source "Map.java"
    // give "java/util/Map". Without a package there is no leading slash.
    std::u16string classFileName = package + (package.empty() ? u"" : u"/") + title;
    for (char16_t& c : classFileName)
        if (c == u'.') c = u'/';
    FoundClassFile found;
    bool foundAny = false;
    std::u16string name;
    // Tests whether a method of this class file covers the line and, if so, leaves the dotted
    // class name in name. A class file that does not match leaves name untouched, so the loops
    // below can simply try the next one.
    auto holdsLine = [&](CClassFile& file) {
        std::u16string className;
        if (!file.FindMethodLine(static_cast<int>(line), className)) return false;
        name = Dotted(className);
        return true;
    };
    if (FindClassFile(classFileName, ListItems(classPathList), FolderOf(sourceFile), found)) {
        if (found.InArchive()) {
            // Set before the lines are looked at: the flag reports that the class was found, not
            // that the line was.
            foundAny = true;
            CClassFile file;
            if (!found.Load(file) || !holdsLine(file)) {
                // The class's inner classes hold the lines of their own methods.
                if (Zip* archive = CManageZipCache::GetArchive(CString(found.path.c_str())))
                    for (const std::string& entry : archive->EntriesBeginningWith(vesk::Utf16ToUtf8(classFileName))) {
                        const std::u16string entryName = vesk::Utf8ToUtf16(entry);
                        // The entries are selected by prefix only, so "java/util/Map" also brings
                        // in "java/util/MapEntry.class". This test leaves the class itself and its
                        // inner classes.
                        if (!EndsWith(entryName, u".class") || !IsClassOrInnerClassFile(entryName, title)) continue;
                        CClassFile inner;
                        if (inner.LoadFromArchiveEntry(*archive, entryName.c_str()) && holdsLine(inner)) break;
                    }
            }
        } else if (EndsWith(found.path, u".class")) {
            foundAny = true;
            const std::u16string folder = FolderOf(found.path);
            const std::u16string foundTitle = TitleOf(found.path);
            WIN32_FIND_DATA data{};
            // The pattern covers the class and its inner classes in one pass, but Map*.class also
            // matches MapEntry.class, which the check in the loop drops. The break on a match
            // leaves only the loop, so the search handle is still closed.
            HANDLE find = ::FindFirstFile((folder + u"/" + foundTitle + u"*.class").c_str(), &data);
            if (find != INVALID_HANDLE_VALUE) {
                do {
                    const std::u16string path = folder + u"/" + data.cFileName;
                    if (!IsClassOrInnerClassFile(path, foundTitle)) continue;
                    if (g_bTraceScripts)
                        WriteOutput((u"Java.getClassnameForSource - checking path " + path + u" for " + foundTitle + u" classname:" +
                                     std::u16string(CString(std::to_string(line).c_str()).View()) + u"\r\n")
                                        .c_str());
                    CClassFile file;
                    if (file.LoadFromFile(path.c_str()) && holdsLine(file)) break;
                } while (::FindNextFile(find, &data));
                ::FindClose(find);
            }
        }
    }
    // The association maps the class name to whether a class file was found. If one was found but
    // no method holds the line, the name is empty and the flag is still true.
    VARIANT flag;
    VariantInit(&flag);
    V_VT(&flag) = VT_BOOL;
    V_BOOL(&flag) = foundAny ? VARIANT_TRUE : VARIANT_FALSE;
    association->SetValue(name.c_str(), &flag);
    return result;
}

// --- New Java file ---------------------------------------------------------------------

namespace {

// A script's dialog is owned by the main window only on its thread: a window
// cannot be owned across threads.
CWnd* DialogOwner()
{
    HWND main = GetMainFrameWindow();
    return main && ::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId() ? g_pMainFrame : nullptr;
}

// The callback's default member with the editor, package, class and
// template names; false when the call failed.
bool CallCreateCallback(IDispatch* callback, IDispatch* editor, const CString& package, const CString& className,
                        const CString& templateName)
{
    // A dispatch call takes its arguments last first.
    VARIANT args[4];
    // All four are initialised because all four are cleared at the end. Without an editor the last
    // one stays empty and the callback still gets four arguments.
    for (VARIANT& arg : args) VariantInit(&arg);
    SetVariantString(args[0], std::u16string(templateName.View()));
    SetVariantString(args[1], std::u16string(className.View()));
    SetVariantString(args[2], std::u16string(package.View()));
    if (editor) {
        args[3].vt = VT_DISPATCH;
        args[3].pdispVal = editor;
        // VariantClear below releases what the argument holds. The extra reference balances that,
        // so the caller's own reference to the editor survives the call.
        editor->AddRef();
    }
    DISPPARAMS params{args, nullptr, 4, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    const HRESULT hr =
        callback->Invoke(DISPID_VALUE, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, &result, &info, nullptr);
    // The caller owns the strings that a failing Invoke leaves here. They are null after a
    // successful call, which SysFreeString accepts.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    // The callback's return value is dropped; it is cleared because it may hold a string or an
    // object.
    VariantClear(&result);
    for (VARIANT& arg : args) VariantClear(&arg);
    return SUCCEEDED(hr);
}

} // namespace

VARIANT CXJavaUtilities::CreateJavaFile(const VARIANT& callback, const VARIANT& templateName, const VARIANT& extension)
{
    // The main window catches up on what the dialog held back, however the call ends.
    struct Pump {
        // Declared ahead of the dialog, so it is destroyed after it: messages are pumped once the
        // dialog object is gone, on the early returns and on the throw as well.
        ~Pump() { PumpMessagesOnUiThread(); }
    } pump;
    VARIANT result;
    VariantInit(&result);
    CNewJavaFileDialog dialog(DialogOwner());
    const std::u16string ext = StringFromVariant(extension, u"");
    // Without an extension argument the dialog works with ".java".
    dialog.m_extension = ext.empty() ? CString(u".java") : CString(ext.c_str());
    dialog.m_templateName = CString(StringFromVariant(templateName, u"").c_str());
    dialog.m_hideCreateUntitled = true;
    // A cancelled dialog gives the script an empty value, not an error.
    if (dialog.DoModal() != IDOK) return result;

    const CString path = dialog.m_fullPath;
    const LRESULT document = SendToMainFrame(UM_OPEN_EDITOR, 1, reinterpret_cast<LPARAM>(path.GetString()));
    if (!document) return result;
    // A path that starts with a dot is not sent as a title.
    if (!path.IsEmpty() && path[0] != u'.')
        SendToMainFrame(UM_SET_DOCUMENT_TITLE, reinterpret_cast<WPARAM>(path.GetString()), document);
    auto* view = dynamic_cast<CSourceEdit*>(reinterpret_cast<CView*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document)));
    IDispatch* editor = nullptr;
    if (!view || !::SendMessage(view->GetSafeHwnd(), UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor)) ||
        !editor)
        return result;
    // The reference obtained with the editor moves into the result, so there is no AddRef here.
    result.vt = VT_DISPATCH;
    result.pdispVal = editor;
    // The callback is optional: if the argument holds no object, the editor is returned without
    // calling anything.
    if (callback.vt == VT_DISPATCH && callback.pdispVal &&
        !CallCreateCallback(callback.pdispVal, editor, dialog.m_packageName, dialog.m_className,
                            dialog.m_templateName)) {
        // A VARIANT has no destructor, so the editor's reference has to be released by hand before
        // the exception leaves the function.
        VariantClear(&result);
        throw DispatchException(1000, u"Call to create Java source function failed");
    }
    return result;
}

BOOL CXJavaUtilities::SetMSJDebugMode() { return CXMSJDebug::CreateDebugKey(); }

BOOL CXJavaUtilities::ClearMSJDebugMode() { return CXMSJDebug::DeleteDebugKey(); }

VARIANT CXJavaUtilities::CreateJavaPackage()
{
    const CString folder = CInsertJavaPackage::AskAndCreate(DialogOwner());
    // Runs right after the dialog and before the result is looked at, so it happens for a
    // cancelled dialog too.
    PumpMessagesOnUiThread();
    VARIANT result;
    VariantInit(&result);
    // An empty folder means that no package was created, and the script gets an empty value.
    if (folder.IsEmpty()) return result;
    result.vt = VT_DISPATCH;
    result.pdispVal = (new CXFile(folder))->GetIDispatch(FALSE);
    return result;
}

// With JVM options the debugger speaks the wire protocol to the program's
// VM, else it drives jdb. A debugger that has nothing to debug (jdb did not
// start, the transport is not installed) is no use to the script, which
// gets nothing (the reason is in the output).
VARIANT CXJavaUtilities::NewJDKDebugger(LPCTSTR toolPath, LPCTSTR commandLine, const VARIANT& cleanup,
                                        const VARIANT& verbose, const VARIANT& output, const VARIANT& jvmOptions)
{
    VARIANT result;
    VariantInit(&result);
    // Done before a debugger exists, so there is nothing to release if it throws.
    const CString cleanupPath = CXJDKDebugger::CheckedCleanupPath(cleanup, u"newJDKDebugger");
    const CString options(StringFromVariant(jvmOptions, u"").c_str());
    // The two constructors take different lists: verbose is passed only for jdb, while the wire
    // protocol form ends with the options.
    auto* debugger = options.IsEmpty() ? new CXJDKDebugger(toolPath, commandLine, cleanupPath, VariantToInt(verbose, 0),
                                                           CXJDKDebugger::OutputEditorOf(output), false)
                                       : new CXJDKDebugger(toolPath, commandLine, cleanupPath,
                                                           CXJDKDebugger::OutputEditorOf(output), options);
    if (!debugger->HasSession()) {
        // The object was just created and nobody else refers to it, so it is released here before
        // the empty result goes back.
        debugger->ExternalRelease();
        return result;
    }
    V_VT(&result) = VT_DISPATCH;
    result.pdispVal = debugger->GetIDispatch(FALSE); // the creator's reference goes to the script
    return result;
}
// The four methods from here on stay in the dispatch map so that a script calling them gets a
// clear error. Their arguments are not looked at, hence the missing parameter names.
void CXJavaUtilities::LoadClass(LPCTSTR, const VARIANT&, const VARIANT&) { InternalVmNotStarted(); }
void CXJavaUtilities::UnloadClass(LPCTSTR, const VARIANT&, const VARIANT&) { InternalVmNotStarted(); }
void CXJavaUtilities::RunJDKStaticObjectMethod(LPCTSTR, LPCTSTR, const VARIANT&, const VARIANT&, const VARIANT&, const VARIANT&)
{
    InternalVmNotStarted();
}
void CXJavaUtilities::RunJDKStaticMainMethod(LPCTSTR, const VARIANT&, const VARIANT&) { InternalVmNotStarted(); }

// --- Code insight -----------------------------------------------------------------------

VARIANT CXJavaUtilities::Parse(const VARIANT& editorArg, const VARIANT& reportErrors, const VARIANT& includeFields)
{
    const bool report = VariantToBool(reportErrors, false);
    const bool fields = VariantToBool(includeFields, false);
    CXEditor* editor = LiveEditorArgument(editorArg);
    std::u16string text;
    // The null test must stay first, because the editor is dereferenced in the next one. Blank
    // text is not parsed; the script gets an empty value instead of an empty tree.
    if (!editor || !ReadEditorText(*editor, -1, INT_MAX, text) || IsAllWhiteSpace(text)) return EmptyVariant();
    ScriptTokenTree tree;
    // The text is moved into the sink and must not be used afterwards.
    JavaParseClassData sink(EditorPath(*editor), tree, std::move(text), report, fields);
    ParseJavaSource(sink);
    // The tree is a local and ends with this call, so Take has to get the root out of it before
    // the return.
    return DispatchVariant(tree.Take(sink.Root));
}

VARIANT CXJavaUtilities::GetFactors(const VARIANT& editorArg, const VARIANT& sourcePathList, const VARIANT& classPathList)
{
    CXEditor* editor = LiveEditorArgument(editorArg);
    std::u16string text;
    if (!editor || !ReadEditorText(*editor, -1, INT_MAX, text) || IsAllWhiteSpace(text)) return EmptyVariant();
    const std::u16string path = EditorPath(*editor);
    // Folders derived from the edited file come first, so they take priority over the ones the
    // script passes.
    JavaFolderList sources = BuildSourcePathList(path);
    Append(sources, ListItems(sourcePathList));
    ScriptTokenTree tree;
    JavaParseForStats sink(path, tree, std::move(text), sources, ListItems(classPathList));
    ParseJavaSource(sink);
    return DispatchVariant(tree.Take(sink.Root));
}

VARIANT CXJavaUtilities::GetClassMembers(const VARIANT& editorArg, LPCTSTR classNameText, long modifierMasks, long options,
                                         const VARIANT& sourceFileArg, const VARIANT& sourcePathList, const VARIANT& moreSourcePaths,
                                         const VARIANT& classPathList)
{
    const std::u16string className = classNameText ? classNameText : u"";
    WriteTrace((u"Java.getClassMembers(\"" + className + u"\")").c_str());
    std::u16string sourceFile = StringFromVariant(sourceFileArg, u"");
    std::u16string firstEntry;
    JavaFolderList sources;
    CXEditor* editor = LiveEditorArgument(editorArg);
    const std::u16string editorPath = editor ? EditorPath(*editor) : std::u16string();
    // A source file that exists settles where to look, so no folders are gathered and the script's
    // source path arguments are not read. Otherwise the class is searched for, starting from the
    // folders that belong to the edited file.
    if (!FileExists(sourceFile)) {
        firstEntry = FolderOf(editorPath);
        sources = BuildSourcePathList(editorPath);
        if (IsList(sourcePathList)) {
            Append(sources, ListItems(sourcePathList));
            const JavaFolderList more = StringOrList(moreSourcePaths);
            // Looks through both lists and stores a hit in sourceFile. The extra folders join
            // sources only afterwards, so that the member parse can use them too.
            FindSourceFile(className, sources, more, sourceFile);
            Append(sources, more);
        }
    }
    // The two masks share one number: the low 12 bits must be present in a member, bits 16 to 27
    // must be absent. For example 0x00080001 gives include 0x001 and exclude 0x008.
    const int include = static_cast<int>(modifierMasks & 0xFFF);
    const int exclude = static_cast<int>((modifierMasks >> 16) & 0xFFF);
    const JavaFolderList classes = ListItems(classPathList);
    if (editor) {
        std::u16string text;
        // Compares whole paths without regard to case. Slash and backslash count as different
        // characters.
        auto sameFile = [&] {
            if (sourceFile.size() != editorPath.size()) return false;
            for (size_t i = 0; i < sourceFile.size(); ++i)
                if (std::towlower(sourceFile[i]) != std::towlower(editorPath[i])) return false;
            return true;
        };
        // If the source is the edited file itself, or none was found, the text comes from the
        // editor, so changes not yet saved are taken into account. Only a different file is read
        // from disk.
        if (!sourceFile.empty() && !sameFile())
            ReadSourceText(sourceFile, text);
        else
            ReadEditorText(*editor, -1, 32000, text);
        if (!text.empty()) {
            TraceWithPaths(u"Java.getClassMembers", sources, classes);
            auto* list = new CXList;
            VARIANT result = DispatchVariant(list->GetIDispatch(FALSE));
            {
                // The inner block ends the sink and the tree before the list is judged and
                // returned; the list itself is kept alive by result.
                ScriptTokenTree tree;
                JavaParseForMembers::Options settings;
                settings.requireMask = include;
                settings.excludeMask = exclude;
                // Each option is one bit: 7 lists fields, methods and constructors without
                // details, while 2 + 8 + 16 = 26 lists methods with parameter types and names.
                settings.includeFields = options & 1;
                settings.includeMethods = options & 2;
                settings.includeConstructors = options & 4;
                settings.parameterTypes = options & 8;
                settings.parameterNames = options & 16;
                settings.includeThrows = options & 32;
                JavaParseForMembers sink(className, std::move(text), settings, tree, tree.ListHandle(list), sources, classes);
                ParseJavaSource(sink);
                // Only a class for which something was found gets this step. An empty list has to
                // stay empty, as that is the signal to go on to the class files.
                if (list->GetCount() > 0 && (options & 4)) ScriptTokenTree::AddImplicitConstructor(*list, className, kJavaPublic);
            }
            if (list->GetCount() > 0) {
                WriteTrace((u"Java.getClassMembers - found members for " + className).c_str());
                return result;
            }
            // Nothing was found in the source, so the list is released through the variant that
            // owns it and the search continues on the class path.
            VariantClear(&result);
        }
    }
    FoundClassFile found;
    // Reached when there is no editor, no text or no members in the text. It needs a List of class
    // paths; the folder of the edited file, if known, is passed along as an extra entry.
    if (!IsList(classPathList) || !FindClassFile(className, classes, firstEntry, found)) return EmptyVariant();
    auto* list = new CXList;
    CClassFile classFile;
    // Here only the option bits 1, 2 and 4 count, since ListMembers gets no settings for
    // parameters or throws. If the class file was located but cannot be loaded, the script gets an
    // empty list, not an empty value.
    if (found.Load(classFile)) {
        ScriptTokenTree tree;
        classFile.ListMembers(include, exclude, options & 1, options & 2, options & 4, tree, tree.ListHandle(list));
    }
    WriteTrace((u"Java.getClassMembers - found members for " + className).c_str());
    return DispatchVariant(list->GetIDispatch(FALSE));
}

namespace {

// The defaults describe a failed lookup, so an object that was never filled in reads as not found.
// The flags are ints because GetResolvedType fills them by reference.
struct Resolved {
    std::u16string type;
    int isClass = 0, notFound = 1, isMethod = 0;
};

// How the text names types (its package, imports and classes), for the
// lookups of members after the parse.
struct TextTypes {
    explicit TextTypes(JavaTypePaths from) : paths(std::move(from)) {}
    JavaTypePaths paths;
    // After ResolveAt, paths.FileClasses points at this member. A copied or moved object would
    // still point into the old one, so keep it in place while paths is in use.
    JavaPathList fileClasses;
};

// The declared type of a name at a point of the text (1-based line).
Resolved ResolveAt(const std::u16string& path, const std::u16string& name, int line, int column, const std::u16string& text,
                   const JavaFolderList& sources, const JavaFolderList& classes, TextTypes* types = nullptr)
{
    JavaParseForVariable resolver(path, name, line, column, text, sources, classes);
    ParseJavaSource(resolver);
    Resolved r;
    // The flags are filled by this call, so they are valid only after the parse above has run.
    r.type = resolver.GetResolvedType(r.isClass, r.notFound, r.isMethod);
    if (types) {
        // The resolver's paths point at its own list of the text's classes.
        types->fileClasses = resolver.FileClasses;
        types->paths = resolver.Paths;
        // Must come after the assignment of paths, which brings along a pointer into the resolver,
        // and that object is gone when this function returns.
        types->paths.FileClasses = &types->fileClasses;
    }
    return r;
}

// Builds the usual answer, an association from the type to "class" when the text names the type
// itself, or to "member" when it names something of that type.
VARIANT Found(const std::u16string& type, bool isClass)
{
    const std::u16string value = isClass ? u"class" : u"member";
    WriteTrace((u"Java.getVariableType - found type: " + value + u" " + type).c_str());
    return AssociationVariant(type, value);
}

} // namespace

VARIANT CXJavaUtilities::GetVariableType(const VARIANT& editorArg, const VARIANT& nameOrRange, const VARIANT& sourcePathList,
                                         const VARIANT& moreSourcePaths, const VARIANT& classPathList, const VARIANT& ownerOfMethodArg)
{
    const bool ownerOfMethod = VariantToBool(ownerOfMethodArg, false);
    CXEditor* editor = LiveEditorArgument(editorArg);
    if (!editor) return EmptyVariant();
    const std::u16string path = EditorPath(*editor);
    JavaFolderList sources = BuildSourcePathList(path);
    Append(sources, ListItems(sourcePathList));
    Append(sources, StringOrList(moreSourcePaths));
    const JavaFolderList classes = ListItems(classPathList);

    const std::u16string name = NameArgument(nameOrRange);
    // A name takes precedence; the argument is read as a Range only if it gives no name. If it is
    // neither, the script gets an empty value.
    auto* range = name.empty() ? dynamic_cast<CXRange*>(VariantToObject(nameOrRange, RUNTIME_CLASS(CXRange))) : nullptr;
    if (name.empty() && !range) return EmptyVariant();
    std::u16string text;
    if (!ReadEditorText(*editor, -1, 32000, text)) return EmptyVariant();

    if (!name.empty()) {
        TraceWithPaths(u"Java.getVariableType look for variable \"" + name + u"\"", sources, classes);
        Resolved r;
        // Tries the suggested end positions in turn and stops at the first where the name resolves
        // to a type.
        for (size_t end : NamedLookupEnds(text)) {
            // Turns the offset into a line and column. With the text "ab", a newline, "cd}" and
            // end 5, one newline precedes the brace, so the line is 2; the line starts at 3, so
            // the column is 2 and the lookup uses 1.
            const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), u'\n'));
            // Offset 0 is handled apart because end - 1 would wrap around and search the whole
            // text.
            const size_t lineStart = end == 0 ? std::u16string::npos : text.rfind(u'\n', end - 1);
            const int column = static_cast<int>(end - (lineStart == std::u16string::npos ? 0 : lineStart + 1));
            // The scan stops before the brace: the type it closes stays open.
            r = ResolveAt(path, name, line, column - 1, text, sources, classes);
            if (!r.type.empty()) break;
        }
        // Also reached when there was no position to try, since r then still has its defaults.
        if (r.type.empty() && r.notFound) {
            WriteTrace(u"Java.getVariableType - error: error Syntax error");
            return AssociationVariant(u"Syntax error", u"error");
        }
        return Found(r.type, r.isClass);
    }

    // The range counts lines from 0, the resolver from 1. ExtractExpressionChain below gets the
    // range's own numbers unchanged.
    const int line = static_cast<int>(range->m_nStartLine) + 1;
    const int column = static_cast<int>(range->m_nEndChar);
    std::vector<std::u16string> chain = ExtractExpressionChain(text, static_cast<int>(range->m_nStartLine), static_cast<int>(range->m_nStartChar),
                                                               static_cast<int>(range->m_nEndLine), static_cast<int>(range->m_nEndChar));
    if (chain.empty()) {
        // Without an expression in the range the lookup runs with an empty name at that place, and
        // a hit is always reported as a member.
        const Resolved r = ResolveAt(path, u"", line, column, text, sources, classes);
        if (r.type.empty()) return AssociationVariant(u"No variable found to lookup.", u"error");
        return Found(r.type, false);
    }
    size_t next = 0;
    bool construction = false;
    std::u16string first = chain[next++];
    // For a construction the chain starts with "new" and the type follows it. A lone "new" has
    // nothing after it and is looked up like any other name.
    if (first == u"new" && next < chain.size()) {
        first = chain[next++];
        construction = true;
    }
    TraceWithPaths(u"Java.getVariableType find type for variable \"" + first + u"\"", sources, classes);
    TextTypes types(JavaTypePaths(sources, classes));
    // A reference, not a copy: the call below replaces types.paths, and the later lookups must see
    // the package, imports and classes it found.
    const JavaTypePaths& paths = types.paths;
    Resolved r = ResolveAt(path, first, line, column, text, sources, classes, &types);
    // Getting the name itself back as the type counts as not being a variable.
    if (r.type.empty() || r.type == first) {
        // Not a variable: a class or package named by the whole chain.
        std::u16string dotted = first, slashed = first;
        // Two spellings are needed: for the chain java, util, Map the answer uses "java.util.Map"
        // and the file search "java/util/Map".
        for (size_t i = next; i < chain.size(); ++i) {
            dotted += u"." + chain[i];
            slashed += u"/" + chain[i];
        }
        if (!paths.FindFileOnPaths(slashed + u".java").empty()) return AssociationVariant(dotted, u"class");
        // With no such source file the chain is taken as a package, and its contents are listed.
        // Null means nothing was found there either.
        IDispatch* list = CompletePackage(sources, classes, slashed);
        if (!list) return EmptyVariant();
        auto* association = new CXAssociation;
        association->SetStrings(dotted.c_str(), u"list");
        // The list travels as the association's info object, under the dotted name with the value
        // "list".
        association->SetInfoObject(CCmdTarget::FromIDispatch(list));
        association->m_strName = dotted.c_str();
        // Gives up this function's own reference, so it must stay after SetInfoObject.
        list->Release();
        return DispatchVariant(association->GetIDispatch(FALSE));
    }
    // The chain was a single name. An object made with "new" is reported as a member even if the
    // name resolved to a class.
    if (next >= chain.size()) return Found(r.type, !construction && r.isClass);
    std::u16string current = r.type;
    bool isClass = false;
    // Walks the chain from left to right: the current type's source file is searched for the next
    // name, and the type of that member becomes the current type. For a.name.length, the type of a
    // is searched for name, then the type of name for length.
    for (size_t i = next; i < chain.size(); ++i) {
        std::u16string type;
        int wantedIsType = 0, isMethod = 0;
        const std::u16string file = paths.FindTypeFile(current);
        // Each step gets a new, empty set, so nothing collected for one member carries over to the
        // next.
        const bool foundMember = !file.empty() && ParseFileForField(file, paths, current, chain[i], std::make_shared<std::set<std::u16string>>(),
                                                                     type, wantedIsType, isMethod);
        isClass = foundMember && wantedIsType;
        const bool last = i + 1 == chain.size();
        // Leaves before the method's return type replaces current, so the answer is the type on
        // which the method was looked up.
        if (last && ownerOfMethod && isMethod) break;
        if (!type.empty()) {
            // Prefers the full name, so that the next step can find the type's file; a name that
            // cannot be resolved is kept as written.
            std::u16string full;
            current = paths.ResolveTypeName(type, full) ? full : type;
        } else if (!last) {
            // A member of unknown type in the middle ends the walk, as there is nothing to search
            // next. The answer is then the last type that was known.
            break;
        }
    }
    return Found(current, isClass);
}
