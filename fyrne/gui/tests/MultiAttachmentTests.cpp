/*
 * Ties an element to the component of whichever entity its "entity" prop names, and checks the
 * traffic in both directions. Writes to the storage on the main thread reach linked props at once,
 * while the handlers hear of them at the next update of the DOM, merged into one round of notices.
 * Value change events travel the other way, from a prop below the owner into the linked field. The
 * handlers write to one shared log, which is emptied before each observed update, so every
 * expectation covers a single update.
 */
#include <fyrne/ActionContext.h>
#include <fyrne/FieldInfo.h>
#include <fyrne/Storage.h>
#include <fyrne/TypeBuilder.h>
#include <fyrne/TypeDb.h>
#include <fyrne/debug/ProfilerUtil.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/GuiTypes.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ValueChangeEvent.h>

#include "dom/Dom.h"
#include "fyrne/gui/MultiAttachment.h"
#include "fyrne/gui/PropSignals.h"
#include "support/ElementTreeFixture.h"
#include "support/PropFixture.h"
#include "support/TestHost.h"
#include "support/TestRenderContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fyrne::gui {
namespace {

using detail::MultiAttachment;
using testing::kBoxTag;
using testing::kProp;

// The record a task row shows.
struct TaskRow {
  // The three field types differ so that the links have to convert: an int into a float prop, a
  // text into a number.
  int count = 0;
  float share = 0;
  std::string title;
};

// A worker action that writes "count" through its staging storage.
struct WriteCount {
  EntityId entity{};
  int value = 0;
  Result<Nothing> operator()(ActionContext& context) const {
    // Goes to the storage of the action's context, so the main storage shows the value only once
    // the action's work is committed.
    return context.storage()->setField(entity, typeInfo<TaskRow>().getField("count"), Any(value));
  }
};

// Has no content; the type itself tells bindModule which module is bound.
struct AttachmentTestModule {};

// Whether each write of a watched prop ran on the main thread, in order.
std::vector<bool>& propWriteThreads() {
  // Shared by all tests of the process because the listener below is a plain function without
  // access to the fixture. SetUp and the cases therefore clear it before they count.
  static std::vector<bool> threads;
  return threads;
}
void recordWriteThread(Element, PropId, const Any&) { propWriteThreads().push_back(debug::ProfilerUtil::isMainThread()); }

// A DOM of a test host's System (its main storage) with an owner element "row" and a child
// "label" under it; the row's attachment follows a TaskRow named by its prop "entity".
class MultiAttachmentTest : public fyrne::testing::RuntimeTest {
protected:
  // The order matters: types, props and the action are registered before the System starts, and
  // the DOM is built last because it works on the started System's context.
  void SetUp() override {
    RuntimeTest::SetUp();
    fyrne::testing::reportAssertionsToStderr();
    db().bindModule<testing::GuiModuleTag>("gui", &testing::bindGuiTestModule);
    testing::registerTestProps();
    db().bindModule<AttachmentTestModule>("attachtest", [](TypeDb& typeDb) {
      typeDb.registerModel<TaskRow>("TaskRow", [](TypeBuilder<TaskRow>& t) {
        t.bindField<&TaskRow::count>("count");
        t.bindField<&TaskRow::share>("share");
        t.bindField<&TaskRow::title>("title");
      });
      typeDb.registerAction<WriteCount>("WriteCount", TypeOptions::kWorkerSafe);
    });
    ASSERT_TRUE(host().system().start());
    dom = std::make_unique<detail::Dom>(host().system().context(), &gfx);
    row = Element::create(&dom->registry(), kBoxTag);
    // The label hangs below the row because a link accepts only targets inside its owner; the test
    // of refused links uses an element beside the row.
    dom->root().children().append(row);
    label = Element::create(&dom->registry(), kBoxTag);
    row.children().append(label);
    propWriteThreads().clear();
  }

  void TearDown() override {
    // The DOM uses the host's context, so it has to go while the host still exists.
    dom.reset();
    RuntimeTest::TearDown();
  }

  Storage& storage() { return *host().system().context().storage; }
  static TypeId type() { return typeInfo<TaskRow>().id; }
  static const FieldInfo& field(std::string_view name) { return typeInfo<TaskRow>().getField(name); }
  // The first call creates the state on the row and later calls find the same one, so tests may
  // call this as often as they like.
  MultiAttachment& attachment() { return detail::ElementImpl::getOrCreateState<MultiAttachment>(row); }

  EntityId makeTask(TaskRow value) {
    const EntityId entity = storage().create();
    // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(storage().assign(entity, ComponentData<TaskRow>(std::move(value))));
    return entity;
  }

  // Handlers for every notice and every field, writing to `log`, as the script bindings set them.
  void watch() {
    MultiAttachment& a = attachment();
    const auto note = [this](std::string what) {
      // The text is captured by copy, since the handlers run long after watch() has returned.
      return [this, what](Element, const EntityHandle&) { log.push_back(what); };
    };
    MultiAttachment::Connection& conn = a.connection(type());
    conn.onAssign = note("assign");
    conn.onUpdate = note("update");
    conn.onRemove = note("remove");
    a.setOnChange(type(), note("change"));
    for (const char* name : {"count", "share", "title"}) {
      // A field link can carry a handler without any linked prop; the tests add props to some of
      // the same links later.
      a.fieldLink(field(name)).handler = note(std::string("field ") + name);
    }
  }

  // "field ..." lines of every field, in the order the attachment keeps its links.
  std::vector<std::string> allFields() {
    std::vector<const FieldInfo*> fields{&field("count"), &field("share"), &field("title")};
    // Field notices come in the order of the field ids, not of the declarations, so the expected
    // lines are sorted the same way.
    std::ranges::sort(fields, {}, &FieldInfo::id);
    std::vector<std::string> lines;
    for (const FieldInfo* f : fields) {
      lines.push_back("field " + std::string(f->name));
    }
    return lines;
  }
  static std::vector<std::string> with(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
  }

  // The notices of the next update.
  std::vector<std::string> pass() {
    // Drops whatever was logged since the last pass, so the result holds only notices delivered by
    // this update.
    log.clear();
    dom->update();
    return log;
  }

  void follow(EntityId entity) { row.setProp(kProp<"entity">, Any(entity)); }

  // Declared before the DOM, which keeps a pointer to it, so it is also destroyed after it.
  testing::TestRenderContext gfx;
  std::unique_ptr<detail::Dom> dom;
  Element row;
  Element label;
  std::vector<std::string> log;
};

// Walks one attachment through every change of its source: no entity, an entity with the
// component, one without it, none again, then writes, removal and a new assignment.
TEST_F(MultiAttachmentTest, NoticesReachTheHandlersOncePerStatePassInOrder) {
  const EntityId task = makeTask({1, 0.5f, "Inbox"});
  // An entity without a TaskRow, used to tell a missing component from a missing entity.
  const EntityId bare = storage().create();
  watch();
  attachment().connect(type(), kProp<"entity">);
  EXPECT_TRUE(attachment().hasConnection(type()));
  EXPECT_EQ(pass(), std::vector<std::string>{}) << "no entity: nothing subscribed, no handler";
  ASSERT_TRUE(storage().setField(task, field("title"), Any(std::string("Draft"))));
  EXPECT_EQ(pass(), std::vector<std::string>{});

  // A link can be made before there is an entity; the prop then simply stays unset.
  ASSERT_TRUE(attachment().internalLink(field("title"), label, kProp<"name">, AttachmentUndoPolicy::kDirect));
  EXPECT_TRUE(label.getProp(kProp<"name">).empty());

  follow(task);
  EXPECT_EQ(label.getProp(kProp<"name">), Any(std::string("Draft"))) << "links act at once";
  EXPECT_EQ(pass(), with({"assign", "update", "change"}, allFields()));
  EXPECT_EQ(pass(), std::vector<std::string>{});

  // Moving to an entity without the component reads as a removal, and every field is announced
  // because each lost its value.
  follow(bare);
  EXPECT_EQ(pass(), with({"remove", "change"}, allFields()));
  EXPECT_EQ(label.getProp(kProp<"name">), Any(std::string("Draft")));

  // No notice this time, since the component was already gone before the entity went.
  follow(EntityId{});
  EXPECT_EQ(pass(), std::vector<std::string>{});
  ASSERT_TRUE(storage().setField(task, field("title"), Any(std::string("Later"))));
  EXPECT_EQ(pass(), std::vector<std::string>{}) << "the subscriptions went";
  EXPECT_EQ(label.getProp(kProp<"name">), Any(std::string("Draft"))) << "linked props keep their last values";

  follow(task);
  // Discards the notices of following the task again, so the next pass shows just the title write.
  pass();
  ASSERT_TRUE(storage().setField(task, field("title"), Any(std::string("Done"))));
  EXPECT_EQ(label.getProp(kProp<"name">), Any(std::string("Done")));
  EXPECT_EQ(pass(), (std::vector<std::string>{"update", "change", "field title"})) << "only the field that changed";

  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(storage().setField(task, field("count"), Any(i)));
  }
  EXPECT_EQ(pass(), (std::vector<std::string>{"update", "change", "field count"})) << "ten writes, one notice";

  // Only the component goes; the row still follows the task, which is why the assignment below is
  // noticed without another follow().
  ASSERT_TRUE(storage().remove(task, type()));
  EXPECT_EQ(pass(), with({"remove", "change"}, allFields()));
  EXPECT_EQ(label.getProp(kProp<"name">), Any(std::string("Done")));

  ASSERT_TRUE(storage().assign(task, ComponentData<TaskRow>(TaskRow{2, 1.0f, "Back"})));
  EXPECT_EQ(label.getProp(kProp<"name">), Any(std::string("Back")));
  EXPECT_EQ(pass(), with({"assign", "update", "change"}, allFields()));
}

TEST_F(MultiAttachmentTest, LinkedPropsFollowTheirFields) {
  const EntityId task = makeTask({3, 0.25f, "Inbox"});
  // The entity is set before connect() here, the reverse of the previous test; both orders must
  // work.
  follow(task);
  attachment().connect(type(), kProp<"entity">);
  MultiAttachment& a = attachment();
  // Gives the prop a value of its own, so that its removal by the title link can be seen.
  label.setProp(kProp<"rank">, Any(5));
  ASSERT_TRUE(a.internalLink(field("title"), label, kProp<"name">, AttachmentUndoPolicy::kDirect));
  ASSERT_TRUE(a.internalLink(field("count"), label, kProp<"opacity">, AttachmentUndoPolicy::kDirect));
  ASSERT_TRUE(a.internalLink(field("share"), row, kProp<"opacity">, AttachmentUndoPolicy::kDirect));
  ASSERT_TRUE(a.internalLink(field("title"), label, kProp<"rank">, AttachmentUndoPolicy::kDirect));
  // Repeats the first link. The title's targets stay at two, the label's "name" and "rank", and
  // the prop is not written twice per change.
  ASSERT_TRUE(a.internalLink(field("title"), label, kProp<"name">, AttachmentUndoPolicy::kDirect));
  EXPECT_EQ(a.fieldLink(field("title")).targets.size(), 2u) << "the same element and prop once";

  EXPECT_EQ(label.getProp(kProp<"name">), Any(std::string("Inbox")));
  EXPECT_EQ(label.getProp(kProp<"opacity">), Any(3.0f)) << "an int field into a float prop";
  EXPECT_EQ(row.getProp(kProp<"opacity">), Any(0.25f));
  EXPECT_FALSE(label.hasOwnProp(kProp<"rank">)) << "a text that is no number removes the prop";

  // The same link that removed "rank" for "Inbox" sets it again as soon as the text reads as a
  // number.
  ASSERT_TRUE(storage().setField(task, field("title"), Any(std::string("12"))));
  EXPECT_EQ(label.getProp(kProp<"rank">), Any(12));

  // Replacing the whole component refreshes every link.
  ASSERT_TRUE(storage().assignOrUpdate(task, ComponentData<TaskRow>(TaskRow{8, 0.75f, "Whole"})));
  EXPECT_EQ(label.getProp(kProp<"name">), Any(std::string("Whole")));
  EXPECT_EQ(label.getProp(kProp<"opacity">), Any(8.0f));
  EXPECT_EQ(row.getProp(kProp<"opacity">), Any(0.75f));

  // A field that cannot be read leaves its props as they are.
  static FieldInfo unreadable = field("title");
  // An id of its own makes this a separate link instead of another target of the title's, and the
  // null functions make it unreadable. The object is static so that it outlives the attachment,
  // which lasts until TearDown.
  unreadable.id = FieldId{0x7e57};
  unreadable.functions = nullptr;
  row.setProp(kProp<"name">, Any(std::string("kept")));
  ASSERT_TRUE(a.internalLink(unreadable, row, kProp<"name">, AttachmentUndoPolicy::kDirect));
  EXPECT_EQ(row.getProp(kProp<"name">), Any(std::string("kept")));
}

TEST_F(MultiAttachmentTest, AValueChangeWritesTheLinkedValueBack) {
  const EntityId task = makeTask({3, 0.25f, "Inbox"});
  Element input = Element::create(&dom->registry(), kBoxTag);
  label.children().append(input);
  int heardAbove = 0;
  GuiEventHandler<events::ValueChangeEvent> above;
  // Listens on the row, the parent of the linked label, and so would hear any event that the link
  // lets through.
  above.listen(row, false, [&](const events::ValueChangeEvent&) { ++heardAbove; });

  MultiAttachment& a = attachment();
  a.connect(type(), kProp<"entity">);
  ASSERT_TRUE(a.internalLink(field("count"), label, kProp<"value">, AttachmentUndoPolicy::kDirect));

  // With no entity the event only stops at the link.
  input.setProp(kProp<"value">, Any(4));
  // The label is returned as the element where the event stopped. The 4 goes nowhere, as there is
  // no entity to write to.
  EXPECT_EQ(input.dispatchEvent(events::ValueChangeEvent{}), label);
  EXPECT_EQ(heardAbove, 0);

  follow(task);
  // Following sets the linked label to the stored 3, while the input below it, which has no link,
  // keeps its 4.
  EXPECT_EQ(label.getProp(kProp<"value">), Any(3));
  EXPECT_EQ(input.dispatchEvent(events::ValueChangeEvent{}), label) << "the target's value, bubbled to the link";
  // The whole way round: the event brings the input's 4 up to the label, the link writes it into
  // count, and the storage's signal sets the label from 3 to 4.
  EXPECT_EQ(storage().getField<&TaskRow::count>(task).value(), 4);
  EXPECT_EQ(label.getProp(kProp<"value">), Any(4)) << "back through the field's signal";

  // This text cannot become an int, so the write is refused and the label is set back from the
  // field.
  label.setProp(kProp<"value">, Any(std::string("many")));
  EXPECT_EQ(label.dispatchEvent(events::ValueChangeEvent{}), label);
  EXPECT_EQ(storage().getField<&TaskRow::count>(task).value(), 4) << "no number: the field stays";
  EXPECT_EQ(label.getProp(kProp<"value">), Any(4)) << "and the prop shows it again";
  EXPECT_EQ(heardAbove, 0);
}

// A change made on another thread reaches the props on the main thread at the next update,
// with the same notices as one made on the main thread.
TEST_F(MultiAttachmentTest, ChangesFromOtherThreadsApplyOnTheMainThread) {
  const EntityId task = makeTask({1, 0.5f, "Inbox"});
  watch();
  MultiAttachment& a = attachment();
  a.connect(type(), kProp<"entity">);
  ASSERT_TRUE(a.internalLink(field("title"), label, kProp<"name">, AttachmentUndoPolicy::kDirect));
  follow(task);
  // Connected after follow(), so the first value written by the link is not recorded. Only writes
  // to the label's "name" are counted.
  Sink{dom->registry().get_or_emplace<detail::PropSignals>(label.entity()).lists(kProp<"name">).onSet}
      .connect<&recordWriteThread>();
  pass();

  struct Case {
    const char* name;
    bool onThread;
  };
  std::vector<std::vector<std::string>> notices;
  for (const Case& c : {Case{"main thread", false}, Case{"plain thread", true}}) {
    SCOPED_TRACE(c.name);
    propWriteThreads().clear();
    const std::string title = std::string("from ") + c.name;
    const auto write = [&] { ASSERT_TRUE(storage().setField(task, field("title"), Any(title))); };
    if (c.onThread) {
      // Joined at once, so the write is complete before the checks below and nothing runs beside
      // them.
      std::thread(write).join();
      EXPECT_TRUE(propWriteThreads().empty()) << "nothing touched the element off the main thread";
      // The storage already holds the new title, but the label shows the old one until pass()
      // updates the DOM.
      EXPECT_NE(label.getProp(kProp<"name">), Any(title));
    } else {
      write();
    }
    notices.push_back(pass());
    EXPECT_EQ(label.getProp(kProp<"name">), Any(title));
    // One write in both cases. On the main thread it happened inside write(), for the other thread
    // it happens during pass().
    EXPECT_EQ(propWriteThreads(), std::vector<bool>{true});
  }
  EXPECT_EQ(notices[0], (std::vector<std::string>{"update", "change", "field title"}));
  EXPECT_EQ(notices[1], notices[0]);

  // A worker action's staged write is committed in the main thread's poll.
  propWriteThreads().clear();
  // Linking writes the current count into "rank" at once, which the recorder on "name" does not
  // see.
  ASSERT_TRUE(a.internalLink(field("count"), label, kProp<"rank">, AttachmentUndoPolicy::kDirect));
  Result<AsyncHandle<Nothing>> handle = host().runner().runAsync("attach", WriteCount{task, 9});
  ASSERT_TRUE(handle);
  // Ticks the host, not the DOM, so a value that arrives here came with the commit.
  ASSERT_TRUE(host().tickUntil([&] { return handle->isFinished(); }));
  EXPECT_EQ(label.getProp(kProp<"rank">), Any(9)) << "before any update";
  // The action wrote only count, yet the title's link wrote "name" again, which is the single
  // entry seen here.
  EXPECT_EQ(propWriteThreads(), std::vector<bool>{true}) << "the commit, a whole-component update, refreshes every field";
  const std::vector<std::string> committed = pass();
  // Guards the two indexed reads below. The field notices after them are left unchecked.
  ASSERT_GE(committed.size(), 2u);
  EXPECT_EQ(committed[0], "update");
  EXPECT_EQ(committed[1], "change");
}

TEST_F(MultiAttachmentTest, LinksAScriptCannotMakeAreErrors) {
  Element outside = Element::create(&dom->registry(), kBoxTag);
  dom->root().children().append(outside);
  Element gone = Element::create(&dom->registry(), kBoxTag);
  // Destroys the element behind the handle, so that `gone` names an element that no longer exists.
  dom->registry().destroy(gone.entity());
  struct Case {
    const char* name;
    const FieldInfo* field;
    Element target;
    PropId prop;
    const char* error;
  };
  // Each row has a single wrong argument, so the message shows which check refused it.
  const Case cases[] = {
      {"prop 0", &field("title"), label, PropId{}, "Attachment is invalid: Invalid prop!"},
      {"unknown prop", &field("title"), label, static_cast<PropId>(0x1234), "Attachment is invalid: Invalid prop!"},
      {"invalid field", &FieldInfo::invalid(), label, kProp<"name">, "Attachment is invalid: Invalid field!"},
      {"dead target", &field("title"), gone, kProp<"name">, "Attachment is invalid: Invalid target!"},
      {"outside the owner", &field("title"), outside, kProp<"name">,
       "Attachment is invalid: Target is not inside the owner!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<Nothing> linked = attachment().internalLink(*c.field, c.target, c.prop, AttachmentUndoPolicy::kDirect);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().message(), c.error);
  }
  // The refused links must not leave an empty connection behind either.
  EXPECT_FALSE(attachment().hasConnection(type())) << "nothing was linked";

  // Now the dead element is the owner while field, target and prop are valid, so the error has to
  // come from the check of the owner.
  MultiAttachment& stray = detail::ElementImpl::getOrCreateState<MultiAttachment>(gone);
  const Result<Nothing> linked = stray.internalLink(field("title"), label, kProp<"name">, AttachmentUndoPolicy::kDirect);
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().message(), "Attachment is invalid: Invalid owner!");
  EXPECT_FALSE(stray.hasConnection(type()));
}

TEST_F(MultiAttachmentTest, DestroyingTheOwnerReleasesEverySubscription) {
  const EntityId task = makeTask({1, 0.5f, "Inbox"});
  watch();
  attachment().connect(type(), kProp<"entity">);
  ASSERT_TRUE(attachment().internalLink(field("title"), label, kProp<"name">, AttachmentUndoPolicy::kDirect));
  ASSERT_TRUE(attachment().internalLink(field("count"), label, kProp<"value">, AttachmentUndoPolicy::kDirect));
  follow(task);
  pass();

  row.removeFromParent();
  dom->update();
  // The removed row and its label are expected to be gone after two updates; the assertions below
  // make sure of it before the storage is written.
  dom->update();
  ASSERT_FALSE(row.isValid());
  ASSERT_FALSE(label.isValid());
  // These writes hit both linked fields and then the component itself. A subscription left behind
  // could still log, because the handlers use the fixture and not the destroyed row.
  ASSERT_TRUE(storage().setField(task, field("title"), Any(std::string("after"))));
  ASSERT_TRUE(storage().setField(task, field("count"), Any(5)));
  ASSERT_TRUE(storage().remove(task, type()));
  EXPECT_EQ(pass(), std::vector<std::string>{});
}

}  // namespace
}  // namespace fyrne::gui
