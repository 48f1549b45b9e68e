/*
 * Turns product task errors into log text and describes them, with their two enums, to the type
 * database. The two halves depend on each other: formatting an issue goes through the fmt
 * formatter to productTaskIssueName, which reads the names that registerIssue put into the type
 * database. Registration therefore has to come before the first formatted error, or the issue
 * names come out empty. The formatter writes the issues first and then appends one " - " part for
 * each further fact that is present.
 */
#include "app/model/ProductTaskError.h"

#include <iterator>

#include "fyrne/TypeDb.h"

namespace qeth::app {

// Looks the name up in the registered type information instead of a second table, so a new issue
// needs its name only in registerIssue.
std::string_view productTaskIssueName(ProductTaskIssue issue) {
  const fyrne::TypeInfo& type = fyrne::typeInfo<ProductTaskIssue>();
  // The checks run from left to right, so `functions` is dereferenced only once it is known not to
  // be null. A type without usable information yields the empty text, which lets logging go on.
  if (!type.isValid() || type.functions == nullptr || type.functions->getEnumName == nullptr) {
    return {};
  }
  // The cast keeps the value as it is, since std::uint32_t is the underlying type of the enum.
  return type.functions->getEnumName(static_cast<std::uint32_t>(issue));
}

}  // namespace qeth::app

namespace qeth::app::model {
namespace {

// " - {label}: {available} of {required}" when something was required and it is not below what
// was available.
void appendSpace(std::string& text, const char* label, fyrne::ByteSize required, fyrne::ByteSize available) {
  // Equal sizes count as short: 5 GB required with 5 GB available is written, 4 GB required with 5
  // GB available is not. A requirement of zero is left out whatever is available.
  if (required != fyrne::ByteSize{} && !(required < available)) {
    // The available size comes first, against the order of the parameters.
    fmt::format_to(std::back_inserter(text), " - {}: {} of {}", label, available, required);
  }
}

void registerErrorKind(fyrne::TypeDb& db) {
  using enum ProductTaskErrorKind;
  // The kinds have no display texts.
  db.registerEnum<ProductTaskErrorKind>("ProductTaskErrorKind", {{kNone, "kNone"},
                                                                 {kTaskError, "kTaskError"},
                                                                 {kNetworkError, "kNetworkError"},
                                                                 {kInternalError, "kInternalError"},
                                                                 {kUnknownError, "kUnknownError"}});
}

void registerIssue(fyrne::TypeDb& db) {
  using enum ProductTaskIssue;
  // The value names given here are also what the log text shows for an issue, so renaming one
  // changes the logs.
  db.registerEnum<ProductTaskIssue>(
      "ProductTaskIssue",
      {{kUnknown, "kUnknown"},
       {kTaskAlreadyExists, "kTaskAlreadyExists"},
       {kMustProvideLocation, "kMustProvideLocation"},
       {kInvalidBasePath, "kInvalidBasePath"},
       {kInsufficientContentSpace, "kInsufficientContentSpace"},
       {kInsufficientReservableContentSpace, "kInsufficientReservableContentSpace"},
       {kInvalidTempPath, "kInvalidTempPath"},
       {kInsufficientTempSpace, "kInsufficientTempSpace"},
       {kInvalidDestinationPath, "kInvalidDestinationPath"},
       {kDestinationPathExistsAndNotEmpty, "kDestinationPathExistsAndNotEmpty"},
       {kDestinationPathExistsAndNotADirectory, "kDestinationPathExistsAndNotADirectory"},
       {kDestinationPathExistsAndNotAFile, "kDestinationPathExistsAndNotAFile"},
       {kDestinationPathExistsAndNotWritable, "kDestinationPathExistsAndNotWritable"},
       {kDestinationPathIsNotAChildOfBasePath, "kDestinationPathIsNotAChildOfBasePath"},
       {kDestinationPathConflictWithOtherProduct, "kDestinationPathConflictWithOtherProduct"},
       {kDestinationPathDiffersFromExistingBundleProduct, "kDestinationPathDiffersFromExistingBundleProduct"},
       {kLongPathSupportIsRequired, "kLongPathSupportIsRequired"},
       {kDestinationFileExistsAndNotWritable, "kDestinationFileExistsAndNotWritable"},
       {kDestinationFileConflict, "kDestinationFileConflict"},
       {kFailedToWriteToFile, "kFailedToWriteToFile"},
       {kDownloadFailed, "kDownloadFailed"},
       {kDownloadSizeDoesNotMatchPackageSize, "kDownloadSizeDoesNotMatchPackageSize"},
       {kDownloadedSizeDoesNotMatchPackageSize, "kDownloadedSizeDoesNotMatchPackageSize"},
       {kExtractFailed, "kExtractFailed"},
       {kInvalidArchivePath, "kInvalidArchivePath"},
       {kArchiveFileNotFound, "kArchiveFileNotFound"},
       {kInvalidArchiveSize, "kInvalidArchiveSize"},
       {kInvalidArchive, "kInvalidArchive"},
       {kFailedToCreateDirectory, "kFailedToCreateDirectory"},
       {kFailedToExtractFile, "kFailedToExtractFile"},
       {kMissingExtractionProtocols, "kMissingExtractionProtocols"},
       {kMissingFile, "kMissingFile"},
       {kMissingDirectory, "kMissingDirectory"}},
      [](fyrne::TypeBuilder<ProductTaskIssue>& e) {
        // Every issue has the empty display text; the user interface words them itself.
        for (std::uint32_t value = 0; value <= static_cast<std::uint32_t>(kMissingDirectory); ++value) {
          // The issues run from 0 to 32 without a gap, so each cast gives a declared enumerator.
          // An issue added after kMissingDirectory gets its label only if the loop's bound moves
          // with it.
          e.valueLabel(static_cast<ProductTaskIssue>(value), "");
        }
      });
}

}  // namespace

// Two issues, kDownloadFailed and kMissingFile, with no other fact set give "Issues:
// kDownloadFailed, kMissingFile". Without issues the prefix still stands, followed directly by the
// other parts.
std::string formatProductTaskError(const ProductTaskError& error) {
  std::string text = "Issues: ";
  // Empty for the first issue and ", " from then on, so no comma leads or trails the list.
  const char* separator = "";
  for (const ProductTaskIssue issue : error.issues) {
    fmt::format_to(std::back_inserter(text), "{}{}", separator, issue);
    separator = ", ";
  }
  // kInvalid is the field's default and means that no status was recorded; any other status is
  // written as its number.
  if (error.relatedStatusCode != fyrne::net::HttpStatusCode::kInvalid) {
    fmt::format_to(std::back_inserter(text), " - Status: {}", static_cast<std::uint32_t>(error.relatedStatusCode));
  }
  // Presence decides, not content: details that are set but empty still give a pair of quotes.
  if (error.requestErrorDetails) {
    fmt::format_to(std::back_inserter(text), " - Request: \"{}\"", *error.requestErrorDetails);
  }
  // The length is in bytes; an empty address is written as 0, an absent one not at all.
  if (error.relatedUrl) {
    fmt::format_to(std::back_inserter(text), " - URL len: {}", error.relatedUrl->size());
  }
  // The reserved space takes no part in the comparison or in the text.
  appendSpace(text, "Content", error.requiredContentSpace, error.availableContentSpace);
  appendSpace(text, "Temp", error.requiredTempSpace, error.availableTempSpace);
  // Only the last component of the path is written, without its folders.
  if (error.relatedPath.valid()) {
    fmt::format_to(std::back_inserter(text), " - File: \"{}\"", error.relatedPath.fileName());
  }
  return text;
}

void registerProductTaskError(fyrne::TypeDb& db) {
  db.registerModel<ProductTaskError>("ProductTaskError", [](fyrne::TypeBuilder<ProductTaskError>& t) {
    // No field of this model uses the kind enum; ProductTaskPreparationResult has one that does.
    // The issue enum serves both models.
    registerErrorKind(t.db());
    registerIssue(t.db());
    t.bindField<&ProductTaskError::issues>("issues");
    t.bindField<&ProductTaskError::requiredContentSpace>("requiredContentSpace");
    t.bindField<&ProductTaskError::availableContentSpace>("availableContentSpace");
    t.bindField<&ProductTaskError::reservedContentSpace>("reservedContentSpace");
    t.bindField<&ProductTaskError::requiredTempSpace>("requiredTempSpace");
    t.bindField<&ProductTaskError::availableTempSpace>("availableTempSpace");
    t.bindField<&ProductTaskError::relatedPath>("relatedPath");
    t.bindField<&ProductTaskError::suggestedPath>("suggestedPath");
    t.bindField<&ProductTaskError::relatedStatusCode>("relatedStatusCode");
    t.bindField<&ProductTaskError::relatedUrl>("relatedUrl");
    t.bindField<&ProductTaskError::relatedEntity>("relatedEntity");
    t.bindField<&ProductTaskError::requestErrorDetails>("requestErrorDetails");
    t.bindField<&ProductTaskError::missingDirectoryPath>("missingDirectoryPath");
    t.bindField<&ProductTaskError::missingFilePath>("missingFilePath");
    t.bindField<&ProductTaskError::missingFileCount>("missingFileCount");
    t.bindField<&ProductTaskError::expectedFileCount>("expectedFileCount");
  });
}

}  // namespace qeth::app::model
