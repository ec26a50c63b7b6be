// A compiled Java class read into memory: names, supertypes, the source
// file, member types and lists, and the lines its code covers. Every count,
// length, tag and index is checked against the bytes: a file that does not
// fit stays not loaded, and a bad index answers empty.
#pragma once

#include "languages/java/CONSTANT_info.h"
#include "languages/java/IJavaTokenTree.h"
#include "languages/java/Method_info.h"
#include "platform/base/CString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Zip;

class CClassFile {
public:
    CClassFile() = default;

    bool LoadFromFile(LPCTSTR path);
    // The entry's bytes are read into memory.
    bool LoadFromArchiveEntry(Zip& archive, LPCTSTR entryName);
    bool LoadFromBytes(const uint8_t* bytes, size_t size);
    void Free();
    bool IsLoaded() const { return loaded; }

    // Dotted names; empty when not loaded or when the index is bad.
    std::u16string GetClassName() const;
    std::u16string GetPackage() const;
    std::u16string GetSuperclassName() const;
    std::vector<std::u16string> GetInterfaceNames() const;
    std::u16string GetSourceFile() const;
    // The pool's text at index (modified UTF-8 decoded), empty unless a text is there.
    std::u16string GetText(int index) const;

    // The type of the first field, else the first method, of that name.
    int FindMemberType(LPCTSTR name, std::u16string& type, int& isMethod) const;
    // Whether some method's line-number table holds the line; the class's dotted name.
    int FindMethodLine(int line, std::u16string& className) const;
    // Appends the member tokens to list.
    void ListMembers(int requireMask, int excludeMask, bool fields, bool methods, bool constructors, IJavaTokenTree& tree, IJavaTokenTree::Token list) const;

    // Descriptor to type text: "I" int, "[Ljava/lang/String;" java.lang.String[];
    // a method descriptor gives its result.
    static std::u16string DescriptorType(const std::u16string& descriptor);
    // "(int, java.lang.String) : void" (a constructor stops at ")").
    static std::u16string SignatureText(const std::u16string& descriptor, bool constructor);
    static std::u16string DecodeModifiedUtf8(const std::string& bytes);

    uint32_t magic = 0;
    uint32_t version = 0;
    int constantPoolCount = 0;
    std::vector<CONSTANT_info> constantPool;
    int accessFlags = 0;
    int thisClass = 0;
    int superClass = 0;
    std::vector<int> interfaces;
    std::vector<Fieldref_info> fields;
    std::vector<Method_info> methods;
    std::vector<Attribute_info> attributes;
    bool loaded = false;

private:
    std::u16string ClassNameAt(int index) const;
    bool NameIs(int nameIndex, const char* name) const;
};
