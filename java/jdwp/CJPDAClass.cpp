#include "java/jdwp/CJPDAClass.h"

#include "java/jdwp/CJPDALoadMethods.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPNestedWait.h"

#include "platform/base/utf.h"

#include <algorithm>

CJPDAClass::CJPDAClass(const CJPDAIdentifier& classId) : m_classId(classId) {}

CJPDAClass::~CJPDAClass() { m_marker = 0; }

CString CJPDAClass::WideName() const { return CString(vesk::Utf8ToUtf16(m_name).c_str()); }

void CJPDAClass::EnsureMethods()
{
    if (m_methodsLoaded) return;
    CJPDASession* session = CJPDASession::Active();
    if (!session) return;
    JDWPNestedWait wait;
    auto* request = new CJPDALoadMethods(this);
    std::shared_ptr<bool> finished = request->m_finished;
    session->QueueUrgentCommand(request);
    wait.Until([&] { return m_methodsLoaded || *finished; });
}

CJPDAMethod* CJPDAClass::FindMethodByID(const CJPDAIdentifier& methodId)
{
    EnsureMethods();
    for (auto& method : m_methods)
        if (method->m_methodId == methodId) return method.get();
    return nullptr;
}

CJPDAMethod* CJPDAClass::FindMethodByName(const std::string& name)
{
    EnsureMethods();
    for (auto& method : m_methods)
        if (method->m_name == name) return method.get();
    return nullptr;
}

CJPDAMethod* CJPDAClass::FindMethodByLine(int line, std::int64_t* codeIndex)
{
    EnsureMethods();
    for (auto& method : m_methods) {
        method->EnsureLineTable();
        if (method->HasLine(line, codeIndex)) return method.get();
    }
    return nullptr;
}

std::string SignatureToClassName(const std::string& signature)
{
    if (signature.size() < 2 || signature.front() != 'L' || signature.back() != ';') return signature;
    std::string name = signature.substr(1, signature.size() - 2);
    std::replace(name.begin(), name.end(), '/', '.');
    return name;
}

std::string ClassNameToSignature(const std::string& name)
{
    if (name.find(';') != std::string::npos) return name;
    std::string signature = "L" + name + ";";
    std::replace(signature.begin(), signature.end(), '.', '/');
    return signature;
}
