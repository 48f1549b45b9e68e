// Catalog lists of the cloud API read record by record: the text split into its records (the
// document itself as the list, or its "items"), each record read as the product groups' and
// product variant pages' records and the rest as the list, as the catalog syncs read them. The
// split agrees with a whole read: its rest with the records put back is the document, and where
// the whole body reads as the list, the record-by-record reading keeps every record and gives
// the same list.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "ModuleTypes.h"
#include "WritesBack.h"
#include "fyrne/Array.h"
#include "fyrne/net/HttpResponse.h"

#include "cloud/actions/RecordList.h"
#include "cloud/model/CloudTypes.h"
#include "cloud/model/ProductGroup.h"
#include "cloud/model/QvProductVariantsDetailsWithPagination.h"

namespace model = qeth::cloud::model;
namespace actions = qeth::cloud::actions;

namespace {

// The split's records put back where the splitter took them from.
void checkSplitIsTheDocument(std::string_view text, std::string_view itemsKey) {
  const fyrne::Result<actions::SplitRecords> split = actions::splitRecords(text, itemsKey);
  if (!split) {
    return;
  }
  nlohmann::json whole = split->rest;
  nlohmann::json records = nlohmann::json::array();
  for (const auto& record : split->records) {
    if (!record) {
      return;  // nested too deeply to be built, as the whole read would refuse it
    }
    records.push_back(*record);
  }
  if (!records.empty()) {
    nlohmann::json& list = itemsKey.empty() ? whole : whole[std::string(itemsKey)];
    fuzzing::check(list.is_array() && list.empty());
    list = std::move(records);
  }
  fuzzing::check(whole == nlohmann::json::parse(text, nullptr, false));
}

// Where the whole body reads as T, the record-by-record reading gives the same.
template <typename T>
void checkRecordListIsTheWholeRead(std::string_view text) {
  fyrne::net::HttpResponse response;
  response.headers["content-type"] = "application/json";
  response.body.assign(reinterpret_cast<const std::uint8_t*>(text.data()),
                       reinterpret_cast<const std::uint8_t*>(text.data()) + text.size());
  fyrne::Result<T> whole = response.parseBody<T>();
  if (!whole) {
    return;
  }
  fyrne::Result<T> byRecord = actions::readRecordList<T>(response);
  fuzzing::check(byRecord && fuzzing::sameValue(fyrne::Any(std::move(*whole)), fyrne::Any(std::move(*byRecord))));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindModuleTypes("cloud", &model::registerTypes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const struct {
    std::string_view itemsKey;
    const fyrne::TypeInfo* list;
    const fyrne::TypeInfo* record;
  } lists[] = {
      {"", &fyrne::typeInfo<fyrne::Array<model::ProductGroup>>(), &fyrne::typeInfo<model::ProductGroup>()},
      {"items", &fyrne::typeInfo<model::QvProductVariantsDetailsWithPagination>(),
       &fyrne::typeInfo<model::QvProductVariantDetails>()},
  };
  for (const auto& list : lists) {
    checkSplitIsTheDocument(text, list.itemsKey);
    fyrne::Result<actions::SplitRecords> split = actions::splitRecords(text, list.itemsKey);
    if (!split) {
      continue;
    }
    (void)actions::detail::readRest(split->rest, *list.list);
    for (const auto& record : split->records) {
      if (record) {
        (void)actions::detail::readRecord(*record, *list.record);
      }
    }
  }
  checkRecordListIsTheWholeRead<fyrne::Array<model::ProductGroup>>(text);
  checkRecordListIsTheWholeRead<model::QvProductVariantsDetailsWithPagination>(text);
  return 0;
}
