// What the solution and build tests share: a temporary tree with a data
// folder (the default solution map lives there), the project host recording
// the event scripts, notifications and messages, and builds whose settings
// are their own property objects.
#pragma once

#include "projects/CBuildUnitTypeList.h"
#include "projects/CSolutionDoc.h"
#include "projects/CXBuild.h"
#include "projects/CXSolution.h"

#include "app/shared/CXList.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "app/workspace/ProjectHost.h"
#include "scripting/CBuildUnitType.h"
#include "scripting/objects/MapFileCache.h"
#include "scriptobjects/data/CXFile.h"
#include "scriptobjects/data/CXProperty.h"

#include "tests/app/ArchiveBytes.h"
#include "tests/platform/base/TempTree.h"

#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CWinApp.h"

#include <algorithm>
#include <string>
#include <vector>

// Replaces process-wide state for the length of one test: the data path, the output sink, the
// message box handler, the project host and the list of build unit types. What the code under test
// reports ends up in the vectors and strings below, where a test can compare it. A derived fixture
// that overrides SetUp or TearDown has to call these.
class SolutionFixture : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        CoInitialize(nullptr);
        MakeDir("data");
        savedData_ = g_dataPath;
        g_dataPath = CString(P("data").c_str());
        SetOutputSink([this](const OutputRequest& r, WPARAM) { output_.push_back(U8(r.text)); });
        // Answering IDOK at once keeps a test from waiting on a dialog; the text is kept in
        // messages_.
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            messages_.push_back(vesk::Utf16ToUtf8(text));
            return IDOK;
        });
        ProjectHost host;
        host.runNotifyScript = [this](const CString& s) { log_.push_back(Leaf(s)); };
        // Answers false for each event script, after recording its file name.
        host.runEventScriptBool = [this](const CString& s) {
            log_.push_back(Leaf(s));
            return false;
        };
        host.postNotification = [this](const CString& s) { log_.push_back("post " + U8(s)); };
        host.saveModifiedDocuments = [] { return true; };
        host.pumpPendingMessages = [] {};
        host.reloadWorkspace = [] { return true; };
        host.setReloadWorkspacePath = [this](const CString& path) { reloadPath_ = U8(path); };
        host.setTitlePart = [this](const CString& text) { titlePart_ = U8(text); };
        SetProjectHost(host);
        // The list is global, so it is emptied first and "java" is the only type a test starts
        // with.
        GetBuildUnitTypes().RemoveAll();
        java_ = AddType(u"Java", u"java");
    }

    // The order matters. The solution and the cached builds go before the types they were made
    // from, and the map files are saved while g_dataPath still points into the temporary tree. The
    // sink, handler and host capture this fixture, so they are replaced before it is destroyed,
    // and the tree is removed last.
    void TearDown() override
    {
        delete g_currentSolution;
        ClearDefaultBuildCache();
        GetBuildUnitTypes().RemoveAll();
        MapFileCache::SaveAndRelease();
        SetProjectHost({});
        SetOutputSink(nullptr);
        AfxSetMessageBoxHandler({});
        g_dataPath = savedData_;
        CoUninitialize();
        TempTree::TearDown();
    }

    static std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.GetString()); }
    static std::string U8(LPCTSTR s) { return vesk::Utf16ToUtf8(s ? s : u""); }
    // The part after the last slash: "a/b/s.js" gives "s.js". Without a slash ReverseFind answers
    // -1, so Mid starts at 0 and the whole text is kept.
    static std::string Leaf(const CString& path) { return U8(path.Mid(path.ReverseFind(u'/') + 1)); }

    // A buildable type without a settings tree, registered.
    static CBuildUnitType* AddType(const char16_t* title, const char16_t* key)
    {
        VARIANT none;
        VariantInit(&none);
        auto* type = new CBuildUnitType(title, u"", u"", u"", u"", u"", key, u"", u"", nullptr,
                                        CBuildUnitType::kBuildable, u"1.1", none);
        GetBuildUnitTypes().Add(type);
        // The pointer is for use, not for deleting; the list is emptied in TearDown.
        return type;
    }

    // A build's own setting ("build\sourceDirectory") as a property object.
    static void Set(CXBuild& build, const char16_t* subkey, const std::u16string& text)
    {
        const CString keypath = build.GetRootKeypath() + u"\\" + subkey;
        VARIANT value;
        VariantInit(&value);
        SetVariantString(value, text);
        auto* property = new CXProperty(keypath, value, u"", u"", CXProperty::kBuild, 0, u"%s");
        VariantClear(&value);
        VARIANT held;
        VariantInit(&held);
        // held is deliberately not cleared: GetIDispatch(FALSE) adds no reference, so a
        // VariantClear would release one that this VARIANT never owned. The ExternalRelease below
        // gives back the one from new.
        held.vt = VT_DISPATCH;
        held.pdispVal = property->GetIDispatch(FALSE); // the map's copy takes its own reference
        build.SetOwnValue(keypath, held);
        property->ExternalRelease();
        build.RefreshSettings();
    }

    // A build of a type named `name`, its folders below the root, taking
    // ".java" sources to ".class" files; one reference for the caller.
    CXBuild* NewBuild(CBuildUnitType* type, const std::u16string& name, const std::string& source,
                      const std::string& destination, bool autoInclude = true)
    {
        auto* build = new CXBuild(type);
        Set(*build, u"build\\buildName", name);
        Set(*build, u"build\\sourceDirectory", P(source));
        Set(*build, u"build\\destinationDirectory", P(destination));
        Set(*build, u"build\\autoInclude", autoInclude ? u"true" : u"false");
        Set(*build, u"build\\includeInBuild", u"true");
        Set(*build, u"build\\includeFolders", u"*");
        Set(*build, u"tool\\sourceFileTypes", u"*.java");
        Set(*build, u"tool\\destinationFileTypes", u"*.class");
        return build;
    }

    // The paths of a list of File objects below the root, sorted.
    std::vector<std::string> Paths(const VARIANT& list)
    {
        std::vector<std::string> out;
        auto* files = list.vt == VT_DISPATCH ? dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(list.pdispVal)) : nullptr;
        // A marker instead of an empty vector, so a wrong kind of answer cannot pass for a list
        // without files.
        if (!files) return {"<no list>"};
        for (POSITION at = files->GetHeadPosition(); at;) {
            const VARIANT* item = files->GetNext(at);
            auto* file = dynamic_cast<CXFile*>(CCmdTarget::FromIDispatch(item->pdispVal));
            std::string path = file ? U8(file->m_strPath) : "<not a file>";
            // The slash is part of the comparison: with the root "/tmp/x", "/tmp/x/src/A.java"
            // becomes "src/A.java", but "/tmp/xy/A.java" stays as it is.
            if (path.rfind(N("") + "/", 0) == 0) path = path.substr(N("").size() + 1);
            out.push_back(path);
        }
        // Sorted so that tests do not depend on the list's order; duplicates stay visible.
        std::sort(out.begin(), out.end());
        return out;
    }

    // For a list straight from a call: the by-value VARIANT shares the caller's reference, which
    // is released here, so the caller must not clear it again. Paths itself leaves the list alone.
    std::vector<std::string> TakePaths(VARIANT list)
    {
        std::vector<std::string> out = Paths(list);
        VariantClear(&list);
        return out;
    }

    CBuildUnitType* java_ = nullptr;
    std::vector<std::string> output_;
    std::vector<std::string> messages_;
    // One record of scripts and notifications in the order they happen: scripts by file name,
    // posted notifications with "post " in front, so a test can check the sequence across both.
    std::vector<std::string> log_;
    std::string reloadPath_;
    std::string titlePart_;
    CString savedData_;
    CWinApp app_{u"SolutionTest"};
};
