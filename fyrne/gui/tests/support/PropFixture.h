#pragma once

#include <fyrne/Logger.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/RecordRegistration.h>

#include "registry/PropForwarderState.h"
#include "registry/PropRedirecterState.h"
#include <fyrne/gui/PropSignals.h>
#include "registry/PropTargetState.h"
#include "registry/StyleSourceState.h"
#include "registry/StyleTargetState.h"
#include "support/ElementIds.h"
#include "support/ElementTreeFixture.h"

#include <spdlog/sinks/ostream_sink.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fyrne::gui::testing {

// Test props registered with the test element types: "rank" (Int32), "name" (String) and
// "mods" (KeyModifierState, a type without an order).
inline void registerTestProps() {
  static PropType rank;
  static PropType name;
  static PropType mods;
  registerPropType<int>(rank, "rank");
  registerPropType<std::string>(name, "name");
  registerPropType<KeyModifierState>(mods, "mods");
}

// What the loggers wrote since the last clear, a line "logger|text" per message.
class LogLines {
public:
  static LogLines& instance() {
    static LogLines lines;
    return lines;
  }
  void clear() { m_text.str({}); }
  // The lines of the logger "gui".
  std::vector<std::string> gui() const {
    std::vector<std::string> lines;
    std::istringstream text(m_text.str());
    for (std::string line; std::getline(text, line);) {
      if (line.starts_with("gui|")) {
        lines.push_back(line.substr(4));
      }
    }
    return lines;
  }

private:
  LogLines() {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_text);
    sink->set_pattern("%n|%v");
    addLogSink(sink);
  }
  std::ostringstream m_text;
};

// A text value as it is, else "<empty>" or "<other>".
inline std::string textOf(const Any& value) {
  const auto* text = value.tryGet<std::string>();
  return text != nullptr ? *text : "<" + std::string(value.empty() ? "empty" : "other") + ">";
}

// What elements' prop handlers saw, a line per report: "E set red" (the value when it is
// text) or "E removed".
struct ChangeLog {
  std::vector<std::string> lines;

  void watch(const Element& element, PropId id) {
    auto& lists = element.registry()->get_or_emplace<gui::detail::PropSignals>(element.entity()).lists(id);
    Sink{lists.onSet}.connect<&ChangeLog::onSet>(*this);
    Sink{lists.onRemoved}.connect<&ChangeLog::onRemoved>(*this);
  }
  void onSet(Element element, PropId, const Any& value) {
    const auto* text = value.tryGet<std::string>();
    lines.push_back(element.id() + " set " + (text != nullptr ? *text : std::string("<other>")));
  }
  void onRemoved(Element element, PropId) { lines.push_back(element.id() + " removed"); }
  std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// The element tree with the test props, style entities and the forwarding records written
// as the forwarding and style operations would write them.
class PropTest : public ElementTreeTest {
protected:
  void SetUp() override {
    ElementTreeTest::SetUp();
    registerTestProps();
    getLogger("gui")->set_level(spdlog::level::debug);
    LogLines::instance().clear();
  }
  void TearDown() override {
    getLogger("gui")->set_level(spdlog::level::info);
    ElementTreeTest::TearDown();
  }

  // A style element of the DOM's style index: an entity with props but no place in the DOM,
  // named by `name` ("id").
  Element makeStyle(const std::string& name) { return dom->getStyle(name); }

  // `user` uses `styles`, the first first (a later style's value wins), written directly
  // without announcing the props they supply; the style index enters `user` as a target.
  void useStyles(const Element& user, std::initializer_list<Element> styles) {
    gui::detail::StyleTargetState state;
    for (const Element& style : styles) {
      state.styles.push_back({gui::detail::kNullEntity, nameIdOf(style)});
    }
    registry().emplace<gui::detail::StyleTargetState>(user.entity(), std::move(state));
  }

  std::uint32_t nameIdOf(const Element& style) {
    return registry().get<gui::detail::StyleSourceState>(style.entity()).nameId;
  }

  // `target` reads `id` through `source`; a redirected prop is also written on `source`.
  void forward(const Element& source, const Element& target, PropId id) {
    registry().get_or_emplace<gui::detail::PropTargetState>(target.entity()).props[id] = {source.entity(), false};
    registry().get_or_emplace<gui::detail::PropForwarderState>(source.entity()).props[id].push_back(target.entity());
  }
  void redirect(const Element& source, const Element& target, PropId id, bool keepLocal) {
    registry().get_or_emplace<gui::detail::PropTargetState>(target.entity()).props[id] = {source.entity(), true};
    registry().get_or_emplace<gui::detail::PropRedirecterState>(source.entity()).props[id] = {target.entity(), keepLocal};
  }

  // The prototype of an existing element, to connect handlers the way its set-up would.
  static ElementPrototype prototypeOf(const Element& element) {
    return ElementPrototype{element, GuiDb::instance().getElementType(kBoxTag)};
  }
};

}  // namespace fyrne::gui::testing
