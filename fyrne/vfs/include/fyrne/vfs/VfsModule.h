#pragma once

#include <memory>

#include "fyrne/Module.h"
#include "fyrne/fwd.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs {

// The module "vfs": registers the file-system types and actions, and owns the mount table
// through which other modules and actions reach the file systems.
class VfsModule : public Module<StringId{"vfs"}> {
public:
  VfsModule();
  ~VfsModule() override;

  // The bind step: FileSortOrder, VolumeDetails, FileDetails and the five actions, all allowed
  // to run on a worker thread.
  static void bindTypes(TypeDb& db);

  // Creates the empty mount table.
  Result<Nothing> prepare() override;

  // A new shared reference to the mount table; prepare() must have run.
  std::shared_ptr<VirtualFileSystem> getVirtualFileSystem() const;

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::vfs
