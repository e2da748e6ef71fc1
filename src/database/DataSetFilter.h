#pragma once
// The filter language of the client data set (ClientDataSet.h), compiled once and then tested against
// each row:
//
//   Name = 'Фидер 1' AND (Unom >= 6 OR Unom IS NULL) AND NOT Dkor IS NOT NULL
//
// - comparisons = <> < > <= >= between field values and constants or other fields;
// - X IS NULL, X IS NOT NULL (X = NULL and X <> NULL read the same way);
// - AND, OR, NOT (in that order of strength: NOT binds tightest) and parentheses;
// - field names as plain words (letters, digits, "_"; case does not matter) or in square brackets
//   ("[Имя поля]"); texts in single quotes ('' stands for a quote); numbers with a point.
//
// Any other comparison with a null value is false. A number compares with a text field by the text's
// number, a time stamp with a text written as dd.MM.yyyy [H:mm:ss] or ISO 8601; texts compare by
// character codes, case-sensitively; reals are equal within the usual tolerance (SameValue).

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TFilterExpression {
public:
    // Index of the field of that name, or -1 when the filter may not use such a field.
    using FieldLookup = std::function<int(const QString& name)>;
    // The value of a field (by the index the lookup gave) in the row being tested.
    using FieldValue = std::function<QVariant(int index)>;

    // Compiles a filter text. A syntax error or an unknown field throws DbError naming the filter.
    // An empty (or blank) text matches every row.
    static TFilterExpression Parse(const QString& text, const FieldLookup& lookup);

    bool Matches(const FieldValue& value) const;

    TFilterExpression();
    ~TFilterExpression();
    TFilterExpression(TFilterExpression&&) noexcept;
    TFilterExpression& operator=(TFilterExpression&&) noexcept;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};
