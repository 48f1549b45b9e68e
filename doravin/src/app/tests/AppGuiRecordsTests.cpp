/*
 * Compares the registered type records of two GUI events and three actions with a table of names,
 * flags, fields and result types, then runs the actions themselves. The actions go through an
 * ActionContext built on the fixture's runner and storage, and GuiTestHooks decides what they
 * answer and records the URLs they were asked to open. A hook therefore has to be set before the
 * run it is meant to affect.
 */
#include "support/GuiTestHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/gui/actions/GetUserHomePath.h"
#include "fyrne/gui/actions/OpenUrl.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "fyrne/gui/events/DropFileEvent.h"
#include "support/AppTestHost.h"
#include "support/TypeDbFixture.h"

namespace qeth::app::testing {
namespace {

using namespace fyrne::gui;
using fyrne::typeInfo;
using fyrne::gui::actions::GetAppSettingsPath;
using fyrne::gui::actions::GetUserHomePath;
using fyrne::gui::actions::OpenUrl;

using ::fyrne::testing::fieldNames;

// The GUI records the application uses, as the GUI module registers them, and the test
// controls over the module.
class AppGuiRecordsTest : public AppRuntimeTest {};

TEST_F(AppGuiRecordsTest, TheFiveRecordsTheApplicationUses) {
  struct Row {
    const fyrne::TypeInfo& type;
    std::string_view fullName;
    std::uint32_t flags;
    std::vector<std::string_view> fields;
    // Null for the two events, which are not run and give no result; the loop then skips the
    // comparison.
    const fyrne::TypeInfo* result;
  };
  const Row rows[] = {
      {typeInfo<events::AppStartEvent>(), "gui.events.AppStartEvent", fyrne::TypeFlags::kStruct,
       {"isAdditionalInstance", "args"}, nullptr},
      // Only the GuiEvent part: the path is no registered field; the application reads the event itself.
      {typeInfo<events::DropFileEvent>(), "gui.events.DropFileEvent", fyrne::TypeFlags::kStruct,
       {"current", "target", "phase"}, nullptr},
      {typeInfo<OpenUrl>(), "gui.actions.OpenUrl", 0xF2, {"url"}, &typeInfo<fyrne::Nothing>()},
      {typeInfo<GetAppSettingsPath>(), "gui.actions.GetAppSettingsPath", 0x96, {}, &typeInfo<fyrne::Path>()},
      {typeInfo<GetUserHomePath>(), "gui.actions.GetUserHomePath", 0x96, {}, &typeInfo<fyrne::Path>()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fullName);
    EXPECT_EQ(row.type.fullName, row.fullName);
    EXPECT_EQ(row.type.flags, row.flags);
    // Compares the order of the fields as well as their names.
    EXPECT_EQ(fieldNames(row.type), row.fields);
    if (row.result != nullptr) {
      EXPECT_EQ(row.type.resultType, row.result);
    }
  }
}

TEST_F(AppGuiRecordsTest, ActionsAnswerFromTheTestControls) {
  // The context is handed pointers to this state and to the storage, so both must outlive it. The
  // runner is put in place before the first run.
  fyrne::detail::ActionState state;
  state.runner = &host().runner();
  fyrne::ActionContext context(&state, &storage(), nullptr, fyrne::EntityId{0}, nullptr);

  EXPECT_FALSE(context.run(GetAppSettingsPath{}).valid()) << "no folder chosen";
  // The same action runs before and after this call: first an invalid path, then the folder set
  // here, so the earlier answer must not stick.
  GuiTestHooks::setAppSettingsPath(fyrne::Path("/tmp/settings"));
  EXPECT_EQ(context.run(GetAppSettingsPath{}), fyrne::Path("/tmp/settings"));

  EXPECT_TRUE(context.run(OpenUrl{"https://127.0.0.1/a"}).hasValue());
  GuiTestHooks::failOpenUrl("no browser");
  const auto failed = context.run(OpenUrl{"https://127.0.0.1/b"});
  // Stops the test here if the run succeeded, since error() is read next.
  ASSERT_FALSE(failed.hasValue());
  EXPECT_EQ(failed.error().message(), "Failed to open URL: no browser");
  // The URL that failed is listed too: the request is recorded whether or not it succeeds.
  EXPECT_EQ(GuiTestHooks::openedUrls(), (std::vector<std::string>{"https://127.0.0.1/a", "https://127.0.0.1/b"}));
}

}  // namespace
}  // namespace qeth::app::testing
