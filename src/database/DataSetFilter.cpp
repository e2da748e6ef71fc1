/*
 * Evaluates SQL-like filter conditions on rows. Parse tokenizes the text, a recursive-descent
 * Parser builds a tree of Node, and Matches walks that tree once per row. The caller's FieldLookup
 * turns field names into indices while parsing, so an unknown field fails at Parse. Evaluation
 * only asks the FieldValue callback for values by index. Precedence runs from OR, the lowest,
 * through AND and NOT down to one comparison or IS [NOT] NULL, and parentheses start again at OR.
 * Every syntax error throws DbError quoting the whole filter text.
 */
#include "database/DataSetFilter.h"

#include "common/DecimalSeparator.h"
#include "common/ExchangeDate.h"
#include "common/Readable.h"
#include "common/Value.h"
#include "database/DbError.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// One side of a comparison: a field, a text, a number or NULL.
struct Operand {
    // A Number keeps both its parsed value and its text as written, so a comparison with a
    // non-numeric text can fall back to the text.
    enum Kind { Field, Text, Number, Null } kind = Null;
    int field = -1;
    QString text; // the text, or a number as written
    double number = 0;
};

struct Token {
    enum Kind { Word, Name, Text, Number, Operator, Open, Close, End } kind = End;
    QString text;
    // at is the token's character offset in the filter text; the End token sits at the text's
    // length.
    int at = 0;
};

// Only these stored types count as numbers. A text that reads as a number is not numeric here and
// must go through AsNumber.
bool IsNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Tries a point first, then the process separator through TextToFloat; gives nullopt when neither
// parses, as for "abc".
std::optional<double> AsNumber(const QVariant& v)
{
    if (IsNumeric(v))
        return v.toDouble();
    bool ok = false;
    const QString text = v.toString().trimmed();
    const double plain = text.toDouble(&ok); // a point, as filters are written
    if (ok)
        return plain;
    double local = 0;
    if (TextToFloat(text, local)) // the separator of the process, as texts of the data are
        return local;
    return std::nullopt;
}

// -1, 0, 1, or nothing when the two values cannot be compared.
std::optional<int> Compare(const QVariant& a, const QVariant& b, bool equalityOnly)
{
    // When one side is numeric and both convert, the numbers decide within SameValue's tolerance.
    // With equalityOnly the result is only 0 or 1, which is all = and <> need. If either side does
    // not convert, the pair falls through to the date or text comparison.
    if (IsNumeric(a) || IsNumeric(b)) {
        const auto x = AsNumber(a);
        const auto y = AsNumber(b);
        if (x && y) {
            if (equalityOnly || SameValue(*x, *y))
                return SameValue(*x, *y) ? 0 : 1;
            return *x < *y ? -1 : 1;
        }
        // A text that is no number compares with the number as written.
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) {
        QDateTime x = a.toDateTime(), y = b.toDateTime();
        // A text compared with a time stamp must parse through TextToDateTime. If it does not,
        // there is no result and the condition fails.
        if (a.typeId() == QMetaType::QString && !TextToDateTime(a.toString(), x))
            return std::nullopt;
        if (b.typeId() == QMetaType::QString && !TextToDateTime(b.toString(), y))
            return std::nullopt;
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    // Text comparison is case-sensitive, so 'abc' = 'ABC' is false.
    const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
    return c == 0 ? 0 : (c < 0 ? -1 : 1);
}

} // namespace

struct TFilterExpression::Node {
    enum Kind { And, Or, Not, Compare, IsNull, True } kind = True;
    std::unique_ptr<Node> left, right;
    Operand a, b;
    Op op = Op::Eq;
    bool negate = false; // IS NOT NULL

    bool matches(const FieldValue& value) const;
};

namespace {

class Parser {
public:
    // The whole text is tokenized at once, so a bad character or an unclosed quote throws before
    // any grammar check.
    Parser(const QString& text, const TFilterExpression::FieldLookup& lookup) : text_(text), lookup_(lookup)
    {
        tokenize();
    }

    std::unique_ptr<TFilterExpression::Node> parse()
    {
        auto node = parseOr();
        // Tokens left after a full expression, as in "a = 1 b", are an error rather than ignored.
        if (peek().kind != Token::End)
            fail(QStringLiteral("лишний текст %1").arg(Quoted(peek().text)));
        return node;
    }

private:
    using Node = TFilterExpression::Node;

    [[noreturn]] void fail(const QString& why) const
    {
        throw DbError(QStringLiteral("Ошибка в фильтре %1: %2").arg(Quoted(text_), why));
    }

    void tokenize()
    {
        const qsizetype n = text_.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = text_[i];
            const int at = int(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('\'')) {
                QString value;
                ++i;
                for (;;) {
                    if (i >= n)
                        fail(QStringLiteral("не закрыта кавычка"));
                    if (text_[i] == QLatin1Char('\'')) {
                        // Inside quotes a doubled quote stands for one: 'it''s' reads as it's.
                        if (i + 1 < n && text_[i + 1] == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += text_[i++];
                }
                tokens_.push_back({Token::Text, value, at});
            } else if (c == QLatin1Char('[')) {
                // A bracketed name runs to the first ']' and is trimmed, so it may hold spaces and
                // reserved words but no ']'.
                const qsizetype end = text_.indexOf(QLatin1Char(']'), i);
                if (end < 0)
                    fail(QStringLiteral("не закрыта скобка ["));
                tokens_.push_back({Token::Name, text_.mid(i + 1, end - i - 1).trimmed(), at});
                i = end + 1;
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text_[i + 1].isDigit()) ||
                       (c == QLatin1Char('-') && i + 1 < n && (text_[i + 1].isDigit() || text_[i + 1] == QLatin1Char('.')))) {
                // A '-' starts a number only before a digit or a point. The number then swallows
                // every following digit and point, so "1.2.3" becomes one token that parseOperand
                // rejects.
                qsizetype j = i + 1;
                while (j < n && (text_[j].isDigit() || text_[j] == QLatin1Char('.')))
                    ++j;
                tokens_.push_back({Token::Number, text_.mid(i, j - i), at});
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                qsizetype j = i + 1;
                while (j < n && (text_[j].isLetterOrNumber() || text_[j] == QLatin1Char('_') || text_[j] == QLatin1Char('$')))
                    ++j;
                tokens_.push_back({Token::Word, text_.mid(i, j - i), at});
                i = j;
            } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
                tokens_.push_back({c == QLatin1Char('(') ? Token::Open : Token::Close, QString(c), at});
                ++i;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
                QString op(c);
                // '<' and '>' may take a following '=', and '<' may take '>'. '=' always stands
                // alone, so "==" gives two tokens and fails in the parser.
                if (i + 1 < n && c != QLatin1Char('=') &&
                    (text_[i + 1] == QLatin1Char('=') || (c == QLatin1Char('<') && text_[i + 1] == QLatin1Char('>'))))
                    op += text_[i + 1];
                tokens_.push_back({Token::Operator, op, at});
                i += op.size();
            } else {
                fail(QStringLiteral("недопустимый знак %1").arg(Quoted(QString(c))));
            }
        }
        // The End token is always last, so peek and take stay within the vector.
        tokens_.push_back({Token::End, QString(), int(n)});
    }

    const Token& peek() const { return tokens_[pos_]; }
    // Once only End remains, take keeps returning End without moving.
    Token take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

    bool isWord(const char* word) const
    {
        return peek().kind == Token::Word && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool takeWord(const char* word)
    {
        if (!isWord(word))
            return false;
        ++pos_;
        return true;
    }

    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto node = parseAnd();
        // OR groups to the left: "a=1 OR b=2 OR c=3" builds Or(Or(a=1, b=2), c=3).
        while (takeWord("OR"))
            node = binary(Node::Or, std::move(node), parseAnd());
        return node;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto node = parseNot();
        while (takeWord("AND"))
            node = binary(Node::And, std::move(node), parseNot());
        return node;
    }

    std::unique_ptr<Node> parseNot()
    {
        // NOT binds tighter than AND: "NOT a=1 AND b=2" means (NOT a=1) AND b=2. NOT may repeat.
        if (takeWord("NOT"))
            return binary(Node::Not, parseNot(), nullptr);
        if (peek().kind == Token::Open) {
            ++pos_;
            auto node = parseOr();
            // take consumes the ')'; reaching End here reports the unclosed parenthesis.
            if (take().kind != Token::Close)
                fail(QStringLiteral("не закрыта скобка"));
            return node;
        }
        return parseCondition();
    }

    std::unique_ptr<Node> parseCondition()
    {
        auto node = std::make_unique<Node>();
        node->a = parseOperand();
        // IS needs NULL after an optional NOT, and a field before it; "a IS NOT NULL" sets negate.
        if (takeWord("IS")) {
            node->kind = Node::IsNull;
            node->negate = takeWord("NOT");
            if (!takeWord("NULL"))
                fail(QStringLiteral("после IS ожидается NULL или NOT NULL"));
            if (node->a.kind != Operand::Field)
                fail(QStringLiteral("IS NULL относится к полю"));
            return node;
        }
        const Token op = take();
        if (op.kind != Token::Operator)
            fail(op.kind == Token::End ? QStringLiteral("не хватает сравнения в конце")
                                       : QStringLiteral("ожидается сравнение перед %1").arg(Quoted(op.text)));
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"<", Op::Lt},
                                                         {">", Op::Gt},  {"<=", Op::Le}, {">=", Op::Ge}};
        bool known = false;
        for (const auto& [text, value] : ops)
            if (op.text == QLatin1String(text)) {
                node->op = value;
                known = true;
            }
        if (!known)
            fail(QStringLiteral("неизвестное сравнение %1").arg(Quoted(op.text)));
        node->b = parseOperand();
        // "NULL = a" is turned round to "a = NULL". Either form becomes an IsNull node, so "a <>
        // NULL" means a IS NOT NULL.
        if (node->a.kind == Operand::Null && node->b.kind == Operand::Field)
            std::swap(node->a, node->b);
        if (node->b.kind == Operand::Null) {
            if (node->op != Op::Eq && node->op != Op::Ne)
                fail(QStringLiteral("NULL сравнивается только через = и <>"));
            if (node->a.kind != Operand::Field)
                fail(QStringLiteral("с NULL сравнивается поле"));
            node->kind = Node::IsNull;
            node->negate = node->op == Op::Ne;
        } else {
            node->kind = Node::Compare;
        }
        return node;
    }

    Operand parseOperand()
    {
        const Token t = take();
        Operand o;
        switch (t.kind) {
        case Token::Text:
            o.kind = Operand::Text;
            o.text = t.text;
            return o;
        case Token::Number: {
            bool ok = false;
            // Always parsed with a point; the written text is kept for the text fallback in
            // matches.
            o.number = t.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("неверное число %1").arg(Quoted(t.text)));
            o.kind = Operand::Number;
            o.text = t.text;
            return o;
        }
        case Token::Word:
            if (t.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                return o; // Null
            // Unbracketed, a reserved word cannot name a field; in brackets it arrives as a Name
            // token and skips this check.
            for (const char* word : {"AND", "OR", "NOT", "IS"})
                if (t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                    fail(QStringLiteral("ожидается поле или значение перед %1").arg(Quoted(t.text)));
            [[fallthrough]];
        case Token::Name:
            o.kind = Operand::Field;
            // A negative index from the lookup means there is no such field.
            o.field = lookup_(t.text);
            if (o.field < 0)
                fail(QStringLiteral("неизвестное поле %1").arg(t.text));
            o.text = t.text;
            return o;
        case Token::End:
            fail(QStringLiteral("выражение не закончено"));
        default:
            fail(QStringLiteral("ожидается поле или значение перед %1").arg(Quoted(t.text)));
        }
    }

    QString text_;
    const TFilterExpression::FieldLookup& lookup_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

// A Field operand reads the row through the callback, constants become a QString or a double, and
// Null becomes an invalid QVariant.
QVariant ValueOf(const Operand& o, const TFilterExpression::FieldValue& value)
{
    switch (o.kind) {
    case Operand::Field:
        return value(o.field);
    case Operand::Text:
        return o.text;
    case Operand::Number:
        return o.number;
    default:
        return QVariant();
    }
}

bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

} // namespace

bool TFilterExpression::Node::matches(const FieldValue& value) const
{
    switch (kind) {
    case True:
        return true;
    case And:
        return left->matches(value) && right->matches(value);
    case Or:
        return left->matches(value) || right->matches(value);
    case Not:
        return !left->matches(value);
    case IsNull:
        // negate flips the test: IS NULL is true for a null value, IS NOT NULL for any other.
        return IsNullValue(value(a.field)) != negate;
    case Compare: {
        QVariant x = ValueOf(a, value);
        QVariant y = ValueOf(b, value);
        // A null side makes every comparison false, so "a <> 1" also skips rows where a is null.
        if (IsNullValue(x) || IsNullValue(y))
            return false;
        // A number compares with a text that is no number as the number was written.
        if (b.kind == Operand::Number && !IsNumeric(x) && !AsNumber(x))
            y = b.text;
        if (a.kind == Operand::Number && !IsNumeric(y) && !AsNumber(y))
            x = a.text;
        // Example: a field holding 'abc' compared with 1.50 compares the texts 'abc' and "1.50". A
        // field holding the text "01" still reads as a number and equals 1.
        const auto c = ::Compare(x, y, op == Op::Eq || op == Op::Ne);
        // A pair that cannot be compared, such as an unparsable date text, matches nothing, even
        // under <>.
        if (!c)
            return false;
        switch (op) {
        case Op::Eq: return *c == 0;
        case Op::Ne: return *c != 0;
        case Op::Lt: return *c < 0;
        case Op::Gt: return *c > 0;
        case Op::Le: return *c <= 0;
        case Op::Ge: return *c >= 0;
        }
    }
    }
    return false;
}

TFilterExpression::TFilterExpression() = default;
TFilterExpression::~TFilterExpression() = default;
TFilterExpression::TFilterExpression(TFilterExpression&&) noexcept = default;
TFilterExpression& TFilterExpression::operator=(TFilterExpression&&) noexcept = default;

TFilterExpression TFilterExpression::Parse(const QString& text, const FieldLookup& lookup)
{
    TFilterExpression expression;
    // Empty or blank text gives a True root that matches every row.
    if (text.trimmed().isEmpty())
        expression.root_ = std::make_unique<Node>();
    else
        expression.root_ = Parser(text, lookup).parse();
    return expression;
}

// An expression without a root, whether default-constructed or moved from, matches every row.
bool TFilterExpression::Matches(const FieldValue& value) const { return !root_ || root_->matches(value); }
