/*
 * Turns scripting values into QVariant shapes that QtDBus can marshal, and turns received variants
 * back into ScriptParameters under fixed limits. Encoding recurses over a parameter and sends
 * object references as specifier text inside a one-string structure. Decoding uses one Decoder per
 * call, which unwraps variants and raw QDBusArguments and recurses into lists and records while a
 * shared counter and a depth value bound the work. The first error stops the decoding and reaches
 * the caller through the ScriptError it passed in. A separate function works out the session bus
 * address from the environment.
 */
#include "ScriptBusValue.h"

#include "ScriptSpecifierText.h"
#include "ScriptableObject.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QFileInfo>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <limits>
#include <vector>

namespace tsl {

QDBusArgument& operator<<(QDBusArgument& argument, const ScriptBusReference& reference)
{
    // The structure wrapper sets a reference apart from ordinary text: the signature becomes (s)
    // rather than s, and Decoder::argument() tests for exactly that.
    argument.beginStructure();
    argument << reference.specifier;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ScriptBusReference& reference)
{
    argument.beginStructure();
    argument >> reference.specifier;
    argument.endStructure();
    return argument;
}

namespace {

// Reads one received value, counting depth and items against the limits.
class Decoder {
public:
    explicit Decoder(ScriptError& error) : error_(error) {}

    std::optional<ScriptParameter> variant(const QVariant& v, int depth)
    {
        // Depth 16 is still read and depth 17 fails. The check comes before any unwrapping, so a
        // chain of variants inside variants is bounded too.
        if (depth > ScriptBusValue::kMaxDepth)
            return fail("nested deeper than " + std::to_string(ScriptBusValue::kMaxDepth) + " levels");
        // Counts calls, not finished values: a string inside a QDBusVariant costs two, one for the
        // wrapper and one for the string.
        if (++items_ > ScriptBusValue::kMaxItems)
            return fail("more than " + std::to_string(ScriptBusValue::kMaxItems) + " items");
        const int type = v.userType();
        if (type == qMetaTypeId<QDBusVariant>())
            return variant(qvariant_cast<QDBusVariant>(v).variant(), depth + 1);
        if (type == qMetaTypeId<QDBusArgument>())
            return argument(qvariant_cast<QDBusArgument>(v), depth);
        // encode() wraps references in this type; one that is still a raw structure is read in
        // argument() instead.
        if (type == qMetaTypeId<ScriptBusReference>())
            return reference(qvariant_cast<ScriptBusReference>(v).specifier);
        if (type == qMetaTypeId<QDBusObjectPath>())
            return text(qvariant_cast<QDBusObjectPath>(v).path());
        if (type == qMetaTypeId<QDBusSignature>())
            return text(qvariant_cast<QDBusSignature>(v).signature());
        switch (type) {
        case QMetaType::Bool: return ScriptParameter(Value(v.toBool()));
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::LongLong: return ScriptParameter(Value(v.toLongLong()));
        // Codes travel as D-Bus unsigned 32-bit integers.
        case QMetaType::UInt: return ScriptParameter::code(v.toUInt());
        // The value is passed on as a signed 64-bit integer, so one more than the maximum would
        // turn negative in the conversion.
        case QMetaType::ULongLong:
            if (v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                return fail("an integer above 9223372036854775807");
            return ScriptParameter(Value(v.toLongLong()));
        case QMetaType::Double: return ScriptParameter(Value(v.toDouble()));
        case QMetaType::QString: return text(v.toString());
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            if (bytes.size() > ScriptBusValue::kMaxTextBytes)
                return fail("data longer than " + std::to_string(ScriptBusValue::kMaxTextBytes) + " bytes");
            return ScriptParameter(Value(Data(bytes.begin(), bytes.end())));
        }
        // Rewritten as a variant list so that string lists go through elements() and meet the same
        // depth, item and text limits as other lists.
        case QMetaType::QStringList: {
            QVariantList list;
            for (const QString& s : v.toStringList())
                list.append(s);
            return elements(list, depth);
        }
        case QMetaType::QVariantList: return elements(v.toList(), depth);
        case QMetaType::QVariantMap: {
            Dictionary d;
            const QVariantMap map = v.toMap();
            for (auto it = map.begin(); it != map.end(); ++it)
                if (!entry(it.key(), it.value(), depth, d))
                    return std::nullopt;
            return ScriptParameter(Value(std::move(d)));
        }
        default: break;
        }
        return fail(std::string("a value of type ") + (v.typeName() ? v.typeName() : "unknown"));
    }

    // One value at the argument's current position.
    std::optional<ScriptParameter> argument(const QDBusArgument& a, int depth)
    {
        switch (a.currentType()) {
        // asVariant() takes the basic value out as a plain QVariant, so this second call to
        // variant() ends in a concrete type. It counts as another item.
        case QDBusArgument::BasicType: return variant(a.asVariant(), depth);
        case QDBusArgument::VariantType: {
            QDBusVariant v;
            a >> v;
            return variant(v.variant(), depth + 1);
        }
        case QDBusArgument::ArrayType: {
            // Bytes are taken in one read, so they are held to the byte limit in variant(). The
            // loop below would count each byte as an item and yield a list of integers.
            if (a.currentSignature() == QLatin1String("ay")) {
                QByteArray bytes;
                a >> bytes;
                return variant(bytes, depth);
            }
            QVariantList list;
            a.beginArray();
            while (!a.atEnd()) {
                // Checked while collecting, before elements() counts anything, so an overlong
                // array stops at 100000 stored elements instead of being copied in full first.
                if (list.size() >= ScriptBusValue::kMaxItems)
                    return fail("more than " + std::to_string(ScriptBusValue::kMaxItems) + " items");
                // asVariant() also advances the cursor. A nested container comes back as a variant
                // holding a QDBusArgument, which variant() opens later.
                list.append(a.asVariant());
            }
            a.endArray();
            return elements(list, depth);
        }
        case QDBusArgument::MapType: {
            Dictionary d;
            a.beginMap();
            while (!a.atEnd()) {
                a.beginMapEntry();
                // Key and value share one forward-only cursor, so both are read in wire order and
                // the entry is closed before either is decoded.
                const QVariant key = a.asVariant();
                const QVariant value = a.asVariant();
                a.endMapEntry();
                if (key.userType() != QMetaType::QString)
                    return fail("a record whose keys are not text");
                if (!entry(key.toString(), value, depth, d))
                    return std::nullopt;
            }
            a.endMap();
            return ScriptParameter(Value(std::move(d)));
        }
        case QDBusArgument::StructureType: {
            // Compared before reading because operator>> expects exactly one string field; a
            // structure such as (si) is refused here.
            if (a.currentSignature() != QLatin1String("(s)"))
                return fail("a structure other than an object reference (s)");
            ScriptBusReference r;
            a >> r;
            return reference(r.specifier);
        }
        case QDBusArgument::MapEntryType:
        case QDBusArgument::UnknownType: break;
        }
        return fail("a value of signature " + a.currentSignature().toStdString());
    }

    // Measures UTF-8 bytes, not characters: 256 bytes pass and 257 fail, so at most 128 two-byte
    // letters fit. It is public because decodeRecord() checks its top-level keys with it.
    bool name(const QString& key, std::string& out)
    {
        out = key.toStdString();
        if (out.empty() || static_cast<qsizetype>(out.size()) > ScriptBusValue::kMaxNameBytes) {
            fail("a name that is empty or longer than " + std::to_string(ScriptBusValue::kMaxNameBytes) + " bytes");
            return false;
        }
        return true;
    }

private:
    std::optional<ScriptParameter> elements(const QVariantList& list, int depth)
    {
        std::vector<ScriptParameter> items;
        items.reserve(static_cast<std::size_t>(list.size()));
        bool plain = true;
        for (const QVariant& e : list) {
            auto item = variant(e, depth + 1);
            if (!item)
                return std::nullopt;
            // One reference, or one nested parameter list, makes the whole list non-plain. [1, 2]
            // becomes an Array value, while [1, reference] stays a vector of ScriptParameters, the
            // form that can carry references. An empty list counts as plain.
            plain = plain && !item->isObject() && !item->isList();
            items.push_back(std::move(*item));
        }
        if (!plain)
            return ScriptParameter(std::move(items));
        Array array;
        array.reserve(items.size());
        for (const ScriptParameter& p : items)
            array.push_back(p.value());
        return ScriptParameter(Value(std::move(array)));
    }

    // Adds one decoded pair to a record. A Dictionary is filled with Values only, so references
    // are refused here; decodeRecord() accepts them at its own top level.
    bool entry(const QString& key, const QVariant& value, int depth, Dictionary& d)
    {
        std::string k;
        if (!name(key, k))
            return false;
        auto v = variant(value, depth + 1);
        if (!v)
            return false;
        if (v->isObject() || v->isList()) {
            fail("an object reference inside a record");
            return false;
        }
        d[k] = v->value();
        return true;
    }

    std::optional<ScriptParameter> text(const QString& s)
    {
        std::string utf8 = s.toStdString();
        if (static_cast<qsizetype>(utf8.size()) > ScriptBusValue::kMaxTextBytes)
            return fail("text longer than " + std::to_string(ScriptBusValue::kMaxTextBytes) + " bytes");
        return ScriptParameter(Value(std::move(utf8)));
    }

    std::optional<ScriptParameter> reference(const QString& s)
    {
        // parse() gets error_ directly, so its own message reaches the caller without a call to
        // fail().
        auto specifier = ScriptSpecifierText::parse(s.toStdString(), error_);
        if (!specifier)
            return std::nullopt;
        return ScriptParameter(std::move(*specifier));
    }

    // An error that is already set stays, so the earliest cause is the one reported. The nullopt_t
    // result converts to the optional its callers return; the bool helpers call this just to set
    // the message.
    std::nullopt_t fail(const std::string& what)
    {
        if (!error_)
            error_ = {kScriptErrorInvalidValue, "Invalid value: " + what + "."};
        return std::nullopt;
    }

    ScriptError& error_;
    // Not reset between values, so the total covers everything read through one Decoder, which for
    // decodeRecord() is the whole record.
    int items_ = 0;
};

} // namespace

void ScriptBusValue::registerTypes()
{
    // A static initialiser runs once even if several threads or servers call this. QtDBus can't
    // marshal a ScriptBusReference until it is registered.
    static const bool registered = [] {
        qDBusRegisterMetaType<ScriptBusReference>();
        return true;
    }();
    (void)registered;
}

QVariant ScriptBusValue::encode(const ScriptParameter& p, ScriptType type)
{
    if (const ObjectSpecifier* s = p.specifier())
        return QVariant::fromValue(ScriptBusReference {QString::fromStdString(ScriptSpecifierText::format(*s))});
    // A live object is sent as its specifier: the nested call ends in the branch above.
    if (ScriptableObject* o = p.object())
        return encode(ScriptParameter(o->objectSpecifier()));
    if (const auto* list = p.list()) {
        QVariantList out;
        for (const ScriptParameter& e : *list)
            out.append(encode(e));
        return out;
    }
    const Value& v = p.value();
    switch (v.type()) {
    case Value::Type::None: return QVariantList();
    case Value::Type::Bool: return v.toBool();
    case Value::Type::Integer:
        // Codes from 0 to 4294967295 go out as u, which decode() turns back into a code. Anything
        // else, such as -1, falls through to a signed 64-bit integer.
        if (type == ScriptType::Code && v.toInt() >= 0 && v.toInt() <= 0xffffffffLL)
            return QVariant::fromValue(static_cast<uint>(v.toInt()));
        return QVariant::fromValue(static_cast<qlonglong>(v.toInt()));
    case Value::Type::Real: return v.toDouble();
    case Value::Type::String: return QString::fromStdString(*v.string());
    case Value::Type::Data:
        return QByteArray(reinterpret_cast<const char*>(v.data()->data()), static_cast<qsizetype>(v.data()->size()));
    case Value::Type::Array: {
        QVariantList out;
        for (const Value& e : *v.array())
            out.append(encode(e));
        return out;
    }
    case Value::Type::Dictionary: {
        QVariantMap out;
        for (const auto& [key, e] : *v.dictionary())
            out.insert(QString::fromStdString(key), encode(e));
        return out;
    }
    }
    return {};
}

std::optional<ScriptParameter> ScriptBusValue::decode(const QVariant& value, ScriptError& error)
{
    // Cleared first because fail() would otherwise keep an error left from an earlier call.
    error = {};
    return Decoder(error).variant(value, 0);
}

std::optional<std::map<std::string, ScriptParameter>> ScriptBusValue::decodeRecord(const QVariant& value,
                                                                                   ScriptError& error)
{
    error = {};
    Decoder decoder(error);
    std::map<std::string, ScriptParameter> out;
    const auto add = [&](const QString& key, const QVariant& v) {
        std::string k;
        if (!decoder.name(key, k))
            return false;
        // Starts at depth 1 because the record itself is level 0. Unlike in entry(), a reference
        // is kept, since the map holds ScriptParameters.
        auto p = decoder.variant(v, 1);
        if (!p)
            return false;
        out[k] = std::move(*p);
        return true;
    };
    if (value.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!add(it.key(), it.value()))
                return std::nullopt;
        return out;
    }
    if (value.userType() != qMetaTypeId<QDBusArgument>()) {
        error = {kScriptErrorInvalidValue, "Invalid value: expected a record a{sv}."};
        return std::nullopt;
    }
    const QDBusArgument a = qvariant_cast<QDBusArgument>(value);
    // The reads in the loop fit only this signature, so it is checked before the cursor moves.
    if (a.currentSignature() != QLatin1String("a{sv}")) {
        error = {kScriptErrorInvalidValue, "Invalid value: expected a record a{sv}."};
        return std::nullopt;
    }
    a.beginMap();
    while (!a.atEnd()) {
        if (static_cast<int>(out.size()) >= kMaxItems) {
            error = {kScriptErrorInvalidValue, "Invalid value: more than " + std::to_string(kMaxItems) + " items."};
            return std::nullopt;
        }
        QString key;
        QDBusVariant v;
        a.beginMapEntry();
        a >> key >> v;
        a.endMapEntry();
        // Wrapped again, so variant() sees the wrapper at depth 1 and its content at depth 2.
        if (!add(key, QVariant::fromValue(v)))
            return std::nullopt;
    }
    a.endMap();
    return out;
}

// The outer optional tells success from failure, the inner one whether a value was given. An empty
// list yields a set outer and an empty inner optional.
std::optional<std::optional<ScriptParameter>> ScriptBusValue::decodeOptional(const QVariant& value, ScriptError& error)
{
    auto list = decode(value, error);
    if (!list)
        return std::nullopt;
    // decode() returns a parameter list or a plain Array depending on the element, so both are
    // tried. Anything else gets size 2 and is refused below.
    const std::size_t size = list->list() ? list->list()->size()
        : list->value().array()           ? list->value().array()->size()
                                          : 2;
    if (size > 1 || (!list->list() && !list->value().array())) {
        error = {kScriptErrorInvalidValue, "Invalid value: the direct parameter goes in a list of at most one value."};
        return std::nullopt;
    }
    if (size == 0)
        return std::optional<ScriptParameter>();
    if (list->list())
        return std::optional<ScriptParameter>(list->list()->front());
    return std::optional<ScriptParameter>(ScriptParameter(list->value().array()->front()));
}

QString ScriptBusValue::sessionBusAddress()
{
    // Returned as it stands, without escaping, because the variable already holds a complete D-Bus
    // address and not a path.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString path = runtime + QStringLiteral("/bus");
    if (runtime.isEmpty() || !QFileInfo::exists(path))
        return {};
    // Outside these characters a D-Bus address escapes bytes as %XX.
    QString escaped;
    for (const char c : path.toUtf8()) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'
            || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        // The first percent sign stays and %1 is replaced by two hex digits, so a space becomes
        // %20. The cast keeps bytes above 127 from being formatted as negative numbers.
        escaped +=
            plain ? QString(QLatin1Char(c)) : QStringLiteral("%%1").arg(static_cast<uchar>(c), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("unix:path=") + escaped;
}

} // namespace tsl
