/*
 * Checks the parser that splits a UCS file name into its fields, and the category table that it is
 * used with. The parser is driven by a table of names, each with either the expected fields or the
 * exact error message. The second test walks the category rows and looks each one up again.
 */
#include "fyrne/audio/UcsFileName.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "fyrne/audio/UcsCategoryTable.h"
#include "fyrne/audio/UcsTables.h"

namespace fyrne::audio {
namespace {

// Sets the four fields that a name must have. The user category, vendor category and user data
// keep their defaults, which stand for parts absent from the name.
AudioFileUCSData ucs(std::string catId, std::string fxName, std::string creatorId, std::string sourceId) {
  AudioFileUCSData data;
  data.catId = std::move(catId);
  data.fxName = std::move(fxName);
  data.creatorId = std::move(creatorId);
  data.sourceId = std::move(sourceId);
  return data;
}

// Rows with two faults pin the order of the checks. "nope_Creak_ABCD_" has an unknown CatID and an
// empty SourceId, and the SourceId is reported; "no separators \xFF" reports its bytes before the
// missing FXName. Reordering the parser's steps changes these messages.
TEST(UcsFileNameTest, ParsesAndRefusesInStepOrder) {
  struct Case {
    std::string stem;
    std::optional<AudioFileUCSData> expected;
    std::string message;
  };
  // Takes the data by value, so the changed copy can be returned straight into a row.
  const auto with = [](AudioFileUCSData data, auto change) {
    change(data);
    return data;
  };
  const Case cases[] = {
      {"DOORWood_Creak Open_ABCD_Old House", ucs("DOORWood", "Creak Open", "ABCD", "Old House"), ""},
      {"DOORWood-Interior_Acme-Creak Open_ABCD_Old House_take 2_final",
       with(ucs("DOORWood", "Acme-Creak Open", "ABCD", "Old House"),
            [](auto& d) {
              // The first hyphen of the first part splits off the user category. The vendor
              // category is copied from the FXName, which keeps its "Acme-" prefix. Only the first
              // four underscores separate, so the user data keeps its own.
              d.userCategory = "Interior";
              d.vendorCategory = "Acme";
              d.userData = "take 2_final";
            }),
       ""},
      {"DOORWood_Acme-Creak_ABCD_House", with(ucs("DOORWood", "Acme-Creak", "ABCD", "House"),
                                              [](auto& d) { d.vendorCategory = "Acme"; }),
       ""},
      {"DOORWood_Creak_ABCD_Old-House", ucs("DOORWood", "Creak", "ABCD", "Old-House"), ""},
      {"AIRBlow_Gust \xC3\xA9_\xE2\x82\xAC_Storm", ucs("AIRBlow", "Gust \xC3\xA9", "\xE2\x82\xAC", "Storm"), ""},
      // Overlong forms and surrogate values are structurally sound and pass.
      {"AIRBlow_\xC0\xAF_\xED\xA0\x80_S", ucs("AIRBlow", "\xC0\xAF", "\xED\xA0\x80", "S"), ""},
      {"no separators \xFF", std::nullopt, "File name contains invalid utf8 data"},
      {"AIRBlow_a_b_\x80", std::nullopt, "File name contains invalid utf8 data"},
      {"AIRBlow_a_b_\xE2\x82", std::nullopt, "File name contains invalid utf8 data"},
      {"AIRBlow_a_b_\xF4\x90\x80\x80", std::nullopt, "File name contains invalid utf8 data"},
      {"AIRBlow_a_b_\xF8\x88\x80\x80\x80", std::nullopt, "File name contains invalid utf8 data"},
      {"AIRBlow_a_b_\xC3(", std::nullopt, "File name contains invalid utf8 data"},
      {"Door Slam 01", std::nullopt, "FXName not found"},
      {"DOORWood_Creak", std::nullopt, "CreatorId not found"},
      {"DOORWood_Creak_ABCD", std::nullopt, "SourceId not found"},
      {"DOORWood_Creak_ABCD_House_", std::nullopt, "UserData is an empty string"},
      {"DOORWood_Creak_ABCD_", std::nullopt, "SourceId is an empty string"},
      {"DOORWood_Creak_ABCD__data", std::nullopt, "SourceId is an empty string"},
      {"nope_Creak_ABCD_", std::nullopt, "SourceId is an empty string"},
      {"DOORWood-_Creak_ABCD_House", std::nullopt, "UserCategory is an empty string"},
      {"_Creak_ABCD_House", std::nullopt, "CatID is an empty string"},
      {"-Interior_Creak_ABCD_House", std::nullopt, "CatID is an empty string"},
      {"doorwood_Creak_ABCD_House", std::nullopt, "\"doorwood\" is not a valid UCS CatID"},
      {"DOORWood_-Creak_ABCD_House", std::nullopt, "VendorCategory is an empty string"},
      {"DOORWood__ABCD_House", std::nullopt, "FXName is an empty string"},
      {"DOORWood_Creak__House", std::nullopt, "CreatorID is an empty string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    const Result<AudioFileUCSData> parsed = parseUcsFileName(c.stem);
    // The presence of expected fields selects the branch; the message of an accepted row is not
    // compared.
    if (c.expected) {
      ASSERT_TRUE(parsed) << parsed.error().message();
      // Compares the whole struct, so a field filled in by mistake fails as well as a missing one.
      EXPECT_EQ(*parsed, *c.expected);
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error().message(), c.message);
    }
  }
}

// The category list as published: 753 unique CatIDs of 2 to 11 characters in 82 categories,
// each found by the lookup; no creator list ships, so no creator has a name.
TEST(UcsFileNameTest, CategoryList) {
  std::set<std::string_view> catIds;
  std::set<std::string_view> categories;
  for (const UcsCategoryRow& row : kUcsCategoryRows) {
    catIds.insert(row.catId);
    categories.insert(row.category);
    EXPECT_GE(row.catId.size(), 2u) << row.catId;
    EXPECT_LE(row.catId.size(), 11u) << row.catId;
    // A CatID listed twice under different categories would fail here for one of its rows.
    EXPECT_EQ(ucsCategoryOf(row.catId), row.category) << row.catId;
  }
  EXPECT_EQ(std::size(kUcsCategoryRows), 753u);
  // The set drops duplicates, so a size equal to the row count proves the CatIDs unique.
  EXPECT_EQ(catIds.size(), 753u);
  EXPECT_EQ(categories.size(), 82u);

  // The same creator is accepted in the names parsed above, so parsing does not depend on a known
  // creator name.
  EXPECT_EQ(ucsCreatorNameOf("ABCD"), std::nullopt);
}

}  // namespace
}  // namespace fyrne::audio
