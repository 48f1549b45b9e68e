/*
 * Gives scripts the steps that build animation sequences, and the style functions that obtain,
 * stop and query them. A script gets a sequence object from the style class; it carries an element
 * and a serial, and each step resolves it again before touching the sequence. When it no longer
 * resolves, the steps change nothing, though wrong arguments can still raise. The steps that
 * append return the object at stack index 1, which is what makes chains work.
 */
#include "script/GuiScriptAnimation.h"

#include <fyrne/Any.h>
#include <fyrne/gui/AnimationSequence.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/script/LuaAny.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/ProtectedCall.h>
#include <fyrne/script/LuaSafeRef.h>
#include <fyrne/script/ScriptState.h>

#include <lua.hpp>

#include <optional>
#include <string_view>
#include <utility>

#include "script/LuaAnimationSequence.h"
#include "script/LuaPropArgument.h"
#include "script/LuaPropType.h"
#include "script/LuaStyle.h"
#include "script/ScriptErrorLog.h"

namespace fyrne::gui::detail {

namespace {

using script::LuaClassBinder;
using script::Pushed;

// Step methods answer with the object they were called on, so calls chain on one object.
Pushed self(lua_State* L) {
  lua_pushvalue(L, 1);
  return Pushed{1};
}

// The target converted to the prop's value type; nothing when it does not convert.
std::optional<Any> targetValue(const PropType& prop, lua_State* L, int index) {
  // The prop's value type steers the conversion. The reason for a failure is dropped here: animate
  // raises its own text, while set skips the step.
  Result<Any> value = script::refToAny(L, index, scriptValueType(prop));
  return value ? std::optional<Any>(std::move(*value)) : std::nullopt;
}

// A curve or direction number within its enumeration (argument `position` after the sequence).
template <typename E>
E enumArgument(const OptionalNumberArgument& number, E fallback, E last, int position) {
  // A missing number selects the fallback. E last must be the enumerator with the highest value: a
  // number equal to it passes, one above it raises an argument error for the given position.
  if (!number.value) {
    return fallback;
  }
  if (*number.value > static_cast<unsigned int>(last)) {
    script::detail::throwArgumentError(position, script::LuaErrorCode::kInvalidTypeCast);
  }
  return static_cast<E>(*number.value);
}

// The unnamed ScriptRef only holds the place of the target value, which is read from the stack
// because its conversion depends on the prop. The stack holds the object at 1, the prop at 2, the
// target at 3, seconds at 4, the curve at 5 and the direction at 6.
Pushed animate(const LuaAnimationSequence& object, PropIdArgument propId, script::ScriptRef, float seconds,
               OptionalNumberArgument tween, OptionalNumberArgument ease, lua_State* L) {
  const PropType& prop = GuiDb::instance().getPropType(propId.id);
  // An unknown prop answers with a type that has the default id, so this comparison is how a
  // failed lookup shows.
  if (prop.id == PropId{}) {
    throw script::ScriptError("Invalid argument for prop");
  }
  std::optional<Any> target = targetValue(prop, L, 3);
  if (!target) {
    throw script::ScriptError("Invalid argument for target value");
  }
  // Leaving out both numbers gives a quad curve with the out direction. The last arguments are the
  // stack positions named in the error.
  const Tween curve = enumArgument(tween, Tween::kQuad, Tween::kBounce, 5);
  const Ease direction = enumArgument(ease, Ease::kOut, Ease::kInOut, 6);
  // Resolved only after every argument has been checked, so a script mistake raises even when the
  // sequence is already gone.
  if (AnimationSequence* sequence = object.resolve()) {
    sequence->animate(prop.id, std::move(*target), seconds, curve, direction);
  }
  return self(L);
}

void bindSequence(script::ScriptState& state) {
  // The pointer is captured by the call step below and used whenever a script adds one, so the
  // state object must keep its address while the class is in use.
  script::ScriptState* owner = &state;
  LuaClassBinder<LuaAnimationSequence>(state.L(), "GuiAnimationSequence")
      .addProperty("id", [](const LuaAnimationSequence&) { return script::ScriptRef(); })
      .addProperty("empty",
                   [](const LuaAnimationSequence& object) {
                     // A sequence that no longer resolves reads as empty, in step with the size of
                     // 0 that the next property gives for it.
                     const AnimationSequence* sequence = object.resolve();
                     return sequence == nullptr || sequence->empty();
                   })
      .addProperty("size",
                   [](const LuaAnimationSequence& object) {
                     const AnimationSequence* sequence = object.resolve();
                     return sequence != nullptr ? sequence->size() : std::size_t{0};
                   })
      .addFunction("clear",
                   [](const LuaAnimationSequence& object) {
                     if (AnimationSequence* sequence = object.resolve()) {
                       sequence->clear();
                     }
                   })
      .addFunction("stop",
                   [](const LuaAnimationSequence& object, PropIdArgument prop) {
                     if (AnimationSequence* sequence = object.resolve()) {
                       sequence->stop(prop.id);
                     }
                   })
      .addFunction("remove",
                   [](const LuaAnimationSequence& object, PropIdArgument prop) {
                     if (AnimationSequence* sequence = object.resolve()) {
                       sequence->remove(prop.id);
                     }
                   })
      // An unknown prop or a value that does not convert appends nothing.
      .addFunction("set",
                   [](const LuaAnimationSequence& object, PropIdArgument propId, script::ScriptRef, lua_State* L) {
                     const PropType& prop = GuiDb::instance().getPropType(propId.id);
                     AnimationSequence* sequence = object.resolve();
                     if (prop.id != PropId{} && sequence != nullptr) {
                       // Index 3 is the value, after the object and the prop. Unlike animate, a
                       // failed conversion raises nothing here.
                       if (std::optional<Any> value = targetValue(prop, L, 3)) {
                         sequence->set(prop.id, std::move(*value));
                       }
                     }
                     // Returned even when nothing was appended, so a chain goes on past a skipped
                     // step.
                     return self(L);
                   })
      .addFunction("animate", &animate)
      .addFunction("next",
                   [](const LuaAnimationSequence& object, lua_State* L) {
                     if (AnimationSequence* sequence = object.resolve()) {
                       sequence->next();
                     }
                     return self(L);
                   })
      .addFunction("delay",
                   [](const LuaAnimationSequence& object, float seconds, lua_State* L) {
                     if (AnimationSequence* sequence = object.resolve()) {
                       sequence->delay(seconds);
                     }
                     return self(L);
                   })
      // The function is kept through the state's lifetime token: once the state is closed the
      // step calls nothing. Its errors are logged and the sequence goes on.
      .addFunction("call",
                   [owner](const LuaAnimationSequence& object, script::ScriptRef function, lua_State* L) {
                     // Pushed only to look at the value and popped again at once. The test comes
                     // before the sequence is resolved, so a value that cannot be called raises in
                     // either case.
                     function.push(L);
                     const bool callable = script::isCallable(L, -1);
                     lua_pop(L, 1);
                     if (!callable) {
                       throw script::ScriptError("Argument must be callable");
                     }
                     if (AnimationSequence* sequence = object.resolve()) {
                       // The step runs later, when the stack slot of the argument is long gone, so
                       // the closure has to own its reference to the function.
                       sequence->call([kept = script::LuaSafeRef(function, owner)](Element element) {
                         if (std::optional<script::ScriptRef> held = kept.get()) {
                           const Result<bool> called = script::callPredicate(*held, Any(element));
                           // callPredicate reports a function that returns nothing as an error. A
                           // step need not return anything, so that one message is passed over and
                           // only other errors are logged.
                           if (!called && called.error().message() != script::kNoResultError) {
                             logScriptError("an animation call step", called.error().message());
                           }
                         }
                       });
                     }
                     return self(L);
                   })
      .closePlainly();
}

void bindStyleAnimation(lua_State* L) {
  LuaClassBinder<LuaStyle>(L, "GuiStyle")
      .addFunction(
          "sequence",
          [](const LuaStyle& self) {
            // An invalid element is not asked for a sequence; the object then carries serial 0, so
            // the script still gets something to call steps on.
            Element element = self.style;
            return LuaAnimationSequence{element, element.isValid() ? element.sequence().serial : 0};
          },
          [](const LuaStyle& self, std::string_view name) {
            Element element = self.style;
            return LuaAnimationSequence{element, element.isValid() ? element.sequenceNamed(name).serial : 0};
          })
      .addFunction(
          "stop",
          [](const LuaStyle& self) {
            Element element = self.style;
            element.stopSequences();
          },
          [](const LuaStyle& self, std::string_view name) {
            Element element = self.style;
            element.stopSequence(name);
          })
      .addFunction("isPlaying", [](const LuaStyle& self, std::string_view name) { return self.style.isPlaying(name); })
      .closePlainly();
}

}  // namespace

void bindAnimationClasses(script::ScriptState& state) {
  // Both classes were opened earlier by bindHandleClasses, which fixed their order; the binders
  // here only add members to them.
  bindSequence(state);
  bindStyleAnimation(state.L());
}

}  // namespace fyrne::gui::detail
