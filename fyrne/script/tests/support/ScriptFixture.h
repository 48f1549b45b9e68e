#pragma once

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Logger.h"
#include "fyrne/System.h"
#include "fyrne/script/Script.h"
#include "fyrne/script/ScriptBindings.h"
#include "fyrne/script/ScriptModule.h"
#include "fyrne/script/ScriptState.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "ChunkCases.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace fyrne::script::test {

// Keeps every log line as "logger|level|text".
class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return m_lines;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    m_lines.clear();
  }

protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    m_lines.push_back(fmt::format("{}|{}|{}", std::string_view(message.logger_name.data(), message.logger_name.size()),
                                  std::string_view(spdlog::level::to_string_view(message.level).data(),
                                                   spdlog::level::to_string_view(message.level).size()),
                                  std::string_view(message.payload.data(), message.payload.size())));
  }
  void flush_() override {}

private:
  std::vector<std::string> m_lines;
};

inline CaptureSink& capture() {
  static const std::shared_ptr<CaptureSink> sink = [] {
    auto made = std::make_shared<CaptureSink>();
    addLogSink(made);
    return made;
  }();
  return *sink;
}

// A System with the vfs module (the native file system and the archive "res" made by `zip`)
// and, when asked, the script module; a logger "script.test" at trace level for states.
class ScriptTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    capture().clear();
    getLogger("script")->set_level(spdlog::level::trace);
    m_logger = getLogger("script.test");
    m_logger->set_level(spdlog::level::trace);
    Result<vfs::VfsModule*> vfsModule = host().system().loadModule<vfs::VfsModule>();
    ASSERT_TRUE(vfsModule.hasValue());
    m_files = (*vfsModule)->getVirtualFileSystem();
    m_files->mount(vfs::NativeFileSystem::instance());
  }

  void TearDown() override {
    capture().clear();
    RuntimeTest::TearDown();
  }

  // Packs the files written under "archive/" into a ZIP and mounts it as "res".
  void mountArchive() {
    const std::string command = "cd '" + m_folder.native("archive").string() + "' && zip -qr ../res.zip .";
    ASSERT_EQ(std::system(command.c_str()), 0);
    m_files->mount(vfs::ZipFileSystem::create("res", vfs::NativeFileSystem::instance()->getFile(m_folder.path("res.zip"))));
  }

  // Starts the System, with the script module when `withModule`.
  void start(bool withModule = true) {
    if (withModule) {
      Result<ScriptModule*> module = host().system().loadModule<ScriptModule>();
      ASSERT_TRUE(module.hasValue());
      m_module = *module;
    }
    ASSERT_TRUE(host().system().start().hasValue());
  }

  std::unique_ptr<ScriptState> bindState() {
    return bindScriptStateWithSystemContext(host().system().context(), m_logger);
  }

  // Runs the chunk; the text form of its value, or "error: " and the error's message.
  static std::string run(ScriptState& state, std::string_view code) { return evalChunk(state.L(), code); }

  // The captured lines of the logger `name`, as "level|text".
  static std::vector<std::string> logLines(std::string_view name) {
    std::vector<std::string> result;
    const std::string prefix = std::string(name) + "|";
    for (const std::string& line : capture().lines()) {
      if (line.starts_with(prefix)) {
        result.push_back(line.substr(prefix.size()));
      }
    }
    return result;
  }

  vfs::test::TempFolder m_folder;
  std::shared_ptr<vfs::VirtualFileSystem> m_files;
  std::shared_ptr<spdlog::logger> m_logger;
  ScriptModule* m_module = nullptr;
};

}  // namespace fyrne::script::test
