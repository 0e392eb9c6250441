/*
 * Moves the current row to the next or previous row that meets a criterion. A criterion is a list
 * of alternatives, each a list of terms: a row matches when every term of any one alternative
 * holds. Terms are resolved once to field indexes and converted targets. Rows are tested through
 * storedValue, so a deleted row never matches. When no row matches, the position goes to count
 * going forward or to -1 going back.
 */
#include "platform/data/RecordsetPrivate.h"

#include "platform/data/DataError.h"
#include "platform/data/FieldValue.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

using namespace RecordsetInternal;

namespace {
/// Whether a field's value meets a resolved criterion term (Null never does).
bool meets(const QVariant &value, const QVariant &target, Criterion::Comparison comparison)
{
    // Null on either side fails every comparison, including Equal.
    if (isNull(value) || isNull(target))
        return false;
    if (comparison == Criterion::Comparison::Like) {
        try {
            // An invalid pattern from rt::like surfaces as an InvalidArgument DataError.
            return rt::like(value.toString(), target.toString());
        } catch (const std::invalid_argument &e) {
            throw DataError(EngineError::InvalidArgument, source, QString::fromUtf8(e.what()));
        }
    }
    // Strings compare ignoring case; the target is taken as a string whatever its type.
    if (value.typeId() == QMetaType::QString) {
        const int order = value.toString().compare(target.toString(), Qt::CaseInsensitive);
        return comparison == Criterion::Comparison::Less      ? order < 0
               : comparison == Criterion::Comparison::Greater ? order > 0
                                                              : order == 0;
    }
    if (comparison == Criterion::Comparison::Equal)
        return value == target;
    // Values that cannot be ordered give an unordered result and so fail both Less and Greater.
    const QPartialOrdering order = QVariant::compare(value, target);
    return order == (comparison == Criterion::Comparison::Less ? QPartialOrdering::Less
                                                               : QPartialOrdering::Greater);
}
} // namespace

void Recordset::Find(const Criterion &criterion, int skipRows, SearchDirection direction)
{
    storePending();
    struct Resolved
    {
        int index;
        QVariant target;
        Criterion::Comparison comparison;
    };
    QList<QList<Resolved>> alternatives;
    for (const QList<Criterion::Term> &terms : criterion.alternatives()) {
        QList<Resolved> resolved;
        for (const Criterion::Term &term : terms) {
            const int index = d->requireField(term.field);
            // A Like target is a pattern, so it is kept as given instead of being converted to the
            // field's type.
            const bool like = term.comparison == Criterion::Comparison::Like;
            resolved.append(
                {index, like ? term.value : FieldValue::convert(term.value, d->fields.at(index)),
                 term.comparison});
        }
        alternatives.append(resolved);
    }
    const auto meetsAll = [&](int p) {
        return std::any_of(
            alternatives.begin(), alternatives.end(), [&](const QList<Resolved> &terms) {
                return std::all_of(terms.begin(), terms.end(), [&](const Resolved &t) {
                    const std::optional<QVariant> value = d->storedValue(p, t.index);
                    return value && meets(*value, t.target, t.comparison);
                });
            });
    };
    // The row to start from: a deleted current row stands between the row before it and
    // d->pos, the row that followed it (as in Move).
    const bool forward = direction == SearchDirection::Forward;
    // Example with the row at pos 4 deleted. Forward with skip 0 starts at 4. Back with skip 0
    // starts at 3. Forward with skip 1 starts at 4. Back with skip 1 starts at 3 with no
    // adjustment.
    const qint64 skip = forward ? skipRows : -qint64(skipRows);
    qint64 start = qint64(d->pos) + skip;
    if (d->currentDeleted)
        start -= skip > 0 || (skip == 0 && !forward) ? 1 : 0;
    const int count = d->count();
    if (forward) {
        // A start before the first row is raised to 0; going back, a start past the end is lowered
        // to count - 1.
        for (qint64 p = std::max<qint64>(start, 0); p < count; ++p) {
            if (meetsAll(int(p))) {
                setPosition(p);
                return;
            }
        }
        setPosition(count);
    } else {
        for (qint64 p = std::min<qint64>(start, count - 1); p >= 0; --p) {
            if (meetsAll(int(p))) {
                setPosition(p);
                return;
            }
        }
        setPosition(-1);
    }
}
