/*
 * Registers the shared error records and the sort position with the type database. Every
 * registration pairs a member pointer with the name the field gets there, so renaming a C++ member
 * leaves the registered name alone. The net module's types are bound first, because three of the
 * records have a field of its status code type. The order of the calls counts: types and fields
 * are listed in the order they are registered, and CommonModuleTests.cpp compares both lists in
 * full.
 */
#include "common/CommonModule.h"

#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "common/model/SortPosition.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/net/NetModule.h"

namespace qeth::common {

using fyrne::TypeBuilder;

void CommonModule::bindTypes(fyrne::TypeDb& db) {
  using namespace model;
  // Binding is idempotent, so a net module bound before (or after, by its own load) is fine.
  fyrne::detail::bindModuleTypes<fyrne::net::NetModule>();

  // A new member of a record stays unknown to the type database until it gets a bindField line
  // here.
  db.registerModel<InternalError>("InternalError", [](TypeBuilder<InternalError>& t) {
    t.bindField<&InternalError::severity>("severity");
    t.bindField<&InternalError::timestampUnix>("timestampUnix");
    t.bindField<&InternalError::details>("details");
    t.bindField<&InternalError::entity>("entity");
  });
  db.registerModel<VersionMismatchError>("VersionMismatchError", [](TypeBuilder<VersionMismatchError>& t) {
    t.bindField<&VersionMismatchError::severity>("severity");
    t.bindField<&VersionMismatchError::timestampUnix>("timestampUnix");
    t.bindField<&VersionMismatchError::requiredVersion>("requiredVersion");
  });
  db.registerModel<AuthError>("AuthError", [](TypeBuilder<AuthError>& t) {
    t.bindField<&AuthError::severity>("severity");
    t.bindField<&AuthError::statusCode>("statusCode");
    t.bindField<&AuthError::timestampUnix>("timestampUnix");
    t.bindField<&AuthError::details>("details");
  });
  db.registerModel<BackendError>("BackendError", [](TypeBuilder<BackendError>& t) {
    t.bindField<&BackendError::severity>("severity");
    t.bindField<&BackendError::timestampUnix>("timestampUnix");
    t.bindField<&BackendError::httpStatusCode>("httpStatusCode");
    t.bindField<&BackendError::apiStatusCode>("apiStatusCode");
    t.bindField<&BackendError::details>("details");
    // The one std::optional among the fields, which the type database therefore reports as
    // optional.
    t.bindField<&BackendError::errors>("errors");
  });
  db.registerModel<NetworkError>("NetworkError", [](TypeBuilder<NetworkError>& t) {
    t.bindField<&NetworkError::severity>("severity");
    // Bound second although the struct declares timestampUnix before it; the registered order
    // follows these calls, not the struct's layout.
    t.bindField<&NetworkError::statusCode>("statusCode");
    t.bindField<&NetworkError::timestampUnix>("timestampUnix");
    t.bindField<&NetworkError::details>("details");
  });
  db.registerModel<SortPosition>("SortPosition",
                                 [](TypeBuilder<SortPosition>& t) { t.bindField<&SortPosition::index>("index"); });
}

}  // namespace qeth::common
