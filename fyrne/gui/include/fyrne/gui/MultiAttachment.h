#pragma once

#include <fyrne/EntityHandle.h>
#include <fyrne/Identifiers.h>
#include <fyrne/Nothing.h>
#include <fyrne/Result.h>
#include <fyrne/Signal.h>
#include <fyrne/gui/AttachmentUndoPolicy.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEventHandler.h>
#include <fyrne/gui/PropId.h>
#include <fyrne/gui/events/ValueChangeEvent.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fyrne {
class Storage;
struct FieldInfo;
struct TypeInfo;
namespace detail {
class StorageSignalInterface;
}
}  // namespace fyrne

namespace fyrne::gui::detail {

class PendingAttachmentChanges;

// Ties an element, its owner, to components of entities of the main storage (the storage of
// the system context in the registry's context). Per component type it follows one entity,
// named by an entity-valued prop of the owner or set directly, and then
//   - copies field values into props of the owner or its descendants as they change (links);
//   - writes a linked element's "value" back into its field on a ValueChangeEvent;
//   - gathers assigned, updated, removed and per-field changed notices and hands them to the
//     handlers once per state pass, through the owner's ElementStateChangeEvent.
// Kept as the owner's ElementStateWrapper state; destroyed with the element, which releases
// every subscription. The storage must outlive the attachment.
//
// Threads: everything but the storage signal handlers runs on the main thread. A storage
// signal that arrives on another thread is only recorded in the window's pending changes;
// the DOM applies them on the main thread at the start of its next update (applyPendingChanges).
class MultiAttachment {
public:
  // Receives the owner and a handle of the followed entity.
  using Handler = std::function<void(Element owner, const EntityHandle& handle)>;

  // Bit of an element's invalidated-state flags: notices of its attachment are pending.
  static constexpr std::uint32_t kStateBit = 0x80000000u;

  // What names the followed entity: a prop of the owner, or the entity itself.
  struct ConnectionSource {
    enum Kind : std::uint8_t { kProp = 0, kEntity = 1 };
    std::uint32_t id = 0;
    Kind kind = kEntity;
    friend bool operator==(const ConnectionSource&, const ConnectionSource&) = default;
  };

  // A prop that mirrors a field. `valueType` is null for Any-valued props (no conversion).
  struct LinkTarget {
    Element element;
    PropId prop{};
    const TypeInfo* valueType = nullptr;
  };

  struct FieldLink {
    FieldId fieldId{};
    TypeId valueTypeId{};
    const FieldInfo* field = nullptr;
    ScopedConnection fieldConnection;  // field updated of (entity, type, fieldId)
    std::vector<LinkTarget> targets;
    bool changed = false;  // since the last state pass
    Handler handler;
  };

  struct Connection {
    ConnectionSource source{};
    EntityId entity{};  // 0: none followed
    ScopedConnection assignConnection;
    ScopedConnection updateConnection;  // the field-0 list: every change of the component
    ScopedConnection removeConnection;
    std::vector<std::pair<FieldId, FieldLink>> fieldLinks;  // sorted by field id
    Handler onAssign;
    Handler onUpdate;
    Handler onRemove;
    Handler onChange;
    bool assigned = false;
    bool updated = false;
    bool removed = false;
    Storage* storage = nullptr;  // whose lock guards the subscriptions

    // Follows `entity` with `type`'s component for `attachment`: releases the subscriptions,
    // subscribes anew (nothing for entity 0) and raises the assigned or removed notice.
    // Nothing when source and entity are the present ones.
    void connect(MultiAttachment& attachment, ConnectionSource newSource, EntityId newEntity, TypeId type);
    // Releases every subscription and forgets the source and entity; handlers, notices and
    // links stay.
    void disconnect();
  };

  explicit MultiAttachment(Element owner);
  MultiAttachment(const MultiAttachment&) = delete;
  MultiAttachment& operator=(const MultiAttachment&) = delete;
  ~MultiAttachment();

  const Element& owner() const noexcept { return m_owner; }

  // Whether the owner is alive and a connection of the type exists.
  bool hasConnection(TypeId type) const;
  // The type's connection, made unconnected when missing.
  Connection& connection(TypeId type);
  // Follows the entity that the owner's prop names, now and whenever the prop changes.
  void connect(TypeId type, PropId prop);
  // Connects the type's connection to an entity taken from the prop.
  void connectToEntity(TypeId type, PropId prop, EntityId entity);
  // Stores the change handler; notices already pending reach it at the next state pass.
  void setOnChange(TypeId type, Handler handler);
  // The field's link in the connection of its owner type, made when missing.
  FieldLink& fieldLink(const FieldInfo& field);
  // Makes `target`'s prop (the owner or a descendant) mirror the field, and for the prop
  // "value" also writes the target's value back on a ValueChangeEvent. Errors "Attachment is
  // invalid: " and "Invalid prop!", "Invalid field!", "Invalid target!", "Invalid owner!" or
  // "Target is not inside the owner!".
  Result<Nothing> internalLink(const FieldInfo& field, const Element& target, PropId prop, AttachmentUndoPolicy policy);
  // Pushes the field's present value into its linked props and marks the field changed.
  void refreshFieldLink(EntityId entity, TypeId type, FieldId field);
  // Connects the state-change handler to the owner, once.
  void listenForStateChanges();
  // Stops following the prop for every connection whose source it is.
  void unfollowProp(PropId prop);
  // Whether a connection of another type than `besides` follows the prop.
  bool isPropFollowed(PropId prop, TypeId besides) const;

  // The notices, as the storage signals give them on the main thread.
  void onComponentAssigned(TypeId type);
  void onComponentUpdated(TypeId type, FieldId field);
  void onComponentRemoved(TypeId type);

  // A followed prop of the element changed: reconnects the connections it names.
  static void onPropChanged(Element element, PropId prop);
  // The owner's state pass: runs the handlers of the pending notices.
  static void onElementStateChange(const Any& event);
  // Applies the changes that reached the registry's attachments off the main thread, in the
  // order they came; main thread, at the start of the DOM's update.
  static void applyPendingChanges(GuiRegistry& registry);

private:
  // The storage signals' entry points: they act at once on the main thread, and elsewhere
  // only record the change.
  void handleAssigned(EntityId entity, TypeId type);
  void handleUpdated(EntityId entity, TypeId type, FieldId field);
  void handleRemoved(EntityId entity, TypeId type);
  void handleFieldUpdated(EntityId entity, TypeId type, FieldId field);
  bool recordedOffMainThread(EntityId entity, TypeId type, FieldId field, std::uint8_t kind);

  Connection* findConnection(TypeId type);
  const Connection* findConnection(TypeId type) const;
  FieldLink* findLink(TypeId type, FieldId field);
  void refreshAllLinks(TypeId type);
  void writeBack(const FieldInfo& field, AttachmentUndoPolicy policy, const events::ValueChangeEvent& event);
  void runNotices(const Element& target);

  Element m_owner;
  Storage* m_storage = nullptr;
  fyrne::detail::StorageSignalInterface* m_signals = nullptr;
  std::shared_ptr<PendingAttachmentChanges> m_pending;  // null outside a DOM
  bool m_stateListenerConnected = false;
  std::vector<std::pair<TypeId, Connection>> m_connections;  // sorted by type id
  std::vector<std::unique_ptr<GuiEventHandler<events::ValueChangeEvent>>> m_valueHandlers;
};

}  // namespace fyrne::gui::detail
