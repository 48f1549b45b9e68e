#pragma once

#include "app/actions/tasks/CreateProductTask.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskError.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/vfs/fwd.h"

namespace qeth::app {

// Plans the download or update of one product variant and turns the plan into a task on the
// product's entity. The calls come in this order: prepare, validate, and createTask only after a
// successful validate. One factory serves one run, on the thread of that run; the context must
// outlive it.
class ProductTaskFactory {
public:
  ProductTaskFactory(fyrne::ActionContext& context, fyrne::EntityHandle entity, actions::CreateProductTask settings);

  // Checks the product and a task already on it, chooses the version, takes the package list and
  // the archive root (from the cloud, or from the plan stored for the same version) and adds up
  // the sizes. Failures are InternalError records, a ProductTaskError holding kTaskAlreadyExists
  // alone, or the package request's error.
  fyrne::Result<fyrne::Nothing> prepare();
  // Chooses and checks the temporary and install folders, their free space and the path length,
  // stores the plan on the entity as ProductInstallData and decides: a ProductTaskError with
  // every raised issue unless each one was accepted (and the location needs no confirmation).
  fyrne::Result<fyrne::Nothing> validate();
  // Whether no blocking issue was found.
  bool isStartable() const noexcept { return m_startable; }
  // Writes the new LocalProductVariant, then the ProductTask, onto the entity.
  fyrne::Result<fyrne::Nothing> createTask();

  const model::ProductInstallData& installData() const noexcept { return m_installData; }
  const actions::CreateProductTask& settings() const noexcept { return m_settings; }
  const fyrne::EntityHandle& entity() const noexcept { return m_entity; }

private:
  // Adds the issue; one that `accepted` lets pass counts as accepted.
  void raise(ProductTaskIssue issue, bool accepted = false);
  // Raises kDestinationPathExistsAndNotEmpty when the folder holds an entry that counts.
  void checkEmpty(const fyrne::vfs::File& folder);
  // The top folder shared by the listings of the packages ("/" for a bundle part, no listing,
  // a failed first listing, or none shared).
  fyrne::Path findArchiveRoot(const model::ProductVariant& variant);
  // The base and install folders of a download; sets the folder whose volume must hold the
  // content. Fails when no install path can be formed.
  fyrne::Result<fyrne::Nothing> validateDownload(const model::ProductVariant& variant, fyrne::vfs::File& spaceFolder,
                                                 bool& hasSpaceFolder, ProductFolderStructure defaultStructure);

  fyrne::ActionContext& m_context;
  fyrne::EntityHandle m_entity;
  actions::CreateProductTask m_settings;
  bool m_prepared = false;
  bool m_startable = false;
  bool m_isUpdate = false;
  int m_acceptedIssueCount = 0;
  model::AvailableProductVariantVersion m_chosenVersion;
  model::ProductInstallData m_installData;
  model::ProductTask m_newTask;
  model::LocalProductVariant m_newLocalVariant;
  model::ProductTaskError m_error;
};

}  // namespace qeth::app
