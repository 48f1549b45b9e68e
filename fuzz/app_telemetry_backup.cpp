// The telemetry backup file as the next run reads it back for sending: MessagePack of the
// records' plain form. What loads stays within the buffer's bound, can be saved again (the next
// save writes it), and what that save writes reads back and saves to the same bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Check.h"
#include "app/telemetry/TelemetryService.h"
#include "cloud/CloudModule.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/detail/ModuleBinding.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fyrne::detail::bindModuleTypes<fyrne::core::CoreModule>();
  fyrne::detail::bindModuleTypes<qeth::cloud::CloudModule>();
  fyrne::TypeDb::instance().setFrozen(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qeth::app::TelemetryService;
  const std::optional<qeth::cloud::actions::ApiSendTelemetry> loaded =
      qeth::app::decodeTelemetryBackup(std::span<const std::uint8_t>(data, size));
  if (!loaded) {
    return 0;
  }
  fuzzing::check(loaded->logs.size() <= TelemetryService::kMaxItems &&
                 loaded->metrics.size() <= TelemetryService::kMaxItems);
  const std::optional<std::vector<std::uint8_t>> saved = qeth::app::encodeTelemetryBackup(*loaded);
  fuzzing::check(saved.has_value());
  const auto reloaded = qeth::app::decodeTelemetryBackup(*saved);
  fuzzing::check(reloaded.has_value());
  const std::optional<std::vector<std::uint8_t>> savedAgain = qeth::app::encodeTelemetryBackup(*reloaded);
  fuzzing::check(savedAgain.has_value() && *savedAgain == *saved);
  return 0;
}
