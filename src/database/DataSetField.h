#pragma once
// The fields and parameters of a client data set (ClientDataSet.h): a field names a value of each row
// and turns it into text; a parameter carries a value into the data set's statement.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TClientDataSet;

enum class TFieldType { Integer, SmallInt, Float, Decimal, String, DateTime, Boolean };

// A number after a format of "0" (a digit always shown), "#" (a digit shown when needed) and one ".":
// "0.000" -> "1.500", "0.##" -> "1.5", "#.0" -> ".5". The point becomes the process's separator.
QString FormatNumber(double value, const QString& format);

class TField {
public:
    // Size: characters of a text, digits after the point of a decimal. Precision: all digits of a decimal.
    TField(const QString& fieldName, TFieldType dataType, int size = 0, int precision = 0);
    // Detaches the field from its data set (closing the data set when it is open).
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    QString FieldName;
    QString DisplayLabel;       // column caption; DisplayName() falls back to the field name
    TFieldType DataType;
    int Size = 0;
    int Precision = 0;
    bool Required = false;      // Post refuses a row without a value here
    bool Visible = true;
    bool ReadOnly = false;      // grids and other controls do not change it (the program still may)
    QString DisplayFormat;      // numbers: "0.000" gives three decimals, "#" marks an optional digit
    bool Calculated = false;    // filled by the data set's OnCalcFields, not read from a column
    // Replaces Text() and DisplayText(): the handler writes the text to show (it starts empty).
    std::function<void(TField& field, QString& text)> OnGetText;

    QString DisplayName() const { return DisplayLabel.isEmpty() ? FieldName : DisplayLabel; }

    // Attaches the field at the end of the fields of a closed data set, or detaches it (nullptr).
    void SetDataSet(TClientDataSet* dataSet);
    TClientDataSet* DataSet() const { return dataSet_; }
    int Index() const { return index_; } // position among the data set's fields, -1 when detached

    // The value in the current row (in the row being edited while editing, in the row being calculated
    // inside OnCalcFields, in the row a TClientDataSet::RowScope shows). Null is an invalid QVariant;
    // integers are int, reals double, texts QString, time stamps QDateTime, Booleans bool.
    QVariant Value() const;
    bool IsNull() const;
    double AsFloat() const;   // 0 for null
    int AsInteger() const;    // 0 for null; reals rounded
    QString AsString() const; // "" for null; reals as FloatToText, time stamps as dd.MM.yyyy [H:mm:ss],
                              // Booleans as True / False
    bool AsBoolean() const;   // false for null
    // Sets the value while the data set edits or inserts a row, or (calculated fields) inside
    // OnCalcFields. The value is converted to the field's type; one that does not convert throws.
    void SetValue(const QVariant& value);
    void Clear() { SetValue(QVariant()); }

    // The text to edit (AsString) and the text to show (numbers with DisplayFormat); OnGetText, when
    // set, gives both.
    QString Text() const;
    QString DisplayText() const;

private:
    friend class TClientDataSet;
    TClientDataSet* dataSet_ = nullptr;
    int index_ = -1;
};

// A statement parameter: named (":name" in the text) or, for statements written with "?", by its
// position among the input parameters. Output parameters receive what a procedure returns.
struct TParam {
    QString Name;
    QVariant Value; // an invalid QVariant binds NULL
    bool Output = false;
};

class TParams {
public:
    TParam& Add(const QString& name, const QVariant& value = {});
    TParam& ParamByName(const QString& name); // case does not matter; throws when there is none
    TParam* FindParam(const QString& name);
    const TParam* FindParam(const QString& name) const;
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    TParam& operator[](int index) { return items_.at(size_t(index)); }
    const TParam& operator[](int index) const { return items_.at(size_t(index)); }
    std::vector<TParam>::iterator begin() { return items_.begin(); }
    std::vector<TParam>::iterator end() { return items_.end(); }
    std::vector<TParam>::const_iterator begin() const { return items_.begin(); }
    std::vector<TParam>::const_iterator end() const { return items_.end(); }

    // Makes the list the ":name" parameters of a statement text, in order of first use; a parameter
    // that keeps its name keeps its value.
    void ParseSQL(const QString& sql);

private:
    std::vector<TParam> items_;
};

// Helpers of the data set. Null is an invalid (or null) QVariant.
inline bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }
// The value in the form the field keeps: int (qlonglong when it does not fit), double, QString,
// QDateTime, bool (from a bool, a number, or the texts True / False / 1 / 0 in any case). A value that does not convert throws DbError naming the field.
QVariant CoerceFieldValue(const QVariant& value, const TField& field);
// Equal values of one field (reals within the usual tolerance; null equals only null).
bool SameFieldValue(const QVariant& a, const QVariant& b);
// -1, 0, 1 in the order of a field's values, nulls first.
int CompareFieldValues(const QVariant& a, const QVariant& b, TFieldType type);
