/*
 * Publishes the module's types under text names and sets up its private state. bindTypes registers
 * the status enum first, then the conversions into it, the four data models and the four actions;
 * the strings given there are the names by which the type database knows each type and field.
 * prepare builds the context copy and the request logger apart from that, and touches no
 * registration.
 */
#include "fyrne/net/NetModule.h"

#include <spdlog/spdlog.h>

#include <limits>
#include <optional>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/Logger.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/net/CacheConfiguration.h"
#include "fyrne/net/CacheFileState.h"
#include "fyrne/net/HttpRequestProgress.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/net/HttpStatusCode.h"
#include "fyrne/net/actions/CacheActions.h"
#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/net/actions/HttpPost.h"

namespace fyrne::net {
namespace {

// Expands the status table into one EnumValue for each row: the caller passes the indices 0 to
// size() - 1, and I... picks a row for each. A row added to kHttpStatuses is therefore registered
// without a change here.
template <std::size_t... I>
void registerStatusCode(TypeDb& db, std::index_sequence<I...>) {
  db.registerEnum<HttpStatusCode>("HttpStatusCode",
                                  {EnumValue<HttpStatusCode>{kHttpStatuses[I].code, kHttpStatuses[I].name}...});
}

// Integers name a status only when they are one of the listed codes; nothing is truncated.
template <typename I>
std::optional<HttpStatusCode> statusFromInteger(const I& value) {
  // std::in_range compares by value whatever the signs, so -1 and 4294967296 both end here, while
  // 404 goes on to the lookup. Without this test the cast below would turn -1 into
  // 18446744073709551615.
  if (!std::in_range<std::uint32_t>(value)) {
    return std::nullopt;
  }
  return httpStatusFromNumber(static_cast<unsigned long long>(value));
}

// The converting function is a template argument, so each source type needs its own line and its
// own instance of statusFromInteger. An integer type not listed here gets no conversion from this
// function.
void registerStatusConversions(TypeDb& db) {
  db.registerConversion<std::string, HttpStatusCode, &httpStatusFromText>();
  db.registerConversion<int, HttpStatusCode, &statusFromInteger<int>>();
  db.registerConversion<unsigned int, HttpStatusCode, &statusFromInteger<unsigned int>>();
  db.registerConversion<long long, HttpStatusCode, &statusFromInteger<long long>>();
  db.registerConversion<unsigned long long, HttpStatusCode, &statusFromInteger<unsigned long long>>();
}

}  // namespace

struct NetModule::Pimpl {
  SystemContext context;
  std::shared_ptr<spdlog::logger> requestLogger;
};

NetModule::NetModule() = default;

// Defaulted below the definition of Pimpl, so that the type is complete where m_pimpl is
// destroyed.
NetModule::~NetModule() = default;

void NetModule::bindTypes(TypeDb& db) {
  using namespace actions;
  registerStatusCode(db, std::make_index_sequence<kHttpStatuses.size()>{});
  registerStatusConversions(db);

  db.registerModel<CacheConfiguration>("CacheConfiguration", [](TypeBuilder<CacheConfiguration>& t) {
    t.bindField<&CacheConfiguration::cacheDirectory>("cacheDirectory", FieldOptions::kIndex);
    t.bindField<&CacheConfiguration::maxCacheSize>("maxCacheSize");
    t.bindField<&CacheConfiguration::maxAgeSeconds>("maxAgeSeconds");
  });
  db.registerModel<CacheFileState>("CacheFileState", [](TypeBuilder<CacheFileState>& t) {
    t.bindField<&CacheFileState::path>("path", FieldOptions::kIndex);
    t.bindField<&CacheFileState::fsPath>("fsPath");
    t.bindField<&CacheFileState::created>("created");
    t.bindField<&CacheFileState::lastAccessed>("lastAccessed");
    // The bound name differs from the member: isComplete is published as "complete" and
    // isDownloading as "downloading". Code that finds fields by name has to use the bound one.
    t.bindField<&CacheFileState::isComplete>("complete");
    t.bindField<&CacheFileState::size>("size");
    t.bindField<&CacheFileState::isDownloading>("downloading");
  });
  db.registerModel<HttpResponse>("HttpResponse", [](TypeBuilder<HttpResponse>& t) {
    t.bindField<&HttpResponse::statusCode>("statusCode");
    t.bindField<&HttpResponse::headers>("headers");
    t.bindField<&HttpResponse::body>("body");
    t.bindField<&HttpResponse::downloadedSize>("downloadedSize");
    t.bindField<&HttpResponse::connectTimeSeconds>("connectTimeSeconds");
    t.bindField<&HttpResponse::totalTimeSeconds>("totalTimeSeconds");
  });
  db.registerModel<HttpRequestProgress>("HttpRequestProgress", [](TypeBuilder<HttpRequestProgress>& t) {
    t.bindField<&HttpRequestProgress::statusCode>("statusCode");
    t.bindField<&HttpRequestProgress::receivedHeaderSize>("receivedHeaderSize");
    t.bindField<&HttpRequestProgress::downloadedSize>("downloadedSize");
    t.bindField<&HttpRequestProgress::uploadedSize>("uploadedSize");
    t.bindField<&HttpRequestProgress::totalDownloadSize>("totalDownloadSize");
    t.bindField<&HttpRequestProgress::totalUploadSize>("totalUploadSize");
  });
  // kWorkerSafe is given to the two request actions and not to the cache actions at the end. Each
  // call of a request action builds its own request context on the stack, and its operator is
  // const, so the action object is not changed by running.
  db.registerAction<HttpGet>("HttpGet", TypeOptions::kWorkerSafe, [](TypeBuilder<HttpGet>& t) {
    t.bindField<&HttpGet::url>("url");
    t.bindField<&HttpGet::headers>("headers");
    t.bindField<&HttpGet::params>("params");
    t.bindField<&HttpGet::loadHeaders>("loadHeaders");
    t.bindField<&HttpGet::loadBody>("loadBody");
    t.bindField<&HttpGet::timeoutMs>("timeoutMs");
    t.bindField<&HttpGet::followRedirects>("followRedirects");
    t.bindField<&HttpGet::destFilePath>("destFilePath");
    t.bindField<&HttpGet::allowOverwrite>("allowOverwrite");
    t.bindField<&HttpGet::appendToFile>("appendToFile");
    t.bindField<&HttpGet::abortOnLowSpeed>("abortOnLowSpeed");
    t.bindField<&HttpGet::suppressLogging>("suppressLogging");
    // Two separate limits: maxBodyBytes is handed to startRequest, and maxFileBytes is set on the
    // request context as its file limit.
    t.bindField<&HttpGet::maxBodyBytes>("maxBodyBytes");
    t.bindField<&HttpGet::maxFileBytes>("maxFileBytes");
  });
  db.registerAction<HttpPost>("HttpPost", TypeOptions::kWorkerSafe, [](TypeBuilder<HttpPost>& t) {
    t.bindField<&HttpPost::url>("url");
    t.bindField<&HttpPost::headers>("headers");
    t.bindField<&HttpPost::params>("params");
    t.bindField<&HttpPost::data>("data");
    t.bindField<&HttpPost::loadHeaders>("loadHeaders");
    t.bindField<&HttpPost::loadBody>("loadBody");
    t.bindField<&HttpPost::timeoutMs>("timeoutMs");
    // Bound for HttpPost but not for HttpGet. It limits the time of the whole transfer, and only
    // when it is above 0.
    t.bindField<&HttpPost::timeLimitMs>("timeLimitMs");
    t.bindField<&HttpPost::followRedirects>("followRedirects");
    t.bindField<&HttpPost::abortOnLowSpeed>("abortOnLowSpeed");
    t.bindField<&HttpPost::suppressLogging>("suppressLogging");
    t.bindField<&HttpPost::maxBodyBytes>("maxBodyBytes");
  });
  // Neither cache action has a bound field, so they are registered by name alone.
  db.registerAction<CleanCache>("CleanCache");
  db.registerAction<ClearCache>("ClearCache");
}

Result<Nothing> NetModule::prepare() {
  // The state is filled in completely before it is moved into m_pimpl, so an exception on the way
  // leaves the member as it was. A second call replaces the earlier state.
  auto pimpl = std::make_unique<Pimpl>();
  pimpl->context = context();
  pimpl->requestLogger = getLogger("net.request");
  m_pimpl = std::move(pimpl);
  FYRNE_ASSERT(m_pimpl != nullptr);
  return Nothing{};
}

}  // namespace fyrne::net
