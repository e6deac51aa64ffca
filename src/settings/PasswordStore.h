// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the telnet password is kept between runs when a system keyring
// answers. The main window takes one through AppConfig; without one (or when
// it does not answer) the password stays in the owner-only settings file.

#include <QString>
#include <memory>

namespace lumaret {

class PasswordStore {
public:
    enum class Status {
        Found,
        NotFound,  // the keyring answered and holds nothing under the key
        NoKeyring, // no answer, a refusal (a cancelled unlock) or a time-out:
                   // nothing is known about the entry
    };
    struct ReadResult {
        Status status = Status::NoKeyring;
        QString password;
    };

    virtual ~PasswordStore() = default;
    virtual ReadResult read(const QString& key) = 0;
    // Stores the password under the key, or removes the entry when the
    // password is empty (so a cleared password does not come back). False
    // when no keyring took it.
    virtual bool write(const QString& key, const QString& password) = 0;
};

// One entry per router and login name.
QString telnetPasswordKey(const QString& routerAddress, const QString& loginName);

// Where the desktop's keyring lives, QtKeychain talks over the session bus,
// and Qt's bus connection waits without limit (at start and again at exit)
// for a bus that accepts a connection but never answers. So the keyring is
// asked only after the bus has answered a greeting within timeoutMs. Other
// platforms answer true.
QString sessionBusAddress();
bool sessionBusAnswers(const QString& address, int timeoutMs);

// The desktop's keyring through QtKeychain. Its answers are asynchronous; each
// call waits at most timeoutMs (a keyring that never answers must not hold
// start-up or the close) and counts a time-out as no keyring.
std::unique_ptr<PasswordStore> makeSystemKeyring(int timeoutMs = 2000);

} // namespace lumaret
