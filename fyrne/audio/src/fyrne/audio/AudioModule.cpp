/*
 * Joins the audio back end and engine to the module system, the virtual file system and scripting.
 * The constructor only stores the back end; prepare() loads the modules it needs, moves the back
 * end into a Pimpl and builds the engine over it. Pimpl::prepare() then registers file formats
 * and, given an engine, the hooks that bind the audio classes into system script states. update()
 * and the getters work before prepare() too, with a null engine.
 */
#include "fyrne/audio/AudioModule.h"

#include <utility>

#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TypeDb.h"
#include "fyrne/audio/AudioFileFormat.h"
#include "AudioScriptApi.h"
#include "fyrne/audio/AudioTypes.h"
#include "fyrne/audio/MiniAudioEngine.h"
#include "fyrne/script/ScriptModule.h"
#include "fyrne/script/actions/ScriptActions.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"

namespace fyrne::audio {

struct AudioModule::Pimpl {
  SystemContext context;
  // Declared before the engine, which refers to it: the engine goes first.
  std::unique_ptr<AudioBackend> backend;
  std::unique_ptr<AudioEngine> engine;

  Pimpl(const SystemContext& systemContext, std::unique_ptr<AudioBackend> audioBackend,
        std::shared_ptr<vfs::FileSystem> fileSystem)
      : context(systemContext), backend(std::move(audioBackend)) {
    // Without a back end the engine stays null, and the module still prepares, just without sound
    // or script classes.
    if (backend != nullptr) {
      engine = std::make_unique<MiniAudioEngine>(context, backend.get(), std::move(fileSystem));
    }
  }

  Result<Nothing> prepare() {
    // Formats come before the engine test, so files can be described without a back end.
    AudioFileFormat::registerFormats();
    if (engine == nullptr) {
      return Nothing{};
    }
    FYRNE_ASSERT(context.actionRunner != nullptr);
    ActionRunner& runner = *context.actionRunner;
    // The hook runs for each BindSystemScriptState action, so states made later get the classes
    // too.
    Result<Nothing> hooked = runner.registerActionHook<script::actions::BindSystemScriptState>(
        [](ActionContext*, const script::actions::BindSystemScriptState& action) -> Result<Nothing> {
          FYRNE_ASSERT(action.state != nullptr);
          bindScriptApi(*action.state);
          return Nothing{};
        });
    if (!hooked) {
      return hooked;
    }
    // States bound to an action context get no audio classes.
    hooked = runner.registerActionHook<script::actions::BindActionScriptState>(
        [](ActionContext*, const script::actions::BindActionScriptState& action) -> Result<Nothing> {
          FYRNE_ASSERT(action.state != nullptr);
          return Nothing{};
        });
    if (!hooked) {
      return hooked;
    }
    installScriptConversions(TypeDb::instance());
    return Nothing{};
  }
};

AudioModule::AudioModule(std::unique_ptr<AudioBackend> backend) : m_backend(std::move(backend)) {}

AudioModule::~AudioModule() {
  m_backend.reset();
  m_pimpl.reset();
}

void AudioModule::bindTypes(TypeDb& db) { registerTypes(db); }

Result<Nothing> AudioModule::prepare() {
  // Both modules load first, because getModule() below asserts that the VFS module is there.
  if (Result<vfs::VfsModule*> loaded = loadModule<vfs::VfsModule>(); !loaded) {
    return Error("Failed to load VFS module: {}", loaded.error().message());
  }
  if (Result<script::ScriptModule*> loaded = loadModule<script::ScriptModule>(); !loaded) {
    return Error("Failed to load script module: {}", loaded.error().message());
  }
  Result<vfs::VfsModule*> files = getModule<vfs::VfsModule>();
  FYRNE_ASSERT(files.hasValue(), "Module not loaded");
  m_pimpl.reset();
  // Moving the back end empties m_backend; from here the Pimpl owns it.
  m_pimpl = std::make_unique<Pimpl>(context(), std::move(m_backend), (*files)->getVirtualFileSystem());
  return m_pimpl->prepare();
}

void AudioModule::update() {
  if (AudioEngine* engine = getEngine()) {
    engine->update();
  }
}

AudioBackend* AudioModule::getBackend() const noexcept {
  // Before prepare() the module itself holds the back end, afterwards the Pimpl does.
  return m_pimpl != nullptr ? m_pimpl->backend.get() : m_backend.get();
}

AudioEngine* AudioModule::getEngine() const noexcept {
  return m_pimpl != nullptr ? m_pimpl->engine.get() : nullptr;
}

}  // namespace fyrne::audio
