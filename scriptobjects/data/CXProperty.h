// The script object "Property": one typed option value addressed by a
// keypath ("tool\build\targets"), with script handlers that initialise it,
// recompute it on every read, react to an inherited value, approve a new
// value, validate it or edit it. Handlers are script functions named after
// the handler and the keypath's last name (OnInitTargets), looked up in the
// tool's handler scripts. A property may inherit its value from another
// keypath and is then a dependent of the property it inherits from.
//
// Stored form (class schema 2): keypath, cookie, inherit keypath, options,
// owner, value, data, value format (read from schema 2 on).
#pragma once

#include "app/shared/ArchiveStreamPersist.h"
#include "app/shared/VariantArchive.h"

#include "platform/mfc/afxdisp.h"

#include <vector>

class CPropTree;
class CXMapFile;
class CXPropertyTreeItem;

class CXProperty : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXProperty)
public:
    enum Option : DWORD {
        READ_ONLY = 0x1,
        MODIFY_DONE = 0x10,
        USER_SET = 0x20,
        ON_INHERIT = 0x100,
        ON_INIT = 0x200,
        PASSWORD = 0x400,
        ON_MODIFY = 0x800,
        ON_TRIGGER = 0x1000,
        ON_DEPENDS = 0x2000,
        ON_SET = 0x4000,
        ON_VALIDATE = 0x8000,
        IS_BOOLEAN = 0x10000,
        IS_INTEGER = 0x20000,
        IS_REAL = 0x40000,
        IS_DATE = 0x80000,
        IS_STRING = 0x100000,
        CHECKED = 0x200000,
    };
    // Levels that own a value.
    enum Owner : int { kTool = 1, kSolution = 2, kBuild = 3 };

    // One reference, held by the creator; registered as live.
    CXProperty();
    // Copies the value (a failed copy leaves VT_ERROR and raises it).
    CXProperty(LPCTSTR keypath, const VARIANT& value, LPCTSTR cookie, LPCTSTR inheritKeypath, int owner,
               DWORD options, LPCTSTR valueFormat);
    ~CXProperty() override;

    // Whether the property still exists (the dependents may name gone ones).
    static bool IsLive(const CXProperty* property);
    // A new property like this one: no data, no dependents; one reference.
    CXProperty* Duplicate() const;
    // A new property from an option's definition (keypath, value, cookie,
    // inherit keypath, options, value format) owned at `owner`; one reference.
    static CXProperty* FromDefinition(const CXPropertyTreeItem& definition, int owner);
    // The property a map holds under the key (no reference added: the map
    // keeps its own), or null for no map, no entry or another kind of value.
    static CXProperty* StoredIn(CXMapFile* map, const CString& key);
    // A stored value as text: a Property's value after its handlers, any
    // other value converted.
    static CString TextOfStored(const VARIANT& value);

    // The value after the handlers and the inheritance ran (a copy).
    VARIANT GetValue();
    // GetValue converted to the declared type.
    VARIANT GetTypedValue();
    // Through OnSet when declared; the verdict.
    bool SetValue(const VARIANT& value);
    // What an editor calls with the user's value: the display format first,
    // then SetValue, then USER_SET at the editor's level.
    bool SetValueFromEditor(const VARIANT& value, int owner, LPCTSTR displayFormat);
    bool Validate();
    // Whether `other` is an unchanged copy of this one: the same value (this
    // one's after its handlers), owner, keypath, inherit keypath, cookie and
    // options.
    bool IsEqual(CXProperty* other);
    // Runs OnEdit; true when a handler function ran.
    bool Edit();
    // The value as display text (raises when the value has no text form).
    CString FormatValue();
    // Runs the named handler with the argument (none when VT_EMPTY or
    // VT_ERROR); true when a handler function was found and ran.
    virtual bool RunHandler(LPCTSTR handler, const VARIANT& argument, VARIANT& result);
    bool HasOption(DWORD mask) const { return (m_options & mask) != 0; }
    DWORD GetOptions() const { return m_options; }
    CString GetInheritKeypath() const;
    const CString& GetKeypath() const { return m_keypath; }
    // The handler's function name for this keypath ("" for a keypath without "\").
    CString HandlerFunctionName(LPCTSTR handler) const;
    // The handler word followed by the keypath's last name, from its first
    // "[" on left out, its first letter upper case ("OnInit" + "targets" →
    // "OnInitTargets"); a keypath without "\" gives the word alone.
    static CString HandlerFunctionFor(LPCTSTR handler, const CString& keypath);
    void SetContext(CPropTree* tree) { m_context = tree; }
    // Registers with the property this one inherits from.
    void RegisterWithSource();

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    static const CLSID& ClassId();

    // Script members.
    BSTR GetType();
    BSTR GetKeypathMember();
    VARIANT GetValueMember();
    void SetValueMember(const VARIANT& value);
    VARIANT GetDataMember();
    void SetDataMember(const VARIANT& data);
    BSTR GetInheritKeypathMember();
    void SetInheritKeypathMember(LPCTSTR keypath);
    BSTR GetCookieMember();
    void SetCookieMember(LPCTSTR cookie);
    long GetOwnerMember();
    void SetOwnerMember(long owner);
    BOOL HasOptionMember(long mask);
    void AddOptionMember(long mask);
    void RemoveOptionMember(long mask);
    BSTR GetValueFormatMember();
    void SetValueFormatMember(LPCTSTR format);
    VARIANT GetPropertyMember(LPCTSTR keypath);
    DECLARE_DISPATCH_MAP()

protected:
    void OnFinalRelease() override;

private:
    // The property the keypath names in the default solution (one
    // reference), or null.
    static CXProperty* DefaultSolutionProperty(const CString& keypath);
    void CopyValueFrom(CXProperty& source);
    void AddDependent(CXProperty* dependent);

    std::vector<CXProperty*> m_dependents; // not owned
    CPropTree* m_context = nullptr;        // not owned
    VARIANT m_data;
    VARIANT m_value;
    CString m_keypath;
    CString m_cookie;
    CString m_valueFormat{u"%s"};
    DWORD m_options = 0;
    int m_owner = kTool;
    CString m_inheritKeypath;
    bool m_inHandler = false;
    bool m_inGetValue = false;
    ArchiveStreamPersist m_persist{*this, ClassId()};
};
