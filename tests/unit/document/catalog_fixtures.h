#pragma once
// A small document that passes validation, built from the widget catalog.

#include <string>

#include <gtest/gtest.h>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/document_json.h"

namespace kiv::designer::fixtures {

// A main window holding one button named btnOk.
inline Document validDocument() {
    Document doc;
    doc.ensureMainSurface();
    const WidgetCatalog& catalog = WidgetCatalog::instance();
    DesignNodePtr root = catalog.createNode("Window", doc);
    DesignNodePtr button = catalog.createNode("Button", doc);
    button->name = "btnOk";
    assignContainerSlot(*root, std::move(button));
    doc.setActiveTree(std::move(root));
    return doc;
}

inline std::string validText() {
    std::string message;
    std::string text = writeDocumentJson(validDocument(), &message);
    EXPECT_FALSE(text.empty()) << message;
    return text;
}

}  // namespace kiv::designer::fixtures
