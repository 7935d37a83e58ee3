/*
 * Decides whether a node may take more children, from its widget type's container flag and child
 * limit.
 */
#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"

namespace kiv::designer {

bool canAcceptChildren(const DesignNode* parent, int64_t count, bool alreadyChild) {
    if (!parent) return false;
    const WidgetDef* def = WidgetCatalog::instance().find(parent->type);
    if (!def || !def->isContainer) return false;
    if (def->maxChildren < 0) return true;
    const int64_t current = static_cast<int64_t>(parent->children.size());
    // With a limit of 1 and one child present, moving that child gives 1 + 1 - 1 = 1 and passes.
    return count + current - (alreadyChild && current > 0 ? 1 : 0) <= def->maxChildren;
}

bool canAcceptChild(const DesignNode* parent, bool alreadyChild) { return canAcceptChildren(parent, 1, alreadyChild); }

}  // namespace kiv::designer
