#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Error.h"
#include "fyrne/Result.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/net/HttpResponse.h"

#include "cloud/model/PaginatedList.h"

// Lists of records from the cloud API read record by record: a record that cannot be read is
// skipped, logged with its position and the reason and counted, and the others are kept, so one
// bad record never costs the user the whole catalog.
namespace qeth::cloud::actions {

// A JSON document with its list of records taken out, each record on its own.
struct SplitRecords {
  nlohmann::json rest;  // the document with the list left empty
  // Each record in order; none for a record that nests too deeply to be read.
  std::vector<std::optional<nlohmann::json>> records;
};

// Reads JSON text whose records are the document itself (an array) when `itemsKey` is empty,
// else the array under that key of the top-level object. A record nesting deeper than the
// document limit is refused alone; the rest of the document nesting that deeply, or text that
// is no JSON, fails the whole.
fyrne::Result<SplitRecords> splitRecords(std::string_view text, std::string_view itemsKey);

namespace detail {

// Reads one record as `type`; the error says why it cannot be.
fyrne::Result<fyrne::Any> readRecord(const nlohmann::json& record, const fyrne::TypeInfo& type);
// The document without its records as `type`.
fyrne::Result<fyrne::Any> readRest(const nlohmann::json& rest, const fyrne::TypeInfo& type);
// Logs a skipped record and the count of the list's skipped records.
void logSkippedRecord(std::size_t position, std::string_view reason);
void logSkippedCount(std::size_t skipped, std::size_t total);

template <typename T>
struct RecordListOf {
  static constexpr bool kIsList = false;
};
template <typename Item>
struct RecordListOf<fyrne::Array<Item>> {
  static constexpr bool kIsList = true;
  using ItemType = Item;
  static constexpr std::string_view kItemsKey = "";
  static fyrne::Array<Item>& items(fyrne::Array<Item>& list) { return list; }
};
template <typename Item>
struct RecordListOf<model::PaginatedList<Item>> {
  static constexpr bool kIsList = true;
  using ItemType = Item;
  static constexpr std::string_view kItemsKey = "items";
  static fyrne::Array<Item>& items(model::PaginatedList<Item>& list) { return list.items; }
};

}  // namespace detail

// Whether T is a list of records that readRecordList reads record by record.
template <typename T>
inline constexpr bool kIsRecordList = detail::RecordListOf<T>::kIsList;

// The JSON body of `response` as the list T, keeping every record that reads; other bodies
// as parseBody reads them.
template <typename T>
fyrne::Result<T> readRecordList(const fyrne::net::HttpResponse& response) {
  using List = detail::RecordListOf<T>;
  if (!response.contentType().starts_with("application/json")) {
    return response.template parseBody<T>();
  }
  fyrne::Result<SplitRecords> split = splitRecords(
      std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()), List::kItemsKey);
  if (!split) {
    return split.error();
  }
  fyrne::Result<fyrne::Any> rest = detail::readRest(split->rest, fyrne::typeInfo<T>());
  if (!rest) {
    return rest.error();
  }
  std::optional<T> list = rest->template tryTake<T>();
  if (!list) {
    return fyrne::Error("Type cast failed");
  }
  fyrne::Array<typename List::ItemType>& items = List::items(*list);
  std::size_t skipped = 0;
  for (std::size_t i = 0; i < split->records.size(); ++i) {
    const std::optional<nlohmann::json>& record = split->records[i];
    fyrne::Result<fyrne::Any> item = record ? detail::readRecord(*record, fyrne::typeInfo<typename List::ItemType>())
                                            : fyrne::Result<fyrne::Any>(fyrne::Error("it nests too deeply"));
    std::optional<typename List::ItemType> value;
    if (item) {
      value = item->template tryTake<typename List::ItemType>();
    }
    if (!value) {
      detail::logSkippedRecord(i, item ? std::string_view("Type cast failed") : item.error().message());
      ++skipped;
      continue;
    }
    items.push_back(std::move(*value));
  }
  if (skipped > 0) {
    detail::logSkippedCount(skipped, split->records.size());
  }
  return std::move(*list);
}

}  // namespace qeth::cloud::actions
