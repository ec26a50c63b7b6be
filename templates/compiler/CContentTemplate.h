// The template compiler: drives the parser over a template, turns its text
// into output calls and its statements into script code gathered in
// sections, and writes the finished generated script to a file (an open
// document of it then reloads) or a string.
//
// A generated script defines Generate(context), NeedsCompiling(context,
// time) and DependsOn(); these three are always complete, even when the
// template holds errors (each error is a located line in the message target).
#pragma once

#include "templates/compiler/CContentDefinition.h"
#include "templates/compiler/CContentOutput.h"
#include "templates/compiler/CContentTemplateParser.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CContentTemplate : public CContentTemplateParser {
public:
    // Flag 2 adds log calls to the generated functions.
    CContentTemplate(CContentTemplate* parent, COutputEdit* target, int flags);
    ~CContentTemplate() override;

    bool CompileTemplateFile(const std::u16string& templatePath, const std::u16string& targetPath,
                             const std::u16string& standardFunctions, bool record);
    // The generated script of a template's text (an editor's, saved or not)
    // as a string; `templatePath` names it in messages and locates its includes.
    std::u16string CompileTemplateText(const std::u16string& text, const std::u16string& templatePath,
                                       const std::u16string& standardFunctions);
    bool CompilePropertyFile(const std::u16string& templatePath, const std::u16string& targetPath);
    // The script that defines and calls Run(); a compile error is reported
    // and thrown on as TemplateCompileError.
    std::u16string CompileRunFunction(const std::u16string& text);
    void CompileLibrary(const std::u16string& name, const std::u16string& path);

    // Whether a template path names a property file (tested on the file name).
    static bool IsPropertyFilePath(const std::u16string& path);

    const std::map<std::u16string, std::u16string>& RecordedReferences() const { return recorded_; }
    CContentTemplate* Parent() const { return static_cast<CContentTemplate*>(parent_); }
    // Detaches the parent so that deleting this template keeps it alive.
    CContentTemplate* DetachParent();
    // The files the script read (its NeedsCompiling tests).
    const std::vector<std::u16string>& Dependencies() const { return dependencies_; }

    // Expressions (exposed for tests).
    std::u16string TranslateExpression(std::u16string_view text);
    static std::u16string MakeValuePath(std::u16string_view name);
    static std::u16string SanitizeVariableName(std::u16string_view text);
    bool MatchLinePattern(CContentDefinition& definition, std::u16string_view text) const;

    // Longest text a generated string literal carries on one line.
    static constexpr size_t kMaxLiteralPiece = 1000;
    // The script reader refuses lines this long.
    static constexpr size_t kMaxLine = 4095;

protected:
    void AppendCodeRaw(std::u16string_view text, int kind) override;
    std::u16string Indentation() const override;
    void NewLine() override;
    void FlushPendingText(int kind) override;

private:
    // Target
    void OpenTarget(const std::u16string& path);
    void CloseTarget();
    void WriteTarget(std::u16string_view text);
    void FlushSections(CContentTemplate* target);
    void WriteSections(CContentTemplate* target);

    // Sections and blocks
    void PushSection(int kind);
    CContentOutput* PopSection(int kind);
    CContentBlock* PushBlock(int kind);
    std::unique_ptr<CContentBlock> PopBlock();
    CContentBlock* TopBlock();
    CContentBlock* FindOpenBlock(int kind);
    CContentOutput* Current() { return stack_.empty() ? nullptr : stack_.back(); }
    void EmitPendingText(CContentOutput* section, int kind);
    void EmitLineMark();
    void OpenDependencySections();
    void CloseDependencySections();
    void AddFileDependency(const std::u16string& path);
    void RegisterScriptFunctions(std::u16string_view text);
    void CloseOpenBlocks();
    void CompileMain(const std::u16string& templatePath, const std::u16string& standardFunctions,
                     const std::function<void()>& openSource);
    void BeginScript(const std::u16string& templatePath);
    void EndScript(const std::u16string& standardText);
    void AppendLongCode(std::u16string_view text, int kind);

    // Statements
    void TranslateStatements();
    void TranslatePropertyStatements();
    void Translate(int token);
    void MovePastTagEnd(size_t end);
    void MovePastFirstTagEnd();
    void MovePastTagLine(size_t from);
    std::u16string ResolveArgumentPath(std::u16string text, bool lookup);
    void TranslateIf();
    void TranslateFor();
    void TranslateForEach();
    void TranslateElseIf();
    void TranslateElse();
    void TranslateEnd();
    void TranslateOpen();
    void TranslateClose();
    void TranslateInclude();
    void TranslateLoad();
    void TranslateParse();
    void TranslateGenerate(bool insert);
    void TranslateDepends();
    void TranslateAssignmentTag();
    void TranslateCode();
    void TranslateValue();
    void SkipComment();
    void SkipDirective();
    void TranslateIndent();
    void TranslateScript();
    void TranslateAssignment(size_t start, size_t end, bool propertyForm);
    bool ParenthesisedArgument(std::u16string& argument, size_t& close);

    // Functions, parsers and named content
    CContentDefinition* FindDefinition(std::u16string_view text);
    void ApplyDefinition(CContentDefinition& definition, bool atCallTag);
    std::u16string CallPrefix(bool atCallTag) const;
    void EmitFunctionCall(bool atCallTag);
    void ApplyParser(bool atCallTag, const std::u16string& matched, CContentDefinition& definition);
    void TranslateFunction();
    void TranslateParser();
    CContentBlock* OpenNamedBlock(int kind);
    void TranslateCall();
    void TranslateParam();
    void TranslateUse();
    void CaptureContent(size_t end, CContentBlock& block, CContentBlock& callBlock);
    void EndCall(std::unique_ptr<CContentBlock> block);
    void EndParam(std::unique_ptr<CContentBlock> block);
    std::u16string TranslateReferenceTail(std::u16string_view text, size_t& i);

    std::u16string lineMark_, lastLineMark_;
    std::u16string pending_;
    std::vector<std::u16string> outputVariables_;
    FILE* targetFile_ = nullptr;
    std::u16string targetPath_;
    std::vector<CContentOutput*> stack_;
    std::vector<std::unique_ptr<CContentOutput>> sections_;
    int flags_ = 0;
    bool propertyMode_ = false;
    bool record_ = false;
    bool insideCallBody_ = false;
    bool indentPrefixes_ = true;
    // A run function stops at its first error; a template goes on after it.
    bool stopAtError_ = false;
    CContentOutput* needsCompiling_ = nullptr;
    CContentOutput* dependsOn_ = nullptr;
    std::u16string* memory_ = nullptr;
    std::u16string memoryResult_;
    std::map<std::u16string, std::u16string> recorded_;
    std::vector<std::unique_ptr<CContentDefinition>> definitions_; // newest last
    std::vector<std::u16string> dependencies_;
};
