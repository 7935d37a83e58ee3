#pragma once
// Emitters that are not a plain table-driven call: the window and progress
// creation calls, the generic list emitters, and every setup emitter.

#include <string>
#include <vector>

#include "designer/catalog/widget_def.h"

namespace kiv::designer {

std::string emitWindowCreate(const DesignNode& node, CodeCtx& ctx);
std::string emitProgressCreate(const DesignNode& node, CodeCtx& ctx);

// fn($hWin, parent, items, rect) with the text property `key` as the items.
CreateEmitter emitItemListCreate(std::string fn, std::string key);
// fn($hWin, parent, options, selected, rect).
CreateEmitter emitOptionListCreate(std::string fn);

std::vector<std::string> emitButtonSetup(const DesignNode& node, const std::string& var);
std::vector<std::string> emitCheckboxSetup(const DesignNode& node, const std::string& var);
std::vector<std::string> emitProgressSetup(const DesignNode& node, const std::string& var);
std::vector<std::string> emitImageSetup(const DesignNode& node, const std::string& var);
std::vector<std::string> emitSvgSetup(const DesignNode& node, const std::string& var);
std::vector<std::string> emitMediaViewSetup(const DesignNode& node, const std::string& var);
std::vector<std::string> emitTextAreaSetup(const DesignNode& node, const std::string& var);
std::vector<std::string> emitDividerSetup(const DesignNode& node, const std::string& var);

std::vector<std::string> emitTabsSetup(const DesignNode& node, const std::string& var);
std::vector<std::string> emitSplitPaneSetup(const DesignNode& node, const std::string& var);
std::vector<std::string> emitDataViewSetup(const DesignNode& node, const std::string& var);
std::vector<std::string> emitTreeSetup(const DesignNode& node, const std::string& var);

}  // namespace kiv::designer
