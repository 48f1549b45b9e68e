/*
 * Checks how the application's enums behave through the runtime type information: conversion from
 * text and numbers into enum values, conversion back to text, and the display text attached to
 * single values. Each conversion goes through Any::convertTo with a target TypeInfo, while display
 * texts are read from the type's metadata by numeric value. The expectations mostly sit in tables,
 * with a trace per row that names the failing case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/model/AppStatus.h"
#include "app/model/ExistingFilesPolicy.h"
#include "app/model/MainViewState.h"
#include "app/model/ProductListViewState.h"
#include "app/model/TaskListViewState.h"
#include "fyrne/Any.h"
#include "fyrne/Attributes.h"
#include "fyrne/StringId.h"
#include "support/AppTypesFixture.h"

namespace qeth::app {
namespace {

using fyrne::Any;
using fyrne::typeInfo;
using model::SubView;

class AppEnumsTest : public testing::AppTypesTest {
protected:
  // The display text of the value, if it has one.
  static std::optional<std::string> label(const fyrne::TypeInfo& type, std::uint32_t value) {
    // The child is found by the enumerator's number, not its name, and the attribute by the hash
    // of its key, so the key's spelling must match exactly.
    std::optional<Any> text = type.meta->findChild(value).get(fyrne::hashStringId("value_label"));
    if (!text) {
      return std::nullopt;
    }
    // Relies on the attribute being stored as a std::string.
    return *text->tryGet<std::string>();
  }
};

TEST_F(AppEnumsTest, ConversionsIntoEnums) {
  struct Case {
    Any source;
    const fyrne::TypeInfo& target;
    Any expected;  // empty: no value
  };
  const fyrne::TypeInfo& subView = typeInfo<SubView>();
  const fyrne::TypeInfo& availability = typeInfo<AvailabilityFilter>();
  // The prefixed name matches only in its exact case, while the name without its "k" matches in
  // any case: "ASSETS" converts, "kassets" does not. Digits count only if an enumerator has that
  // number, and display texts are not accepted. 4294967297 is 2^32 + 1, so cutting it to 32 bits
  // would wrongly give 1.
  const Case cases[] = {
      {Any("kAssets"), subView, Any(SubView::kAssets)},
      {Any("assets"), subView, Any(SubView::kAssets)},
      {Any("ASSETS"), subView, Any(SubView::kAssets)},
      {Any("1"), subView, Any(SubView::kAssets)},
      {Any("kassets"), subView, Any()},
      {Any("2"), subView, Any()},
      {Any(""), subView, Any()},
      {Any("kUpdateAvailable"), availability, Any(AvailabilityFilter::kUpdateAvailable)},
      {Any("uPDATEaVAILABLE"), availability, Any(AvailabilityFilter::kUpdateAvailable)},
      {Any("3"), availability, Any(AvailabilityFilter::kUpdateAvailable)},
      {Any(" 2"), availability, Any(AvailabilityFilter::kAvailable)},
      {Any("kupdateavailable"), availability, Any()},
      {Any("Update available"), availability, Any()},
      {Any("5"), availability, Any()},
      {Any("-1"), availability, Any()},
      {Any(4U), availability, Any(AvailabilityFilter::kUnavailable)},
      {Any(5U), availability, Any()},
      {Any(4294967297LL), availability, Any()},
      {Any(-1), availability, Any()},
      {Any(std::optional<unsigned int>()), availability, Any()},
  };
  for (const Case& c : cases) {
    const std::string text = c.source.is<std::string>() ? "\"" + *c.source.tryGet<std::string>() + "\"" : "number";
    SCOPED_TRACE(std::string(c.source.type().name) + " " + text + " to " + std::string(c.target.name));
    const Any converted = c.source.convertTo(&c.target);
    // An empty Any equals another empty one, so rows that expect no value need no separate check.
    EXPECT_TRUE(converted.equals(c.expected)) << "got a value of " << converted.type().name;
  }
}

TEST_F(AppEnumsTest, ConversionsToText) {
  const fyrne::TypeInfo& text = typeInfo<std::string>();
  EXPECT_TRUE(Any(AvailabilityFilter::kUnavailable).convertTo(&text).equals(Any("kUnavailable")));
  // No enumerator has the number 7, so the text falls back to the digits instead of coming out
  // empty.
  EXPECT_TRUE(Any(static_cast<AvailabilityFilter>(7)).convertTo(&text).equals(Any("7")));
  EXPECT_TRUE(Any(SubView::kProducts).convertTo(&text).equals(Any("kProducts")));
  EXPECT_TRUE(Any(static_cast<SubView>(5)).convertTo(&text).equals(Any("5")));
}

// Rows use raw numbers, so renumbering an enumerator fails here even if its label is unchanged.
TEST_F(AppEnumsTest, DisplayTexts) {
  struct Case {
    const fyrne::TypeInfo& type;
    std::uint32_t value;
    std::optional<std::string> label;
  };
  const Case cases[] = {
      {typeInfo<AvailabilityFilter>(), 3, "Update available"},
      {typeInfo<AppStatus>(), 1, "Starrt"},
      {typeInfo<AppStatus>(), 10, "Shutdown"},
      {typeInfo<TaskListLayout>(), 1, "Detailed"},
      {typeInfo<ExistingFilesPolicy>(), 0, "Always ask"},
      {typeInfo<ProductListLayout>(), 0, std::nullopt},
      {typeInfo<ProductListLayout>(), 1, std::nullopt},
      {typeInfo<SubView>(), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type.name) + " " + std::to_string(c.value));
    // Compares optionals, so a missing label differs from an empty one.
    EXPECT_EQ(label(c.type, c.value), c.label);
  }
  // Values without a text still have their attribute group.
  EXPECT_EQ(typeInfo<ProductListLayout>().meta->children().size(), 2U);
}

}  // namespace
}  // namespace qeth::app
