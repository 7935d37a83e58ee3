#pragma once
// What the inspector's property sections and the two list editors keep for
// the run: the elements of the last build, the collapsed sections and the
// editors' windows with their working copies.
#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "designer/catalog/list_editing.h"

namespace kiv::designer {

struct InspectorSections {
  // Elements of the current node's sections, in creation order; destroyed by
  // the next build.
  std::vector<int> sectionControls;
  // Untranslated names of the sections the user collapsed, for every type.
  std::set<std::string> collapsedSections;
  // The handler inputs of the current build: element id to the node and the
  // event it names the handler of.
  struct HandlerField {
    uint64_t uid = 0;
    std::string event;
  };
  std::map<int, HandlerField> handlerFields;
};

// One list editor window and the elements of its last list build.
struct ListEditorWindow {
  uint64_t uid = 0;       // the node being edited
  HWND window = nullptr;  // null while closed
  int help = 0, list = 0, add = 0, save = 0, cancel = 0;
  std::vector<int> listElements;
};

struct ListEditors {
  ListEditorWindow tree;
  std::vector<TreeLine> treeRows;
  ListEditorWindow dataView;
  DataViewRowsModel dataViewRows;
};

}  // namespace kiv::designer
