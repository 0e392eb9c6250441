#pragma once

#include <QString>

/// Field type codes (the engine's type numbers that the system stores and tests).
namespace FieldType {
/// A computed column without a declared type: values come as the engine gives them.
constexpr int Variant = 0;
constexpr int Boolean = 1;
constexpr int Integer = 3;
constexpr int Long = 4;
constexpr int Single = 6;
constexpr int Double = 7;
constexpr int DateTime = 8;
constexpr int Text = 10;
constexpr int LongBinary = 11;
constexpr int Memo = 12;
} // namespace FieldType

/// Field kinds (attributes).
namespace FieldAttribute {
constexpr int Fixed = 1;
constexpr int Variable = 2;
constexpr int Counter = 17;
} // namespace FieldAttribute

/// One field of a table or recordset: name, type code, size and kind.
///
/// The declared SQL column types map to type codes as follows: BOOLEAN 1,
/// SMALLINT 3, INTEGER 4, FLOAT 6, DOUBLE 7, DATETIME 8, VARCHAR(n) 10 with
/// size n, LONGBLOB 11, LONGTEXT 12; an AUTOINCREMENT primary key is a
/// counter (type 4, attributes 17).
struct FieldInfo
{
    QString name;
    int type = FieldType::Variant;
    int size = 0;
    int attributes = 0;

    /// A field of the given type with the size and kind that type implies;
    /// `textSize` is the size of a Text field.
    static FieldInfo make(const QString &name, int type, int textSize = 0);
    /// The field described by a declared SQL column type.
    static FieldInfo fromDeclaredType(const QString &name, const QString &declaredType,
                                      bool autoIncrement);

    bool isCounter() const { return attributes == FieldAttribute::Counter; }
    bool operator==(const FieldInfo &) const = default;
};
