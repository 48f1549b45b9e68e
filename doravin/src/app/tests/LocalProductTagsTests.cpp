// The installed, update-available and folder-missing tags of a product, and forgetting a local
// product.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/actions/localproducts/CheckLocalProductFolders.h"
#include "app/actions/localproducts/UpdateLocalProductTags.h"
#include "app/actions/tasks/ForgetLocalProductVariant.h"
#include "app/model/ProductFolderMissingTag.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "fyrne/ActionContext.h"
#include "fyrne/detail/ActionState.h"
#include "support/CatalogTest.h"

namespace qeth::app {
namespace {

using model::AvailableProductVariantVersion;
using model::LocalProductVariant;
using model::ProductInstalledTag;
using model::ProductUpdateAvailableTag;

class LocalProductTagsTest : public testing::CatalogTest {
protected:
  void SetUp() override {
    CatalogTest::SetUp();
    start({{"routes", nlohmann::json::object()}});
  }

  fyrne::Result<fyrne::Nothing> updateTags(fyrne::EntityId entity) {
    return runner().run(actions::UpdateLocalProductTags{}, entity);
  }
  // The two tags as "installed", "update", both or none.
  std::string tags(fyrne::EntityId entity) {
    std::string text;
    text += has<ProductInstalledTag>(entity) ? "installed" : "";
    text += has<ProductUpdateAvailableTag>(entity) ? (text.empty() ? "update" : " update") : "";
    return text.empty() ? "none" : text;
  }
};

TEST_F(LocalProductTagsTest, TagsFollowTheLocalAndAvailableVersions) {
  struct Case {
    const char* label;
    std::optional<std::string> local;  // none: no local product
    bool complete;
    std::optional<std::string> previous;  // the version an update replaces
    std::optional<std::string> available;
    std::string expected;
    bool finished = false;  // the update's task completed and waits to be cleared
  };
  const std::vector<Case> cases = {
      {"numbers compare as numbers", "1.2.10", true, {}, "1.10.0", "installed update"},
      {"a newer local version", "2.0.0", true, {}, "1.9.9", "installed"},
      {"equal versions", "1.4.0", true, {}, "1.4.0", "installed"},
      {"an unreadable local version is 0.0.0", "abc", true, {}, "1.0.0", "installed update"},
      {"both unreadable", "abc", true, {}, "xyz", "installed"},
      {"incomplete with a newer version", "1.0.0", false, {}, "2.0.0", "update"},
      {"an update in progress", "1.1.0", true, "1.0.0", "1.1.0", "installed update"},
      {"a finished update not yet cleared", "1.1.0", true, "1.0.0", "1.1.0", "installed", true},
      {"no available version", "1.0.0", true, {}, {}, "installed"},
      {"no local product", {}, true, {}, "2.0.0", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both tags stand before the run, so that a stale one shows.
    const fyrne::EntityId entity = addEntity(m_root, ProductInstalledTag{}, ProductUpdateAvailableTag{});
    if (c.local) {
      ASSERT_TRUE(storage().assignOrUpdate(entity, localRecord(100, *c.local, c.complete)));
    }
    if (c.previous) {
      model::ProductInstallData installData;
      installData.previousLocalProductVariant = localRecord(100, *c.previous);
      ASSERT_TRUE(storage().assignOrUpdate(entity, installData));
    }
    if (c.finished) {
      ASSERT_TRUE(storage().assignOrUpdate(entity, model::ProductTaskCompletedTag{}));
    }
    if (c.available) {
      ASSERT_TRUE(storage().assignOrUpdate(entity, availableRecord(100, *c.available)));
    }
    ASSERT_TRUE(updateTags(entity));
    EXPECT_EQ(tags(entity), c.expected);
    storage().destroy(entity);
  }
}

// A complete installation whose folder is not there is tagged, by the tag update of one product
// and by the folder check of every product below the data root; an installation that is still
// being made, or a file where the folder was, is not a folder either.
TEST_F(LocalProductTagsTest, TheFolderMissingTagFollowsTheInstallFolder) {
  m_folder.write("disk/Present/a.wav", "x");
  m_folder.write("disk/AFile", "x");
  std::filesystem::create_directory_symlink(m_folder.native("disk/Present"), m_folder.native("disk/ALink"));
  struct Case {
    const char* label;
    std::optional<std::string> folder;  // below "disk"; none: no local product
    bool complete;
    bool missing;
  };
  const std::vector<Case> cases = {
      {"the folder is there", "Present", true, false},
      {"the folder is gone", "Gone", true, true},
      {"a file in its place", "AFile", true, true},
      // A link is there: showing the folder says it is a link, where "Folder missing" would not.
      {"a link in its place", "ALink", true, false},
      {"an installation being made", "Gone", false, false},
      {"no local product", std::nullopt, true, false},
  };
  std::map<fyrne::EntityId, const Case*> products;
  for (const Case& c : cases) {
    // The tag stands before the run for the cases without it, so that a stale one shows.
    const fyrne::EntityId entity = addEntity(m_root, model::ProductFolderMissingTag{});
    if (c.folder) {
      LocalProductVariant local = localRecord(100 + static_cast<long long>(products.size()), "1.0.0", c.complete);
      local.installPath = m_folder.path("disk/" + *c.folder);
      ASSERT_TRUE(storage().assignOrUpdate(entity, local));
    }
    products[entity] = &c;
  }
  for (const auto& [entity, c] : products) {
    SCOPED_TRACE(c->label);
    ASSERT_TRUE(updateTags(entity));
    EXPECT_EQ(has<model::ProductFolderMissingTag>(entity), c->missing);
  }

  // The folder check of the data root follows the folders as they come and go: "Present" moves
  // to "Gone" (and the link stays, now pointing nowhere).
  std::filesystem::rename(m_folder.native("disk/Present"), m_folder.native("disk/Gone"));
  ASSERT_TRUE(runner().run(actions::CheckLocalProductFolders{}, m_root));
  for (const auto& [entity, c] : products) {
    SCOPED_TRACE(std::string(c->label) + ", after the move");
    const bool missing = c->folder && c->complete && *c->folder != "Gone" && *c->folder != "ALink";
    EXPECT_EQ(has<model::ProductFolderMissingTag>(entity), missing);
  }
}

// Another thread takes the available version away and gives it back while the body runs
// outside any runner lock: every run reads what is there at that moment and the process lives on.
TEST_F(LocalProductTagsTest, SurvivesTheAvailableVersionGoingWhileItRuns) {
  const fyrne::EntityId entity = addEntity(m_root, localRecord(100, "1.0.0"), availableRecord(100, "2.0.0"));
  const fyrne::TypeId availableType = fyrne::typeInfo<AvailableProductVariantVersion>().id;
  fyrne::detail::ActionState state;
  state.runner = &runner();
  fyrne::ActionContext context(&state, &storage(), nullptr, entity, nullptr);
  // The churn lasts as long as the runs (500 times at least), so that every run meets it.
  std::atomic<bool> runsDone{false};
  std::atomic<bool> churning{false};
  std::thread churn([&] {
    churning.store(true);
    for (int i = 0; i < 500 || !runsDone.load(); ++i) {
      storage().remove(entity, availableType);
      std::this_thread::yield();
      (void)storage().assignOrUpdate(entity, availableRecord(100, "2.0.0"));
      std::this_thread::yield();
    }
  });
  while (!churning.load()) {
    std::this_thread::yield();
  }
  for (int i = 0; i < 500; ++i) {
    EXPECT_TRUE(actions::UpdateLocalProductTags{}(context));
  }
  runsDone.store(true);
  churn.join();
  ASSERT_TRUE(updateTags(entity));
  EXPECT_TRUE(has<AvailableProductVariantVersion>(entity));
  EXPECT_EQ(tags(entity), "installed update");
}

TEST_F(LocalProductTagsTest, ForgetDropsTheLocalProductAndItsProtocolsOnly) {
  struct Case {
    const char* label;
    bool inCatalog;
    std::optional<ProductTaskPhase> task;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"still in the catalog", true, {}, "success"},
      {"withdrawn from the catalog", false, {}, "success"},
      {"a paused task", true, ProductTaskPhase::kSuspended, "success"},
      {"an active task", true, ProductTaskPhase::kActive, "An active task prevents the operation"},
  };
  const std::vector<std::string> protocols = {"12_1.protocol", "12_2.protocol", "12_3.temp.protocol", "123_1.protocol",
                                              "123_2.temp.protocol"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const std::string& name : protocols) {
      m_folder.write(protocolFile(name), "protocol");
    }
    m_folder.write("lib/Strings/a.wav", "sound");
    const fyrne::EntityId entity = addEntity(m_root, variantRecord(12), localRecord(12, "1.0.0"), ProductInstalledTag{},
                                             ProductUpdateAvailableTag{});
    if (c.inCatalog) {
      ASSERT_TRUE(storage().assignOrUpdate(entity, availableRecord(12, "2.0.0")));
    }
    if (c.task) {
      model::ProductTask task;
      task.phase = *c.task;
      ASSERT_TRUE(storage().assignOrUpdate(entity, task));
      ASSERT_TRUE(storage().assignOrUpdate(entity, model::ProductTaskSuspendedTag{}));
    }

    const fyrne::Result<fyrne::Nothing> forgot = runner().run(actions::ForgetLocalProductVariant{}, entity);
    EXPECT_EQ(outcome(forgot), c.expected);
    EXPECT_EQ(m_folder.read("lib/Strings/a.wav"), "sound") << "installed files stay";
    if (!forgot) {
      EXPECT_TRUE(has<LocalProductVariant>(entity));
      EXPECT_EQ(m_folder.names("settings/protocol").size(), protocols.size());
    } else if (c.inCatalog) {
      ASSERT_TRUE(storage().contains(entity));
      EXPECT_FALSE(has<LocalProductVariant>(entity));
      EXPECT_FALSE(has<model::ProductTask>(entity));
      EXPECT_FALSE(has<model::ProductTaskSuspendedTag>(entity));
      EXPECT_EQ(tags(entity), "none");
      EXPECT_TRUE(has<model::ProductVariant>(entity));
      EXPECT_TRUE(has<AvailableProductVariantVersion>(entity));
    } else {
      EXPECT_FALSE(storage().contains(entity));
    }
    if (forgot) {
      EXPECT_EQ(m_folder.names("settings/protocol"),
                (std::vector<std::string>{"123_1.protocol", "123_2.temp.protocol"}));
    }
    storage().destroy(entity);
  }
}

}  // namespace
}  // namespace qeth::app
