#include "app/resources/resources.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Every template is found by its id after registration, ids are unique, and
// within a dialog no two controls share an id (labels that code never looks
// up may all use -1).
TEST(Resources, TemplatesAreRegisteredAndTheirIdsAreUnique) {
    resources::RegisterResources();
    std::set<UINT> dialogs;
    for (const platform::DialogTemplate* t : resources::DialogTemplates()) {
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(dialogs.insert(t->resourceId).second) << "dialog " << t->resourceId << " twice";
        EXPECT_EQ(platform::FindDialogTemplate(t->resourceId), t);
        std::set<int> ids;
        for (const platform::ControlTemplate& c : t->controls) {
            if (c.id == -1) continue;
            EXPECT_TRUE(ids.insert(c.id).second) << "dialog " << t->resourceId << " control " << c.id << " twice";
            EXPECT_GT(c.cx, 0);
            EXPECT_GT(c.cy, 0);
        }
    }
    for (const auto& [id, text] : resources::StringTable()) {
        std::string loaded;
        EXPECT_TRUE(platform::LoadStringResource(id, loaded));
        EXPECT_EQ(loaded, text);
    }
}

}  // namespace
