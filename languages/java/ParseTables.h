// The LALR(1) tables of a grammar, as generated at build time, in the form
// the hand-written drivers read them: every table as 16-bit entries.
#pragma once

struct ParseTables {
    const short* pact;      // state -> offset of its shifts (pactNinf: default at once)
    const short* defact;    // state -> default rule (0: syntax error)
    const short* pgoto;     // nonterminal -> offset of its gotos
    const short* defgoto;   // nonterminal -> default goto
    const short* table;     // packed actions: > 0 shift, < 0 reduce by the opposite
    const short* check;     // the symbol each packed entry belongs to
    const short* r1;        // rule -> symbol number of its left side
    const short* r2;        // rule -> length of its right side
    const short* translate; // token code -> symbol number
    const char* const* tname; // symbol number -> name
    int last;     // highest index of table and check
    int final;    // the accepting state
    int ntokens;  // symbol numbers below this are tokens
    int nnts;     // number of nonterminals (the start symbol included)
    int nrules;   // rules, the start rule included
    int nstates;
    int maxToken; // highest token code that translate covers
    int pactNinf;
    int tableNinf;

    // The symbol number of a token code (the undefined-token symbol for codes
    // outside the grammar).
    int Symbol(int token) const { return token >= 0 && token <= maxToken ? translate[token] : 2; }
};
