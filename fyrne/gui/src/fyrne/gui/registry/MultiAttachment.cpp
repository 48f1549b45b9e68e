/*
 * Ties an element to components in a storage. Each connection follows one component type on one
 * entity, usually named by a prop of the owner, and its field links copy component fields into
 * props of elements at or below the owner. Storage signals set flags, refresh links and invalidate
 * the owner's state; the resulting state change event makes runNotices call the handlers and clear
 * the flags. Signals from other threads are queued until applyPendingChanges. Prop writes and
 * handlers can re-enter this code, so loops go by index and look their connection up again.
 */
#include "fyrne/gui/MultiAttachment.h"

#include <fyrne/Assert.h>
#include <fyrne/FieldInfo.h>
#include <fyrne/Storage.h>
#include <fyrne/TypeDb.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/debug/ProfilerUtil.h>
#include <fyrne/detail/StorageSignalInterface.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/PropType.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ElementStateChangeEvent.h>

#include "registry/RegistrySystem.h"
#include "fyrne/gui/EventSignals.h"
#include "registry/PendingAttachmentChanges.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropSignals.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace fyrne::gui::detail {

namespace {

using Change = PendingAttachmentChanges::Change;
using ChangeKind = PendingAttachmentChanges::Kind;

constexpr PropId kValueProp = kProp<"value">;

Error invalid(std::string_view what) { return Error(std::string("Attachment is invalid: ") + std::string(what)); }

// The entity the element's own value of the prop names; 0 when none.
EntityId entityOf(const Element& element, PropId prop) {
  // A value that does not convert to an entity counts as none, so connecting with it just ends the
  // previous subscriptions.
  return element.getAssignedProp(prop).tryConvert<EntityId>().value_or(EntityId{});
}

// Ignores the value it is handed: onPropChanged reads the prop itself, so both prop signals take
// the same path.
void onPropSet(Element element, PropId prop, const Any&) { MultiAttachment::onPropChanged(element, prop); }

// The pairs must be sorted by key in ascending order. The pointer refers into the container and
// goes stale with the next insertion; for const pairs it points to const.
template <typename Pairs, typename Key>
auto findSorted(Pairs& pairs, Key key) -> decltype(&pairs.front().second) {
  auto it = std::ranges::lower_bound(pairs, key, {}, [](const auto& pair) { return pair.first; });
  return it != pairs.end() && it->first == key ? &it->second : nullptr;
}

// The event arrives either plain or inside an optional; null means that it is neither.
const events::ElementStateChangeEvent* heldStateChange(const Any& event) {
  if (const auto* held = event.tryGet<events::ElementStateChangeEvent>()) {
    return held;
  }
  const auto* optional = event.tryGet<std::optional<events::ElementStateChangeEvent>>();
  return optional != nullptr && optional->has_value() ? &**optional : nullptr;
}

}  // namespace

// ---- Connection ------------------------------------------------------------------------------

void MultiAttachment::Connection::connect(MultiAttachment& attachment, ConnectionSource newSource, EntityId newEntity,
                                          TypeId type) {
  FYRNE_ASSERT(attachment.m_storage != nullptr, "storage != nullptr");
  // Following the same entity from the same source again is no change, so no handler hears of it
  // and no prop is written again.
  if (newSource == source && newEntity == entity) {
    return;
  }
  // Has to come before the new values are stored, since it resets source and entity. Handlers and
  // field links survive it and carry over to the new entity.
  disconnect();
  source = newSource;
  entity = newEntity;
  // Following nothing sends no notice: the flags, and the props the links wrote earlier, stay as
  // they are.
  if (entity == EntityId{}) {
    return;
  }
  storage = attachment.m_storage;
  {
    // Subscribers connect under the storage's lock, which its publications hold.
    const std::lock_guard lock(*storage);
    fyrne::detail::StorageSignalInterface& signals = *attachment.m_signals;
    assignConnection = signals.onAssign(entity, type, false).connect<&MultiAttachment::handleAssigned>(attachment);
    updateConnection = signals.onUpdate(entity, type, false).connect<&MultiAttachment::handleUpdated>(attachment);
    removeConnection = signals.onRemove(entity, type, false).connect<&MultiAttachment::handleRemoved>(attachment);
    // Links may have been made before an entity was known; this is where they get their
    // subscription, and where existing ones move to the new entity.
    for (auto& [fieldId, link] : fieldLinks) {
      link.fieldConnection =
          signals.onUpdate(entity, type, fieldId, false).connect<&MultiAttachment::handleFieldUpdated>(attachment);
    }
  }
  // Last: the notice's prop writes may run code that adds connections and so moves this one.
  if (attachment.m_storage->has(newEntity, type)) {
    attachment.onComponentAssigned(type);
  } else {
    // An entity without the component is reported as a removal. The links then have nothing to
    // read, but are marked changed, so their handlers still learn of the switch.
    attachment.onComponentRemoved(type);
  }
}

void MultiAttachment::Connection::disconnect() {
  // Null for a connection that never followed an entity; there is nothing to release then.
  if (storage != nullptr) {
    const std::lock_guard lock(*storage);
    assignConnection.release();
    updateConnection.release();
    removeConnection.release();
    for (auto& [fieldId, link] : fieldLinks) {
      link.fieldConnection.release();
    }
  }
  // With the pair reset, a later connect to the former source and entity is not mistaken for no
  // change and subscribes again.
  source = ConnectionSource{0, ConnectionSource::kProp};
  entity = EntityId{};
}

// ---- MultiAttachment -------------------------------------------------------------------------

MultiAttachment::MultiAttachment(Element owner) : m_owner(owner) {
  if (!owner.isValid()) {
    return;
  }
  // An invalid owner has no registry to ask, hence the return above; the public calls that need
  // the owner check it again.
  GuiRegistry& registry = *owner.registry();
  m_storage = registrySystem(registry).storage;
  // The cast of a null storage gives null, so an attachment can exist in a window without storage.
  // Connecting to an entity is what requires one.
  m_signals = dynamic_cast<fyrne::detail::StorageSignalInterface*>(m_storage);
  FYRNE_ASSERT(m_storage == nullptr || m_signals != nullptr, "attachments follow a storage with change signals");
  if (const auto* pending = registry.ctx().find<std::shared_ptr<PendingAttachmentChanges>>()) {
    // Shares ownership of the queue, so a signal on another thread can still push into it whatever
    // happens to the registry's own pointer.
    m_pending = *pending;
  }
}

MultiAttachment::~MultiAttachment() {
  // The signals call into this object by address, so every subscription must end before its
  // members go. disconnect takes the storage's lock for that.
  for (auto& [type, conn] : m_connections) {
    conn.disconnect();
  }
  m_valueHandlers.clear();
}

bool MultiAttachment::hasConnection(TypeId type) const { return m_owner.isValid() && findConnection(type) != nullptr; }

// Finds or makes the connection of the type, keeping the list sorted by type. The reference holds
// only until another type is added, which may move the connections.
MultiAttachment::Connection& MultiAttachment::connection(TypeId type) {
  auto it = std::ranges::lower_bound(m_connections, type, {}, [](const auto& pair) { return pair.first; });
  if (it == m_connections.end() || it->first != type) {
    // Grown by one: an element follows a few types, and every element of a long list has its
    // connections (a doubled vector would hold a spare one of about 300 bytes for most).
    if (m_connections.size() == m_connections.capacity()) {
      // reserve invalidates the iterator, so the insertion point is carried over as an index.
      const auto index = it - m_connections.begin();
      m_connections.reserve(m_connections.size() + 1);
      it = m_connections.begin() + index;
    }
    it = m_connections.insert(it, {type, Connection{}});
  }
  return it->second;
}

MultiAttachment::Connection* MultiAttachment::findConnection(TypeId type) { return findSorted(m_connections, type); }

const MultiAttachment::Connection* MultiAttachment::findConnection(TypeId type) const {
  return findSorted(m_connections, type);
}

MultiAttachment::FieldLink* MultiAttachment::findLink(TypeId type, FieldId field) {
  Connection* conn = findConnection(type);
  return conn != nullptr ? findSorted(conn->fieldLinks, field) : nullptr;
}

// Follows the entity that the owner's prop names, now and after each change of the prop. An
// invalid owner or an unregistered type is ignored.
void MultiAttachment::connect(TypeId type, PropId prop) {
  if (!m_owner.isValid() || !TypeDb::instance().getType(type).isValid()) {
    return;
  }
  // Connecting again moves the handler to the end of its list, so each list holds it once.
  PropSignals::Lists& lists = m_owner.registry()->get_or_emplace<PropSignals>(m_owner.entity()).lists(prop);
  Sink{lists.onSet}.connect<&onPropSet>();
  Sink{lists.onChanged}.connect<&MultiAttachment::onPropChanged>();
  // The prop may name an entity already; without this call it would be followed only after the
  // next change.
  connectToEntity(type, prop, entityOf(m_owner, prop));
}

// Does not listen to the prop itself, which is the part of connect. The source is recorded all the
// same, so onPropChanged can find the connections that depend on the prop.
void MultiAttachment::connectToEntity(TypeId type, PropId prop, EntityId entity) {
  if (m_owner.isValid()) {
    connection(type).connect(*this, ConnectionSource{static_cast<std::uint32_t>(prop), ConnectionSource::kProp},
                             entity, type);
  }
}

void MultiAttachment::setOnChange(TypeId type, Handler handler) {
  connection(type).onChange = std::move(handler);
  // Changes flagged earlier but not yet reported still have their flags set, so the new handler
  // hears of them with the next notice.
  m_owner.invalidateState(kStateBit);
  listenForStateChanges();
}

MultiAttachment::FieldLink& MultiAttachment::fieldLink(const FieldInfo& field) {
  FYRNE_ASSERT(m_owner.isValid(), "m_owner.isValid()");
  FYRNE_ASSERT(field.isValid(), "field.isValid()");
  const TypeId type = field.ownerType->id;
  Connection& conn = connection(type);
  auto it = std::ranges::lower_bound(conn.fieldLinks, field.id, {}, [](const auto& pair) { return pair.first; });
  if (it == conn.fieldLinks.end() || it->first != field.id) {
    FieldLink link;
    link.fieldId = field.id;
    link.valueTypeId = field.type->id;
    // Kept by address: the FieldInfo must outlive the link, as later refreshes read the field
    // through it.
    link.field = &field;
    // Without an entity the link stays unsubscribed for now; Connection::connect subscribes it
    // along with the others.
    if (conn.entity != EntityId{}) {
      FYRNE_ASSERT(type != TypeId{} || field.id == FieldId{}, "typeId != TypeId{} || fieldId == FieldId{}");
      const std::lock_guard lock(*m_storage);
      link.fieldConnection =
          m_signals->onUpdate(conn.entity, type, field.id, false).connect<&MultiAttachment::handleFieldUpdated>(*this);
    }
    it = conn.fieldLinks.insert(it, {field.id, std::move(link)});
  }
  FYRNE_ASSERT(it->second.fieldId == field.id, "link->second.fieldId == field.id");
  // Good until another link is inserted into the same connection, as the links sit in a sorted
  // list by value.
  return it->second;
}

// The preconditions a script can break come back as errors, so that a bad link from a script
// does not end the program.
Result<Nothing> MultiAttachment::internalLink(const FieldInfo& field, const Element& target, PropId prop,
                                              AttachmentUndoPolicy policy) {
  const PropType& propType = GuiDb::instance().getPropType(prop);
  if (prop == PropId{} || propType.valueType == nullptr) {
    return invalid("Invalid prop!");
  }
  if (!field.isValid()) {
    return invalid("Invalid field!");
  }
  if (!target.isValid()) {
    return invalid("Invalid target!");
  }
  if (!m_owner.isValid()) {
    return invalid("Invalid owner!");
  }
  // Targets are limited to the owner and its descendants.
  if (!(target == m_owner) && !target.hasAncestor(m_owner)) {
    return invalid("Target is not inside the owner!");
  }

  FieldLink& link = fieldLink(field);
  // Linking the same prop of the same element twice succeeds without effect. A second entry would
  // write the prop twice and, for the value prop, install a second write-back handler.
  const bool linked = std::ranges::any_of(
      link.targets, [&](const LinkTarget& present) { return present.element == target && present.prop == prop; });
  if (linked) {
    return Nothing{};
  }
  // A null type stands for a prop that takes any value, and refreshFieldLink then passes the field
  // on unconverted.
  link.targets.push_back({target, prop, propType.valueType->isAny() ? nullptr : propType.valueType});
  // The value prop is linked both ways: a change event on the target writes the field. The
  // callback captures this attachment, which owns the handler, and the FieldInfo by address.
  if (prop == kValueProp) {
    auto& handler = m_valueHandlers.emplace_back(std::make_unique<GuiEventHandler<events::ValueChangeEvent>>());
    const FieldInfo* written = &field;
    handler->listen(target, false,
                    [this, written, policy](const events::ValueChangeEvent& event) { writeBack(*written, policy, event); });
  }
  const TypeId type = field.ownerType->id;
  // Fills the new target at once instead of at the next change of the field. Targets linked
  // earlier are written again too.
  refreshFieldLink(findConnection(type)->entity, type, field.id);
  return Nothing{};
}

// Copies the field's present value to the link's targets and marks the link changed. The type must
// have a connection following exactly this entity, and the field must be linked already; the
// assertions hold callers to that.
void MultiAttachment::refreshFieldLink(EntityId entity, TypeId type, FieldId field) {
  FYRNE_ASSERT(m_owner.isValid(), "m_owner");
  const Connection* conn = findConnection(type);
  FYRNE_ASSERT(conn != nullptr, "m_connections.find(typeId) != m_connections.end()");
  FYRNE_ASSERT(conn->entity == entity, "conn.entity == entity");
  FieldLink* link = findSorted(findConnection(type)->fieldLinks, field);
  FYRNE_ASSERT(link != nullptr, "link != conn.fieldLinks.end()");

  // Without the component no prop is touched, but the link is still marked changed below, so its
  // handler can react to the absence.
  if (!link->targets.empty() && m_storage->has(entity, type)) {
    const Result<Any> read = m_storage->getField(entity, *link->field);
    // A failed read leaves the props, the flag and the owner's state alone.
    if (!read) {
      return;
    }
    const Any& value = *read;
    // By index, the link looked up again each time: a prop handler may add links.
    for (std::size_t i = 0;; ++i) {
      link = findLink(type, field);
      if (link == nullptr || i >= link->targets.size()) {
        break;
      }
      // A copy, because setProp may run a handler that adds a target and moves the list. Targets
      // whose element is gone are passed over and keep their place.
      LinkTarget target = link->targets[i];
      if (!target.element.isValid()) {
        continue;
      }
      const TypeInfo* wanted = target.valueType;
      // Converts only when the prop wants another type: an integer field linked to a string prop
      // goes through convertTo, a string field is passed as it is.
      if (wanted != nullptr && wanted->id != value.type().id && wanted != &value.type() && !wanted->isAny()) {
        const Any converted = value.convertTo(wanted);
        if (converted.empty()) {
          // A value that cannot be converted takes the prop away, so the element does not go on
          // showing the previous one.
          target.element.removeProp(target.prop);
        } else {
          target.element.setProp(target.prop, converted);
        }
      } else {
        target.element.setProp(target.prop, value);
      }
    }
    // The prop writes may have moved the links, so the pointer from before the loop cannot be used
    // for the flag.
    link = findLink(type, field);
    if (link == nullptr) {
      return;
    }
  }
  link->changed = true;
  m_owner.invalidateState(kStateBit);
}

// The size is read anew in each pass, since refreshing runs prop handlers that may add links. A
// link inserted before the current one can cause a second refresh, but none is skipped. The type
// must have a connection.
void MultiAttachment::refreshAllLinks(TypeId type) {
  for (std::size_t i = 0;; ++i) {
    const Connection* conn = findConnection(type);
    if (i >= conn->fieldLinks.size()) {
      return;
    }
    refreshFieldLink(conn->entity, type, conn->fieldLinks[i].first);
  }
}

void MultiAttachment::listenForStateChanges() {
  // One listener serves all connections and handlers of the attachment, so later calls have
  // nothing to do.
  if (m_stateListenerConnected) {
    return;
  }
  if (m_owner.isValid()) {
    const auto& signals = m_owner.registry()->get_or_emplace<EventSignals>(m_owner.entity());
    signals.targetAndBubble->connect<events::ElementStateChangeEvent, &MultiAttachment::onElementStateChange>();
  }
  m_stateListenerConnected = true;
}

// Ends only the listening. Connections made from the prop keep their entity and storage
// subscriptions.
void MultiAttachment::unfollowProp(PropId prop) {
  if (!m_owner.isValid()) {
    return;
  }
  if (auto* signals = m_owner.registry()->try_get<PropSignals>(m_owner.entity())) {
    if (PropSignals::Lists* lists = signals->find(prop)) {
      Sink{lists->onSet}.disconnect<&onPropSet>();
      Sink{lists->onChanged}.disconnect<&MultiAttachment::onPropChanged>();
    }
  }
}

// Tells whether a type other than `besides` takes its entity from the prop. The prop's listeners
// are shared by all types, so they are still needed while this is true.
bool MultiAttachment::isPropFollowed(PropId prop, TypeId besides) const {
  const ConnectionSource source{static_cast<std::uint32_t>(prop), ConnectionSource::kProp};
  return std::ranges::any_of(m_connections,
                             [&](const auto& pair) { return pair.first != besides && pair.second.source == source; });
}

void MultiAttachment::onComponentAssigned(TypeId type) {
  Connection* conn = findConnection(type);
  FYRNE_ASSERT(conn != nullptr, "m_connections.find(typeId) != m_connections.end()");
  conn->assigned = true;
  // An assignment counts as an update as well, so onUpdate handlers also see the first values.
  conn->updated = true;
  refreshAllLinks(type);
  // Uses only the owner, not `conn`: refreshing the links can add connections and leave that
  // pointer stale.
  m_owner.invalidateState(kStateBit);
}

// A whole-component change needs no refresh here: the storage then also calls every field
// list of the component, which refreshes each link.
void MultiAttachment::onComponentUpdated(TypeId type, FieldId) {
  Connection* conn = findConnection(type);
  FYRNE_ASSERT(conn != nullptr, "m_connections.find(typeId) != m_connections.end()");
  conn->updated = true;
  m_owner.invalidateState(kStateBit);
}

void MultiAttachment::onComponentRemoved(TypeId type) {
  Connection* conn = findConnection(type);
  FYRNE_ASSERT(conn != nullptr, "m_connections.find(typeId) != m_connections.end()");
  // An earlier assigned flag is not taken back here; runNotices weighs both flags against whether
  // the component is present by then.
  conn->removed = true;
  refreshAllLinks(type);
  m_owner.invalidateState(kStateBit);
}

void MultiAttachment::onPropChanged(Element element, PropId prop) {
  // The signal carries no instance, so the attachment is looked up from the element; null means
  // that there is none to update.
  MultiAttachment* self = ElementImpl::getState<MultiAttachment>(element);
  if (self == nullptr) {
    return;
  }
  const EntityId entity = entityOf(element, prop);
  const ConnectionSource source{static_cast<std::uint32_t>(prop), ConnectionSource::kProp};
  // By index, each connection found again: connecting runs prop writes that may add some.
  for (std::size_t i = 0;; ++i) {
    self = ElementImpl::getState<MultiAttachment>(element);
    if (self == nullptr || i >= self->m_connections.size()) {
      return;
    }
    const auto& [type, conn] = self->m_connections[i];
    if (conn.source.kind == ConnectionSource::kProp && conn.source == source) {
      // Copied, because the structured binding refers into the list, which connectToEntity may
      // move.
      const TypeId followed = type;
      self->connectToEntity(followed, prop, entity);
      self = ElementImpl::getState<MultiAttachment>(element);
      if (self == nullptr) {
        return;
      }
      // Finds the place of the type just handled. Had a smaller type been inserted meanwhile, the
      // old index would point at this connection's predecessor and visit this one twice.
      i = static_cast<std::size_t>(
          std::ranges::lower_bound(self->m_connections, followed, {}, [](const auto& pair) { return pair.first; }) -
          self->m_connections.begin());
    }
  }
}

void MultiAttachment::onElementStateChange(const Any& event) {
  const events::ElementStateChangeEvent* castRes = heldStateChange(event);
  FYRNE_ASSERT(castRes != nullptr, "castRes != nullptr");
  // Other state bits change for reasons that have nothing to do with attachments.
  if ((castRes->changeMask & kStateBit) == 0) {
    return;
  }
  const Element target = castRes->target;
  ElementImpl::getOrCreateState<MultiAttachment>(target).runNotices(target);
}

// Handlers may change the attachment (new connections, links or handlers) or replace
// themselves: each step finds its connection again and calls a copy of the handler.
void MultiAttachment::runNotices(const Element& target) {
  for (std::size_t i = 0;; ++i) {
    MultiAttachment* self = ElementImpl::getState<MultiAttachment>(target);
    if (self == nullptr || i >= self->m_connections.size()) {
      return;
    }
    const TypeId type = self->m_connections[i].first;
    const Connection& first = self->m_connections[i].second;
    // Handle and presence are taken once, before any handler runs, so all handlers of this
    // connection get the same picture even if one of them redirects it.
    const EntityHandle handle(first.entity, self->m_storage);
    const bool present = handle.isStorageAlive() && self->m_storage->has(handle.entity(), type);

    // Calls the handler `member` of the connection when `due` holds for it; false once the
    // attachment is gone.
    const auto call = [&](Handler Connection::*member, auto due) {
      self = ElementImpl::getState<MultiAttachment>(target);
      if (self == nullptr) {
        return false;
      }
      const Connection& conn = *self->findConnection(type);
      if (due(conn) && conn.*member) {
        const Handler handler = conn.*member;
        handler(target, handle);
      }
      return true;
    };
    // Presence settles conflicting flags. If the component was removed and assigned again before
    // this notice, both flags are set but only onAssign runs; with the order reversed and the
    // component gone, only onRemove does. onUpdate and onChange follow in either case when their
    // flags hold.
    const bool ran =
        call(&Connection::onRemove, [&](const Connection& conn) { return conn.removed && !present; }) &&
        call(&Connection::onAssign, [&](const Connection& conn) { return conn.assigned && present; }) &&
        call(&Connection::onUpdate, [](const Connection& conn) { return conn.updated; }) &&
        call(&Connection::onChange, [](const Connection& conn) { return conn.assigned || conn.updated || conn.removed; });
    if (!ran) {
      return;
    }
    for (std::size_t j = 0;; ++j) {
      self = ElementImpl::getState<MultiAttachment>(target);
      const Connection* conn = self != nullptr ? self->findConnection(type) : nullptr;
      if (conn == nullptr || j >= conn->fieldLinks.size()) {
        break;
      }
      const auto& [fieldId, link] = conn->fieldLinks[j];
      // A link without a handler keeps its changed flag, so a handler given to it later is called
      // with the next notice.
      if (link.changed && link.handler) {
        const FieldId field = fieldId;
        const Handler handler = link.handler;
        handler(target, handle);
        self = ElementImpl::getState<MultiAttachment>(target);
        // Looked up again, as the handler may have added links or ended the attachment.
        if (FieldLink* after = self != nullptr ? self->findLink(type, field) : nullptr) {
          after->changed = false;
        }
      }
    }
    self = ElementImpl::getState<MultiAttachment>(target);
    if (self == nullptr) {
      return;
    }
    // The handlers may have inserted connections, so the flags are cleared on the entry found by
    // type, and the loop goes on from its present index.
    auto it = std::ranges::lower_bound(self->m_connections, type, {}, [](const auto& pair) { return pair.first; });
    it->second.assigned = false;
    it->second.updated = false;
    it->second.removed = false;
    i = static_cast<std::size_t>(it - self->m_connections.begin());
  }
}

// Carries a value edited in a linked element back into the component field. It uses the entity
// followed at the time of the event, not the one from when the link was made.
void MultiAttachment::writeBack(const FieldInfo& field, AttachmentUndoPolicy policy,
                                const events::ValueChangeEvent& event) {
  FYRNE_ASSERT(m_storage != nullptr, "storage != nullptr");
  FYRNE_ASSERT(policy == AttachmentUndoPolicy::kDirect);
  const TypeId type = field.ownerType->id;
  const Connection* conn = findConnection(type);
  const EntityId entity = conn != nullptr ? conn->entity : EntityId{};
  if (entity != EntityId{}) {
    if (m_storage->has(entity, type)) {
      Any value = event.target.getProp(kValueProp);
      // The element may have no value for the prop; the prop type's default is then what gets
      // written.
      if (value.empty()) {
        value = GuiDb::instance().getPropType(kValueProp).defaultValue;
      }
      // A successful write comes back through the field's signal.
      if (!m_storage->setField(entity, field, value.convertTo(field.type))) {
        // After a failed write the element shows something the component does not hold, so the
        // stored value is copied back to the linked props.
        refreshFieldLink(entity, type, field.id);
      }
    } else {
      refreshFieldLink(entity, type, field.id);
    }
  }
  // The event counts as handled even when no entity is followed or the write failed.
  if (event.handledFlag != nullptr) {
    *event.handledFlag = true;
  }
}

// ---- storage signals -------------------------------------------------------------------------

bool MultiAttachment::recordedOffMainThread(EntityId entity, TypeId type, FieldId field, std::uint8_t kind) {
  // Returns false when the caller should act at once: on the main thread, or without a queue to
  // record into. Otherwise the change waits for applyPendingChanges, because the direct path
  // writes props and touches the registry.
  if (m_pending == nullptr || debug::ProfilerUtil::isMainThread()) {
    return false;
  }
  m_pending->push(Change{m_owner.entity(), entity, type, field, static_cast<ChangeKind>(kind)});
  return true;
}

void MultiAttachment::handleAssigned(EntityId entity, TypeId type) {
  // The empty FieldId says that the change concerns the whole component.
  if (!recordedOffMainThread(entity, type, FieldId{}, static_cast<std::uint8_t>(ChangeKind::kAssigned))) {
    onComponentAssigned(type);
  }
}

void MultiAttachment::handleUpdated(EntityId entity, TypeId type, FieldId field) {
  if (!recordedOffMainThread(entity, type, field, static_cast<std::uint8_t>(ChangeKind::kUpdated))) {
    onComponentUpdated(type, field);
  }
}

void MultiAttachment::handleRemoved(EntityId entity, TypeId type) {
  if (!recordedOffMainThread(entity, type, FieldId{}, static_cast<std::uint8_t>(ChangeKind::kRemoved))) {
    onComponentRemoved(type);
  }
}

void MultiAttachment::handleFieldUpdated(EntityId entity, TypeId type, FieldId field) {
  if (!recordedOffMainThread(entity, type, field, static_cast<std::uint8_t>(ChangeKind::kField))) {
    // Goes straight to the link, whereas a component update only sets the connection's flag.
    refreshFieldLink(entity, type, field);
  }
}

// A change for an entity the connection no longer follows is dropped, as its signal would
// not have reached the attachment after the reconnection.
void MultiAttachment::applyPendingChanges(GuiRegistry& registry) {
  const auto* pending = registry.ctx().find<std::shared_ptr<PendingAttachmentChanges>>();
  if (pending == nullptr) {
    return;
  }
  for (const Change& change : (*pending)->take()) {
    // Looked up by entity, since the owner may have lost its attachment between the signal and
    // now.
    MultiAttachment* self = ElementImpl::getState<MultiAttachment>(Element{&registry, change.owner});
    const Connection* conn = self != nullptr ? self->findConnection(change.type) : nullptr;
    if (conn == nullptr || conn->entity != change.entity) {
      continue;
    }
    switch (change.kind) {
      case ChangeKind::kAssigned:
        self->onComponentAssigned(change.type);
        break;
      case ChangeKind::kUpdated:
        self->onComponentUpdated(change.type, change.field);
        break;
      case ChangeKind::kRemoved:
        self->onComponentRemoved(change.type);
        break;
      case ChangeKind::kField:
        // refreshFieldLink asserts that the link exists, so a queued change without one is passed
        // over here.
        if (self->findLink(change.type, change.field) != nullptr) {
          self->refreshFieldLink(change.entity, change.type, change.field);
        }
        break;
    }
  }
}

}  // namespace fyrne::gui::detail
