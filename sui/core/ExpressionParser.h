#pragma once
// Parsing binding-expression texts into shared node trees. Names are resolved at parse time
// through the context; errors come back as one message text, never thrown.
#include "sui/core/ExpressionNodes.h"
#include "sui/core/ExpressionProperties.h"
#include "sui/core/SuiString.h"

// Longer texts are refused ("Expression is too long."), and so are trees deeper than
// kMaxExpressionDepth ("Expression is nested too deeply."), so that no walk over a tree can
// exhaust the stack.
constexpr int kMaxExpressionLength = 65536;

// Null on failure, with the message in `error` (optional; emptied first). A null context is the
// global object; a null text counts as empty.
ExpressionNodePtr ParseExpression(const char16_t* text, IExpressionContext* context, SuiString* error);
ExpressionNodePtr ParseExpression(const char16_t* text, int length, IExpressionContext* context, SuiString* error);
// Parses a node's own expression text again in a context (how bindings re-resolve). The text of a
// tree that parsed is accepted whatever its length.
ExpressionNodePtr ReparseExpression(const ExpressionNode* node, IExpressionContext* context, SuiString* error);
// Exactly one literal: a string, a number, "-" and a number, true or false.
ExpressionNodePtr ParseExpressionLiteral(const char16_t* text, SuiString* error);
