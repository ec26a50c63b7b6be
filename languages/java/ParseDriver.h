// The yacc-style driver that both source parsers (Java and C#) run over
// their own generated tables: a state stack and a parallel value stack of
// fixed size owned by the sink, one token of look-ahead, reduction in place
// and recovery through the grammar's `error` alternatives, at most one
// recovery per error.
//
// The parse object supplies what differs between the languages:
//   int Lex();                        the next token code (0 at the end)
//   bool Reduce(int rule, Value* top) the rule's action; false stops the parse
//   void OnNewError();                a syntax error that starts a recovery
//   int Finish(int result);           the end of the parse (1: abandoned)
//   void Stop();                      a sink's refusal ended the parse
#pragma once

#include "languages/java/ParseTables.h"

#include <new>

template <class Parse, class Value>
int DriveParse(Parse& parse, const ParseTables& t, int* states, Value* values, int stackSize)
{
    // The symbol number of the error token.
    constexpr int kErrorSymbol = 1;
    int top = 0;
    // Value records come to life as the stack first reaches them; an empty
    // rule's result starts from the record above the top, which may be one
    // no shift has written yet.
    int built = 0;
    states[0] = 0;
    new (&values[0]) Value();
    int lookahead = -1;
    int countDown = 0;

    for (;;) {
        const int state = states[top];
        if (state == t.final) return parse.Finish(0);
        int rule;
        const int base = t.pact[state];
        if (base == t.pactNinf) {
            rule = t.defact[state];
        } else {
            if (lookahead < 0) lookahead = parse.Lex();
            const int symbol = t.Symbol(lookahead);
            const int index = base + symbol;
            if (index < 0 || index > t.last || t.check[index] != symbol) {
                rule = t.defact[state];
            } else if (t.table[index] > 0) {
                if (top + 1 >= stackSize) return parse.Finish(1);
                states[++top] = t.table[index];
                new (&values[top]) Value(parse.Token);
                if (top > built) built = top;
                lookahead = -1;
                if (countDown > 0) --countDown;
                continue;
            } else {
                rule = t.table[index] == t.tableNinf ? 0 : -t.table[index];
            }
        }

        if (rule == 0) {
            if (countDown == 3) {
                // Still recovering: drop the token and try again.
                if (lookahead == 0) return parse.Finish(1);
                lookahead = -1;
                continue;
            }
            if (countDown == 0) parse.OnNewError();
            countDown = 3;
            const Value current = values[top];
            for (;;) {
                const int s = states[top];
                const int b = t.pact[s];
                const int index = b + kErrorSymbol;
                if (b != t.pactNinf && index >= 0 && index <= t.last && t.check[index] == kErrorSymbol && t.table[index] > 0) {
                    if (top + 1 >= stackSize) return parse.Finish(1);
                    states[++top] = t.table[index];
                    new (&values[top]) Value(current);
                    if (top > built) built = top;
                    break;
                }
                if (top == 0) return parse.Finish(1);
                --top;
            }
            continue;
        }

        const int length = t.r2[rule];
        if (length == 0) {
            if (top + 1 >= stackSize) return parse.Finish(1);
            if (top + 1 > built) new (&values[++built]) Value();
        }
        const int uncovered = states[top - length];
        const int left = t.r1[rule] - t.ntokens;
        const int g = t.pgoto[left] + uncovered;
        const int next = g >= 0 && g <= t.last && t.check[g] == uncovered ? t.table[g] : t.defgoto[left];
        const bool goOn = parse.Reduce(rule, &values[top]);
        top -= length - 1;
        states[top] = next;
        if (!goOn) {
            parse.Stop();
            return 0;
        }
    }
}
