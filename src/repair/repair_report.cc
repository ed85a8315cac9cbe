/*
 * Maps repair kinds and header fields to fixed names through switches without a default, so a
 * compiler that warns of unhandled enumerators can point out a missing one. The views refer to
 * string literals and never dangle.
 */
#include "repair/repair_report.h"

namespace tova::repair {

std::string_view RepairKindName(RepairKind kind) {
  switch (kind) {
    case RepairKind::kInvalidBytesRemoved:
      return "invalid-bytes-removed";
    case RepairKind::kFixedCodeDropped:
      return "fixed-code-dropped";
    case RepairKind::kFixedCodeMarked:
      return "fixed-code-marked";
    case RepairKind::kLengthMended:
      return "length-mended";
    case RepairKind::kVariableCodeDropped:
      return "variable-code-dropped";
    case RepairKind::kDbReplacementWritten:
      return "db-replacement-written";
    case RepairKind::kStrayRunRemoved:
      return "stray-run-removed";
    case RepairKind::kStrayByteDropped:
      return "stray-byte-dropped";
    case RepairKind::kTextCodeRebuilt:
      return "text-code-rebuilt";
    case RepairKind::kMarkerWritten:
      return "marker";
    case RepairKind::kHeaderAmended:
      return "header-amended";
  }
  // Reached only by a value outside the listed kinds, such as one cast from an integer.
  return "unknown";
}

std::string_view HeaderFieldName(HeaderField field) {
  switch (field) {
    case HeaderField::kNone:
      return "";
    case HeaderField::kWp5Header:
      return "wp5-header";
    case HeaderField::kEncryptionKey:
      return "encryption-key";
    case HeaderField::kDocumentPointer:
      return "document-pointer";
  }
  // An unlisted value gets the same empty name as kNone, so callers cannot tell them apart by
  // name.
  return "";
}

}  // namespace tova::repair
