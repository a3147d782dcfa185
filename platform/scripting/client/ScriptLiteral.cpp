/*
 * Converts values between command-line text, bus types and printed text. Text goes through a
 * recursive-descent parser that moves one cursor over the input and stops at the first error.
 * Received values go through plain() and plainArgument(), which call each other until no bus
 * wrapper is left. Printing expects that unpacked form, since it has no case for the wrappers.
 * Codes are held as unsigned int and other whole numbers from the parser as 64-bit integers, which
 * is how printing tells the two apart.
 */
#include "ScriptLiteral.h"

#include "FourCharCode.h"
#include "ScriptBusValue.h"
#include "ScriptCoercion.h"
#include "ScriptSpecifierText.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>

namespace tsl {

namespace {

// Keeps references to the text and the error string, so both must outlive it. The cursor and the
// counters are never reset: use one parser for one run().
class LiteralParser {
public:
    LiteralParser(const std::string& text, std::string& error) : text_(text), error_(error) {}

    bool run(QVariant& value)
    {
        if (qsizetype(text_.size()) > ScriptBusValue::kMaxTextBytes)
            return fail("longer than " + std::to_string(ScriptBusValue::kMaxTextBytes) + " bytes");
        if (!item(value, true))
            return false;
        // Only a list or a quoted text can leave something over, as in {1} x, because a bare word
        // at the top level takes the whole text.
        if (pos_ != text_.size())
            return fail("unexpected text after the value");
        return true;
    }

private:
    // A whole item: a list, a quoted text, or a bare word read to its end
    // (the end of the text at the top level, a comma or closing brace in a
    // list, outside brackets and strings).
    bool item(QVariant& value, bool top)
    {
        if (pos_ < text_.size() && text_[pos_] == '{')
            return list(value);
        if (pos_ < text_.size() && text_[pos_] == '"') {
            std::string s;
            if (!quoted(s))
                return false;
            value = QString::fromStdString(s);
            return true;
        }
        const std::size_t start = pos_;
        // At the top level commas and spaces belong to the word, so a, b is one text. A leading
        // space also makes the whole input a bare word, even before a brace or a quote.
        if (top) {
            pos_ = text_.size();
        } else if (!skipBare()) {
            return false;
        }
        // In a list the word runs up to the comma or brace, so {1 , 2} first yields "1 " with its
        // space. Without trimming, that would not read as an integer.
        std::string word = text_.substr(start, pos_ - start);
        if (!top)
            word = trimmed(word);
        value = bare(word);
        return true;
    }

    // The application's own limits: a deeper or longer list would be refused
    // there, and the bus library aborts on one nested deep enough.
    bool list(QVariant& value)
    {
        // Counts the lists now open. The failing path leaves the count raised, which does no harm
        // as a failure ends the whole parse.
        if (++depth_ > ScriptBusValue::kMaxDepth)
            return fail("lists nested deeper than " + std::to_string(ScriptBusValue::kMaxDepth) + " levels");
        ++pos_;
        QVariantList items;
        skipSpace();
        // The empty list is handled before the loop, which would otherwise read an empty word as
        // its first element.
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            --depth_;
            value = items;
            return true;
        }
        for (;;) {
            skipSpace();
            QVariant element;
            if (!item(element, false))
                return false;
            // The count covers the whole literal, not one list: {1, {2, 3}} makes 4 items, as the
            // inner list is itself an item of the outer one.
            if (++items_ > ScriptBusValue::kMaxItems)
                return fail("more than " + std::to_string(ScriptBusValue::kMaxItems) + " items");
            items.append(element);
            skipSpace();
            if (pos_ >= text_.size())
                return fail("a list without its closing \"}\"");
            if (text_[pos_] == '}') {
                ++pos_;
                --depth_;
                value = items;
                return true;
            }
            if (text_[pos_] != ',')
                return fail("expected \",\" or \"}\" in a list");
            ++pos_;
        }
    }

    // Moves the cursor to the comma or brace that ends a bare word in a list. Brackets and braces
    // inside the word are counted, so in {FFTAnalyzers{id="A,1"}, 2} the inner brace raises the
    // depth to 1, the string is skipped whole, its closing brace lowers the depth to 0, and the
    // next comma ends the word. Reaching the end of the text is no error here; list() then reports
    // the missing brace.
    bool skipBare()
    {
        int depth = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"') {
                std::string ignored;
                if (!quoted(ignored))
                    return false;
                // quoted() has already moved past the closing quote, so the step at the end of the
                // loop must not run.
                continue;
            }
            if (depth == 0 && (c == ',' || c == '}'))
                return true;
            if (c == '[' || c == '{')
                ++depth;
            else if (c == ']' || c == '}')
                --depth;
            ++pos_;
        }
        return true;
    }

    // Expects the cursor on the opening quote and leaves it after the closing one. This loop only
    // finds the end; ScriptSpecifierText::unquoted() gets the slice with both quotes and decodes
    // the escapes.
    bool quoted(std::string& out)
    {
        const std::size_t start = pos_++;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') {
                auto s = ScriptSpecifierText::unquoted(std::string_view(text_).substr(start, pos_ - start));
                if (!s)
                    return fail("malformed quoted text");
                out = std::move(*s);
                return true;
            }
            if (c == '\\' && pos_ < text_.size())
                ++pos_;
        }
        return fail("quoted text without its closing quote");
    }

    // Tries the narrowest reading first and falls back to text, so a bare word never fails. The
    // order matters: an integer is also a valid real and has to be tried before it.
    static QVariant bare(const std::string& word)
    {
        if (word == "true" || word == "false")
            return word == "true";
        // Six characters are two quotes around exactly four. If those four make no code, the word
        // goes on to the later tests.
        if (word.size() == 6 && word.front() == '\'' && word.back() == '\'') {
            if (auto code = fourCharCodeFromText(word.substr(1, 4)))
                return QVariant::fromValue(static_cast<uint>(*code));
        }
        const char* first = word.data();
        const char* last = first + word.size();
        long long integer = 0;
        // The number must use up the whole word: 1.5 stops at the point and goes on to the real
        // test, and 12ab is no number at all. An integer too large for 64 bits, such as
        // 99999999999999999999, also goes on and becomes a real.
        if (auto [end, ec] = std::from_chars(first, last, integer); ec == std::errc() && end == last && !word.empty())
            return QVariant::fromValue(static_cast<qlonglong>(integer));
        double real = 0;
        // from_chars() accepts inf and nan, so the finite test keeps such words from turning into
        // numbers.
        if (auto [end, ec] = std::from_chars(first, last, real);
            ec == std::errc() && end == last && !word.empty() && std::isfinite(real))
            return real;
        // The parse is only a test, so its error is dropped and the reference carries the word as
        // written.
        ScriptError error;
        if (word == "application" || ScriptSpecifierText::parse(word, error))
            return QVariant::fromValue(ScriptBusReference {QString::fromStdString(word)});
        return QString::fromStdString(word);
    }

    void skipSpace()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }

    static std::string trimmed(const std::string& s)
    {
        const auto first = s.find_first_not_of(" \t");
        if (first == std::string::npos)
            return {};
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    }

    // Always returns false, so callers can report and leave in one statement. At most the first
    // 200 bytes of the input are quoted back.
    bool fail(const std::string& what)
    {
        error_ = "Malformed value \"" + text_.substr(0, 200) + "\": " + what + ".";
        return false;
    }

    const std::string& text_;
    std::string& error_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int items_ = 0;
};

// Reads a value Qt left in its marshalled form. Reading moves the argument forward, so each branch
// must take its parts in the order they were sent.
QVariant plainArgument(const QDBusArgument& a)
{
    switch (a.currentType()) {
    case QDBusArgument::BasicType: return ScriptLiteral::plain(a.asVariant());
    case QDBusArgument::VariantType: {
        QDBusVariant v;
        a >> v;
        return ScriptLiteral::plain(v.variant());
    }
    case QDBusArgument::ArrayType: {
        // A byte array is taken in one piece; without this test it would become a list of single
        // numbers.
        if (a.currentSignature() == QLatin1String("ay")) {
            QByteArray bytes;
            a >> bytes;
            return bytes;
        }
        QVariantList list;
        a.beginArray();
        // asVariant() gives nested containers as further QDBusArguments, which plain() sends back
        // here.
        while (!a.atEnd())
            list.append(ScriptLiteral::plain(a.asVariant()));
        a.endArray();
        return list;
    }
    case QDBusArgument::MapType: {
        QVariantMap map;
        a.beginMap();
        while (!a.atEnd()) {
            a.beginMapEntry();
            const QVariant key = a.asVariant();
            const QVariant value = a.asVariant();
            a.endMapEntry();
            map.insert(key.toString(), ScriptLiteral::plain(value));
        }
        a.endMap();
        return map;
    }
    case QDBusArgument::StructureType:
        // A structure holding one string is the bus form of an object reference. Other structures
        // end at the fallback text below.
        if (a.currentSignature() == QLatin1String("(s)")) {
            ScriptBusReference r;
            a >> r;
            return QVariant::fromValue(r);
        }
        break;
    default: break;
    }
    return QStringLiteral("(unreadable value)");
}

} // namespace

bool ScriptLiteral::parse(const std::string& text, QVariant& value, std::string& error)
{
    return LiteralParser(text, error).run(value);
}

QVariant ScriptLiteral::plain(const QVariant& v)
{
    const int type = v.userType();
    if (type == qMetaTypeId<QDBusVariant>())
        return plain(qvariant_cast<QDBusVariant>(v).variant());
    if (type == qMetaTypeId<QDBusArgument>())
        return plainArgument(qvariant_cast<QDBusArgument>(v));
    if (type == qMetaTypeId<QDBusObjectPath>())
        return qvariant_cast<QDBusObjectPath>(v).path();
    if (type == qMetaTypeId<QDBusSignature>())
        return qvariant_cast<QDBusSignature>(v).signature();
    // Turned into a general list because print() has no case for string lists.
    if (type == QMetaType::QStringList) {
        QVariantList list;
        for (const QString& s : v.toStringList())
            list.append(s);
        return list;
    }
    if (type == QMetaType::QVariantList) {
        QVariantList list;
        for (const QVariant& e : v.toList())
            list.append(plain(e));
        return list;
    }
    if (type == QMetaType::QVariantMap) {
        QVariantMap map;
        const QVariantMap in = v.toMap();
        for (auto it = in.begin(); it != in.end(); ++it)
            map.insert(it.key(), plain(it.value()));
        return map;
    }
    return v;
}

// Only the outermost value prints bare. Elements are printed with top false, so a text b, c inside
// a list comes out as "b, c" and cannot be taken for two elements.
std::string ScriptLiteral::print(const QVariant& v, bool top)
{
    const int type = v.userType();
    // Tested ahead of the switch because a custom type's id is assigned at run time and cannot be
    // a case label.
    if (type == qMetaTypeId<ScriptBusReference>())
        return qvariant_cast<ScriptBusReference>(v).specifier.toStdString();
    switch (type) {
    case QMetaType::Bool: return v.toBool() ? "true" : "false";
    case QMetaType::UInt: {
        // An unsigned number with no code text prints as a plain number.
        const auto code = fourCharCodeText(v.toUInt());
        if (!code)
            return std::to_string(v.toUInt());
        return top ? *code : "'" + *code + "'";
    }
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::LongLong: return std::to_string(v.toLongLong());
    case QMetaType::ULongLong: return std::to_string(v.toULongLong());
    case QMetaType::Double: return ScriptCoercion::realText(v.toDouble());
    case QMetaType::QString: {
        const std::string s = v.toString().toStdString();
        return top ? s : ScriptSpecifierText::quoted(s);
    }
    case QMetaType::QByteArray: return "data:" + v.toByteArray().toHex().toStdString();
    case QMetaType::QVariantList: {
        std::string out = "{";
        const QVariantList list = v.toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            out += (i ? ", " : "") + print(list[i], false);
        return out + "}";
    }
    case QMetaType::QVariantMap: {
        std::string out = "{";
        const QVariantMap map = v.toMap();
        bool first = true;
        for (auto it = map.begin(); it != map.end(); ++it) {
            out += (first ? "" : ", ") + it.key().toStdString() + ": " + print(it.value(), false);
            first = false;
        }
        return out + "}";
    }
    default: break;
    }
    return v.toString().toStdString();
}

} // namespace tsl
