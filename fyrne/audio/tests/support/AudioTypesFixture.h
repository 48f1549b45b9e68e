#pragma once

#include <gtest/gtest.h>

#include "fyrne/CoreTypes.h"
#include "fyrne/TypeDb.h"
#include "fyrne/audio/AudioTypes.h"

namespace fyrne::audio::testing {

// Stand in for the module classes whose bind steps register the types.
struct CoreModuleTag {};
struct AudioModuleTag {};

// Binds the module "audio" with the audio types; the core value types must be bound already.
inline void bindAudioTypes(TypeDb& db) {
  db.bindModule<AudioModuleTag>("audio", [](TypeDb& typeDb) { registerTypes(typeDb); });
}

// Every test starts with a fresh type database holding the modules "core" and "audio", and
// leaves an empty one behind.
class AudioTypesTest : public ::testing::Test {
protected:
  void SetUp() override {
    TypeDb::resetForTesting();
    db().bindModule<CoreModuleTag>("core", [](TypeDb& typeDb) { core::registerValueTypes(typeDb); });
    bindAudioTypes(db());
  }
  void TearDown() override { TypeDb::resetForTesting(); }

  static TypeDb& db() { return TypeDb::instance(); }
};

}  // namespace fyrne::audio::testing
