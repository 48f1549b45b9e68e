#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fyrne/Array.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Path.h"
#include "fyrne/fwd.h"
#include "fyrne/net/HttpStatusCode.h"

namespace qeth::app {

// How the preparation of a product task ended.
enum class ProductTaskErrorKind : std::uint32_t {
  kNone = 0,
  kTaskError = 1,
  kNetworkError = 2,
  kInternalError = 3,
  kUnknownError = 4,
};

// A problem that creating, adopting, downloading or extracting a product found.
enum class ProductTaskIssue : std::uint32_t {
  kUnknown = 0,
  kTaskAlreadyExists = 1,
  kMustProvideLocation = 2,
  kInvalidBasePath = 3,
  kInsufficientContentSpace = 4,
  kInsufficientReservableContentSpace = 5,
  kInvalidTempPath = 6,
  kInsufficientTempSpace = 7,
  kInvalidDestinationPath = 8,
  kDestinationPathExistsAndNotEmpty = 9,
  kDestinationPathExistsAndNotADirectory = 10,
  kDestinationPathExistsAndNotAFile = 11,
  kDestinationPathExistsAndNotWritable = 12,
  kDestinationPathIsNotAChildOfBasePath = 13,
  kDestinationPathConflictWithOtherProduct = 14,
  kDestinationPathDiffersFromExistingBundleProduct = 15,
  kLongPathSupportIsRequired = 16,
  kDestinationFileExistsAndNotWritable = 17,
  kDestinationFileConflict = 18,
  kFailedToWriteToFile = 19,
  kDownloadFailed = 20,
  kDownloadSizeDoesNotMatchPackageSize = 21,
  kDownloadedSizeDoesNotMatchPackageSize = 22,
  kExtractFailed = 23,
  kInvalidArchivePath = 24,
  kArchiveFileNotFound = 25,
  kInvalidArchiveSize = 26,
  kInvalidArchive = 27,
  kFailedToCreateDirectory = 28,
  kFailedToExtractFile = 29,
  kMissingExtractionProtocols = 30,
  kMissingFile = 31,
  kMissingDirectory = 32,
};

// The value name of an issue ("kMissingFile"); the empty text for a number without a name.
// Valid once the application's types are registered.
std::string_view productTaskIssueName(ProductTaskIssue issue);

}  // namespace qeth::app

// "{}" writes the issue's value name, honouring width, fill, alignment and precision.
template <>
struct fmt::formatter<qeth::app::ProductTaskIssue> : fmt::formatter<std::string_view> {
  auto format(qeth::app::ProductTaskIssue issue, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(qeth::app::productTaskIssueName(issue), ctx);
  }
};

namespace qeth::app::model {

// Why a product task cannot be created, started or finished, with the figures, paths and
// request facts that the messages about it need.
struct ProductTaskError {
  // In the order they were found.
  fyrne::Array<ProductTaskIssue> issues;
  // Space of the content location (where the product is installed).
  fyrne::ByteSize requiredContentSpace;
  fyrne::ByteSize availableContentSpace;
  fyrne::ByteSize reservedContentSpace;
  // Space of the temporary download folder.
  fyrne::ByteSize requiredTempSpace;
  fyrne::ByteSize availableTempSpace;
  // The file or folder an issue concerns.
  fyrne::Path relatedPath;
  // The HTTP status of a failed request; kInvalid when there was none.
  fyrne::net::HttpStatusCode relatedStatusCode = fyrne::net::HttpStatusCode::kInvalid;
  // The address of a failed request; logged only by its length.
  std::optional<std::string> relatedUrl;
  // What went wrong with a failed request, or why a step refused its folder, in plain words.
  std::optional<std::string> requestErrorDetails;
  // The entity an issue concerns, such as the product whose folder is in the way.
  fyrne::EntityId relatedEntity = fyrne::kNullEntity;
  // A path offered instead of the chosen one.
  fyrne::Path suggestedPath;
  // What a check of a folder against the product's records found missing there: the first
  // missing folder and file, and how many of the recorded files are missing.
  fyrne::Path missingDirectoryPath;
  fyrne::Path missingFilePath;
  long long missingFileCount = 0;
  long long expectedFileCount = 0;
};

// The error as one line of log text: "Issues: " with the issue names, then the facts that are
// set. The address itself and the entity are never written.
std::string formatProductTaskError(const ProductTaskError& error);

// Registers "ProductTaskError" with its nested enums "ProductTaskErrorKind" and
// "ProductTaskIssue"; `suggestedPath` binds after `relatedPath`, the missing-item fields last.
void registerProductTaskError(fyrne::TypeDb& db);

}  // namespace qeth::app::model
