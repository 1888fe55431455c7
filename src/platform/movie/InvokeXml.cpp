/*
 * Converts between JSON values and the Flash control's invoke XML. ValueToXml writes each value
 * type as its element, recursing through arrays and objects as property elements, and
 * BuildInvokeXml wraps a name and arguments around those. ParseInvokeXml goes the other way: it
 * escapes bare ampersands, parses with TinyXML while white-space condensing is off, and reads each
 * argument element back through XmlToValue and PropertiesToValue.
 */
#include "platform/movie/InvokeXml.h"

#include <cmath>

#include <QJsonObject>
#include <QRegularExpression>

#include <tinyxml.h>

namespace launcher {
namespace {

QString NumberText(double value) {
    // Whole numbers below 1e15 in magnitude print without a fraction, so 42.0 becomes "42". Every
    // other value, fractions and non-finite ones included, goes through 17 significant digits, so
    // a finite double reads back unchanged.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 17);
}

QJsonValue XmlToValue(const TiXmlElement* element);

QJsonValue PropertiesToValue(const TiXmlElement* element, bool asArray) {
    QJsonArray array;
    QJsonObject object;
    // Arrays ignore the id attribute and keep document order. Objects key each value by its id: a
    // missing id gives an empty key, and a repeated id keeps the last value.
    for (auto* property = element->FirstChildElement("property"); property;
         property = property->NextSiblingElement("property")) {
        const char* id = property->Attribute("id");
        const TiXmlElement* inner = property->FirstChildElement();
        // A property without a child element stands for null.
        const QJsonValue value = inner ? XmlToValue(inner) : QJsonValue(QJsonValue::Null);
        if (asArray) {
            array.append(value);
        } else {
            object.insert(QString::fromUtf8(id ? id : ""), value);
        }
    }
    return asArray ? QJsonValue(array) : QJsonValue(object);
}

QJsonValue XmlToValue(const TiXmlElement* element) {
    const std::string tag = element->ValueStr();
    const char* text = element->GetText();
    if (tag == "string") return QString::fromUtf8(text ? text : "");
    // Trimmed because white space is kept exactly during the parse; text that does not parse as a
    // number yields 0.
    if (tag == "number") return QString::fromUtf8(text ? text : "").trimmed().toDouble();
    if (tag == "true") return true;
    if (tag == "false") return false;
    if (tag == "array") return PropertiesToValue(element, true);
    if (tag == "object") return PropertiesToValue(element, false);
    return QJsonValue(QJsonValue::Null);  // null, undefined and anything unknown
}

// TinyXML condenses runs of white space by default, a process-wide switch; argument
// texts must arrive exactly, so it is off for the length of one parse.
class ExactWhiteSpace {
public:
    ExactWhiteSpace() : saved_(TiXmlBase::IsWhiteSpaceCondensed()) {
        TiXmlBase::SetCondenseWhiteSpace(false);
    }
    ~ExactWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(saved_); }

private:
    bool saved_;
};

// Callers put argument texts in unescaped (game parameters with "&" among them);
// TinyXML drops a bare "&", so every "&" that does not start a character or
// predefined entity reference becomes "&amp;" first.
QByteArray EscapeBareAmpersands(const QByteArray& text) {
    static const QRegularExpression reference(
        QStringLiteral("^&(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9A-Fa-f]+);"));
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The test looks at no more than 16 bytes from the "&". So "a&b=1" becomes "a&amp;b=1"
        // while "&lt;" and "&#38;" stay, and a numeric reference longer than that window counts as
        // bare.
        if (text[i] == '&' && !reference.match(QString::fromLatin1(text.mid(i, 16))).hasMatch()) {
            out += "&amp;";
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

QString EscapeXmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    // All five predefined entities are escaped, so the result fits both element text and
    // double-quoted attribute values such as property ids.
    for (QChar c : text) {
        switch (c.unicode()) {
            case '&':
                out += QLatin1String("&amp;");
                break;
            case '<':
                out += QLatin1String("&lt;");
                break;
            case '>':
                out += QLatin1String("&gt;");
                break;
            case '"':
                out += QLatin1String("&quot;");
                break;
            case '\'':
                out += QLatin1String("&apos;");
                break;
            default:
                out += c;
        }
    }
    return out;
}

QString ValueToXml(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return QLatin1String("<string>") + EscapeXmlText(value.toString()) +
                   QLatin1String("</string>");
        case QJsonValue::Double:
            return QLatin1String("<number>") + NumberText(value.toDouble()) +
                   QLatin1String("</number>");
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("<true/>") : QStringLiteral("<false/>");
        case QJsonValue::Null:
            return QStringLiteral("<null/>");
        case QJsonValue::Undefined:
            return QStringLiteral("<undefined/>");
        case QJsonValue::Array: {
            QString out = QStringLiteral("<array>");
            const QJsonArray array = value.toArray();
            for (qsizetype i = 0; i < array.size(); ++i)
                out += QStringLiteral("<property id=\"%1\">").arg(i) + ValueToXml(array.at(i)) +
                       QLatin1String("</property>");
            return out + QLatin1String("</array>");
        }
        case QJsonValue::Object: {
            QString out = QStringLiteral("<object>");
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                out += QLatin1String("<property id=\"") + EscapeXmlText(it.key()) +
                       QLatin1String("\">") + ValueToXml(it.value()) + QLatin1String("</property>");
            return out + QLatin1String("</object>");
        }
    }
    // Reached only for a type the switch does not list.
    return QStringLiteral("<null/>");
}

QString BuildInvokeXml(const QString& name, const QJsonArray& arguments) {
    QString out = QLatin1String("<invoke name=\"") + EscapeXmlText(name) +
                  QLatin1String("\" returntype=\"xml\"><arguments>");
    for (const QJsonValue& argument : arguments) out += ValueToXml(argument);
    return out + QLatin1String("</arguments></invoke>");
}

std::optional<InvokeRequest> ParseInvokeXml(const QString& request) {
    // Held for the whole function so the saved setting is restored on every return path.
    ExactWhiteSpace exact;
    TiXmlDocument document;
    document.Parse(EscapeBareAmpersands(request.toUtf8()).constData(), nullptr,
                   TIXML_ENCODING_UTF8);
    if (document.Error()) return std::nullopt;
    const TiXmlElement* invoke = document.FirstChildElement("invoke");
    if (!invoke) return std::nullopt;
    const char* name = invoke->Attribute("name");
    if (!name || !*name) return std::nullopt;
    InvokeRequest result{QString::fromUtf8(name), {}};
    // Without an arguments element the request has an empty argument list. Each child element of
    // it, whatever its tag, becomes one argument in order.
    if (const TiXmlElement* arguments = invoke->FirstChildElement("arguments")) {
        for (auto* argument = arguments->FirstChildElement(); argument;
             argument = argument->NextSiblingElement())
            result.arguments.append(XmlToValue(argument));
    }
    return result;
}

}  // namespace launcher
