#pragma once
// Stands in for the SWF engine when it is missing or cannot start: it checks the
// movie's header, paints what it found and keeps the play state. It runs no script,
// so no function is ever registered.
#include "platform/movie/MovieRuntime.h"
#include "platform/movie/SwfHeader.h"

namespace launcher {

class PlaceholderRuntime : public MovieRuntime {
    Q_OBJECT

public:
    explicit PlaceholderRuntime(QWidget* parent = nullptr, QString reason = {});

    QString RuntimeName() const override { return QStringLiteral("placeholder"); }
    void SetFlashVars(const QString&) override {}
    bool Load(com::IStream& stream) override;
    // Takes movie bytes that another runtime already read.
    void LoadBytes(const QByteArray& movie);
    void Play() override;
    void Stop() override;
    bool IsPlaying() const override { return playing_; }
    std::optional<QString> CallFunction(const QString& request) override;
    QByteArray Movie() const override { return movie_; }

    const SwfHeader& Header() const { return header_; }
    // The lines painted in the window (also what tests read).
    QStringList Facts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString reason_;
    QByteArray movie_;
    bool loaded_ = false;
    SwfHeader header_;
    bool playing_ = false;
};

}  // namespace launcher
