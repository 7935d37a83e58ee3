#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"

namespace kiv::designer {

bool canAcceptChild(const DesignNode* parent, bool alreadyChild) {
    if (!parent) return false;
    const WidgetDef* def = WidgetCatalog::instance().find(parent->type);
    if (!def || !def->isContainer) return false;
    if (def->maxChildren == -1) return true;
    std::size_t count = parent->children.size();
    if (alreadyChild && count > 0) --count;
    return static_cast<int64_t>(count) < def->maxChildren;
}

}  // namespace kiv::designer
