/*
 * Describes the value types of the virtual file system to the type database: the sort order enum
 * and the records for volumes and files. VfsModule::bindTypes calls registerValueTypes before it
 * registers its actions. VfsWorker fills both records and relies on the path index set here when
 * it looks for existing child entities.
 */
#include "fyrne/vfs/VfsTypes.h"

#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/EnumConversions.h"
#include "fyrne/vfs/FileDetails.h"
#include "fyrne/vfs/FileSortOrder.h"
#include "fyrne/vfs/VolumeDetails.h"

namespace fyrne::vfs {

void registerValueTypes(TypeDb& db) {
  // The database receives the strings, so an enumerator gets a registered name only through a pair
  // in this list, and changing a string changes the name that users of the database see.
  db.registerEnum<FileSortOrder>("FileSortOrder", {
                                                      {FileSortOrder::kUnordered, "kUnordered"},
                                                      {FileSortOrder::kNameAscending, "kNameAscending"},
                                                      {FileSortOrder::kNameDescending, "kNameDescending"},
                                                      {FileSortOrder::kExtensionAscending, "kExtensionAscending"},
                                                      {FileSortOrder::kExtensionDescending, "kExtensionDescending"},
                                                      {FileSortOrder::kSizeAscending, "kSizeAscending"},
                                                      {FileSortOrder::kSizeDescending, "kSizeDescending"},
                                                      {FileSortOrder::kTimeAscending, "kTimeAscending"},
                                                      {FileSortOrder::kTimeDescending, "kTimeDescending"},
                                                  });

  // Every details field is read-only: scripts read them, and only whole records are stored.
  constexpr FieldOptions kReadOnly = FieldOptions::kReadOnly;
  // A volume's entity carries this record beside a FileDetails with the same path. Lookups go
  // through the latter, so no index is asked for here.
  db.registerModel<VolumeDetails>("VolumeDetails", [](TypeBuilder<VolumeDetails>& t) {
    t.bindField<&VolumeDetails::path>("path", kReadOnly);
    t.bindField<&VolumeDetails::name>("name", kReadOnly);
    t.bindField<&VolumeDetails::usableSpace>("usableSpace", kReadOnly);
    t.bindField<&VolumeDetails::freeSpace>("freeSpace", kReadOnly);
    t.bindField<&VolumeDetails::totalSpace>("totalSpace", kReadOnly);
    t.bindField<&VolumeDetails::lastRefreshTime>("lastRefreshTime", kReadOnly);
  });

  db.registerModel<FileDetails>("FileDetails", [](TypeBuilder<FileDetails>& t) {
    // The index lets the storage find a child entity by parent and path.
    t.bindField<&FileDetails::path>("path", kReadOnly | FieldOptions::kIndex);
    // Derived fields are bound without options. When VfsWorker creates a record it sets just the
    // path by hand and leaves the rest to refreshFileDetails.
    t.bindDerivedField<&FileDetails::name>("name");
    t.bindDerivedField<&FileDetails::extension>("extension");
    // VfsWorker tests the bits of this field directly to tell whether an entry exists, is a
    // directory, is hidden or is a link.
    t.bindField<&FileDetails::attributes>("attributes", kReadOnly);
    t.bindField<&FileDetails::size>("size", kReadOnly);
    t.bindField<&FileDetails::lastWriteTime>("lastWriteTime", kReadOnly);
    t.bindField<&FileDetails::lastRefreshTime>("lastRefreshTime", kReadOnly);
    // The flags from here on are bound as derived, so a new one needs a member of FileDetails to
    // bind but no stored field in this model.
    t.bindDerivedField<&FileDetails::exists>("exists");
    t.bindDerivedField<&FileDetails::isFile>("isFile");
    t.bindDerivedField<&FileDetails::isDirectory>("isDirectory");
    t.bindDerivedField<&FileDetails::isReadable>("isReadable");
    t.bindDerivedField<&FileDetails::isWritable>("isWritable");
    t.bindDerivedField<&FileDetails::isExecutable>("isExecutable");
    t.bindDerivedField<&FileDetails::isLink>("isLink");
  });
}

}  // namespace fyrne::vfs
