// The product list actions on a list root of 50,000 catalog variants (a third installed, half
// available): a new filter text followed by a sort of an unchanged order, a sort after the
// direction changed (every position rewritten) and a filter with an unchanged text. Baseline in
// every iteration: std::sort of the same 50,000 (product name, variant name) keys with the same
// byte comparison. The target of the first case is one 60 Hz frame: our mean time ("ours_ms") at
// most 16.7 ms.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ratio.h"
#include "SmokeRun.h"
#include "Target.h"
#include "app/actions/catalog/DoFilterProductVariants.h"
#include "app/actions/catalog/DoSortProductVariants.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductVariant.h"
#include "fyrne/core/SingletonTag.h"
#include "support/AppTestHost.h"

namespace {

using fyrne::EntityId;
using namespace qeth::app;

constexpr long long kVariants = 50000;

// Two filter texts of two words, each passing a quarter of the list, the two quarters apart:
// switching from one to the other changes the tags of half the variants.
constexpr std::array<const char*, 2> kFilterTexts = {"warm strings", "bright strings"};

// A system with the application's types and a data root holding the variants. Built once for
// all benchmarks of the program and left alive at exit, as the benchmarks' system outlives them.
class ProductList {
public:
  static ProductList& instance() {
    static ProductList* list = new ProductList();
    return *list;
  }

  ProductList(const ProductList&) = delete;
  ProductList& operator=(const ProductList&) = delete;

  fyrne::Storage& storage() { return m_host->system().storage(); }

  template <typename Action>
  bool run() {
    return m_host->runner().run(fyrne::Any(Action{}), m_root).hasValue();
  }

  void setViewState(const char* textFilter, ListSortOrder order) {
    model::ProductListViewState state;
    state.textFilter = textFilter;
    state.sortOrder = order;
    (void)storage().assignOrUpdate(m_root, state);
  }

  // The (product name, variant name) keys of the variants, in the storage's order.
  const std::vector<std::pair<std::string_view, std::string_view>>& nameKeys() const { return m_nameKeys; }

private:
  ProductList() {
    m_host = std::make_unique<fyrne::testing::TestHost>();
    (void)qeth::app::testing::GuiTestHooks::load(m_host->system());
    (void)m_host->system().loadModule<qeth::app::testing::AppTestModule>();
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    (void)storage().assignOrUpdate(m_root, model::AppData{});
    (void)storage().assignOrUpdate(m_root, model::AppState{AppStatus::kOnline});
    constexpr std::array<const char*, 4> adjectives = {"Warm", "Bright", "Dark", "Soft"};
    constexpr std::array<const char*, 3> nouns = {"Strings", "Keys", "Drums"};
    for (long long id = 1; id <= kVariants; ++id) {
      // Scattered numbers, so the storage's order is far from sorted.
      const long long number = (id * 7919) % kVariants;
      model::ProductVariant variant;
      variant.variantId = id;
      variant.productId = id;
      variant.productName = fmt::format("{} {} {}", adjectives[static_cast<std::size_t>(id % 4)],
                                        nouns[static_cast<std::size_t>(id / 4 % 3)], number);
      if (id % 5 != 0) {
        variant.variantName = fmt::format("Edition {}", id % 7);
      }
      if (id % 11 != 0) {
        variant.brandName = fmt::format("Brand {}", number % 301);
      }
      variant.earliestReleaseDate = fyrne::TimePoint(std::chrono::seconds(1500000000 + number * 3600));
      variant.totalExtractedSize = fyrne::ByteSize(static_cast<unsigned long long>(number) * 1048576ULL);
      const EntityId entity = storage().create();
      (void)storage().setParent(entity, m_root);
      (void)storage().assignOrUpdate(entity, variant);
      if (id % 3 == 0) {
        (void)storage().assignOrUpdate(entity, model::ProductInstalledTag{});
      }
      if (id % 2 == 0) {
        model::AvailableProductVariantVersion available;
        available.variantId = id;
        available.partnerId = 1;
        (void)storage().assignOrUpdate(entity, available);
      }
      m_names.emplace_back(variant.productName, variant.variantName.value_or(""));
    }
    for (const auto& [product, variant] : m_names) {
      m_nameKeys.emplace_back(product, variant);
    }
  }

  std::unique_ptr<fyrne::testing::TestHost> m_host;
  EntityId m_root{0};
  std::vector<std::pair<std::string, std::string>> m_names;
  std::vector<std::pair<std::string_view, std::string_view>> m_nameKeys;
};

// The baseline: std::sort of a fresh copy of the name keys.
void sortNameKeys(const ProductList& list) {
  std::vector<std::pair<std::string_view, std::string_view>> keys = list.nameKeys();
  std::sort(keys.begin(), keys.end());
  benchmark::DoNotOptimize(keys.data());
}

void BM_NewFilterTextThenUnchangedSort(benchmark::State& state) {
  constexpr fyrne::bench::Target kTarget = fyrne::bench::atMost("ours_ms", 1000.0 / 60.0);
  ProductList& list = ProductList::instance();
  list.setViewState(kFilterTexts[0], ListSortOrder::kAsc);
  if (!list.run<actions::DoFilterProductVariants>() || !list.run<actions::DoSortProductVariants>()) {
    state.SkipWithError("the actions failed");
    return;
  }
  std::size_t text = 0;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    text = 1 - text;
    list.setViewState(kFilterTexts[text], ListSortOrder::kAsc);
    timer.run(
        [&] {
          if (!list.run<actions::DoFilterProductVariants>() || !list.run<actions::DoSortProductVariants>()) {
            state.SkipWithError("the actions failed");
          }
        },
        [&] { sortNameKeys(list); });
  }
  fyrne::bench::checkTarget(state, kTarget, timer.oursMean() * 1e3);
}

void BM_SortAfterDirectionChange(benchmark::State& state) {
  ProductList& list = ProductList::instance();
  ListSortOrder order = ListSortOrder::kAsc;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    order = order == ListSortOrder::kAsc ? ListSortOrder::kDesc : ListSortOrder::kAsc;
    list.setViewState(kFilterTexts[0], order);
    timer.run(
        [&] {
          if (!list.run<actions::DoSortProductVariants>()) {
            state.SkipWithError("the sort failed");
          }
        },
        [&] { sortNameKeys(list); });
  }
}

void BM_UnchangedFilterText(benchmark::State& state) {
  ProductList& list = ProductList::instance();
  list.setViewState(kFilterTexts[0], ListSortOrder::kAsc);
  if (!list.run<actions::DoFilterProductVariants>()) {
    state.SkipWithError("the filter failed");
    return;
  }
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          if (!list.run<actions::DoFilterProductVariants>()) {
            state.SkipWithError("the filter failed");
          }
        },
        [&] { sortNameKeys(list); });
  }
}

BENCHMARK(BM_NewFilterTextThenUnchangedSort)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAfterDirectionChange)
    ->UseManualTime()
    ->Apply([](benchmark::internal::Benchmark* benchmark) {
      // A smoke run takes one iteration (SmokeRun.h); a minimum time would take many.
      if (!fyrne::bench::smokeRun()) {
        benchmark->MinTime(3.0);
      }
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedFilterText)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
