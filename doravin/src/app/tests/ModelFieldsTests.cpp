/*
 * Checks the model types of the app as the type database presents them: records are made by a
 * type's factory, and their fields are found by full name and read or written through the getters
 * and setters registered for them. Records and values travel as Any, so the tests also fix which
 * value types a setter accepts, converts or refuses. Defaults and audio settings are compared as
 * exact JSON text from the Serializer. The type database is shared state, and the last test resets
 * it and binds the modules again in another order.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/AssetListFilterState.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AudioSettings.h"
#include "app/model/AudioState.h"
#include "app/model/DownloadSettings.h"
#include "app/model/ListSortOrder.h"
#include "app/model/MainViewState.h"
#include "app/model/PrivacySettings.h"
#include "app/model/ProductFolderStructure.h"
#include "app/model/ProductListFilterState.h"
#include "app/model/ProductListViewState.h"
#include "app/model/SettingsViewState.h"
#include "app/model/TaskListViewState.h"
#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Path.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/audio/AudioBackendConfig.h"
#include "fyrne/audio/AudioDeviceDetails.h"
#include "support/AppTypesFixture.h"
#include "support/AudioTypesFixture.h"
#include "support/TypeListing.h"

namespace qeth::app {
namespace {

using namespace model;
using fyrne::Any;
using fyrne::typeInfo;
using fyrne::audio::AudioBackendConfig;
using fyrne::audio::AudioDeviceDetails;

// Adds lookup by name and default records to the fixture that provides the type database.
class ModelFieldsTest : public testing::AppTypesTest {
protected:
  // An unknown name only records a failure, with the name in the message, and the invalid entry is
  // still returned. Names are the full ones, such as "app.model.AppState.status".
  static const fyrne::FieldInfo& field(std::string_view fullName) {
    const fyrne::FieldInfo& found = db().findField(fullName);
    EXPECT_TRUE(found.isValid()) << fullName;
    return found;
  }

  // A default record of the field's owner, as the type's factory makes it.
  static Any factoryRecord(const fyrne::FieldInfo& f) { return f.ownerType->functions->factory(); }
};

// The defaults, read back through the field getters in the plain JSON form (members in byte
// order of their names; absent optional members and unsaved types left out).
TEST_F(ModelFieldsTest, FactoryDefaults) {
  // The type is held by reference because the test compares its address with that of the made
  // record's type.
  struct Case {
    const fyrne::TypeInfo& type;
    const char* json;
  };
  // The JSON is compared as text, so order and spelling count. An unset path is written as null
  // and not left out, unlike an absent optional.
  const Case cases[] = {
      {typeInfo<AppData>(),
       R"({"buildHash":"PROD92W-2-2","buildNumber":92,"buildTime":"2026-06-01 13-23","dataVersion":2,)"
       R"("environment":"PROD","isBetaVersion":false,"isDebugVersion":false,"isDeveloperVersion":false,)"
       R"("projectName":"Doravin","versionMajor":2,"versionMinor":0,"versionName":"Morvessa","versionPatch":2})"},
      {typeInfo<AppState>(), R"({"status":"kStartup"})"},
      {typeInfo<DownloadSettings>(),
       R"({"alwaysAskForLocation":true,"defaultContentPath":null,"defaultFolderStructure":"kProduct",)"
       R"("defaultTempPath":null,"maxConcurrentDownloads":1})"},
      {typeInfo<ProductListViewState>(),
       R"({"availability":"kAll","layout":"kGrid","sortBy":"kName","sortOrder":"kAsc","textFilter":""})"},
      {typeInfo<AssetListViewState>(),
       R"({"columnWidths":{},"columns":[],"sortBy":"","sortOrder":"kAsc","textFilter":""})"},
      {typeInfo<MainViewState>(), R"({"currentView":"kProducts","showSettings":false,"showTasks":false})"},
      {typeInfo<PrivacySettings>(), R"({"enableDiagnostics":false,"enableUsageStatistics":false})"},
      {typeInfo<SettingsViewState>(), R"({"category":"kDownload"})"},
      {typeInfo<TaskListViewState>(), R"({"layout":"kCompact"})"},
      {typeInfo<ProductListFilterState>(), R"({"filteredItemCount":0,"totalItemCount":0})"},
      {typeInfo<AssetListFilterState>(), R"({"filteredItemCount":0,"isTruncated":false,"totalItemCount":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type.name);
    // Goes through the registered factory, the way code that knows only the type info makes a
    // record.
    const Any made = c.type.functions->factory();
    // Compares addresses: a type has one info object, so the same address means the same type.
    ASSERT_EQ(&made.type(), &c.type);
    auto written = fyrne::Serializer{}.toJson(made);
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_EQ((*written)->dump(), c.json);
  }

  // The text shows null for both paths; reading the members confirms that they are invalid paths.
  const Any settings = typeInfo<DownloadSettings>().functions->factory();
  EXPECT_FALSE(settings.tryGet<DownloadSettings>()->defaultContentPath.valid());
  EXPECT_FALSE(settings.tryGet<DownloadSettings>()->defaultTempPath.valid());
  // The audio configuration is the audio module's type, not saved while that module is unbound.
  EXPECT_EQ(typeInfo<AudioSettings>().functions->factory().tryGet<AudioSettings>()->config,
            AudioBackendConfig::defaultConfig());
  EXPECT_EQ(typeInfo<AudioState>().functions->factory().tryGet<AudioState>()->config,
            AudioBackendConfig::defaultConfig());
}

// Without a record of their owner, getters give the value type's default, not the record's.
TEST_F(ModelFieldsTest, GettersOnAnotherRecord) {
  // None of the fields below belongs to this type, so each getter has to fall back.
  const Any other = Any(ProductListFilterState{});
  struct Case {
    const char* field;
    Any expected;
  };
  // The fallback differs from the record's own default: status is kUnknown here but kStartup in a
  // fresh AppState, and sortOrder kDesc instead of kAsc. maxConcurrentDownloads gives 1 and not
  // the 0 of a plain int, which keeps it inside its range.
  const Case cases[] = {
      {"app.model.AppState.status", Any(AppStatus::kUnknown)},
      {"app.model.ProductListViewState.sortOrder", Any(ListSortOrder::kDesc)},
      {"app.model.AssetListViewState.sortOrder", Any(ListSortOrder::kDesc)},
      {"app.model.DownloadSettings.maxConcurrentDownloads", Any(1)},
      {"app.model.DownloadSettings.alwaysAskForLocation", Any(false)},
      {"app.model.AudioSettings.config", Any(AudioBackendConfig{})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_TRUE(field(c.field).functions->getter(other).equals(c.expected));
  }

  // The fallback still has the field's type: an empty array of columns, not an empty Any.
  const Any columns = field("app.model.AssetListViewState.columns").functions->getter(other);
  ASSERT_NE(columns.tryGet<fyrne::Array<AssetListColumn>>(), nullptr);
  EXPECT_TRUE(columns.tryGet<fyrne::Array<AssetListColumn>>()->empty());
}

// Each row writes one value into a fresh record and checks both the setter's answer and the field
// afterwards. Numbers out of range are accepted and clamped, enum fields take an unsigned number
// that names a value, and an optional is unwrapped.
TEST_F(ModelFieldsTest, Setters) {
  struct Case {
    const char* field;
    Any value;
    bool accepted;
    // For a refused value this is the factory default, which shows that the setter changed
    // nothing.
    Any stored;  // the field afterwards
  };
  const char* const kMaxDownloads = "app.model.DownloadSettings.maxConcurrentDownloads";
  // Downloads are kept from 1 to 4: 0 and -5 become 1, 5 and 100 become 4, and the setter still
  // returns true. Nothing is converted across kinds: the int 1 is refused for a bool and the text
  // "kBrandProduct" for an enum. Where the stored value equals the default, as with folder
  // structure 1, only the accepted flag tells success from refusal.
  const Case cases[] = {
      {kMaxDownloads, Any(0), true, Any(1)},
      {kMaxDownloads, Any(-5), true, Any(1)},
      {kMaxDownloads, Any(1), true, Any(1)},
      {kMaxDownloads, Any(4), true, Any(4)},
      {kMaxDownloads, Any(5), true, Any(4)},
      {kMaxDownloads, Any(100), true, Any(4)},
      {kMaxDownloads, Any(std::optional<int>(3)), true, Any(3)},
      {"app.model.AppState.status", Any(7U), true, Any(AppStatus::kOnline)},
      // A number naming no value is refused and leaves the field as it was.
      {"app.model.AppState.status", Any(11U), false, Any(AppStatus::kStartup)},
      {"app.model.ProductListViewState.sortOrder", Any(0U), true, Any(ListSortOrder::kDesc)},
      {"app.model.AssetListViewState.sortOrder", Any(1U), true, Any(ListSortOrder::kAsc)},
      {"app.model.MainViewState.currentView", Any(2U), false, Any(SubView::kProducts)},
      {"app.model.ProductListViewState.availability", Any(5U), false, Any(AvailabilityFilter::kAll)},
      {"app.model.MainViewState.showTasks", Any(1), false, Any(false)},
      {"app.model.DownloadSettings.defaultFolderStructure", Any(1U), true, Any(ProductFolderStructure::kProduct)},
      {"app.model.DownloadSettings.defaultFolderStructure", Any("kBrandProduct"), false,
       Any(ProductFolderStructure::kProduct)},
      {"app.model.SettingsViewState.category", Any(std::optional<SettingsCategory>(SettingsCategory::kPrivacy)), true,
       Any(SettingsCategory::kPrivacy)},
  };
  for (const Case& c : cases) {
    const fyrne::FieldInfo& f = field(c.field);
    // Several rows share a field, so the type of the value is added to tell them apart in a
    // failure.
    SCOPED_TRACE(std::string(c.field) + " from " + std::string(c.value.type().name));
    // A new record for each row keeps a value stored by one row out of the next.
    Any owner = factoryRecord(f);
    // The setter may take the contents out of the value it is given, so it gets a copy and the
    // table stays intact.
    Any value = c.value;
    EXPECT_EQ(f.functions->setter(owner, value), c.accepted);
    EXPECT_TRUE(f.functions->getter(owner).equals(c.stored));
  }
}

// The setters move a container into the record: the source Any keeps its type but ends up empty.
// Callers that still need the value have to copy it first.
TEST_F(ModelFieldsTest, ContainerSettersTakeTheValueOver) {
  Any owner = Any(AssetListViewState{});
  Any columns = Any(fyrne::Array<AssetListColumn>{{"app.model.X.y", true, true}});
  fyrne::Dictionary<float> widths;
  widths["app.model.X.y"] = 120.0F;
  // Holds a copy, so widths itself stays filled for the comparison at the end.
  Any widthsValue = Any(widths);

  ASSERT_TRUE(field("app.model.AssetListViewState.columns").functions->setter(owner, columns));
  ASSERT_TRUE(field("app.model.AssetListViewState.columnWidths").functions->setter(owner, widthsValue));
  // The dereference relies on the emptied Any still holding an array of columns.
  EXPECT_TRUE(columns.tryGet<fyrne::Array<AssetListColumn>>()->empty());
  EXPECT_TRUE(widthsValue.tryGet<fyrne::Dictionary<float>>()->empty());
  EXPECT_EQ(owner.tryGet<AssetListViewState>()->columns.size(), 1U);
  EXPECT_EQ(owner.tryGet<AssetListViewState>()->columnWidths, widths);
}

TEST_F(ModelFieldsTest, AudioConfigIsReplacedWholeAndOnlyByAConfiguration) {
  const fyrne::FieldInfo& config = field("app.model.AudioSettings.config");
  AudioSettings withInput;
  // The default configuration has no input device, so this one marks the old configuration: while
  // it is present, nothing has been replaced.
  withInput.config.inputDevice = AudioDeviceDetails{5, "Mic", false, true, fyrne::audio::AudioDeviceType::kAudioInput};
  Any owner = Any(withInput);

  // The whole settings record contains a configuration but is not one, and the setter does not
  // look inside it.
  Any refused = Any(AudioSettings{});
  EXPECT_FALSE(config.functions->setter(owner, refused));
  EXPECT_TRUE(owner.tryGet<AudioSettings>()->config.inputDevice.has_value());

  Any replacement = Any(AudioBackendConfig::defaultConfig());
  EXPECT_TRUE(config.functions->setter(owner, replacement));
  // The default brings no input device, and the old one must not survive it: the setter replaces
  // the configuration and does not merge.
  EXPECT_FALSE(owner.tryGet<AudioSettings>()->config.inputDevice.has_value());
  EXPECT_EQ(owner.tryGet<AudioSettings>()->config, AudioBackendConfig::defaultConfig());
  // The field's equals takes two owning records and compares just this field in them.
  EXPECT_TRUE(config.functions->equals(owner, Any(AudioSettings{})));

  // The module "app" binds "audio" first, so the configuration has its registered type and
  // saved data carries it.
  EXPECT_EQ(config.type, &typeInfo<AudioBackendConfig>());
  auto written = fyrne::Serializer{}.toJson(owner);
  ASSERT_TRUE(written) << written.error().message();
  // The input device is absent and so left out, while the default output device is written with an
  // empty name and isDefault true.
  EXPECT_EQ((*written)->dump(),
            R"({"config":{"bufferSize":0,"inputChannelCount":0,"outputChannelCount":2,)"
            R"("outputDevice":{"isDefault":true,"isPhysical":false,"name":""},"sampleRate":0}})");
}

// The audio module names the configuration type that the settings used first, in place: binding
// "audio" after "app" or before it gives the same named types. Then saved settings carry the
// chosen device, without what only a device list can tell (its id and direction).
TEST_F(ModelFieldsTest, AudioConfigIsSavedOnceTheAudioModuleIsBound) {
  // Looks the field up again on each call, so it also works after the database has been reset. The
  // two listings are joined into one text, which makes the comparison cover both types.
  const auto listAudioConfig = [] {
    EXPECT_EQ(field("app.model.AudioSettings.config").type, &typeInfo<AudioBackendConfig>());
    return testing::listType(typeInfo<AudioBackendConfig>()) + testing::listType(typeInfo<AudioDeviceDetails>());
  };
  // Taken with the modules as the fixture bound them; this listing is the reference for the one
  // made after the new binding order.
  fyrne::audio::testing::bindAudioTypes(db());
  const std::string audioAfterApp = listAudioConfig();
  EXPECT_EQ(typeInfo<AudioBackendConfig>().fullName, "audio.model.AudioBackendConfig");
  EXPECT_EQ(typeInfo<AudioDeviceDetails>().fullName, "audio.model.AudioDeviceDetails");

  AudioSettings settings;
  // The id and the direction are set to something other than their defaults, so that their loss on
  // the way through JSON is visible.
  settings.config.outputDevice = AudioDeviceDetails{0x5eed, "Speakers", false, true,
                                                    fyrne::audio::AudioDeviceType::kAudioOutput};
  settings.config.sampleRate = 48000;
  auto written = fyrne::Serializer{}.toJson(Any(settings));
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ((*written)->dump(),
            R"({"config":{"bufferSize":0,"inputChannelCount":0,"outputChannelCount":2,)"
            R"("outputDevice":{"isDefault":false,"isPhysical":true,"name":"Speakers"},"sampleRate":48000}})");
  auto read = fyrne::Serializer{}.fromJson(*written, typeInfo<AudioSettings>());
  ASSERT_TRUE(read) << read.error().message();
  ASSERT_NE(read->tryGet<AudioSettings>(), nullptr);
  AudioSettings expected = settings;
  // The JSON holds only name, isDefault and isPhysical of the device. Reading it back therefore
  // leaves the id at 0 and the direction at kUnknown, while the name and the sample rate of 48000
  // return unchanged.
  expected.config.outputDevice->id = 0;
  expected.config.outputDevice->deviceType = fyrne::audio::AudioDeviceType::kUnknown;
  EXPECT_EQ(read->tryGet<AudioSettings>()->config, expected.config);

  // Starts from an empty database, so core and net have to be bound again too. The audio types now
  // come before AppModule, the order this part is about.
  fyrne::TypeDb::resetForTesting();
  fyrne::detail::bindModuleTypes<fyrne::core::CoreModule>();
  fyrne::detail::bindModuleTypes<fyrne::net::NetModule>();
  fyrne::audio::testing::bindAudioTypes(db());
  fyrne::detail::bindModuleTypes<AppModule>();
  // The first listing is plain text made before the reset, so it can be compared although the
  // types it describes were dropped and bound anew.
  EXPECT_EQ(listAudioConfig(), audioAfterApp);
}

}  // namespace
}  // namespace qeth::app
