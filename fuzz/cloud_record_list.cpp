// Catalog lists of the cloud API read record by record: the text split into its records (the
// document itself as the list, or its "items"), each record read as the product groups' and
// product variant pages' records and the rest as the list, as the catalog syncs read them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ModuleTypes.h"
#include "fyrne/Array.h"

#include "cloud/actions/RecordList.h"
#include "cloud/model/CloudTypes.h"
#include "cloud/model/ProductGroup.h"
#include "cloud/model/QvProductVariantsDetailsWithPagination.h"

namespace model = qeth::cloud::model;
namespace actions = qeth::cloud::actions;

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
  return 0;
}
