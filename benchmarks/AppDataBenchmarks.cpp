// The user and partner data files on a large data root: 10,000 installed products and 50
// partners with 200 catalog entries each. Baselines on the same documents: nlohmann's MessagePack
// encoder plus the same owner-only atomic write for the saves, its MessagePack decoder (and JSON
// parser) of the files' bytes for the loads.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "app/actions/data/DoSavePartnerData.h"
#include "app/actions/data/DoSaveUserData.h"
#include "app/actions/data/LoadAppData.h"
#include "app/model/AppState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/DataSchemas.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/Partner.h"
#include "fyrne/Serializer.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "support/AppTestHost.h"

namespace {

namespace fs = std::filesystem;
using fyrne::EntityId;
using namespace qeth::app;

// Removes the benchmarks' temporary folder at exit.
struct FolderRemover {
  fs::path folder;
  // The overload with an error code reports a failure instead of throwing, which matters because
  // an exception leaving a destructor ends the program.
  ~FolderRemover() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

// A system with the application's types and a data root of the stated size, saving into a
// temporary settings folder. Built once for all benchmarks of the program.
class DataRoot {
public:
  // Left alive at exit, as the benchmarks' system outlives them; only the folder is removed.
  static DataRoot& instance() {
    // Both statics are set up on the first call and reused afterwards. The remover keeps its own
    // copy of the path, so it doesn't depend on the DataRoot when it runs at exit.
    static DataRoot* root = new DataRoot();
    static const FolderRemover remover{root->folder()};
    return *root;
  }

  fyrne::ActionRunner& runner() { return m_host->runner(); }
  fyrne::Storage& storage() { return m_host->system().storage(); }
  const fs::path& folder() const { return m_folder; }

  // The document the save writes, built by the serializer from the data root.
  std::unique_ptr<nlohmann::json> document(bool user) {
    // The flag picks the schema, and the schema decides which part of the data root goes into the
    // document. A failed snapshot gives a null pointer.
    auto saved =
        fyrne::Serializer{}.saveSnapshot(storage(), m_root, user ? makeUserDataSchema() : makePartnerDataSchema());
    return saved ? std::move(*saved) : nullptr;
  }

  DataRoot(const DataRoot&) = delete;
  DataRoot& operator=(const DataRoot&) = delete;

  // Destroys what loads added below the data root: every load clones the files' items anew, and
  // the next load must meet the data root as the first one did.
  void dropLoadedItems() {
    // children() returns a finished list of ids, so destroying entities here doesn't disturb a
    // view that is still being walked.
    for (EntityId entity : children()) {
      // The search relies on m_built being in ascending order, which the constructor ensures. An
      // entity found there belongs to the original data and stays.
      if (!std::binary_search(m_built.begin(), m_built.end(), entity)) {
        (void)storage().destroy(entity);
      }
    }
  }

  // The actions are run without any path, so the folder set here decides which files the next save
  // or load works on. It stays in force until the next call.
  void useSettingsFolder(const fs::path& folder) {
    qeth::app::testing::GuiTestHooks::setAppSettingsPath(fyrne::Path(folder.string()));
  }

private:
  DataRoot() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string that ends in
    // them.
    std::string pattern = (fs::temp_directory_path() / "doravin-bench-XXXXXX").string();
    m_folder = mkdtemp(pattern.data());
    m_host = std::make_unique<fyrne::testing::TestHost>();
    (void)qeth::app::testing::GuiTestHooks::load(m_host->system());
    (void)m_host->system().loadModule<qeth::app::testing::AppTestModule>();
    useSettingsFolder(m_folder);
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    (void)storage().assignOrUpdate(m_root, model::AppState{AppStatus::kOnline});
    // Partner ids come out as 1 to 50, the same range as the partners created below: product 49
    // belongs to partner 50 and product 50 to partner 1. Each partner gets 200 of the products.
    for (long long id = 1; id <= 10000; ++id) {
      model::LocalProductVariant local;
      local.variantId = id;
      local.partnerId = 1 + id % 50;
      local.versionId = id * 10;
      local.versionStr = "1.2.3";
      local.isComplete = true;
      local.installPath = fyrne::Path(fmt::format("/content/Brand {}/Product {}", id % 97, id));
      local.variant.variantId = id;
      local.variant.productName = fmt::format("Product {}", id);
      local.variant.brandName = fmt::format("Brand {}", id % 97);
      local.variant.latestVersion = "1.2.3";
      // The package ids stay unique across products because each product has ten numbers to itself
      // and uses three. Product 7 gets the keys 70, 71 and 72, product 8 starts at 80.
      for (int package = 0; package < 3; ++package) {
        local.extractionProtocolFileNames[std::to_string(id * 10 + package)] =
            fmt::format("{}_{}.protocol", id, id * 10 + package);
      }
      const EntityId item = storage().create();
      (void)storage().setParent(item, m_root);
      (void)storage().assignOrUpdate(item, local);
    }
    for (long long partnerId = 1; partnerId <= 50; ++partnerId) {
      qeth::cloud::model::Partner partner;
      partner.id = partnerId;
      partner.displayName = fmt::format("Partner {}", partnerId);
      const EntityId partnerEntity = storage().create();
      (void)storage().setParent(partnerEntity, m_root);
      (void)storage().assignOrUpdate(partnerEntity, partner);
      for (long long entry = 0; entry < 200; ++entry) {
        model::ProductVariant variant;
        // With 200 entries in steps of 1000 the catalog ids of two partners can't meet: partner 3
        // has 3000 to 3199. The ids of partners 1 to 9 do also occur among the installed products,
        // which are numbered 1 to 10000.
        variant.variantId = partnerId * 1000 + entry;
        variant.productName = fmt::format("Catalog product {}", entry);
        variant.brandName = fmt::format("Brand {}", entry % 13);
        variant.latestVersion = "2.0.0";
        model::AvailableProductVariantVersion available;
        available.variantId = variant.variantId;
        available.partnerId = partnerId;
        available.version.versionStr = "2.0.0";
        // Catalog entries hang below their partner and not directly below the data root. Each one
        // carries two components with the same variant id.
        const EntityId entryEntity = storage().create();
        (void)storage().setParent(entryEntity, partnerEntity);
        (void)storage().assignOrUpdate(entryEntity, variant);
        (void)storage().assignOrUpdate(entryEntity, available);
      }
    }
    // Must come after the last entity is attached: a child missing from this list would be
    // destroyed by dropLoadedItems() as if a load had added it.
    m_built = children();
    std::sort(m_built.begin(), m_built.end());
  }

  // Copies the ids out of the view, whose position yields a null pointer once it has passed the
  // last child.
  std::vector<EntityId> children() {
    std::vector<EntityId> result;
    const auto view = storage().view(m_root, fyrne::TypeId{0}, fyrne::detail::ViewFlavour<0>{});
    for (auto position = view->begin(); position->current() != nullptr; position->advance()) {
      result.push_back(*position->current());
    }
    return result;
  }

  fs::path m_folder;
  std::unique_ptr<fyrne::testing::TestHost> m_host;
  EntityId m_root{0};
  std::vector<EntityId> m_built;  // the data root's children as built, ascending
};

// Binary mode keeps the MessagePack bytes unchanged. A file that can't be opened gives an empty
// vector.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Has no benchmark state to report an error through, so a failed write ends the whole program.
void writeOwnerOnly(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fyrne::vfs::File file = fyrne::vfs::NativeFileSystem::instance()->getFile(fyrne::Path(path.string()));
  if (!file.write(bytes, fyrne::vfs::WriteAccess::kOwnerOnly)) {
    std::abort();
  }
}

// The three arguments must fit together: `user` selects the schema that matches Action, and `name`
// must be the file Action writes, as its size is read at the end.
template <typename Action>
void benchSave(benchmark::State& state, bool user, std::string_view name) {
  DataRoot& root = DataRoot::instance();
  root.useSettingsFolder(root.folder());
  // Built once before the timing, so the baseline pays only for encoding and writing, not for
  // collecting the data.
  const std::unique_ptr<nlohmann::json> document = root.document(user);
  const fs::path baselineFile = root.folder() / fmt::format("baseline-{}", name);
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          if (!root.runner().run(Action{})) {
            state.SkipWithError("the save failed");
          }
        },
        [&] { writeOwnerOnly(baselineFile, nlohmann::json::to_msgpack(*document)); });
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(root.folder() / name));
}

void BM_DoSaveUserData(benchmark::State& state) { benchSave<actions::DoSaveUserData>(state, true, "doravin.conf"); }
void BM_DoSavePartnerData(benchmark::State& state) {
  benchSave<actions::DoSavePartnerData>(state, false, "partner.conf");
}

// Loads both files; with `jsonText` the user data file is JSON text.
void benchLoad(benchmark::State& state, bool jsonText) {
  DataRoot& root = DataRoot::instance();
  root.useSettingsFolder(root.folder());
  // Writes both files first, so the load benchmarks also work when they are run alone through a
  // filter.
  if (!root.runner().run(actions::DoSaveUserData{}) || !root.runner().run(actions::DoSavePartnerData{})) {
    state.SkipWithError("the saves failed");
    return;
  }
  fs::path folder = root.folder();
  // Only the user data changes its format. Both files keep their names in the new folder, so
  // nothing but the content shows that one is text.
  if (jsonText) {
    folder = root.folder() / "json";
    fs::create_directories(folder);
    const nlohmann::json document = nlohmann::json::from_msgpack(readBytes(root.folder() / "doravin.conf"));
    // The temporary stream is closed at the end of this statement, so the text is completely on
    // disk before a load reads it.
    std::ofstream(folder / "doravin.conf") << document.dump(1);
    // The benchmark library may call this function several times while it settles the number of
    // iterations, so the copy can already exist.
    fs::copy_file(root.folder() / "partner.conf", folder / "partner.conf", fs::copy_options::overwrite_existing);
    root.useSettingsFolder(folder);
  }
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          if (!root.runner().run(actions::LoadAppData{})) {
            state.SkipWithError("the load failed");
          }
        },
        [&] {
          const std::vector<std::uint8_t> user = readBytes(folder / "doravin.conf");
          const nlohmann::json userDocument =
              jsonText ? nlohmann::json::parse(user.begin(), user.end()) : nlohmann::json::from_msgpack(user);
          const nlohmann::json partnerDocument = nlohmann::json::from_msgpack(readBytes(folder / "partner.conf"));
          benchmark::DoNotOptimize(userDocument.size() + partnerDocument.size());
        });
    // Runs after timer.run(), so the clean-up isn't part of either side's work.
    root.dropLoadedItems();
  }
  // The data root is shared by the benchmarks of the program, so the JSON folder must not stay
  // selected.
  root.useSettingsFolder(root.folder());
}

void BM_LoadAppData(benchmark::State& state) { benchLoad(state, false); }
void BM_LoadAppDataFromJsonText(benchmark::State& state) { benchLoad(state, true); }

// Manual time leaves out what the loop does outside the timed calls, such as dropping loaded
// items.
BENCHMARK(BM_DoSaveUserData)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoSavePartnerData)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAppData)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAppDataFromJsonText)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
