/*
 * Registers the audio asset record with `assetId` as its index field. The main file and the
 * preview file have separate ids, and `previewFileId` is bound as an optional, so absence needs no
 * reserved number.
 */
#include "app/model/ProductAudioAsset.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerProductAudioAsset(fyrne::TypeDb& db) {
  db.registerModel<ProductAudioAsset>("ProductAudioAsset", [](fyrne::TypeBuilder<ProductAudioAsset>& t) {
    t.bindField<&ProductAudioAsset::assetId>("assetId", fyrne::FieldOptions::kIndex);
    t.bindField<&ProductAudioAsset::fileId>("fileId");
    t.bindField<&ProductAudioAsset::previewFileId>("previewFileId");
    t.bindField<&ProductAudioAsset::fileName>("fileName");
    t.bindField<&ProductAudioAsset::uncompressedSize>("uncompressedSize");
  });
}

}  // namespace qeth::app::model
