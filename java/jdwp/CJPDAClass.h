// One class of the debugged VM as far as the debugger has read it: its
// identifier and names, and its methods once asked for. Records live in the
// class registry for the length of a connection; a record whose marker is
// not kValid is treated as gone.
#pragma once

#include "java/jdwp/CJPDAField.h"
#include "java/jdwp/CJPDAIdentifier.h"

#include "platform/base/CString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CJPDAMethod;

class CJPDAClass {
public:
    static constexpr std::uint32_t kValid = 0xF1234567u;

    explicit CJPDAClass(const CJPDAIdentifier& classId);
    ~CJPDAClass();
    CJPDAClass(const CJPDAClass&) = delete;
    CJPDAClass& operator=(const CJPDAClass&) = delete;

    bool IsValid() const { return m_marker == kValid; }
    CString WideName() const;

    // Reads the methods from the VM when they are not there yet (socket
    // thread: waits for the reply while serving the connection).
    void EnsureMethods();
    CJPDAMethod* FindMethodByID(const CJPDAIdentifier& methodId);
    // The first method of that whole name.
    CJPDAMethod* FindMethodByName(const std::string& name);
    // The first method with code on that line, and the line's code index.
    CJPDAMethod* FindMethodByLine(int line, std::int64_t* codeIndex);

    std::uint32_t m_marker = kValid;
    CJPDAIdentifier m_classId;
    std::string m_signature; // empty for a record made from a name
    std::string m_name;      // dotted
    std::vector<std::unique_ptr<CJPDAMethod>> m_methods;
    bool m_methodsLoaded = false;

    // The declared fields and the superclass, read once (socket thread:
    // waits while serving the connection). False when the VM refused.
    bool EnsureFields();
    // The superclass's record, loaded when needed; null for java.lang.Object,
    // an interface or when the VM refused.
    CJPDAClass* EnsureSuperclass();
    // Whether the class or one of its superclasses declares a field.
    bool HasFields();

    std::vector<CJPDAField> m_fields;
    bool m_fieldsLoaded = false;
    CJPDAIdentifier m_superclassId{JDWPIDKind::ReferenceType};
    bool m_superclassLoaded = false;
};

// "Ljava/lang/String;" gives "java.lang.String"; any other signature (an
// array's "[I") stays as it is.
std::string SignatureToClassName(const std::string& signature);
// A dotted class name as a signature ("java.util.Date" gives
// "Ljava/util/Date;"); a text holding ';' is a signature already.
std::string ClassNameToSignature(const std::string& name);
