// Opening links goes to the desktop's handler for the scheme.
#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include "platform/DesktopServices.h"

namespace launcher {
namespace {

// Stands in for the desktop's handler: QDesktopServices calls the slot it is given by name, which
// is why Open is Q_INVOKABLE, and each URL handed to it is appended to opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    Q_INVOKABLE void Open(const QUrl& url) { opened << url; }
};

TEST(DesktopServices, OpenUrlHandsTheAddressToTheSchemesHandler) {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    EXPECT_TRUE(OpenUrl(QStringLiteral("https://example.test/news?id=1&x=游")));
    // An empty string opens nothing and reports false, and the size check below shows that it
    // never reached the handler either.
    EXPECT_FALSE(OpenUrl(QString()));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.front(), QUrl(QStringLiteral("https://example.test/news?id=1&x=游")));
}

}  // namespace
}  // namespace launcher

#include "DesktopServicesTest.moc"
