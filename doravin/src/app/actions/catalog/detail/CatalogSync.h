#pragma once

#include "app/model/ProductVariant.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Result.h"
#include "fyrne/Storage.h"
#include "fyrne/TimePoint.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions::detail {

// The failure of an action that saw its cancellation: "Action was canceled".
fyrne::Error canceled();

// The failure of a sub-action, or the cancellation when the action was canceled meanwhile (a
// request cut short by the cancellation fails with an error of its own).
fyrne::Error failureOrCanceled(const fyrne::ActionContext& context, const fyrne::Error& error);

// Yields through the context (committing the staged changes); false once the action was
// canceled.
bool yieldAndGoOn(fyrne::ActionContext& context);

// The progress of a sync run that has processed `processed` of `total` items: held below 1
// until the run completes, and 0 while the total is 0.
float syncFraction(long long processed, long long total);

// Stores `variant` on the child of `parent` whose ProductVariant has its variant id, or on a
// new child of `parent` when there is none; the entity stored on.
fyrne::Result<fyrne::EntityId> placeProductVariant(fyrne::Storage& storage, fyrne::EntityId parent,
                                                   const model::ProductVariant& variant);

}  // namespace qeth::app::actions::detail
