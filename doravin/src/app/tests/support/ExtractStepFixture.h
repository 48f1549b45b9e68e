#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/actions/localproducts/LoadExtractionProtocol.h"
#include "app/actions/tasks/PerformProductTaskExtractStep.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskError.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/platform/VolumeSpace.h"
#include "support/GuiTestHooks.h"
#include "support/ProtocolItems.h"
#include "support/TaskStepRun.h"
#include "support/TaskStepSystem.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace qeth::app::testing {

namespace fs = std::filesystem;

// One entry of a folder tree as the tests compare them.
struct TreeNode {
  bool folder = false;
  std::string content;
  long long modified = 0;  // seconds since 1970; files only

  friend bool operator==(const TreeNode&, const TreeNode&) = default;
};

// Relative path → entry; links and other kinds are listed as folders would not be.
using Tree = std::map<std::string, TreeNode>;

// Runs a shell command of a test; it must succeed.
inline void runCommand(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A path in single quotes for the shell (test folders hold no quotes).
inline std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

inline Tree treeOf(const fs::path& root) {
  Tree tree;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string relative = fs::relative(it->path(), root).string();
    TreeNode node;
    const fs::file_status status = it->symlink_status();
    if (status.type() == fs::file_type::directory) {
      node.folder = true;
    } else if (status.type() == fs::file_type::regular) {
      std::ifstream in(it->path(), std::ios::binary);
      node.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      struct stat info {};
      ::stat(it->path().c_str(), &info);
      node.modified = info.st_mtim.tv_sec;
    } else {
      node.content = "<not a file or folder>";
    }
    tree.emplace(relative, std::move(node));
  }
  return tree;
}

// The names in `tree` that end in ".part".
inline std::vector<std::string> partialFiles(const Tree& tree) {
  std::vector<std::string> names;
  for (const auto& [name, node] : tree) {
    if (name.ends_with(".part")) {
      names.push_back(name);
    }
  }
  return names;
}

// A started System with a product task entity (kind kDownload, a local product of variant
// kVariant and version kVersion) and the protocol folder in the test's folder. Archives are made
// by the zip program, or by Python's zipfile where zip cannot make them; the step runs in a
// context of the test's own, which collects every progress report.
class ExtractStepTest : public fyrne::testing::RuntimeTest {
protected:
  static constexpr long long kVariant = 5;
  static constexpr long long kVersion = 9;
  static constexpr long long kPartner = 3;

  using Report = StepReport<actions::PackageExtractProgress>;

  void SetUp() override {
    RuntimeTest::SetUp();
    fyrne::Result<fyrne::EntityId> task = startTaskStepSystem(host().system());
    ASSERT_TRUE(task) << task.error().message();
    m_task = *task;
    GuiTestHooks::setAppSettingsPath(m_folder.path("settings"));
    setTask(ProductTaskKind::kDownload, kVersion);
  }

  void TearDown() override {
    fyrne::platform::clearVolumeSpaceForTesting();
    RuntimeTest::TearDown();
  }

  fyrne::Storage& storage() { return host().system().storage(); }

  void setTask(ProductTaskKind kind, long long versionId) {
    model::ProductTask task;
    task.kind = kind;
    model::LocalProductVariant local;
    local.variantId = kVariant;
    local.partnerId = kPartner;
    local.versionId = versionId;
    ASSERT_TRUE(storage().assignOrUpdate(m_task, std::move(task)));
    ASSERT_TRUE(storage().assignOrUpdate(m_task, std::move(local)));
  }

  // "archives/<packageId>_<name>.zip", its folder made.
  fs::path archivePath(long long packageId, std::string_view name) const {
    fs::create_directories(m_folder.native("archives"));
    return m_folder.native("archives") / (std::to_string(packageId) + "_" + std::string(name) + ".zip");
  }

  // Zips the folder "src/<tree>" with the zip program into "<packageId>_<tree>.zip" beside it
  // (`what` is what is zipped, relative to the folder); returns the archive.
  fs::path zipTree(long long packageId, std::string_view tree, std::string_view options = "-r",
                   std::string_view what = ".") const {
    const fs::path archive = archivePath(packageId, tree);
    fs::remove(archive);
    runCommand("cd " + quoted(m_folder.native("src") / tree) + " && zip -q " + std::string(options) + " " +
               quoted(archive) + " " + std::string(what));
    return archive;
  }

  // Writes an archive with Python's zipfile: one entry per line of `entries`, "name<TAB>content",
  // where the name may hold \x escapes for raw bytes; a content of "!badcrc:<text>" stores <text>
  // with a damaged checksum.
  fs::path craftArchive(long long packageId, std::string_view name, std::string_view entries) const {
    const fs::path archive = archivePath(packageId, name);
    m_folder.write("craft.py", R"(import struct, sys, zipfile, zlib
out, listing = sys.argv[1], open(sys.argv[2], encoding='utf-8').read()
damaged, renamed = [], []
with zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED) as z:
    for line in listing.splitlines():
        name, content = line.split('\t', 1)
        raw = name.encode('latin-1').decode('unicode_escape').encode('latin-1')
        try:
            text = raw.decode('utf-8')
        except UnicodeDecodeError:
            # zipfile writes text names only: a placeholder of the same length is patched after.
            text = 'Q' * len(raw)
            renamed.append((text.encode(), raw))
        info = zipfile.ZipInfo(text, date_time=(2021, 3, 4, 5, 6, 8))
        if content.startswith('!badcrc:'):
            content = content[len('!badcrc:'):]
            damaged.append(zlib.crc32(content.encode()))
        z.writestr(info, content)
data = open(out, 'rb').read()
for crc in damaged:
    data = data.replace(struct.pack('<I', crc), struct.pack('<I', crc ^ 0xFFFFFFFF))
for placeholder, raw in renamed:
    data = data.replace(placeholder, raw)
open(out, 'wb').write(data)
)");
    m_folder.write("craft.txt", entries);
    runCommand("/usr/bin/python3 " + quoted(m_folder.native("craft.py")) + " " + quoted(archive) + " " +
               quoted(m_folder.native("craft.txt")));
    return archive;
  }

  // What unzip makes of the archive, in a fresh folder "unzipped/<name>".
  Tree unzipped(const fs::path& archive, std::string_view name) const {
    const fs::path folder = m_folder.native("unzipped") / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    // unzip ends with 1 after a warning, such as a stripped leading "/".
    runCommand("unzip -q " + quoted(archive) + " -d " + quoted(folder) + "; test $? -le 1");
    return treeOf(folder);
  }

  // The step as the task controller starts it, for the archive and the destination
  // "content/<destination>".
  actions::PerformProductTaskExtractStep makeStep(long long packageId, const fs::path& archive,
                                                  std::string_view destination) const {
    actions::PerformProductTaskExtractStep step;
    step.packageId = packageId;
    step.archivePath = fyrne::Path(archive.string());
    step.destinationPath = m_folder.path("content/" + std::string(destination));
    std::error_code error;
    step.expectedArchiveSize = fyrne::ByteSize(static_cast<unsigned long long>(fs::file_size(archive, error)));
    step.skipExistingIfSizeMatches = true;
    step.overwriteExistingIfEmpty = true;
    step.skipUndesiredItems = true;
    return step;
  }

  fs::path content(std::string_view relative = {}) const {
    return relative.empty() ? m_folder.native("content") : m_folder.native("content") / relative;
  }

  // Runs the step's body on the task entity, collecting its reports; `onReport` may stop the run
  // through the state it is given.
  fyrne::Result<actions::PackageExtractProgress> runStep(
      const actions::PerformProductTaskExtractStep& step, std::vector<Report>* reports = nullptr,
      std::function<void(fyrne::detail::ActionState&, const Report&)> onReport = {}) {
    std::vector<Report> ignored;
    return runTaskStep(host().runner(), storage(), m_task, step, reports != nullptr ? *reports : ignored, onReport);
  }

  std::optional<model::ExtractionProtocol> protocol(long long packageId, bool temporary) {
    auto loaded = host().runner().run(
        actions::LoadExtractionProtocol{model::makeExtractionProtocolFileName(kVariant, packageId, temporary)});
    if (!loaded) {
      return std::nullopt;
    }
    return std::move(*loaded);
  }

  fs::path protocolFile(long long packageId, bool temporary) const {
    return m_folder.native("settings/protocol") / model::makeExtractionProtocolFileName(kVariant, packageId, temporary);
  }

  fyrne::vfs::test::TempFolder m_folder;
  fyrne::EntityId m_task{0};
};

inline const model::ProductTaskError* taskErrorOf(const fyrne::Result<actions::PackageExtractProgress>& result) {
  return result ? nullptr : result.error().payload().tryGet<model::ProductTaskError>();
}

inline std::string describe(const fyrne::Result<actions::PackageExtractProgress>& result) {
  if (result) {
    return "success";
  }
  if (const auto* record = taskErrorOf(result)) {
    return model::formatProductTaskError(*record);
  }
  if (const auto* internal = result.error().payload().tryGet<common::model::InternalError>()) {
    return internal->details;
  }
  return std::string(result.error().message());
}

}  // namespace qeth::app::testing
