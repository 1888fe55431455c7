#pragma once
// The XML the Flash control uses for ExternalInterface calls in both directions:
// <invoke name="f" returntype="xml"><arguments><string>a</string>...</arguments></invoke>
// and the value encoding inside it (string, number, true, false, null, undefined,
// array and object with property elements).
#include <optional>

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace launcher {

struct InvokeRequest {
    QString name;
    QJsonArray arguments;
};

QString EscapeXmlText(const QString& text);

// One value as the control encodes it; undefined becomes <undefined/>.
QString ValueToXml(const QJsonValue& value);

// The request text the control raises with FlashCall for a call out of the movie.
QString BuildInvokeXml(const QString& name, const QJsonArray& arguments);

// Reads a request handed to CallFunction. Callers insert argument texts unescaped,
// so a bare "&" stays as it is. Nothing when the text has no named invoke element.
std::optional<InvokeRequest> ParseInvokeXml(const QString& request);

}  // namespace launcher
