// The id a new child window takes: "win" and the first number from the uid
// counter on that no surface of the design holds, in any letter case.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "designer/app/child_windows.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"

namespace kiv::designer {
namespace {

Document documentWithSurfaces(const std::vector<std::string>& ids) {
  Document document;
  for (const std::string& id : ids) {
    DesignSurface surface;
    surface.id = id;
    document.surfaces.push_back(std::move(surface));
  }
  return document;
}

TEST(ChildWindowId, TheFirstNumberNoSurfaceHoldsFromTheCounterOn) {
  const struct {
    const char* what;
    std::vector<std::string> taken;
    uint64_t start;
    std::string id;
  } cases[] = {
      {"an empty design", {}, 1, "win1"},
      {"only the main window", {"main"}, 5, "win5"},
      {"the counter's own id taken", {"main", "win5"}, 5, "win6"},
      {"taken in other letter cases", {"WIN5", "Win6", "wIn7"}, 5, "win8"},
      {"a run taken out of order", {"win7", "win5", "win6"}, 5, "win8"},
      {"lower numbers do not count", {"win1", "win2", "win4"}, 3, "win3"},
      {"ids that only begin alike are free", {"win50", "win5x", "win05", "win 5"}, 5, "win5"},
  };
  for (const auto& c : cases) {
    const Document document = documentWithSurfaces(c.taken);
    EXPECT_EQ(freeChildWindowId(document, c.start), c.id) << c.what;
  }
}

TEST(ChildWindowId, ANewChildWindowPassesOverIdsAnImportedDesignHolds) {
  // Every id from the counter through a little past what making the window's
  // two nodes takes from the counter, in mixed case, as an import may leave.
  Document document = documentWithSurfaces({"main", "win10", "WIN11", "win12", "Win13", "win14", "win15", "win16",
                                            "win17", "win18", "win19", "win20"});
  document.nextUid = 10;
  const std::optional<DesignSurface> surface = makeChildWindow(WidgetCatalog::instance(), document, "设置");
  ASSERT_TRUE(surface.has_value());
  ASSERT_LE(document.nextUid, 21u) << "the window and its panel took their uids from the counter";
  EXPECT_EQ(surface->id, "win21");
  EXPECT_EQ(surface->title, "设置");
  EXPECT_FALSE(surface->isMain);
  EXPECT_EQ(document.surfaces.size(), 12u) << "making the window does not add it";
}

}  // namespace
}  // namespace kiv::designer
