#include "fyrne/ActionContext.h"

#include <gtest/gtest.h>

#include <string>

#include "fyrne/ActionRunner.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "support/TestHost.h"

namespace fyrne {
namespace {

// Keyed by its text: no two siblings may carry the same label.
struct Label {
  std::string text;
};

// Stages a labelled entity and hands it over with tick(); when `contested`, a rival takes the
// label in the target first. Yields whether the entity was in the target right after tick();
// fallible, since a refused commit fails the run.
struct PublishEarly {
  bool contested = false;
  Result<bool> operator()(ActionContext& context) const {
    const EntityId staged = context.storage()->create();
    static_cast<void>(context.storage()->assign(staged, ComponentData<>(Label{"shared"})));
    if (contested) {
      const EntityId rival = context.target()->create();
      static_cast<void>(context.target()->assign(rival, ComponentData<>(Label{"shared"})));
    }
    static_cast<void>(context.tick());
    return context.target()->contains(staged);
  }
};
struct ContextTestTypes {};

class ActionContextTest : public testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    db().bindModule<ContextTestTypes>("contextTest", [](TypeDb& typeDb) {
      typeDb.registerModel<Label>("Label", [](TypeBuilder<Label>& t) {
        t.bindField<&Label::text>("text", FieldOptions::kIndex);
      });
      typeDb.registerAction<PublishEarly>("PublishEarly", [](TypeBuilder<PublishEarly>& t) {
        t.bindField<&PublishEarly::contested>("contested");
      });
    });
  }
};

// A mid-run commit on the main thread that the target refuses is not taken for a success: the
// target stays unchanged and the run fails with the refusal.
TEST_F(ActionContextTest, TickPublishesStagedChangesUnlessTheTargetRefusesThem) {
  for (bool contested : {false, true}) {
    SCOPED_TRACE(contested ? "contested" : "free");
    Storage& storage = host().system().storage();
    storage.clear();
    Result<bool> run = host().runner().run(PublishEarly{contested});
    const unsigned long long labelled = storage.count(EntityId{0}, typeInfo<Label>().id);
    if (!contested) {
      ASSERT_TRUE(run);
      EXPECT_TRUE(*run);
      EXPECT_EQ(labelled, 1u);
    } else {
      ASSERT_FALSE(run);
      EXPECT_EQ(run.error().message(), "Index key collision");
      EXPECT_EQ(labelled, 1u);  // the rival alone
    }
  }
}

}  // namespace
}  // namespace fyrne
