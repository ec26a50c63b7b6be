// The Java grammar (the language as of version 5), with the parser's
// actions beside their productions. Bison makes only the tables and the
// action function from it (ParserSkeleton.m4); the driver, shared with
// the C# parser, is ParseDriver.h, run by JavaParse.cpp. The tables
// number the productions in the order written here, from 2 (rule 1 is the
// start rule); no production is empty.
%expect 16
%define api.prefix {JavaGrammar}

%{
#include "languages/java/JavaParse.h"
#include "languages/java/ParseTables.h"

using ParserContext = JavaParse;
using ParserValue = JavaParseValue;
%}

%token T_ABSTRACT 257
%token T_BOOLEAN 258
%token T_BREAK 259
%token T_BYTE 260
%token T_BYVALUE 261
%token T_CASE 262
%token T_CATCH 263
%token T_CHAR 264
%token T_CLASS 265
%token T_CONST 266
%token T_CONTINUE 267
%token T_DEFAULT 268
%token T_DO 269
%token T_DOUBLE 270
%token T_ELSE 271
%token T_EXTENDS 272
%token T_FINAL 273
%token T_FINALLY 274
%token T_FLOAT 275
%token T_FOR 276
%token T_GOTO 277
%token T_IF 278
%token T_IMPLEMENTS 279
%token T_IMPORT 280
%token T_INSTANCEOF 281
%token T_INT 282
%token T_INTERFACE 283
%token T_LONG 284
%token T_NATIVE 285
%token T_NEW 286
%token T_PACKAGE 287
%token T_PRIVATE 288
%token T_PROTECTED 289
%token T_PUBLIC 290
%token T_RETURN 291
%token T_SHORT 292
%token T_STATIC 293
%token T_SWITCH 294
%token T_SYNCHRONIZED 295
%token T_THREADSAFE 296
%token T_THROW 297
%token T_THROWS 298
%token T_TRANSIENT 299
%token T_TRY 300
%token T_VOLATILE 301
%token T_WHILE 302
%token T_OP_INC 303
%token T_OP_DEC 304
%token T_OP_SHL 305
%token T_OP_SHR 306
%token T_OP_SHRR 307
%token T_OP_GE 308
%token T_OP_LE 309
%token T_OP_EQ 310
%token T_OP_NE 311
%token T_OP_LAND 312
%token T_OP_LOR 313
%token T_ASS_MUL 314
%token T_ASS_DIV 315
%token T_ASS_MOD 316
%token T_ASS_ADD 317
%token T_ASS_SUB 318
%token T_ASS_SHL 319
%token T_ASS_SHR 320
%token T_ASS_SHRR 321
%token T_ASS_AND 322
%token T_ASS_XOR 323
%token T_ASS_OR 324
%token T_IDENTIFIER 325
%token T_INTEGER_LITERAL 326
%token T_FLOAT_LITERAL 327
%token T_STRING_LITERAL 328
%token T_CHAR_LITERAL 329
%token T_BOOLEAN_LITERAL 330
%token T_NULL_LITERAL 331
%token T_START_TEMLATE 332
%token T_END_TEMLATE 333
%token T_VOID 334
%token T_SUPER 335
%token T_THIS 336
%token T_ASSERT 337
%token T_VARARGS 338
%token T_ENUM 339
%token T_STRICTFP 340

%start CompilationUnit

%%

Literal
    : T_INTEGER_LITERAL
    | T_FLOAT_LITERAL
    | T_BOOLEAN_LITERAL
    | T_CHAR_LITERAL
    | T_STRING_LITERAL
    | T_NULL_LITERAL
    ;

Semicolons
    : ';'
    | Semicolons ';'
    ;

Type
    : PrimitiveType { P.Sink->OnType($1); }
    | ReferenceType { P.Sink->OnType($1); }
    ;

PrimitiveType
    : NumericType
    | T_BOOLEAN { $$.Append(u"boolean"); }
    ;

NumericType
    : IntegralType
    | FloatingPointType
    ;

IntegralType
    : T_BYTE { $$.Append(u"byte"); }
    | T_SHORT { $$.Append(u"short"); }
    | T_INT { $$.Append(u"int"); }
    | T_LONG { $$.Append(u"long"); }
    | T_CHAR { $$.Append(u"char"); }
    ;

FloatingPointType
    : T_DOUBLE { $$.Append(u"double"); }
    | T_FLOAT { $$.Append(u"float"); }
    ;

ReferenceType
    : ClassType
    | ArrayType
    ;

ClassType
    : Name
    | Name TypeArguments
    ;

TypeArguments
    : T_START_TEMLATE TypeArgumentList T_END_TEMLATE
    ;

TypeArgumentList
    : TypeArgument
    | TypeArgumentList ',' TypeArgument
    ;

TypeArgument
    : ReferenceType
    | Wildcard
    ;

Wildcard
    : '?'
    | '?' WildcardBound
    ;

WildcardBound
    : T_EXTENDS ReferenceType
    | T_SUPER ReferenceType
    ;

ClassOrInterfaceType
    : ClassType
    ;

InterfaceType
    : ClassType { P.Types.push_back(std::make_unique<JavaParseValue>($1)); }
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

ArrayType
    : PrimitiveType Dims { $$.AppendName($2); $$.TakePosition($2); }
    | Name Dims { $$.AppendName($2); $$.TakePosition($2); }
    ;

Dims
    : '[' ']' { $$.Append(u"[]"); }
    | Dims '[' ']' { $$.Append(u"[]"); }
    ;

TypeParameters
    : T_START_TEMLATE TypeParameterList T_END_TEMLATE
    ;

TypeParameterList
    : TypeParameter
    | TypeParameterList ',' TypeParameter
    ;

TypeParameter
    : Name
    | Name TypeBound
    ;

TypeBound
    : T_EXTENDS ClassType { P.Types.clear(); }
    | T_EXTENDS ClassType AdditionalBoundList { P.Types.clear(); }
    ;

AdditionalBoundList
    : AdditionalBound AdditionalBoundList
    | AdditionalBound
    ;

AdditionalBound
    : '&' InterfaceType { P.Types.clear(); }
    ;

Name
    : SimpleName
    | QualifiedName
    ;

SimpleName
    : T_IDENTIFIER { $$.TakeText(); }
    ;

QualifiedName
    : Name '.' T_IDENTIFIER { P.AppendMember($$, $3); }
    | Name '.' T_THIS { $$.Append(u".this"); }
    | Name '.' T_CLASS { $$.Append(u".class"); }
    | Name '.' TypeArguments T_IDENTIFIER { P.AppendMember($$, $4); }
    ;

CompilationUnit
    : PackageDeclaration ImportDeclarations TypeDeclarations
    | PackageDeclaration ImportDeclarations
    | PackageDeclaration TypeDeclarations
    | ImportDeclarations TypeDeclarations
    | PackageDeclaration
    | ImportDeclarations
    | TypeDeclarations
    ;

PackageDeclaration
    : T_PACKAGE Name ';' { P.Sink->SetPackage($2.Name); }
    | Annotation T_PACKAGE Name ';' { P.Sink->SetPackage($3.Name); }
    ;

ImportDeclarations
    : ImportDeclaration
    | ImportDeclarations ImportDeclaration
    ;

TypeDeclarations
    : TypeDeclaration
    | TypeDeclarations TypeDeclaration
    ;

ImportDeclaration
    : T_IMPORT Name ';' { P.Sink->AddImport($2.Name); }
    | T_IMPORT Name '.' '*' ';' { P.Sink->AddImportOnDemand($2.Name); }
    | T_IMPORT T_STATIC Name ';' { P.Sink->AddImport($3.Name); }
    | T_IMPORT T_STATIC Name '.' '*' ';' { P.Sink->AddImportOnDemand($3.Name); }
    ;

TypeDeclaration
    : ClassDeclaration
    | InterfaceDeclaration
    | ';'
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

Modifiers
    : Modifier
    | Modifiers Modifier { $$.Modifiers |= $2.Modifiers; }
    ;

Modifier
    : T_ABSTRACT { $$.Modifiers = 1; }
    | T_FINAL { $$.Modifiers = 2; }
    | T_PUBLIC { $$.Modifiers = 4; }
    | T_PROTECTED { $$.Modifiers = 8; }
    | T_PRIVATE { $$.Modifiers = 16; }
    | T_STATIC { $$.Modifiers = 32; }
    | T_TRANSIENT { $$.Modifiers = 64; }
    | T_VOLATILE { $$.Modifiers = 128; }
    | T_NATIVE { $$.Modifiers = 256; }
    | T_SYNCHRONIZED { $$.Modifiers = 512; }
    | T_STRICTFP { $$.Modifiers = 0; }
    | Annotation { $$.Modifiers = 1024; }
    ;

ClassDeclaration
    : ClassHeader ClassBody { if (!P.Sink->EndClass($2)) return false; }
    | ClassHeader ClassBody Semicolons { if (!P.Sink->EndClass($2)) return false; }
    | EnumHeader EnumBody { if (!P.Sink->EndClass($2)) return false; }
    | EnumHeader EnumBody Semicolons { if (!P.Sink->EndClass($2)) return false; }
    ;

EnumHeader
    : T_ENUM T_IDENTIFIER { if (!P.BeginClass($2, nullptr, 0 | kJavaEnumBit)) return false; }
    | Modifiers T_ENUM T_IDENTIFIER { if (!P.BeginClass($3, nullptr, $1.Modifiers | kJavaEnumBit)) return false; }
    | T_ENUM T_IDENTIFIER Interfaces { if (!P.BeginClass($2, nullptr, 0 | kJavaEnumBit)) return false; }
    | Modifiers T_ENUM T_IDENTIFIER Interfaces { if (!P.BeginClass($3, nullptr, $1.Modifiers | kJavaEnumBit)) return false; }
    ;

EnumBody
    : '{' '}' { $$ = $2; }
    | '{' EnumConstants '}' { $$ = $3; }
    | '{' EnumConstants ',' '}' { $$ = $4; }
    | '{' EnumConstants ',' EnumBodyDeclarations '}' { $$ = $5; }
    | '{' EnumConstants EnumBodyDeclarations '}' { $$ = $4; }
    | '{' ',' '}' { $$ = $3; }
    | '{' ',' EnumBodyDeclarations '}' { $$ = $4; }
    | '{' EnumBodyDeclarations '}' { $$ = $3; }
    ;

EnumConstants
    : EnumConstant
    | EnumConstants ',' EnumConstant
    ;

EnumConstant
    : T_IDENTIFIER
    | T_IDENTIFIER Arguments
    | T_IDENTIFIER ClassBody
    | T_IDENTIFIER Arguments ClassBody
    ;

Arguments
    : '(' ')'
    | '(' ArgumentList ')'
    ;

EnumBodyDeclarations
    : ';'
    | ';' ClassBodyDeclarations
    ;

ClassHeader
    : Modifiers T_CLASS T_IDENTIFIER Super Interfaces { if (!P.BeginClass($3, &$4, $1.Modifiers)) return false; }
    | Modifiers T_CLASS T_IDENTIFIER TypeParameters Super Interfaces { if (!P.BeginClass($3, &$5, $1.Modifiers)) return false; }
    | Modifiers T_CLASS T_IDENTIFIER Super { if (!P.BeginClass($3, &$4, $1.Modifiers)) return false; }
    | Modifiers T_CLASS T_IDENTIFIER TypeParameters Super { if (!P.BeginClass($3, &$5, $1.Modifiers)) return false; }
    | Modifiers T_CLASS T_IDENTIFIER Interfaces { if (!P.BeginClass($3, nullptr, $1.Modifiers)) return false; }
    | Modifiers T_CLASS T_IDENTIFIER TypeParameters Interfaces { if (!P.BeginClass($3, nullptr, $1.Modifiers)) return false; }
    | T_CLASS T_IDENTIFIER Super Interfaces { if (!P.BeginClass($2, &$3, 0)) return false; }
    | T_CLASS T_IDENTIFIER TypeParameters Super Interfaces { if (!P.BeginClass($2, &$4, 0)) return false; }
    | Modifiers T_CLASS T_IDENTIFIER { if (!P.BeginClass($3, nullptr, $1.Modifiers)) return false; }
    | Modifiers T_CLASS T_IDENTIFIER TypeParameters { if (!P.BeginClass($3, nullptr, $1.Modifiers)) return false; }
    | T_CLASS T_IDENTIFIER Super { if (!P.BeginClass($2, &$3, 0)) return false; }
    | T_CLASS T_IDENTIFIER TypeParameters Super { if (!P.BeginClass($2, &$4, 0)) return false; }
    | T_CLASS T_IDENTIFIER Interfaces { if (!P.BeginClass($2, nullptr, 0)) return false; }
    | T_CLASS T_IDENTIFIER TypeParameters Interfaces { if (!P.BeginClass($2, nullptr, 0)) return false; }
    | T_CLASS T_IDENTIFIER { if (!P.BeginClass($2, nullptr, 0)) return false; }
    | T_CLASS T_IDENTIFIER TypeParameters { if (!P.BeginClass($2, nullptr, 0)) return false; }
    ;

Super
    : T_EXTENDS ClassOrInterfaceType { $$ = $2; }
    ;

Interfaces
    : T_IMPLEMENTS InterfaceTypeList
    ;

InterfaceTypeList
    : InterfaceType
    | InterfaceTypeList ',' InterfaceType
    ;

AnonymousClassBodyStart
    : '{' { if (!P.BeginAnonymousClass()) return false; }
    ;

AnonymousClassBody
    : AnonymousClassBodyStart ClassBodyDeclarations '}' { $$ = $3; }
    | AnonymousClassBodyStart '}' { $$ = $2; }
    ;

ClassBody
    : '{' ClassBodyDeclarations '}' { $$ = $3; }
    | '{' '}' { $$ = $2; }
    ;

ClassBodyDeclarations
    : ClassBodyDeclaration
    | ClassBodyDeclarations ClassBodyDeclaration
    ;

ClassBodyDeclaration
    : ClassMemberDeclaration
    | StaticInitializer
    | ConstructorDeclaration
    | Block
    ;

ClassMemberDeclaration
    : FieldDeclaration
    | MethodDeclaration
    | MethodDeclaration ';'
    | InterfaceDeclaration
    | ClassDeclaration
    ;

FieldDeclaration
    : FieldVariableDeclaration ';'
    | ';'
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

FieldVariableDeclaration
    : Modifiers Type VariableDeclarators { if (!P.AddFields($3, $2, $1.Modifiers, false)) return false; }
    | Type VariableDeclarators { if (!P.AddFields($2, $1, 0, false)) return false; }
    ;

VariableDeclarators
    : VariableDeclarator
    | VariableDeclarators ',' VariableDeclarator { P.Declarators.push_back(std::make_unique<JavaParseValue>($3)); }
    ;

VariableDeclarator
    : VariableDeclaratorId
    | VariableDeclaratorAssign VariableInitializer { P.PendingName.clear(); }
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

VariableDeclaratorAssign
    : VariableDeclaratorId '=' { P.PendingName.assign($1.Name, static_cast<size_t>($1.NameLength)); }
    ;

VariableDeclaratorId
    : T_IDENTIFIER { $$.TakeText(); }
    | VariableDeclaratorId '[' ']' { $$.Append(u"[]"); }
    ;

VariableInitializer
    : Expression
    | ArrayInitializer
    ;

MethodDeclaration
    : MethodHeader MethodBody { if (!P.Sink->EndMethod($2)) return false; }
    ;

MethodHeader
    : Modifiers Type MethodDeclarator { if (!P.AddMethod($1.Modifiers, $2, $3, nullptr)) return false; }
    | Modifiers TypeParameters Type MethodDeclarator { if (!P.AddMethod($1.Modifiers, $3, $4, nullptr)) return false; }
    | Modifiers Type MethodDeclarator Throws { if (!P.AddMethod($1.Modifiers, $2, $3, &$4)) return false; }
    | Modifiers TypeParameters Type MethodDeclarator Throws { if (!P.AddMethod($1.Modifiers, $3, $4, &$5)) return false; }
    | Type MethodDeclarator { if (!P.AddMethod(0, $1, $2, nullptr)) return false; }
    | TypeParameters Type MethodDeclarator { if (!P.AddMethod(0, $2, $3, nullptr)) return false; }
    | Type MethodDeclarator Throws { if (!P.AddMethod(0, $1, $2, &$3)) return false; }
    | TypeParameters Type MethodDeclarator Throws { if (!P.AddMethod(0, $2, $3, &$4)) return false; }
    | Modifiers T_VOID MethodDeclarator { $2.TakeText(); if (!P.AddMethod($1.Modifiers, $2, $3, nullptr)) return false; }
    | Modifiers TypeParameters T_VOID MethodDeclarator { $3.TakeText(); if (!P.AddMethod($1.Modifiers, $3, $4, nullptr)) return false; }
    | Modifiers T_VOID MethodDeclarator Throws { $2.TakeText(); if (!P.AddMethod($1.Modifiers, $2, $3, &$4)) return false; }
    | Modifiers TypeParameters T_VOID MethodDeclarator Throws { $3.TakeText(); if (!P.AddMethod($1.Modifiers, $3, $4, &$5)) return false; }
    | T_VOID MethodDeclarator { $1.TakeText(); if (!P.AddMethod(0, $1, $2, nullptr)) return false; }
    | TypeParameters T_VOID MethodDeclarator { $2.TakeText(); if (!P.AddMethod(0, $2, $3, nullptr)) return false; }
    | T_VOID MethodDeclarator Throws { $1.TakeText(); if (!P.AddMethod(0, $1, $2, &$3)) return false; }
    | TypeParameters T_VOID MethodDeclarator Throws { $2.TakeText(); if (!P.AddMethod(0, $2, $3, &$4)) return false; }
    ;

MethodDeclarator
    : T_IDENTIFIER '(' FormalParameterList ')' { $$.TakeText(); P.PoolAppend($$, $3); }
    | T_IDENTIFIER '(' ')' { $$.TakeText(); }
    | MethodDeclarator '[' ']' { $$.TakeText(); $$.Append(u"[]"); }
    ;

FormalParameterList
    : LastFormalParameter
    | FormalParameters ',' LastFormalParameter { P.PoolAppend($$, $3, 1); }
    ;

LastFormalParameter
    : Type VariableDeclaratorId { P.MakeParameter($$, nullptr, $1, $2, false); }
    | Modifiers Type VariableDeclaratorId { P.MakeParameter($$, &$1, $2, $3, false); }
    | Modifiers Type T_VARARGS VariableDeclaratorId { P.MakeParameter($$, &$1, $2, $4, true); }
    | Type T_VARARGS VariableDeclaratorId { P.MakeParameter($$, nullptr, $1, $3, true); }
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

FormalParameters
    : FormalParameter
    | FormalParameters ',' FormalParameter { P.PoolAppend($$, $3, 1); }
    ;

FormalParameter
    : Type VariableDeclaratorId { P.MakeParameter($$, nullptr, $1, $2, false); }
    | Modifiers Type VariableDeclaratorId { P.MakeParameter($$, &$1, $2, $3, false); }
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

Throws
    : T_THROWS ClassTypeList { $$ = $2; }
    ;

ClassTypeList
    : ClassOrInterfaceType
    | ClassTypeList ',' ClassOrInterfaceType { P.AppendListed($$, $3); }
    ;

MethodBody
    : Block
    | ';'
    ;

StaticInitializer
    : T_STATIC Block
    ;

ConstructorDeclaration
    : ConstructorDeclarator ConstructorBody { if (!P.Sink->EndConstructor($2)) return false; }
    | ConstructorDeclarator ConstructorBody ';' { if (!P.Sink->EndConstructor($2)) return false; }
    ;

ConstructorDeclarator
    : Modifiers SimpleName '(' FormalParameterList ')' { if (!P.AddConstructor($1.Modifiers, $2, &$4, nullptr)) return false; }
    | Modifiers TypeParameters SimpleName '(' FormalParameterList ')' { if (!P.AddConstructor($1.Modifiers, $3, &$5, nullptr)) return false; }
    | Modifiers SimpleName '(' FormalParameterList ')' Throws { if (!P.AddConstructor($1.Modifiers, $2, &$4, &$6)) return false; }
    | Modifiers TypeParameters SimpleName '(' FormalParameterList ')' Throws { if (!P.AddConstructor($1.Modifiers, $3, &$5, &$7)) return false; }
    | Modifiers SimpleName '(' ')' { if (!P.AddConstructor($1.Modifiers, $2, nullptr, nullptr)) return false; }
    | Modifiers TypeParameters SimpleName '(' ')' { if (!P.AddConstructor($1.Modifiers, $3, nullptr, nullptr)) return false; }
    | Modifiers SimpleName '(' ')' Throws { if (!P.AddConstructor($1.Modifiers, $2, nullptr, &$5)) return false; }
    | Modifiers TypeParameters SimpleName '(' ')' Throws { if (!P.AddConstructor($1.Modifiers, $3, nullptr, &$6)) return false; }
    | SimpleName '(' FormalParameterList ')' { if (!P.AddConstructor(0, $1, &$3, nullptr)) return false; }
    | TypeParameters SimpleName '(' FormalParameterList ')' { if (!P.AddConstructor(0, $2, &$4, nullptr)) return false; }
    | SimpleName '(' FormalParameterList ')' Throws { if (!P.AddConstructor(0, $1, &$3, &$5)) return false; }
    | TypeParameters SimpleName '(' FormalParameterList ')' Throws { if (!P.AddConstructor(0, $2, &$4, &$6)) return false; }
    | SimpleName '(' ')' { if (!P.AddConstructor(0, $1, nullptr, nullptr)) return false; }
    | TypeParameters SimpleName '(' ')' { if (!P.AddConstructor(0, $2, nullptr, nullptr)) return false; }
    | SimpleName '(' ')' Throws { if (!P.AddConstructor(0, $1, nullptr, &$4)) return false; }
    | TypeParameters SimpleName '(' ')' Throws { if (!P.AddConstructor(0, $2, nullptr, &$5)) return false; }
    ;

ConstructorBody
    : '{' ExplicitConstructorInvocation BlockStatements '}' { $$ = $4; }
    | '{' BlockStatements '}' { $$ = $3; }
    | '{' ExplicitConstructorInvocation '}' { $$ = $3; }
    | '{' '}' { $$ = $2; }
    ;

ExplicitConstructorInvocation
    : T_THIS '(' ArgumentList ')' ';'
    | T_THIS '(' ')' ';'
    | TypeArguments T_THIS '(' ArgumentList ')' ';'
    | TypeArguments T_THIS '(' ')' ';'
    | T_SUPER '(' ArgumentList ')' ';'
    | T_SUPER '(' ')' ';'
    | TypeArguments T_SUPER '(' ArgumentList ')' ';'
    | TypeArguments T_SUPER '(' ')' ';'
    | Primary '.' T_SUPER '(' ')' ';'
    | Primary '.' T_SUPER '(' ArgumentList ')' ';'
    | Primary '.' TypeArguments T_SUPER '(' ')' ';'
    | Primary '.' TypeArguments T_SUPER '(' ArgumentList ')' ';'
    ;

InterfaceDeclaration
    : InterfaceHeader InterfaceBody { P.Types.clear(); if (!P.Sink->EndInterface($2)) return false; }
    | AnnotationTypeHeader AnnotationTypeBody { P.Types.clear(); if (!P.Sink->EndInterface($2)) return false; }
    ;

InterfaceHeader
    : Modifiers T_INTERFACE T_IDENTIFIER { if (!P.BeginInterface($3, $1.Modifiers)) return false; }
    | Modifiers T_INTERFACE T_IDENTIFIER TypeParameters { if (!P.BeginInterface($3, $1.Modifiers)) return false; }
    | T_INTERFACE T_IDENTIFIER { if (!P.BeginInterface($2, 0)) return false; }
    | T_INTERFACE T_IDENTIFIER TypeParameters { if (!P.BeginInterface($2, 0)) return false; }
    | Modifiers T_INTERFACE T_IDENTIFIER ExtendsInterfaces { if (!P.BeginInterface($3, $1.Modifiers)) return false; }
    | Modifiers T_INTERFACE T_IDENTIFIER TypeParameters ExtendsInterfaces { if (!P.BeginInterface($3, $1.Modifiers)) return false; }
    | T_INTERFACE T_IDENTIFIER ExtendsInterfaces { if (!P.BeginInterface($2, 0)) return false; }
    | T_INTERFACE T_IDENTIFIER TypeParameters ExtendsInterfaces { if (!P.BeginInterface($2, 0)) return false; }
    ;

ExtendsInterfaces
    : T_EXTENDS InterfaceType
    | ExtendsInterfaces ',' InterfaceType
    ;

InterfaceBody
    : '{' InterfaceMemberDeclarations '}' { $$ = $3; }
    | '{' '}' { $$ = $2; }
    | '{' InterfaceMemberDeclarations '}' ';' { $$ = $3; }
    | '{' '}' ';' { $$ = $2; }
    ;

InterfaceMemberDeclarations
    : InterfaceMemberDeclaration
    | InterfaceMemberDeclarations InterfaceMemberDeclaration
    ;

InterfaceMemberDeclaration
    : ConstantDeclaration
    | AbstractMethodDeclaration
    | InterfaceDeclaration
    | ClassDeclaration
    ;

ConstantDeclaration
    : FieldDeclaration
    ;

AbstractMethodDeclaration
    : MethodHeader ';' { if (!P.Sink->EndMethod($2)) return false; }
    ;

ArrayInitializer
    : '{' '}'
    | '{' VariableInitializers '}'
    | '{' VariableInitializers ',' '}'
    ;

VariableInitializers
    : VariableInitializer
    | VariableInitializers ',' VariableInitializer
    ;

Block
    : '{' BlockStatements '}' { $$ = $3; }
    | '{' '}' { $$ = $2; }
    | '{' BlockStatements '}' ';' { $$ = $3; }
    | '{' '}' ';' { $$ = $2; }
    ;

BlockStatements
    : BlockStatement
    | BlockStatements BlockStatement
    ;

BlockStatement
    : LocalVariableDeclarationStatement
    | Statement
    | ClassDeclaration
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

LocalVariableDeclarationStatement
    : LocalVariableDeclaration ';'
    ;

LocalVariableDeclaration
    : Type VariableDeclarators { if (!P.AddFields($2, $1, 0, true)) return false; }
    | Modifiers Type VariableDeclarators { if (!P.AddFields($3, $2, $1.Modifiers, true)) return false; }
    ;

Statement
    : StatementWithoutTrailingSubstatement
    | LabeledStatement
    | IfThenStatement
    | IfThenElseStatement
    | WhileStatement
    | ForStatement
    ;

StatementNoShortIf
    : StatementWithoutTrailingSubstatement
    | LabeledStatementNoShortIf
    | IfThenElseStatementNoShortIf
    | WhileStatementNoShortIf
    | ForStatementNoShortIf
    ;

StatementWithoutTrailingSubstatement
    : Block
    | EmptyStatement
    | ExpressionStatement
    | SwitchStatement
    | DoStatement
    | BreakStatement
    | ContinueStatement
    | ReturnStatement
    | SynchronizedStatement
    | ThrowStatement
    | TryStatement
    | AssertStatement
    ;

AssertStatement
    : T_ASSERT Expression ';'
    | T_ASSERT Expression ':' Expression ';'
    ;

EmptyStatement
    : ';'
    ;

LabeledStatement
    : T_IDENTIFIER ':' Statement
    ;

LabeledStatementNoShortIf
    : T_IDENTIFIER ':' StatementNoShortIf
    ;

ExpressionStatement
    : StatementExpression ';'
    ;

StatementExpression
    : Assignment
    | PreIncrementExpression
    | PreDecrementExpression
    | PostIncrementExpression
    | PostDecrementExpression
    | MethodInvocation
    | ClassInstanceCreationExpression
    ;

IfThenStatement
    : T_IF '(' Expression ')' Statement
    ;

IfThenElseStatement
    : T_IF '(' Expression ')' StatementNoShortIf T_ELSE Statement
    ;

IfThenElseStatementNoShortIf
    : T_IF '(' Expression ')' StatementNoShortIf T_ELSE StatementNoShortIf
    ;

SwitchStatement
    : T_SWITCH '(' Expression ')' SwitchBlock
    ;

SwitchBlock
    : '{' SwitchBlockStatementGroups SwitchLabels '}'
    | '{' SwitchBlockStatementGroups '}'
    | '{' SwitchLabels '}'
    | '{' '}'
    ;

SwitchBlockStatementGroups
    : SwitchBlockStatementGroup
    | SwitchBlockStatementGroups SwitchBlockStatementGroup
    ;

SwitchBlockStatementGroup
    : SwitchLabels BlockStatements
    ;

SwitchLabels
    : SwitchLabel
    | SwitchLabels SwitchLabel
    ;

SwitchLabel
    : T_CASE ConstantExpression ':'
    | T_DEFAULT ':'
    ;

WhileStatement
    : T_WHILE '(' Expression ')' Statement
    ;

WhileStatementNoShortIf
    : T_WHILE '(' Expression ')' StatementNoShortIf
    ;

DoStatement
    : T_DO Statement T_WHILE '(' Expression ')' ';'
    ;

ForStatement
    : T_FOR '(' ';' ';' ')' Statement
    | T_FOR '(' ForInit ';' ';' ')' Statement
    | T_FOR '(' ForInit ';' Expression ';' ')' Statement
    | T_FOR '(' ';' Expression ';' ')' Statement
    | T_FOR '(' ';' Expression ';' ForUpdate ')' Statement
    | T_FOR '(' ';' ';' ForUpdate ')' Statement
    | T_FOR '(' ForInit ';' ';' ForUpdate ')' Statement
    | T_FOR '(' ForInit ';' Expression ';' ForUpdate ')' Statement
    | T_FOR '(' FormalParameter ':' Expression ')' Statement
    ;

ForStatementNoShortIf
    : T_FOR '(' ';' ';' ')' StatementNoShortIf
    | T_FOR '(' ForInit ';' ';' ')' StatementNoShortIf
    | T_FOR '(' ForInit ';' Expression ';' ')' StatementNoShortIf
    | T_FOR '(' ';' Expression ';' ')' StatementNoShortIf
    | T_FOR '(' ';' Expression ';' ForUpdate ')' StatementNoShortIf
    | T_FOR '(' ';' ';' ForUpdate ')' StatementNoShortIf
    | T_FOR '(' ForInit ';' ';' ForUpdate ')' StatementNoShortIf
    | T_FOR '(' ForInit ';' Expression ';' ForUpdate ')' StatementNoShortIf
    | T_FOR '(' FormalParameter ':' Expression ')' StatementNoShortIf
    ;

ForInit
    : StatementExpressionList
    | LocalVariableDeclaration
    ;

ForUpdate
    : StatementExpressionList
    ;

StatementExpressionList
    : StatementExpression
    | StatementExpressionList ',' StatementExpression
    ;

BreakStatement
    : T_BREAK ';'
    | T_BREAK T_IDENTIFIER ';'
    ;

ContinueStatement
    : T_CONTINUE ';'
    | T_CONTINUE T_IDENTIFIER ';'
    ;

ReturnStatement
    : T_RETURN ';'
    | T_RETURN Expression ';'
    ;

ThrowStatement
    : T_THROW Expression ';'
    ;

SynchronizedStatement
    : T_SYNCHRONIZED '(' Expression ')' Block
    ;

TryStatement
    : T_TRY Block Catches
    | T_TRY Block Finally
    | T_TRY Block Catches Finally
    ;

Catches
    : CatchClause
    | Catches CatchClause
    ;

CatchClause
    : CatchHeader Block
    ;

CatchHeader
    : T_CATCH '(' Type VariableDeclaratorId ')' { P.Sink->AddLocalVariable($4, $3, 0); }
    | T_CATCH '(' Modifiers Type VariableDeclaratorId ')' { P.Sink->AddLocalVariable($5, $4, 0); }
    ;

Finally
    : T_FINALLY Block
    ;

Primary
    : PrimaryNoNewArray
    | ArrayCreationExpression
    ;

PrimaryNoNewArray
    : Literal
    | '(' Expression ')'
    | ClassInstanceCreationExpression
    | FieldAccess
    | MethodInvocation
    | ArrayAccess
    | ClassOrInterfaceType '.' T_THIS { $$.Append(u".this"); }
    | ClassOrInterfaceType '.' T_CLASS { $$.Append(u".class"); }
    | PrimitiveType '.' T_CLASS { $$.Append(u".class"); }
    | PrimitiveType Dims '.' T_CLASS { $$.Append(u"[].class"); }
    | T_VOID '.' T_CLASS { $$.Append(u"void.class"); }
    | T_THIS { $$.Append(u"this"); }
    ;

ArrayCreationExpression
    : T_NEW PrimitiveType Dims
    | T_NEW PrimitiveType DimExprs
    | T_NEW PrimitiveType DimExprs Dims
    | T_NEW ClassType Dims { P.Types.clear(); }
    | T_NEW ClassType DimExprs { P.Types.clear(); }
    | T_NEW ClassType DimExprs Dims { P.Types.clear(); }
    | T_NEW PrimitiveType Dims ArrayInitializer
    | T_NEW PrimitiveType DimExprs ArrayInitializer
    | T_NEW PrimitiveType DimExprs Dims ArrayInitializer
    | T_NEW ClassType Dims ArrayInitializer { P.Types.clear(); }
    | T_NEW ClassType DimExprs ArrayInitializer { P.Types.clear(); }
    | T_NEW ClassType DimExprs Dims ArrayInitializer { P.Types.clear(); }
    ;

NewClassType
    : T_NEW ClassOrInterfaceType { P.Base = $2; $$ = $2; }
    | T_NEW ClassOrInterfaceType TypeArguments { P.Base = $2; $$ = $2; }
    ;

QualifiedNewFromPrimary
    : Primary '.' T_NEW T_IDENTIFIER { $4.TakeText(); P.Base = $4; $$ = $4; }
    | Primary '.' T_NEW T_IDENTIFIER TypeArguments { $4.TakeText(); P.Base = $4; $$ = $4; }
    ;

QualifiedNewFromName
    : Name '.' T_NEW T_IDENTIFIER { $4.TakeText(); P.Base = $4; $$ = $4; }
    | Name '.' T_NEW T_IDENTIFIER TypeArguments { $4.TakeText(); P.Base = $4; $$ = $4; }
    ;

ClassInstanceCreationExpression
    : NewClassType '(' ArgumentList ')'
    | NewClassType '(' ArgumentList ')' AnonymousClassBody { if (!P.Sink->EndAnonymousClass($5)) return false; }
    | NewClassType '(' ')'
    | NewClassType '(' ')' AnonymousClassBody { if (!P.Sink->EndAnonymousClass($4)) return false; }
    | QualifiedNewFromPrimary '(' ')'
    | QualifiedNewFromPrimary '(' ArgumentList ')'
    | QualifiedNewFromPrimary '(' ')' AnonymousClassBody { if (!P.Sink->EndAnonymousClass($4)) return false; }
    | QualifiedNewFromPrimary '(' ArgumentList ')' AnonymousClassBody { if (!P.Sink->EndAnonymousClass($5)) return false; }
    | QualifiedNewFromName '(' ')'
    | QualifiedNewFromName '(' ArgumentList ')'
    | QualifiedNewFromName '(' ')' AnonymousClassBody { if (!P.Sink->EndAnonymousClass($4)) return false; }
    | QualifiedNewFromName '(' ArgumentList ')' AnonymousClassBody { if (!P.Sink->EndAnonymousClass($5)) return false; }
    ;

ArgumentList
    : Expression
    | ArgumentList ',' Expression
    ;

DimExprs
    : DimExpr
    | DimExprs DimExpr
    ;

DimExpr
    : '[' Expression ']'
    ;

FieldAccess
    : Primary '.' T_IDENTIFIER { P.ReportFieldAccess($1, $3, false); }
    | T_SUPER '.' T_IDENTIFIER { P.ReportFieldAccess($1, $3, true); }
    ;

MethodInvocation
    : MethodName '(' ')' { if (P.Sink->WantsReferences()) P.Sink->OnMethodCall($1, nullptr); }
    | MethodName '(' ArgumentList ')' { if (P.Sink->WantsReferences()) P.Sink->OnMethodCall($1, &$3); }
    ;

MethodName
    : Name
    | TypeArguments Name { $$ = $2; }
    | Primary '.' T_IDENTIFIER { P.AppendMember($$, $3); }
    | Primary '.' TypeArguments T_IDENTIFIER { P.AppendMember($$, $4); }
    | T_SUPER '.' T_IDENTIFIER { P.AppendMember($$, $3); }
    | T_SUPER '.' TypeArguments T_IDENTIFIER { P.AppendMember($$, $4); }
    | Name '.' T_SUPER '.' T_IDENTIFIER { P.AppendMember($$, $5); }
    | Name '.' T_SUPER '.' TypeArguments T_IDENTIFIER { P.AppendMember($$, $6); }
    | T_ASSERT '(' ')'
    | T_ASSERT '(' ArgumentList ')'
    ;

ArrayAccess
    : Name '[' Expression ']' { P.Sink->OnName($1); }
    | PrimaryNoNewArray '[' Expression ']'
    | Name Dims '.' T_CLASS { P.Sink->OnName($1); }
    | PrimaryNoNewArray Dims '.' T_CLASS
    ;

PostfixExpression
    : Primary
    | Name { P.Sink->OnName($1); }
    | PostIncrementExpression
    | PostDecrementExpression
    ;

PostIncrementExpression
    : PostfixExpression T_OP_INC
    ;

PostDecrementExpression
    : PostfixExpression T_OP_DEC
    ;

UnaryExpression
    : PreIncrementExpression
    | PreDecrementExpression
    | '+' UnaryExpression
    | '-' UnaryExpression
    | UnaryExpressionNotPlusMinus
    ;

PreIncrementExpression
    : T_OP_INC UnaryExpression
    ;

PreDecrementExpression
    : T_OP_DEC UnaryExpression
    ;

UnaryExpressionNotPlusMinus
    : PostfixExpression
    | '~' UnaryExpression
    | '!' UnaryExpression
    | CastExpression
    ;

PrimitiveTypeExpression
    : PrimitiveType
    | PrimitiveType Dims { $$.AppendName($2); }
    ;

CastExpression
    : '(' PrimitiveTypeExpression ')' UnaryExpression
    | '(' Expression ')' UnaryExpressionNotPlusMinus
    | '(' Name Dims ')' UnaryExpressionNotPlusMinus
    | '(' Name TypeArguments ')' UnaryExpressionNotPlusMinus
    ;

MultiplicativeExpression
    : UnaryExpression
    | MultiplicativeExpression '*' UnaryExpression
    | MultiplicativeExpression '/' UnaryExpression
    | MultiplicativeExpression '%' UnaryExpression
    ;

AdditiveExpression
    : MultiplicativeExpression
    | AdditiveExpression '+' MultiplicativeExpression
    | AdditiveExpression '-' MultiplicativeExpression
    ;

ShiftExpression
    : AdditiveExpression
    | ShiftExpression T_OP_SHL AdditiveExpression
    | ShiftExpression T_OP_SHR AdditiveExpression
    | ShiftExpression T_OP_SHRR AdditiveExpression
    ;

RelationalExpression
    : ShiftExpression
    | RelationalExpression '<' ShiftExpression
    | RelationalExpression '>' ShiftExpression
    | RelationalExpression T_OP_LE ShiftExpression
    | RelationalExpression T_OP_GE ShiftExpression
    | RelationalExpression T_INSTANCEOF ReferenceType
    ;

EqualityExpression
    : RelationalExpression
    | EqualityExpression T_OP_EQ RelationalExpression
    | EqualityExpression T_OP_NE RelationalExpression
    ;

AndExpression
    : EqualityExpression
    | AndExpression '&' EqualityExpression
    ;

ExclusiveOrExpression
    : AndExpression
    | ExclusiveOrExpression '^' AndExpression
    ;

InclusiveOrExpression
    : ExclusiveOrExpression
    | InclusiveOrExpression '|' ExclusiveOrExpression
    ;

ConditionalAndExpression
    : InclusiveOrExpression
    | ConditionalAndExpression T_OP_LAND InclusiveOrExpression
    ;

ConditionalOrExpression
    : ConditionalAndExpression
    | ConditionalOrExpression T_OP_LOR ConditionalAndExpression
    ;

ConditionalExpression
    : ConditionalOrExpression
    | ConditionalOrExpression '?' Expression ':' ConditionalExpression
    ;

AssignmentExpression
    : ConditionalExpression
    | Assignment
    ;

Assignment
    : LeftHandSide AssignmentOperator AssignmentExpression
    ;

LeftHandSide
    : Name { P.Sink->OnName($1); }
    | FieldAccess
    | ArrayAccess
    ;

AssignmentOperator
    : '='
    | T_ASS_MUL
    | T_ASS_DIV
    | T_ASS_MOD
    | T_ASS_ADD
    | T_ASS_SUB
    | T_ASS_SHL
    | T_ASS_SHR
    | T_ASS_SHRR
    | T_ASS_AND
    | T_ASS_XOR
    | T_ASS_OR
    ;

Expression
    : AssignmentExpression
    ;

ConstantExpression
    : Expression
    ;

AnnotationTypeHeader
    : '@' T_INTERFACE T_IDENTIFIER { if (!P.BeginInterface($3, 0 | kJavaAnnotation)) return false; }
    | Modifiers '@' T_INTERFACE T_IDENTIFIER { if (!P.BeginInterface($4, $1.Modifiers | kJavaAnnotation)) return false; }
    ;

AnnotationTypeBody
    : '{' '}' { $$ = $2; }
    | '{' AnnotationTypeElementDeclarations '}' { $$ = $3; }
    ;

AnnotationTypeElementDeclarations
    : AnnotationTypeElementDeclaration
    | AnnotationTypeElementDeclarations AnnotationTypeElementDeclaration
    ;

AnnotationTypeElementDeclaration
    : Type T_IDENTIFIER '(' ')' ';'
    | Modifiers Type T_IDENTIFIER '(' ')' ';'
    | Modifiers Type T_IDENTIFIER '(' ')' DefaultValue ';'
    | Type T_IDENTIFIER '(' ')' DefaultValue ';'
    | ConstantDeclaration
    | ClassDeclaration
    | InterfaceDeclaration
    ;

DefaultValue
    : T_DEFAULT ElementValue
    ;

Annotation
    : NormalAnnotation
    | MarkerAnnotation
    | SingleElementAnnotation
    ;

NormalAnnotation
    : '@' Name '(' ')'
    | '@' Name '(' ElementValuePairs ')'
    ;

ElementValuePairs
    : ElementValuePair
    | ElementValuePairs ',' ElementValuePair
    ;

ElementValuePair
    : SimpleName '=' ElementValue
    ;

ElementValue
    : ConditionalExpression
    | Annotation
    | ElementValueArrayInitializer
    ;

ElementValueArrayInitializer
    : '{' '}'
    | '{' ElementValues '}'
    | '{' ElementValues ',' '}'
    | '{' ',' '}'
    ;

ElementValues
    : ElementValue
    | ElementValues ',' ElementValue
    ;

MarkerAnnotation
    : '@' Name
    ;

SingleElementAnnotation
    : '@' Name '(' ElementValue ')'
    ;

%%
