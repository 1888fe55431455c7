/*
 * Shared helper for the flash tests: reads a whole file, or returns empty bytes.
 */
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

inline QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
