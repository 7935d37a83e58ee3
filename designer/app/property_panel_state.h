#pragma once
// What the inspector's property sections and the two list editors keep for
// the run: the elements of the last build, the collapsed sections and the
// editors' windows with their working copies.
#include <windows.h>

#include <cstdint>
#include <functional>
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
  // Every field of the inspector that stores what is typed into it (the
  // head's and the current build's): what it is called on the status line
  // and the text it shows for the value the design holds now.
  struct EditField {
    std::function<std::wstring()> label;
    std::function<std::wstring()> stored;
  };
  std::map<int, EditField> editFields;
  // The property each row of the inspector's content column belongs to (the
  // head's rows and the current build's): "prop:" and a property's key, a
  // section's, a layout field's or an event's name, or a head row's own. A
  // control selected after another shows the same property where it was.
  std::map<int, std::string> places;
  // The field whose change is being handled, 0 outside one: a refused edit
  // marks it as showing a value that the design does not hold.
  int changingField = 0;
  // The fields showing a refused value, with what the status line said of
  // the refusal; a field left so shows the stored value again.
  std::map<int, std::wstring> refusedFields;
  // A value typed into a field and not taken: the field's label and the text
  // it showed.
  struct NotTaken {
    std::wstring label;
    std::wstring typed;
  };
  // The values of the fields last left showing a refused value, while the
  // status line still says so: a save or a script made next names them too
  // (a click on the toolbar leaves the field before its action runs).
  std::vector<NotTaken> leftRefused;
  // The node the inspector showed last (0 for none): a new selection shows
  // its flags at the top.
  uint64_t shownNode = 0;

  // The names a run of typing in one handler field stored, oldest first: a
  // refused name goes back to the latest of them that it does not merely
  // continue ("Runner" when "Run" is refused), not past what the user saw
  // taken.
  struct HandlerRun {
    uint64_t uid = 0;
    std::string event;
    std::vector<std::string> accepted;
  };
  HandlerRun handlerRun;
};

// One list editor window and the elements of its last list build.
struct ListEditorWindow {
  uint64_t uid = 0;       // the node being edited
  HWND window = nullptr;  // null while closed
  int help = 0, list = 0, add = 0, save = 0, cancel = 0;
  // The rows editor's line on the cells past the columns and its button that
  // deletes them all; hidden while the rows hold none.
  int beyondNotice = 0, cutBeyond = 0;
  std::vector<int> listElements;
};

struct ListEditors {
  ListEditorWindow tree;
  std::vector<TreeLine> treeRows;
  ListEditorWindow dataView;
  DataViewRowsModel dataViewRows;
};

}  // namespace kiv::designer
