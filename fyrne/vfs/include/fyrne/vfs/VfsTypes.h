#pragma once

namespace fyrne {
class TypeDb;
}

namespace fyrne::vfs {

// Registers the file-system value types (FileSortOrder, VolumeDetails, FileDetails) under the
// module being bound; the core value types must be registered first.
void registerValueTypes(TypeDb& db);

}  // namespace fyrne::vfs
