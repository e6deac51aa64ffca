// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The login of the web view: HTTP basic authentication checked against a
// name and a salted, stretched hash of the password. Only the hash is ever
// stored: the service needs to check a password, never to send one on, so
// a copied settings file does not give the password away.

#include <QByteArray>
#include <QString>
#include <deque>

namespace lumaret {

// "pbkdf2-sha256:ITERATIONS:SALT:HASH" (salt and hash in base64) for this
// password, with a fresh random salt.
QString webPasswordHash(const QString& password);
// Whether the password is the one the stored hash was made from; false for
// a hash in any other form.
bool webPasswordMatches(const QString& storedHash, const QString& password);

class WebLogin {
public:
    enum class Answer { Accepted, Refused, TooManyTries };

    WebLogin(QString user, QString passwordHash);
    bool required() const { return !user_.isEmpty() || !hash_.isEmpty(); }
    // The request's "Authorization" header judged. A header accepted once
    // is remembered (by its digest), so that a page's many images do not
    // each pay the stretching; failures beyond a few a second are refused
    // without a check, so that guessing cannot hold the service's one
    // thread.
    Answer check(const QByteArray& authorization, qint64 nowMs);

private:
    QString user_;
    QString hash_;
    std::deque<QByteArray> accepted_;
    std::deque<qint64> failures_;
};

} // namespace lumaret
