#pragma once
// The state of one import, shared by the importer's parts: the document being
// filled, the variables bound so far, collected tree nodes and colour arrays,
// and the messages.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "designer/codegen/script_importer.h"
#include "designer/document/validation/document_validation.h"

namespace kiv::designer {

// One _UI_TreeAdd call: the node's variable, its parent's variable ("-1" for
// the top level) and its text; or, with `outline` set, a whole outline handed
// to the script's outline helper (var and parent empty).
struct TreeRecord {
  std::string var;
  std::string parent;
  std::string text;
  bool outline = false;
};

class ImportContext {
 public:
  ImportContext(Document& doc, ImportMode mode, std::string& messages) : doc(doc), mode(mode), messages(messages) {}

  // A problem: a message line, and in strict mode the import fails.
  void report(std::string_view message);
  // The message followed by the line it is about (shortened when very long).
  void reportLine(std::string_view message, std::string_view line);
  void reportUnknownStatement(std::string_view line);
  // A message line that changes nothing else.
  void append(std::string_view message);

  DesignNode* lookup(std::string_view name) const;
  // A new node from the catalog, or null (reported) when the import already
  // made as many nodes as a document may hold.
  DesignNodePtr createNode(const std::string& type, std::string_view line);

  Document& doc;
  const ImportMode mode;
  std::string& messages;
  bool failed = false;
  // Child windows are read from a script, never from a child window's body.
  bool readSubWindows = true;
  DesignNode* window = nullptr;
  std::map<std::string, DesignNode*, std::less<>> vars;
  std::map<std::string, std::string, std::less<>> arrays;
  std::map<std::string, std::vector<TreeRecord>> trees;
  std::size_t createdNodes = 0;
};

// A line quoted in a message: at most 512 bytes, cut at a character boundary.
std::string quotedLine(std::string_view line);

// Reads the KIV-GUI region of the text and then, when the context says so,
// the child windows; false when the import failed.
bool importRegions(ImportContext& ctx, std::string_view text);

// One imported text as if it were a KIV-GUI region, validated; a child
// window's body leaves references to other windows to the outer validation.
// A non-empty `stripPrefix` comes off the control names (see
// stripWindowPrefix) before the document is validated.
bool importScript(const std::string& text, Document& target, ImportMode mode, std::string* messages,
                  WindowReferences references, bool readSubWindows, const std::string& stripPrefix = {});

// Every node below the root whose name starts with the prefix (ignoring case)
// and whose rest is a variable name gets that rest as its name: a child
// window's controls carry the window's name in their variables.
void stripWindowPrefix(DesignNode& root, const std::string& prefix);

// Statements on a target node: setters, event bindings and the special calls.
DesignNode* setterTarget(ImportContext& ctx, std::string_view argument);
void importTargetCall(ImportContext& ctx, DesignNode& target, const std::string& function,
                      const std::vector<std::string>& args, std::string_view line);
bool parseLayoutSetter(DesignNode& node, const std::string& function, const std::vector<std::string>& args,
                       bool& recognised);
void importWindowEvent(ImportContext& ctx, const std::string& function, const std::vector<std::string>& args,
                       std::string_view line);
void importColourArray(ImportContext& ctx, std::string_view line);
void importTreeAdd(ImportContext& ctx, const std::string* resultVar, const std::vector<std::string>& args,
                   std::string_view line);
// A tree's outline handed over as one literal: (window, tree, outline).
void importTreeOutline(ImportContext& ctx, const std::vector<std::string>& args, std::string_view line);
// Turns the collected tree nodes into the trees' "nodes" texts.
void finishTrees(ImportContext& ctx);

// The click-action metadata comment of a control.
void importClickAction(ImportContext& ctx, std::string_view line);
// The child windows of the script; false when their region lacks its end.
bool importSubWindowRegion(ImportContext& ctx, std::string_view text);

}  // namespace kiv::designer
