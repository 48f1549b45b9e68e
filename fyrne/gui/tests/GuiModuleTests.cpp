/*
 * Binding GuiModule fills the type database with named primitives, models, events and actions, and
 * the code here compares those records with fixed tables. The bind tests need bindCore before
 * bindModule and read the records directly, with no running system except for the repeated loads
 * at the end of the first test. The runtime test instead starts a host, swaps three action
 * handlers for recording wrappers and sends each action from a worker. The wrappers note their
 * thread in one shared map guarded by a mutex, which the test reads once the result has come back.
 */
#include <fyrne/ActionContext.h>
#include <fyrne/FieldInfo.h>
#include <fyrne/ModuleInfo.h>
#include <fyrne/System.h>
#include <fyrne/TypeFlags.h>
#include <fyrne/TypeFunctions.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/TypeSet.h>
#include <fyrne/detail/TypeData.h>
#include <fyrne/gfx/FontRef.h>
#include <fyrne/gfx/Image.h>
#include <fyrne/gfx/TextureRef.h>
#include <fyrne/gui/FontFileFormat.h>
#include <fyrne/gui/GlobalRef.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiModule.h>
#include <fyrne/gui/ImageFileFormat.h>
#include <fyrne/gui/ScriptElementContext.h>
#include <fyrne/gui/UrlOpener.h>
#include <fyrne/gui/WindowState.h>
#include <fyrne/gui/actions/BindGuiScriptState.h>
#include <fyrne/gui/actions/CreateDebuggerWindow.h>
#include <fyrne/gui/actions/GetAppSettingsPath.h>
#include <fyrne/gui/actions/GetClipboardData.h>
#include <fyrne/gui/actions/GetMainWindow.h>
#include <fyrne/gui/actions/GetPlatform.h>
#include <fyrne/gui/actions/GetUserDocumentsPath.h>
#include <fyrne/gui/actions/GetUserHomePath.h>
#include <fyrne/gui/actions/LoadGuiConfig.h>
#include <fyrne/gui/actions/OpenUrl.h>
#include <fyrne/gui/actions/SaveGuiConfig.h>
#include <fyrne/gui/actions/ShowNativeFileDialog.h>
#include <fyrne/gui/actions/ShowNativeFolderDialog.h>
#include "registry/DragEnded.h"
#include "registry/DragStarted.h"
#include <fyrne/gui/events/AppStartEvent.h>
#include <fyrne/vfs/FileFormatRegistry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/HeadlessGuiBackend.h"
#include "support/NestedAction.h"
#include "support/TestHost.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gui {
namespace {

using namespace actions;  // NOLINT(google-build-using-namespace)

// Keeps the order of the input, so comparing the result with a list also checks the order of
// registration. The views point at the names held by the records and are not copies, and a null
// entry would be dereferenced.
std::vector<std::string_view> namesOf(const std::vector<const TypeInfo*>& types) {
  std::vector<std::string_view> names;
  for (const TypeInfo* type : types) {
    names.push_back(type->name);
  }
  return names;
}

using ::fyrne::testing::fieldNames;

// Compared as a whole with the module's action list, so a new action has to be added here at the
// position where the module registers it. The rows of the record test below cover the same
// thirteen actions.
const std::vector<std::string_view> kActions = {
    "OpenUrl",         "GetAppSettingsPath",   "GetUserHomePath",        "GetUserDocumentsPath", "SaveGuiConfig",
    "LoadGuiConfig",   "GetPlatform",          "ShowNativeFileDialog",   "ShowNativeFolderDialog",
    "GetClipboardData", "CreateDebuggerWindow", "GetMainWindow",         "BindGuiScriptState"};

class GuiModuleBindTest : public fyrne::testing::TypeDbTest {};

TEST_F(GuiModuleBindTest, TheBindStepRegistersTheGuiTypesInItsOrderAndOnlyOnce) {
  bindCore();
  System::bindModule<GuiModule>();
  const ModuleInfo* module = db().getModule(GuiModule::kId);
  // An assertion that ends the test, because the checks below all read through this pointer.
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->name, "gui");

  const std::vector<std::string_view> primitives = namesOf(module->primitives);
  // Guards the iterator arithmetic below, which takes six names from the front and three from the
  // back. With exactly nine names the two ranges meet without overlapping. Names in between are
  // not compared, so a primitive added there does not fail the test.
  ASSERT_GE(primitives.size(), 9u);
  EXPECT_EQ(std::vector(primitives.begin(), primitives.begin() + 6),
            (std::vector<std::string_view>{"Length", "LengthUnit", "Angle", "AngleUnit", "Color", "Vec2F"}));
  EXPECT_EQ(std::vector(primitives.end() - 3, primitives.end()),
            (std::vector<std::string_view>{"ScrollBarDirection", "GuiDocument", "GuiElement"}));
  EXPECT_EQ(namesOf(module->models), std::vector<std::string_view>{"WindowState"});
  EXPECT_EQ(namesOf(module->events),
            (std::vector<std::string_view>{
                "AppStartEvent",        "AppQuitEvent",          "DocumentLoadEvent",
                "ChangeEvent",          "ErrorEvent",            "MouseEnterEvent",
                "MouseLeaveEvent",      "MouseMoveEvent",        "MouseDownEvent",
                "MouseScrollEvent",     "MouseUpEvent",          "MouseClickEvent",
                "MouseDoubleClickEvent", "DropEnterEvent",       "DropMoveEvent",
                "DropLeaveEvent",       "DropTextEvent",         "DropFileEvent",
                "TouchesBeganEvent",    "TouchesMovedEvent",     "TouchesCancelledEvent",
                "TouchesEndedEvent",    "MouseDragEvent",        "MouseDragStartEvent",
                "MouseDragEndEvent",    "MouseDragEnterEvent",   "MouseDragLeaveEvent",
                "MouseDragOverEvent",   "MouseDragDropEvent",    "WarpMouseEvent",
                "KeyDownEvent",         "KeyUpEvent",            "TextInputEvent",
                "TextCompositionEvent", "TextCompositionCancelEvent", "WindowResizeEvent",
                "ElementResizeEvent",   "ElementScrollEvent",    "ElementStateChangeEvent",
                "ModalElementAppendedEvent", "ModalElementRemovedEvent", "FocusEvent",
                "BlurEvent",            "FocusInEvent",          "FocusOutEvent",
                "WindowCloseEvent",     "ResourceLoadedEvent",   "ResourceUnloadedEvent",
                "ResourceLoadErrorEvent", "TableHeaderChangeEvent", "ValueChangeEvent",
                "PasteClipboardDataEvent", "StoreClipboardDataEvent", "ShowKeyboardEvent"}));
  // Repeats the length of the list above as a number, so both have to change when an event is
  // added or removed.
  EXPECT_EQ(module->events.size(), 54u);
  EXPECT_EQ(namesOf(module->actions), kActions);

  for (const TypeInfo* anonymous :
       {&typeInfo<ScriptElementContext>(), &typeInfo<GlobalRef>(), &typeInfo<gfx::FontRef>(),
        &typeInfo<gfx::TextureRef>(), &typeInfo<gfx::Image>(), &typeInfo<detail::DragStarted>(),
        &typeInfo<detail::DragEnded>()}) {
    // The two conditions are joined, so a failure prints the full name of the type but not which
    // half was false.
    EXPECT_TRUE(anonymous->isValid() && anonymous->isAnonymous()) << anonymous->fullName;
  }
  const vfs::FileFormatRegistry& formats = vfs::FileFormatRegistry::instance();
  // The lookup takes an extension without its dot and the set of wanted types. The expected vector
  // has one element compared by address, so a second matching format, or a copy of the info
  // object, would fail the check.
  EXPECT_EQ(formats.selectForLoad("ttf", TypeSet{typeInfo<gfx::FontRef>().id}),
            std::vector<const vfs::FileFormatInfo*>{&FontFileFormat::info()});
  EXPECT_EQ(formats.selectForLoad("webp", TypeSet{typeInfo<gfx::Image>().id}),
            std::vector<const vfs::FileFormatInfo*>{&ImageFileFormat::info()});
  // The ids are built here from the hashed text and cast to the enum, so getting the same name
  // back shows that the database files the entry under that hash.
  EXPECT_EQ(GuiDb::instance().getPropType(static_cast<PropId>(StringId{"tooltipDelay"}.value)).name, "tooltipDelay");
  EXPECT_EQ(GuiDb::instance().getElementType(static_cast<TagId>(StringId{"tdsizer"}.value)).name, "tdsizer");

  // Loading the module into two Systems binds nothing again.
  const auto counts = [&] {
    // Reads the sizes through the module pointer at each call, so entries added by a later bind
    // would show up. Containers are counted too, although no list above names them.
    return std::vector<std::size_t>{module->primitives.size(), module->models.size(), module->events.size(),
                                    module->actions.size(), module->containers.size()};
  };
  const std::vector<std::size_t> before = counts();
  // Declared outside the loop because the hosts receive its address; it outlives both of them.
  // Each round creates and destroys its own host, so the second load happens in a new System while
  // the type database stays the same.
  testing::HeadlessGuiBackend backend;
  for (int round = 0; round < 2; ++round) {
    fyrne::testing::TestHost host;
    ASSERT_TRUE(host.system().loadModule<GuiModule>(&backend));
    EXPECT_EQ(counts(), before) << "round " << round;
  }
}

TEST_F(GuiModuleBindTest, StateEventAndActionRecords) {
  bindCore();
  System::bindModule<GuiModule>();
  // One expected record per action. The flags are compared as a whole value, so one extra or
  // missing bit fails the row: SaveGuiConfig and OpenUrl, for instance, differ only in 0x04.
  struct Row {
    const TypeInfo& type;
    std::uint32_t flags;
    const TypeInfo* result;
    std::vector<std::string_view> fields;
  };
  // An action without a useful value has Nothing as its result type, while BindGuiScriptState is
  // expected to have the record of void. The two are different records and cannot stand in for
  // each other. Field names are listed in registration order.
  const Row rows[] = {
      {typeInfo<OpenUrl>(), 0xF2, &typeInfo<Nothing>(), {"url"}},
      {typeInfo<GetAppSettingsPath>(), 0x96, &typeInfo<Path>(), {}},
      {typeInfo<GetUserHomePath>(), 0x96, &typeInfo<Path>(), {}},
      {typeInfo<GetUserDocumentsPath>(), 0x96, &typeInfo<Path>(), {}},
      {typeInfo<SaveGuiConfig>(), 0xF6, &typeInfo<Nothing>(), {}},
      {typeInfo<LoadGuiConfig>(), 0xF6, &typeInfo<Nothing>(), {}},
      {typeInfo<GetPlatform>(), 0x96, &typeInfo<std::string>(), {}},
      {typeInfo<ShowNativeFileDialog>(),
       0x52,
       &typeInfo<Array<Path>>(),
       {"title", "initialPath", "filterExtensions", "filterDescription", "allowMultiSelect", "acceptButtonText",
        "cancelButtonText"}},
      {typeInfo<ShowNativeFolderDialog>(),
       0x52,
       &typeInfo<Path>(),
       {"title", "initialPath", "acceptButtonText", "cancelButtonText"}},
      {typeInfo<GetClipboardData>(), 0x12, &typeInfo<Any>(), {}},
      {typeInfo<CreateDebuggerWindow>(), 0x52, &typeInfo<Window>(), {}},
      {typeInfo<GetMainWindow>(), 0x56, &typeInfo<Window>(), {}},
      {typeInfo<BindGuiScriptState>(), 0x33, &fyrne::detail::typeRecord<void>(), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.type.name));
    EXPECT_EQ(row.type.fullName, "gui.actions." + std::string(row.type.name));
    EXPECT_EQ(row.type.flags, row.flags);
    EXPECT_EQ(row.type.resultType, row.result);
    EXPECT_EQ(fieldNames(row.type), row.fields);
    for (const FieldInfo* field : row.type.fields) {
      // Every listed field is expected to be optional except these two. A new required field needs
      // its name added here, and actions without fields skip the loop.
      const bool optional = field->name != "allowMultiSelect" && field->name != "url";
      EXPECT_EQ(field->isOptional, optional) << field->name;
    }
  }
  // CreateDebuggerWindow registers no fields, so the table above cannot show its default size. An
  // instance made by the record's own factory does: 800 by 480.
  const Any defaults = typeInfo<CreateDebuggerWindow>().functions->factory();
  EXPECT_EQ(defaults.tryGet<CreateDebuggerWindow>()->width, 800);
  EXPECT_EQ(defaults.tryGet<CreateDebuggerWindow>()->height, 480);

  const TypeInfo& state = typeInfo<WindowState>();
  EXPECT_EQ(state.fullName, "gui.model.WindowState");
  EXPECT_EQ(fieldNames(state), (std::vector<std::string_view>{"name", "position", "size"}));
  // Checked before its name is read, since a model without an index field would leave a null
  // pointer here.
  ASSERT_NE(state.indexField, nullptr);
  EXPECT_EQ(state.indexField->name, "name");
  const TypeInfo& start = typeInfo<events::AppStartEvent>();
  EXPECT_EQ(start.fullName, "gui.events.AppStartEvent");
  EXPECT_EQ(fieldNames(start), (std::vector<std::string_view>{"isAdditionalInstance", "args"}));
  EXPECT_TRUE(typeInfo<Array<std::string>>().isValid());
}

// Which thread ran each action's handler, recorded by a wrapper put in its place.
struct HandlerThreads {
  // Guards the map, which handlers write from the worker or the main thread and the test reads
  // from its own.
  std::mutex mutex;
  // Keyed by the action's type id; a later run of the same action overwrites the earlier thread.
  std::map<TypeId, std::thread::id> threads;
};

// recordingCall is installed by its address and has no object to keep state in, so it reaches the
// map through this function. The static is initialized once even if two threads arrive together,
// and its entries stay until the process ends.
HandlerThreads& handlerThreads() {
  static HandlerThreads instance;
  return instance;
}

// Notes the current thread and then forwards to the regular call for the action, so the result is
// the one the real handler gives.
template <typename A>
Result<Any> recordingCall(const Any& action, ActionContext& context) {
  {
    // The inner block releases the lock before the handler runs. Held any longer, it would
    // deadlock if the handler reached another recorded action on the same thread, as std::mutex is
    // not recursive.
    const std::scoped_lock lock(handlerThreads().mutex);
    handlerThreads().threads[typeInfo<A>().id] = std::this_thread::get_id();
  }
  return fyrne::detail::callAsAction<A>(action, context);
}

class GuiModuleRuntimeTest : public fyrne::testing::RuntimeTest {};

TEST_F(GuiModuleRuntimeTest, WorkerSafeActionsRunOnTheWorkerAndTheOthersOnTheMainThread) {
  testing::HeadlessGuiBackend backend;
  ASSERT_TRUE(host().system().loadModule<GuiModule>(&backend));
  testing::bindRunNested();
  // The wrappers go in after the module is loaded and before the system starts, so the actions
  // sent below pass through them.
  db().setFunction(typeInfo<GetMainWindow>(), &TypeFunctions::callAsAction, &recordingCall<GetMainWindow>);
  db().setFunction(typeInfo<GetPlatform>(), &TypeFunctions::callAsAction, &recordingCall<GetPlatform>);
  db().setFunction(typeInfo<OpenUrl>(), &TypeFunctions::callAsAction, &recordingCall<OpenUrl>);
  // Reports success for any URL without opening anything, and stays in scope until all cases have
  // run.
  const ScopedUrlOpener opener([](const std::string&) -> Result<Nothing> { return Nothing{}; });
  ASSERT_TRUE(host().system().start());

  struct Case {
    Any action;
    bool onMain;
  };
  // Holds both expected outcomes, so neither running everything on the worker nor running
  // everything on the main thread would pass.
  const Case cases[] = {{Any(GetMainWindow{}), true}, {Any(GetPlatform{}), false}, {Any(OpenUrl{"https://example.com/a"}), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action.type().name));
    const std::optional<Result<Any>> received = testing::runNestedOnWorker(host(), c.action);
    // An empty optional means that no result arrived, which is a different failure from a result
    // that carries an error.
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(*received) << received->error().message();
    // Taken only after the action has finished and released at the end of each round; otherwise
    // the next handler would wait for it in recordingCall.
    const std::scoped_lock lock(handlerThreads().mutex);
    // Has to come before the indexing below, because operator[] would insert a default thread id
    // for a missing entry. That id equals no running thread, so the cases expecting the worker
    // would pass without their handler having run.
    ASSERT_TRUE(handlerThreads().threads.contains(c.action.type().id));
    EXPECT_EQ(handlerThreads().threads[c.action.type().id] == std::this_thread::get_id(), c.onMain);
  }
}

}  // namespace
}  // namespace fyrne::gui
