// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/WebLogin.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>

namespace lumaret {

namespace {

// Enough to make guessing a stolen hash slow, little enough that one check
// does not stall the samples of the service's lines.
constexpr int kIterations = 20000;
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;
constexpr std::size_t kRememberedLogins = 8;
constexpr std::size_t kFailuresPerSecond = 5;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

// Takes as long whatever the first difference: a reply's time tells
// nothing about how much of a guess was right.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

} // namespace

QString webPasswordHash(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QStringLiteral("%1:%2:%3:%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, kIterations).toBase64()));
}

bool webPasswordMatches(const QString& storedHash, const QString& password)
{
    const QStringList parts = storedHash.split(QLatin1Char(':'));
    if (parts.size() != 4 || parts[0] != kScheme) {
        return false;
    }
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A hand-edited count must not make one check take minutes.
    if (!ok || iterations < 1 || iterations > 10 * kIterations) {
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || hash.size() != kHashBytes) {
        return false;
    }
    return sameBytes(derive(password, salt, iterations), hash);
}

WebLogin::WebLogin(QString user, QString passwordHash)
    : user_(std::move(user)), hash_(std::move(passwordHash))
{
}

WebLogin::Answer WebLogin::check(const QByteArray& authorization, qint64 nowMs)
{
    const QByteArray digest = QCryptographicHash::hash(authorization, QCryptographicHash::Sha256);
    if (std::find(accepted_.begin(), accepted_.end(), digest) != accepted_.end()) {
        return Answer::Accepted;
    }
    while (!failures_.empty() && nowMs - failures_.front() >= 1000) {
        failures_.pop_front();
    }
    if (failures_.size() >= kFailuresPerSecond) {
        return Answer::TooManyTries;
    }
    const QByteArray prefix = QByteArrayLiteral("Basic ");
    bool good = false;
    if (authorization.startsWith(prefix) && authorization.size() < 1024) {
        const QByteArray pair = QByteArray::fromBase64(authorization.mid(prefix.size()).trimmed());
        const qsizetype colon = pair.indexOf(':');
        if (colon >= 0) {
            const QString user = QString::fromUtf8(pair.left(colon));
            const QString password = QString::fromUtf8(pair.mid(colon + 1));
            // Both are checked whatever the name, so that a wrong name
            // takes as long as a wrong password.
            const bool passwordGood = webPasswordMatches(hash_, password);
            good = passwordGood && sameBytes(user.toUtf8(), user_.toUtf8());
        }
    }
    if (!good) {
        if (authorization.startsWith(prefix)) {
            failures_.push_back(nowMs);
        }
        return Answer::Refused;
    }
    accepted_.push_back(digest);
    if (accepted_.size() > kRememberedLogins) {
        accepted_.pop_front();
    }
    return Answer::Accepted;
}

} // namespace lumaret
