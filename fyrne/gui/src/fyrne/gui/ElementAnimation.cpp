/*
 * Starts, finds and stops the animation sequences of an element, which live in an AnimationRunner
 * component on its entity. Asking for a sequence creates the runner if needed and hands back a
 * restarted entry to fill in, while queries and stops leave an element without a runner as it is.
 * An invalid element changes nothing in the registry.
 */
#include <fyrne/gui/AnimationSequence.h>
#include <fyrne/gui/Element.h>

#include "registry/AnimationRunner.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace fyrne::gui {

using detail::AnimationRunner;

namespace {

// What an invalid element hands out so that chained calls have something to act on; nothing
// ever plays it.
AnimationSequence& emptiedStaticSequence() {
  static AnimationSequence sequence;
  // Wiped on each call, since all invalid elements share this one object and would otherwise see
  // what the last caller wrote.
  sequence = AnimationSequence{};
  return sequence;
}

AnimationSequence& appendRestarted(AnimationRunner& runner, std::string_view name) {
  static std::uint64_t lastSerial = 0;  // main thread only
  AnimationSequence& sequence = runner.sequences.emplace_back();
  sequence.restart();
  sequence.name = name;
  // Serials start at 1 and rise with each appended sequence, across all elements.
  sequence.serial = ++lastSerial;
  return sequence;
}

}  // namespace

AnimationSequence& Element::sequence() {
  if (!isValid()) {
    return emptiedStaticSequence();
  }
  auto& runner = m_registry->get_or_emplace<AnimationRunner>(m_entity);
  for (AnimationSequence& sequence : runner.sequences) {
    if (!sequence.playing) {
      sequence.restart();
      // The reused entry may have had a name; left in place, sequenceNamed() and stopSequence()
      // would still find it under that.
      sequence.name.clear();
      return sequence;
    }
  }
  return appendRestarted(runner, {});
}

AnimationSequence& Element::sequenceNamed(std::string_view name) {
  if (!isValid()) {
    return emptiedStaticSequence();
  }
  auto& runner = m_registry->get_or_emplace<AnimationRunner>(m_entity);
  for (AnimationSequence& sequence : runner.sequences) {
    // A match restarts even while it plays, so asking twice for one name gives one entry, not two.
    if (sequence.name == name) {
      sequence.restart();
      return sequence;
    }
  }
  return appendRestarted(runner, name);
}

bool Element::isPlaying(std::string_view name) const {
  if (!isValid()) {
    return false;
  }
  const auto* runner = m_registry->try_get<AnimationRunner>(m_entity);
  return runner != nullptr && std::ranges::any_of(runner->sequences, [&](const AnimationSequence& s) { return s.name == name; });
}

void Element::stopSequences() {
  if (auto* runner = isValid() ? m_registry->try_get<AnimationRunner>(m_entity) : nullptr) {
    runner->sequences.clear();
    runner->interpolations.clear();
    runner->deferredCalls.clear();
  }
}

void Element::stopSequence(std::string_view name) {
  if (auto* runner = isValid() ? m_registry->try_get<AnimationRunner>(m_entity) : nullptr) {
    // Unlike stopSequences(), this leaves the runner's interpolations and deferred calls alone.
    std::erase_if(runner->sequences, [&](const AnimationSequence& s) { return s.name == name; });
  }
}

void Element::stopPropAnimation(PropId id) {
  if (auto* runner = isValid() ? m_registry->try_get<AnimationRunner>(m_entity) : nullptr) {
    runner->stop(id);
  }
}

}  // namespace fyrne::gui
