#pragma once
// The address text BeforeNavigate2 hands to the owner for an address the engine parsed.
#include <QString>
#include <QUrl>

namespace launcher {

// The engine percent-encodes characters such as "|" that the game header contains, so
// a header the page wrote inside an ordinary address would no longer be found. Each
// occurrence of the header, with any of its characters percent-encoded, is written
// back as the header itself; the rest of the address stays as the engine gave it.
QString RestoreEncodedHeader(const QString& address, const QString& header);

// The address in its readable form with the header restored.
QString NavigationText(const QUrl& url, const QString& header);

}  // namespace launcher
