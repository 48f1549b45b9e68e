#include "cloud/model/Package.h"

#include <fmt/format.h>

namespace qeth::cloud::model {

std::string Package::archiveFileName() const {
  return fmt::format("{}_{}_{}.zip", id, size, extractedSize.value_or(size));
}

}  // namespace qeth::cloud::model
