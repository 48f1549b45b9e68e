/*
 * Registers the choices for files that already exist, giving each value a registered name and a
 * separate display text.
 */
#include "app/model/ExistingFilesPolicy.h"

#include "fyrne/TypeDb.h"

namespace qeth::app {

void registerExistingFilesPolicy(fyrne::TypeDb& db) {
  using enum ExistingFilesPolicy;
  db.registerEnum<ExistingFilesPolicy>("ExistingFilesPolicy",
                                       {{kStop, "kStop"}, {kOverwrite, "kOverwrite"}, {kSkip, "kSkip"}},
                                       [](fyrne::TypeBuilder<ExistingFilesPolicy>& t) {
                                         // The text differs from the value's name: the user reads
                                         // kStop, the zero value, as a wish to be asked.
                                         t.valueLabel(kStop, "Always ask");
                                         t.valueLabel(kOverwrite, "Overwrite existing files");
                                         t.valueLabel(kSkip, "Skip existing files");
                                       });
}

}  // namespace qeth::app
