/*
 * Keeps a movie's bytes and its parsed SWF header, tracks a play or stop flag, and paints a text
 * summary where playback would be. Load reads the stream and passes the bytes to LoadBytes, which
 * stores them, parses the header and schedules a repaint. Play and Stop only change the flag and
 * repaint. Facts builds the lines from the reason, load state, header and flag, and paintEvent
 * draws exactly those lines, so the painted text and Facts always match.
 */
#include "platform/movie/PlaceholderRuntime.h"

#include <QPainter>

#include "platform/movie/MovieStreamReader.h"

namespace launcher {

PlaceholderRuntime::PlaceholderRuntime(QWidget* parent, QString reason)
    : MovieRuntime(parent), reason_(std::move(reason)) {
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool PlaceholderRuntime::Load(com::IStream& stream) {
    auto movie = ReadMovieStream(stream);
    // A failed read leaves any earlier movie, header and state as they were.
    if (!movie) return false;
    LoadBytes(*movie);
    return true;
}

void PlaceholderRuntime::LoadBytes(const QByteArray& movie) {
    movie_ = movie;
    loaded_ = true;
    // The header is parsed from the stored copy; Facts reports header_.error when it is not valid.
    header_ = ParseSwfHeader(reinterpret_cast<const std::uint8_t*>(movie_.constData()),
                             std::size_t(movie_.size()));
    update();
}

void PlaceholderRuntime::Play() {
    playing_ = true;
    update();
}

void PlaceholderRuntime::Stop() {
    playing_ = false;
    update();
}

// No script runs here, so every call gets no reply.
std::optional<QString> PlaceholderRuntime::CallFunction(const QString&) { return std::nullopt; }

QStringList PlaceholderRuntime::Facts() const {
    QStringList lines{QStringLiteral("Flash movie (no SWF engine)")};
    if (!reason_.isEmpty()) lines << QStringLiteral("Reason: %1").arg(reason_);
    // Without a movie the list ends after the title, the optional reason and this line, with no
    // state line.
    if (!loaded_) {
        lines << QStringLiteral("No movie loaded");
        return lines;
    }
    lines << QStringLiteral("Size: %1 bytes").arg(movie_.size());
    if (!header_.valid) {
        lines
            << QStringLiteral("Not a playable SWF: %1").arg(QString::fromStdString(header_.error));
    } else {
        lines << QStringLiteral("Compression: %1")
                     .arg(QLatin1String(SwfCompressionName(header_.compression)));
        lines << QStringLiteral("SWF version: %1").arg(header_.version);
        lines << QStringLiteral("Uncompressed length: %1 bytes").arg(header_.fileLength);
        // Stage size and frame rate appear only when the header parse reached the frame fields.
        if (header_.frameKnown) {
            lines << QStringLiteral("Stage: %1 x %2 px")
                         .arg(header_.WidthPixels())
                         .arg(header_.HeightPixels());
            lines << QStringLiteral("Frame rate: %1 fps, %2 frames")
                         .arg(header_.frameRate)
                         .arg(header_.frameCount);
        }
    }
    lines << (playing_ ? QStringLiteral("State: playing") : QStringLiteral("State: stopped"));
    return lines;
}

void PlaceholderRuntime::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x24, 0x2c));
    painter.setPen(QColor(0xdd, 0xdd, 0xdd));
    const int lineHeight = fontMetrics().height() + 2;
    // y is a text baseline, so the first line's top sits 16 px down, level with the 16 px left
    // margin. With a font height of 14 and ascent of 11, the baselines fall at 27, 43, 59 and so
    // on. Lines below the widget are clipped.
    int y = 16 + fontMetrics().ascent();
    for (const QString& line : Facts()) {
        painter.drawText(16, y, line);
        y += lineHeight;
    }
}

}  // namespace launcher
