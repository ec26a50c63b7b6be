#include "templates/compiler/CContentTemplate.h"

#include "app/shared/CodePages.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/codepage.h"
#include "platform/base/utf.h"
#include "templates/compiler/ScriptStrings.h"

#include <algorithm>

namespace {
constexpr int kBegin = TemplateKind::Begin;
}

CContentTemplate::CContentTemplate(CContentTemplate* parent, COutputEdit* target, int flags)
    : CContentTemplateParser(parent, target), flags_(flags)
{
}

CContentTemplate::~CContentTemplate()
{
    delete Parent();
    if (targetFile_) std::fclose(targetFile_);
}

CContentTemplate* CContentTemplate::DetachParent()
{
    CContentTemplate* parent = Parent();
    parent_ = nullptr;
    return parent;
}

bool CContentTemplate::IsPropertyFilePath(const std::u16string& path)
{
    size_t start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
    const std::u16string_view name = std::u16string_view(path).substr(start);
    for (const std::u16string_view word : {u"properties", u"project", u"target", u"resource"})
        if (name.find(word) != std::u16string_view::npos) return true;
    return false;
}

// ---- Code and text ------------------------------------------------------------

void CContentTemplate::AppendCodeRaw(std::u16string_view text, int)
{
    if (!insideCallBody_ && Current()) Current()->Append(text);
}

std::u16string CContentTemplate::Indentation() const
{
    const size_t depth = stack_.empty() ? 0 : stack_.back()->blocks.size();
    return depth < 50 ? std::u16string(depth, u'\t') : std::u16string();
}

void CContentTemplate::NewLine()
{
    if (insideCallBody_ || propertyMode_) return;
    pending_ += u'\n';
    EmitPendingText(Current(), TemplateKind::Text);
}

void CContentTemplate::FlushPendingText(int kind)
{
    if (!Current()) return;
    EmitPendingText(Current(), kind);
    EmitLineMark();
}

// Long literal text goes out in several calls, so that no generated line
// reaches the script reader's limit; the output is the same.
void CContentTemplate::EmitPendingText(CContentOutput* section, int kind)
{
    if (propertyMode_ || insideCallBody_ || !section) return;
    const std::u16string indent = Indentation();
    const std::u16string call = u"gContext.appendOutput";
    const std::u16string kindText = vesk::Utf8ToUtf16(std::to_string(kind));
    auto emit = [&](std::u16string_view piece, bool lineEnd, const std::u16string& prefix) {
        // Split the piece (whole characters, never inside an escape).
        size_t at = 0;
        do {
            size_t take = std::min(kMaxLiteralPiece, piece.size() - at);
            if (take < piece.size() - at && take > 0 && (piece[at + take - 1] & 0xFC00) == 0xD800) --take;
            const bool last = at + take >= piece.size();
            std::u16string line = indent + call + u"(\"" + (at == 0 ? EscapedTemplateText(prefix) : u"") +
                                  EscapedTemplateText(piece.substr(at, take)) + (last && lineEnd ? u"\\n" : u"") +
                                  u"\", " + (last ? kindText : u"0") + u");\r\n";
            section->Append(line);
            at += take;
        } while (at < piece.size());
    };
    if (!pending_.empty()) {
        if (pending_.find(u'\n') != std::u16string::npos) {
            std::u16string prefix;
            if (indentPrefixes_) {
                std::vector<const CContentSource*> chain;
                for (const CContentSource* s = Source(); s; s = s->parent.get()) chain.push_back(s);
                for (auto it = chain.rbegin(); it != chain.rend(); ++it) prefix += (*it)->indentPrefix;
            }
            size_t start = 0;
            while (start < pending_.size()) {
                const size_t lf = pending_.find(u'\n', start);
                if (lf == std::u16string::npos) {
                    emit(std::u16string_view(pending_).substr(start), false, {});
                    break;
                }
                emit(std::u16string_view(pending_).substr(start, lf - start), true, prefix);
                start = lf + 1;
            }
        } else {
            emit(pending_, false, {});
        }
        pending_.clear();
    } else if (kind <= TemplateKind::CallTag) {
        section->Append(indent + call + u"(\"\", " + kindText + u");\r\n");
    }
}

void CContentTemplate::EmitLineMark()
{
    const CContentSource* s = Source();
    lineMark_ = Indentation() + u"// File: \"" + (s ? ScriptStringText(s->path) : u"") + u"\" line " +
                vesk::Utf8ToUtf16(std::to_string(s ? s->line : -1)) + u"\r\n";
    if (lineMark_ != lastLineMark_) {
        AppendCode(lineMark_, kBegin);
        lastLineMark_ = lineMark_;
    }
}

// Code copied from a template (a code tag, a script body, an included
// script) must fit the script reader's line limit.
void CContentTemplate::AppendLongCode(std::u16string_view text, int kind)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) end = text.size();
        if (end - start >= kMaxLine)
            Raise(u"A line of " + vesk::Utf8ToUtf16(std::to_string(end - start)) +
                  u" characters is too long for a script");
        start = end + 1;
    }
    AppendCodeRaw(text, kind);
}

// ---- Sections ------------------------------------------------------------------

void CContentTemplate::PushSection(int kind)
{
    if (Current()) EmitPendingText(Current(), kind);
    sections_.push_back(std::make_unique<CContentOutput>());
    stack_.push_back(sections_.back().get());
}

CContentOutput* CContentTemplate::PopSection(int kind)
{
    if (stack_.empty()) return nullptr;
    CContentOutput* removed = stack_.back();
    stack_.pop_back();
    if (!pending_.empty()) EmitPendingText(removed, kind);
    return removed;
}

CContentBlock* CContentTemplate::PushBlock(int kind)
{
    if (kind == TemplateKind::Function) PushSection(kind);
    if (!Current()) return nullptr;
    Current()->blocks.push_back(std::make_unique<CContentBlock>(kind));
    return Current()->blocks.back().get();
}

std::unique_ptr<CContentBlock> CContentTemplate::PopBlock()
{
    if (!Current() || Current()->blocks.empty()) return nullptr;
    std::unique_ptr<CContentBlock> block = std::move(Current()->blocks.back());
    Current()->blocks.pop_back();
    return block;
}

CContentBlock* CContentTemplate::TopBlock()
{
    return Current() && !Current()->blocks.empty() ? Current()->blocks.back().get() : nullptr;
}

CContentBlock* CContentTemplate::FindOpenBlock(int kind)
{
    if (!Current()) return nullptr;
    for (auto it = Current()->blocks.rbegin(); it != Current()->blocks.rend(); ++it)
        if ((*it)->kind == kind) return it->get();
    return nullptr;
}

void CContentTemplate::OpenDependencySections()
{
    sections_.push_back(std::make_unique<CContentOutput>());
    needsCompiling_ = sections_.back().get();
    needsCompiling_->Append(u"function NeedsCompiling(context, time)\r\n{\r\n"
                            u"\t//Calling program only calls to check dependent resources\r\n"
                            u"\tgContext = context;\r\n");
    if (flags_ & 2)
        needsCompiling_->Append(u"\tgContext.log(\"NeedsCompiling() called in \" + getScriptPath() + \"\\r\\n\");\r\n");
    sections_.push_back(std::make_unique<CContentOutput>());
    dependsOn_ = sections_.back().get();
    dependsOn_->Append(u"function DependsOn()\r\n{\r\n");
    if (flags_ & 2)
        dependsOn_->Append(u"\tgContext.log(\"DependsOn() called in \" + getScriptPath() + \"\\r\\n\");\r\n");
}

void CContentTemplate::CloseDependencySections()
{
    if (needsCompiling_) needsCompiling_->Append(u"\treturn false;\r\n}\r\n\r\n");
    if (dependsOn_) dependsOn_->Append(u"}\r\n\r\n");
}

void CContentTemplate::AddFileDependency(const std::u16string& path)
{
    if (!needsCompiling_) return;
    dependencies_.push_back(path);
    needsCompiling_->Append(u"\tvar file = newFile(\"" + ScriptStringText(path) + u"\");\r\n"
                            u"\tif (file == null || file.lastModified > time) return true;\r\n");
}

void CContentTemplate::RegisterScriptFunctions(std::u16string_view text)
{
    auto nameChar = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'|';
    };
    size_t at = 0;
    while ((at = text.find(u"function", at)) != std::u16string_view::npos) {
        size_t q = at + 8;
        const size_t blanks = q;
        while (q < text.size() && (text[q] == u' ' || text[q] == u'\t' || text[q] == u'\r' || text[q] == u'\n')) ++q;
        if (q == blanks) {
            at = q;
            continue;
        }
        const size_t nameStart = q;
        while (q < text.size() && nameChar(text[q])) ++q;
        if (q > nameStart) {
            auto definition = std::make_unique<CContentDefinition>();
            definition->kind = CContentDefinition::Function;
            definition->pattern = std::u16string(text.substr(nameStart, q - nameStart));
            definitions_.push_back(std::move(definition));
        }
        at = q;
    }
}

void CContentTemplate::CloseOpenBlocks()
{
    while (Current() && Current()->blocks.size() > 1) TranslateEnd();
    // Sections opened by functions left open are closed the same way.
    while (stack_.size() > 1) {
        if (Current()->blocks.empty()) {
            PopSection(TemplateKind::End);
            continue;
        }
        TranslateEnd();
        while (Current() && Current()->blocks.size() > 1) TranslateEnd();
    }
}

// ---- Target --------------------------------------------------------------------

void CContentTemplate::OpenTarget(const std::u16string& path)
{
    const std::string narrow = vesk::Utf16ToUtf8(path);
    targetPath_ = path;
    targetFile_ = std::fopen(narrow.c_str(), "wb");
    if (!targetFile_) {
        CString folder;
        if (GetFolderPart(path.c_str(), folder) && CreateDirectoryPath(folder))
            targetFile_ = std::fopen(narrow.c_str(), "wb");
    }
    if (!targetFile_) WriteText(u"Error: File " + path + u" cannot be opened for writing\n");
}

void CContentTemplate::CloseTarget()
{
    if (!targetFile_) return;
    std::fclose(targetFile_);
    targetFile_ = nullptr;
    // The script is run from its file: an open document of it is brought up
    // to date from the file rather than written in place of it.
    if (const LRESULT document =
            SendToMainFrame(UM_FIND_OPEN_DOCUMENT, 0, reinterpret_cast<LPARAM>(targetPath_.c_str())))
        SendToMainFrame(UM_RELOAD_DOCUMENT, static_cast<WPARAM>(document), 1);
}

void CContentTemplate::WriteTarget(std::u16string_view text)
{
    if (targetFile_) {
        if (text.empty()) return;
        const int size = static_cast<int>(text.size());
        const int count = ::WideCharToMultiByte(g_defaultCodePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
        if (count <= 0) return;
        std::string bytes(count, '\0');
        ::WideCharToMultiByte(g_defaultCodePage, 0, text.data(), size, bytes.data(), count, nullptr, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), targetFile_);
    } else if (memory_) {
        memory_->append(text);
    }
}

// A library's sections go into every script compiled while it is loaded:
// only this template's own sections are written and dropped.
void CContentTemplate::FlushSections(CContentTemplate* target)
{
    for (const auto& section : sections_) target->WriteTarget(section->Text());
    sections_.clear();
    stack_.clear();
    needsCompiling_ = dependsOn_ = nullptr;
    for (CContentTemplate* parent = Parent(); parent; parent = parent->Parent()) parent->WriteSections(target);
}

void CContentTemplate::WriteSections(CContentTemplate* target)
{
    for (const auto& section : sections_) target->WriteTarget(section->Text());
}

// ---- Compile operations ----------------------------------------------------------

void CContentTemplate::BeginScript(const std::u16string& templatePath)
{
    WriteTarget(u"!!Script\r\n\r\n// Generated from " + ScriptStringText(templatePath) + u" - Do Not Edit\r\n\r\n"
                u"var gContext;\r\n");
    AppendCode(u"function Generate(context)\r\n{\r\n\tgContext = context;\r\n\tDependsOn();\r\n", kBegin);
    if (flags_ & 2)
        AppendCode(u"\tgContext.log(\"Generate() called in \" + getScriptPath() + \"\\r\\n\");\r\n", kBegin);
}

void CContentTemplate::EndScript(const std::u16string& standardText)
{
    if (Current()) EmitPendingText(Current(), kBegin);
    CloseOpenBlocks();
    if (!stack_.empty()) AppendCode(u"}\r\n\r\n", kBegin);
    CloseDependencySections();
    // Libraries loaded before this compile are files it depends on.
    for (CContentTemplate* parent = Parent(); parent; parent = parent->Parent())
        for (const std::u16string& path : parent->dependencies_) AddFileDependency(path);
    FlushSections(this);
    if (!standardText.empty()) WriteTarget(standardText);
    WriteTarget(u"\r\n!!/Script\r\n");
}

bool CContentTemplate::CompileTemplateFile(const std::u16string& templatePath, const std::u16string& targetPath,
                                           const std::u16string& standardFunctions, bool record)
{
    record_ = record;
    recorded_.clear();
    if (IsPropertyFilePath(templatePath)) return CompilePropertyFile(templatePath, targetPath);
    OpenTarget(targetPath);
    CompileMain(templatePath, standardFunctions, [&] { PushIncludeSource(templatePath); });
    CloseTarget();
    return true;
}

std::u16string CContentTemplate::CompileTemplateText(const std::u16string& text, const std::u16string& templatePath,
                                                     const std::u16string& standardFunctions)
{
    record_ = false;
    recorded_.clear();
    memoryResult_.clear();
    memory_ = &memoryResult_;
    CompileMain(templatePath, standardFunctions, [&] {
        PushTextSource(text);
        // Includes are found beside the template the text belongs to, and
        // the run tells where it is as for the template's file.
        if (templatePath.empty()) return;
        source_->path = templatePath;
        AppendCode(Indentation() + u"gContext.setSourcePath(\"" + ScriptStringText(templatePath) + u"\");\r\n", kBegin);
    });
    memory_ = nullptr;
    return std::move(memoryResult_);
}

void CContentTemplate::CompileMain(const std::u16string& templatePath, const std::u16string& standardFunctions,
                                   const std::function<void()>& openSource)
{
    PushSection(kBegin);
    OpenDependencySections();
    PushBlock(kBegin);
    std::u16string standardText;
    if (!standardFunctions.empty() && ReadTextFile(standardFunctions, standardText)) {
        RegisterScriptFunctions(standardText);
        AddFileDependency(standardFunctions);
    }
    BeginScript(templatePath);
    try {
        openSource();
        TranslateStatements();
    } catch (const TemplateCompileError& error) {
        ReportLocated(error.text, Source() ? Source()->line : -1, templatePath);
    }
    source_.reset();
    EndScript(standardText);
}

bool CContentTemplate::CompilePropertyFile(const std::u16string& templatePath, const std::u16string& targetPath)
{
    propertyMode_ = true;
    PushSection(kBegin);
    OpenDependencySections();
    PushBlock(kBegin);
    OpenTarget(targetPath);
    BeginScript(templatePath);
    try {
        PushIncludeSource(templatePath);
        TranslatePropertyStatements();
    } catch (const TemplateCompileError& error) {
        ReportLocated(error.text, Source() ? Source()->line : -1, templatePath);
    }
    source_.reset();
    EndScript({});
    CloseTarget();
    propertyMode_ = false;
    return true;
}

std::u16string CContentTemplate::CompileRunFunction(const std::u16string& text)
{
    PushSection(kBegin);
    memoryResult_.clear();
    OpenDependencySections();
    PushBlock(kBegin);
    AppendCode(u"Run();\r\nfunction Run()\r\n{\r\n", kBegin);
    stopAtError_ = true;
    try {
        PushTextSource(text);
        TranslateStatements();
    } catch (const TemplateCompileError& error) {
        ReportLocated(error.text, Source() ? Source()->line : -1, u"Code segiment");
        throw;
    }
    source_.reset();
    if (Current()) EmitPendingText(Current(), kBegin);
    CloseOpenBlocks();
    AppendCode(u"}\r\n\r\n", kBegin);
    CloseDependencySections();
    memory_ = &memoryResult_;
    FlushSections(this);
    memory_ = nullptr;
    return std::move(memoryResult_);
}

void CContentTemplate::CompileLibrary(const std::u16string& name, const std::u16string& path)
{
    std::u16string resolved = path;
    ResolveTemplatePath(resolved, u"", false);
    if (name.empty() && path.find(u".js") != std::u16string::npos) {
        std::u16string text;
        if (!ReadTextFile(resolved, text)) Raise(u"The path \"" + path + u"\" is not valid");
        PushSection(TemplateKind::Include);
        RegisterScriptFunctions(text);
        AppendLongCode(text, TemplateKind::Include);
        PopSection(TemplateKind::Include);
        dependencies_.push_back(resolved);
        return;
    }
    PushSection(kBegin);
    PushBlock(kBegin);
    AppendCode(name + u"();\r\n{\r\n", kBegin);
    try {
        const std::u16string found = PushIncludeSource(path);
        dependencies_.push_back(found);
        TranslateStatements();
    } catch (const TemplateCompileError& error) {
        ReportLocated(error.text, Source() ? Source()->line : -1, path);
    }
    source_.reset();
    if (Current()) EmitPendingText(Current(), kBegin);
    CloseOpenBlocks();
    AppendCode(u"}\r\n\r\n", kBegin);
    stack_.clear();
}
