#pragma once
// The one registry of the widget types the designer can place. It is built once,
// on the first call of instance(), and read-only afterwards, so references into
// it stay valid for the rest of the run.

#include <memory>
#include <string>
#include <vector>

#include "designer/catalog/widget_def.h"
#include "designer/document/document.h"

namespace kiv::designer {

class WidgetCatalog {
 public:
  // The global catalog, built on the first call (thread-safe). If the build
  // throws, nothing is kept and the next call builds again.
  static const WidgetCatalog& instance();

  // First definition whose type equals the name byte for byte, or null.
  const WidgetDef* find(const std::string& type) const;
  // Whether the node's type is registered as one that holds children; false
  // for null.
  bool isContainer(const DesignNode* node) const;

  // A new node of the type with its catalog defaults and the document's next uid.
  // An unregistered type still gets a bare node. Refuses (null, with a message)
  // when the document has no uid left to hand out.
  std::unique_ptr<DesignNode> createNode(const std::string& type, Document& document,
                                         std::string* message = nullptr) const;

  // The types of the type's conversion family in catalog order, itself included;
  // empty when it has no family or the family has a single member.
  std::vector<std::string> sameFamilyTypes(const std::string& type) const;

  const std::vector<WidgetDef>& definitions() const { return defs; }

  // Mutators, used only while the catalog is being built. Each acts on the first
  // matching type (and key) and silently does nothing when there is none.
  void add(WidgetDef def);
  void setEvents(const std::string& type, std::vector<std::string> events);
  void setFamily(const std::string& type, const std::string& family);
  void setPropRange(const std::string& type, const std::string& key, double minValue, double maxValue);
  void setPropMaxBytes(const std::string& type, const std::string& key, int32_t bytes);
  // What the library's exports take of a text property: the longest text and,
  // for a list held in the text, how it splits, its longest item and the most
  // items (UTF-16 code units; 0: no limit). An empty type sets the property of
  // every type that has the key.
  void setPropExportLimit(const std::string& type, const std::string& key, int32_t maxUnits, TextItems items,
                          int32_t maxItemUnits, int32_t maxItems);
  // A non-empty key replaces the primary text key; true flags are ORed in.
  void setTextProp(const std::string& type, TextProp textProp);
  void setChildRule(const std::string& type, int32_t maxChildren, int32_t childSlotMode);
  // Appends the propSpec unless the type already has that key (the old propSpec stays).
  void addProp(const std::string& type, PropSpec propSpec);
  void addPropToAllExcept(const PropSpec& propSpec, const std::vector<std::string>& excluded);

  WidgetDef* findMutable(const std::string& type);

 private:
  std::vector<WidgetDef> defs;
};

// Sets the creation-call positions and property arguments of a type, and its
// capability flags 0 to 3 from whether x, y, w and h are present.
void setCallLayout(WidgetCatalog& catalog, const std::string& type, int32_t parentArg, int32_t xArg,
                   int32_t yArg, int32_t wArg, int32_t hArg, std::vector<PropArg> args);

// The three registration passes and the finalization, in build order.
void registerCoreWidgets(WidgetCatalog& catalog);
void registerStandardWidgets(WidgetCatalog& catalog);
void registerExtendedWidgets(WidgetCatalog& catalog);
void finalizeCatalog(WidgetCatalog& catalog);
// Puts the exports' limits on every text property that reaches one
// (export_limits.cpp); part of finalizeCatalog.
void applyExportTextLimits(WidgetCatalog& catalog);
void buildCatalog(WidgetCatalog& catalog);

}  // namespace kiv::designer
