#pragma once
// Handler names that a design file may hold but a generated script cannot
// define. The file format takes any identifier that is no reserved word; the
// script, though, defines one function per handler, and a handler named like
// one of the script language's built-in functions, one of the library's
// exports or a function the generator writes itself would define that
// function a second time. Such a design still opens and saves; generating,
// viewing, copying and importing its script are refused, with a message that
// names the handler, and the inspector shows the clash beside the handler.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "designer/document/document.h"

namespace kiv::designer {

enum class HandlerNameClash {
  None,
  BuiltInFunction,    // a function of the script language
  LibraryFunction,    // an export of the library, declared by its include file
  GeneratedFunction,  // a function the generated script defines (a window's Build function, a helper)
};

// The lower-cased names of the functions that a script of the document writes
// to build its child windows ("Build" and the window's name base, in document
// order, numbered when two bases meet).
std::set<std::string> windowBuilderNames(const Document& document);

// Which function the name would redefine, compared without ASCII case;
// `builders` is windowBuilderNames of the document.
HandlerNameClash handlerNameClash(std::string_view name, const std::set<std::string>& builders);

// The inspector's check of a typed handler name: the design file's rule (an
// identifier, no reserved word, at most kMaxHandlerNameBytes bytes; empty
// only with allowEmpty) and no clash.
bool isUsableHandlerName(std::string_view name, bool allowEmpty, const std::set<std::string>& builders);

// One handler that clashes, and where it is bound.
struct HandlerClash {
  std::string widget;   // the node's type and its variable ("Button $idLogin"), or a window's type and id
  std::string event;    // the event key, such as "click"
  std::string handler;  // the name as written
  HandlerNameClash kind = HandlerNameClash::None;
};

// The first clashing handler of the document: surfaces in order, each tree
// depth first with its root first, events in key order.
std::optional<HandlerClash> findHandlerClash(const Document& document);

// Another binding of a handler name whose event passes its handler another
// number of arguments than the event the name is meant for: one function
// serves one callback signature, and saving refuses such a design.
struct HandlerArityClash {
  std::string widget;   // as in HandlerClash
  std::string event;    // the event already bound to the name
  std::string handler;  // the name as written there
  int32_t arity = 0;    // the arguments that event passes
  int32_t wanted = 0;   // the arguments the event the name is meant for passes
};

// The first binding of the name (compared without ASCII case) to an event of
// another arity than `event`, in findHandlerClash's order. The binding the
// name would replace is of `event` itself, so it never counts. Nothing for an
// empty name or an event of unknown arity.
std::optional<HandlerArityClash> findHandlerArityClash(const Document& document, std::string_view name,
                                                       const std::string& event);

// Why the name cannot be used, in the designer's source language (the key
// the language packs translate): for example "是 AutoIt 内置函数，请给处理函数改名".
const char* handlerClashReason(HandlerNameClash kind);

// `Button $idLogin, click: "Run" ` followed by the reason (as translated by
// the caller, or handlerClashReason itself).
std::string describeHandlerClash(const HandlerClash& clash, const std::string& reason);

}  // namespace kiv::designer
