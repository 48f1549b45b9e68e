/*
 * Gives scripts the Sound and AudioFilePeakData classes and lets these two types pass between Any
 * and the Lua stack. bindScriptApi runs once per script state and fills it with the classes and
 * the `audio` table. installScriptConversions works on the process-wide type database instead,
 * setting the toScript and fromScript template instances in each type's function table. The
 * binder's lambdas forward to the C++ objects, with seekTo and pushOutcome adapting the calls
 * whose script form differs.
 */
#include "AudioScriptApi.h"

#include <cmath>
#include <limits>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaResultTable.h"
#include "fyrne/script/LuaStack.h"
#include "fyrne/script/ScriptState.h"

namespace fyrne::audio {
namespace {

using script::LuaClassBinder;
using script::Pushed;

// Negative and NaN frames seek to 0; fractions are cut off. A gone sound is not reported.
void seekTo(Sound& sound, double frame) {
  // The negated test also catches NaN, for which every comparison is false; `frame <= 0.0` would
  // let it through to the cast.
  if (!(frame > 0.0)) {
    frame = 0.0;
  }
  // The largest 64-bit value, 2^64 - 1, has no exact double and rounds to 2^64. Hence the `>=`
  // below: a frame of 2^64 or more, infinity included, takes the integer maximum, since casting it
  // would be undefined. A frame of 10.9 becomes 10.
  constexpr double kLast = static_cast<double>(std::numeric_limits<unsigned long long>::max());
  const unsigned long long target =
      frame >= kLast ? std::numeric_limits<unsigned long long>::max() : static_cast<unsigned long long>(frame);
  static_cast<void>(sound.seek(target));
}

// The script form of a start or stop: an empty table, or one whose `error` holds the message.
Pushed pushOutcome(lua_State* L, const Result<Nothing>& outcome) {
  // Success carries an empty Any, so both outcomes go through the same result table code.
  const Result<Any> result = outcome ? Result<Any>(Any{}) : Result<Any>(outcome.error());
  script::detail::throwOnPushError(script::pushResultTable(L, result));
  return Pushed{1};
}

void bindPeakData(lua_State* L) {
  LuaClassBinder<AudioFilePeakData>(L, "AudioFilePeakData")
      .addConstructors([] { return AudioFilePeakData{}; })
      .addProperty("channelCount", [](const AudioFilePeakData& peaks) { return peaks.channelCount; })
      .addProperty("framesPerValue", [](const AudioFilePeakData& peaks) { return peaks.framesPerValue; })
      .addProperty("forceCompression", [](const AudioFilePeakData& peaks) { return peaks.forceCompression; })
      .addProperty("peakCount", [](const AudioFilePeakData& peaks) { return peaks.peakCount(); })
      .addProperty("frameCount", [](const AudioFilePeakData& peaks) { return peaks.frameCount(); })
      .addProperty("empty", [](const AudioFilePeakData& peaks) { return peaks.empty(); })
      .closePlainly();
}

// Properties without a second function have no setter. Assigning `position` and calling `seek`
// share seekTo, so both clamp alike. start and stop take the Lua state because they push their own
// result table.
void bindSound(lua_State* L) {
  LuaClassBinder<Sound>(L, "Sound")
      .addProperty("ok", [](const Sound& sound) { return sound.ok(); })
      .addProperty("loading", [](const Sound& sound) { return sound.loading(); })
      .addProperty("ready", [](const Sound& sound) { return sound.ready(); })
      .addProperty("atEnd", [](const Sound& sound) { return sound.atEnd(); })
      .addProperty("playing", [](const Sound& sound) { return sound.playing(); })
      .addProperty("sampleRate", [](const Sound& sound) { return sound.sampleRate(); })
      .addProperty("channelCount", [](const Sound& sound) { return sound.channelCount(); })
      .addProperty("totalFrameCount", [](const Sound& sound) { return sound.totalFrameCount(); })
      .addProperty("availableFrameCount", [](const Sound& sound) { return sound.availableFrameCount(); })
      .addProperty(
          "position", [](const Sound& sound) { return sound.position(); }, &seekTo)
      .addProperty(
          "gain", [](const Sound& sound) { return sound.gain(); },
          [](Sound& sound, float gain) { sound.setGain(gain); })
      .addProperty(
          "pitch", [](const Sound& sound) { return sound.pitch(); },
          [](Sound& sound, float pitch) { sound.setPitch(pitch); })
      .addProperty(
          "pan", [](const Sound& sound) { return sound.pan(); }, [](Sound& sound, float pan) { sound.setPan(pan); })
      .addFunction("start", [](Sound& sound, lua_State* state) { return pushOutcome(state, sound.start()); })
      .addFunction("stop", [](Sound& sound, lua_State* state) { return pushOutcome(state, sound.stop()); })
      .addFunction("seek", &seekTo)
      .closePlainly();
}

// An empty global table, made once.
void bindNamespace(lua_State* L) {
  // Two slots cover the worst case: the value found under `audio` plus the new table.
  FYRNE_ASSERT(script::makeRoom(L, 2));
  // Anything but a table under this name is replaced, while an existing table keeps its contents.
  // lua_setglobal pops the new table, so on both paths one value is left for the final pop.
  if (lua_getglobal(L, "audio") != LUA_TTABLE) {
    lua_newtable(L);
    lua_setglobal(L, "audio");
  }
  lua_pop(L, 1);
}

// Pushes a copy of the held object and returns the Lua error code as an int. The value must hold a
// T.
template <typename T>
int toScript(const Any& value, lua_State* L) {
  FYRNE_ASSERT(value.is<T>(), "src.is<T>()");
  if (!script::makeRoom(L, 1)) {
    return static_cast<int>(script::LuaErrorCode::kStackOverflow);
  }
  return static_cast<int>(script::pushObject<T>(L, *value.tryGet<T>()));
}

// Copies the object out of the stack slot, so the Any does not depend on the Lua object's
// lifetime. A slot without a T trips the assertion.
template <typename T>
Any fromScript(lua_State* L, int index) {
  const T* object = script::toConstObject<T>(L, index);
  FYRNE_ASSERT(object != nullptr, "false");
  return Any(*object);
}

// Comparing both function pointers first avoids writing to a database that may be frozen by now.
// If just one of them matches, both are set again.
template <typename T>
void install(TypeDb& db) {
  const TypeInfo& type = typeInfo<T>();
  FYRNE_ASSERT(type.isValid(), "type");
  if (type.functions != nullptr && type.functions->toScript == &toScript<T> &&
      type.functions->fromScript == &fromScript<T>) {
    return;
  }
  db.setFunction(type, &TypeFunctions::toScript, &toScript<T>);
  db.setFunction(type, &TypeFunctions::fromScript, &fromScript<T>);
}

}  // namespace

void bindScriptApi(script::ScriptState& state) {
  lua_State* L = state.L();
  bindPeakData(L);
  bindSound(L);
  bindNamespace(L);
}

// AudioModule calls this during prepare(), after its types have been registered through
// bindTypes().
void installScriptConversions(TypeDb& db) {
  install<AudioFilePeakData>(db);
  install<Sound>(db);
}

}  // namespace fyrne::audio
