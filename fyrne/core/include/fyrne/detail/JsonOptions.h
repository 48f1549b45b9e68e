#pragma once

namespace fyrne::detail {

struct JsonSnapshotSchema;

// The settings of one serializer operation as they are handed down the recursion. Every public
// operation of fyrne::Serializer builds one from its own settings.
struct JsonOptions {
  // This value is written with its type: a primitive as {"p", "t"}, a record with "t" and "v",
  // a container in its enveloped form. Set for values declared as Any.
  bool annotated = false;
  // The document is in the annotated form: every value declared as Any anywhere in it (a field,
  // a container element) carries its type, so that it reads back as the same type. Reading
  // relies on the writer having followed exactly this rule.
  bool annotatedDocument = false;
  // Enumerations are written by name (plain form) instead of by number.
  bool enumNames = true;
  // Transient fields and values of types marked not serialized are written and read too.
  bool includeHidden = false;
  // A non-optional field missing from a JSON object keeps its default instead of failing.
  bool ignoreMissing = false;
  // The schema of the snapshot being written or read; null outside snapshots.
  const JsonSnapshotSchema* schema = nullptr;
};

}  // namespace fyrne::detail
