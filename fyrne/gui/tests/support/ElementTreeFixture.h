#pragma once

#include <fyrne/StringId.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/RecordRegistration.h>
#include <fyrne/gui/actions/BindGuiScriptState.h>

#include "dom/Dom.h"
#include "registry/PropDict.h"
#include "registry/YogaNodeState.h"
#include "support/GuiTypesFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace fyrne::gui::testing {

// Element types of the tests, registered as the framework's tags are:
//   "box"    its set-up does nothing;
//   "logged" its set-up connects the four hierarchy handlers, which write to hierarchyLog();
//   "row"    a flex container (as its layouter would make it).
inline constexpr auto kBoxTag = static_cast<TagId>(StringId{"box"}.value);
inline constexpr auto kLoggedTag = static_cast<TagId>(StringId{"logged"}.value);
inline constexpr auto kRowTag = static_cast<TagId>(StringId{"row"}.value);

// One line per notification: handler, element (its id) and, for child handlers, parent and index.
inline std::vector<std::string>& hierarchyLog() {
  static std::vector<std::string> log;
  return log;
}

namespace detail_ {

inline void logChild(const char* handler, Element parent, Element child, int index) {
  hierarchyLog().push_back(std::string(handler) + " " + parent.id() + " " + child.id() + " " + std::to_string(index));
}
inline void onChildAppended(Element parent, Element child, int index) { logChild("onChildAppended", parent, child, index); }
inline void onChildRemoved(Element parent, Element child, int index) { logChild("onChildRemoved", parent, child, index); }
inline void onAppended(Element element) { hierarchyLog().push_back("onAppended " + element.id()); }
inline void onRemoved(Element element) { hierarchyLog().push_back("onRemoved " + element.id()); }

inline void setUpBox(const ElementPrototype&, gui::detail::GuiEntity) {}

inline void setUpLogged(const ElementPrototype& prototype, gui::detail::GuiEntity) {
  prototype.onChildAppended().connect<&onChildAppended>();
  prototype.onChildRemoved().connect<&onChildRemoved>();
  prototype.onAppended().connect<&onAppended>();
  prototype.onRemoved().connect<&onRemoved>();
}

inline void setUpRow(const ElementPrototype& prototype, gui::detail::GuiEntity) {
  const Element& element = prototype.element();
  element.registry()->get_or_emplace<gui::detail::YogaNodeState>(element.entity()).isFlexContainer = true;
}

}  // namespace detail_

inline void registerTestElementTypes() {
  static ElementType box;
  static ElementType logged;
  static ElementType row;
  registerElementType(box, "box", {.setUp = &detail_::setUpBox});
  registerElementType(logged, "logged", {.setUp = &detail_::setUpLogged});
  registerElementType(row, "row", {.setUp = &detail_::setUpRow});
}

// The module "gui" of the element tests: the GUI's types with the framework's props and tags,
// the action BindGuiScriptState and the test element types.
inline void bindGuiTestModule(TypeDb& typeDb) {
  registerGuiTypes(typeDb);
  typeDb.registerAction<actions::BindGuiScriptState>("BindGuiScriptState", TypeOptions::kTransient);
  registerTestElementTypes();
}

// A fresh type database with the module "gui" of the element tests and a DOM whose root the
// tests build under.
class ElementTreeTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
    db().bindModule<GuiModuleTag>("gui", &bindGuiTestModule);
    hierarchyLog().clear();
    dom = std::make_unique<gui::detail::Dom>(nullptr);
  }

  gui::detail::GuiRegistry& registry() { return dom->registry(); }
  Element root() { return dom->root(); }

  // A new detached element whose own "id" prop is `name`.
  Element make(TagId tag, const std::string& name) {
    Element element = Element::create(&registry(), tag);
    setId(element, name);
    return element;
  }

  // A new element appended to `parent`'s ordinary slot.
  Element addChild(const Element& parent, TagId tag, const std::string& name) {
    Element element = make(tag, name);
    parent.children().append(element);
    return element;
  }

  static void setId(const Element& element, Any id) {
    element.registry()->get_or_emplace<gui::detail::PropDict>(element.entity()).set(static_cast<PropId>(StringId{"id"}.value),
                                                                                  std::move(id));
  }

  std::unique_ptr<gui::detail::Dom> dom;
};

}  // namespace fyrne::gui::testing
