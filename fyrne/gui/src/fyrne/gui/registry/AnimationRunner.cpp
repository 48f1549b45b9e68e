#include "registry/AnimationRunner.h"

#include <fyrne/Assert.h>
#include <fyrne/Logger.h>
#include <fyrne/Nothing.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gui/Angle.h>
#include <fyrne/gui/GuiEnumValues.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/PropType.h>

#include "registry/Easing.h"
#include "fyrne/gui/PropOrDefault.h"
#include "fyrne/gui/TransformState.h"
#include "registry/YogaNodeState.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace fyrne::gui::detail {

namespace {

using Color = gfx::Color4<float>;
using Interpolations = std::vector<AnimationRunner::Interpolation>;

// std::lerp: exact at both ends, monotonic, and past the end for a curve that overshoots.
float mix(float a, float b, float c) { return std::lerp(a, b, c); }
Length mix(const Length& a, const Length& b, float c) { return Length{std::lerp(a.value, b.value, c), b.unit}; }
Angle mix(const Angle& a, const Angle& b, float c) { return Angle{std::lerp(a.value, b.value, c), b.unit}; }
Color mix(const Color& a, const Color& b, float c) {
  return Color{a.r + (b.r - a.r) * c, a.g + (b.g - a.g) * c, a.b + (b.b - a.b) * c, a.a + (b.a - a.a) * c};
}

// Equal numbers (a NaN is never equal); units are already the same.
bool sameNumbers(float a, float b) { return a == b; }
bool sameNumbers(const Length& a, const Length& b) { return a.value == b.value; }
bool sameNumbers(const Angle& a, const Angle& b) { return a.value == b.value; }
bool sameNumbers(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// One prop interpolation: from `start` to `end` along the curve, `rate` progress per second.
template <typename T>
struct PropAnimation {
  PropId prop;
  T start;
  T end;
  float rate;
  float progress;
  Tween tween;
  Ease ease;

  bool operator()(Element element, float dt) {
    if (progress >= 1) {
      return false;
    }
    progress = std::min(1.0f, progress + dt * rate);
    element.setProp(prop, Any(mix(start, end, easeCurve(tween, ease, progress))));
    return progress < 1;
  }
};

std::string_view unitName(Length::Unit unit) {
  const auto at = static_cast<std::size_t>(unit);
  return at < kLengthUnitValues.size() ? kLengthUnitValues[at].name : std::string_view("?");
}

// The prop's present value `from` in `unit`, for an animation towards a length of that unit.
// Only the anchors and translations (against the element's size) and the insets, width and
// height (against the layout) convert, and only into points or percent; anything else is no
// value, with a warning, as a script can ask for it.
std::optional<Length> presentIn(Element element, const PropType& prop, Length from, Length::Unit unit) {
  const bool toNumber = unit == Length::Unit::kPoints || unit == Length::Unit::kPercentage;
  if (toNumber && TransformState::convertsLength(prop.id)) {
    return element.getTransform().convertLength(element, prop.id, unit);
  }
  if (toNumber && YogaNodeState::convertsLength(prop.id)) {
    if (const auto* layout = element.registry()->try_get<YogaNodeState>(element.entity())) {
      return layout->convertLength(prop.id, unit);
    }
    return std::nullopt;
  }
  getLogger("gui")->warn("Cannot animate \"{}\" from {} to {}: no conversion between these units", prop.name,
                         unitName(from.unit), unitName(unit));
  return std::nullopt;
}

Interpolations::iterator findEntry(Interpolations& list, PropId id) {
  return std::ranges::lower_bound(list, id, {}, &AnimationRunner::Interpolation::prop);
}

// The entry of the prop, inserted with an empty function at its place when missing.
AnimationRunner::Interpolation& entryOf(Interpolations& list, PropId id) {
  auto it = findEntry(list, id);
  if (it == list.end() || it->prop != id) {
    it = list.insert(it, {id, {}});
  }
  return *it;
}

// The deferred calls' entry: runs the calls queued so far, each once, and reports running in
// that frame; in a frame with none it reports finished.
bool runDeferredCalls(Element element, float) {
  auto* runner = element.registry()->try_get<AnimationRunner>(element.entity());
  if (runner == nullptr || runner->deferredCalls.empty()) {
    return false;
  }
  // Taken first: a call may queue more, or stop everything on its element.
  auto calls = std::move(runner->deferredCalls);
  runner->deferredCalls.clear();
  for (auto& [target, function] : calls) {
    function(target);
  }
  return true;
}

template <typename T>
bool isValueType(const PropType& prop) {
  return prop.valueType == &fyrne::detail::typeRecord<T>();
}

}  // namespace

// The functions called here (prop handlers, call steps) may stop this element's animations,
// start new ones or make other elements animate, which may move this runner in the registry:
// after each call the runner is looked up again and the walk goes on by prop id, so that nothing
// reads an entry or a function that went.
bool AnimationRunner::advance(Element element, float dt) {
  GuiRegistry& registry = *element.registry();
  const GuiEntity entity = element.entity();
  for (std::size_t i = 0;; ++i) {
    auto* runner = registry.try_get<AnimationRunner>(entity);
    if (runner == nullptr || i >= runner->sequences.size()) {
      break;
    }
    runner->advanceSequence(runner->sequences[i], element, dt);
  }

  std::size_t at = 0;
  for (;;) {
    auto* runner = registry.try_get<AnimationRunner>(entity);
    if (runner == nullptr) {
      return false;
    }
    Interpolations& list = runner->interpolations;
    while (at < list.size() && !list[at].advance) {
      ++at;
    }
    if (at >= list.size()) {
      break;
    }
    const PropId id = list[at].prop;
    // The function leaves its entry while it runs, so that stopping it cannot destroy it.
    std::function<bool(Element, float)> function = std::move(list[at].advance);
    list[at].advance = nullptr;
    const bool more = function(element, dt);

    runner = registry.try_get<AnimationRunner>(entity);
    if (runner == nullptr) {
      return false;
    }
    Interpolations& after = runner->interpolations;
    if (at >= after.size() || after[at].prop != id) {
      at = static_cast<std::size_t>(findEntry(after, id) - after.begin());
      if (at >= after.size() || after[at].prop != id) {
        continue;  // stopped: `at` is already the next prop's place
      }
    }
    // A function installed meanwhile (a new interpolation of the prop) takes the place.
    if (more && !after[at].advance) {
      after[at].advance = std::move(function);
    }
    ++at;
  }

  auto* runner = registry.try_get<AnimationRunner>(entity);
  return runner != nullptr &&
         (std::ranges::any_of(runner->sequences, &AnimationSequence::playing) ||
          std::ranges::any_of(runner->interpolations, [](const Interpolation& entry) { return bool(entry.advance); }));
}

bool AnimationRunner::advanceSequence(AnimationSequence& sequence, Element element, float dt) {
  if (!sequence.playing) {
    return false;
  }
  // The first step runs without taking time; waits count from there on.
  if (sequence.nextOp > 0) {
    sequence.wait -= dt;
  }
  while (static_cast<std::size_t>(sequence.nextOp) < sequence.ops.size() && sequence.wait <= 0) {
    const AnimationSequence::Op& op = sequence.ops[static_cast<std::size_t>(sequence.nextOp)];
    if (op.prop == nullptr) {
      if (op.duration > 0) {
        sequence.wait += op.duration;
      } else if (op.callback) {
        const Element target = op.callTarget == kNullEntity ? element : Element{element.registry(), op.callTarget};
        if (target.isValid()) {
          deferCall(target, op.callback);
        }
      }
    } else {
      FYRNE_ASSERT(op.prop != nullptr && op.prop->id != PropId{});
      const PropType& prop = *op.prop;
      if (op.value.empty()) {
        stop(prop.id);
      } else if (!(op.duration > 0)) {
        stop(prop.id);
        if (op.value.tryGet<Nothing>() != nullptr) {
          element.removeProp(prop.id);
        } else {
          element.setProp(prop.id, op.value);
        }
      } else if (isValueType<float>(prop)) {
        animate<float>(element, op);
      } else if (isValueType<Angle>(prop)) {
        animate<Angle>(element, op);
      } else if (isValueType<Length>(prop)) {
        animate<Length>(element, op);
      } else if (isValueType<Color>(prop)) {
        animate<Color>(element, op);
      }
    }
    ++sequence.nextOp;
  }
  sequence.playing = static_cast<std::size_t>(sequence.nextOp) < sequence.ops.size() || sequence.wait > 0;
  return sequence.playing;
}

template <typename T>
void AnimationRunner::animate(Element element, const AnimationSequence::Op& op) {
  FYRNE_ASSERT(op.prop != nullptr && op.prop->id != PropId{});
  const PropId id = op.prop->id;
  std::optional<T> from = propOrDefault(element, id).tryConvert<T>();
  const std::optional<T> to = op.value.tryConvert<T>();
  if (!from.has_value() || !to.has_value()) {
    return;
  }
  if constexpr (std::is_same_v<T, Angle>) {
    if (from->unit != to->unit) {
      constexpr float kDegreesPerRadian = 57.295776f;
      constexpr float kRadiansPerDegree = 0.017453292f;
      from = Angle{from->value * (to->unit == Angle::Unit::kDegrees ? kDegreesPerRadian : kRadiansPerDegree), to->unit};
    }
  } else if constexpr (std::is_same_v<T, Length>) {
    if (from->unit != to->unit) {
      from = presentIn(element, *op.prop, *from, to->unit);
      if (!from.has_value()) {
        return;
      }
    }
  }
  if (sameNumbers(*from, *to)) {
    return;  // a running interpolation of the prop goes on
  }
  entryOf(interpolations, id).advance =
      PropAnimation<T>{id, *from, *to, 1.0f / op.duration, 0.0f, op.tween, op.ease};
}

template void AnimationRunner::animate<float>(Element, const AnimationSequence::Op&);
template void AnimationRunner::animate<Angle>(Element, const AnimationSequence::Op&);
template void AnimationRunner::animate<Length>(Element, const AnimationSequence::Op&);
template void AnimationRunner::animate<Color>(Element, const AnimationSequence::Op&);

void AnimationRunner::deferCall(Element element, std::function<void(Element)> function) {
  deferredCalls.emplace_back(element, std::move(function));
  Interpolation& entry = entryOf(interpolations, PropId{});
  if (!entry.advance) {
    entry.advance = &runDeferredCalls;
  }
}

void AnimationRunner::stop(PropId id) {
  const auto it = findEntry(interpolations, id);
  if (it != interpolations.end() && it->prop == id) {
    interpolations.erase(it);
  }
}

}  // namespace fyrne::gui::detail
