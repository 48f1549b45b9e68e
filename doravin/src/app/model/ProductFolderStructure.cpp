/*
 * Registers the two folder layouts with names and display texts. The zero value is kBrandProduct,
 * whereas DownloadSettings starts with kProduct, so zero-initialising a layout does not give the
 * default preference.
 */
#include "app/model/ProductFolderStructure.h"

#include "fyrne/TypeDb.h"

namespace qeth::app {

void registerProductFolderStructure(fyrne::TypeDb& db) {
  using enum ProductFolderStructure;
  db.registerEnum<ProductFolderStructure>("ProductFolderStructure",
                                          {{kBrandProduct, "kBrandProduct"}, {kProduct, "kProduct"}},
                                          [](fyrne::TypeBuilder<ProductFolderStructure>& t) {
                                            t.valueLabel(kBrandProduct, "Create folder for brand and product");
                                            t.valueLabel(kProduct, "Create folder for product");
                                          });
}

}  // namespace qeth::app
