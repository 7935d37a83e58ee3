#pragma once
// Design documents for the script generator and importer tests, and the
// comparison of two documents as the script format sees them.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"
#include "designer/document/document_json.h"
#include "designer/document/validation/document_validation.h"
#include "tests/unit/catalog/golden.h"

namespace kiv::designer::codegen_test {

// Compares with tests/data/codegen/<name>; KIV_UPDATE_GOLDEN=1 rewrites the
// file from the current output instead (review the diff before committing).
inline void expectGolden(const std::string& name, const std::string& actual) {
  catalog_test::expectGoldenFile("tests/data/codegen/" + name, actual);
}

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    const std::size_t end = lf == std::string::npos ? text.size() : lf;
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// Compares two texts, reporting the first line that differs (at most 300
// bytes of it) rather than both texts whole.
inline void expectSameText(const std::string& expected, const std::string& actual, const char* what) {
  if (expected == actual) return;
  const std::vector<std::string> e = splitLines(expected), a = splitLines(actual);
  std::size_t i = 0;
  while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
  ADD_FAILURE() << what << " differs at line " << i + 1 << "\n  expected: "
                << (i < e.size() ? e[i].substr(0, 300) : "<end>") << "\n  actual:   "
                << (i < a.size() ? a[i].substr(0, 300) : "<end>");
}

// Builds nodes from the catalog, so every node starts with its defaults.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(Document& doc) : doc_(doc) {}

  DesignSurface& surface(const std::string& id, bool isMain, const std::string& title, int64_t w, int64_t h) {
    DesignSurface s;
    s.id = id;
    s.isMain = isMain;
    s.tree = WidgetCatalog::instance().createNode("Window", doc_);
    s.tree->props.set("title", title);
    s.tree->props.set("w", w);
    s.tree->props.set("h", h);
    // A window's size lives in its properties; the root's own box follows them.
    s.tree->w = static_cast<int32_t>(w);
    s.tree->h = static_cast<int32_t>(h);
    doc_.surfaces.push_back(std::move(s));
    return doc_.surfaces.back();
  }

  DesignNode* add(DesignNode& parent, const std::string& type, const std::string& name, int32_t slot = -1) {
    DesignNodePtr node = WidgetCatalog::instance().createNode(type, doc_);
    node->name = name;
    node->slot = slot;
    node->x = 8 + static_cast<int32_t>(parent.children.size()) * 4;
    node->y = 4 + static_cast<int32_t>(parent.children.size()) * 30;
    return assignContainerSlot(parent, std::move(node));
  }

 private:
  Document& doc_;
};

// Main window, a modal child window and a plain one; every widget type; every
// setter row off its default; window and control events; click actions 1 to 3
// (one opening a child window from another child window); scroll view, split
// pane and tab children; a palette and a tree outline. Every value is in the
// form the script carries, so the document reads back from its script as it is.
Document richDocument();

// A JSON text of the document in which what the script cannot carry is set
// aside: uids are renumbered in pre-order, the main surface comes first and is
// named "main" and active.
std::string scriptView(const Document& doc);

}  // namespace kiv::designer::codegen_test
