// The C# grammar (the language as first standardised: no generics, no
// anonymous methods), with the parser's actions beside their productions.
// It needs the lexer's disambiguating tokens: t_paren_no_operator and
// t_starparen close the parenthesis of a cast, t_rank_specifier is a whole
// "[]" or "[,,]", t_starstar is "**". The predefined type names are plain
// identifiers. Bison makes only the tables and the action function from it
// (languages/java/ParserSkeleton.m4); the driver is shared with the Java
// parser (languages/java/ParseDriver.h). Productions are numbered from 2 in
// the order written here (rule 1 is the start rule).
//
// Seven shift/reduce conflicts, all resolved by shifting: an `else` belongs
// to the nearest `if`; a "[" after the prologue's using directives or
// attributes opens another attribute section; a "." goes on with a
// qualified name; a "=" after an identifier in an attribute argument names
// the argument; "*" after a type name makes a pointer type.
%expect 7
%define api.prefix {CSharpGrammar}

%{
#include "languages/csharp/CSharpParse.h"
#include "languages/java/ParseTables.h"

#include <memory>

using ParserContext = CSharpParse;
using ParserValue = CSharpParseValue;
%}

%token t_abstract 257
%token t_as 258
%token t_arglist 259
%token t_base 260
%token t_break 261
%token t_case 262
%token t_catch 263
%token t_checked 264
%token t_class 265
%token t_const 266
%token t_continue 267
%token t_default 268
%token t_delegate 269
%token t_do 270
%token t_enum 271
%token t_else 272
%token t_event 273
%token t_explicit 274
%token t_extern 275
%token t_false 276
%token t_finally 277
%token t_fixed 278
%token t_for 279
%token t_foreach 280
%token t_goto 281
%token t_if 282
%token t_in 283
%token t_interface 284
%token t_internal 285
%token t_implicit 286
%token t_is 287
%token t_lock 288
%token t_op_assignplus 289
%token t_op_assignminus 290
%token t_op_assignstar 291
%token t_op_assigndivide 292
%token t_op_assignmod 293
%token t_op_assignand 294
%token t_op_assignor 295
%token t_op_assignoreor 296
%token t_op_assignshiftleft 297
%token t_op_assignshiftright 298
%token t_op_dec 299
%token t_op_eq 300
%token t_op_land 301
%token t_op_lor 302
%token t_op_ne 303
%token t_op_ptr 304
%token t_op_shiftleft 305
%token t_op_shiftright 306
%token t_op_le 307
%token t_op_ge 308
%token t_op_inc 309
%token t_operator 310
%token t_out 311
%token t_override 312
%token t_namespace 313
%token t_new 314
%token t_null 315
%token t_params 316
%token t_paren_no_operator 317
%token t_private 318
%token t_protected 319
%token t_public 320
%token t_rank_specifier 321
%token t_readonly 322
%token t_ref 323
%token t_return 324
%token t_sealed 325
%token t_sizeof 326
%token t_stackalloc 327
%token t_starparen 328
%token t_starstar 329
%token t_static 330
%token t_struct 331
%token t_switch 332
%token t_this 333
%token t_true 334
%token t_throw 335
%token t_try 336
%token t_typeof 337
%token t_unchecked 338
%token t_unsafe 339
%token t_using 340
%token t_virtual 341
%token t_while 342
%token t_identifier 343
%token t_character_literal 344
%token t_integer_literal 345
%token t_real_literal 346
%token t_string_literal 347

%start compilation_unit

%%

compilation_unit
    : unit_prologue unit_members
    ;

literal
    : boolean_literal
    | t_integer_literal
    | t_real_literal
    | t_character_literal
    | t_string_literal
    | t_null
    ;

boolean_literal
    : t_true
    | t_false
    ;

qualified_identifier
    : t_identifier { $$.TakeText(); }
    | qualified_identifier '.' t_identifier { P.AppendMember($$, $3); }
    ;

semicolons
    : ';'
    | semicolons ';'
    ;

type
    : type_name
    | type_name '*'
    | type_name t_starstar
    ;

array_type
    : qualified_identifier rank_specifiers
    ;

rank_specifiers
    : t_rank_specifier
    | rank_specifiers t_rank_specifier
    ;

variable_reference
    : expression
    ;

argument_list
    : argument
    | argument_list ',' argument
    ;

argument
    : expression
    | t_ref variable_reference
    | t_out variable_reference
    ;

primary_expression
    : literal
    | type_name
    | parenthesized_expression
    | member_access
    | invocation_expression
    | element_access
    | this_access
    | base_access
    | post_increment_expression
    | post_decrement_expression
    | new_expression
    | typeof_expression
    | checked_expression
    | unchecked_expression
    | pointer_member_access
    | sizeof_expression
    | t_arglist
    ;

type_name
    : qualified_identifier
    | qualified_identifier rank_specifiers
    ;

parenthesized_expression
    : '(' expression ')'
    ;

member_access
    : primary_expression '.' t_identifier
    ;

invocation_expression
    : primary_expression '(' ')'
    | primary_expression '(' argument_list ')'
    ;

element_access
    : primary_expression '[' expression_list ']'
    ;

expression_list
    : expression
    | expression_list ',' expression
    ;

this_access
    : t_this
    ;

base_access
    : t_base '.' t_identifier
    | t_base '[' expression_list ']'
    ;

post_increment_expression
    : primary_expression t_op_inc
    ;

post_decrement_expression
    : primary_expression t_op_dec
    ;

new_expression
    : t_new qualified_identifier '(' argument_list ')'
    | t_new qualified_identifier '(' ')'
    | t_new qualified_identifier '[' expression_list ']' rank_specifiers array_initializer
    | t_new qualified_identifier '[' expression_list ']' array_initializer
    | t_new qualified_identifier '[' expression_list ']' rank_specifiers
    | t_new qualified_identifier '[' expression_list ']'
    | t_new qualified_identifier rank_specifiers array_initializer
    ;

typeof_expression
    : t_typeof '(' type ')'
    ;

checked_expression
    : t_checked '(' expression ')'
    ;

unchecked_expression
    : t_unchecked '(' expression ')'
    ;

unary_expression
    : primary_expression
    | '+' unary_expression
    | '-' unary_expression
    | '!' unary_expression
    | '~' unary_expression
    | pre_increment_expression
    | pre_decrement_expression
    | cast_expression
    | pointer_indirection_expression
    | addressof_expression
    ;

pre_increment_expression
    : t_op_inc unary_expression
    ;

pre_decrement_expression
    : t_op_dec unary_expression
    ;

cast_expression
    : '(' type_name t_paren_no_operator unary_expression
    | '(' type_name t_starparen unary_expression
    ;

multiplicative_expression
    : unary_expression
    | multiplicative_expression '*' unary_expression
    | multiplicative_expression '/' unary_expression
    | multiplicative_expression '%' unary_expression
    ;

additive_expression
    : multiplicative_expression
    | additive_expression '+' multiplicative_expression
    | additive_expression '-' multiplicative_expression
    ;

shift_expression
    : additive_expression
    | shift_expression t_op_shiftleft additive_expression
    | shift_expression t_op_shiftright additive_expression
    ;

relational_expression
    : shift_expression
    | relational_expression '<' shift_expression
    | relational_expression '>' shift_expression
    | relational_expression t_op_le shift_expression
    | relational_expression t_op_ge shift_expression
    | relational_expression t_is type
    | relational_expression t_as type
    ;

equality_expression
    : relational_expression
    | equality_expression t_op_eq relational_expression
    | equality_expression t_op_ne relational_expression
    ;

and_expression
    : equality_expression
    | and_expression '&' equality_expression
    ;

exclusive_or_expression
    : and_expression
    | exclusive_or_expression '^' and_expression
    ;

inclusive_or_expression
    : exclusive_or_expression
    | inclusive_or_expression '|' exclusive_or_expression
    ;

conditional_and_expression
    : inclusive_or_expression
    | conditional_and_expression t_op_land inclusive_or_expression
    ;

conditional_or_expression
    : conditional_and_expression
    | conditional_or_expression t_op_lor conditional_and_expression
    ;

conditional_expression
    : conditional_or_expression
    | conditional_or_expression '?' expression ':' expression
    ;

assignment
    : unary_expression assignment_operator expression
    ;

assignment_operator
    : '='
    | t_op_assignplus
    | t_op_assignminus
    | t_op_assignstar
    | t_op_assigndivide
    | t_op_assignmod
    | t_op_assignand
    | t_op_assignor
    | t_op_assignoreor
    | t_op_assignshiftleft
    | t_op_assignshiftright
    ;

expression
    : conditional_expression
    | assignment
    ;

constant_expression
    : expression
    ;

boolean_expression
    : expression
    ;

statement
    : labeled_statement
    | declaration_statement
    | embedded_statement
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

embedded_statement
    : block
    | empty_statement
    | expression_statement
    | selection_statement
    | iteration_statement
    | jump_statement
    | try_statement
    | checked_statement
    | unchecked_statement
    | lock_statement
    | using_statement
    | unsafe_statement
    | fixed_statement
    ;

block
    : '{' '}' { $$ = $2; }
    | '{' statement_list '}' { $$ = $3; }
    ;

statement_list
    : statement
    | statement_list statement
    ;

empty_statement
    : ';'
    ;

labeled_statement
    : t_identifier ':' statement
    ;

declaration_statement
    : local_variable_declaration ';'
    | local_constant_declaration ';'
    ;

local_variable_declaration
    : type variable_declarators { if (!P.AddFields($2, $1, 0, true)) return false; }
    ;

local_constant_declaration
    : t_const type constant_declarators { if (!P.AddFields($3, $2, kCSharpLocalConstant, true)) return false; }
    ;

constant_declarators
    : constant_declarator
    | constant_declarators ',' constant_declarator
    ;

constant_declarator
    : t_identifier '=' constant_expression
    ;

expression_statement
    : statement_expression ';'
    ;

statement_expression
    : invocation_expression
    | new_expression
    | assignment
    | post_increment_expression
    | post_decrement_expression
    | pre_increment_expression
    | pre_decrement_expression
    ;

selection_statement
    : if_statement
    | switch_statement
    ;

if_statement
    : t_if '(' expression ')' embedded_statement
    | t_if '(' expression ')' embedded_statement t_else embedded_statement
    ;

switch_statement
    : t_switch '(' expression ')' switch_block
    ;

switch_block
    : '{' '}'
    | '{' switch_sections '}'
    ;

switch_sections
    : switch_section
    | switch_sections switch_section
    ;

switch_section
    : switch_labels statement_list
    ;

switch_labels
    : switch_label
    | switch_labels switch_label
    ;

switch_label
    : t_case constant_expression ':'
    | t_default ':'
    ;

iteration_statement
    : while_statement
    | do_statement
    | for_statement
    | foreach_statement
    ;

while_statement
    : t_while '(' boolean_expression ')' embedded_statement
    ;

do_statement
    : t_do embedded_statement t_while '(' boolean_expression ')' ';'
    ;

for_statement
    : t_for '(' ';' ';' ')' embedded_statement
    | t_for '(' ';' ';' for_iterator ')' embedded_statement
    | t_for '(' ';' for_condition ';' ')' embedded_statement
    | t_for '(' ';' for_condition ';' for_iterator ')' embedded_statement
    | t_for '(' for_initializer ';' ';' ')' embedded_statement
    | t_for '(' for_initializer ';' ';' for_iterator ')' embedded_statement
    | t_for '(' for_initializer ';' for_condition ';' ')' embedded_statement
    | t_for '(' for_initializer ';' for_condition ';' for_iterator ')' embedded_statement
    ;

for_initializer
    : local_variable_declaration
    | statement_expression_list
    ;

for_condition
    : boolean_expression
    ;

for_iterator
    : statement_expression_list
    ;

statement_expression_list
    : statement_expression
    | statement_expression_list ',' statement_expression
    ;

foreach_statement
    : t_foreach '(' type t_identifier t_in expression ')' embedded_statement
    ;

jump_statement
    : break_statement
    | continue_statement
    | goto_statement
    | return_statement
    | throw_statement
    ;

break_statement
    : t_break ';'
    ;

continue_statement
    : t_continue ';'
    ;

goto_statement
    : t_goto t_identifier ';'
    | t_goto t_case constant_expression ';'
    | t_goto t_default ';'
    ;

return_statement
    : t_return ';'
    | t_return expression ';'
    ;

throw_statement
    : t_throw ';'
    | t_throw expression ';'
    ;

try_statement
    : t_try block catch_clauses
    | t_try block finally_clause
    | t_try block catch_clauses finally_clause
    ;

catch_clauses
    : specific_catch_clauses general_catch_clause
    | general_catch_clause
    | specific_catch_clauses
    ;

specific_catch_clauses
    : specific_catch_clause
    | specific_catch_clauses specific_catch_clause
    ;

specific_catch_clause
    : t_catch '(' qualified_identifier ')' block
    | t_catch '(' qualified_identifier t_identifier ')' block
    ;

general_catch_clause
    : t_catch block
    ;

finally_clause
    : t_finally block
    ;

checked_statement
    : t_checked block
    ;

unchecked_statement
    : t_unchecked block
    ;

lock_statement
    : t_lock '(' expression ')' embedded_statement
    ;

using_statement
    : t_using '(' resource_acquisition ')' embedded_statement
    ;

resource_acquisition
    : local_variable_declaration
    | expression
    ;

unit_members
    : %empty
    | namespace_member_declarations
    ;

unit_prologue
    : %empty
    | using_directives
    | attributes
    | using_directives attributes
    ;

using_directives
    : using_directive
    | using_directives using_directive
    ;

using_directive
    : using_alias_directive
    | using_namespace_directive
    ;

using_alias_directive
    : t_using t_identifier '=' qualified_identifier ';' { $2.TakeText(); P.Lexer.PendingKeyword = 0; if (!P.Sink->AddUsingAlias($2.Name, $4.Name)) return false; }
    ;

using_namespace_directive
    : t_using qualified_identifier ';' { P.Lexer.PendingKeyword = 0; if (!P.Sink->AddUsingNamespace($2.Name)) return false; }
    ;

namespace_member_declarations
    : namespace_member_declaration
    | namespace_member_declarations namespace_member_declaration
    ;

namespace_member_declaration
    : namespace_declaration
    | type_declaration
    ;

namespace_start
    : %empty { if (!P.Sink->BeginNamespace($0)) return false; }
    ;

namespace_declaration
    : t_namespace qualified_identifier namespace_start namespace_body { if (!P.Sink->EndNamespace($3)) return false; }
    ;

namespace_body
    : '{' '}' { $$ = $2; }
    | '{' namespace_member_declarations '}' { $$ = $3; }
    | '{' using_directives '}' { $$ = $3; }
    | '{' using_directives namespace_member_declarations '}' { $$ = $4; }
    | '{' '}' semicolons { $$ = $2; }
    | '{' namespace_member_declarations '}' semicolons { $$ = $3; }
    | '{' using_directives '}' semicolons { $$ = $3; }
    | '{' using_directives namespace_member_declarations '}' semicolons { $$ = $4; }
    ;

type_declaration
    : class_declaration
    | struct_declaration
    | interface_declaration
    | enum_declaration
    | delegate_declaration ';'
    ;

class_declaration
    : class_header class_body { if (!P.Sink->EndClass($2)) return false; }
    ;

class_header
    : declaration_prefix t_class t_identifier { if (!P.Header(CSharpParse::Kind::Class, $3, &$1)) return false; }
    | t_class t_identifier { if (!P.Header(CSharpParse::Kind::Class, $2, nullptr)) return false; }
    | declaration_prefix t_class t_identifier class_base { if (!P.Header(CSharpParse::Kind::Class, $3, &$1)) return false; }
    | t_class t_identifier class_base { if (!P.Header(CSharpParse::Kind::Class, $2, nullptr)) return false; }
    ;

class_base
    : ':' type_list
    ;

type_list
    : qualified_identifier { P.Types.push_back(std::make_unique<CSharpParseValue>($1)); }
    | type_list ',' qualified_identifier { P.Types.push_back(std::make_unique<CSharpParseValue>($3)); }
    ;

class_body
    : '{' '}' { $$ = $2; }
    | '{' class_member_declarations '}' { $$ = $3; }
    | '{' '}' semicolons { $$ = $2; }
    | '{' class_member_declarations '}' semicolons { $$ = $3; }
    ;

class_member_declarations
    : class_member_declaration
    | class_member_declarations class_member_declaration
    ;

class_member_declaration
    : constant_declaration
    | field_declaration
    | method_declaration
    | property_declaration
    | event_declaration
    | indexer_declaration
    | operator_declaration
    | constructor_declaration
    | destructor_declaration
    | type_declaration
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

constant_declaration
    : declaration_prefix t_const type constant_declarators ';'
    | t_const type constant_declarators ';'
    ;

field_declaration
    : declaration_prefix type variable_declarators ';' { if (!P.AddFields($3, $2, $1.Modifiers, false)) return false; }
    | type variable_declarators ';' { if (!P.AddFields($2, $1, 0, false)) return false; }
    ;

variable_declarators
    : variable_declarator
    | variable_declarators ',' variable_declarator { P.Declarators.push_back(std::make_unique<CSharpParseValue>($3)); }
    ;

variable_declarator
    : t_identifier { $$.TakeText(); }
    | t_identifier '=' variable_initializer { $$.TakeText(); }
    | error { $$.Text = nullptr; $$.ClearName(); P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

method_declaration
    : method_header method_body { if (!P.Sink->EndMethod($2)) return false; }
    ;

method_header
    : declaration_prefix type qualified_identifier '(' ')' { if (!P.AddMethod(&$1, $2, $3, nullptr)) return false; }
    | declaration_prefix type qualified_identifier '(' formal_parameter_list ')' { if (!P.AddMethod(&$1, $2, $3, &$5)) return false; }
    | type qualified_identifier '(' ')' { if (!P.AddMethod(nullptr, $1, $2, nullptr)) return false; }
    | type qualified_identifier '(' formal_parameter_list ')' { if (!P.AddMethod(nullptr, $1, $2, &$4)) return false; }
    ;

method_body
    : block
    | ';'
    ;

formal_parameter_list
    : fixed_parameters
    | fixed_parameters ',' parameter_array { P.Chain($$, $3); }
    | parameter_array { P.Chain($$, $1); }
    | t_arglist
    | error { $$.Next = nullptr; P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

fixed_parameters
    : fixed_parameter { P.Chain($$, $1); }
    | fixed_parameters ',' fixed_parameter { P.Chain($$, $3); }
    ;

fixed_parameter
    : type t_identifier { P.MakeParameter($$, nullptr, $1, $2); }
    | parameter_modifier type t_identifier { P.MakeParameter($$, $1.Name, $2, $3); }
    | attributes type t_identifier { P.MakeParameter($$, nullptr, $2, $3); }
    | attributes parameter_modifier type t_identifier { P.MakeParameter($$, $2.Name, $3, $4); }
    ;

parameter_modifier
    : t_ref { $$.ClearName(); $$.Append(u"ref "); }
    | t_out { $$.ClearName(); $$.Append(u"out "); }
    ;

parameter_array
    : t_params array_type t_identifier { P.MakeParameter($$, u"params ", $2, $3); }
    | attributes t_params array_type t_identifier { P.MakeParameter($$, u"params ", $3, $4); }
    ;

property_declaration
    : declaration_prefix type qualified_identifier '{' accessor_declarations '}' { if (!P.Sink->AddField($3, $2, $1.Modifiers)) return false; }
    | type qualified_identifier '{' accessor_declarations '}' { if (!P.Sink->AddField($2, $1, 0)) return false; }
    ;

accessor_declarations
    : accessor_declaration
    | accessor_declarations accessor_declaration
    ;

event_declaration
    : declaration_prefix t_event type variable_declarators ';'
    | declaration_prefix t_event type qualified_identifier '{' event_accessor_declarations '}'
    | t_event type variable_declarators ';'
    | t_event type qualified_identifier '{' event_accessor_declarations '}'
    ;

event_accessor_declarations
    : accessor_declaration accessor_declaration
    ;

accessor_declaration
    : t_identifier block
    | attributes t_identifier block
    ;

indexer_declaration
    : declaration_prefix indexer_declarator '{' accessor_declarations '}'
    | indexer_declarator '{' accessor_declarations '}'
    ;

indexer_declarator
    : type t_this '[' formal_parameter_list ']'
    | type qualified_identifier '.' t_this '[' formal_parameter_list ']'
    ;

operator_declaration
    : declaration_prefix operator_declarator block
    | operator_declarator block
    ;

operator_declarator
    : overloaded_operator_declarator
    | conversion_operator_declarator
    ;

overloaded_operator_declarator
    : type t_operator overloadable_operator operator_parameters
    ;

operator_parameters
    : '(' type t_identifier ')'
    | '(' type t_identifier ',' type t_identifier ')'
    ;

overloadable_operator
    : '+'
    | '-'
    | '*'
    | '/'
    | '%'
    | '&'
    | '|'
    | '^'
    | t_op_shiftleft
    | t_op_shiftright
    | t_op_eq
    | t_op_ne
    | '>'
    | '<'
    | t_op_ge
    | t_op_le
    | '!'
    | '~'
    | t_op_inc
    | t_op_dec
    | t_true
    | t_false
    ;

conversion_operator_declarator
    : t_implicit t_operator type '(' type t_identifier ')'
    | t_explicit t_operator type '(' type t_identifier ')'
    ;

constructor_declaration
    : constructor_declarator block { if (!P.Sink->EndConstructor($2)) return false; }
    ;

constructor_declarator
    : t_identifier '(' ')' { if (!P.AddConstructor(nullptr, $1, nullptr)) return false; }
    | t_identifier '(' ')' constructor_initializer { if (!P.AddConstructor(nullptr, $1, nullptr)) return false; }
    | t_identifier '(' formal_parameter_list ')' { if (!P.AddConstructor(nullptr, $1, &$3)) return false; }
    | t_identifier '(' formal_parameter_list ')' constructor_initializer { if (!P.AddConstructor(nullptr, $1, &$3)) return false; }
    | declaration_prefix t_identifier '(' ')' { if (!P.AddConstructor(&$1, $2, nullptr)) return false; $$ = $2; }
    | declaration_prefix t_identifier '(' ')' constructor_initializer { if (!P.AddConstructor(&$1, $2, nullptr)) return false; $$ = $2; }
    | declaration_prefix t_identifier '(' formal_parameter_list ')' { if (!P.AddConstructor(&$1, $2, &$4)) return false; $$ = $2; }
    | declaration_prefix t_identifier '(' formal_parameter_list ')' constructor_initializer { if (!P.AddConstructor(&$1, $2, &$4)) return false; $$ = $2; }
    ;

constructor_initializer
    : ':' t_base '(' ')'
    | ':' t_base '(' argument_list ')'
    | ':' t_this '(' ')'
    | ':' t_this '(' argument_list ')'
    ;

destructor_declaration
    : '~' t_identifier '(' ')' block
    | attributes '~' t_identifier '(' ')' block
    ;

struct_declaration
    : struct_header struct_body { if (!P.Sink->EndStruct($2)) return false; }
    ;

struct_header
    : declaration_prefix t_struct t_identifier struct_interfaces { if (!P.Header(CSharpParse::Kind::Struct, $3, &$1)) return false; }
    | declaration_prefix t_struct t_identifier { if (!P.Header(CSharpParse::Kind::Struct, $3, &$1)) return false; }
    | t_struct t_identifier struct_interfaces { if (!P.Header(CSharpParse::Kind::Struct, $2, nullptr)) return false; }
    | t_struct t_identifier { if (!P.Header(CSharpParse::Kind::Struct, $2, nullptr)) return false; }
    ;

struct_interfaces
    : ':' type_list
    ;

struct_body
    : '{' '}' { $$ = $2; }
    | '{' struct_member_declarations '}' { $$ = $3; }
    ;

struct_member_declarations
    : struct_member_declaration
    | struct_member_declarations struct_member_declaration
    ;

struct_member_declaration
    : constant_declaration
    | field_declaration
    | method_declaration
    | property_declaration
    | event_declaration
    | indexer_declaration
    | operator_declaration
    | constructor_declaration
    | type_declaration
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

array_initializer
    : '{' '}'
    | '{' variable_initializer_list '}'
    | '{' variable_initializer_list ',' '}'
    ;

variable_initializer_list
    : variable_initializer
    | variable_initializer_list ',' variable_initializer
    ;

variable_initializer
    : expression
    | array_initializer
    | stackalloc_initializer
    ;

interface_declaration
    : interface_header interface_body { if (!P.Sink->EndInterface($2)) return false; }
    ;

interface_header
    : declaration_prefix t_interface t_identifier interface_base { if (!P.Header(CSharpParse::Kind::Interface, $3, &$1)) return false; }
    | declaration_prefix t_interface t_identifier { if (!P.Header(CSharpParse::Kind::Interface, $3, &$1)) return false; }
    | t_interface t_identifier interface_base { if (!P.Header(CSharpParse::Kind::Interface, $2, nullptr)) return false; }
    | t_interface t_identifier { if (!P.Header(CSharpParse::Kind::Interface, $2, nullptr)) return false; }
    ;

interface_base
    : ':' type_list
    ;

interface_body
    : '{' '}' { $$ = $2; }
    | '{' interface_member_declarations '}' { $$ = $3; }
    | '{' '}' semicolons { $$ = $2; }
    | '{' interface_member_declarations '}' semicolons { $$ = $3; }
    ;

interface_member_declarations
    : interface_member_declaration
    | interface_member_declarations interface_member_declaration
    ;

interface_member_declaration
    : interface_method_declaration
    | interface_property_declaration
    | interface_event_declaration
    | interface_indexer_declaration
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

interface_method_declaration
    : interface_member_header '(' ')' semicolons
    | interface_member_header '(' formal_parameter_list ')' semicolons
    ;

interface_property_declaration
    : interface_member_header '{' interface_accessors '}'
    ;

interface_member_header
    : type t_identifier
    | attributes t_new type t_identifier
    | attributes type t_identifier
    | t_new type t_identifier
    ;

interface_accessors
    : interface_accessor
    | interface_accessors interface_accessor
    ;

interface_accessor
    : t_identifier ';'
    | attributes t_identifier ';'
    ;

interface_event_declaration
    : t_event type t_identifier ';'
    | t_new t_event type t_identifier ';'
    | attributes t_event type t_identifier ';'
    | attributes t_new t_event type t_identifier ';'
    ;

interface_indexer_declaration
    : type t_this '[' formal_parameter_list ']' '{' interface_accessors '}'
    | t_new type t_this '[' formal_parameter_list ']' '{' interface_accessors '}'
    | attributes type t_this '[' formal_parameter_list ']' '{' interface_accessors '}'
    | attributes t_new type t_this '[' formal_parameter_list ']' '{' interface_accessors '}'
    ;

enum_declaration
    : enum_header enum_body
    ;

enum_header
    : declaration_prefix t_enum t_identifier
    | declaration_prefix t_enum t_identifier enum_base
    | t_enum t_identifier
    | t_enum t_identifier enum_base
    ;

enum_base
    : ':' t_identifier
    ;

enum_body
    : '{' '}'
    | '{' enum_member_declarations '}'
    | '{' enum_member_declarations ',' '}'
    | '{' '}' semicolons
    | '{' enum_member_declarations '}' semicolons
    | '{' enum_member_declarations ',' '}' semicolons
    ;

enum_member_declarations
    : enum_member_declaration
    | enum_member_declarations ',' enum_member_declaration
    ;

enum_member_declaration
    : t_identifier
    | attributes t_identifier
    | t_identifier '=' constant_expression
    | attributes t_identifier '=' constant_expression
    | error { P.Sink->OnSyntaxError(P.Lexer, 0); }
    ;

delegate_declaration
    : declaration_prefix t_delegate type t_identifier '(' ')'
    | declaration_prefix t_delegate type t_identifier '(' formal_parameter_list ')'
    | t_delegate type t_identifier '(' ')'
    | t_delegate type t_identifier '(' formal_parameter_list ')'
    ;

declaration_prefix
    : modifiers
    | attributes { $$.Modifiers = 0; }
    | attributes modifiers { $$.Modifiers = $2.Modifiers; }
    ;

attributes
    : attribute_sections
    ;

attribute_sections
    : attribute_section
    | attribute_sections attribute_section
    ;

attribute_section
    : '[' attribute_list ']'
    | '[' attribute_target_specifier attribute_list ']'
    | '[' attribute_list ',' ']'
    | '[' attribute_target_specifier attribute_list ',' ']'
    ;

attribute_target_specifier
    : attribute_target ':'
    ;

attribute_target
    : t_identifier
    | t_return
    | t_event
    ;

attribute_list
    : attribute
    | attribute_list ',' attribute
    ;

attribute
    : qualified_identifier
    | qualified_identifier attribute_arguments
    ;

attribute_arguments
    : '(' ')'
    | '(' positional_argument_list ')'
    | '(' positional_argument_list ',' named_argument_list ')'
    | '(' named_argument_list ')'
    ;

positional_argument_list
    : positional_argument
    | positional_argument_list ',' positional_argument
    ;

positional_argument
    : attribute_argument_expression
    ;

named_argument_list
    : named_argument
    | named_argument_list ',' named_argument
    ;

named_argument
    : t_identifier '=' attribute_argument_expression
    ;

attribute_argument_expression
    : expression
    ;

unsafe_statement
    : t_unsafe block
    ;

pointer_indirection_expression
    : '*' unary_expression
    | t_starstar unary_expression
    ;

pointer_member_access
    : primary_expression t_op_ptr t_identifier
    ;

addressof_expression
    : '&' unary_expression
    ;

sizeof_expression
    : t_sizeof '(' type ')'
    ;

fixed_statement
    : t_fixed '(' type fixed_pointer_declarators ')' embedded_statement
    ;

fixed_pointer_declarators
    : fixed_pointer_declarator
    | fixed_pointer_declarators ',' fixed_pointer_declarator
    ;

fixed_pointer_declarator
    : t_identifier '=' expression
    ;

stackalloc_initializer
    : t_stackalloc type '[' expression ']'
    ;

modifiers
    : modifier
    | modifiers modifier { $$.Modifiers |= $2.Modifiers; }
    ;

modifier
    : t_new { $$.Modifiers = kCSharpNew; }
    | t_public { $$.Modifiers = kCSharpPublic; }
    | t_protected { $$.Modifiers = kCSharpProtected; }
    | t_internal { $$.Modifiers = kCSharpInternal; }
    | t_private { $$.Modifiers = kCSharpPrivate; }
    | t_static { $$.Modifiers = kCSharpStatic; }
    | t_unsafe { $$.Modifiers = kCSharpUnsafe; }
    | t_virtual { $$.Modifiers = kCSharpVirtual; }
    | t_sealed { $$.Modifiers = kCSharpSealed; }
    | t_override { $$.Modifiers = kCSharpOverride; }
    | t_abstract { $$.Modifiers = kCSharpAbstract; }
    | t_extern { $$.Modifiers = kCSharpExtern; }
    | t_readonly { $$.Modifiers = kCSharpReadonly; }
    ;

%%
