/*
 * Decides whether a handler name can become a function of the generated script and finds the first
 * binding in a document that stands in the way. Names are lower-cased and looked up in three fixed
 * tables and in the document's own set of Build names, which callers compute once and pass in.
 * Both searches go through one traversal, so they agree on which binding is the first.
 */
#include "designer/codegen/handler_names.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "designer/codegen/script_names.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/document/validation/value_checks.h"

namespace kiv::designer {
namespace {

// Lower-cased and sorted at build time from the three name lists.
constexpr std::string_view kBuiltInFunctions[] = {
#include "designer/codegen/autoit_functions.inc"
};
constexpr std::string_view kLibraryFunctions[] = {
#include "designer/codegen/library_functions.inc"
};
constexpr std::string_view kGeneratedFunctions[] = {
#include "designer/codegen/generated_functions.inc"
};

// Binary search relies on the table being sorted and on `lower` being lower-cased already. A
// misplaced entry would not raise an error; some names would just not be found.
template <std::size_t N>
bool listed(const std::string_view (&table)[N], const std::string& lower) {
  return std::binary_search(std::begin(table), std::end(table), std::string_view(lower));
}

// A window is told apart by its surface id, a control by its variable. A control without a name is
// described by its type alone.
std::string widgetOf(const DesignNode& node, const DesignSurface& surface) {
  if (node.type == "Window") return node.type + " " + surface.id;
  return node.name.empty() ? node.type : node.type + " $" + node.name;
}

// Calls visit(node, surface, event, handler) for each event binding of the
// document, surfaces in order, each tree depth first with its root first,
// events in key order, until visit returns true.
template <class Visit>
void forEachBinding(const Document& document, Visit visit) {
  for (const DesignSurface& surface : document.surfaces) {
    if (!surface.tree) continue;
    // Explicit stack: designs may nest deeply.
    std::vector<const DesignNode*> stack{surface.tree.get()};
    while (!stack.empty()) {
      const DesignNode& node = *stack.back();
      stack.pop_back();
      for (const auto& [event, handler] : node.events)
        if (visit(node, surface, event, handler)) return;
      // Children are pushed last to first because the stack hands back the newest. For children A
      // and B, B is pushed before A, so A and its whole subtree are visited before B.
      for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
        if (*it) stack.push_back(it->get());
    }
  }
}

}  // namespace

// The result of each call is dropped because uniqueHandlerName records the chosen name in `names`.
// The set starts empty, so these are the names the windows get before user functions or handlers
// make any of them give way.
std::set<std::string> windowBuilderNames(const Document& document) {
  std::set<std::string> names;
  std::map<std::string, uint64_t> resume;
  for (const DesignSurface& surface : document.surfaces)
    if (!surface.isMain) uniqueHandlerName("Build" + surfaceFuncName(surface.id), names, resume);
  return names;
}

// The first match decides the reason shown, with built-in functions ahead of library ones and
// generated ones last. The entries of `builders` must be lower-cased.
HandlerNameClash handlerNameClash(std::string_view name, const std::set<std::string>& builders) {
  const std::string lower = toLowerAscii(std::string(name));
  if (listed(kBuiltInFunctions, lower)) return HandlerNameClash::BuiltInFunction;
  if (listed(kLibraryFunctions, lower)) return HandlerNameClash::LibraryFunction;
  if (listed(kGeneratedFunctions, lower) || builders.count(lower)) return HandlerNameClash::GeneratedFunction;
  return HandlerNameClash::None;
}

bool isUsableHandlerName(std::string_view name, bool allowEmpty, const std::set<std::string>& builders) {
  if (!isValidHandlerName(name, allowEmpty) || name.size() > kMaxHandlerNameBytes) return false;
  // An empty name that got past the first test was allowed by the caller, so it skips the tables.
  return name.empty() || handlerNameClash(name, builders) == HandlerNameClash::None;
}

std::optional<HandlerClash> findHandlerClash(const Document& document) {
  const std::set<std::string> builders = windowBuilderNames(document);
  std::optional<HandlerClash> found;
  forEachBinding(document, [&](const DesignNode& node, const DesignSurface& surface, const std::string& event,
                               const std::string& handler) {
    // An empty handler means the event is unbound and cannot clash.
    const HandlerNameClash kind = handler.empty() ? HandlerNameClash::None : handlerNameClash(handler, builders);
    if (kind != HandlerNameClash::None) found = HandlerClash{widgetOf(node, surface), event, handler, kind};
    return found.has_value();
  });
  return found;
}

std::optional<HandlerArityClash> findHandlerArityClash(const Document& document, std::string_view name,
                                                       const std::string& event) {
  // An arity of -1 marks an event that is not known; there is nothing to compare it with, here or
  // among the bound events below.
  const int32_t wanted = eventArity(event);
  if (name.empty() || wanted == -1) return std::nullopt;
  const std::string lower = toLowerAscii(std::string(name));
  std::optional<HandlerArityClash> found;
  forEachBinding(document, [&](const DesignNode& node, const DesignSurface& surface, const std::string& bound,
                               const std::string& handler) {
    const int32_t arity = eventArity(bound);
    // If "Run" is bound to click, which passes one argument, and is now meant for change, which
    // passes two, the result has arity 1 and wanted 2.
    if (arity != -1 && arity != wanted && toLowerAscii(handler) == lower)
      found = HandlerArityClash{widgetOf(node, surface), bound, handler, arity, wanted};
    return found.has_value();
  });
  return found;
}

const char* handlerClashReason(HandlerNameClash kind) {
  switch (kind) {
    case HandlerNameClash::BuiltInFunction: return "是 AutoIt 内置函数，请给处理函数改名";
    case HandlerNameClash::LibraryFunction: return "是 KIV 库的函数，请给处理函数改名";
    case HandlerNameClash::GeneratedFunction: return "是生成的脚本自己定义的函数，请给处理函数改名";
    case HandlerNameClash::None: break;
  }
  // Reached for None, so the caller gets an empty string and not a null pointer.
  return "";
}

std::string describeHandlerClash(const HandlerClash& clash, const std::string& reason) {
  return clash.widget + ", " + clash.event + ": \"" + clash.handler + "\" " + reason;
}

}  // namespace kiv::designer
